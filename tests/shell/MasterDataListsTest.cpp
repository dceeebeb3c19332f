// Customers, providers, other units and store rooms as a dealer sees them in the main window:
// each folder's list shows its kind's columns and records, and a record's page opens from its
// row.
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QHeaderView>
#include <QImage>
#include <QLocale>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "framework/comm/ListReading.h"
#include "widgets/FolderView.h"
#include "widgets/cellview/CellTextFit.h"
#include "widgets/cellview/CellView.h"
#include "masterdata/Customer.h"
#include "masterdata/Provider.h"
#include "masterdata/RefOrgan.h"
#include "masterdata/StoreRoom.h"
#include "support/windows/InputHelpers.h"
#include "support/windows/MainWindowFixture.h"

using namespace zq;

namespace {

// The text of a row's cell under the column captioned header.
QString cell(TCellView *cells, int row, const QString &header)
{
    for (int c = 0; c < cells->model()->columnCount(); ++c)
        if (cells->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == header)
            return cells->model()->index(row, c).data(Qt::DisplayRole).toString();
    return QStringLiteral("<no column %1>").arg(header);
}

class MasterDataListsTest : public zq::test::MainWindowFixture
{
protected:
    template <class T>
    void add(const Guid &folder, std::initializer_list<std::pair<const char *, QVariant>> values)
    {
        Ref<T> r = make<T>();
        r->SetAccountBook(window->GetAccountBook().get());
        r->ClearFields();
        r->PathIID = folder;
        for (const auto &[column, value] : values)
            r->SetValue(QString::fromUtf8(column), value);
        ASSERT_EQ(r->Save(), S_OK);
    }

    QStringList headers(TCellView *cells)
    {
        QStringList out;
        for (int c = 0; c < cells->model()->columnCount(); ++c)
            if (!cells->isColumnHidden(c))
                out << cells->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        return out;
    }
};

TEST_F(MasterDataListsTest, EachKindsFolderListsItsRecordsUnderItsColumns)
{
    ASSERT_TRUE(openNewBook());
    add<TCustomerElement>(GUID_ModuleCustomer, {{"CustomerName", QStringLiteral("湘江机械")},
                                                {"SerialCode", QStringLiteral("00001")},
                                                {"Phone", QStringLiteral("0731-1234567")},
                                                {"Bankofdeposit", QStringLiteral("工商银行")}});
    add<TProviderElement>(GUID_ModuleProvider, {{"ProviderName", QStringLiteral("株洲配件厂")},
                                                {"Spokesman_Name", QStringLiteral("李工")},
                                                {"TaxCode", QStringLiteral("91430200")}});
    add<TRefOrganElement>(GUID_ModuleRefOrgan,
                          {{"RefOrganName", QStringLiteral("长沙税务")},
                           {"OpeningReceivePayAble", QVariant::fromValue(Currency::fromUnits(1200))}});
    add<TStoreRoomElement>(GUID_NULL, {{"StoreRoomName", QStringLiteral("二号库")},
                                       {"Address", QStringLiteral("岳麓区")},
                                       {"MailCode", QStringLiteral("410000")}});
    window->resize(1200, 700);
    window->show();
    auto *cells = window->findChild<TCellView *>(QStringLiteral("LView"));
    ASSERT_TRUE(cells);

    struct Case
    {
        Guid module;
        const char *shot;
        QStringList headers;
        QString header, value;
    };
    const Case cases[] = {
        {GUID_ModuleCustomer, "customers.png",
         QString::fromUtf8("客户名称 编号 联系人 电话 地址 邮编 传真 邮件 开户行 账号 税号 备注").split(' '),
         QStringLiteral("开户行"), QStringLiteral("工商银行")},
        {GUID_ModuleProvider, "providers.png",
         QString::fromUtf8("供货商名称 编号 联系人 电话 地址 邮编 传真 邮件 开户行 账号 税号 备注")
             .split(' '),
         QStringLiteral("联系人"), QStringLiteral("李工")},
        {GUID_ModuleRefOrgan, "otherunits.png", QString::fromUtf8("名称 编号 期初应收 备注").split(' '),
         QStringLiteral("名称"), QStringLiteral("长沙税务")},
        {GUID_ModuleStoreRoom, "storerooms.png",
         QString::fromUtf8("库房名称 编号 联系人 地址 电话 邮编 传真 邮件 备注").split(' '),
         QStringLiteral("邮编"), QStringLiteral("410000")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shot);
        window->GoToPath(c.module.toString());
        QApplication::processEvents();
        EXPECT_EQ(headers(cells), c.headers);
        ASSERT_GE(cells->model()->rowCount(), 1);
        const int last = cells->model()->rowCount() - 1; // the store rooms begin with "总库"
        EXPECT_EQ(cell(cells, last, c.header), c.value);
        EXPECT_TRUE(input::grabToPng(window.get(), QString::fromUtf8(c.shot)));
    }

    // A double click on a row opens the record's page, filled from its kind's page columns.
    window->GoToPath(GUID_ModuleCustomer.toString());
    QApplication::processEvents();
    const QRect first = cells->visualRect(cells->model()->index(0, 0));
    input::mouseDClick(cells->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
    QApplication::processEvents();
    EXPECT_EQ(currentCaption(), QStringLiteral("湘江机械"));
    EXPECT_TRUE(input::grabToPng(window.get(), QStringLiteral("customer-page.png")));
}

// On both engines; on the server the rest comes a thousand rows per fetch of a second session.
class LongFolderWindowTest : public zq::test::MainWindowEngineTest
{
protected:
    // The window shown, with its list view.
    TCellView *shownList()
    {
        window->resize(1200, 700);
        window->show();
        return window->findChild<TCellView *>(QStringLiteral("LView"));
    }
};

TEST_P(LongFolderWindowTest, ALongFolderShowsItsFirstRowsAtOnceAndTheRestWhenRead)
{
    ASSERT_TRUE(openEngineBook());
    Ref<ISqlDataConn> conn = window->GetAccountBook()->GetSqlDataConn();
    ASSERT_TRUE(addParts(2500));
    TCellView *cells = shownList();
    ASSERT_TRUE(cells);

    QVariant folders;
    ASSERT_EQ(conn->QueryValueOrNull(QStringLiteral("select count(*) from EWareFolder where PathIID=%1")
                                         .arg(conn->GetDialect().GuidToSQL(GUID_ModuleWare)),
                                     folders),
              S_OK);
    const int subFolders = folders.toInt();

    // The sub-folders and the first screen's parts, and the count says that more are coming; the
    // true count follows when the rest are read.
    window->GoToPath(GUID_ModuleWare.toString());
    EXPECT_EQ(cells->model()->rowCount(), subFolders + ListFirstRows);
    EXPECT_EQ(window->StatusPanelText(2),
              QStringLiteral("已读 %1 条，其余正在读取").arg(subFolders + ListFirstRows));
    EXPECT_EQ(window->StatusPanelText(0),
              QStringLiteral("已读%1条，其余正在读取").arg(subFolders + ListFirstRows));
    // While the rest is still to be read, the book answers other questions.
    QVariant parts;
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select count(*) from EWare"), parts), S_OK);
    EXPECT_EQ(parts.toInt(), 2500);
    QElapsedTimer waited;
    waited.start();
    while (cells->model()->rowCount() < subFolders + 2500 && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(cells->model()->rowCount(), subFolders + 2500);
    EXPECT_EQ(window->StatusPanelText(2), QStringLiteral("共 %1 条").arg(subFolders + 2500));
    EXPECT_EQ(window->StatusPanelText(0), QStringLiteral("%1条纪录").arg(subFolders + 2500));
    cells->scrollToBottom();
    QApplication::processEvents();
    QStringList last;
    for (int row = subFolders + 2497; row < subFolders + 2500; ++row)
        last << cell(cells, row, QStringLiteral("配件名称"));
    last.sort();
    EXPECT_EQ(last, QStringList({QStringLiteral("配件2497"), QStringLiteral("配件2498"),
                                 QStringLiteral("配件2499")}));
    EXPECT_TRUE(
        input::grabToPng(window.get(), QStringLiteral("long-parts-folder-%1.png")
                                           .arg(GetParam() == zq::test::Engine::Sqlite ? "file" : "server")));

    // The window draws the list's texts as when it measured every text before drawing it, and its
    // scroll bar in bands as in one piece, on a small and a large screen, at the top and further
    // down.
    for (const QSize size : {QSize(1024, 600), QSize(1600, 900)}) {
        window->resize(size);
        for (const int row : {0, 1234}) {
            cells->verticalScrollBar()->setValue(row);
            SetCellTextFitCheck(false);
            SetCellScrollBarBands(false);
            cells->viewport()->update();
            QApplication::processEvents();
            const QImage measured = window->grab().toImage();
            SetCellTextFitCheck(true);
            SetCellScrollBarBands(true);
            cells->viewport()->update();
            QApplication::processEvents();
            EXPECT_EQ(window->grab().toImage(), measured)
                << size.width() << "x" << size.height() << " at row " << row;
            EXPECT_TRUE(input::grabToPng(window.get(), QStringLiteral("long-parts-folder-%1x%2-%3.png")
                                                           .arg(size.width())
                                                           .arg(size.height())
                                                           .arg(row)));
        }
    }
}

// A header clicked while the rest of a long list is still to be read sorts and totals every row, and
// the count written when the view shows them all does not replace the total.
TEST_P(LongFolderWindowTest, AHeaderClickedWhileTheRestIsReadTotalsAndSortsEveryRow)
{
    ASSERT_TRUE(openEngineBook());
    Ref<ISqlDataConn> conn = window->GetAccountBook()->GetSqlDataConn();
    const Guid room = Guid::create();
    QStringList parts, receipts;
    int total = 0;
    for (int i = 0; i < 1200; ++i) {
        const QString part = conn->GetDialect().GuidToSQL(Guid::create());
        parts << QStringLiteral("(%1,%2,'P%3','配件%3')")
                     .arg(part, conn->GetDialect().GuidToSQL(GUID_ModuleWare))
                     .arg(i, 4, 10, QLatin1Char('0'));
        receipts << QStringLiteral("(%1,'x',%2,%3,10,%4)")
                        .arg(conn->GetDialect().GuidToSQL(Guid::create()), part)
                        .arg(i % 5 + 1)
                        .arg(conn->GetDialect().GuidToSQL(room));
        total += i % 5 + 1;
    }
    ASSERT_EQ(
        conn->ExecuteBatch(conn->JoinStatements(
            {QStringLiteral("insert into EStoreRoom (IID,StoreRoomName) values (%1,'甲库')")
                 .arg(conn->GetDialect().GuidToSQL(room)),
             QStringLiteral("insert into EWare (IID,PathIID,SerialCode,WareName) values ") + parts.join(u','),
             QStringLiteral(
                 "insert into RWareIn (IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID) values ") +
                 receipts.join(u',')})),
        S_OK);
    TCellView *cells = shownList();
    ASSERT_TRUE(cells);

    // The stock of every part: its first screen's rows, the header clicked at once.
    window->GoToPath(QStringLiteral(
        "{9DE2F942-884A-4E94-8F48-1894F10FEFBB}.folders[{2988930C-BBDE-4B46-B2EB-764F9C512BCA}]"));
    ASSERT_EQ(cells->model()->rowCount(), ListFirstRows);
    QHeaderView *header = cells->horizontalHeader();
    int amount = -1;
    for (int c = 0; c < header->count(); ++c)
        if (cells->model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("总量"))
            amount = c;
    ASSERT_GE(amount, 0);
    input::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(amount) + header->sectionSize(amount) / 2,
                             header->height() / 2));
    QApplication::processEvents();
    EXPECT_EQ(cells->model()->rowCount(), 1200);
    EXPECT_EQ(window->StatusPanelText(2),
              QStringLiteral("求和(总量)=%1|共1200条").arg(QLocale(QLocale::English).toString(total)));
    QStringList amounts;
    for (int row : {0, 1199})
        amounts << cells->model()->index(row, amount).data().toString();
    EXPECT_EQ(amounts, QStringList({QStringLiteral("1"), QStringLiteral("5")}));
}

INSTANTIATE_TEST_SUITE_P(Engines, LongFolderWindowTest, zq::test::BothEngines(), zq::test::EngineName);

} // namespace
