// Income and expense headings as a dealer keeps them in the main window, on both engines:
// "资金科目" under 基本信息 with its two trees, a series of new headings through the form with
// its number button and its check, and a heading's page from its row.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTextBrowser>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "framework/comm/DocumentIntf.h"
#include "framework/comm/GlobalProgram.h"
#include "widgets/FmSelect.h"
#include "widgets/FolderView.h"
#include "widgets/cellview/CellView.h"
#include "forms/masterdata/FmAccountHeading.h"
#include "support/windows/InputHelpers.h"
#include "support/windows/MainWindowFixture.h"

using namespace zq;
using namespace zq::test;

namespace {

// Drives the main window's headings list and the heading picker with simulated input and checks
// what they show afterwards. A dialog runner set before an action stands in for the person at the
// form: the action opens the form, the runner fills it and presses its buttons, and control then
// comes back to the test. The helpers read the list that is on display at the moment of the call,
// so a test has to open the right tree node first. Counters captured by the runners show how many
// forms were opened.
class HeadingsWindowTest : public MainWindowEngineTest
{
protected:
    // The runners capture locals of the test body by reference, and those are gone by now. The
    // runner is therefore dropped before the base class takes the window down.
    void TearDown() override
    {
        SetMasterDialogRunner({});
        MainWindowEngineTest::TearDown();
    }
    // Finds the column by its display text, not by position, and returns its cells in row order.
    // The result is empty when there is no list, no such header or no row, so comparing it with a
    // non-empty list covers those cases too.
    QStringList column(const QString &header)
    {
        TCellView *cells = listView();
        QStringList out;
        for (int c = 0; cells && c < cells->model()->columnCount(); ++c)
            if (cells->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == header)
                for (int r = 0; r < cells->model()->rowCount(); ++r)
                    out << cells->model()->index(r, c).data(Qt::DisplayRole).toString();
        return out;
    }
    // Follows the model's column order and leaves hidden columns out, so a comparison with the
    // result checks visibility, captions and order together.
    QStringList shownHeaders()
    {
        TCellView *cells = listView();
        QStringList out;
        for (int c = 0; cells && c < cells->model()->columnCount(); ++c)
            if (!cells->isColumnHidden(c))
                out << cells->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        return out;
    }
    // "新建 <item> (&N)" from the context menu of the list's empty space.
    void newFromList(const QString &item)
    {
        TCellView *view = listView();
        ASSERT_TRUE(view);
        bool found = false;
        // Ten pixels above the bottom edge lies below the last row as long as the list is short. A
        // click that hit a row would ask for that row's menu instead.
        rightClick(view->viewport(), QPoint(20, view->viewport()->height() - 10), [&](QMenu *menu) {
            for (QAction *a : menu->actions())
                if (a->text() == QStringLiteral("新建 %1 (&N)").arg(item)) {
                    found = true;
                    EXPECT_TRUE(a->isEnabled());
                    // The menu goes away before the action runs, because triggering it opens the
                    // form and does not return until the runner has finished.
                    menu->close();
                    a->trigger();
                    return;
                }
        });
        // Without this check a menu that lacks the entry would pass unnoticed here, since the
        // callback just runs through its loop.
        EXPECT_TRUE(found) << item.toStdString();
        QApplication::processEvents();
    }
};

TEST_P(HeadingsWindowTest, HeadingsAreEnteredInTheirOwnTreeThroughTheForm)
{
    ASSERT_TRUE(openEngineBook());
    window->resize(1100, 700);
    window->show();
    QApplication::processEvents();

    QTreeWidgetItem *headings = node({QStringLiteral("基本信息"), QStringLiteral("资金科目")});
    ASSERT_TRUE(headings);
    click(headings);
    EXPECT_EQ(currentCaption(), QStringLiteral("资金科目"));
    ASSERT_TRUE(window->IsListPageShown());
    EXPECT_EQ(column(QStringLiteral("名称")), (QStringList{"收入科目", "支出科目"}));

    QTreeWidgetItem *income =
        node({QStringLiteral("基本信息"), QStringLiteral("资金科目"), QStringLiteral("收入科目")});
    ASSERT_TRUE(income);
    click(income);
    ASSERT_TRUE(window->IsListPageShown());

    // A series of two: the first is refused without a name, numbered by the button, and asks for
    // the next one; the second comes cleared.
    int shown = 0;
    // Runs once for each form of the series, with shown telling the rounds apart. The cast is to a
    // reference, so a dialog of another class throws instead of going on with a null pointer.
    SetMasterDialogRunner([&](QDialog &d) {
        auto &f = dynamic_cast<TFmAccountHeading &>(d);
        ++shown;
        EXPECT_EQ(f.windowTitle(), QStringLiteral("会计科目"));
        EXPECT_EQ(f.EAccountHeadType->text(), QStringLiteral("收入科目"));
        EXPECT_TRUE(f.CbContinue->isVisible());
        EXPECT_TRUE(f.EHeadingName->text().isEmpty());
        if (shown == 1) {
            f.BtOK->click();
            EXPECT_TRUE(f.isVisible()) << "a heading needs a name";
            EXPECT_EQ(f.BalloonTitle, QStringLiteral("费用类型不能为空。"));
            EXPECT_EQ(f.BalloonText, QStringLiteral("提示:在本系统中,该项为必填项"));
            f.LCustSN->click();
            EXPECT_EQ(f.ESerialCode->text(), QStringLiteral("00001"));
            f.EHeadingName->setFocus();
            input::keyClicks(f.EHeadingName, QStringLiteral("利息收入"));
            // Asks for another form after this one is stored. The second round unticks the box,
            // which ends the series at two.
            f.CbContinue->setChecked(true);
            EXPECT_TRUE(input::grabToPng(&f, QStringLiteral("heading-form.png")));
        } else {
            input::keyClicks(f.EHeadingName, QStringLiteral("租金收入"));
            f.LCustSN->click();
            EXPECT_EQ(f.ESerialCode->text(), QStringLiteral("00002"));
            f.CbContinue->setChecked(false);
        }
        // Shared by both rounds. In the first it is the second press of the button, now with a
        // name and a number filled in.
        f.BtOK->click();
    });
    newFromList(QStringLiteral("收入科目"));
    EXPECT_EQ(shown, 2);
    // The comparison is with the complete list, so an extra visible column fails it as well as a
    // missing one.
    EXPECT_EQ(shownHeaders(), (QStringList{"编号", "科目名称", "方向"}));
    EXPECT_EQ(column(QStringLiteral("科目名称")), (QStringList{"利息收入", "租金收入"}));
    EXPECT_EQ(column(QStringLiteral("方向")), (QStringList{"收入", "收入"}));
    EXPECT_TRUE(input::grabToPng(window.get(), QStringLiteral("heading-list.png")));

    // The expense tree numbers its own headings from 1 and its form says so.
    QTreeWidgetItem *expense =
        node({QStringLiteral("基本信息"), QStringLiteral("资金科目"), QStringLiteral("支出科目")});
    ASSERT_TRUE(expense);
    click(expense);
    // The next runner counts in the same variable, which still holds 2 from the income series.
    shown = 0;
    SetMasterDialogRunner([&](QDialog &d) {
        auto &f = dynamic_cast<TFmAccountHeading &>(d);
        ++shown;
        EXPECT_EQ(f.EAccountHeadType->text(), QStringLiteral("支出科目"));
        f.LCustSN->click();
        // The income tree already holds 00001 and 00002. One numbering shared by both trees would
        // give 00003 here.
        EXPECT_EQ(f.ESerialCode->text(), QStringLiteral("00001"));
        input::keyClicks(f.EHeadingName, QStringLiteral("办公费"));
        f.BtOK->click();
    });
    newFromList(QStringLiteral("支出科目"));
    // The runner leaves the continue box alone, so a count of 1 also shows that a new series does
    // not start with it ticked.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(column(QStringLiteral("科目名称")), (QStringList{"办公费"}));
    EXPECT_EQ(column(QStringLiteral("方向")), (QStringList{"支出"}));

    // A row opens the heading's page.
    TCellView *view = listView();
    // The rectangle is in viewport coordinates, which is why the clicks below go to the viewport
    // and not to the view itself.
    const QRect r = view->visualRect(view->model()->index(0, 0));
    input::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    input::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    QApplication::processEvents();
    EXPECT_EQ(currentCaption(), QStringLiteral("支出 - 办公费"));
    auto *page = window->findChild<QTextBrowser *>();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->toPlainText().contains(QStringLiteral("00001"))) << page->toPlainText().toStdString();
    EXPECT_TRUE(input::grabToPng(window.get(), QStringLiteral("heading-page.png")));
}

TEST_P(HeadingsWindowTest, AnEmptyHeadingPickerOffersToCreateOne)
{
    ASSERT_TRUE(openEngineBook());
    // The picker of the fund voucher's heading, on a fresh book without headings.
    Ref<IInterface> headings = window->GetAccountBook()->ResolvePath(GUID_AccountHeadingManager.toString());
    ASSERT_TRUE(headings);
    int forms = 0;
    // Has to be in place before the picker opens, because the form is started from inside the
    // picker's callback.
    SetMasterDialogRunner([&](QDialog &d) {
        auto &f = dynamic_cast<TFmAccountHeading &>(d);
        ++forms;
        EXPECT_EQ(f.EAccountHeadType->text(), QStringLiteral("收入科目"));
        input::keyClicks(f.EHeadingName, QStringLiteral("利息收入"));
        f.BtOK->click();
    });
    const Ref<IInterfaceList> chosen = RunSelectDialog(
        GlobalProgram.get(), headings.get(), QString(), false, nullptr, nullptr, nullptr, [&](TFmSelect &d) {
            // The two trees list no heading to make here; inside the income tree, "新建" makes one.
            EXPECT_FALSE(d.ActNew->isEnabled());
            // Stays null when no row carries the caption. The callback returns a bool, so the
            // ASSERT macros cannot be used in it, and the check below is an EXPECT followed by a
            // plain return.
            Ref<IInterface> income;
            for (int r = 0; r < d.LView->GetItemCount(); ++r)
                if (Ref<IElement> e = query<IElement>(d.LView->GetRow(r));
                    e && e->GetCaption() == QStringLiteral("收入科目"))
                    income = d.LView->GetRow(r);
            EXPECT_TRUE(income);
            if (!income)
                return false;
            d.Open(income);
            EXPECT_EQ(d.LView->GetItemCount(), 0);
            EXPECT_TRUE(d.ActNew->isEnabled());
            EXPECT_EQ(d.ActNew->text(), QStringLiteral("新建 收入科目"));
            // The form is filled and stored within this call, so the row count can be checked on
            // the next line without waiting.
            d.ActNew->trigger();
            // What was made is listed and chosen at once.
            EXPECT_EQ(d.LView->GetItemCount(), 1);
            EXPECT_TRUE(d.ActSelect->isEnabled());
            return true;
        });
    EXPECT_EQ(forms, 1);
    ASSERT_TRUE(chosen);
    // Nothing was picked by hand in the callback, so the single entry has to be the heading just
    // made.
    ASSERT_EQ(chosen->GetCount(), 1);
    Ref<IAccountHeadingElement> heading = query<IAccountHeadingElement>(chosen->Get(0));
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->GetHeadingName(), QStringLiteral("利息收入"));
}

// Runs both tests once for each engine that BothEngines() supplies.
INSTANTIATE_TEST_SUITE_P(Engines, HeadingsWindowTest, BothEngines(), BookKindName);

} // namespace
