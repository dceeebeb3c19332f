// The locks of a book's sessions hold through everything that reads the book's file by its name
// (checks, copies, backups, the opening): the system drops every lock a process holds on a file
// when the process closes any descriptor of it, so another desk could write while a session
// believes it holds the book. Another process tries to take the write lock after each reading.
// Failures of the engine reach the user in their own words, with the engine's text in the log.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

#include "accountbook/BookFileTools.h"
#include "accountbook/FileBookOpening.h"
#include "accountbook/SqliteConnection.h"
#include "accountbook/zqAccountBook.h"
#include "framework/comm/DbError.h"
#include "support/BookFixture.h"
#include "support/EngineText.h"

namespace zq::test {
namespace {

// Each test gets a new book in a directory of its own, so locks, rows and damage from one test
// cannot reach the next.
class BookLocksTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        book = dir.filePath(QStringLiteral("book.wdb"));
        QString error;
        ASSERT_TRUE(TFileAccountBookElement::CreateBookFile(book, error, SqliteTemplate()))
            << error.toStdString();
    }
    // Whether another process can take the book's write lock at once.
    bool writableElsewhere()
    {
        // The probe has to be a separate process: the system's file locks belong to a process, so
        // a lock tried from this one would not collide with the session's.
        QProcess p;
        p.start(
            QCoreApplication::applicationDirPath() + QStringLiteral("/zq_book_tool"),
            {QStringLiteral("lock"), book, QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("0")});
        EXPECT_TRUE(p.waitForFinished(20000));
        // Code 0 means the tool got the lock and 4 is the accepted refusal. Any other code also
        // returns false, so without this check a broken tool would look like a held lock.
        EXPECT_TRUE(p.exitCode() == 0 || p.exitCode() == 4) << p.readAllStandardError().toStdString();
        return p.exitCode() == 0;
    }
    QTemporaryDir dir;
    QString book;
};

TEST_F(BookLocksTest, NothingThatReadsTheBookFileDropsTheLockItsSessionHolds)
{
    // Target of both the copy and the rebuild; each removes it first, since a rebuild refuses a
    // target that exists.
    const QString other = dir.filePath(QStringLiteral("other.wdb"));
    const struct
    {
        const char *name;
        std::function<void()> run;
    } cases[] = {
        {"the opening's check", [&] { EXPECT_TRUE(CheckBookFile(book).text.isEmpty()); }},
        {"the file dialog's look", [&] { EXPECT_TRUE(LookAtBookFile(book).Text.isEmpty()); }},
        {"the check in the background",
         [&] { EXPECT_FALSE(TBookFileCheckTask(book).Wait(nullptr).damaged); }},
        {"the data-file test", [&] { EXPECT_TRUE(TestBookFile(book, nullptr).Correct); }},
        {"the book opened for use once more",
         [&] {
             // Opening and closing the book a second time in this process is the plainest way to
             // lose the lock. An ASSERT in here leaves only the lambda, so the loop still checks
             // the lock and rolls back.
             const TFileBookOpening opening = OpenFileBookForUse(book);
             ASSERT_TRUE(opening.Book) << opening.Text.toStdString();
             opening.Book->Close();
         }},
        {"a copy (the safety copy of a compaction)",
         [&] {
             QString error;
             QFile::remove(other);
             EXPECT_TRUE(CopyBookFile(book, other, error)) << error.toStdString();
         }},
        {"a backup",
         [&] {
             QString error;
             EXPECT_TRUE(BackupBookFile(book, dir.filePath(QStringLiteral("b.zqbk")), error))
                 << error.toStdString();
         }},
        {"a restore given the book itself as the backup",
         [&] {
             // The restore is expected to refuse; the case is about the lock surviving whatever
             // the refusal had to read.
             QString error;
             TBookRestore restore(book);
             EXPECT_FALSE(restore.Prepare(book, error));
             EXPECT_TRUE(error.contains(QStringLiteral("正在使用的帐套文件本身"))) << error.toStdString();
         }},
        {"a rebuild from the book",
         [&] {
             QString error;
             QFile::remove(other);
             EXPECT_TRUE(RebuildBookFile(book, other, TRebuildKind::FromCurrent, rkAll, error, nullptr,
                                         SqliteTemplate()))
                 << error.toStdString();
         }},
    };
    // A session of this process in the middle of a posting: it holds the book's write lock.
    sqlite3 *session = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(book).constData(), &session), SQLITE_OK);
    // The starting point: with no transaction open the tool can take the lock, so a later false
    // comes from the session and not from the tool.
    ASSERT_TRUE(writableElsewhere());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // BEGIN IMMEDIATE takes the write lock at once but still lets others read, which is why
        // the checks and copies can succeed in the middle of the transaction.
        ASSERT_EQ(sqlite3_exec(session,
                               "BEGIN IMMEDIATE; insert into DbValue(IID,FdName) values ('held','x')",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        ASSERT_FALSE(writableElsewhere());
        c.run();
        EXPECT_FALSE(writableElsewhere()) << "another desk could write while the session held the book";
        // Undoes the row and frees the lock, so each case starts from the same book.
        ASSERT_EQ(sqlite3_exec(session, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    sqlite3_close(session);
    EXPECT_TRUE(writableElsewhere());
    EXPECT_TRUE(CheckBookFile(book).text.isEmpty());
}

// A session whose write gate closes: a statement it compiled and kept while the gate was open, and
// a transaction that wrote before, write nothing once it has closed.
TEST_F(BookLocksTest, KeptStatementsAndAnOpenTransactionWriteNothingOnceTheGateCloses)
{
    // The gate captures this by reference: setting it to false closes the gate of the live session
    // without installing another one.
    bool open = true;
    auto session = make<TSqliteConnection>();
    session->SetConnectionString(TSqliteConnection::MakeConnectionString(book));
    session->SetWriteGate([&open] { return open; });
    // The SQL text is the same for each call and only the bound values differ, so k3 can meet the
    // statement already compiled for k1.
    const auto insert = [&](const QString &id) {
        return session->ExecuteBound(
            {QStringLiteral("insert into DbValue(IID,FdName) values ($1,$2)"), {id, QStringLiteral("x")}});
    };
    // Asked through the same session after the gate has closed, so it also shows that reading
    // still works then.
    const auto stored = [&] {
        QVariant n;
        session->QueryBoundValue(
            {QStringLiteral("select count(*) from DbValue where FdName=$1"), {QStringLiteral("x")}}, n);
        return n.toInt();
    };
    EXPECT_EQ(insert(QStringLiteral("k1")), 1);
    session->BeginTrans();
    EXPECT_EQ(insert(QStringLiteral("k2")), 1);
    open = false;
    EXPECT_THROW(insert(QStringLiteral("k3")), SqlError);
    EXPECT_EQ(LastDbError().kind, TDbErrorKind::ReadOnly);
    // The refused commit must also end the transaction. k1 was committed by itself, k2 is rolled
    // back with the transaction and k3 was never written, which leaves a count of 1.
    EXPECT_THROW(session->CommitTrans(), SqlError);
    EXPECT_FALSE(session->InTransaction());
    EXPECT_EQ(stored(), 1);
    session->Close();
}

// What the user is told of a refusal of the engine names what failed in Chinese; the engine's text
// goes to the log.
TEST_F(BookLocksTest, EngineFailuresAreToldInTheUsersWords)
{
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(book).constData(), &db), SQLITE_OK);
        ASSERT_EQ(
            sqlite3_exec(db, "insert into DbValue(IID,FdName) values ('a','b')", nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
    }
    const QString damaged = dir.filePath(QStringLiteral("damaged.wdb"));
    {
        QString error;
        ASSERT_TRUE(CopyBookFile(book, damaged, error)) << error.toStdString();
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(book).constData(), &db);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "select rootpage from sqlite_master where name='DbValue'", -1, &st, nullptr);
        // Page 0 stands for a failed lookup. Page 1 holds the file header and the schema, so the
        // check below demands a later page: damage there spares the header and hits only the
        // table.
        const int page = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
        sqlite3_finalize(st);
        sqlite3_close(db);
        ASSERT_GT(page, 1);
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Pages count from 1: root page 5 with 4096-byte pages starts at 4 * 4096 = 16384. peek
        // leaves the file position alone. The 512 bytes written cover the start of the page, where
        // its type is stored, and 0x5A is no valid type.
        f.seek(qint64(page - 1) * ReadBookHeader(f.peek(100)).pageSize);
        f.write(QByteArray(512, char(0x5A)));
    }
    // Declared outside the cases because the locked case opens it and the loop has to release it
    // after the session has failed; it stays null for the others.
    sqlite3 *holder = nullptr;
    const struct
    {
        // Used only to label the trace; the assertions compare the kind and the text told to the
        // user.
        const char *engine;
        TDbErrorKind kind;
        QString file;
        std::function<void(TSqliteConnection &)> run;
    } cases[] = {
        {"database is locked", TDbErrorKind::Busy, book,
         [&](TSqliteConnection &c) {
             sqlite3_open(QFile::encodeName(book).constData(), &holder);
             sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
             c.Execute(QStringLiteral("insert into DbValue(IID,FdName) values ('c','d')"));
         }},
        {"not authorized", TDbErrorKind::ReadOnly, book,
         [&](TSqliteConnection &c) {
             c.SetWriteGate([] { return false; });
             c.Execute(QStringLiteral("insert into DbValue(IID,FdName) values ('c','d')"));
         }},
        {"a value contains a NUL character", TDbErrorKind::InvalidText, book,
         [&](TSqliteConnection &c) {
             // The literal keeps its full length of three characters, so the NUL reaches the
             // binding instead of ending the string at "d".
             c.ExecuteBound({QStringLiteral("insert into DbValue(IID,FdName) values ($1,$2)"),
                             {QStringLiteral("c"), QString(QStringLiteral("d\u0000e"))}});
         }},
        {"database disk image is malformed", TDbErrorKind::Corrupt, damaged,
         [&](TSqliteConnection &c) { c.Query(QStringLiteral("select * from DbValue"))->Value(0); }},
    };
    const int limit = DbBusyLimitMs();
    // The locked case would otherwise wait out the normal limit. The setting outlives the session,
    // so the former value is put back at the end.
    SetDbBusyLimitMs(200);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.engine);
        // Without this an error left by the case before could satisfy the checks of a case that
        // recorded none.
        ClearLastDbError();
        auto session = make<TSqliteConnection>();
        session->SetConnectionString(TSqliteConnection::MakeConnectionString(c.file));
        EXPECT_THROW(c.run(*session), SqlError);
        EXPECT_EQ(LastDbError().kind, c.kind) << LastDbError().text.toStdString();
        const QString told = LastDbErrorDetails();
        // The details must be exactly the reason for the kind, with nothing of the engine's
        // message added.
        EXPECT_EQ(told, DbErrorReason(c.kind));
        EXPECT_FALSE(HasEngineText(told)) << told.toStdString();
        session->Close();
        if (holder) {
            sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
            // exchange sets the pointer to null as it closes, so the next pass does not close the
            // same connection twice.
            sqlite3_close(std::exchange(holder, nullptr));
        }
    }
    SetDbBusyLimitMs(limit);
}

} // namespace
} // namespace zq::test
