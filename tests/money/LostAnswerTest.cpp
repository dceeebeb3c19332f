// A desk whose connection to the server is cut right after the server committed a write, before
// the answer reaches it: the desk cannot know whether the write was stored and says so; once the
// server answers again, doing the same thing again finds the stored document and says that it is
// done, never writing it a second time. Counted on the server for every kind of document and
// action: new receipts and issues stored posted, a draft posted, recheck, undo recheck, void,
// delete of a draft, money received and paid, invoices of both directions, the red reversal of an
// invoice and fund vouchers.
#include <QElapsedTimer>
#include <QThread>

#include "accountbook/PgConnection.h"
#include "framework/comm/DbError.h"
#include "money/InVoice.h"
#include "money/JournalAccount.h"
#include "money/MoneyVoucher.h"
#include "support/CuttingProxy.h"
#include "support/KeptFigures.h"
#include "support/LinesFixture.h"

namespace zq::test {
namespace {

class LostAnswerTest : public TwoPartsTest
{
protected:
    void SetUp() override
    {
        TwoPartsTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        run(QStringLiteral("insert into EProvider (IID,PathIID,ProviderName) values (%1,%2,'株洲配件厂');"
                           "insert into ECustomer (IID,PathIID,CustomerName) values (%3,%4,'湘江机械');")
                .arg(lit(provider), lit(GUID_ModuleProvider), lit(customer), lit(GUID_ModuleCustomer)));
        PgLogin login;
        ASSERT_TRUE(TestServerLogin(login, database));
        proxy = std::make_unique<CuttingProxy>(login.port.toInt());
        auto b = NewServerBookOf<LinesBook<TServerzqAccountBookElement>>(database);
        ASSERT_TRUE(b);
        b->Server = QStringLiteral("127.0.0.1:%1").arg(proxy->port);
        b->SslMode = QStringLiteral("disable");
        deskBook = b;
        desk = Ref<ISqlAccountBookElement>(static_cast<IZqAccountBookElement *>(b.get()));
        desk->Login(Ref<IAccountElement>(user.get()), nullptr);
    }
    void TearDown() override
    {
        if (desk) {
            desk->Logout();
            desk->Close();
        }
        TwoPartsTest::TearDown();
    }

    // Keep-alive steps, as the idle scheduler runs them, until the desk's session is back.
    bool deskIsBack()
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 15000) {
            desk->UpdateOnlineStatus();
            Ref<IDbConnection> c = desk->GetConnection();
            if (c->IsConnected() && !c->HasErrors())
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    // Runs act at the desk with the answer to its COMMIT lost, then, once the desk is back, again.
    // The first run says that it cannot know and claims no "nothing changed"; the second says that
    // the server had done it (word: 过账, 作废 ...) and succeeds.
    void lostThenAgain(const char *what, const std::function<HResult()> &act, const QString &word)
    {
        SCOPED_TRACE(what);
        const int cuts = proxy->Cuts();
        proxy->ArmCommitCut();
        program->boxes.clear();
        EXPECT_NE(act(), S_OK);
        ASSERT_EQ(proxy->Cuts(), cuts + 1) << "no write was cut";
        EXPECT_TRUE(lastText().startsWith(QStringLiteral("与服务器的连接在提交时中断,无法确定")))
            << lastText().toStdString();
        EXPECT_TRUE(lastText().contains(QStringLiteral("是否已经") + word)) << lastText().toStdString();
        EXPECT_FALSE(lastText().contains(QStringLiteral("未作任何改动"))) << lastText().toStdString();
        ASSERT_TRUE(deskIsBack());
        program->boxes.clear();
        EXPECT_EQ(act(), S_OK);
        EXPECT_EQ(proxy->Cuts(), cuts + 1);
        EXPECT_TRUE(lastText().contains(QStringLiteral("已经") + word + QStringLiteral(":")))
            << lastText().toStdString();
        EXPECT_TRUE(KeptFiguresMismatches(conn.get()).isEmpty())
            << KeptFiguresMismatches(conn.get()).join(QLatin1Char('\n')).toStdString();
    }
    // Stores the document at the desk as it stands, as a form does.
    static std::function<HResult()> saving(TDBVoucher *d)
    {
        return [d] { return d->VoucherOp()->Save(); };
    }
    template <class T> Ref<T> atDesk(const Guid &partnerId, int status, const Entries &entries)
    {
        auto d = unsavedTradeDoc<T>(room, partnerId, entries, desk.get());
        d->Status = status;
        return d;
    }
    qlonglong rowsOf(const QString &table, const Guid &id, const QString &column = QStringLiteral("IID"))
    {
        return value(QStringLiteral("select Count(*) from %1 where %2=$1").arg(table, column),
                     {QVariant::fromValue(id)})
            .toLongLong();
    }
    double figure(const QString &sql) { return value(sql).toDouble(); }
    // The partners' balances the book keeps.
    double payable()
    {
        return figure(
            QStringLiteral("select coalesce(sum(Amount),0) from QProviderBalance where Provider_IID=%1")
                .arg(lit(provider)));
    }
    double receivable()
    {
        return figure(
            QStringLiteral("select coalesce(sum(Amount),0) from QCustomerBalance where Customer_IID=%1")
                .arg(lit(customer)));
    }

    Guid provider = Guid::create(), customer = Guid::create();
    std::unique_ptr<CuttingProxy> proxy;
    Ref<LinesBook<TServerzqAccountBookElement>> deskBook;
    Ref<ISqlAccountBookElement> desk;
};

TEST_P(LostAnswerTest, EveryWriteWhoseAnswerIsLostIsStoredOnceAndSaidSo)
{
    if (GetParam() != Engine::Postgres)
        GTEST_SKIP() << "a file book has no answer to lose";
    const QString stockIn = QStringLiteral("select coalesce(sum(Amount),0) from RWareIn");
    const QString stockOut = QStringLiteral("select coalesce(sum(Amount),0) from RWareOut");

    // A new receipt stored posted: G1 x 5 @ 8. A session ended before the posting went out is
    // known to have stored nothing, and says so.
    auto receipt =
        atDesk<TInStoreRoomElement>(provider, vsPosted, {{partA->GetID(), Currency(5), Currency(8)}});
    const int pid =
        deskBook->SqlConnection() ? static_cast<TPgConnection *>(deskBook->SqlConnection())->BackendPid() : 0;
    ASSERT_NE(pid, 0);
    exec(QStringLiteral("select pg_terminate_backend(%1)").arg(pid));
    program->boxes.clear();
    EXPECT_NE(receipt->VoucherOp()->Save(), S_OK);
    EXPECT_TRUE(lastText().startsWith(QStringLiteral("与服务器的连接中断,单据没有过账。")))
        << lastText().toStdString();
    EXPECT_TRUE(lastText().contains(QStringLiteral("未作任何改动"))) << lastText().toStdString();
    EXPECT_EQ(count("select Count(*) from VInStoreRoom"), 0);
    ASSERT_TRUE(deskIsBack());
    lostThenAgain("new receipt posted", saving(receipt.get()), QStringLiteral("过账"));
    EXPECT_EQ(rowsOf(QStringLiteral("VInStoreRoom"), receipt->GetID()), 1);
    EXPECT_EQ(count("select Count(*) from VInStoreRoom"), 1);
    EXPECT_EQ(rowsOf(QStringLiteral("LNewlog"), receipt->GetID(), QStringLiteral("VIID")), 1);
    EXPECT_EQ(figure(stockIn), 5.0);
    EXPECT_EQ(payable(), 40.0);
    EXPECT_EQ(receipt->Status, vsPosted);

    // A new sales issue stored posted: 2 x 15.
    auto issue =
        atDesk<TOutStoreRoomElement>(customer, vsPosted, {{partA->GetID(), Currency(2), Currency(15)}});
    lostThenAgain("new issue posted", saving(issue.get()), QStringLiteral("过账"));
    EXPECT_EQ(count("select Count(*) from VOutStoreRoom"), 1);
    EXPECT_EQ(figure(stockOut), 2.0);
    EXPECT_EQ(receivable(), 30.0);

    // A draft posted from the list's menu.
    auto draft = atDesk<TInStoreRoomElement>(provider, vsDraft, {{partB->GetID(), Currency(3), Currency(4)}});
    ASSERT_EQ(draft->VoucherOp()->Save(), S_OK);
    lostThenAgain(
        "draft posted", [&] { return draft->GetPostOp()->Post(false); }, QStringLiteral("过账"));
    EXPECT_EQ(count("select Count(*) from VInStoreRoom"), 2);
    EXPECT_EQ(figure(stockIn), 8.0);
    EXPECT_EQ(payable(), 52.0);

    // Recheck, undo recheck and void of posted documents, delete of a draft.
    lostThenAgain(
        "recheck", [&] { return receipt->GetRecheckOp()->Recheck(false); }, QStringLiteral("复核"));
    EXPECT_EQ(rowsOf(QStringLiteral("LRecheckLog"), receipt->GetID(), QStringLiteral("VIID")), 1);
    lostThenAgain(
        "undo recheck", [&] { return receipt->GetUncheckOp()->UnCheck(false); }, QStringLiteral("反核"));
    EXPECT_EQ(rowsOf(QStringLiteral("LRecheckLog"), receipt->GetID(), QStringLiteral("VIID")), 0);
    EXPECT_EQ(receipt->Status, vsPosted);
    lostThenAgain(
        "void", [&] { return issue->GetInvalidateOp()->InValid(false); }, QStringLiteral("作废"));
    EXPECT_EQ(issue->Status, vsInvalidPosted);
    EXPECT_EQ(rowsOf(QStringLiteral("LInValidLog"), issue->GetID(), QStringLiteral("VIID")), 1);
    EXPECT_EQ(figure(stockOut), 0.0);
    EXPECT_EQ(receivable(), 0.0);
    auto dropped =
        atDesk<TInStoreRoomElement>(provider, vsDraft, {{partB->GetID(), Currency(1), Currency(4)}});
    ASSERT_EQ(dropped->VoucherOp()->Save(), S_OK);
    lostThenAgain(
        "delete draft", [&] { return dropped->GetDeleteOp()->Delete(false); }, QStringLiteral("删除"));
    EXPECT_EQ(rowsOf(QStringLiteral("VInStoreRoom"), dropped->GetID()), 0);

    // Money received and paid, an invoice of each direction and a fund voucher, each stored posted
    // at once.
    auto received = make<TAdvReceiveMoneyElement>();
    auto paid = make<TAdvPayMoneyElement>();
    for (TMoneyVoucher *m :
         {static_cast<TMoneyVoucher *>(received.get()), static_cast<TMoneyVoucher *>(paid.get())}) {
        m->SetAccountBook(desk.get());
        m->ClearFields();
        m->SN = m->NewSN();
        m->PayStyle = QStringLiteral("现金");
        m->Amount = Currency(20);
    }
    received->PartnerIID = customer;
    paid->PartnerIID = provider;
    lostThenAgain("money received", saving(received.get()), QStringLiteral("过账"));
    lostThenAgain("money paid", saving(paid.get()), QStringLiteral("过账"));
    EXPECT_EQ(count("select Count(*) from VReceiveMoney where Amount=20"), 1);
    EXPECT_EQ(count("select Count(*) from VPayMoney where Amount=20"), 1);
    EXPECT_EQ(receivable(), -20.0);

    auto sale = make<TAdvOutInVoiceElement>();
    auto purchase = make<TAdvInInVoiceElement>();
    for (TInvoiceVoucher *v :
         {static_cast<TInvoiceVoucher *>(sale.get()), static_cast<TInvoiceVoucher *>(purchase.get())}) {
        v->SetAccountBook(desk.get());
        v->ClearFields();
        v->SN = v->NewSN();
        v->Amount = Currency(90);
        v->UseFor = QStringLiteral("配件款");
    }
    sale->CounterpartIID = customer;
    sale->Cust_Name = QStringLiteral("湘江机械");
    purchase->CounterpartIID = provider;
    purchase->Cust_Name = QStringLiteral("株洲配件厂");
    lostThenAgain("sales invoice", saving(sale.get()), QStringLiteral("过账"));
    lostThenAgain("purchase invoice", saving(purchase.get()), QStringLiteral("过账"));
    EXPECT_EQ(count("select Count(*) from VOutInVoice"), 1);
    EXPECT_EQ(count("select Count(*) from VInInVoice"), 1);
    // An invoice reversed by its red copy: one copy.
    ASSERT_TRUE(sale->GetRedOp());
    lostThenAgain(
        "red reversal", [&] { return sale->GetRedOp()->Red(false); }, QStringLiteral("冲红"));
    EXPECT_EQ(count("select Count(*) from VOutInVoice where Status=-4"), 1);
    EXPECT_EQ(count("select Count(*) from VOutInVoice where Status=-3"), 1);

    auto fund = make<TAdvJournalAccountElement>();
    fund->SetAccountBook(desk.get());
    fund->ClearFields();
    fund->SN = fund->NewSN();
    fund->Direction = true;
    fund->AccountHeadIID = Guid::create();
    fund->Summary = QStringLiteral("房租");
    fund->PayStyle = QStringLiteral("现金");
    fund->Amount = Currency(300);
    lostThenAgain("fund voucher", saving(fund.get()), QStringLiteral("过账"));
    EXPECT_EQ(count("select Count(*) from VJournalAccount"), 1);
    EXPECT_EQ(rowsOf(QStringLiteral("LNewlog"), fund->GetID(), QStringLiteral("VIID")), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, LostAnswerTest, testing::Values(Engine::Postgres), EngineName);

} // namespace
} // namespace zq::test
