#pragma once
// The program as a dealer starts it, off screen: options, the data folder and new books in this
// test's temporary folder, the program units without the background update check, a scripted
// answerer for the program's questions, and the main window. Its login dialog logs in as
// userName with password (at first "Administrator" with an empty password) until the test
// sets RunLoginDialog.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QPoint>
#include <QTemporaryDir>
#include <QTimer>

#include "framework/comm/DialogAnswerer.h"
#include "forms/masterdata/FmRecord.h"
#include "support/Engine.h"
#include "shell/FmLogin.h"
#include "shell/FmMain.h"
#include "shell/KestromaProgram.h"
#include "shell/Startup.h"

class QMenu;
class QPushButton;
class QTreeWidgetItem;

namespace zq {
class TCellView;
class TFolderView;
} // namespace zq

namespace zq::test {

class MainWindowFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new book file built from the template in this test's folder.
    QString newBook(const QString &name);
    // A new book opened in the window and logged in to; false with a test failure when it fails.
    bool openNewBook(const QString &name = QStringLiteral("a.wdb"));
    // A new book database on the test server opened in the window (the server's role and its
    // password typed at the prompt) and logged in to; false with a test failure when it fails.
    // The database is dropped when the test ends.
    bool openNewServerBook();
    // What the window shows, and its caption.
    Ref<IInterface> current();
    QString currentCaption();
    // Lets the window work until the home page shows the figures it works out after painting
    // (at most 10 s); false with a test failure when they never come.
    bool waitForHomeFigures();
    // Everything the settings files of this test hold, to show what was (not) stored.
    QString storedSettingsText() const;

    // ---- The open book's data, read and written past the window
    // The dealer's first partners and part: provider 株洲配件厂 (P-01), customer 湘江机械 (C-01),
    // part A-1 机油滤清器 (个, purchase price 8, sale price 15).
    void addPartnersAndPart();
    Ref<ISqlDataConn> conn();
    // The first column of the first row; null when there is none.
    QVariant value(const QString &sql);
    void exec(const QString &sql);
    void exec(const QStringList &batch);
    void exec(const TBoundStatement &statement);
    QString lit(const Guid &id) { return conn()->GetDialect().GuidToSQL(id); }

    // ---- Driving the window as the mouse does
    TFolderView *tree();
    // The node reached from the tree's root through the captions; null when one is missing.
    QTreeWidgetItem *node(const QStringList &path);
    void click(QTreeWidgetItem *item);
    TCellView *listView();
    // Lets the window do what it does while idle for 300 ms (the lists read their rows then).
    static void settle();
    // Goes to the path as a link does and lets the window settle.
    void openPath(const QString &path);
    // Clicks a row of the list view and double-clicks it, as a user opens it.
    void doubleClickRow(int row);
    // The button of the task panel's 制单 page named name (its page shown first); null when the
    // user's rights leave it out.
    QPushButton *newButton(const char *name);
    // Follows a link of the program ("vantis:" and the path), as a click on a page does.
    bool navigate(const QString &path);
    // Runs the enabled command captioned caption of the shown page's menu (a failure when none).
    void pageCommand(const QString &caption);
    // A right click on w: press, release, then the context-menu event. The menu that opens is
    // read, handed to inspect, and closed; its texts ("|" a separator), or "<no menu>".
    QStringList rightClick(QWidget *w, QPoint at, const std::function<void(QMenu *)> &inspect = {});
    // A right click on w at at, then the enabled command captioned caption of the menu that opens
    // (a test failure when there is none); whether it ran.
    bool runRightClickCommand(QWidget *w, QPoint at, const QString &caption);
    // Clicks the link whose text is caption on the shown page, as the mouse does; whether one was
    // found (a test failure when not).
    bool clickPageLink(const QString &caption);
    // The master-data forms shown next (of class Form) are run by script; masterForms counts them.
    template <class Form> void onMasterForm(std::function<void(Form &)> script)
    {
        SetMasterDialogRunner([this, script](QDialog &dialog) {
            ++masterForms;
            auto *form = dynamic_cast<Form *>(&dialog);
            ASSERT_TRUE(form) << "another dialog was shown";
            script(*form);
        });
    }
    int masterForms = 0;
    // From now on, whatever pop-up or modal box is still open every few seconds is closed and
    // named in leftOpen ("pop-up" for a menu), so that a box nobody answers fails the test rather
    // than hanging it.
    void closeWhatIsLeftOpen();
    QStringList leftOpen;
    QTimer watchdog;

    QTemporaryDir dir;
    QByteArray oldDataHome;
    QString oldTitle;
    QByteArray script; // the file engine's template
    std::unique_ptr<TProgramUnits> units;
    Ref<TScriptedAnswerer> answerer;
    std::unique_ptr<TFmMain> window;
    // Who the default login dialog logs in as.
    QString userName = QStringLiteral("Administrator");
    QString password;
    QString serverDatabase;
};

// The window over a new book of each engine: the server's book is a database of the test server,
// opened and logged in to as Administrator the way the window logs in to any book.
class MainWindowEngineTest : public MainWindowFixture, public testing::WithParamInterface<Engine>
{
protected:
    void SetUp() override;
    // A new book of the test's engine opened in the window and logged in to; false with a test
    // failure when it fails.
    bool openEngineBook();
    // Writes count parts into the parts folder of the open book, coded P0000.. and named 配件0000..
    // (digits wide); false with a test failure when it fails.
    bool addParts(int count, int digits = 4);
};

} // namespace zq::test
