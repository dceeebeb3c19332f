#pragma once
// A database folder shown in the list view: its sub-folders first, then the records filed in it,
// under the record list's layout (or the sub-folder list's when it holds no records).
#include <memory>
#include <vector>

#include "ColumnsAble.h"
#include "DesignAbleCellsetOP.h"
#include "framework/comm/RowsOnDemand.h"

namespace zq {

class TFolderOp;

// Reads a list, or a folder and the folders below it, again from the book where they were read
// before, as opening a selection over them does: what other desks added, changed or removed since
// shows. What was never read stays to be read when first asked for. The first failure, else S_OK.
HResult ReadFolderTreeAgain(IInterface *source, IProgressTaskCallback *progress);

// The folder cell set's layout: mode 0 the record list's, 1 the sub-folder list's, -1 none.
class TFolderColumnsAbleOp : public TMutiColumnsAbleOp
{
public:
    TFolderColumnsAbleOp(IInterface *folder, TFolderOp *owner) : TMutiColumnsAbleOp(folder), owner_(owner) {}
    HResult LoadDefaultColumns() override;
    QString className() const override { return QStringLiteral("TFolderColumnsAbleOp"); }

private:
    TFolderOp *owner_;
};

// Aggregated by the folder element, which answers IFolder.
class TFolderOp : public TAggregatedObject,
                  public ICellSet,
                  public ICellsetFunc,
                  public ISynchronizationAble,
                  public IChangeAwareSynchronization,
                  public IFilterAble,
                  public ISearchPreparable
{
public:
    explicit TFolderOp(IInterface *folder);
    ~TFolderOp() override;
    HResult queryInterface(const Guid &iid, void **out) override
    {
        return TAggregatedObject::queryInterface(iid, out);
    }
    uint32_t addRef() override { return TAggregatedObject::addRef(); }
    uint32_t release() override { return TAggregatedObject::release(); }
    bool getInterface(const Guid &iid, void **out) override;

    // ICellSet
    Guid GetID() override;
    QString GetCaption() override;
    Ref<IInterfaceList> GetRows() override { return Rows; }
    QVariant GetValue(int displayCol, int row) override;
    int GetFlags(int displayCol, int row) override;
    QString GetRangeSumText(int, int) override { return {}; }
    QString GetSumText() override { return {}; }
    bool HasSums() override { return false; }
    Ref<ICellsetFunc> GetCellsetFunc() override { return Ref<ICellsetFunc>(this); }
    Ref<IColumnsAble> GetColumnsAble() override;
    Ref<ISynchronizationAble> GetSynchronization() override { return Ref<ISynchronizationAble>(this); }

    // ISynchronizationAble
    HResult Synchronize(int direction, IProgressTaskCallback *progress) override;
    int GetState() override { return State; }
    void SetState(int state) override { State = state; }
    bool IsOutdated() override { return false; }
    // IChangeAwareSynchronization: each of the two lists read again only when it changed; the rows
    // shown (in the order they were sorted to) stay when neither did.
    HResult SynchronizeIfChanged(IProgressTaskCallback *progress) override;

    // ICellsetFunc
    TIntegerDynArray MeasureColumnWidths(const QFontMetrics &metrics, int count) override;
    bool SumColumn(int reserved, int displayCol, QVariant &total, IProgressTaskCallback *progress) override;
    bool SumSortColumn(int reserved, IProgressTaskCallback *progress, QVariant &total) override;
    void SumRange(const QRect &range, QVariant &total) override;
    int GetCellFlags(const QPoint &cell) override;
    HResult Sort(const TIntegerDynArray &columns, bool descending, IProgressTaskCallback *progress) override;
    HResult SortBySortColumns(IProgressTaskCallback *progress) override;
    HResult Filter(const TFilterListItem &condition, IProgressTaskCallback *progress,
                   Ref<IInterface> &result) override;

    // IFilterAble: the whole sub-tree.
    HResult Filter(const QString &text, IProgressTaskCallback *progress, Ref<IInterfaceList> &list) override;
    // ISearchPreparable: reads the records of the folder and of its sub-folders, one a step, and
    // makes their search texts while the program is idle.
    void PrepareSearch() override;
    HResult Find(const Guid &id, IProgressTaskCallback *progress, Ref<IInterface> &element) override;
    HResult FindLoaded(const Guid &id, Ref<IInterface> &element) override;

    // The layout mode the contents ask for now (and the layout switched to it).
    int CurrentMode();
    // The layouts of the two child lists (not kept: they belong to the folder).
    Ref<IColumnsAble> RecordLayout();
    Ref<IColumnsAble> FolderLayout();
    TFolderColumnsAbleOp *Layout();
    // Absolute value and flags of a row.
    QVariant AbsoluteValue(int absCol, int row);
    int AbsoluteFlags(int absCol, int row);

    Ref<IInterfaceList> Rows;
    int State = 0;
    QString className() const override { return QStringLiteral("TFolderOp"); }

private:
    // The rows shown: the sub-folders, then the records.
    void showLists(const Ref<ICollection> &folders, const Ref<ICollection> &records);
    Ref<IFolder> folder();
    int absoluteColumn(int displayCol);

    std::unique_ptr<TFolderColumnsAbleOp> layout_;
    // The sub-folders that may hold records read (TDBPathFolder::MayHoldReadRecords), worked out
    // again when any list was read since (ListsReadCount) or the list of sub-folders changed:
    // every part looked up for a row of another list passes here.
    std::vector<WeakRef<IInterface>> mayHold_;
    uint64_t mayHoldAt_ = ~uint64_t(0);
    IInterfaceList *mayHoldOf_ = nullptr;
    int mayHoldCount_ = -1;
};

} // namespace zq
