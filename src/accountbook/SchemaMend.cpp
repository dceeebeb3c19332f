#include "SchemaMend.h"

#include <algorithm>
#include <mutex>

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QSet>
#include <QRegularExpression>

#include "DbConnection.h"
#include "framework/comm/TaskSteps.h"
#include "framework/comm/Conversation.h"
#include "framework/comm/AccountBookHost.h"
#include "framework/comm/DocumentNumberSQL.h"

#include "framework/comm/Format.h"
#include "framework/comm/ResourceLibrary.h"
#include "framework/comm/DbError.h"

namespace zq {

namespace {

// Which books a mend is for: both engines' or one engine's only.
enum class TMendOn { Both, File, Server };

bool mendsEngine(TMendOn on, TSqlEngine engine)
{
    return on == TMendOn::Both || (on == TMendOn::Server) == (engine == TSqlEngine::Server);
}

struct TViewMend
{
    int revision; // the first revision that holds the view's present text
    const char *name;
    TMendOn on = TMendOn::Both;
};

// Revision 2: the receivables and payables lists hand the opening amounts; records named by any
// document (drafts included) are in use.
// Revision 8: a part's stock over all rooms is read from its kept figures; revision 9 reads its
// weighted purchase price from the same row.
// Revision 13: a file book's rooms' stock and its check leave out the parts' figure rows that share
// its table; revision 18: so do a server book's. Revision 21: a room's stock comes with what the room
// received.
// Revision 22: the weighted purchase price every stock list shows is rounded once, to the fen, from
// the exact received figures (QStockPrice), and the stock's value is worked out from that price.
constexpr TViewMend kViewMends[] = {
    {2, "Fn_ReceiveAbleCustomer"},
    {2, "Fn_PayAbleProvider"},
    {2, "QWareInUse"},
    {2, "QCustomerInUse"},
    {2, "QProviderInUse"},
    {2, "QStoreRoomInUse"},
    {22, "QStockPrice"},
    {22, "QWareStoreAll"},
    {22, "QWareInFigure"},
    {22, "QTotalStockPrice"},
    {9, "Fn_WareStorageByAll"},
    {13, "QWareStoreByStoreRoom", TMendOn::File},
    {13, "QWareStockCheck", TMendOn::File},
    {13, "RWareFigure", TMendOn::File},
    {18, "QWareStoreByStoreRoom", TMendOn::Server},
    {22, "Fn_WareStorageByStoreRoom"},
    {18, "QWareStockCheck", TMendOn::Server},
};

// Statements run once on books of an earlier revision (indexes the template no longer has), from
// the revision that has what they change (books before it get it whole from the template).
struct TStatementMend
{
    int revision;
    const char *sql;
    int from = 1;
    TMendOn on = TMendOn::Both;
    const char *when = nullptr; // a count that must not be 0 for the statement to run
};

// Revision 3: the issue rows keep one index led by the part (the covering one of the figures).
// Revision 6: so do the receipt rows: (part, time) for the history and the latest purchase price,
// followed by the columns of the figures (revision 4 had added (part, time) beside those).
// Revision 7: the kept figures of a part count its receipt rows and keep the latest one's date.
// Revision 12: the issue rows' index led by the part also holds the price and origin, so that the
// sales rows' partial index (a second page per sales line) is no longer needed.
// Revision 17: a server book's stock triggers of deleted rows fire after the figure triggers, as those
// of inserted and changed rows do (a posting and a void took the two tables' rows in opposite orders).
// Revision 23: a document table keeps one index on its number, the unique one (on the server shaped
// for a prefix LIKE too); the look-ups name its condition (the server's number functions with the
// section "Day numbers"), and the plain and the text-pattern indexes beside it go.
constexpr TStatementMend kStatementMends[] = {
    {3, "DROP INDEX IF EXISTS IX_RWareOut_Ware;"},
    {6, "DROP INDEX IF EXISTS IX_RWareIn_WareFigures;"},
    {6, "DROP INDEX IF EXISTS IX_RWareIn_Ware;"},
    {6, "CREATE INDEX IX_RWareIn_Ware ON RWareIn (WareIID, EstablishTime, VrDate, Amount, PerPrice, "
        "StoreRoomIID);"},
    {7, "ALTER TABLE RWareFigure ADD COLUMN InRows integer NOT NULL DEFAULT 0;", 5},
    {7, "ALTER TABLE RWareFigure ADD COLUMN LastIn timestamp(3);", 5},
    {12, "DROP INDEX IF EXISTS IX_RWareOut_Sales;"},
    {12, "DROP INDEX IF EXISTS IX_RWareOut_WareFigures;"},
    {12, "CREATE INDEX IX_RWareOut_WareFigures ON RWareOut (WareIID, VrDate, Amount, StoreRoomIID, PerPrice, "
         "ComeFrom);"},
    // Server books only: storage settings a file book does not have.
    {12, "ALTER TABLE IF EXISTS RWareStock SET (fillfactor = 70);", 1, TMendOn::Server},
    {12, "ALTER TABLE IF EXISTS RWareFigure SET (fillfactor = 70);", 1, TMendOn::Server,
     "select count(*) from pg_class where relname = 'rwarefigure' and relkind = 'r'"},
    // Revision 13: a file book keeps the parts' figures on rows of the stock table. A book of
    // revision 12 keeps its rooms' rows and moves its kept figures over (reading the whole history
    // again took most of the conversion); older ones get the table from the section "Part stock".
    {13, "ALTER TABLE RWareStock ADD COLUMN InQty INTEGER NOT NULL DEFAULT 0;", 12, TMendOn::File},
    {13, "ALTER TABLE RWareStock ADD COLUMN InAmount INTEGER NOT NULL DEFAULT 0;", 12, TMendOn::File},
    {13, "ALTER TABLE RWareStock ADD COLUMN OutQty INTEGER NOT NULL DEFAULT 0;", 12, TMendOn::File},
    {13, "ALTER TABLE RWareStock ADD COLUMN InRows INTEGER NOT NULL DEFAULT 0;", 12, TMendOn::File},
    {13, "ALTER TABLE RWareStock ADD COLUMN LastIn DATETIME;", 12, TMendOn::File},
    {13,
     "INSERT INTO RWareStock (WareIID, StoreRoomIID, InQty, InAmount, OutQty, InRows, LastIn) "
     "SELECT WareIID, '', InQty, InAmount, OutQty, InRows, LastIn FROM RWareFigure;",
     12, TMendOn::File},
    {13, "DROP TABLE RWareFigure;", 5, TMendOn::File,
     "select count(*) from sqlite_master where type = 'table' and name = 'RWareFigure'"},
    {13,
     "CREATE TRIGGER TR_RWareStock_KeepFigures BEFORE DELETE ON RWareStock WHEN OLD.StoreRoomIID = '' "
     "BEGIN SELECT RAISE(IGNORE); END;",
     12, TMendOn::File},
    {17, "ALTER TRIGGER TR_RWareIn_Delete ON RWareIn RENAME TO TR_RWareIn_StockDelete;", 1, TMendOn::Server,
     "select count(*) from pg_trigger where tgname = 'tr_rwarein_delete'"},
    {17, "ALTER TRIGGER TR_RWareOut_Delete ON RWareOut RENAME TO TR_RWareOut_StockDelete;", 1,
     TMendOn::Server, "select count(*) from pg_trigger where tgname = 'tr_rwareout_delete'"},
};

// Sections of the template run whole on books of an earlier revision (tables with their triggers,
// filled from the book's history, and what reads them).
struct TSectionMend
{
    int revision;
    const char *name;
    TMendOn on = TMendOn::Both;
    int before = 0; // when not 0: only books of an earlier revision than this (later ones get statements)
};

bool sectionDue(const TSectionMend &m, int revision, TSqlEngine engine)
{
    return m.revision > revision && (m.before == 0 || revision < m.before) && mendsEngine(m.on, engine);
}

// Revision 5: the figures of the business analysis are kept by triggers instead of summed from the
// whole history; revisions 7 and 10 keep more of them (the section rebuilds them all; revision 10
// adds the fund vouchers to the monthly figures, whose table the section gives the new column,
// takes the parts' rows before their price and lets each server session add to months on rows of
// its own). Revision 10: server sessions take new documents' numbers from a counter per kind and day.
// Revision 11: a sales row's profit is rounded from exact integers (the months are rebuilt with it).
// Revision 12: the server looks a posting's parts up one by one when it takes their sales rows'
// profit again (the planner read every part's figure row for a change set it could not count).
// Revision 13: a file book keeps each part's figures on a row of the stock table beside its rooms'
// rows (run first: the figures of the months are worked out from them), which the stock rows'
// triggers then write (a book of revision 12 gets the figure rows by statements above, and the view
// over them with the views).
// Revision 14: each server session adds to the partners' balances on rows of its own; the balances
// kept so far stay where they are and the new rows start empty.
// Revision 15: a file book's receipt row takes its part's sales rows' profit again in one pass
// (new price less old) instead of two.
// Revision 16: that pass works out each level of its sum once per sales row instead of repeating the
// levels below in every use.
// Revision 17: the server's functions that apply stock rows and documents to the kept figures are
// PL/pgSQL, which keeps their statements' plans for the session (as SQL functions that are not
// inlined, they were parsed and planned again on every call).
// Revision 18: a file book's posting writes less (one step, the section "Stock row figures"): the
// stock table loses its index led by the room, a sales row's profit is taken from the values of its
// change instead of by triggers of its own that read the row again, and the receipt row's pass over
// its part's sales rows works each row's terms out once and rounds ordinary ones directly. A server
// book keeps each part's figures on a row of the stock table beside its rooms' rows, as a file book
// does (run first: the sections after it write them), and one trigger a statement writes both,
// reading the statement's rows once instead of handing them on as JSON.
// Revision 19: a server receipt works out which of its parts' prices moved before it reads any of
// their sales rows, which it then reads part by part (the planner had joined every sales row read
// with every part of the receipt).
// Revision 20: a server session moves a day's counter on with one statement and looks for a stored
// number with probes whose plans it keeps (each number's probe had been built and planned anew), and
// adds to a partner's balance with statements whose plans it keeps (one function per kind of partner
// instead of statements built for the table named on every call).
// Revision 21: a room's row of the stock table keeps what the room received (quantity, price x
// quantity, rows, the dates of the latest and the earliest), which the room's list reads with its
// stock instead of summing the room's receipt rows; the stock rows' triggers write it, and the rooms'
// rows are built again from the stock rows (a file book gets its whole stock table again).
// Revision 24: the tables of the master-data trees count their changes (ZTableChange), so that a
// list read again at every offering is read only when its table changed.
constexpr TSectionMend kSectionMends[] = {
    {21, "Part figure rows", TMendOn::Server},
    {21, "Part stock", TMendOn::File},
    {11, "Kept figures"},
    {10, "Day numbers", TMendOn::File},
    {23, "Day numbers", TMendOn::Server},
    {21, "Stock row figures", TMendOn::Server},
    {18, "Stock row figures", TMendOn::File},
    {20, "Partner balance slots", TMendOn::Server},
    {21, "Stock rebuild", TMendOn::File},
    {24, "List changes"},
};

constexpr int kOneNumberIndexRevision = 23;

// The document tables of that revision, whose numbers had a plain index beside the unique one (and
// on the server a text-pattern one too).
constexpr const char *kNumberedTables[] = {"VInStoreRoom",    "VOutStoreRoom", "VMoveWare",     "VQuotation",
                                           "VAssembly",       "VCharge",       "VReceiveMoney", "VPayMoney",
                                           "VJournalAccount", "VOutInVoice",   "VInInVoice"};

int bookRevision(ISqlDataConn *conn)
{
    QVariant v;
    if (conn->QueryBoundValue({QStringLiteral("select TxtValue From DbOption where IID=$1"),
                               {QVariant::fromValue(GUID_DbOptionViewsRevision)}},
                              v) != S_OK)
        v = QVariant(QMetaType::fromType<QString>());
    bool ok = false;
    const int revision = v.isNull() ? 1 : v.toString().trimmed().toInt(&ok);
    return ok || v.isNull() ? revision : 1;
}

// A server role may change the book's tables and views only when it owns them (or is a member of
// the owner role); the program's own role of an office owns nothing.
bool mayChangeSchema(ISqlDataConn *conn)
{
    if (conn->GetDialect().Engine() != TSqlEngine::Server)
        return true;
    QVariant v;
    return conn->QueryValueOrNull(QStringLiteral("select pg_has_role(c.relowner, 'USAGE') from pg_class c "
                                                 "where c.oid = to_regclass('RWareIn');"),
                                  v) == S_OK &&
           !v.isNull() && v.toBool();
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

QStringList RequiredBookObjects(int revision, const QByteArray &script, TSqlEngine engine)
{
    static const QRegularExpression create(QStringLiteral("^CREATE (?:TABLE|VIEW) (?:IF NOT EXISTS )?(\\w+)"),
                                           QRegularExpression::MultilineOption);
    auto namesIn = [](const QString &text) {
        QStringList names;
        for (const auto &match : create.globalMatch(text))
            if (!names.contains(match.captured(1), Qt::CaseInsensitive))
                names << match.captured(1);
        return names;
    };
    QStringList mended;
    for (const TSectionMend &m : kSectionMends)
        if (sectionDue(m, revision, engine))
            mended << namesIn(TemplateSection(script, QString::fromLatin1(m.name)));
    for (const TViewMend &m : kViewMends)
        if (m.revision > revision && mendsEngine(m.on, engine))
            mended << QString::fromLatin1(m.name);
    QStringList names;
    for (const QString &name : namesIn(QString::fromUtf8(script)))
        if (!mended.contains(name, Qt::CaseInsensitive))
            names << name;
    return names;
}

QStringList MissingBookObjects(ISqlDataConn *conn)
{
    if (!conn)
        return {};
    const bool server = conn->GetDialect().Engine() == TSqlEngine::Server;
    QStringList present;
    try {
        conn->QueryStrings(
            server ? QStringLiteral(
                         "select c.relname from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                         "where n.nspname = 'public' and c.relkind in ('r', 'p', 'v', 'm')")
                   : QStringLiteral("select name from sqlite_master where type in ('table','view')"),
            present);
    } catch (const std::exception &e) {
        LogFailure(Q_FUNC_INFO, e);
        return {};
    }
    if (!present.contains(QStringLiteral("DbOption"), Qt::CaseInsensitive))
        return {};
    // The templates are read once (checks of file books run on worker threads too).
    static std::mutex lock;
    static QByteArray scripts[2];
    QByteArray script;
    {
        std::lock_guard<std::mutex> hold(lock);
        QByteArray &kept = scripts[server ? 1 : 0];
        if (kept.isEmpty())
            kept = LoadResourceData(server ? QStringLiteral("schema/postgresql.sql")
                                           : QStringLiteral("schema/sqlite.sql"));
        script = kept;
    }
    QStringList missing;
    for (const QString &name :
         RequiredBookObjects(bookRevision(conn), script, server ? TSqlEngine::Server : TSqlEngine::File))
        if (!present.contains(name, Qt::CaseInsensitive))
            missing << name;
    return missing;
}

namespace {

// "kind:name" in lower case: the engine compares names without regard to case.
QString objectKey(const QString &type, const QString &name)
{
    return type.toLower() + QLatin1Char(':') + name.toLower();
}

// What the statements of a text make (made) and drop (dropped), by objectKey.
void objectsOfStatements(const QString &text, QSet<QString> &made, QSet<QString> &dropped)
{
    static const QRegularExpression statement(
        QStringLiteral("\\b(CREATE|DROP)\\s+(?:UNIQUE\\s+)?(TABLE|VIEW|TRIGGER|INDEX)\\s+"
                       "(?:IF\\s+(?:NOT\\s+)?EXISTS\\s+)?(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    for (const auto &m : statement.globalMatch(text))
        (m.captured(1).compare(QLatin1String("CREATE"), Qt::CaseInsensitive) == 0 ? made : dropped)
            .insert(objectKey(m.captured(2), m.captured(3)));
}

// What the mends due for a book of the given revision make again (an older text is theirs to
// replace) and drop (objects of older templates), by objectKey.
void dueMendObjects(int revision, const QByteArray &script, TSqlEngine engine, QSet<QString> &remade,
                    QSet<QString> &dropped)
{
    for (const TSectionMend &m : kSectionMends)
        if (sectionDue(m, revision, engine))
            objectsOfStatements(TemplateSection(script, QString::fromLatin1(m.name)), remade, dropped);
    for (const TStatementMend &m : kStatementMends)
        if (m.revision > revision && m.from <= revision && mendsEngine(m.on, engine))
            objectsOfStatements(QString::fromLatin1(m.sql), remade, dropped);
    for (const TViewMend &m : kViewMends)
        if (m.revision > revision && mendsEngine(m.on, engine))
            remade.insert(objectKey(QStringLiteral("view"), QString::fromLatin1(m.name)));
    if (revision < kOneNumberIndexRevision)
        for (const char *table : kNumberedTables)
            for (const char *suffix : {"_SN", "_SNText"})
                dropped.insert(
                    objectKey(QStringLiteral("index"),
                              QStringLiteral("IX_") + QLatin1String(table) + QLatin1String(suffix)));
}

// Whitespace aside, the statement as the engine keeps it.
QString statementText(const QString &sql)
{
    return sql.simplified();
}

QString objectWords(const QString &type)
{
    const QString t = type.toLower();
    return t == QLatin1String("table")     ? QStringLiteral("表")
           : t == QLatin1String("view")    ? QStringLiteral("视图")
           : t == QLatin1String("trigger") ? QStringLiteral("触发器")
           : t == QLatin1String("index")   ? QStringLiteral("索引")
                                           : type;
}

} // namespace

QStringList ForeignBookObjects(const QList<TBookObject> &book, int revision, const QByteArray &script,
                               const QList<TBookObject> &templateObjects, TSqlEngine engine)
{
    QSet<QString> remade, dropped;
    dueMendObjects(revision, script, engine, remade, dropped);
    QHash<QString, QString> made;
    for (const TBookObject &o : templateObjects)
        made.insert(objectKey(o.type, o.name), statementText(o.sql));
    QStringList foreign;
    for (const TBookObject &o : book) {
        const QString key = objectKey(o.type, o.name);
        const auto known = made.constFind(key);
        const bool code = o.type.compare(QLatin1String("trigger"), Qt::CaseInsensitive) == 0 ||
                          o.type.compare(QLatin1String("view"), Qt::CaseInsensitive) == 0;
        if (known == made.cend()) {
            if (!remade.contains(key) && !dropped.contains(key))
                foreign << objectWords(o.type) + QLatin1Char(' ') + o.name;
        } else if (code && *known != statementText(o.sql) && !remade.contains(key)) {
            foreign << objectWords(o.type) + QLatin1Char(' ') + o.name + QStringLiteral("(内容被改动)");
        }
    }
    return foreign;
}

QString ForeignBookObjectsLine(const QStringList &foreign)
{
    return Format(QStringLiteral("含有不是本程序建立的数据库对象:%s"), {foreign.join(QStringLiteral("、"))});
}

QString MissingBookObjectsLine(const QStringList &missing)
{
    return Format(QStringLiteral("缺少程序需要的表或视图:%s"), {missing.join(QStringLiteral("、"))});
}

namespace {

// One step of a conversion: statements run one after the other, reported as one.
using TMendStep = QStringList;

// Revision 23's steps: the extra number indexes go; on the server a unique one the book has is made
// again in the new shape (it holds the same rows, so it cannot fail where the old one held; a book
// without it gets it at the opening, which tells of numbers used twice).
bool numberIndexSteps(ISqlDataConn *conn, QList<TMendStep> &steps)
{
    const bool server = conn->GetDialect().Engine() == TSqlEngine::Server;
    for (const char *name : kNumberedTables) {
        const QString table = QString::fromLatin1(name);
        TMendStep step{Format(QStringLiteral("DROP INDEX IF EXISTS IX_%0:s_SN;"), {table})};
        if (server) {
            step << Format(QStringLiteral("DROP INDEX IF EXISTS IX_%0:s_SNText;"), {table});
            QVariant present;
            if (conn->QueryValueOrNull(
                    Format(QStringLiteral("select count(*) from pg_indexes where schemaname = "
                                          "current_schema() and indexname = %0:s"),
                           {TSqlDialect::QuoteStr(QStringLiteral("ux_%1_sn").arg(table.toLower()))}),
                    present) != S_OK)
                return false;
            if (present.toInt() != 0)
                step << Format(QStringLiteral("DROP INDEX UX_%0:s_SN;"), {table})
                     << NumberIndexSQL(conn->GetDialect(), table);
        }
        steps << step;
    }
    return true;
}

// The steps due for a book of the given revision, in the order they run; false when the template
// lacks a section or view that a step needs (the book then stays as it is).
bool mendSteps(ISqlDataConn *conn, int revision, const QByteArray &text, QList<TMendStep> &steps)
{
    const TSqlEngine engine = conn->GetDialect().Engine();
    const bool server = engine == TSqlEngine::Server;
    // A file book's triggers that the mends make again may hold any older text, which the opening
    // let through: they go before any step writes a row that would fire them.
    if (!server) {
        QSet<QString> remade, dropped;
        dueMendObjects(revision, text, engine, remade, dropped);
        TMendStep drops;
        for (const QString &key : remade | dropped)
            if (key.startsWith(QLatin1String("trigger:")))
                drops << Format(QStringLiteral("DROP TRIGGER IF EXISTS %0:s;"), {key.mid(8)});
        drops.sort();
        if (!drops.isEmpty())
            steps << drops;
    }
    for (const TStatementMend &m : kStatementMends) {
        if (m.revision <= revision || m.from > revision || !mendsEngine(m.on, engine))
            continue;
        QVariant due = 1;
        if (m.when && conn->QueryValueOrNull(QString::fromLatin1(m.when), due) != S_OK)
            return false;
        if (!due.isNull() && due.toInt() != 0)
            steps << TMendStep{QString::fromLatin1(m.sql)};
    }
    if (revision < kOneNumberIndexRevision && !numberIndexSteps(conn, steps))
        return false;
    for (const TSectionMend &m : kSectionMends) {
        if (!sectionDue(m, revision, engine))
            continue;
        const QString section = TemplateSection(text, QString::fromLatin1(m.name));
        if (section.isEmpty())
            return false;
        steps << TMendStep{section};
    }
    // The views last: they may read columns, tables and functions the mends above add.
    for (const TViewMend &m : kViewMends) {
        if (m.revision <= revision || !mendsEngine(m.on, engine))
            continue;
        const QString name = QString::fromLatin1(m.name);
        QString create = TemplateViewStatement(text, name);
        if (create.isEmpty())
            return false;
        // The server keeps the functions built on a view when the view is replaced in place (its
        // columns keep their names and types, new ones come last); the file book drops it and
        // builds it again.
        if (server)
            steps << TMendStep{create.replace(0, 11, QStringLiteral("CREATE OR REPLACE VIEW"))};
        else
            steps << TMendStep{Format(QStringLiteral("DROP VIEW IF EXISTS %0:s;"), {name}), create};
    }
    const QString id = conn->GetDialect().GuidToSQL(GUID_DbOptionViewsRevision);
    steps << TMendStep{Format(QStringLiteral("delete From DbOption where IID=%0:s;"), {id}),
                       Format(QStringLiteral("insert into DbOption (IID,TxtValue) values (%0:s,%1:s);"),
                              {id, TSqlDialect::QuoteStr(QString::number(kBookViewsRevision))})};
    return true;
}

// While a conversion runs, the progress lets the program paint and answer; a window closed or the
// program quit then would log out and close the book between two steps. Both are refused until it
// ends (the windows are disabled meanwhile, so nothing else reaches the book from the user).
class TConversionGuard : public QObject
{
public:
    TConversionGuard()
    {
        ++running;
        if (QCoreApplication *app = QCoreApplication::instance())
            app->installEventFilter(this);
    }
    ~TConversionGuard() override { --running; }
    TConversionGuard(const TConversionGuard &) = delete;
    TConversionGuard &operator=(const TConversionGuard &) = delete;
    static inline int running = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Close && event->type() != QEvent::Quit)
            return false;
        event->ignore();
        return true;
    }
};

// Runs the steps in one transaction of the book's session: an interrupted conversion (a failed
// step, a stop, a killed program) leaves the book as it was, and the next opening starts again.
HResult runSteps(ISqlAccountBookElement *book, const QList<TMendStep> &steps, IProgressTaskCallback *progress,
                 bool &stopped)
{
    stopped = false;
    Ref<IDbConnection> session = book->GetConnection();
    auto *connection = dynamic_cast<TDbConnection *>(session.get());
    if (!connection)
        return E_FAIL;
    TConversionGuard guard;
    const qsizetype count = steps.size();
    auto report = [&](qsizetype done) {
        if (progress)
            progress->SetProgress(done, count + 1,
                                  Format(QStringLiteral("第 %d 步,共 %d 步,请勿关闭程序"),
                                         {qint64(std::min(done + 1, count + 1)), qint64(count + 1)}));
        return !(progress && progress->IsCancelled());
    };
    try {
        connection->BeginTrans();
    } catch (const std::exception &e) {
        LogFailure(Q_FUNC_INFO, e);
        return E_FAIL;
    }
    try {
        // A step of the conversion at a time: the window's event loop turns between two.
        qsizetype i = 0;
        if (count > 0)
            RunInSteps(progress, [&] {
                if (!report(i)) {
                    stopped = true;
                    throw SqlError("the conversion was stopped");
                }
                // What ran in between (the window's turn) must not have ended the transaction:
                // the steps left would then be written one by one.
                if (!connection->InTransaction())
                    throw SqlError("the conversion's transaction ended before its last step");
                for (const QString &statement : steps[i])
                    connection->Execute(statement);
                return ++i < count;
            });
        report(count);
        if (!connection->InTransaction())
            throw SqlError("the conversion's transaction ended before its last step");
        connection->CommitTrans();
        return S_OK;
    } catch (const std::exception &e) {
        if (!stopped)
            LogFailure(Q_FUNC_INFO, e);
        connection->RollbackTrans();
        connection->ForgetPrepared();
        return E_FAIL;
    }
}

} // namespace

HResult MendBookViews(ISqlAccountBookElement *book, const QByteArray &script, IProgressTaskCallback *progress)
{
    Ref<ISqlDataConn> conn = book ? book->GetSqlDataConn() : Ref<ISqlDataConn>();
    if (!conn)
        return E_FAIL;
    const int revision = bookRevision(conn.get());
    if (revision >= kBookViewsRevision)
        return S_FALSE;
    // Tried as a role that owns nothing, every opening would fail anew, in the server's log only.
    // A conversion asked for while one runs (from what the progress let run) waits for the next
    // opening.
    if (!mayChangeSchema(conn.get()) || TConversionGuard::running > 0)
        return E_FAIL;
    const bool server = conn->GetDialect().Engine() == TSqlEngine::Server;
    const QByteArray text = !script.isEmpty()
                                ? script
                                : LoadResourceData(server ? QStringLiteral("schema/postgresql.sql")
                                                          : QStringLiteral("schema/sqlite.sql"));
    QList<TMendStep> steps;
    if (!mendSteps(conn.get(), revision, text, steps))
        return E_FAIL; // no template to read a step from: the book stays as it is
    Ref<IProgressTaskCallback> own;
    if (!progress) {
        own = AccountBookHost().NewProgressCallback();
        progress = own.get();
    }
    if (progress)
        progress->BeginTask(QStringLiteral("升级帐套"));
    bool stopped = false;
    const HResult result = runSteps(book, steps, progress, stopped);
    if (progress)
        progress->EndTask();
    if (stopped)
        TellTheUser(
            QStringLiteral(
                "帐套升级已停止,帐套保持原样,下次登录时将重新升级。升级之前,部分列表和报表可能无法打开。"),
            QStringLiteral("帐套需要升级"), 48);
    return result;
}

bool BookUpgradeNeedsOwner(ISqlAccountBookElement *book)
{
    Ref<ISqlDataConn> conn = book ? book->GetSqlDataConn() : Ref<ISqlDataConn>();
    return conn && bookRevision(conn.get()) < kBookViewsRevision && !mayChangeSchema(conn.get());
}

QString BookUpgradeNeedsOwnerText(ISqlAccountBookElement *book)
{
    Ref<ISqlDataConn> conn = book ? book->GetSqlDataConn() : Ref<ISqlDataConn>();
    QVariant role;
    if (conn)
        conn->QueryValueOrNull(QStringLiteral("select current_user;"), role);
    return Format(
        QStringLiteral("帐套 %0:s 需要升级,当前连接的数据库角色 %1:s 不是帐套的所有者,没有升级帐套的权限。"
                       "\r\n\r\n请数据库管理员以帐套所有者的角色连接一次该帐套(见说明书“升级服务器帐套”),"
                       "程序会在连接时完成升级。升级之前,部分列表和报表可能无法打开。"),
        {book ? book->GetAccountBookAddress() : QString(), VarToStr(role)});
}

} // namespace zq
