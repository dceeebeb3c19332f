// An office of desks posting into one book at once. For N desks (1, 2, 4, 8, 16) N writer
// processes (zq_document_writer, beside the test programs) log in and then, all at once, post
// 10-line receipts and sales issues through the program for a few seconds, every other pair dated
// 35 days back, so that two months take postings at once, each desk going through 32 documents of
// parts drawn from the whole book; then N connections of the raw engine write the same rows (a
// header, its stock rows, a money document and a log row per transaction, numbers from a sequence)
// into the same book with its triggers, for the same time. Each side's rate is divided by its
// window as measured (window_s, raw_window_s: from the first desk's first posting to the last
// desk's last one), not by the seconds asked for, which a desk waiting behind another overruns;
// the desks' start and first postings are outside the window. Reported per N: postings per second,
// p50, p95 and the longest of one posting in milliseconds (its wait for the lock included) and the
// failures, beside the raw engine's postings per second and the ratio to it, the raw engine's p50,
// p95, longest and failures (it gives up after the program's busy limit too), the p95 of the time
// each side held the file's write lock in a posting (hold_p95_ms, raw_hold_p95_ms) and the
// program's p95 over the raw engine's (p95_x_raw); then the raw engine once more with its
// connections taking turns, so that none fails (turn_p50_ms, turn_p95_ms, turn_max_ms,
// turn_failures, turn_postings_per_s), and the program's p95 over that floor (p95_x_turn): the raw
// engine's own p95 counts only the postings that went in, and under a steady load those are mostly
// the ones that found the lock free while others waited out the limit; the writers' own CPU per posting
// (client_cpu_ms) and per desk's start, login and first postings (client_start_cpu_ms), and kept_exact (1
// when every kept figure equals its recomputation from the rows, checked after each run).
//
//   bench_office [--parts N] [--seconds S] [--file] [--partner-per-desk] [benchmark options]
// The server book is a new database of the server ZQ_PG_INFO names, with N parts (10,000 by
// default); --file runs the same on a file book instead. Start the server durable (scripts/pg-test
// start DIR durable): with fsync off commits are free and the figures do not count. All desks deal
// with one provider and one customer unless --partner-per-desk gives each desk its own.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <random>
#include <thread>

#include <sys/resource.h>

#include <libpq-fe.h>
#include <sqlite3.h>

#include "LargeBook.h"
#include "ServerBook.h"
#include "accountbook/zqAccountBook.h"
#include "documents/AdvWareRow.h"
#include "documents/DocumentLines.h"
#include "documents/TradeVoucher.h"
#include "documents/WareSet.h"
#include "framework/comm/DbError.h"
#include "framework/comm/MasterDataIntf.h"
#include "masterdata/MasterDataInstall.h"
#include "money/VoucherManagerInstall.h"
#include "support/KeptFigures.h"
#include "support/SchemaDb.h"

using namespace zq;
using zq::test::SchemaDb;

namespace {

int g_parts = 10000;
int g_seconds = 5;
bool g_file = false;
// Every desk deals with the one provider and the one customer (the worst case: each posting
// waits for the partner's balance row), or each desk with its own, as desks serving their own
// customers do.
bool g_partnerPerDesk = false;
constexpr int MaxDesks = 16;
constexpr int kLines = 10;

struct Office
{
    QTemporaryDir dir;
    std::unique_ptr<SchemaDb> db;
    QString info;      // the raw connection's text (server) or the file
    QStringList login; // the writers' arguments: server, database and user (password apart)
    QString password;
    QList<Guid> providers, customers; // desk d deals with entry d, or all with entry 0
    Guid provider(int desk) const { return providers[g_partnerPerDesk ? desk : 0]; }
    Guid customer(int desk) const { return customers[g_partnerPerDesk ? desk : 0]; }
    QStringList parts;
    bool durable = true;
    Ref<ISqlAccountBookElement> book; // the program's session, for the check
};

Office *g_office = nullptr;

QString lit(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

// The book with its parts, a provider and a customer; the program's own session for the check.
bool openOffice(Office &o)
{
    const QString pg = bench::PgConnInfo();
    if (!g_file && pg.isEmpty())
        return false;
    o.db = g_file ? SchemaDb::createSqlite(o.dir.path() + QStringLiteral("/office.zdb"))
                  : SchemaDb::createPostgres(pg);
    o.db->createBook();
    const QString module = GUID_ModuleWare.toString();
    o.db->exec(QStringLiteral("BEGIN"));
    QStringList values;
    for (int i = 0; i < g_parts; ++i) {
        const QString id = Guid::create().toString();
        o.parts << id;
        values << QStringLiteral("(%1,%2,%3,%4,8,15)")
                      .arg(lit(id), lit(module), lit(QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0'))),
                           lit(QStringLiteral("配件%1").arg(i)));
        if (values.size() == 500 || i + 1 == g_parts) {
            o.db->exec(QStringLiteral(
                           "insert into EWare (IID,PathIID,SerialCode,WareName,InPrice,OutPrice) values ") +
                       values.join(QLatin1Char(',')));
            values.clear();
        }
    }
    for (int d = 0; d < MaxDesks; ++d) {
        o.providers << Guid::create();
        o.customers << Guid::create();
        o.db->exec(
            QStringLiteral("insert into EProvider (IID,PathIID,ProviderName) values (%1,%2,'供货商%5');"
                           "insert into ECustomer (IID,PathIID,CustomerName) values (%3,%4,'客户%5');")
                .arg(lit(o.providers[d].toString()), lit(GUID_ModuleProvider.toString()),
                     lit(o.customers[d].toString()), lit(GUID_ModuleCustomer.toString()))
                .arg(d));
    }
    o.db->exec(QStringLiteral("COMMIT"));
    if (g_file) {
        o.info = o.dir.path() + QStringLiteral("/office.zdb");
        auto b = make<TFilezqAccountBookElement>(o.info);
        b->SetID(GUID_AccountBookElement);
        o.book = Ref<ISqlAccountBookElement>(static_cast<IZqAccountBookElement *>(b.get()));
    } else {
        o.db->exec(QStringLiteral("ANALYZE"));
        o.durable = o.db->value(QStringLiteral("show fsync")) == QLatin1String("on") &&
                    o.db->value(QStringLiteral("show synchronous_commit")) != QLatin1String("off");
        auto b = make<TServerzqAccountBookElement>();
        bench::PointAtServer(*b, pg, *o.db);
        b->SetID(GUID_AccountBookElement);
        o.info = bench::ConnInfoFor(pg, b->Database);
        o.login = {b->Server, b->Database, b->UserID};
        o.password = b->Password;
        o.book = Ref<ISqlAccountBookElement>(static_cast<IZqAccountBookElement *>(b.get()));
    }
    return true;
}

QString linesOf(const Guid &kind, const QStringList &parts, std::mt19937 &random)
{
    Ref<TWareSet> set = make<TWareRowset>(WareRowClassOfKind(kind)).get();
    std::uniform_int_distribution<int> cents(500, 9999);
    for (const QString &part : parts) {
        Ref<TWareRow> line = set->NewLine();
        line->WareIID = Guid::fromStringOrNull(part);
        line->Number = Currency(2);
        line->PerPrice = Currency::fromRaw(cents(random) * 100);
        set->GetItems()->Add(identity(static_cast<IWareRow *>(line.get())));
    }
    return set->SaveToXmlText();
}

QStringList pickParts(const Office &o, std::mt19937 &random)
{
    std::uniform_int_distribution<int> any(0, int(o.parts.size()) - 1);
    QStringList out;
    while (out.size() < kLines) {
        const QString p = o.parts[any(random)];
        if (!out.contains(p))
            out << p;
    }
    return out;
}

// The documents desk d of an office of N desks posts in turn, each of kLines parts: a desk serves
// many customers, so that a part's rows grow as the book's do, not by one document posted again
// and again. The raw engine's connection d writes the same parts.
constexpr int kDocuments = 32;
std::vector<QStringList> deskParts(const Office &o, int desks, int desk)
{
    std::mt19937 random(unsigned(desks * 100 + desk));
    std::vector<QStringList> sets;
    for (int k = 0; k < kDocuments; ++k)
        sets.push_back(pickParts(o, random));
    return sets;
}

struct RunResult
{
    qint64 postings = 0, failures = 0;
    double clientCpuSeconds = 0; // the writer processes' own CPU, start, login and first postings included
    double postingCpuMs = 0;     // the part of it their postings took
    double seconds = 0;          // from the first desk's first posting to the last desk's last one
    std::vector<double> latencies;
    std::vector<double> holds; // of the file's write lock, as the writers measured them
};

// The CPU of the children waited for so far, user and system.
double childrenCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

RunResult runDesks(Office &o, int desks)
{
    std::mt19937 random(desks);
    QStringList args;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (g_file) {
        args << QStringLiteral("sqlite") << o.info;
    } else {
        args << QStringLiteral("pg") << o.login;
        env.insert(QStringLiteral("ZQ_WRITER_PASSWORD"), o.password);
    }
    env.insert(QStringLiteral("ZQ_WRITER_KIND"), QStringLiteral("mix"));
    env.insert(QStringLiteral("ZQ_WRITER_SECONDS"), QString::number(g_seconds));
    env.insert(QStringLiteral("ZQ_WRITER_DAYS_BACK"), QStringLiteral("35"));
    // The desks start and log in first; then all post at once, none of them still starting.
    const QString go = o.dir.path() + QStringLiteral("/go%1").arg(desks);
    env.insert(QStringLiteral("ZQ_WRITER_GO"), go);
    const QString writer =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../tests/zq_document_writer");
    const double cpuBefore = childrenCpuSeconds();
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int d = 0; d < desks; ++d) {
        const QString file = o.dir.path() + QStringLiteral("/desk%1-%2.xml").arg(desks).arg(d);
        QStringList inLines, outLines;
        for (const QStringList &parts : deskParts(o, desks, d)) {
            inLines << linesOf(InStoreRoomKind().LineKind, parts, random);
            outLines << linesOf(OutStoreRoomKind().LineKind, parts, random);
        }
        QFile in(file), out(file + QStringLiteral(".out"));
        if (!in.open(QIODevice::WriteOnly) || !out.open(QIODevice::WriteOnly))
            return {};
        in.write(inLines.join(QLatin1Char('\f')).toUtf8());
        out.write(outLines.join(QLatin1Char('\f')).toUtf8());
        in.close();
        out.close();
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment deskEnv = env;
        deskEnv.insert(QStringLiteral("ZQ_WRITER_CUSTOMER"), o.customer(d).toString());
        p->setProcessEnvironment(deskEnv);
        p->start(writer, QStringList(args) << QStringLiteral("0") << GUID_DefaultStoreRoom.toString()
                                           << o.provider(d).toString() << file);
        procs.push_back(std::move(p));
    }
    RunResult r;
    const QDir dir(o.dir.path());
    const QString readyName = QFileInfo(go).fileName() + QStringLiteral(".ready.*");
    for (int waited = 0; dir.entryList({readyName}, QDir::Files).size() < desks && waited < 120000;
         waited += 5) {
        bool anyEnded = false;
        for (auto &p : procs)
            anyEnded = anyEnded || p->state() == QProcess::NotRunning;
        if (anyEnded)
            break;
        QThread::msleep(5);
    }
    QFile started(go);
    if (!started.open(QIODevice::WriteOnly))
        return {};
    started.close();
    qint64 from = std::numeric_limits<qint64>::max(), to = 0;
    for (auto &p : procs) {
        p->waitForFinished(g_seconds * 1000 + 600000);
        const QStringList out = QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'));
        const QStringList head = out.value(0).split(QLatin1Char(' '));
        if (p->exitCode() != 0 || head.size() < 10) {
            std::fprintf(stderr, "writer: %s\n", p->readAllStandardError().constData());
            ++r.failures;
            continue;
        }
        if (const QByteArray said = p->readAllStandardError(); !said.isEmpty())
            std::fprintf(stderr, "writer %d: %s", int(&p - procs.data()), said.constData());
        r.postings += head[1].toLongLong();
        r.failures += head[3].toLongLong();
        r.postingCpuMs += head.value(5).toDouble();
        from = std::min(from, head[7].toLongLong());
        to = std::max(to, head[9].toLongLong());
        for (const QString &ms : out.value(1).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            r.latencies.push_back(ms.toDouble());
        for (const QString &ms : out.value(2).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            r.holds.push_back(ms.toDouble());
    }
    r.clientCpuSeconds = childrenCpuSeconds() - cpuBefore;
    r.seconds = to > from ? double(to - from) / 1e9 : 0;
    return r;
}

struct RawResult
{
    qint64 postings = 0, failures = 0;
    double seconds = 0; // from the first connection's first posting to the last one's last
    // Milliseconds of each posting that went in, its wait for the lock included, and the part of it
    // the write lock was held (the file engine: from BEGIN IMMEDIATE's end to COMMIT's).
    std::vector<double> latencies, holds;
};

// Desks in turn: whoever asked first writes next, handed over at once. The engine's own wait
// keeps no queue, so under a steady load some of its connections win again and again while others
// wait out the limit and fail; taking turns is the least wait a book can give when no posting may
// fail, the floor for the program's p95.
class TurnQueue
{
public:
    void take()
    {
        std::unique_lock<std::mutex> lock(m_);
        const quint64 mine = next_++;
        turn_.wait(lock, [&] { return serving_ == mine; });
    }
    void pass()
    {
        const std::lock_guard<std::mutex> lock(m_);
        ++serving_;
        turn_.notify_all();
    }

private:
    std::mutex m_;
    std::condition_variable turn_;
    quint64 next_ = 0, serving_ = 0;
};

// The raw engine: one connection per desk writing the same rows for the same time; with inTurn
// the desks take turns (TurnQueue) instead of racing for the lock.
RawResult runRaw(Office &o, int desks, bool inTurn = false)
{
    TurnQueue turns;
    const QString day = QStringLiteral("current_date");
    if (!g_file)
        o.db->exec(QStringLiteral("CREATE SEQUENCE IF NOT EXISTS RawNumbers"));
    std::atomic<qint64> done{0}, failed{0};
    std::mutex timesLock;
    std::vector<double> latencies, holds;
    std::vector<std::chrono::steady_clock::time_point> starts(static_cast<size_t>(desks)),
        ends(static_cast<size_t>(desks));
    std::vector<std::thread> threads;
    for (int d = 0; d < desks; ++d) {
        threads.emplace_back([&, d] {
            std::mt19937 random(unsigned(1000 + d));
            const std::vector<QStringList> documents = deskParts(o, desks, d);
            PGconn *pgc = nullptr;
            sqlite3 *lite = nullptr;
            std::vector<double> ownLatencies, ownHolds;
            if (g_file) {
                sqlite3_open(o.info.toUtf8().constData(), &lite);
                // The program's limit, so that both sides give up after the same wait.
                sqlite3_busy_timeout(lite, DbBusyLimitMs());
            } else {
                pgc = PQconnectdb(o.info.toUtf8().constData());
            }
            starts[size_t(d)] = std::chrono::steady_clock::now();
            const auto end = starts[size_t(d)] + std::chrono::seconds(g_seconds);
            for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
                const bool issue = i % 2 == 1;
                const QStringList &parts = documents[size_t(i / 2) % documents.size()];
                const QString date = g_file ? (i % 4 >= 2 ? QStringLiteral("datetime('now','-35 days')")
                                                          : QStringLiteral("datetime('now')"))
                                            : (i % 4 >= 2 ? day + QStringLiteral(" - 35") : day);
                const QString id = Guid::create().toString(), money = Guid::create().toString();
                const QString href = (issue ? GUID_OutStoreRoomManager : GUID_InStoreRoomManager).toString() +
                                     QStringLiteral(".items[") + id + QLatin1Char(']');
                const QString number = g_file ? QStringLiteral("'%1%2-%3-%4'")
                                                    .arg(inTurn ? QLatin1Char('T') : QLatin1Char('R'))
                                                    .arg(desks)
                                                    .arg(d)
                                                    .arg(i)
                                              : QStringLiteral("'R' || nextval('RawNumbers')");
                QStringList sql;
                // The file engine's BEGIN IMMEDIATE runs apart, so that the time the lock is held shows.
                if (!g_file)
                    sql << QStringLiteral("BEGIN");
                sql << QStringLiteral(
                           "insert into %1 (IID,SN,VrDate,Status,%2,StoreRoomIID,WareAmount,"
                           "WareAmountbeforeDiscount,WareNumber,Freight,%3) values (%4,%5,%6,0,%7,%8,"
                           "100,100,20,0,1)")
                           .arg(issue ? QStringLiteral("VOutStoreRoom") : QStringLiteral("VInStoreRoom"),
                                issue ? QStringLiteral("Customer_IID") : QStringLiteral("Provider_IID"),
                                issue ? QStringLiteral("FirstReceived") : QStringLiteral("FirstPayed"),
                                lit(id), number, date,
                                lit((issue ? o.customer(d) : o.provider(d)).toString()),
                                lit(GUID_DefaultStoreRoom.toString()));
                QStringList rows;
                for (const QString &p : parts)
                    rows << QStringLiteral("(%1,%2,%3,2,%4,%5,%6,%7)")
                                .arg(lit(Guid::create().toString()), lit(href), lit(p),
                                     QString::number(5 + random() % 90),
                                     lit(GUID_DefaultStoreRoom.toString()),
                                     lit((issue ? o.customer(d) : o.provider(d)).toString()), date);
                sql << QStringLiteral(
                           "insert into %1 (IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID,%2,VrDate) "
                           "values ")
                               .arg(issue ? QStringLiteral("RWareOut") : QStringLiteral("RWareIn"),
                                    issue ? QStringLiteral("CustomerIID") : QStringLiteral("ProviderIID")) +
                           rows.join(QLatin1Char(','));
                sql << QStringLiteral("insert into %1 (IID,SN,VrDate,Status,%2,Amount,ComeFrom) values "
                                      "(%3,%4,%5,0,%6,1,%7)")
                           .arg(issue ? QStringLiteral("VReceiveMoney") : QStringLiteral("VPayMoney"),
                                issue ? QStringLiteral("Customer_IID") : QStringLiteral("Provider_IID"),
                                lit(money), number, date,
                                lit((issue ? o.customer(d) : o.provider(d)).toString()), lit(href));
                sql << QStringLiteral("insert into LNewlog (VIID,UserName,UserIID) values (%1,'raw',%1)")
                           .arg(lit(id));
                sql << QStringLiteral("COMMIT");
                const QByteArray text = sql.join(QStringLiteral(";\n")).toUtf8();
                bool ok = false;
                const auto started = std::chrono::steady_clock::now();
                auto locked = started;
                if (inTurn)
                    turns.take();
                if (g_file) {
                    ok = sqlite3_exec(lite, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
                    locked = std::chrono::steady_clock::now();
                    ok = ok && sqlite3_exec(lite, text.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
                    if (!ok)
                        sqlite3_exec(lite, "ROLLBACK", nullptr, nullptr, nullptr);
                } else {
                    PGresult *r = PQexec(pgc, text.constData());
                    ok = PQresultStatus(r) == PGRES_COMMAND_OK;
                    PQclear(r);
                    if (!ok)
                        PQclear(PQexec(pgc, "ROLLBACK"));
                }
                const auto ended = std::chrono::steady_clock::now();
                if (inTurn)
                    turns.pass();
                if (ok) {
                    ++done;
                    ownLatencies.push_back(
                        std::chrono::duration<double, std::milli>(ended - started).count());
                    ownHolds.push_back(std::chrono::duration<double, std::milli>(ended - locked).count());
                } else {
                    ++failed;
                }
            }
            ends[size_t(d)] = std::chrono::steady_clock::now();
            {
                const std::lock_guard<std::mutex> keep(timesLock);
                latencies.insert(latencies.end(), ownLatencies.begin(), ownLatencies.end());
                holds.insert(holds.end(), ownHolds.begin(), ownHolds.end());
            }
            if (lite)
                sqlite3_close(lite);
            if (pgc)
                PQfinish(pgc);
        });
    }
    for (auto &t : threads)
        t.join();
    RawResult r;
    r.postings = done;
    r.failures = failed;
    r.latencies = std::move(latencies);
    r.holds = std::move(holds);
    if (desks > 0)
        r.seconds = std::chrono::duration<double>(*std::max_element(ends.begin(), ends.end()) -
                                                  *std::min_element(starts.begin(), starts.end()))
                        .count();
    return r;
}

double percentile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

void BM_Office(benchmark::State &state)
{
    if (!g_office) {
        state.SkipWithError(g_file ? "the file book could not be made"
                                   : "no PostgreSQL server (set ZQ_PG_INFO)");
        return;
    }
    const int desks = int(state.range(0));
    for (auto _ : state) {
        RunResult r = runDesks(*g_office, desks);
        state.SetIterationTime(std::max(r.seconds, 1e-3));
        const RawResult raw = runRaw(*g_office, desks);
        const RawResult inTurn = runRaw(*g_office, desks, true);
        const QStringList wrong = test::KeptFiguresMismatches(g_office->book->GetSqlDataConn().get());
        for (const QString &w : wrong.mid(0, 5))
            std::fprintf(stderr, "kept figure off: %s\n", w.toUtf8().constData());
        const double rate = r.seconds > 0 ? double(r.postings) / r.seconds : 0;
        const double rawRate = raw.seconds > 0 ? double(raw.postings) / raw.seconds : 0;
        state.counters["window_s"] = r.seconds;
        state.counters["postings_per_s"] = rate;
        state.counters["p50_ms"] = percentile(r.latencies, 0.5);
        const double p95 = percentile(r.latencies, 0.95), rawP95 = percentile(raw.latencies, 0.95);
        state.counters["p95_ms"] = p95;
        state.counters["max_ms"] = percentile(r.latencies, 1.0);
        state.counters["failures"] = double(r.failures);
        state.counters["raw_p50_ms"] = percentile(raw.latencies, 0.5);
        state.counters["raw_p95_ms"] = rawP95;
        state.counters["raw_max_ms"] = percentile(raw.latencies, 1.0);
        state.counters["raw_failures"] = double(raw.failures);
        const double inTurnP95 = percentile(inTurn.latencies, 0.95);
        state.counters["turn_p50_ms"] = percentile(inTurn.latencies, 0.5);
        state.counters["turn_p95_ms"] = inTurnP95;
        state.counters["turn_max_ms"] = percentile(inTurn.latencies, 1.0);
        state.counters["turn_failures"] = double(inTurn.failures);
        state.counters["turn_postings_per_s"] =
            inTurn.seconds > 0 ? double(inTurn.postings) / inTurn.seconds : 0;
        state.counters["p95_x_turn"] = inTurnP95 > 0 ? p95 / inTurnP95 : 0;
        state.counters["hold_p95_ms"] = percentile(r.holds, 0.95);
        state.counters["raw_hold_p95_ms"] = percentile(raw.holds, 0.95);
        state.counters["p95_x_raw"] = rawP95 > 0 ? p95 / rawP95 : 0;
        state.counters["client_cpu_ms"] = r.postings ? r.postingCpuMs / double(r.postings) : 0;
        state.counters["client_start_cpu_ms"] =
            desks ? (r.clientCpuSeconds * 1000 - r.postingCpuMs) / desks : 0;
        state.counters["raw_window_s"] = raw.seconds;
        state.counters["raw_postings_per_s"] = rawRate;
        state.counters["x_raw"] = rawRate > 0 ? rate / rawRate : 0;
        state.counters["kept_exact"] = wrong.isEmpty() ? 1 : 0;
        state.counters["durable"] = g_office->durable ? 1 : 0;
    }
}
BENCHMARK(BM_Office)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Iterations(1)->UseManualTime()->Unit(
    benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<char *> rest;
    for (int i = 0; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (a == "--parts" && i + 1 < argc)
            g_parts = std::max(20, QByteArray(argv[++i]).toInt());
        else if (a == "--seconds" && i + 1 < argc)
            g_seconds = std::max(1, QByteArray(argv[++i]).toInt());
        else if (a == "--file")
            g_file = true;
        else if (a == "--partner-per-desk")
            g_partnerPerDesk = true;
        else
            rest.push_back(argv[i]);
    }
    int restCount = int(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    InstallMasterData();
    InstallDocumentLines();
    InstallVoucherManagers();
    Office office;
    auto checker = make<zq::TToolUser>();
    if (openOffice(office)) {
        office.book->Login(Ref<IAccountElement>(checker.get()), nullptr);
        g_office = &office;
        if (!office.durable)
            std::fprintf(stderr, "the server runs without fsync: the figures do not count (start it with "
                                 "scripts/pg-test start DIR durable)\n");
    }
    benchmark::RunSpecifiedBenchmarks();
    if (g_office) {
        office.book->Logout();
        office.book->Close();
    }
    g_office = nullptr;
    benchmark::Shutdown();
    return 0;
}
