// Desks posting at once into two months: receipts that move the parts' weighted price while sales
// issues of the same parts are written, some voided and some rechecked. Whatever order the writers
// meet in, every figure the book keeps equals its recomputation from the rows, on both engines.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include "framework/comm/MasterDataIntf.h"
#include "masterdata/RecordHelpers.h"
#include "support/KeptFigures.h"
#include "support/LinesFixture.h"
#include "support/PgTest.h"

namespace zq::test {
namespace {

class ConcurrentFiguresTest : public TwoPartsTest
{
};

TEST_P(ConcurrentFiguresTest, WritersInTwoMonthsAtOnceLeaveEveryKeptFigureExact)
{
    constexpr int kWriters = 6, kDocuments = 24;
    const Guid provider = Guid::create(), customer = Guid::create();
    run(QStringLiteral(
            "insert into EProvider (IID,PathIID,ProviderName,PayAble) values (%1,%2,'乙',70);"
            "insert into ECustomer (IID,PathIID,CustomerName,ReceiveAble) values (%3,%4,'甲',500);")
            .arg(lit(provider), lit(GUID_ModuleProvider), lit(customer), lit(GUID_ModuleCustomer)));
    // Each desk buys at prices of its own with no short decimal, so every receipt moves the price
    // at which the sales rows of both months are valued.
    QStringList args;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (GetParam() == Engine::Sqlite) {
        args << QStringLiteral("sqlite") << dir.path() + QStringLiteral("/lines.zdb");
    } else {
        PgLogin login;
        ASSERT_TRUE(TestServerLogin(login, database));
        args << QStringLiteral("pg") << login.host + QLatin1Char(':') + login.port << database << login.user;
        env.insert(QStringLiteral("ZQ_WRITER_PASSWORD"), login.password);
    }
    env.insert(QStringLiteral("ZQ_WRITER_KIND"), QStringLiteral("mix"));
    env.insert(QStringLiteral("ZQ_WRITER_CUSTOMER"), customer.toString());
    env.insert(QStringLiteral("ZQ_WRITER_DAYS_BACK"), QStringLiteral("35"));
    const QString writer = QCoreApplication::applicationDirPath() + QStringLiteral("/zq_document_writer");
    ASSERT_TRUE(QFile::exists(writer)) << writer.toStdString();
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int w = 0; w < kWriters; ++w) {
        const QString file = dir.path() + QStringLiteral("/lines%1.xml").arg(w);
        QFile in(file), out(file + QStringLiteral(".out"));
        ASSERT_TRUE(in.open(QIODevice::WriteOnly) && out.open(QIODevice::WriteOnly));
        const Currency price = Currency::fromRaw(70000 + 3333 * w),
                       other = Currency::fromRaw(37777 + 1111 * w);
        // Parts in opposite orders on alternate desks.
        Entries received = {{partA->GetID(), Currency(3 + w), price}, {partB->GetID(), Currency(2), other}};
        if (w % 2)
            std::swap(received[0], received[1]);
        in.write(lines(InStoreRoomKind().LineKind, received).toUtf8());
        out.write(
            lines(OutStoreRoomKind().LineKind, {{partB->GetID(), Currency(1), Currency::fromRaw(91234)},
                                                {partA->GetID(), Currency(2), Currency::fromRaw(150000 + w)}})
                .toUtf8());
        in.close();
        out.close();
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(writer, QStringList(args) << QString::number(kDocuments) << room.toString()
                                           << provider.toString() << file);
        writers.push_back(std::move(p));
    }
    for (auto &p : writers) {
        ASSERT_TRUE(p->waitForFinished(240000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }

    // Both months took documents, some were voided and some rechecked.
    EXPECT_EQ(count("select Count(*) from VInStoreRoom") + count("select Count(*) from VOutStoreRoom"),
              kWriters * kDocuments);
    EXPECT_GT(count("select Count(*) from VOutStoreRoom where Status=-5"), 0);
    EXPECT_GT(count("select Count(*) from VInStoreRoom where Status=1"), 0);
    EXPECT_EQ(count("select Count(*) from QMonthProfit where Profit<>0"), 2);
    const QStringList wrong = KeptFiguresMismatches(conn.get());
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
}

// Receipts of 9 at 6.3070 and 9 at 12.7313 make the weighted price 9.51915, so a sale of one at
// 11.0941 earns 1.57495: a half at the fifth decimal, which rounds away from zero to 1.5750 whether
// the row was priced before the second receipt or after it, on both engines.
TEST_P(ConcurrentFiguresTest, AHalfAtTheFifthDecimalRoundsTheSameWayWhenKeptAndRecomputed)
{
    const Entries sale = {{partA->GetID(), Currency(1), Currency::fromRaw(110941)}};
    newTradeDoc<TInStoreRoomElement>(vsPosted, room, partner,
                                     {{partA->GetID(), Currency(9), Currency::fromRaw(63070)}});
    newTradeDoc<TOutStoreRoomElement>(vsPosted, room, partner, sale);
    newTradeDoc<TInStoreRoomElement>(vsPosted, room, partner,
                                     {{partA->GetID(), Currency(9), Currency::fromRaw(127313)}});
    newTradeDoc<TOutStoreRoomElement>(vsPosted, room, partner, sale);
    newTradeDoc<TOutStoreRoomElement>(vsInvalidPosted, room, partner, sale);
    EXPECT_EQ(VariantToCurrency(value("select sum(Profit) from QMonthProfit")), Currency::fromRaw(31500));
    const QStringList wrong = KeptFiguresMismatches(conn.get());
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
}

// Desks dealing with the one customer and the one provider: a desk's document of a partner, written
// while another desk's document of the same partner waits for its commit, is stored at once, and
// the balances add all up (the partner's first balance row is written before).
TEST_P(ConcurrentFiguresTest, ADeskDoesNotWaitForAnotherDesksCommitToThePartner)
{
    if (GetParam() == Engine::Sqlite)
        GTEST_SKIP() << "a file book has one writer at a time";
    const Guid customer = Guid::create(), provider = Guid::create();
    run(QStringLiteral("insert into ECustomer (IID,PathIID,CustomerName,ReceiveAble) values (%1,%2,'甲',500);"
                       "insert into EProvider (IID,PathIID,ProviderName,PayAble) values (%3,%4,'乙',70);")
            .arg(lit(customer), lit(GUID_ModuleCustomer), lit(provider), lit(GUID_ModuleProvider)));
    Ref<ISqlAccountBookElement> other = openAnother();
    ASSERT_TRUE(other);
    Ref<ISqlDataConn> desk = other->GetSqlDataConn();
    ASSERT_TRUE(desk);
    struct Document
    {
        const char *table, *partnerColumn, *columns, *values;
        bool customer;
    };
    const Document documents[] = {{"VOutStoreRoom", "Customer_IID", "WareAmount,Freight", "40,2", true},
                                  {"VReceiveMoney", "Customer_IID", "Amount", "15", true},
                                  {"VInStoreRoom", "Provider_IID", "WareAmount,Freight", "30,1", false},
                                  {"VPayMoney", "Provider_IID", "Amount", "12", false}};
    const auto insert = [&](const Document &d) {
        return QStringLiteral(
                   "insert into %1 (IID,Status,SN,VrDate,%2,%3) values (%4,0,%5,current_date,%6,%7);")
            .arg(QLatin1String(d.table), QLatin1String(d.partnerColumn), QLatin1String(d.columns),
                 lit(Guid::create()), TSqlDialect::QuoteStr(Guid::create().toString()),
                 lit(d.customer ? customer : provider), QLatin1String(d.values));
    };
    for (const Document &d : documents)
        run(insert(d));
    int rows = 0;
    for (const Document &d : documents) {
        SCOPED_TRACE(d.table);
        ASSERT_EQ(desk->ExecuteSQL(QStringLiteral("BEGIN"), rows), S_OK);
        ASSERT_EQ(desk->ExecuteSQL(insert(d), rows), S_OK);
        // Before, this waited for the other desk on the partner's balance row until the timeout.
        EXPECT_EQ(conn->ExecuteBatch(QStringLiteral("SET LOCAL lock_timeout = '3s';") + insert(d)), S_OK);
        ASSERT_EQ(desk->ExecuteSQL(QStringLiteral("COMMIT"), rows), S_OK);
    }
    // What this desk wrote aside meanwhile goes back onto the partner's row with its next document.
    EXPECT_EQ(count(QStringLiteral("select count(*) from RCustomerBalanceSlot")), 1);
    run(insert(documents[0]));
    run(insert(documents[2]));
    EXPECT_EQ(count(QStringLiteral("select count(*) from RCustomerBalanceSlot")) +
                  count(QStringLiteral("select count(*) from RProviderBalanceSlot")),
              0);
    EXPECT_EQ(
        VariantToCurrency(value(
            QStringLiteral("select Amount from QCustomerBalance where Customer_IID=%1").arg(lit(customer)))),
        Currency(500 + 3 * (42 - 15) + 42));
    EXPECT_EQ(
        VariantToCurrency(value(
            QStringLiteral("select Amount from QProviderBalance where Provider_IID=%1").arg(lit(provider)))),
        Currency(70 + 3 * (31 - 12) + 31));
    const QStringList wrong = KeptFiguresMismatches(conn.get());
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, ConcurrentFiguresTest, BothEngines(), EngineName);

} // namespace
} // namespace zq::test
