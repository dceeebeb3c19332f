/*
 * Turns rows taken from other lists into a list element of their own, and an editable row set into
 * a cell set. A range first collects its rows and then takes its columns, copied from a given
 * layout or built for itself. Asked for an interface, it goes by the rows it holds at that moment:
 * editing, folder, copy and delete may be answered by another object, the rest by its base
 * classes. The row set side passes its questions about rows and cells on to its controller.
 */
#include "SelectedRange.h"
#include "framework/comm/CellText.h"

namespace zq {

// ---- TSelectedRange ---------------------------------------------------------------------------

Ref<TSelectedRange> TSelectedRange::Create(IInterfaceList *rows)
{
    auto range = make<TSelectedRange>();
    range->InitFromList(rows);
    return range;
}

// Gives null unless there is exactly one row and it answers iid; an S_OK that comes with a null
// pointer is refused too.
Ref<IInterface> TSelectedRange::SingleRowInterface(const Guid &iid)
{
    Ref<IInterfaceList> rows = GetItems();
    if (!rows || rows->GetCount() != 1)
        return {};
    Ref<IInterface> row = rows->Get(0);
    void *p = nullptr;
    if (!row || row->queryInterface(iid, &p) != S_OK || !p)
        return {};
    // p carries a reference of the interface iid; hold it as such until the caller takes it.
    auto *intf = static_cast<IInterface *>(p);
    return Ref<IInterface>::adopt(intf);
}

Ref<IDelAble> TSelectedRange::DeleteOp()
{
    Ref<IInterfaceList> rows = GetItems();
    if (!rows)
        return {};
    // A lone row that cannot be deleted drops through to the loop, which finds nothing either, so
    // the answer is null. With three rows of which one can be deleted, the collection's delete is
    // given.
    if (rows->GetCount() == 1)
        if (auto single = query<IDelAble>(rows->Get(0)))
            return single;
    for (int i = 0; i < rows->GetCount(); ++i)
        if (query<IDelAble>(rows->Get(i)))
            return Ref<IDelAble>(static_cast<IDelAble *>(CollectionOp()));
    return {};
}

Ref<ICopyAble> TSelectedRange::CopyOp()
{
    Ref<IInterfaceList> rows = GetItems();
    if (rows && rows->GetCount() == 1)
        if (auto single = query<ICopyAble>(rows->Get(0)))
            return single;
    // No row is asked here, so an empty range and one of several rows also get the cell set's
    // copy.
    return Ref<ICopyAble>(static_cast<ICopyAble *>(CellsetOp()));
}

HResult TSelectedRange::queryInterface(const Guid &iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // These are answered by other objects, with their own reference counts.
    if (iid == IEditable::IID || iid == IFolder::IID) {
        Ref<IInterface> single = SingleRowInterface(iid);
        if (!single)
            return E_NOINTERFACE;
        *out = single.detach();
        return S_OK;
    }
    // Taken before the base class can answer, so a single row's own delete comes ahead of the
    // collection's.
    if (iid == IDelAble::IID) {
        Ref<IDelAble> del = DeleteOp();
        if (!del)
            return E_NOINTERFACE;
        *out = del.detach();
        return S_OK;
    }
    if (iid == ICopyAble::IID) {
        *out = CopyOp().detach();
        return S_OK;
    }
    return TFilterCollection::queryInterface(iid, out);
}

bool TSelectedRange::getInterface(const Guid &iid, void **out)
{
    return answerInterfaces<ILifeManaged>(this, iid, out) || TFilterCollection::getInterface(iid, out);
}

HResult TSelectedRange::GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged)
{
    if (context == IPrintAble::IID)
        return TLIstItemCollection::GetMenuItems(items, context, std::move(onChanged));
    // The commands below capture a bare this; the weak reference given with each lets it tell
    // whether the range is still alive without prolonging its life.
    WeakRef<IInterface> owner(self());
    // Whether copy and delete are available is settled as the menu is built, but the operation is
    // looked up again when the command runs, so it follows the rows held by then and may turn out
    // null.
    items << MenuCommandWhile(
                 owner, QStringLiteral("复制 "),
                 [this] {
                     if (auto c = CopyOp())
                         c->CopyToClipboard();
                 },
                 bool(CopyOp()))
          << MenuSeparator()
          << MenuCommandWhile(
                 owner, QStringLiteral("删除"),
                 [this] {
                     if (auto d = DeleteOp())
                         d->Delete(false);
                 },
                 bool(DeleteOp()))
          << MenuSeparator()
          << MenuCommandWhile(owner, QStringLiteral("用Microsoft Excel 分析(&E)"),
                              [this] { CellsetOp()->AnalyzeInExcel(); })
          << MenuCommandWhile(owner, QStringLiteral("用Microsoft Word 发布(&P)"),
                              [this] { CellsetOp()->PublishToWord(); });
    return S_OK;
}

HResult NewSelectedRangeFromView(ICellView *view, Ref<IInterface> &range)
{
    range = nullptr;
    if (!view)
        return E_FAIL;
    Ref<IInterfaceList> rows = view->GetSelectedRows();
    Ref<TSelectedRange> r = TSelectedRange::Create(rows.get());
    // Without a cell set or its columns the range is still returned, with the layout Create left
    // it.
    if (Ref<ICellSet> cs = view->GetCellSet())
        if (Ref<IColumnsAble> layout = cs->GetColumnsAble())
            r->Layout()->SetColumns(layout->GetColumns());
    range = identity(static_cast<ICollection *>(r.get()));
    return S_OK;
}

Ref<ICollection> NewSelectedRange(IInterfaceList *rows, IInterface *cellSet, ILifeManager *manager)
{
    Ref<IColumnsAble> layout = query<IColumnsAble>(cellSet);
    if (!layout)
        if (auto cs = query<ICellSet>(cellSet))
            layout = cs->GetColumnsAble();
    auto range = make<TSelectedRange>();
    if (layout)
        range->InitLike(rows, layout.get());
    else {
        range->InitFromList(rows);
        range->Layout()->EnsureColumns();
    }
    if (manager)
        range->AttachTo(manager);
    return Ref<ICollection>(static_cast<ICollection *>(range.get()));
}

// ---- TRowsetOP --------------------------------------------------------------------------------

bool TRowsetOP::getInterface(const Guid &iid, void **out)
{
    return answerInterfaces<IDesignAbleCellset>(this, iid, out) ||
           TContainedUniqueElement::getInterface(iid, out);
}

QString TRowsetOP::GetCaption()
{
    auto e = query<IElement>(controller());
    return e ? e->GetCaption() : QString();
}

int TRowsetOP::GetColumnCount()
{
    // The row set is queried from the controller on each call and not cached; a controller without
    // one shows as a cell set of no columns.
    auto rs = rowSet();
    return rs ? rs->GetColCount() : 0;
}

QString TRowsetOP::GetColumnCaption(int absCol)
{
    auto rs = rowSet();
    return rs ? rs->GetColCaption(absCol) : QString();
}

Ref<IInterfaceList> TRowsetOP::GetRows()
{
    auto rs = rowSet();
    return rs ? rs->GetItems() : Ref<IInterfaceList>();
}

QVariant TRowsetOP::GetValue(int absCol, int row)
{
    auto rs = rowSet();
    return rs ? rs->GetCellValue(absCol, row) : QVariant();
}

int TRowsetOP::GetFlags(int absCol, int row)
{
    auto rs = rowSet();
    return rs ? rs->GetCellFlags(absCol, row) : cfText;
}

Ref<ISynchronizationAble> TRowsetOP::GetSynchronization()
{
    return query<ISynchronizationAble>(controller());
}

} // namespace zq
