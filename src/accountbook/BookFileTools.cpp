#include "BookFileTools.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QUrl>

#include <sqlite3.h>
#include <zlib.h>

#include "Account.h"
#include "SchemaMend.h"
#include "SqliteConnection.h"
#include "framework/comm/TaskSteps.h"
#include "framework/comm/DocumentManagerServices.h"
#include "framework/comm/Format.h"
#include "framework/comm/MasterDataIntf.h"
#include "framework/comm/ResourceLibrary.h"
#include "framework/comm/SqlDialect.h"

namespace zq {

namespace {

Q_LOGGING_CATEGORY(fileLog, "zq.failure")

constexpr int kBusyMs = 5000;
// Pages copied between two progress reports of an online copy.
constexpr int kCopyPages = 1024;

// What failed, in the user's words; the engine's own text goes to the log.
QString sqliteMessage(sqlite3 *db, int code = -1)
{
    if (code < 0)
        code = db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM;
    const QString file = db ? QString::fromUtf8(sqlite3_db_filename(db, "main")) : QString();
    if ((code & 0xff) == SQLITE_FULL)
        return DiskFullText(file);
    return SqliteFailureText(db, code, file);
}

bool diskFullErrno(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

// Why writing path through device failed: the full disk in the user's words.
QString writeFailure(const QIODevice &device, const QString &path)
{
    const auto *file = qobject_cast<const QFileDevice *>(&device);
    if ((file && file->error() == QFileDevice::ResourceError) || diskFullErrno(errno))
        return DiskFullText(path);
    return file ? FileFailureReason(*file) : QStringLiteral("写入出错");
}

// Why writing path failed with errno error.
QString writeFailure(int error, const QString &path)
{
    return diskFullErrno(error)
               ? DiskFullText(path)
               : Format(QStringLiteral("无法写入文件 %s:%s"), {path, FileFailureReason(error)});
}

bool fsyncPath(const QString &path, bool folder)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), (folder ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool cancelled(IProgressTaskCallback *progress)
{
    return progress && progress->IsCancelled();
}

// One SQLite connection closed with its scope.
struct TDb
{
    sqlite3 *db = nullptr;
    ~TDb() { sqlite3_close_v2(db); }
    bool open(const QString &path, int flags, QString &error)
    {
        if (OpenSqlite(QFile::encodeName(path).constData(), &db, flags | SQLITE_OPEN_NOMUTEX) == SQLITE_OK) {
            sqlite3_extended_result_codes(db, 1);
            sqlite3_busy_timeout(db, kBusyMs);
            return true;
        }
        error = sqliteMessage(db);
        return false;
    }
    // A new file that is either finished whole or dropped (a temporary file, synced to disk when it
    // takes its final name): it needs no journal and no waiting for the disk on the way.
    bool openScratch(const QString &path, QString &error)
    {
        return open(path, SQLITE_OPEN_READWRITE, error) &&
               execute(QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF"), error);
    }
    bool execute(const QString &sql, QString &error)
    {
        const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            error = sqliteMessage(db);
        return rc == SQLITE_OK;
    }
    // The first row's columns as texts; empty when there is none.
    QStringList row(const QString &sql, QString &error)
    {
        QStringList values;
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            error = sqliteMessage(db);
            return values;
        }
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                values << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)));
        } else if (rc != SQLITE_DONE) {
            error = sqliteMessage(db);
        }
        sqlite3_finalize(stmt);
        return values;
    }
    QStringList column(const QString &sql, int index, QString &error)
    {
        QStringList values;
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            error = sqliteMessage(db);
            return values;
        }
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            values << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, index)));
        if (rc != SQLITE_DONE)
            error = sqliteMessage(db);
        sqlite3_finalize(stmt);
        return values;
    }
};

// The whole of a database file into an open empty file, in pieces with progress, read through the
// engine's own handle of it (source): the caller holds the engine's lock of the file, and a
// descriptor of our own, once closed, would drop that lock and the book's sessions' with it.
bool copyBytes(sqlite3 *source, int target, const QString &caption, QString &error,
               IProgressTaskCallback *progress)
{
    const QString name = QString::fromUtf8(sqlite3_db_filename(source, "main"));
    const qint64 size = EngineFileSize(source);
    if (size < 0) {
        error = Format(QStringLiteral("无法读取文件 %s。"), {name});
        return false;
    }
    constexpr qint64 piece = qint64(4) << 20;
    QByteArray buffer(qsizetype(std::min(piece, std::max<qint64>(size, 1))), Qt::Uninitialized);
    if (progress)
        progress->BeginTask(caption);
    bool ok = true;
    qint64 done = 0;
    // A piece at a time: the window's event loop turns between two.
    RunInSteps(progress, [&] {
        if (!ok || done >= size)
            return false;
        const int want = int(std::min<qint64>(piece, size - done));
        if (!ReadEngineFile(source, done, buffer.data(), want)) {
            error = Format(QStringLiteral("无法读取文件 %s:读写磁盘上的文件时出错。"), {name});
            ok = false;
            return false;
        }
        for (qint64 written = 0; ok && written < want;) {
            const ssize_t n = ::write(target, buffer.constData() + written, size_t(want - written));
            if (n <= 0) {
                const int why = errno;
                error =
                    diskFullErrno(why)
                        ? DiskFullText(QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(target)))
                        : Format(QStringLiteral("无法复制文件 %s:%s"), {name, FileFailureReason(why)});
                ok = false;
            } else {
                written += n;
            }
        }
        done += want;
        if (ok && progress) {
            progress->SetProgress(done, size, caption);
            if (cancelled(progress)) {
                error = QStringLiteral("操作已取消。");
                ok = false;
            }
        }
        return ok && done < size;
    });
    if (progress)
        progress->EndTask();
    return ok;
}

// The engine's online copy of the main database of source into destination, page by page
// with progress; another writer between two steps makes the engine start again.
bool onlineCopy(sqlite3 *destination, sqlite3 *source, const QString &caption, QString &error,
                IProgressTaskCallback *progress)
{
    sqlite3_backup *copy = sqlite3_backup_init(destination, "main", source, "main");
    if (!copy) {
        error = sqliteMessage(destination);
        return false;
    }
    if (progress)
        progress->BeginTask(caption);
    int rc = SQLITE_OK;
    int busyWaits = 0;
    // A step of the copy at a time: the window's event loop turns between two.
    RunInSteps(progress, [&] {
        rc = sqlite3_backup_step(copy, kCopyPages);
        if (rc == SQLITE_DONE)
            return false;
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (++busyWaits * 50 > kBusyMs)
                return false;
            sqlite3_sleep(50);
            return true;
        }
        if (rc != SQLITE_OK)
            return false;
        busyWaits = 0;
        const int total = sqlite3_backup_pagecount(copy);
        if (progress)
            progress->SetProgress(total - sqlite3_backup_remaining(copy), total, caption);
        if (cancelled(progress)) {
            rc = SQLITE_INTERRUPT;
            return false;
        }
        return true;
    });
    sqlite3_backup_finish(copy);
    if (progress)
        progress->EndTask();
    if (rc == SQLITE_DONE)
        return true;
    const int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        error = QStringLiteral("帐套正被其他用户或程序使用,请稍后再试。");
    else if (rc == SQLITE_INTERRUPT)
        error = QStringLiteral("操作已取消。");
    else
        error = sqliteMessage(primary == SQLITE_FULL ? destination : source, rc);
    return false;
}

// outPath: the file out writes, named in a message.
bool deflateInto(QIODevice &in, qint64 total, QIODevice &out, const QString &outPath, QString &error,
                 IProgressTaskCallback *progress)
{
    z_stream z{};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) {
        error = QStringLiteral("无法初始化压缩。");
        return false;
    }
    QByteArray input(kBackupChunk, Qt::Uninitialized);
    QByteArray output(int(deflateBound(&z, kBackupChunk)) + 64, Qt::Uninitialized);
    qint64 done = 0;
    bool ok = true;
    int flush = Z_NO_FLUSH;
    while (ok && flush != Z_FINISH) {
        const qint64 n = in.read(input.data(), kBackupChunk);
        if (n < 0) {
            error = FileFailureReason(in);
            ok = false;
            break;
        }
        done += n;
        flush = n == 0 || in.atEnd() ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = reinterpret_cast<Bytef *>(input.data());
        z.avail_in = uInt(n);
        do {
            z.next_out = reinterpret_cast<Bytef *>(output.data());
            z.avail_out = uInt(output.size());
            deflate(&z, flush);
            const qint64 have = output.size() - z.avail_out;
            if (have > 0 && out.write(output.constData(), have) != have) {
                error = writeFailure(out, outPath);
                ok = false;
            }
        } while (ok && z.avail_out == 0);
        if (progress) {
            progress->SetProgress(done, total, QStringLiteral("压缩数据"));
            if (cancelled(progress)) {
                error = QStringLiteral("操作已取消。");
                ok = false;
            }
        }
    }
    deflateEnd(&z);
    return ok;
}

// What the engine keeps beside a database file while it writes it.
const char *const kEngineSiblings[] = {"-journal", "-wal", "-shm"};

// The mark in the names of the tools' temporary files.
const QLatin1String kTempMark("~zqtmp.");

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

bool sameFile(const QString &a, const QString &b)
{
    struct stat sa
    {
    }, sb{};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// The path with its folder's links resolved (the file itself too when it exists).
QString resolvedPath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

// ---- Rebuild --------------------------------------------------------------------------------

// Documents, stock rows and document logs: never kept.
bool isDocumentTable(const QString &table)
{
    auto is = [&table](const QString &name) {
        return !name.isEmpty() && table.compare(name, Qt::CaseInsensitive) == 0;
    };
    for (const TDocumentKindInfo &kind : DocumentKindInfos())
        if (is(kind.Table) || is(kind.StockTable))
            return true;
    for (const char *log : {"LRecheckLog", "LNewlog", "LInValidLog"})
        if (is(QLatin1String(log)))
            return true;
    return false;
}
// Kept by a flag; without it only the rows of keepWhere survive (none when it is empty).
struct TKeepRule
{
    int flag;
    const char *table;
    const char *keepWhere; // %0:s: the GUID literal below
    Guid guid;
};
const TKeepRule kKeepRules[] = {
    {rkUsers, "Audit", "IID=%0:s", GUID_AdministratorAccount},
    {rkParts, "EWare", "", {}},
    {rkParts, "EWareFolder", "PathIID=%0:s", GUID_NULL},
    {rkCustomers, "ECustomer", "", {}},
    {rkCustomers, "ECustomerFolder", "PathIID=%0:s", GUID_NULL},
    {rkProviders, "EProvider", "", {}},
    {rkProviders, "EProviderFolder", "PathIID=%0:s", GUID_NULL},
    {rkOtherUnits, "ERefOrgan", "", {}},
    {rkOtherUnits, "ERefOrganFolder", "PathIID=%0:s", GUID_NULL},
    {rkStoreRooms, "EStoreRoom", "IID=%0:s", GUID_DefaultStoreRoom},
    {rkHeadings, "EAccountHeading", "", {}},
    {rkHeadings, "EChargeHeadingFolder", "PathIID=%0:s", GUID_NULL},
    {rkHeadings, "EIncomeHeardingFolder", "PathIID=%0:s", GUID_NULL},
};
// Never copied: the template's own procedure bodies, and the stock balances and analysis figures its
// triggers keep (they fill them from the copied rows).
const char *const kTemplateTables[] = {"SysProcedure",     "RWareStock",     "RWareFigure",
                                       "RBookMonth",       "RBookMonthSlot", "RCustomerBalance",
                                       "RProviderBalance", "sqlite_sequence"};

QString quoteName(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// The condition of the rows of table copied into the new book; empty: none.
QString keepCondition(const QString &table, int keepFlags)
{
    const TSqlDialect &sql = TSqlDialect::Of(TSqlEngine::File);
    if (isDocumentTable(table))
        return {};
    for (const TKeepRule &rule : kKeepRules) {
        if (table.compare(QLatin1String(rule.table), Qt::CaseInsensitive) != 0 || (keepFlags & rule.flag))
            continue;
        return *rule.keepWhere ? Format(QString::fromLatin1(rule.keepWhere), {sql.GuidToSQL(rule.guid)})
                               : QString();
    }
    // The new book keeps the revision of its own views.
    if (table.compare(QLatin1String("DbOption"), Qt::CaseInsensitive) == 0)
        return Format(QStringLiteral("IID<>%0:s"), {sql.GuidToSQL(GUID_DbOptionViewsRevision)});
    return QStringLiteral("1=1");
}

struct TCopiedTable
{
    QString name, keep;
    QStringList columns, numeric;
};

// Numeric affinity by the engine's rules on the declared type.
bool numericType(const QString &declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("INT")))
        return true;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) ||
        t.contains(QLatin1String("TEXT")) || t.contains(QLatin1String("BLOB")) || t.isEmpty())
        return false;
    return true;
}

QList<TCopiedTable> tablesToCopy(TDb &db, int keepFlags, QString &error)
{
    QList<TCopiedTable> tables;
    const QStringList names = db.column(
        QStringLiteral("select name from main.sqlite_master where type='table' order by name"), 0, error);
    const QStringList old =
        db.column(QStringLiteral("select name from cur.sqlite_master where type='table'"), 0, error);
    for (const QString &name : names) {
        bool skip = !old.contains(name, Qt::CaseInsensitive);
        for (const char *t : kTemplateTables)
            skip = skip || name.compare(QLatin1String(t), Qt::CaseInsensitive) == 0;
        if (skip)
            continue;
        TCopiedTable table{name, keepCondition(name, keepFlags), {}, {}};
        const QStringList oldColumns =
            db.column(Format(QStringLiteral("select name from pragma_table_info(%s,'cur')"),
                             {TSqlDialect::QuoteStr(name)}),
                      0, error);
        sqlite3_stmt *stmt = nullptr;
        const QByteArray info = Format(QStringLiteral("select name,type from pragma_table_info(%s,'main')"),
                                       {TSqlDialect::QuoteStr(name)})
                                    .toUtf8();
        if (sqlite3_prepare_v2(db.db, info.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                const QString column =
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
                if (!oldColumns.contains(column, Qt::CaseInsensitive))
                    continue;
                table.columns << quoteName(column);
                if (numericType(
                        QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)))))
                    table.numeric << quoteName(column);
            }
        }
        sqlite3_finalize(stmt);
        tables << table;
    }
    return tables;
}

// Count and sums of the rows of a table that meet where (all when empty).
QString tallySQL(const TCopiedTable &table, const QString &schema, const QString &where)
{
    QStringList terms{QStringLiteral("count(*)")};
    for (const QString &column : table.numeric)
        terms << QStringLiteral("total(%1)").arg(column);
    QString sql = QStringLiteral("select %1 from %2.%3")
                      .arg(terms.join(QLatin1Char(',')), schema, quoteName(table.name));
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where;
    return sql;
}

// A connection to the new book with the current one attached read-only as "cur" (a damaged book
// is read, never written).
bool openBoth(TDb &db, const QString &newFile, const QString &dataFile, QString &error)
{
    if (!db.open(newFile, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, error))
        return false;
    sqlite3_stmt *attach = nullptr;
    sqlite3_prepare_v2(db.db, "attach database ?1 as cur", -1, &attach, nullptr);
    const QByteArray path =
        (QUrl::fromLocalFile(QFileInfo(dataFile).absoluteFilePath()).toString(QUrl::FullyEncoded) +
         QStringLiteral("?mode=ro"))
            .toUtf8();
    sqlite3_bind_text(attach, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(attach);
    sqlite3_finalize(attach);
    if (rc != SQLITE_DONE)
        error = sqliteMessage(db.db);
    return rc == SQLITE_DONE;
}

bool copyRows(const QString &dataFile, const QString &newFile, int keepFlags, QString &error,
              IProgressTaskCallback *progress)
{
    TDb db;
    if (!openBoth(db, newFile, dataFile, error))
        return false;
    const QList<TCopiedTable> tables = tablesToCopy(db, keepFlags, error);
    if (!error.isEmpty())
        return false;
    if (progress)
        progress->BeginTask(QStringLiteral("复制帐套数据"));
    bool ok = db.execute(QStringLiteral("begin"), error);
    // A table at a time: the window's event loop turns between two.
    ForEachInSteps(progress, ok ? int(tables.size()) : 0, [&](int i) {
        const TCopiedTable &t = tables[i];
        const QString target = QStringLiteral("main.") + quoteName(t.name);
        // Template rows give way to the current book's rows (DbOption keeps its views revision).
        const bool option = t.name.compare(QLatin1String("DbOption"), Qt::CaseInsensitive) == 0;
        ok = db.execute(QStringLiteral("delete from ") + target +
                            (option ? QStringLiteral(" where ") + t.keep : QString()),
                        error);
        if (ok && !t.keep.isEmpty() && !t.columns.isEmpty()) {
            const QString columns = t.columns.join(QLatin1Char(','));
            ok = db.execute(QStringLiteral("insert into %1 (%2) select %2 from cur.%3 where %4")
                                .arg(target, columns, quoteName(t.name), t.keep),
                            error);
            if (!ok)
                error = Format(QStringLiteral("表 %s:%s"), {t.name, error});
        }
        if (progress)
            progress->SetProgress(i + 1, tables.size(), t.name);
        return ok;
    });
    ok = ok ? db.execute(QStringLiteral("commit"), error)
            : (db.execute(QStringLiteral("rollback"), error), false);
    if (progress)
        progress->EndTask();
    return ok;
}

// Reads the new book back from disk and tallies every copied table against the current book.
bool checkCopiedRows(const QString &dataFile, const QString &newFile, int keepFlags, QString &error)
{
    TDb db;
    if (!openBoth(db, newFile, dataFile, error))
        return false;
    const QList<TCopiedTable> tables = tablesToCopy(db, keepFlags, error);
    for (const TCopiedTable &t : tables) {
        if (!error.isEmpty())
            return false;
        QStringList expected{QStringLiteral("0")}, written;
        if (t.keep.isEmpty()) {
            written = db.row(QStringLiteral("select count(*) from main.") + quoteName(t.name), error);
        } else {
            expected = db.row(tallySQL(t, QStringLiteral("cur"), t.keep), error);
            // The new book holds exactly the kept rows (DbOption: beside its views revision).
            const bool option = t.name.compare(QLatin1String("DbOption"), Qt::CaseInsensitive) == 0;
            written = db.row(tallySQL(t, QStringLiteral("main"), option ? t.keep : QString()), error);
        }
        if (error.isEmpty() && written != expected) {
            error = Format(QStringLiteral("表 %s 的行数或合计与原帐套不符(原帐套 %s,新帐套 %s)。"),
                           {t.name, expected.join(QLatin1Char('/')), written.join(QLatin1Char('/'))});
            return false;
        }
    }
    return error.isEmpty();
}

} // namespace

// ---- Temporary files ---------------------------------------------------------------------------

TToolTempFile::~TToolTempFile()
{
    if (fd_ < 0)
        return;
    if (!path_.isEmpty()) {
        // Removed while the lock is held: no cleaner takes the name in between.
        const QByteArray path = QFile::encodeName(path_);
        ::unlink(path.constData());
        for (const char *sibling : kEngineSiblings)
            ::unlink((path + sibling).constData());
    }
    ::close(fd_);
}

bool TToolTempFile::Create(const QString &beside, QString &error)
{
    const QFileInfo info(beside);
    const QDir folder = info.absoluteDir();
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 64; ++attempt) {
        QString name = QLatin1Char('.') + info.fileName() + kTempMark;
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
        const QString path = folder.filePath(name);
        const QByteArray encoded = QFile::encodeName(path);
        const int fd = ::open(encoded.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            error = Format(QStringLiteral("无法在文件夹 %s 中写入文件:%s"),
                           {QDir::toNativeSeparators(folder.absolutePath()), FileFailureReason(errno)});
            return false;
        }
        // A cleaner may have taken the new file between its making and its lock: then make another.
        struct stat held
        {
        }, named{};
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
        if (!locked || ::fstat(fd, &held) != 0 || ::stat(encoded.constData(), &named) != 0 ||
            held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
            ::close(fd);
            continue;
        }
        path_ = path;
        fd_ = fd;
        return true;
    }
    error = Format(QStringLiteral("无法在文件夹 %s 中建立临时文件。"),
                   {QDir::toNativeSeparators(folder.absolutePath())});
    return false;
}

void TToolTempFile::Keep()
{
    // The engine's files beside the former name belong to no file now.
    const QByteArray path = QFile::encodeName(path_);
    for (const char *sibling : kEngineSiblings)
        if (!path.isEmpty())
            ::unlink((path + sibling).constData());
    path_.clear();
}

bool IsToolTempName(const QString &fileName)
{
    return fileName.startsWith(QLatin1Char('.')) && fileName.contains(kTempMark);
}

int RemoveToolLeftovers(const QString &folder)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return 0;
    int removed = 0;
    QStringList siblings;
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!IsToolTempName(name))
            continue;
        bool sibling = false;
        for (const char *suffix : kEngineSiblings)
            sibling = sibling || name.endsWith(QLatin1String(suffix));
        if (sibling) {
            siblings << name;
            continue;
        }
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // A file still held by a running tool is left alone.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            removed += ::unlink(path.constData()) == 0;
            for (const char *suffix : kEngineSiblings)
                removed += ::unlink((path + suffix).constData()) == 0;
        }
        ::close(fd);
    }
    // The journal of a temporary database whose file is gone.
    for (const QString &name : siblings) {
        const QString path = dir.filePath(name);
        QString base = name;
        base.truncate(base.lastIndexOf(QLatin1Char('-')));
        if (QFileInfo::exists(path) && !QFileInfo::exists(dir.filePath(base)))
            removed += QFile::remove(path);
    }
    return removed;
}

int RemoveBookToolLeftovers(const QString &dataFile)
{
    if (dataFile.isEmpty())
        return 0;
    int removed = RemoveToolLeftovers(QFileInfo(dataFile).absolutePath()) +
                  RemoveToolLeftovers(BookBackupFolder(dataFile));
    // A journal the engine had begun but never made valid (a writer killed before its first sync:
    // the book itself was not touched) stays beside the book until its next write. It goes once no
    // other program holds the book: the engine takes its exclusive lock (rolling back any valid
    // journal first), and only then is the file looked at.
    const QString journal = dataFile + QStringLiteral("-journal");
    if (QFileInfo(journal).size() > 0 && !IsReadOnlyFile(dataFile)) {
        TDb book;
        QString error;
        if (book.open(dataFile, SQLITE_OPEN_READWRITE, error)) {
            sqlite3_busy_timeout(book.db, 0);
            if (book.execute(QStringLiteral("BEGIN EXCLUSIVE"), error)) {
                static const char magic[8] = {char(0xd9), char(0xd5), 0x05, char(0xf9),
                                              0x20,       char(0xa1), 0x63, char(0xd7)};
                QFile f(journal);
                if (f.open(QIODevice::ReadOnly) && f.read(8) != QByteArray(magic, 8)) {
                    f.close();
                    removed += QFile::remove(journal);
                }
                book.execute(QStringLiteral("COMMIT"), error);
            }
        }
    }
    return removed;
}

// ---- TAtomicFile -------------------------------------------------------------------------------

TAtomicFile::TAtomicFile(const QString &target) : target_(QFileInfo(target).absoluteFilePath()) {}

TAtomicFile::~TAtomicFile() = default;

bool TAtomicFile::Open(QString &error)
{
    if (!temp_.Create(target_, error))
        return false;
    device_ = std::make_unique<QFile>(temp_.Path());
    if (device_->open(temp_.Handle(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        return true;
    error = Format(QStringLiteral("无法写入文件 %s:%s"), {temp_.Path(), FileFailureReason(*device_)});
    return false;
}

QFileDevice *TAtomicFile::Device() const
{
    return device_.get();
}

QString TAtomicFile::TempPath() const
{
    return temp_.Path();
}

void TAtomicFile::CloseDevice()
{
    if (device_)
        device_->close();
}

bool TAtomicFile::Commit(QString &error, bool replace, QFileDevice::Permissions permissions)
{
    const QString temp = temp_.Path();
    if (temp.isEmpty()) {
        error = QStringLiteral("没有可写入的文件。");
        return false;
    }
    bool ok = true;
    if (device_ && device_->isOpen()) {
        ok = device_->flush();
        device_->close();
    }
    // The temporary file's own handle reaches what any other writer put there too.
    ok = ok && ::fsync(temp_.Handle()) == 0 && QFile::setPermissions(temp, permissions);
    if (!ok) {
        error = writeFailure(errno, target_);
        return false;
    }
    const QByteArray from = QFile::encodeName(temp), to = QFile::encodeName(target_);
    const int rc = replace
                       ? ::rename(from.constData(), to.constData())
                       : ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (rc != 0) {
        error = errno == EEXIST
                    ? Format(QStringLiteral("文件 %s 已经存在。"), {target_})
                    : Format(QStringLiteral("无法写入文件 %s:%s"), {target_, FileFailureReason(errno)});
        return false;
    }
    temp_.Keep();
    fsyncPath(QFileInfo(target_).absolutePath(), true);
    return true;
}

// ---- Backup stream -----------------------------------------------------------------------------

bool PackFile(const QString &source, const QString &target, QString &error, IProgressTaskCallback *progress)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        error = Format(QStringLiteral("无法读取文件 %s:%s"), {source, FileFailureReason(in)});
        return false;
    }
    TAtomicFile out(target);
    if (!out.Open(error))
        return false;
    if (progress)
        progress->BeginTask(QStringLiteral("压缩数据"));
    bool ok = deflateInto(in, in.size(), *out.Device(), target, error, progress);
    if (progress)
        progress->EndTask();
    return ok && out.Commit(error);
}

std::function<qint64(const QString &folder)> &BookToolFreeSpace()
{
    static std::function<qint64(const QString &)> free = [](const QString &folder) {
        const QStorageInfo storage(folder);
        return storage.isValid() ? storage.bytesAvailable() : qint64(-1);
    };
    return free;
}

bool UnpackFile(const QString &packed, QIODevice &target, QString &error, IProgressTaskCallback *progress,
                bool book, const QString &writtenPath)
{
    QFile in(packed);
    if (!in.open(QIODevice::ReadOnly)) {
        error = Format(QStringLiteral("无法读取文件 %s:%s"), {packed, FileFailureReason(in)});
        return false;
    }
    // The bounds of the expanded size: a sane ratio to the packed size, and the free space where
    // it is written (known for a file).
    const QString notBackup = QStringLiteral("该文件不是数据备份文件,或文件不完整。");
    qint64 limit = std::max(kBackupRatioFloor, in.size() * kBackupRatio);
    QString beyond = Format(QStringLiteral("备份展开后的数据超过备份文件的 %d 倍,该文件不是数据备份文件。"),
                            {kBackupRatio});
    QString folder;
    if (auto *file = qobject_cast<QFileDevice *>(&target); file && !file->fileName().isEmpty())
        folder = QFileInfo(file->fileName()).absolutePath();
    else if (!writtenPath.isEmpty())
        folder = QFileInfo(writtenPath).absolutePath();
    const qint64 free = folder.isEmpty() ? -1 : BookToolFreeSpace()(folder);
    auto noSpace = [&](qint64 needed) {
        return Format(QStringLiteral("展开备份需要 %s 的磁盘空间,而文件夹 %s 所在的磁盘只有 %s 可用。"),
                      {needed > 0 ? megabytes(needed) : QStringLiteral("更多"),
                       QDir::toNativeSeparators(folder), megabytes(free)});
    };
    if (free >= 0 && free < limit) {
        limit = free;
        beyond = noSpace(0);
    }
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        error = QStringLiteral("无法初始化解压缩。");
        return false;
    }
    if (progress)
        progress->BeginTask(QStringLiteral("解压数据"));
    QByteArray input(kBackupChunk, Qt::Uninitialized), output(kBackupChunk, Qt::Uninitialized);
    QByteArray head;
    qint64 total = 0, declared = 0;
    bool headRead = !book;
    // A book's header says what it is and how long it is: anything else is refused at its first
    // bytes, and its length bounds the rest.
    auto readHead = [&]() {
        headRead = true;
        const TBookHeader header = ReadBookHeader(head);
        if (!header.database) {
            error = QStringLiteral("备份中的文件不是帐套文件。");
            return false;
        }
        declared = header.DeclaredSize();
        if (declared <= 0)
            return true;
        if (free >= 0 && declared > free) {
            error = noSpace(declared);
            return false;
        }
        if (declared > limit) {
            error = beyond;
            return false;
        }
        limit = declared;
        beyond = QStringLiteral("备份中的帐套比它的文件头所记的长度长,该文件不是完整的数据备份文件。");
        return true;
    };
    int rc = Z_OK;
    bool ok = true;
    while (ok && rc != Z_STREAM_END) {
        const qint64 n = in.read(input.data(), kBackupChunk);
        if (n < 0) {
            error = FileFailureReason(in);
            ok = false;
            break;
        }
        if (n == 0)
            break; // the stream ends before its end mark
        z.next_in = reinterpret_cast<Bytef *>(input.data());
        z.avail_in = uInt(n);
        // Until the input is used up and no output is pending.
        do {
            z.next_out = reinterpret_cast<Bytef *>(output.data());
            z.avail_out = uInt(output.size());
            rc = inflate(&z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
                ok = false;
                break;
            }
            const qint64 have = output.size() - z.avail_out;
            if (!headRead) {
                head += output.left(std::min<qint64>(have, 100 - head.size()));
                if ((head.size() >= 100 || rc == Z_STREAM_END) && !readHead()) {
                    ok = false;
                    break;
                }
            }
            total += have;
            if (total > limit) {
                error = beyond;
                ok = false;
                break;
            }
            if (have > 0 && target.write(output.constData(), have) != have) {
                error = writeFailure(target, folder.isEmpty() ? writtenPath : folder);
                ok = false;
            }
        } while (ok && rc != Z_STREAM_END && (z.avail_in > 0 || z.avail_out == 0));
        if (progress) {
            progress->SetProgress(in.pos(), in.size(), QStringLiteral("解压数据"));
            if (cancelled(progress)) {
                error = QStringLiteral("操作已取消。");
                ok = false;
            }
        }
    }
    const qint64 trailing = z.avail_in + (in.size() - in.pos());
    inflateEnd(&z);
    if (progress)
        progress->EndTask();
    if (ok && rc != Z_STREAM_END)
        ok = false;
    if (ok && !headRead && !readHead())
        ok = false;
    if (ok && trailing > 0) {
        error = Format(QStringLiteral("备份文件在数据之后还有 %d 字节多余的内容,文件可能被改动或拼接过。"),
                       {trailing});
        ok = false;
    }
    if (ok && declared > 0 && total != declared) {
        error = QStringLiteral("备份中的帐套不完整。");
        ok = false;
    }
    if (!ok && error.isEmpty())
        error = notBackup;
    return ok;
}

// ---- Book files --------------------------------------------------------------------------------

QString FileFailureReason(int error)
{
    qCWarning(fileLog, "file operation failed: %s", strerror(error));
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("磁盘空间不足");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有访问权限");
    case ENOENT:
        return QStringLiteral("文件或文件夹不存在");
    case EROFS:
        return QStringLiteral("磁盘是只读的");
    case EEXIST:
        return QStringLiteral("文件已经存在");
    case EISDIR:
        return QStringLiteral("这是一个文件夹,不是文件");
    case ENOTDIR:
        return QStringLiteral("路径中有一部分不是文件夹");
    case ENAMETOOLONG:
        return QStringLiteral("文件名太长");
    case EFBIG:
        return QStringLiteral("文件太大");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("打开的文件太多");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("文件正被使用");
    case EIO:
        return QStringLiteral("磁盘读写出错");
    default:
        return Format(QStringLiteral("系统错误(代码 %d)"), {error});
    }
}

QString FileFailureReason(const QIODevice &device)
{
    qCWarning(fileLog, "file operation failed: %s", qUtf8Printable(device.errorString()));
    const auto *file = qobject_cast<const QFileDevice *>(&device);
    switch (file ? file->error() : QFileDevice::UnspecifiedError) {
    case QFileDevice::ReadError:
        return QStringLiteral("读取出错");
    case QFileDevice::WriteError:
        return QStringLiteral("写入出错");
    case QFileDevice::ResourceError:
        return QStringLiteral("磁盘空间或系统资源不足");
    case QFileDevice::OpenError:
        return QStringLiteral("无法打开");
    case QFileDevice::PermissionsError:
        return QStringLiteral("没有访问权限");
    case QFileDevice::TimeOutError:
        return QStringLiteral("操作超时");
    case QFileDevice::RemoveError:
        return QStringLiteral("无法删除");
    case QFileDevice::RenameError:
        return QStringLiteral("无法改名");
    case QFileDevice::CopyError:
        return QStringLiteral("无法复制");
    case QFileDevice::ResizeError:
        return QStringLiteral("无法改变文件大小");
    default:
        return QStringLiteral("文件操作出错");
    }
}

QString DiskFullText(const QString &path)
{
    const QFileInfo info(path);
    const QString folder =
        QDir::toNativeSeparators(info.isDir() ? info.absoluteFilePath() : info.absolutePath());
    const QStorageInfo storage(folder);
    const QString disk = storage.isValid() ? QDir::toNativeSeparators(storage.rootPath()) : folder;
    return Format(QStringLiteral("磁盘空间已满:文件夹 %s 所在的磁盘(%s)没有足够的可用空间,操作已停止。"
                                 "请在该磁盘上腾出空间后再试。"),
                  {folder, disk});
}

QString BookBackupFolder(const QString &dataFile)
{
    return QFileInfo(dataFile).absoluteDir().filePath(QStringLiteral("backup"));
}

bool CopyBookFile(const QString &dataFile, const QString &target, QString &error,
                  IProgressTaskCallback *progress)
{
    TAtomicFile out(target);
    if (!out.Open(error))
        return false;
    out.CloseDevice();
    // The file's bytes under the engine's read lock: no writer changes the file meanwhile (other
    // writers wait), and the system copies them without reading them into the program.
    {
        TDb source;
        if (!source.open(dataFile, SQLITE_OPEN_READONLY, error))
            return false;
        const QStringList mode = source.row(QStringLiteral("PRAGMA journal_mode"), error);
        if (!error.isEmpty())
            return false;
        if (mode.value(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
            if (!source.execute(QStringLiteral("BEGIN; SELECT count(*) FROM sqlite_master"), error)) {
                if ((sqlite3_extended_errcode(source.db) & 0xff) == SQLITE_BUSY)
                    error = QStringLiteral("帐套正被其他用户或程序使用,请稍后再试。");
                return false;
            }
            const bool copied =
                copyBytes(source.db, out.Handle(), QStringLiteral("复制帐套文件"), error, progress);
            source.execute(QStringLiteral("COMMIT"), error);
            return copied && out.Commit(error);
        }
    }
    // A book in the engine's write-ahead mode keeps committed pages outside the file.
    TDb source, copy;
    if (!source.open(dataFile, SQLITE_OPEN_READONLY, error) || !copy.openScratch(out.TempPath(), error))
        return false;
    if (!onlineCopy(copy.db, source.db, QStringLiteral("复制帐套文件"), error, progress))
        return false;
    sqlite3_close_v2(copy.db);
    copy.db = nullptr;
    return out.Commit(error);
}

QString BackupTargetProblem(const QString &dataFile, const QString &target)
{
    const QString book = resolvedPath(dataFile), file = resolvedPath(target);
    const QString shown = QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath());
    if (file == book || sameFile(dataFile, target))
        return Format(QStringLiteral("%s 是正在使用的帐套文件本身,备份不能写在它上面,请另选文件名称。"),
                      {shown});
    for (const char *suffix : kEngineSiblings)
        if (file == book + QLatin1String(suffix))
            return Format(QStringLiteral("%s 是帐套的日志文件,备份不能写在它上面,请另选文件名称。"), {shown});
    const QString name = QFileInfo(file).fileName();
    if (QFileInfo(file).absolutePath() == resolvedPath(BookBackupFolder(dataFile)) &&
        (name.compare(QLatin1String("Restore.wdb"), Qt::CaseInsensitive) == 0 ||
         name.endsWith(QLatin1String("back.wdb"), Qt::CaseInsensitive)))
        return Format(QStringLiteral("%s 是帐套的安全副本,备份不能写在它上面,请另选文件名称。"), {shown});
    const QFileInfo info(target);
    if (info.isDir())
        return Format(QStringLiteral("%s 是一个文件夹,请另选文件名称。"), {shown});
    // Another book (or any database) is not overwritten by a backup either. Read through the
    // engine: a link to the open book by a name the checks above miss must not lose its locks.
    if (info.exists() && ReadFileHead(target, 16).startsWith(QByteArray("SQLite format 3\0", 16)))
        return Format(QStringLiteral("%s 是一个帐套或数据库文件,备份不能写在它上面,请另选文件名称。"),
                      {shown});
    return {};
}

bool BackupBookFile(const QString &dataFile, const QString &target, QString &error,
                    IProgressTaskCallback *progress)
{
    error = BackupTargetProblem(dataFile, target);
    if (!error.isEmpty())
        return false;
    RemoveToolLeftovers(QFileInfo(target).absolutePath());
    // The consistent copy lies beside the book, where a killed backup's copy is found again.
    TToolTempFile copy;
    if (!copy.Create(dataFile, error))
        return false;
    {
        TDb source, snapshot;
        if (!source.open(dataFile, SQLITE_OPEN_READONLY, error) ||
            !snapshot.openScratch(copy.Path(), error) ||
            !onlineCopy(snapshot.db, source.db, QStringLiteral("复制帐套文件"), error, progress))
            return false;
    }
    return PackFile(copy.Path(), target, error, progress);
}

bool CheckBookForRestore(const QString &path, QString &error)
{
    const TBookFileCheck check = CheckBookFile(path);
    if (!check.foreign.isEmpty()) {
        error = Format(QStringLiteral("备份中的帐套%s。这些对象可能在写入数据时改动或删除数据,为安全起见,"
                                      "不能恢复此备份。"),
                       {ForeignBookObjectsLine(check.foreign)});
        return false;
    }
    if (!check.text.isEmpty()) {
        error = check.damaged ? QStringLiteral("备份中的帐套已损坏。")
                              : QStringLiteral("备份中的文件不是帐套文件。");
        return false;
    }
    TDb db;
    if (!db.open(path, SQLITE_OPEN_READONLY, error))
        return false;
    // The tables every book of this program has since its first version.
    const QStringList tables =
        db.column(QStringLiteral("select name from sqlite_master where type='table'"), 0, error);
    for (const char *name : {"DbOption", "Audit", "EWare", "EStoreRoom", "VInStoreRoom", "VOutStoreRoom",
                             "RWareIn", "RWareOut"}) {
        if (!tables.contains(QLatin1String(name), Qt::CaseInsensitive)) {
            error = QStringLiteral("备份中的文件不是本系统的帐套。");
            return false;
        }
    }
    const QStringList revision =
        db.row(Format(QStringLiteral("select TxtValue from DbOption where IID=%0:s"),
                      {TSqlDialect::Of(TSqlEngine::File).GuidToSQL(GUID_DbOptionViewsRevision)}),
               error);
    bool numeric = true;
    const int value = revision.isEmpty() ? 1 : revision.first().trimmed().toInt(&numeric);
    if (!error.isEmpty())
        return false;
    if (!numeric || value < 1 || value > kBookViewsRevision) {
        error = QStringLiteral("备份中的帐套由更新版本的程序建立,本程序无法使用,请先升级程序。");
        return false;
    }
    return true;
}

// ---- Restore -----------------------------------------------------------------------------------

namespace {

// A database file's header marks the write-ahead mode with 2 in its bytes 18 and 19, the rollback
// journal with 1: the file's own journal mode, set without the engine. False when it cannot be written.
bool rollbackJournalMode(int fd)
{
    char head[20] = {};
    if (::pread(fd, head, sizeof head, 0) != qint64(sizeof head) ||
        !QByteArray(head, 16).startsWith(QByteArray("SQLite format 3\0", 16)) || head[18] != 2 ||
        head[19] != 2)
        return true;
    const char legacy[2] = {1, 1};
    return ::pwrite(fd, legacy, sizeof legacy, 18) == qint64(sizeof legacy) && ::fsync(fd) == 0;
}

} // namespace

TBookRestore::TBookRestore(const QString &dataFile) : dataFile_(dataFile) {}

TBookRestore::~TBookRestore() = default;

bool TBookRestore::Prepare(const QString &backupFile, QString &error, IProgressTaskCallback *progress)
{
    // The book itself is no backup, and reading it by a descriptor of our own would drop its
    // session's locks when closed.
    if (sameFile(backupFile, dataFile_)) {
        error = Format(QStringLiteral("%s 是正在使用的帐套文件本身,不是数据备份文件。"),
                       {QDir::toNativeSeparators(QFileInfo(backupFile).absoluteFilePath())});
        return false;
    }
    // Expanded beside the book, where a killed restore's copy is found again.
    expanded_ = std::make_unique<TToolTempFile>();
    if (!expanded_->Create(dataFile_, error)) {
        expanded_.reset();
        return false;
    }
    QFile device(expanded_->Path());
    bool unpacked = device.open(expanded_->Handle(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle);
    if (!unpacked)
        error = FileFailureReason(device);
    unpacked = unpacked && UnpackFile(backupFile, device, error, progress, true, expanded_->Path());
    if (unpacked && !device.flush()) {
        error = writeFailure(device, expanded_->Path());
        unpacked = false;
    }
    device.close();
    // A backup of a book in the write-ahead mode says so in its header: opened, it would make the
    // engine's files beside it under the temporary name, left there once it is renamed. The stream
    // is the whole book with no pages aside, so it is given the book's usual journal instead.
    if (unpacked && !rollbackJournalMode(expanded_->Handle())) {
        error = writeFailure(errno, expanded_->Path());
        unpacked = false;
    }
    if (!unpacked || !CheckBookForRestore(expanded_->Path(), error)) {
        expanded_.reset();
        return false;
    }
    return true;
}

namespace {

// The former book becomes the safety copy under its new name: the same file, linked there, not a
// copy of it (the book is given the restored file after this). False when the disk cannot link.
bool linkSafetyCopy(const QString &dataFile, const QString &safetyCopy)
{
    const QFileInfo target(safetyCopy);
    const QString link =
        target.absoluteDir().filePath(QLatin1Char('.') + target.fileName() + kTempMark +
                                      QString::number(QRandomGenerator::global()->generate()));
    const QByteArray from = QFile::encodeName(link);
    if (::link(QFile::encodeName(dataFile).constData(), from.constData()) != 0)
        return false;
    if (::rename(from.constData(), QFile::encodeName(safetyCopy).constData()) != 0) {
        ::unlink(from.constData());
        return false;
    }
    fsyncPath(target.absolutePath(), true);
    return true;
}

} // namespace

bool TBookRestore::Commit(const QString &safetyCopy, QString &error, IProgressTaskCallback *progress)
{
    if (!expanded_) {
        error = QStringLiteral("没有可恢复的数据。");
        return false;
    }
    if (!QDir().mkpath(QFileInfo(safetyCopy).absolutePath())) {
        error = Format(QStringLiteral("无法建立文件夹 %s。"), {QFileInfo(safetyCopy).absolutePath()});
        return false;
    }
    TDb book;
    if (!book.open(dataFile_, SQLITE_OPEN_READWRITE, error))
        return false;
    const QStringList mode = book.row(QStringLiteral("PRAGMA journal_mode"), error);
    if (!error.isEmpty())
        return false;
    // A book in the engine's write-ahead mode keeps pages in a file beside it that would be read
    // into another file given its name: it is written through the engine.
    if (mode.value(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0) {
        sqlite3_close_v2(std::exchange(book.db, nullptr));
        return commitThroughEngine(safetyCopy, error, progress);
    }
    // Nobody writes the book from here until the restored file has its name: any unfinished write
    // of another program was rolled back before the engine's exclusive lock was given.
    if (!book.execute(QStringLiteral("BEGIN EXCLUSIVE"), error)) {
        if ((sqlite3_extended_errcode(book.db) & 0xff) == SQLITE_BUSY)
            error = QStringLiteral("帐套正被其他用户或程序使用,请稍后再试。");
        return false;
    }
    const QString caption = QStringLiteral("恢复帐套数据");
    if (!linkSafetyCopy(dataFile_, safetyCopy)) {
        TAtomicFile copy(safetyCopy);
        bool copied = copy.Open(error);
        if (copied) {
            copy.CloseDevice();
            copied = copyBytes(book.db, copy.Handle(), QStringLiteral("复制帐套文件"), error, progress) &&
                     copy.Commit(error);
        }
        if (!copied) {
            error = Format(QStringLiteral("无法保存现有帐套的安全副本 %s:%s"), {safetyCopy, error});
            return false;
        }
    }
    if (progress) {
        progress->BeginTask(caption);
        progress->SetProgress(1, 3, caption);
    }
    // The restored file on the disk, with the book's permissions, before it takes the book's name
    // in one step: a kill leaves either book whole.
    struct stat info
    {
    };
    bool ok = ::stat(QFile::encodeName(dataFile_).constData(), &info) == 0 &&
              ::fchmod(expanded_->Handle(), info.st_mode & 07777) == 0 && ::fsync(expanded_->Handle()) == 0;
    if (ok && progress)
        progress->SetProgress(2, 3, caption);
    ok = ok && ::rename(QFile::encodeName(expanded_->Path()).constData(),
                        QFile::encodeName(dataFile_).constData()) == 0;
    if (!ok) {
        error = Format(QStringLiteral("无法写入文件 %s:%s"), {dataFile_, FileFailureReason(errno)});
        if (progress)
            progress->EndTask();
        return false;
    }
    expanded_->Keep();
    expanded_.reset();
    fsyncPath(QFileInfo(dataFile_).absolutePath(), true);
    if (progress) {
        progress->SetProgress(3, 3, caption);
        progress->EndTask();
    }
    return true;
}

bool TBookRestore::commitThroughEngine(const QString &safetyCopy, QString &error,
                                       IProgressTaskCallback *progress)
{
    if (!CopyBookFile(dataFile_, safetyCopy, error, progress)) {
        error = Format(QStringLiteral("无法保存现有帐套的安全副本 %s:%s"), {safetyCopy, error});
        return false;
    }
    // Written through the book's own journal: a kill in between leaves the former book, rolled
    // back when the book is next opened.
    TDb book, backup;
    if (!book.open(dataFile_, SQLITE_OPEN_READWRITE, error) ||
        !backup.open(expanded_->Path(), SQLITE_OPEN_READONLY, error))
        return false;
    if (!onlineCopy(book.db, backup.db, QStringLiteral("恢复帐套数据"), error, progress))
        return false;
    expanded_.reset();
    return true;
}

// ---- Compaction --------------------------------------------------------------------------------

bool CompactBookFile(const QString &dataFile, const QString &safetyCopy, QString &error,
                     IProgressTaskCallback *progress)
{
    if (!QDir().mkpath(QFileInfo(safetyCopy).absolutePath())) {
        error = Format(QStringLiteral("无法建立文件夹 %s。"), {QFileInfo(safetyCopy).absolutePath()});
        return false;
    }
    if (!CopyBookFile(dataFile, safetyCopy, error, progress)) {
        error = Format(QStringLiteral("无法保存现有帐套的安全副本 %s:%s"), {safetyCopy, error});
        return false;
    }
    TDb book;
    if (!book.open(dataFile, SQLITE_OPEN_READWRITE, error))
        return false;
    // The engine rebuilds the file in one transaction; its temporary copy is its own, unnamed.
    // Its progress is the pages read of the book so far; a cancel rolls it back.
    struct TVacuumProgress
    {
        sqlite3 *db;
        qint64 pages;
        IProgressTaskCallback *progress;
    } state{book.db, std::max<qint64>(1, QFileInfo(dataFile).size() / 4096), progress};
    if (progress) {
        progress->BeginTask(QStringLiteral("压缩和修复数据库"));
        sqlite3_progress_handler(
            book.db, 1000,
            [](void *p) {
                auto *s = static_cast<TVacuumProgress *>(p);
                int read = 0, highest = 0;
                sqlite3_db_status(s->db, SQLITE_DBSTATUS_CACHE_MISS, &read, &highest, 0);
                s->progress->SetProgress(std::min<qint64>(read, s->pages), s->pages,
                                         QStringLiteral("压缩和修复数据库"));
                return cancelled(s->progress) ? 1 : 0;
            },
            &state);
    }
    const bool ok = book.execute(QStringLiteral("VACUUM"), error);
    sqlite3_progress_handler(book.db, 0, nullptr, nullptr);
    if (progress)
        progress->EndTask();
    const int primary = sqlite3_extended_errcode(book.db) & 0xff;
    if (!ok && primary == SQLITE_BUSY)
        error = QStringLiteral("帐套正被其他用户或程序使用,请稍后再试。");
    else if (!ok && primary == SQLITE_INTERRUPT)
        error = QStringLiteral("操作已取消。");
    return ok;
}

// ---- Rebuild -----------------------------------------------------------------------------------

bool RebuildBookFile(const QString &dataFile, const QString &target, TRebuildKind kind, int keepFlags,
                     QString &error, IProgressTaskCallback *progress, const QByteArray &script)
{
    error.clear();
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        error = Format(QStringLiteral("文件 %s 已经存在,请另选文件名称。"), {target});
        return false;
    }
    const QByteArray text = script.isEmpty() ? LoadResourceData(QStringLiteral("schema/sqlite.sql")) : script;
    RemoveToolLeftovers(QFileInfo(target).absolutePath());
    TAtomicFile out(target);
    if (!out.Open(error))
        return false;
    out.CloseDevice();
    if (!BuildSqliteDatabase(out.TempPath(), text, error)) {
        error = Format(QStringLiteral("无法从模板建立帐套:%s"), {error});
        return false;
    }
    // The balances come from the blank book's empty stock rows either way.
    if (kind != TRebuildKind::Blank) {
        // Which tables hold documents is known from the registry of document kinds only.
        if (DocumentKindInfos().empty()) {
            error = QStringLiteral("程序未载入单据种类,无法确定哪些数据不应复制。");
            return false;
        }
        const int flags = kind == TRebuildKind::FromBalances ? int(rkAll) : keepFlags;
        if (!copyRows(dataFile, out.TempPath(), flags, error, progress) ||
            !checkCopiedRows(dataFile, out.TempPath(), flags, error))
            return false;
    }
    const QFileDevice::Permissions permissions =
        QFileInfo::exists(dataFile)
            ? QFile::permissions(dataFile)
            : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    return out.Commit(error, false, permissions);
}

} // namespace zq
