// A part's figures on the large book: stock, purchase prices and the suggested sale price, each
// computed afresh (the remembered values are dropped before every call).
//
//   bench_ware [--scale X] [--book FILE] [benchmark options]
// Without --book the large file book is written first by bench_book's generator (beside this
// program), at the scale given (ZQ_BENCH_SCALE, 1 = the full size).

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "LargeBook.h"
#include <cstdio>
#include <random>

#include "accountbook/zqAccountBook.h"
#include "framework/comm/AccountBookHost.h"
#include "masterdata/Customer.h"
#include "masterdata/Ware.h"

using namespace zq;

namespace {

// Shared by main, openBook and the benchmarks: the lists are filled once before the first
// benchmark runs and are only read after that.
QString g_book;
Ref<ISqlAccountBookElement> g_open;
std::vector<Ref<TWareElement>> g_parts;
std::vector<Guid> g_customers;
std::vector<Guid> g_rooms;

// Opens the book and fills the three lists. Any empty list gives false, because the benchmarks
// pick an entry by a remainder of the list's size, and a size of zero would divide by zero.
bool openBook()
{
    auto b = make<TFilezqAccountBookElement>(g_book);
    b->SetID(GUID_AccountBookElement);
    g_open = Ref<ISqlAccountBookElement>(static_cast<IZqAccountBookElement *>(b.get()));
    auto conn = g_open->GetSqlDataConn();
    if (!conn)
        return false;
    QStringList ids;
    // The fixed order makes the limit pick the same parts on every run over the same book, so the
    // figures of two runs can be compared.
    conn->QueryStrings(QStringLiteral("select IID from EWare order by IID limit 2000"), ids);
    for (const QString &id : ids) {
        Ref<TWareElement> w = make<TWareElement>();
        w->SetAccountBook(g_open.get());
        w->SetID(Guid::fromStringOrNull(id.trimmed()));
        // A part that fails to load is left out, so the list may hold fewer than 2000.
        if (w->SqlOp()->Load() == S_OK)
            g_parts.push_back(w);
    }
    QStringList customers;
    conn->QueryStrings(QStringLiteral("select IID from ECustomer order by IID limit 200"), customers);
    for (const QString &id : customers)
        g_customers.push_back(Guid::fromStringOrNull(id.trimmed()));
    QStringList rooms;
    conn->QueryStrings(QStringLiteral("select IID from EStoreRoom"), rooms);
    for (const QString &id : rooms)
        g_rooms.push_back(Guid::fromStringOrNull(id.trimmed()));
    return !g_parts.empty() && !g_customers.empty() && !g_rooms.empty();
}

// Calls f on a randomly picked part in each iteration. Picking the part and dropping its
// remembered values happen inside the timed loop, so their cost is in every figure.
template <class F> void runOnParts(benchmark::State &state, F f)
{
    // The fixed seed repeats the same picks on each call. A benchmark whose f also draws from rng
    // uses two numbers per iteration, so it visits a different run of parts than one that draws
    // none.
    std::mt19937 rng(11);
    for (auto _ : state) {
        TWareElement *w = g_parts[rng() % g_parts.size()].get();
        w->ClearCachedValues();
        benchmark::DoNotOptimize(f(w, rng));
    }
}

void BM_Stock(benchmark::State &s)
{
    runOnParts(s, [](TWareElement *w, std::mt19937 &) { return w->GetStock(); });
}
void BM_StoreRoomStock(benchmark::State &s)
{
    runOnParts(s, [](TWareElement *w, std::mt19937 &rng) {
        return w->GetStoreRoomStock(g_rooms[rng() % g_rooms.size()]);
    });
}
void BM_InPerPrice(benchmark::State &s)
{
    runOnParts(s, [](TWareElement *w, std::mt19937 &) { return w->GetInPerPrice().raw(); });
}
void BM_RecentInPrice(benchmark::State &s)
{
    runOnParts(s, [](TWareElement *w, std::mt19937 &) { return w->GetRecentInPrice().raw(); });
}
void BM_SuggestedOutPrice(benchmark::State &s)
{
    // The customer is drawn after the part from the same generator, so each iteration pairs a
    // random part with a random customer.
    runOnParts(s, [](TWareElement *w, std::mt19937 &rng) {
        return w->GetSuggestedOutPrice(g_customers[rng() % g_customers.size()]).raw();
    });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::TLargeBook large;
    if (!bench::PrepareLargeBook(argc, argv, large))
        return 1;
    g_book = large.file;
    TAccountBookHost host;
    // Set before the book is opened and taken back only after it is closed.
    SetAccountBookHost(&host);
    if (!openBook()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(g_book));
        return 1;
    }
    benchmark::RegisterBenchmark("Ware/Stock", BM_Stock)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Ware/StoreRoomStock", BM_StoreRoomStock)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Ware/InPerPrice", BM_InPerPrice)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Ware/RecentInPrice", BM_RecentInPrice)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Ware/SuggestedOutPrice", BM_SuggestedOutPrice)
        ->Unit(benchmark::kMicrosecond);
    // Initialize takes the count by pointer and lowers it as it removes the options it knows, so
    // it needs a variable of its own.
    int n = int(large.rest.size());
    benchmark::Initialize(&n, large.rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The parts were given the book, so they are released while it is still open; the book is
    // closed next and the host goes last.
    g_parts.clear();
    g_open->Close();
    g_open = nullptr;
    SetAccountBookHost(nullptr);
    return 0;
}
