#include "SchemaMend.h"

#include "framework/comm/Format.h"
#include "framework/comm/ResourceLibrary.h"

namespace zq {

namespace {

struct TViewMend
{
    int revision; // the first revision that holds the view's present text
    const char *name;
};

// Revision 2: the receivables and payables lists hand the opening amounts; records named by any
// document (drafts included) are in use.
// Revision 8: a part's stock over all rooms is read from its kept figures; revision 9 reads its
// weighted purchase price from the same row.
constexpr TViewMend kViewMends[] = {
    {2, "Fn_ReceiveAbleCustomer"}, {2, "Fn_PayAbleProvider"},  {2, "QWareInUse"},
    {2, "QCustomerInUse"},         {2, "QProviderInUse"},      {2, "QStoreRoomInUse"},
    {9, "QWareStoreAll"},          {9, "Fn_WareStorageByAll"},
};

// Statements run once on books of an earlier revision (indexes the template no longer has), from
// the revision that has what they change (books before it get it whole from the template).
struct TStatementMend
{
    int revision;
    const char *sql;
    int from = 1;
};

// Revision 3: the issue rows keep one index led by the part (the covering one of the figures).
// Revision 6: so do the receipt rows: (part, time) for the history and the latest purchase price,
// followed by the columns of the figures (revision 4 had added (part, time) beside those).
// Revision 7: the kept figures of a part count its receipt rows and keep the latest one's date.
constexpr TStatementMend kStatementMends[] = {
    {3, "DROP INDEX IF EXISTS IX_RWareOut_Ware;"},
    {6, "DROP INDEX IF EXISTS IX_RWareIn_WareFigures;"},
    {6, "DROP INDEX IF EXISTS IX_RWareIn_Ware;"},
    {6, "CREATE INDEX IX_RWareIn_Ware ON RWareIn (WareIID, EstablishTime, VrDate, Amount, PerPrice, "
        "StoreRoomIID);"},
    {7, "ALTER TABLE RWareFigure ADD COLUMN InRows integer NOT NULL DEFAULT 0;", 5},
    {7, "ALTER TABLE RWareFigure ADD COLUMN LastIn timestamp(3);", 5},
};

// Sections of the template run whole on books of an earlier revision (tables with their triggers,
// filled from the book's history, and what reads them).
struct TSectionMend
{
    int revision;
    const char *name;
};

// Revision 5: the figures of the business analysis are kept by triggers instead of summed from the
// whole history; revision 7 keeps more of them; revision 10 takes the parts' rows before their price
// and lets each server session add to months on rows of its own (the section rebuilds them all).
// Revision 10: server sessions take new documents' numbers from a counter per kind and day.
constexpr TSectionMend kSectionMends[] = {
    {10, "Kept figures"},
    {10, "Day numbers"},
};

int bookRevision(ISqlDataConn *conn)
{
    QVariant v;
    conn->QueryValueOrNull(Format(QStringLiteral("select TxtValue From DbOption where IID=%0:s"),
                                  {conn->GuidToSQL(GUID_DbOptionViewsRevision)}),
                           v);
    bool ok = false;
    const int revision = v.isNull() ? 1 : v.toString().trimmed().toInt(&ok);
    return ok || v.isNull() ? revision : 1;
}

} // namespace

QString TemplateSection(const QByteArray &script, const QString &name)
{
    const QString text = QString::fromUtf8(script);
    const QString begin = QStringLiteral("\n-- ") + name + QStringLiteral(" begin\n");
    const qsizetype from = text.indexOf(begin);
    if (from < 0)
        return {};
    const qsizetype end = text.indexOf(QStringLiteral("\n-- ") + name + QStringLiteral(" end\n"), from);
    if (end < 0)
        return {};
    return text.mid(from + 1, end + 1 - (from + 1));
}

QString TemplateViewStatement(const QByteArray &script, const QString &name)
{
    const QString text = QString::fromUtf8(script);
    // Each view of a template starts a line and ends with ";" at the end of a line.
    const qsizetype from = text.indexOf(QStringLiteral("\nCREATE VIEW ") + name + QStringLiteral(" AS\n"));
    if (from < 0)
        return {};
    const qsizetype end = text.indexOf(QStringLiteral(";\n"), from);
    if (end < 0)
        return {};
    return text.mid(from + 1, end - from);
}

HResult MendBookViews(IAdoAccountBookElement *book, const QByteArray &script)
{
    Ref<ISqlDataConn> conn = book ? book->GetSqlDataConn() : Ref<ISqlDataConn>();
    if (!conn)
        return E_FAIL;
    const int revision = bookRevision(conn.get());
    if (revision >= kBookViewsRevision)
        return S_FALSE;
    const bool server = conn->GetDialect().Engine() == TSqlEngine::Server;
    const QByteArray text = !script.isEmpty()
                                ? script
                                : LoadResourceData(server ? QStringLiteral("schema/postgresql.sql")
                                                          : QStringLiteral("schema/sqlite.sql"));
    QStringList statements;
    for (const TStatementMend &m : kStatementMends)
        if (m.revision > revision && m.from <= revision)
            statements << QString::fromLatin1(m.sql);
    for (const TSectionMend &m : kSectionMends) {
        if (m.revision <= revision)
            continue;
        const QString section = TemplateSection(text, QString::fromLatin1(m.name));
        if (section.isEmpty())
            return E_FAIL;
        statements << section;
    }
    // The views last: they may read columns, tables and functions the mends above add.
    for (const TViewMend &m : kViewMends) {
        if (m.revision <= revision)
            continue;
        const QString name = QString::fromLatin1(m.name);
        QString create = TemplateViewStatement(text, name);
        if (create.isEmpty())
            return E_FAIL; // no template to read the view from: the book stays as it is
        // The server keeps the functions built on a view when the view is replaced in place (its
        // columns keep their names and types, new ones come last); the file book drops it and
        // builds it again.
        if (server)
            create.replace(0, 11, QStringLiteral("CREATE OR REPLACE VIEW"));
        else
            statements << Format(QStringLiteral("DROP VIEW IF EXISTS %0:s;"), {name});
        statements << create;
    }
    const QString id = conn->GuidToSQL(GUID_DbOptionViewsRevision);
    statements << Format(QStringLiteral("delete From DbOption where IID=%0:s;"), {id});
    statements << Format(QStringLiteral("insert into DbOption (IID,TxtValue) values (%0:s,%1:s);"),
                         {id, conn->QuoteStr(QString::number(kBookViewsRevision))});
    return conn->ExecuteBatch(conn->JoinStatements(statements)) == S_OK ? S_OK : E_FAIL;
}

} // namespace zq
