// The day's lists printed to PDF and read back with pdftotext: on a narrow and a wide page every
// value prints whole (document numbers, part numbers, figures and the names), a list with totals
// prints its 合计 line, and a user without the purchase-price right gets no partial total.
#include "reports/DealerDay.h"

#include <QTemporaryDir>

#include "accountbook/zqAuthority.h"
#include "framework/comm/CellText.h"
#include "framework/comm/TextUtils.h"
#include "widgets/preview/PageSurface.h"
#include "framework/opclass/CellsetOP.h"
#include "reports/C_A.h"
#include "reports/StoreWare.h"
#include "reports/WareLedger.h"
#include "support/windows/InputHelpers.h"
#include "support/PdfOutput.h"

namespace zq::test {
namespace {

using PrintedLists = DealerDayTest;

// A name that takes most of a portrait page's width of text columns.
const QString LongPartName = QStringLiteral("湘江牌挖掘机斗齿总成加强型");

// The list read from the book and printed on A4 in the orientation; the text of its pages.
QStringList printedListPages(ISqlAccountBookElement *book, const Ref<TDBCollection> &list, int orientation,
                             const QString &file)
{
    list->SetAccountBook(book);
    EXPECT_EQ(list->SqlOp()->Synchronize(0, nullptr), S_OK);
    list->CellsetOp()->PaperSetting() = TPaperSetting{};
    list->CellsetOp()->PaperSetting().Orientation = orientation;
    return PrintToPdf(static_cast<IViewElement *>(list.get()), file);
}

// The line of the page text that carries the totals line's "合计".
QString printedTotalsLine(const QString &page)
{
    const QStringList lines = page.split(QLatin1Char('\n'));
    for (const QString &line : lines)
        if (line.contains(QStringLiteral("合计")) && line.contains(QStringLiteral("项")))
            return line.simplified();
    return {};
}

TEST_P(PrintedLists, EveryValuePrintsWholeAndTheTotalsLineCarriesTheListsSums)
{
    // The session's part, which the lists read.
    auto *shownA = dynamic_cast<TWareElement *>(zq()->GetWare(partA->GetID()).get());
    ASSERT_TRUE(shownA);
    shownA->SetValue(WareColumns().WareName, LongPartName);
    ASSERT_EQ(shownA->Save(), S_OK);
    struct PrintedList
    {
        const char *what;
        std::function<Ref<TDBCollection>()> make;
    };
    const PrintedList cases[] = {
        {"stock", [] { return Ref<TDBCollection>(make<TAllStoreWare>()); }},
        {"issues", [] { return Ref<TDBCollection>(make<TAllOutWare>()); }},
        {"receipts", [] { return Ref<TDBCollection>(make<TAllInWare>()); }},
        {"statement",
         [&] { return Ref<TDBCollection>(make<TC_ACustomerCollection>(zq()->GetCustomer(customer).get())); }},
        {"part's stock ledger",
         [&] {
             return Ref<TDBCollection>(make<TC_AWareCollection>(static_cast<IWareElement *>(partA.get())));
         }},
    };
    QTemporaryDir dir;
    for (const PrintedList &c : cases) {
        for (const int orientation : {0, 1}) {
            SCOPED_TRACE(Format(QStringLiteral("%s, %s"),
                                {QString::fromUtf8(c.what),
                                 orientation ? QStringLiteral("landscape") : QStringLiteral("portrait")})
                             .toStdString());
            Ref<TDBCollection> list = c.make();
            const QString file =
                dir.filePath(QStringLiteral("%1-%2.pdf").arg(QString::fromUtf8(c.what)).arg(orientation));
            const QStringList pages = printedListPages(book.get(), list, orientation, file);
            ASSERT_EQ(pages.size(), 1);
            PdfPagePng(file, 1,
                       input::shotPath(
                           QStringLiteral("printed-%1-%2")
                               .arg(QString::fromUtf8(c.what).replace(QLatin1Char(' '), QLatin1Char('-')))
                               .arg(orientation ? QStringLiteral("landscape") : QStringLiteral("portrait"))),
                       60);
            Ref<ICellSet> cells = query<ICellSet>(static_cast<IViewElement *>(list.get()));
            ASSERT_TRUE(cells);
            const int rows = cells->GetRows()->GetCount();
            const int columns = cells->GetColumnsAble()->GetVisibleCount();
            ASSERT_GT(rows, 0);
            // Every value as the list shows it, on one line of the printed page.
            for (int r = 0; r < rows; ++r)
                for (int col = 0; col < columns; ++col) {
                    const QString text = FormatCellText(cells->GetFlags(col, r), cells->GetValue(col, r));
                    if (!text.isEmpty()) {
                        EXPECT_TRUE(pages[0].contains(text))
                            << text.toStdString() << " ("
                            << cells->GetColumnsAble()->GetDisplayCaption(col).toStdString() << ")\n"
                            << pages[0].toStdString();
                    }
                }
            // Each summed column's total of all rows on the totals line.
            const QString totals = printedTotalsLine(pages[0]);
            bool summed = false;
            for (int col = 0; col < columns; ++col) {
                if (!(cells->GetFlags(col, 0) & cfSummable))
                    continue;
                summed = true;
                QVariant total;
                cells->GetCellsetFunc()->SumRange(QRect(QPoint(col, 0), QPoint(col, rows - 1)), total);
                const QString text = FormatCellText(cells->GetFlags(col, 0), total);
                EXPECT_TRUE(totals.contains(text)) << text.toStdString() << "\n" << pages[0].toStdString();
            }
            if (summed) {
                EXPECT_FALSE(totals.isEmpty()) << pages[0].toStdString();
            }
            // The total the screen's status bar shows, as the grand total line where no column
            // carries it.
            if (Ref<ISumAble> sum = query<ISumAble>(static_cast<IViewElement *>(list.get()));
                sum && !summed) {
                EXPECT_TRUE(pages[0].contains(FormatAmountInWan(sum->GetSum()))) << pages[0].toStdString();
            }
        }
    }
}

// A stock list's value of the day: 88 A at 20 and the kit at 60 (the figures of the stock test).
TEST_P(PrintedLists, TheStockListPrintsItsTotalValue)
{
    QTemporaryDir dir;
    auto stock = make<TAllStoreWare>();
    const QString page = printedListPages(book.get(), stock, 0, dir.filePath("stock.pdf")).value(0);
    const QString totals = printedTotalsLine(page);
    EXPECT_TRUE(totals.contains(FormatCurr(QStringLiteral("#,##0.00"), Currency(1760 + 60))))
        << page.toStdString();
}

// Lists that mix sales with rows at cost: the clerk without the purchase-price right reads "***"
// where the owner reads the totals; never the sum of the rows the clerk may see.
TEST_P(PrintedLists, ATotalOverCostsTheUserMayNotSeeIsConcealedInPrintAndExport)
{
    QTemporaryDir dir;
    struct Mixed
    {
        const char *what;
        std::function<Ref<TDBCollection>()> make;
    };
    const Mixed mixed[] = {
        {"all issues", [] { return Ref<TDBCollection>(make<TAllOutWare>()); }},
        {"part's stock ledger",
         [&] {
             return Ref<TDBCollection>(make<TC_AWareCollection>(static_cast<IWareElement *>(partA.get())));
         }},
    };
    for (const Mixed &m : mixed) {
        for (const bool owner : {true, false}) {
            SCOPED_TRACE(std::string(m.what) + (owner ? ", owner" : ", clerk"));
            if (owner)
                user->masks.erase(GUID_InPriceAuthority);
            else
                user->masks[GUID_InPriceAuthority] = 0;
            Ref<TDBCollection> list = m.make();
            list->CellsetOp()->PrintOptions().PrintSumPerPage = true;
            const QString file =
                dir.filePath(QStringLiteral("%1-%2.pdf").arg(QString::fromUtf8(m.what)).arg(owner));
            const QString page = printedListPages(book.get(), list, 1, file).value(0);
            PdfPagePng(file, 1,
                       input::shotPath(
                           QStringLiteral("printed-mixed-%1-%2")
                               .arg(QString::fromUtf8(m.what).replace(QLatin1Char(' '), QLatin1Char('-')))
                               .arg(owner ? QStringLiteral("owner") : QStringLiteral("clerk"))),
                       60);
            const QString totals = printedTotalsLine(page);
            QString html;
            ASSERT_EQ(list->CellsetOp()->GetHtmlTable(nullptr, html), S_OK);
            const QString footer = html.mid(html.lastIndexOf(QStringLiteral("<TR class=\"th\">")));
            Ref<ICellSet> cells = query<ICellSet>(static_cast<IViewElement *>(list.get()));
            const QString grand = cells->GetSumText();
            if (owner) {
                EXPECT_FALSE(totals.isEmpty() || totals.contains(ConcealedFigure())) << page.toStdString();
                EXPECT_FALSE(footer.contains(ConcealedFigure())) << footer.toStdString();
                EXPECT_FALSE(grand.contains(ConcealedFigure())) << grand.toStdString();
            } else {
                // The sales the clerk sees come to 1,250: that figure is no total of the list.
                for (const QString &partial : {QStringLiteral("1,250"), QStringLiteral(">1250")}) {
                    EXPECT_FALSE(totals.contains(partial)) << page.toStdString();
                    EXPECT_FALSE(footer.contains(partial)) << footer.toStdString();
                    EXPECT_FALSE(grand.contains(partial)) << grand.toStdString();
                }
                EXPECT_FALSE(grand.contains(QStringLiteral("元整"))) << grand.toStdString();
                EXPECT_TRUE((totals + footer + grand).contains(ConcealedFigure()))
                    << page.toStdString() << footer.toStdString() << grand.toStdString();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, PrintedLists, testing::Values(Engine::Sqlite, Engine::Postgres),
                         EngineName);

} // namespace

// Needs of the columns, the table's width and the widths laid out.
struct ColumnWidthCase
{
    const char *what;
    QList<TColumnNeed> needs;
    int width;
    TIntegerDynArray expected;
};

// Column widths on the page: values first, then captions, names shrinking before numbers do.
TEST(PrintedColumnWidths, ValuesGetTheirWidthBeforeTheSpareIsShared)
{
    const ColumnWidthCase cases[] = {
        {"room for all: the spare in proportion", {{100, 50, true}, {300, 100, false}}, 800, {200, 600}},
        {"captions wrap before values shrink", {{100, 300, true}, {300, 300, false}}, 500, {200, 300}},
        {"names shrink, numbers and codes keep their width",
         {{200, 0, true}, {400, 0, false}, {200, 0, false}},
         500,
         {200, 150, 150}},
        {"a whole column keeps room for two characters of its caption",
         {{50, 300, true}, {400, 0, false}},
         300,
         {100, 200}},
        {"a short name keeps its width, the long one wraps",
         {{300, 0, true}, {600, 0, false}, {60, 0, false}},
         500,
         {300, 140, 60}},
        {"names never narrower than the least width",
         {{300, 0, true}, {150, 0, false}, {150, 0, false}, {150, 0, false}},
         600,
         {300, 100, 100, 100}},
        {"whole columns wider than the page do not fit",
         {{400, 0, true}, {400, 0, true}, {100, 0, false}},
         700,
         {}},
    };
    for (const ColumnWidthCase &c : cases)
        EXPECT_EQ(LayoutColumnWidths(c.needs, c.width, 100), c.expected) << c.what;
}

// The last resort of a page too narrow for the values even in the smallest font: two characters of
// each caption first, the rest as the values and captions need it.
TEST(PrintedColumnWidths, SqueezedColumnsKeepTwoCharactersOfTheirCaptions)
{
    const ColumnWidthCase cases[] = {
        {"empty columns keep room for two characters",
         {{8, 400, false}, {900, 300, true}, {8, 400, false}, {700, 200, false}},
         1000,
         {100, 442, 100, 358}},
        {"a page narrower than two characters a column shares alike",
         {{8, 400, false}, {900, 300, true}},
         150,
         {75, 75}},
        {"what the values need is given first where it fits",
         {{8, 400, false}, {120, 100, true}},
         400,
         {280, 120}},
    };
    for (const ColumnWidthCase &c : cases)
        EXPECT_EQ(SqueezedColumnWidths(c.needs, c.width, 100), c.expected) << c.what;
}

TEST(PrintedColumnWidths, CodesAreTextsWithADigitAndNoBlankOrIdeograph)
{
    for (const char *code : {"2026-12-17-2", "A-1", "HX-2024-PUMP", "2026-12-17 18:43:33", "1,490.00"})
        EXPECT_TRUE(IsCodeText(QString::fromUtf8(code))) << code;
    for (const char *text : {"斗齿总成", "配件A-1", "A 1", "ABC", "Pump 2", ""})
        EXPECT_FALSE(IsCodeText(QString::fromUtf8(text))) << text;
}

} // namespace zq::test
