/*
 * Fills a PostgreSQL benchmark book from a SQLite file and builds the connection text needed to
 * reach it. The copy takes its table list from the file and, for each table, asks both sides for
 * their columns. Rows then travel as SQL text: each value becomes a literal, the literals become
 * row tuples, and the tuples go out in batches inside one transaction.
 */
#include "ServerBook.h"

#include <QFile>
#include <QStringList>

#include <sqlite3.h>

namespace zq::bench {

namespace {

// Numbers are quoted as well as text, leaving the server to convert each literal to its column's
// type. O'Brien becomes 'O''Brien', and an empty text stays '' and so distinct from NULL.
QString sqlText(sqlite3_stmt *st, int col)
{
    if (sqlite3_column_type(st, col) == SQLITE_NULL)
        return QStringLiteral("NULL");
    QString v = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, col)));
    return QLatin1Char('\'') + v.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

} // namespace

QString PgConnInfo()
{
    QFile f(qEnvironmentVariable("ZQ_PG_INFO"));
    // An unset variable gives an empty file name, so it ends in the same empty result as a file
    // that cannot be opened.
    if (f.fileName().isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).trimmed();
}

// Drops any dbname pair and appends the new one: "host=a dbname=x port=5" with y gives "host=a
// port=5 dbname=y".
QString ConnInfoFor(const QString &info, const QString &database)
{
    QStringList pairs;
    for (const QString &pair : info.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (!pair.startsWith(QLatin1String("dbname=")))
            pairs << pair;
    pairs << QStringLiteral("dbname=") + database;
    return pairs.join(QLatin1Char(' '));
}

bool CopyToServer(const QString &file, test::SchemaDb &db)
{
    sqlite3 *lite = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &lite, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return false;
    QStringList tables;
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(lite,
                           "select name from sqlite_master where type='table' and name not like 'sqlite%'",
                           -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            tables << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    db.exec(QStringLiteral("BEGIN"));
    for (const QString &table : tables) {
        // What the server's triggers keep is not copied: they fill it from the copied rows.
        static const QStringList kept = {QStringLiteral("RWareStock"), QStringLiteral("RWareFigure"),
                                         QStringLiteral("RBookMonth"), QStringLiteral("RCustomerBalance"),
                                         QStringLiteral("RProviderBalance")};
        if (kept.contains(table, Qt::CaseInsensitive))
            continue;
        // PostgreSQL folds unquoted names to lower case, so table and column names are lowered
        // before they are compared with its catalogue.
        QStringList serverCols;
        for (const auto &row :
             db.query(QStringLiteral("select column_name from information_schema.columns where "
                                     "table_schema='public' and table_name='%1'")
                          .arg(table.toLower())))
            serverCols << row[0].toLower();
        // No columns means that the server has no such table.
        if (serverCols.isEmpty())
            continue;
        // This list keeps the file's column order and serves both the select and the insert, which
        // is what lines the values up by position.
        QStringList cols;
        {
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(lite, QStringLiteral("pragma table_info(%1)").arg(table).toUtf8().constData(),
                               -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW) {
                const QString c =
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
                if (serverCols.contains(c.toLower()))
                    cols << c;
            }
            sqlite3_finalize(st);
        }
        // The template's own rows (default folders, rooms, users) are already there.
        db.exec(QStringLiteral("delete from %1").arg(table));
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(
            lite,
            QStringLiteral("select %1 from %2").arg(cols.join(QLatin1Char(',')), table).toUtf8().constData(),
            -1, &st, nullptr);
        QStringList rows;
        // Sends the collected rows as one insert and empties the list. A table of 1200 rows goes
        // out as 500, 500 and, by the call after the loop, 200; with exactly 1000 that last call
        // sends nothing.
        auto flush = [&] {
            if (!rows.isEmpty())
                db.exec(QStringLiteral("insert into %1(%2) values %3")
                            .arg(table, cols.join(QLatin1Char(',')), rows.join(QLatin1Char(','))));
            rows.clear();
        };
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList values;
            for (int c = 0; c < cols.size(); ++c)
                values << sqlText(st, c);
            rows << QLatin1Char('(') + values.join(QLatin1Char(',')) + QLatin1Char(')');
            if (rows.size() >= 500)
                flush();
        }
        flush();
        sqlite3_finalize(st);
    }
    // The commit has to come before the compaction, because PostgreSQL refuses VACUUM inside a
    // transaction block.
    db.exec(QStringLiteral("COMMIT"));
    // The copy went in by statements of 500 rows whose triggers rewrote every kept row (stock,
    // figures) several times: the tables are compacted as a book restored from its backup is, and
    // get their statistics and the visibility map that lets index-only scans skip the table.
    db.exec(QStringLiteral("VACUUM (FULL, ANALYZE)"));
    sqlite3_close_v2(lite);
    return true;
}

} // namespace zq::bench
