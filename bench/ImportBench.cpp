// The part import on a new file book: a workbook of 10,000 parts with opening stock in 5 store
// rooms, read, checked and saved as the wizard's finish does. Beside it, in the same run, the same
// rows written by the engine alone with statements compiled once (the code check, the part, its
// store positions and its opening stock per room, 200 parts to a transaction), and the ratio.
// Targets: the whole import within 10 s, within 1.5x of the engine alone.
//
//   bench_import [--rows N] [benchmark options]

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "LargeBook.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include <sys/resource.h>

#include "RawEngine.h"

#include "accountbook/zqAccountBook.h"
#include "framework/comm/AccountBookHost.h"
#include "framework/comm/ResourceLibrary.h"
#include "framework/comm/Workbook.h"
#include "masterdata/Import.h"
#include "masterdata/MasterDataInstall.h"
#include "masterdata/StoreRoom.h"
#include "masterdata/Ware.h"
#include "support/XlsxWriter.h"

using namespace zq;

namespace {

// Times a bulk import of parts against bare statements that write the same rows. The preparation
// step builds an empty template book with its store rooms, writes the workbook, and keeps its rows
// in memory. Each benchmark then works on its own copy of that template, so both start from the
// same state. They leave their wall times in globals, from which main prints the ratios once both
// have run.
int g_rows = 10000;
constexpr int kRooms = 5;
QTemporaryDir *g_dir = nullptr;
QString g_template, g_workbook;
QList<Guid> g_rooms;
// Columns 0 to 6 are the part's own; room r has its stock at 7 + 2r and its position at 8 + 2r, so
// room 2 uses 11 and 12.
QList<QVariantList> g_parts; // the workbook's rows below its head
QStringList g_positions;     // each part's store positions as the part keeps them
// The read time is contained in the program time: 6 s in all with 2 s of reading against 4 s raw
// gives 1.5x whole and 1.0x writing. A benchmark left out by a filter leaves its time at 0, and no
// ratio is printed.
double g_programSeconds = 0, g_readSeconds = 0, g_rawSeconds = 0;

// The template book with its five rooms, and the workbook naming them.
bool prepare()
{
    g_template = g_dir->filePath(QStringLiteral("template.zdb"));
    QString error;
    const QByteArray script = LoadResourceData(QStringLiteral("schema/sqlite.sql"));
    if (!TFileAccountBookElement::CreateBookFile(g_template, error, script)) {
        std::fprintf(stderr, "template: %s\n", qPrintable(error));
        return false;
    }
    Ref<ISqlAccountBookElement> book = OpenFileBookAsTool(g_template);
    if (!book)
        return false;
    QVariantList head{QStringLiteral("编号"),    QStringLiteral("配件名称"), QStringLiteral("规格型号"),
                      QStringLiteral("产地"),    QStringLiteral("单位"),     QStringLiteral("参考购价"),
                      QStringLiteral("参考销价")};
    for (int r = 0; r < kRooms; ++r) {
        const QString name = QStringLiteral("仓库%1").arg(r + 1);
        Ref<TStoreRoomElement> room = make<TStoreRoomElement>();
        room->SetAccountBook(book.get());
        room->ClearFields();
        room->SetValue(QStringLiteral("StoreRoomName"), name);
        if (room->Save() != S_OK)
            return false;
        g_rooms << room->GetID();
        // The import finds its columns by caption, so these are built from the room's saved name.
        // They follow the order of g_rooms, which the index arithmetic on the rows relies on.
        head << name + QStringLiteral("库存") << name + QStringLiteral("仓位");
    }
    // Closed here because the benchmarks copy the template as a plain file.
    book->Logout();
    book->Close();
    QList<QVariantList> rows{head};
    for (int i = 0; i < g_rows; ++i) {
        // Part 42 becomes P000042 with model 42, origin 3, purchase price 52.5 and sale price
        // "62". The sale price is text, so the raw side converts it before binding.
        QVariantList row{QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')),
                         QStringLiteral("配件%1").arg(i),
                         QStringLiteral("型号%1").arg(i % 97),
                         QStringLiteral("产地%1").arg(i % 13),
                         QStringLiteral("件"),
                         double(10 + i % 500) + 0.5,
                         QString::number(20 + i % 700)};
        // Stock runs from 0 to 39, so some rooms get none: part 39 has 0 in the second room. With
        // 10,000 parts, 1,250 of the 50,000 stock cells are zero.
        for (int r = 0; r < kRooms; ++r)
            row << double((i + r) % 40) << QStringLiteral("A-%1-%2").arg(r).arg(i % 50);
        rows << row;
        g_parts << row;
        // This element is never saved; it only turns the positions into the text a part stores.
        // Doing it here keeps that work out of the raw engine's time.
        Ref<TWareElement> positions = make<TWareElement>();
        for (int r = 0; r < kRooms; ++r)
            positions->SetStockPosition(g_rooms[r], row[8 + 2 * r].toString());
        g_positions << positions->Value(WareColumns().StockPostionXml);
    }
    g_workbook = g_dir->filePath(QStringLiteral("parts.xlsx"));
    return test::WriteXlsx(g_workbook, {{QStringLiteral("配件"), rows, false}});
}

void BM_ImportParts(benchmark::State &state)
{
    int saved = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString file = g_dir->filePath(QStringLiteral("book.zdb"));
        // QFile::copy does not overwrite, so a book left by an earlier iteration has to go first.
        QFile::remove(file);
        QFile::copy(g_template, file);
        Ref<ISqlAccountBookElement> book = OpenFileBookAsTool(file);
        state.ResumeTiming();
        // A clock of its own, since main needs the seconds after the library has finished, and the
        // reading separately.
        const auto start = std::chrono::steady_clock::now();

        TWorkbook workbook;
        TSheetData sheet;
        if (!workbook.Open(g_workbook) || !workbook.ReadSheet(QStringLiteral("配件"), sheet)) {
            state.SkipWithError("workbook");
            break;
        }
        TImportCollection rows(*ImportKindOf(GUID_ModuleWare), book.get(), GUID_ModuleWare);
        rows.LoadFromSheet(sheet, rows.MapByCaption(sheet.Columns), -1);
        // Counted from the same start as the total, so main can subtract it to get checking and
        // writing alone.
        g_readSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const auto out = rows.SaveAll(nullptr);
        saved = out.Saved;
        g_programSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        state.PauseTiming();
        book->Logout();
        book->Close();
        state.ResumeTiming();
    }
    state.counters["parts"] = saved;
    // A run that rejected some parts would look faster than it is, so it is reported as an error
    // and not as a time.
    if (saved != g_rows)
        state.SkipWithError("not every part was saved");
}

// The same rows by the engine alone: what the import writes and asks for each part.
bool rawImport(const QString &file, std::string &error)
{
    bench::RawSqliteWriter raw(file);
    const QString from = QStringLiteral("{96FB4196-949F-403E-BC85-8BEACA448AA6}");
    const QString folder = GUID_ModuleWare.toString(), none = GUID_NULL.toString();
    const QString date = QStringLiteral("2026-03-01 00:00:00.000");
    const QString note = QStringLiteral("批量导入生成期初库存");
    constexpr int kPerTransaction = 200;
    if (!raw.Plain("BEGIN", error))
        return false;
    for (int i = 0; i < g_parts.size(); ++i) {
        const QVariantList &p = g_parts[i];
        // Made before the insert because the code check excludes this id and the stock rows below
        // refer to it.
        const QString id = Guid::create().toString();
        // The chain stops at the first statement that fails and leaves its message in error.
        const bool ok =
            raw.Run("select count(*) from EWare where SerialCode=?1 and IID<>?2", {p[0], id}, error) &&
            raw.Run("insert into EWare(IID,PathIID,Comments,SerialCode,FactorySN,WareName,Manufacturer_Name,"
                    "BarCode,ApplyFor,UnitName,UnitisDecimal,OtherDeploy,InPrice,OutPrice,ImgURL) values "
                    "(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15)",
                    {id, folder, QString(), p[0], QString(), p[1], p[3], QString(), QString(), p[4], 0, p[2],
                     p[5], p[6].toDouble(), QString()},
                    error) &&
            raw.Run("update EWare set StockPostionXml=?2 where IID=?1", {id, g_positions[i]}, error);
        if (!ok)
            return false;
        // A room with zero stock gets no opening row; the others take the part's purchase price,
        // column 5.
        for (int r = 0; r < kRooms; ++r)
            if (p[7 + 2 * r].toDouble() != 0 &&
                !raw.Run("insert into RWareIn(IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID,ProviderIID,"
                         "VrDate,Comments) values (?1,?2,?3,?4,?5,?6,?7,?8,?9)",
                         {Guid::create().toString(), from, id, p[7 + 2 * r], p[5], g_rooms[r].toString(),
                          none, date, note},
                         error))
                return false;
        // Part index 199 closes the first batch and opens the next, so a transaction is open
        // whenever the loop goes on or ends.
        if ((i + 1) % kPerTransaction == 0 && !(raw.Plain("COMMIT", error) && raw.Plain("BEGIN", error)))
            return false;
    }
    // Commits what the last batch left over: 50 parts for 10,050 rows, an empty transaction for
    // 10,000.
    return raw.Plain("COMMIT", error);
}

void BM_RawEngine(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString file = g_dir->filePath(QStringLiteral("raw.zdb"));
        QFile::remove(file);
        QFile::copy(g_template, file);
        state.ResumeTiming();
        // The time includes opening the writer and destroying it, as both happen inside rawImport.
        const auto start = std::chrono::steady_clock::now();
        std::string error;
        if (!rawImport(file, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        g_rawSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["parts"] = double(g_parts.size());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<char *> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        // Taken out before the library sees the arguments, and before prepare, which fixes the
        // workbook's size. A trailing --rows without a value is passed on.
        if (!std::strcmp(argv[i], "--rows") && i + 1 < argc)
            g_rows = std::atoi(argv[++i]);
        else
            rest.push_back(argv[i]);
    }
    // The host and the temporary directory are locals of main that globals point to, so they must
    // outlive the benchmark runs.
    TAccountBookHost host;
    SetAccountBookHost(&host);
    InstallMasterData();
    QTemporaryDir dir;
    g_dir = &dir;
    if (!prepare())
        return 1;
    // One iteration, in wall time so that waiting for the disk counts. The name stays the same
    // whatever --rows says.
    benchmark::RegisterBenchmark("Import/Parts10kWith5Rooms", BM_ImportParts)
        ->Unit(benchmark::kSecond)
        ->Iterations(1)
        ->UseRealTime();
    benchmark::RegisterBenchmark("Import/RawEngineSameRows", BM_RawEngine)
        ->Unit(benchmark::kSecond)
        ->Iterations(1)
        ->UseRealTime();
    int n = int(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The engine alone has no workbook to read: the ratio is given for the whole import and for
    // its checking and writing.
    if (g_programSeconds > 0 && g_rawSeconds > 0)
        std::printf("import of %d parts: program %.2f s (workbook %.2f s, checks and writing %.2f s), engine "
                    "alone %.2f s, ratio %.2fx whole, %.2fx writing (target 1.5x)\n",
                    int(g_parts.size()), g_programSeconds, g_readSeconds, g_programSeconds - g_readSeconds,
                    g_rawSeconds, g_programSeconds / g_rawSeconds,
                    (g_programSeconds - g_readSeconds) / g_rawSeconds);
    // What the whole run held at its most, the workbook's rows and the import's included.
    rusage usage{};
    // On Linux ru_maxrss is in kilobytes, so 204800 prints as 200 MB. It is the peak of the whole
    // process, preparation and both benchmarks together.
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory %ld MB for %d parts\n", usage.ru_maxrss / 1024, int(g_parts.size()));
    // Unset before the local host is destroyed, so the global does not point to a dead object.
    SetAccountBookHost(nullptr);
    return 0;
}
