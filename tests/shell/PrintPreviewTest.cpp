// Printing from the main window as a dealer does it: a list of a logged-in book previewed,
// paged, zoomed and printed, straight to a PDF file without a printer and through the print
// dialog with one; the window keeps open while the preview shows. A transfer's and a quotation's
// page print as documents, with their options beside the preview.
#include <cmath>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include "widgets/PrintOptionFrames.h"
#include "documents/AdvWareRow.h"
#include "documents/MoveWare.h"
#include "documents/Quotation.h"
#include "documents/WareSet.h"
#include "framework/comm/CellText.h"
#include "framework/comm/Format.h"
#include "widgets/cellview/CellView.h"
#include "widgets/preview/PrintPreview.h"
#include "framework/opclass/CellsetPrint.h"
#include "framework/opclass/DocumentPrint.h"
#include "framework/opclass/ListItemCollection.h"
#include "shell/PreviewPage.h"
#include "support/Fakes.h"
#include "support/windows/InputHelpers.h"
#include "support/windows/MainWindowFixture.h"
#include "support/PdfOutput.h"

using namespace zq;
using namespace zq::test;

namespace {

// A part row of the book's stock list.
class Part : public FakePartRow, public IAccountBookSyntax
{
    ZQ_INTERFACES(FakePartRow, IAccountBookSyntax)
public:
    Ref<ISqlAccountBookElement> GetAccountBook() override { return book; }
    HResult SetAccountBook(ISqlAccountBookElement *b) override
    {
        book = b;
        return S_OK;
    }
    // A strong reference, so the book lives at least as long as its rows. showParts fills the
    // field directly, without going through SetAccountBook.
    Ref<ISqlAccountBookElement> book;
};

// The fixture takes printers and file questions out of the tests' way: SetPrinterCheck answers
// from printerInstalled, and ChoosePdfFile answers with numbered files in dir. A test first calls
// showParts or showPage, which set page and install the file answer, and only then prints.
class PrintPreviewTest : public MainWindowFixture
{
protected:
    // The check reads printerInstalled when it is called, not when it is installed, so a test may
    // still set the flag at its start.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        SetPrinterCheck([this] { return printerInstalled; });
    }
    void TearDown() override
    {
        // The installed check captures this fixture, so it is taken out before the fixture goes
        // away; left in place it would point to a dead object for the next test.
        SetPrinterCheck({});
        MainWindowFixture::TearDown();
    }

    // A list of parts of the book, shown in the list view.
    void showParts(int count)
    {
        ASSERT_TRUE(openNewBook());
        window->show();
        Ref<IInterfaceList> rows = newInterfaceList();
        for (int i = 0; i < count; ++i) {
            auto p = make<Part>();
            // Codes and names are numbered from the row index, so a row can be recognised in the
            // printed text: with 200 rows the codes run from 20001 to 20200 and the names end in 1
            // to 200.
            p->code = QString::number(20001 + i);
            p->name = QStringLiteral("液压泵密封件%1").arg(i + 1);
            p->amount = Currency::fromUnits(i + 1);
            p->book = window->GetAccountBook();
            rows->Add(identity(static_cast<IListItem *>(p.get())));
        }
        list = TFilterCollection::CreateFromList(rows.get());
        window->GetRoute()->Go(identity(static_cast<IViewElement *>(list.get())));
        // Pending events run here, so the window has reacted to the navigation before the list
        // page is checked.
        QApplication::processEvents();
        ASSERT_TRUE(window->IsListPageShown());
        page = window->PreviewPage();
        // Stands in for the question for a file name. The title is recorded before the name is
        // built, so the count already includes this call: the first printout is out1.pdf, the
        // second out2.pdf. The tests open the files by these numbers.
        page->ChoosePdfFile = [this](const QString &title) {
            chosenTitles << title;
            return dir.filePath(QStringLiteral("out%1.pdf").arg(chosenTitles.size()));
        };
    }

    // Clicks the tool button of a window action.
    void clickAction(const QString &name)
    {
        // Looks for a visible tool button whose default action is the named one and clicks its
        // middle, so the click takes the user's way through the button. If no such button shows,
        // the action is triggered directly. A disabled or unknown action fails the test.
        QAction *action = window->Action(name);
        ASSERT_TRUE(action && action->isEnabled()) << name.toStdString();
        for (QToolButton *button : window->findChildren<QToolButton *>())
            if (button->defaultAction() == action && button->isVisible()) {
                input::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
                QApplication::processEvents();
                return;
            }
        action->trigger();
    }

    // A document's page shown in the window, printed through the PDF file.
    void showPage(const QString &path)
    {
        // Follows a link as the window would get it from a page, with the scheme put before the
        // path. chosenTitles is not cleared, so a second page shown in the same test goes on with
        // the next file number.
        ASSERT_TRUE(window->BeforeNavigate(QStringLiteral("vantis:") + path));
        QApplication::processEvents();
        ASSERT_FALSE(window->IsListPageShown());
        page = window->PreviewPage();
        page->ChoosePdfFile = [this](const QString &title) {
            chosenTitles << title;
            return dir.filePath(QStringLiteral("out%1.pdf").arg(chosenTitles.size()));
        };
    }
    void exec(const QString &sql)
    {
        int rows = 0;
        ASSERT_EQ(window->GetAccountBook()->GetSqlDataConn()->ExecuteSQL(sql, rows), S_OK)
            << sql.toStdString();
    }
    // Lines of kind: two of the part at 8.
    static QString twoAt8(const Guid &kind, const Guid &ware)
    {
        // The kind picks the row class, so the same line can be written for a transfer or a
        // quotation. The line comes to 2 x 8 = 16, but only the XML is returned: the caller sets
        // the document's own number and amount.
        Ref<TWareSet> set = make<TWareRowset>(WareRowClassOfKind(kind)).get();
        Ref<TWareRow> line = set->NewLine();
        line->WareIID = ware;
        line->Number = Currency(2);
        line->PerPrice = Currency(8);
        set->GetItems()->Add(identity(static_cast<IWareRow *>(line.get())));
        return set->SaveToXmlText();
    }

    static void saveShot(QWidget *w, const QString &name)
    {
        const QString shots = QDir::temp().filePath("zq-shots");
        QDir().mkpath(shots);
        w->grab().save(QDir(shots).filePath(name));
    }

    bool printerInstalled = false;
    // Held by the fixture so that a test can still ask the collection for its print title after
    // showParts has returned.
    Ref<TFilterCollection> list;
    // Null until showParts or showPage has run; taken from the window, not created here.
    TPreviewPage *page = nullptr;
    QStringList chosenTitles;
};

} // namespace

TEST_F(PrintPreviewTest, ListOf200RowsPrintsWhatTheViewShowsWithTheHeaderOnEveryPage)
{
    showParts(200);
    // The section move below goes by visual positions: the third column shown becomes the first,
    // while the model's columns keep their indexes. The printout has to follow the view's order,
    // not the model's.
    auto *view = dynamic_cast<TCellView *>(window->LView()->Widget());
    ASSERT_TRUE(view);
    // The user drags the amount column to the front.
    view->horizontalHeader()->moveSection(2, 0);
    const QString caption = query<IPrintAble>(static_cast<ICollection *>(list.get()))->GetPrintTitle();

    clickAction(QStringLiteral("acPrint"));
    ASSERT_EQ(chosenTitles, QStringList{caption}) << "without a printer the list goes to a PDF file";
    EXPECT_FALSE(window->IsPreviewShown());
    const QString file = dir.filePath("out1.pdf");
    // QFile::copy does not overwrite, so the copy of an earlier run has to go first or the old
    // picture would stay.
    QFile::remove(QDir::temp().filePath("zq-shots/print-list.pdf"));
    QFile::copy(file, QDir::temp().filePath("zq-shots/print-list.pdf"));
    const int pages = PdfPageCount(file);
    const QStringList texts = PdfPageTexts(file);
    // One text for each page, which the loop below relies on when it indexes texts by page.
    ASSERT_EQ(texts.size(), pages);
    ASSERT_GT(pages, 1);
    // 210 mm is about 595 points; one point is left for rounding.
    EXPECT_NEAR(PdfPageSize(file).width(), 210 * PointsPerMM, 1) << "A4 unless set otherwise";

    // Every row once, the pages full but the last, the title and the header band on each.
    int rowsOnFirst = 0;
    for (int p = 0; p < pages; ++p) {
        const QString &text = texts[p];
        EXPECT_TRUE(text.contains(caption)) << "title on page " << p + 1;
        EXPECT_TRUE(text.contains(Format("第%d页", {p + 1}))) << "page number on page " << p + 1;
        EXPECT_TRUE(text.contains("打印日期")) << "print header on page " << p + 1;
        // The captions' positions in the page text stand for their order in the header. A missing
        // caption gives -1, and either one missing fails the check below.
        const int amount = int(text.indexOf("金额")), name = int(text.indexOf("名称"));
        EXPECT_TRUE(amount >= 0 && amount < name) << "the columns in the view's order on page " << p + 1;
        int rows = 0;
        // The space or line break after the number is part of the search; without it the name
        // ending in 1 would also be found in those ending in 10 or 100.
        for (int i = 1; i <= 200; ++i)
            if (text.contains(QStringLiteral("液压泵密封件%1 ").arg(i)) ||
                text.contains(QStringLiteral("液压泵密封件%1\n").arg(i)))
                ++rows;
        if (p == 0)
            rowsOnFirst = rows;
    }
    // Also keeps the division below from a zero divisor.
    ASSERT_GT(rowsOnFirst, 10);
    // Rounds up, so the last page may be short. With 45 rows on the first page, for example, (200
    // + 44) / 45 gives 5 pages: four of 45 and one of 20.
    EXPECT_EQ(pages, (200 + rowsOnFirst - 1) / rowsOnFirst);
    EXPECT_TRUE(texts.last().contains("液压泵密封件200"));
    const QString png = PdfPagePng(file, 1, QDir::temp().filePath("zq-shots/print-list-page1"), 60);
    EXPECT_FALSE(png.isEmpty());
    PdfPagePng(file, pages, QDir::temp().filePath("zq-shots/print-list-last"), 60);
}

TEST_F(PrintPreviewTest, PreviewOpensPagesZoomsPrintsAndKeepsTheWindowOpen)
{
    showParts(200);
    clickAction(QStringLiteral("acPrintPreview"));
    ASSERT_TRUE(window->IsPreviewShown());
    TPrintPreview *preview = page->Preview();
    // Kept for the whole test: the thumbnails, the preview after the new title and the printed
    // file are all measured against this count.
    const int pages = preview->GetTotalPages();
    ASSERT_GT(pages, 1);
    EXPECT_EQ(window->StatusPanelText(0), Format("共计%d页", {pages}));
    EXPECT_TRUE(window->windowTitle().endsWith("(预览)"));
    EXPECT_EQ(page->LThumbView->count(), pages);
    EXPECT_EQ(preview->CurrentPage(), 1);

    // Paging with the keys and the thumbnails.
    input::keyClick(preview, Qt::Key_PageDown);
    EXPECT_EQ(preview->CurrentPage(), 2);
    // Pages count from 1 and thumbnail rows from 0, so page 2 is row 1 and the last page is row
    // pages - 1.
    EXPECT_EQ(page->LThumbView->currentRow(), 1);
    page->LThumbView->setCurrentRow(pages - 1);
    EXPECT_EQ(preview->CurrentPage(), pages);
    // With Ctrl the key goes straight from the last page to the first instead of one page back.
    input::keyClick(preview, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(preview->CurrentPage(), 1);

    // Zooming from the zoom box and by a double-click on the sheet.
    EXPECT_EQ(page->ZoomBox->currentText(), "100%");
    page->ZoomBox->setCurrentIndex(3);
    // Qt sends activated only for a choice by the user, not for setCurrentIndex, so the test sends
    // it itself. Entry 3 is the 200% one.
    emit page->ZoomBox->activated(3);
    EXPECT_EQ(preview->Zoom(), 200);
    const int wide = preview->Sheet()->width();
    // The double-click depends on the zoom it starts from: at 200% it returns to 100%, and the
    // next one, at 100%, goes to the whole page.
    input::mouseDClick(preview->Sheet(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(page->ZoomBox->currentText(), "100%");
    EXPECT_LT(preview->Sheet()->width(), wide);
    input::mouseDClick(preview->Sheet(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(page->ZoomBox->currentText(), "整页");
    EXPECT_EQ(preview->ZoomState(), zsZoomToFit);
    EXPECT_LE(preview->Sheet()->height(), preview->viewport()->height());
    QApplication::processEvents();
    saveShot(window.get(), "preview-page.png");

    // The print options beside the preview: a title of the user's own, applied.
    page->AcViewByDesignPrintLayer->trigger();
    ASSERT_TRUE(page->PlPrintDocLayer->isVisible());
    TFrmCellsetPrintLayer *frame = nullptr;
    // The loop runs on after a match, but the test on frame keeps the first one found.
    for (QWidget *child : page->PlPrintDocLayer->findChildren<QWidget *>())
        if (!frame)
            frame = dynamic_cast<TFrmCellsetPrintLayer *>(child);
    ASSERT_TRUE(frame);
    frame->EPrintCaption->setFocus();
    input::keyClicks(frame->EPrintCaption, QStringLiteral("六月"));
    emit frame->EPrintCaption->textEdited(frame->EPrintCaption->text());
    EXPECT_TRUE(frame->EIsCustCaption->isChecked());
    input::mouseClick(page->BtApply, Qt::LeftButton, Qt::NoModifier, page->BtApply->rect().center());
    EXPECT_EQ(preview->GetTotalPages(), pages);

    // "打印..." without a printer: the stored pages go to a PDF file.
    page->AcPreviewprint->trigger();
    // Opening the preview asked for no file, so this is the first question and the file is
    // out1.pdf.
    ASSERT_EQ(chosenTitles.size(), 1);
    const QString file = dir.filePath("out1.pdf");
    EXPECT_EQ(PdfPageCount(file), pages);
    EXPECT_TRUE(PdfPageTexts(file).value(0).contains("六月"));
    PdfPagePng(file, 1, QDir::temp().filePath("zq-shots/preview-printed-page1"), 60);

    // Closing the window while the preview shows only closes the preview.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->IsPreviewShown());
    EXPECT_FALSE(window->windowTitle().endsWith("(预览)"));
}

TEST_F(PrintPreviewTest, WithAPrinterThePrintDialogChoosesThePages)
{
    printerInstalled = true;
    showParts(120);
    const QString file = dir.filePath("printer.pdf");
    // Turns the printer into a PDF writer, so the path through the print dialog can be tested
    // without a device and its pages counted in the file.
    page->SetUpPrinter = [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
    };
    clickAction(QStringLiteral("acPrintPreview"));
    TPrintPreview *preview = page->Preview();
    // Three pages are the least the range 2 to 3 further down needs.
    ASSERT_GE(preview->GetTotalPages(), 3);
    preview->SetCurrentPage(2);

    struct Case
    {
        const char *what;
        QPrinter::PrintRange range;
        int from, to;
        int expectedPages;
        QString expectedFirst; // a serial number on the first printed page
    };
    bool accept = false;
    QPrinter::PrintRange range = QPrinter::AllPages;
    int from = 0, to = 0;
    page->RunPrintDialog = [&](QPrintDialog &dialog) {
        dialog.printer()->setPrintRange(range);
        if (range == QPrinter::PageRange)
            dialog.printer()->setFromTo(from, to);
        return accept;
    };
    // A cancelled dialog prints nothing.
    page->AcPreviewprint->trigger();
    EXPECT_FALSE(QFile::exists(file));

    accept = true;
    range = QPrinter::Selection;
    page->AcPreviewprint->trigger();
    EXPECT_EQ(PdfPageCount(file), 1) << "the selection is the page shown";
    const QString second = PdfPageTexts(file).value(0);
    EXPECT_TRUE(second.contains("第2页"));

    range = QPrinter::PageRange;
    from = 2;
    to = 3;
    // The selection's printout is still there under the same name; removed, it cannot be taken for
    // the result of this print.
    QFile::remove(file);
    page->AcPreviewprint->trigger();
    // Both ends of the range are printed: 2 to 3 gives two pages, the second of them page 3.
    EXPECT_EQ(PdfPageCount(file), 2);
    EXPECT_TRUE(PdfPageTexts(file).value(1).contains("第3页"));
    EXPECT_TRUE(chosenTitles.isEmpty()) << "no PDF file is asked for when a printer is there";
}

TEST_F(PrintPreviewTest, TransferAndQuotationPagesPrintAndPreviewAsDocuments)
{
    ASSERT_TRUE(openNewBook());
    window->show();
    Ref<ISqlAccountBookElement> book = window->GetAccountBook();
    const Guid ware = Guid::create(), room2 = Guid::create(), customer = Guid::create();
    exec(QStringLiteral("insert into EWare (IID,PathIID,SerialCode,WareName,UnitName,InPrice,OutPrice) "
                        "values ('%1','%2','A-1','机油滤清器','个',8,15)")
             .arg(ware.toString(), GUID_ModuleWare.toString()));
    exec(QStringLiteral("insert into EStoreRoom (IID,StoreRoomName) values ('%1','二号库')")
             .arg(room2.toString()));
    exec(QStringLiteral("insert into ECustomer (IID,PathIID,CustomerName,SerialCode) values ('%1','%2',"
                        "'湘江机械','C-01')")
             .arg(customer.toString(), GUID_ModuleCustomer.toString()));
    const Guid room1 = GUID_DefaultStoreRoom;

    auto move = make<TMoveWareElement>();
    move->SetAccountBook(book.get());
    move->ClearFields();
    // The number is looked for again in the printed text, after "单号:".
    move->SN = move->NewSN();
    move->Status = vsPosted;
    move->FromStoreRoomIID = room1;
    move->ToStoreRoomIID = room2;
    move->WareSetXML = twoAt8(IID_IMoveWareElement, ware);
    // The totals are given by hand and agree with the line in the XML: 2 pieces at 8 make 16.
    move->WareAmount = Currency(16);
    move->WareNumber = Currency(2);
    move->Comments = QStringLiteral("随车带回旧件");
    move->ShortStockAccepted = true; // the room holds none: printing is what is tested here
    ASSERT_EQ(move->VoucherOp()->Save(), S_OK);

    // "打印" on the transfer's page prints the document, not the page.
    showPage(move->GetHref());
    clickAction(QStringLiteral("acPrint"));
    ASSERT_EQ(chosenTitles.size(), 1);
    EXPECT_TRUE(chosenTitles[0].endsWith(QStringLiteral("调拨单"))) << chosenTitles[0].toStdString();
    // value(0) gives an empty text if the file has no page, so the checks below fail with a
    // message instead of reading past the end.
    QString text = PdfPageTexts(dir.filePath("out1.pdf")).value(0);
    for (const QString &expected :
         {QStringLiteral("二号库"), QStringLiteral("->"), QStringLiteral("机油滤清器"),
          QStringLiteral("单号:") + move->SN, QStringLiteral("带回旧件")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    PdfPagePng(dir.filePath("out1.pdf"), 1, QDir::temp().filePath("zq-shots/print-transfer"), 80);

    // The preview with the transfer's options beside it; "配件清单" in its menu.
    clickAction(QStringLiteral("acPrintPreview"));
    ASSERT_TRUE(window->IsPreviewShown());
    EXPECT_EQ(page->Preview()->GetTotalPages(), 1);
    // The action toggles the options panel, so it is triggered only while off; otherwise it would
    // hide the panel the test needs.
    if (!page->AcViewByDesignPrintLayer->isChecked())
        page->AcViewByDesignPrintLayer->trigger();
    ASSERT_TRUE(page->PlPrintDocLayer->isVisible());
    TFrmVoucherPrintLayer *frame = nullptr;
    for (QWidget *child : page->PlPrintDocLayer->findChildren<QWidget *>())
        if (!frame)
            frame = dynamic_cast<TFrmVoucherPrintLayer *>(child);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->SpeedButton1->text(), QStringLiteral("设为调拨单打印缺省值"));
    EXPECT_TRUE(frame->EIsDefaultCaption->isChecked());
    QApplication::processEvents();
    saveShot(window.get(), "preview-transfer.png");
    const QStringList menu =
        rightClick(page->Preview()->viewport(), page->Preview()->viewport()->rect().center());
    EXPECT_TRUE(menu.contains(QStringLiteral("配件清单"))) << menu.join(' ').toStdString();

    // An own title applied beside the preview reaches the printout.
    frame->EPrintCaption->setText(QStringLiteral("库房调拨"));
    // setText does not send textEdited, so the choice of an own title is made explicitly here,
    // before it is applied.
    frame->EIsCustCaption->setChecked(true);
    input::mouseClick(page->BtApply, Qt::LeftButton, Qt::NoModifier, page->BtApply->rect().center());
    page->AcPreviewprint->trigger();
    ASSERT_EQ(chosenTitles.size(), 2);
    EXPECT_TRUE(PdfPageTexts(dir.filePath("out2.pdf")).value(0).contains(QStringLiteral("库房调拨")));
    window->ClosePreview();

    auto quote = make<TQuotationElement>();
    quote->SetAccountBook(book.get());
    quote->ClearFields();
    quote->SN = quote->NewSN();
    quote->Organ_IID = customer;
    quote->WareSetXML = twoAt8(IID_IQuotationElement, ware);
    // Below the line's 16 on purpose: 14.4 / 16 is the 90% discount and 16 - 14.4 the 1.6 saved
    // that the printout must name.
    quote->WareAmount = *Currency::parse(QStringLiteral("14.4"));
    quote->WareNumber = Currency(2);
    ASSERT_EQ(quote->VoucherOp()->Save(), S_OK);
    showPage(quote->GetHref());
    clickAction(QStringLiteral("acPrint"));
    // The transfer was printed twice, from its page and from the preview, so the quotation is the
    // third file.
    ASSERT_EQ(chosenTitles.size(), 3);
    EXPECT_TRUE(chosenTitles[2].endsWith(QStringLiteral("报价单"))) << chosenTitles[2].toStdString();
    text = PdfPageTexts(dir.filePath("out3.pdf")).value(0);
    for (const QString &expected :
         {QStringLiteral("湘江机械"), QStringLiteral("本单折扣90%"), QStringLiteral("优惠金额1.6"),
          QStringLiteral("折后金额14.4"), QStringLiteral("合计(金额小写):14.40元")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    PdfPagePng(dir.filePath("out3.pdf"), 1, QDir::temp().filePath("zq-shots/print-quotation"), 80);
    clickAction(QStringLiteral("acPrintPreview"));
    ASSERT_TRUE(window->IsPreviewShown());
    QApplication::processEvents();
    saveShot(window.get(), "preview-quotation.png");
    window->ClosePreview();
}
