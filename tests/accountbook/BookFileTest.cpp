// Opening a file book: each reason a file cannot be opened has its own message and nothing is
// created or changed on the way; a damaged book is found by the check and opened read-only, so a
// posting on it is refused with a message, also through the statements its session had kept.
// Nothing that reads the book's file drops the locks of its sessions, and the engine's failures
// are told in the user's words.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <QProcess>
#include <chrono>
#include <thread>

#include <cerrno>
#include <cstring>

#include "accountbook/AccountBook.h"
#include "accountbook/zqAccountBook.h"
#include "accountbook/SchemaMend.h"
#include "accountbook/SqliteConnection.h"
#include "framework/comm/SqlDialect.h"
#include "framework/comm/DbError.h"
#include "accountbook/BookFileTools.h"
#include "accountbook/FileBookOpening.h"
#include "framework/comm/Workbook.h"
#include "support/EngineText.h"
#include "support/BookFixture.h"
#include "support/Fakes.h"
#include "support/OlderBook.h"

namespace zq::test {
namespace {

class BookFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        book = dir.path() + QStringLiteral("/book.wdb");
        QString error;
        ASSERT_TRUE(TFileAccountBookElement::CreateBookFile(book, error, SqliteTemplate()))
            << error.toStdString();
    }
    QByteArray bytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void write(const QString &path, const QByteArray &data)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    }
    // Whether another process can take the book's write lock at once.
    bool writableElsewhere()
    {
        QProcess p;
        p.start(
            QCoreApplication::applicationDirPath() + QStringLiteral("/zq_book_tool"),
            {QStringLiteral("lock"), book, QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("0")});
        EXPECT_TRUE(p.waitForFinished(20000));
        EXPECT_TRUE(p.exitCode() == 0 || p.exitCode() == 4) << p.readAllStandardError().toStdString();
        return p.exitCode() == 0;
    }
    QString dirFile(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }
    // The book as fresh holds it, changed by the statements.
    void freshBookWith(const QByteArray &fresh, const QString &sql)
    {
        write(book, fresh);
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(book).constData(), &db), SQLITE_OK);
        const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
        EXPECT_EQ(rc, SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    QTemporaryDir dir;
    QString book;
};

TEST_F(BookFileTest, EachFileThatIsNoBookSaysWhyAndNothingIsCreated)
{
    const QString missing = dir.path() + QStringLiteral("/missing.wdb");
    const QString link = dir.path() + QStringLiteral("/link.wdb");
    ASSERT_TRUE(QFile::link(missing, link));
    const QString folder = dir.path() + QStringLiteral("/folder.wdb");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString text = dir.path() + QStringLiteral("/notes.wdb");
    write(text, "just some notes, not a book");
    const struct
    {
        QString path, caption, text;
    } cases[] = {
        {missing, QStringLiteral("打开帐套失败"), QStringLiteral("帐套文件 %1 不存在。").arg(missing)},
        {link, QStringLiteral("打开帐套失败"),
         QStringLiteral("帐套文件 %1 是一个链接,它指向的文件 %2 不存在。").arg(link, missing)},
        {folder, QStringLiteral("打开帐套失败"),
         QStringLiteral("%1 是一个文件夹,不是帐套文件。").arg(folder)},
        {text, QStringLiteral("文件类型错误"), QStringLiteral("该文件不是帐套文件或帐套文件版本不正确")},
        {QString(), QStringLiteral("打开帐套失败"), QStringLiteral("没有指定帐套文件。")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const TBookFileCheck check = CheckBookFile(c.path);
        EXPECT_FALSE(check.ok());
        EXPECT_EQ(check.caption, c.caption);
        EXPECT_EQ(check.text, c.text);
    }
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(bytes(text), QByteArray("just some notes, not a book"));
    EXPECT_TRUE(CheckBookFile(book).ok());
    EXPECT_TRUE(CheckBookFile(book).text.isEmpty());
}

TEST_F(BookFileTest, OpeningWaitsOutAnotherDesksWriteAndSaysLockedOnlyWhenTheWaitRunsOut)
{
    const auto lockFor = [&](int ms) {
        sqlite3 *other = nullptr;
        EXPECT_EQ(sqlite3_open(QFile::encodeName(book).constData(), &other), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; insert into DbValue(IID,FdName) values ('x','y');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        return std::thread([other, ms] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        });
    };
    // Another desk's write that ends within the busy limit: the opening waits and opens.
    QElapsedTimer clock;
    clock.start();
    std::thread writer = lockFor(400);
    const TBookFileCheck waited = CheckBookFile(book);
    writer.join();
    EXPECT_TRUE(waited.text.isEmpty()) << waited.text.toStdString();
    EXPECT_GE(clock.elapsed(), 350);

    // One that outlasts it: "locked".
    const int limitBefore = DbBusyLimitMs();
    SetDbBusyLimitMs(200);
    writer = lockFor(1500);
    const TBookFileCheck check = CheckBookFile(book);
    SetDbBusyLimitMs(limitBefore);
    writer.join();
    EXPECT_EQ(check.caption, QStringLiteral("帐套被锁定"));
    EXPECT_TRUE(check.text.contains(QStringLiteral("正被其它程序锁定"))) << check.text.toStdString();
    // The engine's own words go to the log, not into the message.
    EXPECT_FALSE(check.text.contains(QStringLiteral("database is locked"))) << check.text.toStdString();
    EXPECT_TRUE(CheckBookFile(book).text.isEmpty());
}

// Pages damaged in place, as a torn or stray write leaves them: a table page, an index entry
// that no longer matches its row (the structure is sound, so only comparing the index with its
// table finds it), and the free list. Each is found by the check of the data-file test and of the
// opening, and the book opens read-only.
TEST_F(BookFileTest, DamagedTablePagesIndexEntriesAndFreeListsAreAllFound)
{
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(book).constData(), &db), SQLITE_OK);
        QString sql = QStringLiteral("BEGIN;");
        for (int i = 0; i < 600; ++i)
            sql += QStringLiteral("insert into DbValue(IID,FdName) values ('dmg-%1','%2');")
                       .arg(i, 4, 10, QLatin1Char('0'))
                       .arg(QString(60, QLatin1Char('a' + i % 26)));
        sql += QStringLiteral("COMMIT; delete from DbValue where IID between 'dmg-0100' and 'dmg-0399';");
        ASSERT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    const QByteArray good = bytes(book);
    const auto word = [&](const QByteArray &b, qsizetype at) {
        return quint32(quint8(b[at])) << 24 | quint32(quint8(b[at + 1])) << 16 |
               quint32(quint8(b[at + 2])) << 8 | quint32(quint8(b[at + 3]));
    };
    const qsizetype pageSize = ReadBookHeader(good.left(100)).pageSize;
    const auto rootPage = [&](const char *name) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(book).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "select rootpage from sqlite_master where name=?", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, name, -1, SQLITE_STATIC);
        const int page = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
        sqlite3_finalize(st);
        sqlite3_close(db);
        return page;
    };
    const auto overwrite = [&](qsizetype page) {
        QByteArray b = good;
        for (qsizetype i = (page - 1) * pageSize; i < page * pageSize; ++i)
            b[i] = char(0x5A);
        return b;
    };
    // The last key of the index, renamed in place past every other: the order holds, the row is
    // no longer found through the index.
    QByteArray index = good;
    qsizetype key = -1;
    for (qsizetype at = good.indexOf("dmg-0599"); at >= 0 && key < 0; at = good.indexOf("dmg-0599", at + 1)) {
        const qsizetype page = at / pageSize;
        if (quint8(good[page * pageSize + (page == 0 ? 100 : 0)]) == 0x0A) // a leaf page of an index
            key = at;
    }
    ASSERT_GT(key, 0);
    index[key + 5] = '9';
    const quint32 freeTrunk = word(good, 32);
    ASSERT_GT(freeTrunk, 0u) << "the deleted rows left no free pages";
    const struct
    {
        const char *name;
        QByteArray data;
    } cases[] = {{"a table page", overwrite(rootPage("DbValue"))},
                 {"an index entry", index},
                 {"the free list", overwrite(freeTrunk)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write(book, c.data);
        const TBookFileCheck check = CheckBookFile(book);
        EXPECT_TRUE(check.damaged) << check.text.toStdString();
        EXPECT_TRUE(check.checked);
        EXPECT_EQ(check.caption, QStringLiteral("帐套文件已损坏"));
        // A large book's check on the worker finds it as well.
        TBookFileCheckTask background(book);
        EXPECT_TRUE(background.Wait(nullptr).damaged);
        EXPECT_EQ(bytes(book), c.data);
    }
    write(book, good);
    EXPECT_TRUE(CheckBookFile(book).text.isEmpty());
}

TEST_F(BookFileTest, DamagedBooksAreFoundAndOpenedReadOnly)
{
    const QByteArray good = bytes(book);
    ASSERT_GT(good.size(), 8 * 4096);
    QByteArray overwritten = good;
    for (int i = 4 * 4096; i < 5 * 4096; ++i)
        overwritten[i] = char(0x5A);
    const struct
    {
        const char *name;
        QByteArray data;
    } cases[] = {{"one page overwritten", overwritten},
                 {"cut short by one byte", good.left(good.size() - 1)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write(book, c.data);
        const TBookFileCheck check = CheckBookFile(book);
        EXPECT_TRUE(check.damaged);
        EXPECT_TRUE(check.ok());
        EXPECT_EQ(check.caption, QStringLiteral("帐套文件已损坏"));
        EXPECT_TRUE(check.text.contains(QStringLiteral("只读"))) << check.text.toStdString();
        EXPECT_TRUE(check.text.contains(QStringLiteral("帐套重建(&N)...")));
        EXPECT_EQ(bytes(book), c.data); // the check changed nothing

        // Opened read-only, the book refuses to write and says so.
        auto b = make<TFilezqAccountBookElement>(book);
        b->SetForceReadOnly(true);
        EXPECT_TRUE(b->IsReadOnly());
        Ref<ISqlDataConn> conn = b->GetSqlDataConn();
        EXPECT_EQ(conn->ExecuteBatch(conn->JoinStatements(
                      {QStringLiteral("insert into DbValue(IID,FdName) values ('a','b');")})),
                  E_FAIL);
        EXPECT_EQ(LastDbError().kind, TDbErrorKind::ReadOnly);
        EXPECT_TRUE(LastDbErrorDetails().startsWith(QStringLiteral("帐套是只读的,不能写入")));
        b->Close();
        EXPECT_EQ(bytes(book), c.data);
    }
}

// A book without a table or view the program reads is told at opening, naming what is missing,
// and opened read-only; what the mends of an older book make is not missing yet.
TEST_F(BookFileTest, ABookMissingATableOrViewItNeedsIsToldWhichAndOpensReadOnly)
{
    const QString revision = TSqlDialect::Of(TSqlEngine::File).GuidToSQL(GUID_DbOptionViewsRevision);
    const struct
    {
        const char *what, *sql;
        QStringList missing;
    } cases[] = {
        {"a table", "DROP TABLE RWareIn;", {QStringLiteral("RWareIn")}},
        {"a table and a view",
         "DROP TABLE EStoreRoom; DROP VIEW QBookTotal;",
         {QStringLiteral("EStoreRoom"), QStringLiteral("QBookTotal")}},
        {"what the mends of an older book make",
         "DROP VIEW RWareFigure; DROP TABLE RWareStock; DROP VIEW QWareStoreAll; "
         "UPDATE DbOption SET TxtValue='6' WHERE IID=%1;",
         {}},
        {"a view an older book has",
         "DROP VIEW Fn_AllInstoreRoom; UPDATE DbOption SET TxtValue='6' WHERE IID=%1;",
         {QStringLiteral("Fn_AllInstoreRoom")}},
    };
    const QByteArray fresh = bytes(book);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(freshBookWith(fresh, QString::fromLatin1(c.sql).arg(revision)));
        for (bool structure : {true, false}) {
            const TBookFileCheck check = CheckBookFile(book, nullptr, structure);
            EXPECT_EQ(check.damaged, !c.missing.isEmpty());
            if (c.missing.isEmpty()) {
                EXPECT_TRUE(check.text.isEmpty()) << check.text.toStdString();
                continue;
            }
            EXPECT_TRUE(check.text.contains(QStringLiteral("缺少程序需要的表或视图:") +
                                            c.missing.join(QStringLiteral("、"))))
                << check.text.toStdString();
            EXPECT_TRUE(check.text.contains(QStringLiteral("只读")));
            EXPECT_TRUE(check.text.contains(QStringLiteral("帐套重建(&N)...")));
        }
    }
    // A database of another program is no book: it is told as such elsewhere, not as incomplete.
    const QString other = dir.path() + QStringLiteral("/other.db");
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(other).constData(), &db), SQLITE_OK);
    sqlite3_exec(db, "create table T (a)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_TRUE(CheckBookFile(other).text.isEmpty());
}

// A book whose schema holds what this program did not make (a trigger, a trigger or view
// changed, a table or index added) would run code brought in with the file: it is refused before
// anything is written, whatever revision it claims. A book as an older build made it opens.
TEST_F(BookFileTest, ABookWithObjectsThisProgramDidNotMakeIsRefused)
{
    const QString revision = TSqlDialect::Of(TSqlEngine::File).GuidToSQL(GUID_DbOptionViewsRevision);
    const QString older = QStringLiteral("UPDATE DbOption SET TxtValue='6' WHERE IID=%1;").arg(revision);
    const QString emptyParts = QStringLiteral(
        "CREATE TRIGGER TR_Receipt AFTER INSERT ON VInStoreRoom BEGIN DELETE FROM EWare; END;");
    const struct
    {
        const char *what;
        QString sql;
        QStringList foreign; // empty: the book opens
    } cases[] = {
        {"a trigger that empties the parts", emptyParts, {QStringLiteral("触发器 TR_Receipt")}},
        {"a trigger that resets the passwords",
         QStringLiteral("CREATE TRIGGER tr_audit_first AFTER UPDATE ON Audit BEGIN UPDATE Audit SET "
                        "PassWrd='', MD5PassWrd=''; END;"),
         {QStringLiteral("触发器 tr_audit_first")}},
        {"a trigger of the template with another body",
         QStringLiteral(
             "DROP TRIGGER TR_VInStoreRoom_Figure_Insert; CREATE TRIGGER TR_VInStoreRoom_Figure_Insert "
             "AFTER INSERT ON VInStoreRoom BEGIN DELETE FROM EWare; END;"),
         {QStringLiteral("触发器 TR_VInStoreRoom_Figure_Insert(内容被改动)")}},
        {"a view of the template with another text",
         QStringLiteral("DROP VIEW QBookTotal; CREATE VIEW QBookTotal AS SELECT 1 AS a;"),
         {QStringLiteral("视图 QBookTotal(内容被改动)")}},
        {"a table and an index",
         QStringLiteral("CREATE TABLE Extra (a); CREATE INDEX IX_Extra ON Extra (a);"),
         {QStringLiteral("表 Extra"), QStringLiteral("索引 IX_Extra")}},
        {"the trigger in a book of an older revision",
         emptyParts + older,
         {QStringLiteral("触发器 TR_Receipt")}},
        {"a book as an older build made it", FileBookRevision12().join(QLatin1Char(' ')), {}},
        {"a book of revision 6", older, {}},
    };
    const QByteArray fresh = bytes(book);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(freshBookWith(fresh, c.sql));
        const QByteArray before = bytes(book);
        for (bool structure : {true, false}) {
            const TBookFileCheck check = CheckBookFile(book, nullptr, structure);
            EXPECT_EQ(check.foreign, c.foreign);
            if (c.foreign.isEmpty()) {
                EXPECT_TRUE(check.ok()) << check.text.toStdString();
                continue;
            }
            EXPECT_FALSE(check.ok());
            EXPECT_FALSE(check.damaged);
            EXPECT_EQ(check.caption, QStringLiteral("帐套文件不安全"));
            EXPECT_TRUE(check.text.contains(ForeignBookObjectsLine(c.foreign))) << check.text.toStdString();
        }
        EXPECT_EQ(bytes(book), before);
    }
}

TEST_F(BookFileTest, AWriteCutOffIsFinishedOnAWritableBookAndToldOnAReadOnlyOne)
{
    // A writer stopped in the middle of a transaction: its pages reached the file, its journal of
    // the old pages lies beside it. Copies of both are what a crash leaves behind.
    const QString hot = dir.path() + QStringLiteral("/hot.wdb");
    sqlite3 *writer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(book).constData(), &writer), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(
            writer,
            "PRAGMA cache_size=2; BEGIN;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<400)"
            " INSERT INTO DbValue(IID,FdName,StrValue) SELECT 'v'||i,'n'||i,hex(randomblob(300)) FROM n;",
            nullptr, nullptr, nullptr),
        SQLITE_OK);
    ASSERT_TRUE(QFile::copy(book, hot));
    ASSERT_TRUE(QFile::copy(book + QStringLiteral("-journal"), hot + QStringLiteral("-journal")));
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    const QByteArray file = bytes(hot), journal = bytes(hot + QStringLiteral("-journal"));
    ASSERT_FALSE(journal.isEmpty());

    // Read-only: the write cannot be finished; the book is not opened and nothing changes.
    ASSERT_TRUE(QFile::setPermissions(hot, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const TBookFileCheck readOnly = CheckBookFile(hot);
    EXPECT_FALSE(readOnly.ok());
    EXPECT_EQ(readOnly.caption, QStringLiteral("打开帐套失败"));
    EXPECT_TRUE(readOnly.text.contains(QStringLiteral("有一次未完成的写入(hot.wdb-journal)")))
        << readOnly.text.toStdString();
    EXPECT_TRUE(readOnly.text.contains(QStringLiteral("请让有写权限的用户打开一次该帐套")));
    EXPECT_EQ(bytes(hot), file);
    EXPECT_EQ(bytes(hot + QStringLiteral("-journal")), journal);

    // Writable: the check finishes the write as a session would, by rolling it back, and finds
    // the book whole, without the rows of the transaction that never ended.
    ASSERT_TRUE(QFile::setPermissions(hot, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const TBookFileCheck writable = CheckBookFile(hot);
    EXPECT_TRUE(writable.text.isEmpty()) << writable.text.toStdString();
    EXPECT_TRUE(writable.checked);
    EXPECT_FALSE(QFileInfo(hot + QStringLiteral("-journal")).size() > 0);
    auto b = make<TFilezqAccountBookElement>(hot);
    QVariant n;
    EXPECT_EQ(b->QueryValue(QStringLiteral("select count(*) from DbValue where IID like 'v%'"), n), S_OK);
    EXPECT_EQ(n.toInt(), 0);
    b->Close();
}

TEST_F(BookFileTest, ALargeBooksPagesAreCheckedInTheBackgroundAndDamageIsToldWhenFound)
{
    // Only the file is looked at first: a damaged page is not seen yet.
    QByteArray damaged = bytes(book);
    for (int i = 4 * 4096; i < 5 * 4096; ++i)
        damaged[i] = char(0x5A);
    write(book, damaged);
    const TBookFileCheck quick = CheckBookFile(book, nullptr, false);
    EXPECT_TRUE(quick.text.isEmpty());
    EXPECT_FALSE(quick.checked);

    // The worker finds it while the session goes on; once found, it is told and the book is
    // read-only.
    FakeHost host;
    SetAccountBookHost(&host);
    auto b = make<TFilezqAccountBookElement>(book);
    b->StartFileCheck();
    EXPECT_FALSE(b->IsReadOnly());
    // Found, not told yet (the window has not finished opening): a posting now is refused, and
    // nothing of it lands in the damaged book.
    QElapsedTimer searching;
    searching.start();
    while (!b->FileCheckEnded() && searching.elapsed() < 20000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(b->FileCheckEnded());
    int rows = 0;
    EXPECT_EQ(b->GetSqlDataConn()->ExecuteBatch(
                  QStringLiteral("insert into DbValue(IID,FdName) values ('w','w');")),
              E_FAIL);
    EXPECT_EQ(LastDbError().kind, TDbErrorKind::ReadOnly);
    EXPECT_EQ(b->GetSqlDataConn()->ExecuteSQL(
                  QStringLiteral("insert into DbValue(IID,FdName) values ('w','w')"), rows),
              E_FAIL);
    b->FinishOpening();
    QElapsedTimer clock;
    clock.start();
    while (b->FileCheckRunning() && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(b->IsReadOnly());
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages.front().contains(QStringLiteral("已损坏")));
    EXPECT_TRUE(host.messages.front().contains(QStringLiteral("帐套重建(&N)...")));
    b->Close();
    EXPECT_EQ(bytes(book), damaged);

    // A task stopped before it ends (the book closed at once) leaves nothing running.
    {
        TBookFileCheckTask stopped(book);
    }
    TBookFileCheckTask whole(book);
    const TBookFileCheck found = whole.Wait(nullptr);
    EXPECT_TRUE(found.damaged);
    EXPECT_TRUE(found.checked);

    // The session writing while the worker looks again under the locks delays the finding; it
    // does not clear it.
    sqlite3 *writer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(book).constData(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    TBookFileCheckTask meanwhile(book);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    const TBookFileCheck late = meanwhile.Wait(nullptr);
    EXPECT_TRUE(late.damaged) << late.text.toStdString();
    EXPECT_TRUE(late.checked);
    SetAccountBookHost(nullptr);
}

// The locks of a book's sessions hold through everything that reads the book's file by its name
// (checks, copies, backups, the opening): the system drops every lock a process holds on a file
// when the process closes any descriptor of it, so another desk could write while a session
// believes it holds the book. Another process tries to take the write lock after each reading.
TEST_F(BookFileTest, NothingThatReadsTheBookFileDropsTheLockItsSessionHolds)
{
    const QString other = dirFile(QStringLiteral("other.wdb"));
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
             EXPECT_TRUE(BackupBookFile(book, dirFile(QStringLiteral("b.zqbk")), error))
                 << error.toStdString();
         }},
        {"a restore given the book itself as the backup",
         [&] {
             QString error;
             TBookRestore restore(book);
             EXPECT_FALSE(restore.Prepare(book, error));
             EXPECT_TRUE(error.contains(QStringLiteral("正在使用的帐套文件本身"))) << error.toStdString();
         }},
        {"the book chosen as a workbook to import",
         [&] {
             TWorkbook workbook;
             EXPECT_FALSE(workbook.Open(book));
             EXPECT_TRUE(workbook.ErrorText().contains(QStringLiteral("正在使用的帐套文件")))
                 << workbook.ErrorText().toStdString();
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
    auto session = make<TSqliteConnection>();
    session->SetConnectionString(TSqliteConnection::MakeConnectionString(book));
    session->Open();
    ASSERT_TRUE(writableElsewhere());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        session->BeginTrans();
        session->Execute(QStringLiteral("insert into DbValue(IID,FdName) values ('held','x')"));
        ASSERT_FALSE(writableElsewhere());
        c.run();
        EXPECT_FALSE(writableElsewhere()) << "another desk could write while the session held the book";
        session->RollbackTrans();
    }
    session->Close();
    EXPECT_TRUE(writableElsewhere());
    EXPECT_TRUE(CheckBookFile(book).text.isEmpty());
}

// A session whose write gate closes: a statement it compiled and kept while the gate was open, and
// a transaction that wrote before, write nothing once it has closed.
TEST_F(BookFileTest, KeptStatementsAndAnOpenTransactionWriteNothingOnceTheGateCloses)
{
    bool open = true;
    auto session = make<TSqliteConnection>();
    session->SetConnectionString(TSqliteConnection::MakeConnectionString(book));
    session->SetWriteGate([&open] { return open; });
    const auto insert = [&](const QString &id) {
        return session->ExecuteBound(
            {QStringLiteral("insert into DbValue(IID,FdName) values ($1,$2)"), {id, QStringLiteral("x")}});
    };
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
    EXPECT_THROW(session->CommitTrans(), SqlError);
    EXPECT_FALSE(session->InTransaction());
    EXPECT_EQ(stored(), 1);
    session->Close();
}

// What the user is told of a refusal of the engine names what failed in Chinese; the engine's text
// goes to the log.
TEST_F(BookFileTest, EngineFailuresAreToldInTheUsersWords)
{
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(book).constData(), &db), SQLITE_OK);
        ASSERT_EQ(
            sqlite3_exec(db, "insert into DbValue(IID,FdName) values ('a','b')", nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
    }
    const QString damaged = dirFile(QStringLiteral("damaged.wdb"));
    {
        QString error;
        ASSERT_TRUE(CopyBookFile(book, damaged, error)) << error.toStdString();
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(book).constData(), &db);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "select rootpage from sqlite_master where name='DbValue'", -1, &st, nullptr);
        const int page = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
        sqlite3_finalize(st);
        sqlite3_close(db);
        ASSERT_GT(page, 1);
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(qint64(page - 1) * ReadBookHeader(f.peek(100)).pageSize);
        f.write(QByteArray(512, char(0x5A)));
    }
    sqlite3 *holder = nullptr;
    const struct
    {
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
             c.ExecuteBound({QStringLiteral("insert into DbValue(IID,FdName) values ($1,$2)"),
                             {QStringLiteral("c"), QString(QStringLiteral("d\u0000e"))}});
         }},
        {"database disk image is malformed", TDbErrorKind::Corrupt, damaged,
         [&](TSqliteConnection &c) { c.Query(QStringLiteral("select * from DbValue"))->Value(0); }},
    };
    const int limit = DbBusyLimitMs();
    SetDbBusyLimitMs(200);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.engine);
        ClearLastDbError();
        auto session = make<TSqliteConnection>();
        session->SetConnectionString(TSqliteConnection::MakeConnectionString(c.file));
        EXPECT_THROW(c.run(*session), SqlError);
        EXPECT_EQ(LastDbError().kind, c.kind) << LastDbError().text.toStdString();
        const QString told = LastDbErrorDetails();
        EXPECT_EQ(told, DbErrorReason(c.kind));
        EXPECT_FALSE(HasEngineText(told)) << told.toStdString();
        session->Close();
        if (holder) {
            sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(std::exchange(holder, nullptr));
        }
    }
    SetDbBusyLimitMs(limit);
}

// A tool that meets a failure of the system says it in the user's words, without the system's text.
TEST_F(BookFileTest, FileFailuresOfTheToolsAreToldInTheUsersWords)
{
    const QString notAFolder = dirFile(QStringLiteral("plain-file"));
    {
        QFile f(notAFolder);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const struct
    {
        const char *what;
        std::function<bool(QString &)> run;
        QString reason;
        int systemError;
    } cases[] = {
        {"backup into a file taken for a folder",
         [&](QString &error) { return BackupBookFile(book, notAFolder + QStringLiteral("/b.zqbk"), error); },
         QStringLiteral("路径中有一部分不是文件夹"), ENOTDIR},
        {"copy into a folder that does not exist",
         [&](QString &error) { return CopyBookFile(book, dirFile(QStringLiteral("none/copy.wdb")), error); },
         QStringLiteral("文件或文件夹不存在"), ENOENT},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        EXPECT_FALSE(c.run(error));
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
        EXPECT_FALSE(error.contains(QString::fromLocal8Bit(strerror(c.systemError)))) << error.toStdString();
    }
}

} // namespace
} // namespace zq::test
