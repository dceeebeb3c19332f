// The page surface's ruled table, the page store, the preview's paper, keys and printing of
// stored pages, and list printing into a PDF file.
#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include "support/Fakes.h"
#include "support/windows/InputHelpers.h"
#include <gtest/gtest.h>

#include "framework/comm/CellText.h"
#include "widgets/preview/PrintPreview.h"
#include "framework/opclass/CellsetOP.h"
#include "framework/comm/TextUtils.h"
#include "framework/opclass/DocumentPrint.h"
#include "framework/opclass/ListItemCollection.h"
#include "support/PdfOutput.h"

using namespace zq;
using namespace zq::test;

namespace {

using Part = FakePartRow;

// Codes count from 10001, names and amounts from 1, so n rows add up to n(n + 1) / 2: 1830 for 60
// rows and 2485 for 70. Tests below rely on these totals and on the number at the end of each name
// to tell which rows a page holds.
Ref<TFilterCollection> partList(int count)
{
    Ref<IInterfaceList> rows = newInterfaceList();
    for (int i = 0; i < count; ++i) {
        auto p = make<Part>();
        p->code = QString::number(10001 + i);
        p->name = QStringLiteral("挖掘机滤芯%1").arg(i + 1);
        p->amount = Currency::fromUnits(i + 1);
        rows->Add(identity(static_cast<IListItem *>(p.get())));
    }
    return TFilterCollection::CreateFromList(rows.get());
}

// The list is asked for its cell set interface, so the tests draw the same cells that the list
// offers for printing rather than a table of their own.
Ref<ICellSet> printedCells(const Ref<TFilterCollection> &list)
{
    return query<ICellSet>(static_cast<ICollection *>(list.get()));
}

// A page canvas recording into a picture, with a body font of 11 pt.
struct PageFixture
{
    // The painter has to be active before PreparePage receives it, and the font size is set before
    // the page is prepared with it.
    PageFixture()
    {
        painter.begin(&picture);
        surface.BaseFontSize = 11;
        surface.PreparePage(&painter);
    }
    ~PageFixture() { painter.end(); }
    // A table rectangle of the given number of lines (in millimetres, rounded down).
    QRect linesRect(int lines)
    {
        // The spare half line makes up for what the division into whole millimetres cuts off.
        // Without it a rectangle meant for 17 lines could end just short of the last one; being
        // less than a full line, it makes no room for another row.
        const int heightUnits = lines * surface.LineHeight() + surface.LineHeight() / 2;
        return QRect(QPoint(15, 20), QPoint(195, 20 + heightUnits / UnitsPerMM));
    }
    // Members are destroyed in reverse order, so the picture must stay declared before the painter
    // that records into it.
    QPicture picture;
    QPainter painter;
    TPageSurface surface;
};

} // namespace

// Each case gives the first row to print and checks which row came last. With 17 lines the caption
// takes one and leaves rows 0 to 15; a totals line takes another and leaves 0 to 14. A result one
// below the first row means that no row was printed: 4 when starting at 5, and -1 for an empty
// list starting at 0.
TEST(PageSurfaceTest, TablePrintsTheRowsThatFitBelowItsCaptionLine)
{
    struct Case
    {
        const char *what;
        int rows, lines, top, flags;
        int bottom; // last row printed
    };
    const Case cases[] = {
        {"17 lines, no totals: caption and 16 rows", 40, 17, 0, cpSerial, 15},
        {"17 lines with totals: 15 rows and the totals line", 40, 17, 0, cpSerial | cpPageSums, 14},
        {"the second page goes on from row 16", 40, 17, 16, cpSerial, 31},
        {"the last page with 3 rows left prints them and its totals", 40, 17, 37, cpSerial | cpPageSums, 39},
        {"two lines with totals still print a row", 40, 2, 5, cpSerial | cpPageSums, 5},
        {"one line leaves no room for a row", 40, 1, 5, cpSerial | cpPageSums, 4},
        {"an empty list prints its caption line only", 0, 17, 0, cpSerial | cpPageSums, -1},
    };
    for (const Case &c : cases) {
        PageFixture page;
        auto list = partList(c.rows);
        QRect rect = page.linesRect(c.lines);
        // Kept before the call because DrawCellset may change the rectangle; comparing it with
        // itself afterwards would prove nothing.
        const int givenBottom = rect.bottom();
        // This rectangle is a range of rows, not an area on paper: its top goes in as the first
        // row to print and its bottom comes back as the last one printed.
        QRect rows(0, c.top, 1, 1);
        rows.setTop(c.top);
        page.surface.DrawCellset(printedCells(list).get(), rect, c.flags | cpReturnBottom | cpRuleLines, rows,
                                 nullptr);
        EXPECT_EQ(rows.bottom(), c.bottom) << c.what;
        // The table stays inside the rectangle it was given.
        EXPECT_LE(rect.bottom(), givenBottom) << c.what;
    }
}

// Widths 100 and 200 in 600 are both doubled. With the first of 100, 400 and 400 fixed, the other
// two share the remaining 500 and get 250 each. Fixed widths of 400 and 400 exceed 500 on their
// own, so the fixed marks no longer count and the whole 1000 is halved to 200, 200 and 100.
TEST(PageSurfaceTest, ColumnWidthsFitTheTableWidth)
{
    struct Case
    {
        const char *what;
        TIntegerDynArray widths;
        QList<bool> fixed;
        int width;
        TIntegerDynArray expected;
    };
    const Case cases[] = {
        {"narrow columns grow in proportion", {100, 200}, {false, false}, 600, {200, 400}},
        {"wide columns shrink only where they may",
         {100, 400, 400},
         {true, false, false},
         600,
         {100, 250, 250}},
        {"when the fixed ones do not fit, all shrink",
         {400, 400, 200},
         {true, true, false},
         500,
         {200, 200, 100}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FitColumnWidths(c.widths, c.fixed, c.width), c.expected) << c.what;
}

// Nine rows and the caption make ten lines. The expected height is multiplied in page units and
// converted once, since converting each line to millimetres first would add up ten rounding
// errors.
TEST(PageSurfaceTest, CellsetHeightCountsTheCaptionLine)
{
    PageFixture page;
    auto list = partList(9);
    EXPECT_EQ(page.surface.CellsetHeightMM(printedCells(list).get()),
              TPageSurface::UnitsToMM(page.surface.LineHeight() * 10));
}

// The weights are 30, 59 and 11 out of 100, with the fraction dropped: 255 * 30 / 100 is 76.5 and
// gives 76, 150.45 gives 150 and 28.05 gives 28. The mixed pixel adds 6000 + 5900 + 550, which
// makes 124.
TEST(PageSurfaceTest, GreyWeighsRedGreenAndBlue)
{
    EXPECT_EQ(GrayOf(255, 0, 0), 76);
    EXPECT_EQ(GrayOf(0, 255, 0), 150);
    EXPECT_EQ(GrayOf(0, 0, 255), 28);
    QImage image(1, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(200, 100, 50));
    EXPECT_EQ(qRed(GrayscaleImage(image).pixel(0, 0)), (30 * 200 + 59 * 100 + 11 * 50) / 100);
}

TEST(PageStoreTest, PagesKeepTheirContentThroughRewritesAndTheTemporaryFile)
{
    // The number of lines drawn sets the size of the recording, so the pictures differ in length
    // as well as in text, which the rewrites below depend on.
    const auto pictureOf = [](const QString &text, int lines) {
        QPicture picture;
        QPainter painter(&picture);
        for (int i = 0; i < lines; ++i)
            painter.drawText(10, 10 + 20 * i, text);
        // The recording is complete only once the painter has ended, so this has to come before
        // the picture is returned.
        painter.end();
        return picture;
    };
    // Pictures are compared by their recorded bytes, which shows any shifted or cut page that a
    // comparison of sizes could miss.
    const auto bytes = [](const QPicture &p) { return QByteArray(p.data(), p.size()); };
    TMetafileList pages;
    int changes = 0;
    pages.OnChange = [&] { ++changes; };
    const QPicture one = pictureOf("one", 1), two = pictureOf("two", 2), three = pictureOf("three", 3);
    pages.Add(one);
    pages.Add(two);
    pages.Add(three);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(bytes(pages.Page(1)), bytes(two));

    // A longer and then a shorter rewrite of the first page moves the pages after it.
    const QPicture longer = pictureOf("first page", 9);
    pages.Replace(0, longer);
    EXPECT_EQ(bytes(pages.Page(0)), bytes(longer));
    EXPECT_EQ(bytes(pages.Page(2)), bytes(three));
    pages.Replace(0, one);
    EXPECT_EQ(bytes(pages.Page(1)), bytes(two));
    // The total equals the three current pages exactly, so the longer version of the first page
    // has left no remainder behind in the store.
    EXPECT_EQ(pages.StreamSize(), one.size() + two.size() + three.size());

    // Switching the store to a file and back has to carry the pages along each time. The name is
    // fetched while the file is in use, because the check after switching back needs it to see
    // that the file is gone.
    ASSERT_TRUE(pages.SetUseTempFile(true));
    const QString file = pages.TempFileName();
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith("PP")) << file.toStdString();
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(bytes(pages.Page(2)), bytes(three));
    pages.SetUseTempFile(false);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(bytes(pages.Page(1)), bytes(two));
    pages.Clear();
    EXPECT_EQ(pages.Count(), 0);
}

// The setting is in millimetres, while the preview's paper sizes are in tenths of a millimetre. A
// feed of 2500 mm needs three pages to stay within 1200 mm each; 2500 / 3 is cut to 833 mm, hence
// 8330. A feed of exactly 1200 mm stays one page of 12000.
TEST(PrintPreviewTest, PaperFollowsTheSettingAndTheSizes)
{
    TPrintPreview preview;
    TPaperSetting feed;
    feed.AutoHeight = true;
    feed.PaperWidthMM = 241;
    feed.PaperHeightMM = 2500;
    preview.ApplyPaperSetting(feed);
    EXPECT_EQ(preview.PaperHeight(), 8330) << "continuous feed is cut into equal pages of at most 1200 mm";
    EXPECT_EQ(preview.PaperType(), pCustom);
    feed.PaperHeightMM = 1200;
    preview.ApplyPaperSetting(feed);
    EXPECT_EQ(preview.PaperHeight(), 12000);

    preview.SetPaperSize(2100, 2970);
    EXPECT_EQ(preview.PaperType(), pA4);
    // One millimetre more in height is already enough for the paper to stop counting as A4.
    preview.SetPaperSize(2100, 2980);
    EXPECT_EQ(preview.PaperType(), pCustom);

    TPaperSetting a4;
    // Orientation 1 swaps width and height to 2970 by 2100, and the paper still has to be
    // recognised as A4. The right edge checked below comes from the setting's default right margin
    // of 15 mm: 297 - 15 = 282.
    a4.Orientation = 1;
    a4.MarginLeftMM = 25;
    preview.ApplyPaperSetting(a4);
    EXPECT_EQ(preview.PaperWidth(), 2970);
    EXPECT_EQ(preview.PaperHeight(), 2100);
    EXPECT_EQ(preview.PaperType(), pA4);
    EXPECT_EQ(preview.GetPrintAreaMM().left(), 25);
    EXPECT_EQ(preview.GetPrintAreaMM().right(), 297 - 15);
}

TEST(PrintPreviewTest, KeysPageThroughAndStoredPagesPrintWithProgress)
{
    QTemporaryDir dir;
    TPrintPreview preview;
    preview.resize(600, 800);
    preview.show();
    preview.BeginDoc();
    for (int page = 1; page <= 5; ++page) {
        QRect r = preview.GetPrintAreaMM();
        preview.SetFontSize(11);
        preview.SelectFont(pfTitle);
        preview.DrawText(QStringLiteral("第%1页").arg(page), r, DT_CENTER);
        // NewPage goes between pages only; calling it after the fifth as well would start a sixth
        // page and upset the count below.
        if (page < 5)
            preview.NewPage();
    }
    preview.EndDoc();
    ASSERT_EQ(preview.GetTotalPages(), 5);
    EXPECT_EQ(preview.CurrentPage(), 1);

    // With Control the key jumps to the last page, without it one page at a time. Page Down on
    // page 5 must stay there instead of running past the end or wrapping round to page 1.
    input::keyClick(&preview, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(preview.CurrentPage(), 5);
    input::keyClick(&preview, Qt::Key_PageDown);
    EXPECT_EQ(preview.CurrentPage(), 5);
    input::keyClick(&preview, Qt::Key_PageUp);
    EXPECT_EQ(preview.CurrentPage(), 4);
    input::keyClick(&preview, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(preview.CurrentPage(), 1);
    preview.SetZoom(100);
    input::keyClick(&preview, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(preview.Zoom(), 110);

    const QString file = dir.filePath("pages.pdf");
    QPdfWriter writer(file);
    preview.SetPrinter(&writer);
    QList<int> progress;
    preview.OnPrintProgress = [&](int, int percent, bool &) { progress << percent; };
    EXPECT_TRUE(preview.PrintPages(2, 4));
    // The writer is declared after the preview and so destroyed before it; detaching it here keeps
    // the preview from holding a pointer to a writer that is gone.
    preview.SetPrinter(nullptr);
    // Every page reports twice, at its start and at its end, as a share of the three pages chosen
    // and not of the five stored. One third rounds to 33 and two thirds to 67, so the end of one
    // page and the start of the next give the same figure.
    EXPECT_EQ(progress, (QList<int>{0, 33, 33, 67, 67, 100}));
    EXPECT_EQ(PdfPageCount(file), 3);
    const QStringList texts = PdfPageTexts(file);
    ASSERT_EQ(texts.size(), 3);
    // The printout begins with the first page of the chosen range, so index 0 holds stored page 2
    // and index 2 holds page 4.
    EXPECT_TRUE(texts[0].contains("第2页")) << texts[0].toStdString();
    EXPECT_TRUE(texts[2].contains("第4页"));

    // An abort from the progress handler ends the printout.
    QPdfWriter second(dir.filePath("aborted.pdf"));
    preview.SetPrinter(&second);
    // The handler answers through the reference it is given. Page 1 passes, and the flag raised on
    // page 2 must make PrintPages return false, set Aborted and leave the job state at 0.
    preview.OnPrintProgress = [&](int page, int, bool &abort) { abort = page == 2; };
    EXPECT_FALSE(preview.PrintPages(1, 5));
    EXPECT_TRUE(preview.Aborted());
    EXPECT_EQ(preview.JobState(), 0);
    preview.SetPrinter(nullptr);
}

TEST(ListPrintTest, ListPrintsToPdfOnThePageOfItsSetting)
{
    QTemporaryDir dir;
    auto list = partList(60);
    auto printable = query<IPrintAble>(static_cast<ICollection *>(list.get()));
    ASSERT_TRUE(printable) << "every list prints";
    auto *op = list->CellsetOp();
    // The options belong to the list and are returned by reference, so what is set here is what
    // Print reads later. The reset to defaults has to come first, because it would wipe out the
    // orientation and margins set after it.
    op->PaperSetting() = TPaperSetting{};
    op->PaperSetting().Orientation = 1;
    op->PaperSetting().MarginLeftMM = 25;
    op->PaperSetting().MarginTopMM = 20;
    op->PrintOptions().Caption = QStringLiteral("滤芯清单");
    op->PrintOptions().PrintSumPerPage = true;

    TPrintPreview preview;
    const QString file = dir.filePath("list.pdf");
    QPdfWriter writer(file);
    preview.SetPrinter(&writer);
    // In this mode Print itself writes the pages to the attached printer, which is why no PrintAll
    // follows as it does for the voucher below. Printer and mode must both be set before Print is
    // called.
    preview.DirectPrint = true;
    ASSERT_EQ(printable->Print(&preview, nullptr), S_OK);
    preview.SetPrinter(nullptr);

    const int pages = PdfPageCount(file);
    ASSERT_GE(pages, 2);
    const QSizeF size = PdfPageSize(file);
    // Sizes in the file are in points, 72 to the inch: 297 mm is about 842 points and 210 mm about
    // 595. The tolerance of one point allows for rounding to whole points.
    EXPECT_NEAR(size.width(), 297 * PointsPerMM, 1) << "landscape A4";
    EXPECT_NEAR(size.height(), 210 * PointsPerMM, 1);
    const QStringList texts = PdfPageTexts(file);
    ASSERT_EQ(texts.size(), pages);
    for (const QString &text : texts) {
        EXPECT_TRUE(text.contains("滤芯清单")) << "the title on every page";
        EXPECT_TRUE(text.contains("序号") && text.contains("名称")) << "the captions on every page";
        EXPECT_TRUE(text.contains("合计")) << "the page totals";
    }
    EXPECT_TRUE(texts[0].contains("挖掘机滤芯1"));
    EXPECT_TRUE(texts.last().contains("挖掘机滤芯60"));
    EXPECT_TRUE(texts.last().contains("项")) << "the row count of the last page's totals line";

    // Margins: at 72 dpi a pixel is a point; the table's left rule lies on the left margin and the
    // title starts 2 mm below the top one.
    const QImage png(PdfPagePng(file, 1, dir.filePath("list-1"), 72));
    ASSERT_FALSE(png.isNull());
    // Both start at the far edge and shrink to the smallest position of a dark pixel. A blank page
    // would leave them at the image size, about 842 and 595, and so fail the checks on the
    // margins.
    int left = png.width(), top = png.height();
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x)
            if (qGray(png.pixel(x, y)) < 128) {
                left = std::min(left, x);
                top = std::min(top, y);
            }
    // The left margin of 25 mm is about 71 pixels. The title has to start at 22 mm or below, about
    // 62 pixels, and above 28 mm, about 79; the upper bound leaves room for the empty space over
    // the letters in their line.
    EXPECT_NEAR(left, 25 * PointsPerMM, 2);
    EXPECT_GE(top, 22 * PointsPerMM - 1);
    EXPECT_LT(top, 28 * PointsPerMM);
}

// Rows that carry no money total (a parts list) print the page totals of their money columns but
// no grand total line of money, unless a column is chosen to be summed: then it sums that column.
TEST(ListPrintTest, AListWithoutMoneyTotalsPrintsNoZeroGrandTotal)
{
    QTemporaryDir dir;
    auto list = partList(60); // amounts 1 .. 60: 1830 in all
    auto printable = query<IPrintAble>(static_cast<ICollection *>(list.get()));
    ASSERT_TRUE(printable);
    list->CellsetOp()->PaperSetting() = TPaperSetting{};
    // Prints the list anew with the given switch and gives back the text of its last page, where a
    // grand total would stand. For an empty result, value() with index -1 yields an empty string
    // instead of reading outside the list.
    auto lastPage = [&](bool perPage, const QString &name) {
        list->CellsetOp()->PrintOptions().PrintSumPerPage = perPage;
        const QStringList pages = PrintToPdf(static_cast<ICollection *>(list.get()), dir.filePath(name));
        return pages.value(pages.size() - 1);
    };
    for (const bool perPage : {true, false}) {
        SCOPED_TRACE(perPage);
        const QString text = lastPage(perPage, QStringLiteral("none.pdf"));
        // Row 60 has to be found first: on an empty or wrong page the check for missing totals
        // would pass without proving anything.
        EXPECT_TRUE(text.contains("挖掘机滤芯60"));
        EXPECT_FALSE(text.contains("金额大写") || text.contains("零元整")) << text.toStdString();
    }
    // The same list is used again with one column chosen, so the layout alone makes the
    // difference: the amounts 1 to 60 now appear as 1830 in words.
    list->Layout()->SetPrintSumColumn(2);
    const QString summed = lastPage(true, QStringLiteral("summed.pdf"));
    EXPECT_TRUE(summed.contains("金额(金额大写):壹仟捌佰叁拾元整")) << summed.toStdString();
}

TEST(ListPrintTest, PrintedListGivesBackNumbersAndIdeographsAsPrinted)
{
    // Part numbers of a letter and digits, names of ideographs the CJK faces share with radicals
    // (入 and U+2F0A, 工 and U+2F2F, 页 and U+2EDA, 金 and U+2FA6).
    QTemporaryDir dir;
    Ref<IInterfaceList> rows = newInterfaceList();
    const QStringList codes{QStringLiteral("P001"), QStringLiteral("AB-2024"), QStringLiteral("x9")};
    const QStringList names{QStringLiteral("入库工具箱"), QStringLiteral("页面金属垫片"),
                            QStringLiteral("工字钢")};
    for (int i = 0; i < codes.size(); ++i) {
        auto p = make<Part>();
        p->code = codes[i];
        p->name = names[i];
        p->amount = Currency::fromUnits(i + 1);
        rows->Add(identity(static_cast<IListItem *>(p.get())));
    }
    auto list = TFilterCollection::CreateFromList(rows.get());
    list->CellsetOp()->PrintOptions().Caption = QStringLiteral("入库工具清单");
    const QStringList pages = PrintToPdf(static_cast<ICollection *>(list.get()), dir.filePath("tools.pdf"));
    ASSERT_EQ(pages.size(), 1);
    QStringList expected = codes + names;
    expected << QStringLiteral("入库工具清单");
    for (const QString &text : expected)
        EXPECT_TRUE(pages[0].contains(text)) << text.toStdString() << "\n" << pages[0].toStdString();
    // The loop above covers the texts given by the test. This check takes in the rest of the page
    // too, such as the column captions, where a radical in place of its ideograph would look the
    // same on paper but break searching and copying.
    EXPECT_EQ(LookAlikeCharacters(pages[0]), QString());
}

// A name longer than its column is printed whole: the cell wraps and its line grows, on every
// page, and the rows after it are neither lost nor cut. Read back column by column from the PDF.
TEST(ListPrintTest, LongNamesWrapInTheirCellsAndPrintWhole)
{
    QTemporaryDir dir;
    const QString longName = QStringLiteral(
        "湘江牌重型液压挖掘机专用高压柱塞泵总成(含密封件、轴承、调节阀及安装螺栓全套)第二代加强型");
    const QString longCode = QStringLiteral("HX-2024-PUMP-ASSEMBLY-000123456789");
    Ref<IInterfaceList> rows = newInterfaceList();
    QStringList codes, names;
    // The two patterns differ so that rows grow for a long code, a long name or both: codes at 3,
    // 10, 17 and so on, names at 1, 4, 7 and so on. Rows 10 and 31 have both, so one line must fit
    // two wrapped cells.
    for (int i = 0; i < 45; ++i) {
        auto p = make<Part>();
        p->code = i % 7 == 3 ? longCode : QString::number(10001 + i);
        // The row number after the long name makes every name unique; with identical names a lost
        // row could not be told from one printed twice.
        p->name = i % 3 == 1 ? longName + QString::number(i) : QStringLiteral("滤芯%1").arg(i);
        p->amount = Currency::fromUnits(i + 1);
        codes << p->code;
        names << p->name;
        rows->Add(identity(static_cast<IListItem *>(p.get())));
    }
    auto list = TFilterCollection::CreateFromList(rows.get());
    list->CellsetOp()->PaperSetting() = TPaperSetting{};
    list->CellsetOp()->PrintOptions().PrintSumPerPage = true;
    const QString file = dir.filePath("long.pdf");
    const QStringList pages = PrintToPdf(static_cast<ICollection *>(list.get()), file);
    ASSERT_GE(pages.size(), 2) << "the taller lines take more pages";
    // The picture is for viewing only; nothing below depends on it.
    PdfPagePng(file, 1, input::shotPath(QStringLiteral("list-long-names")), 60);
    // The words below a column's caption, top to bottom, until the page's totals line.
    const auto column = [&](int page, const QString &caption, const QString &next) {
        const QList<PdfWord> words = PdfWords(file, page);
        // The limits start at values that cannot occur on a page. A page without a totals line
        // keeps the huge foot, so all words under the caption count; if the next caption is
        // missing, right stays at -1, no word fits and the comparison at the end fails.
        double left = -1, right = -1, head = -1, foot = 1e9;
        for (const PdfWord &w : words) {
            // Only the first match sets the column's edge, so the same word further down the page
            // cannot move it.
            if (w.Text == caption && left < 0) {
                left = w.Box.left();
                head = w.Box.bottom();
            }
            if (w.Text == next && right < 0)
                right = w.Box.left();
            // The highest match is taken as the end of the rows, which leaves out the totals line
            // and whatever stands below it.
            if (w.Text == QStringLiteral("合计"))
                foot = std::min(foot, w.Box.top());
        }
        EXPECT_GE(left, 0) << caption.toStdString();
        QList<PdfWord> inside;
        for (const PdfWord &w : words)
            if (w.Box.left() >= left - 1 && w.Box.left() < right - 1 && w.Box.top() > head &&
                w.Box.top() < foot)
                inside << w;
        std::sort(inside.begin(), inside.end(), [](const PdfWord &a, const PdfWord &b) {
            // Tops less than about a point apart count as one line and are ordered from left to
            // right. Without this, tiny differences in height between words of a line would mix up
            // their order.
            return std::abs(a.Box.top() - b.Box.top()) > 1 ? a.Box.top() < b.Box.top()
                                                           : a.Box.left() < b.Box.left();
        });
        QString text;
        // Words are joined without spaces, so the pieces of a wrapped cell form the original text
        // again, just as the expected names and codes are joined below.
        for (const PdfWord &w : inside)
            text += w.Text;
        return text;
    };
    QString printedCodes, printedNames;
    for (int page = 1; page <= pages.size(); ++page) {
        printedCodes += column(page, QStringLiteral("编号"), QStringLiteral("名称"));
        printedNames += column(page, QStringLiteral("名称"), QStringLiteral("金额"));
    }
    // Comparing the whole column over all pages in one string catches a row that is lost, cut,
    // repeated or out of order, also where a page ends.
    EXPECT_EQ(printedNames, names.join(QString()));
    EXPECT_EQ(printedCodes, codes.join(QString()));
    EXPECT_FALSE(pages.join(QString()).contains(QChar(u'…')));
}

TEST(DocumentPrintTest, EveryPageCarriesTitleAndHeaderLineAndTheLastOneTheTotalsAndRemarks)
{
    QTemporaryDir dir;
    auto lines = partList(70);
    TVoucherPrintKind kind;
    kind.Switches = {{kPrintComments, QStringLiteral("打印备注"), true},
                     {kPrintSumPerPage, QStringLiteral("表格分页打印该页合计数"), true}};
    const TVoucherPrintOptions options = ReadVoucherPrintOptions(kind, QString());
    TVoucherPrintContent content;
    content.HeaderLeft = QStringLiteral("供货商:徐工配件  电话:0731-1234");
    content.HeaderRight = QStringLiteral("仓位:总库 日期:2026-12-14 单号:2026-12-14-1");
    content.Lines = printedCells(lines);
    // The total is handed in and not worked out from the lines, so it has to agree with
    // partList(70) by hand: 70 * 71 / 2 = 2485.
    content.TotalLine = TotalInWordsLine(Currency::fromUnits(2485));
    content.Comments = QStringLiteral("货到验收");

    TPrintPreview preview;
    preview.ApplyPaperSetting(TPaperSetting{});
    // This call lays the pages out in the preview, where they can be counted; the file gets its
    // pages from PrintAll further down.
    ASSERT_EQ(PrintVoucherJob(&preview, QStringLiteral("采购入库单"), content, options, kind, false, nullptr),
              S_OK);
    const int pages = preview.GetTotalPages();
    ASSERT_GE(pages, 2);
    const QString file = dir.filePath("doc.pdf");
    QPdfWriter writer(file);
    preview.SetPrinter(&writer);
    ASSERT_TRUE(preview.PrintAll());
    preview.SetPrinter(nullptr);
    const QStringList texts = PdfPageTexts(file);
    ASSERT_EQ(texts.size(), pages);
    // Every page carries the title and header; every page of lines their header line. Whether the
    // totals share the last lines' page depends on the face's line height.
    for (const QString &text : texts) {
        EXPECT_TRUE(text.contains("采购入库单") && text.contains("2026-12-14-1") &&
                    text.contains("徐工配件"));
        // A last page may hold just the total and the remarks when the lines filled the page
        // before, so the caption line is asked for only where a row is printed.
        if (text.contains("挖掘机滤芯")) {
            EXPECT_TRUE(text.contains("序号")) << text.toStdString();
        }
    }
    // The pages are joined because row 70 may stand on the last page or on the one before it.
    EXPECT_TRUE(texts.join(QString()).contains("挖掘机滤芯70"));
    EXPECT_TRUE(texts.last().contains("贰仟肆佰捌拾伍元整")) << texts.last().toStdString();
    EXPECT_TRUE(texts.last().contains("2,485.00元"));
    EXPECT_TRUE(texts.last().contains("货到验收"));
    // The remarks and the amount in words must not appear before the end. The check needs at least
    // two pages, which the assertion on the page count has made sure of; on a single page, first
    // and last would be the same.
    EXPECT_FALSE(texts.first().contains("货到验收") || texts.first().contains("金额大写"));

    // On a single page with per-page sums the table's totals row is the total: no amount line.
    auto few = partList(3);
    // Only the lines are exchanged. The content still carries the total line for 2485, so its
    // absence from the page shows that it was left out on purpose and not for lack of a text.
    content.Lines = printedCells(few);
    TPrintPreview single;
    single.ApplyPaperSetting(TPaperSetting{});
    ASSERT_EQ(PrintVoucherJob(&single, QStringLiteral("采购入库单"), content, options, kind, false, nullptr),
              S_OK);
    // The case holds for one page only, so the test stops here if three rows should ever take
    // more.
    ASSERT_EQ(single.GetTotalPages(), 1);
    const QString one = dir.filePath("one.pdf");
    QPdfWriter oneWriter(one);
    single.SetPrinter(&oneWriter);
    ASSERT_TRUE(single.PrintAll());
    single.SetPrinter(nullptr);
    EXPECT_FALSE(PdfPageTexts(one).value(0).contains("金额大写"));
}
