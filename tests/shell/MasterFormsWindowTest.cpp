// The master-data forms reached as a dealer reaches them in the main window, on a file book and
// on a server book: "新建 ..." in a list's menu, "编辑" and the part's own commands in a row's
// menu; what they store shows in the lists.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "framework/comm/MasterDataIntf.h"
#include "widgets/AdvDrawGrid.h"
#include "widgets/IntEdit.h"
#include "widgets/MoneyEdit.h"
#include "widgets/cellview/CellView.h"
#include "forms/masterdata/FmMasterRecord.h"
#include "forms/masterdata/FmMyCompany.h"
#include "forms/masterdata/FmWare.h"
#include "forms/masterdata/FmWareAssembly.h"
#include "forms/masterdata/FmWareInventory.h"
#include "reports/StoreWare.h"
#include "support/Engine.h"
#include "support/windows/InputHelpers.h"
#include "support/windows/MainWindowFixture.h"
#include "support/PgTest.h"

using namespace zq;
using namespace zq::test;

namespace {

// Every test runs on a book of its parameter's engine: open() makes the book, openPath goes to a
// list, and a right-click menu command brings up the form. The code that plays the user is handed
// over before that command, because the form comes and goes while the command runs. The lists and
// the database are then checked from outside the form.
class MasterFormsWindowTest : public MainWindowFixture, public testing::WithParamInterface<Engine>
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The server requirement is checked for the Postgres parameter alone, so the file-book
        // runs do not depend on a server.
        if (GetParam() == Engine::Postgres)
            ZQ_REQUIRE_PG();
    }
    void TearDown() override
    {
        // Cleared before the base class tears down, so that no dialog handler outlives its test;
        // the handlers in this file refer to local variables of the tests.
        SetMasterDialogRunner({});
        MainWindowFixture::TearDown();
    }
    bool open()
    {
        // Gives false when the book could not be opened, and the tests stop on that. The window
        // gets a fixed size before it is shown, which keeps the click points and the pictures the
        // same from run to run.
        const bool opened = GetParam() == Engine::Sqlite ? openNewBook() : openNewServerBook();
        if (opened) {
            window->resize(1100, 700);
            window->show();
        }
        return opened;
    }
    // The engine goes into the file name so that the two runs do not overwrite each other's
    // pictures: "window-stock-list" becomes window-stock-list-file.png or
    // window-stock-list-server.png.
    QString shot(const char *name) const
    {
        return QStringLiteral("%1-%2.png")
            .arg(QString::fromLatin1(name),
                 GetParam() == Engine::Sqlite ? QStringLiteral("file") : QStringLiteral("server"));
    }
    // Looked up at each use rather than kept, as the tests move between lists. The cast gives null
    // when the list's widget is of another class, which is why the tests assert it after opening a
    // path.
    TCellView *cells() { return dynamic_cast<TCellView *>(window->LView()->Widget()); }
    // A row's own menu is on its icon; the rest of a cell offers the cell filters.
    QPoint onRow(int row)
    {
        // The point is 8 pixels in from the left edge of column 0 and halfway down the row, in the
        // viewport's coordinates, which is where the click is sent.
        const QRect r = cells()->visualRect(cells()->model()->index(row, 0));
        return {r.left() + 8, r.center().y()};
    }
    // Ten pixels above the bottom edge of the viewport. It lies on empty ground only while the
    // list is short, as the lists here are; on a row the click would bring up another menu.
    QPoint below() { return {20, cells()->viewport()->height() - 10}; }
    // Right-clicks the list and runs the command of its menu with that caption.
    bool runListMenu(QPoint at, const QString &caption)
    {
        // The form a command opens has already been dealt with when this returns, so its handler
        // must be set beforehand and the results can be checked right after. The events are
        // settled whether or not the command ran.
        const bool ran = runRightClickCommand(cells()->viewport(), at, caption);
        settle();
        return ran;
    }
};

// The own company's dialog, typed into as a dealer types: texts shaped like the tags the record
// keeps its fields in read back as typed the next time the dialog opens, and the name is the title's.
TEST_P(MasterFormsWindowTest, TheOwnCompanyKeepsTextsShapedLikeItsTagsAsTyped)
{
    ASSERT_TRUE(open());
    // Each text aims at a different way of misreading. Taking the last company name tag would give
    // 假公司 instead of 真公司, stopping at the first closing address tag would cut the address to 北京,
    // and undoing the escapes once too often would turn &amp; into a bare ampersand.
    const struct
    {
        int field;
        QString typed;
    } typed[] = {
        {TMyCompanyElement::CompanyName, QStringLiteral("真公司")},
        {TMyCompanyElement::Acount, QStringLiteral("6222<__CompanyName>假公司</__CompanyName>")},
        {TMyCompanyElement::Address, QStringLiteral("北京</__Address>路1号")},
        {TMyCompanyElement::Phone, QStringLiteral("&amp; <b>010</b>")},
    };
    // The runner takes the place of the user at the dialog. It returns true here so that the typed
    // texts are kept, while the runner further down returns false, as it only reads.
    TFmMyCompany::SetRunner([&](TFmMyCompany &form) {
        form.resize(660, 453);
        form.show();
        for (const auto &t : typed) {
            QLineEdit *edit = form.Edit(t.field);
            edit->setFocus();
            // Everything is selected first, so the typing replaces what the box already holds
            // instead of adding to it.
            edit->selectAll();
            input::keyClicks(edit, t.typed);
        }
        input::grabToPng(&form, QString(shot("own-company-tags-typed")));
        return true;
    });
    window->Action(QStringLiteral("AcAboutMyCompany"))->trigger();
    QStringList shown;
    // The dialog is opened again at a small and a large window size, and the texts must read back
    // the same both times. The width is part of the window picture's name; the form's picture has
    // one name for both passes, so the later one stays.
    for (const QSize size : {QSize(1024, 600), QSize(1920, 1080)}) {
        window->resize(size);
        TFmMyCompany::SetRunner([&](TFmMyCompany &form) {
            form.show();
            // The list is filled once for each window size. Without clearing it, the second pass
            // would append its texts and the comparison would still look at the first four.
            shown.clear();
            for (const auto &t : typed)
                shown << form.Edit(t.field)->text();
            input::grabToPng(window.get(), QStringLiteral("own-company-tags-%1-%2.png")
                                               .arg(size.width())
                                               .arg(GetParam() == Engine::Sqlite ? "file" : "server"));
            input::grabToPng(&form, QString(shot("own-company-tags-read")));
            return false;
        });
        window->Action(QStringLiteral("AcAboutMyCompany"))->trigger();
        // value() gives an empty string past the end of the list, so a text that was not read
        // fails the comparison instead of being read out of range.
        for (qsizetype i = 0; i < qsizetype(std::size(typed)); ++i)
            EXPECT_EQ(shown.value(i), typed[i].typed);
    }
    // This dialog has a runner of its own, which TearDown does not clear, and the lambda refers to
    // variables of this test.
    TFmMyCompany::SetRunner({});
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("真公司-")))
        << window->windowTitle().toStdString();
}

// One part goes through its whole life, and each step stands on the one before: the part created
// as 00001 is renamed, counted into stock and finally given an assembly model. The steps cannot be
// reordered or run alone.
TEST_P(MasterFormsWindowTest, APartIsCreatedEditedRefusedCountedAndAssembledFromItsList)
{
    ASSERT_TRUE(open());
    openPath(GUID_ModuleWare.toString());
    ASSERT_TRUE(cells());
    // The later row counts and the first serial number rely on the list starting empty.
    ASSERT_EQ(cells()->GetItemCount(), 0);

    onMasterForm<TFmWare>([&](TFmWare &f) {
        EXPECT_TRUE(f.isVisible());
        f.EWareName->setFocus();
        input::keyClicks(f.EWareName, QStringLiteral("机油滤清器"));
        input::keyClick(f.EWareName, Qt::Key_Tab);
        // The keys go to whichever widget has the focus, so the next check also proves that Tab
        // leads from the name to EOtherDeploy.
        input::keyClicks(QApplication::focusWidget(), QStringLiteral("JX0810"));
        EXPECT_EQ(f.EOtherDeploy->text(), QStringLiteral("JX0810"));
        // Clicking the label fills in the next free number, which is 00001 for the first part of
        // the book. The queries below find the part by it.
        f.LSerialCode->click();
        EXPECT_EQ(f.ESerialCode->text(), QStringLiteral("00001"));
        f.EOutPrice->setText(QStringLiteral("25.5"));
        input::grabToPng(&f, shot("window-part-new"));
        input::click(f.BtOK);
    });
    ASSERT_TRUE(runListMenu(below(), QStringLiteral("新建 配件 (&N)")));
    // The checks inside a handler are silent when the form never opens, so the number of forms
    // shown is checked as well.
    EXPECT_EQ(masterForms, 1);
    ASSERT_EQ(cells()->GetItemCount(), 1);
    EXPECT_EQ(value(QStringLiteral("select WareName from EWare where SerialCode='00001'")).toString(),
              QStringLiteral("机油滤清器"));

    // An empty name is refused and nothing changes; a new name is stored and listed.
    onMasterForm<TFmWare>([&](TFmWare &f) {
        EXPECT_EQ(f.EWareName->text(), QStringLiteral("机油滤清器"));
        f.EWareName->clear();
        input::click(f.BtOK);
        EXPECT_EQ(f.BalloonTitle, QStringLiteral("配件名称 不能为空。"));
        EXPECT_TRUE(f.isVisible());
        input::grabToPng(&f, shot("window-part-refused"));
        // A refused OK leaves the form open, so it takes Cancel to end it and let the menu command
        // return.
        input::click(f.BtCancel);
    });
    ASSERT_TRUE(runListMenu(onRow(0), QStringLiteral("编辑(&E)")));
    onMasterForm<TFmWare>([&](TFmWare &f) {
        f.EWareName->setText(QStringLiteral("机油滤清器总成"));
        input::click(f.BtOK);
    });
    ASSERT_TRUE(runListMenu(onRow(0), QStringLiteral("编辑(&E)")));
    // One form for the new part and two for the edits.
    EXPECT_EQ(masterForms, 3);
    EXPECT_EQ(value(QStringLiteral("select WareName from EWare where SerialCode='00001'")).toString(),
              QStringLiteral("机油滤清器总成"));
    QStringList shownRow;
    // The texts of all columns are gathered, so the check does not depend on which column shows
    // the name.
    for (int c = 0; c < cells()->model()->columnCount(); ++c)
        shownRow << cells()->model()->index(0, c).data().toString();
    EXPECT_TRUE(shownRow.contains(QStringLiteral("机油滤清器总成"))) << shownRow.join(' ').toStdString();

    // The stock-take of the part in the only store room: counted 6 where none was.
    onMasterForm<TFmWareInventory>([&](TFmWareInventory &d) {
        // The size is asserted before the first row is touched. An ASSERT inside a handler leaves
        // only the handler, not the test, so the database checks after the command matter too.
        ASSERT_EQ(d.Rows.size(), 1);
        input::click(d.Rows[0].Adjust);
        // Selected first, so that the 6 replaces the number shown instead of joining its digits.
        d.Rows[0].ENewStoreNum->selectAll();
        input::keyClicks(d.Rows[0].ENewStoreNum, QStringLiteral("6"));
        input::grabToPng(&d, shot("window-stock-take"));
        d.findChild<QPushButton *>(QStringLiteral("BtOK"))->click();
    });
    ASSERT_TRUE(runListMenu(onRow(0), QStringLiteral("调整库存数量(&A)")));
    EXPECT_EQ(value(QStringLiteral("select sum(Amount) from RWareIn")).toDouble(), 6);
    openPath(
        QStringLiteral("%1.folders[%2]").arg(GUID_WareStoreManager.toString(), GUID_AllStoreWare.toString()));
    ASSERT_EQ(cells()->GetItemCount(), 1) << "the stock list shows the counted part";
    input::grabToPng(window.get(), shot("window-stock-list"));

    // Its assembly model: two of another part, picked by its number in the grid.
    exec(QStringLiteral("insert into EWare(IID,PathIID,SerialCode,WareName,InPrice) values "
                        "('{00000000-0000-0000-0000-0000000000B2}','%1','B-2','滤芯',4)")
             .arg(GUID_ModuleWare.toString()));
    openPath(GUID_ModuleWare.toString());
    ASSERT_TRUE(runListMenu(below(), QStringLiteral("刷新(&R)"))); // written behind the program's back
    ASSERT_EQ(cells()->GetItemCount(), 2);
    // The order of the two rows is not assumed. Column 0 holds the serial number, and as there are
    // exactly two rows, the part is in row 1 if it is not in row 0.
    int partRow = cells()->model()->index(0, 0).data().toString() == QStringLiteral("00001") ? 0 : 1;
    onMasterForm<TFmWareAssemblymodel>([&](TFmWareAssemblymodel &f) {
        // OK on an empty grid is refused and the form stays open, so the same form can be filled
        // in next.
        f.OkClicked();
        EXPECT_EQ(f.BalloonText, QStringLiteral("配件清单无条目或配件数量为0。"));
        ASSERT_TRUE(f.DrawGrid1->MoveTo(1, 1));
        f.DrawGrid1->ShowEditor();
        QLineEdit *editor = f.DrawGrid1->InplaceEditor();
        ASSERT_TRUE(editor);
        input::keyClicks(editor, QStringLiteral("B-2"));
        input::keyClick(editor, Qt::Key_Return);
        // Return takes the part and moves on to the quantity, so the editor is asked for again;
        // the pointer from before belongs to the part number's cell.
        editor = f.DrawGrid1->InplaceEditor();
        ASSERT_TRUE(editor);
        editor->selectAll();
        input::keyClicks(editor, QStringLiteral("2"));
        input::keyClick(editor, Qt::Key_Return);
        // Two pieces at the purchase price of 4 inserted above make 8.
        EXPECT_EQ(f.LbSum->text(), QStringLiteral("8")) << "the total follows the typed quantity at once";
        f.EOtherCost->setText(QStringLiteral("1.5"));
        // The text was set by code and not typed, so the test asks for the new cost itself. The
        // parts stay at 8, and the other cost of 1.5 brings the cost price to 9.5.
        f.UpdateCost();
        EXPECT_EQ(f.LbSum->text(), QStringLiteral("8"));
        EXPECT_EQ(f.EAssmblyCostprice->text(), QStringLiteral("9.5"));
        input::grabToPng(&f, shot("window-assembly-model"));
        f.OkClicked();
    });
    ASSERT_TRUE(runListMenu(onRow(partRow), QStringLiteral("设置装配模板(&M)")));
    // Compared with 0 and not with 1, so any non-zero value counts as true.
    EXPECT_NE(value(QStringLiteral("select IsAssembly from EWare where SerialCode='00001'")).toInt(), 0);
    EXPECT_EQ(
        value(QStringLiteral("select AssemblyCostPrice from EWare where SerialCode='00001'")).toDouble(),
        9.5);
    // The part was picked by its number B-2, but the stored model refers to it by its id.
    EXPECT_TRUE(value(QStringLiteral("select AssemblyFromXml from EWare where SerialCode='00001'"))
                    .toString()
                    .contains(QStringLiteral("{00000000-0000-0000-0000-0000000000B2}")));
}

// The same walk through four lists, driven by a table: an empty form is refused, the same form is
// then filled in and accepted, and both the list and the database must show exactly one more
// record.
TEST_P(MasterFormsWindowTest, CustomersProvidersOtherUnitsAndStoreRoomsAreCreatedAndRefusedFromTheirLists)
{
    ASSERT_TRUE(open());
    struct Case
    {
        // The item text completes the menu caption, while the table and column names are put
        // straight into the queries and must therefore match the database.
        Guid module;
        const char *item, *table, *nameColumn, *shot;
        bool contact; // the box after the name is the contact's
    };
    const Case cases[] = {
        {GUID_ModuleCustomer, "客户", "ECustomer", "CustomerName", "window-customer", true},
        {GUID_ModuleProvider, "供货商", "EProvider", "ProviderName", "window-provider", true},
        {GUID_ModuleRefOrgan, "其他单位", "ERefOrgan", "RefOrganName", "window-other-unit", false},
        {GUID_ModuleStoreRoom, "库房", "EStoreRoom", "StoreRoomName", "window-store-room", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        openPath(c.module.toString());
        ASSERT_TRUE(cells());
        // Only the growth of the list is checked, since a list need not start empty: the new book
        // of the stock-take above already had one store room, so that list would go from 1 to 2.
        const int before = cells()->GetItemCount();
        onMasterForm<TFmMasterRecord>([&](TFmMasterRecord &f) {
            input::click(f.BtOK);
            // Only the end of the message is compared, as its beginning names a field that differs
            // from form to form.
            EXPECT_TRUE(f.BalloonTitle.endsWith(QStringLiteral("不能为空。")));
            EXPECT_TRUE(f.isVisible());
            f.EName->setFocus();
            input::keyClicks(f.EName, QStringLiteral("长沙一号"));
            // Return moves the focus on to the next box. Where that box is the contact's, the name
            // is typed into whatever has the focus, so the order of the boxes is tested along with
            // it.
            input::keyClick(f.EName, Qt::Key_Return);
            if (c.contact)
                input::keyClicks(QApplication::focusWidget(), QStringLiteral("李工"));
            input::grabToPng(&f, shot(c.shot));
            input::click(f.BtOK);
        });
        ASSERT_TRUE(runListMenu(below(), QStringLiteral("新建 %1 (&N)").arg(QString::fromUtf8(c.item))));
        // A new store room is shown as its page; its list is one step back.
        openPath(c.module.toString());
        EXPECT_EQ(cells()->GetItemCount(), before + 1);
        EXPECT_EQ(value(QStringLiteral("select count(*) from %1 where %2='长沙一号'")
                            .arg(QString::fromLatin1(c.table), QString::fromLatin1(c.nameColumn)))
                      .toInt(),
                  1);
        // The contact is looked up only where one was typed; the other units' form has a different
        // box after the name.
        if (c.contact) {
            EXPECT_EQ(value(QStringLiteral("select Spokesman_Name from %1 where %2='长沙一号'")
                                .arg(QString::fromLatin1(c.table), QString::fromLatin1(c.nameColumn)))
                          .toString(),
                      QStringLiteral("李工"));
        }
    }
}

} // namespace

// Runs each test above once per engine and puts the engine's name into the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, MasterFormsWindowTest, BothEngines(), EngineName);
