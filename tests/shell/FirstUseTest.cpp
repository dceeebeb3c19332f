// What a new user meets in the first minutes, through the real main window on a book with
// parts: the lists' right-click menus, the folder tree, the quick search, the commands.
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QSpinBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "accountbook/Account.h"
#include "accountbook/AccountBook.h"
#include "forms/accountbook/FmChangeOpNow.h"
#include "framework/opclass/OpHelpers.h"
#include "framework/comm/DialogAnswerer.h"
#include "framework/comm/DocumentIntf.h"
#include "framework/comm/Format.h"
#include "framework/comm/GlobalProgram.h"
#include "framework/comm/MasterDataIntf.h"
#include "framework/comm/ResourceLibrary.h"
#include "framework/comm/Route.h"
#include "widgets/FmSelect.h"
#include "widgets/FolderView.h"
#include "widgets/cellview/CellView.h"
#include "forms/masterdata/FmRecord.h"
#include "forms/masterdata/FmWare.h"
#include "shell/FmLogin.h"
#include "shell/FmMain.h"
#include "shell/KestromaProgram.h"
#include "shell/Startup.h"
#include "widgets/zAPIBalloon.h"
#include "support/windows/InputHelpers.h"
#include "support/windows/MainWindowFixture.h"
#include "support/windows/InputHelpers.h"

using namespace zq;
using namespace zq::test;

namespace {

// Shared base of the main window tests. A test calls login() first, because exec() and addParts()
// write through the connection of the book open in the window. To change user, a test calls
// Logout(), sets userName and calls login() again on the same file.
class FirstUseTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // An ASSERT that fails in the base SetUp() returns from that function alone, so without
        // this check the next lines would use a window that may not exist.
        if (HasFatalFailure())
            return;
        // A fixed size keeps the geometry the tests click on predictable, such as the empty space
        // under two rows.
        window->resize(1100, 700);
        bookFile = newBook(QStringLiteral("book.wdb"));
    }

    // Opens bookFile under the current userName and shows the window. It may run more than once in
    // a test, with a Logout() between. A failed ASSERT here leaves this helper, not the calling
    // test.
    void login()
    {
        window->OpenJetFileAndLogin(bookFile);
        ASSERT_TRUE(window->GetAccountBook());
        window->show();
        // Pending show and layout events are handled now, so that positions read afterwards, such
        // as a cell's rectangle, belong to the final layout.
        QApplication::processEvents();
    }

    // Runs one statement on the open book's own connection. The text is sent as it stands, so
    // quotes inside values are up to the caller. The row count is received but not checked: an
    // update that matches nothing still passes.
    void exec(const QString &sql)
    {
        Ref<ISqlAccountBookElement> book = window->GetAccountBook();
        ASSERT_TRUE(book);
        int rows = 0;
        ASSERT_EQ(book->GetSqlDataConn()->ExecuteSQL(sql, rows), S_OK) << sql.toStdString();
    }

    // Parts in the parts root folder (number, name, bar code).
    void addParts(const QList<QStringList> &parts)
    {
        // The rows go straight into the table and not through the part form, so tests add them
        // before they open the list. value() yields an empty string for a column left out. The
        // multi-string arg() fills all places in one pass, so a percent sign inside a name is not
        // replaced again.
        for (const QStringList &p : parts)
            exec(QStringLiteral(
                     "insert into EWare (IID, PathIID, SerialCode, WareName, BarCode, UnitName) values "
                     "('%1', '{406664D3-0A68-4747-8341-D719F84F29E9}', '%2', '%3', '%4', '个')")
                     .arg(Guid::create().toString(), p.value(0), p.value(1), p.value(2)));
    }

    // Kept for the whole test so that a second login opens the same data, including rows written
    // before the logout.
    QString bookFile;
};

TEST_F(FirstUseTest, RightClickOnRowsEmptySpaceAndHeaderOpensTheListMenus)
{
    login();
    addParts({{QStringLiteral("A-3"), QStringLiteral("液压泵"), QStringLiteral("690001")},
              {QStringLiteral("b-2"), QStringLiteral("滤清器"), QStringLiteral("690002")}});
    QTreeWidgetItem *parts = node({QStringLiteral("基本信息"), QStringLiteral("配件目录")});
    ASSERT_TRUE(parts);
    click(parts);
    ASSERT_TRUE(window->IsListPageShown());
    TCellView *view = listView();
    ASSERT_TRUE(view);
    ASSERT_EQ(view->GetItemCount(), 2);

    // visualRect() answers in viewport coordinates, which is why the clicks are sent to
    // view->viewport() and not to the view itself.
    const QPoint onRow = view->visualRect(view->model()->index(0, 1)).center();
    // Ten pixels above the lower edge. With two rows in a window 700 pixels high this point lies
    // under the last row.
    const QPoint below(20, view->viewport()->height() - 10);
    QHeaderView *header = view->horizontalHeader();
    // sectionViewportPosition() takes horizontal scrolling into account. The ten pixels keep the
    // point away from the section's left border, where the header has its resize grip.
    const QPoint onHeader(header->sectionViewportPosition(1) + 10, header->height() / 2);

    // A cell: the filters on its value, then the list's own commands.
    const QStringList cell = rightClick(view->viewport(), onRow, [&](QMenu *menu) {
        // The callback runs while the menu is still open, the one moment at which it can be
        // pictured.
        menu->grab().save(input::shotPath(QStringLiteral("list-menu.png")));
        window->grab().save(input::shotPath(QStringLiteral("list-with-menu.png")));
    });
    // Fatal, because cell[0] and cell[1] below index without a bounds check; later reads use
    // value(), which tolerates a short list.
    ASSERT_GE(cell.size(), 4) << cell.join(',').toStdString();
    EXPECT_EQ(cell[0], QStringLiteral("按选定内容筛选(&S)"));
    EXPECT_EQ(cell[1], QStringLiteral("内容排除筛选(&X)"));
    EXPECT_TRUE(cell.contains(QStringLiteral("刷新(&R)")));
    EXPECT_FALSE(cell.contains(QStringLiteral("-"))) << "separators carry no text";
    // The empty space below the rows and the header.
    const QStringList empty = rightClick(view->viewport(), below);
    // No cell lies under the pointer here, so the two filter entries are absent and the refresh
    // command moves up to first place.
    EXPECT_EQ(empty.value(0), QStringLiteral("刷新(&R)"));
    EXPECT_TRUE(empty.contains(QStringLiteral("新建 配件 (&N)")));
    const QStringList columns = rightClick(header->viewport(), onHeader);
    EXPECT_TRUE(columns.contains(QStringLiteral("自定义显示列(&O)"))) << columns.join(',').toStdString();
    EXPECT_TRUE(columns.contains(QStringLiteral("配件名称")));

    // The entries act: the new command opens the part form, the filter shows its result, the
    // column layout dialog opens.
    bool enabled = false;
    // The action is looked at inside the callback, while its menu is open. If the entry is missing
    // the flag stays false, so the expectation below covers both its presence and its state.
    rightClick(view->viewport(), below, [&](QMenu *menu) {
        for (QAction *a : menu->actions())
            if (a->text() == QStringLiteral("新建 配件 (&N)"))
                enabled = a->isEnabled();
    });
    EXPECT_TRUE(enabled);

    QString dialogTitle;
    rightClick(header->viewport(), onHeader, [&](QMenu *menu) {
        for (QAction *a : menu->actions())
            if (a->text() == QStringLiteral("自定义显示列(&O)")) {
                // The timer must be queued before trigger(): a modal dialog runs its own event
                // loop inside that call, and this lambda is what closes it from there. Without it
                // trigger() would not return. If no dialog comes up, dialogTitle stays empty and
                // the comparison below fails.
                QTimer::singleShot(0, [&] {
                    if (QWidget *dialog = QApplication::activeModalWidget()) {
                        dialogTitle = dialog->windowTitle();
                        dialog->close();
                    }
                });
                // The popup is closed before the command runs, so that the dialog does not open
                // while the menu still holds the mouse and keyboard.
                menu->close();
                a->trigger();
            }
    });
    EXPECT_EQ(dialogTitle, QStringLiteral("自定义显示列"));

    // The first entry filters on the clicked cell's value. The two parts differ in number, name
    // and bar code, so a filter on one of these leaves one of the two rows.
    rightClick(view->viewport(), onRow, [&](QMenu *menu) {
        menu->close();
        menu->actions().value(0)->trigger();
    });
    EXPECT_EQ(currentCaption(), QStringLiteral("搜索过滤结果"));
    ASSERT_TRUE(window->IsListPageShown());
    // listView() is asked again instead of using view, since the filter has led to another page
    // with its own caption.
    EXPECT_EQ(listView()->GetItemCount(), 1);
}

TEST_F(FirstUseTest, NewIsInTheFileMenuAndToolBarAndARowOffersItsOwnCommands)
{
    login();
    addParts({{QStringLiteral("A-3"), QStringLiteral("液压泵"), QStringLiteral("690001")}});
    // Before a list is shown there is nothing to make.
    QAction *create = window->Action(QStringLiteral("acNew"));
    ASSERT_TRUE(create);
    // Action states are brought up to date by an explicit call before they are read, here and
    // again after the list is shown, so the checks do not depend on when the program would do it
    // by itself.
    window->UpdateActions();
    EXPECT_FALSE(create->isEnabled());

    QTreeWidgetItem *parts = node({QStringLiteral("基本信息"), QStringLiteral("配件目录")});
    ASSERT_TRUE(parts);
    click(parts);
    ASSERT_TRUE(window->IsListPageShown());
    window->UpdateActions();
    // The first item of the file menu and a tool-bar button: the list's own "新建".
    QMenu *file = nullptr;
    // The file menu hangs on a tool button, so it is found through the button's text and not
    // through a menu bar.
    for (auto *button : window->findChildren<QToolButton *>())
        if (button->text() == QStringLiteral("文件(&F)"))
            file = button->menu();
    ASSERT_TRUE(file);
    // Compares the action objects: the menu, the tool bar and Action("acNew") must share one
    // action, so that its caption and enabled state change in all places together.
    EXPECT_EQ(file->actions().value(0), create);
    EXPECT_EQ(create->text(), QStringLiteral("新建 配件 (&N)"));
    EXPECT_TRUE(create->isEnabled());
    bool onToolBar = false;
    for (auto *bar : window->findChildren<QToolBar *>())
        onToolBar =
            onToolBar || (bar->objectName() == QStringLiteral("TbarMain") && bar->actions().contains(create));
    EXPECT_TRUE(onToolBar);
    window->grab().save(input::shotPath(QStringLiteral("new-on-toolbar.png")));

    int forms = 0;
    // The runner takes the place of showing the master data dialog: it receives the form the
    // command has built, fills it in and presses OK, all inside trigger(). The count goes up
    // before the type check, so a form of the wrong class is still counted.
    SetMasterDialogRunner([&](QDialog &dialog) {
        ++forms;
        auto *form = dynamic_cast<TFmWare *>(&dialog);
        ASSERT_TRUE(form);
        form->EWareName->setText(QStringLiteral("机油滤清器"));
        form->LSerialCode->click();
        input::click(form->BtOK);
    });
    create->trigger();
    // The runner refers to the local variable forms, so it is taken out before the test function
    // ends.
    SetMasterDialogRunner({});
    EXPECT_EQ(forms, 1);
    // The list follows what was made, and both ends of the status bar count its rows.
    ASSERT_EQ(listView()->GetItemCount(), 2);
    EXPECT_EQ(window->StatusPanelText(0), QStringLiteral("2条纪录"));
    EXPECT_TRUE(window->StatusPanelText(2).contains(QStringLiteral("2")))
        << window->StatusPanelText(2).toStdString();

    // A right click on a row's text offers the part's own commands after the list's.
    TCellView *view = listView();
    const QPoint onRow = view->visualRect(view->model()->index(0, 1)).center();
    const QStringList cell = rightClick(view->viewport(), onRow);
    EXPECT_EQ(cell.value(0), QStringLiteral("按选定内容筛选(&S)"));
    EXPECT_TRUE(cell.contains(QStringLiteral("设置装配模板(&M)"))) << cell.join(',').toStdString();
    // Its key is not the list's 显示所有列(&A).
    EXPECT_EQ(cell.filter(QStringLiteral("调整库存数量(&")).size(), 1) << cell.join(',').toStdString();
    EXPECT_FALSE(cell.contains(QStringLiteral("调整库存数量(&A)")));

    // The menus of the main window that cannot work here are there, disabled.
    for (const char *name : {"acCut", "acPaste", "acHomepage", "acFreeback"}) {
        // Fatal, because the following line dereferences the action.
        ASSERT_TRUE(window->Action(QString::fromLatin1(name))) << name;
        EXPECT_FALSE(window->Action(QString::fromLatin1(name))->isEnabled()) << name;
    }
    // The command is a toggle: the first trigger hides the bar, and after the check a second one
    // switches it back.
    QAction *mainBar = window->Action(QStringLiteral("acMainBarVisible"));
    ASSERT_TRUE(mainBar);
    mainBar->trigger();
    for (auto *bar : window->findChildren<QToolBar *>()) {
        if (bar->objectName() == QStringLiteral("TbarMain")) {
            EXPECT_FALSE(bar->isVisible());
        }
    }
    mainBar->trigger();
}

// Records what the selection dialog would have been opened with.
class HitsAnswerer : public TScriptedAnswerer
{
public:
    // Records the call and reports it as answered with nothing chosen, so no dialog waits for a
    // user. A null hit list is stored as -1 to tell it apart from an empty list, which gives 0.
    bool AnswerSelection(IInterface *, const QString &searchText, bool, IInterfaceList *hits,
                         Ref<IInterfaceList> &chosen) override
    {
        ++asked;
        text = searchText;
        hitCount = hits ? hits->GetCount() : -1;
        chosen = nullptr;
        return true;
    }
    int asked = 0;
    // Starts at -2, a value that AnswerSelection() does not store, so it means that no question
    // was asked yet.
    int hitCount = -2;
    QString text;
};

TEST_F(FirstUseTest, AnUnknownPartNumberOpensThePickerOnItsEmptyResult)
{
    login();
    addParts({{QStringLiteral("A-3"), QStringLiteral("液压泵"), QStringLiteral("690001")},
              {QStringLiteral("b-2"), QStringLiteral("滤清器"), QStringLiteral("690002")}});
    auto hits = make<HitsAnswerer>();
    // Replaces the fixture's answerer for this test; the Ref in hits keeps the object alive while
    // the program uses it. The last line puts the fixture's own answerer back.
    units->Program()->SetDialogAnswerer(hits.get());
    Ref<IInterface> parts = window->GetAccountBook()->ResolvePath(GUID_ModuleWare.toString());
    ASSERT_TRUE(parts);
    // Nothing matches: the dialog lists the empty result under the typed text, not every part.
    EXPECT_FALSE(GlobalProgram->SelectElements(parts.get(), QStringLiteral("NO-SUCH")));
    // One question is still asked although the search found nothing: an empty result does not end
    // the selection without a dialog.
    EXPECT_EQ(hits->asked, 1);
    EXPECT_EQ(hits->text, QStringLiteral("NO-SUCH"));
    EXPECT_EQ(hits->hitCount, 0);
    // Without a text the dialog opens on the catalogue itself.
    GlobalProgram->SelectElements(parts.get(), QString());
    EXPECT_EQ(hits->asked, 2);
    // With no search text there is no result to pass on, so the answerer gets a null list (-1) and
    // not an empty one (0).
    EXPECT_EQ(hits->hitCount, -1);
    units->Program()->SetDialogAnswerer(this->answerer.get());
}

TEST_F(FirstUseTest, TheTreeShowsEveryFolderTheRightsAllowAndTheyOpen)
{
    login();
    // The new-document page: kinds without their entry form yet are disabled, receipts and users
    // have one.
    window->SetActivePage(2);
    QApplication::processEvents();
    auto *receipt = window->findChild<QPushButton *>(QStringLiteral("acInStoreRoom"));
    auto *account = window->findChild<QPushButton *>(QStringLiteral("AcAccount"));
    ASSERT_TRUE(receipt);
    ASSERT_TRUE(account);
    EXPECT_TRUE(receipt->isEnabled());
    EXPECT_TRUE(account->isEnabled());
    // Back to the page with the folder tree, which the rest of the test clicks in.
    window->SetActivePage(0);

    QTreeWidgetItem *stock = node({QStringLiteral("库存管理")});
    QTreeWidgetItem *business = node({QStringLiteral("经营状况管理")});
    ASSERT_TRUE(stock);
    ASSERT_TRUE(business);
    EXPECT_EQ(stock->childCount(), 0) << "shown as a leaf that opens its page";
    click(stock);
    EXPECT_EQ(currentCaption(), QStringLiteral("库存管理"));
    EXPECT_FALSE(window->IsListPageShown());
    // The page links its lists; the stock of all parts opens as a list.
    window->GoToPath(QStringLiteral(
        "{9DE2F942-884A-4E94-8F48-1894F10FEFBB}.folders[{2988930C-BBDE-4B46-B2EB-764F9C512BCA}]"));
    QApplication::processEvents();
    EXPECT_EQ(currentCaption(), QStringLiteral("配件库存分布"));
    EXPECT_TRUE(window->IsListPageShown());
    // The node is looked up again by caption, so the click does not rely on a pointer taken before
    // the navigation.
    click(node({QStringLiteral("经营状况管理")}));
    EXPECT_EQ(currentCaption(), QStringLiteral("经营状况管理"));

    // A user without the stock and business rights sees neither.
    exec(QStringLiteral(
             "insert into Audit (IID, UserName, NikeName, PassWrd, MD5PassWrd, AuthorityXML, Comments, "
             "Status) values ('%1', 'clerk', '营业员', '', 'd41d8cd98f00b204e9800998ecf8427e', "
             "'<__AuthorityElements></__AuthorityElements>', '', 0)")
             .arg(Guid::create().toString()));
    // The clerk was inserted before this point because exec() needs the open book. The new user's
    // rights XML has no entries in it.
    window->Logout();
    userName = QStringLiteral("clerk");
    login();
    EXPECT_FALSE(node({QStringLiteral("库存管理")}));
    EXPECT_FALSE(node({QStringLiteral("经营状况管理")}));
    // Proves that the clerk's tree was built at all: in an empty tree the two checks above would
    // pass as well.
    EXPECT_TRUE(node({QStringLiteral("基本信息"), QStringLiteral("配件目录")}));
}

} // namespace

namespace {

// The receipt ledger through the window as the owner and as a sales clerk who may look at the
// stock but not at purchase prices: the clerk's list shows "***" for the price, the amount and the
// provider, and its status bar no total; the owner's shows them all.
TEST_F(FirstUseTest, TheReceiptLedgerWithholdsCostsFromAClerkWithoutThePurchasePriceRight)
{
    login();
    addParts({{QStringLiteral("P001"), QStringLiteral("液压泵"), QStringLiteral("690001")}});
    QVariant part;
    // addParts() makes the part's id itself and does not return it, so it is read back. The table
    // holds a single part here, which makes the query unambiguous.
    ASSERT_EQ(
        window->GetAccountBook()->GetSqlDataConn()->QueryValue(QStringLiteral("select IID from EWare"), part),
        S_OK);
    // Made in advance because two rows need it: the provider itself and the receipt line that
    // refers to it.
    const QString provider = Guid::create().toString();
    exec(QStringLiteral("insert into EProvider (IID, PathIID, ProviderName) values ('%1', "
                        "'{21FAD026-D034-4604-A3A7-E3E6001BAD34}', '株洲配件厂')")
             .arg(provider));
    // One line of the ledger, written without a receipt document: ComeFrom names an item id for
    // which no document row is inserted. Quantity 560 and price 12.5 are stored, while the amount
    // is left to be worked out when the list is shown.
    exec(QStringLiteral("insert into RWareIn (IID, ComeFrom, WareIID, Amount, PerPrice, StoreRoomIID, "
                        "ProviderIID, VrDate) values ('%1', '%2.items[%3]', '%4', 560, 12.5, "
                        "'{382CCAA6-D4A1-46B7-8D37-7CB68F07860D}', '%5', '2026-12-01 00:00:00.000')")
             .arg(Guid::create().toString(), GUID_InStoreRoomManager.toString(), Guid::create().toString(),
                  part.toString(), provider));
    exec(QStringLiteral(
             "insert into Audit (IID, UserName, NikeName, PassWrd, MD5PassWrd, AuthorityXML, Comments, "
             "Status) values ('%1', 'clerk', '营业员', '', 'd41d8cd98f00b204e9800998ecf8427e', "
             "'<__AuthorityElements><{9DE2F942-884A-4E94-8F48-1894F10FEFBB}>1</"
             "{9DE2F942-884A-4E94-8F48-1894F10FEFBB}></__AuthorityElements>', '', 0)")
             .arg(Guid::create().toString()));
    // The path starts with the id of the stock element that the clerk's rights XML sets to 1, so
    // the clerk can open the list and the difference lies in the cells.
    const QString ledger = QStringLiteral(
        "{9DE2F942-884A-4E94-8F48-1894F10FEFBB}.folders[{9EA93344-FBF5-467A-9BD2-4410066976DD}]");
    // The texts as displayed, not the stored values, so number format and masking are both part of
    // the comparison.
    struct Seen
    {
        QString price, amount, provider, status;
    };
    // Opens the ledger as whoever is logged in and returns what that user sees. Both users go
    // through the same steps, so differences between the two results come from their rights.
    const auto look = [&](const QString &shot) {
        window->GoToPath(ledger);
        QApplication::processEvents();
        EXPECT_EQ(currentCaption(), QStringLiteral("所有入库配件清单"));
        EXPECT_EQ(listView()->GetItemCount(), 1);
        // Finds the column by its header caption, so the test does not depend on column order. A
        // missing column gives a text that matches no expectation and names the column in the
        // failure message.
        const auto cell = [&](const QString &caption) {
            TCellViewModel *model = listView()->CellModel();
            for (int c = 0; c < model->columnCount(); ++c)
                if (model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == caption)
                    return model->data(model->index(0, c), Qt::DisplayRole).toString();
            return QStringLiteral("no column ") + caption;
        };
        // The two sizes serve the pictures. The width goes into the file name, as in
        // receipt-ledger-owner-1024.png.
        for (const QSize size : {QSize(1024, 600), QSize(1920, 1080)}) {
            window->resize(size);
            QApplication::processEvents();
            window->grab().save(input::shotPath(QStringLiteral("%1-%2.png").arg(shot).arg(size.width())));
        }
        return Seen{cell(QStringLiteral("单价")), cell(QStringLiteral("合计")),
                    cell(QStringLiteral("供货商")), window->StatusPanelText(2)};
    };
    const Seen owner = look(QStringLiteral("receipt-ledger-owner"));
    EXPECT_EQ(owner.price, QStringLiteral("12.50"));
    // 560 × 12.5 = 7000, shown with a thousands separator and two decimals.
    EXPECT_EQ(owner.amount, QStringLiteral("7,000.00"));
    EXPECT_EQ(owner.provider, QStringLiteral("株洲配件厂"));
    EXPECT_TRUE(owner.status.startsWith(QStringLiteral("合计="))) << owner.status.toStdString();

    window->Logout();
    userName = QStringLiteral("clerk");
    login();
    const Seen clerk = look(QStringLiteral("receipt-ledger-clerk"));
    EXPECT_EQ(clerk.price, QStringLiteral("***"));
    EXPECT_EQ(clerk.amount, QStringLiteral("***"));
    EXPECT_EQ(clerk.provider, QStringLiteral("***"));
    EXPECT_FALSE(clerk.status.contains(QStringLiteral("合计"))) << clerk.status.toStdString();
    EXPECT_FALSE(clerk.status.contains(QStringLiteral("7000"))) << clerk.status.toStdString();
}

TEST_F(FirstUseTest, QuickSearchOpensThePartsFoundOrSaysNoneWasFound)
{
    login();
    addParts({{QStringLiteral("PJ-100"), QStringLiteral("液压泵"), QStringLiteral("690001")},
              {QStringLiteral("PJ-101"), QStringLiteral("液压阀"), QStringLiteral("690002")},
              {QStringLiteral("LX-7"), QStringLiteral("滤清器"), QStringLiteral("690003")}});
    QLineEdit *box = window->ESearchWord();
    // Types the text as a user would and starts the search with Return. The box is emptied first,
    // or the new word would be added to the last one. Events are processed so that the page has
    // changed before the caller looks.
    const auto search = [&](const QString &text) {
        box->setFocus();
        box->selectAll();
        box->clear();
        input::keyClicks(box, text);
        input::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
    };
    search(QStringLiteral("液压"));
    EXPECT_EQ(currentCaption(), QStringLiteral("搜索配件 (液压)"));
    ASSERT_TRUE(window->IsListPageShown());
    // Two of the three names contain the word, so the result is a list; with a single hit the next
    // search skips the list.
    EXPECT_EQ(listView()->GetItemCount(), 2);

    search(QStringLiteral("LX-7"));
    EXPECT_EQ(currentCaption(), QStringLiteral("滤清器")) << "one hit opens the part's page";
    EXPECT_FALSE(window->IsListPageShown());

    // Remembered because a search without hits must leave the user on the page already open and
    // speak through the balloon alone.
    const QString before = currentCaption();
    search(QStringLiteral("不存在"));
    EXPECT_EQ(currentCaption(), before);
    const QString said = units->Program()->Balloon()->Prompt().join('\n');
    EXPECT_TRUE(said.contains(QStringLiteral("没有找到"))) << said.toStdString();
}

} // namespace

namespace {

// The dialog is tested by itself, without a window or a book, and is not shown: its controls are
// set directly and Date() is read back.
TEST(BusinessDateDialogTest, MonthYearAndCalendarFollowEachOther)
{
    TFmChangeOpNow dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("业务时间修改-") + ApplicationTitle());
    dialog.SetDate(QDate(2024, 3, 15));
    EXPECT_EQ(dialog.EMonth()->currentText(), QStringLiteral("三月"));
    EXPECT_EQ(dialog.EYear()->value(), 2024);
    EXPECT_EQ(dialog.EOpnow()->selectedDate(), QDate(2024, 3, 15));

    // The month list counts from 0, so index 4 is May. The day, the 15th, is kept, and it is kept
    // again when the year is stepped up.
    dialog.EMonth()->setCurrentIndex(4);
    EXPECT_EQ(dialog.Date(), QDate(2024, 5, 15));
    dialog.EYear()->stepUp();
    EXPECT_EQ(dialog.Date(), QDate(2025, 5, 15));
    // The 31st and a month of 30 days: the last day of that month.
    dialog.SetDate(QDate(2024, 1, 31));
    // Index 3 is April. 31 April does not exist, so the day is brought down to 30 instead of
    // producing an invalid date.
    dialog.EMonth()->setCurrentIndex(3);
    EXPECT_EQ(dialog.Date(), QDate(2024, 4, 30));
    // A day clicked in the calendar: the month list and the year follow.
    dialog.SetDate(QDate(2024, 3, 15));
    dialog.EOpnow()->setSelectedDate(QDate(2023, 12, 30));
    // setSelectedDate() does not emit clicked(), so the signal a real mouse click would send is
    // emitted by hand.
    emit dialog.EOpnow()->clicked(QDate(2023, 12, 30));
    EXPECT_EQ(dialog.EMonth()->currentText(), QStringLiteral("十二月"));
    EXPECT_EQ(dialog.EYear()->value(), 2023);
    EXPECT_EQ(dialog.Date(), QDate(2023, 12, 30));
}

TEST_F(FirstUseTest, TheBusinessDateIsChangedFromTheToolsMenuAndTheStatusBar)
{
    login();
    const QString today = window->StatusPanelText(4);
    // Prepares the answer to a modal dialog and has to be called before the command that opens it,
    // since that command does not return until the dialog closes. The timer's lambda copies accept
    // and date: it runs after answer() has returned, when references to its parameters would be
    // dead.
    const auto answer = [&](bool accept, const QDate &date) {
        QTimer::singleShot(0, [=] {
            auto *dialog = dynamic_cast<TFmChangeOpNow *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // The same three controls are set as by a user. The exact day comes last, because
            // changing year or month moves the date as well.
            dialog->EYear()->setValue(date.year());
            dialog->EMonth()->setCurrentIndex(date.month() - 1);
            const QDate d(date.year(), date.month(), date.day());
            dialog->EOpnow()->setSelectedDate(d);
            emit dialog->EOpnow()->clicked(d);
            QApplication::processEvents();
            dialog->grab().save(input::shotPath(QStringLiteral("business-date.png")));
            (accept ? dialog->BtOk() : dialog->BtCancel())->click();
        });
    };
    QAction *command = window->Action(QStringLiteral("N72"));
    ASSERT_TRUE(command);
    window->UpdateActions();
    EXPECT_TRUE(command->isEnabled());
    // The date in the dialog is changed here too before Cancel is pressed, so the unchanged status
    // bar shows that the edit is dropped.
    answer(false, QDate(2024, 5, 20));
    command->trigger();
    EXPECT_EQ(window->StatusPanelText(4), today) << "cancel leaves the date";
    answer(true, QDate(2024, 5, 20));
    command->trigger();
    EXPECT_TRUE(window->StatusPanelText(4).contains(QStringLiteral("2024")))
        << window->StatusPanelText(4).toStdString();
    // Asks the book itself, so the new date is known to be stored there and not merely shown in
    // the panel.
    const TDateTime set = window->GetAccountBook()->GetBusinessDate();
    EXPECT_EQ(set.toQDate(), QDate(2024, 5, 20));
    // A double-click on the status bar's date panel opens it too.
    answer(true, QDate(2024, 6, 1));
    window->StatusBarDblClick(4);
    EXPECT_EQ(window->GetAccountBook()->GetBusinessDate().toQDate(), QDate(2024, 6, 1));
}

} // namespace

namespace {

TEST_F(FirstUseTest, TitlesDatesAndQtTextsReadAsOnAChineseDesktop)
{
    login();
    click(node({QStringLiteral("基本信息"), QStringLiteral("配件目录")}));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("配件目录 - 配件进销存"));
    // Qt's display name stays unset: the window system would append it to every title.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());

    // Whatever LANG says (the tests run under C.UTF-8).
    EXPECT_EQ(QLocale().toString(QDate(2026, 12, 14), QLocale::ShortFormat), QStringLiteral("2026/12/14"));
    // A date without a time of day is written as the date alone, with no 00:00:00 behind it.
    EXPECT_EQ(VarToStr(QVariant::fromValue(*TDateTime::fromQDate(QDate(2023, 1, 8)))),
              QStringLiteral("2023-01-08"));
    // The context and source text are Qt's own. translate() would return "&Copy" unchanged if no
    // translation of Qt's texts were installed.
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Copy"), QStringLiteral("复制(&C)"));
}

} // namespace

namespace {

TEST_F(FirstUseTest, AHeaderClickSortsTextWithoutCaseAndChineseInPinyinOrder)
{
    login();
    // Both columns are out of order as inserted, and the order by name differs from the order by
    // number, so neither expected result can come from the order of the rows or from the other
    // sort.
    addParts({{QStringLiteral("b-2"), QStringLiteral("重庆"), QString()},
              {QStringLiteral("A-3"), QStringLiteral("上海"), QString()},
              {QStringLiteral("a-9"), QStringLiteral("北京"), QString()},
              {QStringLiteral("B-1"), QStringLiteral("阿里"), QString()}});
    click(node({QStringLiteral("基本信息"), QStringLiteral("配件目录")}));
    TCellView *view = listView();
    ASSERT_TRUE(view);
    ASSERT_EQ(view->GetItemCount(), 4);
    QHeaderView *header = view->horizontalHeader();
    const auto column = [&](const QString &caption) {
        for (int i = 0; i < header->count(); ++i)
            if (view->model()->headerData(i, Qt::Horizontal).toString() == caption)
                return i;
        // A missing caption gives -1, which the ASSERT_GE lines catch before the number is used as
        // a column.
        return -1;
    };
    // Reads the column from the top row down through the view's model, that is, in the order on
    // screen.
    const auto shown = [&](int c) {
        QStringList texts;
        for (int r = 0; r < view->GetItemCount(); ++r)
            texts << view->model()->index(r, c).data().toString();
        return texts;
    };
    const auto clickHeader = [&](int c) {
        // The click goes to the header's viewport, where its mouse events are handled, a few
        // pixels inside the section and halfway down.
        input::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(c) + 5, header->height() / 2));
        QApplication::processEvents();
    };
    const int name = column(QStringLiteral("配件名称"));
    const int code = column(QStringLiteral("编号"));
    ASSERT_GE(name, 0);
    ASSERT_GE(code, 0);
    clickHeader(name);
    // By pinyin: a, bei, shang, zhong. The character 重 sorts under its reading zhong, although the
    // city is pronounced Chongqing; sorted under chong it would stand before 上海.
    EXPECT_EQ(shown(name), (QStringList{"阿里", "北京", "上海", "重庆"}));
    clickHeader(code);
    // A plain comparison of character codes would give A-3, B-1, a-9, b-2, with capitals first.
    // Ignoring case puts a-9 between A-3 and B-1.
    EXPECT_EQ(shown(code), (QStringList{"A-3", "a-9", "B-1", "b-2"}));
}

} // namespace

namespace {

TEST_F(FirstUseTest, BestWidthsFromTheStatusBarAndNoPostingCommandAfterLogout)
{
    login();
    addParts(
        {{QStringLiteral("PJ-1"), QStringLiteral("液压泵总成带电磁阀及安装支架和全部密封件"), QString()}});
    click(node({QStringLiteral("基本信息"), QStringLiteral("配件目录")}));
    TCellView *view = listView();
    ASSERT_TRUE(view);
    int name = -1;
    for (int i = 0; i < view->model()->columnCount(); ++i)
        if (view->model()->headerData(i, Qt::Horizontal).toString() == QStringLiteral("配件名称"))
            name = i;
    ASSERT_GE(name, 0);
    // Made far too narrow for the long name, so the width measured afterwards must come from the
    // double-click on panel 3.
    view->setColumnWidth(name, 30);
    window->StatusBarDblClick(3);
    EXPECT_GT(view->columnWidth(name), 150);
    // The name is long on purpose: the column grows to fit but stays within an upper limit, so one
    // long text does not take over the list.
    EXPECT_LE(view->columnWidth(name), 260);

    window->Logout();
    QApplication::processEvents();
    EXPECT_FALSE(window->Action(QStringLiteral("acPost"))->isVisible());
}

} // namespace

namespace {

TEST_F(FirstUseTest, FoldersInPinyinOrderWithTheirPartCountsAndThePagesOfAPartAndAUser)
{
    login();
    const QString root = QStringLiteral("{406664D3-0A68-4747-8341-D719F84F29E9}");
    // Writes a folder straight under the parts root and returns its id, so that parts can be
    // placed in it.
    const auto folder = [&](const QString &name) {
        const QString id = Guid::create().toString();
        exec(QStringLiteral("insert into EWareFolder (IID, PathIID, FolderName, Comments) values "
                            "('%1', '%2', '%3', '')")
                 .arg(id, root, name));
        return id;
    };
    const QString hydraulic = folder(QStringLiteral("液压件"));
    // Inserted in neither of the tested orders, so the sorted result cannot come from the order of
    // creation. The ids of these folders are not needed, as they stay empty.
    for (const QString &name : {QStringLiteral("重庆件"), QStringLiteral("b-件"), QStringLiteral("北京件"),
                                QStringLiteral("A-件"), QStringLiteral("上海件"), QStringLiteral("阿里件")})
        folder(name);
    const QString pump = Guid::create().toString();
    // Both parts use %2, the id of 液压件, as their parent. This gives the count of 2 expected
    // further down.
    exec(QStringLiteral("insert into EWare (IID, PathIID, SerialCode, WareName, BarCode, UnitName) values "
                        "('%1', '%2', 'YY-1', '液压泵', 'BC-77', '个'), "
                        "('%3', '%2', 'YY-2', '液压阀', '6901234567892', '个')")
             .arg(pump, hydraulic, Guid::create().toString()));
    exec(QStringLiteral("update Audit set NikeName='王小明' where UserName='Administrator'"));
    // The tree was built at login: log in again to see the new folders.
    window->Logout();
    login();

    // The tree and the catalogue's list show the folders by name: ASCII case aside, then pinyin.
    const QStringList byName = {"A-件", "b-件", "阿里件", "北京件", "上海件", "液压件", "重庆件"};
    QTreeWidgetItem *catalogue = node({QStringLiteral("基本信息"), QStringLiteral("配件目录")});
    ASSERT_TRUE(catalogue);
    QStringList inTree;
    for (int i = 0; i < catalogue->childCount(); ++i)
        inTree << catalogue->child(i)->text(0);
    EXPECT_EQ(inTree, byName);
    click(catalogue);
    TCellView *view = listView();
    ASSERT_TRUE(view);
    // Seven rows for seven folders: both parts lie inside 液压件, so the root's list has no part
    // rows.
    ASSERT_EQ(view->GetItemCount(), byName.size());
    int count = -1;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        if (view->model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("子配件"))
            count = c;
    ASSERT_GE(count, 0);
    QStringList inList;
    for (int r = 0; r < view->GetItemCount(); ++r)
        inList << view->model()->index(r, 0).data().toString();
    EXPECT_EQ(inList, byName);
    // The parts of a folder are counted before the folder was ever opened.
    EXPECT_EQ(view->model()->index(byName.indexOf(QStringLiteral("液压件")), count).data().toString(),
              QStringLiteral("2"));
    // Row 0 is A-件, a folder without parts: its count is left blank and not shown as 0.
    EXPECT_EQ(view->model()->index(0, count).data().toString(), QString());

    auto *page = window->findChild<QTextBrowser *>();
    ASSERT_TRUE(page);
    // The path goes through the root folder although the part lies in 液压件; the part is still found
    // by its id.
    window->GoToPath(root + QStringLiteral(".items[%1]").arg(pump));
    QApplication::processEvents();
    EXPECT_EQ(currentCaption(), QStringLiteral("液压泵"));
    EXPECT_TRUE(page->toPlainText().contains(QStringLiteral("BC-77"))) << page->toPlainText().toStdString();

    // The logged-in user's own page, shown in the window as the users list opens it.
    Ref<IAccountElement> me = window->GetAccountBook()->GetLoginUser();
    ASSERT_TRUE(me);
    // Goes to the page through the object itself instead of a path. The same text browser is read
    // again, now holding the user's page with the name set before the second login.
    window->GetRoute()->Go(identity(me.get()));
    QApplication::processEvents();
    const QString user = page->toPlainText();
    EXPECT_TRUE(user.contains(QStringLiteral("Administrator"))) << user.toStdString();
    EXPECT_TRUE(user.contains(QStringLiteral("王小明"))) << user.toStdString();
    window->grab().save(input::shotPath(QStringLiteral("user-page.png")));
}

} // namespace

namespace {

TEST_F(FirstUseTest, TheLoginDialogShowsThePathsEndBrowsesAndListsTheBooksOfAFolder)
{
    QDir deep(dir.path());
    // Long enough not to fit in the dialog's box, which the shortening checks at the end depend
    // on.
    const QString sub = QStringLiteral("配件公司的帐套文件夹/二零二六年度/门市部/备份与日常使用的全部帐套");
    ASSERT_TRUE(deep.mkpath(sub));
    deep.cd(sub);
    const QString chosen = deep.filePath(QStringLiteral("东城门市部.wdb"));
    ASSERT_TRUE(QFile::copy(newBook(QStringLiteral("b1.wdb")), chosen));
    ASSERT_TRUE(
        QFile::copy(newBook(QStringLiteral("b2.wdb")), deep.filePath(QStringLiteral("西城门市部.wdb"))));

    TFmLogin dialog;
    // The dialog is prepared before it is shown, and it is shown because isVisible() below is
    // false for a child of a hidden window.
    dialog.InitOptionsPanel(false);
    dialog.show();
    QApplication::processEvents();
    // No grey hint in the empty password box.
    EXPECT_TRUE(dialog.EPassWrd()->placeholderText().isEmpty());
    ASSERT_TRUE(dialog.BtBrowse());
    EXPECT_TRUE(dialog.BtBrowse()->isVisible());

    // "从文件夹中选择" asks for a folder at once; an empty folder is told, several books are
    // offered in the selection dialog.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("空文件夹")));
    QString asked = QDir(dir.path()).filePath(QStringLiteral("空文件夹"));
    // Stands in for the folder dialog. It captures asked by reference, so assigning another path
    // to asked later changes the answer without setting the function again.
    dialog.ChooseFolder = [&](QWidget *) { return asked; };
    // Searches the questions the scripted answerer has logged so far, by kind and by a part of
    // their text.
    const auto askedFor = [&](const QString &kind, const QString &text) {
        for (const TScriptedAnswerer::Question &q : answerer->Asked)
            if (q.Kind == kind && q.Text.contains(text))
                return true;
        return false;
    };
    dialog.RFromFolder()->click();
    EXPECT_TRUE(askedFor(QStringLiteral("MessageBox"), QStringLiteral("没有找到帐套文件")));
    EXPECT_FALSE(dialog.AccountBookElement());
    asked = deep.path();
    // The log is emptied so that the next check can find nothing but questions from the second
    // attempt.
    answerer->Asked.clear();
    dialog.RFromFolder()->click();
    EXPECT_TRUE(askedFor(QStringLiteral("Select"), QString())) << "the books found are offered";
    EXPECT_FALSE(dialog.AccountBookElement()) << "nothing chosen, nothing taken";
    // Takes the file directly, which fills the box whose text is examined below.
    ASSERT_TRUE(dialog.SelectFromFile(chosen));

    // The box keeps the path's end in view, the tool tip holds all of it.
    const QString shown = dialog.EAccoutBook()->text();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("东城门市部.wdb"))) << shown.toStdString();
    // U+2026 is the ellipsis character: the path is cut at its start and the file name is kept.
    EXPECT_TRUE(shown.startsWith(QChar(0x2026))) << shown.toStdString();
    // Measured with the box's own font, so the shortened text is known to fit its width whatever
    // font the machine uses.
    EXPECT_LE(dialog.EAccoutBook()->fontMetrics().horizontalAdvance(shown), dialog.EAccoutBook()->width());
    EXPECT_TRUE(dialog.EAccoutBook()->toolTip().endsWith(chosen));
    dialog.grab().save(input::shotPath(QStringLiteral("login-dialog.png")));
}

} // namespace
