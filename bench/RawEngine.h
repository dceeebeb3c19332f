#pragma once
// The raw engines of the benchmarks: the statements the program sent, run again on the engine
// without the program (SQLite C API, libpq), each value of every row read.
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <benchmark/benchmark.h>

#include <libpq-fe.h>
#include <sqlite3.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

namespace zq::bench {

// The same statements on the engine without the program: every value read as text, as the
// program's record sets do.
class RawEngine
{
public:
    virtual ~RawEngine() = default;
    // False with the engine's message when a statement fails.
    virtual bool Run(const QString &sql, std::string &error) = 0;
    // The rows of one query and the bytes of their values as text: what the engine hands over,
    // the floor of what a list that keeps every value holds. False with the engine's message.
    virtual bool Measure(const QString &sql, qint64 &rows, qint64 &bytes, std::string &error) = 0;
    // Seconds to prepare a query and step its first rows, reading each value as text (the floor of
    // a list's first screen on a file); -1 when it fails or the engine does not say.
    virtual double FirstRows(const QString &sql, int rows)
    {
        Q_UNUSED(sql);
        Q_UNUSED(rows);
        return -1;
    }
};

// Steps the statement through every row, reading each value as text; false with the engine's
// message when it fails.
inline bool StepAll(sqlite3 *db, sqlite3_stmt *st, std::string &error)
{
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        for (int c = 0, n = sqlite3_column_count(st); c < n; ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(st, c));
    if (rc == SQLITE_DONE)
        return true;
    error = sqlite3_errmsg(db);
    return false;
}

class RawSqlite : public RawEngine
{
public:
    explicit RawSqlite(const QString &file)
    {
        sqlite3_open_v2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READONLY, nullptr);
    }
    ~RawSqlite() override { sqlite3_close_v2(db_); }
    bool Run(const QString &sql, std::string &error) override
    {
        const QByteArray text = sql.toUtf8();
        const char *tail = text.constData();
        while (tail && *tail) {
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(db_, tail, -1, &st, &tail) != SQLITE_OK) {
                error = sqlite3_errmsg(db_);
                return false;
            }
            if (!st)
                continue;
            const bool ok = StepAll(db_, st, error);
            sqlite3_finalize(st);
            if (!ok)
                return false;
        }
        return true;
    }

    bool Measure(const QString &sql, qint64 &rows, qint64 &bytes, std::string &error) override
    {
        rows = bytes = 0;
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK || !st) {
            error = sqlite3_errmsg(db_);
            return false;
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            ++rows;
            for (int c = 0, n = sqlite3_column_count(st); c < n; ++c) {
                benchmark::DoNotOptimize(sqlite3_column_text(st, c));
                bytes += sqlite3_column_bytes(st, c);
            }
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            error = sqlite3_errmsg(db_);
        return rc == SQLITE_DONE;
    }

    double FirstRows(const QString &sql, int rows) override
    {
        QElapsedTimer t;
        t.start();
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK || !st)
            return -1;
        for (int r = 0; r < rows && sqlite3_step(st) == SQLITE_ROW; ++r)
            for (int c = 0, n = sqlite3_column_count(st); c < n; ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(st, c));
        sqlite3_finalize(st);
        return double(t.nsecsElapsed()) / 1e9;
    }

private:
    sqlite3 *db_ = nullptr;
};

class RawPostgres : public RawEngine
{
public:
    explicit RawPostgres(const QString &info) : conn_(PQconnectdb(info.toUtf8().constData())) {}
    ~RawPostgres() override { PQfinish(conn_); }
    bool Run(const QString &sql, std::string &error) override
    {
        PGresult *r = PQexec(conn_, sql.toUtf8().constData());
        const ExecStatusType s = PQresultStatus(r);
        const bool ok = s == PGRES_TUPLES_OK || s == PGRES_COMMAND_OK;
        if (!ok)
            error = PQresultErrorMessage(r);
        for (int i = 0, rows = PQntuples(r); ok && i < rows; ++i)
            for (int c = 0, n = PQnfields(r); c < n; ++c)
                benchmark::DoNotOptimize(PQgetvalue(r, i, c));
        PQclear(r);
        return ok;
    }

    bool Measure(const QString &sql, qint64 &rows, qint64 &bytes, std::string &error) override
    {
        PGresult *r = PQexec(conn_, sql.toUtf8().constData());
        const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
        if (!ok)
            error = PQresultErrorMessage(r);
        rows = ok ? PQntuples(r) : 0;
        bytes = 0;
        for (int i = 0; i < rows; ++i)
            for (int c = 0, n = PQnfields(r); c < n; ++c)
                bytes += PQgetlength(r, i, c);
        PQclear(r);
        return ok;
    }

private:
    PGconn *conn_;
};

// Statements compiled once and run with their values bound, on a book file opened for writing
// as the program opens it: what writing many rows costs the engine alone.
class RawSqliteWriter
{
public:
    explicit RawSqliteWriter(const QString &file)
    {
        sqlite3_open_v2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr);
        sqlite3_exec(db_, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "PRAGMA cache_size = -8192", nullptr, nullptr, nullptr);
    }
    ~RawSqliteWriter()
    {
        for (auto &[sql, st] : kept_)
            sqlite3_finalize(st);
        sqlite3_close_v2(db_);
    }
    bool Plain(const char *sql, std::string &error)
    {
        char *message = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK)
            return true;
        error = message ? message : "failed";
        sqlite3_free(message);
        return false;
    }
    // Values: a QString is bound as text, a double as a real, an integer as an integer, an
    // invalid QVariant as NULL. Each row a query gives is read.
    bool Run(const char *sql, const QVariantList &values, std::string &error)
    {
        sqlite3_stmt *&st = kept_[sql];
        if (!st && sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(db_);
            return false;
        }
        for (int i = 0; i < values.size(); ++i) {
            const QVariant &v = values[i];
            if (!v.isValid())
                sqlite3_bind_null(st, i + 1);
            else if (v.typeId() == QMetaType::Double)
                sqlite3_bind_double(st, i + 1, v.toDouble());
            else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                sqlite3_bind_int64(st, i + 1, v.toLongLong());
            else {
                const QByteArray text = v.toString().toUtf8();
                sqlite3_bind_text(st, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
        }
        const bool ok = StepAll(db_, st, error);
        sqlite3_reset(st);
        return ok;
    }

private:
    sqlite3 *db_ = nullptr;
    std::map<std::string, sqlite3_stmt *> kept_;
};

// The statements one after the other on the raw engine, timed: seconds in all, or -1 with the
// engine's message when one fails. With trace, each statement and its time go to stderr.
inline double Replay(RawEngine &raw, const QStringList &sent, std::string &error, bool trace = false)
{
    double total = 0;
    for (const QString &sql : sent) {
        const auto start = std::chrono::steady_clock::now();
        if (!raw.Run(sql, error))
            return -1;
        const double one = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        total += one;
        if (trace)
            std::fprintf(stderr, "%8.2f ms  %s\n", one * 1e3, qPrintable(sql.simplified().left(400)));
    }
    return total;
}

} // namespace zq::bench
