/*
 * Prints a list as a titled, ruled table, page by page, and works out what the job needs
 * beforehand: font size, columns, account book and paper height. PrintCellsetJob drives the job;
 * its caller supplies the columns and the book, which ViewPrintColumns and PrintBookOf can find
 * from the list. Each pass of its loop draws the title and as many rows as the page took, and the
 * last row printed decides where the next page starts. Total, comments and the foot of continuous
 * paper follow on the last page, below whatever the table left.
 */
#include "CellsetPrint.h"

#include <cmath>

#include <QFontMetrics>
#include <QPainter>

#include "framework/comm/CellText.h"

namespace zq {

namespace {

// Millimetres, like the rectangles from GetPrintAreaMM that these gaps are added to or taken from.
constexpr int kTitleGapMM = 4;
constexpr int kListFootGapMM = 5;
constexpr int kAfterTableMM = 3;
constexpr int kTablePlus = 40; // title, totals and grand total room of continuous feed, mm

// A shown column of the list is totalled on its totals line.
bool hasSummedColumn(ICellSet *cellSet)
{
    // Columns are counted over the visible ones, so c is a display column. The search ends at the
    // first summable cell; a list without layout or rows has none.
    Ref<IColumnsAble> layout = cellSet->GetColumnsAble();
    Ref<IInterfaceList> rows = cellSet->GetRows();
    const int count = rows ? rows->GetCount() : 0;
    for (int c = 0; layout && c < layout->GetVisibleCount(); ++c)
        for (int r = 0; r < count; ++r)
            if (cellSet->GetFlags(c, r) & cfSummable)
                return true;
    return false;
}

} // namespace

// Index 2, the default in TCellsetPrintOptions, gives 11, the same as an index out of range such
// as -1 or 5.
int GridFontPoints(int index)
{
    static constexpr int points[] = {13, 12, 11, 10, 9};
    return index >= 0 && index < 5 ? points[index] : 11;
}

// The first view with at least one shown column wins. Order {2, 0, 1} with widths {80, 0, 120}
// gives Order {2, 0} and Widths {120, 80}: widths are looked up by column number, and column 1
// drops out because its width is 0.
TPrintColumns ViewPrintColumns(IInterface *list)
{
    TPrintColumns columns;
    auto point = query<IUIConnectionPoint>(list);
    if (!point || !point->Accepts(ICellView::IID))
        return columns;
    Ref<IInterfaceList> sinks = point->GetSinks();
    for (int i = 0; sinks && i < sinks->GetCount(); ++i) {
        auto view = query<ICellView>(sinks->Get(i));
        if (!view)
            continue;
        const TIntegerDynArray widths = view->GetColumnWidths();
        TIntegerDynArray order = view->GetColumnOrder();
        // Widths are indexed by the entries of order, so a view whose two arrays differ in length
        // is passed over.
        if (order.size() != widths.size())
            continue;
        for (int c : std::as_const(order))
            if (c >= 0 && c < widths.size() && widths.at(c) > 0) {
                columns.Order << c;
                columns.Widths << widths.at(c);
            }
        if (!columns.Order.isEmpty())
            break;
    }
    return columns;
}

Ref<ISqlAccountBookElement> PrintBookOf(IInterface *list, ICellSet *cellSet)
{
    if (auto syntax = query<IAccountBookSyntax>(list))
        if (auto book = syntax->GetAccountBook())
            return book;
    Ref<IInterfaceList> rows = cellSet ? cellSet->GetRows() : Ref<IInterfaceList>();
    if (rows && rows->GetCount() > 0)
        if (auto syntax = query<IAccountBookSyntax>(rows->Get(0)))
            return syntax->GetAccountBook();
    return {};
}

// With a line of 6.5 mm, 10 rows make 12 lines or 78 mm; 40 mm are added for the fixed parts and
// 12 mm more for a foot, 130 mm in all. The margins are the caller's to add.
int ContinuousTableHeightMM(int rows, int gridFontIndex, bool foot)
{
    // The lines as the page draws them: the text height of the body font and 2 mm, for the
    // caption line, the rows and a totals line.
    QFont font = PageFont();
    font.setPixelSize(PointsToUnits(GridFontPoints(gridFontIndex)));
    const double lineMM = (QFontMetrics(font).height() + 2.0 * UnitsPerMM) / UnitsPerMM;
    return int(std::ceil((rows + 2) * lineMM)) + kTablePlus + (foot ? 12 : 0);
}

HResult PrintCellsetJob(ICellSet *cellSet, IPrintDocument *doc, const TCellsetPrintOptions &options,
                        TPaperSetting paper, ISqlAccountBookElement *book, const TPrintColumns &columns)
{
    if (!cellSet || !doc)
        return E_INVALIDARG;
    Ref<IInterfaceList> rows = cellSet->GetRows();
    const int rowCount = rows ? rows->GetCount() : 0;
    const bool foot = options.PrintFoot && book;
    // paper is a copy, so the computed height stays within this job. It must be set before
    // ApplyPaperSetting.
    if (paper.AutoHeight)
        paper.PaperHeightMM = ContinuousTableHeightMM(rowCount, options.GridFontIndex, foot) +
                              paper.MarginTopMM + paper.MarginBottomMM;
    doc->ApplyPaperSetting(paper);
    if (Failed(doc->BeginDoc()))
        return E_FAIL;
    const QString title = options.Caption.isEmpty() ? cellSet->GetCaption() : options.Caption;
    const int points = GridFontPoints(options.GridFontIndex);
    const int flags =
        cpSerial | cpReturnBottom | cpRuleLines | cpRuleLines2 | (options.PrintSumPerPage ? cpPageSums : 0);
    HResult result = S_OK;
    int next = 0;
    QRect r;
    Ref<IPagePaper> page;
    for (;;) {
        page = doc->GetPagePaper();
        if (!page)
            break;
        page->SetFontSize(points);
        r = page->GetPrintAreaMM();
        page->SelectFont(pfTitle);
        r.setTop(r.top() + 2);
        QRect titleRect = r;
        page->DrawText(title, titleRect, DT_CENTER | DT_NOPREFIX);
        r.setTop(r.top() + page->TextHeightMM(title) + kTitleGapMM);
        page->SelectFont(pfBody);
        QRect table = r;
        if (foot)
            table.setBottom(table.bottom() - (book->GetPrintHeaderHeight() + kListFootGapMM));
        // Goes in as an empty range starting at row next, its bottom at next - 1. After the draw
        // its bottom is read as the last row printed: with 60 rows and a bottom of 24, the next
        // page starts at row 25.
        QRect printed(0, next, 0, 0);
        printed.setTop(next);
        page->DrawCellset(cellSet, table, flags, printed, columns.Order.isEmpty() ? nullptr : &columns);
        r.setTop(table.bottom() + kAfterTableMM);
        if (foot && !paper.AutoHeight) {
            QRect f = page->GetPrintAreaMM();
            f.setTop(f.bottom() - book->GetPrintHeaderHeight());
            book->DrawPrintHeader(page.get(), f, 0);
        }
        if (printed.bottom() < printed.top()) {
            // Not a single row fits: stop rather than print empty pages without end.
            if (next < rowCount)
                result = S_FALSE;
            break;
        }
        next = printed.bottom() + 1;
        if (next >= rowCount)
            break;
        doc->NewPage();
    }
    // The page is the one the loop stopped on, and r starts just below its table. Each text drawn
    // moves r.top() down for the next one.
    if (page) {
        // A list whose rows carry no money total has no grand total line. One page whose totals
        // line sums a column has said it; a totals line without a summed column (a statement's)
        // has not.
        if (const QString sum = cellSet->GetSumText();
            !sum.isEmpty() &&
            (doc->GetPageCount() > 0 || !options.PrintSumPerPage || !hasSummedColumn(cellSet))) {
            QRect sumRect = r;
            page->DrawText(sum, sumRect, DT_CENTER | DT_NOPREFIX);
            r.setTop(r.top() + page->TextHeightMM(sum) + kAfterTableMM);
        }
        if (options.PrintExtComments && !options.ExtComments.isEmpty()) {
            // Measuring changes the rectangle it is given, so the text is drawn into a fresh copy
            // of r and the measured one just tells where the text ends.
            QRect measured = r;
            page->DrawText(options.ExtComments, measured, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
            QRect drawn = r;
            page->DrawText(options.ExtComments, drawn, DT_WORDBREAK | DT_NOPREFIX);
            r.setTop(measured.bottom() + kAfterTableMM);
        }
        if (foot && paper.AutoHeight) {
            QRect f = page->GetPrintAreaMM();
            f.setTop(r.top());
            book->DrawPrintHeader(page.get(), f, 1);
        }
    }
    doc->EndDoc();
    return result;
}

// Built on the first call and shared from then on: a maker assigned through the reference is seen
// by later callers.
TPrintOptionFrameMakers &PrintOptionFrameMakers()
{
    static TPrintOptionFrameMakers makers;
    return makers;
}

} // namespace zq
