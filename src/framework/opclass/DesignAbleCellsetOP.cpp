/*
 * Supplies the cell operations of a list: reading cells, totals, sorting, filtering, column widths
 * and the printed sum line. The shared algorithms see the data only through callbacks, which
 * TDesignAbleCellsetOP fills from its controller. GetValue, GetFlags and the column totals take
 * display positions, which the layout object translates, while Sort and the data source use
 * absolute indexes. Sorting reorders the controller's own row list; filtering builds a new
 * collection. Long loops report through a throttle and notice a cancel only when they report.
 */
#include "DesignAbleCellsetOP.h"

#include "framework/comm/TaskSteps.h"
#include "framework/comm/Pinyin.h"

#include <cmath>
#include <vector>

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QPoint>
#include <QRect>

#include "ListItemCollection.h"
#include "StoredRows.h"
#include "framework/comm/CellText.h"
#include "framework/comm/Format.h"
#include "framework/comm/TextUtils.h"

namespace zq {

namespace {
std::function<int64_t()> progressClock;

int64_t nowMs()
{
    if (progressClock)
        return progressClock();
    // Started by the first call, so the values mean something only as differences between two
    // readings.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// Currency is kept out: money keys stay General and go to CompareFilterValues instead of being
// compared as doubles.
bool isPlainNumber(const QVariant &v)
{
    return VarIsNumeric(v) && v.metaType() != QMetaType::fromType<Currency>();
}

// A sort key read once per row, with the shortcuts of the filter comparison worked out.
struct SortKey
{
    // NumberText is text that parses as a number, PlainText other text that is not null, Number a
    // numeric value other than Currency. The rest, such as money and null values, is General.
    enum Kind : uint8_t { General, NumberText, PlainText, Number };
    QVariant value;
    QByteArray text; // the text's sort key
    double number = 0;
    Kind kind = General;

    static SortKey of(QVariant v)
    {
        SortKey k;
        // The text "12.5" becomes NumberText with number 12.5, "abc" PlainText with a sort key,
        // and the integer 7 Number.
        if (v.typeId() == QMetaType::QString) {
            if (TryStrToFloat(v.toString(), k.number))
                k.kind = NumberText;
            else if (!v.isNull()) {
                k.kind = PlainText;
                k.text = TextSortKey(v.toString());
            }
        } else if (isPlainNumber(v)) {
            k.number = VarToDouble(v);
            k.kind = Number;
        }
        k.value = std::move(v);
        return k;
    }
};

// CompareFilterValues, with its common cases taken directly.
int compareKeys(const SortKey &a, const SortKey &b)
{
    // The answers follow CompareFilterValues: 0 equal, 1 a before b, 2 a after b, so 3 against 5
    // gives 1. A text number against a real number is not taken here and falls through to the last
    // line.
    if ((a.kind == SortKey::NumberText && b.kind == SortKey::NumberText) ||
        (a.kind == SortKey::Number && b.kind == SortKey::Number))
        return a.number == b.number ? 0 : (a.number < b.number ? 1 : 2);
    if (a.kind == SortKey::PlainText && b.kind == SortKey::PlainText) {
        const int c = a.text.compare(b.text);
        return c == 0 ? 0 : (c < 0 ? 1 : 2);
    }
    return CompareFilterValues(a.value, b.value);
}
} // namespace

// Keys of one sort, with the exchange that keeps rows and keys together.
namespace {
// Sorts the row list in place with a quicksort that works on positions. The keys stay where they
// are: perm_[i] is the original index of the row now at position i, so perm_ and the list have to
// be swapped together. Equal rows may change places: with two equal rows both scans stop at once
// and the rows are exchanged.
class RowSorter
{
public:
    // Expects one key column per sort column, the main one first, each with an entry per row in
    // the list's present order. The list is held uncounted and must outlive the sorter.
    RowSorter(IInterfaceList *rows, std::vector<std::vector<SortKey>> keys, bool descending,
              IProgressTaskCallback *progress, bool stepStyle)
        : rows_(rows), keys_(std::move(keys)), progress_(progress, 100), stepStyle_(stepStyle),
          less_(descending ? 1 : -1)
    {
        const int n = rows->GetCount();
        perm_.resize(size_t(n));
        for (int i = 0; i < n; ++i)
            perm_[size_t(i)] = i;
    }

    // A cancel stops every level: the sort then answers 1, never 0.
    bool sort(int l, int r)
    {
        while (l < r) {
            int i = l;
            int j = r;
            int p = int((unsigned(l) + unsigned(r)) >> 1);
            do {
                // less_ is the compare answer of a row that belongs before the pivot, -1 ascending
                // and 1 descending, so the same two scans serve both directions.
                while (compare(i, p) == less_) {
                    ++i;
                    if (tick(i))
                        return false;
                }
                while (compare(j, p) == -less_) {
                    --j;
                    if (tick(j))
                        return false;
                }
                if (i <= j) {
                    exchange(i, j);
                    // The pivot is known by position, so p must follow when the exchange moves its
                    // row. With i=0, j=1 and p=0 the pivot row lands at 1 and p becomes 1.
                    if (p == i)
                        p = j;
                    else if (p == j)
                        p = i;
                    ++i;
                    --j;
                }
            } while (i <= j);
            // Recurse into the smaller part, loop over the larger, so the depth stays small.
            if (j - l < r - i) {
                if (l < j && !sort(l, j))
                    return false;
                l = i;
            } else {
                if (i < r && !sort(i, r))
                    return false;
                r = j;
            }
        }
        return true;
    }

private:
    // Takes positions and answers in ascending terms; sort applies the direction through less_.
    // The first key column that differs decides, and 0 means that all of them are equal.
    int compare(int a, int b)
    {
        const int ra = perm_[size_t(a)];
        const int rb = perm_[size_t(b)];
        for (const auto &column : keys_) {
            const SortKey &x = column[size_t(ra)];
            const SortKey &y = column[size_t(rb)];
            switch (compareKeys(x, y)) {
            case 0:
                continue;
            case 1:
                return -1;
            case 2:
                return 1;
            default:
                // Not comparable: an empty text goes first.
                return VarToStr(x.value).isEmpty() ? -1 : 1;
            }
        }
        return 0;
    }
    void exchange(int a, int b)
    {
        if (a == b)
            return;
        std::swap(perm_[size_t(a)], perm_[size_t(b)]);
        rows_->Exchange(a, b);
    }
    // True means stop. This runs once per scan step, so the clock is read only at each 256th call
    // and the user is asked only when the throttle is due. A stopped sort leaves the rows partly
    // ordered but loses none, because rows are only exchanged.
    bool tick(int index)
    {
        if (!progress_.progress() || (++calls_ & 0xFF) != 0 || !progress_.Due())
            return false;
        if (stepStyle_)
            progress_.progress()->Step(QStringLiteral("排序中..."));
        else
            progress_.progress()->SetCount(index, QStringLiteral("排序中"));
        return progress_.progress()->IsCancelled();
    }

    IInterfaceList *rows_;
    std::vector<std::vector<SortKey>> keys_;
    std::vector<int> perm_;
    TProgressThrottle progress_;
    bool stepStyle_;
    int less_;
    uint32_t calls_ = 0;
};
} // namespace

// ---- Shared algorithms ------------------------------------------------------------------------

void SetProgressClock(std::function<int64_t()> clock)
{
    progressClock = std::move(clock);
}

// The interval starts now, so a job shorter than that reports nothing.
TProgressThrottle::TProgressThrottle(IProgressTaskCallback *progress, int intervalMs)
    : progress_(progress), interval_(intervalMs), last_(nowMs())
{}

// Answers false without a progress object, so a caller may use progress unchecked after a true
// answer. The interval then runs anew from this moment: with 100 ms and the last report at 200, a
// call at 250 is refused, one at 340 passes, and the next is due at 440.
bool TProgressThrottle::Due()
{
    if (!progress_)
        return false;
    const int64_t now = nowMs();
    if (now - last_ < interval_)
        return false;
    last_ = now;
    return true;
}

// The result type follows the operands: money if either is Currency, a 64-bit integer if both are
// integers, otherwise double. So 2 + 3 gives the integer 5, 2 + 0.5 the double 2.5, and 2 + money
// 1.5 gives money 3.5.
QVariant VarAdd(const QVariant &a, const QVariant &b)
{
    const auto isMoney = [](const QVariant &v) { return v.metaType() == QMetaType::fromType<Currency>(); };
    const auto isInteger = [](const QVariant &v) {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
            return true;
        default:
            return false;
        }
    };
    if (isMoney(a) || isMoney(b)) {
        const Currency x = isMoney(a) ? a.value<Currency>() : Currency::fromDouble(VarToDouble(a));
        const Currency y = isMoney(b) ? b.value<Currency>() : Currency::fromDouble(VarToDouble(b));
        return QVariant::fromValue(x + y);
    }
    if (isInteger(a) && isInteger(b))
        return QVariant(a.toLongLong() + b.toLongLong());
    return QVariant(VarToDouble(a) + VarToDouble(b));
}

namespace {

// The width a column's sample texts want beside its header.
int measuredWidth(const QFontMetrics &metrics, const QString &header, const QStringList &texts)
{
    QString headerText = header;
    QString longest;
    for (const QString &text : texts)
        if (text.size() > longest.size())
            longest = text;
    if (longest.size() > 3) {
        if (texts.size() < 2) {
            longest += QStringLiteral("AA");
        } else {
            double sum = 0;
            for (const QString &text : texts)
                sum += double(text.size());
            const double mean = sum / double(texts.size());
            // Pads only when the mean length is more than half the longest, and adds more the
            // closer the lengths lie together. Lengths 4 and 6 have mean 5 and deviation 1.41,
            // which adds two letters and makes 8.
            if (2 * sum / double(texts.size()) > double(longest.size())) {
                double sq = 0;
                for (const QString &text : texts)
                    sq += (double(text.size()) - mean) * (double(text.size()) - mean);
                // The divisor cannot be zero, as this branch has at least two texts.
                const double s = std::sqrt(sq / double(texts.size() - 1));
                if (s < 0.8)
                    longest += QStringLiteral("AAA");
                else if (s < 1.5)
                    longest += QStringLiteral("AA");
                else if (s < 3)
                    longest += QStringLiteral("A");
            }
        }
    }
    // A header not much shorter than the texts gets extra room: with a text of 8 characters and a
    // header of 4, 8 <= 4 + 4 holds and the header counts as 7.
    if (longest.size() >= 3 && longest.size() <= headerText.size() + 4)
        headerText += QStringLiteral("AAA");
    QString sample = longest.size() < headerText.size() ? headerText : longest;
    // Sets the least width: a sample shorter than eight characters is measured as these seven
    // letters instead of itself.
    if (sample.size() < 8)
        sample = QStringLiteral("AAAAAAA");
    return metrics.horizontalAdvance(sample);
}

} // namespace

TIntegerDynArray MeasureCellColumns(const QFontMetrics &metrics, const QStringList &headers, int rows,
                                    const TIntegerDynArray &columns, const TCellValueFn &value,
                                    const TCellFlagsFn &flags)
{
    // Row by row: a list that fills one element per row read fills each row once, not once a cell.
    std::vector<QStringList> texts(size_t(columns.size()));
    // Only the first 31 rows are sampled, so a longer text further down does not widen its column.
    const int samples = std::min(31, rows);
    for (int r = 0; r < samples; ++r)
        for (qsizetype i = 0; i < columns.size(); ++i)
            texts[size_t(i)] << FormatCellText(flags(columns[i], r), value(columns[i], r));
    TIntegerDynArray widths;
    widths.reserve(columns.size());
    for (qsizetype i = 0; i < columns.size(); ++i)
        widths << measuredWidth(metrics, headers.value(i), texts[size_t(i)]);
    return widths;
}

// Answers true when the user cancelled; total then covers the rows read so far. Without a summable
// cell total stays invalid, and with summable cells that hold no numbers it is 0.
bool SumCellColumn(int rows, int column, const TCellValueFn &value, const TCellFlagsFn &flags,
                   QVariant &total, IProgressTaskCallback *progress, const QString &caption,
                   const QString &text)
{
    total = QVariant();
    TProgressThrottle throttle(progress);
    if (progress)
        progress->BeginTask(caption);
    bool cancelled = false;
    bool concealed = false;
    // Cells may be read from the book: a slice of rows at a time, the window turning between.
    ForEachInSteps(progress, rows, [&](int r) {
        const int f = flags(column, r);
        // One concealed summable cell is enough to replace the whole total below; a concealed cell
        // that is not summable has no effect.
        if ((f & cfConcealed) && (f & cfSummable))
            concealed = true;
        else if ((f & cfSummable) && !(f & cfConcealed)) {
            const QVariant v = value(column, r);
            // Starts as an integer, so the values added set the type: whole numbers stay whole and
            // the first money value turns the total into money.
            if (!total.isValid())
                total = QVariant(0);
            if (VarIsNumeric(v))
                total = VarAdd(v, total);
        }
        if (throttle.Due()) {
            progress->SetProgress(r, rows, text);
            cancelled = progress->IsCancelled();
        }
        return !cancelled;
    });
    if (concealed)
        total = ConcealedCellText();
    if (progress)
        progress->EndTask();
    return cancelled;
}

// Both end rows count. Unlike SumCellColumn it ignores cfSummable, adds everything as Currency and
// ends at the first concealed cell with the concealed text as total.
void SumCellRange(int column, int top, int bottom, const TCellValueFn &value, const TCellFlagsFn &flags,
                  QVariant &total)
{
    Currency sum;
    bool any = false;
    for (int r = top; r <= bottom; ++r) {
        if (flags(column, r) & cfConcealed) {
            total = ConcealedCellText();
            return;
        }
        const QVariant v = value(column, r);
        if (!VarIsNumeric(v))
            continue;
        any = true;
        const Currency add = v.metaType() == QMetaType::fromType<Currency>()
                                 ? v.value<Currency>()
                                 : Currency::fromDouble(VarToDouble(v));
        sum += add;
    }
    // An empty text tells a range without numbers from one that adds up to zero.
    total = any ? QVariant::fromValue(sum) : QVariant(QString());
}

// S_FALSE means cancelled, with the rows left partly sorted. With nothing to sort the answer is
// S_OK and progress is not touched.
HResult SortCellRows(IInterfaceList *rows, const TIntegerDynArray &columns, bool descending,
                     const TCellValueFn &value, IProgressTaskCallback *progress, bool stepStyle)
{
    if (!rows)
        return S_OK;
    const int n = rows->GetCount();
    if (n < 2 || columns.isEmpty())
        return S_OK;
    // Every key is read once; the exchanges then move rows and keys together, which is the
    // same order as reading the values at each comparison.
    std::vector<std::vector<SortKey>> keys;
    keys.reserve(size_t(columns.size()));
    // The callback reads by current position, so all keys have to be read before the first
    // exchange; a later read would fetch another row's cell.
    for (int c : columns) {
        std::vector<SortKey> column;
        column.reserve(size_t(n));
        for (int r = 0; r < n; ++r)
            column.push_back(SortKey::of(value(c, r)));
        keys.push_back(std::move(column));
    }
    RowSorter sorter(rows, std::move(keys), descending, progress, stepStyle);
    return sorter.sort(0, n - 1) ? S_OK : S_FALSE;
}

// Reaches the views through the controller's connection point; a controller that has none, or
// whose point takes no cell views, is passed over.
void ResyncCellViews(IInterface *controller)
{
    auto point = query<IUIConnectionPoint>(controller);
    if (!point || !point->Accepts(ICellView::IID))
        return;
    Ref<IInterfaceList> sinks = point->GetSinks();
    if (!sinks)
        return;
    for (int i = 0; i < sinks->GetCount(); ++i)
        if (auto view = query<ICellView>(sinks->Get(i)))
            view->Resync();
}

// ---- TDesignAbleCellsetOP ---------------------------------------------------------------------

TDesignAbleCellsetOP::TDesignAbleCellsetOP(IInterface *controller) : TAggregatedObject(controller) {}

TDesignAbleCellsetOP::~TDesignAbleCellsetOP() = default;

bool TDesignAbleCellsetOP::getInterface(const Guid &iid, void **out)
{
    return answerInterfaces<ICellSet, ICellsetFunc>(this, iid, out);
}

// Null when the controller does not answer the interface; the query is then repeated at the next
// call.
Ref<IDesignAbleCellset> TDesignAbleCellsetOP::source()
{
    if (!source_) {
        // The controller owns this object: keeping its interface uncounted avoids a cycle.
        Ref<IDesignAbleCellset> s = query<IDesignAbleCellset>(controller());
        source_ = s.get();
    }
    return Ref<IDesignAbleCellset>(source_);
}

TDesignAbleCellsetColumnsAbleOp *TDesignAbleCellsetOP::Layout()
{
    if (!layout_)
        layout_ = std::make_unique<TDesignAbleCellsetColumnsAbleOp>(controller());
    return layout_.get();
}

Guid TDesignAbleCellsetOP::GetID()
{
    auto s = source();
    return s ? s->GetID() : Guid();
}

QString TDesignAbleCellsetOP::GetCaption()
{
    auto s = source();
    return s ? s->GetCaption() : QString();
}

Ref<IInterfaceList> TDesignAbleCellsetOP::GetRows()
{
    auto s = source();
    return s ? s->GetRows() : Ref<IInterfaceList>();
}

// The display position is translated here, so code that already holds an absolute index must ask
// the source directly, as the callbacks below do.
QVariant TDesignAbleCellsetOP::GetValue(int displayCol, int row)
{
    auto s = source();
    return s ? s->GetValue(Layout()->DisplayToAbsolute(displayCol), row) : QVariant();
}

int TDesignAbleCellsetOP::GetFlags(int displayCol, int row)
{
    auto s = source();
    return s ? s->GetFlags(Layout()->DisplayToAbsolute(displayCol), row) : cfText;
}

Ref<IColumnsAble> TDesignAbleCellsetOP::GetColumnsAble()
{
    return Ref<IColumnsAble>(Layout());
}

Ref<ISynchronizationAble> TDesignAbleCellsetOP::GetSynchronization()
{
    auto s = source();
    return s ? s->GetSynchronization() : Ref<ISynchronizationAble>();
}

bool TDesignAbleCellsetOP::HasSums()
{
    // Rows that add up, or a column the list totals (the stock's quantities and values): either
    // way the printed table has its totals line.
    Ref<IInterfaceList> rows = GetRows();
    if (ShownCount(rows.get()) == 0)
        return false;
    // The first row stands for the whole list, here and for the flags below. Columns that are not
    // visible are not tried.
    if (query<ISumAble>(RowForReading(rows.get(), 0)))
        return true;
    const int visible = Layout()->GetVisibleCount();
    for (int c = 0; c < visible; ++c)
        if (GetFlags(c, 0) & cfSummable)
            return true;
    return false;
}

// Goes over absolute columns, so a concealed cell counts even in a column that is not displayed.
bool TDesignAbleCellsetOP::rowConcealed(int row)
{
    auto s = source();
    for (int c = 0; s && c < s->GetColumnCount(); ++c)
        if (s->GetFlags(c, row) & cfConcealed)
            return true;
    return false;
}

// Nullopt means that there is no amount to state, which differs from an amount of zero. Without
// rows or a source the amount is zero and caption is left untouched.
std::optional<TDesignAbleCellsetOP::TRangeAmount> TDesignAbleCellsetOP::rangeAmount(int first, int last,
                                                                                    QString &caption)
{
    TRangeAmount amount;
    Ref<IInterfaceList> rows = GetRows();
    auto s = source();
    if (!rows || !s)
        return amount;
    // Keeps the range inside the list: rows 5 to 20 of a list of 10 become 5 to 9. An empty list
    // gives last = -1 and the loops do not run.
    first = std::max(first, 0);
    last = std::min(last, rows->GetCount() - 1);
    const int sumColumn = Layout()->GetPrintSumColumn();
    // With -1 there is no column to add up, and each row is asked for its own sum instead.
    if (sumColumn == -1) {
        caption = QStringLiteral("合计");
        bool summable = false;
        for (int r = first; r <= last; ++r) {
            if (auto sum = query<ISumAble>(rows->Get(r))) {
                amount.Amount += sum->GetSum();
                summable = true;
            } else if (rowConcealed(r)) {
                // A row whose amount the user may not see keeps it out of the sum; the others
                // alone are not the list's total.
                amount.Concealed = true;
            }
        }
        // Rows that carry no money total (parts, customers ...) have no amount to state: a line
        // of "零元整" under a list of prices would read as their total.
        if (!summable)
            return std::nullopt;
        return amount;
    }
    caption = Layout()->GetPrintSumCaption();
    for (int r = first; r <= last; ++r) {
        // The index goes to the source untranslated, so it is an absolute one. Cells whose text
        // does not parse as money are passed over.
        if (s->GetFlags(sumColumn, r) & cfConcealed)
            amount.Concealed = true;
        else if (auto v = Currency::parse(VarToStr(s->GetValue(sumColumn, r))))
            amount.Amount += *v;
    }
    return amount;
}

// Row numbers come in counted from 0 and are printed from 1, so rows 0 to 9 read 1-10. They are
// printed as given, while the sum uses the clamped range.
QString TDesignAbleCellsetOP::GetRangeSumText(int firstRow, int lastRow)
{
    QString caption;
    const std::optional<TRangeAmount> amount = rangeAmount(firstRow, lastRow, caption);
    if (!amount)
        return {};
    if (amount->Concealed)
        return Format(QStringLiteral("%0:d-%1:d项 %2:s(金额大写):%3:s  %2:s(金额小写):%3:s  "),
                      {firstRow + 1, lastRow + 1, caption, ConcealedCellText()});
    return Format(QStringLiteral("%0:d-%1:d项 %2:s(金额大写):%3:s  %2:s(金额小写):%4:s元  "),
                  {firstRow + 1, lastRow + 1, caption, AmountToChineseUpper(amount->Amount),
                   FormatAmountInWan(amount->Amount)});
}

QString TDesignAbleCellsetOP::GetSumText()
{
    QString caption;
    Ref<IInterfaceList> rows = GetRows();
    // A missing list is passed as last row -1; rangeAmount then gives zero and no caption, which
    // the default below fills in.
    const std::optional<TRangeAmount> amount = rangeAmount(0, rows ? rows->GetCount() - 1 : -1, caption);
    if (!amount)
        return {};
    if (caption.isEmpty())
        caption = QStringLiteral("合计");
    if (amount->Concealed)
        return Format(QStringLiteral("%0:s(金额大写):%1:s  合计(金额小写):%1:s  "),
                      {caption, ConcealedCellText()});
    return Format(QStringLiteral("%0:s(金额大写):%1:s  合计(金额小写):%2:s元  "),
                  {caption, AmountToChineseUpper(amount->Amount), FormatAmountInWan(amount->Amount)});
}

TIntegerDynArray TDesignAbleCellsetOP::MeasureColumnWidths(const QFontMetrics &metrics, int count)
{
    auto s = source();
    // Without a source the answer is count widths of zero; a negative count gives an empty array.
    if (!s)
        return TIntegerDynArray(std::max(count, 0), 0);
    QStringList headers;
    TIntegerDynArray columns;
    for (int c = 0; c < count; ++c) {
        columns << Layout()->DisplayToAbsolute(c);
        headers << s->GetColumnCaption(columns.last());
    }
    Ref<IInterfaceList> rows = s->GetRows();
    return MeasureCellColumns(
        metrics, headers, ShownCount(rows.get()), columns, [&s](int c, int r) { return s->GetValue(c, r); },
        [&s](int c, int r) { return s->GetFlags(c, r); });
}

bool TDesignAbleCellsetOP::SumColumn(int, int displayCol, QVariant &total, IProgressTaskCallback *progress)
{
    auto s = source();
    Ref<IInterfaceList> rows = s ? s->GetRows() : Ref<IInterfaceList>();
    // The answer false means not cancelled; the invalid total tells that there was nothing to add.
    if (!rows) {
        total = QVariant();
        return false;
    }
    return SumCellColumn(
        rows->GetCount(), Layout()->DisplayToAbsolute(displayCol),
        [&s](int c, int r) { return s->GetValue(c, r); }, [&s](int c, int r) { return s->GetFlags(c, r); },
        total, progress);
}

bool TDesignAbleCellsetOP::SumSortColumn(int reserved, IProgressTaskCallback *progress, QVariant &total)
{
    return SumColumn(reserved, Layout()->GetSortDisplayIndex(), total, progress);
}

// Only the left column of the range is added up, whatever its width. The rows are not clamped, so
// the range has to lie within the list.
void TDesignAbleCellsetOP::SumRange(const QRect &range, QVariant &total)
{
    auto s = source();
    if (!s) {
        total = QString();
        return;
    }
    SumCellRange(
        Layout()->DisplayToAbsolute(range.left()), range.top(), range.bottom(),
        [&s](int c, int r) { return s->GetValue(c, r); }, [&s](int c, int r) { return s->GetFlags(c, r); },
        total);
}

int TDesignAbleCellsetOP::GetCellFlags(const QPoint &cell)
{
    return GetFlags(cell.x(), cell.y());
}

// Takes absolute column indexes, the main key first.
HResult TDesignAbleCellsetOP::Sort(const TIntegerDynArray &columns, bool descending,
                                   IProgressTaskCallback *progress)
{
    auto s = source();
    if (!s)
        return S_OK;
    const HResult r = SortCellRows(
        s->GetRows().get(), columns, descending, [&s](int c, int row) { return s->GetValue(c, row); },
        progress, false);
    // Needed after a cancel as well, because rows may have moved by then.
    ResyncCellViews(controller());
    return r;
}

HResult TDesignAbleCellsetOP::SortBySortColumns(IProgressTaskCallback *progress)
{
    // Sort state 2 selects descending order; other values sort ascending.
    return Sort(Layout()->GetSortHistory(), Layout()->GetSortState() == 2, progress);
}

// The condition names its column by display position, since the cell is read through GetValue. A
// cancel keeps the rows found so far and still answers S_OK.
HResult TDesignAbleCellsetOP::Filter(const TFilterListItem &condition, IProgressTaskCallback *progress,
                                     Ref<IInterface> &result)
{
    Layout()->EnsureColumns();
    Ref<IInterfaceList> found = newInterfaceList();
    Ref<IInterfaceList> rows = GetRows();
    const int n = rows ? rows->GetCount() : 0;
    TProgressThrottle throttle(progress, 101);
    if (progress)
        progress->BeginTask(QString());
    ForEachInSteps(progress, n, [&](int r) {
        if (throttle.Due()) {
            progress->SetProgress(r, n - 1, QString());
            if (progress->IsCancelled())
                return false;
        }
        if (MatchFilterItem(GetValue(condition.Column, r), condition))
            found->Add(rows->Get(r));
        return true;
    });
    if (progress)
        progress->EndTask();
    result = identity(static_cast<ICollection *>(TFilterCollection::CreateLike(found.get(), Layout()).get()));
    return S_OK;
}

// A sink added twice is held twice, and RemoveAdviseSink clears both entries. Code that walks
// sinks_ has to expect null entries.
HResult TDesignAbleCellsetOP::AddAdviseSink(ICellsetAdviseSink *sink)
{
    sinks_.append(Ref<ICellsetAdviseSink>(sink));
    return S_OK;
}

HResult TDesignAbleCellsetOP::RemoveAdviseSink(ICellsetAdviseSink *sink)
{
    // Entries are cleared, not removed: the array keeps its length.
    for (auto &s : sinks_)
        if (s.get() == sink)
            s = nullptr;
    return S_OK;
}

} // namespace zq
