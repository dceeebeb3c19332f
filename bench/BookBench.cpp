// The large account book: a generator that fills a blank book on either engine from a seed, and
// benchmarks of the heavy reads on it, SQLite and PostgreSQL side by side.
//
//   bench_book                                 build both books, then run every read
//   bench_book --benchmark_filter=Stock        only some benchmarks (the books are built first)
//   bench_book --generate-sqlite FILE [--seed N] [--scale X] [--negative-stock]
//                                              only write a large SQLite book to FILE; issues take
//                                              only the stock a room holds unless --negative-stock
// Environment: ZQ_PG_INFO names a file with the PostgreSQL conninfo (as in the tests; without it the
// PostgreSQL side is skipped), ZQ_BENCH_SEED and ZQ_BENCH_SCALE (1 = the full size) as the options.

#include "support/SchemaDb.h"

#include "ServerBook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <algorithm>
#include <map>
#include <memory>
#include <random>

using zq::test::SchemaDb;

namespace {

// Row counts at scale 1. The Generator's constructor scales each of them except rooms, so a small
// book still spreads its stock over five rooms.
struct Sizes
{
    int parts = 100000, folders = 200, customers = 2000, providers = 500, rooms = 5;
    int receipts = 60000, issues = 120000, transfers = 10000, assemblies = 10000; // 200,000 documents
};

// Each of these four ids starts the ComeFrom path, "id.items[document]", that ties the stock and
// money rows to the document that caused them. kNull stands where a row has no customer, provider
// or parent.
const char *kInMgr = "{C6C32A03-EA36-4382-A774-CB1975CA4CED}";
const char *kOutMgr = "{3E165566-9713-429F-A1A0-CC6BB7FDC105}";
const char *kMoveMgr = "{B1A89666-FB75-4804-A405-1D70A556A902}";
const char *kAsmMgr = "{F8248F31-1652-4DD5-A196-62A68C26D063}";
const char *kNull = "{00000000-0000-0000-0000-000000000000}";

bool g_negativeStock = false; // issues may take more than a room holds

// Fills a blank book in two passes: masters() creates the ids, documents() draws on them and keeps
// a running stock per room while it writes. Every random choice comes from the one seeded m_rng,
// so adding, dropping or reordering a draw changes all the data after it.
class Generator
{
public:
    Generator(SchemaDb &db, quint64 seed, double scale) : m_db(db), m_rng(seed)
    {
        // The product is cut to a whole number but never falls below 1: at scale 0.001 the 500
        // providers give 0.5, then 0, then 1. pick() divides by these counts, so a zero would
        // crash it.
        auto sc = [scale](int &n) { n = std::max(1, int(n * scale)); };
        sc(m_n.parts);
        sc(m_n.folders);
        sc(m_n.customers);
        sc(m_n.providers);
        sc(m_n.receipts);
        sc(m_n.issues);
        sc(m_n.transfers);
        sc(m_n.assemblies);
    }

    // Filled by masters(). Documents refer to parts and rooms by their index here, and book()
    // copies the ids out after run() for the queries to choose from.
    std::vector<QString> parts, partNames, customers, providers, rooms;

    // One transaction holds all the inserts, which spares a commit per statement. masters() has to
    // come before documents(), which picks from its vectors and sizes the stock tables by them.
    void run()
    {
        m_db.exec(QStringLiteral("BEGIN"));
        masters();
        documents();
        // Batches below 500 rows are still in memory here; without this step the last rows of each
        // table would be lost.
        flushAll();
        m_db.exec(QStringLiteral("COMMIT"));
        // Run after the commit, when the tables have their final size, so the query planner has
        // statistics on the filled book for the reads that follow.
        m_db.exec(m_db.engine() == SchemaDb::Engine::Sqlite ? QStringLiteral("ANALYZE")
                                                            : QStringLiteral("ANALYZE"));
    }

private:
    // Built from two 64-bit draws: the first gives the groups of 8, 4 and 4 digits, the second the
    // groups of 4 and 12. Taking the bits from m_rng instead of a system source makes the ids
    // repeat with the seed.
    QString guid()
    {
        const quint64 a = m_rng(), b = m_rng();
        return QString::asprintf("{%08X-%04X-%04X-%04X-%012llX}", unsigned(a >> 32),
                                 unsigned((a >> 16) & 0xFFFF), unsigned(a & 0xFFFF), unsigned(b >> 48),
                                 (unsigned long long)(b & 0xFFFFFFFFFFFFull));
    }
    // Gives 0 to n - 1; n must be above zero. A plain remainder is used, because the results of
    // the standard distributions differ between library implementations.
    int pick(int n) { return int(m_rng() % quint64(n)); }
    // Takes an amount times 10000 and writes four decimals only when there is a fraction: 120000
    // gives "12", 125000 gives "12.5000".
    static QString money(qint64 v10k) // Currency text
    {
        QString s = QString::number(v10k / 10000);
        if (const qint64 f = std::abs(v10k % 10000))
            s += QLatin1Char('.') + QString::number(f).rightJustified(4, QLatin1Char('0'));
        // Division truncates toward zero, so for -5000 the whole part is "0" and the sign is gone;
        // it is put back here to give "-0.5000". From -10000 downwards the whole part carries the
        // sign itself.
        if (v10k < 0 && v10k > -10000)
            s.prepend(QLatin1Char('-'));
        return s;
    }
    // The quotes are part of the result, so the statement templates take a date without quotes of
    // their own. The last day drawn, 729, is 2024-12-30.
    QString date(int day) const // day 0 = 2023-01-01, two years of business
    {
        return QLatin1Char('\'') + QDate(2023, 1, 1).addDays(day).toString(QStringLiteral("yyyy-MM-dd")) +
               QStringLiteral(" 00:00:00.000'");
    }

    // Rows are gathered per table and written as multi-row INSERTs.
    void add(const QString &table, const QString &cols, const QString &values)
    {
        auto &b = m_batches[table];
        // The columns of the latest call serve the whole batch, so all calls for one table must
        // pass the same list in the same order.
        b.cols = cols;
        b.rows << QLatin1Char('(') + values + QLatin1Char(')');
        // With 1,234 rows for a table, two statements of 500 go out on the way and 234 rows wait
        // for flushAll().
        if (b.rows.size() >= 500)
            flush(table);
    }
    void flush(const QString &table)
    {
        // An empty batch must be skipped, since an insert with no row after "values" is a syntax
        // error.
        auto &b = m_batches[table];
        if (b.rows.isEmpty())
            return;
        // The three texts go into one arg() call, which substitutes them in a single pass; a
        // percent sign with a digit inside the rows would not be taken for a placeholder.
        m_db.exec(QStringLiteral("insert into %1(%2) values %3;")
                      .arg(table, b.cols, b.rows.join(QLatin1Char(','))));
        b.rows.clear();
    }
    void flushAll()
    {
        // flush() looks up a key that already exists, so the map does not change while it is being
        // walked.
        for (auto &[t, b] : m_batches)
            flush(t);
    }

    void masters()
    {
        // The first room has a fixed id and gets no EStoreRoom row here; the loop therefore starts
        // at 1 and writes only the other rooms.
        rooms.push_back(QStringLiteral("{E2D6A86B-9268-4283-8444-693EAF3FA825}"));
        for (int i = 1; i < m_n.rooms; ++i) {
            rooms.push_back(guid());
            add("EStoreRoom",
                "IID,PathIID,Comments,StoreRoomName,SerialCode,Spokesman_Name,Address,Phone,MailCode,Fax,"
                "Email",
                QStringLiteral("'%1','%2','','库房%3','K%3','','','','','',''")
                    .arg(rooms.back(), kNull)
                    .arg(i));
        }
        std::vector<QString> folders;
        for (int i = 0; i < m_n.folders; ++i) {
            folders.push_back(guid());
            add("EWareFolder", "IID,PathIID,FolderName,Comments",
                QStringLiteral("'%1','{406664D3-0A68-4747-8341-D719F84F29E9}','类别%2',''")
                    .arg(folders.back())
                    .arg(i));
        }
        // parts and partNames grow in step, so one index finds both. Part 42 is named 配件000042 in
        // the table and in partNames, which lets finish() build summaries that agree with EWare.
        for (int i = 0; i < m_n.parts; ++i) {
            parts.push_back(guid());
            partNames.push_back(QStringLiteral("配件%1").arg(i, 6, 10, QLatin1Char('0')));
            // A whole purchase price from 1 to 500, with the selling price 30 percent above it:
            // 70000 gives 91000, written as 7 and 9.1000.
            const qint64 in = 10000 * (1 + pick(500));
            add("EWare",
                "IID,PathIID,Comments,SerialCode,FactorySN,WareName,Manufacturer_Name,ApplyFor,InPrice,"
                "OutPrice,"
                "UnitName,UnitisDecimal,OtherDeploy,BarCode,ImgURL",
                QStringLiteral("'%1','%2','','PJ%3','F%3','配件%3','厂家','车型',%4,%5,'个',0,'','69%3',''")
                    .arg(parts.back(), folders[size_t(pick(m_n.folders))])
                    .arg(i, 6, 10, QLatin1Char('0'))
                    .arg(money(in), money(in * 13 / 10)));
        }
        // About one customer in ten starts with a ReceiveAble of 1000, the others with 0, so the
        // receivable reads have opening balances to add in.
        for (int i = 0; i < m_n.customers; ++i) {
            customers.push_back(guid());
            add("ECustomer",
                "IID,PathIID,Comments,SerialCode,CustomerName,Spokesman_Name,Address,Phone,ZIP,Fax,Email,"
                "TaxCode,Bankofdeposit,Acount,PriceRate,PriceStyle,MaxReceiveAble,ReceiveAble,ImgURL",
                QStringLiteral("'%1','{081F642D-04CA-4E88-B823-EB12575174E5}','','KH%2','客户%2','','','','',"
                               "'','','','','',"
                               "100,0,0,%3,''")
                    .arg(customers.back())
                    .arg(i)
                    .arg(pick(10) == 0 ? 1000 : 0));
        }
        for (int i = 0; i < m_n.providers; ++i) {
            providers.push_back(guid());
            add("EProvider",
                "IID,PathIID,Comments,SerialCode,ProviderName,Spokesman_Name,Address,Phone,ZIP,Fax,Email,"
                "PayAble,TaxCode,Bankofdeposit,Acount",
                QStringLiteral("'%1','{21FAD026-D034-4604-A3A7-E3E6001BAD34}','','GY%2','供应商%2','','','','"
                               "','','',0,'','',''")
                    .arg(providers.back())
                    .arg(i));
        }
    }

    // 95 % posted, 3 % drafts, 2 % voided; only posted documents have stock rows.
    int status()
    {
        // r runs from 0 to 99: below 95 gives 0 (posted), 95 to 97 gives -1 (draft), 98 and 99
        // give -5 (voided).
        const int r = pick(100);
        return r < 95 ? 0 : r < 98 ? -1 : -5;
    }

    struct Line
    {
        // Index into parts and partNames, and the second index of m_stock and m_heldAt; not an id.
        int part;
        int qty;
        qint64 price; // money, times 10000
    };
    // The lines of one document with their totals and texts. incoming() and outgoing() collect the
    // lines, then finish() derives the rest; amount is money times 10000, like the price of a
    // line.
    struct Lines
    {
        std::vector<Line> lines;
        qint64 amount = 0, number = 0;
        QString xml, summary;
    };

    // The line set as the program stores it, with its summary: the first four part names.
    void finish(Lines &l)
    {
        // Call it once per set, after the last line is in: the totals are added to what is there,
        // so a second call would double them. Three pieces at 12 add 3 * 120000 = 360000, which is
        // written as 36.
        QString xml = QStringLiteral("<Wareset>");
        QStringList names;
        for (const Line &line : l.lines) {
            l.amount += line.qty * line.price;
            l.number += line.qty;
            xml += QStringLiteral("<WareRow IID=\"%1\" WareIID=\"%2\" Number=\"%3\" PerPrice=\"%4\" "
                                  "UnitName=\"个\" Comments=\"\"/>")
                       .arg(guid(), parts[size_t(line.part)])
                       .arg(line.qty)
                       .arg(money(line.price));
            if (names.size() < 4)
                names << partNames[size_t(line.part)];
        }
        l.xml = xml + QStringLiteral("</Wareset>");
        l.summary = names.join(QLatin1Char(',')) + (l.lines.size() > 3 ? QStringLiteral("...") : QString());
    }

    // Lines that add stock: any parts.
    Lines incoming(int count, int room, bool posted)
    {
        Lines l;
        for (int i = 0; i < count; ++i) {
            // Values in braces are evaluated from left to right, so part, quantity and price are
            // drawn in a fixed order; in the arguments of a function call the order would be up to
            // the compiler.
            const Line line{pick(int(parts.size())), 1 + pick(5), 10000 * (1 + pick(500))};
            l.lines.push_back(line);
            // Drafts and voided documents keep their lines but leave the running stock alone, in
            // step with documents(), which writes stock rows only for posted ones.
            if (posted)
                move(room, line.part, line.qty);
        }
        finish(l);
        return l;
    }

    // Lines that take stock: only what the room holds at the time, unless negative stock is asked
    // for; a room with too little gives fewer lines.
    Lines outgoing(int count, int room, bool posted)
    {
        Lines l;
        for (int i = 0; i < count; ++i) {
            Line line{pick(int(parts.size())), 1 + pick(5), 10000 * (1 + pick(500))};
            // A posted line has its random part replaced by one the room holds and its quantity
            // cut to the stock: a wish for 5 of a part with 2 left takes 2. Other documents keep
            // the random part, as they move nothing.
            if (posted && !g_negativeStock) {
                auto &held = m_held[size_t(room)];
                // Ends the set early, possibly with no line at all, and also keeps pick() from
                // dividing by zero. The document is still written, with an empty line set and an
                // amount of 0.
                if (held.empty())
                    break;
                line.part = held[size_t(pick(int(held.size())))];
                line.qty = std::min(line.qty, m_stock[size_t(room)][size_t(line.part)]);
            }
            l.lines.push_back(line);
            // Booked line by line, so the next line already sees the reduced stock and cannot take
            // the same pieces again.
            if (posted)
                move(room, line.part, -line.qty);
        }
        finish(l);
        return l;
    }

    // Changes the stock of a part in a room and keeps one rule: a part is in m_held[room] exactly
    // while its quantity is above zero, and m_heldAt then gives its place there. That lets
    // outgoing() pick a held part at random in constant time.
    void move(int room, int part, int qty)
    {
        int &held = m_stock[size_t(room)][size_t(part)];
        auto &list = m_held[size_t(room)];
        auto &at = m_heldAt[size_t(room)];
        const bool had = held > 0;
        held += qty;
        // Only crossing zero changes the list. With negative stock allowed, -2 plus 5 enters the
        // part, while -5 plus 2 leaves the list as it was.
        if (!had && held > 0) {
            at[size_t(part)] = int(list.size());
            list.push_back(part);
        } else if (had && held <= 0) {
            // The last entry fills the gap, so nothing is shifted: removing 7 from [7, 3, 9] gives
            // [9, 3], with the place of 9 set to 0. The place must be updated before pop_back(),
            // while back() is still the moved part. The removed part's own place goes stale, but
            // it is set again before it is next read.
            const int i = at[size_t(part)];
            list[size_t(i)] = list.back();
            at[size_t(list.back())] = i;
            list.pop_back();
        }
    }

    // Writes one stock row per line. who is a provider for RWareIn and a customer for any other
    // table name; day must come from date(), already quoted.
    void stockRows(const char *table, const QString &from, const QString &room, const QString &who,
                   const QString &day, const Lines &l)
    {
        const bool in = qstrcmp(table, "RWareIn") == 0;
        for (const Line &line : l.lines)
            add(table,
                in ? "IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID,ProviderIID,VrDate"
                   : "IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID,CustomerIID,VrDate",
                QStringLiteral("'%1','%2','%3',%4,%5,'%6','%7',%8")
                    .arg(guid(), from, parts[size_t(line.part)])
                    .arg(line.qty)
                    .arg(money(line.price))
                    .arg(room, who, day));
    }

    // Adds the quotes but does not double any inside, so s must hold no single quote. The line
    // sets meet this by using double quotes for their attributes.
    static QString text(const QString &s) { return QLatin1Char('\'') + s + QLatin1Char('\''); }

    // Documents are written in the order of their dates, so that the stock an issue takes is
    // there on its date.
    void documents()
    {
        const int days = 730;
        std::vector<std::pair<int, int>> events; // day, kind
        const int counts[] = {m_n.receipts, m_n.issues, m_n.transfers, m_n.assemblies};
        for (int kind = 0; kind < 4; ++kind)
            for (int i = 0; i < counts[kind]; ++i)
                events.emplace_back(pick(days), kind);
        // Only the day is compared, and the stable sort keeps the order of creation within it:
        // receipts, issues, transfers, assemblies. Goods received on a day are thus there for the
        // issues of that day.
        std::stable_sort(events.begin(), events.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        // Sized here because masters() has only now filled rooms and parts. At scale 1 m_stock and
        // m_heldAt have 5 * 100,000 entries each.
        m_stock.assign(rooms.size(), std::vector<int>(parts.size(), 0));
        m_held.assign(rooms.size(), {});
        m_heldAt.assign(rooms.size(), std::vector<int>(parts.size(), -1));
        // One counter serves all four kinds of document, so a receipt RK1 may be followed by an
        // issue CK2, and no two documents share a number.
        int sn = 0;
        for (const auto &[dayNumber, kind] : events) {
            const QString day = date(dayNumber);
            const int st = status();
            const bool posted = st == 0;
            const int roomIndex = pick(int(rooms.size()));
            const QString room = rooms[size_t(roomIndex)];
            const QString iid = guid();
            switch (kind) {
            case 0: {
                const QString path = QStringLiteral("%1.items[%2]").arg(QLatin1String(kInMgr), iid);
                const QString prov = providers[size_t(pick(m_n.providers))];
                const Lines l = incoming(6, roomIndex, posted);
                if (posted)
                    stockRows("RWareIn", path, room, prov, day, l);
                // About half the receipts are paid, with half the sum before discount: an amount
                // of 360000 pays 18, while WareAmount shows 34.2000 after 5 percent off.
                // FirstPayed is written for drafts too; the VPayMoney row needs a posted receipt.
                const qint64 paid = pick(2) ? l.amount / 2 : 0;
                // Qt reads %10 to %12 as two-digit markers, so filling %1 leaves them alone. The
                // chained arg() calls fill the lowest marker left, which makes their order matter.
                add("VInStoreRoom",
                    "IID,Comments,SN,VrDate,Status,Provider_IID,StoreRoomIID,EmployeeName,WareSetXML,"
                    "WareSetSummary,WareAmount,WareAmountbeforeDiscount,WareNumber,Freight,FirstPayed",
                    QStringLiteral("'%1','','RK%2',%3,%4,'%5','%6','张',%7,%8,%9,%10,%11,0,%12")
                        .arg(iid)
                        .arg(++sn)
                        .arg(day)
                        .arg(st)
                        .arg(prov, room, text(l.xml), text(l.summary), money(l.amount * 95 / 100),
                             money(l.amount), QString::number(l.number), money(paid)));
                // sn was raised by the receipt just above, so the payment shares its number, RK57
                // with FK57, and path links the two. Moving this before the receipt would give it
                // the previous number.
                if (posted && paid)
                    add("VPayMoney",
                        "IID,Comments,SN,VrDate,Status,Provider_IID,PayStyle,Amount,UseFor,ComeFrom",
                        QStringLiteral("'%1','','FK%2',%3,0,'%4','现金',%5,'配件款','%6'")
                            .arg(guid())
                            .arg(sn)
                            .arg(day)
                            .arg(prov, money(paid), path));
                break;
            }
            case 1: {
                const QString path = QStringLiteral("%1.items[%2]").arg(QLatin1String(kOutMgr), iid);
                const QString cust = customers[size_t(pick(m_n.customers))];
                const Lines l = outgoing(4, roomIndex, posted);
                if (posted)
                    stockRows("RWareOut", path, room, cust, day, l);
                // About half the issues are paid at once. An issue that found no stock has an
                // amount of 0 and so gets no VReceiveMoney row.
                const qint64 got = pick(2) ? l.amount : 0;
                add("VOutStoreRoom",
                    "IID,Comments,SN,VrDate,Status,Customer_IID,StoreRoomIID,EmployeeName,WareSetXML,"
                    "WareSetSummary,WareAmount,WareAmountbeforeDiscount,WareNumber,Freight,FirstReceived",
                    QStringLiteral("'%1','','CK%2',%3,%4,'%5','%6','李',%7,%8,%9,%10,%11,0,%12")
                        .arg(iid)
                        .arg(++sn)
                        .arg(day)
                        .arg(st)
                        .arg(cust, room, text(l.xml), text(l.summary), money(l.amount * 98 / 100),
                             money(l.amount), QString::number(l.number), money(got)));
                if (posted && got)
                    add("VReceiveMoney",
                        "IID,Comments,SN,VrDate,Status,Customer_IID,PayStyle,Amount,UseFor,ComeFrom",
                        QStringLiteral("'%1','','SK%2',%3,0,'%4','现金',%5,'配件款','%6'")
                            .arg(guid())
                            .arg(sn)
                            .arg(day)
                            .arg(cust, money(got), path));
                break;
            }
            case 2: {
                // The same lines leave one room and enter the other.
                const QString path = QStringLiteral("%1.items[%2]").arg(QLatin1String(kMoveMgr), iid);
                // Drawn on its own, so it can be the same room; the pieces then leave and return,
                // and the two stock rows cancel out.
                const int toIndex = pick(int(rooms.size()));
                const QString to = rooms[size_t(toIndex)];
                const Lines l = outgoing(4, roomIndex, posted);
                if (posted) {
                    // outgoing() has already taken the lines from the first room, so only the
                    // arrival is booked here. Using its lines again keeps both sides equal, even
                    // when stock ran short.
                    for (const Line &line : l.lines)
                        move(toIndex, line.part, line.qty);
                    stockRows("RWareOut", path, room, kNull, day, l);
                    stockRows("RWareIn", path, to, kNull, day, l);
                }
                add("VMoveWare",
                    "IID,Comments,SN,VrDate,Status,WareSetXML,WareSetSummary,WareAmount,WareNumber,"
                    "EmployeeName,FromStoreRoomIID,ToStoreRoomIID",
                    QStringLiteral("'%1','','DB%2',%3,%4,%5,%6,%7,%8,'','%9','%10'")
                        .arg(iid)
                        .arg(++sn)
                        .arg(day)
                        .arg(st)
                        .arg(text(l.xml), text(l.summary), money(l.amount), QString::number(l.number), room,
                             to));
                break;
            }
            default: {
                // Three parts taken from the room make one part put into it.
                const QString path = QStringLiteral("%1.items[%2]").arg(QLatin1String(kAsmMgr), iid);
                // Taken before the new part is booked in, so the assembly cannot draw on the
                // pieces that it is about to make.
                const Lines from = outgoing(3, roomIndex, posted);
                const Lines made = incoming(1, roomIndex, posted);
                if (posted) {
                    stockRows("RWareOut", path, room, kNull, day, from);
                    stockRows("RWareIn", path, room, kNull, day, made);
                    // The charge is written before the assembly raises sn, hence sn + 1: with sn
                    // at 41 both get 42, as FY42 and ZZ42. Its amount of 20 has to match the
                    // AssemblyCharge below.
                    add("VCharge", "IID,Comments,SN,VrDate,PayStyle,Amount,UseFor,ComeFrom,Status",
                        QStringLiteral("'%1','','FY%2',%3,'现金',20,'生产费用','%4',0")
                            .arg(guid())
                            .arg(sn + 1)
                            .arg(day, path));
                }
                add("VAssembly",
                    "IID,Comments,SN,VrDate,Status,FromWareSetXML,FromWareSetSummary,ToWareSetXML,"
                    "ToWareSetSummary,EmployeeName,DstStoreRoomIID,SrcStoreRoomIID,AssemblyCharge",
                    QStringLiteral("'%1','','ZZ%2',%3,%4,%5,%6,%7,%8,'','%9','%9',20")
                        .arg(iid)
                        .arg(++sn)
                        .arg(day)
                        .arg(st)
                        .arg(text(from.xml), text(from.summary), text(made.xml), text(made.summary), room));
                break;
            }
            }
        }
    }

    // Rows waiting for one table: each entry of rows is a complete group of values in parentheses,
    // and cols names the columns for all of them.
    struct Batch
    {
        QString cols;
        QStringList rows;
    };
    // Only referred to, so the database has to outlive the generator.
    SchemaDb &m_db;
    // The C++ standard fixes the output of this engine, so the same seed, scale and stock option
    // give the same rows on each platform.
    std::mt19937_64 m_rng;
    std::vector<std::vector<int>> m_stock, m_heldAt; // per room and part: quantity, place in m_held
    std::vector<std::vector<int>> m_held;            // per room: the parts it holds
    Sizes m_n;
    std::map<QString, Batch> m_batches;
};

// Defaults; main() replaces them first from the environment, then from the command line, before
// any book is built.
quint64 g_seed = 20240101;
double g_scale = 1.0;

// A finished book with the ids the queries choose from. An entry whose db is null records that the
// engine is not available.
struct Book
{
    std::unique_ptr<SchemaDb> db;
    std::vector<QString> parts, customers, rooms;
    double buildSeconds = 0;
    qint64 stockRows = 0;
};

QTemporaryDir &tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

std::map<SchemaDb::Engine, std::unique_ptr<Book>> &books()
{
    static std::map<SchemaDb::Engine, std::unique_ptr<Book>> all;
    return all;
}

// Built once per engine, on first use.
Book *book(SchemaDb::Engine engine)
{
    // A reference to the map's slot, so the assignment below is remembered. Without a server the
    // slot keeps a Book with no db, and later calls return null at once instead of trying again.
    auto &b = books()[engine];
    if (b)
        return b->db ? b.get() : nullptr;
    b = std::make_unique<Book>();
    if (engine == SchemaDb::Engine::Sqlite) {
        b->db = SchemaDb::createSqlite(tempDir().filePath(QStringLiteral("large.db")));
        // These settings give up protection against a power loss for speed; the file lies in a
        // temporary directory and is built anew in each run. The negative cache size is in KiB,
        // about 195 MiB.
        b->db->exec(
            QStringLiteral("PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY; PRAGMA cache_size=-200000;"));
    } else {
        const QString info = zq::bench::PgConnInfo();
        if (info.isEmpty())
            return nullptr;
        b->db = SchemaDb::createPostgres(info);
    }
    // Starts after the database itself is created, so the time covers the schema, all the rows and
    // the final ANALYZE.
    QElapsedTimer t;
    t.start();
    b->db->createBook();
    // Both engines get the same seed and scale and therefore the same rows, which is what makes
    // their times comparable.
    Generator gen(*b->db, g_seed, g_scale);
    gen.run();
    b->buildSeconds = t.nsecsElapsed() / 1e9;
    b->parts = gen.parts;
    b->customers = gen.customers;
    b->rooms = gen.rooms;
    b->stockRows =
        b->db->value(QStringLiteral("select (select count(*) from RWareIn)+(select count(*) from RWareOut)"))
            .toLongLong();
    std::fprintf(stderr, "%s book: %.1f s, %lld stock rows\n", qPrintable(b->db->name()), b->buildSeconds,
                 (long long)b->stockRows);
    return b.get();
}

using Query = QString (*)(const Book &, SchemaDb::Engine, std::mt19937 &);

// Times one read. The book is fetched before the loop, so if this is its first use, the build does
// not count toward the read.
void runQuery(benchmark::State &state, SchemaDb::Engine engine, Query q)
{
    Book *b = book(engine);
    if (!b) {
        state.SkipWithError("no PostgreSQL server (set ZQ_PG_INFO)");
        // After SkipWithError the loop makes no pass; the state is only brought to its end.
        for (auto _ : state) {
        }
        return;
    }
    // The fixed seed restarts the same choice of parts, rooms and customers for each benchmark, so
    // both engines are asked about the same ones in the same order.
    std::mt19937 rng(7);
    size_t rows = 0;
    for (auto _ : state) {
        // Choosing the ids and putting the statement together stays out of the measured time.
        state.PauseTiming();
        const QString sql = q(*b, engine, rng);
        state.ResumeTiming();
        rows = b->db->query(sql).size();
    }
    // The row count of the last pass only; for a read on a random part or customer it depends on
    // which one came last.
    state.counters["rows"] = double(rows);
}

bool pg(SchemaDb::Engine e)
{
    return e == SchemaDb::Engine::Postgres;
}

// Reports the time noted when the book was built, not the time of this loop, so the figure holds
// even if the book already existed. That is why it is registered with manual time and a single
// iteration.
void BM_BuildBook(benchmark::State &state, SchemaDb::Engine engine)
{
    Book *b = nullptr;
    for (auto _ : state) {
        b = book(engine);
        if (b)
            state.SetIterationTime(b->buildSeconds);
    }
    if (!b)
        state.SkipWithError("no PostgreSQL server (set ZQ_PG_INFO)");
    else
        state.counters["stock_rows"] = double(b->stockRows);
}

// The server offers this read as a function, which the statement gives its own name as alias; the
// file book has it under another name to select from directly. The other reads follow the same
// pattern.
QString stockOnePart(const Book &b, SchemaDb::Engine e, std::mt19937 &rng)
{
    const QString w = b.parts[rng() % b.parts.size()];
    return pg(e) ? "Select Amount From Fn_WareAllStorage() Fn_WareAllStorage Where WareIID='" + w + "';"
                 : "Select Amount From QWareStoreAll Where WareIID='" + w + "';";
}
// The server function takes the room as its argument, while the file book filters on a
// StoreRoomIID column.
QString stockOnePartInRoom(const Book &b, SchemaDb::Engine e, std::mt19937 &rng)
{
    const QString w = b.parts[rng() % b.parts.size()], r = b.rooms[rng() % b.rooms.size()];
    return pg(e) ? "Select Amount From Fn_StoreRoomWareStock('" + r +
                       "') Fn_StoreRoomWareStock Where WareIID='" + w + "';"
                 : "Select Amount From QWareStoreByStoreRoom Where WareIID='" + w + "'  and StoreRoomIID='" +
                       r + "';";
}
QString stockAllParts(const Book &, SchemaDb::Engine e, std::mt19937 &)
{
    return pg(e) ? "SELECT WareIID, Amount FROM Fn_WareAllStorage() Fn_WareAllStorage;"
                 : "SELECT WareIID, Amount FROM Fn_WareStorageByAll;";
}
// Unlike the read of one part in a room, the server function gets no argument here, and the room
// is filtered from its result.
QString stockOneRoom(const Book &b, SchemaDb::Engine e, std::mt19937 &rng)
{
    const QString r = b.rooms[rng() % b.rooms.size()];
    return pg(e) ? "SELECT WareIID, Amount FROM Fn_WareStorageByStoreRoom() Fn_WareStorageByStoreRoom where "
                   "StoreRoomIID='" +
                       r + "';"
                 : "SELECT WareIID, Amount FROM  Fn_WareStorageByStoreRoom where StoreRoomIID='" + r + "';";
}
// The SQLite side has no CAmount to read and selects 0 in its place, so both sides return the same
// twelve columns in the same order.
QString monthlyFigures(const Book &, SchemaDb::Engine e, std::mt19937 &)
{
    return pg(e) ? "SELECT Y, M,IAmount, OAmount, PAmount, "
                   "RAmount,ReceiveAble,PayAble,HAmount,CAmount,IDisAmount,"
                   "ODisAmount FROM Fn_YMMoney() Fn_YMMoney ORDER BY Y DESC , M DESC;"
                 : "SELECT Y, M,IAmount, OAmount, PAmount, RAmount,ReceiveAble,PayAble,HAmount,0 as "
                   "CAmount,IDisAmount,"
                   "ODisAmount FROM Fn_YMMoney ORDER BY Y DESC , M DESC;";
}
// There is no limit, so the whole list is sorted and fetched, and the cost grows with the number
// of parts sold.
QString bestSellers(const Book &, SchemaDb::Engine e, std::mt19937 &)
{
    return pg(e) ? "select WareIID,TotalAmount,Perprice,FromD,Tod From Fn_BestSeller() Fn_BestSeller  order "
                   "by TotalAmount desc;"
                 : "select WareIID,TotalAmount,Perprice,FromD,Tod From Fn_BestSeller  order by TotalAmount "
                   "desc;";
}
// The name on the SQLite side contains a slash and needs the square brackets; partStatement() does
// the same.
QString customerStatement(const Book &b, SchemaDb::Engine e, std::mt19937 &rng)
{
    const QString c = b.customers[rng() % b.customers.size()];
    return pg(e) ? "select "
                   "IID,Comments,SN,VrDate,EstablishTime,Status,EmployeeName,Amount,Direct,Href,VrtypeName "
                   "From "
                   "Fn_CustomerCADetail() Fn_CustomerCADetail where Customer_IID='" +
                       c + "' order by VrDate asc;"
                 : "select "
                   "IID,Comments,SN,VrDate,EstablishTime,Status,EmployeeName,Amount,Direct,Href,VrtypeName "
                   "From "
                   "[Fn_C/ACustomer] where Customer_IID='" +
                       c + "' order by VrDate asc;";
}
QString partStatement(const Book &b, SchemaDb::Engine e, std::mt19937 &rng)
{
    const QString w = b.parts[rng() % b.parts.size()];
    return pg(e)
               ? "select "
                 "IID,Comments,VrDate,EstablishTime,Amount,PerPrice,Direct,ComeFrom,VrtypeName,StoreRoomIID,"
                 "CompanyType,CompanyIID From Fn_WareCADetail() Fn_WareCADetail  where WareIID='" +
                     w + "' order by VrDate asc;"
               : "select "
                 "IID,Comments,VrDate,EstablishTime,Amount,PerPrice,Direct,ComeFrom,VrtypeName,StoreRoomIID,"
                 "CompanyType,CompanyIID From [Fn_C/AWare] where WareIID='" +
                     w + "' order by VrDate asc;";
}
QString receivableNow(const Book &, SchemaDb::Engine e, std::mt19937 &)
{
    return pg(e) ? "select Value From Fn_TotalNewReceiveAbleAmount() Fn_TotalNewReceiveAbleAmount"
                 : "select FinalReceiveAble From Fn_ReceiveAble";
}

// Benchmarks run in the order of registration, so the builds come first unless a filter leaves
// them out; the first read then builds its book.
void registerAll()
{
    const std::pair<const char *, SchemaDb::Engine> engines[] = {{"sqlite", SchemaDb::Engine::Sqlite},
                                                                 {"pg", SchemaDb::Engine::Postgres}};
    for (const auto &[name, e] : engines)
        benchmark::RegisterBenchmark((std::string("BuildBook/") + name).c_str(), BM_BuildBook, e)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
    const std::pair<const char *, Query> reads[] = {
        {"StockOnePart", stockOnePart},           {"StockOnePartInRoom", stockOnePartInRoom},
        {"StockAllParts", stockAllParts},         {"StockOneRoom", stockOneRoom},
        {"MonthlyFigures", monthlyFigures},       {"BestSellers", bestSellers},
        {"CustomerStatement", customerStatement}, {"PartStatement", partStatement},
        {"ReceivableNow", receivableNow}};
    // The engines are the inner loop, which puts the SQLite and PostgreSQL lines of a read next to
    // each other: nine reads make eighteen entries. e and q are copied into the lambda, because it
    // runs after this function has returned.
    for (const auto &[rname, q] : reads)
        for (const auto &[name, e] : engines)
            benchmark::RegisterBenchmark((std::string(rname) + "/" + name).c_str(), [e = e, q = q](
                                                                                        benchmark::State &s) {
                runQuery(s, e, q);
            })->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("ZQ_BENCH_SEED"))
        g_seed = qEnvironmentVariable("ZQ_BENCH_SEED").toULongLong();
    // Text that is not a number reads as 0, and the generator then makes one of everything it
    // scales.
    if (qEnvironmentVariableIsSet("ZQ_BENCH_SCALE"))
        g_scale = qEnvironmentVariable("ZQ_BENCH_SCALE").toDouble();
    QString generateTo;
    // Arguments not known here are passed on to the benchmark library, which expects the program
    // name first. An option whose value is missing, such as a final --seed, ends up here too.
    std::vector<char *> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (a == "--generate-sqlite" && i + 1 < argc)
            generateTo = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--seed" && i + 1 < argc)
            g_seed = QByteArray(argv[++i]).toULongLong();
        else if (a == "--scale" && i + 1 < argc)
            g_scale = QByteArray(argv[++i]).toDouble();
        else if (a == "--negative-stock")
            g_negativeStock = true;
        else
            rest.push_back(argv[i]);
    }
    try {
        // Writing a file needs no server and ends the program before any benchmark is registered.
        if (!generateTo.isEmpty()) {
            auto db = SchemaDb::createSqlite(generateTo);
            db->exec(QStringLiteral("PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY;"));
            db->createBook();
            Generator(*db, g_seed, g_scale).run();
            std::printf("%s written\n", qPrintable(generateTo));
            return 0;
        }
        // Initialize() takes its own options out of the array and lowers n, so it needs a count it
        // can change.
        int n = int(rest.size());
        benchmark::Initialize(&n, rest.data());
        registerAll();
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        // Close the books (and drop the server's database) while the application still exists.
        books().clear();
    } catch (const std::exception &e) {
        // Reached when building or opening a book throws; the exit code of 1 lets a calling
        // program see the failure.
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
