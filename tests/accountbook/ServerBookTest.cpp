// The server book's own behaviour: its dialect and address, the asynchronous connect with
// progress, cancel and time-out, bad logins, the keep-alive that reconnects a lost session, and
// building a book database.
#include "support/BookFixture.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <functional>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include <poll.h>
#include <csignal>

#include "accountbook/PgConnection.h"
#include "accountbook/ServerLogin.h"
#include "framework/comm/Conversation.h"
#include "framework/comm/ListReading.h"
#include "support/PgTest.h"
#include "support/PrivatePgServer.h"

namespace zq::test {
namespace {

TEST(ServerDialect, LiteralsAreTheServerForms)
{
    auto book = make<TestBook<TServerAccountBookElement>>();
    ISqlDataConn &conn = *book->GetSqlDataConn();
    const Guid id = *Guid::fromString(QStringLiteral("{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}"));
    EXPECT_EQ(book->GetSqlEngine(), TSqlEngine::Server);
    EXPECT_EQ(conn.GetDialect().GuidToSQL(id), QStringLiteral("'{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}'"));
    EXPECT_EQ(conn.GetDialect().DateTimeToSQL(*TDateTime::encode(2024, 3, 5, 14, 7, 9, 45)),
              QStringLiteral("TIMESTAMP '2024-03-05 14:07:09.045'"));
    EXPECT_EQ(conn.GetDialect().BoolToSQL(true), QStringLiteral("1"));
    EXPECT_EQ(conn.GetDialect().BoolToSQL(false), QStringLiteral("0"));
    EXPECT_EQ(conn.IifEqualSQL("a", "b", "c", "d"), QStringLiteral("CASE a  WHEN b THEN c ELSE d  END"));
    // Statements that lack the terminator get one, so the server never joins two of them.
    EXPECT_EQ(conn.JoinStatements({"s1", "", "s2;"}), QStringLiteral("s1;\r\ns2;\r\n"));
    EXPECT_EQ(book->SelectSQL("file", "server"), QStringLiteral("server"));
    EXPECT_FALSE(book->IsReadOnly());
}

TEST(ServerDialect, AddressAndLoginParameters)
{
    struct Case
    {
        const char *address;
        bool ok;
        const char *server, *database;
    } cases[] = {
        {"SRV:db1.local|Parts", true, "db1.local", "Parts"},
        {"srv:10.0.0.5:5433", true, "10.0.0.5:5433", "za10Data"},
        {"SRV:host|", true, "host", "za10Data"},
        {"JET4:/home/a/book.zdb", false, "", ""},
    };
    for (const Case &c : cases) {
        QString server, database;
        EXPECT_EQ(TServerAccountBookElement::ParseAddress(c.address, server, database), c.ok) << c.address;
        if (c.ok) {
            EXPECT_EQ(server, QString::fromUtf8(c.server)) << c.address;
            EXPECT_EQ(database, QString::fromUtf8(c.database)) << c.address;
        }
    }

    auto book = make<TestBook<TServerAccountBookElement>>();
    book->Server = "db1.local:5433";
    book->Database = "Parts";
    book->UserID = "clerk";
    book->Password = "pw; host=evil";
    PgLogin login = book->LoginParameters();
    EXPECT_EQ(login.host, "db1.local");
    EXPECT_EQ(login.port, "5433");
    EXPECT_EQ(login.user, "clerk");
    EXPECT_EQ(login.password, "pw; host=evil"); // a value, never parsed as parameters
    EXPECT_EQ(book->GetAccountBookAddress(), "SRV:db1.local:5433|Parts");

    // The operating-system identity sends neither role nor password.
    book->LoginKind = 1;
    login = book->LoginParameters();
    EXPECT_TRUE(login.osLogin);
    EXPECT_TRUE(login.user.isEmpty());
    EXPECT_TRUE(login.password.isEmpty());

    book->Server = "[::1]:6000";
    EXPECT_EQ(book->LoginParameters().host, "::1");
    EXPECT_EQ(book->LoginParameters().port, "6000");
    book->Server = "/var/run/postgresql";
    EXPECT_EQ(book->LoginParameters().host, "/var/run/postgresql");
    EXPECT_TRUE(book->LoginParameters().port.isEmpty());
}

// A server's access rules name their databases (as an office's do): a mistyped database name meets
// no rule, and the server's text says nothing of the name, so the reason hints at it.
TEST(ServerFailureReasons, NoAccessRuleHintsThatTheDatabaseNameMayBeMistyped)
{
    PgLogin login;
    login.host = QStringLiteral("db.office.lan");
    login.database = QStringLiteral("zqbok");
    login.user = QStringLiteral("zq_app");
    const QString reason = ServerConnectFailureReason(
        QStringLiteral(
            "connection to server at \"db.office.lan\" (192.168.1.5), port 5432 failed: FATAL:  no "
            "pg_hba.conf entry for host \"192.168.1.20\", user \"zq_app\", database \"zqbok\", "
            "SSL encryption"),
        login);
    EXPECT_TRUE(reason.startsWith(QStringLiteral("服务器不允许本机以角色 zq_app 连接数据库 zqbok")))
        << reason.toStdString();
    EXPECT_TRUE(reason.contains(QStringLiteral("请先检查选项中的数据库名称 zqbok 是否拼写正确")))
        << reason.toStdString();
    // The server's own words went to the log.
    EXPECT_FALSE(reason.contains(QStringLiteral("FATAL"))) << reason.toStdString();
}

class FakeProgress : public TInterfacedObject, public IProgressTaskCallback
{
    ZQ_INTERFACES(TInterfacedObject, IProgressTaskCallback)
public:
    HResult BeginTask(const QString &caption) override
    {
        captions.append(caption);
        return S_OK;
    }
    HResult SetProgress(int64_t, int64_t, const QString &) override { return S_OK; }
    HResult SetCount(int64_t, const QString &) override { return S_OK; }
    HResult Step(const QString &text) override
    {
        steps.append(text);
        return S_OK;
    }
    bool IsCancelled() override { return cancelAfter >= 0 && steps.size() > cancelAfter; }
    bool IsAvailable() override { return true; }
    HResult EndTask() override
    {
        ++ended;
        return S_OK;
    }
    QStringList captions, steps;
    int cancelAfter = -1;
    int ended = 0;
};

class ServerHost : public FakeHost
{
public:
    Ref<IProgressTaskCallback> NewProgressCallback() override
    {
        made.append(make<FakeProgress>());
        return made.last();
    }
    // Progress windows of a reconnect ("账套 ..."); a slow statement on a loaded machine opens a
    // "正在等待" one, which does not count.
    int Reconnects() const
    {
        int n = 0;
        for (const auto &p : made)
            n += p->captions.value(0).startsWith(QStringLiteral("账套")) ? 1 : 0;
        return n;
    }
    void ShowPopupNotice(const QString &title, const QString &text, const QString &url) override
    {
        notices.append(title + "|" + text + "|" + url);
    }
    // As the window layer runs the book's own work: a question waits for the round's end and the
    // work runs again with the answer.
    void RunBookWork(const std::function<void()> &work) override
    {
        Converse(
            [this](TUserMessage &question) {
                if (question.Kind != TUserQuestionKind::ServerPassword)
                    return int(IDCANCEL);
                ++asked;
                QVariantMap value = question.Value.toMap();
                roles << value.value(TServerPasswordQuestion::Role).toString();
                if (!typed)
                    return int(IDCANCEL);
                value.insert(TServerPasswordQuestion::Password, *typed);
                question.Value = value;
                return int(IDOK);
            },
            work);
    }
    QList<Ref<FakeProgress>> made;
    QStringList notices;
    int asked = 0;
    QStringList roles;            // named by each password question
    std::optional<QString> typed; // the answer at the password prompt; none declines it
};

// A socket bound to a free loopback port (port: the one the system chose), or the address of
// a loopback port to connect to.
sockaddr_in loopback(int port = 0)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    return a;
}
int boundLoopbackSocket(int &port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback();
    ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &n);
    port = ntohs(a.sin_port);
    return fd;
}

// A loopback port that accepts connections and never answers, or that refuses them.
class SilentPort
{
public:
    explicit SilentPort(bool listening)
    {
        fd_ = boundLoopbackSocket(port);
        if (listening) {
            ::listen(fd_, 8);
        } else {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~SilentPort()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int port = 0;

private:
    int fd_ = -1;
};

// A loopback proxy to the test server that forwards until it is told to stall; from then on it
// keeps every connection open and lets new ones be made, but passes nothing on: packets are
// swallowed, not refused, as on a route that went dead.
class StallingProxy
{
public:
    explicit StallingProxy(int targetPort) : target_(targetPort)
    {
        listen_ = boundLoopbackSocket(port);
        ::listen(listen_, 16);
        thread_ = std::thread([this] { run(); });
    }
    ~StallingProxy()
    {
        stop_ = true;
        thread_.join();
        for (const auto &[a, b] : pairs_) {
            ::close(a);
            ::close(b);
        }
        ::close(listen_);
    }
    void Stall() { stalled_ = true; }
    int port = 0;

private:
    void run()
    {
        while (!stop_) {
            std::vector<pollfd> fds{{listen_, POLLIN, 0}};
            if (!stalled_)
                for (const auto &[a, b] : pairs_) {
                    fds.push_back({a, POLLIN, 0});
                    fds.push_back({b, POLLIN, 0});
                }
            if (::poll(fds.data(), fds.size(), 20) <= 0 || stalled_)
                continue;
            if (fds[0].revents & POLLIN) {
                const int client = ::accept(listen_, nullptr, nullptr);
                const int server = ::socket(AF_INET, SOCK_STREAM, 0);
                const sockaddr_in a = loopback(target_);
                ::connect(server, reinterpret_cast<const sockaddr *>(&a), sizeof a);
                pairs_.push_back({client, server});
            }
            for (size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP)))
                    continue;
                const auto &pair = pairs_[(i - 1) / 2];
                const int from = fds[i].fd, to = from == pair.first ? pair.second : pair.first;
                char buffer[16384];
                const ssize_t got = ::read(from, buffer, sizeof buffer);
                if (got > 0)
                    ::send(to, buffer, size_t(got), MSG_NOSIGNAL);
                else
                    ::shutdown(to, SHUT_WR);
            }
        }
    }
    int target_;
    int listen_ = -1;
    std::vector<std::pair<int, int>> pairs_;
    std::thread thread_;
    std::atomic<bool> stop_{false}, stalled_{false};
};

class ServerBookTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetAccountBookHost(&host);
        ZQ_REQUIRE_PG();
        database = NewBookDatabase();
        ASSERT_FALSE(database.isEmpty());
        book = NewServerBook(database);
    }
    void TearDown() override
    {
        if (book)
            book->Close();
        DropBookDatabase(database);
        SetAccountBookHost(nullptr);
    }
    TPgConnection *session() { return static_cast<TPgConnection *>(book->SqlConnection()); }
    // The sessions of the book's database that hold a transaction open.
    int readingSessions()
    {
        return session()
            ->Query(QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() "
                                   "and state like 'idle in transaction%'"))
            ->Value(0)
            .toInt();
    }
    // Ends the book's server process from another session, as a server restart would.
    void killSession()
    {
        const int pid = session()->BackendPid();
        ASSERT_NE(pid, 0);
        killBackends({pid});
    }
    // Ends the server processes from another session and waits until they are gone; answers how
    // many of them are left when given no process to end.
    int killBackends(const QList<int> &pids, bool end = true)
    {
        PgLogin admin;
        TestServerLogin(admin);
        auto c = make<TPgConnection>();
        c->SetLogin(admin);
        QStringList list;
        for (int pid : pids)
            list << QString::number(pid);
        if (end)
            c->Execute(
                QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where pid in (%1)")
                    .arg(list.join(QLatin1Char(','))));
        qint64 left = 0;
        for (int i = 0; i < 100; ++i) {
            left = c->Query(QStringLiteral("select count(*) from pg_stat_activity where pid in (%1)")
                                .arg(list.join(QLatin1Char(','))))
                       ->Value(0)
                       .toLongLong();
            if (left == 0)
                break;
            QThread::msleep(20);
        }
        return int(left);
    }
    // Runs the keep-alive a few times, as the idle scheduler would.
    void keepAliveSteps(int n)
    {
        for (int i = 0; i < n; ++i) {
            book->UpdateOnlineStatus();
            QThread::msleep(30);
        }
    }
    // Keep-alive steps until done() holds, for at most 10 s: the keep-alive's answer arrives
    // between steps, later on a loaded machine.
    void keepAliveUntil(const std::function<bool()> &done)
    {
        for (QElapsedTimer t; !t.isValid() || (!done() && t.elapsed() < 10000);) {
            if (!t.isValid())
                t.start();
            keepAliveSteps(1);
        }
    }

    ServerHost host;
    QString database;
    Ref<TestBook<TServerAccountBookElement>> book;
};

TEST_F(ServerBookTest, ConnectReportsProgressAndOpensTheSession)
{
    auto progress = make<FakeProgress>();
    EXPECT_TRUE(book->Connect(progress.get()));
    EXPECT_TRUE(session()->IsConnected());
    EXPECT_EQ(progress->captions, QStringList{"账套 " + book->Server});
    EXPECT_FALSE(progress->steps.isEmpty());
    EXPECT_EQ(progress->steps.value(0), QStringLiteral("正在连接"));
    EXPECT_EQ(progress->ended, 1);
    EXPECT_TRUE(book->IsOwnDatabase());

    // The session reads and writes local date-times and standard strings.
    const TDateTime server = book->GetServerTime();
    EXPECT_LT(std::abs(server - TDateTime::now()) * 86400.0, 5.0);
    QVariant v;
    EXPECT_EQ(book->QueryValue(QStringLiteral("select current_setting('standard_conforming_strings')"), v),
              S_OK);
    EXPECT_EQ(v.toString(), "on");
    EXPECT_EQ(book->QueryValue(QStringLiteral("select 'a\\b'"), v), S_OK);
    EXPECT_EQ(v.toString(), QStringLiteral("a\\b"));
    // No plan is compiled to machine code, in the book's session or in the one that reads lists.
    const QString jit = QStringLiteral("select current_setting('jit')");
    EXPECT_EQ(book->QueryValue(jit, v), S_OK);
    EXPECT_EQ(v.toString(), "off");
    EXPECT_EQ(session()->QueryAsRead(jit)->Value(0).toString(), "off");

    book->DisplayName = QStringLiteral("总部账套");
    auto again = make<FakeProgress>();
    EXPECT_TRUE(book->Connect(again.get()));
    EXPECT_EQ(again->captions, QStringList{QStringLiteral("账套 总部账套")});
}

TEST_F(ServerBookTest, ColumnValuesKeepTheirTypesInEveryTextForm)
{
    ASSERT_TRUE(book->Connect(nullptr));
    const QDateTime day(QDate(2024, 5, 6), QTime(0, 0));
    struct Case
    {
        const char *sql;
        QVariant expected;
    } cases[] = {
        {"select 42::int4", QVariant(qlonglong(42))},
        {"select -9000000000::int8", QVariant(qlonglong(-9000000000))},
        {"select 12.5000::numeric(19,4)", QVariant(12.5)},
        {"select -0.3333::numeric(19,4)", QVariant(-0.3333)},
        {"select 1e20::float8", QVariant(1e20)},
        {"select true", QVariant(true)},
        {"select false", QVariant(false)},
        {"select '2024-05-06'::date", QVariant(day)},
        {"select '2024-05-06 07:08:09'::timestamp", QVariant(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)))},
        {"select '2024-05-06 07:08:09.5'::timestamp",
         QVariant(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 500)))},
        {"select '2024-05-06 07:08:09.123456'::timestamp",
         QVariant(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 123)))},
        {"select 'infinity'::timestamp", QVariant(QStringLiteral("infinity"))},
        {"select '0044-03-15 BC'::date", QVariant(QStringLiteral("0044-03-15 BC"))},
        {"select '12345-01-01'::date", QVariant(QStringLiteral("12345-01-01"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        QVariant v;
        ASSERT_EQ(book->QueryValue(QString::fromLatin1(c.sql), v), S_OK);
        EXPECT_EQ(v.metaType(), c.expected.metaType());
        EXPECT_EQ(v, c.expected) << v.toString().toStdString();
    }
}

// The login dialog shows the caption of the book opened for use: its session stays open for the
// login, while a book whose caption is only shown keeps none open.
TEST_F(ServerBookTest, ShowingTheCaptionKeepsTheSessionOfABookOpenedForUse)
{
    ASSERT_TRUE(book->Connect(nullptr));
    ASSERT_TRUE(session()->IsConnected());
    const int pid = session()->BackendPid();
    book->GetCaption();
    EXPECT_TRUE(session()->IsConnected());
    EXPECT_EQ(session()->BackendPid(), pid);

    auto listed = NewServerBook(database);
    listed->GetCaption();
    EXPECT_FALSE(listed->SqlConnection()->IsConnected());
    listed->Close();
}

TEST_F(ServerBookTest, ConnectIsCancelledOrTimesOut)
{
    // Cancel at the first poll.
    auto progress = make<FakeProgress>();
    progress->cancelAfter = 0;
    EXPECT_FALSE(book->Connect(progress.get()));
    EXPECT_FALSE(session()->IsConnected());
    EXPECT_FALSE(session()->IsConnecting());
    EXPECT_EQ(progress->ended, 1);

    // A server that accepts and never answers: the book gives up after its time-out.
    SilentPort silent(true);
    auto stuck = NewServerBook(database);
    stuck->Server = QStringLiteral("127.0.0.1:%1").arg(silent.port);
    stuck->ConnectTimeoutMs = 300;
    QElapsedTimer clock;
    clock.start();
    auto waiting = make<FakeProgress>();
    EXPECT_FALSE(stuck->Connect(waiting.get()));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_GT(waiting->steps.size(), 1);
    EXPECT_EQ(waiting->ended, 1);
    stuck->Close();
}

TEST_F(ServerBookTest, BadLoginOrRefusingServerFailsAtTheFirstQuery)
{
    // Wrong password: the connect itself ends, the book is not taken.
    book->Password = QStringLiteral("wrong");
    EXPECT_TRUE(book->Connect(nullptr));
    EXPECT_FALSE(session()->IsConnected());
    EXPECT_TRUE(session()->HasErrors());
    EXPECT_FALSE(book->IsOwnDatabase());
    int rows = 0;
    EXPECT_EQ(book->ExecuteSQL(QStringLiteral("delete from DbValue"), rows), E_FAIL);
    // The server clock falls back to the local one.
    EXPECT_LT(std::abs(book->GetServerTime() - TDateTime::now()) * 86400.0, 5.0);

    SilentPort closed(false);
    auto refused = NewServerBook(database);
    refused->Server = QStringLiteral("127.0.0.1:%1").arg(closed.port);
    EXPECT_TRUE(refused->Connect(nullptr));
    EXPECT_FALSE(refused->IsOwnDatabase());
    EXPECT_EQ(refused->GetVersion(), QStringLiteral("未知"));
    refused->Close();
}

TEST_F(ServerBookTest, LostSessionIsReconnectedOnlyWhileSomeoneIsLoggedIn)
{
    ASSERT_TRUE(book->Connect(nullptr));
    ASSERT_TRUE(book->IsOwnDatabase());

    // Nobody logged in: the keep-alive leaves even a broken session alone.
    killSession();
    keepAliveSteps(3);
    EXPECT_EQ(host.Reconnects(), 0);
    EXPECT_TRUE(host.notices.isEmpty());

    auto user = make<FakeUser>();
    book->Login(Ref<IAccountElement>(user.get()), nullptr);
    ASSERT_TRUE(session()->IsConnected());
    const int before = session()->BackendPid();
    keepAliveSteps(2); // healthy: only the keep-alive statement goes out
    EXPECT_EQ(session()->BackendPid(), before);
    EXPECT_EQ(host.Reconnects(), 0);

    killSession();
    keepAliveUntil([&] { return host.Reconnects() >= 1 && session()->IsConnected(); });
    EXPECT_GE(host.Reconnects(), 1);
    EXPECT_TRUE(session()->IsConnected());
    EXPECT_NE(session()->BackendPid(), before);
    EXPECT_TRUE(host.notices.isEmpty());
    QVariant v;
    EXPECT_EQ(book->QueryValue(QStringLiteral("select count(*) from LLoginLog"), v), S_OK);
    EXPECT_EQ(v.toInt(), 1);

    // A password the server refuses at the reconnect (changed while the book was open) is asked
    // for once; declined, it is told and never tried again as it stands.
    killSession();
    const QString password = std::exchange(book->Password, QStringLiteral("wrong"));
    keepAliveUntil([&] { return !host.notices.isEmpty(); });
    ASSERT_FALSE(host.notices.isEmpty());
    EXPECT_TRUE(host.notices.first().startsWith(QStringLiteral("角色或密码不正确|")))
        << host.notices.first().toStdString();
    EXPECT_EQ(host.asked, 1);
    EXPECT_EQ(host.roles, QStringList{book->UserID});
    EXPECT_EQ(host.notices.size(), 1) << "told once, after the answer";
    const int tries = host.Reconnects();
    keepAliveSteps(5);
    EXPECT_EQ(host.Reconnects(), tries);
    EXPECT_EQ(host.asked, 1);
    EXPECT_FALSE(session()->IsConnected());
    // Another password (typed elsewhere) is tried at the next step.
    book->Password = password;
    keepAliveUntil([&] { return session()->IsConnected(); });
    EXPECT_TRUE(session()->IsConnected());

    // The new password typed at the prompt brings the session back.
    killSession();
    book->Password = QStringLiteral("old");
    host.typed = password;
    keepAliveUntil([&] { return host.asked == 2 && session()->IsConnected(); });
    EXPECT_TRUE(session()->IsConnected());
    EXPECT_EQ(host.asked, 2);
    EXPECT_EQ(book->Password, password);
    book->Logout();
}

TEST_F(ServerBookTest, FailingBatchLeavesNothingAndTheSessionUsable)
{
    const QString insert =
        QStringLiteral("insert into DbValue(IID,FdName,StrValue) values (%1,'a',%2);")
            .arg(book->GetDialect().GuidToSQL(Guid::create()), TSqlDialect::QuoteStr("x;\r\ny'"));
    EXPECT_EQ(book->ExecuteBatch(book->JoinStatements({insert, "update NoSuchTable set a=1", insert})),
              E_FAIL);
    EXPECT_FALSE(session()->InTransaction());
    QVariant v;
    EXPECT_EQ(book->QueryValue(QStringLiteral("select count(*) from DbValue"), v), S_OK);
    EXPECT_EQ(v.toInt(), 0);
    EXPECT_EQ(book->ExecuteBatch(book->JoinStatements({insert})), S_OK);
    EXPECT_EQ(book->QueryValue(QStringLiteral("select StrValue from DbValue"), v), S_OK);
    EXPECT_EQ(v.toString(), QStringLiteral("x;\r\ny'"));
}

// The current row of a recordset as text, each value with its type.
QString rowText(IRecordset *rs)
{
    QStringList row;
    for (int c = 0; c < rs->FieldCount(); ++c) {
        const QVariant v = rs->Value(c);
        row << QString::fromLatin1(v.typeName()) + QLatin1Char('=') + v.toString();
    }
    return row.join(QLatin1Char(' '));
}

// The rest of a recordset's rows as text.
QStringList rowsOf(IRecordset *rs)
{
    QStringList rows;
    for (; !rs->Eof(); rs->Next())
        rows << rowText(rs);
    return rows;
}

// A long list is read a thousand rows at a time through a cursor of a second session: the same
// rows and typed values as a whole read, while the book's own session stays free for other
// statements, whose changes the list (read from its own snapshot) does not take in half-way.
TEST_F(ServerBookTest, ListReadAsItGoesGivesTheRowsOfAWholeReadAndLeavesTheSessionFree)
{
    session()->Execute(QStringLiteral(
        "create table ChunkRows (N integer, T varchar(20), D timestamp(3), M numeric(19,4));"
        "insert into ChunkRows select n, '第' || n, timestamp '2024-01-01' + n * interval '1 hour', n / 8.0 "
        "from generate_series(1, 2500) n;"));
    const QString sql = QStringLiteral("select N, T, D, M from ChunkRows order by N;");
    const QStringList whole = rowsOf(session()->Query(sql).get());
    ASSERT_EQ(whole.size(), 2500);

    Ref<IRecordset> rs = session()->QueryAsRead(sql);
    QStringList read;
    for (int i = 0; i < 1500; ++i, rs->Next())
        read << rowText(rs.get());
    // Half-way: the session runs other statements; the list goes on from where it was.
    session()->Execute(QStringLiteral("insert into ChunkRows values (2501, 'x', null, 0);"));
    EXPECT_EQ(session()->Query(QStringLiteral("select count(*) from ChunkRows"))->Value(0).toInt(), 2501);
    read << rowsOf(rs.get());
    EXPECT_EQ(read, whole);
    EXPECT_EQ(rs->FieldName(1).toLower(), QStringLiteral("t"));
}

// The server fetches a list's rows only when a row past those fetched is asked for: a list that
// takes its first screen's rows has made the server produce those alone (the first screen waits
// for no more), and stepping past the last fetches a thousand more. The rows advance a sequence,
// which every session sees at once.
TEST_F(ServerBookTest, ListReadAsItGoesFetchesOnlyWhatIsAskedFor)
{
    session()->Execute(QStringLiteral("create sequence RowsMade;"));
    const auto made = [&] {
        return session()->Query(QStringLiteral("select last_value from RowsMade"))->Value(0).toInt();
    };
    Ref<IRecordset> rs = session()->QueryAsRead(
        QStringLiteral("select n, nextval('RowsMade') from generate_series(1, 2500) n order by n;"));
    for (int i = 0; i < ListFirstRows; ++i)
        rs->Next();
    EXPECT_EQ(made(), ListFirstRows);
    EXPECT_FALSE(rs->Eof());
    EXPECT_EQ(rs->Value(0).toInt(), ListFirstRows + 1);
    EXPECT_EQ(made(), ListFirstRows + 1000);
    EXPECT_EQ(rowsOf(rs.get()).size(), 2500 - ListFirstRows);
    EXPECT_EQ(made(), 2500);
}

// A list read to its end gives its reading session back; the list's recordset, let go only after
// the next list took that session, leaves the next one's cursor alone.
TEST_F(ServerBookTest, AListLetGoAfterTheNextTookItsReadingSessionLeavesThatOnesCursor)
{
    const QString sql =
        QStringLiteral("select pg_backend_pid(), n from generate_series(1, 2500) n order by n;");
    Ref<IRecordset> first = session()->QueryAsRead(sql);
    const int reader = first->Value(0).toInt();
    EXPECT_EQ(rowsOf(first.get()).size(), 2500);
    Ref<IRecordset> next = session()->QueryAsRead(sql);
    ASSERT_EQ(next->Value(0).toInt(), reader) << "the same reading session";
    first = nullptr;
    EXPECT_EQ(rowsOf(next.get()).size(), 2500);
}

// Inside a transaction the list must show the transaction's own changes: it is read whole by the
// session. So is a list asked for while another is still read as it goes. A statement that fails
// says so and leaves the reading usable.
TEST_F(ServerBookTest, ListReadAsItGoesFallsBackToAWholeReadWhereItMustAndSurvivesAFailure)
{
    session()->Execute(QStringLiteral("create table ChunkRows (N integer); insert into ChunkRows select "
                                      "generate_series(1, 1200);"));
    const QString count = QStringLiteral("select N from ChunkRows order by N");
    session()->BeginTrans();
    session()->Execute(QStringLiteral("insert into ChunkRows values (0);"));
    EXPECT_EQ(rowsOf(session()->QueryAsRead(count).get()).size(), 1201);
    session()->RollbackTrans();

    // The reading session holds its cursor in a transaction until the list is read or dropped.
    Ref<IRecordset> first = session()->QueryAsRead(count);
    first->Next();
    EXPECT_EQ(readingSessions(), 1);
    EXPECT_EQ(rowsOf(session()->QueryAsRead(count).get()).size(), 1200) << "read beside the first";
    EXPECT_EQ(rowsOf(first.get()).size(), 1199);
    first = nullptr;

    EXPECT_THROW(session()->QueryAsRead(QStringLiteral("select Nothing from ChunkRows")), SqlError);
    EXPECT_NE(LastDbError().text.indexOf(QStringLiteral("nothing")), -1) << LastDbError().text.toStdString();
    // A list dropped before its end closes its cursor: the next one reads from the start.
    Ref<IRecordset> dropped = session()->QueryAsRead(count);
    dropped->Next();
    EXPECT_EQ(readingSessions(), 1);
    dropped = nullptr;
    EXPECT_EQ(readingSessions(), 0);
    EXPECT_EQ(rowsOf(session()->QueryAsRead(count).get()).size(), 1200);
    EXPECT_EQ(readingSessions(), 0) << "read to its end, the cursor is closed";
}

// A list's first rows come in one exchange with the server (its transaction, its cursor and the first
// fetch). A failure at any step says what failed and leaves no transaction open and the reading
// usable; a second statement in the list's text is refused, not run.
TEST_F(ServerBookTest, ListFirstRowsComeInOneExchangeAndAFailureAnywhereLeavesTheReadingUsable)
{
    session()->Execute(QStringLiteral("create table ChunkRows (N integer); insert into ChunkRows select "
                                      "generate_series(1, 1200);"));
    const QString good = QStringLiteral("select N from ChunkRows order by N");
    struct Case
    {
        const char *sql;
        TDbErrorKind kind;
        const char *says;
    } cases[] = {
        {"select Nothing from ChunkRows", TDbErrorKind::MissingObject, "nothing"},
        {"select N from ChunkRows; delete from ChunkRows", TDbErrorKind::Other, "multiple commands"},
        // Planned at the cursor, failing at its first fetch.
        {"select 1 / (N - 50) from ChunkRows order by N", TDbErrorKind::Other, "division by zero"},
        // The reading session's server process ends at the first fetch, twice (it is opened anew once).
        {"select pg_terminate_backend(pg_backend_pid()) from ChunkRows", TDbErrorKind::ConnectionLost, ""},
        {"select N from ChunkRows where N = 1 / (N - N)", TDbErrorKind::Other, "division by zero"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        ClearLastDbError();
        EXPECT_THROW(session()->QueryAsRead(QString::fromUtf8(c.sql)), SqlError);
        EXPECT_EQ(LastDbError().kind, c.kind) << LastDbError().text.toStdString();
        EXPECT_NE(LastDbError().text.indexOf(QString::fromUtf8(c.says), 0, Qt::CaseInsensitive), -1)
            << LastDbError().text.toStdString();
        EXPECT_EQ(readingSessions(), 0);
        EXPECT_FALSE(session()->InTransaction());
        Ref<IRecordset> rs = session()->QueryAsRead(good);
        EXPECT_EQ(rs->Value(0).toInt(), 1);
        EXPECT_EQ(readingSessions(), 1) << "read through a cursor of a reading session";
        EXPECT_EQ(rowsOf(rs.get()).size(), 1200);
    }
    EXPECT_EQ(session()->Query(QStringLiteral("select count(*) from ChunkRows"))->Value(0).toInt(), 1200);
}

// The reading sessions are kept: lists read one after another use the same one, lists read at once
// one each up to the limit (the next is read whole by the book's session). One whose server process
// ended, as at a server restart, is opened anew by the next list, which still reads as it goes. They
// close with the book.
TEST_F(ServerBookTest, ReadingSessionsAreKeptReusedRecoveredAndClosedWithTheBook)
{
    // More rows than one fetch: the cursor stays open until the recordset goes.
    const QString sql = QStringLiteral("select pg_backend_pid() from generate_series(1, 1500)");
    const auto readerOf = [&](const Ref<IRecordset> &rs) { return rs->Value(0).toInt(); };
    session()->Execute(QStringLiteral("select 1"));
    const int own = session()->BackendPid();
    const int kept = readerOf(session()->QueryAsRead(sql));
    EXPECT_NE(kept, own);
    EXPECT_EQ(readerOf(session()->QueryAsRead(sql)), kept);

    std::vector<Ref<IRecordset>> atOnce;
    QList<int> readers;
    for (int i = 0; i <= TPgConnection::ReaderSessions; ++i) {
        atOnce.push_back(session()->QueryAsRead(sql));
        readers << readerOf(atOnce.back());
    }
    EXPECT_EQ(readers.last(), own) << "beyond the limit the list is read whole";
    readers.removeLast();
    EXPECT_EQ(QSet<int>(readers.begin(), readers.end()).size(), TPgConnection::ReaderSessions);
    EXPECT_FALSE(readers.contains(own));
    EXPECT_TRUE(readers.contains(kept));
    atOnce.clear();
    EXPECT_EQ(session()->OpenReaderSessions(), TPgConnection::ReaderSessions);
    EXPECT_TRUE(readers.contains(readerOf(session()->QueryAsRead(sql))));

    // The server ends every reading session: the next list gets a new one.
    ASSERT_EQ(killBackends(readers), 0);
    const int renewed = readerOf(session()->QueryAsRead(sql));
    EXPECT_NE(renewed, own);
    EXPECT_FALSE(readers.contains(renewed));
    EXPECT_EQ(rowsOf(session()->QueryAsRead(QStringLiteral("select generate_series(1, 2500)")).get()).size(),
              2500);

    book->Close();
    EXPECT_EQ(killBackends({renewed}, false), 0) << "closed with the book";
    EXPECT_EQ(session()->OpenReaderSessions(), 0);
}

TEST_F(ServerBookTest, BookDatabaseIsBuiltOnceUnderAQuotedName)
{
    PgLogin admin;
    ASSERT_TRUE(TestServerLogin(admin));
    QString error;
    EXPECT_FALSE(TServerAccountBookElement::CreateBookDatabase(admin, database, error, PostgresTemplate()));
    EXPECT_FALSE(error.isEmpty());

    const QString odd = QStringLiteral("zq\"odd; drop database %1").arg(database);
    ASSERT_TRUE(TServerAccountBookElement::CreateBookDatabase(admin, odd, error, PostgresTemplate()))
        << error.toStdString();
    auto other = NewServerBook(odd);
    EXPECT_TRUE(other->IsOwnDatabase());
    other->Close();
    EXPECT_TRUE(book->IsOwnDatabase()); // still there
    auto c = make<TPgConnection>();
    c->SetLogin(admin);
    c->Execute(QStringLiteral("DROP DATABASE \"zq\"\"odd; drop database %1\" WITH (FORCE)").arg(database));

    // A script that fails leaves no half-built database behind.
    const QString broken = QStringLiteral("zqbroken_") + database.mid(7);
    EXPECT_FALSE(TServerAccountBookElement::CreateBookDatabase(admin, broken, error,
                                                               "create table a(x int); nonsense;"));
    Ref<IRecordset> rs =
        c->Query(QStringLiteral("select count(*) from pg_database where datname='%1'").arg(broken));
    EXPECT_EQ(rs->Value(0).toLongLong(), 0);
}

TEST_F(ServerBookTest, AServerThatStopsAnsweringIsFoundAtTheLimitWithoutRunningAnythingMeanwhile)
{
    TPgConnection::SetUnansweredLimitMs(800);
    PgLogin admin;
    ASSERT_TRUE(TestServerLogin(admin));
    auto user = make<FakeUser>();
    auto through = [&](StallingProxy &proxy) {
        auto b = NewServerBook(database);
        b->Server = QStringLiteral("127.0.0.1:%1").arg(proxy.port);
        b->ConnectTimeoutMs = 3000; // room for a loaded machine; the routes stall only after the login
        EXPECT_TRUE(b->Connect(nullptr));
        EXPECT_TRUE(b->IsOwnDatabase());
        b->Login(Ref<IAccountElement>(user.get()), nullptr);
        return b;
    };
    QElapsedTimer clock;

    // Idle: the keep-alive goes unanswered, the session counts as lost (the status bar says so),
    // and the reconnect that the keep-alive tries fails with the notice.
    StallingProxy idleRoute(admin.port.toInt());
    auto idle = through(idleRoute);
    idleRoute.Stall();
    clock.start();
    auto *idleSession = static_cast<TPgConnection *>(idle->SqlConnection());
    while (host.notices.isEmpty() && clock.elapsed() < 20000) {
        idle->UpdateOnlineStatus();
        QThread::msleep(50);
    }
    EXPECT_EQ(host.notices.value(0), QStringLiteral("网络通讯异常|系统尝试重新连接服务器失败|"));
    EXPECT_TRUE(idleSession->HasErrors());

    // A statement: the silence is put to a second connection, which the dead route does not
    // answer either; the statement fails as a lost connection. The caller's thread runs nothing
    // meanwhile: its timer does not fire during the wait.
    StallingProxy busyRoute(admin.port.toInt());
    auto busy = through(busyRoute);
    busyRoute.Stall();
    QVariant v;
    QTimer timer;
    int ticks = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(1);
    clock.restart();
    EXPECT_EQ(busy->QueryValue(QStringLiteral("select 1"), v), E_FAIL);
    // Given up at the limit (800 ms here), the second connection's wait included.
    EXPECT_LT(clock.elapsed(), 1400);
    EXPECT_GE(clock.elapsed(), 700);
    EXPECT_EQ(ticks, 0);
    timer.stop();
    EXPECT_EQ(LastDbError().kind, TDbErrorKind::ConnectionLost);
    EXPECT_TRUE(LastDbErrorDetails().startsWith(QStringLiteral("与数据库服务器的连接已中断")));
    EXPECT_TRUE(static_cast<TPgConnection *>(busy->SqlConnection())->HasErrors());
    // What follows at once (a posting after its look-ups) is not held by a connect to the same
    // silent server: the command ends at the limit, not a connect time-out later.
    clock.restart();
    EXPECT_EQ(busy->ExecuteBatch(busy->JoinStatements({QStringLiteral("update DbValue set FdName='x'")})),
              E_FAIL);
    EXPECT_LT(clock.elapsed(), 500);
    EXPECT_EQ(LastDbError().kind, TDbErrorKind::ConnectionLost);

    // The dead routes are not waited for when the sessions end.
    for (auto *b : {idle.get(), busy.get()}) {
        b->Logout();
        b->Close();
    }
    TPgConnection::SetUnansweredLimitMs(TPgConnection::UnansweredMs);
}

// Only the session's own server process is stuck (stopped) while the server answers everyone
// else: a statement is given up at the same limit as when the whole server hangs, not when the
// server's own statement limit would have ended it. A statement that merely runs long, its process
// at work, is waited for.
TEST_F(ServerBookTest, AStuckProcessOfTheSessionIsGivenUpAtTheLimitOfAHangingServer)
{
    constexpr int limit = 1500;
    TPgConnection::SetUnansweredLimitMs(limit);
    // Short, so that a desk that waits for it fails here in seconds, yet far beyond the limit.
    TPgConnection::SetStatementLimitMs(20000);
    auto restore = qScopeGuard([] {
        TPgConnection::SetUnansweredLimitMs(TPgConnection::UnansweredMs);
        TPgConnection::SetStatementLimitMs(TPgConnection::StatementTimeoutMs);
    });
    QVariant v;
    ASSERT_EQ(book->QueryValue(QStringLiteral("select 1"), v), S_OK);
    const int pid = session()->BackendPid();
    ASSERT_NE(pid, 0);
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    QElapsedTimer clock;
    clock.start();
    const HResult hr = book->QueryValue(QStringLiteral("select 2"), v);
    const qint64 took = clock.elapsed();
    ::kill(pid, SIGCONT);
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_GE(took, limit - 100);
    EXPECT_LT(took, limit + 1500);
    EXPECT_EQ(LastDbError().kind, TDbErrorKind::ConnectionLost);
    EXPECT_TRUE(LastDbError().text.startsWith(QStringLiteral("数据库服务器上本连接的进程没有答复")))
        << LastDbError().text.toStdString();

    // Back on a new session: a statement twice the limit long is waited for.
    auto user = make<FakeUser>();
    book->Login(Ref<IAccountElement>(user.get()), nullptr);
    keepAliveUntil([&] { return session()->IsConnected() && !session()->HasErrors(); });
    ASSERT_NE(session()->BackendPid(), pid);
    EXPECT_EQ(book->QueryValue(QStringLiteral("select pg_sleep(3)"), v), S_OK)
        << LastDbErrorDetails().toStdString();
    book->Logout();
}

// A server machine that hangs (every process of the server stopped) while a desk is idle: the desk
// steps its keep-alive once a second, as the program's idle scheduler does while each step stays
// short. The server is given up once it has not answered for the limit, not a step or two after;
// the reconnect never holds a step, so the scheduler goes on stepping every second, and the session
// is back at the first step after the server answers again, thawed or started anew.
TEST(ServerGoneTest, AHangingServerIsGivenUpAtTheLimitAndTheSessionIsBackAsSoonAsItAnswers)
{
    PrivatePgServer server;
    ASSERT_TRUE(server.Ok()) << server.Error().toStdString();
    ServerHost host;
    SetAccountBookHost(&host);
    const QString database = server.NewBookDatabase();
    ASSERT_FALSE(database.isEmpty());
    auto book = make<TestBook<TServerAccountBookElement>>();
    const PgLogin login = server.Login(database);
    book->Server = server.Server();
    book->Database = database;
    book->UserID = login.user;
    book->Password = login.password;
    book->ConnectTimeoutMs = 2000;
    book->ApplicationName = QStringLiteral("za10");
    book->SetID(GUID_AccountBookElement);
    ASSERT_TRUE(book->Connect(nullptr));
    ASSERT_TRUE(book->IsOwnDatabase());
    auto user = make<FakeUser>();
    book->Login(Ref<IAccountElement>(user.get()), nullptr);
    auto *session = static_cast<TPgConnection *>(book->SqlConnection());
    constexpr int limit = 3000, cadence = 1000;
    TPgConnection::SetUnansweredLimitMs(limit);
    qint64 longestStep = 0;
    QElapsedTimer clock;
    clock.start();
    // Steps once a second until done() holds, for at most a while; answers when it held.
    const auto stepUntil = [&](const std::function<bool()> &done, qint64 within) {
        const qint64 from = clock.elapsed();
        for (qint64 next = from; clock.elapsed() - from < within; next += cadence) {
            QThread::msleep(ulong(std::max<qint64>(0, next - clock.elapsed())));
            const qint64 before = clock.elapsed();
            book->UpdateOnlineStatus();
            longestStep = std::max(longestStep, clock.elapsed() - before);
            if (done())
                return clock.elapsed();
        }
        return qint64(-1);
    };
    stepUntil([] { return false; }, 2500); // a few answered keep-alives
    ASSERT_FALSE(session->HasErrors());

    server.Freeze();
    const qint64 frozenAt = clock.elapsed();
    const qint64 givenUp = stepUntil([&] { return session->HasErrors() || host.Reconnects() > 0; }, 8000);
    ASSERT_GE(givenUp, 0) << "the hanging server was never given up";
    // Not before the limit since its last answer (at most a step before it froze), not after the
    // limit since it froze.
    EXPECT_GE(givenUp - frozenAt, limit - cadence - 50);
    EXPECT_LE(givenUp - frozenAt, limit + 250);

    // The first reconnect shows its window and is given up at the connect limit with the notice;
    // the ones after it go on quietly, none holding a step.
    const qint64 told = stepUntil([&] { return !host.notices.isEmpty(); }, 5000);
    ASSERT_GE(told, 0);
    EXPECT_EQ(host.notices.value(0), QStringLiteral("网络通讯异常|系统尝试重新连接服务器失败|"));
    stepUntil([] { return false; }, 1500);
    server.Thaw();
    const qint64 thawedAt = clock.elapsed();
    const qint64 back = stepUntil([&] { return session->IsConnected() && !session->HasErrors(); }, 5000);
    ASSERT_GE(back, 0) << "not reconnected after the server answered again";
    EXPECT_LE(back - thawedAt, cadence + 500);
    EXPECT_EQ(host.Reconnects(), 1) << "the quiet tries show no window";
    EXPECT_EQ(host.notices.size(), 1);
    QVariant v;
    EXPECT_EQ(book->QueryValue(QStringLiteral("select count(*) from LLoginLog"), v), S_OK);

    // Stopped and started again: back at the first step after the start.
    ASSERT_TRUE(server.Halt());
    stepUntil([&] { return session->HasErrors(); }, 3000);
    stepUntil([] { return false; }, 1000);
    ASSERT_TRUE(server.Start());
    const qint64 startedAt = clock.elapsed();
    const qint64 again = stepUntil([&] { return session->IsConnected() && !session->HasErrors(); }, 5000);
    ASSERT_GE(again, 0);
    EXPECT_LE(again - startedAt, cadence + 500);
    EXPECT_LT(longestStep, 500) << "a step held the idle scheduler";

    book->Logout();
    book->Close();
    TPgConnection::SetUnansweredLimitMs(TPgConnection::UnansweredMs);
    SetAccountBookHost(nullptr);
}

} // namespace
} // namespace zq::test
