#pragma once
// The cell set of every element list: display columns over the list's absolute columns through
// its column layout, with measuring, totals, sorting and filtering. The algorithms are shared
// with the other cell sets (list operations, folder contents) through the helpers below.
#include <functional>
#include <memory>
#include <optional>

#include "ColumnsAble.h"
#include "framework/comm/Filter.h"

namespace zq {

// Reads one cell: (column, row).
using TCellValueFn = std::function<QVariant(int column, int row)>;
using TCellFlagsFn = std::function<int(int column, int row)>;

// Milliseconds of the clock that spaces progress reports; tests install one of their own (null
// restores the monotonic clock).
void SetProgressClock(std::function<int64_t()> clock);

// Reports progress at most every interval (and lets the caller stop).
class TProgressThrottle
{
public:
    explicit TProgressThrottle(IProgressTaskCallback *progress, int intervalMs = 100);
    // True when a report is due now.
    bool Due();
    IProgressTaskCallback *progress() const { return progress_; }

private:
    IProgressTaskCallback *progress_;
    int interval_;
    int64_t last_;
};

// Variant addition: money stays money, integers stay integers, anything else adds as doubles.
QVariant VarAdd(const QVariant &a, const QVariant &b);

// The pixel widths the columns' contents want, each from its header and its first 31 rows.
TIntegerDynArray MeasureCellColumns(const QFontMetrics &metrics, const QStringList &headers, int rows,
                                    const TIntegerDynArray &columns, const TCellValueFn &value,
                                    const TCellFlagsFn &flags);
// Totals the cells of a column marked summable; true when cancelled. The total is no number when no
// cell is summable (a date, a state, a room's quantity in a list of several rooms), and "***" when
// a summable cell is concealed from the user: a sum of the others would pass for the total.
bool SumCellColumn(int rows, int column, const TCellValueFn &value, const TCellFlagsFn &flags,
                   QVariant &total, IProgressTaskCallback *progress,
                   const QString &caption = QStringLiteral("开始读取数据"),
                   const QString &text = QStringLiteral("读取数据中"));
// Money total of rows top..bottom of a column; an empty text when no value was a number, and
// "***" when a cell is concealed from the user: a sum of the others would pass for the total.
void SumCellRange(int column, int top, int bottom, const TCellValueFn &value, const TCellFlagsFn &flags,
                  QVariant &total);
// Sorts rows in place by the columns (compared as filter values), the first key first.
// Not stable. 0, or 1 when the user cancelled (the rows are then partly sorted).
HResult SortCellRows(IInterfaceList *rows, const TIntegerDynArray &columns, bool descending,
                     const TCellValueFn &value, IProgressTaskCallback *progress, bool stepStyle);
// Tells every list view advised at the controller's view connection point to re-read its rows.
void ResyncCellViews(IInterface *controller);

// Aggregated by a list whose controller answers IDesignAbleCellset and IParentUniqueElement.
class TDesignAbleCellsetOP : public TAggregatedObject, public ICellSet, public ICellsetFunc
{
public:
    explicit TDesignAbleCellsetOP(IInterface *controller);
    ~TDesignAbleCellsetOP() override;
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
    Ref<IInterfaceList> GetRows() override;
    QVariant GetValue(int displayCol, int row) override;
    int GetFlags(int displayCol, int row) override;
    QString GetRangeSumText(int firstRow, int lastRow) override;
    QString GetSumText() override;
    bool HasSums() override;
    Ref<ICellsetFunc> GetCellsetFunc() override { return Ref<ICellsetFunc>(this); }
    Ref<IColumnsAble> GetColumnsAble() override;
    Ref<ISynchronizationAble> GetSynchronization() override;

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

    // The sinks of the list's ICellsetConnectionPoint.
    HResult AddAdviseSink(ICellsetAdviseSink *sink);
    HResult RemoveAdviseSink(ICellsetAdviseSink *sink);

    TDesignAbleCellsetColumnsAbleOp *Layout();
    QString className() const override { return QStringLiteral("TDesignAbleCellsetOP"); }

private:
    Ref<IDesignAbleCellset> source();
    // The total of rows first..last and its caption; none when no row carries a money total
    // and no column was chosen to be summed; concealed when a row's amount is withheld from the
    // user.
    struct TRangeAmount
    {
        Currency Amount;
        bool Concealed = false;
    };
    std::optional<TRangeAmount> rangeAmount(int first, int last, QString &caption);
    // A cell of the row (any column, shown or not) is withheld from the user.
    bool rowConcealed(int row);

    IDesignAbleCellset *source_ = nullptr; // the controller's, not counted
    std::unique_ptr<TDesignAbleCellsetColumnsAbleOp> layout_;
    QList<Ref<ICellsetAdviseSink>> sinks_;
};

} // namespace zq
