// The business analysis as a dealer opens it in the main window, over a book with a purchase, a
// sale and money settled this month: the monthly figures and a month's page, the charts, the best
// sellers reached from the overview's profit, and today's folder.
#include <QApplication>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "framework/comm/MasterDataIntf.h"
#include "widgets/FolderView.h"
#include "widgets/cellview/CellView.h"
#include "support/windows/InputHelpers.h"
#include "support/windows/MainWindowFixture.h"

using namespace zq;

namespace {

// Drives the main window with simulated clicks and checks the captions, list cells and page text
// that result. SetUp opens a fresh book, writes its rows straight into the database and looks up
// the list and the text page, which the helpers and tests share through `cells` and `page`. A test
// moves through the folder tree with clickTree and through page links with clickLink, then reads
// the list with cell() or the page document directly. The expected numbers are all worked out from
// the rows in fillBook, so changing an amount there means recalculating them in the tests.
class AnalysisWindowTest : public zq::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        // The order matters: the base fixture comes first, and the book must be open before
        // fillBook asks the window for its connection. An ASSERT inside a helper only returns from
        // that helper, so ASSERT_NO_FATAL_FAILURE is what stops SetUp when filling fails.
        MainWindowFixture::SetUp();
        ASSERT_TRUE(openNewBook());
        ASSERT_NO_FATAL_FAILURE(fillBook());
        // Clicks are aimed at positions taken from the laid-out widgets, so the window gets a
        // fixed size and is shown before a test runs.
        window->resize(1200, 700);
        window->show();
        cells = window->findChild<TCellView *>(QStringLiteral("LView"));
        page = window->findChild<QTextBrowser *>();
        ASSERT_TRUE(cells && page);
    }

    // Finds the column by its displayed header, so the tests don't depend on column order. Commas
    // are stripped from the value, so 1,234 is compared as 1234.
    QString cell(int row, const QString &header)
    {
        for (int c = 0; c < cells->model()->columnCount(); ++c)
            if (cells->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == header)
                return cells->model()
                    ->index(row, c)
                    .data(Qt::DisplayRole)
                    .toString()
                    .remove(QLatin1Char(','));
        // A missing header gives this marker instead of an empty string, so the failed comparison
        // names the column.
        return QStringLiteral("<no column %1>").arg(header);
    }

    // A part bought 10 at 40 and sold 4 at 55 to a customer who paid 100; the provider was paid 400.
    void fillBook()
    {
        Ref<ISqlAccountBookElement> book = window->GetAccountBook();
        Ref<ISqlDataConn> c = book->GetSqlDataConn();
        // Returns a new id already in SQL form; the statements insert it without adding quotes.
        // Keep the result in a variable when several rows must refer to the same id.
        auto id = [&] { return c->GetDialect().GuidToSQL(Guid::create()); };
        const QString customer = id(), provider = id(), part = id(), room = id();
        // Kept as a Guid because it is written in two forms: as the key of the sale document and
        // as plain text inside issuePath.
        const Guid issue = Guid::create();
        // The documents carry the book's business date, the same date the monthly test uses to
        // build its expected month.
        const QString today = c->GetDialect().DateTimeToSQL(book->GetBusinessDate());
        // Links the sold line to its sale document: the RWareOut row stores this path in ComeFrom,
        // and the path ends in the document's own id.
        const QString issuePath =
            QStringLiteral("{3E165566-9713-429F-A1A0-CC6BB7FDC105}.items[%1]").arg(issue.toString());
        const QStringList batch = {
            QStringLiteral("insert into ECustomer (IID,PathIID,CustomerName,SerialCode) values "
                           "(%1,%2,'湘江机械','C-01');")
                .arg(customer, c->GetDialect().GuidToSQL(GUID_ModuleCustomer)),
            QStringLiteral("insert into EProvider (IID,PathIID,ProviderName,SerialCode) values "
                           "(%1,%2,'株洲配件厂','P-01');")
                .arg(provider, c->GetDialect().GuidToSQL(GUID_ModuleProvider)),
            QStringLiteral("insert into EWare (IID,PathIID,SerialCode,WareName,InPrice,OutPrice) values "
                           "(%1,%2,'YL-100','液压油泵',40,60);")
                .arg(part, c->GetDialect().GuidToSQL(GUID_ModuleWare)),
            QStringLiteral(
                "insert into VInStoreRoom (IID,Status,SN,VrDate,Provider_IID,StoreRoomIID,WareAmount,"
                "WareAmountbeforeDiscount,Freight) values (%1,0,'RK-1',%2,%3,%4,400,400,0);")
                .arg(id(), today, provider, room),
            QStringLiteral(
                "insert into RWareIn (IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID,ProviderIID,VrDate) "
                "values "
                "(%1,'{C6C32A03-EA36-4382-A774-CB1975CA4CED}.items[{00000000-0000-0000-0000-000000000001}]',"
                "%2,10,40,%3,%4,%5);")
                .arg(id(), part, room, provider, today),
            QStringLiteral(
                "insert into VOutStoreRoom (IID,Status,SN,VrDate,Customer_IID,StoreRoomIID,WareAmount,"
                "WareAmountbeforeDiscount,Freight) values (%1,0,'CK-1',%2,%3,%4,220,220,0);")
                .arg(c->GetDialect().GuidToSQL(issue), today, customer, room),
            QStringLiteral(
                "insert into RWareOut (IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID,CustomerIID,VrDate) "
                "values (%1,'%2',%3,4,55,%4,%5,%6);")
                .arg(id(), issuePath, part, room, customer, today),
            QStringLiteral("insert into VReceiveMoney (IID,Status,SN,VrDate,Customer_IID,Amount) values "
                           "(%1,0,'SK-1',%2,%3,100);")
                .arg(id(), today, customer),
            QStringLiteral("insert into VPayMoney (IID,Status,SN,VrDate,Provider_IID,Amount) values "
                           "(%1,0,'FK-1',%2,%3,400);")
                .arg(id(), today, provider),
        };
        ASSERT_EQ(c->ExecuteBatch(c->JoinStatements(batch)), S_OK);
    }

    void clickTree(const QString &caption)
    {
        auto *tree = window->findChild<TFolderView *>();
        ASSERT_TRUE(tree);
        // The caption must occur exactly once in the whole tree, at any depth; a second folder
        // with the same name would make the click ambiguous and fails here.
        const auto items = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1) << caption.toStdString();
        // Scrolling comes first because visualItemRect gives viewport coordinates, and an item
        // outside the visible area could not be clicked there.
        tree->scrollToItem(items[0]);
        input::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          tree->visualItemRect(items[0]).center());
        QApplication::processEvents();
    }

    // Clicks the text found, `offset` characters into it.
    void clickLink(const QString &text, int offset = 1)
    {
        ASSERT_TRUE(page->isVisible());
        // Takes the first match in the document, so the text should be specific enough to hit the
        // link. Nothing here scrolls the page, so the match must already be in view.
        const QTextCursor link = page->document()->find(text);
        ASSERT_FALSE(link.isNull()) << text.toStdString();
        QTextCursor inside(page->document());
        // With the default offset of 1 the click lands between the first and second characters,
        // inside the link and not on its edge.
        inside.setPosition(link.selectionStart() + offset);
        input::mouseClick(page->viewport(), Qt::LeftButton, Qt::NoModifier,
                          page->cursorRect(inside).center());
        QApplication::processEvents();
    }

    // Both pointers are looked up in SetUp and belong to the window, so they must not be deleted
    // here.
    TCellView *cells = nullptr;
    QTextBrowser *page = nullptr;
};

TEST_F(AnalysisWindowTest, MonthlyFiguresAndTheMonthsPage)
{
    clickTree(QStringLiteral("经营状况管理"));
    clickLink(QStringLiteral("月度经营历程"));
    EXPECT_EQ(currentCaption(), QStringLiteral("月度经营历程"));
    // All documents share one date, so there is a single month to list.
    ASSERT_EQ(cells->model()->rowCount(), 1);
    const QDate day = window->GetAccountBook()->GetBusinessDate().toQDateTime().date();
    // The month is not zero-padded: March appears as -3, not -03.
    EXPECT_EQ(cell(0, QStringLiteral("月")), QStringLiteral("%1-%2").arg(day.year()).arg(day.month()));
    // Sales are 4 x 55 = 220 and purchases 10 x 40 = 400. Receivable is 220 - 100 = 120, payable
    // 400 - 400 = 0, and the last figure is money in less money out, 100 - 400 = -300.
    const struct
    {
        const char *header, *figure;
    } figures[] = {{"当月销售额", "220"},   {"当月订购额", "400"}, {"当月付款", "400"}, {"当月收款", "100"},
                   {"截至月底应收", "120"}, {"截至月底应付", "0"}, {"流动资金", "-300"}};
    for (const auto &f : figures) {
        const QString shown = cell(0, QString::fromUtf8(f.header));
        // Accepts the figure alone or followed by decimals: 220 and 220.00 pass, 2200 does not.
        EXPECT_TRUE(shown == QString::fromUtf8(f.figure) ||
                    shown.startsWith(QString::fromUtf8(f.figure) + '.'))
            << f.header << ": " << shown.toStdString();
    }
    input::grabToPng(window.get(), QStringLiteral("monthly.png"));

    // A double click opens the month's page with its best seller and best payer.
    input::mouseDClick(cells->viewport(), Qt::LeftButton, Qt::NoModifier,
                       cells->visualRect(cells->model()->index(0, 0)).center());
    QApplication::processEvents();
    EXPECT_EQ(currentCaption(), QStringLiteral("%1-%2经营状况").arg(day.year()).arg(day.month()));
    const QString text = page->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("液压油泵"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("湘江机械"))) << text.toStdString();
    // 60 / 160 is 37.5%, which the page shows rounded to 38%.
    EXPECT_TRUE(text.contains(QStringLiteral("60/38%")))
        << text.toStdString(); // 4 x (55 - 40) on a cost of 160
    input::grabToPng(window.get(), QStringLiteral("month-page.png"));
    // The part's link opens the part.
    clickLink(QStringLiteral("液压油泵"));
    EXPECT_EQ(currentCaption(), QStringLiteral("液压油泵"));
}

TEST_F(AnalysisWindowTest, ChartPageShowsTenCharts)
{
    clickTree(QStringLiteral("经营状况管理"));
    clickLink(QStringLiteral("月度经营图表"));
    EXPECT_EQ(currentCaption(), QStringLiteral("月度经营图表"));
    // The pictures are part of the page the view shows.
    int images = 0;
    // Images sit in the text as fragments with an image format, so they are found by walking every
    // fragment of every block.
    for (QTextBlock b = page->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                const QString name = it.fragment().charFormat().toImageFormat().name();
                // Looks the picture up by the name in the fragment, as the document does when
                // drawing; a name that can't be resolved gives an empty variant.
                const QVariant picture = page->document()->resource(QTextDocument::ImageResource, QUrl(name));
                // The resource may be held as a QImage or a QPixmap, so it fails only when neither
                // yields a picture.
                EXPECT_FALSE(picture.value<QImage>().isNull() && picture.value<QPixmap>().isNull());
                ++images;
            }
    EXPECT_EQ(images, 10);
    input::grabToPng(window.get(), QStringLiteral("charts.png"));
}

TEST_F(AnalysisWindowTest, OverviewProfitOpensTheBestSellers)
{
    EXPECT_EQ(currentCaption(), QStringLiteral("经营状况一览"));
    QAction *home = window->Action(QStringLiteral("acCurrOpen"));
    ASSERT_TRUE(home);
    // The rows were inserted after the book was opened, so the overview is opened again before its
    // figures are read.
    home->trigger();
    QApplication::processEvents();
    // The profit figure must be on the page before clickLink searches for it.
    ASSERT_TRUE(waitForHomeFigures());
    // 4 x (55 - 40): the profit figure is a link now.
    clickLink(QStringLiteral("销售毛利60"), 5);
    // The caption before the figure is four characters long, so offset 5 put the click between the
    // 6 and the 0, on the number itself.
    EXPECT_EQ(currentCaption(), QStringLiteral("配件销售分析"));
    ASSERT_EQ(cells->model()->rowCount(), 1);
    // With one purchase and one sale, the averages equal the single prices. The selling price is
    // the 55 actually charged, not the part's list price of 60, and stock is 10 - 4 = 6.
    const struct
    {
        const char *header, *figure;
    } figures[] = {{"销量排名", "1"},    {"配件编号", "YL-100"}, {"总销量", "4"},
                   {"进价(均价)", "40"}, {"销价(均价)", "55"},   {"合计销价", "220"},
                   {"毛利", "60"},       {"本月销量", "4"},      {"现有库存", "6"}};
    for (const auto &f : figures) {
        const QString shown = cell(0, QString::fromUtf8(f.header));
        EXPECT_TRUE(shown == QString::fromUtf8(f.figure) ||
                    shown.startsWith(QString::fromUtf8(f.figure) + '.'))
            << f.header << ": " << shown.toStdString();
    }
    input::grabToPng(window.get(), QStringLiteral("best-sellers.png"));
    input::mouseDClick(cells->viewport(), Qt::LeftButton, Qt::NoModifier,
                       cells->visualRect(cells->model()->index(0, 0)).center());
    QApplication::processEvents();
    EXPECT_EQ(currentCaption(), QStringLiteral("液压油泵"));
}

TEST_F(AnalysisWindowTest, TodayFolderListsTheDaysDocuments)
{
    clickTree(QStringLiteral("今日盘点"));
    EXPECT_EQ(currentCaption(), QStringLiteral("今日盘点"));
    input::grabToPng(window.get(), QStringLiteral("today.png"));
    clickLink(QStringLiteral("本日出库单"));
    EXPECT_EQ(currentCaption(), QStringLiteral("本日出库单"));
    EXPECT_EQ(cells->model()->rowCount(), 1);
    // The first link replaced the page with a list, so the folder is opened again to bring back
    // the page with the second link.
    clickTree(QStringLiteral("今日盘点"));
    clickLink(QStringLiteral("本日出库配件清单"));
    EXPECT_EQ(currentCaption(), QStringLiteral("本日出库配件清单"));
    // One row because the sale has a single part line; the quantity of 4 does not add rows.
    EXPECT_EQ(cells->model()->rowCount(), 1);
}

} // namespace
