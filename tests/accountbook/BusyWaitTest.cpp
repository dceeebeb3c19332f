// The wait behind another desk's lock runs inside a database call on the window's thread: it
// pumps no events (no timer fires, no posted event arrives until the call is over, and none is
// lost), it ends busy once the limit has passed, and a use of the session from inside a call is
// refused.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <functional>
#include <thread>

#include "accountbook/PgConnection.h"
#include "accountbook/SqliteConnection.h"
#include "framework/comm/DbError.h"
#include "support/BookFixture.h"

namespace zq::test {
namespace {

// Counts the events posted to it.
class TPostedEvents : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        ++arrived;
        return true;
    }
    int arrived = 0;
};

// What the caller's thread saw of one call that waited.
struct TWaitSeen
{
    HResult hr = S_OK;
    TDbErrorKind kind = TDbErrorKind::None;
    qint64 ms = 0;
    int ticks = 0;   // of a 1 ms timer running during the call
    int arrived = 0; // of an event posted just before the call
};

TWaitSeen callWatched(const std::function<HResult()> &call)
{
    TPostedEvents target;
    QTimer timer;
    int ticks = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(1);
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    QElapsedTimer clock;
    clock.start();
    TWaitSeen seen;
    seen.hr = call();
    seen.kind = LastDbError().kind;
    seen.ms = clock.elapsed();
    seen.ticks = ticks;
    seen.arrived = target.arrived;
    // What was held back comes once the call is over.
    QThread::msleep(5);
    QCoreApplication::processEvents();
    EXPECT_EQ(target.arrived, 1);
    EXPECT_GT(ticks, 0);
    return seen;
}

class BusyWaitTest : public BookTest
{
protected:
    void SetUp() override
    {
        limitBefore = DbBusyLimitMs();
        BookTest::SetUp();
    }
    void TearDown() override
    {
        if (waiting)
            waiting->Close();
        if (holderFile)
            sqlite3_close(holderFile);
        if (holderServer)
            holderServer->Close();
        SetDbBusyLimitMs(limitBefore);
        BookTest::TearDown();
    }
    // A desk whose waits end at limitMs (the server takes its limit when the session opens).
    ISqlDataConn &deskWaitingUpTo(int limitMs)
    {
        SetDbBusyLimitMs(limitMs);
        waiting = openAnother();
        return *waiting->GetSqlDataConn();
    }
    // Another desk takes the lock a write of DbValue needs and holds it until release().
    void hold()
    {
        if (GetParam() == Engine::Sqlite) {
            ASSERT_EQ(sqlite3_open(QFile::encodeName(dataFile()).constData(), &holderFile), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(holderFile, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
            return;
        }
        PgLogin login;
        ASSERT_TRUE(TestServerLogin(login, database()));
        holderServer = make<TPgConnection>();
        holderServer->SetLogin(login);
        holderServer->Execute(QStringLiteral("BEGIN"));
        holderServer->Execute(QStringLiteral("LOCK TABLE DbValue IN EXCLUSIVE MODE"));
    }
    void release()
    {
        if (holderFile)
            sqlite3_exec(holderFile, "COMMIT", nullptr, nullptr, nullptr);
        if (holderServer)
            holderServer->Execute(QStringLiteral("COMMIT"));
    }
    static HResult post(ISqlDataConn &desk)
    {
        return desk.ExecuteBatch(
            desk.JoinStatements({QStringLiteral("insert into DbValue(IID,FdName) values ('p','p')"),
                                 QStringLiteral("delete from DbValue where IID='p'")}));
    }

    int limitBefore = 0;
    Ref<TSqlAccountBookElement> waiting;
    sqlite3 *holderFile = nullptr;
    Ref<TPgConnection> holderServer;
};

TEST_P(BusyWaitTest, AWaitBehindAnotherDeskRunsNothingOfTheProgramAndGoesInOnceTheLockIsFree)
{
    ISqlDataConn &desk = deskWaitingUpTo(5000);
    hold();
    std::thread other([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        release();
    });
    const TWaitSeen seen = callWatched([&] { return post(desk); });
    other.join();
    EXPECT_EQ(seen.hr, S_OK) << LastDbErrorDetails().toStdString();
    EXPECT_GE(seen.ms, 250);
    EXPECT_EQ(seen.ticks, 0);
    EXPECT_EQ(seen.arrived, 0);
}

TEST_P(BusyWaitTest, AWaitPastTheLimitEndsBusyAtTheLimitWithoutRunningAnythingMeanwhile)
{
    constexpr int kLimitMs = 400;
    ISqlDataConn &desk = deskWaitingUpTo(kLimitMs);
    hold();
    const TWaitSeen seen = callWatched([&] { return post(desk); });
    release();
    EXPECT_EQ(seen.hr, E_FAIL);
    // The file book's lock is the book's; the server's is a locked row or table.
    EXPECT_EQ(seen.kind, GetParam() == Engine::Sqlite ? TDbErrorKind::Busy : TDbErrorKind::LockTimeout);
    EXPECT_GE(seen.ms, kLimitMs - 20);
    EXPECT_LT(seen.ms, kLimitMs + 1000); // a margin for a loaded machine
    EXPECT_EQ(seen.ticks, 0);
    EXPECT_EQ(seen.arrived, 0);
    // The desk goes on once the lock is free, and nothing of the failed posting was kept.
    EXPECT_EQ(post(desk), S_OK) << LastDbErrorDetails().toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from DbValue where IID='p'")), 0);
}

// A read that gave up behind another desk's lock (a commit in hand keeps readers out) holds no lock
// afterwards, whether it failed at its first row or later: another desk can still write the book.
TEST_P(BusyWaitTest, AReadThatGaveUpBehindAnotherDeskLeavesNoLockBehind)
{
    if (GetParam() != Engine::Sqlite)
        GTEST_SKIP() << "the file book's locks";
    ISqlDataConn &desk = deskWaitingUpTo(300);
    hold();
    Ref<IRecordset> rows;
    EXPECT_THROW(rows = desk.OpenBoundRecordset(
                     {QStringLiteral("select FdName from DbValue where FdName<>$1"), {QStringLiteral("x")}}),
                 std::exception);
    EXPECT_EQ(LastDbError().kind, TDbErrorKind::Busy);
    release();
    // The other desk takes the whole book for itself at once.
    sqlite3_busy_timeout(holderFile, 0);
    EXPECT_EQ(sqlite3_exec(holderFile, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(holderFile);
    sqlite3_exec(holderFile, "ROLLBACK", nullptr, nullptr, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Engines, BusyWaitTest, BothEngines(), EngineName);

// SQLite forbids using a connection from inside a call of its own (a statement run from there can
// damage pages): whatever code runs inside a call (here the book's write gate) is refused the
// session, and the call goes on.
TEST(NestedEngineUseTest, AUseOfTheSessionFromInsideOneOfItsCallsIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.path() + QStringLiteral("/book.wdb");
    ASSERT_TRUE(NewBookFile(file));
    auto session = make<TSqliteConnection>();
    session->SetConnectionString(TSqliteConnection::MakeConnectionString(file));
    session->Open();
    QList<QString> refusals;
    session->SetWriteGate([&] {
        try {
            session->Query(QStringLiteral("select count(*) from DbOption"));
        } catch (const SqlError &) {
            refusals << LastDbError().text;
        }
        return true;
    });
    session->Execute(QStringLiteral("create table Scratch(x integer)"));
    ASSERT_FALSE(refusals.isEmpty());
    for (const QString &text : refusals)
        EXPECT_TRUE(text.contains(QStringLiteral("nested use"))) << text.toStdString();
    EXPECT_EQ(session->Query(QStringLiteral("pragma integrity_check"))->Value(0).toString(),
              QStringLiteral("ok"));
    session->Close();
}

} // namespace
} // namespace zq::test
