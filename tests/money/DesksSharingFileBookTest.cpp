// Desks posting into one file book at once, in processes of their own: with long waits behind each
// other, with the pages of a book past 4 MB checked in the background all the while, and killed at
// random in the middle of their postings. No desk crashes, the book passes the engine's full check
// after every round, and every figure it keeps equals its recomputation from the rows. Once a
// check has found damage, a desk writes nothing more.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include "accountbook/SqliteConnection.h"
#include "support/DamagedBook.h"
#include "support/KeptFigures.h"
#include "support/LinesFixture.h"

namespace zq::test {
namespace {

class DesksSharingFileBookTest : public TwoPartsTest
{
protected:
    // Starts a writer process posting count receipts of the two parts (kind: its ZQ_WRITER_KIND;
    // more: other variables of its environment).
    std::unique_ptr<QProcess> startDesk(int desk, int count, const QString &kind,
                                        const QStringList &more = {})
    {
        const QString file = dir.path() + QStringLiteral("/desk%1.xml").arg(desk);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lines(InStoreRoomKind().LineKind,
                      {{partA->GetID(), Currency(1 + desk), Currency::fromRaw(70000 + 3333 * desk)},
                       {partB->GetID(), Currency(2), Currency::fromRaw(37777)}})
                    .toUtf8());
        f.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZQ_WRITER_KIND"), kind);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const QString &variable : more)
            env.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationDirPath() + QStringLiteral("/zq_document_writer"),
                 {QStringLiteral("sqlite"), dataFile, QString::number(count), room.toString(),
                  partner.toString(), file});
        EXPECT_TRUE(p->waitForStarted(20000));
        return p;
    }
    // What the engine's full check and the opening's check say of the book, and the kept figures
    // that differ from the rows.
    void expectWhole(const char *when)
    {
        SCOPED_TRACE(when);
        EXPECT_EQ(value(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
        const TBookFileCheck check = CheckBookFile(dataFile);
        EXPECT_TRUE(check.text.isEmpty()) << check.text.toStdString();
        const QStringList wrong = KeptFiguresMismatches(conn.get());
        EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
    }
    // Parts enough to make the book larger than bytes, as a dealer's catalogue does (they move no
    // stock). The book's session is closed.
    void growPast(qint64 bytes)
    {
        book->Close();
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(dataFile).constData(), &db), SQLITE_OK);
        const QByteArray sql =
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n "
                           "WHERE i < %1) INSERT INTO EWare (IID, SerialCode, WareName, "
                           "ApplyFor) SELECT 'fill-' || i, 'FILL-' || i, hex(randomblob(60)), "
                           "hex(randomblob(60)) FROM n")
                .arg(bytes / 300)
                .toUtf8();
        ASSERT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
        ASSERT_GT(QFileInfo(dataFile).size(), bytes);
    }
    // Every desk process ended by itself, having posted what it was asked.
    void expectPosted(std::vector<std::unique_ptr<QProcess>> &desks, int count)
    {
        for (auto &p : desks) {
            ASSERT_TRUE(p->waitForFinished(180000));
            EXPECT_EQ(p->exitStatus(), QProcess::NormalExit) << "a desk crashed";
            EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
            EXPECT_EQ(QString::fromUtf8(p->readAllStandardOutput()).trimmed(),
                      QStringLiteral("posted %1").arg(count));
        }
    }
    // The writers' setting that checks the pages in the background, again and again.
    const QStringList checking{QStringLiteral("ZQ_WRITER_FILE_CHECK=1")};
};

TEST_P(DesksSharingFileBookTest, DesksPostingWhileTheirPagesAreCheckedInTheBackgroundLeaveTheBookWhole)
{
    constexpr int kDesks = 4, kReceipts = 40;
    growPast(qint64(4) << 20);
    std::vector<std::unique_ptr<QProcess>> desks;
    for (int d = 0; d < kDesks; ++d)
        desks.push_back(startDesk(d, kReceipts, QString(), checking));
    expectPosted(desks, kReceipts);
    EXPECT_EQ(count(QStringLiteral("select count(*) from VInStoreRoom")), kDesks * kReceipts);
    expectWhole("after the desks");
}

// One index entry changed in place while a desk works: once its check has found that, the desk's
// postings are refused, also those whose statements it had compiled before, and the file stays as
// the damage left it.
TEST_P(DesksSharingFileBookTest, OnceTheCheckHasFoundDamageADeskWritesNothingMore)
{
    constexpr int kReceipts = 6;
    book->Close();
    const QString go = dir.path() + QStringLiteral("/go");
    std::unique_ptr<QProcess> desk =
        startDesk(0, kReceipts, QStringLiteral("gate"), {QStringLiteral("ZQ_WRITER_GO=") + go});
    // The desk has posted with its check held back.
    QElapsedTimer clock;
    clock.start();
    while (QDir(dir.path()).entryList({QStringLiteral("go.ready.*")}).isEmpty() && clock.elapsed() < 60000 &&
           desk->state() != QProcess::NotRunning)
        QThread::msleep(10);
    ASSERT_FALSE(QDir(dir.path()).entryList({QStringLiteral("go.ready.*")}).isEmpty())
        << desk->readAllStandardError().toStdString();
    // One index entry changed in place.
    const QByteArray data = DamageIndexEntry(dataFile);
    ASSERT_FALSE(data.isEmpty());
    QFile(go).open(QIODevice::WriteOnly);
    ASSERT_TRUE(desk->waitForFinished(120000));
    EXPECT_EQ(desk->exitCode(), 0) << desk->readAllStandardError().toStdString();
    const QStringList said =
        QString::fromUtf8(desk->readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(said.size(), 2) << said.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(said[0], QStringLiteral("posted %1 refused %1").arg(kReceipts));
    // Told in the user's words, not the engine's.
    EXPECT_TRUE(said[1].startsWith(QStringLiteral("帐套是只读的"))) << said[1].toStdString();
    EXPECT_FALSE(said[1].contains(QStringLiteral("not authorized"))) << said[1].toStdString();
    QFile after(dataFile);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_TRUE(after.readAll() == data) << "the damaged book was written";
}

TEST_P(DesksSharingFileBookTest, DesksWaitingBehindALongWritePostEverythingAndRunNothingInsideTheWait)
{
    constexpr int kDesks = 3, kReceipts = 8;
    // Long against a posting, well inside the busy limit.
    constexpr int kHoldMs = 1200;
    book->Close();
    std::vector<std::unique_ptr<QProcess>> desks;
    for (int d = 0; d < kDesks; ++d)
        desks.push_back(startDesk(d, kReceipts, QStringLiteral("desk")));
    // Another desk holds the write lock again and again while they post.
    sqlite3 *holder = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(dataFile).constData(), &holder), SQLITE_OK);
    // It asks for the lock every millisecond, so that it gets it between two postings of the desks.
    sqlite3_busy_handler(
        holder,
        [](void *, int count) {
            sqlite3_sleep(1);
            return count < 20000 ? 1 : 0;
        },
        nullptr);
    const auto running = [&] {
        for (auto &p : desks)
            if (p->state() != QProcess::NotRunning)
                return true;
        return false;
    };
    int holds = 0;
    QElapsedTimer clock;
    clock.start();
    while (running() && clock.elapsed() < 180000) {
        ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        QThread::msleep(kHoldMs);
        ASSERT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        ++holds;
        // (Also how a process's end is noticed.)
        for (auto &p : desks)
            p->waitForFinished(25);
    }
    sqlite3_close(holder);
    EXPECT_GT(holds, 2);
    qint64 longest = 0;
    for (auto &p : desks) {
        ASSERT_TRUE(p->state() == QProcess::NotRunning || p->waitForFinished(60000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit) << "a desk crashed";
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        // No read of the desk's timer ran inside a posting, waits included.
        const QStringList said =
            QString::fromUtf8(p->readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
        ASSERT_EQ(said.size(), 6) << said.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(said.mid(0, 4).join(QLatin1Char(' ')), QStringLiteral("posted %1 inside 0").arg(kReceipts));
        longest = std::max(longest, said[5].toLongLong());
    }
    // Some posting waited behind the long write.
    EXPECT_GT(longest, kHoldMs / 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from VInStoreRoom")), kDesks * kReceipts);
    expectWhole("after the desks");
}

TEST_P(DesksSharingFileBookTest, DesksKilledAtRandomWhilePostingLeaveTheBookWholeAfterEveryRound)
{
    constexpr int kDesks = 3, kRounds = 4;
    QRandomGenerator random(20261217);
    growPast(qint64(4) << 20);
    int killed = 0;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::unique_ptr<QProcess>> desks;
        for (int d = 0; d < kDesks; ++d)
            desks.push_back(startDesk(d, 100000, QString(), checking));
        // Killed one after the other, each 0.4 to 1.5 s after the round began.
        std::vector<int> at;
        for (int d = 0; d < kDesks; ++d)
            at.push_back(400 + int(random.bounded(1100)));
        std::sort(at.begin(), at.end());
        QElapsedTimer clock;
        clock.start();
        for (int d = 0; d < kDesks; ++d) {
            while (clock.elapsed() < at[d])
                QThread::msleep(10);
            if (desks[d]->state() != QProcess::NotRunning) {
                desks[d]->kill();
                ++killed;
            }
        }
        for (auto &p : desks) {
            ASSERT_TRUE(p->state() == QProcess::NotRunning || p->waitForFinished(20000));
            EXPECT_EQ(p->exitStatus(), QProcess::CrashExit) << p->readAllStandardError().toStdString();
        }
        expectWhole(QStringLiteral("round %1").arg(round).toUtf8().constData());
        book->Close();
    }
    EXPECT_EQ(killed, kDesks * kRounds);
    EXPECT_GT(count(QStringLiteral("select count(*) from VInStoreRoom")), 0);
}

INSTANTIATE_TEST_SUITE_P(File, DesksSharingFileBookTest, testing::Values(Engine::Sqlite), EngineName);

} // namespace
} // namespace zq::test
