// Receipts and issues on the large book, SQLite and PostgreSQL side by side: posting a draft of
// 100 lines (document row, stock rows, generated money document and log rows in one batch),
// reading this month's receipts and issues as their period lists do, opening the entry form of a
// 100-line draft (the document read from the book, the form filled and painted), and a part
// number typed into a line of that form and the cell left with Enter. The forms are drawn off
// screen unless QT_QPA_PLATFORM names another platform.
//
//   bench_vouchers [--scale X] [--book FILE] [--small-book FILE]
//                  [--keep-server-book | --server-book NAME] [benchmark options]
// Without --book the large file book is written first by bench_book's generator (beside this
// program), at the scale given (ZQ_BENCH_SCALE, 1 = the full size). The server book is a copy of
// the same rows in a new database of the server ZQ_PG_INFO names; without it that side is skipped.
// Copying a large book to the server takes many minutes: --keep-server-book keeps the large book's
// copy (and prints its name), and --server-book NAME posts into such a copy as it is (what its
// template holds is then up to the one who changed it); both leave the large file book out.
// Start that server durable (scripts/pg-test start DIR durable): the test server's fsync-off
// settings make commits free, and the run says so ("durable" 0) when it meets them.
// The business date is the last month of the generated two years, so "this month" has rows.
//
// Posting is timed in alternated rounds: a cold posting (parts the session has not read yet and,
// on the file book, the book file's pages dropped from the OS cache just before), a warm one (the
// same parts again, from the same room) and the raw engine's posting of the same shape into plain tables of
// the same book, indexed as the book's tables of the same rows are (a header with the line text, 100 stock
// rows, a money document and a log row in one durable transaction, through the SQLite C API or
// one libpq round trip), of the same parts in the same room, posted cold (the floor, after the
// same drop) and warm as the program's two are. An issue short of stock is answered "是" at once,
// as the user would (short_stock_asked: the share of postings that asked). The
// counters are the medians in milliseconds and the ratios to the raw posting; floor_x_raw is the
// raw posting that also writes what the book keeps of it (each line into the stock per part and
// room and into the part's figures row, the document into its month's figures and its partner's
// balance), the rows the program's posting stores, against the raw posting, warm_x_floor is the
// warm posting against that floor, and cold_x_floor the cold posting against the floor posted
// cold the same way (cold_floor_ms: after the book file's pages were dropped). ZQ_BENCH_TRACE=1
// prints the statements of each warm posting with the time each was sent (2: their whole text),
// the times of the parts of each warm floor posting, and on the file book which tables and indexes
// the pages of the last warm posting and of the floor's last one belong to.
// The OS cache is dropped for the book file alone (fsync, then posix_fadvise): the program's own
// files stay cached, and on the server the cold posting is cold for the program only (the server's
// caches are kept); the label says which, and resident_after_drop is the share of the book's pages
// still cached after a drop (the median). cold_pages, warm_pages and floor_pages are the pages a
// posting and the floor's posting write (the medians): on the file book every page a transaction
// changes, written at its commit; on the server the pages its statements dirty, counted where the
// server loads pg_stat_statements (-1 otherwise), with the WAL written (cold_wal_kb, warm_wal_kb,
// floor_wal_kb). The raw postings run on a connection of their own, set up as the book's.
// With --small-book (say a book of a tenth of the parts and documents) the Growth benchmarks post
// the same documents into both books in alternated rounds and report the large book's times over
// the small one's.

#include "support/Fakes.h"
#include "support/windows/InputHelpers.h"
#include "support/SchemaDb.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <map>

#include "LargeBook.h"
#include "OsCache.h"
#include "ServerBook.h"
#include <libpq-fe.h>
#include <sqlite3.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>

#include "accountbook/DbConnection.h"
#include "accountbook/SqliteConnection.h"
#include "accountbook/zqAccountBook.h"
#include "documents/AdvWareRow.h"
#include "documents/DocumentLines.h"
#include "forms/documents/TradeForm.h"
#include "documents/TradeLists.h"
#include "documents/WareSet.h"
#include "framework/comm/AccountBookHost.h"
#include "framework/comm/Conversation.h"
#include "widgets/AdvDrawGrid.h"
#include "masterdata/MasterDataInstall.h"
#include "money/VoucherManagerInstall.h"

using namespace zq;
using zq::test::SchemaDb;

namespace {

// The product book with the business date the benchmark sets.
template <class Base> class DatedBook : public Base
{
public:
    using Base::Base;
    void SetBusinessDate(const TDateTime &date) { this->setBusinessDate(date); }
};

class SqliteAnchor;
class PgAnchor;

struct OpenBook
{
    Ref<ISqlAccountBookElement> book;
    std::vector<Guid> parts, customers, providers, rooms;
    QStringList partCodes;
    double partCount = 0; // every part of the book (parts holds at most 20,000 of them)
    // The raw posting into plain tables of the same book (the one of its engine).
    std::shared_ptr<SqliteAnchor> fileAnchor;
    sqlite3 *fileHandle = nullptr; // the file book's own connection, for the pages it writes
    QString file;                  // the file book's file, whose pages a cold posting drops from the OS cache
    std::shared_ptr<PgAnchor> serverAnchor;
    std::shared_ptr<SchemaDb> serverDb; // owns the server database; dropped at the end
};

// The large book on each engine and, when a small book is named, the small one.
OpenBook g_file, g_server, g_smallFile, g_smallServer;

// --keep-server-book and --server-book NAME; a kept book's documents hold the numbers of earlier
// runs, so each run's numbers carry a tag of their own.
bool g_keepServerBook = false;
QString g_serverBook;
QString g_runTag;
int g_trace = 0; // ZQ_BENCH_TRACE=1: the statements of each warm posting with their times (2: whole)

// What the raw posting writes: the rows of one document.
struct RawDocument
{
    QString iid, sn, date, partner, room, xml, moneyIid, logIid;
    struct Line
    {
        QString iid, ware;
        int qty;
        double price;
    };
    std::vector<Line> lines;
};

// The lines of the posting just timed (its parts, in its room), so that the raw posting and the
// floor write the rows the program's posting wrote, with the pages it found in the caches.
RawDocument rawDocument(const OpenBook &b, std::mt19937 &rng, const QString &xml, int serial,
                        const std::vector<Guid> &parts, const Guid &room)
{
    RawDocument d;
    d.iid = Guid::create().toString();
    d.sn = QStringLiteral("RAW%1%2").arg(g_runTag).arg(serial);
    d.date = QStringLiteral("2024-12-20 00:00:00.000");
    d.partner = b.customers[rng() % b.customers.size()].toString();
    d.room = room.toString();
    d.xml = xml;
    d.moneyIid = Guid::create().toString();
    d.logIid = Guid::create().toString();
    for (size_t i = 0; i < parts.size(); ++i)
        d.lines.push_back(
            {Guid::create().toString(), parts[i].toString(), 1 + int(rng() % 5), double(1 + rng() % 300)});
    return d;
}

// Plain tables beside the book's own, filled with the book's rows so that the raw posting writes
// into tables of the same size, with the indexes the book's tables of the same rows keep (the
// header's and the money document's by date, status, partner and number, the stock rows' by origin,
// partner, time, date and part, the log's by document). AnchorPartStock holds the stock per part
// and room and each part's figures row (the empty room), AnchorMonth the month's figures and
// AnchorBalance the partner's balance: the floor posting writes the rows of the document as the
// book stores them, with these kept figures, as plain statements (no triggers, no checks, no
// reads), which is the least a posting stores; the raw posting leaves the kept figures out.
// The server's copy of a book was rewritten whole, which packs its indexes as an index built over
// rows already there is packed: there the rows go in before the indexes are built. A file book's
// tables grew row by row with their indexes in place, which leaves their pages partly filled (85-90 %
// against 98-100 % for a built index): there the indexes come first and the rows go in as the book
// took them in (by time; the stock per part and room as the parts came, in no order). Built over
// the rows, the floor's cold posting split every full page it touched and its warm one found room
// on each, which the book's pages do not give the program's warm posting.
QStringList anchorTables(bool server)
{
    const QString ts = server ? QStringLiteral("timestamp(3)") : QStringLiteral("DATETIME");
    const QString money = server ? QStringLiteral("numeric(19,4)") : QStringLiteral("REAL");
    const QString count = server ? QStringLiteral("numeric") : QStringLiteral("INTEGER");
    const QString qty = server ? QStringLiteral("Amount") : QStringLiteral("Qty");
    const QString now = server ? QStringLiteral("clock_timestamp()")
                               : QStringLiteral("(strftime('%Y-%m-%d %H:%M:%f','now','localtime'))");
    const QString rowid = server ? QString() : QStringLiteral(" WITHOUT ROWID");
    // The number's index as the book's: unique there, plain here (receipts and issues share the table).
    const QString number =
        server ? QStringLiteral("(lower(SN::text) text_pattern_ops)") : QStringLiteral("(SN)");
    const QString byTime = server ? QString() : QStringLiteral(" ORDER BY EstablishTime");
    const QString byChance = server ? QString() : QStringLiteral(" ORDER BY random()");
    QStringList out{
        QStringLiteral(
            "CREATE TABLE AnchorPartStock (WareIID varchar(38) NOT NULL, StoreRoomIID varchar(38) "
            "NOT NULL, %1 %2 NOT NULL DEFAULT 0, OutQty %2 NOT NULL DEFAULT 0, PRIMARY KEY (WareIID, "
            "StoreRoomIID))%3")
            .arg(qty, count, rowid),
        QStringLiteral(
            "INSERT INTO AnchorPartStock SELECT WareIID, StoreRoomIID, %1, OutQty FROM RWareStock%2")
            .arg(qty, byChance),
        QStringLiteral(
            "CREATE TABLE AnchorHeader (IID varchar(38) NOT NULL, SN text, VrDate %1, Status integer, "
            "PartnerIID varchar(38), StoreRoomIID varchar(38), WareSetXML text, WareAmount %2, "
            "EstablishTime %1 NOT NULL DEFAULT %3)")
            .arg(ts, money, now),
        QStringLiteral(
            "INSERT INTO AnchorHeader SELECT IID,SN,VrDate,Status,Provider_IID,StoreRoomIID,WareSetXML,"
            "WareAmount,EstablishTime FROM VInStoreRoom UNION ALL SELECT IID,SN,VrDate,Status,"
            "Customer_IID,StoreRoomIID,WareSetXML,WareAmount,EstablishTime FROM VOutStoreRoom") +
            byTime,
        QStringLiteral("CREATE UNIQUE INDEX AX_Header ON AnchorHeader (IID)"),
        QStringLiteral("CREATE INDEX AX_HeaderDate ON AnchorHeader (VrDate, EstablishTime)"),
        QStringLiteral("CREATE INDEX AX_HeaderStatus ON AnchorHeader (Status, VrDate)"),
        QStringLiteral("CREATE INDEX AX_HeaderPartner ON AnchorHeader (PartnerIID)"),
        QStringLiteral("CREATE INDEX AX_HeaderNumber ON AnchorHeader %1 WHERE Status <> -4 AND SN <> ''")
            .arg(number),
        QStringLiteral(
            "CREATE TABLE AnchorStock (IID varchar(38) NOT NULL, ComeFrom text, WareIID varchar(38), "
            "Amount %2, PerPrice %2, StoreRoomIID varchar(38), PartnerIID varchar(38), VrDate %1, "
            "EstablishTime %1 NOT NULL DEFAULT %3)")
            .arg(ts, money, now),
        QStringLiteral("INSERT INTO AnchorStock SELECT IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID,"
                       "ProviderIID,VrDate,EstablishTime FROM RWareIn UNION ALL SELECT IID,ComeFrom,WareIID,"
                       "Amount,PerPrice,StoreRoomIID,CustomerIID,VrDate,EstablishTime FROM RWareOut") +
            byTime,
        QStringLiteral("CREATE UNIQUE INDEX AX_Stock ON AnchorStock (IID)"),
        QStringLiteral("CREATE INDEX AX_StockOrigin ON AnchorStock (ComeFrom)"),
        QStringLiteral("CREATE INDEX AX_StockPartner ON AnchorStock (PartnerIID, EstablishTime)"),
        QStringLiteral("CREATE INDEX AX_StockTime ON AnchorStock (EstablishTime)"),
        QStringLiteral("CREATE INDEX AX_StockDate ON AnchorStock (VrDate, EstablishTime)"),
        QStringLiteral("CREATE INDEX AX_StockPart ON AnchorStock (WareIID, VrDate, Amount, StoreRoomIID, "
                       "PerPrice, ComeFrom)"),
        QStringLiteral(
            "CREATE TABLE AnchorMoney (IID varchar(38) NOT NULL, SN text, VrDate %1, Status integer, "
            "PartnerIID varchar(38), Amount %2, ComeFrom text, EstablishTime %1 NOT NULL DEFAULT %3)")
            .arg(ts, money, now),
        QStringLiteral(
            "INSERT INTO AnchorMoney SELECT IID,SN,VrDate,Status,Customer_IID,Amount,ComeFrom,EstablishTime "
            "FROM "
            "VReceiveMoney UNION ALL SELECT IID,SN,VrDate,Status,Provider_IID,Amount,ComeFrom,EstablishTime "
            "FROM VPayMoney") +
            byTime,
        QStringLiteral("CREATE UNIQUE INDEX AX_Money ON AnchorMoney (IID)"),
        QStringLiteral("CREATE INDEX AX_MoneyDate ON AnchorMoney (VrDate, EstablishTime)"),
        QStringLiteral("CREATE INDEX AX_MoneyStatus ON AnchorMoney (Status, VrDate)"),
        QStringLiteral("CREATE INDEX AX_MoneyPartner ON AnchorMoney (PartnerIID)"),
        QStringLiteral("CREATE INDEX AX_MoneyOrigin ON AnchorMoney (ComeFrom)"),
        QStringLiteral("CREATE INDEX AX_MoneyNumber ON AnchorMoney %1 WHERE Status <> -4 AND SN <> ''")
            .arg(number),
        QStringLiteral("CREATE TABLE AnchorLog (IID varchar(38) NOT NULL, VIID varchar(38), UserName text, "
                       "EstablishTime %1)")
            .arg(ts),
        QStringLiteral("CREATE UNIQUE INDEX AX_Log ON AnchorLog (IID)"),
        QStringLiteral("CREATE INDEX AX_LogDocument ON AnchorLog (VIID)"),
        QStringLiteral(
            "CREATE TABLE AnchorMonth (Ym integer NOT NULL PRIMARY KEY, Docs integer NOT NULL DEFAULT 0, "
            "O %1 NOT NULL DEFAULT 0, Profit %1 NOT NULL DEFAULT 0)")
            .arg(count),
        QStringLiteral("INSERT INTO AnchorMonth (Ym, Docs) SELECT Ym, Docs FROM RBookMonth"),
        QStringLiteral(
            "CREATE TABLE AnchorBalance (PartnerIID varchar(38) NOT NULL PRIMARY KEY, Amount %1 NOT "
            "NULL DEFAULT 0)%2")
            .arg(count, rowid),
        QStringLiteral("INSERT INTO AnchorBalance SELECT IID, 0 FROM ECustomer"),
    };
    // The server's stock per part and room is also kept in the room's order.
    if (server)
        out << QStringLiteral("CREATE INDEX AX_PartStockRoom ON AnchorPartStock (StoreRoomIID, WareIID)");
    return out;
}

// The pages of the book a transaction under way has put in its rollback journal, which its commit
// writes (with those the file did not hold before it): each page's number precedes its copy.
std::vector<quint32> JournalledPages(const QString &book)
{
    std::vector<quint32> pages;
    QFile file(book + QStringLiteral("-journal"));
    if (!file.open(QIODevice::ReadOnly))
        return pages;
    const QByteArray journal = file.readAll();
    const auto number = [&](qsizetype at) { return qFromBigEndian<quint32>(journal.constData() + at); };
    if (journal.size() < 28)
        return pages;
    const quint32 sector = number(20), pageSize = number(24);
    for (qsizetype at = sector; at + 8 + qsizetype(pageSize) <= journal.size(); at += 8 + pageSize) {
        if (number(at) == 0)
            break;
        pages.push_back(number(at));
    }
    return pages;
}

// ZQ_BENCH_TRACE on a file book: which tables and indexes the pages of a posting belong to.
void PrintPagesByTable(const QString &book, const char *who, const std::vector<quint32> &pages)
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *st = nullptr;
    std::map<quint32, QByteArray> owner;
    if (sqlite3_open_v2(book.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "select name, pageno from dbstat", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            owner[quint32(sqlite3_column_int64(st, 1))] =
                reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    std::map<QByteArray, int> counts;
    for (const quint32 page : pages)
        ++counts[owner.count(page) ? owner[page] : QByteArray("(new)")];
    std::fprintf(stderr, "pages of the %s: %zu", who, pages.size());
    for (const auto &[name, n] : counts)
        std::fprintf(stderr, " %s=%d", name.constData(), n);
    std::fprintf(stderr, "\n");
}

// The pages a connection wrote into the book file since the last call: at a commit, every page the
// transaction changed.
int PagesWritten(sqlite3 *db)
{
    int current = 0, highest = 0;
    sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_WRITE, &current, &highest, 1);
    return current;
}

QString quoted(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

// The raw posting through the SQLite C API: prepared statements, values bound, one transaction
// with the book's own durability (rollback journal, full sync).
class SqliteAnchor
{
public:
    explicit SqliteAnchor(const QString &file)
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open the book for the raw posting");
        sqlite3_busy_timeout(db_, 5000);
        // The book's own connection settings (SqliteConnection), so that the floor runs as the book
        // does; the journal (rollback, full sync) and the page size are the file's, shared by both.
        exec("PRAGMA temp_store = MEMORY");
        // The tables and their indexes first, then their rows (with a large cache only while they
        // go in).
        exec("PRAGMA cache_size = -1048576");
        exec("BEGIN");
        const QStringList statements = anchorTables(false);
        for (const bool rows : {false, true})
            for (const QString &sql : statements)
                if (sql.startsWith(QLatin1String("INSERT")) == rows)
                    exec(sql.toUtf8().constData());
        exec("COMMIT");
        exec("PRAGMA cache_size = -8192");
        QByteArray stock = "insert into AnchorStock values ";
        for (int i = 0; i < 100; ++i)
            stock += i ? ",(?,?,?,?,?,?,?,?,strftime('%Y-%m-%d %H:%M:%f','now','localtime'))"
                       : "(?,?,?,?,?,?,?,?,strftime('%Y-%m-%d %H:%M:%f','now','localtime'))";
        header_ = prepare("insert into AnchorHeader values (?,?,?,0,?,?,?,?,"
                          "strftime('%Y-%m-%d %H:%M:%f','now','localtime'))");
        stock_ = prepare(stock.constData());
        money_ = prepare("insert into AnchorMoney (IID,SN,VrDate,Status,PartnerIID,Amount,ComeFrom) values "
                         "(?,?,?,0,?,100,?)");
        log_ = prepare(
            "insert into AnchorLog values (?,?,'bench',strftime('%Y-%m-%d %H:%M:%f','now','localtime'))");
        partStock_ =
            prepare("insert into AnchorPartStock (WareIID, StoreRoomIID, Qty) values (?,?,?) on conflict "
                    "(WareIID, StoreRoomIID) do update set Qty = Qty + excluded.Qty");
        figure_ = prepare("insert into AnchorPartStock (WareIID, StoreRoomIID, OutQty) values (?,'',?) on "
                          "conflict (WareIID, StoreRoomIID) do update set OutQty = OutQty + excluded.OutQty");
        month_ =
            prepare("insert into AnchorMonth values (202412,1,?,?) on conflict (Ym) do update set Docs = "
                    "Docs + 1, O = O + excluded.O, Profit = Profit + excluded.Profit");
        balance_ = prepare("insert into AnchorBalance values (?,?) on conflict (PartnerIID) do update set "
                           "Amount = Amount + excluded.Amount");
    }
    ~SqliteAnchor()
    {
        for (sqlite3_stmt *st : {header_, stock_, money_, log_, partStock_, figure_, month_, balance_})
            sqlite3_finalize(st);
        sqlite3_close_v2(db_);
    }

    // With keptFigures, each line also goes into the part's stock in the document's room and into
    // its figures row, and the document into its month's figures and its partner's balance.
    void post(const RawDocument &d, bool keptFigures = false)
    {
        PagesWritten(db_);
        const auto began = std::chrono::steady_clock::now();
        const auto phase = [&](const char *what) {
            if (traced)
                std::fprintf(
                    stderr, "%8.2f ms  floor: %s\n",
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began)
                        .count(),
                    what);
        };
        exec("BEGIN");
        const QString path = QStringLiteral("{3E165566-9713-429F-A1A0-CC6BB7FDC105}.items[%1]").arg(d.iid);
        bind(header_, {d.iid, d.sn, d.date, d.partner, d.room, d.xml});
        sqlite3_bind_double(header_, 7, 1000);
        step(header_);
        int n = 1;
        for (const RawDocument::Line &l : d.lines) {
            bindText(stock_, n++, l.iid);
            bindText(stock_, n++, path);
            bindText(stock_, n++, l.ware);
            sqlite3_bind_int(stock_, n++, l.qty);
            sqlite3_bind_double(stock_, n++, l.price);
            bindText(stock_, n++, d.room);
            bindText(stock_, n++, d.partner);
            bindText(stock_, n++, d.date);
        }
        phase("stock rows");
        step(stock_);
        phase("money and log");
        bind(money_, {d.moneyIid, d.sn, d.date, d.partner, path});
        step(money_);
        bind(log_, {d.logIid, d.moneyIid});
        step(log_);
        if (keptFigures) {
            phase("kept figures");
            double amount = 0;
            for (const RawDocument::Line &l : d.lines) {
                bind(partStock_, {l.ware, d.room});
                sqlite3_bind_int(partStock_, 3, l.qty);
                step(partStock_);
                bind(figure_, {l.ware});
                sqlite3_bind_int(figure_, 2, l.qty);
                step(figure_);
                amount += l.qty * l.price;
            }
            sqlite3_bind_double(month_, 1, amount);
            sqlite3_bind_double(month_, 2, amount / 4);
            step(month_);
            bind(balance_, {d.partner});
            sqlite3_bind_double(balance_, 2, amount);
            step(balance_);
        }
        phase("COMMIT");
        if (traced)
            journalled = JournalledPages(QString::fromUtf8(sqlite3_db_filename(db_, "main")));
        exec("COMMIT");
        pages = PagesWritten(db_);
        phase("committed");
    }
    int pages = 0;       // the pages the last posting wrote into the book
    bool traced = false; // the times of the posting's parts to stderr, and its pages kept
    std::vector<quint32> journalled;

private:
    void exec(const char *sql)
    {
        char *error = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string text = error ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error("raw posting: " + text);
        }
    }
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("raw posting: ") + sqlite3_errmsg(db_));
        return st;
    }
    void bindText(sqlite3_stmt *st, int i, const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(st, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void bind(sqlite3_stmt *st, std::initializer_list<QString> texts)
    {
        int i = 1;
        for (const QString &t : texts)
            bindText(st, i++, t);
    }
    void step(sqlite3_stmt *st)
    {
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE)
            throw std::runtime_error(std::string("raw posting: ") + sqlite3_errmsg(db_));
    }

    sqlite3 *db_ = nullptr;
    sqlite3_stmt *header_ = nullptr, *stock_ = nullptr, *money_ = nullptr, *log_ = nullptr,
                 *partStock_ = nullptr, *figure_ = nullptr, *month_ = nullptr, *balance_ = nullptr;
};

// The raw posting through libpq: the whole transaction as one text in one round trip.
class PgAnchor
{
public:
    explicit PgAnchor(const QString &conninfo)
    {
        conn_ = PQconnectdb(conninfo.toUtf8().constData());
        if (PQstatus(conn_) != CONNECTION_OK)
            throw std::runtime_error("cannot connect for the raw posting");
        // A kept book holds the tables of the last run: they are filled again from its rows.
        exec(QStringLiteral("BEGIN;DROP TABLE IF EXISTS AnchorPartStock, AnchorPartRows, AnchorHeader, "
                            "AnchorStock, AnchorMoney, AnchorLog, AnchorMonth, AnchorBalance;") +
             anchorTables(true).join(QLatin1Char(';')) + QStringLiteral(";COMMIT;ANALYZE AnchorStock;"));
        // The copy was compacted by a rewrite, which leaves every page unmarked in the visibility
        // map; a book under autovacuum has its settled rows marked, so that reading a part's rows
        // from an index leading with it needs no visit to the table.
        exec(QStringLiteral("VACUUM"));
        durable = value("show fsync") == "on" && value("show synchronous_commit") != "off";
        // The pages a posting dirties are counted where the server loads the statement figures.
        PGresult *r = PQexec(conn_, "create extension if not exists pg_stat_statements; "
                                    "select count(*) from pg_stat_statements");
        statements_ = PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
    }
    ~PgAnchor() { PQfinish(conn_); }

    void post(const RawDocument &d, bool keptFigures = false)
    {
        const QString path =
            quoted(QStringLiteral("{3E165566-9713-429F-A1A0-CC6BB7FDC105}.items[%1]").arg(d.iid));
        const QString date = quoted(d.date), room = quoted(d.room), partner = quoted(d.partner);
        QString sql = QStringLiteral("BEGIN;insert into AnchorHeader values (%1,%2,%3,0,%4,%5,%6,1000,"
                                     "clock_timestamp());")
                          .arg(quoted(d.iid), quoted(d.sn), date, partner, room, quoted(d.xml));
        // The lines as the rows of one VALUES list, each made by row.
        auto values = [&d](const std::function<QString(const RawDocument::Line &)> &row) {
            QStringList rows;
            for (const RawDocument::Line &l : d.lines)
                rows << QLatin1Char('(') + row(l) + QLatin1Char(')');
            return rows.join(QLatin1Char(','));
        };
        sql += QStringLiteral("insert into AnchorStock values ") + values([&](const RawDocument::Line &l) {
                   return QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,clock_timestamp()")
                       .arg(quoted(l.iid), path, quoted(l.ware))
                       .arg(l.qty)
                       .arg(l.price)
                       .arg(room, partner, date);
               });
        sql += QStringLiteral(";insert into AnchorMoney (IID,SN,VrDate,Status,PartnerIID,Amount,ComeFrom) "
                              "values (%1,%2,%3,0,%4,100,%5);"
                              "insert into AnchorLog values (%6,%1,'bench',clock_timestamp());")
                   .arg(quoted(d.moneyIid), quoted(d.sn), date, partner, path, quoted(d.logIid));
        if (keptFigures) {
            // The room's row and the figures row of each part in one statement, as the book's own
            // upsert does: a document naming a part twice adds it up first.
            sql += QStringLiteral(
                       "insert into AnchorPartStock select w, r, sum(q2), sum(o) from (values %2) v(w, q) "
                       "cross join lateral (values (%1, q, 0), ('', 0, q)) s(r, q2, o) group by w, r "
                       "order by w, r on conflict (WareIID, StoreRoomIID) do update set Amount = "
                       "AnchorPartStock.Amount + excluded.Amount, OutQty = AnchorPartStock.OutQty + "
                       "excluded.OutQty;")
                       .arg(room, values([](const RawDocument::Line &l) {
                                return QStringLiteral("%1,%2").arg(quoted(l.ware)).arg(l.qty);
                            }));
            double amount = 0;
            for (const RawDocument::Line &l : d.lines)
                amount += l.qty * l.price;
            sql += QStringLiteral(
                       "insert into AnchorMonth values (202412,1,%1,%2) on conflict (Ym) do update set "
                       "Docs = AnchorMonth.Docs + 1, O = AnchorMonth.O + excluded.O, Profit = "
                       "AnchorMonth.Profit + excluded.Profit;"
                       "insert into AnchorBalance values (%3,%1) on conflict (PartnerIID) do update "
                       "set Amount = AnchorBalance.Amount + excluded.Amount;")
                       .arg(amount)
                       .arg(amount / 4)
                       .arg(partner);
        }
        sql += QStringLiteral("COMMIT;");
        exec(sql);
    }
    bool durable = false;

    // Starts a count for written(): the server's statement figures set to zero, its WAL position taken.
    void mark()
    {
        if (statements_)
            value("select pg_stat_statements_reset()");
        lsn_ = value("select pg_current_wal_insert_lsn()");
    }
    // Since mark(), by every session of the book: the pages its statements dirtied (-1 when the
    // server keeps no statement figures), and the WAL bytes written.
    std::pair<double, double> written()
    {
        const double dirtied =
            statements_ ? value("select coalesce(sum(shared_blks_dirtied), 0) from pg_stat_statements where "
                                "dbid = (select oid from pg_database where datname = current_database())")
                              .toDouble()
                        : -1;
        const QByteArray end = value("select pg_current_wal_insert_lsn()");
        const double wal = value("select pg_wal_lsn_diff('" + end + "', '" + lsn_ + "')").toDouble();
        walSince_ = {lsn_, end};
        return {dirtied, wal};
    }
    // ZQ_BENCH_TRACE: what the WAL of the last count holds, by kind of record (where the server
    // offers pg_walinspect).
    QString walOfLastCount()
    {
        // The extension once a run: asked again, the server says at every posting that it is there.
        if (!walInspect_) {
            exec(QStringLiteral("create extension if not exists pg_walinspect"));
            walInspect_ = true;
        }
        // The server takes no end that it has not flushed yet: up to the end of its WAL, which the
        // count's end is after a commit.
        PGresult *r = PQexec(
            conn_, ("select string_agg("
                    "\"resource_manager/record_type\" || '=' || count || ' records ' || record_size || ' B, "
                    "full pages ' || fpi_size || ' B', '; ') from "
                    "pg_get_wal_stats_till_end_of_wal('" +
                    walSince_.first + "') where count > 0")
                       .constData());
        const QString text = PQresultStatus(r) == PGRES_TUPLES_OK
                                 ? QString::fromUtf8(PQgetvalue(r, 0, 0))
                                 : QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
        return text;
    }

private:
    void exec(const QString &sql)
    {
        PGresult *r = PQexec(conn_, sql.toUtf8().constData());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        if (!ok)
            throw std::runtime_error(std::string("raw posting: ") + PQerrorMessage(conn_));
    }
    QByteArray value(const QByteArray &sql)
    {
        PGresult *r = PQexec(conn_, sql.constData());
        const QByteArray v =
            PQresultStatus(r) == PGRES_TUPLES_OK ? QByteArray(PQgetvalue(r, 0, 0)) : QByteArray();
        PQclear(r);
        return v;
    }
    pg_conn *conn_ = nullptr;
    bool statements_ = false;
    QByteArray lsn_;
    std::pair<QByteArray, QByteArray> walSince_;
    bool walInspect_ = false;
};

template <class B> void login(Ref<B> b, OpenBook &into)
{
    b->SetID(GUID_AccountBookElement);
    into.book = Ref<ISqlAccountBookElement>(static_cast<IZqAccountBookElement *>(b.get()));
    into.book->Login(Ref<IAccountElement>(make<zq::TToolUser>()), nullptr);
    b->SetBusinessDate(*TDateTime::encode(2024, 12, 20, 0, 0, 0));
    Ref<ISqlDataConn> conn = into.book->GetSqlDataConn();
    auto ids = [&](const char *sql, std::vector<Guid> &out) {
        QStringList texts;
        conn->QueryStrings(QString::fromLatin1(sql), texts);
        for (const QString &t : texts)
            out.push_back(Guid::fromStringOrNull(t));
    };
    // Parts from the whole book in no order, as a dealer's document names them: parts adjacent in
    // the key order would share their index pages and flatter the posting. A kept server book holds
    // what every earlier run posted: the same order each run would pile their sales on the same
    // parts, and a receipt of one of those works out the profit of every one of them again.
    ids("select IID from EWare order by IID", into.parts);
    into.partCount = double(into.parts.size());
    const bool kept = conn->GetDialect().Engine() == TSqlEngine::Server && !g_serverBook.isEmpty();
    std::shuffle(into.parts.begin(), into.parts.end(),
                 std::mt19937(kept ? std::uint32_t(QDateTime::currentMSecsSinceEpoch()) : 11u));
    into.parts.resize(std::min<size_t>(into.parts.size(), 20000));
    ids("select IID from ECustomer order by IID limit 500", into.customers);
    ids("select IID from EProvider order by IID limit 500", into.providers);
    ids("select IID from EStoreRoom order by IID", into.rooms);
    conn->QueryStrings(QStringLiteral("select SerialCode from EWare where SerialCode is not null and "
                                      "SerialCode<>'' order by IID limit 20000"),
                       into.partCodes);
}

bool openServerBook(const QString &file, OpenBook &into, bool large)
{
    const QString info = bench::PgConnInfo();
    if (info.isEmpty())
        return false;
    Ref<DatedBook<TServerzqAccountBookElement>> b;
    if (large && !g_serverBook.isEmpty()) {
        b = make<DatedBook<TServerzqAccountBookElement>>();
        bench::PointAtServer(*b, info, g_serverBook);
    } else {
        std::unique_ptr<SchemaDb> db;
        b = bench::ServerCopyOf<DatedBook<TServerzqAccountBookElement>>(file, info, db);
        if (!b)
            return false;
        if (large && g_keepServerBook) {
            std::printf("server book of %s kept: %s\n", qPrintable(file), qPrintable(b->Database));
            std::fflush(stdout);
            (void)db.release(); // the database stays for later runs
        } else {
            into.serverDb = std::move(db);
        }
    }
    into.serverAnchor = std::make_shared<PgAnchor>(bench::ConnInfoFor(info, b->Database));
    if (!into.serverAnchor->durable)
        std::fprintf(stderr, "the server runs without fsync: its postings are not durable and the figures "
                             "do not count (start it with scripts/pg-test start DIR durable)\n");
    login(b, into);
    return into.book->GetSqlDataConn() != nullptr;
}

// A copy of the file book in dir (the posts never write into the book given), logged in.
bool openFileBook(const QString &file, const QString &copy, OpenBook &into)
{
    if (!QFile::copy(file, copy)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(file));
        return false;
    }
    login(make<DatedBook<TFilezqAccountBookElement>>(copy), into);
    into.file = copy;
    if (auto *c = dynamic_cast<TSqliteConnection *>(into.book->GetConnection().get())) {
        c->Open();
        into.fileHandle = c->handle();
    }
    try {
        into.fileAnchor = std::make_shared<SqliteAnchor>(copy);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return false;
    }
    if (!into.book->GetSqlDataConn() || into.parts.empty()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(copy));
        return false;
    }
    return true;
}

// Both engines' books of one file: the server's skipped (with a word) when there is none.
bool openBooks(const QString &file, const QString &copy, OpenBook &fileBook, OpenBook &serverBook, bool large)
{
    if (!(large && (g_keepServerBook || !g_serverBook.isEmpty())) && !openFileBook(file, copy, fileBook))
        return false;
    try {
        if (!openServerBook(file, serverBook, large))
            std::fprintf(stderr, "no server book: the PostgreSQL side is skipped\n");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "no server book: %s\n", e.what());
        serverBook = {};
    }
    return true;
}

OpenBook *bookOf(benchmark::State &state, bool server)
{
    OpenBook *b = server ? &g_server : &g_file;
    if (!b->book) {
        state.SkipWithError(server ? "no PostgreSQL server (set ZQ_PG_INFO)"
                                   : "no file book (--server-book)");
        return nullptr;
    }
    return b;
}

// A saved draft of 100 lines of the parts given, in room (null: one of the book's by chance).
template <class T>
Ref<T> newDraft(OpenBook &b, std::mt19937 &rng, int &serial, const std::vector<Guid> &parts,
                const Guid &room = {})
{
    auto d = make<T>();
    d->SetAccountBook(b.book.get());
    d->ClearFields();
    d->SN = QStringLiteral("BENCH%1%2").arg(g_runTag).arg(++serial);
    d->Status = -1;
    const bool in = std::is_same_v<T, TInStoreRoomElement>;
    const auto &partners = in ? b.providers : b.customers;
    d->PartnerIID = partners[rng() % partners.size()];
    d->StoreRoomIID = room.isNull() ? b.rooms[rng() % b.rooms.size()] : room;
    d->EmployeeName = QStringLiteral("张");
    Ref<TWareSet> set = make<TWareRowset>(WareRowClassOfKind(d->Kind().LineKind)).get();
    Currency total;
    for (const Guid &part : parts) {
        Ref<TWareRow> line = set->NewLine();
        line->WareIID = part;
        line->Number = Currency(1 + int(rng() % 5));
        line->PerPrice = Currency(1 + int(rng() % 300));
        total = total + line->Number * line->PerPrice;
        set->GetItems()->Add(identity(static_cast<IWareRow *>(line.get())));
    }
    d->WareSetXML = set->SaveToXmlText();
    d->WareAmountbeforeDiscount = total;
    d->WareAmount = total;
    d->WareNumber = Currency(double(parts.size()));
    d->FirstMoney = Currency(100);
    if (d->VoucherOp()->Save() != S_OK)
        return {};
    return d;
}

// Shared by the kinds (a static of BM_Post would be one per kind): every cold round takes parts no
// posting of the run has read before, and an issue does not find its part and room as a receipt
// just left them.
std::mt19937 g_postRng(7);
size_t g_nextPart = 0;

template <class F> double msOf(F &&f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Rounds of: a cold posting, a warm posting of the same parts, the raw posting.
template <class T> void BM_Post(benchmark::State &state, bool server)
{
    OpenBook *b = bookOf(state, server);
    if (!b)
        return;
    const int rounds = int(state.range(0));
    std::mt19937 &rng = g_postRng;
    size_t &nextPart = g_nextPart;
    int serial = server ? 5000 : 0;
    std::vector<double> cold, warm, raw, floor, coldFloor, coldPages, warmPages, floorPages, coldWal, warmWal,
        floorWal, resident;
    // Drops the book file's pages from the OS cache (the file book only).
    auto dropCache = [&] {
        if (!b->file.isEmpty())
            resident.push_back(bench::DropFromOsCache(b->file));
    };
    QString lastXml;
    std::vector<quint32> programPages; // ZQ_BENCH_TRACE: those of the last warm posting
    Guid lastRoom;
    int asked = 0, posted = 0;
    // The short-stock question of an issue is answered as a user answers it ("是"), at once.
    TConversation talk;
    talk.AnswerAtOnce([&asked](const TUserMessage &) {
        ++asked;
        return int(IDYES);
    });
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            if (nextPart + 100 > b->parts.size())
                nextPart = 0;
            const std::vector<Guid> parts(b->parts.begin() + long(nextPart),
                                          b->parts.begin() + long(nextPart + 100));
            nextPart += 100;
            for (std::vector<double> *into : {&cold, &warm}) {
                // The warm posting issues the same parts from the same room, as the floor's two do.
                Ref<T> draft = newDraft<T>(*b, rng, serial, parts, into == &warm ? lastRoom : Guid());
                if (!draft) {
                    state.SkipWithError("the draft was not saved");
                    return;
                }
                lastXml = draft->WareSetXML;
                lastRoom = draft->StoreRoomIID;
                HResult hr = S_OK;
                const bool isCold = into == &cold;
                if (b->fileHandle)
                    PagesWritten(b->fileHandle);
                if (isCold)
                    dropCache();
                if (server)
                    b->serverAnchor->mark();
                // ZQ_BENCH_TRACE=1: the statements of each warm posting, at the time each was sent.
                const bool traced = g_trace && !isCold;
                const auto began = std::chrono::steady_clock::now();
                if (traced)
                    SetStatementObserver([began, &programPages, b](const QString &sql) {
                        if (!b->file.isEmpty() && sql.startsWith(QLatin1String("COMMIT")))
                            programPages = JournalledPages(b->file);
                        std::fprintf(stderr, "%8.2f ms  %s\n",
                                     std::chrono::duration<double, std::milli>(
                                         std::chrono::steady_clock::now() - began)
                                         .count(),
                                     qPrintable(g_trace > 1 ? sql : sql.simplified().left(160)));
                    });
                into->push_back(msOf([&] {
                    TConversationScope scope(&talk);
                    hr = draft->GetPostOp()->Post(true);
                }));
                if (traced) {
                    SetStatementObserver({});
                    // The clock's own reading too, to match samples a profiler took meanwhile.
                    std::fprintf(stderr, "%8.2f ms  (posted) from %.6f s\n", into->back(),
                                 std::chrono::duration<double>(began.time_since_epoch()).count());
                }
                ++posted;
                if (b->fileHandle)
                    (isCold ? coldPages : warmPages).push_back(PagesWritten(b->fileHandle));
                if (server) {
                    const auto [dirtied, wal] = b->serverAnchor->written();
                    (isCold ? coldPages : warmPages).push_back(dirtied);
                    (isCold ? coldWal : warmWal).push_back(wal / 1024);
                    if (traced)
                        std::fprintf(stderr, "WAL of the posting: %s\n",
                                     qPrintable(b->serverAnchor->walOfLastCount()));
                }
                if (hr != S_OK) {
                    state.SkipWithError("posting failed");
                    return;
                }
            }
            // The floor posted cold, then warm with the same parts, and the raw posting, as the
            // program's two postings.
            for (std::vector<double> *into : {&coldFloor, &floor, &raw}) {
                const bool keptFigures = into != &raw;
                const RawDocument d = rawDocument(*b, rng, lastXml, serial, parts, lastRoom);
                if (into == &coldFloor)
                    dropCache();
                if (server && into == &floor)
                    b->serverAnchor->mark();
                into->push_back(msOf([&] {
                    if (server)
                        b->serverAnchor->post(d, keptFigures);
                    else {
                        b->fileAnchor->traced = g_trace && into == &floor;
                        b->fileAnchor->post(d, keptFigures);
                    }
                }));
                if (!server && into == &floor)
                    floorPages.push_back(b->fileAnchor->pages);
                if (server && into == &floor) {
                    const auto [dirtied, wal] = b->serverAnchor->written();
                    floorPages.push_back(dirtied);
                    floorWal.push_back(wal / 1024);
                    if (g_trace)
                        std::fprintf(stderr, "WAL of the floor: %s\n",
                                     qPrintable(b->serverAnchor->walOfLastCount()));
                }
            }
        }
        state.SetIterationTime(bench::Median(warm) / 1000);
    }
    if (g_trace && !server) {
        PrintPagesByTable(b->file, "last warm posting", programPages);
        PrintPagesByTable(b->file, "floor's last posting", b->fileAnchor->journalled);
    }
    const double r = bench::Median(raw);
    state.counters["short_stock_asked"] = posted ? double(asked) / posted : 0;
    state.counters["cold_ms"] = bench::Median(cold);
    state.counters["warm_ms"] = bench::Median(warm);
    state.counters["raw_ms"] = r;
    state.counters["cold_x_raw"] = r > 0 ? bench::Median(cold) / r : 0;
    state.counters["warm_x_raw"] = r > 0 ? bench::Median(warm) / r : 0;
    state.counters["floor_x_raw"] = r > 0 ? bench::Median(floor) / r : 0;
    // The target: the program's posting over the floor measured in the same rounds.
    const double f = bench::Median(floor);
    state.counters["floor_ms"] = f;
    const double cf = bench::Median(coldFloor);
    state.counters["cold_floor_ms"] = cf;
    state.counters["cold_x_floor"] = cf > 0 ? bench::Median(cold) / cf : 0;
    state.counters["warm_x_floor"] = f > 0 ? bench::Median(warm) / f : 0;
    if (server) {
        state.SetLabel("cold: for the program only (the server's caches kept)");
    } else {
        const double left = bench::Median(resident);
        state.counters["resident_after_drop"] = left;
        state.SetLabel(std::string(left < 0
                                       ? "cold: for the program only (the book's pages could not be dropped)"
                                       : "cold: the book file's pages dropped from the OS cache; ") +
                       (left < 0 ? "" : bench::WholeCacheNote()));
    }
    if (server)
        state.counters["durable"] = b->serverAnchor->durable ? 1 : 0;
    // The pages a cold and a warm posting write and the floor's posting (the medians); on the
    // server also the WAL they write, in kB.
    if (!coldPages.empty()) {
        state.counters["cold_pages"] = bench::Median(coldPages);
        state.counters["warm_pages"] = bench::Median(warmPages);
        state.counters["floor_pages"] = bench::Median(floorPages);
    }
    if (!coldWal.empty()) {
        state.counters["cold_wal_kb"] = bench::Median(coldWal);
        state.counters["warm_wal_kb"] = bench::Median(warmWal);
        state.counters["floor_wal_kb"] = bench::Median(floorWal);
    }
}

// The same 100-line posting on the small book and on the large one, in alternated rounds (a cold
// posting, cold for the OS cache too on a file book, and a warm one on each): how much a book of ten times
// the parts and documents costs a posting. The counters are the medians in milliseconds and the large book's
// over the small one's.
template <class T> void BM_PostGrowth(benchmark::State &state, bool server)
{
    OpenBook *large = bookOf(state, server);
    OpenBook *small = server ? &g_smallServer : &g_smallFile;
    if (!large)
        return;
    if (!small->book) {
        state.SkipWithError("no small book (--small-book FILE)");
        return;
    }
    const int rounds = int(state.range(0));
    std::mt19937 rng(17);
    int serial = server ? 8000 : 7000;
    // Parts the other benchmarks have not posted yet: from the end of each book's shuffled list.
    size_t next[2] = {0, 0};
    std::vector<double> cold[2], warm[2];
    TConversation talk; // the short-stock question answered "是" at once
    talk.AnswerAtOnce([](const TUserMessage &) { return int(IDYES); });
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round)
            for (int which : {0, 1}) {
                OpenBook *b = which ? large : small;
                if ((next[which] + 1) * 100 > b->parts.size())
                    next[which] = 0;
                const std::vector<Guid> parts(b->parts.end() - long((next[which] + 1) * 100),
                                              b->parts.end() - long(next[which] * 100));
                ++next[which];
                for (std::vector<double> *into : {&cold[which], &warm[which]}) {
                    Ref<T> draft = newDraft<T>(*b, rng, serial, parts);
                    HResult hr = draft ? S_OK : E_FAIL;
                    if (into == &cold[which] && !b->file.isEmpty())
                        bench::DropFromOsCache(b->file);
                    if (draft)
                        into->push_back(msOf([&] {
                            TConversationScope scope(&talk);
                            hr = draft->GetPostOp()->Post(true);
                        }));
                    if (hr != S_OK) {
                        state.SkipWithError("posting failed");
                        return;
                    }
                }
            }
        state.SetIterationTime(bench::Median(warm[1]) / 1000);
    }
    const double smallCold = bench::Median(cold[0]), smallWarm = bench::Median(warm[0]);
    state.counters["small_parts"] = small->partCount;
    state.counters["large_parts"] = large->partCount;
    state.counters["small_cold_ms"] = smallCold;
    state.counters["large_cold_ms"] = bench::Median(cold[1]);
    state.counters["small_warm_ms"] = smallWarm;
    state.counters["large_warm_ms"] = bench::Median(warm[1]);
    state.counters["cold_x_small"] = smallCold > 0 ? bench::Median(cold[1]) / smallCold : 0;
    state.counters["warm_x_small"] = smallWarm > 0 ? bench::Median(warm[1]) / smallWarm : 0;
}

template <class L> void BM_ThisMonth(benchmark::State &state, bool server)
{
    OpenBook *b = bookOf(state, server);
    if (!b)
        return;
    int64_t rows = 0;
    for (auto _ : state) {
        // A fresh list each time, so its rows are read again.
        Ref<L> made = make<L>();
        Ref<IInterface> list = identity(static_cast<IHrefElement *>(made.get()));
        query<IAccountBookSyntax>(list)->SetAccountBook(b->book.get());
        if (query<ISynchronizationAble>(list)->Synchronize(0, nullptr) != S_OK) {
            state.SkipWithError("the list was not read");
            break;
        }
        rows = query<ICollection>(list)->GetItems()->GetCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

// The parts of a 100-line draft: the first hundred of the book's.
std::vector<Guid> hundredParts(const OpenBook &b)
{
    return {b.parts.begin(), b.parts.begin() + long(std::min<size_t>(100, b.parts.size()))};
}

// The draft as a double-click opens it: read from the book, its form made, filled and painted.
template <class T> std::unique_ptr<TFmTradeVoucher> openForm(OpenBook &b, const Guid &id)
{
    auto d = make<T>();
    d->SetAccountBook(b.book.get());
    d->SetID(id);
    if (d->VoucherOp()->Synchronize(0, nullptr) != S_OK)
        return {};
    const bool in = std::is_same_v<T, TInStoreRoomElement>;
    auto form = std::make_unique<TFmTradeVoucher>(in ? InStoreRoomFormKind() : OutStoreRoomFormKind());
    form->SetAccountBook(b.book.get());
    if (form->LoadFromElement(static_cast<IVoucherElement *>(d.get())) != S_OK)
        return {};
    form->show();
    form->activateWindow(); // as a window the user opens, so the grid has the keyboard
    QApplication::processEvents();
    return form;
}

template <class T> void BM_OpenForm(benchmark::State &state, bool server)
{
    OpenBook *b = bookOf(state, server);
    if (!b)
        return;
    std::mt19937 rng(11);
    static int serial = 1000; // the library runs a benchmark more than once: numbers go on
    Ref<T> draft = newDraft<T>(*b, rng, serial, hundredParts(*b));
    if (!draft) {
        state.SkipWithError("the draft was not saved");
        return;
    }
    const Guid id = draft->GetID();
    int lines = 0;
    for (auto _ : state) {
        std::unique_ptr<TFmTradeVoucher> form = openForm<T>(*b, id);
        if (!form) {
            state.SkipWithError("the form was not filled");
            break;
        }
        lines = form->Lines()->GetItems()->GetCount();
        state.PauseTiming();
        form.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["lines"] = double(lines);
}

// A part number typed into the code cell of the next empty line and Enter: the part is looked up,
// put on the line with its price, and the money line follows.
template <class T> void BM_TypePartNumber(benchmark::State &state, bool server)
{
    OpenBook *b = bookOf(state, server);
    if (!b || b->partCodes.size() <= 100) {
        if (b)
            state.SkipWithError("no part numbers");
        return;
    }
    std::mt19937 rng(13);
    static int serial = 2000;
    Ref<T> draft = newDraft<T>(*b, rng, serial, hundredParts(*b));
    std::unique_ptr<TFmTradeVoucher> form = draft ? openForm<T>(*b, draft->GetID()) : nullptr;
    if (!form) {
        state.SkipWithError("the form was not filled");
        return;
    }
    TAdvDrawGrid *grid = form->Grid;
    int placed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Not one of the draft's own parts (the first hundred), which the grid would not take twice.
        const QString code = b->partCodes[100 + rng() % (b->partCodes.size() - 100)];
        // The last line (rows 1-based below the captions), empty until a part is typed into it.
        const int row = form->Lines()->GetItems()->GetCount();
        auto partAt = [&] {
            Ref<IWareRow> line = query<IWareRow>(form->Lines()->GetItems()->Get(row - 1));
            return line ? line->GetWareIID() : Guid();
        };
        const Guid before = partAt();
        grid->setFocus();
        grid->MoveTo(1, row);
        grid->ShowEditor();
        QLineEdit *editor = grid->InplaceEditor();
        if (!editor) {
            state.SkipWithError("no cell editor");
            break;
        }
        editor->selectAll();
        state.ResumeTiming();
        // Keys, not setText: the grid takes only what was typed (the editor's modified flag).
        input::keyClicks(editor, code);
        input::keyClick(editor, Qt::Key_Return);
        form->UpdateMoney();
        QApplication::processEvents();
        state.PauseTiming();
        if (const Guid after = partAt(); !after.isNull() && after != before)
            ++placed;
        state.ResumeTiming();
    }
    state.counters["placed"] = double(placed);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_trace = qEnvironmentVariableIntValue("ZQ_BENCH_TRACE");
    bench::TLargeBook large;
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i)
        if (QByteArray(argv[i]) == "--keep-server-book")
            g_keepServerBook = true;
        else if (QByteArray(argv[i]) == "--server-book" && i + 1 < argc) {
            g_serverBook = QString::fromLocal8Bit(argv[++i]);
            g_runTag = QString::number(QDateTime::currentSecsSinceEpoch(), 36) + QLatin1Char('-');
        } else
            args.push_back(argv[i]);
    // Posting into a kept server book needs no file book: one written for nothing would still be
    // going to the disk while the postings wait for theirs.
    if (!bench::PrepareLargeBook(int(args.size()), args.data(), large, false, g_serverBook.isEmpty()))
        return 1;
    const QString bookFile = large.file;
    TAccountBookHost host;
    SetAccountBookHost(&host);
    // Enter in a line's part cell looks the typed number up through the program's selection.
    auto program = make<test::RecordingProgram>();
    GlobalProgram = Ref<IProgram>(program.get());
    InstallMasterData();
    InstallDocumentLines();
    InstallVoucherManagers();
    QTemporaryDir &dir = large.dir;
    if (!openBooks(bookFile, dir.filePath(QStringLiteral("posting.zdb")), g_file, g_server, true))
        return 1;
    if (!large.smallFile.isEmpty() && !openBooks(large.smallFile, dir.filePath(QStringLiteral("small.zdb")),
                                                 g_smallFile, g_smallServer, false))
        return 1;
    for (const auto &[name, server] : {std::pair{"sqlite", false}, std::pair{"pg", true}}) {
        const std::string n = name;
        const bool s = server;
        benchmark::RegisterBenchmark(("Post/Receipt100Lines/" + n).c_str(),
                                     [s](benchmark::State &st) { BM_Post<TInStoreRoomElement>(st, s); })
            ->Arg(15)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Post/Issue100Lines/" + n).c_str(),
                                     [s](benchmark::State &st) { BM_Post<TOutStoreRoomElement>(st, s); })
            ->Arg(15)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Post/ReceiptGrowth/" + n).c_str(),
                                     [s](benchmark::State &st) { BM_PostGrowth<TInStoreRoomElement>(st, s); })
            ->Arg(9)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(
            ("Post/IssueGrowth/" + n).c_str(),
            [s](benchmark::State &st) { BM_PostGrowth<TOutStoreRoomElement>(st, s); })
            ->Arg(9)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("List/ThisMonthReceipts/" + n).c_str(), [s](benchmark::State &st) {
            BM_ThisMonth<TThisMonthInStoreRoom>(st, s);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("List/ThisMonthIssues/" + n).c_str(), [s](benchmark::State &st) {
            BM_ThisMonth<TThisMonthOutStoreRoom>(st, s);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Form/OpenReceiptDraft100Lines/" + n).c_str(),
                                     [s](benchmark::State &st) { BM_OpenForm<TInStoreRoomElement>(st, s); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Form/OpenIssueDraft100Lines/" + n).c_str(), [s](benchmark::State &st) {
            BM_OpenForm<TOutStoreRoomElement>(st, s);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(
            ("Form/TypeReceiptPartNumber/" + n).c_str(),
            [s](benchmark::State &st) { BM_TypePartNumber<TInStoreRoomElement>(st, s); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(200);
        benchmark::RegisterBenchmark(
            ("Form/TypeIssuePartNumber/" + n).c_str(),
            [s](benchmark::State &st) { BM_TypePartNumber<TOutStoreRoomElement>(st, s); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(200);
    }
    int n = int(large.rest.size());
    benchmark::Initialize(&n, large.rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (OpenBook *b : {&g_file, &g_server, &g_smallFile, &g_smallServer}) {
        if (b->book) {
            b->book->Logout();
            b->book->Close();
        }
        *b = {};
    }
    SetAccountBookHost(nullptr);
    GlobalProgram = nullptr;
    return 0;
}
