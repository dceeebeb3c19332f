// A server book as an office sets it up and a new user opens it: the options dialog, the
// password asked at login, every failure with its reason, and two windows working in one book.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTcpServer>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>

#include "accountbook/ServerAccountBook.h"
#include "accountbook/PgConnection.h"
#include "accountbook/SchemaMend.h"
#include "accountbook/ServerLogin.h"
#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/MasterDataIntf.h"
#include "shell/FmOption.h"
#include "shell/FmServerPassword.h"
#include "shell/Option.h"
#include "support/BookFixture.h"
#include "support/windows/InputHelpers.h"
#include "support/windows/MainWindowFixture.h"
#include "support/PgTest.h"

using namespace zq;

namespace {

// What the office's administrator runs for the program's role (the README's statements).
QStringList roleGrants(const QString &database, const QString &role)
{
    return {
        QStringLiteral("REVOKE ALL ON DATABASE %1 FROM PUBLIC").arg(database),
        QStringLiteral("GRANT CONNECT ON DATABASE %1 TO %2").arg(database, role),
        QStringLiteral("GRANT USAGE ON SCHEMA public TO %1").arg(role),
        QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1").arg(role),
        QStringLiteral("GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA public TO %1").arg(role)};
}

class ServerBookLoginTest : public test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ZQ_REQUIRE_PG();
        ASSERT_TRUE(test::TestServerLogin(admin));
        server = admin.host + QLatin1Char(':') + admin.port;
        database = test::NewBookDatabase();
        ASSERT_FALSE(database.isEmpty());
        const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(10);
        clerk = QStringLiteral("zqclerk_") + suffix;
        bare = QStringLiteral("zqbare_") + suffix;
        password = QStringLiteral("Pw:") + suffix;
        adminExec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(clerk, password),
                  QStringLiteral("postgres"));
        adminExec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(bare, password),
                  QStringLiteral("postgres"));
        for (const QString &sql : roleGrants(database, clerk))
            adminExec(sql, database);
        // A role that may connect and nothing more.
        adminExec(QStringLiteral("GRANT CONNECT ON DATABASE %1 TO %2").arg(database, bare), database);
        oldPassFile = qgetenv("PGPASSFILE");
        qputenv("PGPASSFILE", dir.filePath(QStringLiteral("pgpass")).toUtf8());
        TFmServerPassword::Runner = [this](TFmServerPassword &dialog) {
            prompts << dialog.LbPrompt()->text();
            rememberShown << (!dialog.ERemember()->isHidden() && dialog.ERemember()->isChecked());
            if (!passwordShot.isEmpty()) {
                input::grabToPng(&dialog, passwordShot);
                passwordShot.clear();
            }
            if (typed.isEmpty())
                return int(QDialog::Rejected);
            dialog.EPassWrd()->setText(typed.size() > 1 ? typed.takeFirst() : typed.first());
            dialog.ERemember()->setChecked(remember);
            return int(QDialog::Accepted);
        };
    }

    void TearDown() override
    {
        TFmServerPassword::Runner = nullptr;
        TFmOption::Runner = nullptr;
        MainWindowFixture::TearDown();
        if (!database.isEmpty()) {
            test::DropBookDatabase(database);
            for (const QString &role : {clerk, bare})
                adminExec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(role), QStringLiteral("postgres"));
        }
        if (oldPassFile.isNull())
            qunsetenv("PGPASSFILE");
        else
            qputenv("PGPASSFILE", oldPassFile);
    }

    void adminExec(const QString &sql, const QString &db)
    {
        PgLogin login = admin;
        login.database = db;
        auto c = make<TPgConnection>();
        c->SetLogin(login);
        try {
            c->Execute(sql);
        } catch (const std::exception &e) {
            ADD_FAILURE() << sql.toStdString() << ": " << e.what();
        }
    }

    // The server page as a new user fills it in, through the menu command.
    void setUpInOptions(const QString &db, const QString &role,
                        const QString &sslMode = QStringLiteral("prefer"))
    {
        TFmOption::Runner = [&](TFmOption &dialog) {
            dialog.show();
            QApplication::processEvents();
            input::click(dialog.RbServerBook());
            dialog.ESrvIP()->setText(server);
            dialog.EDatabase()->setText(db);
            dialog.ERole()->setText(role);
            dialog.ESslMode()->setCurrentIndex(dialog.ESslMode()->findData(sslMode));
            input::click(dialog.BtOk());
            return dialog.result();
        };
        window->Action(QStringLiteral("acOption"))->trigger();
        TFmOption::Runner = nullptr;
    }

    QString lastMessage() const
    {
        for (auto it = answerer->Asked.crbegin(); it != answerer->Asked.crend(); ++it)
            if (it->Kind == QLatin1String("MessageBox"))
                return it->Text;
        return {};
    }

    PgLogin admin;
    QString server, database, clerk, bare, password;
    QByteArray oldPassFile;
    QStringList typed; // the passwords typed at the prompts, the last one repeated
    bool remember = false;
    QStringList prompts;
    QList<bool> rememberShown; // whether 记住密码 was shown ticked at each prompt
    QString passwordShot;
};

TEST_F(ServerBookLoginTest, NewUserOpensTheServerBookFromTheOptions)
{
    window->show();
    setUpInOptions(database, clerk);
    EXPECT_EQ(TOption(units->Program()->GetRegistryKey()).GetDefaultUNC(),
              QStringLiteral("SRV:%1|%2").arg(server, database));

    // A mistyped password is refused and asked again; the right one opens the book.
    typed = {QStringLiteral("wrong"), password};
    passwordShot = QStringLiteral("server-password.png");
    window->Action(QStringLiteral("acOpenAccountBook"))->trigger();
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_FALSE(prompts[0].contains(QStringLiteral("密码不正确")));
    EXPECT_TRUE(prompts[0].contains(clerk));
    EXPECT_TRUE(prompts[1].startsWith(QStringLiteral("角色或密码不正确")));
    Ref<ISqlAccountBookElement> book = window->GetAccountBook();
    ASSERT_TRUE(book) << lastMessage().toStdString();
    EXPECT_EQ(book->GetAccountBookAddress(), QStringLiteral("SRV:%1|%2").arg(server, database));
    input::grabToPng(window.get(), QStringLiteral("server-book.png"));

    // Kept for this run only: neither in the settings nor in a password file.
    EXPECT_FALSE(storedSettingsText().contains(password));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("pgpass"))));
    window->Logout();
    prompts.clear();
    window->Action(QStringLiteral("acOpenAccountBook"))->trigger();
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_TRUE(window->GetAccountBook());
}

TEST_F(ServerBookLoginTest, EveryFailureIsToldWithItsReason)
{
    window->show();
    // A port where nothing listens.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString deadServer = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    struct Case
    {
        const char *name;
        QString server, database, role, sslMode;
        QStringList typed;
        const char16_t *reason;
        int prompts;
    } cases[] = {
        // First: once a password of the role was refused, the next opening asks before it connects.
        {"SSL required", server, database, clerk, "require", {password}, u"不支持 SSL", 0},
        {"role without rights", server, database, bare, "prefer", {password}, u"没有程序需要的权限", 1},
        {"wrong password three times", server, database, clerk, "prefer", {"nope"}, u"角色或密码不正确", 3},
        {"no such role", server, database, "zq_no_such_role", "prefer", {password}, u"角色或密码不正确", 3},
        {"password not given", server, database, clerk, "prefer", {}, u"没有输入角色", 1},
        {"no such database",
         server,
         "zq_no_such_book",
         clerk,
         "prefer",
         {password},
         u"上没有数据库 zq_no_such_book",
         1},
        {"not a book", server, "postgres", clerk, "prefer", {password}, u"不是本程序的帐套", 1},
        {"nothing listens", deadServer, database, clerk, "prefer", {password}, u"拒绝连接", 0},
    };
    TOption options(units->Program()->GetRegistryKey());
    for (const Case &c : cases) {
        options.SetDefaultUNC(QStringLiteral("SRV:%1|%2").arg(c.server, c.database));
        options.SetSqlUser(c.role);
        options.SetSslMode(c.sslMode);
        typed = c.typed;
        prompts.clear();
        answerer->Asked.clear();
        window->RunLoginDialog = [](TFmLogin &) { return int(QDialog::Rejected); };
        window->Action(QStringLiteral("acOpenAccountBook"))->trigger();
        EXPECT_FALSE(window->GetAccountBook()) << c.name;
        EXPECT_EQ(prompts.size(), c.prompts) << c.name;
        const QString message = lastMessage();
        EXPECT_TRUE(message.startsWith(QStringLiteral("无法连接到该帐套 SRV:")))
            << c.name << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf16(c.reason)))
            << c.name << ": " << message.toStdString();
        EXPECT_FALSE(message.contains(password)) << c.name;
    }
}

// The program's role of an office owns nothing: opening the book as it tries nothing that only the
// owner may do (each refused try would be an error in the server's log), and a book that needs an
// upgrade says so and who can apply it; opened by a role that may, the upgrade is applied.
TEST_F(ServerBookLoginTest, TheOfficeRoleTriesNothingOnlyTheOwnerMayAndIsToldOfAnUpgrade)
{
    QFile log(QFileInfo(qEnvironmentVariable("ZQ_PG_INFO")).dir().filePath(QStringLiteral("server.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    const auto ownerErrorsSince = [&log](qint64 from) {
        log.seek(from);
        return QString::fromUtf8(log.readAll()).count(QStringLiteral("must be owner of"));
    };
    const QString revisionRow = QStringLiteral("IID='%1'").arg(GUID_DbOptionViewsRevision.toString());
    const auto revision = [&] {
        PgLogin login = admin;
        login.database = database;
        auto c = make<TPgConnection>();
        c->SetLogin(login);
        return c->Query(QStringLiteral("select TxtValue from DbOption where ") + revisionRow)
            ->Value(0)
            .toString();
    };
    setUpInOptions(database, clerk);
    typed = {password};
    const struct Case
    {
        const char *name;
        QString revisionBefore;
        bool toldOfUpgrade;
    } cases[] = {{"a book of this revision", QString::number(kBookViewsRevision), false},
                 {"a book of the previous revision", QString::number(kBookViewsRevision - 1), true}};
    for (const Case &c : cases) {
        adminExec(
            QStringLiteral("update DbOption set TxtValue='%1' where %2").arg(c.revisionBefore, revisionRow),
            database);
        const qint64 from = log.size();
        answerer->Asked.clear();
        window->Action(QStringLiteral("acOpenAccountBook"))->trigger();
        ASSERT_TRUE(window->GetAccountBook()) << c.name << ": " << lastMessage().toStdString();
        EXPECT_EQ(lastMessage().contains(QStringLiteral("需要升级")), c.toldOfUpgrade)
            << c.name << ": " << lastMessage().toStdString();
        EXPECT_EQ(revision(), c.revisionBefore) << c.name;
        window->Logout();
        EXPECT_EQ(ownerErrorsSince(from), 0) << c.name;
    }
    EXPECT_TRUE(lastMessage().contains(clerk));

    // The owner (here the server's administrator) opens it once: the upgrade is applied.
    setUpInOptions(database, admin.user);
    typed = {admin.password};
    answerer->Asked.clear();
    window->Action(QStringLiteral("acOpenAccountBook"))->trigger();
    ASSERT_TRUE(window->GetAccountBook()) << lastMessage().toStdString();
    EXPECT_FALSE(lastMessage().contains(QStringLiteral("需要升级")));
    EXPECT_EQ(revision(), QString::number(kBookViewsRevision));
}

TEST_F(ServerBookLoginTest, APasswordKeptByChoiceGoesToTheUsersPasswordFileOnly)
{
    setUpInOptions(database, clerk);
    typed = {password};
    remember = true;
    window->Action(QStringLiteral("acOpenAccountBook"))->trigger();
    ASSERT_TRUE(window->GetAccountBook()) << lastMessage().toStdString();
    QFile file(dir.filePath(QStringLiteral("pgpass")));
    ASSERT_TRUE(file.exists());
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                    QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_FALSE(storedSettingsText().contains(password));

    // libpq finds it there: a session with no password given connects.
    PgLogin login = admin;
    login.database = database;
    login.user = clerk;
    login.password.clear();
    auto c = make<TPgConnection>();
    c->SetLogin(login);
    EXPECT_NO_THROW(c->Open());
    c->Close();
    QString error;
    EXPECT_TRUE(ForgetPasswordInFile(login, error)) << error.toStdString();
    c->SetLogin(login);
    EXPECT_THROW(c->Open(), std::exception);
}

// The office changes the role's password (ALTER ROLE) while a desk that remembers it works: the
// desk's reconnect is refused once and asks once, with 记住密码 ticked since the password file holds
// the refused one. Declined, the dead book offers 连接帐套, 断开帐套连接 goes without a word or a
// try, and 连接帐套 asks before it sends anything; the new password typed with 记住密码 replaces
// the remembered one. One failed login in the server's log for the whole change.
TEST_F(ServerBookLoginTest, AChangedPasswordIsAskedOnceAndTheRefusedOneIsNeverSentAgain)
{
    QFile log(QFileInfo(qEnvironmentVariable("ZQ_PG_INFO")).dir().filePath(QStringLiteral("server.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    const QString failure = QStringLiteral("password authentication failed for user \"%1\"").arg(clerk);
    const auto failedLogins = [&](qint64 from) {
        log.seek(from);
        return QString::fromUtf8(log.readAll()).count(failure);
    };
    window->show();
    setUpInOptions(database, clerk);
    typed = {password};
    remember = true;
    window->Action(QStringLiteral("acOpenAccountBook"))->trigger();
    Ref<ISqlAccountBookElement> book = window->GetAccountBook();
    ASSERT_TRUE(book) << lastMessage().toStdString();
    const qint64 from = log.size();
    const QString changed = password + QStringLiteral("-new");
    adminExec(QStringLiteral("ALTER ROLE %1 PASSWORD '%2'").arg(clerk, changed), QStringLiteral("postgres"));
    adminExec(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where usename = '%1'")
                  .arg(clerk),
              QStringLiteral("postgres"));

    // The keep-alive finds the session gone and is refused: one prompt, declined here.
    passwordShot = QStringLiteral("server-password-changed.png");
    typed.clear();
    prompts.clear();
    rememberShown.clear();
    for (QElapsedTimer t; !t.isValid() || (prompts.isEmpty() && t.elapsed() < 10000);) {
        if (!t.isValid())
            t.start();
        book->UpdateOnlineStatus();
        QApplication::processEvents();
        QThread::msleep(50);
    }
    for (int i = 0; i < 5; ++i)
        book->UpdateOnlineStatus();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("角色或密码不正确")));
    EXPECT_EQ(rememberShown, QList<bool>{true});
    window->UpdateActions();
    EXPECT_TRUE(window->Action(QStringLiteral("acOpenAccountBook"))->isEnabled());
    EXPECT_EQ(window->StatusPanelText(1), QStringLiteral("失去服务器连接"));

    // Disconnecting the dead book tries nothing and says nothing.
    answerer->Asked.clear();
    window->Action(QStringLiteral("acDisConnectCurrentAccountBook"))->trigger();
    EXPECT_FALSE(window->GetAccountBook());
    EXPECT_TRUE(answerer->Asked.isEmpty()) << lastMessage().toStdString();

    // 连接帐套 asks first; the new password remembered replaces the old one in the password file.
    typed = {changed};
    remember = true;
    prompts.clear();
    rememberShown.clear();
    window->Action(QStringLiteral("acOpenAccountBook"))->trigger();
    ASSERT_TRUE(window->GetAccountBook()) << lastMessage().toStdString();
    EXPECT_EQ(prompts.size(), 1);
    EXPECT_EQ(rememberShown, QList<bool>{true});
    window->Logout();
    QFile file(dir.filePath(QStringLiteral("pgpass")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count('\n'), 1);
    PgLogin login = admin;
    login.database = database;
    login.user = clerk;
    login.password.clear();
    auto c = make<TPgConnection>();
    c->SetLogin(login);
    EXPECT_NO_THROW(c->Open()) << "the password file holds the new password";
    c->Close();
    // The server writes its log as it goes: a moment for the last lines.
    QThread::msleep(300);
    EXPECT_EQ(failedLogins(from), 1);
}

TEST_F(ServerBookLoginTest, TwoUsersWorkInOneBookFromTwoWindows)
{
    adminExec(QStringLiteral(
                  "insert into Audit (IID, UserName, NikeName, PassWrd, MD5PassWrd, AuthorityXML, Comments, "
                  "Status) "
                  "select '{5D6C2E0A-8B1F-4C3D-9E2A-7F1B0C4D5E62}', '店员', '店员', PassWrd, MD5PassWrd, "
                  "AuthorityXML, '', 0 from Audit where UserName = 'Administrator'"),
              database);
    window->show();
    setUpInOptions(database, clerk);
    typed = {password};
    window->Action(QStringLiteral("acOpenAccountBook"))->trigger();
    Ref<ISqlAccountBookElement> first = window->GetAccountBook();
    ASSERT_TRUE(first) << lastMessage().toStdString();

    auto second = std::make_unique<TFmMain>();
    second->resize(1000, 680);
    second->RunLoginDialog = [](TFmLogin &dialog) {
        dialog.EUserName()->setEditText(QStringLiteral("店员"));
        dialog.EPassWrd()->setText({});
        return int(QDialog::Accepted);
    };
    second->show();
    second->Action(QStringLiteral("acOpenAccountBook"))->trigger();
    Ref<ISqlAccountBookElement> other = second->GetAccountBook();
    ASSERT_TRUE(other) << lastMessage().toStdString();
    EXPECT_NE(first.get(), other.get());
    EXPECT_EQ(first->GetLoginUser()->GetWideUserName(), QStringLiteral("Administrator"));
    EXPECT_EQ(other->GetLoginUser()->GetWideUserName(), QStringLiteral("店员"));

    // Each writes; each sees what the other wrote.
    auto addCustomer = [](ISqlAccountBookElement *book, const char *id, const QString &name) {
        return book->GetSqlDataConn()->ExecuteBatch(
            QStringLiteral(
                "insert into ECustomer (IID, PathIID, SerialCode, CustomerName, Phone) values ('%1', "
                "'{081F642D-04CA-4E88-B823-EB12575174E5}', 'S', '%2', '1')")
                .arg(QLatin1String(id), name));
    };
    ASSERT_EQ(
        addCustomer(first.get(), "{7A000000-0000-4000-8000-000000000001}", QStringLiteral("甲窗口客户")),
        S_OK);
    ASSERT_EQ(
        addCustomer(other.get(), "{7A000000-0000-4000-8000-000000000002}", QStringLiteral("乙窗口客户")),
        S_OK);
    for (ISqlAccountBookElement *book : {first.get(), other.get()}) {
        Ref<IFilterAble> customers = query<IFilterAble>(book->ResolvePath(GUID_ModuleCustomer.toString()));
        ASSERT_TRUE(customers);
        Ref<IInterfaceList> hits;
        customers->Filter(QStringLiteral("窗口客户"), nullptr, hits);
        ASSERT_TRUE(hits);
        EXPECT_EQ(hits->GetCount(), 2);
    }
    // Two sessions of the program at once, each with its login row.
    QVariant sessions;
    first->GetSqlDataConn()->QueryValue(QStringLiteral("select count(*) from pg_stat_activity where datname "
                                                       "= current_database() and usename = current_user"),
                                        sessions);
    EXPECT_GE(sessions.toInt(), 2);
    QVariant logins;
    other->GetSqlDataConn()->QueryValue(QStringLiteral("select count(distinct UserName) from LLoginLog"),
                                        logins);
    EXPECT_EQ(logins.toInt(), 2);
    input::grabToPng(second.get(), QStringLiteral("server-book-second-window.png"));
    second.reset();
}

} // namespace
