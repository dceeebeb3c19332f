// The file book's tools: the backup stream, backup and restore through the tools menu with their
// refusals, compaction, rebuild, and a process killed in the middle of a backup or a restore.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <functional>
#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sqlite3.h>
#include <zlib.h>

#include "accountbook/Account.h"
#include "accountbook/BookFileTools.h"
#include "accountbook/BookToolsMenu.h"
#include "accountbook/SchemaMend.h"
#include "accountbook/SqliteConnection.h"
#include "framework/comm/Format.h"
#include "framework/comm/MasterDataIntf.h"
#include "support/OlderBook.h"
#include "support/ProductBook.h"

namespace zq::test {
namespace {

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result();
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Backups and safety copies hold every figure of the dealer: readable by the owner alone.
bool ownerOnly(const QString &path)
{
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    return (QFile::permissions(path) & others) == 0 && (QFile::permissions(path) & QFile::ReadOwner);
}

// One value of a file by a connection of its own (the book's session is not asked).
QString fileValue(const QString &path, const QString &sql)
{
    sqlite3 *db = nullptr;
    QString value;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
    }
    sqlite3_close_v2(db);
    return value;
}

class BookToolsTest : public ProductBookTest
{
protected:
    void SetUp() override
    {
        ProductBookTest::SetUp();
        BookToolDialogs() = {};
        BookToolDialogs().SaveFile = [this](const QString &title, const QString &, const QString &suggested) {
            dialogTitles << title;
            suggestedNames << suggested;
            return saveAnswer;
        };
        BookToolDialogs().OpenFile = [this](const QString &title, const QString &) {
            dialogTitles << title;
            return openAnswer;
        };
    }
    void TearDown() override
    {
        BookToolDialogs() = {};
        ProductBookTest::TearDown();
    }
    TFilezqAccountBookElement &fileBook() { return *dynamic_cast<TFilezqAccountBookElement *>(book.get()); }
    // A book of a part "OLD" and blobs of 4000 bytes backed up under name, then its part renamed
    // "NEW"; the backup's path (empty with a test failure when it cannot be written).
    QString backupOfOldThenNew(int blobs, const QString &name)
    {
        // In a table of the book: a table of its own would make the book one this program did
        // not make.
        exec(QStringLiteral(
                 "with recursive n(i) as (select 1 union all select i+1 from n where i<%1) "
                 "insert into DbOption (IID, XMLValue) select 'filler' || i, randomblob(4000) from n")
                 .arg(blobs));
        addPart(QStringLiteral("OLD"));
        QString error;
        const QString backup = dir.filePath(name);
        const bool saved = BackupBookFile(dataFile, backup, error);
        EXPECT_TRUE(saved) << error.toStdString();
        exec(QStringLiteral("update EWare set SerialCode='NEW'"));
        return saved ? backup : QString();
    }

    void addPart(const QString &code)
    {
        exec(Format(
            QStringLiteral("insert into EWare (IID,PathIID,SerialCode,WareName,InPrice,OutPrice) values "
                           "(%s,%s,'%s','配件%s',12.5,20)"),
            {lit(Guid::create()), lit(GUID_ModuleWare), code, code}));
    }
    // A receipt with one stock row, its log row and a user, a customer and a store room.
    void addBusiness()
    {
        const Guid ware = Guid::create(), doc = Guid::create();
        exec(Format(QStringLiteral("insert into EWare (IID,PathIID,SerialCode,WareName,InPrice) values "
                                   "(%s,%s,'P-1','滤清器',8)"),
                    {lit(ware), lit(GUID_ModuleWare)}));
        exec(
            Format(QStringLiteral("insert into EWareFolder (IID,PathIID,FolderName) values (%s,%s,'发动机')"),
                   {lit(Guid::create()), lit(GUID_ModuleWare)}));
        exec(
            Format(QStringLiteral("insert into ECustomer (IID,PathIID,CustomerName) values (%s,%s,'客户甲')"),
                   {lit(Guid::create()), lit(Guid::create())}));
        exec(Format(QStringLiteral("insert into EStoreRoom (IID,StoreRoomName) values (%s,'二号库')"),
                    {lit(Guid::create())}));
        exec(Format(QStringLiteral("insert into Audit (IID,UserName) values (%s,'李四')"),
                    {lit(Guid::create())}));
        exec(Format(QStringLiteral("insert into VInStoreRoom (IID,SN,WareAmount) values (%s,'JH-1',80)"),
                    {lit(doc)}));
        exec(Format(QStringLiteral("insert into RWareIn (IID,WareIID,Amount,PerPrice,StoreRoomIID) values "
                                   "(%s,%s,10,8,%s)"),
                    {lit(Guid::create()), lit(ware), lit(GUID_DefaultStoreRoom)}));
        exec(Format(QStringLiteral("insert into LNewlog (VIID,UserName) values (%s,'张三')"), {lit(doc)}));
    }
    QString tool() const { return QCoreApplication::applicationDirPath() + QStringLiteral("/zq_book_tool"); }
    const TMenuItem *item(TMenuItemDynArray &items, const QString &caption)
    {
        for (const TMenuItem &a : items)
            if (a.Caption == caption)
                return &a;
        return nullptr;
    }
    void run(const QString &caption)
    {
        TMenuItemDynArray items;
        ASSERT_EQ(fileBook().GetMenuItems(items, GUID_NULL, {}), S_OK);
        const TMenuItem *a = item(items, caption);
        ASSERT_TRUE(a) << caption.toStdString();
        ASSERT_TRUE(a->Enabled);
        a->Trigger();
    }
    QString backupFile() const { return dir.filePath(QStringLiteral("备份 1.zqbk")); }

    QString saveAnswer, openAnswer;
    QStringList dialogTitles, suggestedNames;
};

TEST_P(BookToolsTest, TheMenuListsTheToolsInOrderAndNeedsALoginForTheDataCommands)
{
    const QStringList captions{
        QStringLiteral("压缩和修复数据库(&C)"), QStringLiteral("检查帐套文件(&K)..."),
        QStringLiteral("备份数据库(&B)..."),    QStringLiteral("恢复数据库(&R)..."),
        QStringLiteral("帐套重建(&N)..."),      QStringLiteral("定位帐套所在文件夹(&L)"),
        QStringLiteral("设置为默认帐套(&D)...")};
    for (bool loggedIn : {true, false}) {
        if (!loggedIn)
            book->Logout();
        TMenuItemDynArray items;
        ASSERT_EQ(fileBook().GetMenuItems(items, GUID_NULL, {}), S_OK);
        ASSERT_EQ(items.size(), 11);
        QStringList shown;
        for (const TMenuItem &a : items)
            if (!a.Separator)
                shown << a.Caption;
        EXPECT_EQ(shown, captions);
        // A separator with a text is drawn as a heading by styles with menu sections.
        for (int i : {2, 5, 7, 9})
            EXPECT_TRUE(items[i].Separator && items[i].Caption.isEmpty()) << i;
        for (int i : {0, 3, 4, 6})
            EXPECT_EQ(items[i].Enabled, loggedIn) << i;
        for (int i : {1, 8, 10})
            EXPECT_TRUE(items[i].Enabled) << i;
    }
}

// The last tool asks before it makes the book the one the program opens first, as the book's row
// in the list of books does.
TEST_P(BookToolsTest, SetAsDefaultAsksThenStoresTheBooksAddress)
{
    const QString address = book->GetAccountBookAddress();
    program->boxes.clear();
    program->answers = {IDCANCEL};
    run(QStringLiteral("设置为默认帐套(&D)..."));
    ASSERT_EQ(program->boxes.size(), 1u);
    EXPECT_TRUE(program->boxes[0].text.contains(address)) << program->boxes[0].text.toStdString();
    EXPECT_TRUE(host.defaultUNC.isEmpty());
    program->answers = {IDOK};
    run(QStringLiteral("设置为默认帐套(&D)..."));
    EXPECT_EQ(program->boxes.size(), 2u);
    EXPECT_EQ(host.defaultUNC, address);
}

// The backup file is one plain zlib stream of the data: any zlib expands it, also at the edges
// of the 61,440-byte pieces.
TEST_P(BookToolsTest, TheStreamExpandsWithAnyZlibAndRoundTripsAtThePieceEdges)
{
    for (qsizetype size : {qsizetype(0), qsizetype(1), qsizetype(kBackupChunk - 1), qsizetype(kBackupChunk),
                           qsizetype(kBackupChunk + 1), qsizetype(3 * kBackupChunk)}) {
        QByteArray data(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            data[i] = char((i * 7919) >> 3);
        const QString source = dir.filePath(QStringLiteral("plain")),
                      packed = dir.filePath(QStringLiteral("packed"));
        ASSERT_TRUE(writeAll(source, data));
        QString error;
        ASSERT_TRUE(PackFile(source, packed, error)) << error.toStdString();
        const QByteArray stream = readAll(packed);
        QByteArray expanded(size + 1, Qt::Uninitialized);
        uLongf length = uLongf(expanded.size());
        ASSERT_EQ(uncompress(reinterpret_cast<Bytef *>(expanded.data()), &length,
                             reinterpret_cast<const Bytef *>(stream.constData()), uLong(stream.size())),
                  Z_OK)
            << size;
        EXPECT_EQ(expanded.left(qsizetype(length)), data) << size;
        QFile back(dir.filePath(QStringLiteral("back")));
        ASSERT_TRUE(back.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(UnpackFile(packed, back, error)) << size << error.toStdString();
        back.close();
        EXPECT_EQ(readAll(back.fileName()), data) << size;
        EXPECT_TRUE(ownerOnly(packed));
    }
}

TEST_P(BookToolsTest, BackupAndRestoreThroughTheMenuBringBackTheSavedDataAndKeepASafetyCopy)
{
    addPart(QStringLiteral("A-1"));
    saveAnswer = dir.filePath(QStringLiteral("备份 1")); // the suffix is added
    run(QStringLiteral("备份数据库(&B)..."));
    EXPECT_EQ(lastText(), QStringLiteral("数据库备份成功"));
    ASSERT_TRUE(QFileInfo::exists(backupFile()));
    EXPECT_EQ(dialogTitles.value(0), QStringLiteral("数据备份"));
    // The dialog offers the book's name and the day.
    EXPECT_EQ(suggestedNames.value(0), QFileInfo(fileBook().DataFile()).completeBaseName() +
                                           QDate::currentDate().toString(QStringLiteral(" yyyy-MM-dd")) +
                                           QStringLiteral(".zqbk"));

    addPart(QStringLiteral("A-2"));
    // No to the warning: nothing changes.
    openAnswer = backupFile();
    program->answers = {IDNO};
    run(QStringLiteral("恢复数据库(&R)..."));
    EXPECT_EQ(count(QStringLiteral("select count(*) from EWare")), 2);
    EXPECT_TRUE(program->boxes.back().text.contains(QStringLiteral("恢复数据为重要操作")));

    program->answers = {IDYES};
    run(QStringLiteral("恢复数据库(&R)..."));
    EXPECT_EQ(lastText(), QStringLiteral("数据库恢复成功"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from EWare")), 1);
    const QString safety = QDir(BookBackupFolder(dataFile)).filePath(QStringLiteral("Restore.wdb"));
    EXPECT_EQ(fileValue(safety, QStringLiteral("select count(*) from EWare")), QStringLiteral("2"));
    // No expanded copy stays behind in the temporary folder or beside the book.
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(name.startsWith(QLatin1Char('.'))) << name.toStdString();
}

namespace {

// What this process has handed to write calls so far.
qint64 bytesWritten()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

quint64 inode(const QString &path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? quint64(info.st_ino) : 0;
}

} // namespace

// A small disk of its own (a tmpfs of sizeKb), gone with the object; not there when the system
// does not let the tests mount one.
struct TSmallDisk
{
    explicit TSmallDisk(const QString &folder, int sizeKb) : path(folder)
    {
        QDir().mkpath(folder);
        mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0,
                          QStringLiteral("size=%1k").arg(sizeKb).toUtf8().constData()) == 0;
    }
    ~TSmallDisk()
    {
        if (mounted)
            ::umount2(QFile::encodeName(path).constData(), MNT_DETACH);
    }
    QString path;
    bool mounted = false;
};

// A full disk: the backup (its copy beside the book, or the backup file itself) and the restore
// say so in the user's words and name the folder and the disk; the book stays as it was.
TEST_P(BookToolsTest, AFullDiskIsToldInTheUsersWordsAndNamesTheDisk)
{
    const QString backup = backupOfOldThenNew(300, QStringLiteral("full.zqbk"));
    ASSERT_FALSE(backup.isEmpty());
    book->Close();
    // Room for the book and a few hundred kilobytes more.
    TSmallDisk small(dir.filePath(QStringLiteral("small")), int(QFileInfo(dataFile).size() / 1024) + 300);
    if (!small.mounted)
        GTEST_SKIP() << "no small disk can be mounted here";
    const QString smallBook = small.path + QStringLiteral("/book.wdb");
    ASSERT_TRUE(QFile::copy(dataFile, smallBook));
    const QByteArray before = fileHash(smallBook);
    const auto expectFull = [&](const QString &error, const QString &folder) {
        EXPECT_TRUE(error.contains(QStringLiteral("磁盘"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(folder))) << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("disk is full"))) << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("未知错误"))) << error.toStdString();
    };
    QString error;
    {
        SCOPED_TRACE("the backup's copy beside the book");
        EXPECT_FALSE(BackupBookFile(smallBook, dir.filePath(QStringLiteral("b1.zqbk")), error));
        expectFull(error, small.path);
    }
    {
        SCOPED_TRACE("the backup file");
        EXPECT_FALSE(BackupBookFile(dataFile, small.path + QStringLiteral("/b2.zqbk"), error));
        expectFull(error, small.path);
        EXPECT_FALSE(QFileInfo::exists(small.path + QStringLiteral("/b2.zqbk")));
    }
    {
        SCOPED_TRACE("the restore");
        TBookRestore restore(smallBook);
        EXPECT_FALSE(restore.Prepare(backup, error));
        expectFull(error, small.path);
    }
    EXPECT_EQ(fileHash(smallBook), before);
    EXPECT_EQ(fileValue(smallBook, QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
}

// The restore writes the book's bytes once, when it expands the backup beside the book: the
// expanded file then takes the book's name and the former file stays as the safety copy (no copy
// of either is written). A book in the engine's write-ahead mode is written through the engine and
// keeps its safety copy as well; another program's unfinished write refuses the restore.
TEST_P(BookToolsTest, ARestoreWritesTheBookOnceAndKeepsTheFormerFileAsTheSafetyCopy)
{
    const QString backup = backupOfOldThenNew(500, QStringLiteral("once.zqbk"));
    ASSERT_FALSE(backup.isEmpty());
    QString error;
    book->Close();
    const QString safety = QDir(BookBackupFolder(dataFile)).filePath(QStringLiteral("Restore.wdb"));
    ::chmod(QFile::encodeName(dataFile).constData(), 0640);
    const quint64 former = inode(dataFile);
    const qint64 size = QFileInfo(dataFile).size();

    TBookRestore restore(dataFile);
    ASSERT_TRUE(restore.Prepare(backup, error)) << error.toStdString();
    const qint64 before = bytesWritten();
    ASSERT_TRUE(restore.Commit(safety, error)) << error.toStdString();
    const qint64 written = bytesWritten() - before;
    EXPECT_LT(written, size / 4) << "the commit wrote " << written << " bytes of a book of " << size;
    EXPECT_EQ(inode(safety), former);
    EXPECT_NE(inode(dataFile), former);
    EXPECT_EQ(QFileInfo(dataFile).permissions(), QFileInfo(safety).permissions());
    EXPECT_EQ(fileValue(dataFile, QStringLiteral("select SerialCode from EWare")), QStringLiteral("OLD"));
    EXPECT_EQ(fileValue(safety, QStringLiteral("select SerialCode from EWare")), QStringLiteral("NEW"));
    EXPECT_EQ(fileValue(dataFile, QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));

    // Another program in the middle of a write: nothing changes, and the user is told.
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(dataFile).constData(), &other), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(other, "BEGIN IMMEDIATE; update EWare set SerialCode='MID'", nullptr, nullptr, nullptr),
        SQLITE_OK);
    {
        TBookRestore busy(dataFile);
        ASSERT_TRUE(busy.Prepare(backup, error)) << error.toStdString();
        EXPECT_FALSE(busy.Commit(safety, error));
        EXPECT_EQ(error, QStringLiteral("帐套正被其他用户或程序使用,请稍后再试。"));
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    EXPECT_EQ(fileValue(safety, QStringLiteral("select SerialCode from EWare")), QStringLiteral("NEW"));

    // The write-ahead mode.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA journal_mode=WAL; update EWare set SerialCode='WAL'", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    TBookRestore wal(dataFile);
    error.clear();
    ASSERT_TRUE(wal.Prepare(backup, error)) << error.toStdString();
    EXPECT_TRUE(wal.Commit(safety, error)) << error.toStdString();
    sqlite3_close(other);
    EXPECT_EQ(fileValue(dataFile, QStringLiteral("select SerialCode from EWare")), QStringLiteral("OLD"));
    EXPECT_EQ(fileValue(safety, QStringLiteral("select SerialCode from EWare")), QStringLiteral("WAL"));
    EXPECT_EQ(fileValue(dataFile, QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(name.startsWith(QLatin1Char('.'))) << name.toStdString();
}

// A file that is not a whole backup of a book this program knows is refused before anything is
// touched, and the user is told why.
TEST_P(BookToolsTest, ARestoreOfAForeignOrDamagedFileIsRefusedWithTheBookUnchanged)
{
    addPart(QStringLiteral("A-1"));
    QString error;
    const QString good = dir.filePath(QStringLiteral("good.zqbk"));
    ASSERT_TRUE(BackupBookFile(dataFile, good, error)) << error.toStdString();
    const QByteArray stream = readAll(good);
    auto packed = [&](const QString &name, const QByteArray &content) {
        const QString plain = dir.filePath(name + QStringLiteral(".raw")), file = dir.filePath(name);
        writeAll(plain, content);
        PackFile(plain, file, error);
        return file;
    };
    // A book of a newer program: a views revision this build does not know.
    const QString newer = dir.filePath(QStringLiteral("newer.wdb"));
    ASSERT_TRUE(CopyBookFile(dataFile, newer, error));
    fileValue(newer, Format(QStringLiteral("update DbOption set TxtValue='99' where IID=%s"),
                            {lit(GUID_DbOptionViewsRevision)}));
    // A database that is no book.
    const QString other = dir.filePath(QStringLiteral("other.db"));
    fileValue(other, QStringLiteral("create table T (a)"));
    // A book with a damaged page.
    const QString damaged = dir.filePath(QStringLiteral("damaged.wdb"));
    ASSERT_TRUE(CopyBookFile(dataFile, damaged, error));
    {
        QByteArray bytes = readAll(damaged);
        const int pageSize = 4096;
        for (qsizetype i = 2 * pageSize; i < 3 * pageSize; ++i)
            bytes[i] = char(0x5a);
        writeAll(damaged, bytes);
    }
    // Good books that bring a trigger of their own: one empties the parts on the first receipt,
    // one resets every password on the first change of a user.
    auto withTrigger = [&](const QString &name, const QString &trigger) {
        const QString file = dir.filePath(name + QStringLiteral(".wdb"));
        EXPECT_TRUE(CopyBookFile(dataFile, file, error));
        fileValue(file, trigger);
        return packed(name + QStringLiteral(".zqbk"), readAll(file));
    };
    struct Case
    {
        const char *what;
        QString file;
        QString told = {};
    } cases[] = {
        {"not a zlib stream", other},
        {"a cut stream",
         [&] {
             const QString f = dir.filePath(QStringLiteral("cut.zqbk"));
             writeAll(f, stream.left(stream.size() / 2));
             return f;
         }()},
        {"a stream of no database", packed(QStringLiteral("text.zqbk"), QByteArray("配件 list\n"))},
        {"a stream of another database", packed(QStringLiteral("other.zqbk"), readAll(other))},
        {"a book of a newer program", packed(QStringLiteral("newer.zqbk"), readAll(newer))},
        {"a damaged book", packed(QStringLiteral("damaged.zqbk"), readAll(damaged))},
        {"a book that empties the parts",
         withTrigger(QStringLiteral("parts"), QStringLiteral("CREATE TRIGGER TR_Receipt AFTER INSERT ON "
                                                             "VInStoreRoom BEGIN DELETE FROM EWare; END")),
         QStringLiteral("触发器 TR_Receipt")},
        {"a book that resets the passwords",
         withTrigger(QStringLiteral("audit"),
                     QStringLiteral("CREATE TRIGGER TR_Audit_Reset AFTER UPDATE ON Audit BEGIN UPDATE Audit "
                                    "SET PassWrd='', MD5PassWrd=''; END")),
         QStringLiteral("触发器 TR_Audit_Reset")},
    };
    addPart(QStringLiteral("A-2"));
    book->GetSqlDataConn(); // the session stays as it is
    const QByteArray before = fileHash(dataFile);
    for (const Case &c : cases) {
        openAnswer = c.file;
        program->boxes.clear();
        run(QStringLiteral("恢复数据库(&R)..."));
        ASSERT_EQ(program->boxes.size(), 1u) << c.what;
        EXPECT_TRUE(lastText().startsWith(QStringLiteral("数据库恢复失败")))
            << c.what << lastText().toStdString();
        EXPECT_TRUE(lastText().contains(QStringLiteral("现有帐套数据未作任何改动"))) << c.what;
        EXPECT_TRUE(lastText().contains(c.told)) << c.what << lastText().toStdString();
        EXPECT_EQ(fileHash(dataFile), before) << c.what;
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from EWare")), 2);
    // The good backup still restores, and so does one of a book as an older build made it, which
    // then opens (and is brought up to date).
    openAnswer = good;
    program->answers = {IDYES};
    run(QStringLiteral("恢复数据库(&R)..."));
    EXPECT_EQ(lastText(), QStringLiteral("数据库恢复成功"));
    const QString older = dir.filePath(QStringLiteral("older.wdb"));
    ASSERT_TRUE(CopyBookFile(dataFile, older, error));
    for (const QString &statement : FileBookRevision12())
        fileValue(older, statement);
    ASSERT_EQ(fileValue(older, Format(QStringLiteral("select TxtValue from DbOption where IID=%s"),
                                      {lit(GUID_DbOptionViewsRevision)})),
              QStringLiteral("12"));
    openAnswer = packed(QStringLiteral("older.zqbk"), readAll(older));
    program->answers = {IDYES};
    run(QStringLiteral("恢复数据库(&R)..."));
    EXPECT_EQ(lastText(), QStringLiteral("数据库恢复成功"));
    EXPECT_TRUE(CheckBookFile(dataFile).text.isEmpty()) << CheckBookFile(dataFile).text.toStdString();
}

// A backup of a book in the write-ahead mode restores, over a book in either mode, without leaving
// the engine's files of the expanded copy beside the book.
TEST_P(BookToolsTest, AWriteAheadBackupLeavesNothingBesideTheBook)
{
    addPart(QStringLiteral("WAL-1"));
    QString error;
    const QString walBook = dir.filePath(QStringLiteral("wal.wdb"));
    ASSERT_TRUE(CopyBookFile(dataFile, walBook, error)) << error.toStdString();
    EXPECT_EQ(fileValue(walBook, QStringLiteral("PRAGMA journal_mode=WAL")), QStringLiteral("wal"));
    ASSERT_EQ(readAll(walBook).mid(18, 2), QByteArray("\2\2", 2));
    const QString backup = dir.filePath(QStringLiteral("wal.zqbk"));
    ASSERT_TRUE(PackFile(walBook, backup, error)) << error.toStdString();
    QFile::remove(walBook);
    book->Close();
    const QString safety = QDir(BookBackupFolder(dataFile)).filePath(QStringLiteral("Restore.wdb"));
    for (const char *mode : {"DELETE", "WAL"}) {
        SCOPED_TRACE(mode);
        fileValue(dataFile, QStringLiteral("PRAGMA journal_mode=%1").arg(QLatin1String(mode)));
        fileValue(dataFile, QStringLiteral("update EWare set SerialCode='NEW'"));
        TBookRestore restore(dataFile);
        ASSERT_TRUE(restore.Prepare(backup, error)) << error.toStdString();
        ASSERT_TRUE(restore.Commit(safety, error)) << error.toStdString();
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
            EXPECT_FALSE(name.contains(QStringLiteral("~zqtmp"))) << name.toStdString();
        EXPECT_EQ(
            fileValue(dataFile, QStringLiteral("select SerialCode from EWare where SerialCode='WAL-1'")),
            QStringLiteral("WAL-1"));
        EXPECT_EQ(fileValue(dataFile, QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
    }
}

TEST_P(BookToolsTest, EachToolAsksForItsRightAndOpensNoDialogWithoutIt)
{
    const struct
    {
        const char *caption;
        uint32_t missing;
        const char *word;
    } cases[] = {{"备份数据库(&B)...", 1u << 0, "备份数据"},
                 {"恢复数据库(&R)...", 1u << 1, "恢复数据"},
                 {"压缩和修复数据库(&C)", 1u << 3, "压缩和修复数据库"},
                 {"帐套重建(&N)...", 1u << 3, "帐套重建"}};
    bool wizard = false;
    BookToolDialogs().RebuildWizard = [&](const QString &, TRebuildChoice &) { return wizard = true; };
    const QByteArray before = fileHash(dataFile);
    for (const auto &c : cases) {
        user->masks[GUID_zqProgramAuthority] = 0xF & ~c.missing;
        program->boxes.clear();
        run(QString::fromUtf8(c.caption));
        ASSERT_EQ(program->boxes.size(), 1u) << c.caption;
        EXPECT_EQ(lastText(), Format(QStringLiteral("用户 %0:s 没有权限进行 %1:s 操作,操作取消!\r\n\r\n"
                                                    "请联系管理员调整权限或以其他用户登陆。"),
                                     {user->userName, QString::fromUtf8(c.word)}));
    }
    EXPECT_TRUE(dialogTitles.isEmpty());
    EXPECT_FALSE(wizard);
    EXPECT_EQ(fileHash(dataFile), before);
}

// A program of the engine alone has none of the tools' windows: each tool that needs one says so
// and leaves the book as it was.
TEST_P(BookToolsTest, ToolsWithoutTheirWindowFailWithAMessage)
{
    BookToolDialogs() = {};
    const struct
    {
        const char *caption;
        const char *text;
    } cases[] = {{"备份数据库(&B)...", "数据库备份失败\r\n\r\n本程序没有选择文件的窗口,不能选择备份文件。"},
                 {"恢复数据库(&R)...", "数据库恢复失败\r\n\r\n本程序没有选择文件的窗口,不能选择备份文件。"},
                 {"帐套重建(&N)...", "帐套重建失败\r\n\r\n本程序没有帐套重建向导,不能选择新帐套。"}};
    const QByteArray before = fileHash(dataFile);
    const QStringList files = QDir(dir.path()).entryList(QDir::Files);
    for (const auto &c : cases) {
        program->boxes.clear();
        run(QString::fromUtf8(c.caption));
        ASSERT_EQ(program->boxes.size(), 1u) << c.caption;
        EXPECT_EQ(lastText(), QString::fromUtf8(c.text));
    }
    EXPECT_EQ(fileHash(dataFile), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), files) << "no file was written";
}

TEST_P(BookToolsTest, CompactionIsConfirmedKeepsASafetyCopyAndShrinksTheFile)
{
    exec(Format(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<3000) "
                               "insert into EWare (IID,PathIID,SerialCode,WareName,Comments) select "
                               "'{'||hex(randomblob(16))||'}',%s,'C-'||i,'配件',hex(randomblob(300)) from n"),
                {lit(GUID_ModuleWare)}));
    exec(QStringLiteral("delete from EWare where SerialCode<>'C-7'"));
    const qint64 before = QFileInfo(dataFile).size();
    program->answers = {IDNO};
    run(QStringLiteral("压缩和修复数据库(&C)"));
    EXPECT_EQ(program->boxes.size(), 1u);
    EXPECT_EQ(QFileInfo(dataFile).size(), before);

    program->answers = {IDYES};
    run(QStringLiteral("压缩和修复数据库(&C)"));
    EXPECT_EQ(lastText(), QStringLiteral("数据库压缩成功"));
    EXPECT_LT(QFileInfo(dataFile).size(), before / 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from EWare")), 1); // the session reopens
    const QString safety = QDir(BookBackupFolder(dataFile))
                               .filePath(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                                         QStringLiteral("back.wdb"));
    EXPECT_EQ(QFileInfo(safety).size(), before);
    EXPECT_TRUE(ownerOnly(safety));
}

// What a rebuilt book holds, by the boxes ticked in the wizard.
TEST_P(BookToolsTest, RebuildKeepsTheChosenMasterDataAndNoDocuments)
{
    addBusiness();
    const Guid admin = GUID_AdministratorAccount;
    struct Case
    {
        const char *what;
        TRebuildKind kind;
        int flags;
        int users, parts, partFolders, customers, rooms;
    } cases[] = {
        {"blank", TRebuildKind::Blank, rkAll, 1, 0, 1, 0, 1},
        {"nothing kept", TRebuildKind::FromCurrent, 0, 1, 0, 1, 0, 1},
        {"everything kept", TRebuildKind::FromCurrent, rkAll, 2, 1, 2, 1, 2},
        {"parts only", TRebuildKind::FromCurrent, rkParts, 1, 1, 2, 0, 1},
    };
    const qlonglong templateFolders = count(QStringLiteral("select count(*) from EWareFolder")) - 1;
    int n = 0;
    for (const Case &c : cases) {
        const QString target = dir.filePath(QStringLiteral("new %1.wdb").arg(++n));
        QString error;
        ASSERT_TRUE(RebuildBookFile(dataFile, target, c.kind, c.flags, error))
            << c.what << error.toStdString();
        auto v = [&](const QString &sql) { return fileValue(target, sql).toLongLong(); };
        EXPECT_EQ(v(QStringLiteral("select count(*) from Audit")), c.users) << c.what;
        EXPECT_EQ(v(Format(QStringLiteral("select count(*) from Audit where IID=%s"), {lit(admin)})), 1)
            << c.what;
        EXPECT_EQ(v(QStringLiteral("select count(*) from EWare")), c.parts) << c.what;
        EXPECT_EQ(v(QStringLiteral("select count(*) from EWareFolder")), templateFolders + c.partFolders - 1)
            << c.what;
        EXPECT_EQ(v(QStringLiteral("select count(*) from ECustomer")), c.customers) << c.what;
        EXPECT_EQ(v(QStringLiteral("select count(*) from EStoreRoom")), c.rooms) << c.what;
        for (const char *table : {"VInStoreRoom", "RWareIn", "RWareStock", "LNewlog"})
            EXPECT_EQ(v(QStringLiteral("select count(*) from ") + QLatin1String(table)), 0)
                << c.what << table;
        EXPECT_EQ(v(Format(QStringLiteral("select TxtValue from DbOption where IID=%s"),
                           {lit(GUID_DbOptionViewsRevision)})),
                  kBookViewsRevision)
            << c.what;
        EXPECT_TRUE(CheckBookFile(target).ok() && CheckBookFile(target).text.isEmpty()) << c.what;
    }
    // An existing target is refused and left as it was.
    const QString existing = dir.filePath(QStringLiteral("new 1.wdb"));
    const QByteArray before = fileHash(existing);
    QString error;
    EXPECT_FALSE(RebuildBookFile(dataFile, existing, TRebuildKind::FromCurrent, rkAll, error));
    EXPECT_TRUE(error.contains(QStringLiteral("已经存在")));
    EXPECT_EQ(fileHash(existing), before);
}

// The wizard's answers through the menu: the new book becomes the default one.
TEST_P(BookToolsTest, RebuildFromTheMenuWritesTheBookAndSetsItAsDefault)
{
    addBusiness();
    const QString target = dir.filePath(QStringLiteral("重建.wdb"));
    BookToolDialogs().RebuildWizard = [&](const QString &current, TRebuildChoice &choice) {
        EXPECT_EQ(current, dataFile);
        choice.Kind = TRebuildKind::FromCurrent;
        choice.KeepFlags = rkParts | rkUsers;
        choice.TargetFile = target;
        choice.AutoOpen = false;
        return true;
    };
    run(QStringLiteral("帐套重建(&N)..."));
    EXPECT_EQ(fileValue(target, QStringLiteral("select count(*) from EWare")), QStringLiteral("1"));
    EXPECT_EQ(host.defaultUNC, QStringLiteral("JET4:") + target);
    EXPECT_TRUE(lastText().contains(target));
    // Again onto the same file: refused, the file stays.
    const QByteArray before = fileHash(target);
    run(QStringLiteral("帐套重建(&N)..."));
    EXPECT_TRUE(lastText().startsWith(QStringLiteral("帐套重建失败")));
    EXPECT_EQ(fileHash(target), before);
}

// Any tool killed at any point leaves the book whole: the former data, or after the restore's last
// step the restored data; a killed backup or rebuild leaves no target. Once the book is opened
// again (the leftovers removed and the book checked as at every opening) nothing the killed run
// wrote is left: no copy in the system's temporary folder, no partial file or journal beside the
// book or among its safety copies.
TEST_P(BookToolsTest, AKilledToolLeavesTheBookWholeAndNothingOfSizeOnceTheBookIsOpenedAgain)
{
    // Enough data for several progress reports in every step.
    const QString backup = backupOfOldThenNew(3000, QStringLiteral("k.zqbk"));
    ASSERT_FALSE(backup.isEmpty());
    QString error;
    exec(QStringLiteral(
        "delete from DbOption where IID like 'filler%' and rowid % 2 = 0")); // something to compact
    book->Close();
    const QString tmp = dir.filePath(QStringLiteral("tmp")), safeties = BookBackupFolder(dataFile);
    ASSERT_TRUE(QDir().mkpath(tmp));
    ASSERT_TRUE(QDir().mkpath(safeties));
    const QString killedBackup = dir.filePath(QStringLiteral("killed.zqbk")),
                  rebuilt = dir.filePath(QStringLiteral("rebuilt.wdb")),
                  compactSafety = QDir(safeties).filePath(QStringLiteral("compact back.wdb"));
    auto listing = [](const QString &folder) {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    };
    const QStringList before = listing(dir.path());
    const struct
    {
        const char *mode, *step;
        int n;
    } cases[] = {
        {"backup", "复制帐套文件", 1},
        {"backup", "压缩数据", 1},
        {"backup", "压缩数据", 100},
        {"restore", "解压数据", 1},
        {"restore", "解压数据", 100},
        {"restore", "恢复帐套数据", 1},
        {"restore", "恢复帐套数据", 2},
        {"compact", "复制帐套文件", 2},
        {"compact", "压缩和修复数据库", 1},
        {"compact", "压缩和修复数据库", 3},
        {"rebuild", "复制帐套数据", 5},
        {"backup", "", 0},
        {"restore", "", 0},
        {"compact", "", 0},
        {"rebuild", "", 0},
    };
    QString expected = QStringLiteral("NEW");
    for (const auto &c : cases) {
        const QString mode = QString::fromLatin1(c.mode),
                      what = mode + QString::fromUtf8(c.step) + QString::number(c.n);
        SCOPED_TRACE(what.toStdString());
        const QString argument = mode == QLatin1String("backup")    ? killedBackup
                                 : mode == QLatin1String("restore") ? backup
                                 : mode == QLatin1String("compact") ? compactSafety
                                                                    : rebuilt;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tmp);
        p.setProcessEnvironment(env);
        p.start(tool(), {mode, dataFile, argument, QString::fromUtf8(c.step), QString::number(c.n)});
        ASSERT_TRUE(p.waitForFinished(60000));
        const bool killed = p.exitStatus() == QProcess::CrashExit;
        EXPECT_EQ(killed, c.n > 0) << p.readAllStandardError().toStdString();
        if (mode == QLatin1String("backup") || mode == QLatin1String("rebuild")) {
            EXPECT_EQ(QFileInfo::exists(argument), !killed);
        }
        if (mode == QLatin1String("restore") && !killed)
            expected = QStringLiteral("OLD");

        // The next start: the opening removes what the killed run left and finishes its write.
        RemoveBookToolLeftovers(dataFile);
        EXPECT_TRUE(CheckBookFile(dataFile).text.isEmpty());
        EXPECT_EQ(fileValue(dataFile, QStringLiteral("select SerialCode from EWare")), expected);
        EXPECT_EQ(fileValue(dataFile, QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
        QStringList allowed = before;
        for (const QString &kept : {killedBackup, rebuilt})
            if (QFileInfo::exists(kept))
                allowed << QFileInfo(kept).fileName();
        // A journal the engine had only begun (empty, so nothing to roll back) may stay.
        for (const QString &name : listing(dir.path()))
            EXPECT_TRUE(allowed.contains(name) || (name == fileName + QStringLiteral("-journal") &&
                                                   QFileInfo(dir.filePath(name)).size() == 0))
                << name.toStdString() << " " << QFileInfo(dir.filePath(name)).size();
        for (const QString &name : listing(safeties))
            EXPECT_TRUE(name == QLatin1String("Restore.wdb") || name == QLatin1String("compact back.wdb"))
                << name.toStdString();
        EXPECT_EQ(listing(tmp), QStringList());
        QFile::remove(rebuilt);
    }

    // An import killed while it writes a group of parts: the group goes at the next start, with
    // the journal it left, and the groups written before stay whole.
    const QString parts = dir.filePath(QStringLiteral("parts.xml"));
    {
        QByteArray text = "<Wares>";
        for (int i = 0; i < 5000; ++i)
            text += QStringLiteral("<Ware SerialCode=\"IMP-%1\" WareName=\"导入%1\"/>").arg(i).toUtf8();
        ASSERT_TRUE(writeAll(parts, text + "</Wares>"));
    }
    const QString journal = dataFile + QStringLiteral("-journal");
    QProcess import;
    import.start(tool(), {QStringLiteral("import"), dataFile, parts, QString(), QStringLiteral("0")});
    ASSERT_TRUE(import.waitForReadyRead(60000)) << import.readAllStandardError().toStdString();
    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(journal) && import.state() == QProcess::Running && clock.elapsed() < 60000)
        ::usleep(100);
    import.kill();
    ASSERT_TRUE(import.waitForFinished(60000));
    EXPECT_EQ(import.exitStatus(), QProcess::CrashExit) << "the import ended before it was killed";
    RemoveBookToolLeftovers(dataFile);
    EXPECT_TRUE(CheckBookFile(dataFile).text.isEmpty());
    EXPECT_EQ(QFileInfo(journal).size(), 0);
    EXPECT_EQ(fileValue(dataFile, QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
    const int imported =
        fileValue(dataFile, QStringLiteral("select count(*) from EWare where SerialCode like 'IMP-%'"))
            .toInt();
    EXPECT_EQ(imported % 200, 0) << imported;
    EXPECT_LT(imported, 5000);
    for (const QString &name : listing(dir.path()))
        EXPECT_TRUE(before.contains(name) || name == QFileInfo(killedBackup).fileName() ||
                    name == QFileInfo(parts).fileName() ||
                    (name == QFileInfo(journal).fileName() && QFileInfo(dir.filePath(name)).size() == 0))
            << name.toStdString();

    // The finished backup restores like the first one; the finished compaction kept its copy.
    TBookRestore restore(dataFile);
    EXPECT_TRUE(restore.Prepare(killedBackup, error)) << error.toStdString();
    EXPECT_TRUE(CheckBookFile(compactSafety).text.isEmpty());
}

// Another program's tool still at work keeps its temporary file; only what nobody holds goes.
TEST_P(BookToolsTest, LeftoversAreRemovedOnlyWhenNoToolHoldsThem)
{
    TToolTempFile held;
    QString error;
    ASSERT_TRUE(held.Create(dataFile, error)) << error.toStdString();
    ASSERT_TRUE(writeAll(held.Path() + QStringLiteral("-journal"), "journal"));
    const QString left = dir.filePath(QLatin1Char('.') + fileName + QStringLiteral("~zqtmp.abcdef"));
    const QString orphan =
        dir.filePath(QLatin1Char('.') + fileName + QStringLiteral("~zqtmp.gone00-journal"));
    const QString other = dir.filePath(QStringLiteral(".notes~tmp.abcdef"));
    for (const QString &f : {left, left + QStringLiteral("-journal"), orphan, other})
        ASSERT_TRUE(writeAll(f, QByteArray(4096, 'x')));
    EXPECT_EQ(RemoveBookToolLeftovers(dataFile), 3);
    EXPECT_TRUE(QFileInfo::exists(held.Path()));
    EXPECT_TRUE(QFileInfo::exists(held.Path() + QStringLiteral("-journal")));
    for (const QString &f : {left, left + QStringLiteral("-journal"), orphan})
        EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_TRUE(QFileInfo::exists(dataFile));
}

// The book, its journal, its safety copies and any other database are never a backup's target:
// the user is told why and every file stays as it was.
TEST_P(BookToolsTest, ABackupIsNeverWrittenOverTheBookItsJournalOrASafetyCopy)
{
    addPart(QStringLiteral("A-1"));
    QString error;
    const QString safeties = BookBackupFolder(dataFile);
    ASSERT_TRUE(QDir().mkpath(safeties));
    const QString restoreCopy = QDir(safeties).filePath(QStringLiteral("Restore.wdb")),
                  compactCopy = QDir(safeties).filePath(QStringLiteral("2026-01-05back.wdb")),
                  otherBook = dir.filePath(QStringLiteral("other.wdb"));
    for (const QString &copy : {restoreCopy, compactCopy, otherBook})
        ASSERT_TRUE(CopyBookFile(dataFile, copy, error)) << error.toStdString();
    const QString symlink = dir.filePath(QStringLiteral("link.wdb")),
                  hardLink = dir.filePath(QStringLiteral("hard.wdb"));
    ASSERT_TRUE(QFile::link(dataFile, symlink));
    ASSERT_EQ(::link(QFile::encodeName(dataFile).constData(), QFile::encodeName(hardLink).constData()), 0);
    const struct
    {
        QString target, reason;
    } cases[] = {
        {dataFile, QStringLiteral("正在使用的帐套文件本身")},
        {dir.path() + QStringLiteral("/./") + fileName, QStringLiteral("正在使用的帐套文件本身")},
        {symlink, QStringLiteral("正在使用的帐套文件本身")},
        {hardLink, QStringLiteral("正在使用的帐套文件本身")},
        {dataFile + QStringLiteral("-journal"), QStringLiteral("日志文件")},
        {restoreCopy, QStringLiteral("安全副本")},
        {compactCopy, QStringLiteral("安全副本")},
        {otherBook, QStringLiteral("帐套或数据库文件")},
    };
    book->GetSqlDataConn();
    QMap<QString, QByteArray> hashes;
    for (const auto &c : cases)
        hashes[c.target] = fileHash(c.target);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        saveAnswer = c.target;
        program->boxes.clear();
        run(QStringLiteral("备份数据库(&B)..."));
        EXPECT_TRUE(lastText().startsWith(QStringLiteral("数据库备份失败"))) << lastText().toStdString();
        EXPECT_TRUE(lastText().contains(c.reason)) << lastText().toStdString();
        EXPECT_EQ(fileHash(c.target), hashes[c.target]);
    }
    EXPECT_FALSE(QFileInfo::exists(dataFile + QStringLiteral("-journal")));
    EXPECT_TRUE(CheckBookFile(dataFile).text.isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from EWare")), 1);
    // A name beside them is still taken.
    saveAnswer = dir.filePath(QStringLiteral("book backup"));
    run(QStringLiteral("备份数据库(&B)..."));
    EXPECT_EQ(lastText(), QStringLiteral("数据库备份成功"));
}

constexpr qint64 kMiB = 1 << 20;

// A stream into a file, deflated piece by piece from what make gives (empty: the end).
QString deflated(const QString &path, const std::function<QByteArray()> &make)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (bool end = false; !end;) {
        QByteArray in = make();
        end = in.isEmpty();
        z.next_in = reinterpret_cast<Bytef *>(in.data());
        z.avail_in = uInt(in.size());
        do {
            z.next_out = reinterpret_cast<Bytef *>(buffer.data());
            z.avail_out = uInt(buffer.size());
            deflate(&z, end ? Z_FINISH : Z_NO_FLUSH);
            out.write(buffer.constData(), buffer.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return path;
}

// A database header of pageSize-byte pages counting pages (stale: the count is not current).
QByteArray header(quint32 pages, bool stale = false)
{
    QByteArray h(100, '\0');
    h.replace(0, 16, QByteArray("SQLite format 3\0", 16));
    h[16] = 0x10; // 4096-byte pages
    auto put = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            h[at + i] = char(v >> (24 - 8 * i));
    };
    put(24, 7);
    put(28, pages);
    put(92, stale ? 6 : 7);
    return h;
}

// Bombs and foreign streams are refused from their first bytes or at their bound, not after all
// of them is written; bytes after the stream are refused.
TEST_P(BookToolsTest, ARestoreStopsBombsAndForeignStreamsEarlyAndRefusesTrailingBytes)
{
    auto zeros = [](qint64 total, const QByteArray &first) {
        auto left = std::make_shared<qint64>(total);
        auto head = std::make_shared<QByteArray>(first);
        return [left, head]() {
            QByteArray piece = *head;
            head->clear();
            const qint64 n = std::min<qint64>(*left, kMiB) - piece.size();
            if (*left <= 0)
                return QByteArray();
            piece += QByteArray(std::max<qint64>(n, 0), '\0');
            *left -= piece.size();
            return piece;
        };
    };
    QString error;
    const QString good = dir.filePath(QStringLiteral("good.zqbk"));
    ASSERT_TRUE(BackupBookFile(dataFile, good, error)) << error.toStdString();
    const QString trailing = dir.filePath(QStringLiteral("trailing.zqbk"));
    ASSERT_TRUE(writeAll(trailing, readAll(good) + "more"));
    const struct
    {
        const char *what;
        QString file;
        qint64 bound; // most bytes written before it stops
        QString reason;
        qint64 free = -1; // the free space the disk stands for (-1: as it is)
    } cases[] = {
        // 4 GiB by its header, past any sane ratio of its packed size (or the free space): stopped at
        // its header.
        {"a header of 4 GiB", deflated(dir.filePath(QStringLiteral("b1")), zeros(2 * kMiB, header(1u << 20))),
         0, QString()},
        // No database at all: stopped at its first bytes.
        {"zeros", deflated(dir.filePath(QStringLiteral("b2")), zeros(2 * kMiB, {})), 0,
         QStringLiteral("不是帐套文件")},
        // A header of 2 pages followed by 80 MB: stopped at the length the header gives.
        {"longer than its header", deflated(dir.filePath(QStringLiteral("b3")), zeros(2 * kMiB, header(2))),
         2 * 4096, QStringLiteral("文件头")},
        // A stale count: stopped at the ratio bound (the floor: zeros pack a thousandfold).
        {"a stale header", deflated(dir.filePath(QStringLiteral("b4")), zeros(96 * kMiB, header(2, true))),
         kBackupRatioFloor, QStringLiteral("倍")},
        {"bytes after the stream", trailing, 0, QStringLiteral("多余")},
        // A disk with 1 MiB free: a header asking for 2 MiB is refused at once, a stale one at the
        // free space, both saying how much room there is.
        {"a header larger than the free space",
         deflated(dir.filePath(QStringLiteral("b5")), zeros(2 * kMiB, header(512))), 0,
         QStringLiteral("磁盘只有 1.0 MB 可用"), kMiB},
        {"a stale header past the free space",
         deflated(dir.filePath(QStringLiteral("b6")), zeros(8 * kMiB, header(2, true))), kMiB,
         QStringLiteral("磁盘只有 1.0 MB 可用"), kMiB},
    };
    const auto realFree = BookToolFreeSpace();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.file.isEmpty());
        QFile out(dir.filePath(QStringLiteral("expanded")));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        error.clear();
        BookToolFreeSpace() = [&](const QString &folder) { return c.free >= 0 ? c.free : realFree(folder); };
        EXPECT_FALSE(UnpackFile(c.file, out, error, nullptr, true));
        BookToolFreeSpace() = realFree;
        out.close();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
        if (c.free >= 0) {
            EXPECT_LE(out.size(), c.bound);
        } else if (c.bound > 0) {
            EXPECT_LE(out.size(), std::max(c.bound, QFileInfo(c.file).size() * kBackupRatio));
        } else if (c.file != trailing) {
            EXPECT_EQ(out.size(), 0);
        }
    }
    // Through the menu the book is left as it was, and the good backup still restores.
    addPart(QStringLiteral("A-2"));
    book->GetSqlDataConn();
    const QByteArray before = fileHash(dataFile);
    openAnswer = trailing;
    run(QStringLiteral("恢复数据库(&R)..."));
    EXPECT_TRUE(lastText().startsWith(QStringLiteral("数据库恢复失败"))) << lastText().toStdString();
    EXPECT_TRUE(lastText().contains(QStringLiteral("多余")));
    EXPECT_EQ(fileHash(dataFile), before);
    openAnswer = good;
    program->answers = {IDYES};
    run(QStringLiteral("恢复数据库(&R)..."));
    EXPECT_EQ(lastText(), QStringLiteral("数据库恢复成功"));
}

INSTANTIATE_TEST_SUITE_P(File, BookToolsTest, testing::Values(Engine::Sqlite), EngineName);

} // namespace
} // namespace zq::test
