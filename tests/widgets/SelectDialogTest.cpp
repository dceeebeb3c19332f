// The element selection dialog over in-memory lists of parts: pinyin search, filter, history,
// single and multiple choice, progress display.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include "support/windows/InputHelpers.h"
#include "framework/comm/InterfaceList.h"
#include "widgets/FmSelect.h"
#include "widgets/ReBar.h"
#include "widgets/cellview/CellView.h"
#include "framework/opclass/BaseElement.h"
#include "framework/opclass/ListItemCollection.h"

using namespace zq;

namespace {

class TPart : public TBaseElement, public IListItem
{
    ZQ_INTERFACES(TBaseElement, IListItem)
public:
    TPart(QString code, QString name) : code_(std::move(code)), name_(std::move(name))
    {
        SetID(Guid::create());
    }
    Guid GetID() override { return TBaseElement::GetID(); }
    QString GetName() override { return name_; }
    QString GetSearchText() override { return code_ + u' ' + name_; }
    int GetColCount() override { return 2; }
    QString GetColCaption(int c) override { return c == 0 ? QStringLiteral("编号") : QStringLiteral("名称"); }
    QVariant GetColValue(int c) override { return c == 0 ? code_ : c == 1 ? name_ : QString(); }
    QString className() const override { return QStringLiteral("TTestPart"); }

private:
    QString code_, name_;
};

Ref<IInterfaceList> parts(const QStringList &names)
{
    Ref<IInterfaceList> list = newInterfaceList();
    int i = 0;
    for (const QString &n : names)
        list->Add(Ref<IInterface>(static_cast<IListItem *>(
            make<TPart>(QStringLiteral("P%1").arg(++i, 4, 10, QLatin1Char('0')), n).get())));
    return list;
}

QString nameOf(const Ref<IInterface> &e)
{
    Ref<IListItem> item = query<IListItem>(e);
    return item ? item->GetColValue(1).toString() : QString();
}

const QStringList kNames = {"齿轮泵", "液压油管", "滤芯",   "发动机皮带", "刹车片",
                            "油封",   "轴承",     "活塞环", "喷油嘴",     "齿轮"};

class SelectDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        list = TFilterCollection::CreateFromList(parts(kNames).get());
        list->Title = QStringLiteral("配件");
        dialog.show();
        QApplication::setActiveWindow(&dialog);
    }
    void open() { dialog.Open(identity(list.get())); }
    int rows() const { return dialog.LView->model()->rowCount(); }
    int selectedRow() const
    {
        const QModelIndexList rows = dialog.LView->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.first().row() : -1;
    }

    TFmSelect dialog;
    Ref<TFilterCollection> list;
};

} // namespace

TEST_F(SelectDialogTest, PinyinInitialsSelectTheFirstMatchingPart)
{
    open();
    ASSERT_EQ(rows(), kNames.size());
    EXPECT_EQ(dialog.LView->model()->headerData(1, Qt::Horizontal).toString(), "名称");
    struct Case
    {
        const char *typed;
        const char *part;
    } cases[] = {{"cl", "齿轮泵"},  {"yy", "液压油管"}, {"hs", "活塞环"},
                 {"P0007", "轴承"}, {"油封", "油封"},   {"CLB", "齿轮泵"}};
    for (const Case &c : cases) {
        dialog.ESearch->lineEdit()->clear();
        dialog.ESearch->lineEdit()->setFocus();
        input::keyClicks(dialog.ESearch->lineEdit(), QString::fromUtf8(c.typed));
        ASSERT_GE(selectedRow(), 0) << c.typed;
        EXPECT_EQ(nameOf(dialog.GetFocusedElement()), QString::fromUtf8(c.part)) << c.typed;
    }
    EXPECT_TRUE(dialog.ActSelect->isEnabled());
    EXPECT_EQ(dialog.SearchIncrementally("zzz"), -1);

    // A picture of the dialog for a person to look at.
    dialog.SetStatusText(QStringLiteral("共 10 项"));
    dialog.resize(640, 420);
    QApplication::processEvents();
    EXPECT_TRUE(dialog.grab().save(input::shotPath("selectdialog.png")));
}

TEST_F(SelectDialogTest, TheListIsTheProgramsListView)
{
    open();
    TCellView *view = dialog.LView;
    QHeaderView *header = view->horizontalHeader();
    ASSERT_EQ(view->model()->headerData(1, Qt::Horizontal).toString(), "名称");
    // Columns measured to their longest text.
    EXPECT_GE(view->columnWidth(1), view->fontMetrics().horizontalAdvance(QStringLiteral("发动机皮带")));

    // The record-count texts of the status bar.
    view->selectRow(2);
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("第3条/共10条"));

    // A header click sorts (pinyin order) and totals the column in the status bar.
    input::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    QApplication::processEvents();
    QStringList shown;
    for (int r = 0; r < rows(); ++r)
        shown << view->model()->index(r, 1).data().toString();
    EXPECT_EQ(shown, (QStringList{"齿轮", "齿轮泵", "发动机皮带", "活塞环", "滤芯", "喷油嘴", "刹车片",
                                  "液压油管", "油封", "轴承"}));
    EXPECT_TRUE(dialog.SummaryText().contains(QStringLiteral("10"))) << dialog.SummaryText().toStdString();

    // A right click on a row opens the list's menu.
    QStringList menu;
    QTimer::singleShot(0, [&] {
        if (auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *a : popup->actions())
                menu << a->text();
            popup->close();
        }
    });
    const QPoint at = view->visualRect(view->model()->index(0, 1)).center();
    QContextMenuEvent context(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &context);
    QApplication::processEvents();
    EXPECT_TRUE(menu.contains(QStringLiteral("按选定内容筛选(&S)"))) << menu.join(',').toStdString();
}

TEST_F(SelectDialogTest, TypingFindsTheLastRowHoweverLongTheSearchTakes)
{
    list = TFilterCollection::CreateFromList(
        parts(QStringList(500, QStringLiteral("螺栓")) << QStringLiteral("齿轮")).get());
    open();
    ASSERT_EQ(rows(), 501);
    // A clock on which every look at it costs a second: no budget may decide what is found.
    qint64 now = 0;
    dialog.Clock = [&] { return now += 1000; };
    dialog.ESearch->lineEdit()->setFocus();
    input::keyClicks(dialog.ESearch->lineEdit(), "cl");
    EXPECT_EQ(selectedRow(), 500);
    EXPECT_EQ(nameOf(dialog.GetFocusedElement()), QStringLiteral("齿轮"));
    EXPECT_EQ(TFmSelect::FindFirstMatch(list->GetRows().get(), "ls"), 0);
}

TEST_F(SelectDialogTest, FilterHistoryKeysAndChoosing)
{
    open();
    // Enter with the list's own caption does nothing: the filter is disabled.
    dialog.SetSearchText(QStringLiteral("配件"));
    EXPECT_FALSE(dialog.BtFilter->isEnabled());
    dialog.ESearch->lineEdit()->setFocus();
    input::keyClick(dialog.ESearch->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(rows(), kNames.size());

    // Keywords filter into a new list in the history.
    dialog.SetSearchText(QStringLiteral("cl"));
    EXPECT_TRUE(dialog.BtFilter->isEnabled());
    input::keyClick(dialog.ESearch->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(rows(), 2);
    EXPECT_TRUE(dialog.ActBack->isEnabled());

    // Backspace in the emptied box goes back one list; forward comes back.
    dialog.SetSearchText(QString());
    input::keyClick(dialog.ESearch->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(rows(), kNames.size());
    dialog.DoForward();
    EXPECT_EQ(rows(), 2);
    dialog.DoBack();

    // Single choice: nothing selected, nothing chosen.
    EXPECT_FALSE(dialog.GetFocusedElement());
    dialog.SearchIncrementally("lx");
    EXPECT_EQ(nameOf(dialog.GetFocusedElement()), "滤芯");

    // A list row that is itself a list opens instead of closing the dialog.
    Ref<TFilterCollection> sub = TFilterCollection::CreateFromList(parts({"甲", "乙"}).get());
    Ref<IInterfaceList> mixed = parts({"丙"});
    mixed->Insert(0, identity(sub.get()));
    dialog.ShowElementList(mixed.get());
    dialog.LView->selectRow(0);
    dialog.DoSelect();
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(rows(), 2);
}

// A filter that finds nothing says which text found nothing, and emptying the box brings back the
// whole list at once, however many filters were tried; the program's search that found nothing
// opens the dialog the same way.
TEST_F(SelectDialogTest, AFilterThatFoundNothingSaysSoAndAnEmptiedBoxShowsTheWholeList)
{
    open();
    dialog.ESearch->lineEdit()->setFocus();
    for (const char *typed : {"shdl", "zzz"}) {
        dialog.SetSearchText(QString::fromUtf8(typed));
        input::keyClick(dialog.ESearch->lineEdit(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(rows(), 0) << typed;
        EXPECT_TRUE(dialog.StatusText().contains(QStringLiteral("“%1”").arg(QString::fromUtf8(typed))))
            << dialog.StatusText().toStdString();
    }
    EXPECT_TRUE(dialog.grab().save(input::shotPath("selectdialog-nothing-found.png")));
    // The user empties the box as a keyboard does.
    dialog.ESearch->lineEdit()->selectAll();
    input::keyClick(dialog.ESearch->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(dialog.ESearch->currentText(), QString());
    EXPECT_EQ(rows(), kNames.size());
    EXPECT_EQ(dialog.CurrentElement().get(), identity(list.get()).get());
    EXPECT_FALSE(dialog.StatusText().contains(QStringLiteral("zzz")));

    // Opened on a search's empty result, over the list searched.
    TFmSelect searched;
    searched.show();
    searched.Open(identity(list.get()));
    searched.SetSearchText(QStringLiteral("shdl"));
    searched.ShowElementList(newInterfaceList().get());
    EXPECT_EQ(searched.LView->model()->rowCount(), 0);
    EXPECT_TRUE(searched.StatusText().contains(QStringLiteral("“shdl”")))
        << searched.StatusText().toStdString();
    searched.ESearch->lineEdit()->setFocus();
    searched.ESearch->lineEdit()->selectAll();
    input::keyClick(searched.ESearch->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(searched.LView->model()->rowCount(), kNames.size());
}

// The keys go where the keyboard sends them, to the widget with the focus, and the search box
// holds the folders a dealer may choose: Up and Down leave the folder and the typed text alone,
// Enter filters and Backspace in an empty box goes back.
TEST_F(SelectDialogTest, KeysOfTheFocusedSearchBox)
{
    open();
    dialog.ESearch->addItem(QStringLiteral("客户"));
    dialog.ESearch->addItem(QStringLiteral("供货商"));
    dialog.SetSearchText(QStringLiteral("cl"));
    dialog.ESearch->lineEdit()->setFocus();
    QApplication::processEvents();
    QWidget *focused = QApplication::focusWidget();
    ASSERT_TRUE(focused == dialog.ESearch || focused == dialog.ESearch->lineEdit());
    const int index = dialog.ESearch->currentIndex();
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Down}) {
        input::keyClick(QApplication::focusWidget(), key);
        EXPECT_EQ(dialog.ESearch->currentIndex(), index);
        EXPECT_EQ(dialog.ESearch->currentText(), "cl");
        EXPECT_EQ(rows(), kNames.size());
    }
    input::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(rows(), 2);
    dialog.SetSearchText(QString());
    input::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    EXPECT_EQ(rows(), kNames.size());
}

TEST_F(SelectDialogTest, ProgramSelectionCallGivesTheChosenParts)
{
    // Several at once.
    Ref<IInterfaceList> chosen =
        RunSelectDialog(nullptr, static_cast<ICollection *>(list.get()), QStringLiteral("油"), true, nullptr,
                        nullptr, nullptr, [](TFmSelect &d) {
                            EXPECT_TRUE(d.ActSelectAll->isVisible());
                            d.DoSelectAll();
                            return true;
                        });
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->GetCount(), kNames.size());
    // One, found by its initials as the user types.
    chosen = RunSelectDialog(nullptr, static_cast<ICollection *>(list.get()), QString(), false, nullptr,
                             nullptr, nullptr, [](TFmSelect &d) {
                                 EXPECT_FALSE(d.ActSelectAll->isEnabled());
                                 d.ESearch->lineEdit()->setFocus();
                                 input::keyClicks(d.ESearch->lineEdit(), "fdj");
                                 return true;
                             });
    ASSERT_TRUE(chosen);
    ASSERT_EQ(chosen->GetCount(), 1);
    EXPECT_EQ(nameOf(chosen->Get(0)), "发动机皮带");
    // Cancelled.
    EXPECT_FALSE(RunSelectDialog(nullptr, static_cast<ICollection *>(list.get()), QString(), false, nullptr,
                                 nullptr, nullptr, [](TFmSelect &) { return false; }));
}

TEST_F(SelectDialogTest, ProgressInTheStatusBar)
{
    dialog.BeginTask(QStringLiteral("读取"));
    EXPECT_TRUE(dialog.ActStop->isEnabled());
    dialog.SetProgress(200, 200, QStringLiteral("行"));
    EXPECT_EQ(dialog.ProgressCaption(), "读取\\ 行");
    dialog.SetProgress(50, 200, QStringLiteral("行"));
    dialog.DoStop();
    EXPECT_TRUE(dialog.IsCancelled());
    dialog.EndTask();
    EXPECT_FALSE(dialog.ActStop->isEnabled());
    dialog.BeginTask(QStringLiteral("再读"));
    EXPECT_FALSE(dialog.IsCancelled()); // a new first task clears the stop
    dialog.EndTask();
    EXPECT_EQ(dialog.TaskDepth(), 0);
}

TEST(ReBarTest, ChevronOffersTheButtonsThatDoNotFit)
{
    TReBar bar;
    auto *tools = new QToolBar;
    QStringList names = {"一", "二", "三", "四", "五"};
    for (const QString &n : names)
        tools->addAction(n);
    tools->addSeparator();
    auto *menu = new QMenu(tools);
    menu->addAction(QStringLiteral("子项"));
    tools->actions()[4]->setMenu(menu);
    TReBand &band = bar.AddBand(tools);
    bar.resize(1000, 40);
    bar.show();
    QApplication::processEvents();
    const int ideal = band.IdealWidth();
    QWidget *last = tools->widgetForAction(tools->actions()[4]);
    EXPECT_EQ(ideal, last->geometry().right() + 1); // the separator does not count
    EXPECT_FALSE(band.HasChevron());
    EXPECT_FALSE(bar.ChevronPushed(5));

    // Narrowed so that the last two buttons are cut.
    const int cut = tools->widgetForAction(tools->actions()[3])->geometry().left() + 2;
    bar.resize(cut + band.Control()->geometry().left() + 8, 40);
    QApplication::processEvents();
    EXPECT_TRUE(band.HasChevron());
    ASSERT_TRUE(bar.ChevronPushed(0, false));
    QStringList shown;
    for (QAction *a : bar.ChevronMenu()->actions())
        shown << a->text();
    EXPECT_EQ(shown.mid(0, 2), (QStringList{"四", "五"}));
    EXPECT_FALSE(shown.contains("自定义..."));
    ASSERT_TRUE(bar.ChevronMenu()->actions()[1]->menu());
    EXPECT_EQ(bar.ChevronMenu()->actions()[1]->menu()->actions()[0]->text(), "子项");

    band.Customizable = true;
    bool customized = false;
    band.OnCustomize = [&](TReBand &) { customized = true; };
    bar.ChevronPushed(0, false);
    QAction *custom = bar.ChevronMenu()->actions().last();
    EXPECT_EQ(custom->text(), "自定义...");
    custom->trigger();
    EXPECT_TRUE(customized);

    // A band without a tool bar has no chevron menu.
    bar.AddBand(new QLineEdit);
    EXPECT_FALSE(bar.ChevronPushed(1, false));
}
