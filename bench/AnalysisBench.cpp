// The business analysis on the large book, SQLite and PostgreSQL side by side: the monthly figures
// with every cell read (the list of 月度经营历程), the best sellers and best payers of the busiest
// month (its month page), and the business overview page. Each program run is followed, in the same
// iteration, by the statements it sent replayed on the raw engine (SQLite C API, libpq) with every
// value of every row read, and the report gives both medians and their ratio.
//
//   bench_analysis [--scale X] [--book FILE] [benchmark options]
// Without --book the large file book is written first by bench_book's generator (beside this
// program), at the scale given (ZQ_BENCH_SCALE, 1 = the full size). The server book is a copy of
// the same rows in a new database of the server ZQ_PG_INFO names; without it that side is skipped.

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include "LargeBook.h"
#include "RawEngine.h"
#include "ServerBook.h"
#include <algorithm>
#include <cstdio>
#include <functional>

#include "accountbook/DbConnection.h"
#include "accountbook/zqAccountBook.h"
#include "framework/comm/AccountBookHost.h"
#include "framework/comm/ResourceLibrary.h"
#include "masterdata/MasterDataInstall.h"
#include "money/VoucherManagerInstall.h"
#include "reports/ProfitPage.h"
#include "reports/ReportsInstall.h"
#include "reports/YMMoney.h"

using namespace zq;

namespace {

struct Side
{
    Ref<ISqlAccountBookElement> book;
    std::unique_ptr<bench::RawEngine> raw;
};

Side g_file, g_server;
bool g_trace = false; // ZQ_BENCH_TRACE=1: each replayed statement with its time on the raw engine
std::unique_ptr<test::SchemaDb> g_serverDb; // owns the server database; dropped at the end

bool login(Ref<ISqlAccountBookElement> book, Side &into)
{
    into.book = book;
    if (!book->GetSqlDataConn())
        return false;
    book->Login(Ref<IAccountElement>(make<zq::TToolUser>()), nullptr);
    return true;
}

bool openFileBook(const QString &file)
{
    auto b = make<TFilezqAccountBookElement>(file);
    b->SetID(GUID_AccountBookElement);
    g_file.raw = std::make_unique<bench::RawSqlite>(file);
    return login(Ref<ISqlAccountBookElement>(static_cast<IZqAccountBookElement *>(b.get())), g_file);
}

bool openServerBook(const QString &file)
{
    const QString info = bench::PgConnInfo();
    if (info.isEmpty())
        return false;
    auto b = bench::ServerCopyOf<TServerzqAccountBookElement>(file, info, g_serverDb);
    if (!b)
        return false;
    b->SetID(GUID_AccountBookElement);
    g_server.raw = std::make_unique<bench::RawPostgres>(bench::ConnInfoFor(info, b->Database));
    return login(Ref<ISqlAccountBookElement>(static_cast<IZqAccountBookElement *>(b.get())), g_server);
}

// One iteration: the program's work, timed, with the statements it sent recorded; then the
// statements alone on the raw engine, timed. The benchmark's time is the program's.
void compare(benchmark::State &state, Side &side, const std::function<bool(ISqlAccountBookElement *)> &work)
{
    if (!side.book) {
        state.SkipWithError("no PostgreSQL server (set ZQ_PG_INFO)");
        return;
    }
    std::vector<double> program, raw;
    QStringList sent;
    for (auto _ : state) {
        sent.clear();
        SetStatementObserver([&sent](const QString &sql) { sent << sql; });
        QElapsedTimer t;
        t.start();
        const bool ok = work(side.book.get());
        const double p = double(t.nsecsElapsed()) / 1e9;
        SetStatementObserver({});
        if (!ok) {
            state.SkipWithError("the program's read failed");
            break;
        }
        std::string error;
        const double r = bench::Replay(*side.raw, sent, error, g_trace);
        if (r < 0) {
            state.SkipWithError(("raw engine: " + error).c_str());
            return;
        }
        raw.push_back(r);
        program.push_back(p);
        state.SetIterationTime(p);
    }
    const double pm = bench::Median(program), rm = bench::Median(raw);
    state.counters["program_ms"] = pm * 1e3;
    state.counters["raw_ms"] = rm * 1e3;
    state.counters["ratio"] = rm > 0 ? pm / rm : 0;
    state.counters["statements"] = double(sent.size());
}

// The monthly list as a user sees it: loaded, every cell of every month read.
bool monthlyFigures(ISqlAccountBookElement *book)
{
    auto list = make<TAllYMMoney>();
    list->SetAccountBook(book);
    if (list->SqlOp()->Synchronize(0, nullptr) != S_OK)
        return false;
    const QList<Ref<TAdvYMMoneyElement>> months = list->Months();
    for (const auto &m : months)
        for (int c = 0; c < m->GetColCount(); ++c)
            benchmark::DoNotOptimize(m->GetColValue(c));
    return !months.isEmpty();
}

// The busiest month of the book (the most sales), found once per side.
Ref<TAdvYMMoneyElement> busiestMonth(ISqlAccountBookElement *book)
{
    auto list = make<TAllYMMoney>();
    list->SetAccountBook(book);
    if (list->SqlOp()->Synchronize(0, nullptr) != S_OK)
        return {};
    Ref<TAdvYMMoneyElement> best;
    for (const auto &m : list->Months())
        if (!best || m->OAmount > best->OAmount)
            best = m;
    return best;
}

bool monthBestSellers(TAdvYMMoneyElement *month)
{
    const QString sellers = month->BestSellersTable(), payers = month->BestPayersTable();
    return sellers != QLatin1String("Err") && payers != QLatin1String("Err");
}

QString g_overviewTemplate; // read once from the resource library of the build

bool overview(ISqlAccountBookElement *book)
{
    auto page = make<TProfitPageElement>();
    page->GetAccountBookSyntax()->SetAccountBook(book);
    QString html;
    page->TransformHtml(g_overviewTemplate, html);
    return !html.isEmpty();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    g_trace = qEnvironmentVariableIntValue("ZQ_BENCH_TRACE") != 0;
    bench::TLargeBook large;
    if (!bench::PrepareLargeBook(argc, argv, large))
        return 1;
    TAccountBookHost host;
    SetAccountBookHost(&host);
    InstallMasterData();
    InstallVoucherManagers();
    InstallReports();
    g_overviewTemplate = LoadHtmlResource(QStringLiteral("Profit.htm"));
    if (g_overviewTemplate.isEmpty()) {
        std::fprintf(stderr, "cannot read the overview page's template from the resource library\n");
        return 1;
    }
    if (!openFileBook(large.file)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(large.file));
        return 1;
    }
    try {
        if (!openServerBook(large.file)) {
            std::fprintf(stderr, "no server book: the PostgreSQL side is skipped\n");
            g_server = {};
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "no server book: %s\n", e.what());
        g_server = {};
    }
    // Targets: each <= 300 ms on the full-size book.
    for (const auto &[name, side] : {std::pair{"sqlite", &g_file}, std::pair{"pg", &g_server}}) {
        const std::string n = name;
        Side *s = side;
        benchmark::RegisterBenchmark(("Analysis/MonthlyFigures/" + n).c_str(),
                                     [s](benchmark::State &st) { compare(st, *s, monthlyFigures); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(9);
        benchmark::RegisterBenchmark(
            ("Analysis/MonthBestSellers/" + n).c_str(),
            [s](benchmark::State &st) {
                Ref<TAdvYMMoneyElement> month =
                    s->book ? busiestMonth(s->book.get()) : Ref<TAdvYMMoneyElement>();
                if (s->book && !month) {
                    st.SkipWithError("no month in the book");
                    return;
                }
                compare(st, *s, [month](ISqlAccountBookElement *) { return monthBestSellers(month.get()); });
            })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(9);
        benchmark::RegisterBenchmark(("Analysis/Overview/" + n).c_str(),
                                     [s](benchmark::State &st) { compare(st, *s, overview); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(9);
    }
    int n = int(large.rest.size());
    benchmark::Initialize(&n, large.rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (Side *s : {&g_file, &g_server})
        if (s->book) {
            s->book->Logout();
            s->book->Close();
            s->book = nullptr;
        }
    g_serverDb.reset();
    InstallReports(false);
    SetAccountBookHost(nullptr);
    return 0;
}
