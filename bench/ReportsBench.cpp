// The stock reports on the large file book: the stock of every part with every cell of every row
// read (as a sort, total or export does), one store room's stock with its evaluation, and the
// statement of the customer with the most dealings.
//
// The first screen of the stock of all parts in the list view is timed on the large and on a
// small book (it must not grow with the book).
//
//   bench_reports [--scale X] [--book FILE] [--small-book FILE] [benchmark options]
// Without --book the large file book is written first by bench_book's generator (beside this
// program), at the scale given (ZQ_BENCH_SCALE, 1 = the full size), and a small one of a tenth.

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "FirstScreen.h"
#include "LargeBook.h"
#include <cstdio>

#include "accountbook/zqAccountBook.h"
#include "framework/comm/AccountBookHost.h"
#include "widgets/cellview/CellView.h"
#include "masterdata/MasterDataInstall.h"
#include "masterdata/StoreRoom.h"
#include "reports/C_A.h"
#include "reports/ReportsInstall.h"
#include "reports/StoreWare.h"

using namespace zq;

namespace {

QString g_book;
Ref<ISqlAccountBookElement> g_open, g_small;
Guid g_room;
Guid g_customer;

Ref<ISqlAccountBookElement> openFile(const QString &file)
{
    auto b = make<TFilezqAccountBookElement>(file);
    b->SetID(GUID_AccountBookElement);
    Ref<ISqlAccountBookElement> open(static_cast<IZqAccountBookElement *>(b.get()));
    if (!open->GetSqlDataConn())
        return {};
    open->Login(Ref<IAccountElement>(make<zq::TToolUser>().get()), nullptr);
    return open;
}

bool openBook()
{
    g_open = openFile(g_book);
    if (!g_open)
        return false;
    auto conn = g_open->GetSqlDataConn();
    QVariant v;
    conn->QueryValueOrNull(
        QStringLiteral("select StoreRoomIID from QWareStoreByStoreRoom group by StoreRoomIID order by "
                       "count(*) desc limit 1"),
        v);
    g_room = Guid::fromStringOrNull(v.toString().trimmed());
    conn->QueryValueOrNull(
        QStringLiteral("select Customer_IID from \"Fn_C/ACustomer\" group by Customer_IID order by "
                       "count(*) desc limit 1"),
        v);
    g_customer = Guid::fromStringOrNull(v.toString().trimmed());
    return !g_room.isNull() && !g_customer.isNull();
}

// Loads the list and reads every cell of every row.
template <class L> void readAll(benchmark::State &state, const std::function<Ref<L>()> &make)
{
    qlonglong rows = 0;
    for (auto _ : state) {
        Ref<L> list = make();
        list->SetAccountBook(g_open.get());
        list->SqlOp()->Synchronize(0, nullptr);
        Ref<IInterfaceList> items = list->SqlOp()->GetItems();
        rows = items->GetCount();
        for (int i = 0; i < items->GetCount(); ++i) {
            auto row = query<IListItemEx>(items->Get(i));
            const int n = row->GetColCount();
            for (int c = 0; c < n; ++c)
                benchmark::DoNotOptimize(row->GetColValue(c));
        }
    }
    state.counters["rows"] = double(rows);
}

// From asking for the list to its first screen drawn in the list view.
void BM_AllStockFirstScreen(benchmark::State &state, const Ref<ISqlAccountBookElement> &book)
{
    int64_t rows = 0;
    for (auto _ : state) {
        Ref<TAllStoreWare> list = make<TAllStoreWare>();
        list->SetAccountBook(book.get());
        rows = bench::DrawFirstScreen(state, static_cast<IViewElement *>(list.get()));
        state.PauseTiming();
        list = nullptr;
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
}

void BM_AllStock(benchmark::State &s)
{
    readAll<TAllStoreWare>(s, [] { return make<TAllStoreWare>(); });
}

void BM_RoomStock(benchmark::State &s)
{
    Ref<IStoreRoomElement> room = query<IZqAccountBookElement>(g_open)->GetStoreRoom(g_room);
    readAll<TStoreRoomStoreWare>(s, [room] { return make<TStoreRoomStoreWare>(room.get()); });
}

void BM_CustomerStatement(benchmark::State &s)
{
    Ref<ICustomerElement> customer = query<IZqAccountBookElement>(g_open)->GetCustomer(g_customer);
    readAll<TC_ACustomerCollection>(s, [customer] { return make<TC_ACustomerCollection>(customer.get()); });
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
    InstallReports();
    g_small = openFile(large.smallFile);
    if (!g_small || !openBook()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(g_book));
        return 1;
    }
    // Targets: all parts <= 1 s, one room <= 1 s, a statement of 10,000 dealings <= 200 ms.
    benchmark::RegisterBenchmark("Reports/AllPartsStock", BM_AllStock)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    benchmark::RegisterBenchmark("Reports/AllPartsStockFirstScreen/large",
                                 [](benchmark::State &st) { BM_AllStockFirstScreen(st, g_open); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("Reports/AllPartsStockFirstScreen/small",
                                 [](benchmark::State &st) { BM_AllStockFirstScreen(st, g_small); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("Reports/RoomStockEvaluation", BM_RoomStock)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    benchmark::RegisterBenchmark("Reports/CustomerStatement", BM_CustomerStatement)
        ->Unit(benchmark::kMillisecond);
    int n = int(large.rest.size());
    benchmark::Initialize(&n, large.rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (Ref<ISqlAccountBookElement> *b : {&g_open, &g_small}) {
        (*b)->Logout();
        (*b)->Close();
        *b = nullptr;
    }
    InstallReports(false);
    SetAccountBookHost(nullptr);
    return 0;
}
