// The user form and the password dialogs on real books of both engines, driven offscreen the
// way an administrator uses them: new users from role templates and grid edits, rights changes,
// resets and the logged-in user's own change, each followed by a login that shows the result.
#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "accountbook/AccountElementOP.h"
#include "accountbook/AuthoritySet.h"
#include "support/UserBook.h"
#include "accountbook/zqAuthority.h"
#include "framework/comm/Conversation.h"
#include "framework/comm/CellText.h"
#include "framework/comm/DialogAnswerer.h"
#include "framework/comm/ResourceLibrary.h"
#include "widgets/AdvDrawGrid.h"
#include "shell/FmAccount.h"
#include "shell/FmLogin.h"
#include "shell/FmMain.h"
#include "shell/FmPassword.h"
#include "shell/KestromaProgram.h"
#include "shell/Startup.h"
#include "support/windows/InputHelpers.h"
#include "support/windows/MainWindowFixture.h"

using namespace zq;
using namespace zq::test;

namespace {

// The cases here log this account in with an empty password, so a case that changes it must use
// the new text from then on.
const QString Admin = QStringLiteral("Administrator");

// Keyboard focus and the grid's in-place editor need a shown, active window; the events are run
// here so that both are in place before the caller goes on.
void showActive(QWidget &w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    QApplication::processEvents();
}

// The rights items of a set or a user, by GUID.
QMap<Guid, uint32_t> masksOf(IInterfaceList *items)
{
    // A null list gives an empty map, an element without IAuthorityElement is skipped, and a GUID
    // met twice keeps its last mask.
    QMap<Guid, uint32_t> masks;
    for (int i = 0; items && i < items->GetCount(); ++i) {
        if (Ref<IAuthorityElement> item = query<IAuthorityElement>(items->Get(i)))
            masks.insert(item->GetID(), item->GetMask());
    }
    return masks;
}

// Reads the form's own set afresh on each call, so edits show here before OK has saved them. A
// form without a set gives an empty map, over which a loop of expectations checks nothing.
QMap<Guid, uint32_t> gridMasks(TFmAccount &form)
{
    Ref<ICollection> set = query<ICollection>(form.RightsSet());
    return masksOf(set ? set->GetItems().get() : nullptr);
}

// The grid line of a rights item (grid rows count from 1 below the caption row).
int gridRowOf(TFmAccount &form, const Guid &right)
{
    // The set counts from 0 and the grid's caption takes row 0, so the first item is on grid row
    // 1. An item the engine does not offer gives -1, which callers also use as a test for its
    // absence.
    Ref<ICollection> set = query<ICollection>(form.RightsSet());
    Ref<IInterfaceList> items = set->GetItems();
    for (int i = 0; i < items->GetCount(); ++i) {
        Ref<IAuthorityElement> item = query<IAuthorityElement>(items->Get(i));
        if (item && item->GetID() == right)
            return i + 1;
    }
    return -1;
}

// Clicks the check cell of an action (bit) of a rights item, as a person does in the grid.
void clickRight(TFmAccount &form, const Guid &right, int bit)
{
    // A failed ASSERT leaves only this helper and not the calling case, so callers compare the
    // masks afterwards to see that the click took effect.
    TAdvDrawGrid *grid = form.DrawGrid1();
    const int row = gridRowOf(form, right);
    ASSERT_GT(row, 0);
    // The action bits start at column 2: bit 0 is clicked in column 2 and bit 5 in column 7. The
    // move has to come first, since the editor fetched next belongs to the cell the grid stands
    // on.
    ASSERT_TRUE(grid->MoveTo(bit + 2, row));
    auto *editor = dynamic_cast<TAdvInplaceEdit *>(grid->InplaceEditor());
    ASSERT_TRUE(editor);
    ASSERT_EQ(editor->EditKind(), ekCheckText);
    // sendEvent delivers straight to the editor and returns when it has been handled, so no event
    // loop has to run before the new mask is read.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(editor->rect().center()),
                      editor->mapToGlobal(QPointF(editor->rect().center())), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(editor, &press);
    // The release carries LeftButton as its cause but NoButton as the state, because no button is
    // down any more.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(editor->rect().center()),
                        editor->mapToGlobal(QPointF(editor->rect().center())), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(editor, &release);
}

// Runs each case on a book of the engine given by the test parameter. With the user forms
// installed, an element's edit or reset creates its real dialog and hands it to the static Runner,
// which fills it in and returns the dialog result in place of a person.
class UserFormTest : public UserBookTest
{
protected:
    void SetUp() override
    {
        UserBookTest::SetUp();
        // A fatal failure or a skip in the base SetUp returns only from that function, so it has
        // to be asked for here before anything is installed.
        if (HasFatalFailure() || IsSkipped())
            return;
        InstallUserForms();
    }

    void TearDown() override
    {
        // The runners are static and hold lambdas that refer to locals of the finished case; left
        // in place they would be called with dangling references by the next one.
        TFmAccount::Runner = {};
        TFmResetPass::Runner = {};
        InstallUserForms(false);
        UserBookTest::TearDown();
    }

    // Server books use the TFmMD5Account form, keep the password hash in another column and offer
    // 22 rights items instead of 23.
    bool serverBook() { return book().GetSqlEngine() == TSqlEngine::Server; }

    // A new user from the users folder: a fresh element edited with its own form.
    HResult newUser(std::function<int(TFmAccount &)> run, bool *again = nullptr)
    {
        TFmAccount::Runner = std::move(run);
        Ref<TAccountElement> user = NewAccountElement(&book(), false);
        // EditWith needs a flag to write to even when the caller has no use for it, hence the
        // local.
        bool more = false;
        Ref<IEditDialog> editor = user->CreateEditor();
        const HResult r = user->EditWith(more, editor.get());
        if (again)
            *again = more;
        // Kept whatever the result, so a case can read the new row's ID after the dialog has gone.
        created = user;
        return r;
    }

    // A user element loaded from its row, as the users folder lists it.
    Ref<TAccountElement> loaded(const Guid &id)
    {
        // A new object each time, so a case sees what the row holds and not what an earlier
        // element still has in memory. A failed load is reported but the element is returned all
        // the same.
        Ref<TAccountElement> user = NewAccountElement(&book(), false);
        user->SetID(id);
        EXPECT_EQ(user->Operation()->Load(), S_OK);
        return user;
    }

    // The element of the latest newUser call; null until there has been one.
    Ref<TAccountElement> created;
};

// Follows one user through the whole path: the dialog's opening state, a refused confirmation, two
// role templates, two single cells, the stored row and finally a login. The masks seen in the grid
// just before OK must be the ones the login returns.
TEST_P(UserFormTest, NewUserFromRoleTemplateAndGridLogsInWithExactlyThoseRights)
{
    ASSERT_TRUE(loginSession(Admin, QString()));
    // The file book has one item more, GUID_zqProgramAuthority, which is looked up in the grid
    // below.
    const int expectedRows = serverBook() ? 22 : 23;
    QMap<Guid, uint32_t> saved;
    // Starts as true so that the false expected later can only come from newUser.
    bool again = true;
    const HResult r = newUser(
        [&](TFmAccount &form) -> int {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("账户"));
            EXPECT_EQ(form.className(),
                      serverBook() ? QStringLiteral("TFmMD5Account") : QStringLiteral("TFmAccount"));
            EXPECT_EQ(form.EPassWord()->echoMode(), QLineEdit::Password);
            EXPECT_EQ(form.EPassWordConfim()->echoMode(), QLineEdit::Password);
            EXPECT_TRUE(form.EUserName()->isEnabled());
            EXPECT_EQ(form.BtOK()->text(), QStringLiteral("确定"));
            // The form opens on "自定义权限" with the new user's empty rights.
            EXPECT_EQ(form.ComboBoxEx1()->currentIndex(), 3);
            // The roles by index: 0 is "超级管理员", 1 "物流管理", 2 "销售管理" and 3 "自定义权限". The signals sent
            // below rely on this order.
            EXPECT_EQ(form.ComboBoxEx1()->count(), 4);
            // One row more than there are items, for the caption.
            EXPECT_EQ(form.DrawGrid1()->RowCount(), expectedRows + 1);
            // At least the given widths; every action's name shows whole in its cell.
            EXPECT_GE(form.DrawGrid1()->columnWidth(0), serverBook() ? 96 : 104);
            const QFontMetrics metrics(form.DrawGrid1()->font());
            Ref<IRowSet> set = query<IRowSet>(form.RightsSet());
            EXPECT_TRUE(set);
            for (int c = 0; set && c < set->GetColCount(); ++c)
                for (int r = 0; r < set->GetItems()->GetCount(); ++r) {
                    Ref<IRow> row;
                    // Not every item has every action; a cell without the check flag has no
                    // caption to measure.
                    if (set->GetRow(r, row) != S_OK || !row || !(row->GetColFlags(c) & cfCheckText))
                        continue;
                    EXPECT_GT(form.DrawGrid1()->columnWidth(c),
                              metrics.horizontalAdvance(row->GetColCaption(c)) + 20)
                        << row->GetColCaption(c).toStdString();
                }
            for (uint32_t m : gridMasks(form))
                EXPECT_EQ(m, 0u);
            EXPECT_EQ(gridRowOf(form, GUID_zqProgramAuthority) > 0, !serverBook());

            // Needed before the cell clicks further down, which work through the grid's live
            // editor.
            showActive(form);
            form.EUserName()->setText(QStringLiteral("仓管员"));
            form.ENickName()->setText(QStringLiteral("王仓管"));
            // A confirmation that differs only in case is refused.
            form.EPassWord()->setText(QStringLiteral("Cang-9"));
            form.EPassWordConfim()->setText(QStringLiteral("cang-9"));
            form.BtOK()->click();
            EXPECT_NE(form.result(), QDialog::Accepted);
            // value(0) gives an empty string when nothing was said, so a missing message fails the
            // comparison instead of reading past the list.
            EXPECT_EQ(host.messages.value(0), QStringLiteral("密码不一致,请重新输入"));
            form.EPassWordConfim()->setText(QStringLiteral("Cang-9"));

            // "超级管理员" grants everything; "物流管理" afterwards exactly its group.
            form.ComboBoxEx1()->setCurrentIndex(0);
            // Qt sends activated only when a person picks an entry, not for setCurrentIndex, so
            // the signal is sent by hand to make the form apply the template.
            emit form.ComboBoxEx1()->activated(0);
            // The count is checked first, because the loop after it would pass on an empty map.
            EXPECT_EQ(gridMasks(form).size(), expectedRows);
            for (uint32_t m : gridMasks(form))
                EXPECT_NE(m, 0u);
            Ref<IRowSet> rows = query<IRowSet>(form.RightsSet());
            // The row set has no caption row, so its index is the grid row less one; column 0 is
            // the item's own box.
            EXPECT_EQ(rows->GetCellValue(0, gridRowOf(form, GUID_QuotationManager) - 1), QVariant(true))
                << "the item's own box shows it fully granted";
            form.ComboBoxEx1()->setCurrentIndex(1);
            emit form.ComboBoxEx1()->activated(1);
            // Takes its keys from the grid and clears the values, so items outside the template
            // must be present with mask 0 and not just be missing. This also holds for both
            // engines' item lists.
            QMap<Guid, uint32_t> expected = gridMasks(form);
            for (uint32_t &m : expected)
                m = 0;
            // 0x3F is bits 0 to 5, all six actions of an item.
            for (const Guid &g : {GUID_InStoreRoomManager, GUID_OutStoreRoomManager, GUID_MoveWareManager,
                                  GUID_AssemblyManager})
                expected[g] = 0x3F;
            EXPECT_EQ(gridMasks(form), expected);

            // Then cell by cell: take "反核别人" of purchase receipts, give "查阅" of the stock.
            clickRight(form, GUID_InStoreRoomManager, 5);
            clickRight(form, GUID_WareStoreManager, 0);
            // Clearing bit 5 (0x20) of 0x3F leaves 0x1F.
            expected[GUID_InStoreRoomManager] = 0x1F;
            // This item had no rights after the template, so bit 0 alone makes 0x1.
            expected[GUID_WareStoreManager] = 0x1;
            EXPECT_EQ(gridMasks(form), expected);
            saved = expected;

            // The clicks may have scrolled the grid; the picture is taken from its top left
            // corner.
            form.DrawGrid1()->scrollToTop();
            form.DrawGrid1()->horizontalScrollBar()->setValue(0);
            QApplication::processEvents();
            EXPECT_TRUE(form.grab().save(input::shotPath(serverBook() ? QStringLiteral("userform-server.png")
                                                                      : QStringLiteral("userform.png"))));
            // The confirmation was corrected above, so this second click is the one that saves.
            form.BtOK()->click();
            return form.result();
        },
        &again);
    ASSERT_EQ(r, S_OK);
    // The box for continuing with another user was not ticked.
    EXPECT_FALSE(again);
    EXPECT_FALSE(created->IsNullID());

    // The row holds a hash, never the typed text.
    const QString column = serverBook() ? QStringLiteral("MD5PassWrd") : QStringLiteral("PassWrd");
    const QString stored =
        value(QStringLiteral("select %1 from Audit where IID=%2").arg(column, lit(created->GetID())))
            .toString();
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains(QStringLiteral("Cang-9")));

    // The password differs from the right one only in case, so a hash made from folded text would
    // be caught here.
    EXPECT_FALSE(login(QStringLiteral("仓管员"), QStringLiteral("cang-9")));
    Ref<IAccountElement> user = login(QStringLiteral("仓管员"), QStringLiteral("Cang-9"));
    ASSERT_TRUE(user);
    EXPECT_EQ(user->GetNikeName(), QStringLiteral("王仓管"));
    EXPECT_EQ(masksOf(user->GetAuthorityList().get()), saved);
    // HasRight takes the number of a bit and not a mask: 0x1F holds bits 0 to 4, so 4 is granted
    // and 5 is not.
    EXPECT_TRUE(user->HasRight(GUID_InStoreRoomManager, 4));
    EXPECT_FALSE(user->HasRight(GUID_InStoreRoomManager, 5));
    EXPECT_TRUE(user->HasRight(GUID_WareStoreManager, 0));
    EXPECT_FALSE(user->HasRight(GUID_WareStoreManager, 1));
    EXPECT_FALSE(user->HasRight(GUID_AllAccount, 0));
}

// Runs the new-user form once per name with the continue box ticked. A refused name must leave the
// dialog open with its text, and an accepted one must save the user and ask for the next.
TEST_P(UserFormTest, NameChecksAndContinue)
{
    ASSERT_TRUE(loginSession(Admin, QString()));
    // The last two arguments are the rights mask and the status. A name held by a disabled user
    // (-1) still counts as taken, while that of a deleted one (-2) may be used again.
    addUser(QStringLiteral("停用者"), QStringLiteral("a"), 0, -1);
    addUser(QStringLiteral("已删除"), QStringLiteral("a"), 0, -2);
    struct Case
    {
        QString name;
        QString message; // empty: accepted
    };
    const Case cases[] = {
        {QString(), QStringLiteral("用户名 不能为空。\r\n\r\n提示:在本系统中,该项为必填项")},
        {QStringLiteral("停用者"),
         QStringLiteral("用户名 不能重复。\r\n\r\n提示:系统发现该用户帐号(停用者)已存在")},
        {Admin, QStringLiteral("用户名 不能重复。\r\n\r\n提示:系统发现该用户帐号(Administrator)已存在")},
        {QStringLiteral("已删除"), QString()},
    };
    for (const Case &c : cases) {
        // Each round reads the first message, so those of the round before have to go.
        host.messages.clear();
        bool again = false;
        const HResult r = newUser(
            [&](TFmAccount &form) -> int {
                form.EUserName()->setText(c.name);
                form.CbContinue()->setChecked(true);
                form.BtOK()->click();
                if (form.result() != QDialog::Accepted) {
                    EXPECT_EQ(form.EUserName()->text(), c.name) << "the dialog stays with what was typed";
                    // A refusal leaves the dialog open, so the run is ended as a cancel, which
                    // newUser gives back as E_FAIL.
                    return int(QDialog::Rejected);
                }
                return form.result();
            },
            &again);
        // An accepted name has an empty message in the table, and value(0) of an empty list is
        // empty too, so one comparison covers both outcomes.
        EXPECT_EQ(host.messages.value(0), c.message) << c.name.toStdString();
        if (c.message.isEmpty()) {
            // Ticked "保存后,继续新增账户": saved, and the caller starts the next new user.
            EXPECT_EQ(r, S_OK);
            EXPECT_TRUE(again);
            // The password boxes were left blank, which the form accepts. The deleted user of the
            // same name had the password "a", so this login finds the new row.
            EXPECT_TRUE(login(c.name, QString()));
        } else {
            EXPECT_EQ(r, E_FAIL);
        }
    }
}

// Editing an existing user goes through the same form with the name and password boxes locked. The
// login afterwards uses the old password to show that saving did not overwrite it with the blank
// boxes.
TEST_P(UserFormTest, EditingChangesNameAndRightsOnlyAndShowsNoPassword)
{
    ASSERT_TRUE(loginSession(Admin, QString()));
    // The mask given to addUser lands on the users item, GUID_AllAccount; 0x1 is bit 0 alone.
    Ref<TAccountElement> clerk = addUser(QStringLiteral("zhang"), QStringLiteral("Pw-1"), 0x1);
    Ref<TAccountElement> user = loaded(clerk->GetID());
    // The expectations inside the runner count only if it ran, so its calls are counted.
    int shown = 0;
    TFmAccount::Runner = [&](TFmAccount &form) -> int {
        ++shown;
        EXPECT_FALSE(form.EUserName()->isEnabled());
        EXPECT_FALSE(form.EPassWord()->isEnabled());
        EXPECT_FALSE(form.EPassWordConfim()->isEnabled());
        EXPECT_TRUE(form.EPassWord()->text().isEmpty());
        EXPECT_TRUE(form.EPassWordConfim()->text().isEmpty());
        // The form is not shown in this run, so isVisible would be false for every child;
        // isVisibleTo tells whether the box would appear along with the form.
        EXPECT_FALSE(form.CbContinue()->isVisibleTo(&form));
        EXPECT_EQ(form.BtOK()->text(), QStringLiteral("修改"));
        EXPECT_EQ(form.EUserName()->text(), QStringLiteral("zhang"));
        EXPECT_EQ(gridMasks(form).value(GUID_AllAccount), 0x1u);
        form.ENickName()->setText(QStringLiteral("张三丰"));
        // "自定义权限" leaves the boxes as they are; "销售管理" grants the sales side: quotations,
        // issues, money received, sales invoices, customers, sale prices, and a look at the stock.
        emit form.ComboBoxEx1()->activated(3);
        EXPECT_EQ(gridMasks(form).value(GUID_AllAccount), 0x1u);
        // Only the signal is sent and the combo's own index is not set; the role follows from the
        // index the signal carries.
        emit form.ComboBoxEx1()->activated(2);
        form.BtOK()->click();
        return form.result();
    };
    // "更改用户权限(&M)" reaches the edit through IEditable.
    Ref<IEditable> edit = query<IEditable>(static_cast<IAccountElement *>(user.get()));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->Edit(), S_OK);
    EXPECT_EQ(shown, 1);

    Ref<IAccountElement> again = login(QStringLiteral("zhang"), QStringLiteral("Pw-1"));
    ASSERT_TRUE(again) << "the password is left as it was";
    EXPECT_EQ(again->GetNikeName(), QStringLiteral("张三丰"));
    // An item not listed here is expected with mask 0, through the default given to value below.
    // The masks differ in width because the items have different actions: 0x7 is three bits, 0xF
    // four and 0x3F six.
    const QMap<Guid, uint32_t> sales = {{GUID_OutPriceAuthority, 0x7},    {GUID_QuotationManager, 0x3F},
                                        {GUID_OutStoreRoomManager, 0x3F}, {GUID_ReceiveMoneyManager, 0x3F},
                                        {GUID_OutInVoiceManager, 0x3F},   {GUID_ModuleCustomer, 0xF},
                                        {GUID_WareStoreManager, 0x1}};
    const QMap<Guid, uint32_t> stored = masksOf(again->GetAuthorityList().get());
    // Keeps the loop from passing on an empty list.
    ASSERT_FALSE(stored.isEmpty());
    for (auto it = stored.begin(); it != stored.end(); ++it)
        EXPECT_EQ(it.value(), sales.value(it.key(), 0u)) << it.key().toString().toStdString();

    // An element of the other twin is not this form's.
    Ref<TFmAccount> other(serverBook() ? new TFmAccount : static_cast<TFmAccount *>(new TFmMD5Account));
    Ref<TAccountElement> twin = loaded(clerk->GetID());
    EXPECT_EQ(other->LoadFromElement(static_cast<IAccountElement *>(twin.get())), E_FAIL);
    EXPECT_EQ(other->SaveToElement(static_cast<IAccountElement *>(twin.get())), E_FAIL);
    // A refused save must leave the element as it was loaded, not carrying the unfilled form's
    // blank name.
    EXPECT_EQ(twin->NikeName, QStringLiteral("张三丰"));
}

// Bit 2 of the users item is what lets a user manage the others. The form refuses to take it from
// the logged-in user, from the last enabled holder and from the built-in administrator, each with
// its own message.
TEST_P(UserFormTest, RightsThatWouldLockUserManagementAreRefused)
{
    // 0x1F includes bit 2, so both users start as holders.
    Ref<TAccountElement> boss = addUser(QStringLiteral("经理"), QStringLiteral("b"), 0x1F);
    Ref<TAccountElement> deputy = addUser(QStringLiteral("副经理"), QStringLiteral("d"), 0x1F);
    ASSERT_TRUE(loginSession(QStringLiteral("经理"), QStringLiteral("b")));

    // Taking "修改权限(停启用)" of the users item, row by row.
    auto takeUserRight = [&](const Ref<TAccountElement> &who, const QString &expected) {
        host.messages.clear();
        // -1 is no dialog result, so a form that never ran cannot pass for an accepted one.
        int refusedResult = -1;
        TFmAccount::Runner = [&](TFmAccount &form) -> int {
            showActive(form);
            // Takes 0x1F to 0x1B in the form's set.
            clickRight(form, GUID_AllAccount, 2);
            form.BtOK()->click();
            refusedResult = form.result();
            // Rejected is returned even when the form accepted, so nothing is written and the
            // deputy still has the right when the same step is tried again. That is why Edit gives
            // E_FAIL in both outcomes.
            return int(QDialog::Rejected);
        };
        Ref<TAccountElement> user = loaded(who->GetID());
        EXPECT_EQ(user->Operation()->Edit(), E_FAIL);
        EXPECT_EQ(host.messages.value(0), expected) << who->UserName.toStdString();
        // An empty expected message stands for a form that lets the change through.
        EXPECT_EQ(refusedResult == QDialog::Accepted, expected.isEmpty());
    };
    takeUserRight(boss, QStringLiteral("用户帐户 经理 是当前登录的帐户,不能取消其管理用户的权限"));
    // Another holder remains (the logged-in user, the administrator): allowed.
    takeUserRight(deputy, QString());
    // With the administrator and the logged-in user disabled meanwhile, the deputy is the last.
    exec(QStringLiteral("update Audit set Status=-1 where IID in (%1,%2)")
             .arg(lit(GUID_AdministratorAccount), lit(boss->GetID())));
    // The same click as in the allowed run; only the status of the other two holders has changed
    // in between.
    takeUserRight(deputy,
                  QStringLiteral("用户帐户 副经理 是最后一个可以管理用户的帐户,不能取消其管理用户的权限"));
    exec(QStringLiteral("update Audit set Status=0 where IID in (%1,%2)")
             .arg(lit(GUID_AdministratorAccount), lit(boss->GetID())));

    // The administrator holds every right: the form shows them all and keeps them.
    host.messages.clear();
    TFmAccount::Runner = [&](TFmAccount &form) -> int {
        for (uint32_t m : gridMasks(form))
            EXPECT_NE(m, 0u);
        // "物流管理" covers only four items, so applying it would take rights from the administrator.
        emit form.ComboBoxEx1()->activated(1);
        form.BtOK()->click();
        EXPECT_NE(form.result(), QDialog::Accepted);
        return int(QDialog::Rejected);
    };
    EXPECT_EQ(loaded(GUID_AdministratorAccount)->Operation()->Edit(), E_FAIL);
    EXPECT_EQ(host.messages.value(0),
              QStringLiteral("用户帐户 Administrator 是系统内置的管理员,始终拥有全部权限,不能取消其权限"));
}

// Drives the reset dialog through a mismatch, a correction and the Enter key, then through a
// cancel. Logins with the old and new passwords show which of these reached the row.
TEST_P(UserFormTest, ResetPasswordAsksTwiceAndRefusesAMismatch)
{
    ASSERT_TRUE(loginSession(Admin, QString()));
    Ref<TAccountElement> clerk = addUser(QStringLiteral("li"), QStringLiteral("old-1"));
    int shown = 0;
    TFmResetPass::Runner = [&](TFmResetPass &dialog) -> int {
        ++shown;
        EXPECT_TRUE(dialog.windowTitle().startsWith(QStringLiteral("密码修改-")));
        EXPECT_EQ(dialog.EPassWrd()->echoMode(), QLineEdit::Password);
        EXPECT_EQ(dialog.ERptPassWrd()->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(dialog.Image1()->pixmap().isNull());
        showActive(dialog);
        // Focus exists only in an active window, so this relies on showActive just before.
        EXPECT_EQ(QApplication::focusWidget(), dialog.EPassWrd());
        // Typed after the dialog has become active, since a box is emptied when the focus enters
        // it.
        dialog.EPassWrd()->setText(QStringLiteral("New-2"));
        dialog.ERptPassWrd()->setText(QStringLiteral("new-2"));
        dialog.BtOk()->click();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(host.messages.value(0), QStringLiteral("密码不一致,请重新输入"));
        // Entering a box starts it afresh; Enter in the repeated box confirms.
        dialog.ERptPassWrd()->setFocus();
        QApplication::processEvents();
        // The first box is not entered again and keeps "New-2", so only the repeat has to be
        // typed.
        EXPECT_TRUE(dialog.ERptPassWrd()->text().isEmpty());
        dialog.ERptPassWrd()->setText(QStringLiteral("New-2"));
        input::keyClick(dialog.ERptPassWrd(), Qt::Key_Return);
        return dialog.result();
    };
    Ref<TAccountElement> user = loaded(clerk->GetID());
    host.messages.clear();
    // What the reset itself says comes back to the command that ran it; the form spoke at once.
    QStringList said;
    // Records the text and answers OK; the comma expression makes IDOK the value returned.
    const auto shownToUser = [&](const TUserMessage &m) { return said << m.Text, int(IDOK); };
    EXPECT_EQ(Converse(shownToUser, [&] { return user->Operation()->ResetPassword(); }), S_OK);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(said, QStringList{QStringLiteral("密码修改成功")});
    EXPECT_FALSE(login(QStringLiteral("li"), QStringLiteral("old-1")));
    EXPECT_TRUE(login(QStringLiteral("li"), QStringLiteral("New-2")));

    // A cancelled reset changes nothing and says nothing.
    host.messages.clear();
    // The two boxes match, so only the cancel button can be what stops the change.
    TFmResetPass::Runner = [](TFmResetPass &dialog) {
        dialog.EPassWrd()->setText(QStringLiteral("x"));
        dialog.ERptPassWrd()->setText(QStringLiteral("x"));
        dialog.BtCancel()->click();
        return dialog.result();
    };
    said.clear();
    // A cancel also returns S_OK; it differs from a completed reset only in that nothing is said.
    EXPECT_EQ(Converse(shownToUser, [&] { return user->Operation()->ResetPassword(); }), S_OK);
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_TRUE(said.isEmpty());
    EXPECT_TRUE(login(QStringLiteral("li"), QStringLiteral("New-2")));
}

// Goes through the three outcomes of changing one's own password, each with its own result code
// and message: S_FALSE for a wrong old password, E_ABORT for a mismatch that ends in a cancel, and
// S_OK.
TEST_P(UserFormTest, ChangeOwnPasswordReportsEachOutcome)
{
    addUser(QStringLiteral("wang"), QStringLiteral("Mine-1"));
    Ref<IAccountElement> me = loginSession(QStringLiteral("wang"), QStringLiteral("Mine-1"));
    ASSERT_TRUE(me);
    struct Case
    {
        QString oldPass, newPass, repeat;
        HResult result;
        QString message;
    };
    // The successful case has to stay last, because the others count on "Mine-1" still being the
    // password.
    const Case cases[] = {
        {QStringLiteral("wrong"), QStringLiteral("Next-2"), QStringLiteral("Next-2"), S_FALSE,
         QStringLiteral("原有密码错误,密码修改操作取消")},
        {QStringLiteral("Mine-1"), QStringLiteral("Next-2"), QStringLiteral("NEXT-2"), E_ABORT,
         QStringLiteral("密码不一致,请重新输入")},
        {QStringLiteral("Mine-1"), QStringLiteral("Next-2"), QStringLiteral("Next-2"), S_OK,
         QStringLiteral("密码修改成功")},
    };
    for (const Case &c : cases) {
        host.messages.clear();
        TFmResetPass::Runner = [&](TFmResetPass &dialog) -> int {
            // The change dialog derives from the reset dialog and uses its static Runner, so the
            // old-password box is reached by a cast.
            auto *change = dynamic_cast<TFmChangePass *>(&dialog);
            EXPECT_TRUE(change);
            // EXPECT does not stop the run, and ASSERT cannot be used in a lambda that returns a
            // value, so the null pointer is handled here.
            if (!change)
                return int(QDialog::Rejected);
            EXPECT_EQ(change->EOldPass()->echoMode(), QLineEdit::Password);
            change->EOldPass()->setText(c.oldPass);
            change->EPassWrd()->setText(c.newPass);
            change->ERptPassWrd()->setText(c.repeat);
            change->BtOk()->click();
            return change->result() == QDialog::Accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        // Called without Converse, so here the closing message reaches the host's list as well,
        // unlike in the reset case.
        EXPECT_EQ(ChangeLoginPassword(me.get()), c.result) << c.message.toStdString();
        EXPECT_EQ(host.messages.value(0), c.message);
    }
    EXPECT_FALSE(login(QStringLiteral("wang"), QStringLiteral("Mine-1")));
    EXPECT_TRUE(login(QStringLiteral("wang"), QStringLiteral("Next-2")));
}

// Makes two sets of the cases above, one per engine, with BookKindName supplying the suffix of
// each test name.
INSTANTIATE_TEST_SUITE_P(Engines, UserFormTest, BothEngines(), BookKindName);

// The main window's "修改登录者密码(&P)" changes the logged-in user's own password.
class MainWindowPassword : public MainWindowFixture
{
};

// Reaches the change dialog by the menu action of a real main window, and checks the result
// against the book itself by CheckLogin.
TEST_F(MainWindowPassword, ToolsCommandChangesTheLoggedInUsersPassword)
{
    // Set before the window starts, so the passwords hashed during this case use 1000 iterations.
    SetPasswordHashIterations(1000);
    {
        // The reference hides the fixture's pointer of the same name. The inner block lets go of
        // the book and user references before the fixture takes the window down.
        TFmMain &window = *this->window;
        window.WMStartup(QString());
        Ref<ISqlAccountBookElement> book = window.GetAccountBook();
        ASSERT_TRUE(book);
        // Brings the actions up to date with the opened book before the command's enabled state is
        // read.
        window.UpdateActions();
        QAction *command = window.Action(QStringLiteral("AcChangeLoginPass"));
        ASSERT_TRUE(command && command->isEnabled());
        int shown = 0;
        TFmResetPass::Runner = [&](TFmResetPass &dialog) -> int {
            ++shown;
            auto *change = dynamic_cast<TFmChangePass *>(&dialog);
            EXPECT_TRUE(change);
            if (!change)
                return int(QDialog::Rejected);
            // The administrator's present password is empty, so the old-password box must be
            // blank.
            change->EOldPass()->clear();
            change->EPassWrd()->setText(QStringLiteral("Admin-7"));
            change->ERptPassWrd()->setText(QStringLiteral("Admin-7"));
            change->BtOk()->click();
            return change->result();
        };
        command->trigger();
        // trigger returns after the dialog is done. The lambda refers to a local counter and this
        // fixture does not clear the runner, so it is cleared here.
        TFmResetPass::Runner = {};
        EXPECT_EQ(shown, 1);
        // last() must not be called on an empty list, hence ASSERT and not EXPECT.
        ASSERT_FALSE(answerer->Asked.isEmpty());
        EXPECT_EQ(answerer->Asked.last().Text, QStringLiteral("密码修改成功"));
        EXPECT_EQ(answerer->Asked.last().Caption, QStringLiteral("修改密码"));
        Ref<IAccountElement> user;
        EXPECT_NE(book->CheckLogin(Admin, QString(), user), S_OK);
        EXPECT_EQ(book->CheckLogin(Admin, QStringLiteral("Admin-7"), user), S_OK);
        window.Logout();
    }
}

} // namespace
