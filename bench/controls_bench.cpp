// Incremental search of the selection dialog in the parts folder of the large book (a copy with
// every part at the root, so the folder lists them all): one keystroke runs one search from the
// top of the shown list through the dialog's search over rows, which scans the folder's kept search
// texts. Beside it in the same run, the floor: the same texts (the same columns read from the book
// through the raw engine, joined and with their initials as the folder keeps them) in one buffer,
// scanned with a plain search for the word. Typed: the part number of the folder's last row (found
// at the end) and a word no part holds (every row scanned, none found).
//
//   bench_controls [--scale X] [--book FILE] [benchmark options]
// Without --book the large file book is written first by bench_book's generator (beside this
// program), at the scale given (ZQ_BENCH_SCALE, 1 = the full size). Left out: reading the folder
// and making its search texts (the dialog makes them while the list is shown, before the first
// keystroke); the time is that of a keystroke once they are kept.
#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "LargeBook.h"
#include "PartsFolder.h"
#include "framework/comm/AccountBookHost.h"
#include "framework/comm/InterfaceList.h"
#include "widgets/FmSelect.h"
#include "framework/comm/CellsetIntf.h"
#include "framework/opclass/BaseElement.h"
#include "masterdata/MasterDataInstall.h"

using namespace zq;

namespace {

Ref<ISqlAccountBookElement> g_book;
Ref<IInterface> g_folder;
QString g_lastCode;

// The floor's texts: every part's search text with its initials, upper case, one after the other
// in the folder's order; ends[i] is where row i's ends.
struct RawTexts
{
    QString all;
    std::vector<qsizetype> ends;
};
RawTexts g_raw;

// The folder's columns for the search read straight from the book, with the folder's condition
// (folder: its key as the book's SQL writes it) and in its order.
bool readRawTexts(const QString &file, const QString &folder)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt *st = nullptr;
    const QByteArray sql =
        QStringLiteral("select WareName,SerialCode,Manufacturer_Name,OtherDeploy,ApplyFor "
                       "from EWare where PathIID =%1 order by Frequency DESC,EstablishTime Asc")
            .arg(folder)
            .toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList fields;
            for (int c = 0; c < 5; ++c)
                fields << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)));
            const QString text = fields.join(QStringLiteral("\r\n"));
            g_raw.all += SearchMatchText(text, SearchInitialsOf(text));
            g_raw.ends.push_back(g_raw.all.size());
        }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return !g_raw.ends.empty();
}

// The floor: the first row whose text holds the word, -1 when none does.
int rawFind(const QString &upperWord)
{
    const QStringView all(g_raw.all);
    for (qsizetype at = 0;;) {
        const qsizetype hit = all.indexOf(upperWord, at);
        if (hit < 0)
            return -1;
        const auto row = std::upper_bound(g_raw.ends.begin(), g_raw.ends.end(), hit);
        if (hit + upperWord.size() <= *row)
            return int(row - g_raw.ends.begin());
        at = hit + 1;
    }
}

// range(0): 0 the last row's part number, 1 a word no part holds.
void BM_KeystrokeInPartsFolder(benchmark::State &state)
{
    const QString typed = state.range(0) == 0 ? g_lastCode : QStringLiteral("无此配件QZX");
    Ref<IInterfaceList> rows = query<ICellSet>(g_folder)->GetRows();
    const QString upper = typed.toUpper();
    std::vector<double> program, raw;
    int found = -2, rawFound = -2;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        found = TFmSelect::FindFirstMatch(rows.get(), typed);
        program.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        rawFound = rawFind(upper);
        raw.push_back(double(t.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(rawFound);
        state.SetIterationTime(program.back() / 1e3);
    }
    // The folder lists its sub-folders first; the floor holds the parts alone.
    const int folders = rows->GetCount() - int(g_raw.ends.size());
    if (found != (rawFound < 0 ? -1 : rawFound + folders))
        state.SkipWithError("the search and the floor found different rows");
    const double pm = bench::Median(program), rm = bench::Median(raw);
    state.counters["rows"] = double(rows->GetCount());
    state.counters["found"] = found;
    state.counters["search_ms"] = pm;
    state.counters["raw_scan_ms"] = rm;
    state.counters["ratio"] = rm > 0 ? pm / rm : 0;
    state.SetLabel("left out: reading the folder, making its search texts");
}
BENCHMARK(BM_KeystrokeInPartsFolder)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::TLargeBook large;
    if (!bench::PrepareLargeBook(argc, argv, large))
        return 1;
    TAccountBookHost host;
    SetAccountBookHost(&host);
    InstallMasterData();
    const QString copy = large.dir.filePath(QStringLiteral("parts at the root.zdb"));
    g_book = bench::OpenWithPartsAtRoot(large.file, copy);
    g_folder = g_book ? bench::LoadPartsFolder(g_book.get()) : nullptr;
    Ref<ICellSet> cells = query<ICellSet>(g_folder);
    if (!cells || cells->GetRows()->GetCount() == 0 ||
        !readRawTexts(copy, g_book->GetSqlDataConn()->GetDialect().GuidToSQL(GUID_ModuleWare))) {
        std::fprintf(stderr, "cannot open the parts folder of %s\n", qPrintable(large.file));
        return 1;
    }
    // The part number of the last row, from the floor's texts (its second field).
    const qsizetype lastFrom = g_raw.ends.size() > 1 ? g_raw.ends[g_raw.ends.size() - 2] : 0;
    g_lastCode = QStringView(g_raw.all).sliced(lastFrom).split(QStringLiteral("\r\n")).value(1).toString();
    // The search texts the dialog makes while the list is shown, before the first keystroke.
    TFmSelect::FindFirstMatch(cells->GetRows().get(), g_lastCode);
    int n = int(large.rest.size());
    benchmark::Initialize(&n, large.rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    cells = nullptr;
    g_folder = nullptr;
    g_book->Logout();
    g_book->Close();
    g_book = nullptr;
    SetAccountBookHost(nullptr);
    return 0;
}
