#pragma once
// Lists made of other lists: the rows a user selected in a list view, and an editable row set
// (document lines, a user's rights) seen as a designable cell set.
#include "ListItemCollection.h"

namespace zq {

// The selected rows as a list element of their own. With exactly one row it answers that row's
// single-row interfaces (edit, folder, copy, delete).
class TSelectedRange : public TFilterCollection, public ILifeManaged
{
public:
    HResult queryInterface(const Guid &iid, void **out) override;
    uint32_t addRef() override { return TFilterCollection::addRef(); }
    uint32_t release() override { return TFilterCollection::release(); }

    static Ref<TSelectedRange> Create(IInterfaceList *rows);

    HResult GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged) override;

    // ILifeManaged
    Ref<IInterface> GetInstance() override { return TAggregateParentUniqueElement::GetInstance(); }
    HResult AttachTo(ILifeManager *manager) override
    {
        return TAggregateParentUniqueElement::AttachTo(manager);
    }
    HResult Close() override { return TLIstItemCollection::Close(); }

    // The single row's interface when the range holds exactly one row that has it.
    Ref<IInterface> SingleRowInterface(const Guid &iid);
    // The single row's IDelAble, else the multi-row delete when some row can be deleted.
    Ref<IDelAble> DeleteOp();
    Ref<ICopyAble> CopyOp();

    QString className() const override { return QStringLiteral("TSelectedRange"); }

protected:
    bool getInterface(const Guid &iid, void **out) override;
};

// A range over the view's selected rows with a copy of the view's layout entries; not
// registered with a life manager.
HResult NewSelectedRangeFromView(ICellView *view, Ref<IInterface> &range);
// A range over rows: with a cell set (or layout) it copies that layout, otherwise it builds its
// own; registered with the life manager when one is given.
Ref<ICollection> NewSelectedRange(IInterfaceList *rows, IInterface *cellSet, ILifeManager *manager);

// An editable row set (IRowSet, ISynchronizationAble of the controller) as a designable cell set.
class TRowsetOP : public TContainedUniqueElement, public IDesignAbleCellset
{
public:
    explicit TRowsetOP(IInterface *controller) : TContainedUniqueElement(controller) {}
    HResult queryInterface(const Guid &iid, void **out) override
    {
        return TContainedObject::queryInterface(iid, out);
    }
    uint32_t addRef() override { return TContainedObject::addRef(); }
    uint32_t release() override { return TContainedObject::release(); }
    bool getInterface(const Guid &iid, void **out) override;

    Guid GetID() override { return TContainedUniqueElement::GetID(); }
    QString GetCaption() override;
    int GetColumnCount() override;
    QString GetColumnCaption(int absCol) override;
    bool IsColumnHidden(int) override { return false; }
    Ref<IInterfaceList> GetRows() override;
    QVariant GetValue(int absCol, int row) override;
    int GetFlags(int absCol, int row) override;
    int GetDefaultSortColumn() override { return DefaultSortColumn; }
    uint8_t GetDefaultSortState() override { return DefaultSortState; }
    Ref<ISynchronizationAble> GetSynchronization() override;

    int DefaultSortColumn = -1;
    uint8_t DefaultSortState = 0;
    QString className() const override { return QStringLiteral("TRowsetOP"); }

private:
    Ref<IRowSet> rowSet() { return query<IRowSet>(controller()); }
};

} // namespace zq
