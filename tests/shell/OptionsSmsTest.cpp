// The about and options dialogs and the short-message page, used from the main window as a
// dealer would: the menu commands, the controls typed and clicked, the gateway on loopback.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStackedWidget>
#include <QStringEncoder>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "accountbook/AccountBook.h"
#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/DialogAnswerer.h"
#include "framework/comm/MasterDataIntf.h"
#include "framework/comm/ResourceLibrary.h"
#include "framework/comm/TextUtils.h"
#include "framework/comm/WebConnection.h"
#include "widgets/FmProgress.h"
#include "widgets/FolderView.h"
#include "widgets/zAPIBalloon.h"
#include "shell/FmAbout.h"
#include "shell/FmLogin.h"
#include "shell/FmMain.h"
#include "shell/FmOption.h"
#include "shell/KestromaProgram.h"
#include "shell/Option.h"
#include "shell/SmsPage.h"
#include "shell/Startup.h"
#include "shell/TaskPanel.h"
#include "support/windows/InputHelpers.h"
#include "support/windows/MainWindowFixture.h"
#include "support/LoopbackHttpServer.h"

using namespace zq;
using test::LoopbackHttpServer;

namespace {

// Sends key clicks, so the text joins what the box already holds. A box with a default, such as
// the role box, has to be selected first.
void type(QWidget *w, const QString &text)
{
    input::keyClicks(w, text);
}

QString shot(const QString &name)
{
    return input::shotPath(name);
}

// Chooses, like a dealer in the selection dialog, the customers whose names hold a word.
class ChoosingAnswerer : public TScriptedAnswerer
{
public:
    // The base class answers first, then a non-empty word replaces or extends its choice through
    // the filter of the source itself. With an empty word, or a source that offers no IFilterAble,
    // the choice of the base class stands.
    bool AnswerSelection(IInterface *source, const QString &searchText, bool multiple, IInterfaceList *hits,
                         Ref<IInterfaceList> &chosen) override
    {
        TScriptedAnswerer::AnswerSelection(source, searchText, multiple, hits, chosen);
        Ref<IFilterAble> filter = query<IFilterAble>(source);
        if (filter && !word.isEmpty())
            filter->Filter(word, nullptr, chosen);
        // The result of the base call is not looked at: the selection counts as confirmed, even if
        // the word matched nobody.
        return true;
    }
    // Read at the moment a selection is asked for, so a test sets it just before the click. "客户"
    // is in all three customer names of the fixture, "客户甲" in one.
    QString word;
};

// Fixture of all the tests here. It scripts the two dialogs a user would have to answer, login and
// customer selection, and gives helpers that fill a book, open the message page and wait for a
// balloon. The usual order in a message test is loginName if it differs, loginWithCustomers,
// openSmsPage, then choosing->word before customers are added. Results are mostly read from the
// program's one balloon, which keeps its last title until something replaces it.
class OptionsSmsTest : public test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The fixture keeps its own reference, so the answerer lives as long as the fixture while
        // the program is handed the raw pointer.
        choosing = make<ChoosingAnswerer>();
        units->Program()->SetDialogAnswerer(choosing.get());
        // Runs when the login dialog is due, not here, and reads loginName then. A test may
        // therefore change the user after SetUp, as long as it does so before logging in.
        window->RunLoginDialog = [this](TFmLogin &dialog) {
            dialog.EUserName()->setEditText(loginName);
            dialog.EPassWrd()->setText(QString());
            return int(QDialog::Accepted);
        };
    }

    void TearDown() override
    {
        // The runners are static and outlive a test, while the lambdas put there capture locals of
        // the test body by reference. They are cleared so that a later test cannot call into a
        // finished one.
        TFmAbout::Runner = nullptr;
        TFmOption::Runner = nullptr;
        MainWindowFixture::TearDown();
    }

    // Logs in on a new file book with two customers that have telephones and one without.
    void loginWithCustomers(const QString &moreSql = {})
    {
        // The book is first opened directly, past the window, so that the rows are there before
        // anyone logs in. A failed ASSERT in this helper returns from the helper alone; the test
        // body goes on after the call.
        const QString path = newBook(QStringLiteral("sms.wdb"));
        Ref<ISqlAccountBookElement> book = units->Program()->OpenJetAccountBook(path);
        ASSERT_TRUE(book);
        // The extra SQL is appended to the same batch, so it must consist of whole statements. As
        // it runs before the login, it can add the very user who then logs in. The third customer
        // has an empty Phone, which lets a test see that he is chosen but not sent to.
        ASSERT_EQ(
            book->GetSqlDataConn()->ExecuteBatch(
                QStringLiteral("insert into ECustomer (IID, PathIID, SerialCode, CustomerName, Phone) values "
                               "('{6B0F11C5-1A35-4F3B-9C69-0E4A3B4C0001}', "
                               "'{081F642D-04CA-4E88-B823-EB12575174E5}', 'K1', "
                               "'华北客户甲', '13800000001');\n"
                               "insert into ECustomer (IID, PathIID, SerialCode, CustomerName, Phone) values "
                               "('{6B0F11C5-1A35-4F3B-9C69-0E4A3B4C0002}', "
                               "'{081F642D-04CA-4E88-B823-EB12575174E5}', 'K2', "
                               "'华北客户乙', '13900000002');\n"
                               "insert into ECustomer (IID, PathIID, SerialCode, CustomerName, Phone) values "
                               "('{6B0F11C5-1A35-4F3B-9C69-0E4A3B4C0003}', "
                               "'{081F642D-04CA-4E88-B823-EB12575174E5}', 'K3', "
                               "'无电话客户', '');\n") +
                moreSql),
            S_OK);
        // The direct connection is given up before the window opens the same file.
        book->Close();
        window->show();
        window->OpenJetFileAndLogin(path);
        ASSERT_TRUE(window->GetAccountBook());
    }

    // The short-message page as the dealer opens it: the tab of the task panel.
    TFrmSmsPage *openSmsPage()
    {
        // Takes the first tab bar found under the window; the message page is its fourth tab,
        // index 3. With no bar or fewer tabs the result is null, which the tests assert on before
        // they use the page.
        auto *tabs = window->findChild<QTabBar *>();
        if (!tabs || tabs->count() < 4)
            return nullptr;
        input::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(3).center());
        QApplication::processEvents();
        // The page class has no meta-object of its own: look for it by its C++ type.
        for (QWidget *w : window->findChildren<QWidget *>())
            if (auto *page = dynamic_cast<TFrmSmsPage *>(w); page && page->isVisible())
                return page;
        return nullptr;
    }

    // The balloon belongs to the program, so messages of the main window, the options dialog and
    // the message page are all read here.
    TzAPIBalloon *balloon() { return units->Program()->Balloon(); }

    // Waits for a balloon of the main window with the title.
    bool waitForBalloon(const QString &title, int ms = 5000)
    {
        // Keeps the event loop turning while it polls, since the balloon is raised by code that
        // needs events. It compares the title alone: a title left from an earlier message matches
        // at once, so callers that expect the same title again reset it first.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            if (balloon()->Title() == title)
                return true;
        }
        return false;
    }

    // Kept with its own type so that tests can set the word.
    Ref<ChoosingAnswerer> choosing;
    // The name the scripted login types. The password is left empty for whichever user is named.
    QString loginName = QStringLiteral("Administrator");
};

// The expectations on the dialog sit inside the runner and would be skipped silently if the
// command never opened it. The shown flag, checked after the trigger, closes that gap.
TEST_F(OptionsSmsTest, AboutShowsTheVersionAndTheLibrariesWithTheirs)
{
    QAction *about = window->Action(QStringLiteral("acAbout"));
    ASSERT_TRUE(about);
    bool shown = false;
    TFmAbout::Runner = [&](TFmAbout &dialog) {
        shown = true;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("关于"));
        EXPECT_EQ(dialog.ProductName()->text(), QStringLiteral("Quendrix for 配件进销存"));
        EXPECT_EQ(dialog.LbVersion()->text(), QStringLiteral("Version  10.39"));
        const QString libraries = dialog.LbLibraries()->text();
        // The names carry a blank or a major version, but not the full number, so a minor library
        // update does not break the test.
        for (const char *name : {"Qt ", "SQLite 3.", "libpq ", "zlib 1.", "TLS "})
            EXPECT_TRUE(libraries.contains(QLatin1String(name))) << name << " in " << libraries.toStdString();
        EXPECT_TRUE(dialog.LbADOVersion()->text().contains(QLatin1String("SQLite")));
        dialog.show();
        QApplication::processEvents();
        dialog.grab().save(shot(QStringLiteral("about.png")));
        input::click(dialog.BtOk());
        return dialog.result();
    };
    window->show();
    // Reachable without a book: the command works before anyone logs in.
    window->UpdateActions();
    EXPECT_TRUE(about->isEnabled());
    about->trigger();
    EXPECT_TRUE(shown);
}

// Loads stored settings into the dialog and applies them untouched, then checks that leaving by
// Cancel, or by OK with a missing server, changes nothing. The parts build on each other: the last
// case of the table leaves "JET4:" stored, and the final check relies on it.
TEST_F(OptionsSmsTest, OptionsDialogLoadsAndStoresTheSettings)
{
    TOption options(units->Program()->GetRegistryKey());
    struct Case
    {
        const char *stored;
        int page;              // 0 file, 1 server
        const char *shownFile; // EFileName
        const char *shownServer;
        const char *shownDatabase;
        // What is stored after Apply without an edit. It equals the stored text except for the
        // empty setting, which comes back as "JET4:", a file book with no file name.
        const char *appliedUnchanged;
    } cases[] = {
        {"SRV:db1.office.lan:5433|配件帐套", 1, "", "db1.office.lan:5433", "配件帐套",
         "SRV:db1.office.lan:5433|配件帐套"},
        {"SRV:db1", 1, "", "db1", "", "SRV:db1"},
        {"JET4:/home/dealer/zq.wdb", 0, "/home/dealer/zq.wdb", "", "", "JET4:/home/dealer/zq.wdb"},
        {"", 0, "", "", "", "JET4:"},
    };
    // Each case overwrites the setting and opens a fresh dialog. "SRV:db1.office.lan:5433|配件帐套" is
    // split at the bar, so the port stays with the server. "SRV:db1" has no bar, shows an empty
    // database and is stored again without a bar.
    for (const Case &c : cases) {
        options.SetDefaultUNC(QString::fromUtf8(c.stored));
        TFmOption dialog(options);
        dialog.LoadFromOptions();
        EXPECT_EQ(dialog.Notebook()->currentIndex(), c.page) << c.stored;
        EXPECT_EQ(dialog.RbServerBook()->isChecked(), c.page == 1) << c.stored;
        EXPECT_EQ(dialog.EFileName()->text(), QString::fromUtf8(c.shownFile)) << c.stored;
        EXPECT_EQ(dialog.ESrvIP()->text(), QString::fromUtf8(c.shownServer)) << c.stored;
        EXPECT_EQ(dialog.EDatabase()->text(), QString::fromUtf8(c.shownDatabase)) << c.stored;
        // A new machine: prefer as SSL mode, the default role.
        EXPECT_EQ(dialog.ESslMode()->currentData().toString(), QStringLiteral("prefer"));
        EXPECT_EQ(dialog.ERole()->text(), QStringLiteral("za10op"));
        ASSERT_TRUE(dialog.Apply());
        EXPECT_EQ(options.GetDefaultUNC(), QString::fromUtf8(c.appliedUnchanged)) << c.stored;
    }

    // Printing and update settings, a stored print style out of range shown as the first.
    options.SetPrintStyle(5);
    // Turned off here so that the box is seen to follow the stored value. The page total and the
    // automatic update check are not set in this test and are expected ticked.
    options.SetPrintFoot(false);
    TFmOption dialog(options);
    dialog.LoadFromOptions();
    EXPECT_TRUE(dialog.EPrinStyle(0)->isChecked());
    EXPECT_FALSE(dialog.EPrintFoot()->isChecked());
    EXPECT_TRUE(dialog.EPrintPageSum()->isChecked());
    EXPECT_TRUE(dialog.AcAutoCheckNewVersion()->isChecked());
    EXPECT_EQ(dialog.EUpdateServer()->text(), QLatin1String(DefaultUpdateServer));

    // Cancel stores nothing, even after typing.
    dialog.EUpdateServer()->setText(QStringLiteral("update.office.lan"));
    // The server name was put in the box but not applied, so the setting must still read as the
    // default.
    input::click(dialog.BtCancel());
    EXPECT_EQ(options.GetUpdateServer(), QLatin1String(DefaultUpdateServer));

    // A server page without its server says so at the box and stores nothing.
    TFmOption server(options);
    server.LoadFromOptions();
    server.show();
    input::click(server.RbServerBook());
    EXPECT_EQ(server.Notebook()->currentIndex(), 1);
    // Emptied explicitly, so the check does not depend on what the load put there.
    server.ESrvIP()->clear();
    input::click(server.BtOk());
    // A refused OK must leave the dialog open, with the typed values still in it.
    EXPECT_TRUE(server.isVisible());
    EXPECT_EQ(balloon()->Title(), QStringLiteral("必录项"));
    EXPECT_EQ(balloon()->Prompt().join(QString()), QStringLiteral("请输入服务器IP或名称"));
    // "JET4:" is the value left by the last case above. Had the refused dialog stored its server
    // page, an SRV: text would be here.
    EXPECT_EQ(options.GetDefaultUNC(), QStringLiteral("JET4:"));
}

// Follows one set of values the whole way: typed in the dialog, handed to the server test, stored
// by OK, read back through a new TOption, and used for the book connection and the update address.
TEST_F(OptionsSmsTest, DealerSetsUpAServerBookAndPrintingThatTheProgramFollows)
{
    QAction *optionAction = window->Action(QStringLiteral("acOption"));
    ASSERT_TRUE(optionAction);
    window->show();
    window->UpdateActions();
    EXPECT_TRUE(optionAction->isEnabled());
    QString tested;
    QString title;
    // Works the dialog in place of a user and hands back its result. What it learns goes into the
    // locals above, which are checked after the trigger returns.
    TFmOption::Runner = [&](TFmOption &dialog) {
        dialog.show();
        QApplication::processEvents();
        title = dialog.windowTitle();
        // Chosen first because it turns the notebook to the server page, where the boxes typed
        // into next are.
        input::click(dialog.RbServerBook());
        type(dialog.ESrvIP(), QStringLiteral("192.168.1.10:5432"));
        type(dialog.EDatabase(), QStringLiteral("zqbook"));
        // The role box opens with "za10op". Without the selection the typed name would be joined
        // to it.
        dialog.ERole()->selectAll();
        type(dialog.ERole(), QStringLiteral("zq_app"));
        // Looks the mode up by its item data, not by the shown text. An unknown mode would give
        // index -1, and the stored mode checked below would not match.
        dialog.ESslMode()->setCurrentIndex(dialog.ESslMode()->findData(QStringLiteral("verify-full")));
        type(dialog.ESslRootCert(), QStringLiteral("/etc/zq/office-root.crt"));
        dialog.OnTestServer = [&](const TServerBookSettings &s) {
            tested = s.ServerAndDatabase() + "/" + s.Role + "/" + s.SslMode;
        };
        input::click(dialog.AcTestServer());
        dialog.grab().save(shot(QStringLiteral("options-server.png")));
        // The page is turned first, since the clicks that follow need the printing controls on
        // view.
        dialog.PageControl()->setCurrentIndex(2);
        input::click(dialog.EPrinStyle(1));
        // A click toggles: the box starts ticked, so one click leaves it off, as expected of
        // GetPrintPageSum below. The update check is switched off in the same way.
        input::click(dialog.EPrintPageSum());
        dialog.grab().save(shot(QStringLiteral("options-print.png")));
        dialog.PageControl()->setCurrentIndex(1);
        dialog.EUpdateServer()->setText(QStringLiteral("update.office.lan"));
        input::click(dialog.AcAutoCheckNewVersion());
        input::click(dialog.BtOk());
        return dialog.result();
    };
    optionAction->trigger();
    EXPECT_EQ(title, QStringLiteral("选项")) << "named as the command that opens it";
    EXPECT_EQ(tested, QStringLiteral("192.168.1.10:5432|zqbook/zq_app/verify-full"));

    // A new object on the same registry key, so the values come from the store and not from the
    // dialog's memory.
    TOption options(units->Program()->GetRegistryKey());
    EXPECT_EQ(options.GetDefaultUNC(), QStringLiteral("SRV:192.168.1.10:5432|zqbook"));
    EXPECT_EQ(options.GetSqlUser(), QStringLiteral("zq_app"));
    EXPECT_EQ(options.GetSslMode(), QStringLiteral("verify-full"));
    EXPECT_EQ(options.GetSslRootCert(), QStringLiteral("/etc/zq/office-root.crt"));
    EXPECT_EQ(options.GetPrintStyle(), 1);
    EXPECT_FALSE(options.GetPrintPageSum());
    EXPECT_FALSE(options.GetAutoCheckNewVersion());

    // The program follows them: the stored server settings are what opens the book, and the
    // update check asks the new server.
    const TServerBookSettings s =
        TServerBookSettings::FromOptions(options, QStringLiteral("192.168.1.10:5432|zqbook"));
    EXPECT_EQ(s.Role, QStringLiteral("zq_app"));
    EXPECT_EQ(s.SslMode, QStringLiteral("verify-full"));
    EXPECT_EQ(s.SslRootCert, QStringLiteral("/etc/zq/office-root.crt"));
    EXPECT_TRUE(units->Program()->GetUpdateUrl().startsWith(QStringLiteral("http://update.office.lan/")));
}

// Tests the static helpers alone, without a login or a page. The count turns between 63 and 64
// characters: 63 are still one message, 64 are estimated as two.
TEST_F(OptionsSmsTest, MessageCountAndRequestBody)
{
    EXPECT_EQ(TFrmSmsPage::CountText(63), QStringLiteral("63 个字符,估计 1 条短信 "));
    EXPECT_EQ(TFrmSmsPage::CountText(64), QStringLiteral("64 个字符,估计 2 条短信 "));
    // Each value is form-encoded: the blank becomes "+", "&" %26, "=" %3D and ";" %3B, so a
    // password cannot split the body into extra fields. The text goes out as GBK bytes: 到 is B5 BD
    // and 货 is BB F5.
    EXPECT_EQ(TFrmSmsPage::RequestBody(QStringLiteral("C1"), QStringLiteral("u s"), QStringLiteral("p&w=1"),
                                       QStringLiteral("138;139"), QStringLiteral("到货")),
              QStringLiteral(
                  "CorpID=C1&LoginName=u+s&passwd=p%26w%3D1&send_no=138%3B139&msg=%B5%BD%BB%F5&RetMsg=0"));
    EXPECT_EQ(TFrmSmsPage::SendUrl(QStringLiteral("sms.example.com")),
              QStringLiteral("http://sms.example.com/SDK/Sms_Send.asp"));
    EXPECT_EQ(TFrmSmsPage::SendUrl(QStringLiteral("https://sms.example.com/")),
              QStringLiteral("https://sms.example.com/SDK/Sms_Send.asp"));
}

// First walks through the checks in the order the page makes them, recipients, text, then channel,
// filling in one thing at a time. After that it sends the same message once for each kind of
// gateway answer.
TEST_F(OptionsSmsTest, DealerSendsAShortMessageToChosenCustomers)
{
    loginWithCustomers();
    TFrmSmsPage *page = openSmsPage();
    ASSERT_TRUE(page);
    // The probe is replaced so that the connection counts as online whatever the network of the
    // test machine is like.
    if (auto *web = dynamic_cast<TWebSVRConnection *>(units->Program()->GetWebConnection().get()))
        web->setOnlineProbe([] { return true; });
    // Must stay below the 3000 ms stall used further down and below the 5000 ms wait for a
    // balloon. The page names it in whole seconds, so 1500 ms reads as "1 秒" in the expected text.
    page->SetSendTimeLimit(1500);

    // Nothing chosen, nothing typed: the checks speak at their boxes.
    input::click(page->AcSendSMS());
    EXPECT_EQ(balloon()->Title(), QStringLiteral("必录项"));
    EXPECT_TRUE(balloon()->Prompt().join(QLatin1Char('\n')).startsWith(QStringLiteral("[联系人]不能为空。")));

    choosing->word = QStringLiteral("客户");
    input::click(page->AcAddCust());
    ASSERT_TRUE(page->ELinkManList()->HasElements());
    // The customer without a telephone is listed too. He drops out when the request is built,
    // where send_no holds two numbers.
    EXPECT_EQ(page->ELinkManList()->Elements()->GetCount(), 3);
    input::click(page->AcSendSMS());
    EXPECT_EQ(balloon()->Prompt().join(QString()), QStringLiteral("请输入短信内容"));

    page->EGSMTxt()->setFocus();
    type(page->EGSMTxt(), QStringLiteral("您订的配件已到货 请来提货"));
    // Twelve characters and the blank between the two parts make 13.
    EXPECT_EQ(page->LNum()->text(), QStringLiteral("13 个字符,估计 1 条短信 "));

    // The administrator may set the channel: sending opens the settings and asks for them.
    EXPECT_FALSE(page->IsOptionOpen());
    input::click(page->AcSendSMS());
    EXPECT_TRUE(page->IsOptionOpen());
    EXPECT_EQ(page->AcViewSmsOption()->text(), QStringLiteral("企业短信通道设置<<"));
    EXPECT_EQ(balloon()->Title(), QStringLiteral("数据无效"));
    EXPECT_EQ(balloon()->Prompt().join(QString()), QStringLiteral("请输入短信企业ID"));

    LoopbackHttpServer gateway;
    // Mixes plain letters with characters that must be encoded, and is distinctive enough to be
    // searched for in the stored settings at the end.
    const QString secret = QStringLiteral("Gw#秘密9");
    type(page->ECorpID(), QStringLiteral("CORP01"));
    type(page->EUserName(), QStringLiteral("dealer"));
    type(page->EPassWrd(), secret);
    EXPECT_EQ(page->EPassWrd()->echoMode(), QLineEdit::Password);
    // setText does not emit editingFinished, which otherwise comes when the user presses Return or
    // leaves the box. It is emitted by hand so that the page takes the address as entered.
    page->EGateway()->setText(gateway.url(QString()));
    emit page->EGateway()->editingFinished();
    window->grab().save(shot(QStringLiteral("sms-page.png")));

    struct Case
    {
        const char *name;
        LoopbackHttpServer::Response response;
        QString title;
        QString text;
    };
    auto answer = [](int status, const QByteArray &body) {
        LoopbackHttpServer::Response r;
        r.status = status;
        r.reason = status == 200 ? "OK" : "Forbidden";
        r.body = body;
        return r;
    };
    // Encodes the body as GBK and says so in the header, so Chinese answers can be compared after
    // the page has decoded them.
    auto gbkAnswer = [&answer](const QString &text) {
        LoopbackHttpServer::Response r = answer(200, QStringEncoder("GBK").encode(text));
        r.headers = {{"Content-Type", "text/plain; charset=GBK"}};
        return r;
    };
    const LoopbackHttpServer::Response ok = answer(200, "2\r\n");
    LoopbackHttpServer::Response silent;
    silent.neverAnswer = true;
    // The status and the head come, then the body stalls past the time limit.
    LoopbackHttpServer::Response stalled = answer(200, "0 queued");
    // One byte at a time, 3000 ms apart, against a limit of 1500 ms. The first byte is "0", which
    // alone would pass for a count, so the page must not judge a partial answer.
    stalled.chunkSize = 1;
    stalled.chunkDelayMs = 3000;
    LoopbackHttpServer::Response closed = answer(200, "0 queued");
    // Again a body that begins with "0", this time with the connection closed before all of it is
    // sent.
    closed.closeAfter = 1;
    // 3 MB of blanks after the "0", against a limit of 1024 KB. Trimmed, the text would look like
    // a plain count, so the size has to decide.
    LoopbackHttpServer::Response flood = answer(200, "0" + QByteArray(3 * 1024 * 1024, ' '));
    // Three characters and 300 more give the 303 named in the expected text, of which the first
    // MaxAnswerShown are displayed.
    const QString longReason = QStringLiteral("-7 ") + QString(300, QLatin1Char('x'));
    const QString failed = QStringLiteral("手机短信发送错误");
    // Added where no whole answer arrived. The gateway may have accepted the message by then, so
    // the user is told to ask before sending again.
    const QString unsure = QStringLiteral("\n短信可能已经发出,请向短信通道查询后再决定是否重发。");
    const QString late = QStringLiteral("短信网关在 1 秒内没有回复完毕,已停止等待。") + unsure;
    // The success case also shows that the line end of "2\r\n" is dropped before the answer is
    // judged and shown.
    const Case cases[] = {
        {"success", ok, QStringLiteral("手机短信发送成功"), QStringLiteral("2")},
        // Only a whole answer that is a count says the gateway took the message.
        {"a count followed by a refusal", answer(200, "0 ERROR account locked"), failed,
         QStringLiteral("短信网关回复:0 ERROR account locked")},
        {"a count followed by words", gbkAnswer(QStringLiteral("2 发送成功,共2条")), failed,
         QStringLiteral("短信网关回复:2 发送成功,共2条")},
        {"negative zero", answer(200, "-0"), failed, QStringLiteral("短信网关回复:-0")},
        {"signed count", answer(200, "+1"), failed, QStringLiteral("短信网关回复:+1")},
        {"gateway refuses in a 200 answer", answer(200, "-1 wrong password"), failed,
         QStringLiteral("短信网关回复:-1 wrong password")},
        {"200 without a body", answer(200, ""), failed,
         QStringLiteral("短信网关回复:(短信网关没有回复内容)")},
        {"200 with a text that is no answer of the gateway", answer(200, "<html>Service Unavailable</html>"),
         failed, QStringLiteral("短信网关回复:<html>Service Unavailable</html>")},
        {"refusal", answer(403, "bad corp id"), failed,
         QStringLiteral("请检查是否拥有合法的企业ID号等\n错误号:403")},
        {"cut off by the time limit", stalled, failed, late},
        {"no answer", silent, failed, late},
        {"connection closed inside the answer", closed, failed,
         QStringLiteral("短信网关的回复没有收全,连接已中断。") + unsure},
        {"answer past the limit", flood, failed,
         QStringLiteral("短信网关的回复超过 1024 KB,已停止读取。") + unsure},
        {"long reason", answer(200, longReason.toLatin1()), failed,
         QStringLiteral("短信网关回复:") + longReason.left(TFrmSmsPage::MaxAnswerShown) +
             QStringLiteral("…(回复共 303 个字符)")},
    };
    for (const Case &c : cases) {
        // The same path is routed anew for each case, so the page and its settings stay untouched
        // between them.
        gateway.route(QStringLiteral("/SDK/Sms_Send.asp"), c.response);
        // All cases but the first expect the same title. Without the reset the wait would be met
        // by the balloon of the case before.
        balloon()->SetTitle(QStringLiteral("-"));
        // Compared after the send: exactly one request more, so an unclear or failed answer must
        // not make the page send a second time.
        const int before = int(gateway.requests().size());
        QElapsedTimer clock;
        clock.start();
        input::click(page->AcSendSMS());
        ASSERT_TRUE(waitForBalloon(c.title)) << c.name << ": " << balloon()->Title().toStdString();
        EXPECT_EQ(balloon()->Prompt().join(QLatin1Char('\n')), c.text) << c.name;
        EXPECT_LT(clock.elapsed(), 10000) << c.name;
        ASSERT_EQ(gateway.requests().size(), before + 1) << c.name;
        const auto request = gateway.requests().constLast();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/SDK/Sms_Send.asp");
        // Compared by its beginning, which leaves room for a parameter such as a charset.
        EXPECT_TRUE(request.header("Content-Type").startsWith("application/x-www-form-urlencoded"));
        // The customers with a telephone, in the order chosen; the password as typed, encoded.
        EXPECT_EQ(request.body, "CorpID=CORP01&LoginName=dealer&passwd=" + UrlEncode(secret).toLatin1() +
                                    "&send_no=13800000001%3B13900000002&msg=" +
                                    UrlEncode(QStringLiteral("您订的配件已到货 请来提货")).toLatin1() +
                                    "&RetMsg=0")
            << c.name;
    }
    // The password never reaches the settings, and the page shows it masked.
    EXPECT_FALSE(storedSettingsText().contains(secret));
    // Finding the gateway address shows that the text searched does hold this page's settings,
    // which gives the missing password above its meaning.
    EXPECT_TRUE(storedSettingsText().contains(gateway.url(QString())));

    // ">>" empties the recipients.
    input::click(page->AcClearCust());
    EXPECT_FALSE(page->ELinkManList()->HasElements());
}

// Two ways a send ends early: characters GBK cannot encode are refused before a request goes out,
// and a wait already begun is ended from the progress window. The silent gateway serves both, as
// it records any request that reaches it.
TEST_F(OptionsSmsTest, TextTheGatewayCannotCarryIsRefusedAndAWaitCanBeStopped)
{
    loginWithCustomers();
    TFrmSmsPage *page = openSmsPage();
    ASSERT_TRUE(page);
    if (auto *web = dynamic_cast<TWebSVRConnection *>(units->Program()->GetWebConnection().get()))
        web->setOnlineProbe([] { return true; });
    LoopbackHttpServer gateway;
    LoopbackHttpServer::Response silent;
    silent.neverAnswer = true;
    gateway.route(QStringLiteral("/SDK/Sms_Send.asp"), silent);
    choosing->word = QStringLiteral("客户甲");
    input::click(page->AcAddCust());
    input::click(page->AcViewSmsOption());
    ASSERT_TRUE(page->IsOptionOpen());
    page->ECorpID()->setText(QStringLiteral("CORP01"));
    page->EUserName()->setText(QStringLiteral("dealer"));
    page->EGateway()->setText(gateway.url(QString()));

    // GBK has no bytes for these: the gateway would get "?" in their place.
    struct Case
    {
        const char *name;
        QString password;
        QString message;
        QWidget *box;
        QString text;
    };
    // The emoji takes two UTF-16 units and must be quoted whole in the message. For the password
    // the text says that a character is unusable but does not quote it, so nothing of the password
    // is shown.
    const Case cases[] = {
        {"message", QStringLiteral("pw"), QStringLiteral("到货了😀"), page->EGSMTxt(),
         QStringLiteral("短信内容中的字符“😀”短信通道不能传送,请删去或改写后再发送。")},
        {"Hangul", QStringLiteral("pw"), QStringLiteral("到货了한"), page->EGSMTxt(),
         QStringLiteral("短信内容中的字符“한”短信通道不能传送,请删去或改写后再发送。")},
        {"password", QStringLiteral("p\u0640w"), QStringLiteral("到货了"), page->EPassWrd(),
         QStringLiteral("密码中有短信通道不能传送的字符,请改用字母、数字或常用符号。")},
    };
    for (const Case &c : cases) {
        page->EPassWrd()->setText(c.password);
        page->EGSMTxt()->setPlainText(c.message);
        balloon()->SetTitle(QStringLiteral("-"));
        input::click(page->AcSendSMS());
        EXPECT_EQ(balloon()->Title(), QStringLiteral("数据无效")) << c.name;
        EXPECT_EQ(balloon()->Prompt().join(QString()), c.text) << c.name;
        // The route is in place, so a request sent in spite of the refusal would be counted here.
        EXPECT_TRUE(gateway.requests().isEmpty()) << c.name;
    }

    // A gateway that says nothing: the progress window's stop ends the wait at once.
    page->EPassWrd()->setText(QStringLiteral("pw"));
    page->EGSMTxt()->setPlainText(QStringLiteral("到货了"));
    bool stopShown = false;
    QTimer stopper;
    // The click on send does not return until the wait is over, so the stop has to be pressed from
    // a timer that fires while the page waits. The progress window is searched for among the
    // top-level widgets by its C++ type.
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *progress = dynamic_cast<TFmProgress *>(w); progress && progress->isVisible()) {
                stopShown = true;
                progress->Estop()->click();
            }
    });
    // Repeats every 200 ms, because the window need not be up at the first tick.
    stopper.start(200);
    QElapsedTimer clock;
    clock.start();
    input::click(page->AcSendSMS());
    stopper.stop();
    EXPECT_TRUE(stopShown);
    // This test sets no limit of its own, so the default applies. Ending in under half of it shows
    // that the stop ended the wait and not the limit.
    EXPECT_LT(clock.elapsed(), TFrmSmsPage::DefaultSendTimeLimitMs / 2);
    // The single request is the one just stopped; the refused cases added none.
    EXPECT_EQ(gateway.requests().size(), 1);
    EXPECT_EQ(balloon()->Title(), QStringLiteral("发送已停止"));
    EXPECT_EQ(
        balloon()->Prompt().join(QLatin1Char('\n')),
        QStringLiteral("已停止等待短信网关的回复。\n短信可能已经发出,请向短信通道查询后再决定是否重发。"));
}

TEST_F(OptionsSmsTest, AUserWithoutTheSendingRightIsStopped)
{
    // A clerk with the administrator's rights but the two bits of the short-message right.
    loginName = QStringLiteral("店员");
    // Copies the administrator's row, password columns included, so the scripted login with its
    // empty password works for the clerk as well. In the rights text the value 3 of the one right
    // is replaced by 0, and everything else stays.
    loginWithCustomers(QStringLiteral(
        "insert into Audit (IID, UserName, NikeName, PassWrd, MD5PassWrd, AuthorityXML, Comments, Status) "
        "select '{5D6C2E0A-8B1F-4C3D-9E2A-7F1B0C4D5E61}', '店员', '店员', PassWrd, MD5PassWrd, "
        "replace(AuthorityXML, '<{13728D24-4A70-4676-9501-EFF8FA9BBD60}>3<', "
        "'<{13728D24-4A70-4676-9501-EFF8FA9BBD60}>0<'), "
        "'', 0 from Audit where UserName = 'Administrator';\n"));
    // SQL replace leaves the text as it is when the pattern is not found, and the clerk would then
    // have the right. This stops the test before it goes on under a false premise.
    ASSERT_FALSE(window->GetAccountBook()->GetLoginUser()->HasRight(GUID_SmsAuthority, 0));
    TFrmSmsPage *page = openSmsPage();
    ASSERT_TRUE(page);
    // The settings stay closed for a user who may not set them.
    input::click(page->AcViewSmsOption());
    EXPECT_FALSE(page->IsOptionOpen());
    // A recipient and a text are supplied so that those checks pass. The channel settings are left
    // alone, and the expected balloon is about the right, not about a missing setting.
    choosing->word = QStringLiteral("客户甲");
    input::click(page->AcAddCust());
    type(page->EGSMTxt(), QStringLiteral("测试"));
    input::click(page->AcSendSMS());
    EXPECT_EQ(balloon()->Title(), QStringLiteral("权限不足"));
    EXPECT_EQ(balloon()->Prompt().join(QString()), QStringLiteral("没有发送短信权限"));
}

} // namespace
