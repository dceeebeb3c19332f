#pragma once
// The server side of the large-book benchmarks: the generated file book's rows copied into a new
// database of the server that ZQ_PG_INFO names, and a product book pointed at it.
#include <QString>
#include <memory>

#include "framework/comm/Interface.h"

#include "support/SchemaDb.h"

namespace zq::bench {

// The connection text of the test server (the file ZQ_PG_INFO names); empty without one.
QString PgConnInfo();

// Every row of the file book's tables into db (a new book), column by column as both name them.
// The stock balances and the analysis figures are left to the server's own triggers. False when
// the file cannot be read.
bool CopyToServer(const QString &file, test::SchemaDb &db);

// Points a server book at the database named on the server of info (host, port, user and password).
template <class B> void PointAtServer(B &book, const QString &info, const QString &database)
{
    QString host, port;
    for (const QString &pair : info.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int eq = int(pair.indexOf(QLatin1Char('=')));
        const QString key = pair.left(eq), value = pair.mid(eq + 1);
        if (key == QLatin1String("host"))
            host = value;
        else if (key == QLatin1String("port"))
            port = value;
        else if (key == QLatin1String("user"))
            book.UserID = value;
        else if (key == QLatin1String("password"))
            book.Password = value;
    }
    book.Server = port.isEmpty() ? host : host + QLatin1Char(':') + port;
    book.Database = database;
}

// Points a server book at db on the server of info.
template <class B> void PointAtServer(B &book, const QString &info, test::SchemaDb &db)
{
    PointAtServer(book, info, db.value(QStringLiteral("select current_database()")));
}

// info with its database replaced by the one named: what a raw connection to that book uses.
QString ConnInfoFor(const QString &info, const QString &database);

// A new book database on the server of info (kept in db) holding the file book's rows, and a book
// of class B pointed at it; null when the file cannot be read.
template <class B>
Ref<B> ServerCopyOf(const QString &file, const QString &info, std::unique_ptr<test::SchemaDb> &db)
{
    db = test::SchemaDb::createPostgres(info);
    db->createBook();
    if (!CopyToServer(file, *db))
        return {};
    auto book = make<B>();
    PointAtServer(*book, info, *db);
    return book;
}

} // namespace zq::bench
