/*
 * Shows a plain list of interfaces as a table by asking the rows themselves for columns, values
 * and flags. The collection answers the list and view interfaces itself and hands cell set,
 * layout, printing, filtering and summing to three helpers, each made when first needed. Rows
 * should be filled in before the layout is touched, since column count and captions come from
 * them. After Close the row list is gone and the row queries answer empty. The filter and
 * recent-element variants differ only in how they are created and in an HTML view.
 */
#include "ListItemCollection.h"
#include "framework/comm/CellText.h"

namespace zq {

// ---- TLIstItemCollection ----------------------------------------------------------------------

TLIstItemCollection::TLIstItemCollection()
{
    SetID(NewID());
    ConnectionPoint = make<TUIConnectionPoint>(TGUIDs{ICellView::IID});
    items_ = std::make_unique<TContainedInterfacedList>(self());
}

TLIstItemCollection::~TLIstItemCollection()
{
    // The list is already null here when Close ran before.
    if (items_)
        items_->Clear();
    cellsetOp_.reset();
    designOp_.reset();
    collectionOp_.reset();
}

// Appends to what is already there; a null list or a closed collection changes nothing.
void TLIstItemCollection::InitFromList(IInterfaceList *list)
{
    if (!list || !items_)
        return;
    for (int i = 0; i < list->GetCount(); ++i)
        items_->Add(list->Get(i));
}

void TLIstItemCollection::InitWithColumns(IInterfaceList *list, const TCellColumns &columns)
{
    InitFromList(list);
    Layout()->SetColumns(columns);
}

// Takes over the template's columns, sort column and sort state; no Sort call is made here, so the
// rows are added in the order of list. A null template leaves the layout to be made on first use.
void TLIstItemCollection::InitLike(IInterfaceList *list, IColumnsAble *templ)
{
    InitFromList(list);
    if (!templ)
        return;
    TDesignAbleCellsetColumnsAbleOp *layout = DesignOp()->Layout();
    layout->SetColumns(templ->GetColumns());
    layout->SetSortColumn(templ->GetSortColumn());
    layout->SortState = templ->GetSortState();
}

HResult TLIstItemCollection::queryInterface(const Guid &iid, void **out)
{
    if (iid == IUIConnectionPoint::IID && ConnectionPoint)
        return ConnectionPoint->queryInterface(iid, out);
    return TAggregateParentUniqueElement::queryInterface(iid, out);
}

bool TLIstItemCollection::getInterface(const Guid &iid, void **out)
{
    // Order matters: what the collection answers itself comes first, then the helpers, then the
    // base class. Merely asking for a helper's interface creates that helper.
    if (answerInterfaces<ICollection, IViewElement, IDesignAbleCellset, IContextMenuAble>(this, iid, out))
        return true;
    if (iid == ICellSet::IID || iid == ICellsetFunc::IID)
        return DesignOp()->getInterface(iid, out);
    if (iid == IColumnsAble::IID)
        return DesignOp()->Layout()->getInterface(iid, out);
    if (iid == IHtmlAble::IID || iid == IFilterAble::IID)
        return CollectionOp()->getInterface(iid, out);
    // Summing is offered by the first row alone: an empty list, or a first row without ISumAble,
    // refuses it without asking the base class.
    if (iid == ISumAble::IID) {
        Ref<IInterfaceList> rows = GetItems();
        if (!rows || rows->GetCount() == 0 || !query<ISumAble>(rows->Get(0)))
            return false;
        return CollectionOp()->getInterface(iid, out);
    }
    if (iid == IDataObject::IID || iid == IPrintAble::IID || iid == IPrintLayerAble::IID ||
        iid == IDropSource::IID)
        return CellsetOp()->getInterface(iid, out);
    return TAggregateParentUniqueElement::getInterface(iid, out);
}

TDesignAbleCellsetOP *TLIstItemCollection::DesignOp()
{
    if (!designOp_) {
        designOp_ = std::make_unique<TDesignAbleCellsetOP>(self());
        // designOp_ is set before this call, so a call back into DesignOp() finds the helper
        // instead of making a second one.
        designOp_->Layout()->EnsureColumns();
    }
    return designOp_.get();
}

TCellsetOP *TLIstItemCollection::CellsetOp()
{
    if (!cellsetOp_)
        cellsetOp_ = std::make_unique<TCellsetOP>(self());
    return cellsetOp_.get();
}

TCollectoinOp *TLIstItemCollection::CollectionOp()
{
    if (!collectionOp_)
        collectionOp_ = std::make_unique<TCollectoinOp>(self());
    return collectionOp_.get();
}

// Null after Close, so callers must check it.
Ref<IInterfaceList> TLIstItemCollection::GetItems()
{
    return Ref<IInterfaceList>(items_.get());
}

QVariant TLIstItemCollection::GetViewContent()
{
    // The class inherits several interfaces; the cast picks one path to IInterface, which would
    // otherwise be ambiguous.
    return QVariant::fromValue(Ref<IInterface>(static_cast<IDesignAbleCellset *>(this)));
}

HResult TLIstItemCollection::Close()
{
    if (items_)
        items_->Clear();
    items_.reset();
    return S_OK;
}

// The first row that answers IListItem speaks for the columns of the whole list; rows before it
// that do not are passed over.
Ref<IListItem> TLIstItemCollection::firstListItem()
{
    if (!items_)
        return {};
    for (int i = 0; i < items_->GetCount(); ++i)
        if (auto item = query<IListItem>(items_->Get(i)))
            return item;
    return {};
}

// True when no row is an IListItem and at least one is an IElement. A single list row among
// folders makes it false, which changes how GetValue shows those folders.
bool TLIstItemCollection::elementsOnly()
{
    if (!items_ || firstListItem())
        return false;
    for (int i = 0; i < items_->GetCount(); ++i)
        if (query<IElement>(items_->Get(i)))
            return true;
    return false;
}

int TLIstItemCollection::GetColumnCount()
{
    auto item = firstListItem();
    // Elements that are no list rows (store rooms are folders) still show, by caption and type.
    return item ? item->GetColCount() : elementsOnly() ? 2 : 0;
}

QString TLIstItemCollection::GetColumnCaption(int absCol)
{
    auto item = firstListItem();
    if (item)
        return item->GetColCaption(absCol);
    if (elementsOnly() && (absCol == 0 || absCol == 1))
        return absCol == 0 ? QStringLiteral("标题") : QStringLiteral("类型");
    return QStringLiteral("未知");
}

bool TLIstItemCollection::IsColumnHidden(int absCol)
{
    // Only the first list row is asked, so hiding applies to the whole column; without IListItemEx
    // the column is shown.
    auto ex = query<IListItemEx>(firstListItem());
    return ex && ex->GetColumnHidden(absCol) != 0;
}

QVariant TLIstItemCollection::GetValue(int absCol, int row)
{
    if (!items_ || row < 0 || row >= items_->GetCount())
        return {};
    Ref<IInterface> item = items_->Get(row);
    if (auto li = query<IListItem>(item))
        return li->GetColValue(absCol);
    // Among list rows a folder shows its caption in column 0 and blanks elsewhere. In an
    // elements-only list it falls through to the next branch, so that column 1 gets its type.
    if (auto folder = query<IFolder>(item); folder && !elementsOnly())
        return absCol == 0 ? QVariant(folder->GetCaption()) : QVariant(QString());
    if (auto element = query<IElement>(item))
        return absCol == 0 ? element->GetCaption() : absCol == 1 ? element->GetTypeCaption() : QString();
    return QString();
}

int TLIstItemCollection::GetFlags(int absCol, int row)
{
    if (!items_ || row < 0 || row >= items_->GetCount())
        return cfText;
    // Flags come from the row itself, unlike the hidden state, so they can differ from row to row
    // in one column.
    auto ex = query<IListItemEx>(items_->Get(row));
    return ex ? ex->GetColFlags(absCol) : cfText;
}

HResult TLIstItemCollection::GetMenuItems(TMenuItemDynArray &items, const Guid &context,
                                          TNotifyEvent onChanged)
{
    if (context == ICellView::IID) {
        OnChanged = onChanged;
        // The callback is copied into OnChanged first and moved only at its last use.
        return CellsetOp()->GetMenuItems(items, Guid(), std::move(onChanged));
    }
    if (context == IPrintAble::IID) {
        OnChanged = onChanged;
        TMenuItemDynArray columns;
        Layout()->BuildColumnsMenu(columns, onChanged);
        // The column menu and a separator go in ahead of the printing items. A context other than
        // these two adds nothing and still succeeds.
        items << SubMenu(QStringLiteral("显示列"), columns) << MenuSeparator();
        return CellsetOp()->GetMenuItems(items, context, std::move(onChanged));
    }
    return S_OK;
}

// ---- TFilterCollection ------------------------------------------------------------------------

Ref<TFilterCollection> TFilterCollection::Create()
{
    return make<TFilterCollection>();
}

Ref<TFilterCollection> TFilterCollection::CreateFromList(IInterfaceList *list)
{
    auto c = Create();
    c->InitFromList(list);
    return c;
}

Ref<TFilterCollection> TFilterCollection::CreateWithColumns(IInterfaceList *list, const TCellColumns &columns)
{
    auto c = Create();
    c->InitWithColumns(list, columns);
    return c;
}

Ref<TFilterCollection> TFilterCollection::CreateLike(IInterfaceList *list, IColumnsAble *templ)
{
    auto c = Create();
    c->InitLike(list, templ);
    return c;
}

// ---- TRecentElementList -----------------------------------------------------------------------

Ref<TRecentElementList> TRecentElementList::Create()
{
    return make<TRecentElementList>();
}

bool TRecentElementList::getInterface(const Guid &iid, void **out)
{
    return answerInterfaces<IViewStyleAble>(this, iid, out) || TLIstItemCollection::getInterface(iid, out);
}

QVariant TRecentElementList::GetViewContent()
{
    // The HTML kind returns a string, the other kinds the cell set interface, so the receiver must
    // look at the variant's type.
    if (GetViewKind() == vkHtml) {
        QString html;
        CollectionOp()->GetHtml(nullptr, html);
        return html;
    }
    return TLIstItemCollection::GetViewContent();
}

} // namespace zq
