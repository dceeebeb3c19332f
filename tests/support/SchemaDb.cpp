/*
 * Opens a blank database on SQLite or PostgreSQL and runs SQL on it through the engines' C
 * libraries. A SchemaDb holds one connection, m_lite or m_pg, and exec and query choose the engine
 * by whether m_pg is set. Failures go through fail, which throws, so messages are copied and
 * result objects released before it is called. On PostgreSQL one admin connection creates the
 * database and another drops it in the destructor.
 */
#include "SchemaDb.h"

#include <QCoreApplication>
#include <QFile>
#include <QUuid>

#include <libpq-fe.h>
#include <sqlite3.h>
#include <stdexcept>

#include "framework/comm/ResourceLibrary.h"

namespace zq::test {

namespace {

[[noreturn]] void fail(const QString &what, const QString &sql = {})
{
    throw std::runtime_error(
        (what + (sql.isEmpty() ? QString() : QStringLiteral("\n-- in: ") + sql.left(300))).toStdString());
}

PGconn *pgConnect(const QString &connInfo)
{
    PGconn *c = PQconnectdb(connInfo.toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK) {
        // libpq returns a connection object on failure too; the message lives in it, so it is
        // copied before PQfinish frees both.
        const QString msg = QString::fromUtf8(PQerrorMessage(c));
        PQfinish(c);
        fail(QStringLiteral("cannot connect: ") + msg);
    }
    PQclear(PQexec(c, "SET client_min_messages = warning"));
    return c;
}

void pgExec(PGconn *c, const QString &sql)
{
    PGresult *r = PQexec(c, sql.toUtf8().constData());
    const auto st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_EMPTY_QUERY) {
        const QString msg = QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
        // A failed statement leaves an open transaction aborted: end it so the next one runs.
        PQclear(PQexec(c, "ROLLBACK"));
        fail(msg, sql);
    }
    PQclear(r);
}

} // namespace

std::unique_ptr<SchemaDb> SchemaDb::createSqlite(const QString &path)
{
    QFile::remove(path);
    std::unique_ptr<SchemaDb> db(new SchemaDb);
    db->m_engine = Engine::Sqlite;
    // SQLite may hand back a handle even when opening fails; db already owns it, so the destructor
    // closes it.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db->m_lite, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK)
        fail(QStringLiteral("cannot open ") + path);
    return db;
}

std::unique_ptr<SchemaDb> SchemaDb::createPostgres(const QString &adminConnInfo)
{
    std::unique_ptr<SchemaDb> db(new SchemaDb);
    db->m_engine = Engine::Postgres;
    db->m_adminConnInfo = adminConnInfo;
    // The name is zqbook_ and 16 hex digits, 23 characters, all lower case, so it needs no quoting
    // in the SQL.
    db->m_dbName = QStringLiteral("zqbook_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    PGconn *admin = pgConnect(adminConnInfo);
    try {
        pgExec(admin, QStringLiteral("CREATE DATABASE %1").arg(db->m_dbName));
    } catch (...) {
        PQfinish(admin);
        throw;
    }
    PQfinish(admin);
    // When a connection string names dbname twice, libpq takes the last, so this overrides one in
    // adminConnInfo.
    db->m_pg = pgConnect(adminConnInfo + QStringLiteral(" dbname=") + db->m_dbName);
    pgExec(db->m_pg, QStringLiteral("SET standard_conforming_strings = on"));
    return db;
}

SchemaDb::~SchemaDb()
{
    if (m_lite)
        sqlite3_close_v2(m_lite);
    if (m_pg) {
        PQfinish(m_pg);
        // A database cannot be dropped from its own session, hence the new connection. An
        // exception that left the destructor would end the program.
        try {
            PGconn *admin = pgConnect(m_adminConnInfo);
            PQclear(PQexec(admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                                      .arg(m_dbName)
                                      .toUtf8()
                                      .constData()));
            PQfinish(admin);
        } catch (...) {
        }
    }
}

QString SchemaDb::templateScript(Engine engine)
{
    // The scripts ship in the resource library built into the program.
    const QString name = engine == Engine::Sqlite ? QStringLiteral("schema/sqlite.sql")
                                                  : QStringLiteral("schema/postgresql.sql");
    const QByteArray script = LoadResourceData(name);
    if (script.isEmpty())
        fail(QStringLiteral("cannot read ") + name);
    return QString::fromUtf8(script);
}

void SchemaDb::exec(const QString &sql)
{
    // PostgreSQL runs several statements in one string as a single transaction unless the text has
    // its own; SQLite keeps those done before the one that failed.
    if (m_pg)
        return pgExec(m_pg, sql);
    char *err = nullptr;
    if (sqlite3_exec(m_lite, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : "error");
        sqlite3_free(err);
        fail(msg, sql);
    }
}

SchemaDb::Rows SchemaDb::query(const QString &sql)
{
    Rows rows;
    if (m_pg) {
        PGresult *r = PQexec(m_pg, sql.toUtf8().constData());
        // A statement that returns no row set, such as a plain UPDATE, is an error here, while the
        // SQLite branch gives no rows for it.
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            const QString msg = QString::fromUtf8(PQresultErrorMessage(r));
            PQclear(r);
            PQclear(PQexec(m_pg, "ROLLBACK"));
            fail(msg, sql);
        }
        const int n = PQntuples(r), cols = PQnfields(r);
        rows.reserve(n);
        for (int i = 0; i < n; ++i) {
            Row row;
            row.reserve(cols);
            for (int j = 0; j < cols; ++j)
                row.push_back(PQgetisnull(r, i, j) ? QString() : QString::fromUtf8(PQgetvalue(r, i, j)));
            rows.push_back(std::move(row));
        }
        PQclear(r);
        return rows;
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(m_lite, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errmsg(m_lite)), sql);
    const int cols = sqlite3_column_count(st);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        Row row;
        row.reserve(cols);
        for (int j = 0; j < cols; ++j) {
            // The type is asked before the text, since a conversion may change it. Null becomes a
            // null QString, '' an empty one.
            if (sqlite3_column_type(st, j) == SQLITE_NULL)
                row.push_back(QString());
            else
                row.push_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, j))));
        }
        rows.push_back(std::move(row));
    }
    // Copied before the statement is finalized, as later SQLite calls may replace the message.
    const QString msg = QString::fromUtf8(sqlite3_errmsg(m_lite));
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        fail(msg, sql);
    return rows;
}

QString SchemaDb::value(const QString &sql)
{
    const Rows rows = query(sql);
    if (rows.empty() || rows.front().empty())
        return QString();
    return rows.front().front();
}

} // namespace zq::test
