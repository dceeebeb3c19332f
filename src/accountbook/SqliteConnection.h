#pragma once
// The file account book's session: one SQLite database file through the C API.
#include <memory>

#include "DbConnection.h"
#include "framework/comm/DbError.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zq {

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
    void Close() override;

    int Execute(const QString &sql) override;
    Ref<IRecordset> Query(const QString &sql) override;
    void BeginTrans() override;
    void CommitTrans() override;
    void RollbackTrans() override;
    bool InTransaction() override;

    sqlite3 *handle() const { return db_; }
    QString className() const override { return QStringLiteral("TSqliteConnection"); }

private:
    friend int sqliteBusy(void *self, int count);
    [[noreturn]] void fail(const QString &what);
    // Ends the progress shown while waiting for another writer.
    void endWait();
    sqlite3 *db_ = nullptr;
    std::unique_ptr<TDbWait> wait_;
    qint64 waitStart_ = 0;
    bool waitCancelled_ = false;
};

// The kind of an SQLite result code (extended or primary) with its message.
TDbErrorKind SqliteErrorKind(int code, const QString &message);

// True when the data file cannot be written: missing, unreadable, without any write
// permission bit, or refused by the file system.
bool IsReadOnlyFile(const QString &path);

// Builds a new database file by running script (all of it, in order) on it. Refuses to
// touch an existing file; on failure the half-built file is removed and error says why.
bool CreateSqliteDatabase(const QString &path, const QByteArray &script, QString &error);

} // namespace zq
