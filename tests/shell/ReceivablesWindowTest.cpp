// The receivables and payables lists as a dealer opens them in the main window, over a book with
// opening amounts, posted documents and money settled: the figures the rows show are the books'.
#include <QApplication>
#include <gtest/gtest.h>

#include "framework/comm/MasterDataIntf.h"
#include "framework/components/cellview/CellView.h"
#include "support/InputHelpers.h"
#include "support/MainWindowFixture.h"

using namespace zq;

namespace {

class ReceivablesWindowTest : public zq::test::MainWindowFixture
{
protected:
    QString cell(TCellView *cells, int row, const QString &header)
    {
        for (int c = 0; c < cells->model()->columnCount(); ++c)
            if (cells->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == header)
                return cells->model()->index(row, c).data(Qt::DisplayRole).toString();
        return QStringLiteral("<no column %1>").arg(header);
    }
};

TEST_F(ReceivablesWindowTest, ListsShowOpeningTotalAndSettledAsTheDocumentsHaveThem)
{
    ASSERT_TRUE(openNewBook());
    Ref<IAdoAccountBookElement> book = window->GetAccountBook();
    Ref<ISqlDataConn> c = book->GetSqlDataConn();
    const QString customer = c->GuidToSQL(Guid::create()), provider = c->GuidToSQL(Guid::create());
    const QString today = c->DateTimeToSQL(book->GetBusinessDate());
    auto id = [&] { return c->GuidToSQL(Guid::create()); };
    // Opening 500, an issue of 300, 200 received; opening 100, a receipt of 400, 150 paid.
    const QStringList batch = {
        QStringLiteral("insert into ECustomer (IID,PathIID,CustomerName,SerialCode,ReceiveAble) values "
                       "(%1,%2,'湘江机械','C-01',500);").arg(customer, c->GuidToSQL(GUID_ModuleCustomer)),
        QStringLiteral("insert into EProvider (IID,PathIID,ProviderName,SerialCode,PayAble) values "
                       "(%1,%2,'株洲配件厂','P-01',100);").arg(provider, c->GuidToSQL(GUID_ModuleProvider)),
        QStringLiteral("insert into VOutStoreRoom (IID,Status,SN,VrDate,Customer_IID,WareAmount,Freight) values "
                       "(%1,0,'CK-1',%2,%3,300,0);").arg(id(), today, customer),
        QStringLiteral("insert into VReceiveMoney (IID,Status,SN,VrDate,Customer_IID,Amount) values "
                       "(%1,0,'SK-1',%2,%3,200);").arg(id(), today, customer),
        QStringLiteral("insert into VInStoreRoom (IID,Status,SN,VrDate,Provider_IID,WareAmount,Freight) values "
                       "(%1,0,'RK-1',%2,%3,400,0);").arg(id(), today, provider),
        QStringLiteral("insert into VPayMoney (IID,Status,SN,VrDate,Provider_IID,Amount) values "
                       "(%1,0,'FK-1',%2,%3,150);").arg(id(), today, provider),
    };
    ASSERT_EQ(c->ExecuteBatch(c->JoinStatements(batch)), S_OK);
    window->resize(1200, 600);
    window->show();
    auto *cells = window->findChild<TCellView *>(QStringLiteral("LView"));
    ASSERT_TRUE(cells);

    const struct
    {
        const char *list, *shot, *name, *opening, *total, *settled;
        QString figures[3];
    } cases[] = {
        {"{CBA1C5DE-26EF-42C1-AF50-CB48EF0CDCCE}", "receivables.png", "湘江机械", "期初应收", "共计应收", "已收",
         {QStringLiteral("500"), QStringLiteral("800"), QStringLiteral("200")}},
        {"{831EADBF-8629-4629-8A9E-379598F9F68B}", "payables.png", "株洲配件厂", "期初应付", "共计应付", "已付",
         {QStringLiteral("100"), QStringLiteral("500"), QStringLiteral("150")}},
    };
    for (const auto &k : cases) {
        const QString path = QStringLiteral("{0BC7D684-86AD-47CB-A19C-0AADBA112B3D}.folders[%1]").arg(k.list);
        Ref<IInterface> list = book->ResolvePath(path);
        ASSERT_TRUE(list) << k.list;
        window->GetRoute()->Go(list);
        QApplication::processEvents();
        ASSERT_EQ(cells->model()->rowCount(), 1) << k.shot;
        EXPECT_TRUE(cell(cells, 0, QStringLiteral("客户名称")).contains(QString::fromUtf8(k.name)) ||
                    cell(cells, 0, QStringLiteral("供货商名称")).contains(QString::fromUtf8(k.name)))
            << k.shot;
        const char *headers[] = {k.opening, k.total, k.settled};
        for (int i = 0; i < 3; ++i) {
            const QString shown = cell(cells, 0, QString::fromUtf8(headers[i])).remove(QLatin1Char(','));
            EXPECT_TRUE(shown == k.figures[i] || shown.startsWith(k.figures[i] + QLatin1Char('.')))
                << k.shot << " " << headers[i] << ": " << shown.toStdString();
        }
        input::grabToPng(window.get(), QString::fromLatin1(k.shot));
    }
}

} // namespace
