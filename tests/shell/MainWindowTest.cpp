// The program as a dealer starts it: a new book in the data folder, the login dialog, the main
// window with its links and history, and closing with the login log written.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QFile>
#include <QFontDatabase>
#include <QLineEdit>
#include <QToolButton>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QListWidget>
#include <QRadioButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "accountbook/Account.h"
#include "accountbook/AccountBook.h"
#include "accountbook/zqLogin.h"
#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/DialogAnswerer.h"
#include "framework/comm/GlobalProgram.h"
#include "framework/comm/MasterDataIntf.h"
#include "framework/comm/ResourceLibrary.h"
#include "framework/comm/Route.h"
#include "framework/comm/TextUtils.h"
#include "framework/comm/WidgetHelpers.h"
#include "widgets/FmSelect.h"
#include "widgets/FolderView.h"
#include "widgets/cellview/CellView.h"
#include "framework/opclass/ListItemCollection.h"
#include "shell/EmbedWeb.h"
#include "shell/FmLogin.h"
#include "shell/FmMain.h"
#include "shell/KestromaProgram.h"
#include "shell/Option.h"
#include "shell/Startup.h"
#include "shell/TaskPanel.h"
#include "support/DamagedBook.h"
#include "support/EngineText.h"
#include "support/windows/InputHelpers.h"
#include "support/windows/MainWindowFixture.h"

using namespace zq;

namespace {

// A page that is not stored anywhere, with a sum.
class TestPage : public TInterfacedObject, public IViewElement, public ISumAble
{
    // ISumAble is listed beside IViewElement because the history is handed the page as a plain
    // interface; the window has to find the sum from there to show it in the status panel.
    ZQ_INTERFACES(TInterfacedObject, IViewElement, ISumAble)
public:
    Guid GetID() override { return id; }
    QString GetCaption() override { return QStringLiteral("首页"); }
    QString GetHint() override { return {}; }
    QString GetTypeCaption() override { return QStringLiteral("网页"); }
    Ref<ISynchronizationAble> GetSynchronization() override { return {}; }
    // With vkHtml the window puts the content into its web view, where the test at the end of the
    // first walk looks for 首页内容. A list page would go to the list view instead.
    int GetViewKind() override { return vkHtml; }
    QVariant GetViewContent() override { return QStringLiteral("<p>首页内容</p>"); }
    Guid GetKindID() override { return GUID_NULL; }
    Ref<IUIConnectionPoint> GetConnectionPoint() override { return {}; }
    // The status text expected later is built from GetSum itself through FormatAmountInWan, so
    // this figure can change without touching the check.
    Currency GetSum() override { return Currency::fromDouble(234567); }
    // Drawn once per object, so GetID gives the same answer for the whole life of the page, while
    // two pages have different identities.
    Guid id = Guid::create();
};

// One answer of the login dialog: the password typed, or a cancel.
struct LoginAnswer
{
    // The tests fill this struct by position: {"x"} is a typed password, and a second value of
    // false makes the answer a cancel. Keep the order of the fields, or those cases change their
    // meaning without a compile error.
    QString password;
    bool accept = true;
    QString userName = QStringLiteral("Administrator");
};

// Runs the program's main window without a person at the login dialog. The window asks its
// RunLoginDialog hook for the dialog's result, and the hook takes the next entry of answers. What
// each dialog looked like when it came up is recorded beside it, so a test queues its answers,
// starts a login and then checks the records.
class MainWindowTest : public zq::test::MainWindowFixture
{
protected:
    // The base fixture comes first, since it supplies the window that the hook is set on. A fatal
    // assertion inside it ends just that function, so the failure has to be asked for here before
    // window is used.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The hook belongs to this one window object. A test that replaces the window must set it
        // again, as the first start test does.
        window->RunLoginDialog = [this](TFmLogin &dialog) { return answer(dialog); };
    }

    // Takes the place of running the dialog modally and returns the same kind of code. The state
    // is recorded before the answer is looked up, so a cancelled dialog is counted too.
    int answer(TFmLogin &dialog)
    {
        ++dialogsShown;
        panelOpen << dialog.IsOptionsOpen();
        okEnabled << dialog.BtOk()->isEnabled();
        userLists << dialog.EUserName()->count();
        // The dialog is not shown by this hook otherwise. For a picture it must be shown and its
        // events handled, so that it is laid out before the grab. Clearing the path limits this to
        // one dialog.
        if (!loginShot.isEmpty()) {
            dialog.show();
            QApplication::processEvents();
            dialog.grab().save(loginShot);
            dialog.hide();
            loginShot.clear();
        }
        // An exhausted queue acts as a cancel, so a login that asks once more than the test
        // planned ends instead of going on with made-up input.
        if (answers.isEmpty())
            return QDialog::Rejected;
        const LoginAnswer a = answers.takeFirst();
        if (!a.accept)
            return QDialog::Rejected;
        // The text is set as if typed, so the name need not be one of the entries in the list.
        dialog.EUserName()->setEditText(a.userName);
        dialog.EPassWrd()->setText(a.password);
        return QDialog::Accepted;
    }

    // Counts the rows of the login log by opening the file anew, without logging in, so that
    // counting adds no row of its own. The result is -1 when the book does not open, which keeps
    // that failure apart from a log with 0 rows. The tests call it after the window has logged
    // out.
    qlonglong loginRows(const QString &file)
    {
        Ref<ISqlAccountBookElement> book = units->Program()->OpenJetAccountBook(file);
        if (!book)
            return -1;
        QVariant v;
        book->GetSqlDataConn()->QueryValue(QStringLiteral("select count(*) from LLoginLog"), v);
        book->Close();
        return v.toLongLong();
    }

    // The texts stay in the order they were asked and repeats are kept, so a test can count how
    // often one warning came up.
    QStringList askedTexts() const
    {
        QStringList texts;
        for (const auto &q : answerer->Asked)
            texts << q.Text;
        return texts;
    }

    // Overwrites the book's fifth page; what the file holds afterwards (empty when it failed).
    static QByteArray damagedPage(const QString &file)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadWrite))
            return {};
        // The whole file is read, changed in memory and written back at the same length.
        QByteArray data = f.readAll();
        // The fifth page of 4096 bytes covers offsets 16384 to 20479. The second bound stops at
        // the end of a shorter file: one of 18000 bytes is changed from 16384 to 17999, and one
        // below 16384 bytes is written back as it was.
        for (qsizetype i = 4 * 4096; i < 5 * 4096 && i < data.size(); ++i)
            data[i] = char(0x5A);
        // Reading left the position at the end of the file. Without going back to the start, the
        // write would append a second copy and leave the original page intact.
        f.seek(0);
        f.write(data);
        return data;
    }

    // Used from the front, one entry per dialog. Entries left over stay queued until a test
    // assigns a new list.
    QList<LoginAnswer> answers;
    int dialogsShown = 0;
    // This list and the two after it grow together, one entry per dialog, so the same index in all
    // three describes the same dialog. They are not cleared when a test sets dialogsShown back to
    // 0.
    QList<bool> panelOpen;
    QList<bool> okEnabled;
    QList<int> userLists;
    // Path for a picture of the next dialog; empty means that no picture is taken.
    QString loginShot;
};

TEST_F(MainWindowTest, ChineseFontIsInstalled)
{
    // Without it every Chinese glyph of the pages and pictures is an empty box.
    bool found = false;
    // One family of either kind is enough. The installed names carry a region after the common
    // part, as in "Noto Sans CJK SC", so a part of the name is matched and not the whole.
    for (const QString &family : QFontDatabase::families())
        found = found || family.contains(QLatin1String("Noto Sans CJK"), Qt::CaseInsensitive) ||
                family.contains(QLatin1String("Noto Serif CJK"), Qt::CaseInsensitive);
    EXPECT_TRUE(found);
}

// One long walk on purpose of the history: every page opened here becomes an entry that the back
// and forward table near the end goes through. A page added, removed or moved in the middle
// changes that table and the size expected of the back menu.
TEST_F(MainWindowTest, FirstStartWalksTheTreeOpensListsAndPagesFollowsLinksAndClosesWithTheLoginLog)
{
    // Started as the executable starts it: splash first, the book opened once the loop runs.
    window.reset();
    // The fixture's own window is gone before this one is made, so there is one main window at a
    // time. The call returns before the book is opened, which leaves time to set the login hook
    // below.
    window = StartMainWindow({});
    ASSERT_TRUE(window);
    window->RunLoginDialog = [this](TFmLogin &dialog) { return answer(dialog); };
    // Looks for the splash by its type among the top-level widgets. One that still exists but is
    // hidden counts as gone.
    const auto splashShown = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (dynamic_cast<TFmCopyRight *>(w) && w->isVisible())
                return true;
        return false;
    };
    EXPECT_TRUE(splashShown());
    EXPECT_FALSE(window->GetAccountBook());
    loginShot = input::shotPath(QStringLiteral("login.png"));
    // Queued before the event loop turns, because the login starts from inside the loop and would
    // otherwise find no answer and be cancelled.
    answers << LoginAnswer{};
    QElapsedTimer clock;
    clock.start();
    // Opening the book is driven by events, so they are handled until the first dialog has been
    // answered. The limit of ten seconds turns a start that never reaches the login into a failed
    // check below instead of a hanging test.
    while (dialogsShown == 0 && clock.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(splashShown()) << "the splash goes before the book is opened";

    // The book of a first start lies in the data folder, built from the template.
    const QString file = QDir(qEnvironmentVariable("XDG_DATA_HOME"))
                             .filePath(QCoreApplication::applicationName() + QStringLiteral("/zqdata.wdb"));
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(GlobalOption->GetDefaultUNC(), QStringLiteral("JET4:") + file);
    // A fatal check, because the lines below read entry 0 of the recorded lists, and those are
    // empty when no dialog came up.
    ASSERT_EQ(dialogsShown, 1);
    EXPECT_FALSE(panelOpen[0]) << "a book was given: the options panel stays closed";
    EXPECT_TRUE(okEnabled[0]);
    EXPECT_GE(userLists[0], 1);

    ASSERT_TRUE(window->GetAccountBook());
    // This size is compared again at the very end with the bounds stored on closing, so nothing in
    // between may resize the window.
    window->resize(1000, 680);
    QApplication::processEvents();
    // A new book's own company has no name yet: the program's title alone, nothing dangling.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("配件进销存"));
    EXPECT_EQ(ApplicationTitleText(), window->windowTitle());
    EXPECT_EQ(window->StatusPanelText(1), QStringLiteral("Administrator"));
    EXPECT_TRUE(window->StatusPanelText(4).startsWith(QStringLiteral("业务日期:")));
    ASSERT_EQ(window->TaskTabs()->count(), 4);
    EXPECT_EQ(window->TaskTabs()->tabText(0), QStringLiteral("导航"));
    EXPECT_EQ(window->TaskTabs()->tabText(2), QStringLiteral("制单"));
    EXPECT_GT(window->TaskTabs()->height(), 0) << "tabs added before the window was shown are seen";
    EXPECT_EQ(GlobalOption->GetLastUserName(), QStringLiteral("Administrator"));

    // The navigation tree: the book's root with its groups, opened the way a user opens them.
    auto *tree = window->findChild<TFolderView *>();
    ASSERT_TRUE(tree);
    ASSERT_TRUE(tree->isVisible());
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("我的办公室"));
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
    // Walks down from the root item by caption and takes the first child that matches at each
    // level. The root's own caption is not part of the path. A caption that is not found makes the
    // result null, and the remaining levels then keep it null instead of reading through it.
    const auto node = [tree](const QStringList &path) -> QTreeWidgetItem * {
        QTreeWidgetItem *at = tree->topLevelItem(0);
        for (const QString &caption : path) {
            QTreeWidgetItem *next = nullptr;
            for (int i = 0; at && i < at->childCount() && !next; ++i)
                if (at->child(i)->text(0) == caption)
                    next = at->child(i);
            at = next;
        }
        return at;
    };
    // The parent is opened and the item scrolled into view first, since an item in a closed branch
    // has no rectangle to click. Just the direct parent is opened: 客户 lies one level deeper than
    // the others, and its upper branch is open by then from the earlier clicks. The item must not
    // be null.
    const auto click = [tree](QTreeWidgetItem *item) {
        if (item->parent())
            item->parent()->setExpanded(true);
        tree->scrollToItem(item);
        const QPoint pos = tree->visualItemRect(item).center();
        QMouseEvent press(QEvent::MouseButtonPress, pos, tree->viewport()->mapToGlobal(pos), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // On the release the left button is the one that changed and no button is held any more,
        // hence the two different button arguments.
        QMouseEvent release(QEvent::MouseButtonRelease, pos, tree->viewport()->mapToGlobal(pos),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &press);
        QApplication::sendEvent(tree->viewport(), &release);
        QApplication::processEvents();
    };

    // A grouping node shows the page of its folders, so the view follows the click.
    QTreeWidgetItem *baseInfo = node({QStringLiteral("基本信息")});
    ASSERT_TRUE(baseInfo);
    click(baseInfo);
    EXPECT_EQ(currentCaption(), QStringLiteral("基本信息"));
    EXPECT_FALSE(window->IsListPageShown());
    EXPECT_TRUE(window->EmbedWB()->toPlainText().contains(QStringLiteral("配件目录")));
    ASSERT_TRUE(node({QStringLiteral("基本信息"), QStringLiteral("配件目录")}));

    // A list node shows its list; clicking it again adds no history entry.
    click(node({QStringLiteral("基本信息"), QStringLiteral("配件目录")}));
    EXPECT_EQ(currentCaption(), QStringLiteral("配件目录"));
    EXPECT_TRUE(window->IsListPageShown());
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("配件目录 - ")));
    EXPECT_TRUE(window->StatusPanelText(2).contains(QStringLiteral("共")))
        << window->StatusPanelText(2).toStdString();
    // The second click on the node that is already shown must leave the history alone; the size of
    // the back menu below proves it.
    click(node({QStringLiteral("基本信息"), QStringLiteral("配件目录")}));
    // The back menu leaves out the page being shown. With the root page, 基本信息 and 配件目录 visited, it
    // has the first two; a second entry for the list would make it three.
    const TMenuItemDynArray back = window->GetRoute()->GetBackMenuItems();
    EXPECT_EQ(back.size(), 2) << "the root page shown at login, 基本信息, and this list once";

    click(node({QStringLiteral("基本信息"), QStringLiteral("单位目录")}));
    EXPECT_EQ(currentCaption(), QStringLiteral("单位目录"));
    ASSERT_TRUE(node({QStringLiteral("基本信息"), QStringLiteral("单位目录"), QStringLiteral("客户")}));
    click(node({QStringLiteral("基本信息"), QStringLiteral("单位目录"), QStringLiteral("客户")}));
    EXPECT_EQ(currentCaption(), QStringLiteral("客户"));
    EXPECT_TRUE(window->IsListPageShown());

    // The back button's menu goes back as many steps as its item says, once.
    QToolButton *backButton = nullptr;
    // The button is recognised by the action it carries, as the window has several tool buttons.
    for (QToolButton *b : window->findChildren<QToolButton *>())
        if (b->defaultAction() == window->Action(QStringLiteral("acprior")))
            backButton = b;
    ASSERT_TRUE(backButton && backButton->menu());
    // The menu is not popped up on the screen, so the signal that goes before showing it is sent
    // by hand and the entries are read after it.
    emit backButton->menu()->aboutToShow();
    ASSERT_GE(backButton->menu()->actions().size(), 2);
    EXPECT_EQ(backButton->menu()->actions().first()->text(), QStringLiteral("单位目录"));
    // The first entry means one step: from 客户 back to 单位目录. If the trigger were handled twice, the
    // view would end at 配件目录.
    backButton->menu()->actions().first()->trigger();
    QApplication::processEvents();
    EXPECT_EQ(currentCaption(), QStringLiteral("单位目录"));
    // Going forward again puts the history back at its newest entry, so the pages opened next are
    // added after 客户 and nothing is cut off.
    window->GoForward();
    QApplication::processEvents();
    EXPECT_EQ(currentCaption(), QStringLiteral("客户"));

    // The keyboard: moving the selection in the focused tree opens the node it reaches.
    QTreeWidgetItem *system = node({QStringLiteral("系统管理")});
    ASSERT_TRUE(system);
    click(system);
    QTreeWidgetItem *logNode = node({QStringLiteral("系统管理"), QStringLiteral("登录日志")});
    ASSERT_TRUE(logNode);
    window->activateWindow();
    // Start from the node above without opening it (it is a list of its own).
    tree->clearFocus();
    // Takes the sibling directly above the log node, so one press of the down key reaches it. This
    // needs the log node not to be the first child. Had the sibling been opened here, it would be
    // one more history entry and the table of steps below would no longer fit.
    tree->setCurrentItem(logNode->parent()->child(logNode->parent()->indexOfChild(logNode) - 1));
    tree->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(tree->hasFocus());
    // Sent straight to the tree, so it does not depend on how the platform delivers keys. The
    // focus was checked just before, since the window reacts to a moved selection in the focused
    // tree.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(tree, &down);
    QApplication::processEvents();
    ASSERT_EQ(tree->currentItem(), logNode);
    EXPECT_EQ(currentCaption(), QStringLiteral("登录日志"));
    EXPECT_FALSE(window->IsListPageShown());
    EXPECT_TRUE(window->EmbedWB()->toPlainText().contains(QStringLiteral("本日登录日志")));

    // A document kind's page; its links (written "Vantis:") open its lists when clicked.
    click(node({QStringLiteral("凭证管理"), QStringLiteral("入库单")}));
    EXPECT_EQ(currentCaption(), QStringLiteral("入库单"));
    EXPECT_FALSE(window->IsListPageShown());
    window->grab().save(input::shotPath(QStringLiteral("mainwindow-page.png")));
    TEmbeddedWB *page = window->EmbedWB();
    QTextCursor cursor = page->document()->find(QStringLiteral("本月入库单"));
    ASSERT_FALSE(cursor.isNull());
    // Setting the position drops the selection and places the cursor after the first character of
    // the found text. Its rectangle then lies inside the link and not on its edge, where a click
    // could miss.
    cursor.setPosition(cursor.selectionStart() + 1);
    const QPoint pos = page->cursorRect(cursor).center();
    // The page writes the scheme with a capital and LinkAt gives the link as written, so the
    // comparison ignores case.
    ASSERT_TRUE(page->LinkAt(pos).startsWith(QStringLiteral("vantis:"), Qt::CaseInsensitive));
    QMouseEvent press(QEvent::MouseButtonPress, pos, page->viewport()->mapToGlobal(pos), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, page->viewport()->mapToGlobal(pos), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(page->viewport(), &press);
    QApplication::sendEvent(page->viewport(), &release);
    QApplication::processEvents();
    EXPECT_EQ(currentCaption(), QStringLiteral("本月入库单"));
    EXPECT_TRUE(window->IsListPageShown());
    // The book is new and holds no receipts, so the list opens with no rows, yet it still has to
    // be shown as a list.
    EXPECT_EQ(window->LView()->GetItemCount(), 0);

    // Back and forward: the view and the tree's selection follow the history.
    const struct
    {
        bool back;
        const char16_t *caption;
        bool list;
    } steps[] = {
        {true, u"入库单", false},    {true, u"登录日志", false}, {true, u"系统管理", false},
        {true, u"客户", true},       {true, u"单位目录", true},  {true, u"配件目录", true},
        {false, u"单位目录", true},  {false, u"客户", true},     {false, u"系统管理", false},
        {false, u"登录日志", false}, {false, u"入库单", false},  {false, u"本月入库单", true},
    };
    for (const auto &step : steps) {
        const QString caption = QString::fromUtf16(step.caption);
        step.back ? window->GoBack() : window->GoForward();
        QApplication::processEvents();
        EXPECT_EQ(currentCaption(), caption);
        EXPECT_EQ(window->IsListPageShown(), step.list) << caption.toStdString();
        // 单位目录 is passed in both directions; the rows are checked and the picture is taken on the
        // way back.
        if (caption == QStringLiteral("单位目录") && step.back) {
            EXPECT_GE(window->LView()->GetItemCount(), 1);
            window->grab().save(input::shotPath(QStringLiteral("mainwindow.png")));
        }
        // 本月入库单 was opened from a link in a page and not from the tree, so the tree's selection is
        // not compared for it.
        if (caption != QStringLiteral("本月入库单")) {
            EXPECT_EQ(tree->currentItem() ? tree->currentItem()->text(0) : QString(), caption);
        }
    }
    // The actions are refreshed by hand to read their state now and not at some later idle moment.
    // The walk ended on the newest entry, so back is possible and forward is not.
    window->UpdateActions();
    EXPECT_TRUE(window->Action(QStringLiteral("acprior"))->isEnabled());
    EXPECT_FALSE(window->Action(QStringLiteral("AcNext"))->isEnabled());

    // A page of its own with a sum shows it in the short form.
    Ref<TestPage> home = make<TestPage>();
    // The page has several interface bases; the cast names the one through which it is turned into
    // the plain interface the history takes.
    window->GetRoute()->Go(Ref<IInterface>(static_cast<IViewElement *>(home.get())));
    EXPECT_TRUE(window->EmbedWB()->toPlainText().contains(QStringLiteral("首页内容")));
    EXPECT_EQ(window->StatusPanelText(2), QStringLiteral("合计=") + FormatAmountInWan(home->GetSum()));

    // Closing stores the bounds and logs out: one row in, one row out.
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->GetAccountBook());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("未登录-配件进销存"));
    // One row for the login and one for the logout. The file is read after the window has closed,
    // because the second row is written on closing.
    EXPECT_EQ(loginRows(file), 2);
    // Starts with the opposite of the expected value, so a read that leaves it untouched is
    // noticed.
    bool isMax = true;
    QRect bounds;
    EXPECT_TRUE(GlobalOption->ReadWindowPosition(isMax, bounds));
    EXPECT_FALSE(isMax);
    EXPECT_EQ(bounds.size(), QSize(1000, 680));
}

TEST_F(MainWindowTest, OnlyExactVantisLinksOfALoggedInSessionAreTakenOutOfTheNavigation)
{
    const QString logLink = QStringLiteral("vantis:") + GUID_zqLoginManager.toString();
    // Nobody logged in: the page view follows the link itself.
    EXPECT_FALSE(window->BeforeNavigate(logLink));

    answers << LoginAnswer{};
    window->OpenJetFileAndLogin(newBook(QStringLiteral("a.wdb")));
    ASSERT_TRUE(window->GetAccountBook());
    // taken is the answer of BeforeNavigate: the window deals with the link itself and the page
    // view must not. moves tells whether another element is shown afterwards. The two differ for a
    // link with the exact scheme and a path that leads nowhere: it is taken, but the view stays.
    // The spelling with a capital is not taken here, because the scheme is lowered earlier, when a
    // link is clicked.
    struct Case
    {
        QString url;
        bool taken;
        bool moves;
    } cases[] = {
        {QStringLiteral("Vantis:") + GUID_zqLoginManager.toString(), false, false},
        {QStringLiteral("http://example.invalid/"), false, false},
        {QStringLiteral("vantis:{00000000-0000-0000-0000-000000000001}"), true, false},
        {QStringLiteral("vantis:not a path"), true, false},
        {logLink, true, true},
    };
    for (const Case &c : cases) {
        // Read anew for each case, since a link that works changes the element being shown.
        const Ref<IInterface> before = current();
        // Replaced by a function that does nothing, so the case with a web address starts no
        // outside program.
        window->EmbedWB()->OnExternalLink = [](const QUrl &) {};
        EXPECT_EQ(window->BeforeNavigate(c.url), c.taken) << c.url.toStdString();
        // The elements are compared with SameElement and not by their pointers, so that two
        // objects for the same element are not taken for a move.
        EXPECT_EQ(!SameElement(before.get(), current().get()), c.moves) << c.url.toStdString();
    }
}

TEST_F(MainWindowTest, ClickedLinkArrivesWithItsExactTextAndALowerCaseScheme)
{
    // Holds capitals in the identifiers and small letters in "folders", so a conversion of the
    // whole link, in either direction, would show up in the comparison.
    const QString rest = QStringLiteral(
        ":{F1514A57-A4A9-4F90-949F-5D050C4092D8}.folders[{0A1B2C3D-0000-4000-8000-00000000000A}]");
    // Folder pages write the scheme with a capital; the hook sees it as a browser hands it over.
    for (const QString &written : {QStringLiteral("vantis") + rest, QStringLiteral("Vantis") + rest}) {
        // A new view for each spelling, with its own list of seen links, so the count of one call
        // per click starts from zero.
        TEmbeddedWB view;
        view.resize(600, 200);
        view.show();
        view.WriteHtml(
            QStringLiteral("<html><body><p><a href=\"%1\">链接</a></p></body></html>").arg(written));
        QStringList seen;
        // Cancelling keeps the view from acting on the link itself; the text handed to the hook is
        // what the test is after.
        view.OnBeforeNavigate2 = [&](const QString &url, bool &cancel) {
            seen << url;
            cancel = true;
        };
        // The page has to be laid out before the position of the link can be asked.
        QApplication::processEvents();
        QTextCursor cursor = view.document()->find(QStringLiteral("链接"));
        ASSERT_FALSE(cursor.isNull());
        cursor.setPosition(cursor.selectionStart() + 1);
        const QPoint pos = view.cursorRect(cursor).center();
        // LinkAt returns the link as the page has it, capital included. The lowering happens
        // between this point and the hook, as the check after the click shows.
        ASSERT_EQ(view.LinkAt(pos), written);
        QMouseEvent press(QEvent::MouseButtonPress, pos, view.viewport()->mapToGlobal(pos), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, pos, view.viewport()->mapToGlobal(pos),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &press);
        QApplication::sendEvent(view.viewport(), &release);
        ASSERT_EQ(seen.size(), 1);
        EXPECT_EQ(seen[0], QStringLiteral("vantis") + rest);
        // The page stays: a followed link never replaces it.
        EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("链接")));
    }
    // Only a scheme is lowered; texts without one pass unchanged.
    TEmbeddedWB view;
    QStringList seen;
    view.OnBeforeNavigate2 = [&](const QString &url, bool &cancel) {
        seen << url;
        cancel = true;
    };
    // FollowLink is called directly, without a click. "HTTP" is lowered while the capitals of the
    // host and the path stay. "{ABC}.Folders:x" and "配件:A" contain a colon too, but what stands
    // before it is no scheme, which has to be made of plain letters, digits and a few signs. The
    // empty text still reaches the hook, so four calls give four entries.
    for (const char *text : {"HTTP://Example.invalid/A", "{ABC}.Folders:x", "配件:A", ""})
        view.FollowLink(QString::fromUtf8(text));
    EXPECT_EQ(seen, (QStringList{"http://Example.invalid/A", "{ABC}.Folders:x", "配件:A", ""}));
}

TEST_F(MainWindowTest, TextSizeIsClampedToTheFiveLevels)
{
    TEmbeddedWB view;
    // The levels run from 0 to 4. A value above the range gives 4, one below gives 0, and 3 is
    // kept.
    for (auto [set, expected] : {std::pair{7, 4}, {-1, 0}, {3, 3}}) {
        view.SetZoom(set);
        EXPECT_EQ(view.GetZoom(), expected) << set;
    }
}

TEST_F(MainWindowTest, LoginAttemptsCountFailuresAndCancels)
{
    // All cases share this file, so the count at the end is the sum over the whole table.
    const QString file = newBook(QStringLiteral("b.wdb"));
    // The result does not tell by itself whether somebody is logged in: cancelling at once gives
    // S_OK without a login, while cancelling after a failure gives E_FAIL. That is why loggedIn is
    // a column of its own. The first case queues four answers and expects three warnings, so the
    // dialog must not come up a fourth time.
    struct Case
    {
        const char *name;
        QList<LoginAnswer> answers;
        HResult result;
        bool loggedIn;
        int warnings;
    } cases[] = {
        {"three wrong", {{"x"}, {"y"}, {"z"}, {""}}, E_FAIL, false, 3},
        {"two wrong, then right", {{"x"}, {"y"}, {""}}, S_OK, true, 2},
        {"cancel after a failure", {{"x"}, {"", false}}, E_FAIL, false, 1},
        {"cancel at once", {{"", false}}, S_OK, false, 0},
    };
    for (const Case &c : cases) {
        answerer->Asked.clear();
        // Replaces the whole queue, which also drops the answer left over from the first case.
        answers = c.answers;
        dialogsShown = 0;
        // Opened again for each case, because the book handed to LoginBook is finished with after
        // the login failed or the logout was done.
        Ref<ISqlAccountBookElement> book = units->Program()->OpenJetAccountBook(file);
        ASSERT_TRUE(book);
        EXPECT_EQ(window->LoginBook(book), c.result) << c.name;
        EXPECT_EQ(bool(window->GetAccountBook()), c.loggedIn) << c.name;
        // The warnings are counted by their text, so other messages do not disturb the number.
        EXPECT_EQ(askedTexts().count(QStringLiteral("无效的用户名密码")), c.warnings) << c.name;
        if (c.warnings > 0 && !c.loggedIn) {
            EXPECT_EQ(window->windowTitle(), QStringLiteral("未登录-配件进销存")) << c.name;
        }
        // Called for the cases without a login as well, where it must write no row.
        window->Logout();
    }
    // Every completed login wrote its row and every logout its own.
    EXPECT_EQ(loginRows(file), 2);
}

TEST_F(MainWindowTest, BooksThatCannotBeOpenedLeaveTheWindowWithoutABook)
{
    const QString missing = dir.filePath(QStringLiteral("missing.wdb"));
    // Has the extension of a book but holds plain text, so the refusal has to come from the
    // content and not from the name.
    const QString text = dir.filePath(QStringLiteral("notes.wdb"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("这不是帐套\n");
    }
    // A missing file is not created on the way.
    EXPECT_FALSE(units->Program()->OpenJetAccountBook(missing));
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_FALSE(units->Program()->OpenJetAccountBook(text));
    EXPECT_FALSE(units->Program()->OpenAccountBook(QStringLiteral("JET4:") + missing, nullptr));
    // An address without a known prefix such as "JET4:" is refused too.
    EXPECT_FALSE(units->Program()->OpenAccountBook(QStringLiteral("nothing"), nullptr));

    // The command line names the missing file: the dialog opens without a book, panel open.
    window->WMStartup(QStringLiteral("   ") + missing);
    ASSERT_EQ(dialogsShown, 1);
    EXPECT_TRUE(panelOpen[0]);
    EXPECT_FALSE(okEnabled[0]);
    EXPECT_FALSE(window->GetAccountBook());

    // Choosing a file that is no book in the dialog says so and keeps what was chosen.
    TFmLogin dialog;
    dialog.InitOptionsPanel(false);
    EXPECT_FALSE(dialog.SelectFromFile(text));
    EXPECT_FALSE(dialog.AccountBookElement());
    // Fatal, because the last entry of an empty list must not be read.
    ASSERT_FALSE(answerer->Asked.isEmpty());
    EXPECT_EQ(answerer->Asked.last().Text, QStringLiteral("该文件不是帐套文件或帐套文件版本不正确"));
    EXPECT_EQ(answerer->Asked.last().Caption, QStringLiteral("文件类型错误"));
    // The same dialog now gets a real book, then the text file once more, to show that the failure
    // leaves the earlier choice in place.
    EXPECT_TRUE(dialog.SelectFromFile(newBook(QStringLiteral("c.wdb"))));
    EXPECT_TRUE(dialog.BtOk()->isEnabled());
    EXPECT_FALSE(dialog.SelectFromFile(text));
    EXPECT_TRUE(dialog.AccountBookElement()) << "a failed choice keeps the book chosen before";
}

TEST_F(MainWindowTest, ReadOnlyBookLogsInWithoutWritingTheLog)
{
    const QString file = newBook(QStringLiteral("ro.wdb"));
    // The write permission is taken away after the book has been created, as the template has to
    // be written first.
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    answers << LoginAnswer{};
    window->OpenJetFileAndLogin(file);
    ASSERT_TRUE(window->GetAccountBook());
    EXPECT_TRUE(window->GetAccountBook()->IsReadOnly());
    // Navigation works as in a writable book; being read-only affects writing and not looking.
    EXPECT_TRUE(window->BeforeNavigate(QStringLiteral("vantis:") + GUID_zqLoginManager.toString()));
    window->Logout();
    // Zero, not two: neither the login nor the logout wrote its row. A book that failed to open
    // would give -1 and fail here.
    EXPECT_EQ(loginRows(file), 0);
}

TEST_F(MainWindowTest, ALargeBookShowsTheLoginAtOnceAndADamageFoundMeanwhileOpensItReadOnly)
{
    const QString file = newBook(QStringLiteral("large.wdb"));
    const QByteArray data = damagedPage(file);
    ASSERT_FALSE(data.isEmpty());
    // Every book counts as large here: its pages are checked in the background.
    const qint64 large = std::exchange(LargeBookBytes, 0);
    bool writableAtTheDialog = false;
    // Replaces the fixture's hook to look at the book while the dialog is up, then passes on to
    // answer for the usual reply. Three things are required at that moment: a book is there, it is
    // writable, and no message has been shown.
    window->RunLoginDialog = [&](TFmLogin &dialog) {
        auto book = query<ISqlAccountBookElement>(dialog.AccountBookElement());
        writableAtTheDialog = book && !book->IsReadOnly() && answerer->Asked.isEmpty();
        return answer(dialog);
    };
    answers << LoginAnswer{};
    window->OpenJetFileAndLogin(file);
    LargeBookBytes = large;
    EXPECT_TRUE(writableAtTheDialog) << "the dialog waited for the check";
    ASSERT_TRUE(window->GetAccountBook());
    // The window does not wait for the check either: the damage is told when it is found.
    QElapsedTimer clock;
    clock.start();
    // The result of the background check arrives through the event loop, so events are handled
    // until the first message, for at most 20 seconds.
    while (answerer->Asked.isEmpty() && clock.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    // The book became read-only under a window that was already using it, without a new login.
    EXPECT_TRUE(window->GetAccountBook()->IsReadOnly());
    ASSERT_FALSE(answerer->Asked.isEmpty());
    EXPECT_EQ(answerer->Asked.first().Caption, QStringLiteral("帐套文件已损坏"));
    // The message has to name the menu command that repairs the book, in the spelling the menu
    // has.
    EXPECT_TRUE(answerer->Asked.first().Text.contains(QStringLiteral("帐套重建(&N)...")));
    window->Logout();
}

// "测试数据文件" of the options runs the checks every opening runs, to the last page: a damaged
// book or one without a table the program needs is not called correct.
TEST_F(MainWindowTest, TestingADataFileRunsTheChecksOfEveryOpening)
{
    // Four separate files, because each kind of damage stays in the file it was done to.
    const QString good = newBook(QStringLiteral("test-good.wdb")),
                  damaged = newBook(QStringLiteral("test-damaged.wdb")),
                  incomplete = newBook(QStringLiteral("test-incomplete.wdb")),
                  index = newBook(QStringLiteral("test-index.wdb"));
    ASSERT_FALSE(damagedPage(damaged).isEmpty());
    ASSERT_FALSE(test::DamageIndexEntry(index).isEmpty());
    // The table is dropped through the database library directly, with the program not involved,
    // so the file is a sound database that lacks one thing the program needs. The connection is
    // closed before the program tests the file.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(incomplete).constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "DROP TABLE RWareIn", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    // first is how the message must begin, with the full path after the colon, and detail is the
    // reason it must contain further on. The case with the index shows that a mismatch between
    // index and data is found even though the pages themselves can be read.
    const struct
    {
        QString file, first, detail;
    } cases[] = {
        {good, QStringLiteral("配件销售数据:") + good, QStringLiteral("数据文件测试正确")},
        {damaged, QStringLiteral("数据文件测试错误:") + damaged, QStringLiteral("已损坏")},
        {incomplete, QStringLiteral("数据文件测试错误:") + incomplete,
         QStringLiteral("缺少程序需要的表或视图:RWareIn")},
        {index, QStringLiteral("数据文件测试错误:") + index, QStringLiteral("处索引与数据不符")},
    };
    for (const auto &c : cases) {
        // Adds the file's path to each failure in this pass, as the checks themselves are the same
        // for the four files.
        SCOPED_TRACE(c.file.toStdString());
        answerer->Asked.clear();
        units->Program()->TestDataFile(c.file);
        QStringList boxes;
        // Other kinds of questions are recorded in the same list; the count below is about message
        // boxes.
        for (const auto &q : answerer->Asked)
            if (q.Kind == QStringLiteral("MessageBox"))
                boxes << q.Text;
        ASSERT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(boxes.first().startsWith(c.first)) << boxes.first().toStdString();
        EXPECT_TRUE(boxes.first().contains(c.detail)) << boxes.first().toStdString();
        // The test opens nothing, and says it in the user's words.
        EXPECT_FALSE(boxes.first().contains(QStringLiteral("只读方式打开"))) << boxes.first().toStdString();
        EXPECT_FALSE(test::HasEngineText(boxes.first())) << boxes.first().toStdString();
    }
}

// Chooses the top row of every selection, as a user does who takes the first book offered.
class TopRowAnswerer : public TScriptedAnswerer
{
public:
    // Ignores the search text and the hits and takes the first item of the source itself. With an
    // empty source, or one that is no collection, the choice is an empty list, yet the answer
    // still counts as given.
    bool AnswerSelection(IInterface *source, const QString &searchText, bool multiple, IInterfaceList *hits,
                         Ref<IInterfaceList> &chosen) override
    {
        // The base class handles the question first, but what it chose is replaced by the new list
        // on the next line.
        TScriptedAnswerer::AnswerSelection(source, searchText, multiple, hits, chosen);
        chosen = newInterfaceList();
        if (Ref<ICollection> offered = query<ICollection>(source))
            if (Ref<IInterfaceList> items = offered->GetItems(); items && items->GetCount() > 0)
                chosen->Add(items->Get(0));
        return true;
    }
};

TEST_F(MainWindowTest, BooksFromTheRecentListAreCheckedAsAnyOther)
{
    auto picker = make<TopRowAnswerer>();
    // From here on the messages go to picker and not to the fixture's answerer, so the checks read
    // picker->Asked. The last line of the test puts the fixture's answerer back.
    units->Program()->SetDialogAnswerer(picker.get());
    // Opened on the same key as the program's own settings, so the list written here is the one
    // the program offers.
    TOption options(units->Program()->GetRegistryKey());
    // Leaves one book in the recent list, so the top row is this file, and forgets earlier
    // messages so that counts start from zero.
    auto recentOnly = [&](const QString &file) {
        options.SetRecentAccountBookList({QStringLiteral("JET4:") + file});
        picker->Asked.clear();
    };
    // Adds up the comparisons, each giving 0 or 1, so the result is the number of messages with
    // this caption.
    auto told = [&](const QString &caption) {
        int n = 0;
        for (const auto &q : picker->Asked)
            n += q.Caption == caption;
        return n;
    };

    // Chosen in the login dialog, a large damaged book has its pages checked in the background
    // and turns read-only when the damage is found.
    const QString large = newBook(QStringLiteral("recent-large.wdb"));
    const QByteArray data = damagedPage(large);
    ASSERT_FALSE(data.isEmpty());
    recentOnly(large);
    const qint64 limit = std::exchange(LargeBookBytes, 0);
    bool writableAtTheDialog = false;
    // The book is chosen while the dialog is up, as a user would do, and its state is read right
    // after the choice. Answering comes last, since it ends the dialog.
    window->RunLoginDialog = [&](TFmLogin &dialog) {
        dialog.SelectFromRecent();
        auto book = query<ISqlAccountBookElement>(dialog.AccountBookElement());
        writableAtTheDialog = book && !book->IsReadOnly() && told(QStringLiteral("帐套文件已损坏")) == 0;
        return answer(dialog);
    };
    answers << LoginAnswer{};
    Ref<ISqlAccountBookElement> none;
    // Called with an empty reference, so the dialog starts without a book and the one it ends with
    // can come from the recent list alone.
    window->LoginBook(none);
    LargeBookBytes = limit;
    EXPECT_TRUE(writableAtTheDialog) << "the check ran in the background";
    ASSERT_TRUE(window->GetAccountBook());
    EXPECT_TRUE(
        window->GetAccountBook()->GetAccountBookAddress().endsWith(QStringLiteral("recent-large.wdb")));
    QElapsedTimer clock;
    clock.start();
    while (told(QStringLiteral("帐套文件已损坏")) == 0 && clock.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(window->GetAccountBook()->IsReadOnly());
    // Exactly one message: choosing the book and finding the damage later must not both report it.
    EXPECT_EQ(told(QStringLiteral("帐套文件已损坏")), 1);
    window->Logout();

    // A shortcut row opens its book by the same road: a small damaged one is told at once and
    // read-only; a missing one is told once, in the file's own words, and nothing is created.
    const QString small = newBook(QStringLiteral("recent-small.wdb"));
    ASSERT_FALSE(damagedPage(small).isEmpty());
    recentOnly(small);
    // The first row of the recent list is a shortcut: it knows the address, and the book is not
    // opened until OpenTarget is called. The limit for large books is back at its normal value
    // here, so this file is checked before the call returns.
    Ref<IShortCutElement> shortcut =
        query<IShortCutElement>(units->Program()->GetRecentAccountBooks()->Get(0));
    ASSERT_TRUE(shortcut);
    Ref<IInterface> target;
    // A damaged book still counts as opened; the damage shows in its read-only state and in the
    // message.
    EXPECT_EQ(shortcut->OpenTarget(target), S_OK);
    Ref<ISqlAccountBookElement> opened = query<ISqlAccountBookElement>(target);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->IsReadOnly());
    EXPECT_EQ(told(QStringLiteral("帐套文件已损坏")), 1);
    // No window took this book over, so the test closes it itself.
    opened->Close();

    const QString missing = dir.filePath(QStringLiteral("gone.wdb"));
    recentOnly(missing);
    TFmLogin dialog;
    // A good book is chosen first, so that the failed choice below has something to keep.
    ASSERT_TRUE(dialog.SelectFromFile(newBook(QStringLiteral("kept.wdb"))));
    // Cleared once more, so that whatever was said while choosing the good book is not counted
    // below.
    picker->Asked.clear();
    dialog.SelectFromRecent();
    EXPECT_TRUE(query<ISqlAccountBookElement>(dialog.AccountBookElement())
                    ->GetAccountBookAddress()
                    .endsWith(QStringLiteral("kept.wdb")))
        << "a failed choice keeps the book chosen before";
    QStringList boxes;
    for (const auto &q : picker->Asked)
        if (q.Kind == QStringLiteral("MessageBox"))
            boxes << q.Caption;
    EXPECT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('|')).toStdString();
    // A single box could still be the wrong one; the general caption for a faulty book must not be
    // used for a file that is missing.
    EXPECT_FALSE(boxes.contains(QStringLiteral("帐套错误")));
    EXPECT_FALSE(QFileInfo::exists(missing));
    units->Program()->SetDialogAnswerer(answerer.get());
}

TEST_F(MainWindowTest, LoginDialogPanelPasswordAndBookChoice)
{
    TFmLogin dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("登录-配件进销存"));
    dialog.InitOptionsPanel(false);
    EXPECT_TRUE(dialog.IsOptionsOpen());
    EXPECT_EQ(dialog.height(), TFmLogin::BaseHeight + TFmLogin::MoreHeight);
    EXPECT_FALSE(dialog.BtOk()->isEnabled());
    // The action toggles: the panel was opened by InitOptionsPanel without a book, so triggering
    // it closes the panel, and the dialog loses exactly MoreHeight.
    dialog.AcOption()->trigger();
    EXPECT_FALSE(dialog.IsOptionsOpen());
    EXPECT_EQ(dialog.height(), TFmLogin::BaseHeight);

    // Entering the password box always empties it.
    dialog.show();
    QApplication::processEvents();
    dialog.EPassWrd()->setText(QStringLiteral("typed"));
    dialog.EUserName()->setFocus();
    // The event is sent to the box directly, so the test does not depend on the platform making
    // the dialog the active window.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(dialog.EPassWrd(), &in);
    EXPECT_TRUE(dialog.Password().isEmpty());

    // A second book replaces the first, which is closed (it reads nothing any more).
    ASSERT_TRUE(dialog.SelectFromFile(newBook(QStringLiteral("d1.wdb"))));
    // Holding this reference keeps the first book's object alive, so the comparison below cannot
    // be misled by a second object placed at the same address.
    Ref<ISqlAccountBookElement> first = query<ISqlAccountBookElement>(dialog.AccountBookElement());
    ASSERT_TRUE(dialog.SelectFromFile(newBook(QStringLiteral("d2.wdb"))));
    Ref<ISqlAccountBookElement> second = query<ISqlAccountBookElement>(dialog.AccountBookElement());
    EXPECT_NE(first.get(), second.get());
    EXPECT_TRUE(second->GetAccountBookAddress().endsWith(QStringLiteral("d2.wdb")));
    EXPECT_GE(dialog.EUserName()->count(), 1);
}

TEST_F(MainWindowTest, ClosingDuringPreviewOnlyClosesThePreviewAndMaximisedBoundsStayNormal)
{
    answers << LoginAnswer{};
    window->OpenJetFileAndLogin(newBook(QStringLiteral("e.wdb")));
    window->show();
    // Normal bounds that fit the offscreen screen: a stored place is fitted into it when restored.
    window->setGeometry(120, 80, 600, 500);
    QApplication::processEvents();
    // Read back from the window and not assumed, in case the platform adjusted the values, and
    // read before maximising changes the geometry.
    const QRect normal = window->geometry();
    window->showMaximized();
    QApplication::processEvents();

    window->ShowPreviewPage();
    // The first close is refused: it is used up by leaving the preview, and the book stays open.
    // The second one below really closes the window.
    EXPECT_FALSE(window->close());
    EXPECT_FALSE(window->IsPreviewShown());
    EXPECT_TRUE(window->GetAccountBook());

    EXPECT_TRUE(window->close());
    // Set to the opposite of the expected value, so the check further down cannot pass without a
    // real read.
    bool isMax = false;
    QRect bounds;
    ASSERT_TRUE(GlobalOption->ReadWindowPosition(isMax, bounds));
    EXPECT_TRUE(isMax);
    // While the window is maximised, the stored rectangle is the one it had before and not the
    // full screen. Otherwise leaving the maximised state after a restart would have no smaller
    // size to go back to.
    EXPECT_EQ(bounds, normal);

    // The next start restores the normal bounds, maximised.
    TFmMain next;
    next.RestoreWindowPosition();
    EXPECT_EQ(next.geometry(), normal);
    EXPECT_TRUE(next.windowState() & Qt::WindowMaximized);
}

TEST_F(MainWindowTest, ProgressDisplayKeepsTheTaskPathAndTheStopFlag)
{
    answers << LoginAnswer{};
    window->OpenJetFileAndLogin(newBook(QStringLiteral("f.wdb")));
    IProgressTaskCallback *progress = window->GetProgressCallback().get();
    // Without a running task the answer is that it was cancelled, so work that asks outside a task
    // stops.
    EXPECT_TRUE(progress->IsCancelled()) << "no task runs";
    progress->BeginTask(QStringLiteral("A"));
    EXPECT_FALSE(progress->IsCancelled());
    // A task started inside another adds its name to the path, joined by a backslash, and does not
    // replace the outer one.
    progress->BeginTask(QStringLiteral("B"));
    progress->SetProgress(7, 5, QStringLiteral("T"));
    EXPECT_EQ(window->GetTaskPath(), QStringLiteral("A\\B"));
    // The stop action has to be enabled first, since triggering a disabled action does nothing.
    window->UpdateActions(); // as the idle timer does
    window->Action(QStringLiteral("acStop"))->trigger();
    EXPECT_TRUE(progress->IsCancelled());
    // Ends the inner task B while A goes on. The flag must survive this, or the outer work would
    // continue after the user pressed stop.
    progress->EndTask();
    EXPECT_TRUE(progress->IsCancelled()) << "cleared only by a new outermost task";
    progress->EndTask();
    EXPECT_EQ(window->TaskDepth(), 0);
    // The depth was back at 0, so this is a new outermost task, and it starts with the flag
    // cleared.
    progress->BeginTask(QStringLiteral("C"));
    EXPECT_FALSE(progress->IsCancelled());
    progress->EndTask();
    EXPECT_TRUE(window->StatusPanelText(0).isEmpty());
}

TEST_F(MainWindowTest, UsersLoginListsAndStoreRoomsOpenAsListsWithRowsAndTheirMenus)
{
    answers << LoginAnswer{};
    window->OpenJetFileAndLogin(newBook(QStringLiteral("lists.wdb")));
    Ref<ISqlAccountBookElement> book = window->GetAccountBook();
    ASSERT_TRUE(book);
    window->show();
    QApplication::processEvents();
    auto *tree = window->findChild<TFolderView *>();
    ASSERT_TRUE(tree);
    // Finds an item two levels below the root by the caption of its group and its own. The result
    // is null when either is missing, and the callers check for that before clicking.
    const auto node = [tree](const QString &group, const QString &caption) -> QTreeWidgetItem * {
        QTreeWidgetItem *root = tree->topLevelItem(0);
        for (int i = 0; root && i < root->childCount(); ++i)
            if (root->child(i)->text(0) == group)
                for (int j = 0; j < root->child(i)->childCount(); ++j)
                    if (root->child(i)->child(j)->text(0) == caption)
                        return root->child(i)->child(j);
        return nullptr;
    };
    const auto click = [tree](QTreeWidgetItem *item) {
        item->parent()->setExpanded(true);
        tree->scrollToItem(item);
        const QPoint pos = tree->visualItemRect(item).center();
        QMouseEvent press(QEvent::MouseButtonPress, pos, tree->viewport()->mapToGlobal(pos), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, pos, tree->viewport()->mapToGlobal(pos),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &press);
        QApplication::sendEvent(tree->viewport(), &release);
        QApplication::processEvents();
    };
    // The list view's menu of the element shown, as texts; the actions stay for triggering.
    TMenuItemDynArray menu;
    // Asks the element shown for its menu in the list view and keeps the entries in menu for
    // trigger, so it has to be called before an entry is triggered. Separators and hidden entries
    // are left out, and a disabled one gets " (off)" at its end, which makes an exact comparison
    // fail. An element without a menu gives an empty list.
    const auto menuOf = [&]() {
        menu.clear();
        if (Ref<IContextMenuAble> able = query<IContextMenuAble>(current()))
            able->GetMenuItems(menu, ICellView::IID, {});
        QStringList texts;
        for (const TMenuItem &a : menu)
            if (!a.Separator && a.Visible)
                texts << a.Caption + (a.Enabled ? QString() : QStringLiteral(" (off)"));
        return texts;
    };
    // Works on the menu fetched last and compares the full caption, shortcut letter included. A
    // caption that is not there triggers nothing.
    const auto trigger = [&](const QString &text) {
        for (const TMenuItem &a : menu)
            if (a.Caption == text)
                a.Trigger();
        QApplication::processEvents();
    };
    auto *cells = window->findChild<TCellView *>(QStringLiteral("LView"));
    ASSERT_TRUE(cells);
    const auto header = [cells](int column) {
        return cells->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    };

    // The users folder: the built-in administrator, a new user for the administrator.
    QTreeWidgetItem *users = node(QStringLiteral("系统管理"), QStringLiteral("用户与密码"));
    ASSERT_TRUE(users);
    click(users);
    EXPECT_EQ(currentCaption(), QStringLiteral("用户与密码"));
    ASSERT_TRUE(window->IsListPageShown());
    EXPECT_EQ(window->LView()->GetItemCount(), 1);
    EXPECT_EQ(window->StatusPanelText(2), QStringLiteral("共 1 条"));
    // Just the first two entries are compared; the rest of the menu is not part of this check.
    EXPECT_EQ(menuOf().mid(0, 2), (QStringList{"刷新(&R)", "新建 账户 (&N)"}));

    // The store rooms: the default room is added on the first read, a refresh shows a new one.
    QTreeWidgetItem *rooms = node(QStringLiteral("基本信息"), QStringLiteral("库房目录"));
    ASSERT_TRUE(rooms);
    click(rooms);
    EXPECT_EQ(currentCaption(), QStringLiteral("库房目录"));
    ASSERT_TRUE(window->IsListPageShown());
    ASSERT_EQ(window->LView()->GetItemCount(), 1);
    EXPECT_EQ(header(0), QStringLiteral("库房名称"));
    EXPECT_EQ(cells->model()->data(cells->model()->index(0, 0)).toString(), QStringLiteral("总库"));
    const QStringList roomMenu = menuOf();
    EXPECT_TRUE(roomMenu.contains(QStringLiteral("新建 库房 (&N)"))) << roomMenu.join('|').toStdString();
    EXPECT_EQ(roomMenu.last(), QStringLiteral("保存当前目录顺序(&Q)"));
    int done = 0;
    // The row is written straight to the database, so the window learns nothing of it. The list
    // has one row until the refresh reads the table again and finds two.
    ASSERT_EQ(
        book->GetSqlDataConn()->ExecuteSQL(
            QStringLiteral(
                "insert into EStoreRoom(IID,PathIID,StoreRoomName,SerialCode) values ('%1','%2','东库','dk')")
                .arg(Guid::create().toString(), GUID_NULL.toString()),
            done),
        S_OK);
    // Uses the menu fetched for roomMenu above, which belongs to the store rooms still being
    // shown.
    trigger(QStringLiteral("刷新(&R)"));
    EXPECT_EQ(window->LView()->GetItemCount(), 2);

    // The login log: its page links the period lists; today's list holds this login.
    QTreeWidgetItem *log = node(QStringLiteral("系统管理"), QStringLiteral("登录日志"));
    ASSERT_TRUE(log);
    click(log);
    ASSERT_FALSE(window->IsListPageShown());
    TEmbeddedWB *page = window->EmbedWB();
    QTextCursor cursor = page->document()->find(QStringLiteral("本日登录日志"));
    ASSERT_FALSE(cursor.isNull());
    cursor.setPosition(cursor.selectionStart() + 1);
    const QPoint pos = page->cursorRect(cursor).center();
    QMouseEvent press(QEvent::MouseButtonPress, pos, page->viewport()->mapToGlobal(pos), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, page->viewport()->mapToGlobal(pos), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(page->viewport(), &press);
    QApplication::sendEvent(page->viewport(), &release);
    QApplication::processEvents();
    EXPECT_EQ(currentCaption(), QStringLiteral("本日登录日志"));
    ASSERT_TRUE(window->IsListPageShown());
    // One row, for this login. The logout has not happened yet, so its row is not there.
    EXPECT_EQ(window->LView()->GetItemCount(), 1);
    EXPECT_EQ(header(0), QStringLiteral("用户名"));
    EXPECT_EQ(cells->model()->data(cells->model()->index(0, 0)).toString(), QStringLiteral("Administrator"));
    // Read-only records: refresh and the list's other commands, but no "new".
    const QStringList logMenu = menuOf();
    EXPECT_EQ(logMenu.first(), QStringLiteral("刷新(&R)"));
    // The log is written by the program alone, so no entry for making a new record may be offered.
    for (const QString &text : logMenu)
        EXPECT_FALSE(text.startsWith(QStringLiteral("新建"))) << text.toStdString();
    // The other periods are reached the same way, as paths.
    Ref<IInterface> all = book->ResolvePath(QStringLiteral(
        "{F1514A57-A4A9-4F90-949F-5D050C4092D8}.folders[{6F251A4C-3AE9-4B83-B7F1-997FFEB19E28}]"));
    ASSERT_TRUE(query<IViewElement>(all));
    window->GetRoute()->Go(all);
    QApplication::processEvents();
    EXPECT_EQ(currentCaption(), QStringLiteral("所有登录日志"));
    EXPECT_TRUE(window->IsListPageShown());
    // The log of a new book holds one login, so the list of the whole log is as long as today's.
    EXPECT_EQ(window->LView()->GetItemCount(), 1);
}

TEST(ProductProgramTest, ServerAddressesSplitAtTheFirstBar)
{
    // The split happens at the first bar, so "db.local|books|more" gives the database
    // "books|more". Without a bar the default database name is used, but a bar with nothing after
    // it gives an empty name and not the default. The port stays part of the server.
    struct Case
    {
        const char *text;
        const char *server;
        const char *database;
    } cases[] = {
        {"db.local", "db.local", "za10Data"},
        {"db.local|books", "db.local", "books"},
        {"db.local|books|more", "db.local", "books|more"},
        {"127.0.0.1:5433|", "127.0.0.1:5433", ""},
    };
    for (const Case &c : cases) {
        QString server, database;
        // The result is 1 for the address without a bar as well, so it does not tell whether a
        // database was named.
        EXPECT_EQ(TKestromaProgram::SplitServerAddress(QString::fromUtf8(c.text), server, database), 1);
        EXPECT_EQ(server, QString::fromUtf8(c.server)) << c.text;
        EXPECT_EQ(database, QString::fromUtf8(c.database)) << c.text;
    }
}

TEST(ProductProgramTest, IconIndexByKindAndState)
{
    const Guid customer = Guid::literal("{F4BF73ED-BE04-48A5-9A5A-0B2C5F62D044}");
    const Guid ware = Guid::literal("{659D579D-BF70-49B5-87C1-2B52FA2591A6}");
    // The same kind can have different icons by state, as the customer has 34 for state 3 and 25
    // for state 0. An index of -1 means no icon: it is the answer for a known kind in an unlisted
    // state, such as a voucher in state 7, and for an unknown kind, here a newly created
    // identifier.
    struct Case
    {
        Guid kind;
        int state;
        int index;
    } cases[] = {
        {GUID_KindVoucher, -4, 16},
        {GUID_KindVoucher, -5, 14},
        {GUID_KindVoucher, 11, 17},
        {GUID_KindVoucher, 7, -1},
        {customer, 3, 34},
        {customer, 0, 25},
        {ware, 0, 23},
        {ware, 2, 31},
        {GUID_KindAccountBook, 1, 2},
        {GUID_KindAccountBook, 0, 1},
        {GUID_KindFolder, 5, 9},
        {Guid::create(), 0, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TZqImageListManager::IndexOf(c.kind, c.state), c.index) << c.kind.toString().toStdString();
}

TEST(ProductProgramTest, IdentityAndNamedEvents)
{
    Ref<TKestromaProgram> program = make<TKestromaProgram>();
    EXPECT_EQ(program->GetID(), GUID_KestromaProgram);
    EXPECT_EQ(program->GetCaption(), QStringLiteral("配件进销存"));
    EXPECT_EQ(program->GetUIModuleName(), QStringLiteral("kestromaui.dll"));
    // Asks from the general program interface for the product's own one, the way code that holds
    // just an IProgram would reach it.
    EXPECT_TRUE(query<IZqProgram>(static_cast<IProgram *>(program.get())));
    EXPECT_TRUE(program->NewProgressCallback());
    // Made without the running program, so the test sees the state of the events as they are
    // registered at the start.
    TzqWaitAbleEvents events(false);
    EXPECT_TRUE(events.HasEvent(GUID_EventProgramRunning));
    EXPECT_FALSE(events.HasEvent(GUID_EventCheckNewVersion));
    events.SetEvent(GUID_EventProgramRunning);
    EXPECT_TRUE(events.IsSignalled(GUID_EventProgramRunning));
    events.SetEvent(GUID_EventCheckNewVersion); // not registered: nothing
    EXPECT_FALSE(events.HasEvent(GUID_EventCheckNewVersion));
}

} // namespace

TEST_F(MainWindowTest, WithoutAnAnswererTheProgramShowsTheSelectionDialog)
{
    TKestromaProgram *program = units->Program();
    // Without an answerer the question goes to a real dialog, which waits for a person. The timer
    // below has to take that part.
    program->SetDialogAnswerer(nullptr);
    auto rows = newInterfaceList();
    auto source = make<TFilterCollection>();
    bool shown = false;
    // Set up before the selection is asked for, because that call does not return until the dialog
    // is closed. The timer fires inside the dialog's own event loop, notes its type and closes it.
    // Whatever modal window is up gets closed, so a wrong dialog fails the test and does not block
    // it.
    QTimer::singleShot(0, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            shown = dynamic_cast<TFmSelect *>(w) != nullptr;
            w->close();
        }
    });
    Ref<IInterface> chosen = program->SelectElement(static_cast<ICollection *>(source.get()), QString());
    // Closing the dialog without a choice gives a null reference, as a cancel does.
    EXPECT_FALSE(chosen);
    EXPECT_TRUE(shown);
}

TEST_F(MainWindowTest, SearchPageFindsPartsByIndexWordAndDocumentsByNumber)
{
    answers << LoginAnswer{};
    window->OpenJetFileAndLogin(newBook(QStringLiteral("search.wdb")));
    Ref<ISqlAccountBookElement> book = window->GetAccountBook();
    ASSERT_TRUE(book);
    int rows = 0;
    // A failed statement ends just this lambda and is reported with its text; the test itself goes
    // on.
    const auto exec = [&](const QString &sql) {
        ASSERT_EQ(book->GetSqlDataConn()->ExecuteSQL(sql, rows), S_OK) << sql.toStdString();
    };
    // The serial code is made from the name, so each of the three parts has its own. Two of the
    // names share 液压 and the third does not, which the search by index words relies on.
    for (const char *name : {"液压泵", "液压阀", "滤清器"})
        exec(QStringLiteral("insert into EWare(IID,PathIID,SerialCode,WareName) values ('%1','%2','%3','%4')")
                 .arg(Guid::create().toString(), GUID_ModuleWare.toString(),
                      QString::number(qHash(QByteArray(name))), QString::fromUtf8(name)));
    // Two of the numbers begin with RK-01 and the three share RK-0, so the searches below give
    // different counts.
    for (const char *sn : {"RK-0101", "RK-0102", "RK-0201"})
        exec(QStringLiteral("insert into VInStoreRoom(IID,Status,SN,WareAmount) values ('%1',0,'%2',0)")
                 .arg(Guid::create().toString(), QString::fromLatin1(sn)));

    window->SetActivePage(1);
    auto *bars = dynamic_cast<TBarList *>(window->BarList());
    ASSERT_TRUE(bars);
    TFrmTaskPanel *panel = bars->Frame();
    ASSERT_GE(panel->SearchRange()->count(), 1) << "the document kinds of the book are offered as the range";
    // Gives -1 when the element shown is no collection or has no items to offer, so a search that
    // did not open its result is not mistaken for one with 0 hits.
    const auto hits = [&]() -> int {
        Ref<ICollection> list = query<ICollection>(current());
        Ref<IInterfaceList> items = list ? list->GetItems() : Ref<IInterfaceList>();
        return items ? items->GetCount() : -1;
    };

    // Document numbers: contained or equal, started by the button or by Enter.
    struct
    {
        const char *op;
        const char *text;
        int found;
    } numbers[] = {{"包含", "RK-01", 2}, {"包含", "rk-0", 3}, {"等于", "RK-01", 0}, {"等于", "RK-0201", 1}};
    for (const auto &c : numbers) {
        panel->CbOP()->setCurrentText(QString::fromUtf8(c.op));
        panel->EVoucherSN()->setText(QString::fromLatin1(c.text));
        panel->BtBeginSearch()->click();
        EXPECT_EQ(currentCaption(), QStringLiteral("搜索过滤结果"));
        EXPECT_EQ(hits(), c.found) << c.op << " " << c.text;
    }
    // With the custom range on and the receipts unchecked nothing is searched.
    panel->SearchRangeDesign()->setChecked(true);
    // Asks whether the list would be visible inside its parent, since the window itself need not
    // be shown in this test.
    EXPECT_TRUE(panel->SearchRange()->isVisibleTo(panel->SearchRange()->parentWidget()));
    for (int i = 0; i < panel->SearchRange()->count(); ++i)
        panel->SearchRange()->item(i)->setCheckState(Qt::Unchecked);
    panel->CbOP()->setCurrentText(QStringLiteral("包含"));
    // RK is part of the three numbers, so the result of 0 comes from the unchecked range and not
    // from the text.
    panel->EVoucherSN()->setText(QStringLiteral("RK"));
    emit panel->EVoucherSN()->returnPressed();
    EXPECT_EQ(hits(), 0);

    // Base data: the chosen list is filtered by index words or pinyin initials.
    panel->SetSearchPageIndex(1);
    panel->EBaseRange(0)->setChecked(true);
    panel->EIndexWord()->setText(QStringLiteral("液压"));
    panel->BtBeginSearch()->click();
    EXPECT_EQ(hits(), 2);
    // These are the pinyin initials of 滤清器, one letter for each character. The name holds no Latin
    // letters, so a plain comparison of text would find nothing.
    panel->EIndexWord()->setText(QStringLiteral("lqq"));
    emit panel->EIndexWord()->returnPressed();
    EXPECT_EQ(hits(), 1);
    EXPECT_TRUE(window->IsListPageShown());
    // The search sub-page is kept for the next login.
    window->Logout();
    EXPECT_EQ(GlobalOption->GetCurrentSearchPageIndex(), 1);
}
