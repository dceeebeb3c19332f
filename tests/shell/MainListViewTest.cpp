// The main window shows a list element in the list view and the folder tree in its task panel,
// as installed at start-up, with a logged-in file book.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "accountbook/AccountBook.h"
#include "documents/Retail.h"
#include "framework/comm/DocumentIntf.h"
#include "framework/comm/CellText.h"
#include "framework/comm/DialogAnswerer.h"
#include "framework/comm/Format.h"
#include "framework/comm/LinkedRow.h"
#include "framework/comm/MasterDataIntf.h"
#include "framework/comm/TextUtils.h"
#include "framework/comm/ResourceLibrary.h"
#include "widgets/FolderView.h"
#include "widgets/cellview/CellView.h"
#include "framework/opclass/ListItemCollection.h"
#include "shell/FmLogin.h"
#include "shell/FmMain.h"
#include "shell/KestromaProgram.h"
#include "shell/Startup.h"
#include "shell/TaskPanel.h"
#include "support/Fakes.h"
#include "support/windows/InputHelpers.h"
#include "support/windows/MainWindowFixture.h"

using namespace zq;

namespace {

// A fake part row whose amount is also its sum, so the list has something to add up: the total in
// the status bar can come only from what GetSum returns for the rows.
class Part : public zq::test::FakePartRow, public ISumAble
{
    ZQ_INTERFACES(FakePartRow, ISumAble)
public:
    Currency GetSum() override { return amount; }
};

// A ledger-like row that stands for another element, named by its path.
class LinkedPart : public Part, public ILinkedRow
{
    ZQ_INTERFACES(Part, ILinkedRow)
public:
    // The path is plain text set by the test, so a row can point at an element it has no other tie
    // to.
    QString GetTargetPath() override { return target; }
    QString target;
};

class MainListViewTest : public zq::test::MainWindowFixture
{
};

// Walks one big list from the route to the screen: the rows go into a filter collection, the route
// shows it, and the status bar is read before and after a column click. The expected total is
// summed in the test itself, not asked of the list.
TEST_F(MainListViewTest, ListElementShowsInTheListViewWithItsTotals)
{
    ASSERT_TRUE(openNewBook());
    window->show();

    Ref<IInterfaceList> rows = newInterfaceList();
    Currency total;
    for (int i = 0; i < 10000; ++i) {
        // Codes run from 50000 to 59999, so they all have five digits. Amounts repeat 0 to 99 a
        // hundred times, which makes the total 100 x 4950 = 495000.
        auto p = make<Part>();
        p->code = QString::number(50000 + i);
        p->name = QString("液压泵配件%1").arg(i);
        p->amount = Currency::fromUnits(i % 100);
        total = total + p->amount;
        rows->Add(identity(static_cast<IListItem *>(p.get())));
    }
    auto list = TFilterCollection::CreateFromList(rows.get());
    window->GetRoute()->Go(identity(static_cast<IViewElement *>(list.get())));
    // The view and the status bar are read only after the event loop has turned, so that work
    // queued by the navigation is done by then.
    QApplication::processEvents();

    auto *view = dynamic_cast<TCellView *>(window->LView()->Widget());
    ASSERT_TRUE(view) << "the list view is installed at start-up";
    EXPECT_TRUE(window->IsListPageShown());
    EXPECT_EQ(view->GetItemCount(), 10000);
    // On arrival the third panel shows the overall total in its short form with the row count; the
    // column click below replaces it with the full figure under the column's caption.
    EXPECT_EQ(window->StatusPanelText(2), Format("合计=%s|共%d条", {FormatAmountInWan(total), 10000}));

    // A header click totals the column into the status bar.
    view->ColumnClick(2);
    EXPECT_EQ(window->StatusPanelText(2),
              Format("求和(金额)=%s|共%d条", {FormatCurr(",0.00", total), 10000}));
    // Model rows count from 0 and the status bar from 1, so index 2 reads as the third row of
    // 10000.
    view->setCurrentIndex(view->model()->index(2, 0));
    EXPECT_EQ(window->StatusPanelText(0), "第3条/共10000条");
    EXPECT_TRUE(window->GetSelectedElement());

    QApplication::processEvents();
    input::grabToPng(window.get(), "main-list.png");

    // The task panel's tree is the folder tree.
    EXPECT_TRUE(window->findChild<TFolderView *>());
}

// The row is shown in a list made by the test, but opening it must lead to the element its target
// path names. The check is therefore on the ID of the route's current element, not on the row.
TEST_F(MainListViewTest, DoubleClickOnALinkedRowOpensWhatItStandsFor)
{
    ASSERT_TRUE(openNewBook());
    window->show();

    Ref<IInterfaceList> rows = newInterfaceList();
    auto linked = make<LinkedPart>();
    linked->code = QStringLiteral("1");
    linked->name = QStringLiteral("配件目录");
    // The catalogue's own ID serves as the path, so the same constant can be compared with the
    // opened element at the end.
    linked->target = GUID_ModuleWare.toString();
    rows->Add(identity(static_cast<IListItem *>(static_cast<Part *>(linked.get()))));
    auto list = TFilterCollection::CreateFromList(rows.get());
    window->GetRoute()->Go(identity(static_cast<IViewElement *>(list.get())));
    QApplication::processEvents();

    auto *view = dynamic_cast<TCellView *>(window->LView()->Widget());
    ASSERT_TRUE(view);
    // OpenListRow takes no row argument, so the current index has to be set before it is called.
    view->setCurrentIndex(view->model()->index(0, 0));
    window->OpenListRow();
    Ref<IInterface> current;
    window->GetRoute()->GetCurrent(current);
    Ref<IUniqueObject> shown = query<IUniqueObject>(current);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->GetID(), GUID_ModuleWare);
}

// Follows one retail list through its life: started empty, given two parts, given one of them
// again, closed, and then succeeded by a new list. The steps build on each other, so the totals
// and counts further down depend on the earlier ones.
TEST_F(MainListViewTest, RetailListCountsItsLinesAsTheyAreAdded)
{
    ASSERT_TRUE(openNewBook());
    window->show();
    Ref<ISqlAccountBookElement> book = window->GetAccountBook();
    // Both parts cost 8 and sell at 15. The prices differ so that the totals below show which one
    // was used: two parts give 30 at the sale price but would give 16 at the purchase price.
    for (const char *code : {"A-1", "B-2"}) {
        int rows = 0;
        ASSERT_EQ(
            book->GetSqlDataConn()->ExecuteSQL(
                QStringLiteral(
                    "insert into EWare (IID,PathIID,SerialCode,WareName,UnitName,InPrice,OutPrice) "
                    "values ('%1','%2','%3','机油滤清器%3','个',8,15)")
                    .arg(Guid::create().toString(), GUID_ModuleWare.toString(), QString::fromLatin1(code)),
                rows),
            S_OK);
    }
    auto zq = query<IZqAccountBookElement>(book);
    Ref<IInterfaceList> parts = newInterfaceList();
    parts->Add(identity(zq->GetWareBySerialCode(QStringLiteral("A-1")).get()));
    parts->Add(identity(zq->GetWareBySerialCode(QStringLiteral("B-2")).get()));

    // "零售单" of the task panel starts a list in the book's retail record, shown at once, empty.
    QPushButton *start = newButton("acRetail");
    ASSERT_TRUE(start);
    ASSERT_TRUE(start->isEnabled());
    input::click(start);
    QApplication::processEvents();
    EXPECT_EQ(currentCaption(), QStringLiteral("零售记录"));
    auto record = query<IRetailRecord>(current());
    ASSERT_TRUE(record);
    // The element on the route is the record, and the list being filled is its current bill. The
    // bill is held here as a ware set, and this reference is compared with the history at the end,
    // after the record has moved on to another bill.
    ASSERT_TRUE(record->GetCurrentBill());
    auto list = query<IWareSet>(record->GetCurrentBill());
    ASSERT_TRUE(list);
    ASSERT_TRUE(window->IsListPageShown());
    EXPECT_EQ(listView()->GetItemCount(), 0);
    EXPECT_EQ(listView()->model()->columnCount(), 6) << "an empty list shows its columns";
    EXPECT_EQ(window->StatusPanelText(2), QStringLiteral("共 0 条"));
    // Taken while the list has no lines, as the base for the width comparison once the parts are
    // in.
    const int emptyNameWidth = listView()->horizontalHeader()->sectionSize(1);

    // "添加配件(&A)..." from the list view's menu: the chosen parts become lines and are counted.
    answerer->QueueSelection(parts);
    // A point 5 pixels above the bottom edge lies under the lines, as there are never more than
    // two, so the same spot serves for each right click in this test.
    QWidget *area = listView()->viewport();
    const QPoint below(area->width() / 2, area->height() - 5);
    QStringList menu = rightClick(area, below, [](QMenu *m) {
        for (QAction *a : m->actions())
            if (a->text() == QStringLiteral("添加配件(&A)..."))
                a->trigger();
    });
    // The callback does nothing when no entry has this text, so the returned entries are checked
    // to tell a missing entry from one that added nothing.
    ASSERT_TRUE(menu.contains(QStringLiteral("添加配件(&A)..."))) << menu.join(' ').toStdString();
    QApplication::processEvents();
    // The bill and the view are counted separately: the first shows that the parts were stored,
    // the second that the open view followed without a new navigation.
    EXPECT_EQ(list->GetItems()->GetCount(), 2);
    EXPECT_EQ(listView()->GetItemCount(), 2);
    EXPECT_EQ(window->StatusPanelText(2), QStringLiteral("共 2 条"));
    EXPECT_EQ(list->GetTotalAmount(), Currency(30)) << "one of each at its sale price";
    EXPECT_GT(listView()->horizontalHeader()->sectionSize(1), emptyNameWidth)
        << "the widths measured on the empty list are measured again on its first lines";

    // A part taken again is one more on its line.
    Ref<IInterfaceList> again = newInterfaceList();
    // The same part as the first line. It must raise that line's number to 2 and add no third
    // line, so the total becomes 3 x 15 = 45 while the view still counts 2.
    again->Add(parts->Get(0));
    answerer->QueueSelection(again);
    rightClick(area, below, [](QMenu *m) {
        for (QAction *a : m->actions())
            if (a->text() == QStringLiteral("添加配件(&A)..."))
                a->trigger();
    });
    QApplication::processEvents();
    EXPECT_EQ(listView()->GetItemCount(), 2);
    EXPECT_EQ(list->GetTotalAmount(), Currency(45));
    EXPECT_EQ(query<IWareRow>(list->GetItems()->Get(0))->GetNumber(), Currency(2));
    input::grabToPng(window.get(), QStringLiteral("retail-list.png"));

    // A closed list takes no more.
    rightClick(area, below, [](QMenu *m) {
        for (QAction *a : m->actions())
            if (a->text() == QStringLiteral("结束零售单(&C)"))
                a->trigger();
    });
    // Read from the record's current bill: closing leaves the bill in place as the current one,
    // and only the next press of the button puts a new one there.
    EXPECT_TRUE(record->GetCurrentBill()->IsClosed());
    rightClick(area, below, [](QMenu *m) {
        for (QAction *a : m->actions()) {
            if (a->text() == QStringLiteral("添加配件(&A)...")) {
                EXPECT_FALSE(a->isEnabled());
            }
        }
    });

    // The button again: the next customer's list, empty, while the closed one stays in the history.
    input::click(start);
    QApplication::processEvents();
    ASSERT_TRUE(record->GetCurrentBill());
    EXPECT_FALSE(record->GetCurrentBill()->IsClosed());
    EXPECT_EQ(listView()->GetItemCount(), 0);
    auto *retail = dynamic_cast<TRetailElement *>(record.get());
    ASSERT_TRUE(retail);
    Ref<IInterface> before;
    // One step back from the new empty list must give the closed one.
    ASSERT_EQ(retail->History()->Back(1, false, before), S_OK);
    // The two references were obtained through different interfaces, so both are reduced to their
    // identity before they are compared.
    EXPECT_EQ(identity(before.get()), identity(list.get()));
    EXPECT_TRUE(query<IRetailBill>(before)->IsClosed());
}

} // namespace
