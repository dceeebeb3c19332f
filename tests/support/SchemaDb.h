#pragma once
// A thin connection to a blank account book on either engine, for the schema tests and the
// large-book benchmarks: runs scripts, reads rows as text. Errors throw std::runtime_error.

#include <QString>
#include <memory>
#include <vector>

#include "support/Engine.h"

struct sqlite3;
struct pg_conn;

namespace zq::test {

class SchemaDb
{
public:
    using Engine = zq::test::Engine;
    using Row = std::vector<QString>;
    using Rows = std::vector<Row>;

    // A new SQLite file at path (an existing file is replaced).
    static std::unique_ptr<SchemaDb> createSqlite(const QString &path);
    // A new, uniquely named database on the server of adminConnInfo; dropped again on destruction.
    static std::unique_ptr<SchemaDb> createPostgres(const QString &adminConnInfo);
    ~SchemaDb();

    Engine engine() const { return m_engine; }
    QString name() const
    {
        return m_engine == Engine::Sqlite ? QStringLiteral("sqlite") : QStringLiteral("pg");
    }

    // The template script of this engine, read from kestromaui.rcc.
    static QString templateScript(Engine engine);
    void createBook() { exec(templateScript(m_engine)); }

    void exec(const QString &sql);
    Rows query(const QString &sql);
    // First column of the first row; a null QString when there is no row or the value is Null.
    QString value(const QString &sql);

private:
    SchemaDb() = default;
    Engine m_engine = Engine::Sqlite;
    sqlite3 *m_lite = nullptr;
    pg_conn *m_pg = nullptr;
    QString m_adminConnInfo;
    QString m_dbName;
};

} // namespace zq::test
