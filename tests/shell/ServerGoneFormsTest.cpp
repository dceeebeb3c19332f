// A desk of an office whose server goes away while a receipt is posted from its form: stopped,
// hanging until it is given up, or only the desk's own server process stuck, given up at the same
// limit. The form comes back with what was typed and the message names the
// lost connection; once the server is back the same entry posts. A void from the list is told the
// same way.
#include <csignal>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <gtest/gtest.h>

#include "forms/documents/TradeForm.h"
#include "widgets/UserMessages.h"
#include "framework/comm/DocumentIntf.h"
#include "framework/comm/MasterDataIntf.h"
#include "widgets/AdvDrawGrid.h"
#include "widgets/ElementEdit.h"
#include "shell/FmServerPassword.h"
#include "shell/Option.h"
#include "support/windows/FormInput.h"
#include "support/windows/GridInput.h"
#include "support/windows/InputHelpers.h"
#include "support/windows/MainWindowFixture.h"
#include "support/CuttingProxy.h"
#include "support/PrivatePgServer.h"

using namespace zq;

namespace {

class ServerGoneFormsTest : public test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Far beyond the limit, yet short enough that a desk waiting for it fails here in seconds.
        TPgConnection::SetStatementLimitMs(20000);
        ASSERT_TRUE(server.Ok()) << server.Error().toStdString();
        database = server.NewBookDatabase();
        ASSERT_FALSE(database.isEmpty());
        GlobalOption->SetSqlUser(server.Login().user);
        openBook(server.Server());
        ASSERT_TRUE(window->GetAccountBook());
        exec(QStringLiteral("insert into EProvider (IID,PathIID,ProviderName,SerialCode) values ('%1','%2',"
                            "'株洲配件厂','P-01')")
                 .arg(Guid::create().toString(), GUID_ModuleProvider.toString()));
        exec(QStringLiteral("insert into EWare (IID,PathIID,SerialCode,WareName,UnitName,InPrice,OutPrice) "
                            "values ('%1','%2','A-1','机油滤清器','个',8,15)")
                 .arg(Guid::create().toString(), GUID_ModuleWare.toString()));
        TPgConnection::SetUnansweredLimitMs(1500);
    }
    void TearDown() override
    {
        TFmVoucher::SetRunner({});
        TPgConnection::SetUnansweredLimitMs(TPgConnection::UnansweredMs);
        TPgConnection::SetStatementLimitMs(TPgConnection::StatementTimeoutMs);
        if (stuck)
            ::kill(stuck, SIGCONT);
        server.Thaw();
        MainWindowFixture::TearDown();
    }
    // Opens the book at the window through the server address given, the password typed.
    void openBook(const QString &address)
    {
        const PgLogin login = server.Login();
        TFmServerPassword::Runner = [login](TFmServerPassword &dialog) {
            dialog.EPassWrd()->setText(login.password);
            return int(QDialog::Accepted);
        };
        window->OpenAccountBookAddress(QStringLiteral("SRV:%1|%2").arg(address, database));
        TFmServerPassword::Runner = nullptr;
    }
    // Five A-1 from 株洲配件厂 typed into the receipt form.
    static void typeFiveA(TFmTradeVoucher &f)
    {
        ASSERT_TRUE(f.ChoosePartner(QStringLiteral("株洲")));
        input::typeInCell(f.Grid, 1, 1, QStringLiteral("A-1"));
        input::typeInCell(f.Grid, 5, 1, QStringLiteral("5"));
    }
    // Keep-alive steps, as the idle scheduler runs them, until the book's session is back.
    bool waitForSession()
    {
        Ref<ISqlAccountBookElement> book = window->GetAccountBook();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 15000) {
            book->UpdateOnlineStatus();
            Ref<IDbConnection> c = book->GetConnection();
            if (c->IsConnected() && !c->HasErrors())
                return true;
            QApplication::processEvents();
            QThread::msleep(100);
        }
        return false;
    }
    // The server process of the desk's own session.
    int deskPid()
    {
        Ref<IDbConnection> c = window->GetAccountBook()->GetConnection();
        auto *pg = dynamic_cast<TPgConnection *>(c.get());
        return pg ? pg->BackendPid() : 0;
    }
    QString lastMessage() const
    {
        return answerer->Asked.isEmpty() ? QString() : answerer->Asked.back().Text;
    }

    test::PrivatePgServer server;
    QString database;
    int stuck = 0;
};

TEST_F(ServerGoneFormsTest, APostingCutOffKeepsTheTypingAndNamesTheLostConnection)
{
    window->show();
    const struct Case
    {
        const char *name;
        std::function<void()> cut, restore;
    } cases[] = {
        {"stopped", [&] { ASSERT_TRUE(server.Halt()); }, [&] { ASSERT_TRUE(server.Start()); }},
        {"hanging", [&] { server.Freeze(); }, [&] { server.Thaw(); }},
        // Only the desk's own server process stuck, the server answering everyone else.
        {"own process stuck", [&] { ASSERT_EQ(::kill(stuck = deskPid(), SIGSTOP), 0); },
         [&] { ::kill(stuck, SIGCONT); }},
    };
    int posted = 0;
    QElapsedTimer clock;
    for (const Case &c : cases) {
        int shown = 0;
        TFmVoucher::SetRunner([&](TFmVoucher &form) {
            auto &f = dynamic_cast<TFmTradeVoucher &>(form);
            if (++shown == 1) {
                typeFiveA(f);
                c.cut();
                answerer->Asked.clear();
                clock.start();
                input::saveMenu(f, QStringLiteral("单据过帐(&P)"));
                return;
            }
            // Given up at the limit, however the server is gone.
            EXPECT_LT(clock.elapsed(), 6000) << c.name;
            // Back with what was typed; the message named the server, not the parts.
            EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("与服务器的连接中断,单据没有过账。")))
                << c.name << ": " << lastMessage().toStdString();
            EXPECT_FALSE(lastMessage().contains(QStringLiteral("配件"))) << c.name;
            EXPECT_EQ(f.EPartner->text(), QStringLiteral("株洲配件厂")) << c.name;
            f.UpdateMoney();
            EXPECT_EQ(f.LbSum->text(), QStringLiteral("40")) << c.name << ": 5 x 8 still on the line";
            if (shown == 2)
                input::grabToPng(&f, QStringLiteral("posting-cut-off-%1.png").arg(QLatin1String(c.name)));
            c.restore();
            ASSERT_TRUE(waitForSession()) << c.name;
            answerer->Asked.clear();
            input::saveMenu(f, QStringLiteral("单据过帐(&P)"));
        });
        input::click(newButton("acInStoreRoom"));
        EXPECT_EQ(shown, 2) << c.name;
        EXPECT_TRUE(answerer->Asked.isEmpty()) << c.name << ": " << lastMessage().toStdString();
        ++posted;
        EXPECT_EQ(value(QStringLiteral("select count(*) from VInStoreRoom")).toInt(), posted) << c.name;
        EXPECT_EQ(value(QStringLiteral("select sum(Amount) from RWareIn")).toDouble(), 5.0 * posted)
            << c.name;
    }

    // A void of the posted receipt while the server is down says the same of the void.
    const Guid id =
        Guid::fromStringOrNull(value(QStringLiteral("select IID from VInStoreRoom limit 1")).toString());
    Ref<IInterface> receipt = window->GetAccountBook()->ResolvePath(
        QStringLiteral("%1.items[%2]").arg(GUID_InStoreRoomManager.toString(), id.toString()));
    auto voidable = query<IInvalidAble>(receipt);
    ASSERT_TRUE(voidable);
    ASSERT_TRUE(server.Halt());
    answerer->Asked.clear();
    answerer->QueueMessageBox(IDYES);
    // As the page's menu runs it.
    EXPECT_NE(RunWithUser([&] { return voidable->InValid(false); }), S_OK);
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("与服务器的连接中断,单据没有作废。")))
        << lastMessage().toStdString();
    ASSERT_TRUE(server.Start());
}

// The answer to the posting's COMMIT is lost between server and desk: the form comes back saying
// that it cannot be known whether the receipt was posted; posted again once the server answers,
// it is found posted and stored once (stock 5, not 10).
TEST_F(ServerGoneFormsTest, APostingWhoseAnswerIsLostIsFoundPostedWhenPostedAgain)
{
    test::CuttingProxy proxy(server.Login().port.toInt());
    openBook(QStringLiteral("127.0.0.1:%1").arg(proxy.port));
    ASSERT_TRUE(window->GetAccountBook());
    window->show();
    int shown = 0;
    TFmVoucher::SetRunner([&](TFmVoucher &form) {
        auto &f = dynamic_cast<TFmTradeVoucher &>(form);
        if (++shown == 1) {
            typeFiveA(f);
            proxy.ArmCommitCut();
            answerer->Asked.clear();
            input::saveMenu(f, QStringLiteral("单据过帐(&P)"));
            return;
        }
        EXPECT_EQ(proxy.Cuts(), 1);
        EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("与服务器的连接在提交时中断,无法确定入库单")))
            << lastMessage().toStdString();
        EXPECT_FALSE(lastMessage().contains(QStringLiteral("未作任何改动")));
        EXPECT_EQ(value(QStringLiteral("select count(*) from VInStoreRoom")).toInt(), 1)
            << "the server has it";
        input::grabToPng(&f, QStringLiteral("posting-answer-lost.png"));
        ASSERT_TRUE(waitForSession());
        answerer->Asked.clear();
        input::saveMenu(f, QStringLiteral("单据过帐(&P)"));
    });
    input::click(newButton("acInStoreRoom"));
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("已经过账:"))) << lastMessage().toStdString();
    EXPECT_EQ(value(QStringLiteral("select count(*) from VInStoreRoom")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("select sum(Amount) from RWareIn")).toDouble(), 5.0);
}

} // namespace
