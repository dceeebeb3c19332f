// The parts tree on the large book: listing one folder that holds every part (a copy of the book
// with all parts filed at the root), its first screen in the list view on the large and on a small
// book (it must not grow with the book), and the session look-ups of a part by number and bar code.
//
//   bench_folders [--scale X] [--book FILE] [--small-book FILE] [benchmark options]
// Without --book the large file book is written first by bench_book's generator (beside this
// program), at the scale given (ZQ_BENCH_SCALE, 1 = the full size), and a small one of a tenth.

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "FirstScreen.h"
#include "LargeBook.h"
#include "PartsFolder.h"
#include <cstdio>
#include <random>

#include "accountbook/zqAccountBook.h"
#include "framework/comm/AccountBookHost.h"
#include "widgets/cellview/CellView.h"
#include "framework/comm/MasterDataServices.h"
#include "masterdata/MasterDataInstall.h"

using namespace zq;

namespace {

QString g_book, g_copyDir;
Ref<ISqlAccountBookElement> g_open, g_small;
Guid g_biggest;
QStringList g_codes, g_barCodes;

bool openBook()
{
    g_open = bench::OpenWithPartsAtRoot(g_book, g_copyDir + QStringLiteral("/parts at the root.zdb"));
    if (!g_open)
        return false;
    auto conn = g_open->GetSqlDataConn();
    g_biggest = GUID_ModuleWare;
    conn->QueryStrings(
        QStringLiteral("select SerialCode from EWare where SerialCode<>'' order by IID limit 5000"), g_codes);
    conn->QueryStrings(QStringLiteral("select BarCode from EWare where BarCode<>'' order by IID limit 5000"),
                       g_barCodes);
    return !g_biggest.isNull() && !g_codes.isEmpty();
}

// A fresh folder object each time, so its rows are read again.
void BM_ListBiggestFolder(benchmark::State &state)
{
    const Guid module = GUID_ModuleWare;
    int64_t rows = 0;
    for (auto _ : state) {
        Ref<IInterface> folder =
            g_biggest == module ? MasterDataServices().NewTopElement(g_open.get(), module)
                                : MasterDataServices().LoadFolder(g_open.get(), module, g_biggest, nullptr);
        query<IAccountBookSyntax>(folder)->SetAccountBook(g_open.get());
        EnsureElementLoaded(folder.get(), nullptr);
        rows = query<ICellSet>(folder)->GetRows()->GetCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

// From asking for the folder of every part to its first screen drawn in the list view.
void BM_FirstScreen(benchmark::State &state, const Ref<ISqlAccountBookElement> &book)
{
    int64_t rows = 0;
    for (auto _ : state) {
        Ref<IInterface> folder = bench::LoadPartsFolder(book.get());
        rows = bench::DrawFirstScreen(state, folder.get());
        state.PauseTiming();
        folder = nullptr;
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
}

void lookUp(benchmark::State &state, const QStringList &codes, bool barCode)
{
    Ref<IZqAccountBookElement> zq = query<IZqAccountBookElement>(g_open);
    std::mt19937 rng(7);
    for (auto _ : state) {
        const QString &code = codes[int(rng() % codes.size())];
        benchmark::DoNotOptimize(barCode ? zq->GetWareByBarCode(code) : zq->GetWareBySerialCode(code));
    }
}

void BM_WareBySerialCode(benchmark::State &s)
{
    lookUp(s, g_codes, false);
}
void BM_WareByBarCode(benchmark::State &s)
{
    if (g_barCodes.isEmpty()) {
        s.SkipWithError("the book has no bar codes");
        return;
    }
    lookUp(s, g_barCodes, true);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::TLargeBook large;
    if (!bench::PrepareLargeBook(argc, argv, large, true))
        return 1;
    g_book = large.file;
    TAccountBookHost host;
    SetAccountBookHost(&host);
    InstallMasterData();
    QTemporaryDir &dir = large.dir;
    g_copyDir = dir.path();
    g_small = bench::OpenWithPartsAtRoot(large.smallFile,
                                         dir.filePath(QStringLiteral("small parts at the root.zdb")));
    if (!g_small || !openBook()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(g_book));
        return 1;
    }
    benchmark::RegisterBenchmark("Folders/ListAllPartsInOneFolder", BM_ListBiggestFolder)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Folders/FirstScreen/large", [](benchmark::State &st) {
        BM_FirstScreen(st, g_open);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Folders/FirstScreen/small", [](benchmark::State &st) {
        BM_FirstScreen(st, g_small);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Folders/WareBySerialCode", BM_WareBySerialCode)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Folders/WareByBarCode", BM_WareByBarCode)->Unit(benchmark::kMicrosecond);
    int n = int(large.rest.size());
    benchmark::Initialize(&n, large.rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (Ref<ISqlAccountBookElement> *b : {&g_open, &g_small}) {
        (*b)->Logout();
        (*b)->Close();
        *b = nullptr;
    }
    SetAccountBookHost(nullptr);
    return 0;
}
