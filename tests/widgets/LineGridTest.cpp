// The document line grid over a real row set, edited offscreen with keys, mouse and clipboard.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QMimeData>
#include <gtest/gtest.h>

#include "support/windows/InputHelpers.h"
#include "LineRows.h"
#include "framework/comm/CellText.h"
#include "framework/comm/Clipboard.h"
#include "widgets/AdvDrawGrid.h"

using namespace zq;
using namespace zq::testing;

namespace {

class LineGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(760, 420);
        grid = new TAdvDrawGrid(&window);
        grid->resize(760, 420);
        grid->OnCreateEditorEvent = [this](TAdvDrawGrid *g, QWidget *parent) {
            auto *e = new TAdvInplaceEdit(g, parent);
            e->OnEditButtonClick = [this](TAdvDrawGrid *) { ++selectClicks; };
            e->OnGetPickListItems = [](int col, int, QStringList &items) {
                if (col == 2)
                    items = {QStringLiteral("个"), QStringLiteral("件=PCS"), QStringLiteral("套")};
            };
            return e;
        };
        window.show();
        QApplication::setActiveWindow(&window);
    }
    void bind(int lines)
    {
        rows->Fill(lines);
        grid->SetRowSet(Ref<IRowSet>(static_cast<IRowSet *>(rows.get())));
        grid->setFocus();
        QApplication::processEvents();
    }
    TAdvInplaceEdit *editor() const { return dynamic_cast<TAdvInplaceEdit *>(grid->InplaceEditor()); }
    QWidget *focus() const { return QApplication::focusWidget(); }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { input::keyClick(focus(), k, m); }
    int lines() const { return rows->rows->GetCount(); }

    QWidget window;
    TAdvDrawGrid *grid = nullptr;
    Ref<TLineRowSet> rows = make<TLineRowSet>();
    int selectClicks = 0;
};

} // namespace

TEST_F(LineGridTest, EmptyGridFillsItsHeightWithRowsAndHasAFiveDigitNumberColumn)
{
    bind(0);
    EXPECT_EQ(grid->TopRow(), 1);
    EXPECT_GE(grid->RowCount(), grid->TopRow() + 9);
    EXPECT_GE(grid->RowCount() - 1,
              grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize());
    EXPECT_EQ(grid->ColCount(), TLineRow::Cols + 1);
    QFont f = grid->font();
    f.setPointSize(12);
    EXPECT_EQ(grid->verticalHeader()->width(), QFontMetrics(f).horizontalAdvance("10000") + 2);
    // No line yet: no cell can become current, and the first typed line needs its row first.
    EXPECT_FALSE(grid->SelectCell(1, 1));
    EXPECT_FALSE(grid->SelectCell(0, 1));
}

TEST_F(LineGridTest, KeyboardEditingOfAHundredLines)
{
    bind(100);
    EXPECT_EQ(grid->RowCount(), 101); // every line reachable, the last one included
    ASSERT_TRUE(grid->MoveTo(3, 1));
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->text(), "1");
    // Typing and Enter write the cell and move on like Tab.
    editor()->selectAll();
    input::keyClicks(focus(), "42");
    key(Qt::Key_Return);
    EXPECT_EQ(rows->row(0)->values[2].toDouble(), 42.0);
    EXPECT_EQ(grid->Col(), 4);
    EXPECT_EQ(grid->Row(), 1);
    // Down walks the lines and carries the editor with it.
    for (int i = 0; i < 5; ++i)
        key(Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 6);
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->text(), "6.5");
    editor()->selectAll();
    input::keyClicks(focus(), "9.25");
    key(Qt::Key_Down);
    EXPECT_EQ(rows->row(5)->values[3].value<Currency>(), *Currency::parse("9.25"));

    // The foot strip sums the summable columns.
    grid->SetShowFoot(true);
    QVariant sum;
    rows->GetColSum(2, sum);
    EXPECT_EQ(sum.toDouble(), 5050 - 1 + 42);
    EXPECT_FALSE(grid->FootRect().isEmpty());

    // Down on the last filled line makes one new line; Down on that empty line does not.
    ASSERT_TRUE(grid->MoveTo(1, 100));
    key(Qt::Key_Down);
    EXPECT_EQ(lines(), 101);
    EXPECT_EQ(grid->Row(), 101);
    key(Qt::Key_Down);
    EXPECT_EQ(lines(), 101);
    EXPECT_EQ(grid->Row(), 101);
    // A part typed into the new line fills it.
    input::keyClicks(focus(), "X");
    key(Qt::Key_Tab);
    EXPECT_EQ(rows->row(100)->values[0].toString(), "X");

    // A picture of the grid for a person to look at.
    ASSERT_TRUE(grid->MoveTo(2, 3));
    grid->scrollToTop();
    EXPECT_LE(grid->FootRect().bottom(), grid->viewport()->geometry().bottom());
    // Walking down keeps the current line above the strip.
    ASSERT_TRUE(grid->MoveTo(2, 3));
    for (int i = 0; i < 30; ++i)
        key(Qt::Key_Down);
    const QRect current = grid->visualRect(grid->currentIndex());
    EXPECT_LT(grid->viewport()->mapTo(grid, current.bottomLeft()).y(), grid->FootRect().top());
    ASSERT_TRUE(grid->MoveTo(2, 3));
    grid->scrollToTop();
    QApplication::processEvents();
    EXPECT_TRUE(grid->grab().save(input::shotPath("linegrid.png")));
}

TEST_F(LineGridTest, SelectedLinesAndTheirCommands)
{
    bind(10);
    grid->RowNumberPressed(3, Qt::LeftButton, Qt::NoModifier);
    grid->RowNumberPressed(6, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(grid->SelectedRows(), (std::vector<int>{3, 4, 5, 6}));
    EXPECT_FALSE(grid->IsEditorShown());
    grid->RowNumberPressed(5, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_FALSE(grid->IsRowSelected(5));

    // The menu belongs to selected lines only; the corner has the row set's (none here).
    TMenuItemDynArray items;
    const QPoint origin = grid->viewport()->geometry().topLeft();
    const int rowHeight = grid->verticalHeader()->defaultSectionSize();
    const QPoint onLine4 = origin + QPoint(20, rowHeight * 3 + 3);
    const QPoint onLine2 = origin + QPoint(20, rowHeight + 3);
    EXPECT_FALSE(grid->GetContextMenuItems(onLine4, items));
    QStringList captions;
    for (const TMenuItem &a : items)
        captions << (a.Separator ? QStringLiteral("-") : a.Caption);
    EXPECT_EQ(captions, (QStringList{"剪切(&T)", "复制(&C)", "粘贴(&V)", "-", "插入(&I)", "删除(&D)",
                                     "清除内容(&N) ", "-"}));
    items.clear();
    EXPECT_TRUE(grid->GetContextMenuItems(onLine2, items));
    EXPECT_TRUE(grid->GetContextMenuItems(QPoint(2, 2), items));

    // Clear, insert and delete act on the selected lines 3, 4 and 6.
    grid->ClearRows();
    EXPECT_FALSE(rows->row(2)->IsFilled());
    EXPECT_TRUE(rows->row(4)->IsFilled());
    grid->InsertRows();
    EXPECT_EQ(lines(), 13);
    EXPECT_EQ(rows->row(1)->values[0].toString(), "配件2");
    EXPECT_FALSE(rows->row(2)->IsFilled()); // three empty lines went in at line 3
    EXPECT_EQ(rows->row(9)->values[0].toString(), "配件7");
    grid->DeleteRows();
    EXPECT_EQ(lines(), 10);
    EXPECT_FALSE(grid->HasRowSelection());

    // Toggled-off lines leave no selection in force, however many there were.
    for (int r : {1, 2, 7, 8})
        grid->RowNumberPressed(r, Qt::LeftButton, Qt::ControlModifier);
    for (int r : {1, 2, 7, 8})
        grid->ToggleRowSelection(r);
    EXPECT_EQ(grid->SelectedRows().size(), 4u);
    EXPECT_FALSE(grid->HasRowSelection());
    ASSERT_TRUE(grid->MoveTo(1, 2));
    grid->DeleteRows(); // so the command takes the current line
    EXPECT_EQ(lines(), 9);

    // Deleting every line leaves one empty line.
    grid->SelectAllRows();
    grid->DeleteRows();
    EXPECT_EQ(lines(), 1);
    EXPECT_FALSE(rows->row(0)->IsFilled());
}

TEST_F(LineGridTest, PasteOfTextLinesAndOfRowObjects)
{
    bind(5);
    ASSERT_TRUE(grid->MoveTo(1, 5));
    QApplication::clipboard()->setText("甲\r\n乙\r\n丙\r\n");
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(rows->row(4)->values[0].toString(), "甲");
    EXPECT_EQ(rows->row(6)->values[0].toString(), "丙");
    EXPECT_EQ(lines(), 8); // one empty line follows the pasted block
    EXPECT_FALSE(rows->row(7)->IsFilled());
    EXPECT_TRUE(grid->CanEdit);
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->text(), "甲"); // the open editor shows the pasted text

    // Row objects go to the row set as they are, at the current line.
    Ref<IInterfaceList> list = newInterfaceList();
    QApplication::clipboard()->setMimeData(new TElementListMimeData(Ref<IInterface>(list.get())));
    grid->PasteFromClipboard();
    EXPECT_EQ(rows->pasted, QList<int>{4});
}

TEST_F(LineGridTest, PickListSelectButtonAndCheckCells)
{
    bind(3);
    // Pick list: name=value items write their value; the same value writes nothing.
    ASSERT_TRUE(grid->MoveTo(2, 1));
    TAdvInplaceEdit *e = editor();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->EditStyle(), 2);
    key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(e->ListVisible());
    EXPECT_EQ(e->PickList()->currentRow(), 0); // the item equal to the text "个"
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_FALSE(e->ListVisible());
    EXPECT_EQ(rows->row(0)->values[1].toString(), "PCS");
    rows->row(0)->values[1] = QStringLiteral("套");
    e->UpdateContents();
    e->DropDown();
    e->PickList()->setCurrentRow(2);
    rows->row(0)->values[1] = QStringLiteral("changed elsewhere");
    e->CloseUp(true);
    EXPECT_EQ(rows->row(0)->values[1].toString(), "changed elsewhere");

    // Type-ahead: a pause of more than 2 s starts a new search text.
    qint64 now = 10000;
    e->DropDown();
    e->PickList()->Clock = [&] { return now; };
    key(Qt::Key_unknown);
    input::keyClick(e->PickList(), 0, Qt::NoModifier, "件");
    EXPECT_EQ(e->PickList()->currentRow(), 1);
    now += 2500;
    input::keyClick(e->PickList(), 0, Qt::NoModifier, "套");
    EXPECT_EQ(e->PickList()->SearchText(), "套");
    EXPECT_EQ(e->PickList()->currentRow(), 2);
    key(Qt::Key_Escape);
    EXPECT_FALSE(e->ListVisible());

    // Select button: Enter and Ctrl+Enter raise the select action once each, typing nothing.
    ASSERT_TRUE(grid->MoveTo(1, 2));
    e = editor();
    ASSERT_TRUE(e);
    const QString before = e->text();
    key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(selectClicks, 1);
    EXPECT_EQ(e->text(), before);
    key(Qt::Key_Return);
    EXPECT_EQ(selectClicks, 2);

    // Check cell: a value that is no Boolean toggles to checked; Space toggles back.
    rows->row(1)->values[4] = QStringLiteral("abc");
    ASSERT_TRUE(grid->MoveTo(5, 2));
    e = editor();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->EditKind(), ekCheckBox);
    input::mouseClick(e, Qt::LeftButton, Qt::NoModifier, e->rect().center());
    EXPECT_EQ(rows->row(1)->values[4].toString(), "-1");
    key(Qt::Key_Space);
    EXPECT_EQ(e->text(), "0");
    key(Qt::Key_Tab);
    EXPECT_EQ(rows->row(1)->values[4].toString(), "0");

    // Date cells carry the year/month/day mask.
    EXPECT_EQ(grid->GetEditMask(6, 1), "9999/00/00;_");
    EXPECT_EQ(grid->CellHint(1, 1), "配件:配件1");
    EXPECT_EQ(grid->CellHint(0, 2), "第2行");
}

namespace {

// The width a cell needs to show text whole: its advance, the painter's insets and the grid line.
int lineGridTextNeed(const TAdvDrawGrid *grid, const QString &text)
{
    return QFontMetrics(grid->font()).horizontalAdvance(text) + 2 * kCellTextInset + 1;
}

// The columns' widths, and a failure for every number cell or sum whose text is wider than them.
QList<int> expectNumbersShownWhole(const TAdvDrawGrid *grid, const char *where)
{
    QList<int> widths;
    for (int c = 1; c < grid->ColCount(); ++c) {
        widths << grid->columnWidth(c - 1);
        const int flags = grid->RowSet()->GetColFlags(c - 1);
        if (!(flags & (cfNumber | cfCurrency)))
            continue;
        EXPECT_GE(widths.last(), lineGridTextNeed(grid, grid->FootText(c - 1)))
            << where << ": sum of column " << c;
        for (int r = 1; r <= grid->RowSet()->GetItems()->GetCount(); ++r) {
            const QString text = grid->CellText(c, r);
            EXPECT_GE(widths.last(), lineGridTextNeed(grid, text))
                << where << ": \"" << text.toStdString() << "\" in column " << c << " row " << r;
        }
    }
    EXPECT_TRUE(grid->CellsNotShownWhole().isEmpty()) << where;
    return widths;
}

} // namespace

TEST_F(LineGridTest, NumberColumnsShowTheirValuesWholeAndAnEnlargedGridFillsItsRoom)
{
    grid->SetShowFoot(true);
    bind(3);
    // Least widths far narrower than the figures: the number columns widen past them.
    grid->SetColumnWidths({60, 40, 30, 30, 30, 60});
    const struct
    {
        const char *price, *quantity, *shown;
    } cases[] = {
        {"16500", "3", "16,500.00"},
        {"1234567.89", "12345.25", "1,234,567.89"},
        {"-98765432.1", "1000000", "-98,765,432.10"},
    };
    for (const auto &c : cases) {
        grid->SetEditText(4, 2, QString::fromUtf8(c.price));
        grid->SetEditText(3, 2, QString::fromUtf8(c.quantity));
        EXPECT_EQ(grid->CellText(4, 2), QString::fromUtf8(c.shown));
        expectNumbersShownWhole(grid, c.price);
    }

    // A small grid and an enlarged one: rows down to the bottom, columns across the width.
    const int rowHeight = grid->verticalHeader()->defaultSectionSize();
    QList<int> before;
    for (const QSize size : {QSize(420, 200), QSize(1800, 900)}) {
        window.resize(size);
        grid->resize(size);
        QApplication::processEvents();
        const QString where = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        const QList<int> widths = expectNumbersShownWhole(grid, where.toUtf8().constData());
        const int rowsDrawn = grid->RowCount() - 1;
        EXPECT_GE(rowsDrawn, grid->viewport()->height() / rowHeight) << where.toStdString();
        const QRect last = grid->visualRect(grid->model()->index(rowsDrawn - 1, 0));
        EXPECT_GT(last.bottom() + rowHeight, grid->viewport()->height())
            << where.toStdString() << ": less than a row stays blank under the last row";
        int total = 0;
        for (int w : widths)
            total += w;
        EXPECT_GE(total, grid->viewport()->width()) << where.toStdString() << ": the columns use the width";
        for (int i = 0; i < before.size(); ++i)
            EXPECT_GT(widths[i], before[i]) << "column " << i + 1 << " widens with the grid";
        before = widths;
    }
    grid->scrollToTop();
    EXPECT_TRUE(grid->grab().save(input::shotPath("linegrid-enlarged.png")));

    // A column the user sized keeps its width when the grid changes size.
    grid->horizontalHeader()->resizeSection(1, 333);
    grid->resize(1200, 600);
    QApplication::processEvents();
    EXPECT_EQ(grid->columnWidth(1), 333);
}
