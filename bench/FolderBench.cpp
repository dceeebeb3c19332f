// The parts tree on the large book: listing one folder that holds every part (a copy of the book
// with all parts filed at the root), and the session look-ups of a part by number and bar code.
//
//   bench_folders [--scale X] [--book FILE] [benchmark options]
// Without --book the large file book is written first by bench_book's generator (beside this
// program), at the scale given (ZQ_BENCH_SCALE, 1 = the full size).

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "LargeBook.h"
#include <cstdio>
#include <random>

#include "accountbook/zqAccountBook.h"
#include "framework/comm/AccountBookHost.h"
#include "framework/comm/MasterDataServices.h"
#include "masterdata/MasterDataInstall.h"

using namespace zq;

namespace {

QString g_book;
Ref<IAdoAccountBookElement> g_open;
Guid g_biggest;
QStringList g_codes, g_barCodes;

bool openBook()
{
    auto b = make<TMdbzqAccountBookElement>(g_book);
    b->SetID(GUID_AccountBookElement);
    g_open = Ref<IAdoAccountBookElement>(static_cast<IZqAccountBookElement *>(b.get()));
    auto conn = g_open->GetSqlDataConn();
    if (!conn)
        return false;
    // The copy is ours: every part goes to the root folder.
    if (conn->ExecuteBatch(conn->JoinStatements(
            {QStringLiteral("update EWare set PathIID=%1").arg(conn->GuidToSQL(GUID_ModuleWare))})) != S_OK)
        return false;
    g_open->Login(Ref<IAccountElement>(make<bench::TBenchUser>()), nullptr);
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
    QCoreApplication app(argc, argv);
    bench::TLargeBook large;
    if (!bench::PrepareLargeBook(argc, argv, large))
        return 1;
    g_book = large.file;
    TAccountBookHost host;
    SetAccountBookHost(&host);
    InstallMasterData();
    QTemporaryDir &dir = large.dir;
    const QString copy = dir.filePath(QStringLiteral("parts at the root.zdb"));
    if (!QFile::copy(g_book, copy)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(g_book));
        return 1;
    }
    g_book = copy;
    if (!openBook()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(g_book));
        return 1;
    }
    benchmark::RegisterBenchmark("Folders/ListAllPartsInOneFolder", BM_ListBiggestFolder)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Folders/WareBySerialCode", BM_WareBySerialCode)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Folders/WareByBarCode", BM_WareByBarCode)->Unit(benchmark::kMicrosecond);
    int n = int(large.rest.size());
    benchmark::Initialize(&n, large.rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_open->Logout();
    g_open->Close();
    g_open = nullptr;
    SetAccountBookHost(nullptr);
    return 0;
}
