/*
 * Starts the main window in a temporary folder and drives it from tests, through simulated mouse
 * input or by calling the window and the page's interfaces directly. SetUp redirects settings and
 * data paths before it builds the program units and the window, and TearDown takes the same things
 * apart in reverse dependency order. Opening a book goes through the window, and its success is
 * read back from the window's GetAccountBook. The data helpers then fetch that book's connection
 * anew on each call. Most driving helpers run the event loop before they return, so that a test
 * sees the effects of what it did.
 */
#include "MainWindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSettings>
#include <QTextBrowser>

#include "accountbook/AccountBook.h"
#include "accountbook/PgConnection.h"
#include "framework/comm/MasterDataIntf.h"
#include "framework/comm/Route.h"
#include "widgets/UserMessages.h"
#include "widgets/FolderView.h"
#include "widgets/cellview/CellView.h"
#include "reports/ProfitPage.h"
#include "shell/FmServerPassword.h"
#include "shell/Option.h"
#include "support/BookFixture.h"
#include "support/windows/InputHelpers.h"
#include "support/PgTest.h"
#include "support/SqlRun.h"

namespace zq::test {

void MainWindowFixture::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("user")));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, dir.filePath(QStringLiteral("system")));
    // qgetenv gives a null array for an unset variable, and TearDown relies on that to unset it
    // again rather than set it to empty.
    oldDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    oldTitle = QGuiApplication::applicationDisplayName();
    script = SqliteTemplate();
    ASSERT_FALSE(script.isEmpty()) << "the resource library with the template is not built";
    SetAccountBookTemplate(script);
    // No background update check: the tests never leave the machine.
    units = std::make_unique<TProgramUnits>(false);
    answerer = make<TScriptedAnswerer>();
    units->Program()->SetDialogAnswerer(answerer.get());
    window = std::make_unique<TFmMain>();
    window->resize(1000, 680);
    // The lambda reads userName and password when a login takes place, so a test may change them
    // after SetUp. The dialog is filled in and accepted without being shown.
    window->RunLoginDialog = [this](TFmLogin &dialog) {
        dialog.EUserName()->setEditText(userName);
        dialog.EPassWrd()->setText(password);
        return int(QDialog::Accepted);
    };
}

// The timer only closes and records; a test has to check leftOpen itself to fail on what was
// found. It fires inside the nested event loop of a modal box too, which is what frees a blocked
// test.
void MainWindowFixture::closeWhatIsLeftOpen()
{
    watchdog.setInterval(3000);
    QObject::connect(&watchdog, &QTimer::timeout, [this] {
        // The pop-up goes first because a menu can be open over a modal box. One tick closes at
        // most one of each, so stacked boxes take several ticks.
        if (QWidget *popup = QApplication::activePopupWidget()) {
            leftOpen << QStringLiteral("pop-up");
            popup->close();
        }
        if (QWidget *modal = QApplication::activeModalWidget()) {
            leftOpen << modal->windowTitle();
            modal->close();
        }
    });
    watchdog.start();
}

void MainWindowFixture::TearDown()
{
    watchdog.stop();
    // The runner set by onMasterForm captures this fixture and must not outlive it.
    SetMasterDialogRunner({});
    // The window goes before the server database is dropped, since PostgreSQL refuses to drop a
    // database that still has sessions, and before the units it was built on.
    window.reset();
    if (!serverDatabase.isEmpty())
        DropBookDatabase(serverDatabase);
    units.reset();
    SetAccountBookTemplate({});
    if (oldDataHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", oldDataHome);
    QGuiApplication::setApplicationDisplayName(oldTitle);
}

// Failures are recorded with EXPECT because the ASSERT macros return without a value and so fit
// only void functions. The path is returned even when the file could not be created.
QString MainWindowFixture::newBook(const QString &name)
{
    const QString path = dir.filePath(name);
    QString error;
    EXPECT_TRUE(TFileAccountBookElement::CreateBookFile(path, error, script)) << error.toStdString();
    return path;
}

// Needs an open book. A fatal failure in exec returns only from exec, so without a book each of
// the three inserts reports its own failure.
void MainWindowFixture::addPartnersAndPart()
{
    exec(QStringLiteral("insert into EProvider (IID,PathIID,ProviderName,SerialCode) values ('%1','%2',"
                        "'株洲配件厂','P-01')")
             .arg(Guid::create().toString(), GUID_ModuleProvider.toString()));
    exec(QStringLiteral("insert into ECustomer (IID,PathIID,CustomerName,SerialCode) values ('%1','%2',"
                        "'湘江机械','C-01')")
             .arg(Guid::create().toString(), GUID_ModuleCustomer.toString()));
    exec(QStringLiteral("insert into EWare (IID,PathIID,SerialCode,WareName,UnitName,InPrice,OutPrice) "
                        "values ('%1','%2','A-1','机油滤清器','个',8,15)")
             .arg(Guid::create().toString(), GUID_ModuleWare.toString()));
}

QPushButton *MainWindowFixture::newButton(const char *name)
{
    window->SetActivePage(2);
    QApplication::processEvents();
    return window->findChild<QPushButton *>(QString::fromLatin1(name));
}

bool MainWindowFixture::navigate(const QString &path)
{
    const bool ok = window->BeforeNavigate(QStringLiteral("vantis:") + path);
    QApplication::processEvents();
    return ok;
}

// Asks the shown element for its menu items instead of clicking. A disabled item counts as
// missing. The loop does not stop at the first match, so every enabled item with this caption
// runs.
void MainWindowFixture::pageCommand(const QString &caption)
{
    auto menu = query<IContextMenuAble>(current());
    ASSERT_TRUE(menu);
    TMenuItemDynArray items;
    menu->GetMenuItems(items, IHtmlAble::IID, {});
    bool ran = false;
    for (const TMenuItem &a : items) {
        if (a.Caption == caption && a.Enabled) {
            // As the page's menu runs it: what the command asks is asked between its rounds.
            RunWithUser([&] { a.Trigger(); });
            ran = true;
        }
    }
    EXPECT_TRUE(ran) << caption.toStdString();
    QApplication::processEvents();
}

Ref<ISqlDataConn> MainWindowFixture::conn()
{
    Ref<ISqlAccountBookElement> book = window ? window->GetAccountBook() : Ref<ISqlAccountBookElement>();
    return book ? book->GetSqlDataConn() : Ref<ISqlDataConn>();
}

// The result of the query is not checked: no open book and a failed query also give a null value,
// without a test failure.
QVariant MainWindowFixture::value(const QString &sql)
{
    QVariant v;
    if (Ref<ISqlDataConn> c = conn())
        c->QueryValueOrNull(sql, v);
    return v;
}

void MainWindowFixture::exec(const QString &sql)
{
    Ref<ISqlDataConn> c = conn();
    ASSERT_TRUE(c) << "no book is open";
    ExecOrFail(*c, sql);
}

void MainWindowFixture::exec(const TBoundStatement &statement)
{
    Ref<ISqlDataConn> c = conn();
    ASSERT_TRUE(c) << "no book is open";
    ExecOrFail(*c, statement);
}

// The statements are joined the connection's way and sent in one call; on failure the message
// lists the batch, one statement per line.
void MainWindowFixture::exec(const QStringList &batch)
{
    Ref<ISqlDataConn> c = conn();
    ASSERT_TRUE(c) << "no book is open";
    ASSERT_EQ(c->ExecuteBatch(c->JoinStatements(batch)), S_OK) << batch.join(u'\n').toStdString();
}

bool MainWindowFixture::openNewBook(const QString &name)
{
    window->OpenJetFileAndLogin(newBook(name));
    EXPECT_TRUE(window->GetAccountBook()) << "the new book did not open";
    return bool(window->GetAccountBook());
}

bool MainWindowFixture::openNewServerBook()
{
    PgLogin admin;
    if (!TestServerLogin(admin)) {
        ADD_FAILURE() << "no PostgreSQL test server";
        return false;
    }
    // Stored before the book is opened, so that TearDown drops the database even when opening
    // fails.
    serverDatabase = NewBookDatabase();
    if (serverDatabase.isEmpty())
        return false;
    GlobalOption->SetSqlUser(admin.user);
    // The runner is static and refers to the local admin, so it has to be cleared before this
    // method returns.
    TFmServerPassword::Runner = [&admin](TFmServerPassword &dialog) {
        dialog.EPassWrd()->setText(admin.password);
        return int(QDialog::Accepted);
    };
    // Host localhost, port 5432 and database b1 give "SRV:localhost:5432|b1".
    window->OpenAccountBookAddress(
        QStringLiteral("SRV:%1:%2|%3").arg(admin.host, admin.port, serverDatabase));
    TFmServerPassword::Runner = nullptr;
    EXPECT_TRUE(window->GetAccountBook()) << "the new server book did not open";
    return bool(window->GetAccountBook());
}

Ref<IInterface> MainWindowFixture::current()
{
    Ref<IInterface> element;
    if (Ref<IRoute> route = window->GetRoute())
        route->GetCurrent(element);
    return element;
}

// Searches the whole temporary folder, which holds the user and system settings paths set in
// SetUp. QSettings writes with a delay, so a value not yet synced to disk does not appear.
QString MainWindowFixture::storedSettingsText() const
{
    QString all;
    QDirIterator it(dir.path(), {QStringLiteral("*.conf"), QStringLiteral("*.ini")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            all += QString::fromUtf8(f.readAll());
    }
    return all;
}

QString MainWindowFixture::currentCaption()
{
    Ref<IElement> e = query<IElement>(current());
    return e ? e->GetCaption() : QString();
}

bool MainWindowFixture::waitForHomeFigures()
{
    // On any other page home is null: the loop is skipped and the test fails at once. home holds
    // no reference, so the window must stay on the page while events run.
    auto *home = dynamic_cast<TProfitPageElement *>(query<IViewElement>(current()).get());
    QElapsedTimer clock;
    clock.start();
    while (home && home->FiguresPending() && clock.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(home && !home->FiguresPending()) << "the home page's figures were not shown";
    return home && !home->FiguresPending();
}

} // namespace zq::test

namespace zq::test {

TFolderView *MainWindowFixture::tree()
{
    return window->findChild<TFolderView *>();
}

// The captions start below the first top-level item; an empty path returns that item itself. Among
// children with the same caption the first one wins.
QTreeWidgetItem *MainWindowFixture::node(const QStringList &path)
{
    TFolderView *t = tree();
    if (!t || t->topLevelItemCount() == 0)
        return nullptr;
    QTreeWidgetItem *at = t->topLevelItem(0);
    for (const QString &caption : path) {
        // Expanded and given a round of events before the search, so that children added on
        // expanding are found.
        at->setExpanded(true);
        QApplication::processEvents();
        QTreeWidgetItem *next = nullptr;
        for (int i = 0; i < at->childCount() && !next; ++i)
            if (at->child(i)->text(0) == caption)
                next = at->child(i);
        if (!next)
            return nullptr;
        at = next;
    }
    return at;
}

// item must belong to the tree; check node's result for null first. Scrolling comes before the
// rectangle is taken, as the position is only good for an item in view.
void MainWindowFixture::click(QTreeWidgetItem *item)
{
    TFolderView *t = tree();
    t->scrollToItem(item);
    const QPoint pos = t->visualItemRect(item).center();
    QMouseEvent press(QEvent::MouseButtonPress, pos, t->viewport()->mapToGlobal(pos), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // The last button argument is what is still held down: the left button during the press, none
    // after the release.
    QMouseEvent release(QEvent::MouseButtonRelease, pos, t->viewport()->mapToGlobal(pos), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(t->viewport(), &press);
    QApplication::sendEvent(t->viewport(), &release);
    QApplication::processEvents();
}

TCellView *MainWindowFixture::listView()
{
    return dynamic_cast<TCellView *>(window->LView()->Widget());
}

// A fixed wait: it takes the full 300 ms even with nothing to do, and its end does not prove that
// the lists are complete.
void MainWindowFixture::settle()
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 300)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

void MainWindowFixture::openPath(const QString &path)
{
    window->GoToPath(path);
    settle();
}

QStringList MainWindowFixture::rightClick(QWidget *w, QPoint at, const std::function<void(QMenu *)> &inspect)
{
    return input::rightClickMenu(w, at, inspect);
}

bool MainWindowFixture::runRightClickCommand(QWidget *w, QPoint at, const QString &caption)
{
    bool ran = false;
    const QStringList texts = rightClick(w, at, [&](QMenu *menu) {
        // The whole action text is compared, including any mnemonic ampersand.
        for (QAction *a : menu->actions())
            if (a->text() == caption && a->isEnabled()) {
                // Closed before the command runs, so that a dialog the command opens does not come
                // up under an open menu.
                menu->close();
                a->trigger();
                ran = true;
                return;
            }
    });
    EXPECT_TRUE(ran) << caption.toStdString() << " not in " << texts.join(' ').toStdString();
    QApplication::processEvents();
    return ran;
}

bool MainWindowFixture::clickPageLink(const QString &caption)
{
    auto *page = window->findChild<QTextBrowser *>();
    EXPECT_TRUE(page && page->isVisible()) << "no page is shown";
    if (!page || !page->isVisible())
        return false;
    // This searches the text, not the anchors, and ignores case: the first occurrence of caption
    // is clicked, and true means only that the click was made.
    const QTextCursor link = page->document()->find(caption);
    EXPECT_FALSE(link.isNull()) << caption.toStdString() << " not on the page";
    if (link.isNull())
        return false;
    QTextCursor inside(page->document());
    // One character in, to land inside the link: for text at 10 to 14 the click goes to position
    // 11, while position 10 is the edge shared with whatever precedes it.
    inside.setPosition(link.selectionStart() + 1);
    input::mouseClick(page->viewport(), Qt::LeftButton, Qt::NoModifier, page->cursorRect(inside).center());
    QApplication::processEvents();
    return true;
}

void MainWindowEngineTest::SetUp()
{
    MainWindowFixture::SetUp();
    if (GetParam() == Engine::Postgres)
        ZQ_REQUIRE_PG();
}

bool MainWindowEngineTest::openEngineBook()
{
    if (GetParam() == Engine::Sqlite)
        return openNewBook();
    return openNewServerBook();
}

// Needs an open book. Each insert carries at most 5000 rows: 12000 parts go in as 5000, 5000 and
// 2000. A failure stops the loop but leaves the earlier batches written. A count of 0 writes
// nothing and succeeds.
bool MainWindowEngineTest::addParts(int count, int digits)
{
    Ref<ISqlDataConn> conn = window->GetAccountBook()->GetSqlDataConn();
    for (int from = 0; from < count; from += 5000) {
        QStringList values;
        // The number fills both places of %3, padded with zeros: 7 with 4 digits gives P0007 and
        // 配件0007. A longer number is not cut, so 12345 gives P12345.
        for (int i = from; i < std::min(count, from + 5000); ++i)
            values << QStringLiteral("(%1,%2,'P%3','配件%3')")
                          .arg(conn->GetDialect().GuidToSQL(Guid::create()),
                               conn->GetDialect().GuidToSQL(GUID_ModuleWare))
                          .arg(i, digits, 10, QLatin1Char('0'));
        const HResult r = conn->ExecuteBatch(conn->JoinStatements(
            {QStringLiteral("insert into EWare (IID,PathIID,SerialCode,WareName) values ") +
             values.join(u',')}));
        EXPECT_EQ(r, S_OK);
        if (r != S_OK)
            return false;
    }
    return true;
}

// Unlike click, this does not scroll, so the row must already be in view. Both clicks go to the
// centre of its first cell.
void MainWindowFixture::doubleClickRow(int row)
{
    TCellView *cells = listView();
    ASSERT_TRUE(cells);
    const QRect r = cells->visualRect(cells->model()->index(row, 0));
    input::mouseClick(cells->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    input::mouseDClick(cells->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    QApplication::processEvents();
}

} // namespace zq::test
