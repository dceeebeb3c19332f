// The wait behind another desk's write on a file book: it runs inside a call of the session, so
// nothing may use the session from there (the engine forbids it, and a statement run from its busy
// handler can damage pages): such a use is refused, and the wait lives as long as the call.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "accountbook/SqliteConnection.h"
#include "accountbook/zqAccountBook.h"
#include "framework/comm/DbError.h"
#include "support/BookFixture.h"

namespace zq::test {
namespace {

// A wait that, like a timer or idle task run by a pumped window, reaches the book from inside it.
struct TNestedUse
{
    std::function<HResult()> use;
    QList<HResult> results;
    QStringList errors;
    int waits = 0, alive = 0, endedInsideWaiting = 0;
    bool inWaiting = false;
};

class TReachingWait : public TDbWait
{
public:
    explicit TReachingWait(TNestedUse &state) : state_(state) { ++state_.alive; }
    ~TReachingWait() override
    {
        if (state_.inWaiting)
            ++state_.endedInsideWaiting;
        --state_.alive;
    }
    bool Waiting(int, const QString &) override
    {
        state_.inWaiting = true;
        ++state_.waits;
        if (state_.results.size() < 3) {
            state_.results << state_.use();
            state_.errors << LastDbError().text;
        }
        state_.inWaiting = false;
        return true;
    }
    void Done() override {}

private:
    TNestedUse &state_;
};

class BusyWaitTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.path() + QStringLiteral("/book.wdb");
        QString error;
        ASSERT_TRUE(TFileAccountBookElement::CreateBookFile(file, error, SqliteTemplate()))
            << error.toStdString();
        book = make<TFilezqAccountBookElement>(file);
        conn = book->GetSqlDataConn();
        SetDbWaitFactory([this] { return std::make_unique<TReachingWait>(state); });
    }
    void TearDown() override
    {
        SetDbWaitFactory({});
        if (book)
            book->Close();
    }
    // Another desk holds the book's write lock for holdMs.
    std::thread holdWriteLock(int holdMs)
    {
        sqlite3 *other = nullptr;
        EXPECT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &other), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        return std::thread([other, holdMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
            sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        });
    }
    QTemporaryDir dir;
    QString file;
    Ref<TFilezqAccountBookElement> book;
    Ref<ISqlDataConn> conn;
    TNestedUse state;
};

TEST_F(BusyWaitTest, ASessionWaitingBehindAnotherDeskRefusesEveryUseFromInsideTheWait)
{
    QVariant v;
    ASSERT_EQ(conn->QueryValue(QStringLiteral("select count(*) from DbOption"), v), S_OK);
    int rows = 0;
    const struct
    {
        const char *name;
        std::function<HResult()> use;
    } uses[] = {
        {"a query", [&] { return conn->QueryValue(QStringLiteral("select count(*) from DbOption"), v); }},
        {"a write",
         [&] {
             return conn->ExecuteSQL(QStringLiteral("insert into DbValue(IID,FdName) values ('n','n')"),
                                     rows);
         }},
        {"a batch",
         [&] {
             return conn->ExecuteBatch(QStringLiteral("insert into DbValue(IID,FdName) values ('b','b');"));
         }},
    };
    for (const auto &u : uses) {
        SCOPED_TRACE(u.name);
        state = TNestedUse();
        state.use = u.use;
        std::thread other = holdWriteLock(300);
        // The posting waits for the other desk, then goes in.
        EXPECT_EQ(conn->ExecuteBatch(QStringLiteral("insert into DbValue(IID,FdName) values ('p','p');"
                                                    "delete from DbValue where IID='p';")),
                  S_OK);
        other.join();
        EXPECT_GT(state.waits, 3);
        ASSERT_FALSE(state.results.isEmpty());
        for (int i = 0; i < state.results.size(); ++i) {
            EXPECT_EQ(state.results[i], E_FAIL);
            EXPECT_TRUE(state.errors[i].contains(QStringLiteral("nested use")))
                << state.errors[i].toStdString();
        }
        // The wait ended with the call that owned it, never while it ran.
        EXPECT_EQ(state.endedInsideWaiting, 0);
        EXPECT_EQ(state.alive, 0);
    }
    // Nothing of the refused uses reached the book, and the book is whole.
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select count(*) from DbValue where IID in ('n','b','p')"), v),
              S_OK);
    EXPECT_EQ(v.toInt(), 0);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("pragma integrity_check"), v), S_OK);
    EXPECT_EQ(v.toString(), QStringLiteral("ok"));
}

} // namespace
} // namespace zq::test
