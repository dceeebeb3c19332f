// The four long lists of a large book (a folder of every part, all issues, the stock of all parts,
// the stock of the busiest store room) on a large and on a small book, as a file and (with
// ZQ_PG_INFO) on the server: the first screen in the list view, the heap the open list holds then
// (counter MiB) and once every row is read (MiB_all_rows), and every cell of the stock of all
// parts on the large book (a file and, with ZQ_PG_INFO, on the server; raw_ms is the time of the
// statements it sent, run again on the engine alone). The first screen must not
// grow with the book. Memory: the heap every long list of the large book holds once every row is
// read, beside the bytes its statement's values take on the raw engine (the document lists also
// with their line texts in the rows, as they read them before).
//
//   bench_lists [--scale X] [--book FILE] [--small-book FILE] [--compare] [--statements]
//               [--keep-server-books | --server-books LARGE,SMALL] [benchmark options]
// --statements prints the statements each list's first screen sends, once per list and book.
// --compare first reads every cell, the hidden columns too, of every long list on the large book
// three ways (every row made as read with the line texts in the rows, on demand with them, and
// on demand without them) and tells whether the cells are the same.
// Lists read again: the stock of all parts opened again after the parts page was shown, beside
// the same with the parts page never shown (AfterPartsPage); 100 part look-ups with the parts list
// held beside those right after login (LookUps); the heap after 100 reopenings of every long list
// (Reopen100); the selection dialog's first keystroke at its tenth opening beside the floor of a
// search (SelectTenth). On the server, raw_ms of a first screen runs the list's statement with its
// bound values written in.
// The memory figures per size: a book whose lists hold 10,000, 100,000 and 300,000 issues is
// written by bench_book --generate-sqlite FILE --scale 0.0834, 0.8334 and 2.5.
// Without --book the books are written by bench_book's generator (see LargeBook.h).

#include <malloc.h>

#include <algorithm>

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include "FirstScreen.h"
#include "LargeBook.h"
#include "RawEngine.h"
#include "ServerBook.h"
#include <cstdio>
#include <functional>

#include "accountbook/DbConnection.h"
#include "accountbook/zqAccountBook.h"
#include "documents/Assembly.h"
#include "documents/MoveWare.h"
#include "documents/TradeLists.h"
#include "framework/comm/AccountBookHost.h"
#include "framework/comm/MasterDataServices.h"
#include "widgets/FmSelect.h"
#include "framework/opclass/FolderOp.h"
#include "framework/opclass/StoredRows.h"
#include "masterdata/MasterDataInstall.h"
#include "masterdata/StoreRoom.h"
#include "money/MoneyLists.h"
#include "money/VoucherManagerInstall.h"
#include "reports/ReportsInstall.h"
#include "reports/StoreWare.h"

using namespace zq;

namespace {

struct TBook
{
    Ref<ISqlAccountBookElement> book;
    Guid room;                             // the room holding the most parts
    std::unique_ptr<test::SchemaDb> db;    // the server book's database, dropped at the end
    std::unique_ptr<bench::RawEngine> raw; // the same book without the program
    bool server = false;                   // a book on the server
};
TBook g_large, g_small, g_serverLarge, g_serverSmall;

// The book with every part filed at the root, logged in.
bool prepare(TBook &out, bool server)
{
    auto conn = out.book->GetSqlDataConn();
    if (!conn || conn->ExecuteBatch(
                     conn->JoinStatements({QStringLiteral("update EWare set PathIID=%1")
                                               .arg(conn->GetDialect().GuidToSQL(GUID_ModuleWare))})) != S_OK)
        return false;
    // Logging in converts a book of an earlier revision (rewriting rows of the stock table).
    out.book->Login(Ref<IAccountElement>(make<zq::TToolUser>()), nullptr);
    // On the server that update leaves every part's old row behind (and a conversion every stock
    // row it rewrote): a scan of the parts would read twice the pages and skip 100,000 dead rows,
    // which a dealer's book, kept by the server's own vacuuming, does not have.
    int rows = 0;
    if (server && conn->ExecuteSQL(QStringLiteral("VACUUM (FULL, ANALYZE) EWare, RWareStock"), rows) != S_OK)
        return false;
    QVariant v;
    conn->QueryValueOrNull(
        QStringLiteral("select StoreRoomIID from QWareStoreByStoreRoom group by StoreRoomIID order by "
                       "count(*) desc limit 1"),
        v);
    out.room = Guid::fromStringOrNull(v.toString().trimmed());
    return !out.room.isNull();
}

// A copy of the file book.
bool open(const QString &file, const QString &copy, TBook &out)
{
    if (!QFile::copy(file, copy)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(file));
        return false;
    }
    auto b = make<TFilezqAccountBookElement>(copy);
    b->SetID(GUID_AccountBookElement);
    out.book = Ref<ISqlAccountBookElement>(static_cast<IZqAccountBookElement *>(b.get()));
    out.raw = std::make_unique<bench::RawSqlite>(copy);
    return prepare(out, false);
}

// Copying the large book to the server takes minutes: --keep-server-books keeps the copies (and
// prints their names), --server-books LARGE,SMALL uses such copies as they are.
bool g_keepServerBooks = false;
QStringList g_serverBooks;

// The file book's rows in a new database of the server ZQ_PG_INFO names (or the kept copy named);
// false without a server.
bool openOnServer(const QString &file, const QString &kept, TBook &out)
{
    const QString info = bench::PgConnInfo();
    if (info.isEmpty())
        return false;
    Ref<TServerzqAccountBookElement> b;
    if (!kept.isEmpty()) {
        b = make<TServerzqAccountBookElement>();
        bench::PointAtServer(*b, info, kept);
    } else {
        try {
            b = bench::ServerCopyOf<TServerzqAccountBookElement>(file, info, out.db);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "no server book: %s\n", e.what());
            return false;
        }
        if (!b)
            return false;
        if (g_keepServerBooks) {
            std::printf("server book of %s kept: %s\n", qPrintable(file), qPrintable(b->Database));
            std::fflush(stdout);
        }
    }
    out.server = true;
    b->SetID(GUID_AccountBookElement);
    out.book = Ref<ISqlAccountBookElement>(static_cast<IZqAccountBookElement *>(b.get()));
    out.raw = std::make_unique<bench::RawPostgres>(bench::ConnInfoFor(info, b->Database));
    return prepare(out, true);
}

// The lists, each a fresh element of the book.
using TListMaker = std::function<Ref<IInterface>(const TBook &)>;

// The root folder of a master-data module (every record of the kind filed there).
template <const Guid &Module> Ref<IInterface> moduleFolder(const TBook &b)
{
    Ref<IInterface> folder = MasterDataServices().NewTopElement(b.book.get(), Module);
    query<IAccountBookSyntax>(folder)->SetAccountBook(b.book.get());
    EnsureElementLoaded(folder.get(), nullptr);
    return folder;
}

Ref<IInterface> partsFolder(const TBook &b)
{
    return moduleFolder<GUID_ModuleWare>(b);
}

template <class L> Ref<IInterface> plainList(const TBook &b)
{
    auto list = make<L>();
    list->SetAccountBook(b.book.get());
    return identity(static_cast<IViewElement *>(list.get()));
}

Ref<IInterface> roomStock(const TBook &b)
{
    Ref<IStoreRoomElement> room = query<IZqAccountBookElement>(b.book)->GetStoreRoom(b.room);
    auto list = make<TStoreRoomStoreWare>(room.get());
    list->SetAccountBook(b.book.get());
    return identity(static_cast<IViewElement *>(list.get()));
}

const std::vector<std::pair<const char *, TListMaker>> &lists()
{
    static const std::vector<std::pair<const char *, TListMaker>> all = {
        {"PartsFolder", partsFolder},
        {"AllIssues", plainList<TAllOutStoreRoom>},
        {"AllReceipts", plainList<TAllInStoreRoom>},
        {"AllPartsStock", plainList<TAllStoreWare>},
        {"RoomStock", roomStock},
        {"Customers", moduleFolder<GUID_ModuleCustomer>},
    };
    return all;
}

// Every long list of the book, for the memory each holds once every row is read.
const std::vector<std::pair<const char *, TListMaker>> &everyLongList()
{
    static const std::vector<std::pair<const char *, TListMaker>> all = {
        {"PartsFolder", partsFolder},
        {"AllIssues", plainList<TAllOutStoreRoom>},
        {"AllReceipts", plainList<TAllInStoreRoom>},
        {"AllTransfers", plainList<TAllMoveWare>},
        {"AllAssemblies", plainList<TAllAssembly>},
        {"AllMoneyReceived", plainList<TAllReceiveMoney>},
        {"AllMoneyPaid", plainList<TAllPayMoney>},
        {"AllPartsStock", plainList<TAllStoreWare>},
        {"RoomStock", roomStock},
    };
    return all;
}

double heapMiB()
{
    // Large buffers (a list's packed rows) are mapped apart from the heap's arenas.
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// The list's cells as the list view reads them, after reading the list.
Ref<ICellSet> cellsOf(IInterface *element)
{
    const Ref<IInterface> content = query<IViewElement>(element)->GetViewContent().value<Ref<IInterface>>();
    if (Ref<ISynchronizationAble> sync = query<ISynchronizationAble>(content))
        EnsureSynchronized(sync.get(), nullptr);
    Ref<ICellSet> cells = query<ICellSet>(content);
    // The columns are laid out as the list view lays them out before reading a cell.
    if (cells && cells->GetColumnsAble())
        cells->GetColumnsAble()->EnsureColumns();
    return cells;
}

// The list's statement among those sent: the select that gives the most rows (a folder's list
// first reads its sub-folders), without its closing separator; empty when none can be run.
QString listStatement(bench::RawEngine &raw, const QStringList &sent)
{
    QString select;
    qint64 most = -1;
    for (const QString &sql : sent) {
        if (!sql.trimmed().startsWith(QStringLiteral("select"), Qt::CaseInsensitive))
            continue;
        // A statement sent with values is seen here without them too: run alone, the server would
        // only refuse it (and log an error); its text with the values written in is among them.
        if (sql.contains(QStringLiteral("$1")))
            continue;
        qint64 rows = 0, bytes = 0;
        std::string error;
        if (raw.Measure(sql, rows, bytes, error) && rows > most) {
            most = rows;
            select = sql.trimmed();
        }
    }
    while (select.endsWith(u';'))
        select.chop(1);
    return select;
}

// The raw cursor of a list on the server: its statement's first 1,000 rows through a cursor of a
// session already open, as the program reads a long list; seconds, -1 when it fails.
double rawCursor(bench::RawEngine &raw, const QString &select)
{
    if (select.isEmpty())
        return -1;
    std::string error;
    QElapsedTimer t;
    t.start();
    const bool ok = raw.Run(QStringLiteral("BEGIN"), error) &&
                    raw.Run(QStringLiteral("DECLARE zq_raw NO SCROLL CURSOR FOR ") + select, error) &&
                    raw.Run(QStringLiteral("FETCH FORWARD 1000 FROM zq_raw"), error);
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    raw.Run(QStringLiteral("COMMIT"), error);
    return ok ? seconds : -1;
}

// first_ms is the first screen (median); on the server raw_ms is the list statement's raw cursor with
// its first 1,000 rows on a session already open (the first screen's floor) and ratio first_ms /
// raw_ms (target: within 2); on a file raw_ms is the list statement prepared with its first
// screen's rows stepped on the raw engine; statements counts what the first screen sent, its look-ups
// included.
bool g_printStatements = false;

void BM_FirstScreen(benchmark::State &state, const TListMaker &make, const TBook &book,
                    const std::string &name)
{
    int64_t rows = 0, all = 0;
    double held = 0, whole = 0, left = 0;
    std::vector<double> raw, first;
    QStringList sent, runnable;
    QString listSql;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = heapMiB();
        sent.clear();
        runnable.clear();
        SetStatementObserver([&sent](const QString &sql) { sent << sql; });
        // A statement sent with values is run on the raw engine with its values written in.
        const TSqlDialect &dialect = book.book->GetSqlDataConn()->GetDialect();
        SetBoundStatementObserver(
            [&runnable, &dialect](const TBoundStatement &s) { runnable << InlineValues(dialect, s); });
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        Ref<IInterface> list = make(book);
        rows = bench::DrawFirstScreen(state, list.get());
        first.push_back(double(clock.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        SetStatementObserver({});
        SetBoundStatementObserver({});
        if (rows < 0) {
            state.SkipWithError("the list was not drawn");
            return;
        }
        if (book.server) {
            if (listSql.isEmpty())
                listSql = listStatement(*book.raw, sent + runnable);
            raw.push_back(rawCursor(*book.raw, listSql) * 1e3);
        } else if (book.raw) {
            // On a file: the list's statement prepared and its first screen's rows stepped.
            if (listSql.isEmpty())
                listSql = listStatement(*book.raw, sent + runnable);
            raw.push_back(book.raw->FirstRows(listSql, int(rows)) * 1e3);
        }
        held = heapMiB() - before;
        // The rest of the rows, as the idle reading or a sort brings them in.
        all = cellsOf(list.get())->GetRows()->GetCount();
        whole = heapMiB() - before;
        list = nullptr;
        left = heapMiB() - before;
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
    state.counters["rows_all"] = double(all);
    state.counters["MiB"] = held;
    state.counters["MiB_all_rows"] = whole;
    state.counters["MiB_after_close"] = left;
    state.counters["statements"] = double(sent.size());
    if (g_printStatements) {
        std::printf("%s: %lld statements\n", name.c_str(), qlonglong(sent.size()));
        for (const QString &sql : std::as_const(sent))
            std::printf("  %s\n", qPrintable(sql.simplified().left(300)));
        std::fflush(stdout);
    }
    state.counters["first_ms"] = bench::Median(first);
    if (!raw.empty()) {
        state.counters["raw_ms"] = bench::Median(raw);
        state.counters["ratio"] = bench::Median(raw) > 0 ? bench::Median(first) / bench::Median(raw) : 0;
    }
}

// The heap a list holds once every row is read (MiB_all_rows, the target: at most 100 MiB at
// 300,000 documents) and after every shown cell of every row was read (MiB_every_cell), per row
// (bytes_per_row), and then after a search through every row (MiB_searched, the rows' search
// texts kept), beside raw_MiB: the bytes of every value of the list's statement as the raw
// engine hands them over (of the select that gives the most; what a list keeping each value once
// as text would hold; with the line
// texts left out of the rows, the statement has none). linesInRows reads the rows with their line
// texts, as the lists did before they left them out.
void BM_Memory(benchmark::State &state, const TListMaker &make, const TBook &book, bool linesInRows)
{
    int64_t rows = 0;
    double held = 0, cells = 0, searched = 0, rawMiB = 0;
    SetListLinesLater(!linesInRows);
    for (auto _ : state) {
        // The book's session look-ups (partners, rooms) the first screen fills are the book's, not
        // the list's: they are filled before the heap is counted.
        cellsOf(make(book).get());
        malloc_trim(0);
        const double before = heapMiB();
        QStringList sent;
        SetStatementObserver([&sent](const QString &sql) { sent << sql; });
        Ref<IInterface> list = make(book);
        Ref<ICellSet> set = cellsOf(list.get());
        rows = set->GetRows()->GetCount();
        SetStatementObserver({});
        held = heapMiB() - before;
        const int columns = set->GetColumnsAble()->GetVisibleCount();
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(set->GetValue(c, r));
        cells = heapMiB() - before;
        // A search through every row (a keyword no row holds) keeps each row's search text.
        if (auto search = query<IRowSearch>(set->GetRows())) {
            benchmark::DoNotOptimize(search->FindMatch({QStringLiteral("\x1F")}, 0));
            searched = heapMiB() - before;
        }
        set = nullptr;
        list = nullptr;
        state.PauseTiming();
        // The list's rows come from the select that gives the most.
        qint64 most = 0;
        for (const QString &sql : sent) {
            if (!sql.trimmed().startsWith(QStringLiteral("select"), Qt::CaseInsensitive))
                continue;
            qint64 rawRows = 0, rawBytes = 0;
            std::string error;
            if (!book.raw->Measure(sql, rawRows, rawBytes, error)) {
                SetListLinesLater(true);
                state.SkipWithError(("raw engine: " + error).c_str());
                return;
            }
            most = std::max(most, rawBytes);
        }
        rawMiB = double(most) / (1024.0 * 1024.0);
        state.ResumeTiming();
    }
    SetListLinesLater(true);
    state.counters["rows"] = double(rows);
    state.counters["MiB_all_rows"] = held;
    state.counters["MiB_every_cell"] = cells;
    state.counters["MiB_searched"] = searched;
    state.counters["bytes_per_row"] = rows ? held * 1024 * 1024 / double(rows) : 0;
    state.counters["raw_MiB"] = rawMiB;
    state.counters["ratio"] = rawMiB > 0 ? held / rawMiB : 0;
}

// Every cell of every row, as a sort, a column total or an export reads them; then the statements
// the list sent, on the raw engine (counter raw_ms, the engine's share of the time).
void BM_EveryCell(benchmark::State &state, const TListMaker &make, const TBook &book)
{
    int64_t rows = 0;
    std::vector<double> raw;
    for (auto _ : state) {
        QStringList sent;
        SetStatementObserver([&sent](const QString &sql) { sent << sql; });
        Ref<IInterface> list = make(book);
        Ref<ICellSet> cells = cellsOf(list.get());
        rows = cells->GetRows()->GetCount();
        const int columns = cells->GetColumnsAble()->GetVisibleCount();
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(cells->GetValue(c, r));
        state.PauseTiming();
        SetStatementObserver({});
        list = nullptr;
        std::string error;
        raw.push_back(bench::Replay(*book.raw, sent, error));
        if (raw.back() < 0) {
            state.SkipWithError(("raw engine: " + error).c_str());
            return;
        }
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
    state.counters["raw_ms"] = bench::Median(raw) * 1e3;
}

// The floor of a search: one contains() per row over the rows' texts kept once, from the first row
// to the first that holds the keyword (every row when none does).
double floorMs(const QStringList &texts, const QString &typed, int &found)
{
    const QString keyword = typed.toUpper();
    QElapsedTimer t;
    t.start();
    found = -1;
    for (qsizetype i = 0; i < texts.size(); ++i)
        if (texts[i].contains(keyword)) {
            found = int(i);
            break;
        }
    return double(t.nsecsElapsed()) / 1e6;
}

// The texts a search looks in, one per row, each made once.
QStringList searchTexts(IInterfaceList *rows)
{
    QStringList texts;
    const int n = rows->GetCount();
    texts.reserve(n);
    for (int i = 0; i < n; ++i) {
        auto text = query<ISearchTextAble>(RowForReading(rows, i));
        texts << (text ? text->GetMatchText() : QString());
    }
    return texts;
}

// Typing the pinyin initials of the parts folder's last part into the selection dialog, one
// keystroke after another (the case: from the fourth keystroke on, the search runs through
// most of the list), beside the floor of each keystroke. Counters: first_ms the first keystroke half
// a second after the list is shown (the program makes the rows' search texts while the user looks),
// cold_ms the first keystroke at once, key_ms the slowest of the others, floor_ms the slowest floor
// (a pass through every row), ratio key_ms / floor_ms, first_ratio first_ms / floor_ms; found is 1
// when every keystroke found the row the floor finds.
void BM_SelectSearch(benchmark::State &state, const TBook &book)
{
    std::vector<double> first, cold, key, floor;
    bool allFound = true;
    for (auto _ : state) {
        for (const bool look : {false, true}) {
            state.PauseTiming();
            TFmSelect dialog;
            dialog.resize(900, 600);
            dialog.show();
            Ref<IInterface> folder = partsFolder(book);
            state.ResumeTiming();
            dialog.Open(folder);
            state.PauseTiming();
            Ref<IInterfaceList> rows = dialog.CurrentCellSet()->GetRows();
            QElapsedTimer looked;
            looked.start();
            while (look && looked.elapsed() < 500)
                QApplication::processEvents(QEventLoop::AllEvents, 20);
            // The initials of the last part's name (its texts are five lines, then their initials).
            // The folder is held while its rows are read: they go with it.
            const Ref<IInterface> probeFolder = partsFolder(book);
            const Ref<IInterfaceList> probe = cellsOf(probeFolder.get())->GetRows();
            auto last = query<ISearchTextAble>(RowForReading(probe.get(), probe->GetCount() - 1));
            const QStringList lines =
                last ? last->GetMatchText().split(QStringLiteral("\r\n")) : QStringList();
            const QString typed = lines.size() > 1 ? lines[lines.size() / 2].toLower() : QString();
            if (typed.isEmpty()) {
                state.SkipWithError("the last part has no initials to type");
                return;
            }
            const QStringList texts = searchTexts(probe.get());
            for (qsizetype k = 1; k <= typed.size(); ++k) {
                state.ResumeTiming();
                QElapsedTimer t;
                t.start();
                const int row = dialog.SearchIncrementally(typed.left(k));
                const double ms = double(t.nsecsElapsed()) / 1e6;
                state.PauseTiming();
                int want = -1;
                floor.push_back(floorMs(texts, typed.left(k), want));
                allFound = allFound && row >= 0 && row == want;
                (k > 1 ? key : look ? first : cold).push_back(ms);
            }
            state.ResumeTiming();
        }
    }
    const double floorMax = floor.empty() ? 0 : *std::max_element(floor.begin(), floor.end());
    const double keyMax = key.empty() ? 0 : *std::max_element(key.begin(), key.end());
    state.counters["first_ms"] = bench::Median(first);
    state.counters["cold_ms"] = bench::Median(cold);
    state.counters["key_ms"] = keyMax;
    state.counters["floor_ms"] = floorMax;
    state.counters["ratio"] = floorMax > 0 ? keyMax / floorMax : 0;
    state.counters["first_ratio"] = floorMax > 0 ? bench::Median(first) / floorMax : 0;
    state.counters["found"] = allFound ? 1 : 0;
}

// A new session of the book: nothing read, nothing looked up.
void relogin(const TBook &book)
{
    book.book->Logout();
    book.book->Login(Ref<IAccountElement>(make<zq::TToolUser>()), nullptr);
}

// The main window's quick search of parts for the last part's number, after login: the first
// search once the number was typed (first_ms: the first keystroke has the parts read and their
// search texts made while the user types, half a second here) and at once without typing (cold_ms,
// the parts' lists read then), and the next ones (ms), beside the floor: one contains() per row
// over every part's texts kept once (floor_ms), and their ratios.
void BM_QuickSearch(benchmark::State &state, const TBook &book)
{
    std::vector<double> first, cold, later;
    double floor = 0;
    int hits = -1;
    for (auto _ : state) {
        for (const bool typing : {false, true}) {
            state.PauseTiming();
            relogin(book);
            const Ref<IInterface> probeFolder = partsFolder(book);
            const Ref<IInterfaceList> probe = cellsOf(probeFolder.get())->GetRows();
            auto last = query<ISearchTextAble>(RowForReading(probe.get(), probe->GetCount() - 1));
            const QStringList lines =
                last ? last->GetMatchText().split(QStringLiteral("\r\n")) : QStringList();
            const QString typed = lines.value(1).toLower();
            if (typed.isEmpty()) {
                state.SkipWithError("the last part has no number to search for");
                return;
            }
            const QStringList texts = searchTexts(probe.get());
            int want = -1;
            floor = floorMs(texts, QStringLiteral("\x1F"), want); // a text no row holds: every row
            if (typing) {
                ProductPrepareSmartSearch(book.book.get());
                QElapsedTimer typingTime;
                typingTime.start();
                while (typingTime.elapsed() < 500)
                    QApplication::processEvents(QEventLoop::AllEvents, 20);
            }
            for (int k = 0; k < (typing ? 4 : 1); ++k) {
                QElapsedTimer t;
                state.ResumeTiming();
                t.start();
                Ref<IInterface> found = book.book->SmartSearch(typed, nullptr);
                const double ms = double(t.nsecsElapsed()) / 1e6;
                state.PauseTiming();
                if (Ref<ICellSet> cells = query<ICellSet>(found))
                    hits = cells->GetRows()->GetCount();
                (k > 0 ? later : typing ? first : cold).push_back(ms);
            }
            state.ResumeTiming();
        }
    }
    state.counters["first_ms"] = bench::Median(first);
    state.counters["cold_ms"] = bench::Median(cold);
    state.counters["ms"] = bench::Median(later);
    state.counters["floor_ms"] = floor;
    state.counters["ratio"] = floor > 0 ? bench::Median(later) / floor : 0;
    state.counters["first_ratio"] = floor > 0 ? bench::Median(first) / floor : 0;
    state.counters["hits"] = hits;
}

// The session's parts manager shown as the main window shows it: read (again, when it was read
// before, as a page opened again is) and its first screen drawn. The rest of its rows is still to
// be read afterwards.
void showPartsPage(benchmark::State &state, const TBook &book)
{
    const Ref<IInterface> manager = book.book->ResolvePath(GUID_ModuleWare.toString());
    const Ref<IInterface> content = query<IViewElement>(manager)->GetViewContent().value<Ref<IInterface>>();
    if (Ref<ISynchronizationAble> sync = query<ISynchronizationAble>(content);
        sync && sync->GetState() == ssLoaded)
        sync->Synchronize(0, nullptr);
    bench::DrawFirstScreen(state, manager.get());
}

double drawnMs(benchmark::State &state, IInterface *element)
{
    QElapsedTimer clock;
    clock.start();
    bench::DrawFirstScreen(state, element);
    return double(clock.nsecsElapsed()) / 1e6;
}

// The stock list of every part opened again once the parts page was shown and shown again (the
// rest of its rows still to be read) beside the same list opened again in a session where the
// parts page was never shown (base_ms: a second opening too, as after_ms is); ratio after_ms /
// base_ms (target: within 1.5), in new sessions, alternated.
void BM_StockAfterPartsPage(benchmark::State &state, const TBook &book)
{
    std::vector<double> base, after;
    for (auto _ : state) {
        for (const bool partsFirst : {false, true}) {
            relogin(book);
            drawnMs(state, plainList<TAllStoreWare>(book).get());
            if (partsFirst) {
                showPartsPage(state, book);
                showPartsPage(state, book);
            }
            (partsFirst ? after : base).push_back(drawnMs(state, plainList<TAllStoreWare>(book).get()));
        }
    }
    state.counters["base_ms"] = bench::Median(base);
    state.counters["after_ms"] = bench::Median(after);
    state.counters["ratio"] = bench::Median(base) > 0 ? bench::Median(after) / bench::Median(base) : 0;
}

// 100 parts spread over the book, looked up by GUID through the session (as every document line
// and stock row looks its part up): right after login (base_ms; each part looked up once before, so
// that both sides find it in the session), and with the parts page's list of every part held, all
// its rows read (held_ms), and with that list read again and the rest of its rows still to be read
// (pending_ms); the medians of five passes each, ratio held_ms / base_ms (target: within 2),
// pending_ratio pending_ms / base_ms.
void BM_PartLookUps(benchmark::State &state, const TBook &book)
{
    std::vector<Guid> ids;
    {
        Ref<IRecordset> rs =
            book.book->GetSqlDataConn()->OpenRecordset(QStringLiteral("select IID from EWare"));
        std::vector<Guid> all;
        for (; rs && !rs->Eof(); rs->Next())
            all.push_back(Guid::fromStringOrNull(rs->Value(0).toString().trimmed()));
        for (size_t i = 0; i < 100 && !all.empty(); ++i)
            ids.push_back(all[i * all.size() / 100]);
    }
    auto pass = [&] {
        Ref<IZqAccountBookElement> zq = query<IZqAccountBookElement>(book.book);
        int found = 0;
        QElapsedTimer clock;
        clock.start();
        for (const Guid &id : ids)
            found += zq->GetWare(id) ? 1 : 0;
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        return found == int(ids.size()) ? ms : -1.0;
    };
    std::vector<double> base, pending, held;
    for (auto _ : state) {
        relogin(book);
        pass();
        for (int k = 0; k < 5; ++k)
            base.push_back(pass());
        showPartsPage(state, book);
        showPartsPage(state, book);
        for (int k = 0; k < 5; ++k)
            pending.push_back(pass());
        const Ref<IInterface> manager = book.book->ResolvePath(GUID_ModuleWare.toString());
        query<ICellSet>(manager)->GetRows()->GetCount(); // every row read
        pass();
        for (int k = 0; k < 5; ++k)
            held.push_back(pass());
    }
    if (std::count(base.begin(), base.end(), -1.0) || std::count(held.begin(), held.end(), -1.0) ||
        std::count(pending.begin(), pending.end(), -1.0)) {
        state.SkipWithError("a part was not found");
        return;
    }
    state.counters["base_ms"] = bench::Median(base);
    state.counters["held_ms"] = bench::Median(held);
    state.counters["pending_ms"] = bench::Median(pending);
    state.counters["pending_ratio"] =
        bench::Median(base) > 0 ? bench::Median(pending) / bench::Median(base) : 0;
    state.counters["ratio"] = bench::Median(base) > 0 ? bench::Median(held) / bench::Median(base) : 0;
}

// The rows the session's parts list has read so far; 0 when it is not read.
int partsRowsRead(const TBook &book)
{
    Ref<ICellSet> cells = query<ICellSet>(book.book->ResolvePath(GUID_ModuleWare.toString()));
    auto *rows = cells ? dynamic_cast<TOnDemandItemList *>(cells->GetRows().get()) : nullptr;
    return rows ? rows->Stored().Count() : 0;
}

// A long list opened again 100 times as the main window opens a list it showed before (read again,
// its first screen drawn), in a new session: the heap after the first reopening and after the
// hundredth, each after malloc_trim (first_MiB, last_MiB), and growth_MiB (target: within 2). With
// partsPageFirst the parts page was shown (and shown again) just before: the rest of its rows is
// read while the program is idle, one piece while each reopened list is drawn, and is counted in
// the growth (parts_rows_read: the parts list's rows read meanwhile).
void BM_Reopen100(benchmark::State &state, const TListMaker &make, const TBook &book, bool partsPageFirst)
{
    double first = 0, last = 0;
    int partsRows[2] = {0, 0};
    for (auto _ : state) {
        relogin(book);
        if (partsPageFirst) {
            showPartsPage(state, book);
            showPartsPage(state, book);
        }
        // The session's look-ups the first screen fills are the book's: filled before counting.
        Ref<IInterface> list = make(book);
        bench::DrawFirstScreen(state, list.get());
        const Ref<IInterface> content = query<IViewElement>(list)->GetViewContent().value<Ref<IInterface>>();
        Ref<ISynchronizationAble> sync = query<ISynchronizationAble>(content);
        for (int i = 1; i <= 100; ++i) {
            if (sync)
                sync->Synchronize(0, nullptr);
            bench::DrawFirstScreen(state, list.get());
            if (i == 1 || i == 100) {
                malloc_trim(0);
                (i == 1 ? first : last) = heapMiB();
                partsRows[i == 1 ? 0 : 1] = partsRowsRead(book);
            }
        }
    }
    state.counters["first_MiB"] = first;
    state.counters["last_MiB"] = last;
    state.counters["growth_MiB"] = last - first;
    state.counters["parts_rows_read"] = partsRows[1] - partsRows[0];
}

// The selection dialog opened ten times over the session's parts manager as the program opens it
// (the tree read again where it changed, the dialog shown on it), with the first key typed at once
// after each opening: first_ms that keystroke at the tenth opening (the first letter of the last
// part's initials), whole_ms the same initials typed at once (a search through most rows), open_ms
// the tenth opening, beside floor_ms: one contains() per row over every row's text kept once (a
// keyword no row holds: every row); ratio first_ms / floor_ms (target: within 2), whole_ratio
// whole_ms / floor_ms; found 1 when the initials found the row the floor finds.
void BM_SelectTenth(benchmark::State &state, const TBook &book)
{
    std::vector<double> first, whole, open;
    double floor = 0;
    bool allFound = true;
    for (auto _ : state) {
        relogin(book);
        const Ref<IInterface> manager = book.book->ResolvePath(GUID_ModuleWare.toString());
        QString typed;
        QStringList texts;
        for (int opening = 1; opening <= 10; ++opening) {
            TFmSelect dialog;
            dialog.resize(900, 600);
            dialog.show();
            QElapsedTimer clock;
            clock.start();
            ReadFolderTreeAgain(manager.get(), nullptr);
            dialog.Open(manager);
            const double openMs = double(clock.nsecsElapsed()) / 1e6;
            if (typed.isEmpty()) {
                // The initials of the last part's name (its texts are five lines, then their initials).
                const Ref<IInterfaceList> rows = dialog.CurrentCellSet()->GetRows();
                auto lastRow = query<ISearchTextAble>(RowForReading(rows.get(), rows->GetCount() - 1));
                const QStringList lines =
                    lastRow ? lastRow->GetMatchText().split(QStringLiteral("\r\n")) : QStringList();
                typed = lines.size() > 1 ? lines[lines.size() / 2].toLower() : QString();
                texts = searchTexts(rows.get());
                if (typed.isEmpty()) {
                    state.SkipWithError("the last part has no initials to type");
                    return;
                }
                continue; // the first opening is timed by the others' reading
            }
            clock.restart();
            dialog.SearchIncrementally(typed.left(1));
            const double firstMs = double(clock.nsecsElapsed()) / 1e6;
            clock.restart();
            const int row = dialog.SearchIncrementally(typed);
            const double wholeMs = double(clock.nsecsElapsed()) / 1e6;
            if (opening == 10) {
                first.push_back(firstMs);
                whole.push_back(wholeMs);
                open.push_back(openMs);
                int want = -1;
                floorMs(texts, typed, want);
                allFound = allFound && row >= 0 && row == want;
            }
        }
        int none = -1;
        floor = floorMs(texts, QStringLiteral("\x1F"), none);
    }
    state.counters["first_ms"] = bench::Median(first);
    state.counters["whole_ms"] = bench::Median(whole);
    state.counters["open_ms"] = bench::Median(open);
    state.counters["floor_ms"] = floor;
    state.counters["ratio"] = floor > 0 ? bench::Median(first) / floor : 0;
    state.counters["whole_ratio"] = floor > 0 ? bench::Median(whole) / floor : 0;
    state.counters["found"] = allFound ? 1 : 0;
}

// A digest of every cell's text and flags as the list view shows them, and of every column of
// every row, the hidden ones (the cost columns) too; and the number of rows.
QByteArray digest(const TListMaker &make, int &rows)
{
    Ref<IInterface> list = make(g_large);
    Ref<ICellSet> cells = cellsOf(list.get());
    Ref<IInterfaceList> items = cells->GetRows();
    rows = items->GetCount();
    const int columns = cells->GetColumnsAble()->GetVisibleCount();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int flags = cells->GetFlags(c, r);
            hash.addData(CellViewText(flags, cells->GetValue(c, r)).toUtf8());
            hash.addData(QByteArray::number(flags) + '\t');
        }
        if (auto row = query<IListItemEx>(RowForReading(items.get(), r)))
            for (int c = 0; c < row->GetColCount(); ++c) {
                const int flags = row->GetColFlags(c);
                hash.addData(CellViewText(flags, row->GetColValue(c)).toUtf8());
                hash.addData(QByteArray::number(flags) + '\n');
            }
    }
    return hash.result().toHex();
}

// Every cell of every long list read three ways: every row made as it is read with the line
// texts in the rows (the first reading), rows made on demand with the line texts in the rows
// (the reading before they were left out), and as the lists read now; the cells must be the same.
void compare()
{
    struct Reading
    {
        const char *name;
        bool onDemand, linesLater;
    };
    const Reading readings[] = {
        {"made as read", false, false}, {"on demand", true, false}, {"lines later", true, true}};
    for (const auto &[name, make] : everyLongList()) {
        int rows[3] = {};
        QByteArray sums[3];
        qint64 ms[3] = {};
        for (int i = 0; i < 3; ++i) {
            SetRowsOnDemand(readings[i].onDemand);
            SetListLinesLater(readings[i].linesLater);
            QElapsedTimer t;
            t.start();
            sums[i] = digest(make, rows[i]);
            ms[i] = t.elapsed();
        }
        const bool same =
            sums[0] == sums[1] && sums[1] == sums[2] && rows[0] == rows[1] && rows[1] == rows[2];
        std::printf(
            "%-16s rows %d, every cell (hidden columns too) %lld ms %s, %lld ms %s, %lld ms %s: %s (%s)\n",
            name, rows[2], ms[0], readings[0].name, ms[1], readings[1].name, ms[2], readings[2].name,
            same ? "same cells" : "CELLS DIFFER", sums[2].constData());
        std::fflush(stdout);
    }
    SetRowsOnDemand(true);
    SetListLinesLater(true);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bool compareCells = false;
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i)
        if (QByteArray(argv[i]) == "--compare")
            compareCells = true;
        else if (QByteArray(argv[i]) == "--statements")
            g_printStatements = true;
        else if (QByteArray(argv[i]) == "--keep-server-books")
            g_keepServerBooks = true;
        else if (QByteArray(argv[i]) == "--server-books" && i + 1 < argc)
            g_serverBooks = QString::fromLocal8Bit(argv[++i]).split(u',');
        else
            args.push_back(argv[i]);
    bench::TLargeBook large;
    if (!bench::PrepareLargeBook(int(args.size()), args.data(), large, true))
        return 1;
    TAccountBookHost host;
    SetAccountBookHost(&host);
    InstallMasterData();
    InstallVoucherManagers();
    InstallReports();
    if (!open(large.file, large.dir.filePath(QStringLiteral("large copy.zdb")), g_large) ||
        !open(large.smallFile, large.dir.filePath(QStringLiteral("small copy.zdb")), g_small)) {
        std::fprintf(stderr, "cannot open the books\n");
        return 1;
    }
    const bool server = openOnServer(large.file, g_serverBooks.value(0), g_serverLarge) &&
                        openOnServer(large.smallFile, g_serverBooks.value(1), g_serverSmall);
    if (!server)
        std::fprintf(stderr, "no server books: the PostgreSQL side is skipped (set ZQ_PG_INFO)\n");
    if (compareCells)
        compare();
    // Targets: first screen <= 100 ms and the large within 1.5x of the small; <= 40 MiB held by
    // the parts folder; every cell of the stock of all parts <= 300 ms.
    for (const auto &list : lists())
        for (const auto &size :
             {std::pair{"large", &g_large}, std::pair{"small", &g_small},
              std::pair{"large/pg", &g_serverLarge}, std::pair{"small/pg", &g_serverSmall}}) {
            const TListMaker make = list.second;
            TBook *book = size.second;
            if (!book->book)
                continue;
            const std::string name = std::string("Lists/") + list.first + "/FirstScreen/" + size.first;
            benchmark::RegisterBenchmark(
                name.c_str(),
                [make, book, name](benchmark::State &st) { BM_FirstScreen(st, make, *book, name); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(5);
        }
    // Target: at most 100 MiB held by any list at 300,000 documents.
    for (const auto &list : everyLongList())
        for (const auto &size : {std::pair{"large", &g_large}, std::pair{"large/pg", &g_serverLarge}})
            for (const bool linesInRows : {false, true}) {
                const TListMaker make = list.second;
                TBook *book = size.second;
                const std::string kind = list.first;
                const bool hasLines = kind == "AllIssues" || kind == "AllReceipts" ||
                                      kind == "AllTransfers" || kind == "AllAssemblies";
                if (!book->book || (linesInRows && !hasLines))
                    continue;
                const std::string name = std::string("Lists/") + kind + "/Memory/" + size.first +
                                         (linesInRows ? "/lines_in_rows" : "");
                benchmark::RegisterBenchmark(name.c_str(),
                                             [make, book, linesInRows](benchmark::State &st) {
                                                 BM_Memory(st, make, *book, linesInRows);
                                             })
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(1);
            }
    for (const auto &size : {std::pair{"large", &g_large}, std::pair{"large/pg", &g_serverLarge}}) {
        TBook *book = size.second;
        if (!book->book)
            continue;
        const std::string name = std::string("Lists/AllPartsStock/EveryCell/") + size.first;
        benchmark::RegisterBenchmark(
            name.c_str(), [book](benchmark::State &st) { BM_EveryCell(st, plainList<TAllStoreWare>, *book); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    for (const auto &size : {std::pair{"large", &g_large}, std::pair{"small", &g_small},
                             std::pair{"large/pg", &g_serverLarge}, std::pair{"small/pg", &g_serverSmall}}) {
        TBook *book = size.second;
        if (!book->book)
            continue;
        benchmark::RegisterBenchmark((std::string("Lists/PartsFolder/SelectSearch/") + size.first).c_str(),
                                     [book](benchmark::State &st) { BM_SelectSearch(st, *book); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2);
        benchmark::RegisterBenchmark((std::string("Lists/Parts/QuickSearch/") + size.first).c_str(),
                                     [book](benchmark::State &st) { BM_QuickSearch(st, *book); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2);
    }
    // Lists read again once others were shown or held, and the dialog opened again (targets: the
    // stock list within 1.5x, look-ups within 2x, heap growth within 2 MiB, first keystroke within
    // 2x its floor).
    for (const auto &size : {std::pair{"large", &g_large}, std::pair{"large/pg", &g_serverLarge}}) {
        TBook *book = size.second;
        if (!book->book)
            continue;
        const std::string on = size.first;
        benchmark::RegisterBenchmark(("Lists/AllPartsStock/AfterPartsPage/" + on).c_str(),
                                     [book](benchmark::State &st) { BM_StockAfterPartsPage(st, *book); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark(("Lists/Parts/LookUps/" + on).c_str(),
                                     [book](benchmark::State &st) { BM_PartLookUps(st, *book); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2);
        benchmark::RegisterBenchmark(("Lists/PartsFolder/SelectTenth/" + on).c_str(),
                                     [book](benchmark::State &st) { BM_SelectTenth(st, *book); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2);
        for (const auto &list : everyLongList()) {
            const TListMaker make = list.second;
            benchmark::RegisterBenchmark(
                (std::string("Lists/") + list.first + "/Reopen100/" + on).c_str(),
                [make, book](benchmark::State &st) { BM_Reopen100(st, make, *book, false); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
        }
        benchmark::RegisterBenchmark(
            ("Lists/AllPartsStock/Reopen100AfterPartsPage/" + on).c_str(),
            [book](benchmark::State &st) { BM_Reopen100(st, plainList<TAllStoreWare>, *book, true); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    int n = int(large.rest.size());
    benchmark::Initialize(&n, large.rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (TBook *b : {&g_large, &g_small, &g_serverLarge, &g_serverSmall}) {
        if (!b->book)
            continue;
        b->book->Logout();
        b->book->Close();
        b->book = nullptr;
        if (g_keepServerBooks)
            (void)b->db.release(); // the database stays for later runs
        b->db.reset();
    }
    InstallReports(false);
    SetAccountBookHost(nullptr);
    return 0;
}
