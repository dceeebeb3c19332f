// The receivables and payables lists as a dealer opens them in the main window, over a book with
// opening amounts, posted documents and money settled: the figures the rows show are the books'.
#include <QApplication>
#include <QTextBrowser>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/MasterDataIntf.h"
#include "widgets/FolderView.h"
#include "widgets/cellview/CellView.h"
#include "masterdata/Customer.h"
#include "support/windows/InputHelpers.h"
#include "support/windows/MainWindowFixture.h"
#include "support/PdfOutput.h"

using namespace zq;

namespace {

// Fills a new book through SQL with one customer and one provider whose amounts are known, then
// checks those amounts in the receivables and payables lists, the customer's statement and its
// printout, and the home page. The tests open the book first, because fillBook takes the
// connection and the business date from the window's current book. The pages are reached by mouse,
// by path or by action, and list cells are then looked up by column heading.
class ReceivablesWindowTest : public zq::test::MainWindowFixture
{
protected:
    // Looks the column up by its heading, so the order of columns does not matter. A missing
    // heading gives a marker text and not an empty string, so a check that a cell is empty still
    // fails when the column is gone.
    QString cell(TCellView *cells, int row, const QString &header)
    {
        for (int c = 0; c < cells->model()->columnCount(); ++c)
            if (cells->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == header)
                return cells->model()->index(row, c).data(Qt::DisplayRole).toString();
        return QStringLiteral("<no column %1>").arg(header);
    }
    // Opening 500, an issue of 300, 200 received; opening 100, a receipt of 400, 150 paid.
    void fillBook()
    {
        Ref<ISqlAccountBookElement> book = window->GetAccountBook();
        Ref<ISqlDataConn> c = book->GetSqlDataConn();
        // Kept in the member because the statement test fetches the customer by it; the provider's
        // id is needed only in this batch.
        customerID = Guid::create();
        // The dialect returns complete SQL literals, so the statements below put these values in
        // without quotes of their own.
        const QString customer = c->GetDialect().GuidToSQL(customerID),
                      provider = c->GetDialect().GuidToSQL(Guid::create());
        const QString today = c->GetDialect().DateTimeToSQL(book->GetBusinessDate());
        // Makes a new id at each call, so every document gets its own key.
        auto id = [&] { return c->GetDialect().GuidToSQL(Guid::create()); };
        // The customer owes 500 + 300 = 800 in total, and 600 after the 200 received; the provider
        // is owed 100 + 400 = 500, and 350 after the 150 paid.
        const QStringList batch = {
            QStringLiteral("insert into ECustomer (IID,PathIID,CustomerName,SerialCode,ReceiveAble) values "
                           "(%1,%2,'湘江机械','C-01',500);")
                .arg(customer, c->GetDialect().GuidToSQL(GUID_ModuleCustomer)),
            QStringLiteral("insert into EProvider (IID,PathIID,ProviderName,SerialCode,PayAble) values "
                           "(%1,%2,'株洲配件厂','P-01',100);")
                .arg(provider, c->GetDialect().GuidToSQL(GUID_ModuleProvider)),
            QStringLiteral("insert into VOutStoreRoom (IID,Status,SN,VrDate,Customer_IID,WareAmount,"
                           "WareAmountbeforeDiscount,Freight) values (%1,0,'CK-1',%2,%3,300,300,0);")
                .arg(id(), today, customer),
            QStringLiteral("insert into VReceiveMoney (IID,Status,SN,VrDate,Customer_IID,Amount) values "
                           "(%1,0,'SK-1',%2,%3,200);")
                .arg(id(), today, customer),
            QStringLiteral("insert into VInStoreRoom (IID,Status,SN,VrDate,Provider_IID,WareAmount,"
                           "WareAmountbeforeDiscount,Freight) values (%1,0,'RK-1',%2,%3,400,400,0);")
                .arg(id(), today, provider),
            QStringLiteral("insert into VPayMoney (IID,Status,SN,VrDate,Provider_IID,Amount) values "
                           "(%1,0,'FK-1',%2,%3,150);")
                .arg(id(), today, provider),
        };
        // A fatal assertion leaves only this function, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_EQ(c->ExecuteBatch(c->JoinStatements(batch)), S_OK);
    }
    Guid customerID;
};

TEST_F(ReceivablesWindowTest, ListsShowOpeningTotalAndSettledAsTheDocumentsHaveThem)
{
    ASSERT_TRUE(openNewBook());
    ASSERT_NO_FATAL_FAILURE(fillBook());
    window->resize(1200, 600);
    window->show();
    // Found once and used for both lists, which are shown in this same view.
    auto *cells = window->findChild<TCellView *>(QStringLiteral("LView"));
    ASSERT_TRUE(cells);

    // The figures stand in the order opening, total, settled. The total includes the opening
    // amount and is not reduced by what was settled: 800 for the customer, not 600.
    const struct
    {
        const char *caption, *shot, *name, *opening, *total, *settled;
        QString figures[3];
    } cases[] = {
        {"应收账款分析",
         "receivables.png",
         "湘江机械",
         "期初应收",
         "共计应收",
         "已收",
         {QStringLiteral("500"), QStringLiteral("800"), QStringLiteral("200")}},
        {"应付账款分析",
         "payables.png",
         "株洲配件厂",
         "期初应付",
         "共计应付",
         "已付",
         {QStringLiteral("100"), QStringLiteral("500"), QStringLiteral("150")}},
    };
    for (const auto &k : cases) {
        // As the dealer goes there: the business folder in the tree, then the list's link on its page.
        auto *tree = window->findChild<TFolderView *>();
        ASSERT_TRUE(tree);
        const auto folders =
            tree->findItems(QStringLiteral("经营状况管理"), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(folders.size(), 1);
        // Must come before visualItemRect, which gives viewport coordinates; for an item scrolled
        // out of sight the click would miss.
        tree->scrollToItem(folders[0]);
        input::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          tree->visualItemRect(folders[0]).center());
        QApplication::processEvents();
        // The folder's page links its lists.
        ASSERT_TRUE(clickPageLink(QString::fromUtf8(k.caption)));
        ASSERT_EQ(cells->model()->rowCount(), 1) << k.shot;
        // One of the two headings is absent in each list; its marker text cannot contain the name,
        // so only the real column can satisfy the check.
        EXPECT_TRUE(cell(cells, 0, QStringLiteral("客户名称")).contains(QString::fromUtf8(k.name)) ||
                    cell(cells, 0, QStringLiteral("供货商名称")).contains(QString::fromUtf8(k.name)))
            << k.shot;
        const char *headers[] = {k.opening, k.total, k.settled};
        for (int i = 0; i < 3; ++i) {
            // Group separators are dropped and decimals allowed: "500" and "500.00" both pass for
            // 500, "5000" does not.
            const QString shown = cell(cells, 0, QString::fromUtf8(headers[i])).remove(QLatin1Char(','));
            EXPECT_TRUE(shown == k.figures[i] || shown.startsWith(k.figures[i] + QLatin1Char('.')))
                << k.shot << " " << headers[i] << ": " << shown.toStdString();
        }
        input::grabToPng(window.get(), QString::fromLatin1(k.shot));
        // A double click on the row opens the customer's or the provider's page.
        input::mouseDClick(cells->viewport(), Qt::LeftButton, Qt::NoModifier,
                           cells->visualRect(cells->model()->index(0, 0)).center());
        QApplication::processEvents();
        EXPECT_EQ(currentCaption(), QString::fromUtf8(k.name)) << k.shot;
    }
}

// The customer's statement opens with its opening row, which has no date of its own: its date
// cells are empty on screen and in the printout, never the zero date 1899-12-30, while the
// documents' rows keep their dates.
TEST_F(ReceivablesWindowTest, StatementsOpeningRowShowsNoDateOnScreenOrPrinted)
{
    ASSERT_TRUE(openNewBook());
    ASSERT_NO_FATAL_FAILURE(fillBook());
    Ref<ICustomerElement> customer =
        query<IZqAccountBookElement>(window->GetAccountBook())->GetCustomer(customerID);
    ASSERT_TRUE(customer);
    window->show();
    // Goes straight to the statement by path: the customer's own address followed by the folder's
    // id.
    window->GoToPath(customer->GetHref() +
                     QStringLiteral(".folders[%1]").arg(GUID_CustomerDealings.toString()));
    QApplication::processEvents();
    ASSERT_EQ(currentCaption(), QStringLiteral("湘江机械往来对帐单"));
    TCellView *cells = listView();
    // Three rows: the opening amount, the issue of 300 and the 200 received.
    ASSERT_EQ(cells->model()->rowCount(), 3);
    EXPECT_EQ(cell(cells, 0, QStringLiteral("单据类型")), QStringLiteral("期初应收"));
    EXPECT_EQ(cell(cells, 0, QStringLiteral("建立日期")), QString());
    // The fixture's documents carry the business date, so this one text is looked for on screen
    // and again in the printout.
    const QString today = window->GetAccountBook()->GetBusinessDate().toQDate().toString(Qt::ISODate);
    EXPECT_EQ(cell(cells, 1, QStringLiteral("单据日期")), today) << "a document's row keeps its date";
    // Looks through every cell, whatever its heading, so a zero date in another column is caught
    // too.
    for (int r = 0; r < cells->model()->rowCount(); ++r)
        for (int c = 0; c < cells->model()->columnCount(); ++c)
            EXPECT_FALSE(cells->model()->index(r, c).data(Qt::DisplayRole).toString().contains(u"1899"))
                << "row " << r << " column " << c;
    for (const QSize size : {QSize(1024, 600), QSize(1920, 1080)}) {
        window->resize(size);
        QApplication::processEvents();
        input::grabToPng(window.get(), QStringLiteral("statement-opening-%1.png").arg(size.width()));
    }

    const QStringList pages =
        zq::test::PrintToPdf(current().get(), dir.filePath(QStringLiteral("statement.pdf")));
    ASSERT_FALSE(pages.isEmpty());
    const QString printed = pages.join(u'\n');
    EXPECT_TRUE(printed.contains(QStringLiteral("期初应收"))) << printed.toStdString();
    // Shows that dates do reach the paper; without it, the check for 1899 would also pass on a
    // printout with no dates at all.
    EXPECT_TRUE(printed.contains(today)) << printed.toStdString();
    EXPECT_FALSE(printed.contains(u"1899")) << printed.toStdString();
}

// Login opens the business overview; 主页 shows it again with the figures as the documents have them.
TEST_F(ReceivablesWindowTest, HomePageIsTheBusinessOverviewWithTheBooksFigures)
{
    ASSERT_TRUE(openNewBook());
    EXPECT_EQ(currentCaption(), QStringLiteral("经营状况一览"));
    // Filled after login has already shown the overview, so the page has to be opened again below
    // to show these amounts.
    ASSERT_NO_FATAL_FAILURE(fillBook());
    // Opening cash of 1000 plus 200 received less 150 paid gives the 1050 expected below.
    ASSERT_EQ(query<IZqAccountBookElement>(window->GetAccountBook())->SetCashBalance(Currency(1000)), S_OK);
    window->resize(1200, 700);
    window->show();
    QAction *home = window->Action(QStringLiteral("acCurrOpen"));
    ASSERT_TRUE(home && home->isEnabled());
    home->trigger();
    QApplication::processEvents();
    EXPECT_EQ(currentCaption(), QStringLiteral("经营状况一览"));
    ASSERT_TRUE(waitForHomeFigures());
    auto *page = window->findChild<QTextBrowser *>();
    ASSERT_TRUE(page && page->isVisible());
    // Line breaks and runs of blanks become single spaces, which lets a label and its figure be
    // matched as one text.
    const QString text = page->toPlainText().simplified();
    const struct
    {
        const char *label, *figure;
    } figures[] = {
        {"进货总额", "400"},  {"销售总额", "300"},  {"付款总额", "150"}, {"收款总额", "200"},
        {"应收账款", "600"},  {"期初应收", "500"},  {"应付账款", "350"}, {"期初应付", "100"},
        {"流动资金", "1050"}, {"期初现金", "1000"}, {"库存总值", "0"},
    };
    // The space after the figure ends the number, so "400" is not found in "4000" or "400.50".
    for (const auto &f : figures)
        EXPECT_TRUE(text.contains(QString::fromUtf8(f.label) + QLatin1Char(' ') +
                                  QString::fromUtf8(f.figure) + QLatin1Char(' ')))
            << f.label << " in " << text.toStdString();
    // The discount terms are 0 because fillBook gives each goods document the same amount before
    // and after discount.
    EXPECT_TRUE(text.contains(QStringLiteral("0=销售毛利0-销售折扣0+订购折扣0"))) << text.toStdString();
    input::grabToPng(window.get(), QStringLiteral("overview.png"));

    // The receivables figure links the receivables list.
    const QTextCursor link = page->document()->find(QStringLiteral("600"));
    ASSERT_FALSE(link.isNull());
    QTextCursor inside(page->document());
    // One character into the number, so that the click lands on the link's text and not on its
    // edge.
    inside.setPosition(link.selectionStart() + 1);
    input::mouseClick(page->viewport(), Qt::LeftButton, Qt::NoModifier, page->cursorRect(inside).center());
    QApplication::processEvents();
    EXPECT_EQ(currentCaption(), QStringLiteral("应收账款分析"));
}

} // namespace
