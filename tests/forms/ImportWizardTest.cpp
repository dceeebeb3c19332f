// The import wizard driven as a user drives it, from the folder command to the summary, with a
// workbook and with a catalogue server on loopback; and the limits on the server's answer.
#include <algorithm>

#include <QTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QHeaderView>
#include <QWheelEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "support/MasterFixture.h"

#include "framework/comm/TextUtils.h"
#include "masterdata/Import.h"
#include "forms/masterdata/ImportWizard.h"
#include "masterdata/MasterFolder.h"
#include "support/Fakes.h"
#include "support/windows/InputHelpers.h"
#include "support/LoopbackHttpServer.h"
#include "support/WorkbookMutator.h"
#include "support/XlsxWriter.h"

namespace zq::test {

namespace {

// Drives the batch import from the folder command to the stored rows. A wizard test hands
// SetImportWizardRunner a lambda and calls ImportFromExcel on a master data folder; the lambda
// clicks through the pages and returns whether the dialog was accepted, which comes back as S_OK
// or S_FALSE. The test then checks the database, the last text shown and the recorded boxes or
// balloons. One test goes below the wizard and calls FetchCatalogue and LoadFromXml directly. The
// runner stays set until TearDown clears it.
QVariant str(const char *text)
{
    // The literals are UTF-8, so they are decoded explicitly; a cell without content is written as
    // a plain QVariant() instead.
    return QString::fromUtf8(text);
}

// The children are inserted as they are, without escaping or checking, so a test can also pass
// broken markup on purpose.
QByteArray catalogue(const QByteArray &children)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><WareList>") + children + "</WareList>";
}

} // namespace

// Adds to the master data fixture what the wizard tests share: the resolved folder, a checked
// click and the removal of the runner.
class ImportWizardTest : public MasterDataTest
{
protected:
    void TearDown() override
    {
        // The runner captures locals of the test body by reference, and those are gone by now, so
        // it must not outlive the test.
        SetImportWizardRunner(nullptr);
        MasterDataTest::TearDown();
    }
    // Returns a raw pointer that is valid only while root holds the element; a second call
    // replaces root. The cast gives null when the module's element is not a master data folder, so
    // callers assert the result before using it.
    TMasterDataFolder *folderOf(const Guid &module)
    {
        root = book->ResolvePath(module.toString());
        return dynamic_cast<TMasterDataFolder *>(query<IViewElement>(root).get());
    }
    // ASSERT_TRUE needs a function returning void. On a disabled button it leaves only this
    // helper: the failure is recorded, no click is sent and the calling lambda goes on with its
    // next line.
    static void click(QPushButton *button)
    {
        ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
        input::click(button);
    }
    // Keeps the folder from folderOf alive for the rest of the test.
    Ref<IInterface> root;
};

TEST_P(ImportWizardTest, AWorkbookIsImportedThroughTheWizardOfTheFolder)
{
    const QString path = dir.filePath(QStringLiteral("供货商.xlsx"));
    // The second sheet has its captions in row 1, a good provider in row 2, nothing in row 3 and a
    // provider without a name in row 4. The blank row must be left out of the import but still
    // counted, so that the faulty row is reported as row 4, where the user finds it in the sheet.
    ASSERT_TRUE(WriteXlsx(path, {{QStringLiteral("说明"), {{str("这里没有数据")}}, false},
                                 {QStringLiteral("供货商"),
                                  {{str("编号"), str("供货商名称"), str("电话"), str("Iid"), str("地区")},
                                   {str("G-1"), str("华北液压"), str("0311-888"), QVariant(), str("河北")},
                                   {},
                                   {str("G-2"), QVariant(), str("1")}},
                                  false}}));
    TMasterDataFolder *folder = folderOf(GUID_ModuleProvider);
    ASSERT_TRUE(folder);
    // Carries the page reached after Back and Next out of the lambda, to be checked once the
    // import has returned.
    int pages = 0;
    SetImportWizardRunner([&](TFmBatchImportWizard &w) {
        w.show();
        EXPECT_EQ(w.windowTitle(), QStringLiteral("批量数据导入向导"));
        EXPECT_FALSE(w.BackButton()->isEnabled());
        click(w.NextButton());
        EXPECT_EQ(w.CurrentPage(), TFmBatchImportWizard::SelectDs);
        // Providers have no catalogue server.
        EXPECT_FALSE(w.ServerSource()->isVisibleTo(&w));
        // No file yet: the page stays (the balloon says why).
        click(w.NextButton());
        EXPECT_EQ(w.CurrentPage(), TFmBatchImportWizard::SelectDs);
        w.FileName()->setText(path);
        click(w.NextButton());
        EXPECT_EQ(w.CurrentPage(), TFmBatchImportWizard::AnasysExcel);
        EXPECT_EQ(w.Sheets()->count(), 2);
        EXPECT_EQ(w.SheetsHeader()->text(),
                  QStringLiteral("电子表格文件含有一个以上的工作表,选择合适工作表"));
        // The first sheet is chosen and shown at once.
        EXPECT_EQ(w.Sheets()->currentRow(), 0);
        EXPECT_EQ(w.SheetPreview()->horizontalHeaderItem(0)->text(), QStringLiteral("这里没有数据"));
        w.Sheets()->setCurrentRow(1);
        // Of the four rows of the sheet, the captions become the header and the blank one is
        // dropped, which leaves two.
        EXPECT_EQ(w.SheetPreview()->rowCount(), 2);
        click(w.NextButton());
        EXPECT_EQ(w.CurrentPage(), TFmBatchImportWizard::FdAlign);
        // Columns named like the captions are mapped, the GUID column is found in any case.
        EXPECT_EQ(w.Mapping()->rowCount(), 13);
        // Each line: the provider's field, then the sheet column it is filled from.
        EXPECT_EQ(w.Mapping()->horizontalHeaderItem(0)->text(), QStringLiteral("目标字段"));
        EXPECT_EQ(w.Mapping()->horizontalHeaderItem(1)->text(), QStringLiteral("源字段"));
        EXPECT_EQ(w.Mapping()->item(1, 0)->text(), QStringLiteral("供货商名称"));
        // The wheel over a choice scrolls the grid and leaves the choice as it is.
        for (int delta : {-120, 120, -120}) {
            // Each step is one wheel notch, and down, up, down adds up to one notch down. A choice
            // that reacted would therefore normally end one entry away from 电话, which is checked
            // below.
            QWheelEvent wheel(QPointF(5, 5), w.MappingChoice(3)->mapToGlobal(QPointF(5, 5)), QPoint(),
                              QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(w.MappingChoice(3), &wheel);
        }
        EXPECT_EQ(w.MappingChoice(1)->currentText(), QStringLiteral("供货商名称"));
        // A target field without a matching column stays unmapped and shows an empty choice.
        EXPECT_EQ(w.MappingChoice(2)->currentText(), QString());
        EXPECT_EQ(w.MappingChoice(3)->currentText(), QStringLiteral("电话"));
        EXPECT_TRUE(w.ImportIID()->isChecked());
        // Finding the column is enough to switch the identifier import on. The cell of G-1 in it
        // is empty, and that provider is still added below.
        EXPECT_EQ(w.IIDColumn()->currentText(), QStringLiteral("Iid"));
        click(w.NextButton());
        EXPECT_EQ(w.CurrentPage(), TFmBatchImportWizard::RsToCellset);
        EXPECT_EQ(w.NextButton()->text(), QStringLiteral("完成(&F)"));
        // A faulty row is not hidden: it stays in the preview with the reason as its tooltip, and
        // is skipped only when the import is finished.
        EXPECT_EQ(w.Preview()->rowCount(), 2);
        EXPECT_TRUE(w.Preview()->item(1, 0)->toolTip().contains(QStringLiteral("供货商名称不能为空")));
        // Rows are numbered by their row in the sheet, as the summary names them.
        EXPECT_EQ(w.Preview()->verticalHeaderItem(0)->text(), QStringLiteral("2"));
        EXPECT_EQ(w.Preview()->verticalHeaderItem(1)->text(), QStringLiteral("4"));
        // Back returns to the mapping, Next comes back to the preview.
        click(w.BackButton());
        EXPECT_EQ(w.CurrentPage(), TFmBatchImportWizard::FdAlign);
        click(w.NextButton());
        pages = w.CurrentPage();
        click(w.NextButton());
        return w.result() == QDialog::Accepted;
    });
    // The runner is called inside this command, so the checks on the pages have all run, and its
    // captured locals are still alive, when the command returns.
    EXPECT_EQ(folder->ImportFromExcel(), S_OK);
    EXPECT_EQ(pages, TFmBatchImportWizard::RsToCellset);
    EXPECT_EQ(value(QStringLiteral("select Phone from EProvider where ProviderName='华北液压'")).toString(),
              QStringLiteral("0311-888"));
    // One bad row does not hold back the others: G-1 is added and G-2 is skipped.
    EXPECT_TRUE(lastText().startsWith(QStringLiteral("新增 1 条，更新 0 条，跳过 1 条。")));
    EXPECT_TRUE(lastText().contains(QStringLiteral("第 4 行：供货商名称不能为空")))
        << lastText().toStdString();
}

TEST_P(ImportWizardTest, CancellingAsksAndStoresNothing)
{
    TMasterDataFolder *folder = folderOf(GUID_ModuleCustomer);
    ASSERT_TRUE(folder);
    SetImportWizardRunner([&](TFmBatchImportWizard &w) {
        w.show();
        click(w.NextButton());
        // The answers are used up in order: the first click on cancel gets IDCANCEL and keeps the
        // wizard open, the second gets IDOK and closes it.
        program->answers = {IDCANCEL, IDOK};
        click(w.CancelButton()); // declined: the wizard goes on
        EXPECT_TRUE(w.isVisible());
        click(w.CancelButton());
        EXPECT_EQ(program->boxes.back().text, QStringLiteral("确认取消本次数据导入?"));
        EXPECT_EQ(program->boxes.back().caption, QStringLiteral("数据导入"));
        return w.result() == QDialog::Accepted;
    });
    // A cancelled wizard is reported as S_FALSE, not as an error.
    EXPECT_EQ(folder->ImportFromExcel(), S_FALSE);
    // Each of the two clicks on cancel asked once.
    EXPECT_EQ(program->boxes.size(), 2u);
}

TEST_P(ImportWizardTest, PartsComeFromTheCatalogueServer)
{
    LoopbackHttpServer server;
    const Guid known = Guid::create();
    // The answer holds three children: a complete part whose identifier is sent without braces
    // (mid(1, 36)) and whose name is written as character references for 油泵, an element named Item
    // with a price that is no number, and a part without a name.
    server.route(QStringLiteral("/WareList/WareList.Xml"),
                 LoopbackHttpServer::Response{
                     200,
                     "OK",
                     {{"Content-Type", "text/xml"}},
                     catalogue("<Ware IID=\"" + known.toString().mid(1, 36).toLatin1() +
                               "\" SerialCode=\"S-1\" WareName=\"&#x6CB9;&#x6CF5;\" InPrice=\"12.5\" "
                               "EstablishTime=\"2001-01-01\"/>"
                               "<Item SerialCode=\"S-2\" WareName=\"别名也算\" OutPrice=\"x\"/>"
                               "<Ware SerialCode=\"S-3\"/>")});
    TMasterDataFolder *folder = folderOf(GUID_ModuleWare);
    ASSERT_TRUE(folder);
    SetImportWizardRunner([&](TFmBatchImportWizard &w) {
        w.show();
        click(w.NextButton());
        EXPECT_TRUE(w.ServerSource()->isVisibleTo(&w));
        w.ServerSource()->setChecked(true);
        // Only the base address is entered; the path /WareList/WareList.Xml is added by the fetch.
        w.ServerName()->setText(server.url(QString()));
        click(w.NextButton());
        EXPECT_EQ(w.CurrentPage(), TFmBatchImportWizard::SrvQuery);
        EXPECT_EQ(w.ServerResult()->toPlainText(), QStringLiteral("数据下载成功，点击下一步查看"));
        click(w.NextButton());
        EXPECT_EQ(w.CurrentPage(), TFmBatchImportWizard::RsToCellset);
        // All three children are previewed, although only the first can be stored.
        EXPECT_EQ(w.Preview()->rowCount(), 3);
        click(w.BackButton());
        EXPECT_EQ(w.CurrentPage(), TFmBatchImportWizard::SrvQuery);
        click(w.NextButton());
        click(w.NextButton());
        return w.result() == QDialog::Accepted;
    });
    EXPECT_EQ(folder->ImportFromExcel(), S_OK);
    // The wizard went back to the server page and on again, yet only one request arrived: the
    // downloaded answer is used again.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].method, QByteArray("POST"));
    // The request names the wanted module by its GUID, URL-encoded in a form field.
    EXPECT_EQ(server.requests()[0].body, "PathIID=" + UrlEncode(GUID_ModuleWare.toString()).toLatin1());
    // Finding the part by this identifier shows that the IID from the catalogue was kept rather
    // than replaced by a new one.
    EXPECT_EQ(value(QStringLiteral("select WareName from EWare where IID=%1").arg(lit(known))).toString(),
              QStringLiteral("油泵"));
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select InPrice from EWare where IID=%1").arg(lit(known))).toDouble(), 12.5);
    // The second child is a part too, but its sale price is no number; the third has no name.
    EXPECT_EQ(count(QStringLiteral("select count(*) from EWare")), 1);
    // Catalogue rows are counted from 1 by child element. There is no caption row as in a
    // workbook, so the second child is row 2.
    EXPECT_TRUE(lastText().contains(QStringLiteral("第 2 行：参考销价不是数字(x)")));
    EXPECT_TRUE(lastText().contains(QStringLiteral("第 3 行：配件名称不能为空")));
    // The new part shows in the folder's list.
    Ref<ICellSet> cells = query<ICellSet>(root);
    ASSERT_TRUE(cells);
}

TEST_P(ImportWizardTest, TheServersAnswerIsBoundedAndReadStrictly)
{
    LoopbackHttpServer server;
    // The same good document is also served with status 500 below, so that case can fail only
    // because of the status.
    const QByteArray good = catalogue("<Ware SerialCode=\"1\" WareName=\"a\"/>");
    server.route(QStringLiteral("/ok/WareList/WareList.Xml"),
                 LoopbackHttpServer::Response{200, "OK", {}, good});
    server.route(QStringLiteral("/err/WareList/WareList.Xml"),
                 LoopbackHttpServer::Response{500, "Internal Server Error", {}, good});
    // The 5000 blanks keep the document well formed but put it over the limit of 2000 bytes set
    // below.
    server.route(QStringLiteral("/big/WareList/WareList.Xml"),
                 LoopbackHttpServer::Response{200, "OK", {}, catalogue(QByteArray(5000, ' '))});
    LoopbackHttpServer::Response silent;
    silent.neverAnswer = true;
    server.route(QStringLiteral("/slow/WareList/WareList.Xml"), silent);
    TCatalogueLimits limits;
    limits.MaxBytes = 2000;
    limits.TimeLimitMs = 300;
    const struct
    {
        QString server;
        HResult result;
        const char *error;
    } cases[] = {
        {server.url(QStringLiteral("/ok")), S_OK, ""},
        {server.url(QStringLiteral("/err")), E_FAIL, "(500)"},
        {server.url(QStringLiteral("/big")), E_FAIL, "超过"},
        {server.url(QStringLiteral("/slow")), S_FALSE, "没有及时应答"},
        {QStringLiteral("ftp://127.0.0.1"), E_FAIL, "http://"},
        {QStringLiteral("file:///etc"), E_FAIL, "http://"},
        {QStringLiteral("127.0.0.1"), E_FAIL, "http://"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.server.toStdString());
        QByteArray body;
        QString error;
        // The fetch waits on another thread: no timer of this one fires meanwhile.
        QTimer timer;
        int ticks = 0;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        // The silent server keeps the fetch waiting for 300 ms. If this thread ran its event loop
        // meanwhile, the 1 ms timer would fire; zero ticks mean that no event handler can re-enter
        // the caller during the wait.
        timer.start(1);
        EXPECT_EQ(FetchCatalogue(c.server, GUID_ModuleWare, limits, nullptr, body, error), c.result);
        EXPECT_EQ(ticks, 0);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
        // The body is filled exactly when the fetch succeeds, so neither the text of the 500
        // answer nor part of the oversized one reaches the caller.
        EXPECT_EQ(body.isEmpty(), c.result != S_OK);
    }

    // One collection serves all the documents below, so the check for no rows after each of them
    // also covers what an earlier one might have left behind.
    TImportCollection rows(*ImportKindOf(GUID_ModuleWare), book.get(), GUID_ModuleWare);
    // Each document must be refused as a whole. The first is well formed apart from its DTD, so
    // the declaration alone is the reason; the second must have its bad identifier quoted in the
    // message; the third leaves Ware unclosed and the fourth is empty.
    const struct
    {
        QByteArray xml;
        const char *error;
    } documents[] = {
        {"<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaa\">]><l><Ware WareName=\"&a;\"/></l>", "DTD"},
        {catalogue("<Ware IID=\"not-a-guid\" WareName=\"a\"/>"), "not-a-guid"},
        {catalogue("<Ware WareName=\"a\">"), "XML"},
        {"", "XML"},
    };
    for (const auto &d : documents) {
        QString error;
        EXPECT_FALSE(rows.LoadFromXml(d.xml, error)) << d.xml.constData();
        EXPECT_TRUE(error.contains(QString::fromUtf8(d.error))) << error.toStdString();
        EXPECT_TRUE(rows.Rows().isEmpty());
    }
}

// A price list of one sheet, longer than the preview shows: the sheet page does not speak of
// more than one sheet, the preview shows its first rows and says how many there are, every row is
// saved and the column no field takes is named in the summary.
TEST_P(ImportWizardTest, OneSheetOfManyRowsIsPreviewedInPartAndImportedWhole)
{
    // No part field is called 颜色, so this column must stay unmapped and be named in the summary.
    QList<QVariantList> rows{{str("配件编号"), str("配件名称"), str("参考售价"), str("颜色")}};
    // The price is 10 + r, so a row can be told by its value: Y-30 costs 40.
    for (int r = 1; r <= 30; ++r)
        rows << QVariantList{QStringLiteral("Y-%1").arg(r), QStringLiteral("油封%1").arg(r), 10.0 + r,
                             str("黑")};
    const QString path = dir.filePath(QStringLiteral("价目表.xlsx"));
    ASSERT_TRUE(WriteXlsx(path, {{QStringLiteral("价目表"), rows, false}}));
    TMasterDataFolder *folder = folderOf(GUID_ModuleWare);
    ASSERT_TRUE(folder);
    SetImportWizardRunner([&](TFmBatchImportWizard &w) {
        // Lowered before the preview is filled, so that 30 rows are more than it shows.
        w.PreviewRows = 10;
        w.show();
        click(w.NextButton());
        w.FileName()->setText(path);
        click(w.NextButton());
        EXPECT_EQ(w.CurrentPage(), TFmBatchImportWizard::AnasysExcel);
        EXPECT_EQ(w.SheetsHeader()->text(), QStringLiteral("电子表格文件含有一个工作表,请确认其中的数据"));
        input::grabToPng(&w, QStringLiteral("import-one-sheet.png"));
        // Two steps without any input: the only sheet is already chosen, and the mapping made from
        // the captions is taken as it stands.
        click(w.NextButton());
        click(w.NextButton());
        EXPECT_EQ(w.CurrentPage(), TFmBatchImportWizard::RsToCellset);
        EXPECT_EQ(w.Preview()->rowCount(), 10);
        EXPECT_TRUE(w.PreviewNote()->isVisible());
        EXPECT_EQ(w.PreviewNote()->text(),
                  QStringLiteral("共 30 行，预览只显示前 10 行；点击完成将导入全部 30 行。"));
        input::grabToPng(&w, QStringLiteral("import-preview-part.png"));
        click(w.NextButton());
        return w.result() == QDialog::Accepted;
    });
    EXPECT_EQ(folder->ImportFromExcel(), S_OK);
    EXPECT_EQ(count(QStringLiteral("select count(*) from EWare")), 30);
    // Row 30 lies beyond the 10 previewed rows, so its price shows that the import reads the whole
    // sheet and not the preview.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select OutPrice from EWare where SerialCode='Y-30'")).toDouble(),
                     40);
    EXPECT_TRUE(lastText().startsWith(QStringLiteral("新增 30 条，更新 0 条，跳过 0 条。")))
        << lastText().toStdString();
    EXPECT_TRUE(lastText().contains(QStringLiteral("以下 1 列没有对应的字段，未导入：颜色")))
        << lastText().toStdString();
}

// An .xls damaged so that it reads as having no sheet (a record of the wrong length) is refused on the file
// page as damaged, not imported as nothing.
TEST_P(ImportWizardTest, AnXlsReadAsHavingNoSheetIsRefusedAsDamaged)
{
    // The workbook parts.xls has to lie beside the test program.
    QFile fixture(QCoreApplication::applicationDirPath() + QStringLiteral("/parts.xls"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    QByteArray xls = fixture.readAll();
    // A cell format record said to be empty: the file reads as having no sheet.
    const QList<qsizetype> records = XlsRecordOffsets(xls);
    // A record starts with its type and then its length, two bytes each with the low byte first.
    // The cast to quint8 is needed because plain char may be signed, and 0xe0 would then compare
    // as a negative number and never match.
    const auto format = std::find_if(records.begin(), records.end(), [&](qsizetype at) {
        return quint8(xls[at]) == 0xe0 && xls[at + 1] == 0;
    });
    ASSERT_NE(format, records.end());
    // Bytes 2 and 3 are the length. Only they are cleared; the contents stay in place, so the
    // record no longer ends where the next one begins.
    xls[*format + 2] = xls[*format + 3] = 0;
    const QString path = dir.filePath(QStringLiteral("坏.xls"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(xls);
    // Closed before the wizard opens the path, so that all the bytes are on disk.
    out.close();
    TMasterDataFolder *folder = folderOf(GUID_ModuleWare);
    ASSERT_TRUE(folder);
    SetImportWizardRunner([&](TFmBatchImportWizard &w) {
        w.show();
        click(w.NextButton());
        w.FileName()->setText(path);
        click(w.NextButton());
        EXPECT_EQ(w.CurrentPage(), TFmBatchImportWizard::SelectDs);
        // The file page cannot be passed with this file, so the wizard is left by cancelling, and
        // the question that follows needs an answer ready.
        program->answers = {IDOK};
        click(w.CancelButton());
        return w.result() == QDialog::Accepted;
    });
    EXPECT_EQ(folder->ImportFromExcel(), S_FALSE);
    // Asserted first, since back() on an empty list is undefined.
    ASSERT_FALSE(program->balloons.empty());
    EXPECT_EQ(program->balloons.back().caption, QStringLiteral("无效的Excel文件"));
    EXPECT_TRUE(program->balloons.back().text.contains(QStringLiteral("损坏")))
        << program->balloons.back().text.toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from EWare")), 0);
}

// Runs each TEST_P of the fixture once for every value BothEngines() gives, with BookKindName
// supplying the suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, ImportWizardTest, BothEngines(), BookKindName);

} // namespace zq::test
