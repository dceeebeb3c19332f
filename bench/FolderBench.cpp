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
#include <cstdio>
#include <random>

#include "accountbook/zqAccountBook.h"
#include "framework/comm/AccountBookHost.h"
#include "framework/comm/MasterDataServices.h"
#include "masterdata/MasterDataInstall.h"

using namespace zq;

namespace {

// A user with every right.
class BenchUser : public TInterfacedObject, public IAccountElement
{
    ZQ_INTERFACES(TInterfacedObject, IAccountElement)
public:
    Guid GetID() override { return id_; }
    Ref<IAdoAccountBookElement> GetAccountBook() override { return {}; }
    QString GetWideUserName() override { return QStringLiteral("bench"); }
    QString GetNikeName() override { return {}; }
    QString GetUserName() override { return QStringLiteral("bench"); }
    QString GetDisplayName() override { return QStringLiteral("bench"); }
    int GetStatus() override { return 0; }
    Ref<IInterfaceList> GetAuthorityList() override { return {}; }
    bool HasRight(const Guid &, int bit) override { return bit >= 0; }
    HResult ChangePassword(const QString &, const QString &) override { return E_NOTIMPL; }
    HResult ResetPassword(const QString &) override { return E_NOTIMPL; }
    int GetFrequency() override { return 0; }

private:
    Guid id_ = Guid::create();
};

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
    g_open->Login(Ref<IAccountElement>(new BenchUser), nullptr);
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
    QString scale = qEnvironmentVariable("ZQ_BENCH_SCALE", QStringLiteral("1"));
    std::vector<char *> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (a == "--scale" && i + 1 < argc)
            scale = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--book" && i + 1 < argc)
            g_book = QString::fromLocal8Bit(argv[++i]);
        else
            rest.push_back(argv[i]);
    }
    TAccountBookHost host;
    SetAccountBookHost(&host);
    InstallMasterData();
    QTemporaryDir dir;
    if (g_book.isEmpty()) {
        g_book = dir.filePath(QStringLiteral("large.zdb"));
        const QString generator = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_book");
        if (QProcess::execute(generator, {QStringLiteral("--generate-sqlite"), g_book,
                                          QStringLiteral("--scale"), scale}) != 0) {
            std::fprintf(stderr, "cannot write the large book with %s\n", qPrintable(generator));
            return 1;
        }
    }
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
    int n = int(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_open->Logout();
    g_open->Close();
    g_open = nullptr;
    SetAccountBookHost(nullptr);
    return 0;
}
