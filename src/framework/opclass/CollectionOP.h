#pragma once
// The common behaviour of collections: reading an SQL list with progress and cancel, operations
// over all loaded items, and the items as a designable cell set.
#include <functional>
#include <memory>
#include <optional>

#include "framework/comm/CellText.h"
#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/UniqueElement.h"
#include "framework/comm/ActionIntf.h"
#include "framework/comm/SqlElementIntf.h"

namespace zq {

class TOnDemandItemList;

// How many lists were read (in full or their first rows) in this process so far: what was worked
// out from which lists hold rows is worked out again when it moved.
uint64_t ListsReadCount();

// Reads the items of an SQL-backed list; is the list's ICollection. The owner offers
// ISqlCollection.
class TSqlCollectionOP : public TAggregatedUniqueElement,
                         public ISynchronizationAble,
                         public IChangeAwareSynchronization,
                         public INewable,
                         public ICollection,
                         public IRefreshAble
{
public:
    explicit TSqlCollectionOP(IInterface *controller);
    ~TSqlCollectionOP() override;
    HResult queryInterface(const Guid &iid, void **out) override
    {
        return TAggregatedObject::queryInterface(iid, out);
    }
    uint32_t addRef() override { return TAggregatedObject::addRef(); }
    uint32_t release() override { return TAggregatedObject::release(); }
    bool getInterface(const Guid &iid, void **out) override;

    // ISynchronizationAble: direction 0 reads the items; state 1 only after a complete read.
    HResult Synchronize(int direction, IProgressTaskCallback *progress) override;
    int GetState() override { return State; }
    void SetState(int state) override { State = state; }
    bool IsOutdated() override { return false; }
    // IChangeAwareSynchronization: through the count of CountedTable; without one, read again.
    HResult SynchronizeIfChanged(IProgressTaskCallback *progress) override;
    // INewable
    HResult New(Ref<IInterface> &element) override;
    QString GetNewCaption() override;
    // Whether New has a form to enter the new item with.
    bool HasNewForm();
    // ICollection
    Guid GetID() override { return TAggregatedUniqueElement::GetID(); }
    QString GetCaption() override;
    QString GetHint() override;
    QString GetTypeCaption() override;
    Ref<IInterfaceList> GetItems() override;
    // IRefreshAble
    HResult Refresh() override
    {
        State = 0;
        return S_OK;
    }

    // -1 when the list has no count.
    int Count = -1;
    int State = 0;
    // Puts the items of a complete read in the list's order, when the statement gives none.
    std::function<void(IInterfaceList *items)> OrderItems;
    // From now on the items are kept as the values their statement read and made when asked for
    // (long lists); idColumn names the column holding the items' GUIDs, when there is one.
    void ReadOnDemand(const QString &idColumn = {});
    // The table the list reads whose changes the book counts (ZTableChange): a read again while
    // its count has not moved keeps the rows. Empty: the list is always read again.
    QString CountedTable;
    QString className() const override { return QStringLiteral("TSqlCollectionOP"); }

private:
    Ref<ISqlCollection> owner();
    // rest: the first rows of a list read on demand are in, and more may follow.
    HResult readRecords(IRecordset *records, IProgressTaskCallback *progress, bool &rest);
    bool reading_ = false; // rows are being read, a step at a time
    IInterfaceList *list();
    // The rest of a list read on demand was read (or failed): the views show every row.
    void readLaterDone(bool failed, const QString &why);
    // The count of CountedTable now; nullopt when there is none or it cannot be read.
    std::optional<qint64> changeCount();
    std::unique_ptr<TContainedInterfacedList> items_;
    Ref<TOnDemandItemList> onDemand_;
    std::optional<qint64> readAtCount_; // the count when the rows held were read
};

// Operations over all loaded items of a collection: delete all, total, keyword filter, look-up
// and the page made of the items' pages.
class TCollectoinOp : public TAggregatedObject,
                      public IDelAble,
                      public IHtmlAble,
                      public ISumAble,
                      public IFilterAble
{
public:
    using TAggregatedObject::TAggregatedObject;
    HResult queryInterface(const Guid &iid, void **out) override
    {
        return TAggregatedObject::queryInterface(iid, out);
    }
    uint32_t addRef() override { return TAggregatedObject::addRef(); }
    uint32_t release() override { return TAggregatedObject::release(); }
    bool getInterface(const Guid &iid, void **out) override;

    bool CanDelete(QString &reason) override;
    // Confirms, then deletes from the last item to the first; a refusing item stops the walk.
    HResult Delete(bool silent) override;
    HResult GetHtml(IProgressTaskCallback *progress, QString &html) override;
    Currency GetSum() override;
    HResult Filter(const QString &text, IProgressTaskCallback *progress, Ref<IInterfaceList> &list) override;
    HResult Find(const Guid &id, IProgressTaskCallback *progress, Ref<IInterface> &element) override;
    HResult FindLoaded(const Guid &id, Ref<IInterface> &element) override;
    QString className() const override { return QStringLiteral("TCollectoinOp"); }

private:
    Ref<IInterfaceList> items();
};

// The items of a collection as a designable cell set, column by column through IListItem.
class TLIstItemCollectionOP : public TAggregatedObject, public IDesignAbleCellset
{
public:
    using TAggregatedObject::TAggregatedObject;
    HResult queryInterface(const Guid &iid, void **out) override
    {
        return TAggregatedObject::queryInterface(iid, out);
    }
    uint32_t addRef() override { return TAggregatedObject::addRef(); }
    uint32_t release() override { return TAggregatedObject::release(); }
    bool getInterface(const Guid &iid, void **out) override;

    Guid GetID() override;
    QString GetCaption() override;
    int GetColumnCount() override;
    QString GetColumnCaption(int absCol) override;
    bool IsColumnHidden(int absCol) override;
    Ref<IInterfaceList> GetRows() override;
    QVariant GetValue(int absCol, int row) override;
    int GetFlags(int absCol, int row) override;
    int GetDefaultSortColumn() override { return DefaultSortColumn; }
    uint8_t GetDefaultSortState() override { return DefaultSortState; }
    Ref<ISynchronizationAble> GetSynchronization() override;

    int DefaultSortColumn = -1;
    uint8_t DefaultSortState = 0;
    // The item that answers the columns while there is no row yet; none: no columns until then.
    std::function<Ref<IListItem>()> TemplateItem;
    // The rows, when the owner hands them over itself: asking the owner for its collection costs a
    // look-up of the interface on every cell.
    std::function<Ref<IInterfaceList>()> Items;
    QString className() const override { return QStringLiteral("TLIstItemCollectionOP"); }

private:
    Ref<IListItem> firstListItem();
    Ref<IInterfaceList> items();
};

// The same for a list of sub-folders, through each folder's columns.
class TChildFolderCollectionOP : public TAggregatedObject, public IDesignAbleCellset
{
public:
    using TAggregatedObject::TAggregatedObject;
    HResult queryInterface(const Guid &iid, void **out) override
    {
        return TAggregatedObject::queryInterface(iid, out);
    }
    uint32_t addRef() override { return TAggregatedObject::addRef(); }
    uint32_t release() override { return TAggregatedObject::release(); }
    bool getInterface(const Guid &iid, void **out) override;

    Guid GetID() override;
    QString GetCaption() override;
    int GetColumnCount() override;
    QString GetColumnCaption(int absCol) override;
    bool IsColumnHidden(int absCol) override;
    Ref<IInterfaceList> GetRows() override;
    QVariant GetValue(int absCol, int row) override;
    int GetFlags(int, int) override { return cfText; }
    int GetDefaultSortColumn() override { return -1; }
    uint8_t GetDefaultSortState() override { return 0; }
    Ref<ISynchronizationAble> GetSynchronization() override;
    QString className() const override { return QStringLiteral("TChildFolderCollectionOP"); }

private:
    Ref<IFolder> firstFolder();
};

} // namespace zq
