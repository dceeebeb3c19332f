// Opening a book as a dealer gets it: the program started in a fresh process with the book named,
// its login answered at once, until the main window shows the book painted (and, apart, until the
// home page's figures, worked out after the first paint, are shown), set against the floor in the
// same run: a small Qt program, also started fresh, that reads the same book through the raw engine
// (its part count and first screen of parts into a table) and paints it. On the file book of 10,000
// and of 100,000 parts, and on the same books copied to the server ZQ_PG_INFO names (when it names
// one). Each start is timed from the moment the process is spawned to the moment it says it painted,
// on the machine's steady clock. Left out: a cold OS cache (one start of each goes first, untimed,
// so the book and the programs' files are cached; the program's settings are then those of a
// second start), the background update check and the program's shut-down. The program is this benchmark's
// own executable in its opening mode (the program's start-up, login answered), the floor
// bench_opening_floor beside it.
// Then, labelled for what it is, a login in a program already running (its main window made, its
// start-up left out) beside the bare window in the same process, and the conversion at the first
// login of the large book as the previous revision made it, beside the former rebuild.
//
//   bench_opening [--scale X] [--book FILE] [--small-book FILE] [benchmark options]
// Without --book the books are written first by bench_book's generator (beside this program): the
// large one at the scale given (ZQ_BENCH_SCALE, 1 = 100,000 parts), the small one a tenth of it.

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "BareWindow.h"
#include "LargeBook.h"
#include "ServerBook.h"
#include "accountbook/SchemaMend.h"
#include "accountbook/zqAccountBook.h"
#include "framework/comm/DialogAnswerer.h"
#include "framework/comm/ProcessMemory.h"
#include "framework/comm/ResourceLibrary.h"
#include "reports/ProfitPage.h"
#include "shell/FmLogin.h"
#include "shell/FmMain.h"
#include "shell/FmServerPassword.h"
#include "shell/KestromaProgram.h"
#include "shell/Option.h"
#include "shell/Startup.h"
#include "support/OlderBook.h"

using namespace zq;

namespace {

// A moment of the machine's steady clock in nanoseconds, the same in every process.
qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The program's settings live in the run's folder: nothing of the user's is read or written.
void useRunSettings(const QString &dir)
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir + QStringLiteral("/user"));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, dir + QStringLiteral("/system"));
}

// The server ZQ_PG_INFO names, as its connection text and the parts a login to it types.
struct TServerLogin
{
    QString info, host, port, user, password;
};

TServerLogin serverLogin()
{
    TServerLogin l;
    l.info = bench::PgConnInfo();
    for (const QString &pair : l.info.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString key = pair.section(QLatin1Char('='), 0, 0), value = pair.section(QLatin1Char('='), 1);
        if (key == QLatin1String("host"))
            l.host = value;
        else if (key == QLatin1String("port"))
            l.port = value;
        else if (key == QLatin1String("user"))
            l.user = value;
        else if (key == QLatin1String("password"))
            l.password = value;
    }
    return l;
}

// The login as the window does for the server: the stored role, its password typed.
void answerServerLogin(const TServerLogin &login)
{
    GlobalOption->SetSqlUser(login.user);
    TFmServerPassword::Runner = [password = login.password](TFmServerPassword &dialog) {
        dialog.EPassWrd()->setText(password);
        return int(QDialog::Accepted);
    };
}

// The login dialog answered at once: the administrator with an empty password.
int answerLogin(TFmLogin &dialog)
{
    dialog.EUserName()->setEditText(QStringLiteral("Administrator"));
    dialog.EPassWrd()->setText(QString());
    return int(QDialog::Accepted);
}

// The home page the window shows after a login; null while it shows another.
TProfitPageElement *homePage(TFmMain &window)
{
    Ref<IInterface> current;
    if (Ref<IRoute> route = window.GetRoute())
        route->GetCurrent(current);
    return dynamic_cast<TProfitPageElement *>(query<IViewElement>(current).get());
}

// The opening mode (a child of the benchmark): the program's start-up as its executable makes it,
// with the book at address (a file, or "SRV:" a server book, opened as the stored book) and the
// login answered; prints "window NS" once the book is open and the main window painted, then
// "figures NS" once the home page shows its figures, and ends.
int openingMode(int argc, char **argv)
{
    KeepFreedMemoryForReuse();
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quendrix"));
    QCoreApplication::setApplicationName(QStringLiteral("zq"));
    const QStringList args = app.arguments();
    useRunSettings(args.value(2));
    const QString address = args.value(3);
    TProgramUnits units(/*backgroundUpdateCheck=*/false);
    Ref<TScriptedAnswerer> answerer = make<TScriptedAnswerer>();
    units.Program()->SetDialogAnswerer(answerer.get());
    QStringList commandLine;
    if (address.startsWith(QLatin1String("SRV:"))) {
        answerServerLogin(serverLogin());
        GlobalOption->SetDefaultUNC(address);
    } else {
        commandLine << address;
    }
    std::unique_ptr<TFmMain> window = StartMainWindow(commandLine);
    if (!window)
        return 1;
    // Asked again, the login was refused: the start fails at once rather than at the time limit.
    window->RunLoginDialog = [asked = 0](TFmLogin &dialog) mutable {
        if (++asked == 1)
            return answerLogin(dialog);
        std::fprintf(stderr, "the login was refused\n");
        QCoreApplication::exit(3);
        return int(QDialog::Rejected);
    };
    // Polled: the book opens from a message the start-up posted, inside which other events run.
    bool painted = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        TProfitPageElement *home = window->GetAccountBook() ? homePage(*window) : nullptr;
        if (!home)
            return;
        if (!painted) {
            window->repaint();
            std::printf("window %lld\n", static_cast<long long>(nowNs()));
            std::fflush(stdout);
            painted = true;
        }
        if (home->FiguresPending())
            return;
        window->repaint();
        std::printf("figures %lld\n", static_cast<long long>(nowNs()));
        std::fflush(stdout);
        app.quit();
    });
    poll.start(1);
    QTimer::singleShot(120000, &app, [&app] { app.exit(2); });
    const int rc = app.exec();
    window.reset();
    return rc;
}

bench::TLargeBook *g_books = nullptr;
TFmMain *g_window = nullptr;
// When the login dialog's OK was pressed, on the run's clock.
QElapsedTimer g_clock;
qint64 g_okAtNs = 0;

// The server books: the file books' rows in new databases of the server ZQ_PG_INFO names.
struct TServerBooks
{
    TServerLogin login;
    std::unique_ptr<test::SchemaDb> db[2];
    QString database[2];
};
TServerBooks *g_server = nullptr;

// The book of a benchmark's arguments: range(0) 0 the small book, 1 the large one; range(1) 0 the
// file book, 1 the server book. False (the benchmark skipped) when there is no such server book.
struct TBookOfRun
{
    QString file, address, connInfo;
    bool server = false;
};

bool bookOfRun(benchmark::State &state, TBookOfRun &b)
{
    b.server = state.range(1) == 1;
    const int which = int(state.range(0));
    b.file = which == 0 ? g_books->smallFile : g_books->file;
    if (b.server && (!g_server || !g_server->db[which])) {
        state.SkipWithError("no server book (ZQ_PG_INFO names no server)");
        return false;
    }
    if (b.server) {
        b.address = QStringLiteral("SRV:%1:%2|%3")
                        .arg(g_server->login.host, g_server->login.port, g_server->database[which]);
        b.connInfo = bench::ConnInfoFor(g_server->login.info, g_server->database[which]);
    } else {
        b.address = QStringLiteral("JET4:") + b.file;
    }
    return true;
}

// Starts program with args and answers, per word it printed ("window NS"), the milliseconds from
// the spawn to that moment; empty when it failed.
std::map<QString, double> startTimed(const QString &program, const QStringList &args)
{
    QProcess p;
    const qint64 spawned = nowNs();
    p.start(program, args);
    std::map<QString, double> said;
    if (!p.waitForFinished(240000) || p.exitCode() != 0) {
        p.kill();
        p.waitForFinished();
        std::fprintf(stderr, "%s: %s\n", qPrintable(program), p.readAllStandardError().constData());
        return said;
    }
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 2)
            said[QString::fromLatin1(parts[0])] = double(parts[1].toLongLong() - spawned) / 1e6;
    }
    return said;
}

// A fresh start of the program to the painted main window with the book open, beside a fresh start
// of the floor on the same book; range as bookOfRun.
void BM_StartToMainWindow(benchmark::State &state)
{
    TBookOfRun b;
    if (!bookOfRun(state, b))
        return;
    const QString self = QCoreApplication::applicationFilePath();
    const QString floorProgram =
        QCoreApplication::applicationDirPath() + QStringLiteral("/bench_opening_floor");
    // The server book opens as the stored book, the file book as the program's argument.
    const QStringList programArgs = {QStringLiteral("--opening"), g_books->dir.path(),
                                     b.server ? b.address : b.file};
    const QStringList floorArgs =
        b.server ? QStringList{QStringLiteral("--server"), b.connInfo} : QStringList{b.file};
    std::vector<double> program, floor, figures;
    // Untimed: the first start, which writes the settings and brings the files into the OS cache.
    startTimed(self, programArgs);
    startTimed(floorProgram, floorArgs);
    for (auto _ : state) {
        const std::map<QString, double> p = startTimed(self, programArgs);
        if (!p.count(QStringLiteral("window")) || !p.count(QStringLiteral("figures"))) {
            state.SkipWithError("the program did not show the book");
            return;
        }
        const std::map<QString, double> f = startTimed(floorProgram, floorArgs);
        if (!f.count(QStringLiteral("window"))) {
            state.SkipWithError("the floor did not read the book");
            return;
        }
        program.push_back(p.at(QStringLiteral("window")));
        figures.push_back(p.at(QStringLiteral("figures")));
        floor.push_back(f.at(QStringLiteral("window")));
        state.SetIterationTime(program.back() / 1e3);
    }
    const double pm = bench::Median(program), fm = bench::Median(floor);
    state.counters["start_to_window_ms"] = pm;
    state.counters["floor_ms"] = fm;
    state.counters["ratio"] = fm > 0 ? pm / fm : 0;
    state.counters["home_figures_ms"] = bench::Median(figures);
    state.counters["book_MB"] = double(QFileInfo(b.file).size()) / 1e6;
    state.SetLabel("a fresh process each; left out: a cold OS cache, the update check");
}
BENCHMARK(BM_StartToMainWindow)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);

// The shell's own window, already made in this process: opens the book as a dealer does (the
// checks at opening, the login dialog answered at once, the home page) until the window has
// painted. openMs: the part before the login (the checks at opening); okMs: the part from the
// dialog's OK on.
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
    TProfitPageElement *home = homePage(*g_window);
    while (home && home->FiguresPending() && t.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!home || home->FiguresPending())
        return -1;
    g_window->repaint();
    return double(t.nsecsElapsed()) / 1e6;
}

double millis(const std::function<bool()> &work, bool &ok)
{
    QElapsedTimer t;
    t.start();
    ok = work();
    return double(t.nsecsElapsed()) / 1e6;
}

// A login in the program already running (its main window made and shown, the books opened before
// in the same process) beside the bare window in the same process: start-up left out; range as
// bookOfRun.
void BM_LoginInRunningProgram(benchmark::State &state)
{
    TBookOfRun b;
    if (!bookOfRun(state, b))
        return;
    std::vector<double> program, bare, opening, fromOk, figures;
    for (auto _ : state) {
        bool ok = false;
        double openMs = 0, okMs = 0;
        const double p = millis([&] { return programLogin(b.address, openMs, okMs); }, ok);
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
        const double w = millis(
            [&] { return b.server ? bench::BareServerWindow(b.connInfo) : bench::BareFileWindow(b.file); },
            ok);
        if (!ok) {
            state.SkipWithError("the bare window did not read the book");
            return;
        }
        program.push_back(p);
        bare.push_back(w);
        state.SetIterationTime(p / 1e3);
    }
    const double pm = bench::Median(program), bm = bench::Median(bare);
    state.counters["login_ms"] = pm;
    state.counters["of_it_opening_ms"] = bench::Median(opening);
    state.counters["of_it_from_ok_ms"] = bench::Median(fromOk);
    state.counters["bare_window_ms"] = bm;
    state.counters["ratio"] = bm > 0 ? pm / bm : 0;
    state.counters["home_figures_ms"] = bench::Median(figures);
    state.counters["book_MB"] = double(QFileInfo(b.file).size()) / 1e6;
    state.SetLabel("in a running program: start-up left out");
}
BENCHMARK(BM_LoginInRunningProgram)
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
    if (argc >= 4 && QByteArray(argv[1]) == "--opening")
        return openingMode(argc, argv);
    QApplication app(argc, argv);
    bench::TLargeBook books;
    if (!bench::PrepareLargeBook(argc, argv, books, true))
        return 1;
    g_books = &books;
    useRunSettings(books.dir.path());
    qputenv("XDG_DATA_HOME", books.dir.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", books.dir.filePath(QStringLiteral("config")).toUtf8());
    TProgramUnits units(false);
    Ref<TScriptedAnswerer> answerer = make<TScriptedAnswerer>();
    units.Program()->SetDialogAnswerer(answerer.get());
    TFmMain window;
    window.resize(1000, 680);
    g_clock.start();
    window.RunLoginDialog = [](TFmLogin &dialog) {
        g_okAtNs = g_clock.nsecsElapsed();
        return answerLogin(dialog);
    };
    window.show();
    g_window = &window;
    TServerBooks server;
    server.login = serverLogin();
    if (!server.login.info.isEmpty()) {
        for (int which : {0, 1}) {
            try {
                server.db[which] = test::SchemaDb::createPostgres(server.login.info);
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
        answerServerLogin(server.login);
        g_server = &server;
    }
    int rest = int(books.rest.size());
    benchmark::Initialize(&rest, books.rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    window.Logout();
    return 0;
}
