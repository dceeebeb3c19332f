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

namespace zq::test {
namespace {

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
        QProcess p;
        p.start(
            QCoreApplication::applicationDirPath() + QStringLiteral("/zq_book_tool"),
            {QStringLiteral("lock"), book, QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("0")});
        EXPECT_TRUE(p.waitForFinished(20000));
        EXPECT_TRUE(p.exitCode() == 0 || p.exitCode() == 4) << p.readAllStandardError().toStdString();
        return p.exitCode() == 0;
    }
    QTemporaryDir dir;
    QString book;
};

TEST_F(BookLocksTest, NothingThatReadsTheBookFileDropsTheLockItsSessionHolds)
{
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
    ASSERT_TRUE(writableElsewhere());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(sqlite3_exec(session,
                               "BEGIN IMMEDIATE; insert into DbValue(IID,FdName) values ('held','x')",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        ASSERT_FALSE(writableElsewhere());
        c.run();
        EXPECT_FALSE(writableElsewhere()) << "another desk could write while the session held the book";
        ASSERT_EQ(sqlite3_exec(session, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    sqlite3_close(session);
    EXPECT_TRUE(writableElsewhere());
    EXPECT_TRUE(CheckBookFile(book).text.isEmpty());
}

} // namespace
} // namespace zq::test
