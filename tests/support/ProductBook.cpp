/*
 * Builds one product book per test on the engine the test parameter names and logs a scripted user
 * in. SetUp puts the host and GlobalProgram in place before it opens the book; TearDown closes the
 * sessions before it drops the database and takes the host away. The SQL shortcuts run on conn, so
 * they work between the two.
 */
#include "ProductBook.h"

#include "accountbook/PasswordHash.h"
#include "framework/comm/GlobalProgram.h"
#include "masterdata/StoreRoom.h"
#include "support/PgTest.h"
#include "SqlRun.h"

namespace zq::test {

void ProductBookTest::SetUp()
{
    // Hashes stay salted and slow in production; the tests only need them correct.
    SetPasswordHashIterations(1000);
    SetAccountBookHost(&host);
    ASSERT_TRUE(dir.isValid());
    program = make<RecordingProgram>();
    GlobalProgram = Ref<IProgram>(program.get());
    if (GetParam() == Engine::Sqlite) {
        dataFile = dir.filePath(fileName);
        ASSERT_TRUE(NewBookFile(dataFile));
    } else {
        // The macro returns from SetUp on a skip or failure; GoogleTest still calls TearDown,
        // which therefore checks book.
        ZQ_REQUIRE_PG();
        database = NewBookDatabase();
        ASSERT_FALSE(database.isEmpty());
    }
    book = openBook();
    ASSERT_TRUE(book);
    conn = book->GetSqlDataConn();
    ASSERT_TRUE(conn);
    user = make<ScriptedUser>();
    book->Login(Ref<IAccountElement>(user.get()), nullptr);
}

void ProductBookTest::TearDown()
{
    for (auto &b : others)
        b->Close();
    others.clear();
    if (book) {
        book->Logout();
        book->Close();
    }
    book = nullptr;
    conn = nullptr;
    GlobalProgram = nullptr;
    DropBookDatabase(database);
    SetAccountBookHost(nullptr);
}

Ref<ISqlAccountBookElement> ProductBookTest::openAnother()
{
    Ref<ISqlAccountBookElement> b = openBook();
    if (b) {
        b->Login(Ref<IAccountElement>(user.get()), nullptr);
        // TearDown closes the sessions kept here, so a test need not.
        others.push_back(b);
    }
    return b;
}

Guid ProductBookTest::newRoom(const QString &name)
{
    Ref<TStoreRoomElement> r = make<TStoreRoomElement>();
    r->SetAccountBook(book.get());
    r->ClearFields();
    r->SetValue(QStringLiteral("StoreRoomName"), name);
    // ASSERT_EQ cannot be used in a function that returns a value, so a failed save is recorded
    // and the ID still returned.
    EXPECT_EQ(r->Save(), S_OK);
    return r->GetID();
}

QVariant ProductBookTest::value(const QString &sql)
{
    QVariant v;
    EXPECT_EQ(conn->QueryValueOrNull(sql, v), S_OK) << sql.toStdString();
    return v;
}

void ProductBookTest::exec(const QString &sql)
{
    ExecOrFail(*conn, sql);
}

QVariant ProductBookTest::value(const TBoundStatement &statement)
{
    return QueryBoundOrFail(*conn, statement);
}

void ProductBookTest::exec(const TBoundStatement &statement)
{
    ExecOrFail(*conn, statement);
}

} // namespace zq::test
