#pragma once
// The file account book's session: one SQLite database file through the C API.
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include <QHash>
#include <QSet>

#include "DbConnection.h"
#include "framework/comm/DbError.h"
#include "framework/comm/OpenBookFiles.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zq {

class TEngineCall;

class TSqliteConnection : public TDbConnection
{
public:
    ~TSqliteConnection() override;

    // "Data Source=<path>"; the path is everything after the first "=".
    static QString MakeConnectionString(const QString &dataFile);
    QString DataFile() const;

    // A file path names another file when only its letter case differs.
    bool SameConnectionString(const QString &a, const QString &b) const override { return a == b; }

    // A missing file is not created. A file that cannot be written is opened read-only.
    void Open() override;
    bool IsConnected() override { return db_ != nullptr; }
    // Opens the file read-only whatever its permissions (a damaged book).
    void SetForceReadOnly(bool value) { forceReadOnly_ = value; }
    // While set, a statement that would change the book asks it when it is compiled and again at
    // every run of a kept statement, and is refused as read-only on false; a transaction that wrote
    // is rolled back instead of committed once it says false (the book refuses writes so once the
    // check of its pages found damage).
    void SetWriteGate(std::function<bool()> mayWrite);
    void Close() override;

    int Execute(const QString &sql) override;
    Ref<IRecordset> Query(const QString &sql) override;
    int ExecuteBound(const TBoundStatement &statement) override;
    bool QueryBoundValue(const TBoundStatement &statement, QVariant &value) override;
    // The values written in: a query read once gains nothing from a compiled text.
    Ref<IRecordset> QueryBound(const TBoundStatement &statement) override;
    void ForgetPrepared() override;
    void BeginTrans() override;
    void CommitTrans() override;
    void RollbackTrans() override;
    bool InTransaction() override;

    sqlite3 *handle() const { return db_; }
    QString className() const override { return QStringLiteral("TSqliteConnection"); }

private:
    friend int sqliteBusy(void *self, int count);
    friend class TEngineCall;
    [[noreturn]] void fail(const QString &what);
    // Refuses a statement that would write while the write gate is closed.
    void mayRun(sqlite3_stmt *statement);
    [[noreturn]] void refuseWrite();
    bool gateClosed() const { return writeGate_ && !writeGate_(); }
    // Lets go of the compiled statements from inside a call.
    void forgetPrepared();
    // The kept statement of the text with the values bound, reset when the caller is done.
    sqlite3_stmt *bound(const TBoundStatement &statement);
    // One statement compiled for a recordset of its own; throws SqlError.
    sqlite3_stmt *prepareQuery(const QString &sql);
    QHash<QString, sqlite3_stmt *> prepared_;
    QSet<sqlite3_stmt *> inOrder_; // of prepared_: those whose $1 .. $n are parameters 1 .. n
    sqlite3 *db_ = nullptr;
    TEngineCall *call_ = nullptr; // the call inside the engine, timing the wait behind another writer
    std::unique_ptr<TOpenBookFileMark> openMark_; // the file is open here: others may not read it by name
    QList<sqlite3_stmt *> finalizeLater_;
    std::function<bool()> writeGate_;
    bool forceReadOnly_ = false;
};

// sqlite3_open_v2, with the engine set up once for the process before its first connection.
int OpenSqlite(const char *name, sqlite3 **db, int flags);

// The kind of an SQLite result code (extended or primary) with its message.
TDbErrorKind SqliteErrorKind(int code, const QString &message);
// What failed, in the user's words, for an SQLite result code; the engine's own text of it is
// written to the log with where (a file, a step) instead of being shown.
QString SqliteFailureText(sqlite3 *db, int code, const QString &where = {});

// A database file's bytes read through the engine's own handle of the file. The system drops every
// lock a process holds on a file when the process closes any descriptor of it, the engine's locks
// of the book's sessions included; the engine keeps its handles open until no connection of the
// process holds a lock on the file, so reading through a connection never closes one under a
// session. Size -1 and an empty head when the connection has no file.
qint64 EngineFileSize(sqlite3 *db);
QByteArray EngineFileHead(sqlite3 *db, int length);
bool ReadEngineFile(sqlite3 *db, qint64 offset, char *data, int length);
// The first length bytes of any file (also one that is no database), read as above.
QByteArray ReadFileHead(const QString &path, int length);

// True when the data file cannot be written: missing, unreadable, without any write
// permission bit, or refused by the file system.
bool IsReadOnlyFile(const QString &path);

// What the first 100 bytes of a database file say about it.
struct TBookHeader
{
    bool database = false; // starts with the engine's magic text
    quint32 pageSize = 0;
    quint32 pages = 0;       // the page count written by the last writer
    bool countValid = false; // the count is current (older writers leave it stale)
    // The file's length by its header; 0 when the count cannot be trusted.
    qint64 DeclaredSize() const { return countValid ? qint64(pageSize) * pages : 0; }
};
TBookHeader ReadBookHeader(const QByteArray &head);

// What opening a file as a book found, before anything was opened for writing.
struct TBookFileCheck
{
    QString caption, text; // empty when the file opens as a book
    QString problems;      // damaged: what was found, a line each, in the user's words
    bool damaged = false;  // a book file whose structure is damaged: open it read-only
    bool checked = false;  // its pages were checked to the end (not stopped, not skipped)
    QStringList foreign;   // objects this program did not make (ForeignBookObjects): refused
    bool ok() const { return text.isEmpty() || damaged; }
};
// Looks at a file before it is opened as a book: missing, a folder, a dangling link, no right to
// read it, no database, locked by another program, an unfinished write that a read-only file
// cannot finish, a file cut short, objects of its schema that this program did not make (a book that
// would run code brought in with it), and (structure) damaged pages or indexes: the full check that
// progress, when given, shows and can stop (stopped counts as undamaged). Creates nothing; a
// writable book's cut-off write is rolled back, as opening it for work would.
TBookFileCheck CheckBookFile(const QString &path, IProgressTaskCallback *progress = nullptr,
                             bool structure = true);

// Told the progress of a check in thousandths; answers false to stop it.
using TBookCheckProgress = std::function<bool(int permille)>;

// The structural check of a large book on a worker thread with a session of its own that takes
// none of the engine's locks, so that no window waits for it and the book's own session reads and
// writes meanwhile; damage it finds is checked again under the locks before it counts.
class TBookFileCheckTask
{
public:
    explicit TBookFileCheckTask(const QString &path);
    // Run on the worker before the check begins (tests hold the check there).
    static std::function<void()> &BeforeCheck();
    // Stops the check and waits for the worker.
    ~TBookFileCheckTask();
    TBookFileCheckTask(const TBookFileCheckTask &) = delete;
    TBookFileCheckTask &operator=(const TBookFileCheckTask &) = delete;

    bool Done() const { return done_; }
    // The result; while the check runs, progress (when given) shows it, and its cancel stops
    // the check (which then counts as undamaged, with checked false).
    TBookFileCheck Wait(IProgressTaskCallback *progress);

private:
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
    std::atomic<int> permille_{0};
    TBookFileCheck result_;
};

// Builds a new database file by running script (all of it, in order) on it. Refuses to
// touch an existing file; on failure the half-built file is removed and error says why.
bool CreateSqliteDatabase(const QString &path, const QByteArray &script, QString &error);
// The same on a missing or empty file (a temporary file made beforehand).
bool BuildSqliteDatabase(const QString &path, const QByteArray &script, QString &error);

} // namespace zq
