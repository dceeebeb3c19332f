// Login to the painted main window on the file book of 10,000 and of 100,000 parts, and on the same
// books copied to the server ZQ_PG_INFO names (when it names one), set against a bare Qt window
// that reads the same book through the raw engine (its part count and first screen of parts into a
// table) in the same run. The report gives the medians and the ratio for each size, the part from the
// login dialog's OK to the painted window, and when the home page's figures, worked out after the
// first paint, were shown. Then the conversion at the first
// login of the large book as the previous revision made it, beside the former rebuild.
//
//   bench_opening [--scale X] [--book FILE] [--small-book FILE] [benchmark options]
// Without --book the books are written first by bench_book's generator (beside this program): the
// large one at the scale given (ZQ_BENCH_SCALE, 1 = 100,000 parts), the small one a tenth of it.

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QSettings>
#include <QTableWidget>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "LargeBook.h"
#include "ServerBook.h"
#include "accountbook/SchemaMend.h"
#include "accountbook/zqAccountBook.h"
#include "framework/comm/ResourceLibrary.h"
#include "framework/comm/DialogAnswerer.h"
#include "reports/ProfitPage.h"
#include "shell/FmLogin.h"
#include "shell/FmMain.h"
#include "shell/FmServerPassword.h"
#include "shell/Option.h"
#include "shell/KestromaProgram.h"
#include "shell/Startup.h"
#include "support/OlderBook.h"

using namespace zq;

namespace {

bench::TLargeBook *g_books = nullptr;
TFmMain *g_window = nullptr;
// When the login dialog's OK was pressed, on the run's clock.
QElapsedTimer g_clock;
qint64 g_okAtNs = 0;

// The shell's own window: opens the book as a dealer does (the checks at opening, the login
// dialog answered at once, the home page) until the window has painted. openMs: the part before
// the login (the checks at opening); okMs: the part from the dialog's OK on.
bool programLogin(const QString &address, double &openMs, double &okMs)
{
    QElapsedTimer t;
    t.start();
    Ref<ISqlAccountBookElement> book = OpenBookForUse(address);
    openMs = double(t.nsecsElapsed()) / 1e6;
    g_window->LoginBook(book);
    if (!g_window->GetAccountBook())
        return false;
    g_window->repaint();
    okMs = double(g_clock.nsecsElapsed() - g_okAtNs) / 1e6;
    return true;
}

// Milliseconds from the first paint until the home page shows its figures; -1 when they never come.
double figuresShown()
{
    QElapsedTimer t;
    t.start();
    Ref<IInterface> current;
    if (Ref<IRoute> route = g_window->GetRoute())
        route->GetCurrent(current);
    auto *home = dynamic_cast<TProfitPageElement *>(query<IViewElement>(current).get());
    while (home && home->FiguresPending() && t.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!home || home->FiguresPending())
        return -1;
    g_window->repaint();
    return double(t.nsecsElapsed()) / 1e6;
}

// The bare window: the part count in its title and the first screen of parts in a table, painted.
bool paintBareWindow(int count, const QList<QStringList> &rows)
{
    QMainWindow window;
    auto *table = new QTableWidget(&window);
    window.setCentralWidget(table);
    window.resize(1000, 680);
    table->setColumnCount(2);
    table->setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row)
        for (int c = 0; c < 2; ++c)
            table->setItem(row, c, new QTableWidgetItem(rows[row].value(c)));
    window.setWindowTitle(QString::number(count));
    window.show();
    window.repaint();
    return count > 0;
}

// The least a window showing the book does: a session on the file, the count of the parts and
// the first screen of them in a table, painted.
bool bareWindow(const QString &file)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt *stmt = nullptr;
    int count = 0;
    if (sqlite3_prepare_v2(db, "select count(*) from EWare", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        count = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    QList<QStringList> rows;
    if (sqlite3_prepare_v2(db, "select SerialCode, WareName from EWare order by SerialCode limit 40", -1,
                           &stmt, nullptr) == SQLITE_OK)
        while (sqlite3_step(stmt) == SQLITE_ROW)
            rows.append({QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))),
                         QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)))});
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return paintBareWindow(count, rows);
}

// The same on the server: a session on the book's database, the count and the first screen of
// the parts, painted.
bool bareServerWindow(const QString &connInfo)
{
    PGconn *pg = PQconnectdb(connInfo.toUtf8().constData());
    if (PQstatus(pg) != CONNECTION_OK) {
        PQfinish(pg);
        return false;
    }
    PGresult *r = PQexec(pg, "select count(*) from EWare");
    const int count = PQresultStatus(r) == PGRES_TUPLES_OK ? std::atoi(PQgetvalue(r, 0, 0)) : 0;
    PQclear(r);
    QList<QStringList> rows;
    r = PQexec(pg, "select SerialCode, WareName from EWare order by SerialCode limit 40");
    if (PQresultStatus(r) == PGRES_TUPLES_OK)
        for (int row = 0; row < PQntuples(r); ++row)
            rows.append({QString::fromUtf8(PQgetvalue(r, row, 0)), QString::fromUtf8(PQgetvalue(r, row, 1))});
    PQclear(r);
    PQfinish(pg);
    return paintBareWindow(count, rows);
}

// The server books: the file books' rows in new databases of the server ZQ_PG_INFO names.
struct TServerBooks
{
    QString info, host, port, user, password;
    std::unique_ptr<test::SchemaDb> db[2];
    QString database[2];
};
TServerBooks *g_server = nullptr;

double millis(const std::function<bool()> &work, bool &ok)
{
    QElapsedTimer t;
    t.start();
    ok = work();
    return double(t.nsecsElapsed()) / 1e6;
}

// Login to the painted main window beside the bare window; range(0): 0 the small book, 1 the large
// one; range(1): 0 the file book, 1 the server book.
void BM_LoginToMainWindow(benchmark::State &state)
{
    const bool server = state.range(1) == 1;
    const int which = int(state.range(0));
    const QString file = which == 0 ? g_books->smallFile : g_books->file;
    if (server && (!g_server || !g_server->db[which])) {
        state.SkipWithError("no server book (ZQ_PG_INFO names no server)");
        return;
    }
    const QString address =
        server ? QStringLiteral("SRV:%1:%2|%3").arg(g_server->host, g_server->port, g_server->database[which])
               : QStringLiteral("JET4:") + file;
    const QString connInfo =
        server ? bench::ConnInfoFor(g_server->info, g_server->database[which]) : QString();
    std::vector<double> program, bare, opening, fromOk, figures;
    for (auto _ : state) {
        bool ok = false;
        double openMs = 0, okMs = 0;
        const double p = millis([&] { return programLogin(address, openMs, okMs); }, ok);
        opening.push_back(openMs);
        fromOk.push_back(okMs);
        if (!ok) {
            state.SkipWithError("the book did not open in the window");
            return;
        }
        const double f = figuresShown();
        if (f < 0) {
            state.SkipWithError("the home page's figures were never shown");
            return;
        }
        figures.push_back(p + f);
        g_window->Logout();
        QApplication::processEvents();
        const double b = millis([&] { return server ? bareServerWindow(connInfo) : bareWindow(file); }, ok);
        if (!ok) {
            state.SkipWithError("the bare window did not read the book");
            return;
        }
        program.push_back(p);
        bare.push_back(b);
        state.SetIterationTime(p / 1e3);
    }
    const double pm = bench::Median(program), bm = bench::Median(bare);
    state.counters["login_ms"] = pm;
    state.counters["of_it_opening_ms"] = bench::Median(opening);
    state.counters["of_it_from_ok_ms"] = bench::Median(fromOk);
    state.counters["bare_window_ms"] = bm;
    state.counters["ratio"] = bm > 0 ? pm / bm : 0;
    state.counters["home_figures_ms"] = bench::Median(figures);
    state.counters["book_MB"] = double(QFileInfo(file).size()) / 1e6;
    std::printf("%s %s book: login to the painted main window %.1f ms (opening checks %.1f ms, from the "
                "dialog's OK %.1f ms), bare Qt window %.1f ms, ratio %.2f; the home page's figures shown at "
                "%.1f ms\n",
                which == 0 ? "small" : "large", server ? "server" : "file", pm, bench::Median(opening),
                bench::Median(fromOk), bm, bm > 0 ? pm / bm : 0, bench::Median(figures));
}
BENCHMARK(BM_LoginToMainWindow)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);

// Runs the statements in one transaction on the raw engine; false when one fails.
bool rawBatch(const QString &file, const QStringList &statements)
{
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
              SQLITE_OK;
    ok = ok && sqlite3_exec(db, "PRAGMA cache_size = -8192; BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (const QString &sql : statements)
        ok = ok && sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok && db)
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// The conversion at the first login of a large book of the previous revision, beside what it cost
// before on the raw engine in the same run: the stock table made again and filled from every stock
// row (with the same triggers and views).
void BM_ConvertPreviousRevision(benchmark::State &state)
{
    // A large book named that is of the previous revision already is copied for each round as it is.
    QString older = g_books->dir.filePath(QStringLiteral("older.zdb"));
    const QString work = g_books->dir.filePath(QStringLiteral("convert.zdb"));
    {
        auto book = make<TFilezqAccountBookElement>(g_books->file);
        QVariant revision;
        book->QueryValueOrNull(QStringLiteral("select TxtValue from DbOption where IID='%1'")
                                   .arg(GUID_DbOptionViewsRevision.toString()),
                               revision);
        book->Close();
        if (revision.toString() == QString::number(kBookViewsRevision - 1))
            older = g_books->file;
    }
    if (!QFileInfo::exists(older) &&
        (!QFile::copy(g_books->file, older) || !rawBatch(older, test::FileBookRevision12()))) {
        state.SkipWithError("the book of the previous revision could not be made");
        return;
    }
    const QByteArray script = LoadResourceData(QStringLiteral("schema/sqlite.sql"));
    QStringList rebuild = {QStringLiteral("DROP TABLE RWareFigure;"),
                           TemplateSection(script, QStringLiteral("Part stock")),
                           TemplateSection(script, QStringLiteral("Stock row figures"))};
    for (const char *view : {"QWareStoreByStoreRoom", "QWareStockCheck"})
        rebuild << QStringLiteral("DROP VIEW IF EXISTS %1;").arg(QLatin1String(view))
                << TemplateViewStatement(script, QLatin1String(view));
    std::vector<double> program, before;
    for (auto _ : state) {
        QFile::remove(work);
        if (!QFile::copy(older, work)) {
            state.SkipWithError("the book could not be copied");
            return;
        }
        bool ok = false;
        const double p = millis(
            [&] {
                auto book = make<TFilezqAccountBookElement>(work);
                const bool done = MendBookViews(static_cast<IZqAccountBookElement *>(book.get())) == S_OK;
                book->Close();
                return done;
            },
            ok);
        if (!ok) {
            state.SkipWithError("the conversion failed");
            return;
        }
        QFile::remove(work);
        QFile::copy(older, work);
        const double b = millis([&] { return rawBatch(work, rebuild); }, ok);
        if (!ok) {
            state.SkipWithError("the former conversion failed on the raw engine");
            return;
        }
        program.push_back(p);
        before.push_back(b);
        state.SetIterationTime(p / 1e3);
    }
    QFile::remove(work);
    const double pm = bench::Median(program), bm = bench::Median(before);
    state.counters["conversion_ms"] = pm;
    state.counters["former_rebuild_raw_ms"] = bm;
    std::printf("conversion of the previous revision's large book %.1f ms; the former rebuild of its stock "
                "table on the raw engine %.1f ms\n",
                pm, bm);
}
BENCHMARK(BM_ConvertPreviousRevision)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::TLargeBook books;
    if (!bench::PrepareLargeBook(argc, argv, books, true))
        return 1;
    g_books = &books;
    // The program's settings live in the run's folder: nothing of the user's is read or written.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       books.dir.filePath(QStringLiteral("user")));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope,
                       books.dir.filePath(QStringLiteral("system")));
    qputenv("XDG_DATA_HOME", books.dir.filePath(QStringLiteral("data")).toUtf8());
    TProgramUnits units(false);
    Ref<TScriptedAnswerer> answerer = make<TScriptedAnswerer>();
    units.Program()->SetDialogAnswerer(answerer.get());
    TFmMain window;
    window.resize(1000, 680);
    g_clock.start();
    window.RunLoginDialog = [](TFmLogin &dialog) {
        dialog.EUserName()->setEditText(QStringLiteral("Administrator"));
        dialog.EPassWrd()->setText(QString());
        g_okAtNs = g_clock.nsecsElapsed();
        return int(QDialog::Accepted);
    };
    window.show();
    g_window = &window;
    // The server books, logged in to as the window does: the stored role, its password typed.
    TServerBooks server;
    server.info = bench::PgConnInfo();
    if (!server.info.isEmpty()) {
        for (const QString &pair : server.info.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString key = pair.section(QLatin1Char('='), 0, 0),
                          value = pair.section(QLatin1Char('='), 1);
            if (key == QLatin1String("host"))
                server.host = value;
            else if (key == QLatin1String("port"))
                server.port = value;
            else if (key == QLatin1String("user"))
                server.user = value;
            else if (key == QLatin1String("password"))
                server.password = value;
        }
        for (int which : {0, 1}) {
            try {
                server.db[which] = test::SchemaDb::createPostgres(server.info);
                server.db[which]->createBook();
                if (!bench::CopyToServer(which == 0 ? books.smallFile : books.file, *server.db[which]))
                    server.db[which].reset();
                else
                    server.database[which] =
                        server.db[which]->value(QStringLiteral("select current_database()"));
            } catch (const std::exception &e) {
                std::fprintf(stderr, "no server book: %s\n", e.what());
                server.db[which].reset();
            }
        }
        GlobalOption->SetSqlUser(server.user);
        TFmServerPassword::Runner = [&server](TFmServerPassword &dialog) {
            dialog.EPassWrd()->setText(server.password);
            return int(QDialog::Accepted);
        };
        g_server = &server;
    }
    int rest = int(books.rest.size());
    benchmark::Initialize(&rest, books.rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    window.Logout();
    return 0;
}
