// Column layouts, designable cell sets, list operations and in-memory lists, on rows held in
// memory; the SQL list reads from a real book on both engines.
#include <QAction>
#include <QFontMetrics>
#include <QMimeData>
#include <QPoint>
#include <QRect>

#include "support/Fakes.h"
#include "support/OpFixture.h"
#include "framework/comm/CellText.h"
#include "framework/comm/Format.h"
#include "framework/comm/TextUtils.h"
#include "framework/opclass/CollectionOP.h"
#include "framework/opclass/ColumnsAble.h"
#include "framework/opclass/SelectedRange.h"
#include "support/PgTest.h"

namespace zq::test {
namespace {

// A list row: name, code (text that may hold numbers), amount (money, summable).
class TRow : public TInterfacedObject,
             public IListItemEx,
             public ISumAble,
             public ISearchMatchAble,
             public IDelAble,
             public IEditable
{
    // A list of these rows answers ISumAble while an empty list does not, and a one-row selection
    // hands out the row's own IDelAble and IEditable. The list tests and the selected-range tests
    // depend on this set.
    ZQ_INTERFACES(TInterfacedObject, IListItemEx, ISumAble, ISearchMatchAble, IDelAble, IEditable)
public:
    TRow(QString name, QVariant code, Currency amount = {})
        : name(std::move(name)), code(std::move(code)), amount(amount)
    {}
    Guid GetID() override { return id; }
    int GetColCount() override { return columns; }
    QString GetColCaption(int c) override
    {
        return c == 0 ? "名称" : c == 1 ? "编号" : c == 2 ? "金额" : QString("列%1").arg(c);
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
        }
        return QString();
    }
    // Columns from index 3 on answer -1 and the first three 0. The branch matters once a test
    // raises columns above 3, and such a test has to call ShowAllColumns to see the extra ones.
    int GetColumnHidden(int c) override { return c >= 3 ? -1 : 0; }
    // Column 1 stays plain text even when its values are numbers, so SumColumn gives it no total
    // while column 2 gets one.
    int GetColFlags(int c) override { return c == 2 ? (cfCurrency | cfSummable) : cfText; }
    Currency GetSum() override { return amount; }
    bool MatchesSearch(const QString &k) override { return name.contains(k); }
    // An empty refuse means the row may go. The reason is written in both cases, so a caller has
    // to look at the result and not at the text.
    bool CanDelete(QString &reason) override
    {
        reason = refuse;
        return refuse.isEmpty();
    }
    // Just sets a flag and leaves the row in its list, so a test can tell afterwards which rows a
    // bulk delete reached.
    HResult Delete(bool) override
    {
        deleted = true;
        return S_OK;
    }
    HResult Edit() override { return S_OK; }

    Guid id = Guid::create();
    QString name;
    QVariant code;
    Currency amount;
    // Raised to 40 by the test on wide layouts. Columns past the third have generated captions and
    // empty values.
    int columns = 3;
    QString refuse;
    bool deleted = false;
};

Ref<TRow> row(const QString &name, const QVariant &code, double amount = 0)
{
    return make<TRow>(name, code, Currency::fromDouble(amount));
}

// The list refers to the caller's row objects and does not copy them, so a test can change a row
// before the call, or look at its flags afterwards, through its own Ref. With no rows the result
// is a list without columns.
Ref<TFilterCollection> listOf(const QList<Ref<TRow>> &rows)
{
    Ref<IInterfaceList> l = newInterfaceList();
    for (const auto &r : rows)
        l->Add(identity(static_cast<IListItem *>(r.get())));
    return TFilterCollection::CreateFromList(l.get());
}

// An element that is no IListItem gives an empty name, so a wrong element shows up as a failed
// comparison instead of a null access.
QString nameAt(IInterfaceList *rows, int i)
{
    auto item = query<IListItem>(rows->Get(i));
    return item ? item->GetColValue(0).toString() : QString();
}

// GoogleTest builds a new fixture object for each test, so every test starts with an empty layout
// store. The store is installed through a global setter, which is why TearDown has to undo it
// before the member is destroyed.
class CellsetTest : public testing::Test
{
protected:
    void SetUp() override { SetColumnLayoutStore(&store); }
    void TearDown() override
    {
        SetColumnLayoutStore(nullptr);
        // Removes the handler that the design dialog test installs, so that later tests see no
        // dialog again.
        SetDesignColumnsHandler(nullptr);
    }
    TColumnLayoutStore store;
};

// ---- Column layouts ---------------------------------------------------------------------------

TEST_F(CellsetTest, HeaderClicksToggleAndKeepTheWholeSortHistory)
{
    auto list = listOf({row("a", "1")});
    IColumnsAble *layout = list->Layout();
    struct Step
    {
        int display;
        uint8_t state;
    };
    // Display column clicked, then the state expected after it. Column 0 goes 1, 2 and back to 1;
    // moving to column 1 starts at 1, and so does the return to column 0.
    const Step steps[] = {{0, 1}, {0, 2}, {0, 1}, {1, 1}, {0, 1}};
    for (const Step &s : steps) {
        layout->SortByDisplayColumn(s.display);
        EXPECT_EQ(layout->GetSortState(), s.state);
    }
    // Five clicks leave three entries: repeated clicks on the same column add nothing, but coming
    // back to column 0 adds it a second time instead of moving the old entry.
    EXPECT_EQ(layout->GetSortHistory(), (TIntegerDynArray{0, 1, 0}));
    EXPECT_EQ(layout->GetSortColumn(), 0);
}

TEST_F(CellsetTest, StoredLayoutComesBackUnderTheClassName)
{
    auto list = listOf({row("a", "1", 2)});
    IColumnsAble *layout = list->Layout();
    TCellColumns cols = layout->GetColumns();
    ASSERT_EQ(cols.size(), 3);
    // The layout order becomes name, amount, code, which are the absolute indexes 0, 2, 1. The
    // captions set below go by the new positions.
    std::swap(cols[1], cols[2]);
    cols[0].DisplayCaption = "品名";
    cols[1].DisplayCaption = "钱";
    cols[2].DisplayCaption = "码";
    cols[2].Visible = false;
    layout->SetColumns(cols);
    // With 1 as its first argument, Synchronize writes the layout to the store; until then
    // SetColumns has changed this list alone.
    ASSERT_EQ(query<ISynchronizationAble>(layout)->Synchronize(1, nullptr), S_OK);

    QString text;
    ASSERT_TRUE(store.ReadColumnLayout("TFilterCollection", text));
    // All lists are in layout order. The visible set has one bit per position, not per absolute
    // index: positions 0 and 1 are shown and 2 is hidden, which gives 1 + 2 = 3. By absolute index
    // it would have been 1 + 4 = 5.
    EXPECT_EQ(text, "<AbsoluteIndexSequence>0\r\n2\r\n1</AbsoluteIndexSequence>\r\n"
                    "<DisplayCaptions>品名\r\n钱\r\n码</DisplayCaptions>\r\n"
                    "<Captions>名称\r\n金额\r\n编号</Captions>\r\n<VisibleSet>3</VisibleSet>");

    // A second list of the same class picks up the stored layout without any call to load it. Its
    // own row differs, which shows that the layout belongs to the class name and not to the data.
    auto other = listOf({row("b", "2", 3)});
    IColumnsAble *again = other->Layout();
    ASSERT_EQ(again->GetVisibleCount(), 2);
    EXPECT_EQ(again->GetDisplayCaption(0), "品名");
    EXPECT_EQ(again->GetDisplayCaption(1), "钱");
    // The hidden code column keeps its place at the end of the layout and still points to column 1
    // of the row.
    EXPECT_EQ(again->GetColumns()[2].AbsoluteIndex, 1);
    // The display column 1 is the money column of the row.
    EXPECT_EQ(query<ICellSet>(other.get())->GetValue(1, 0).value<Currency>(), Currency::fromUnits(3));
}

TEST_F(CellsetTest, StoredTextsThatDoNotFitKeepTheDefaults)
{
    struct Case
    {
        const char *name;
        QString text;
        QStringList captions; // display captions expected in layout order
        QList<int> order;
        QList<bool> visible;
    };
    // The parts of a stored text are judged separately. In the first case the sequence has two
    // numbers for three columns and is dropped, while the visible set 5 = 1 + 4 still applies and
    // hides position 1. A bad part leaves its own defaults and does not spoil the rest.
    const QList<Case> cases = {
        {"one number fewer: default order, visible set by position",
         "<AbsoluteIndexSequence>1\r\n0</AbsoluteIndexSequence>\r\n<VisibleSet>5</VisibleSet>",
         {"", "", ""},
         {0, 1, 2},
         {true, false, true}},
        {"not a permutation",
         "<AbsoluteIndexSequence>0\r\n0\r\n1</AbsoluteIndexSequence>",
         {"", "", ""},
         {0, 1, 2},
         {true, true, true}},
        {"non-numeric line",
         "<AbsoluteIndexSequence>2\r\nx\r\n0</AbsoluteIndexSequence>",
         {"", "", ""},
         {0, 1, 2},
         {true, true, true}},
        {"last display caption empty restores none",
         "<DisplayCaptions>A\r\nB\r\n</DisplayCaptions>",
         {"", "", ""},
         {0, 1, 2},
         {true, true, true}},
        {"all display captions",
         "<DisplayCaptions>A\r\nB\r\nC</DisplayCaptions>",
         {"A", "B", "C"},
         {0, 1, 2},
         {true, true, true}},
        {"non-numeric visible set",
         "<VisibleSet>abc</VisibleSet>",
         {"", "", ""},
         {0, 1, 2},
         {true, true, true}},
        {"escaped caption with a tag in it",
         "<DisplayCaptions>&lt;/DisplayCaptions&gt;\r\nB\r\nC</DisplayCaptions>",
         {"</DisplayCaptions>", "B", "C"},
         {0, 1, 2},
         {true, true, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The same key is overwritten for each case, and the list is built after that, so no case
        // works with a layout that an earlier one has loaded.
        store.WriteColumnLayout("TFilterCollection", c.text);
        auto list = listOf({row("a", "1")});
        const TCellColumns cols = list->Layout()->GetColumns();
        ASSERT_EQ(cols.size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(cols[i].DisplayCaption, c.captions[i]);
            EXPECT_EQ(cols[i].AbsoluteIndex, c.order[i]);
            EXPECT_EQ(cols[i].Visible, c.visible[i]);
        }
    }
}

TEST_F(CellsetTest, OnlyTheFirst32ColumnsCanBeStoredVisible)
{
    auto r = row("a", "1");
    // Has to be set before the list is built and its layout asked for, as the column count comes
    // from the row.
    r->columns = 40;
    auto list = listOf({r});
    // The row reports columns from index 3 on as hidden, so without this call there would be
    // nothing beyond the third column to store as visible.
    list->Layout()->ShowAllColumns();
    list->Layout()->GetSynchronization()->Synchronize(1, nullptr);
    auto again = listOf({r});
    // All 40 columns were visible when stored, but the set holds 32 positions. Index 31 is the
    // last one to come back visible; 32 to 39 come back hidden.
    EXPECT_EQ(again->Layout()->GetVisibleCount(), 32);
    EXPECT_TRUE(again->Layout()->GetColumnVisible(31));
    EXPECT_FALSE(again->Layout()->GetColumnVisible(32));
}

TEST_F(CellsetTest, ColumnMenuResetForgetsTheStoredLayoutButTheListMenuKeepsIt)
{
    auto list = listOf({row("a", "1", 1)});
    IColumnsAble *layout = list->Layout();
    // Hiding a column and storing that gives both resets something to undo, in the layout as well
    // as in the store.
    layout->SetColumnVisible(1, false);
    layout->GetSynchronization()->Synchronize(1, nullptr);
    int changes = 0;

    // The list operations' reset keeps what is stored.
    TMenuItemDynArray items;
    // The callback runs after a menu item has changed the layout. The counter is shared with the
    // column menu below, so the final count covers both menus.
    query<IContextMenuAble>(list.get())->GetMenuItems(items, ICellView::IID, [&] { ++changes; });
    QStringList captions;
    for (const TMenuItem &a : items)
        captions << (a.Separator ? QStringLiteral("-") : a.Caption);
    EXPECT_EQ(captions, (QStringList{"显示所有列(&A)", "重置显示列(&D)", "-", "用Microsoft Excel 分析(&E)",
                                     "用Microsoft Word 发布(&P)"}));
    // Brings column 1 back and reports one change, but leaves the stored text alone, so a list
    // built now would start with the column hidden again.
    items[1].Trigger();
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(layout->GetColumnVisible(1));
    QString text;
    EXPECT_TRUE(store.ReadColumnLayout("TFilterCollection", text));

    // The layout's own reset deletes it, so the next start shows the default.
    items.clear();
    // Hidden again so that the column's menu entry starts unchecked and triggering it has a
    // visible effect.
    layout->SetColumnVisible(1, false);
    layout->BuildColumnsMenu(items, [&] { ++changes; });
    // Three column entries at 0 to 2, the print-sum submenu at 4 between the single entries 3 and
    // 5, and three commands at 6 to 8, with the reset at 7. The indexes used below depend on this
    // order.
    ASSERT_EQ(items.size(), 3 + 1 + 1 + 1 + 3);
    EXPECT_FALSE(items[0].Enabled); // the first column cannot be hidden
    EXPECT_TRUE(items[1].Enabled);
    EXPECT_FALSE(items[1].Checked);
    items[1].Trigger(); // shows it again
    EXPECT_TRUE(layout->GetColumnVisible(1));
    EXPECT_EQ(items[7].Caption, "重置显示列(&D)");
    items[7].Trigger();
    EXPECT_FALSE(store.ReadColumnLayout("TFilterCollection", text));
    // One change from the list menu's reset, one from showing column 1 and one from the layout's
    // own reset.
    EXPECT_EQ(changes, 3);

    // Print-sum column: the plain caption even when a display caption is set.
    EXPECT_EQ(layout->GetPrintSumCaption(), "合计");
    TCellColumns cols = layout->GetColumns();
    cols[2].DisplayCaption = "钱";
    layout->SetColumns(cols);
    // A reference into items, so items must not be cleared or refilled while sum is in use.
    const TMenuItemDynArray &sum = items[4].Children;
    ASSERT_EQ(sum.size(), 3);
    EXPECT_TRUE(items[4].Exclusive);
    sum[2].Trigger();
    EXPECT_EQ(layout->GetPrintSumColumn(), 2);
    // Column 2 now has the display caption 钱, yet the answer is the row's own caption.
    EXPECT_EQ(layout->GetPrintSumCaption(), "金额");
}

TEST_F(CellsetTest, DesignDialogLogic)
{
    auto list = listOf({row("a", "1")});
    // Taken from the design operation and not from the list's IColumnsAble, because the editor
    // works on the layout object itself.
    auto *layout = list->DesignOp()->Layout();
    {
        TDesignColumnsEditor editor(*layout);
        // The first column cannot be unchecked; the call leaves the entry visible instead of
        // failing.
        editor.SetChecked(0, false);
        EXPECT_TRUE(editor.Entries[0].Visible);
        editor.SetChecked(2, false);
        // Moves past either end are refused with false. The one that succeeds swaps entry 2 with
        // entry 1, which puts the amount before the code.
        EXPECT_FALSE(editor.MoveUp(0));
        EXPECT_TRUE(editor.MoveUp(2));
        EXPECT_FALSE(editor.MoveDown(2));
        EXPECT_EQ(editor.Texts, (QStringList{"名称", "金额", "编号"}));
        // Rebuilds the entries from the layout. Nothing was accepted, so both the new order and
        // the unchecked amount column are lost.
        editor.Reload();
        EXPECT_EQ(editor.Texts, (QStringList{"名称", "编号", "金额"}));
        EXPECT_TRUE(editor.Entries[2].Visible);
    }
    {
        // System default changes the layout at once, even when the dialog is then cancelled.
        layout->SetColumnVisible(1, false);
        TDesignColumnsEditor editor(*layout);
        editor.SystemDefault();
        EXPECT_TRUE(layout->GetColumnVisible(1));
    }
    {
        TDesignColumnsEditor editor(*layout);
        // There are three entries, so index 3 is one past the end and is refused.
        EXPECT_FALSE(editor.Rename(3, "新名"));
        EXPECT_TRUE(editor.Rename(1, "新名"));
        EXPECT_EQ(editor.Texts[1], "新名");
        // Accept answers 0 for success, the same value as an accepted dialog. After it the layout
        // has the new caption, and a text for it is in the store.
        EXPECT_EQ(editor.Accept(true), 0);
        EXPECT_EQ(layout->GetDisplayCaption(1), "新名");
        QString text;
        EXPECT_TRUE(store.ReadColumnLayout("TFilterCollection", text));
    }
    // Without an installed dialog, designing counts as cancelled.
    EXPECT_EQ(layout->DesignColumns(), 1);
    // DesignColumns passes the handler's result on, so 0 here means accepted, against 1 when there
    // is no handler.
    SetDesignColumnsHandler([](TColumnsAbleOp &) { return 0; });
    EXPECT_EQ(layout->DesignColumns(), 0);
}

// ---- Cell sets --------------------------------------------------------------------------------

TEST_F(CellsetTest, SortComparesNumberTextsAsNumbersAndByEveryKey)
{
    // The codes mix numbers, a non-number and an empty text, and the name a occurs twice so that a
    // second sort key has a tie to break.
    auto list = listOf({row("b", "10"), row("a", "9"), row("c", "x"), row("d", ""), row("a", "2")});
    auto func = query<ICellSet>(list.get())->GetCellsetFunc();
    EXPECT_TRUE(query<ICellsetFunc>(func)); // aggregated: the list answers for it
    // Fetched once and read after each sort, since sorting reorders this same list and does not
    // build a new one.
    Ref<IInterfaceList> rows = list->GetItems();
    auto view = make<FakeCellView>();
    // The view has to be connected to the list before the sort, as its counter shows whether the
    // list told its views to resync.
    list->ConnectionPoint->Advise(identity(static_cast<ICellView *>(view.get())));

    ASSERT_EQ(func->Sort({1}, false, nullptr), S_OK);
    QStringList codes;
    for (int i = 0; i < rows->GetCount(); ++i)
        codes << query<IListItem>(rows->Get(i))->GetColValue(1).toString();
    // Numbers as numbers; the empty text before what it cannot be compared with.
    EXPECT_EQ(codes.mid(0, 2), (QStringList{"", "2"}));
    // As text, 10 would come before 9; as numbers they are neighbours the other way round. The
    // place of x is left open.
    EXPECT_EQ(codes.indexOf("9") + 1, codes.indexOf("10"));
    EXPECT_EQ(view->resyncs, 1);

    // The descending flag covers both keys. Names run d, c, b, a, and the two rows named a are
    // ordered by code, 9 before 2.
    ASSERT_EQ(func->Sort({0, 1}, true, nullptr), S_OK);
    QStringList keys;
    for (int i = 0; i < rows->GetCount(); ++i)
        keys << nameAt(rows.get(), i) + query<IListItem>(rows->Get(i))->GetColValue(1).toString();
    EXPECT_EQ(keys, (QStringList{"d", "cx", "b10", "a9", "a2"}));

    // The layout's sort keys, most recent first.
    list->Layout()->SortByDisplayColumn(1);
    // The last column clicked becomes the first key: names ascending, then codes, so the two rows
    // named a come first, with code 2 ahead of 9.
    list->Layout()->SortByDisplayColumn(0);
    ASSERT_EQ(func->SortBySortColumns(nullptr), S_OK);
    EXPECT_EQ(nameAt(rows.get(), 0) + nameAt(rows.get(), 1), "aa");
    EXPECT_EQ(query<IListItem>(rows->Get(0))->GetColValue(1).toString(), "2");
}

TEST_F(CellsetTest, CancelledSortAnswersOneAndStillResyncsTheViews)
{
    FastProgressClock clock;
    QList<Ref<TRow>> many;
    // 7919 shares no factor with 5000, so the products modulo 5000 give each number from 0 to 4999
    // once, in mixed order: 0, 2919, 838 and so on. The sort has real work to do and no ties.
    for (int i = 0; i < 5000; ++i)
        many << row(QString::number((i * 7919) % 5000), i);
    auto list = listOf(many);
    auto view = make<FakeCellView>();
    list->ConnectionPoint->Advise(identity(static_cast<ICellView *>(view.get())));
    auto progress = make<RecordingProgress>();
    progress->cancelAfter = 1;
    auto func = query<ICellSet>(list.get())->GetCellsetFunc();
    EXPECT_EQ(func->Sort({0}, false, progress.get()), S_FALSE);
    // A sort that stops half way may already have moved rows, so the views must read the order
    // again even though the result is S_FALSE.
    EXPECT_EQ(view->resyncs, 1);
    EXPECT_EQ(progress->texts.value(0), "排序中");
    // Cancelling may leave the order unfinished, but no row is lost or doubled in the count.
    EXPECT_EQ(list->GetItems()->GetCount(), 5000);
}

TEST_F(CellsetTest, SumsTotalsAndMeasuring)
{
    // Amounts run from 1.5 to 15 in steps of 1.5, so the total is 1.5 × 55 = 82.5. The codes are
    // the texts 1 to 10 and add up to 55.
    QList<Ref<TRow>> rows;
    for (int i = 1; i <= 10; ++i)
        rows << row(QString("r%1").arg(i), QString::number(i), i * 1.5);
    auto list = listOf(rows);
    auto cs = query<ICellSet>(list.get());
    auto func = cs->GetCellsetFunc();
    EXPECT_TRUE(cs->HasSums());

    QVariant total;
    // The result is not a success flag: it is false although the total is complete.
    EXPECT_FALSE(func->SumColumn(0, 2, total, nullptr));
    EXPECT_EQ(total.value<Currency>(), Currency::fromDouble(82.5));
    func->SumColumn(0, 1, total, nullptr); // a column not marked summable has no total
    EXPECT_FALSE(total.isValid());
    // In the rectangle x is the column and y the row, and a QRect made from two points includes
    // both corners. Rows 1 and 2 hold 3.0 and 4.5, which gives 7.5.
    func->SumRange(QRect(QPoint(2, 1), QPoint(2, 2)), total);
    EXPECT_EQ(total.value<Currency>(), Currency::fromDouble(7.5));
    // A text column gives an empty string here, a valid value, where SumColumn leaves the total
    // invalid.
    func->SumRange(QRect(QPoint(0, 0), QPoint(0, 3)), total);
    EXPECT_EQ(total, QVariant(QString()));

    // The range is zero-based and includes both ends, while the text counts from one: 0 to 9 reads
    // as 1-10.
    EXPECT_EQ(cs->GetRangeSumText(0, 9), Format("1-10项 合计(金额大写):%s  合计(金额小写):%s元  ",
                                                {AmountToChineseUpper(Currency::fromDouble(82.5)),
                                                 FormatAmountInWan(Currency::fromDouble(82.5))}));
    // Choosing the code as print-sum column is enough to have it totalled, though it is not marked
    // summable. Its number texts give 55, and its caption replaces 合计 in the first label but not
    // in the second.
    list->Layout()->SetPrintSumColumn(1);
    EXPECT_TRUE(cs->GetSumText().startsWith("编号(金额大写):"));
    EXPECT_TRUE(cs->GetSumText().contains("合计(金额小写):55元"));

    // Widths: values of five characters under a short caption measure the value plus "AAA".
    QFont font;
    // The expected widths come from the same metrics object, so the test does not depend on the
    // font installed.
    QFontMetrics fm(font);
    auto five = listOf({row("abcde", "1"), row("fghij", "2")});
    // Column 1 shows the lower limit: its values have one character, but the width is still that
    // of seven A.
    EXPECT_EQ(query<ICellSet>(five.get())->GetCellsetFunc()->MeasureColumnWidths(fm, 2),
              TIntegerDynArray({fm.horizontalAdvance("abcdeAAA"), fm.horizontalAdvance("AAAAAAA")}));
    // Only the first 31 rows count.
    QList<Ref<TRow>> longTail;
    // Rows 0 to 30 hold the short name and the rest forty wide letters, so measuring even one row
    // too many would give a much larger width.
    for (int i = 0; i < 100; ++i)
        longTail << row(i < 31 ? QString("abcde") : QString(40, u'W'), "1");
    auto tail = listOf(longTail);
    EXPECT_EQ(query<ICellSet>(tail.get())->GetCellsetFunc()->MeasureColumnWidths(fm, 1).value(0),
              fm.horizontalAdvance("abcdeAAA"));
}

TEST_F(CellsetTest, FilterKeepsTheLayoutAndACancelKeepsWhatWasExamined)
{
    auto list = listOf({row("甲一", "1"), row("乙", "2"), row("甲二", "3")});
    TCellColumns cols = list->Layout()->GetColumns();
    // Puts the code first and the name second, so the condition below, which goes by display
    // column, would search the codes if the filter used absolute indexes.
    std::swap(cols[0], cols[1]);
    cols[1].DisplayCaption = "品名";
    list->Layout()->SetColumns(cols);
    TFilterListItem cond;
    cond.Column = 1; // the name, now second
    cond.Kind = fkContains;
    cond.Value = "甲";
    Ref<IInterface> result;
    ASSERT_EQ(query<ICellSet>(list.get())->GetCellsetFunc()->Filter(cond, nullptr, result), S_OK);
    auto filtered = query<ICellSet>(result);
    ASSERT_TRUE(filtered);
    EXPECT_EQ(filtered->GetRows()->GetCount(), 2);
    // The filtered list is a new object, yet it keeps the swapped order and the display caption of
    // its source.
    EXPECT_EQ(filtered->GetColumnsAble()->GetDisplayCaption(1), "品名");
    EXPECT_EQ(filtered->GetValue(1, 1).toString(), "甲二");

    FastProgressClock clock;
    auto progress = make<RecordingProgress>();
    progress->cancelAfter = 1;
    QList<Ref<TRow>> many;
    // Every row matches the condition, so a count below 50 can come from the cancel alone.
    for (int i = 0; i < 50; ++i)
        many << row("甲", i);
    auto big = listOf(many);
    big->Layout()->EnsureColumns();
    // This list has the default order, where the name is the first display column again.
    cond.Column = 0;
    // Unlike a cancelled sort, a cancelled filter answers S_OK and hands over the matches found so
    // far. The previous result is replaced.
    ASSERT_EQ(query<ICellSet>(big.get())->GetCellsetFunc()->Filter(cond, progress.get(), result), S_OK);
    const int kept = query<ICollection>(result)->GetItems()->GetCount();
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 50);
}

// ---- Export -----------------------------------------------------------------------------------

TEST_F(CellsetTest, CsvTabAndHtmlTexts)
{
    // The second name is made of markup characters: the plain texts carry it as it is, while the
    // HTML table has to escape it.
    auto list = listOf({row("a,b", "1", 2.5), row("<b>&", "x", 1)});
    TCellsetOP *op = list->CellsetOp();
    QString csv, tab, html;
    op->GetCsvText(0, csv);
    op->GetTabText(nullptr, tab);
    EXPECT_EQ(csv, "名称,编号,金额\r\na,b,1,2.5\r\n<b>&,x,1\r\n");
    EXPECT_EQ(tab, "名称\t编号\t金额\r\na,b\t1\t2.5\r\n<b>&\tx\t1\r\n");
    op->GetHtmlTable(nullptr, html);
    EXPECT_TRUE(
        html.startsWith("<table border=\"1\" cellpadding=\"0\" cellspacing=\"0\" bordercolor=\"#111111\" "
                        "width=\"98%\"><TR class=\"th\"><td>名称</td> "));
    EXPECT_FALSE(html.contains("<b>&"));
    EXPECT_TRUE(html.contains("&lt;b&gt;&amp;"));
    // The table ends with a totals row that has the same class as the header. It gives the row
    // count under the first column, leaves the code empty and puts the sum, 2.5 + 1 = 3.50, under
    // the amount.
    EXPECT_TRUE(html.contains("<TR class=\"th\"><td>计2项</td> <td></td> <td>"));
    EXPECT_TRUE(html.endsWith("</TABLE>"));
    EXPECT_TRUE(html.contains("3.50"));

    auto empty = listOf({});
    // A list without rows has no columns of its own, so the layout of the filled list is copied in
    // to get a header.
    empty->Layout()->SetColumns(list->Layout()->GetColumns());
    empty->CellsetOp()->GetCsvText(0, csv);
    EXPECT_EQ(csv, "名称,编号,金额\r\n");
    empty->CellsetOp()->GetHtmlTable(nullptr, html);
    // Without rows just the header row is left, and the totals row is dropped as well.
    EXPECT_EQ(html.count("<TR"), 1);

    // The caller owns the returned object, hence the unique_ptr. It has the same rows as tab text,
    // HTML and CSV.
    std::unique_ptr<QMimeData> data(op->CreateMimeData());
    EXPECT_TRUE(data->hasFormat("text/csv"));
    EXPECT_EQ(data->text(), tab);
    EXPECT_TRUE(data->html().contains("&lt;b&gt;&amp;"));
    EXPECT_EQ(QString::fromUtf8(data->data("text/csv")),
              csv.isEmpty() ? csv : QString("名称,编号,金额\r\na,b,1,2.5\r\n<b>&,x,1\r\n"));
    // Besides the texts, the data carries the row elements themselves, which a drop or paste
    // within the program can take back.
    auto rows = query<IInterfaceList>(ElementListFromMimeData(data.get()));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->GetCount(), 2);
}

// ---- Lists ------------------------------------------------------------------------------------

TEST_F(CellsetTest, EmptyListsAndFolderRows)
{
    auto empty = listOf({});
    EXPECT_EQ(empty->GetColumnCount(), 0);
    // Captions come from the rows, so with none to ask the list falls back to a fixed word.
    EXPECT_EQ(empty->GetColumnCaption(0), "未知");
    EXPECT_FALSE(query<ISumAble>(empty.get()));
    EXPECT_EQ(empty->GetFlags(0, 5), cfText);
    EXPECT_EQ(empty->GetCaption(), "搜索过滤结果");
    EXPECT_EQ(empty->GetTypeCaption(), "数据过滤");

    auto list = listOf({row("a", "1", 4)});
    EXPECT_TRUE(query<ISumAble>(list.get()));
    EXPECT_EQ(query<ISumAble>(list.get())->GetSum(), Currency::fromUnits(4));
    // The arguments are column and row. Column 2 is money, but the list has a single row, so row 1
    // is out of range and gives plain text flags.
    EXPECT_EQ(list->GetFlags(2, 1), cfText);
    EXPECT_EQ(list->GetFlags(2, 0), cfCurrency | cfSummable);
    EXPECT_TRUE(query<IUIConnectionPoint>(list.get())->Accepts(ICellView::IID));
    // After Close the items are null and not an empty list, so callers have to test the result of
    // GetItems before using it.
    list->Close();
    EXPECT_FALSE(list->GetItems());
    EXPECT_EQ(list->GetColumnCount(), 0);
}

TEST_F(CellsetTest, CreateLikeTakesTheTemplatesSortState)
{
    auto list = listOf({row("a", "1")});
    IColumnsAble *layout = list->Layout();
    layout->SortByDisplayColumn(2);
    // The second click on the same column moves it to state 2, which tells a copied state from the
    // state 1 of a first click.
    layout->SortByDisplayColumn(2);
    auto copy = TFilterCollection::CreateLike(list->GetItems().get(), layout);
    EXPECT_EQ(copy->Layout()->GetSortColumn(), 2);
    EXPECT_EQ(copy->Layout()->GetSortState(), 2);
    EXPECT_EQ(copy->GetItems()->GetCount(), 1);
    // The new list takes over rows and sort state but is an element with an identity of its own.
    EXPECT_NE(copy->GetID(), list->GetID());
}

TEST_F(CellsetTest, RecentListShowsPagesUntilTheListStyleIsChosen)
{
    auto recent = TRecentElementList::Create();
    EXPECT_EQ(recent->GetViewKind(), vkHtml);
    // In the page style the content is a text; in the list style it is an interface. Callers have
    // to look at the view kind before unpacking it.
    EXPECT_EQ(recent->GetViewContent().typeId(), QMetaType::QString);
    query<IViewStyleAble>(static_cast<ICollection *>(recent.get()))->SetViewStyle(1);
    EXPECT_EQ(recent->GetViewKind(), vkCellSet);
    EXPECT_TRUE(recent->GetViewContent().canConvert<Ref<IInterface>>());
    recent->SetViewStyle(0);
    EXPECT_EQ(recent->GetViewKind(), vkHtml);
}

TEST_F(CellsetTest, DeleteAllWalksFromTheLastAndStopsAtARefusal)
{
    auto program = make<RecordingProgram>();
    Ref<IProgram> saved = GlobalProgram;
    // Message boxes go through the global program, so a recording one is put in place for the
    // delete and the real one is kept in saved.
    GlobalProgram = Ref<IProgram>(program.get());
    QList<Ref<TRow>> rows;
    for (int i = 0; i < 5; ++i)
        rows << row(QString::number(i), i);
    // Walking down from the last row, 4 and 3 are deleted and 2 refuses, so 1 and 0 are not
    // reached.
    rows[2]->refuse = "已过账";
    auto list = listOf(rows);
    IDelAble *del = list->CollectionOp();
    // The interruption is reported in a message box and not in the result, which is S_OK all the
    // same.
    EXPECT_EQ(del->Delete(false), S_OK);
    // Restored before the checks, because a failing ASSERT leaves the test at once and would skip
    // a later restore.
    GlobalProgram = saved;
    EXPECT_TRUE(rows[4]->deleted);
    EXPECT_TRUE(rows[3]->deleted);
    EXPECT_FALSE(rows[2]->deleted);
    EXPECT_FALSE(rows[0]->deleted);
    // One box asks for confirmation before the first row and one reports the refusal with the
    // row's own reason.
    ASSERT_EQ(program->boxes.size(), 2u);
    EXPECT_EQ(program->boxes[0].text, "确认要删除这 5 项\r\n警告:该操作不可恢复!");
    EXPECT_EQ(program->boxes[0].flags, 52);
    EXPECT_EQ(program->boxes[1].text, "删除中断:已过账");
    EXPECT_EQ(program->boxes[1].caption, "删除提示");
}

TEST_F(CellsetTest, KeywordFilterTakesEveryKeyword)
{
    auto list = listOf({row("ab", "1"), row("a", "2"), row("b", "3"), row("xab", "4")});
    Ref<IInterfaceList> found;
    // The double space yields no empty keyword. Both a and b must occur somewhere in the name, so
    // ab and xab match while a and b alone do not.
    query<IFilterAble>(list.get())->Filter("a  b", nullptr, found);
    ASSERT_EQ(found->GetCount(), 2);
    EXPECT_EQ(nameAt(found.get(), 0), "ab");
    EXPECT_EQ(nameAt(found.get(), 1), "xab");
    Ref<IInterface> hit;
    query<IFilterAble>(list.get())->FindLoaded(query<IUniqueObject>(found->Get(1))->GetID(), hit);
    EXPECT_TRUE(hit);
}

TEST_F(CellsetTest, SelectedRangeAnswersForItsSingleRow)
{
    auto a = row("a", "1");
    auto b = row("b", "2");
    auto source = listOf({a, b});
    // Hiding the code in the source shows that the range takes over the source's layout: two
    // visible columns instead of three.
    source->Layout()->SetColumnVisible(1, false);
    auto view = make<FakeCellView>();
    view->cellSet = query<ICellSet>(source.get());
    view->selected->Add(identity(static_cast<IListItem *>(a.get())));

    Ref<IInterface> range;
    ASSERT_EQ(NewSelectedRangeFromView(view.get(), range), S_OK);
    auto edit = query<IEditable>(range);
    ASSERT_TRUE(edit);
    // With one row selected, the range gives out the row's own interface pointer, so the call goes
    // straight to the row.
    EXPECT_EQ(static_cast<IEditable *>(a.get()), edit.get());
    EXPECT_EQ(query<IDelAble>(range).get(), static_cast<IDelAble *>(a.get()));
    EXPECT_FALSE(query<IFolder>(range));
    EXPECT_EQ(query<ICellSet>(range)->GetColumnsAble()->GetVisibleCount(), 2);

    view->selected->Add(identity(static_cast<IListItem *>(b.get())));
    NewSelectedRangeFromView(view.get(), range);
    // With two rows there is no single one to edit, so IEditable is gone. Deleting remains, now
    // through an object of the range that stands for all the rows.
    EXPECT_FALSE(query<IEditable>(range));
    auto multi = query<IDelAble>(range);
    ASSERT_TRUE(multi);
    EXPECT_NE(multi.get(), static_cast<IDelAble *>(a.get()));

    // Copying two rows puts just those rows' texts out, under the source's visible columns.
    std::unique_ptr<QMimeData> data(query<IDataObject>(range)->CreateMimeData());
    EXPECT_EQ(data->text(), "名称\t金额\r\na\t0\r\nb\t0\r\n");

    TMenuItemDynArray items;
    query<IContextMenuAble>(range)->GetMenuItems(items, Guid(), {});
    ASSERT_EQ(items.size(), 6);
    EXPECT_EQ(items[0].Caption, "复制 ");
    // This entry is enabled because the rows can be deleted; the next test finds it disabled.
    EXPECT_TRUE(items[2].Enabled);
}

TEST_F(CellsetTest, SelectedRangeOfRowsThatCannotBeDeletedHasNoDelete)
{
    Ref<IInterfaceList> rows = newInterfaceList();
    auto u1 = make<TUIConnectionPoint>(TGUIDs{}); // any element without IDelAble
    auto u2 = make<TUIConnectionPoint>(TGUIDs{});
    rows->Add(identity(static_cast<IUIConnectionPoint *>(u1.get())));
    rows->Add(identity(static_cast<IUIConnectionPoint *>(u2.get())));
    Ref<ICollection> range = NewSelectedRange(rows.get(), nullptr, nullptr);
    EXPECT_FALSE(query<IDelAble>(range));
    TMenuItemDynArray items;
    query<IContextMenuAble>(range)->GetMenuItems(items, Guid(), {});
    // The menu keeps its six entries when the rows lack IDelAble; the entry is disabled and not
    // left out, so the positions stay the same.
    ASSERT_EQ(items.size(), 6);
    EXPECT_FALSE(items[2].Enabled);
}

// ---- The SQL list on a real book --------------------------------------------------------------

class TSampleListRow : public TInterfacedObject, public IListItem
{
    ZQ_INTERFACES(TInterfacedObject, IListItem)
public:
    Guid GetID() override { return id; }
    int GetColCount() override { return 2; }
    QString GetColCaption(int c) override { return c == 0 ? "名称" : "编号"; }
    QVariant GetColValue(int c) override { return c == 0 ? name : code; }
    Guid id;
    QString name, code;
};

// A small SQL collection that supplies statements and turns records into rows, while
// TSqlCollectionOP does the reading and holds the items. The two answer as one object:
// getInterface passes the collection and synchronizing interfaces on to the operation object.
class TSampleList : public TAggregateParentUniqueElement, public ISqlCollection, public IAccountBookSyntax
{
    ZQ_FORWARD_IINTERFACE(TAggregateParentUniqueElement)
public:
    explicit TSampleList(ISqlAccountBookElement *book) : book_(book) {}
    // The operation object works with a pointer back to this list, so it is destroyed here, while
    // the list is still complete.
    ~TSampleList() override { op_.reset(); }
    Guid GetID() override { return TAggregateParentUniqueElement::GetID(); }
    QString GetCaption() override { return "样品"; }
    QString GetHint() override { return {}; }
    QString GetTypeCaption() override { return "列表"; }
    void SetID(const Guid &id) override { TAggregateParentUniqueElement::SetID(id); }
    Ref<IAccountBookSyntax> GetAccountBookSyntax() override { return Ref<IAccountBookSyntax>(this); }
    // Fields are read by position, so the column order in listSql has to stay id, name, code.
    HResult CreateItemFromFields(IRecordset *fields, Ref<IInterface> &element) override
    {
        auto r = make<TSampleListRow>();
        TryStringToGUID(fields->Value(0).toString(), r->id);
        r->name = fields->Value(1).toString();
        r->code = fields->Value(2).toString();
        element = identity(static_cast<IListItem *>(r.get()));
        return S_OK;
    }
    HResult FindItem(const Guid &, Ref<IInterface> &element) override
    {
        element = nullptr;
        return S_FALSE;
    }
    Ref<IInterface> GetItemEditor() override { return {}; }
    TBoundStatement GetListStatement() override { return {listSql, {}}; }
    TBoundStatement GetCountStatement() override { return {countSql, {}}; }
    QString GetItemTypeCaption() override { return "样品"; }
    Ref<ISqlAccountBookElement> GetAccountBook() override { return book_; }
    HResult SetAccountBook(ISqlAccountBookElement *book) override
    {
        book_ = book;
        return S_OK;
    }
    // Created at the first request, so a list that is never asked for its items does without one.
    // Later calls return the same object, along with its count and items.
    TSqlCollectionOP *op()
    {
        if (!op_)
            op_ = std::make_unique<TSqlCollectionOP>(static_cast<ISqlCollection *>(this));
        return op_.get();
    }
    // Public so that a test can swap the statements between two reads. They are handed over anew
    // each time they are asked for. The order by makes row positions predictable.
    QString listSql = "select IID, SampleName, SerialCode from ESample order by SerialCode";
    QString countSql = "select count(*) from ESample";

protected:
    bool getInterface(const Guid &iid, void **out) override
    {
        // These three have to be answered before the parent class and the list's own interfaces
        // are tried, since the operation object implements them.
        if (iid == ICollection::IID || iid == ISynchronizationAble::IID || iid == IRefreshAble::IID)
            return op()->getInterface(iid, out);
        return TAggregateParentUniqueElement::getInterface(iid, out) ||
               answerInterfaces<ISqlCollection, IAccountBookSyntax>(this, iid, out);
    }

private:
    Ref<ISqlAccountBookElement> book_;
    std::unique_ptr<TSqlCollectionOP> op_;
};

class SqlListTest : public OpTest
{
protected:
    // Codes are padded to five digits so that their text order is also their number order: the
    // last of 1000 rows is 00999. An ASSERT failing in here ends this helper, not the test that
    // called it.
    void fill(int n)
    {
        QStringList statements;
        for (int i = 0; i < n; ++i)
            statements << Format("insert into ESample(IID,Status,SampleName,SerialCode) values (%s,0,%s,%s)",
                                 {lit(Guid::create()), TSqlDialect::QuoteStr(QString("样品%1").arg(i)),
                                  TSqlDialect::QuoteStr(FormatZeroPadded(i, 5))});
        ASSERT_EQ(conn->ExecuteBatch(conn->JoinStatements(statements)), S_OK);
    }
};

TEST_P(SqlListTest, ReadsWithCountProgressAndCancel)
{
    fill(1000);
    auto list = make<TSampleList>(book.get());
    // The list has several interface bases, so the cast picks the one to start the query from.
    // What comes back belongs to the operation object.
    auto sync = query<ISynchronizationAble>(static_cast<ISqlCollection *>(list.get()));
    ASSERT_TRUE(sync);
    ASSERT_EQ(sync->Synchronize(0, nullptr), S_OK);
    EXPECT_EQ(sync->GetState(), 1);
    EXPECT_EQ(list->op()->Count, 1000);
    // Held across the reads below, which refill this same list; its count therefore shows the
    // result of the latest read.
    Ref<IInterfaceList> items = list->op()->GetItems();
    ASSERT_EQ(items->GetCount(), 1000);
    EXPECT_EQ(query<IListItem>(items->Get(999))->GetColValue(1).toString(), "00999");

    // Stop after the first report: a partial list, result 1, and the list reads again next time.
    FastProgressClock clock;
    auto progress = make<RecordingProgress>();
    progress->cancelAfter = 1;
    // Marks the list as not loaded, the state it must also have after the cancelled read.
    sync->SetState(0);
    EXPECT_EQ(sync->Synchronize(0, progress.get()), S_FALSE);
    EXPECT_EQ(sync->GetState(), 0);
    EXPECT_GT(items->GetCount(), 0);
    EXPECT_LT(items->GetCount(), 1000);
    EXPECT_EQ(progress->captions, QStringList{"样品"});
    EXPECT_EQ(progress->texts.value(0), "读取数据中");
    // The progress is closed once even though the read was cut short.
    EXPECT_EQ(progress->ended, 1);

    // Texts shorter than 16 characters count as absent.
    list->countSql = "select 1 from x"; // 15 characters: never run
    EXPECT_EQ(sync->Synchronize(0, nullptr), S_OK);
    // A count of -1 means unknown. The list itself is still read, and the result is S_OK.
    EXPECT_EQ(list->op()->Count, -1);
    list->listSql = "select * from x";
    // This text has 15 characters too. Without a list statement the result is S_FALSE, and the
    // rows of the previous read are gone.
    EXPECT_EQ(sync->Synchronize(0, nullptr), S_FALSE);
    EXPECT_EQ(items->GetCount(), 0);

    list->listSql = "select IID, SampleName from NoSuchTable";
    // This statement is long enough to be run and fails on the missing table. The state stays 0,
    // so the list does not pass for loaded.
    EXPECT_EQ(sync->Synchronize(0, nullptr), E_FAIL);
    EXPECT_EQ(sync->GetState(), 0);
}

// Runs the SQL list test once per engine, with EngineName giving each run its name.
INSTANTIATE_TEST_SUITE_P(Engines, SqlListTest, testing::Values(Engine::Sqlite, Engine::Postgres), EngineName);

} // namespace
} // namespace zq::test
