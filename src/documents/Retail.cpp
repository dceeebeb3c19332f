/*
 * Builds counter-sale lists in memory and keeps them in the record's history. New makes a list
 * through NewRetailWareset, which gives it the book and a price rule, puts it into the history and
 * refreshes a window showing the record. The record holds no lines itself: its view content, cell
 * set and current bill are asked from the history's current entry each time, so they change as the
 * history moves. Parts reach a list through AddWares, which the list's menu offers until the list
 * is closed.
 */
#include "Retail.h"

#include "DocumentFormMakers.h"
#include "framework/comm/GlobalProgram.h"
#include "framework/opclass/DesignAbleCellsetOP.h"

namespace zq {

using V = TAdvWareRowBase::V;
using R = TAdvWareRowBase::R;

// The table is built on the first call and shared by all rows of this class; as a static it keeps
// the returned pointer valid after the call.
const TAdvWareRowBase::TListColumns *TRetailWareRow::ListColumns()
{
    static const TListColumns cols = ListTable({{"配件编号", V::SerialCode, true, 0, R::None},
                                                {"工厂编码", V::FactorySN, false, 0, R::None},
                                                {"名称", V::WareName, true, 0, R::None},
                                                {"规格型号", V::OtherDeploy, false, 0, R::None},
                                                {"产地", V::Manufacturer, false, 0, R::None},
                                                {"车型", V::WareCar, false, 0, R::None},
                                                {"商品条码", V::BarCode, false, 0, R::None},
                                                {"库存数", V::Stock, false, 0, R::None},
                                                {"成本价", V::Cost, false, 0, R::Cost},
                                                {"单位", V::Unit, true, 0, R::None},
                                                {"数量", V::Number, true, 0, R::None},
                                                {"单价", V::Price, true, 0, R::None},
                                                {"合计", V::Amount, true, 0, R::None},
                                                {"备注", V::Blank, false, 0, R::None}});
    return &cols;
}

// ---- Retail list ----------------------------------------------------------------------------------

TRetailWareset::TRetailWareset()
    : TWareCellset(&NewWareRowOf<TRetailWareRow>), point_(make<TUIConnectionPoint>(TGUIDs{ICellView::IID}))
{}

// The price event goes along, so lines added to the new set are priced by the same rule as this
// list's.
Ref<TWareSet> TRetailWareset::NewEmptySetOf()
{
    auto set = make<TRetailWareset>();
    set->SetPriceEvent(PriceEvent);
    return Ref<TWareSet>(set.get());
}

// The list's own interfaces are tried first, and printing is answered by the cell set operations
// before the base class is asked.
bool TRetailWareset::getInterface(const Guid &iid, void **out)
{
    if (answerInterfaces<IRetailBill, IViewElement, IRefreshElement, ISumAble, IUIConnectionPoint>(this, iid,
                                                                                                   out))
        return true;
    if (iid == IPrintAble::IID)
        return CellsetOp()->getInterface(iid, out);
    return TWareCellset::getInterface(iid, out);
}

int TRetailWareset::AddWares(IInterfaceList *elements)
{
    int added = 0;
    Ref<IInterfaceList> lines = GetItems();
    for (int i = 0; elements && i < elements->GetCount(); ++i)
        if (Ref<IWareElement> ware = query<IWareElement>(elements->Get(i))) {
            // A part taken again is one more of it on its line, as a second scan at the counter.
            Ref<IWareRow> same;
            // The search covers lines added earlier in the same call too. Taking A, B, A into an
            // empty list gives two lines: the third element finds A's line and raises its number
            // by 1, and the result is 3, the parts taken, not the lines made.
            for (int j = 0; j < lines->GetCount() && !same; ++j)
                if (Ref<IWareRow> line = query<IWareRow>(lines->Get(j));
                    line && line->GetWareIID() == ware->GetID())
                    same = line;
            if (same)
                same->SetNumber(same->GetNumber() + Currency(1));
            else
                lines->Add(identity(static_cast<IWareRow *>(NewRowForWare(ware.get()).get())));
            ++added;
        }
    // The views are told once, after the whole batch, and not at all when nothing among the
    // elements was a part.
    if (added > 0)
        ResyncCellViews(static_cast<IWareSet *>(this));
    return added;
}

HResult TRetailWareset::GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged)
{
    if (context != ICellView::IID)
        return TWareCellset::GetMenuItems(items, context, std::move(onChanged));
    // The commands capture this as a plain pointer, so the weak reference goes with them to tell
    // whether the list still exists.
    WeakRef<IInterface> weak(static_cast<IWareSet *>(this));
    // Parts are picked in the part folder's selection dialog: without it there is nothing to add.
    const auto &choose = DocumentFormMakers().ChooseWares;
    items << MenuCommandWhile(
                 weak, QStringLiteral("添加配件(&A)..."),
                 [this, choose] {
                     // Closing can happen after the menu was built, so the state is tested again
                     // when the command runs.
                     if (!closed_ && choose)
                         AddWares(choose(AccountBook().get(), QString()).get());
                 },
                 !closed_ && bool(choose))
          << MenuCommandWhile(
                 weak, QStringLiteral("结束零售单(&C)"), [this] { Close(); }, !closed_);
    return S_OK;
}

QVariant TRetailWareset::GetViewContent()
{
    // The reference is stored in the variant as Ref<IInterface>, so a reader must ask for exactly
    // that type; while the variant lives, it keeps the list alive.
    Ref<IDesignAbleCellset> cells = query<IDesignAbleCellset>(static_cast<IWareSet *>(this));
    return QVariant::fromValue(Ref<IInterface>(static_cast<IInterface *>(cells.get())));
}

// ---- Retail record --------------------------------------------------------------------------------

TRetailElement::TRetailElement()
    : history_(make<THistory>()), point_(make<TUIConnectionPoint>(TGUIDs{ICellView::IID}))
{
    SetID(GUID_RetailRecord);
}

// Defined here because destroying the std::unique_ptr member needs the full TCellsetOP type.
TRetailElement::~TRetailElement() = default;

Ref<IInterface> TRetailElement::current()
{
    Ref<IInterface> list;
    history_->GetCurrent(list);
    return list;
}

bool TRetailElement::getInterface(const Guid &iid, void **out)
{
    if (answerInterfaces<IElement, IRefreshElement, IViewElement, IRetailRecord, INewable,
                         IAccountBookSyntax>(this, iid, out))
        return true;
    // Printing goes through the record's own list operations, which need a current list.
    if (iid == IPrintAble::IID)
        return query<ICellSet>(current()) && cellsetOp()->getInterface(iid, out);
    return TAggregateParentUniqueElement::getInterface(iid, out);
}

HResult TRetailElement::queryInterface(const Guid &iid, void **out)
{
    // The cell set is the current list's own.
    if (iid == ICellSet::IID) {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        // The pointer handed out belongs to the list, not to the record: a caller holding it stays
        // with that list even after a newer one has become current.
        Ref<IInterface> list = current();
        return list ? list->queryInterface(iid, out) : E_NOINTERFACE;
    }
    return TAggregateParentUniqueElement::queryInterface(iid, out);
}

TCellsetOP *TRetailElement::cellsetOp()
{
    if (!cellsetOp_)
        cellsetOp_ = std::make_unique<TCellsetOP>(static_cast<IRetailRecord *>(this));
    return cellsetOp_.get();
}

QVariant TRetailElement::GetViewContent()
{
    Ref<IInterface> list = current();
    return list ? QVariant::fromValue(list) : QVariant();
}

HResult TRetailElement::NewRetailWareset(Ref<IWareSet> &list, const TWarePriceEvent &priceEvent)
{
    auto set = make<TRetailWareset>();
    if (Ref<ISqlAccountBookElement> book = GetAccountBook())
        if (Ref<IAccountBookSyntax> syntax = set->GetAccountBookSyntax())
            syntax->SetAccountBook(book.get());
    set->SetPriceEvent(priceEvent);
    list = Ref<IWareSet>(static_cast<IWareSet *>(set.get()));
    // The list must be in the history before the refresh below, as the window reads the record's
    // content from the current entry.
    history_->Go(identity(list.get()));
    // A window showing the record shows the new list.
    if (Ref<IAccountBookWindow> window = GlobalProgram ? GlobalProgram->GetMainWindow() : nullptr) {
        Ref<IInterface> shown;
        if (Ref<IRoute> route = window->GetRoute())
            route->GetCurrent(shown);
        // Both sides go through identity because one object has a different address for each of
        // its interfaces.
        if (shown && identity(shown.get()) == identity(static_cast<IRetailRecord *>(this)))
            window->RefreshView();
    }
    return S_OK;
}

HResult TRetailElement::New(Ref<IInterface> &element)
{
    Ref<IWareSet> list;
    // The counter sells at the reference sale price, suggested to whoever may see it.
    const bool suggest = SeesFigure(GetAccountBook().get(), TPriceFigure::ReferenceSale);
    // The right is read once and captured by value, so a list keeps the answer it was made with. A
    // part with a reference price of 12.50 is suggested at 12.50, or at 0 for a user who may not
    // see that figure.
    const HResult hr = NewRetailWareset(list, [suggest](IWareElement *ware, Currency &price) {
        if (ware)
            price = suggest ? ware->GetOutStandPrice() : Currency();
    });
    if (hr != S_OK)
        return hr;
    element = identity(static_cast<IRetailRecord *>(this));
    return S_OK;
}

Ref<IRetailBill> TRetailElement::GetCurrentBill()
{
    return query<IRetailBill>(current());
}

Ref<IInterface> NewRetailRecord(ISqlAccountBookElement *book)
{
    auto record = make<TRetailElement>();
    record->SetAccountBook(book);
    // The returned reference keeps the record alive; the record holds the book only weakly, so the
    // two do not keep each other alive.
    return identity(static_cast<IRetailRecord *>(record.get()));
}

} // namespace zq
