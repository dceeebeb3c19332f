// The master-data edit forms on both engines, filled as a user fills them and confirmed with
// their own buttons: what they refuse, what they store, what a new entry keeps; the part
// numbering rule and its numbers under two writers; the stock-take of a part.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QToolButton>

#include "widgets/UserMessages.h"
#include "widgets/AdvDrawGrid.h"
#include "widgets/ElementEdit.h"
#include "widgets/IntEdit.h"
#include "widgets/MoneyEdit.h"
#include "framework/opclass/HoldMenuOP.h"
#include "documents/DocumentLines.h"
#include "framework/comm/WareSetServices.h"
#include "forms/masterdata/FmMasterRecord.h"
#include "forms/masterdata/FmWare.h"
#include "forms/masterdata/FmWareAssembly.h"
#include "framework/comm/CellText.h"
#include "framework/comm/RowColumns.h"
#include "forms/masterdata/FmWareInventory.h"
#include "masterdata/RecordHelpers.h"
#include "support/windows/GridInput.h"
#include "support/windows/InputHelpers.h"
#include "framework/comm/Format.h"
#include "widgets/WareLineGrid.h"
#include "support/MasterFixture.h"

namespace zq::test {

namespace {

// Drives the real master-data dialogs without a person at the screen and checks what reaches the
// database. A test first registers a script with onForm, then makes the call that shows the
// dialog; the script runs inside that call, so stored rows are checked after it returns. Forms are
// reached through an element's menu, its edit interface or its own dialog method. The counter of
// shown dialogs and the saved hold flags are fixture state, and TearDown puts back the settings a
// test changed.
class MasterFormsTest : public MasterDataTest
{
protected:
    // The dialog script goes first because it may hold references to locals of a test body that
    // has already ended. The numbering rule and hold flags are written back before the base
    // fixture tears down, so that a changed setting does not reach the next test.
    void TearDown() override
    {
        SetMasterDialogRunner({});
        // An empty prefix with style 0 is the state without a rule, in which part numbers are
        // plain five-digit ones.
        HoldParamStore().WriteAutoSNRule(QStringLiteral("TWareElement"), QString(), 0);
        for (const auto &[key, value] : heldBefore)
            HoldParamStore().WriteHoldParam(key, value);
        MasterDataTest::TearDown();
    }
    // Hold flags of a class for this test only.
    void hold(const QString &key, int mask)
    {
        // A key with nothing stored is remembered as -1, and TearDown writes that -1 back for it.
        // The old value has to be read before the new mask is written, or the test's own mask
        // would be restored.
        int old = 0;
        if (!HoldParamStore().ReadHoldParam(key, old))
            old = -1;
        heldBefore.push_back({key, old});
        HoldParamStore().WriteHoldParam(key, mask);
    }
    // Runs the forms shown next with script, once per form.
    template <class Form> void onForm(std::function<void(Form &)> script)
    {
        // The script is copied into the runner, so it outlives this call, but what it captured by
        // reference must still be alive when the dialog opens. The next onForm call replaces the
        // runner. A failed ASSERT in a script leaves only the script; the test body goes on after
        // the dialog call returns.
        SetMasterDialogRunner([this, script](QDialog &dialog) {
            // Counted before the type check, so a dialog of the wrong class is counted too.
            ++shown;
            // The cast accepts derived forms: a script for TFmMasterRecord also gets a
            // TFmCustomer.
            auto *form = dynamic_cast<Form *>(&dialog);
            ASSERT_TRUE(form) << "another dialog was shown";
            script(*form);
        });
    }
    // The command of an element's menu with that caption, run as a click does.
    bool runMenu(IInterface *element, const QString &caption, const Guid &context = ICellView::IID)
    {
        // Returns false when the element has no context menu or when no enabled command has
        // exactly this caption, including its "(&N)" part. A true result means that the command
        // was triggered, not that it succeeded.
        TMenuItemDynArray items;
        auto menu = query<IContextMenuAble>(element);
        if (!menu)
            return false;
        menu->GetMenuItems(items, context, {});
        bool ran = false;
        for (const TMenuItem &a : items) {
            // Only the first match is triggered, so a caption that occurs twice in the menu does
            // not open a second form.
            if (!ran && a.Caption == caption && a.Enabled) {
                a.Trigger();
                ran = true;
            }
        }
        return ran;
    }
    Ref<IInterface> module(const Guid &id) { return book->ResolvePath(id.toString()); }

    // Counts over the whole test and is not reset by onForm. A test that shows several forms
    // compares it with a value taken beforehand.
    int shown = 0;
    std::vector<std::pair<QString, int>> heldBefore;
};

// Each case replaces all parts, writes its rule and asks an unsaved record for the next number.
// With a prefix, the proposal is the count of codes that begin with it plus one, moved on while
// that number is in use. Without a prefix, it follows the highest five-digit number.
TEST_P(MasterFormsTest, PartNumberRuleFollowsThePrefixAndPassesNumbersInUse)
{
    struct Case
    {
        const char *prefix;
        // The style chooses what stands between prefix and number: 0 gives "A.4", 1 gives "K4" and
        // 2 gives "P-1".
        int style;
        QStringList stored;
        const char *next;
    };
    // For "A" the three codes A.1, A.2 and AB7 give 3 + 1, so A.4 is expected although A.3 is
    // free. For "10%" only "10%-1" counts; if % acted as a wildcard, "100" and "10x" would count
    // as well and the answer would be 10%-4. With no prefix, 00041 leads to 00042 and X9 is passed
    // over.
    const Case cases[] = {
        {"A", 0, {"A.1", "A.2", "AB7"}, "A.4"}, // three numbers begin with A
        {"P", 2, {"Q-1"}, "P-1"},
        {"K", 1, {"K1", "K3"}, "K4"},                 // the count proposes K3, which is in use
        {"10%", 2, {"10%-1", "100", "10x"}, "10%-2"}, // the prefix is matched literally
        {"", 0, {"00041", "X9"}, "00042"},            // no prefix: five digits
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.next);
        // The proposal depends on the parts in the table, so those of the case before must be
        // gone.
        exec(QStringLiteral("delete from EWare"));
        for (const QString &code : c.stored)
            exec(QStringLiteral("insert into EWare(IID,PathIID,SerialCode,WareName) values (%1,%2,%3,'x')")
                     .arg(lit(Guid::create()), lit(GUID_ModuleWare), TSqlDialect::QuoteStr(code)));
        // Written after the rows are in place and before the number is asked for, since
        // NextPartNumber works from both the rule and the stored codes.
        HoldParamStore().WriteAutoSNRule(QStringLiteral("TWareElement"), QString::fromUtf8(c.prefix),
                                         c.style);
        QString next;
        EXPECT_TRUE(newRecord<TWareElement>()->NextPartNumber(next));
        EXPECT_EQ(next, QString::fromUtf8(c.next));
    }
}

// The dialog is run twice, first to set a rule and then to drop it. After each run NextPartNumber
// is asked, which shows that the stored rule is really used and not just saved.
TEST_P(MasterFormsTest, TheRuleDialogStoresThePrefixAndStyleOrNone)
{
    // No rule yet: "无编号前缀" ticked and the styles hidden; a prefix is then asked for.
    onForm<TFmWareAutoSNRule>([](TFmWareAutoSNRule &d) {
        EXPECT_TRUE(d.ENoPreSN->isChecked());
        EXPECT_FALSE(d.EPreSN->isEnabled());
        EXPECT_FALSE(d.ESNStyle[0]->isVisible());
        input::click(d.ENoPreSN);
        EXPECT_TRUE(d.ESNStyle[0]->isVisible());
        // The prefix box is still empty, so this OK is refused with a balloon and the same dialog
        // goes on to take the prefix.
        d.OkClicked();
        EXPECT_EQ(d.BalloonTitle, QStringLiteral("请输入编号前缀"));
        input::keyClicks(d.EPreSN, QStringLiteral("HX"));
        input::click(d.ESNStyle[2]);
        input::grabToPng(&d, QStringLiteral("part-number-rule.png"));
        d.OkClicked();
    });
    ASSERT_TRUE(TFmWareAutoSNRule::Edit());
    QString prefix;
    // Starts at a value that no style has, so the later comparison with 2 proves that the read
    // filled it in.
    int style = -1;
    ASSERT_TRUE(HoldParamStore().ReadAutoSNRule(QStringLiteral("TWareElement"), prefix, style));
    EXPECT_EQ(prefix, QStringLiteral("HX"));
    EXPECT_EQ(style, 2);
    QString next;
    newRecord<TWareElement>()->NextPartNumber(next);
    // Style 2 puts a hyphen after the prefix, and no stored part begins with HX, so counting
    // starts at 1.
    EXPECT_EQ(next, QStringLiteral("HX-1"));

    // Back to none: the numbers are five digits again.
    onForm<TFmWareAutoSNRule>([](TFmWareAutoSNRule &d) {
        EXPECT_EQ(d.EPreSN->text(), QStringLiteral("HX"));
        EXPECT_TRUE(d.ESNStyle[2]->isChecked());
        // Ticking "no prefix" is enough to drop the rule; the text HX does not have to be deleted
        // from its box first.
        input::click(d.ENoPreSN);
        d.OkClicked();
    });
    ASSERT_TRUE(TFmWareAutoSNRule::Edit());
    newRecord<TWareElement>()->NextPartNumber(next);
    EXPECT_EQ(next, QStringLiteral("00001"));
}

// Two books propose a number before either of them saves, so both hold A.1. The first save takes
// it, and the second finds it taken and moves to A.2, because its number is marked as proposed. A
// number without that mark is refused instead of being changed.
TEST_P(MasterFormsTest, TwoWritersOfOneProposedNumberStoreTwoNumbersAndATypedClashIsRefused)
{
    HoldParamStore().WriteAutoSNRule(QStringLiteral("TWareElement"), QStringLiteral("A"), 0);
    // A second open book plays the other operator. Records made from it save through that book and
    // not through the fixture's own.
    Ref<ISqlAccountBookElement> other = openAnother();
    ASSERT_TRUE(other);
    Ref<TWareElement> mine = newRecord<TWareElement>(), theirs = newRecord<TWareElement>(other.get());
    for (TWareElement *w : {mine.get(), theirs.get()}) {
        QString number;
        ASSERT_TRUE(w->NextPartNumber(number));
        EXPECT_EQ(number, QStringLiteral("A.1")) << "both see the same free number";
        w->SetValue(WareColumns().SerialCode, number);
        w->SetValue(WareColumns().WareName, QStringLiteral("滤芯"));
        w->PathIID = GUID_ModuleWare;
        // This mark is what allows Save to replace the number when it meets a clash. The typed
        // record further down does not set it and therefore fails.
        w->SetAutoNumbered(true);
    }
    // The order of the two saves decides who is renumbered: this one keeps A.1, so the other must
    // end with A.2.
    ASSERT_EQ(mine->Save(true), S_OK);
    ASSERT_EQ(theirs->Save(true), S_OK);
    EXPECT_EQ(theirs->GetSerialCode(), QStringLiteral("A.2"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from EWare where SerialCode in ('A.1','A.2')")), 2);

    // A number the user typed is not changed: the book refuses the second holder.
    Ref<TWareElement> typed = newRecord<TWareElement>(other.get());
    typed->SetValue(WareColumns().SerialCode, QStringLiteral("A.1"));
    typed->SetValue(WareColumns().WareName, QStringLiteral("另一个"));
    // The refusal is reported to the user as well as returned, so the save runs inside RunWithUser
    // and the message is then read with lastText.
    EXPECT_EQ(RunWithUser([&] { return typed->Save(true); }), E_FAIL);
    EXPECT_TRUE(lastText().contains(QStringLiteral("编号已被其它记录使用"))) << lastText().toStdString();
    // The refused record left no row behind; the two automatic numbers are still the only parts.
    EXPECT_EQ(count(QStringLiteral("select count(*) from EWare")), 2);
}

// One menu command shows the form twice, because the first pass ticks the box that continues with
// another new part. The first pass covers refusals, numbering and key handling, the second what is
// kept for the next entry. Afterwards the stored part is edited once more.
TEST_P(MasterFormsTest, PartFormRefusesBadInputKeepsHeldFieldsAndStoresFourDecimals)
{
    // Seeds 00007 directly in the table. It makes 00008 the first proposal and is also the number
    // that the duplicate check must find.
    exec(QStringLiteral("insert into EWare(IID,PathIID,SerialCode,WareName) values (%1,%2,'00007','旧件')")
             .arg(lit(Guid::create()), lit(GUID_ModuleWare)));
    // 自动生成配件编号 and 保持单位.
    hold(QStringLiteral("TWareElement"), 1 | 8);
    Ref<IInterface> folder = module(GUID_ModuleWare);
    // Tells the script which showing of the form it is in, as the same script serves both.
    int pass = 0;
    onForm<TFmWare>([&](TFmWare &f) {
        ++pass;
        EXPECT_TRUE(f.CbContinue->isVisible());
        EXPECT_EQ(f.BtOK->text(), QStringLiteral("确定"));
        if (pass == 1) {
            EXPECT_EQ(f.ESerialCode->text(), QStringLiteral("00008")) << "numbered at once";
            // The number is already filled in, so the missing name is what this OK stumbles on.
            // The form stays open after each refusal, and the script carries on with it.
            f.OkClicked();
            EXPECT_EQ(f.BalloonTitle, QStringLiteral("配件名称 不能为空。"));
            EXPECT_TRUE(input::markedRequired(f.LWareName)) << "the hint speaks of the mark";
            f.EWareName->setFocus();
            input::keyClicks(f.EWareName, QStringLiteral("机油滤清器"));
            // Enter moves on to the next box; in the remarks it makes a new line.
            input::keyClick(f.EWareName, Qt::Key_Return);
            EXPECT_TRUE(f.EOtherDeploy->hasFocus());
            // Puts a number that is already stored over the proposed one, to provoke the duplicate
            // message.
            f.ESerialCode->setText(QStringLiteral("00007"));
            f.OkClicked();
            EXPECT_EQ(f.BalloonTitle, QStringLiteral("配件编号>> 不能重复。"));
            EXPECT_EQ(f.BalloonText, QStringLiteral("\r\n\r\n提示:系统发现该配件编号(00007)已存在"));
            // Clicking the number's label proposes again and overwrites the clashing 00007. The
            // answer is 00008, as nothing has been saved yet.
            f.LSerialCode->click();
            EXPECT_EQ(f.ESerialCode->text(), QStringLiteral("00008"));
            f.EUnitName->setCurrentText(QStringLiteral("套"));
            // Four decimals must survive the form, the database and the read back: 12.3456 is the
            // raw currency value 123456.
            f.EInPrice->setText(QStringLiteral("12.3456"));
            f.EComments->setFocus();
            input::keyClicks(f.EComments, QStringLiteral("第一行"));
            input::keyClick(f.EComments, Qt::Key_Return);
            input::keyClicks(f.EComments, QStringLiteral("第二行"));
            EXPECT_TRUE(f.EComments->hasFocus());
            // Ticking this makes the accepted form be followed by another for the next part, which
            // is the second pass.
            input::click(f.CbContinue);
            input::grabToPng(&f, QStringLiteral("part-form.png"));
        } else {
            // The first pass has stored 00008 by now, so the next free number is 00009.
            EXPECT_EQ(f.ESerialCode->text(), QStringLiteral("00009"));
            EXPECT_EQ(f.EUnitName->currentText(), QStringLiteral("套")) << "the unit is kept";
            EXPECT_TRUE(f.EWareName->text().isEmpty());
            f.EWareName->setText(QStringLiteral("空气滤清器"));
            // The tick was carried over from the first pass, so this click removes it and ends the
            // series. Otherwise a third form would open.
            input::click(f.CbContinue);
        }
        input::click(f.BtOK);
    });
    ASSERT_TRUE(runMenu(folder.get(), QStringLiteral("新建 配件 (&N)")));
    EXPECT_EQ(pass, 2);
    EXPECT_EQ(value(QStringLiteral("select WareName from EWare where SerialCode='00008'")).toString(),
              QStringLiteral("机油滤清器"));
    EXPECT_EQ(value(QStringLiteral("select UnitName from EWare where SerialCode='00009'")).toString(),
              QStringLiteral("套"));
    EXPECT_EQ(value(QStringLiteral("select Comments from EWare where SerialCode='00008'")).toString(),
              QStringLiteral("第一行\n第二行"));
    // Read back through the book and not with plain SQL, so the same element can be checked for
    // its price and then edited below.
    Ref<IWareElement> stored =
        query<IZqAccountBookElement>(book)->GetWareBySerialCode(QStringLiteral("00008"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->GetInStandPrice(), Currency::fromRaw(123456));

    // Edited under its own number it passes, and the OK button says "修改".
    onForm<TFmWare>([&](TFmWare &f) {
        EXPECT_FALSE(f.CbContinue->isVisible());
        EXPECT_EQ(f.BtOK->text(), QStringLiteral("修改"));
        EXPECT_EQ(f.EInPrice->Value(), Currency::fromRaw(123456));
        f.EApplyFor->setText(QStringLiteral("解放J6"));
        input::click(f.BtOK);
        // The duplicate check must leave out the record being edited, or a part could not be saved
        // under its own number.
        EXPECT_TRUE(f.BalloonTitle.isEmpty()) << f.BalloonTitle.toStdString();
    });
    ASSERT_EQ(query<IEditable>(stored)->Edit(), S_OK);
    EXPECT_EQ(value(QStringLiteral("select ApplyFor from EWare where SerialCode='00008'")).toString(),
              QStringLiteral("解放J6"));
}

// The edited room is tried under its own name and then under the default room's name. Only the
// second is a clash, and after cancelling neither room has changed.
TEST_P(MasterFormsTest, AStoreRoomRenamedToAnotherRoomsNameIsRefused)
{
    // Saved first so that the form edits an existing room; a new one would have no own name to be
    // compared with.
    Ref<TStoreRoomElement> room = newRecord<TStoreRoomElement>();
    room->PathIID = GUID_ModuleStoreRoom;
    room->SetValue(QStringLiteral("StoreRoomName"), QVariant(QStringLiteral("东库")));
    ASSERT_EQ(room->Save(), S_OK);
    onForm<TFmMasterRecord>([&](TFmMasterRecord &f) {
        // Its own name passes; the default room's name is taken.
        f.OkClicked();
        EXPECT_TRUE(f.BalloonTitle.isEmpty()) << f.BalloonTitle.toStdString();
        f.EName->setText(QStringLiteral("总库"));
        f.OkClicked();
        EXPECT_EQ(f.BalloonTitle, QStringLiteral("库房名称 不能重复。"));
        EXPECT_EQ(f.BalloonText, QStringLiteral("\r\n\r\n提示:系统发现该库房名称(总库)已存在"));
        input::click(f.BtCancel);
    });
    query<IEditable>(room)->Edit();
    EXPECT_EQ(shown, 1);
    // Only the default room bears this name, so the refused rename did not get through.
    EXPECT_EQ(count(QStringLiteral("select count(*) from EStoreRoom where StoreRoomName='总库'")), 1);
    EXPECT_EQ(
        value(QStringLiteral("select StoreRoomName from EStoreRoom where IID=%1").arg(lit(room->GetID())))
            .toString(),
        QStringLiteral("东库"));
}

// The other operator's save is placed between the opening of the form and its OK button. The form
// therefore holds values older than the database when it tries to save, and the edit has to give
// up instead of writing them.
TEST_P(MasterFormsTest, ARecordChangedByAnotherOperatorIsNotOverwritten)
{
    Ref<TCustomerElement> c = newRecord<TCustomerElement>();
    c->PathIID = GUID_ModuleCustomer;
    c->SetValue(QStringLiteral("CustomerName"), QVariant(QStringLiteral("湘江机械")));
    ASSERT_EQ(c->Save(), S_OK);
    onForm<TFmMasterRecord>([&](TFmMasterRecord &f) {
        // Meanwhile another operator renames the customer.
        Ref<TCustomerElement> theirs = load<TCustomerElement>(c->GetID(), openAnother().get());
        // Keeps the customer's first save and the second operator's save out of the same
        // millisecond.
        QThread::msleep(5);
        theirs->SetValue(QStringLiteral("Phone"), QVariant(QStringLiteral("0731-1")));
        ASSERT_EQ(theirs->Save(), S_OK);
        // Both operators write the same column, so the value found at the end shows whose save
        // won.
        f.Box(QStringLiteral("Phone"))->setText(QStringLiteral("mine"));
        input::click(f.BtOK);
    });
    // The edit ends with E_ABORT after the form was confirmed, and the reason goes to the user as
    // a message, which is why the call runs under RunWithUser.
    EXPECT_EQ(RunWithUser([&] { return query<IEditable>(c)->Edit(); }), E_ABORT);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(lastText(), QStringLiteral("该基本信息湘江机械已被其它操作员更改\r\n操作已被中止!"));
    EXPECT_EQ(value(QStringLiteral("select Phone from ECustomer")).toString(), QStringLiteral("0731-1"));
}

// One form for every kind with contact data: the checks and texts of each kind, amounts with
// all four decimals, and what each kind writes beside the boxes.
TEST_P(MasterFormsTest, EachKindsFormRefusesEmptyAndTakenNamesAndStoresWhatWasTyped)
{
    struct Case
    {
        Guid module;
        const char *table, *nameColumn, *caption, *item, *emptyTitle, *takenTitle, *takenText;
        // False makes the script also look for the empty-name text in the last message box. The
        // balloon title itself is checked for each kind.
        bool balloon;
    };
    // The texts are compared exactly, and they differ by kind: two of the duplicate hints begin
    // with blank lines and two do not, and the one for other units also says where the name was
    // found.
    const Case cases[] = {
        {GUID_ModuleCustomer, "ECustomer", "CustomerName", "客户", "客户", "客户名称 不能为空。",
         "客户名称 不能重复。", "\r\n\r\n提示:系统发现该客户名称(老客户)已存在", true},
        {GUID_ModuleProvider, "EProvider", "ProviderName", "供货商", "供货商", "供货商名称 不能为空。",
         "供货商名称 不能重复。", "提示:系统发现该供货商名称(老客户)已存在", true},
        {GUID_ModuleRefOrgan, "ERefOrgan", "RefOrganName", "业务单位", "其他单位", "单位名称 不能为空。",
         "单位名称 不能重复。", "提示:系统发现该单位名称(老客户)已存在于其他往来单位中", true},
        {GUID_ModuleStoreRoom, "EStoreRoom", "StoreRoomName", "库房", "库房", "库房名称 不能为空。",
         "库房名称 不能重复。", "\r\n\r\n提示:系统发现该库房名称(老客户)已存在", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromLatin1(c.table), nameColumn = QString::fromLatin1(c.nameColumn);
        // One row serves two checks: its name is the one already taken, and its number 00003 makes
        // 00004 the next proposal.
        exec(QStringLiteral("insert into %1(IID,PathIID,%2,SerialCode) values (%3,%4,'老客户','00003')")
                 .arg(table, nameColumn, lit(Guid::create()), lit(c.module)));
        // Drops the messages of the kind before, so that lastText can only return one raised by
        // this form.
        program->boxes.clear();
        int pass = 0;
        onForm<TFmMasterRecord>([&](TFmMasterRecord &f) {
            ++pass;
            EXPECT_EQ(f.windowTitle(), QString::fromUtf8(c.caption));
            f.OkClicked();
            EXPECT_EQ(f.BalloonTitle, QString::fromUtf8(c.emptyTitle));
            EXPECT_TRUE(input::markedRequired(f.LFullName)) << "the hint speaks of the mark";
            if (!c.balloon) {
                EXPECT_TRUE(lastText().startsWith(QString::fromUtf8(c.emptyTitle)));
            }
            input::keyClicks(f.EName, QStringLiteral("老客户"));
            if (*c.takenTitle) {
                f.OkClicked();
                EXPECT_EQ(f.BalloonTitle, QString::fromUtf8(c.takenTitle));
                EXPECT_EQ(f.BalloonText, QString::fromUtf8(c.takenText));
            }
            // Typed keys are added to what the box holds, so the refused name must be cleared
            // first.
            f.EName->clear();
            input::keyClicks(f.EName, QStringLiteral("新单位"));
            // A form without a number label has a null pointer here and skips the numbering check.
            if (f.LNumber) {
                f.LNumber->click();
                EXPECT_EQ(f.ESerialCode->text(), QStringLiteral("00004"));
            }
            // Enter and the arrows move between the boxes.
            f.EName->setFocus();
            input::keyClick(f.EName, Qt::Key_Down);
            EXPECT_FALSE(f.EName->hasFocus());
            // The Up key goes to whichever box received the focus, so the script does not depend
            // on the order of the boxes of a kind.
            input::keyClick(QApplication::focusWidget(), Qt::Key_Up);
            EXPECT_TRUE(f.EName->hasFocus());
            // MoneyBox gives null for an amount that the form does not have, so one list of column
            // names serves all kinds. The amount 1234.5678 uses all four decimals and is the raw
            // value 12345678.
            for (const char *money : {"ReceiveAble", "PayAble", "OpeningReceivePayAble", "MaxReceiveAble"})
                if (TMoneyEdit *box = f.MoneyBox(QString::fromLatin1(money)))
                    box->setText(QStringLiteral("1234.5678"));
            // Only the customer form has price styles. Choosing style 2 shows its own rate box and
            // hides that of style 1, and the rate 135 typed there is looked for in the table
            // below.
            if (auto *customer = dynamic_cast<TFmCustomer *>(&f)) {
                input::click(customer->PriceStyleItem(2));
                EXPECT_TRUE(customer->EPriceRate2->isVisible());
                EXPECT_FALSE(customer->EPriceRate1->isVisible());
                customer->EPriceRate2->SetValue(135);
            }
            input::grabToPng(&f, QStringLiteral("form-%1.png").arg(table));
            input::click(f.BtOK);
        });
        Ref<IInterface> root = module(c.module);
        // Store rooms are created through INewable, the other kinds through the "new" command of
        // their module's menu.
        if (c.module == GUID_ModuleStoreRoom) {
            Ref<IInterface> made;
            ASSERT_TRUE(query<INewable>(root));
            query<INewable>(root)->New(made);
        } else {
            ASSERT_TRUE(runMenu(root.get(), QStringLiteral("新建 %1 (&N)").arg(QString::fromUtf8(c.item))));
        }
        EXPECT_EQ(pass, 1);
        const QString where = QStringLiteral(" from %1 where %2='新单位'").arg(table, nameColumn);
        ASSERT_EQ(count(QStringLiteral("select count(*)") + where), 1);
        // The amount and number checks that follow concern only the three kinds with contact data
        // and a balance.
        if (c.module == GUID_ModuleStoreRoom)
            continue;
        // The opening balance has a different column in each table: ReceiveAble for customers,
        // PayAble for providers, OpeningReceivePayAble for other units.
        const QString money = c.module == GUID_ModuleCustomer   ? QStringLiteral("ReceiveAble")
                              : c.module == GUID_ModuleProvider ? QStringLiteral("PayAble")
                                                                : QStringLiteral("OpeningReceivePayAble");
        EXPECT_EQ(VariantToCurrency(value(QStringLiteral("select ") + money + where)),
                  Currency::fromRaw(12345678));
        EXPECT_EQ(value(QStringLiteral("select SerialCode") + where).toString(), QStringLiteral("00004"));
        if (c.module == GUID_ModuleCustomer) {
            // The helper returns the single integer that a query yields, so it reads a column
            // value here and not a number of rows.
            EXPECT_EQ(count(QStringLiteral("select PriceStyle") + where), 2);
            EXPECT_EQ(count(QStringLiteral("select PriceRate") + where), 135);
        }
    }
}

// The first entry sets style 1 with rate 85 and asks for another; the second must open with both
// already chosen. It then switches to style 0, which shows that a kept rule can still be changed
// before saving.
TEST_P(MasterFormsTest, CustomerPriceRuleAndItsKeepItemCarryOverToTheNextEntry)
{
    // The two flags together ask for automatic numbers and for the price rule to be kept.
    hold(QStringLiteral("TCustomerElement"), 1 | 2);
    int pass = 0;
    onForm<TFmMasterRecord>([&](TFmMasterRecord &form) {
        // A reference cast throws if the form is of another class, so a wrong dialog cannot pass
        // unnoticed.
        auto &f = dynamic_cast<TFmCustomer &>(form);
        ++pass;
        f.EName->setText(QStringLiteral("客户%1").arg(pass));
        if (pass == 1) {
            input::click(f.PriceStyleItem(1));
            f.EPriceRate1->SetValue(85);
            input::click(f.CbContinue);
            // The menu of items to keep has a use only when another entry follows, and its button
            // is looked for once the box is ticked.
            EXPECT_TRUE(f.BOption->isVisible());
        } else if (pass == 2) {
            EXPECT_TRUE(f.PriceStyleItem(1)->isChecked()) << "保持报价方式";
            EXPECT_EQ(f.EPriceRate1->Value(), 85);
            // The number moves on while the price rule stays: the first entry has already been
            // saved when this form opens.
            EXPECT_EQ(f.ESerialCode->text(), QStringLiteral("00002")) << "自动编号";
            // Style 0 stores the rate 100 whatever the boxes show.
            input::click(f.PriceStyleItem(0));
            input::click(f.CbContinue);
        }
        input::click(f.BtOK);
    });
    ASSERT_TRUE(runMenu(module(GUID_ModuleCustomer).get(), QStringLiteral("新建 客户 (&N)")));
    EXPECT_EQ(pass, 2);
    EXPECT_EQ(count(QStringLiteral("select PriceRate from ECustomer where CustomerName='客户1'")), 85);
    EXPECT_EQ(count(QStringLiteral("select PriceStyle from ECustomer where CustomerName='客户2'")), 0);
    // The kept 85 is not stored with style 0; the second customer gets 100.
    EXPECT_EQ(count(QStringLiteral("select PriceRate from ECustomer where CustomerName='客户2'")), 100);
}

// An opening balance belongs to the one customer, provider or unit it was typed for: the next
// entry of 保存后继续新增 starts at 0.00 while the kept items still carry over.
TEST_P(MasterFormsTest, OpeningBalancesAreNotCarriedToTheNextNewEntry)
{
    // Names the balance column of each kind, so that one script can find the box and one query can
    // read the result.
    struct Case
    {
        Guid module;
        const char *table, *nameColumn, *money, *item;
    };
    const Case cases[] = {
        {GUID_ModuleCustomer, "ECustomer", "CustomerName", "ReceiveAble", "客户"},
        {GUID_ModuleProvider, "EProvider", "ProviderName", "PayAble", "供货商"},
        {GUID_ModuleRefOrgan, "ERefOrgan", "RefOrganName", "OpeningReceivePayAble", "其他单位"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        const QString money = QString::fromLatin1(c.money);
        int pass = 0;
        onForm<TFmMasterRecord>([&](TFmMasterRecord &f) {
            ++pass;
            TMoneyEdit *box = f.MoneyBox(money);
            ASSERT_TRUE(box);
            f.EName->setText(QStringLiteral("单位%1").arg(pass));
            // The balance is typed only in the first pass. In the second the box must be empty and
            // its value zero, so a leftover 2000 would be noticed both on screen and in the value.
            if (pass == 1) {
                box->setText(QStringLiteral("2000"));
                input::click(f.CbContinue);
            } else {
                EXPECT_EQ(box->Value(), Currency()) << "the previous entry's opening balance";
                EXPECT_TRUE(box->text().isEmpty()) << box->text().toStdString();
                // Clicked only when ticked: a click on an unticked box would turn it on and ask
                // for a third entry.
                if (f.CbContinue->isChecked())
                    input::click(f.CbContinue); // the last entry
            }
            input::click(f.BtOK);
        });
        ASSERT_TRUE(
            runMenu(module(c.module).get(), QStringLiteral("新建 %1 (&N)").arg(QString::fromUtf8(c.item))));
        EXPECT_EQ(pass, 2);
        // All four places are filled by one arg call, so the same template reads the balance of
        // the first and of the second record.
        const QString select = QStringLiteral("select %1 from %2 where %3='%4'");
        EXPECT_EQ(
            VariantToCurrency(value(select.arg(money, QString::fromLatin1(c.table),
                                               QString::fromLatin1(c.nameColumn), QStringLiteral("单位1")))),
            Currency(2000));
        EXPECT_EQ(
            VariantToCurrency(value(select.arg(money, QString::fromLatin1(c.table),
                                               QString::fromLatin1(c.nameColumn), QStringLiteral("单位2")))),
            Currency());
    }
}

// Three rooms hold 7, 0 and 4 pieces and are counted as 5, 3 and 4. The stock-take writes the
// difference for each changed room, -2 and +3, and no row for the third. Two further runs show
// that an unchanged count and a cancelled dialog write nothing.
TEST_P(MasterFormsTest, StockTakeWritesTheDifferencesOfTheAdjustedRooms)
{
    setBusinessDate(date(2024, 3, 15));
    const Guid a = GUID_DefaultStoreRoom, b = newRoom(QStringLiteral("二号库")),
               c = newRoom(QStringLiteral("三号库"));
    // The reference price is 8 while the receipts cost 10, so the price found in a written row
    // tells which of the two was used.
    Ref<TWareElement> w = newWare(QStringLiteral("机油滤清器"), Currency(8));
    stockIn(w->GetID(), a, 7, Currency(10), date(2024, 3, 1));
    stockIn(w->GetID(), c, 4, Currency(10), date(2024, 3, 1));
    w->SetStockPosition(a, QStringLiteral("A-01"));
    ASSERT_EQ(w->SaveStockPositions(), S_OK);
    // Finds a row by its room, so the test does not rely on the order in which the dialog lists
    // rooms. An unknown room yields the first row, which requires that there is at least one.
    auto rowOf = [](TFmWareInventory &d, const Guid &room) -> TFmWareInventory::Row & {
        for (auto &row : d.Rows)
            if (row.Room == room)
                return row;
        return d.Rows.front();
    };
    onForm<TFmWareInventory>([&](TFmWareInventory &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("机油滤清器盘盈盘亏"));
        ASSERT_EQ(d.Rows.size(), 3);
        EXPECT_EQ(rowOf(d, a).EOldStoreNum->text(), QStringLiteral("7"));
        QStringList labels;
        for (QLabel *label : d.findChildren<QLabel *>(QStringLiteral("LStoreRoom")))
            labels << label->text();
        EXPECT_TRUE(labels.contains(QStringLiteral("二号库(仓位:)"))) << labels.join(' ').toStdString();
        EXPECT_EQ(labels.filter(QStringLiteral("(仓位:A-01)")).size(), 1);
        for (const auto &row : d.Rows) {
            EXPECT_TRUE(row.ENewStoreNum->isVisible()) << "the count box is in view from the start";
            // Pressing the button fills the count box with the present stock, so a room that is
            // confirmed without typing has a difference of zero.
            input::click(row.Adjust);
            EXPECT_TRUE(row.ENewStoreNum->isVisible());
            EXPECT_EQ(row.Adjust->text(), QStringLiteral("调整库存为<<"));
            EXPECT_EQ(row.ENewStoreNum->text(), row.EOldStoreNum->text()) << "starts from the stock";
        }
        rowOf(d, a).ENewStoreNum->setText(QStringLiteral("5")); // a loss of 2
        rowOf(d, b).ENewStoreNum->setText(QStringLiteral("3")); // no stock before: a gain of 3
        // Room three counted as it stands: nothing for it.
        input::grabToPng(&d, QStringLiteral("stock-take.png"));
        d.accept();
    });
    ASSERT_EQ(w->ShowInventoryDialog(), S_OK);
    // The template is filled in two steps. Here %1 is replaced by itself and %3 by %2, while the
    // source of the stock-take rows goes in for good; later calls supply the column and an
    // optional further condition.
    const QString rows = QStringLiteral("select %1 from RWareIn where ComeFrom=%2 %3")
                             .arg(QStringLiteral("%1"), TSqlDialect::QuoteStr(GUID_PLWareComeFrom.toString()),
                                  QStringLiteral("%2"));
    EXPECT_EQ(count(rows.arg(QStringLiteral("count(*)"), QString())), 2);
    EXPECT_EQ(
        value(rows.arg(QStringLiteral("Amount"), QStringLiteral("and StoreRoomIID=") + lit(a))).toDouble(),
        -2);
    EXPECT_EQ(
        value(rows.arg(QStringLiteral("Amount"), QStringLiteral("and StoreRoomIID=") + lit(b))).toDouble(),
        3);
    EXPECT_EQ(
        value(rows.arg(QStringLiteral("Comments"), QStringLiteral("and StoreRoomIID=") + lit(b))).toString(),
        QStringLiteral("张三"));
    // The second room had no receipts of its own, yet its gain is priced at 10, what the part cost
    // in the other rooms, and not at the reference price 8.
    EXPECT_EQ(
        value(rows.arg(QStringLiteral("PerPrice"), QStringLiteral("and StoreRoomIID=") + lit(b))).toDouble(),
        10);
    // The row is dated with the business date set at the start of the test, not with the
    // computer's clock.
    EXPECT_EQ(VariantToDateTime(value(rows.arg(QStringLiteral("EstablishTime"),
                                               QStringLiteral("and StoreRoomIID=") + lit(b))))
                  .toQDateTime()
                  .date(),
              QDate(2024, 3, 15));
    EXPECT_EQ(w->GetStoreRoomStock(a), 5);
    EXPECT_EQ(w->GetStoreRoomStock(b), 3);
    // 5 + 3 + 4 pieces. The sum before the stock-take was 11, so a remembered figure would show
    // here.
    EXPECT_EQ(w->GetStock(), 12) << "the remembered stock was dropped";

    // Counting what the program computes, or cancelling, writes nothing.
    onForm<TFmWareInventory>([&](TFmWareInventory &d) {
        input::click(rowOf(d, a).Adjust);
        d.accept();
    });
    // S_FALSE tells the caller that nothing was written, although the dialog itself was accepted.
    EXPECT_EQ(w->ShowInventoryDialog(), S_FALSE);
    onForm<TFmWareInventory>([&](TFmWareInventory &d) {
        input::click(rowOf(d, b).Adjust);
        rowOf(d, b).ENewStoreNum->setText(QStringLiteral("9"));
        d.reject();
    });
    EXPECT_EQ(w->ShowInventoryDialog(), S_FALSE);
    // Still the two rows of the first run, so neither the unchanged count nor the cancelled 9
    // added one.
    EXPECT_EQ(count(rows.arg(QStringLiteral("count(*)"), QString())), 2);
}

// A part received only on the business day is counted at what that day's receipts cost, not at
// its reference price.
TEST_P(MasterFormsTest, StockTakeOfTheBusinessDayPricesTheDaysOwnReceipts)
{
    // The receipt below has the same date as the business day, so there are no earlier receipts to
    // take a price from.
    setBusinessDate(date(2024, 3, 15));
    Ref<TWareElement> w = newWare(QStringLiteral("液压泵"), Currency(442));
    // Three pieces at 165.04, which is the raw value 1650400, far from the reference price of 442.
    stockIn(w->GetID(), GUID_DefaultStoreRoom, 3, Currency::fromRaw(1650400), date(2024, 3, 15), 10 * 3600);
    onForm<TFmWareInventory>([&](TFmWareInventory &d) {
        ASSERT_FALSE(d.Rows.empty());
        input::click(d.Rows.front().Adjust);
        d.Rows.front().ENewStoreNum->setText(QStringLiteral("5")); // a gain of 2
        d.accept();
    });
    ASSERT_EQ(w->ShowInventoryDialog(), S_OK);
    EXPECT_EQ(VariantToCurrency(value(QStringLiteral("select PerPrice from RWareIn where ComeFrom=%1")
                                          .arg(TSqlDialect::QuoteStr(GUID_PLWareComeFrom.toString())))),
              Currency::fromRaw(1650400));
    // Two more pieces at 165.04 leave the average alone. At the reference price it would have
    // risen to (3 x 165.04 + 2 x 442) / 5 = 275.824.
    EXPECT_EQ(w->GetInPerPrice(), Currency::fromRaw(1650400))
        << "the gain leaves the weighted price as it was";
}

// Fractions of a decimal unit are shown, typed and written exactly; a whole unit takes no fraction.
TEST_P(MasterFormsTest, StockTakeOfADecimalUnitKeepsTheFractions)
{
    setBusinessDate(date(2024, 3, 15));
    const Guid a = GUID_DefaultStoreRoom, b = newRoom(QStringLiteral("二号库"));
    Ref<TWareElement> oil = newWare(QStringLiteral("齿轮油"), Currency(20));
    // This flag on the part is what lets its counts have fractions; the filter further down is
    // left without it and takes whole numbers only.
    oil->SetValue(WareColumns().UnitisDecimal, true);
    ASSERT_EQ(oil->Save(), S_OK);
    stockIn(oil->GetID(), a, 7.5, Currency(20), date(2024, 3, 1));
    stockIn(oil->GetID(), b, 3.25, Currency(20), date(2024, 3, 1));
    const QString rows = QStringLiteral("select %1 from RWareIn where ComeFrom=%2 and StoreRoomIID=%3");
    const QString from = TSqlDialect::QuoteStr(GUID_PLWareComeFrom.toString());
    auto rowOf = [](TFmWareInventory &d, const Guid &room) -> TFmWareInventory::Row & {
        for (auto &row : d.Rows)
            if (row.Room == room)
                return row;
        return d.Rows.front();
    };

    // Confirmed as shown, nothing is written; a typed fraction is taken as typed.
    onForm<TFmWareInventory>([&](TFmWareInventory &d) {
        EXPECT_EQ(rowOf(d, a).EOldStoreNum->text(), QStringLiteral("7.5"));
        EXPECT_EQ(rowOf(d, b).EOldStoreNum->text(), QStringLiteral("3.25"));
        // Both rooms are put up for adjustment, but only the second gets a new count. The first is
        // confirmed at 7.5 and must not produce a row.
        for (const Guid &room : {a, b})
            input::click(rowOf(d, room).Adjust);
        EXPECT_EQ(rowOf(d, a).ENewStoreNum->text(), QStringLiteral("7.5"));
        // This local name hides the fixture's count() helper inside the script; the row counts are
        // queried outside it.
        QLineEdit *count = rowOf(d, b).ENewStoreNum;
        count->clear();
        // Typed key by key and not set as text, so that input handling in the box has its chance
        // to interfere with the decimal point.
        input::keyClicks(count, QStringLiteral("7.2"));
        EXPECT_EQ(count->text(), QStringLiteral("7.2"));
        d.accept();
    });
    ASSERT_EQ(oil->ShowInventoryDialog(), S_OK);
    EXPECT_EQ(count(rows.arg(QStringLiteral("count(*)"), from, lit(a))), 0);
    // 7.2 - 3.25 = 3.95, compared as the raw currency value 39500 so that no rounding of doubles
    // can hide a small error.
    EXPECT_EQ(VariantToCurrency(value(rows.arg(QStringLiteral("Amount"), from, lit(b)))),
              Currency::fromRaw(39500));

    // An emptied box is asked for; a fraction of a whole unit is refused as typed, not read as
    // another number.
    Ref<TWareElement> filter = newWare(QStringLiteral("机油滤清器"), Currency(8));
    stockIn(filter->GetID(), a, 7, Currency(8), date(2024, 3, 1));
    program->boxes.clear();
    onForm<TFmWareInventory>([&](TFmWareInventory &d) {
        QLineEdit *count = rowOf(d, a).ENewStoreNum;
        input::click(rowOf(d, a).Adjust);
        count->clear();
        // The dialog's real button is pressed and not accept(), so the refusal is met where a user
        // would meet it. The dialog stays open for the next attempts.
        input::click(d.findChild<QPushButton *>(QStringLiteral("BtOK")));
        EXPECT_FALSE(program->boxes.empty()) << "an empty count is not taken";
        program->boxes.clear();
        input::keyClicks(count, QStringLiteral("6.5"));
        // The box keeps the 6.5 as typed. If it dropped the point, the count would silently become
        // 65.
        EXPECT_EQ(count->text(), QStringLiteral("6.5"));
        input::click(d.findChild<QPushButton *>(QStringLiteral("BtOK")));
        EXPECT_FALSE(program->boxes.empty()) << "6.5 of a whole unit is not taken";
        EXPECT_NE(d.result(), QDialog::Accepted);
        // Setting the text replaces the refused 6.5, and 6 against a stock of 7 gives the one row
        // of -1 checked below.
        count->setText(QStringLiteral("6"));
        input::click(d.findChild<QPushButton *>(QStringLiteral("BtOK")));
    });
    ASSERT_EQ(filter->ShowInventoryDialog(), S_OK);
    EXPECT_EQ(value(QStringLiteral("select Amount from RWareIn where ComeFrom=%1 and WareIID=%2")
                        .arg(from, lit(filter->GetID())))
                  .toDouble(),
              -1);
}

// The model's lines are a document line set: the line sets are installed for one test only.
struct DocumentLinesInstalled
{
    // Members are initialised before the constructor body runs, so this holds the services from
    // before the installation. The destructor restores them even when a failed ASSERT leaves the
    // test early.
    TWareSetServices before = WareSetServices();
    DocumentLinesInstalled() { InstallDocumentLines(); }
    ~DocumentLinesInstalled() { SetWareSetServices(before); }
};

// A kit is made of two parts typed into the grid, and the cost is followed from the line amounts
// to the stored price. The stored model is then read back multiplied, reopened and cancelled, and
// finally asked for after the kit has been deleted.
TEST_P(MasterFormsTest, AssemblyModelIsTypedIntoItsGridAndStoredWithItsCost)
{
    // Declared first and so destroyed last: the line objects held by later locals are released
    // before the services change back.
    const DocumentLinesInstalled installed;
    setBusinessDate(date(2024, 3, 15));
    Ref<TWareElement> a = newWare(QStringLiteral("滤芯"), Currency(8));
    Ref<TWareElement> b = newWare(QStringLiteral("密封圈"), Currency(3));
    Ref<TWareElement> kit = newWare(QStringLiteral("保养套件"));
    a->SetValue(WareColumns().SerialCode, QStringLiteral("LX-1"));
    b->SetValue(WareColumns().SerialCode, QStringLiteral("MF-2"));
    ASSERT_EQ(a->Save(), S_OK);
    ASSERT_EQ(b->Save(), S_OK);
    // The purchase prices 10 and 4 differ from the reference prices 8 and 3, so the expected sum
    // of 24 can only come from the former; the latter would give 19.
    stockIn(a->GetID(), GUID_DefaultStoreRoom, 4, Currency(10), date(2024, 3, 1));
    stockIn(b->GetID(), GUID_DefaultStoreRoom, 4, Currency(4), date(2024, 3, 1));
    onForm<TFmWareAssemblymodel>([&](TFmWareAssemblymodel &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("组装模板"));
        EXPECT_EQ(d.EToWare->text(), kit->GetCaption());
        // No line with a part: refused at the grid, the dialog stays.
        input::click(d.findChild<QPushButton *>(QStringLiteral("BtOK")));
        // Rejected is also the result of a dialog that has not been closed, so this shows that the
        // OK button did not accept it.
        EXPECT_EQ(d.result(), int(QDialog::Rejected));
        EXPECT_EQ(d.BalloonText, QStringLiteral("配件清单无条目或配件数量为0。"));
        // typeInCell has fatal checks of its own, which would leave only the helper. The wrapper
        // stops the script as well, so that later steps do not run on a half-filled grid.
        ASSERT_NO_FATAL_FAILURE(input::typeInCell(d.DrawGrid1, 1, 1, a->GetSerialCode()));
        ASSERT_NO_FATAL_FAILURE(input::typeInCell(d.DrawGrid1, 4, 1, QStringLiteral("2")));
        ASSERT_NO_FATAL_FAILURE(input::typeInCell(d.DrawGrid1, 1, 2, b->GetSerialCode()));
        ASSERT_NO_FATAL_FAILURE(input::typeInCell(d.DrawGrid1, 4, 2, QStringLiteral("1")));
        d.EOtherCost->setText(QStringLiteral("5"));
        d.UpdateCost();
        // Each raw part at its weighted purchase price: 2 x 10 + 1 x 4.
        EXPECT_EQ(d.LbSum->text(), Currency(24).toString());
        // The parts' 24 plus the other cost of 5.
        EXPECT_EQ(d.EAssmblyCostprice->text(), Currency(29).toString());
        // The grid's foot row sums the quantities and the amounts.
        Ref<IRowSet> rows = d.DrawGrid1->RowSet();
        ASSERT_TRUE(rows);
        QVariant pieces, amount;
        // The column is looked up by its caption, so the check does not depend on its position in
        // the grid.
        rows->GetColSum(ColumnCaptioned(rows.get(), QStringLiteral("数量")), pieces);
        // The foot sums the part lines only; the other cost is added in the dialog's total and not
        // here.
        rows->GetColSum(ColumnCaptioned(rows.get(), QStringLiteral("合计")), amount);
        EXPECT_EQ(VarToDouble(pieces), 3);
        EXPECT_EQ(VarToDouble(amount), 24);
        input::grabToPng(&d, QStringLiteral("assembly-model.png"));
        input::click(d.findChild<QPushButton *>(QStringLiteral("BtOK")));
        EXPECT_EQ(d.result(), int(QDialog::Accepted));
    });
    ASSERT_EQ(kit->ShowAssemblyModelDialog(), S_OK);
    const QString where = QStringLiteral(" from EWare where IID=") + lit(kit->GetID());
    EXPECT_NE(value(QStringLiteral("select IsAssembly") + where).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select AssemblyCostPrice") + where).toDouble(), 29);
    // Three kits need three times the model.
    Ref<IWareSet> lines;
    // The quantities 2 and 1 of the model are multiplied by 3, which gives the 6 and 3 compared
    // below.
    ASSERT_EQ(kit->GetAssemblyModel(lines, 3), S_OK);
    ASSERT_TRUE(lines);
    QStringList got;
    Ref<IInterfaceList> items = lines->GetItems();
    // Rows without a part are skipped, so blank lines in the set would not disturb the comparison.
    // The order of the lines does matter.
    for (int i = 0; items && i < items->GetCount(); ++i)
        if (Ref<IWareRow> row = query<IWareRow>(items->Get(i)); row && row->GetWare())
            got << row->GetWare()->GetCaption() + u'x' + row->GetNumber().toString();
    EXPECT_EQ(got, (QStringList{a->GetCaption() + u'x' + Currency(6).toString(),
                                b->GetCaption() + u'x' + Currency(3).toString()}));

    // Cancelling leaves the stored model; reopened, the lines come back without the other cost.
    onForm<TFmWareAssemblymodel>([&](TFmWareAssemblymodel &d) {
        d.UpdateCost();
        // The other cost is not kept with the model, only within the stored price, so the reopened
        // dialog arrives at 24 and not at 29.
        EXPECT_EQ(d.EAssmblyCostprice->text(), Currency(24).toString());
        d.reject();
    });
    EXPECT_EQ(kit->ShowAssemblyModelDialog(), S_FALSE);
    // The cancelled dialog showed 24, but the stored price is still the 29 of the accepted run.
    EXPECT_EQ(value(QStringLiteral("select AssemblyCostPrice") + where).toDouble(), 29);
    // A part deleted meanwhile shows no dialog.
    exec(QStringLiteral("delete") + where);
    // The counter already includes the two dialogs above, so it is compared with its value at this
    // point and not with zero.
    const int before = shown;
    EXPECT_EQ(kit->ShowAssemblyModelDialog(), S_FALSE);
    EXPECT_EQ(shown, before);
}

// The template prices each raw part at its cost: a clerk with only the reference purchase price sees
// the cost in no cell, foot, total or hint, and the kit's cost is still stored from it.
TEST_P(MasterFormsTest, AssemblyModelWithholdsItsCostsFromAClerk)
{
    // The line sets are needed for the grid of the template here too, and they are put back when
    // the test ends.
    const DocumentLinesInstalled installed;
    setBusinessDate(date(2024, 3, 15));
    Ref<TWareElement> a = newWare(QStringLiteral("滤芯"), Currency(8));
    Ref<TWareElement> kit = newWare(QStringLiteral("保养套件"));
    a->SetValue(WareColumns().SerialCode, QStringLiteral("LX-1"));
    ASSERT_EQ(a->Save(), S_OK);
    // An unusual price makes the search reliable: 277.38 for one piece and 554.76 for the two
    // typed below are unlikely to appear for another reason.
    stockIn(a->GetID(), GUID_DefaultStoreRoom, 4, Currency::fromDouble(277.38), date(2024, 3, 1));
    // Replaces the user's price rights with a single bit, the one for the reference purchase
    // price. The right to see costs is thereby absent.
    user->masks[GUID_InPriceAuthority] = 1u << FigureRight(TPriceFigure::ReferencePurchase).Bit;
    onForm<TFmWareAssemblymodel>([&](TFmWareAssemblymodel &d) {
        ASSERT_NO_FATAL_FAILURE(input::typeInCell(d.DrawGrid1, 1, 1, a->GetSerialCode()));
        ASSERT_NO_FATAL_FAILURE(input::typeInCell(d.DrawGrid1, 4, 1, QStringLiteral("2")));
        d.UpdateCost();
        // Collects the texts the clerk could read; the name hides the fixture's counter inside
        // this script.
        QStringList shown{d.LbSum->text(), d.EAssmblyCostprice->text()};
        // Covers the first line's cells, the foot below them and their hints, since a figure
        // hidden in one place could still show in another.
        for (int col = 1; col <= 6; ++col)
            shown << d.DrawGrid1->CellText(col, 1) << d.DrawGrid1->FootText(col)
                  << d.DrawGrid1->CellHint(col, 1);
        for (const QString &text : shown) {
            EXPECT_FALSE(text.contains(QStringLiteral("277.38"))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("554.76"))) << text.toStdString();
        }
        // The totals must show the concealed text itself; an empty label would pass the search
        // above but not this check.
        EXPECT_EQ(d.LbSum->text(), ConcealedCellText());
        EXPECT_EQ(d.EAssmblyCostprice->text(), ConcealedCellText());
        input::click(d.findChild<QPushButton *>(QStringLiteral("BtOK")));
    });
    ASSERT_EQ(kit->ShowAssemblyModelDialog(), S_OK);
    // Concealing affects the display only: the saved cost is the full 2 x 277.38.
    EXPECT_EQ(value(QStringLiteral("select AssemblyCostPrice from EWare where IID=") + lit(kit->GetID()))
                  .toDouble(),
              554.76);
}

} // namespace

// Runs each test above once for every value that BothEngines() supplies, with BookKindName forming
// the readable suffix of the test name.
INSTANTIATE_TEST_SUITE_P(Engines, MasterFormsTest, BothEngines(), BookKindName);

} // namespace zq::test
