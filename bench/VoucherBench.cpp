// Receipts and issues on the large book, SQLite and PostgreSQL side by side: posting a draft of
// 100 lines (document row, stock rows, generated money document and log rows in one batch), and
// reading this month's receipts and issues as their period lists do.
//
//   bench_vouchers [--scale X] [--book FILE] [benchmark options]
// Without --book the large file book is written first by bench_book's generator (beside this
// program), at the scale given (ZQ_BENCH_SCALE, 1 = the full size). The server book is a copy of
// the same rows in a new database of the server ZQ_PG_INFO names; without it that side is skipped.
// The business date is the last month of the generated two years, so "this month" has rows.

#include "support/SchemaDb.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "LargeBook.h"
#include "ServerBook.h"
#include <sqlite3.h>
#include <cstdio>
#include <random>

#include "accountbook/zqAccountBook.h"
#include "documents/AdvWareRow.h"
#include "documents/DocumentLines.h"
#include "documents/TradeLists.h"
#include "documents/WareSet.h"
#include "framework/comm/AccountBookHost.h"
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

struct OpenBook
{
    Ref<IAdoAccountBookElement> book;
    std::vector<Guid> parts, customers, providers, rooms;
};

OpenBook g_file, g_server;
std::unique_ptr<SchemaDb> g_serverDb; // owns the server database; dropped at the end

template <class B> void login(Ref<B> b, OpenBook &into)
{
    b->SetID(GUID_AccountBookElement);
    into.book = Ref<IAdoAccountBookElement>(static_cast<IZqAccountBookElement *>(b.get()));
    into.book->Login(Ref<IAccountElement>(make<bench::TBenchUser>()), nullptr);
    b->SetBusinessDate(*TDateTime::encode(2024, 12, 20, 0, 0, 0));
    Ref<ISqlDataConn> conn = into.book->GetSqlDataConn();
    auto ids = [&](const char *sql, std::vector<Guid> &out) {
        QStringList texts;
        conn->QueryStrings(QString::fromLatin1(sql), texts);
        for (const QString &t : texts)
            out.push_back(Guid::fromStringOrNull(t));
    };
    ids("select IID from EWare order by IID limit 20000", into.parts);
    ids("select IID from ECustomer order by IID limit 500", into.customers);
    ids("select IID from EProvider order by IID limit 500", into.providers);
    ids("select IID from EStoreRoom order by IID", into.rooms);
}

bool openServerBook(const QString &file)
{
    const QString info = bench::PgConnInfo();
    if (info.isEmpty())
        return false;
    g_serverDb = SchemaDb::createPostgres(info);
    g_serverDb->createBook();
    if (!bench::CopyToServer(file, *g_serverDb))
        return false;
    auto b = make<DatedBook<TMsSqlzqAccountBookElement>>();
    bench::PointAtServer(*b, info, *g_serverDb);
    login(b, g_server);
    return g_server.book->GetSqlDataConn() != nullptr;
}

OpenBook *bookOf(benchmark::State &state, bool server)
{
    OpenBook *b = server ? &g_server : &g_file;
    if (!b->book) {
        state.SkipWithError("no PostgreSQL server (set ZQ_PG_INFO)");
        return nullptr;
    }
    return b;
}

// A saved draft of 100 lines of random parts.
template <class T> Ref<T> newDraft(OpenBook &b, std::mt19937 &rng, int &serial)
{
    auto d = make<T>();
    d->SetAccountBook(b.book.get());
    d->ClearFields();
    d->SN = QStringLiteral("BENCH%1").arg(++serial);
    d->Status = -1;
    const bool in = std::is_same_v<T, TInStoreRoomElement>;
    const auto &partners = in ? b.providers : b.customers;
    d->PartnerIID = partners[rng() % partners.size()];
    d->StoreRoomIID = b.rooms[rng() % b.rooms.size()];
    d->EmployeeName = QStringLiteral("张");
    Ref<TWareSet> set = make<TWareRowset>(WareRowClassOfKind(d->Kind().LineKind)).get();
    Currency total;
    for (int i = 0; i < 100; ++i) {
        Ref<TWareRow> line = set->NewLine();
        line->WareIID = b.parts[rng() % b.parts.size()];
        line->Number = Currency(1 + int(rng() % 5));
        line->PerPrice = Currency(1 + int(rng() % 300));
        total = total + line->Number * line->PerPrice;
        set->GetItems()->Add(identity(static_cast<IWareRow *>(line.get())));
    }
    d->WareSetXML = set->SaveToXmlText();
    d->WareAmountbeforeDiscount = total;
    d->WareAmount = total;
    d->WareNumber = Currency(100);
    d->FirstMoney = Currency(100);
    if (d->VoucherOp()->Save() != S_OK)
        return {};
    return d;
}

template <class T> void BM_Post(benchmark::State &state, bool server)
{
    OpenBook *b = bookOf(state, server);
    if (!b)
        return;
    std::mt19937 rng(7);
    int serial = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Ref<T> draft = newDraft<T>(*b, rng, serial);
        if (!draft) {
            state.SkipWithError("the draft was not saved");
            break;
        }
        state.ResumeTiming();
        if (draft->GetPostOp()->Post(true) != S_OK) {
            state.SkipWithError("posting failed");
            break;
        }
    }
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::TLargeBook large;
    if (!bench::PrepareLargeBook(argc, argv, large))
        return 1;
    const QString bookFile = large.file;
    TAccountBookHost host;
    SetAccountBookHost(&host);
    InstallMasterData();
    InstallDocumentLines();
    InstallVoucherManagers();
    QTemporaryDir &dir = large.dir;
    // The posts write into a copy, never into the book given.
    const QString copy = dir.filePath(QStringLiteral("posting.zdb"));
    if (!QFile::copy(bookFile, copy)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(bookFile));
        return 1;
    }
    login(make<DatedBook<TMdbzqAccountBookElement>>(copy), g_file);
    if (!g_file.book->GetSqlDataConn() || g_file.parts.empty()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(copy));
        return 1;
    }
    try {
        if (!openServerBook(bookFile))
            std::fprintf(stderr, "no server book: the PostgreSQL side is skipped\n");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "no server book: %s\n", e.what());
        g_server = {};
    }
    for (const auto &[name, server] : {std::pair{"sqlite", false}, std::pair{"pg", true}}) {
        const std::string n = name;
        const bool s = server;
        benchmark::RegisterBenchmark(("Post/Receipt100Lines/" + n).c_str(),
                                     [s](benchmark::State &st) { BM_Post<TInStoreRoomElement>(st, s); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(50)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark(("Post/Issue100Lines/" + n).c_str(),
                                     [s](benchmark::State &st) { BM_Post<TOutStoreRoomElement>(st, s); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(50)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark(("List/ThisMonthReceipts/" + n).c_str(), [s](benchmark::State &st) {
            BM_ThisMonth<TThisMonthInStoreRoom>(st, s);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("List/ThisMonthIssues/" + n).c_str(), [s](benchmark::State &st) {
            BM_ThisMonth<TThisMonthOutStoreRoom>(st, s);
        })->Unit(benchmark::kMillisecond);
    }
    int n = int(large.rest.size());
    benchmark::Initialize(&n, large.rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (OpenBook *b : {&g_file, &g_server})
        if (b->book) {
            b->book->Logout();
            b->book->Close();
            b->book = nullptr;
        }
    g_serverDb.reset();
    SetAccountBookHost(nullptr);
    return 0;
}
