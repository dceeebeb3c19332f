// Receipts and issues on the large book, SQLite and PostgreSQL side by side: posting a draft of
// 100 lines (document row, stock rows, generated money document and log rows in one batch),
// reading this month's receipts and issues as their period lists do, opening the entry form of a
// 100-line draft (the document read from the book, the form filled and painted), and a part
// number typed into a line of that form and the cell left with Enter. The forms are drawn off
// screen unless QT_QPA_PLATFORM names another platform.
//
//   bench_vouchers [--scale X] [--book FILE] [benchmark options]
// Without --book the large file book is written first by bench_book's generator (beside this
// program), at the scale given (ZQ_BENCH_SCALE, 1 = the full size). The server book is a copy of
// the same rows in a new database of the server ZQ_PG_INFO names; without it that side is skipped.
// The business date is the last month of the generated two years, so "this month" has rows.

#include "support/SchemaDb.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "LargeBook.h"
#include <sqlite3.h>
#include <cstdio>
#include <random>

#include "accountbook/zqAccountBook.h"
#include "documents/AdvWareRow.h"
#include "documents/DocumentLines.h"
#include "documents/TradeForm.h"
#include "documents/TradeLists.h"
#include "documents/WareSet.h"
#include "framework/comm/AccountBookHost.h"
#include "framework/components/AdvDrawGrid.h"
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
    QStringList partCodes;
};

OpenBook g_file, g_server;
std::unique_ptr<SchemaDb> g_serverDb; // owns the server database; dropped at the end

QString pgConnInfo()
{
    QFile f(qEnvironmentVariable("ZQ_PG_INFO"));
    if (f.fileName().isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).trimmed();
}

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
    conn->QueryStrings(QStringLiteral("select SerialCode from EWare where SerialCode is not null and "
                                      "SerialCode<>'' order by IID limit 20000"),
                       into.partCodes);
}

QString sqlText(sqlite3_stmt *st, int col)
{
    if (sqlite3_column_type(st, col) == SQLITE_NULL)
        return QStringLiteral("NULL");
    QString v = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, col)));
    return QLatin1Char('\'') + v.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// Every row of the file book's tables into the server book, column by column as both name them.
// The stock balance is left to the server's own triggers.
bool copyToServer(const QString &file, SchemaDb &db)
{
    sqlite3 *lite = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &lite, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return false;
    QStringList tables;
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(lite,
                           "select name from sqlite_master where type='table' and name not like 'sqlite%'",
                           -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            tables << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    db.exec(QStringLiteral("BEGIN"));
    for (const QString &table : tables) {
        if (table.compare(QLatin1String("RWareStock"), Qt::CaseInsensitive) == 0)
            continue;
        QStringList serverCols;
        for (const auto &row :
             db.query(QStringLiteral("select column_name from information_schema.columns where "
                                     "table_schema='public' and table_name='%1'")
                          .arg(table.toLower())))
            serverCols << row[0].toLower();
        if (serverCols.isEmpty())
            continue;
        QStringList cols;
        {
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(lite, QStringLiteral("pragma table_info(%1)").arg(table).toUtf8().constData(),
                               -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW) {
                const QString c =
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
                if (serverCols.contains(c.toLower()))
                    cols << c;
            }
            sqlite3_finalize(st);
        }
        // The template's own rows (default folders, rooms, users) are already there.
        db.exec(QStringLiteral("delete from %1").arg(table));
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(
            lite,
            QStringLiteral("select %1 from %2").arg(cols.join(QLatin1Char(',')), table).toUtf8().constData(),
            -1, &st, nullptr);
        QStringList rows;
        auto flush = [&] {
            if (!rows.isEmpty())
                db.exec(QStringLiteral("insert into %1(%2) values %3")
                            .arg(table, cols.join(QLatin1Char(',')), rows.join(QLatin1Char(','))));
            rows.clear();
        };
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList values;
            for (int c = 0; c < cols.size(); ++c)
                values << sqlText(st, c);
            rows << QLatin1Char('(') + values.join(QLatin1Char(',')) + QLatin1Char(')');
            if (rows.size() >= 500)
                flush();
        }
        flush();
        sqlite3_finalize(st);
    }
    db.exec(QStringLiteral("COMMIT"));
    db.exec(QStringLiteral("ANALYZE"));
    sqlite3_close_v2(lite);
    return true;
}

bool openServerBook(const QString &file)
{
    const QString info = pgConnInfo();
    if (info.isEmpty())
        return false;
    g_serverDb = SchemaDb::createPostgres(info);
    g_serverDb->createBook();
    if (!copyToServer(file, *g_serverDb))
        return false;
    auto b = make<DatedBook<TMsSqlzqAccountBookElement>>();
    QString host, port;
    for (const QString &pair : info.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int eq = int(pair.indexOf(QLatin1Char('=')));
        const QString key = pair.left(eq), value = pair.mid(eq + 1);
        if (key == QLatin1String("host"))
            host = value;
        else if (key == QLatin1String("port"))
            port = value;
        else if (key == QLatin1String("user"))
            b->UserID = value;
        else if (key == QLatin1String("password"))
            b->Password = value;
    }
    b->Server = port.isEmpty() ? host : host + QLatin1Char(':') + port;
    b->Database = g_serverDb->value(QStringLiteral("select current_database()"));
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

// The draft as a double-click opens it: read from the book, its form made, filled and painted.
template <class T> std::unique_ptr<TFmTradeVoucher> openForm(OpenBook &b, const Guid &id)
{
    auto d = make<T>();
    d->SetAccountBook(b.book.get());
    d->SetID(id);
    if (d->VoucherOp()->Synchronize(0, nullptr) != S_OK)
        return {};
    const bool in = std::is_same_v<T, TInStoreRoomElement>;
    auto form = std::make_unique<TFmTradeVoucher>(in ? InStoreRoomFormKind() : OutStoreRoomFormKind());
    form->SetAccountBook(b.book.get());
    if (form->LoadFromElement(static_cast<IVoucherElement *>(d.get())) != S_OK)
        return {};
    form->show();
    QApplication::processEvents();
    return form;
}

template <class T> void BM_OpenForm(benchmark::State &state, bool server)
{
    OpenBook *b = bookOf(state, server);
    if (!b)
        return;
    std::mt19937 rng(11);
    int serial = 1000;
    Ref<T> draft = newDraft<T>(*b, rng, serial);
    if (!draft) {
        state.SkipWithError("the draft was not saved");
        return;
    }
    const Guid id = draft->GetID();
    int lines = 0;
    for (auto _ : state) {
        std::unique_ptr<TFmTradeVoucher> form = openForm<T>(*b, id);
        if (!form) {
            state.SkipWithError("the form was not filled");
            break;
        }
        lines = form->Lines()->GetItems()->GetCount();
        state.PauseTiming();
        form.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["lines"] = double(lines);
}

// A part number typed into the code cell of the next empty line and Enter: the part is looked up,
// put on the line with its price, and the money line follows.
template <class T> void BM_TypePartNumber(benchmark::State &state, bool server)
{
    OpenBook *b = bookOf(state, server);
    if (!b || b->partCodes.isEmpty()) {
        if (b)
            state.SkipWithError("no part numbers");
        return;
    }
    std::mt19937 rng(13);
    int serial = 2000;
    Ref<T> draft = newDraft<T>(*b, rng, serial);
    std::unique_ptr<TFmTradeVoucher> form = draft ? openForm<T>(*b, draft->GetID()) : nullptr;
    if (!form) {
        state.SkipWithError("the form was not filled");
        return;
    }
    TAdvDrawGrid *grid = form->Grid;
    int placed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString code = b->partCodes[rng() % b->partCodes.size()];
        const int row =
            form->Lines()->GetItems()->GetCount(); // the empty last line, 1-based below the captions
        grid->setFocus();
        grid->MoveTo(1, row);
        grid->ShowEditor();
        QLineEdit *editor = grid->InplaceEditor();
        if (!editor) {
            state.SkipWithError("no cell editor");
            break;
        }
        editor->setText(code);
        state.ResumeTiming();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(editor, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(editor, &release);
        form->UpdateMoney();
        QApplication::processEvents();
        state.PauseTiming();
        if (form->Lines()->GetItems()->GetCount() > row)
            ++placed;
        state.ResumeTiming();
    }
    state.counters["placed"] = double(placed);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
        benchmark::RegisterBenchmark(("Form/OpenReceiptDraft100Lines/" + n).c_str(),
                                     [s](benchmark::State &st) { BM_OpenForm<TInStoreRoomElement>(st, s); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Form/OpenIssueDraft100Lines/" + n).c_str(), [s](benchmark::State &st) {
            BM_OpenForm<TOutStoreRoomElement>(st, s);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(
            ("Form/TypeReceiptPartNumber/" + n).c_str(),
            [s](benchmark::State &st) { BM_TypePartNumber<TInStoreRoomElement>(st, s); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(200);
        benchmark::RegisterBenchmark(
            ("Form/TypeIssuePartNumber/" + n).c_str(),
            [s](benchmark::State &st) { BM_TypePartNumber<TOutStoreRoomElement>(st, s); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(200);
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
