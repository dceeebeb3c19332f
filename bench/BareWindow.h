#pragma once
// The floor of opening a book in a window: the least a window showing the book does, on the raw
// engine. A session on the book, the count of the parts in the title and the first screen of them
// in a table, painted.
#include <QFile>
#include <QList>
#include <QMainWindow>
#include <QStringList>
#include <QTableWidget>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdlib>

namespace zq::bench {

inline bool PaintBareWindow(int count, const QList<QStringList> &rows)
{
    QMainWindow window;
    auto *table = new QTableWidget(&window);
    window.setCentralWidget(table);
    window.resize(1000, 680);
    table->setColumnCount(2);
    table->setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row)
        for (int c = 0; c < 2; ++c)
            table->setItem(row, c, new QTableWidgetItem(rows[row].value(c)));
    window.setWindowTitle(QString::number(count));
    window.show();
    window.repaint();
    return count > 0;
}

// The bare window on a file book.
inline bool BareFileWindow(const QString &file)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt *stmt = nullptr;
    int count = 0;
    if (sqlite3_prepare_v2(db, "select count(*) from EWare", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        count = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    QList<QStringList> rows;
    if (sqlite3_prepare_v2(db, "select SerialCode, WareName from EWare order by SerialCode limit 40", -1,
                           &stmt, nullptr) == SQLITE_OK)
        while (sqlite3_step(stmt) == SQLITE_ROW)
            rows.append({QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))),
                         QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)))});
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return PaintBareWindow(count, rows);
}

// The same on a server book: a session on its database (connInfo), the count and the first screen.
inline bool BareServerWindow(const QString &connInfo)
{
    PGconn *pg = PQconnectdb(connInfo.toUtf8().constData());
    if (PQstatus(pg) != CONNECTION_OK) {
        PQfinish(pg);
        return false;
    }
    PGresult *r = PQexec(pg, "select count(*) from EWare");
    const int count = PQresultStatus(r) == PGRES_TUPLES_OK ? std::atoi(PQgetvalue(r, 0, 0)) : 0;
    PQclear(r);
    QList<QStringList> rows;
    r = PQexec(pg, "select SerialCode, WareName from EWare order by SerialCode limit 40");
    if (PQresultStatus(r) == PGRES_TUPLES_OK)
        for (int row = 0; row < PQntuples(r); ++row)
            rows.append({QString::fromUtf8(PQgetvalue(r, row, 0)), QString::fromUtf8(PQgetvalue(r, row, 1))});
    PQclear(r);
    PQfinish(pg);
    return PaintBareWindow(count, rows);
}

} // namespace zq::bench
