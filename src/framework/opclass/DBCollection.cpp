/*
 * Answers the interfaces of an SQL-backed list by handing each to a helper object made on first
 * use, and builds the list's own operations on those helpers. getInterface is the dispatcher:
 * loading goes to SqlOp, cells and columns to DesignOp, printing to CellsetOp, and HTML, filtering
 * and totals to CollectionOp. The helpers take the list as their controller and reach its rows
 * through SqlOp()->GetItems(). Interface query, menu and command all go through GetNewOp to create
 * items, so they meet the same gate. The book given to SetAccountBook supplies the connection and
 * SQL dialect.
 */
#include "DBCollection.h"

#include "DBBaseElement.h"
#include "OpHelpers.h"
#include "StoredRows.h"
#include "framework/comm/Format.h"
#include "framework/comm/MenuItems.h"
#include "framework/comm/SimpleFolder.h"
#include "framework/comm/Syntax.h"

namespace zq {

// ---- TDBCollection ------------------------------------------------------------------------------

TDBCollection::TDBCollection()
{
    ConnectionPoint = make<TUIConnectionPoint>(TGUIDs{ICellView::IID});
}

TDBCollection::~TDBCollection()
{
    // Left to member destruction, book_, declared last, would be released before the helpers.
    // Resetting them here takes them down while the list's other members still exist.
    sqlOp_.reset();
    itemCellset_.reset();
    designOp_.reset();
    cellsetOp_.reset();
    inner_.reset();
    noPower_.reset();
    collectionOp_.reset();
}

HResult TDBCollection::queryInterface(const Guid &iid, void **out)
{
    if (iid == IUIConnectionPoint::IID && ConnectionPoint)
        return ConnectionPoint->queryInterface(iid, out);
    if (iid != INewable::IID)
        return TAggregateParentUniqueElement::queryInterface(iid, out);
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // The gate is worked out at each query, so a change of rights or editor shows at the next one.
    // A list without an editor ends in E_NOINTERFACE, while a user without the right still
    // receives an object.
    Ref<INewable> op = GetNewOp();
    if (!op)
        return E_NOINTERFACE;
    *out = op.detach(); // carries the reference of whichever object answers
    return S_OK;
}

bool TDBCollection::getInterface(const Guid &iid, void **out)
{
    if (iid == ISynchronizationAble::IID || iid == ICollection::IID || iid == IRefreshAble::IID)
        return SqlOp()->getInterface(iid, out);
    if (iid == IDesignAbleCellset::IID)
        return itemCellset()->getInterface(iid, out);
    if (iid == ICellSet::IID || iid == ICellsetFunc::IID)
        return DesignOp()->getInterface(iid, out);
    if (iid == IColumnsAble::IID)
        return DesignOp()->Layout()->getInterface(iid, out);
    if (iid == IDataObject::IID || iid == IPrintAble::IID || iid == IPrintLayerAble::IID)
        return CellsetOp()->getInterface(iid, out);
    if (iid == IHtmlAble::IID || iid == IFilterAble::IID)
        return CollectionOp()->getInterface(iid, out);
    if (iid == ISumAble::IID) {
        // Only a list whose first item adds up offers a total.
        Ref<IInterfaceList> rows = SqlOp()->GetItems();
        // The count is tested first, so row 0 is not asked of an empty list. The answer follows
        // the rows present at the time, so two queries can differ.
        if (ShownCount(rows.get()) == 0 || !query<ISumAble>(RowForReading(rows.get(), 0)))
            return false;
        return CollectionOp()->getInterface(iid, out);
    }
    if (iid == IInnerElement::IID)
        return inner()->getInterface(iid, out);
    return answerInterfaces<IViewElement, ICellsetConnectionPoint, IContextMenuAble, IAccountBookSyntax,
                            IImageAble, ISqlCollection>(this, iid, out) ||
           TAggregateParentUniqueElement::getInterface(iid, out);
}

TSqlCollectionOP *TDBCollection::SqlOp()
{
    // The reading mode is fixed once, when the loader is made and before a caller can load through
    // it. An override answering an empty column name still turns the mode on; only nullopt leaves
    // it off. The first call must not come from a constructor, where the override would not be
    // reached.
    if (!sqlOp_) {
        sqlOp_ = std::make_unique<TSqlCollectionOP>(self());
        if (const auto idColumn = RowsOnDemand())
            sqlOp_->ReadOnDemand(*idColumn);
    }
    return sqlOp_.get();
}

TLIstItemCollectionOP *TDBCollection::itemCellset()
{
    if (!itemCellset_) {
        // Items asks for the rows at each call, so it follows a list that is replaced. It captures
        // plain this because the list owns the helper; a counted reference would form a cycle.
        itemCellset_ = std::make_unique<TLIstItemCollectionOP>(self());
        // The collection a list answers for is its operation object (no kind of list answers
        // for another).
        itemCellset_->Items = [this] { return SqlOp()->GetItems(); };
    }
    return itemCellset_.get();
}

TDesignAbleCellsetOP *TDBCollection::DesignOp()
{
    if (!designOp_)
        designOp_ = std::make_unique<TDesignAbleCellsetOP>(self());
    return designOp_.get();
}

TCellsetOP *TDBCollection::CellsetOp()
{
    if (!cellsetOp_)
        cellsetOp_ = std::make_unique<TCellsetOP>(self());
    return cellsetOp_.get();
}

TCollectoinOp *TDBCollection::CollectionOp()
{
    if (!collectionOp_)
        collectionOp_ = std::make_unique<TCollectoinOp>(self());
    return collectionOp_.get();
}

TInnerElementOp *TDBCollection::inner()
{
    if (!inner_)
        inner_ = std::make_unique<TInnerElementOp>(self());
    return inner_.get();
}

TNoPowerVoucherOP *TDBCollection::noPower()
{
    if (!noPower_)
        noPower_ = std::make_unique<TNoPowerVoucherOP>(self());
    return noPower_.get();
}

QString TDBCollection::GetImageURL()
{
    return FolderImageURL();
}

HResult TDBCollection::FindItem(const Guid &id, Ref<IInterface> &element)
{
    element = nullptr;
    // A null GUID is turned away before the loader is touched. It ends like a failed search, with
    // S_FALSE and a null element, so callers test for S_OK or the element.
    if (id.isNull())
        return S_FALSE;
    if (Ref<IInterface> found = FindRowByID(SqlOp()->GetItems().get(), id))
        element = identity(found.get());
    return element ? S_OK : S_FALSE;
}

Ref<ISynchronizationAble> TDBCollection::GetSynchronization()
{
    return Ref<ISynchronizationAble>(static_cast<ISynchronizationAble *>(SqlOp()));
}

QVariant TDBCollection::GetViewContent()
{
    // The variant holds exactly a Ref<IInterface>; a reader unpacks that type and then queries it
    // for the cell set.
    return QVariant::fromValue(Ref<IInterface>(static_cast<IDesignAbleCellset *>(itemCellset())));
}

HResult TDBCollection::Advise(ICellsetAdviseSink *sink)
{
    if (!query<ICellsetAdviseSink>(sink))
        return S_FALSE;
    return DesignOp()->AddAdviseSink(sink);
}

HResult TDBCollection::Unadvise(ICellsetAdviseSink *sink)
{
    if (!query<ICellsetAdviseSink>(sink))
        return S_FALSE;
    return DesignOp()->RemoveAdviseSink(sink);
}

HResult TDBCollection::SetAccountBook(ISqlAccountBookElement *book)
{
    if (book == book_.get())
        return S_OK;
    // Leaving the old book's list may drop the last outside reference, and book_ is still written
    // after that.
    Ref<IInterface> keep(self());
    // The move needs both books, so it runs while book_ still names the old one.
    MoveAttachment(identity(self()).get(), book_.get(), book);
    book_ = Ref<ISqlAccountBookElement>(book);
    return S_OK;
}

Ref<ISqlDataConn> TDBCollection::GetSqlDataConn()
{
    return book_ ? book_->GetSqlDataConn() : Ref<ISqlDataConn>();
}

QString TDBCollection::SavedQuerySQL(const QString &name)
{
    auto conn = GetSqlDataConn();
    return conn ? conn->GetDialect().SavedQuerySQL(name) : QString();
}

QString TDBCollection::SelectDialectSQL(const QString &fileText, const QString &serverText)
{
    return book_ ? book_->SelectSQL(fileText, serverText) : QString();
}

int TDBCollection::GetActionRightBit(int action)
{
    // GetNewOp asks for the bit through IAuthorityAble, so this value counts there only when the
    // list's answer to that interface forwards to it.
    return action == eaNew ? 1 : -1;
}

Ref<INewable> TDBCollection::GetNewOp()
{
    if (!CanCreateItems())
        return {};
    // A list that does not answer IAuthorityAble has no right to check and goes on to the loader.
    if (auto authority = query<IAuthorityAble>(self());
        authority && !UserHoldsActionRight(self(), authority->GetActionRightBit(eaNew))) {
        void *p = nullptr;
        noPower()->getInterface(INewable::IID, &p);
        return Ref<INewable>(static_cast<INewable *>(p));
    }
    return Ref<INewable>(static_cast<INewable *>(SqlOp()));
}

HResult TDBCollection::RefreshCommand()
{
    Ref<IInterface> keep(self());
    // The views are resynced whatever the load returns, and the caller still gets the load's own
    // result.
    const HResult r = SqlOp()->Synchronize(0, nullptr);
    ResyncCellViews(self());
    return r;
}

Ref<IInterface> TDBCollection::NewCommand()
{
    Ref<IInterface> keep(self());
    Ref<INewable> gate = GetNewOp();
    if (!gate)
        return {};
    Ref<IInterface> element;
    // The loader and the refusal object are called alike; an element still null afterwards ends
    // the command before the list is refreshed.
    gate->New(element);
    if (!element)
        return {};
    // The refresh follows the creation, so the rows can include the new item. Without a book,
    // window or route the element is returned but not shown.
    SqlOp()->Refresh();
    auto window = book_ ? query<IViewWindow>(book_->GetAccountBookWindow()) : Ref<IViewWindow>();
    if (auto route = window ? window->GetRoute() : Ref<IRoute>())
        route->Go(element);
    return element;
}

HResult TDBCollection::GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged)
{
    if (context == ICellView::IID) {
        // The callback is a member read when "new" is run, so building another menu redirects that
        // item of an earlier menu too.
        menuNotify_ = std::move(onChanged);
        // The items may outlive the list: they act only while it lives.
        WeakRef<IInterface> weak(self());
        items << MenuCommand(QStringLiteral("刷新(&R)"), [weak, this] {
            if (Ref<IInterface> alive = weak.lock())
                RefreshCommand();
        }) << MenuSeparator();
        // Without an editor the caption is the plain one. A user lacking the right still has a
        // gate, so NewCommandHasForm is then asked about the refusal object.
        const bool can = CanCreateItems();
        const Ref<INewable> gate = GetNewOp();
        items << NewCommandItem(can ? Format(QStringLiteral("新建 %0:s (&N)"), {GetItemTypeCaption()})
                                    : QStringLiteral("新建(&N)"),
                                can, gate && NewCommandHasForm(gate.get()),
                                [weak, this] {
                                    if (Ref<IInterface> alive = weak.lock();
                                        alive && NewCommand() && menuNotify_)
                                        menuNotify_();
                                })
              << MenuSeparator();
        CellsetOp()->GetMenuItems(items, Guid(), menuNotify_);
    } else if (context == IPrintAble::IID) {
        menuNotify_ = std::move(onChanged);
        TMenuItemDynArray sub;
        DesignOp()->Layout()->BuildColumnsMenu(sub, menuNotify_);
        items << SubMenu(QStringLiteral("显示列"), sub) << MenuSeparator();
        CellsetOp()->GetMenuItems(items, IPrintAble::IID, menuNotify_);
    }
    // An unknown context adds nothing and still gives S_OK.
    return S_OK;
}

// ---- TDBVoucherCollection -----------------------------------------------------------------------

bool TDBVoucherCollection::getInterface(const Guid &iid, void **out)
{
    return answerInterfaces<IViewStyleAble>(this, iid, out) || TDBCollection::getInterface(iid, out);
}

QVariant TDBVoucherCollection::GetViewContent()
{
    // GetViewKind tests the same value, so the two must change together or a viewer gets content
    // of the wrong kind. An index other than 1, such as 0 or 2, shows the list.
    if (ViewStyle == 1)
        return QVariant::fromValue(Ref<IInterface>(static_cast<IHtmlAble *>(CollectionOp())));
    return TDBCollection::GetViewContent();
}

} // namespace zq
