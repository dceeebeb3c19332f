// The list view off screen over a 10,000-row list held in memory: header sorting and totals,
// selection and status texts, filters, saved view states, the drawing of cells by their flags.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSemaphore>
#include <QThreadPool>
#include <QWidgetAction>
#include <gtest/gtest.h>

#include "framework/comm/CellText.h"
#include "framework/comm/DateTime.h"
#include "framework/comm/Format.h"
#include "widgets/cellview/CellTextFit.h"
#include "widgets/cellview/CellView.h"
#include "framework/opclass/ColumnsAble.h"
#include "framework/opclass/DesignAbleCellsetOP.h"
#include "framework/opclass/ListItemCollection.h"
#include "support/Fakes.h"

using namespace zq;
using zq::test::FastProgressClock;

namespace {

// Columns: name, code, amount (money), share (percentage bar), done (check box), secret.
class Row : public TInterfacedObject, public IListItemEx, public IElement
{
    ZQ_INTERFACES(TInterfacedObject, IListItemEx, IElement)
public:
    Guid GetID() override { return id; }
    int GetColCount() override { return 6; }
    QString GetColCaption(int c) override
    {
        return QStringList{"名称", "编号", "金额", "比例", "完成", "成本"}.value(c);
    }
    QVariant GetColValue(int c) override
    {
        switch (c) {
        case 0:
            return name;
        case 1:
            return code;
        case 2:
            return QVariant::fromValue(amount);
        case 3:
            return share;
        case 4:
            return done;
        case 5:
            return secret;
        }
        return QString();
    }
    int GetColumnHidden(int c) override { return hidden.contains(c) ? -1 : 0; }
    int GetColFlags(int c) override
    {
        switch (c) {
        case 2:
            return cfCurrency | cfSummable | extraFlags;
        case 3:
            return cfNumber | cfPercentBar;
        case 4:
            return cfCheckBox;
        case 5:
            return cfConcealed;
        }
        return cfText;
    }
    QString GetCaption() override { return name; }
    QString GetHint() override { return QStringLiteral("提示") + name; }
    QString GetTypeCaption() override { return {}; }

    Guid id = Guid::create();
    QString name;
    QString code;
    Currency amount;
    double share = 0;
    QVariant done = false;
    QVariant secret = QStringLiteral("12.5");
    int extraFlags = 0;
    QList<int> hidden;
};

Ref<Row> makeRow(int i)
{
    auto r = make<Row>();
    r->name = QString("配件%1").arg(i, 5, 10, QChar('0'));
    // Codes run backwards so that a sort by code reverses the names.
    r->code = QString::number(100000 - i);
    r->amount = Currency::fromUnits((i * 7919) % 1000 - 300);
    r->share = (i % 100) / 100.0;
    r->done = i % 2 == 0;
    return r;
}

Ref<TFilterCollection> listOf(const QList<Ref<Row>> &rows)
{
    Ref<IInterfaceList> l = newInterfaceList();
    for (const auto &r : rows)
        l->Add(identity(static_cast<IListItem *>(r.get())));
    return TFilterCollection::CreateFromList(l.get());
}

Ref<ICellSet> cellsOf(const Ref<TFilterCollection> &list)
{
    return query<ICellSet>(static_cast<ICollection *>(list.get()));
}

QString nameAt(ICellSet *cells, int row)
{
    return cells->GetValue(0, row).toString();
}

class Route : public TInterfacedObject, public IRoute
{
    ZQ_INTERFACES(TInterfacedObject, IRoute)
public:
    bool IsAtFirst() override { return true; }
    bool IsAtLast() override { return true; }
    HResult Remove(IInterface *) override { return S_OK; }
    HResult Clear() override { return S_OK; }
    HResult Back(int, bool, Ref<IInterface> &) override { return S_FALSE; }
    HResult Forward(int, bool, Ref<IInterface> &) override { return S_FALSE; }
    HResult GoLast(Ref<IInterface> &) override { return S_FALSE; }
    HResult GetCurrent(Ref<IInterface> &e) override
    {
        e = visited.isEmpty() ? nullptr : visited.last();
        return S_OK;
    }
    HResult Go(const Ref<IInterface> &e) override
    {
        visited << e;
        return S_OK;
    }
    HResult RefreshAll() override { return S_OK; }
    HResult RefreshByHref(const QString &) override { return S_OK; }
    void SetOnChange(TNotifyEvent) override {}
    void SetOnChanging(TNotifyEvent) override {}
    TMenuItemDynArray GetBackMenuItems() override { return {}; }
    TMenuItemDynArray GetForwardMenuItems() override { return {}; }
    QList<Ref<IInterface>> visited;
};

class Progress : public TInterfacedObject, public IProgressTaskCallback
{
    ZQ_INTERFACES(TInterfacedObject, IProgressTaskCallback)
public:
    HResult BeginTask(const QString &) override
    {
        ++begun;
        return S_OK;
    }
    HResult SetProgress(int64_t, int64_t, const QString &) override { return ++reports, S_OK; }
    HResult SetCount(int64_t, const QString &) override { return ++reports, S_OK; }
    HResult Step(const QString &) override { return ++reports, S_OK; }
    bool IsCancelled() override { return cancelAfter >= 0 && reports > cancelAfter; }
    bool IsAvailable() override { return true; }
    HResult EndTask() override { return ++ended, S_OK; }
    int begun = 0, ended = 0, reports = 0, cancelAfter = -1;
};

class Window : public TInterfacedObject, public IViewWindow
{
    ZQ_INTERFACES(TInterfacedObject, IViewWindow)
public:
    Ref<IRoute> GetRoute() override { return route; }
    Ref<IRoute> GetFocusRoute() override { return focus; }
    HResult RefreshView() override { return S_OK; }
    Ref<IProgram> GetProgram() override { return {}; }
    Ref<IProgressTaskCallback> GetProgressCallback() override { return progress; }
    void SetStatusText(const QString &t) override { status = t; }
    void SetSummaryText(const QString &t) override { summary = t; }
    Ref<Route> route = make<Route>();
    Ref<Route> focus = make<Route>();
    Ref<Progress> progress = make<Progress>();
    QString status, summary;
};

class CellViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetColumnLayoutStore(&store);
        for (int i = 0; i < 10000; ++i)
            rows << makeRow(i);
        list = listOf(rows);
        cells = cellsOf(list);
        view.resize(900, 400);
        view.SetViewWindow(window.get());
        view.show();
    }
    void TearDown() override { SetColumnLayoutStore(nullptr); }

    void select(const QList<int> &indexes)
    {
        view.selectionModel()->clearSelection();
        for (int r : indexes)
            view.selectionModel()->select(view.model()->index(r, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QList<int> selectedRows()
    {
        QList<int> out;
        for (const QModelIndex &i : view.selectionModel()->selectedRows())
            out << i.row();
        std::sort(out.begin(), out.end());
        return out;
    }
    QImage shot()
    {
        QApplication::processEvents();
        return view.viewport()->grab().toImage();
    }
    static int countPixels(const QImage &image, const QRect &r, const std::function<bool(QColor)> &test)
    {
        int n = 0;
        for (int y = qMax(0, r.top()); y <= qMin(image.height() - 1, r.bottom()); ++y)
            for (int x = qMax(0, r.left()); x <= qMin(image.width() - 1, r.right()); ++x)
                n += test(image.pixelColor(x, y)) ? 1 : 0;
        return n;
    }

    TColumnLayoutStore store;
    QList<Ref<Row>> rows;
    Ref<TFilterCollection> list;
    Ref<ICellSet> cells;
    Ref<Window> window = make<Window>();
    TCellView view;
};

TEST_F(CellViewTest, BindsTenThousandRowsWithMeasuredColumnsAndNoCopiedTexts)
{
    view.SetCellSet(cells);
    EXPECT_EQ(view.GetItemCount(), 10000);
    EXPECT_EQ(view.model()->columnCount(), 6);
    EXPECT_EQ(view.model()->headerData(2, Qt::Horizontal).toString(), "金额");
    for (int c = 0; c < 6; ++c) {
        EXPECT_GT(view.columnWidth(c), 20);
        EXPECT_LE(view.columnWidth(c), 260);
    }
    // Texts are formatted by the view's own rule when asked for.
    EXPECT_EQ(view.model()->index(0, 0).data().toString(), "配件00000");
    EXPECT_EQ(view.model()->index(1, 2).data().toString(), FormatCurr(",0.00", rows[1]->amount));
    EXPECT_EQ(view.model()->index(3, 3).data().toString(), "3.00%");
    EXPECT_EQ(view.model()->index(0, 5).data().toString(), "***");
    EXPECT_EQ(view.model()->index(7, 0).data(Qt::ToolTipRole).toString(), "提示配件00007");
    EXPECT_EQ(view.GetRow(10000).get(), nullptr);
    EXPECT_EQ(view.GetRow(-1).get(), nullptr);
}

TEST_F(CellViewTest, HeaderClickSortsTotalsAndTogglesWithTheMarker)
{
    view.SetCellSet(cells);
    // The amount column: ascending, total of all amounts.
    Currency total;
    for (const auto &r : rows)
        total = total + r->amount;
    view.ColumnClick(2);
    EXPECT_EQ(window->summary, Format("求和(金额)=%s|共%d条", {FormatCurr(",0.00", total), 10000}));
    EXPECT_TRUE(view.horizontalHeader()->isSortIndicatorShown());
    EXPECT_EQ(view.horizontalHeader()->sortIndicatorSection(), 2);
    // Qt's descending order is the header's up arrow, which marks an ascending sort.
    EXPECT_EQ(view.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(view.GetSortDisplayColumn(), 2);
    for (int r = 1; r < 10000; ++r)
        ASSERT_LE(cells->GetValue(2, r - 1).value<Currency>(), cells->GetValue(2, r).value<Currency>()) << r;
    // Again: descending.
    view.ColumnClick(2);
    EXPECT_EQ(view.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder); // the down arrow
    for (int r = 1; r < 10000; ++r)
        ASSERT_GE(cells->GetValue(2, r - 1).value<Currency>(), cells->GetValue(2, r).value<Currency>()) << r;
    // A column not marked summable has no total, only the count; codes compare as numbers.
    view.ColumnClick(1);
    EXPECT_EQ(window->summary, "共 10000 条");
    EXPECT_EQ(nameAt(cells.get(), 0), "配件09999");
    EXPECT_EQ(nameAt(cells.get(), 9999), "配件00000");
    // Every click ran inside a task of the host's progress, and every task ended.
    EXPECT_GE(window->progress->begun, 3);
    EXPECT_EQ(window->progress->ended, window->progress->begun);
}

// Only columns marked summable are totalled after a sort: a percentage, a check box or a cell the
// user may not see has no sum, and a summable column with one concealed cell totals to "***" (the
// others alone would pass for the total).
TEST_F(CellViewTest, HeaderClickTotalsOnlySummableColumnsAndNoConcealedCell)
{
    view.SetCellSet(cells);
    for (int column : {3, 4, 5}) {
        view.ColumnClick(column);
        EXPECT_EQ(window->summary, "共 10000 条") << column;
    }
    rows[4321]->extraFlags = cfConcealed;
    view.ColumnClick(2);
    EXPECT_EQ(window->summary, "求和(金额)=***|共10000条");
}

TEST_F(CellViewTest, CancelledTotalLeavesTheRowsUnsortedAndShowsOnlyTheCount)
{
    FastProgressClock clock;
    view.SetCellSet(cells);
    window->progress->cancelAfter = 0;
    view.ColumnClick(1);
    EXPECT_EQ(window->summary, "共 10000 条");
    EXPECT_EQ(nameAt(cells.get(), 0), "配件00000");
    EXPECT_EQ(window->progress->ended, window->progress->begun);
}

TEST_F(CellViewTest, SortKeepsTheSelectedRowsAndTheFocusedRow)
{
    view.SetCellSet(cells);
    select({0, 1, 5});
    view.selectionModel()->setCurrentIndex(view.model()->index(5, 0), QItemSelectionModel::NoUpdate);
    view.ColumnClick(1); // codes descend as the names ascend: reverses the rows
    EXPECT_EQ(selectedRows(), (QList<int>{9994, 9998, 9999}));
    EXPECT_EQ(view.currentIndex().row(), 9994);
    EXPECT_EQ(view.GetSelectedRows()->GetCount(), 3);
    EXPECT_EQ(view.GetUnselectedRows()->GetCount(), 9997);
    EXPECT_EQ(window->status, "3条纪录被选择/10000");
}

TEST_F(CellViewTest, SelectionStatusTextsAndFocusRoute)
{
    view.SetCellSet(cells);
    select({3});
    select({});
    EXPECT_EQ(window->status, "10000条纪录");
    view.setCurrentIndex(view.model()->index(41, 0));
    EXPECT_EQ(window->status, "第42条/共10000条");
    ASSERT_FALSE(window->focus->visited.isEmpty());
    EXPECT_TRUE(SameRow(window->focus->visited.last().get(), static_cast<IListItem *>(rows[41].get())));
    EXPECT_TRUE(SameRow(view.GetFocusedRow().get(), static_cast<IListItem *>(rows[41].get())));
    select({1, 2, 3, 4});
    EXPECT_EQ(window->status, "4条纪录被选择/10000");
    // Select-all with progress; a stop keeps what was selected so far.
    auto progress = make<Progress>();
    progress->cancelAfter = 99;
    view.selectionModel()->clearSelection();
    view.SelectAllRows(progress.get());
    EXPECT_EQ(view.GetSelectedRows()->GetCount(), 100);
    EXPECT_EQ(progress->ended, 1);
    view.SelectAllRows(nullptr);
    EXPECT_EQ(view.GetSelectedRows()->GetCount(), 10000);
}

// Home and End move by rows as in a list, not across the row's columns; Shift selects up to the
// row, Ctrl moves the cursor alone. The cursor keeps its column.
TEST_F(CellViewTest, HomeAndEndGoToTheFirstAndTheLastRow)
{
    view.SetCellSet(cells);
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int current;
        QList<int> selected; // first and last selected row
        QString status;
    };
    const Case cases[] = {
        {Qt::Key_End, Qt::NoModifier, 9999, {9999, 9999}, "第10000条/共10000条"},
        {Qt::Key_Home, Qt::NoModifier, 0, {0, 0}, "第1条/共10000条"},
        {Qt::Key_End, Qt::ShiftModifier, 9999, {41, 9999}, "9959条纪录被选择/10000"},
        {Qt::Key_Home, Qt::ShiftModifier, 0, {0, 41}, "42条纪录被选择/10000"},
        {Qt::Key_End, Qt::ControlModifier, 9999, {41, 41}, "第42条/共10000条"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        view.setFocus();
        view.setCurrentIndex(view.model()->index(41, 2));
        ASSERT_EQ(selectedRows(), QList<int>{41});
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        QApplication::sendEvent(&view, &press);
        QApplication::processEvents();
        EXPECT_EQ(view.currentIndex().row(), c.current);
        EXPECT_EQ(view.currentIndex().column(), 2);
        const QList<int> selected = selectedRows();
        ASSERT_FALSE(selected.isEmpty());
        EXPECT_EQ(QList<int>({selected.first(), selected.last()}), c.selected);
        EXPECT_EQ(window->status, c.status);
        EXPECT_TRUE(view.viewport()->rect().intersects(view.visualRect(view.currentIndex())));
    }
}

// Entered by the keyboard with nothing current, the first Down takes the first row.
TEST_F(CellViewTest, TheFirstDownAfterTabbingInTakesTheFirstRow)
{
    view.SetCellSet(cells);
    view.clearFocus();
    QApplication::setActiveWindow(&view);
    view.setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(view.hasFocus());
    EXPECT_FALSE(view.currentIndex().isValid());
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&view, &down);
    EXPECT_EQ(view.currentIndex().row(), 0);
    EXPECT_EQ(selectedRows(), QList<int>{0});
    EXPECT_EQ(window->status, "第1条/共10000条");
}

TEST_F(CellViewTest, EmptyListShowsColumnsAndTheEmptyText)
{
    // An empty list with the columns of the full one.
    auto empty = TFilterCollection::CreateWithColumns(newInterfaceList().get(), list->Layout()->GetColumns());
    view.SetCellSet(cellsOf(empty));
    EXPECT_EQ(view.GetItemCount(), 0);
    EXPECT_EQ(view.model()->columnCount(), 6);
    const QImage image = shot();
    image.save(QDir::temp().filePath("zq-cellview-empty.png"));
    const int h = view.fontMetrics().height();
    const QRect line(0, 20, image.width(), h);
    EXPECT_GT(countPixels(image, line, [](QColor c) { return c.lightness() < 100; }), 20);
    EXPECT_EQ(
        countPixels(image, QRect(0, 0, image.width(), 18), [](QColor c) { return c.lightness() < 100; }), 0);
    // Unbound: no columns, no menu, no rows.
    view.SetCellSet(nullptr);
    QList<QAction *> items;
    EXPECT_EQ(view.GetContextMenuItems(QPoint(10, 60), items), S_FALSE);
    EXPECT_EQ(view.GetFocusedRow().get(), nullptr);
}

TEST_F(CellViewTest, CellMenuFiltersAndTheResultOpensWithTheSourceWidths)
{
    view.SetCellSet(cells);
    view.setColumnWidth(0, 177);
    const QRect cell = view.visualRect(view.model()->index(3, 0));
    QList<QAction *> items;
    ASSERT_EQ(view.GetContextMenuItems(view.viewport()->mapTo(&view, cell.center()), items), S_OK);
    ASSERT_GE(items.size(), 4);
    EXPECT_EQ(items[0]->text(), "按选定内容筛选(&S)");
    EXPECT_EQ(items[1]->text(), "内容排除筛选(&X)");
    EXPECT_EQ(items[2]->text(), "名称");
    EXPECT_TRUE(items[3]->isSeparator());
    EXPECT_EQ(view.FilterCondition().Value.toString(), "配件00003");
    EXPECT_EQ(view.FilterCondition().Column, 0);

    items[0]->trigger();
    ASSERT_EQ(window->route->visited.size(), 1);
    Ref<ICellSet> result = query<ICellSet>(window->route->visited[0]);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->GetRows()->GetCount(), 1);
    EXPECT_EQ(nameAt(result.get(), 0), "配件00003");

    // The typed text in the edit item: a range of codes.
    auto *edit = qobject_cast<QWidgetAction *>(items[2]);
    ASSERT_TRUE(edit);
    auto *field = edit->defaultWidget()->findChild<QLineEdit *>();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), "配件00003");
    EXPECT_EQ(field->width(), 130);
    field->setText("like 配件0001");
    emit field->returnPressed();
    ASSERT_EQ(window->route->visited.size(), 2);
    result = query<ICellSet>(window->route->visited[1]);
    EXPECT_EQ(result->GetRows()->GetCount(), 10); // 配件00010 .. 配件00019

    // The filtered list opens with the widths the source had.
    TCellView other;
    other.resize(900, 400);
    for (const auto &w : view.WidthSets())
        other.StoreWidths(w.Key, w.Widths);
    other.SetCellSet(result);
    EXPECT_EQ(other.columnWidth(0), 177);
    qDeleteAll(items);
}

TEST_F(CellViewTest, SavedStateComesBackWhenTheListIsShownAgain)
{
    view.SetCellSet(cells);
    view.setColumnWidth(1, 99);
    QApplication::processEvents();
    view.verticalScrollBar()->setValue(500);
    ASSERT_EQ(view.verticalScrollBar()->value(), 500);
    select({510, 512});
    view.selectionModel()->setCurrentIndex(view.model()->index(512, 0), QItemSelectionModel::NoUpdate);

    auto other = listOf({makeRow(1), makeRow(2)});
    other->Title = "其它";
    view.SetCellSet(cellsOf(other));
    EXPECT_EQ(view.GetItemCount(), 2);
    EXPECT_TRUE(selectedRows().isEmpty());

    view.SetCellSet(cells);
    EXPECT_EQ(view.verticalScrollBar()->value(), 500);
    EXPECT_EQ(selectedRows(), (QList<int>{510, 512}));
    EXPECT_EQ(view.currentIndex().row(), 512);
    EXPECT_EQ(view.columnWidth(1), 99);

    // Saved widths that do not fit the visible columns are measured again.
    list->Layout()->SetColumnVisible(5, false);
    view.SetCellSet(cellsOf(other));
    view.SetCellSet(cells);
    EXPECT_EQ(view.model()->columnCount(), 5);
    EXPECT_NE(view.columnWidth(1), 99);

    view.ClearSavedState();
    EXPECT_TRUE(view.ViewStates().isEmpty());
    EXPECT_TRUE(view.WidthSets().isEmpty());
}

TEST_F(CellViewTest, FirstColumnOfATwoColumnListStaysWithinTheCap)
{
    for (int c = 2; c < 6; ++c)
        list->Layout()->SetColumnVisible(c, false);
    view.SetCellSet(cells);
    ASSERT_EQ(view.model()->columnCount(), 2);
    EXPECT_EQ(view.columnWidth(0), 260);
    EXPECT_LT(view.columnWidth(1), 260);
}

TEST_F(CellViewTest, SourceNotificationsReachTheViewAndOutliveIt)
{
    Ref<IUIConnectionPoint> point = list->GetConnectionPoint();
    {
        TCellView transient;
        transient.SetCellSet(cells);
        EXPECT_EQ(point->GetSinks()->GetCount(), 1);
        // Sorting the source tells every advised view.
        cells->GetCellsetFunc()->Sort({1}, false, nullptr);
        EXPECT_EQ(transient.model()->index(0, 0).data().toString(), "配件09999");
    }
    // The view withdrew when it was destroyed.
    EXPECT_EQ(point->GetSinks()->GetCount(), 0);
    // A sink that a source still holds does nothing once its view is gone.
    Ref<IInterface> sink;
    {
        TCellView transient;
        transient.SetCellSet(cells);
        sink = transient.Sink();
    }
    Ref<ICellView> asView = query<ICellView>(sink);
    ASSERT_TRUE(asView);
    asView->Resync();
    EXPECT_EQ(asView->GetItemCount(), 0);
    EXPECT_EQ(asView->GetCellSet().get(), nullptr);
}

TEST_F(CellViewTest, DragStartsOnlyOnMovesRightOrDown)
{
    view.SetCellSet(cells);
    int drags = 0;
    view.OnMouseDropDrag = [&](Qt::MouseButton b, Qt::KeyboardModifiers, int, int) {
        EXPECT_EQ(b, Qt::LeftButton);
        ++drags;
    };
    QWidget *vp = view.viewport();
    auto send = [&](QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, p, vp->mapToGlobal(p), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    };
    send(QEvent::MouseButtonPress, {100, 50}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, {90, 50}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(drags, 0);
    send(QEvent::MouseMove, {105, 50}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(drags, 1);
    send(QEvent::MouseMove, {120, 50}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(drags, 1); // disarmed until the next press
    send(QEvent::MouseButtonRelease, {120, 50}, Qt::LeftButton, Qt::NoButton);
}

TEST(CellViewText, FormatsByTheViewsOwnRule)
{
    struct Case
    {
        int flags;
        QVariant value;
        const char *text;
    } cases[] = {
        {cfNumber, 1234.5, "1,234.5"},
        {cfNumber, QStringLiteral("abc"), "abc"},
        {cfNumber | cfPercent, 0.12345, "12.35%"},
        {cfNumber | cfPercentBar, 0.125, "12.50%"},
        {cfCurrency, QVariant::fromValue(Currency::fromDouble(-1234.5)), "-1,234.50"},
        {cfCurrency, 3, "3.00"},
        {cfCurrency, QStringLiteral("x"), "x"},
        {cfText | cfConcealed, QStringLiteral("12"), "12"},
        {cfConcealed, QStringLiteral("12"), "***"},
        {cfConcealed | cfCurrency, 5, "5.00"},
        {0, QStringLiteral("plain"), "plain"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CellViewText(c.flags, c.value), QString::fromUtf8(c.text)) << c.text;
}

TEST(FilterText, ParsesKindsRangesAndWords)
{
    auto date = [](int y, int m, int d) { return QVariant::fromValue(*TDateTime::encode(y, m, d)); };
    struct Case
    {
        QString typed;
        int kind;
        QVariant value, low, high;
    } cases[] = {
        {"between 2024-01-05 and 2024-02-01", fkBetween, {}, date(2024, 1, 5), date(2024, 2, 1)},
        {"BETWEEN 2024-01-05 AND abc", fkBetween, {}, "2024-01-05", "abc"},
        {"10..20", fkBetween, {}, "10", "20"},
        {"LIKE 配件", fkContains, "配件", {}, {}},
        {"alpha  beta gamma", fkContains, QVariantList{"alpha", "beta", "gamma"}, {}, {}},
        {"zg", fkContainsOrInitials, "zg", {}, {}},
        {"Zg", fkContains, "Zg", {}, {}},
        {"5", fkContainsOrInitials, "5", {}, {}},
        {"件", fkContainsOrInitials, "件", {}, {}},
        {"not 5", fkNotEqual, "5", {}, {}},
        {"<>5", fkLess, ">5", {}, {}},
        {"> 2024-03-01", fkGreater, date(2024, 3, 1), {}, {}},
        {"=abc", fkEqual, "abc", {}, {}},
        {"unlike x", fkNotContains, "x", {}, {}},
    };
    for (const Case &c : cases) {
        TFilterListItem item;
        item.Column = 3;
        ParseFilterText(c.typed, item);
        EXPECT_EQ(item.Kind, c.kind) << c.typed.toStdString();
        EXPECT_EQ(item.Column, 3);
        if (c.kind == fkBetween) {
            EXPECT_EQ(item.Low, c.low) << c.typed.toStdString();
            EXPECT_EQ(item.High, c.high) << c.typed.toStdString();
        } else {
            EXPECT_EQ(item.Value, c.value) << c.typed.toStdString();
        }
    }
}

// ---- Drawing ----------------------------------------------------------------------------------------

class CellDrawingTest : public CellViewTest
{
protected:
    void SetUp() override
    {
        SetColumnLayoutStore(&store);
        auto a = makeRow(0);
        a->amount = Currency::fromUnits(-5);
        a->extraFlags = cfGrayText | cfConcealed; // a negative amount stays red all the same
        a->share = 0.125;
        a->done = QStringLiteral("gray");
        auto b = makeRow(1);
        b->done = QStringLiteral("maybe");
        rows = {a, b};
        list = listOf(rows);
        cells = cellsOf(list);
        view.resize(900, 200);
        view.SetViewWindow(window.get());
        view.show();
        view.SetCellSet(cells);
        view.setColumnWidth(3, 200);
    }
};

TEST_F(CellDrawingTest, CellsAreDrawnByTheirFlags)
{
    const QImage image = shot();
    image.save(QDir::temp().filePath("zq-cellview-cells.png"));
    auto red = [](QColor c) { return c.red() > 200 && c.green() < 90 && c.blue() < 90; };
    auto rect = [&](int row, int col) { return view.visualRect(view.model()->index(row, col)); };
    EXPECT_GT(countPixels(image, rect(0, 2), red), 5);
    EXPECT_EQ(countPixels(image, rect(1, 2), red), 0);

    // The bar fills 13% of the cell: blue on the left, the grey track on the right.
    const QRect bar = rect(0, 3);
    auto blue = [](QColor c) { return c.blue() > 200 && c.red() < 200; };
    const int filled = qRound(13 * (bar.width() - 2) / 100.0);
    EXPECT_TRUE(blue(image.pixelColor(bar.left() + filled / 2, bar.center().y())));
    EXPECT_FALSE(blue(image.pixelColor(bar.left() + filled + 20, bar.center().y())));
    EXPECT_EQ(view.model()->index(0, 3).data().toString(), "12.50%");

    // "gray" draws a greyed, checked box in the middle; other texts are right-aligned text.
    const QRect box = rect(0, 4);
    auto dark = [](QColor c) { return c.lightness() < 160; };
    EXPECT_GT(countPixels(image, QRect(box.center() - QPoint(7, 7), QSize(14, 14)), dark), 10);
    const QRect text = rect(1, 4);
    EXPECT_GT(countPixels(image, QRect(text.right() - 40, text.top(), 34, text.height()), dark), 5);
    EXPECT_EQ(countPixels(image, QRect(text.left() + 2, text.top(), 20, text.height()), dark), 0);
}

// Texts of every kind the lists show, and some that shaping joins, widens or draws right to left.
const QStringList kCellTexts = {
    QStringLiteral("配件00012"), QStringLiteral("上海汽配城 3 号门市部（批发）"),
    QStringLiteral("1,234,567.89"), QStringLiteral("-0.50"), QStringLiteral("2024-01-05 08:30"),
    QStringLiteral("WWWWWWWWMMMMMMMM"), QStringLiteral("iiiiiiiiiiiiiiiillll"),
    QStringLiteral("office fluff AVAVAV To Ty Wa"), QStringLiteral("  lead and trail  "),
    QStringLiteral("tab\there\r\nnew line"), QStringLiteral("e\u0301\u0301 combining"),
    QStringLiteral("\u0627\u0644\u0639\u0631\u0628\u064A\u0629 mixed"), QStringLiteral("\U0001F600 face"),
    QStringLiteral("\u200B zero\u200Dwidth"), QStringLiteral("制动片×2，机油滤清器×4；火花塞…"), QString(),
    QStringLiteral("x"), QStringLiteral("ＦＵＬＬ　ＷＩＤＴＨ１２３"),
    // Long line texts, and long ones that shaping joins or reorders past their first screenful.
    QStringLiteral("PJ000123 制动片×2，机油滤清器×4；").repeated(12),
    QStringLiteral("Brake pad AVAVA, To Ty Wa; ").repeated(12),
    QStringLiteral("液压泵总成 HP-20 ").repeated(6) + QStringLiteral("e\u0301 mark"),
    QStringLiteral("机油滤清器 ").repeated(8) + QStringLiteral("\u0627\u0644\u0639\u0631\u0628")};

// A text the check lets through without eliding is never wider than the room: its shaped width
// fits. And it does let short plain texts through, so the list view seldom shapes a text twice.
TEST(CellTextFit, ATextSaidToFitIsNoWiderThanTheRoom)
{
    TCellView view;
    const QFont font = view.font();
    const QFontMetrics metrics(font, view.viewport());
    int through = 0;
    for (const QString &text : kCellTexts)
        for (int width = 0; width <= 400; ++width)
            if (CellTextSurelyFits(font, view.viewport(), text, width)) {
                ++through;
                EXPECT_LE(metrics.horizontalAdvance(text), width) << qPrintable(text);
                EXPECT_EQ(metrics.elidedText(text, Qt::ElideRight, width), text) << qPrintable(text);
            }
    EXPECT_GT(through, 2000);
    EXPECT_TRUE(CellTextSurelyFits(font, view.viewport(), QStringLiteral("配件00012"), 200));
    EXPECT_FALSE(CellTextSurelyFits(font, view.viewport(), QStringLiteral("配件00012"),
                                    metrics.horizontalAdvance("配件00012")));
}

// A text the list view elides comes out as eliding the whole text gives it, though only the part
// that can show is shaped: at every width, for short texts and long ones.
TEST(CellTextFit, ATextIsElidedAsQtElidesIt)
{
    TCellView view;
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setFont(view.font());
    const QFontMetrics metrics = painter.fontMetrics();
    // The texts of a document list's parts column, which is mostly a little too narrow for them.
    QStringList texts = kCellTexts;
    texts << QStringLiteral("配件009873,配件006615,配件002049,配件007835...")
          << QStringLiteral("Filter AV-20, Wa To; 12.5 x 3...")
          << QStringLiteral("配件") + QString(QChar(0x2026));
    for (const QString &text : std::as_const(texts))
        for (int width = 0; width <= 400; ++width)
            ASSERT_EQ(CellTextElided(painter, text, width), metrics.elidedText(text, Qt::ElideRight, width))
                << qPrintable(text) << " at " << width;
    // The texts a list shows most are elided from their glyphs, not shaped.
    QString shown;
    for (const QString &text : {texts[texts.size() - 3], texts[texts.size() - 2],
                                QStringLiteral("液压泵 HP-20 总成 2024-01-05").repeated(8)})
        EXPECT_TRUE(ElideCellGlyphs(painter, text, 60, shown)) << qPrintable(text);
}

// The list view draws every text as it did when it measured each one before drawing: the same
// pixels with the check on and off, at column widths that elide some texts and fit others.
TEST_F(CellViewTest, TextsAreDrawnAsWhenEveryTextWasMeasured)
{
    QList<Ref<Row>> texts;
    for (int i = 0; i < kCellTexts.size(); ++i) {
        auto r = makeRow(i);
        r->name = kCellTexts[i];
        r->code = kCellTexts[kCellTexts.size() - 1 - i];
        texts << r;
    }
    view.resize(900, 500);
    view.SetCellSet(cellsOf(listOf(texts)));
    for (int width = 16; width <= 260; width += 16) {
        view.setColumnWidth(0, width);
        view.setColumnWidth(1, 276 - width);
        SetCellTextFitCheck(false);
        view.viewport()->update();
        const QImage measured = shot();
        SetCellTextFitCheck(true);
        view.viewport()->update();
        const QImage checked = shot();
        ASSERT_EQ(checked, measured) << "column width " << width;
    }
}

// Texts drawn from glyphs looked up per character have the pixels of Qt's drawText, aligned
// left, centred and right, in cells narrower and wider than the text, in black and in the
// selection's colours; and the texts a list shows most (Chinese, Latin, digits, money, dates)
// are drawn that way, not left to Qt.
TEST(CellGlyphs, TextsLookAsQtDrawsThem)
{
    TCellView view;
    QFont font = view.font();
    const QStringList common = {QStringLiteral("配件00012"),
                                QStringLiteral("液压泵 HP-20 总成"),
                                QStringLiteral("1,234,567.89"),
                                QStringLiteral("-0.50"),
                                QStringLiteral("2024-01-05 08:30"),
                                QStringLiteral("Brake pad, AVAVA Ty To."),
                                QStringLiteral("x")};
    QStringList texts = common + kCellTexts;
    texts << QStringLiteral("刹车片").repeated(30) << QStringLiteral("fi ffi fl");
    QImage glyphs(420, 24, QImage::Format_RGB32), qt(glyphs.size(), QImage::Format_RGB32);
    int drawn = 0;
    for (const int align : {int(Qt::AlignLeft), int(Qt::AlignHCenter), int(Qt::AlignRight)})
        for (const QRect rect : {QRect(6, 0, 400, 24), QRect(9, 3, 61, 18), QRect(6, 0, 150, 21)})
            for (const auto &[ink, back] : {std::pair{QColor(Qt::black), QColor(Qt::white)},
                                            std::pair{QColor(Qt::white), QColor(48, 140, 198)}})
                for (const QString &text : texts) {
                    glyphs.fill(back);
                    qt.fill(back);
                    QPainter p(&glyphs);
                    p.setFont(font);
                    p.setPen(ink);
                    const bool byGlyphs = DrawCellGlyphs(p, rect, align, text);
                    p.end();
                    if (!byGlyphs) {
                        EXPECT_FALSE(common.contains(text) && rect.width() == 400) << qPrintable(text);
                        continue;
                    }
                    ++drawn;
                    QPainter q(&qt);
                    q.setFont(font);
                    q.setPen(ink);
                    q.drawText(rect, align | Qt::AlignVCenter | Qt::TextSingleLine, text);
                    q.end();
                    if (glyphs != qt) {
                        glyphs.save(QDir::temp().filePath("zq-cellglyphs-differ.png"));
                        qt.save(QDir::temp().filePath("zq-cellglyphs-qt.png"));
                    }
                    ASSERT_EQ(glyphs, qt)
                        << qPrintable(text) << " align " << align << " width " << rect.width();
                }
    EXPECT_GT(drawn, 60);
}

// A list drawn with texts from glyphs looks as drawn by Qt alone, at a small and a large window,
// with selected rows, the focused row and columns narrow enough to elide.
TEST_F(CellViewTest, AListDrawnFromGlyphsLooksAsDrawnByQt)
{
    QList<Ref<Row>> texts;
    for (int i = 0; i < kCellTexts.size(); ++i) {
        auto r = makeRow(i);
        r->name = kCellTexts[i];
        r->code = i % 3 == 0   ? QStringLiteral("上海汽配城").repeated(9)
                  : i % 3 == 1 ? QStringLiteral("Brake pad, AVAVA Ty To. %1").arg(i)
                               : kCellTexts[kCellTexts.size() - 1 - i];
        texts << r;
    }
    view.SetCellSet(cellsOf(listOf(texts)));
    view.setFocus();
    select({1, 4, 5});
    view.selectionModel()->setCurrentIndex(view.model()->index(4, 0), QItemSelectionModel::NoUpdate);
    for (const QSize size : {QSize(640, 300), QSize(1400, 700)}) {
        view.resize(size);
        for (const int width : {40, 120, 260}) {
            view.setColumnWidth(0, width);
            view.setColumnWidth(1, 300 - width);
            SetCellGlyphRuns(false);
            view.viewport()->update();
            const QImage byQt = shot();
            SetCellGlyphRuns(true);
            view.viewport()->update();
            const QImage byGlyphs = shot();
            if (width == 120)
                byGlyphs.save(
                    QDir::temp().filePath(QStringLiteral("zq-cellglyphs-%1.png").arg(size.width())));
            ASSERT_EQ(byGlyphs, byQt) << size.width() << "x" << size.height() << " column width " << width;
        }
    }
}

// A list whose plain cells are left to the viewport's fill and whose grid is drawn as fills looks
// as drawn by Qt: at a small and a large window, at the top and scrolled down and right, with
// selected rows and a marked sort column, left to right and right to left.
TEST_F(CellViewTest, AListDrawnWithPlainFillsLooksAsDrawnByQt)
{
    SetCellPlainFills(false);
    TCellView byQt;
    SetCellPlainFills(true);
    for (TCellView *v : {&view, &byQt}) {
        v->SetCellSet(cells);
        v->show();
    }
    cells->GetColumnsAble()->SortByDisplayColumn(1);
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft})
        for (const QSize size : {QSize(500, 260), QSize(1500, 800)})
            for (const QPoint at : {QPoint(0, 0), QPoint(120, 4321)}) {
                for (TCellView *v : {&view, &byQt}) {
                    v->setLayoutDirection(direction);
                    v->resize(size);
                    v->Resync();
                    v->selectionModel()->clearSelection();
                    for (const int r : {at.y() + 1, at.y() + 4, at.y() + 5})
                        v->selectionModel()->select(v->model()->index(r, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
                    v->verticalScrollBar()->setValue(at.y());
                    v->horizontalScrollBar()->setValue(at.x());
                }
                QApplication::processEvents();
                const QImage plain = view.viewport()->grab().toImage();
                const QImage qt = byQt.viewport()->grab().toImage();
                if (at.y() == 0 && direction == Qt::LeftToRight)
                    plain.save(
                        QDir::temp().filePath(QStringLiteral("zq-plainfills-%1.png").arg(size.width())));
                ASSERT_EQ(plain, qt) << size.width() << "x" << size.height() << " at row " << at.y()
                                     << (direction == Qt::RightToLeft ? " right to left" : "");
            }
}

// The header sizes a caption once and answers as Qt measures it: with and without the sort
// marker and in another font.
TEST_F(CellViewTest, HeaderSizesCaptionsAsQtDoes)
{
    view.SetCellSet(cells);
    QHeaderView *header = view.horizontalHeader();
    QHeaderView plain(Qt::Horizontal);
    plain.setModel(view.model());
    auto same = [&](const char *when) {
        plain.setFont(header->font());
        plain.setSortIndicatorShown(header->isSortIndicatorShown());
        for (int c = 0; c < view.model()->columnCount(); ++c)
            EXPECT_EQ(header->sectionSizeHint(c), plain.sectionSizeHint(c)) << when << " column " << c;
        EXPECT_EQ(header->sizeHint(), plain.sizeHint()) << when;
    };
    same("as opened");
    header->setSortIndicatorShown(true);
    same("with the sort marker");
    QFont big = header->font();
    big.setPointSize(big.pointSize() + 6);
    header->setFont(big);
    same("in a larger font");
    header->setSortIndicatorShown(false);
    same("without the sort marker again");
}

// A screen of a long list is drawn on the GUI thread alone: with every thread of the pool busy,
// drawing the view (its tall scroll bar too) does not wait for one. And the scroll bar drawn in
// bands looks as drawn in one piece, at a small and a large window, at the top and further down.
TEST_F(CellViewTest, AScreenIsDrawnWithoutThePoolAndLooksTheSame)
{
    view.SetCellSet(cells);
    for (const QSize size : {QSize(1024, 600), QSize(1600, 900)}) {
        view.resize(size);
        for (const int at : {0, 4321}) {
            view.verticalScrollBar()->setValue(at);
            QApplication::processEvents();
            QThreadPool *pool = QThreadPool::globalInstance();
            const int threads = pool->maxThreadCount();
            QSemaphore started, gate;
            for (int i = 0; i < threads; ++i)
                pool->start([&] {
                    started.release();
                    gate.tryAcquire(1, 3000);
                });
            started.acquire(threads);
            QElapsedTimer clock;
            clock.start();
            const QImage banded = view.grab().toImage();
            const qint64 ms = clock.elapsed();
            gate.release(threads);
            pool->waitForDone();
            EXPECT_LT(ms, 1500) << "drawing waited for the thread pool at " << size.width() << "x"
                                << size.height();
            SetCellScrollBarBands(false);
            const QImage whole = view.grab().toImage();
            SetCellScrollBarBands(true);
            ASSERT_EQ(banded, whole) << size.width() << "x" << size.height() << " at row " << at;
        }
    }
}

TEST_F(CellDrawingTest, ListIsRenderedWithChineseGlyphs)
{
    ASSERT_FALSE(QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty())
        << "a CJK font (fonts-noto-cjk) is needed";
    view.resize(700, 160);
    QApplication::processEvents();
    const QImage image = view.grab().toImage();
    const QString file = QDir::temp().filePath("zq-cellview.png");
    image.save(file);
    // The header caption 名称 has ink in it: the glyphs are not empty boxes or blanks.
    const QRect header = view.horizontalHeader()->geometry();
    EXPECT_GT(countPixels(image, header, [](QColor c) { return c.lightness() < 100; }), 30);
}

} // namespace
