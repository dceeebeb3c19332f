// The row set over a row source: template columns, adding and inserting rows, column sums,
// missing rows, the cell painter drawn into images, and money in digit columns.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

#include "framework/comm/CellText.h"
#include "framework/comm/Currency.h"
#include "framework/comm/InterfaceList.h"
#include "framework/opclass/RowCollectionOP.h"

namespace zq::test {
namespace {

// name (text), quantity (number, summable), price (money, summable), gift (check box with text)
class TLine : public TInterfacedObject, public IRowEx
{
    ZQ_INTERFACES(TInterfacedObject, IRowEx)
public:
    Guid GetID() override { return id; }
    QString GetCaption() override { return values[0].toString(); }
    int GetColCount() override { return 4; }
    // QStringList::value gives an empty string for an index outside the four captions, so a wrong
    // column needs no check here.
    QString GetColCaption(int c) override { return QStringList{"配件", "数量", "单价", "赠品"}.value(c); }
    int GetColFlags(int c) override
    {
        static const int f[4] = {cfText, cfNumber | cfSummable, cfCurrency | cfSummable,
                                 cfCheckBox | cfCheckText};
        // extraFlags goes into the flags of each column, so one assignment changes how the whole
        // row is drawn. A column outside 0 to 3 counts as text.
        const int flags = (c >= 0 && c < 4 ? f[c] : cfText) | extraFlags;
        // Clearing summable removes the bit from the quantity and price columns alike and leaves
        // their other flags alone.
        return summable ? flags : flags & ~cfSummable;
    }
    int GetColEditStyle(int) override { return 0; }
    QVariant GetColValue(int c) override { return c >= 0 && c < 4 ? values[c] : QVariant(); }
    void SetColValue(int c, const QVariant &v) override
    {
        if (c >= 0 && c < 4)
            values[c] = v;
    }
    bool IsFilled() override { return true; }
    bool Validate(int &) override { return true; }
    void Clear() override {}
    QString GetColHint(int c) override { return QStringLiteral("提示%1").arg(c); }

    Guid id = Guid::create();
    QVariant values[4];
    int extraFlags = 0;
    bool summable = true;
};

// A row without hints.
class TPlainLine : public TInterfacedObject, public IRow
{
    ZQ_INTERFACES(TInterfacedObject, IRow)
public:
    // The column argument is ignored throughout this class: whatever index is asked for, the row
    // answers with the same single value and the same flags.
    Guid GetID() override { return {}; }
    QString GetCaption() override { return {}; }
    int GetColCount() override { return 1; }
    QString GetColCaption(int) override { return "x"; }
    int GetColFlags(int) override { return cfNumber | cfSummable; }
    int GetColEditStyle(int) override { return 0; }
    QVariant GetColValue(int) override { return value; }
    void SetColValue(int, const QVariant &v) override { value = v; }
    bool IsFilled() override { return true; }
    bool Validate(int &) override { return true; }
    void Clear() override {}
    QVariant value;
};

// Anything that is not a row.
class TNotARow : public TInterfacedObject
{
};

// Selects what TLines::CreateRow hands out: a proper row, a null reference, or an object that does
// not answer as a row.
enum class Make { Line, Nothing, NotARow };

// The owner of the rows: makes lines and records pastes; its row set and painter are the
// aggregated operation object's.
class TLines : public TInterfacedObject, public IRowSource
{
    ZQ_FORWARD_IINTERFACE(TInterfacedObject)
protected:
    bool getInterface(const Guid &iid, void **out) override
    {
        // These two interfaces are answered by the operation object before the owner looks at its
        // own. A query on the owner for IRowSet or ICellPainter therefore ends up in the code
        // under test.
        if (iid == IRowSet::IID || iid == ICellPainter::IID)
            return op->getInterface(iid, out);
        return answerInterfaces<IRowSource>(this, iid, out) || TInterfacedObject::getInterface(iid, out);
    }

public:
    // The operation object gets a plain pointer back to its owner, which it uses to reach the rows
    // and to ask for new ones. It must not be used after the owner is gone.
    TLines() : op(std::make_unique<TRowCollectionOP>(static_cast<IRowSource *>(this))) {}
    Guid GetID() override { return id; }
    QString GetCaption() override { return "明细"; }
    QString GetHint() override { return "提示"; }
    QString GetTypeCaption() override { return "类型"; }
    Ref<IInterfaceList> GetItems() override { return rows; }
    HResult CreateRow(Ref<IInterface> &row) override
    {
        // Counts each request, including those that yield nothing, so a test can tell whether the
        // row set asked again.
        ++created;
        row = kind == Make::Line      ? identity(static_cast<IRowEx *>(make<TLine>().get()))
              : kind == Make::NotARow ? identity(make<TNotARow>().get())
                                      : Ref<IInterface>();
        // The result is S_OK even when row is null or is not a row, so a caller has to look at the
        // object and not only at the result.
        return S_OK;
    }
    HResult PasteRows(int index, IInterfaceList *list) override
    {
        pastedAt = index;
        // Kept only to compare addresses later. No reference is taken, so the pointer must not be
        // followed once the caller has released the list.
        pasted = list;
        return S_OK;
    }

    Ref<IRowSet> set() { return query<IRowSet>(static_cast<IRowSource *>(this)); }
    // The cast is valid only where row i is a TLine. The returned pointer owns nothing and stays
    // good as long as something else, normally the list, holds the row.
    TLine *line(int i) { return static_cast<TLine *>(query<IRowEx>(rows->Get(i)).get()); }
    // Appends a line with the values.
    TLine *add(const QString &name, const QVariant &quantity, const QVariant &price,
               const QVariant &gift = {})
    {
        auto l = make<TLine>();
        l->values[0] = name;
        l->values[1] = quantity;
        l->values[2] = price;
        l->values[3] = gift;
        // The list keeps the row alive after the local reference ends, which is what makes the
        // plain pointer returned below usable.
        rows->Add(identity(static_cast<IRowEx *>(l.get())));
        return l.get();
    }

    Guid id = Guid::create();
    Ref<IInterfaceList> rows = newInterfaceList();
    Make kind = Make::Line;
    int created = 0;
    // Starts at a value other than the index the paste test passes, so a match shows that the call
    // arrived.
    int pastedAt = -2;
    IInterfaceList *pasted = nullptr;
    // Declared last, so it is built after id and rows and destroyed before them. Moving it up
    // would let it exist while the owner's lists do not.
    std::unique_ptr<TRowCollectionOP> op;
};

QVariant money(double v)
{
    // The variant holds the Currency type itself and not a double. The column sum test checks for
    // that type in the result.
    return QVariant::fromValue(Currency::fromDouble(v));
}

TEST(RowCollectionTest, ColumnsComeFromOneTemplateRow)
{
    auto owner = make<TLines>();
    // The first questions are put to an owner that can make no row. The same set object is used
    // after the switch to Make::Line, so the test also shows that a failed attempt is not
    // remembered.
    owner->kind = Make::Nothing;
    auto set = owner->set();
    ASSERT_TRUE(set);
    // Without a template: no columns, no caption, plain text; the owner is asked again later.
    EXPECT_EQ(set->GetColCount(), 0);
    EXPECT_EQ(set->GetColCaption(0), "");
    EXPECT_EQ(set->GetColFlags(0), cfText);

    owner->kind = Make::Line;
    EXPECT_EQ(set->GetColCount(), 4);
    EXPECT_EQ(set->GetColCaption(2), "单价");
    EXPECT_EQ(set->GetColFlags(1), cfNumber | cfSummable);
    // The count is taken here and not compared with 1, because the attempts made while kind was
    // Nothing have already raised it.
    const int asked = owner->created;
    set->GetColCount();
    set->GetColCaption(3);
    EXPECT_EQ(owner->created, asked) << "the template is made once";
    EXPECT_EQ(owner->rows->GetCount(), 0) << "the template is not a row of the set";

    EXPECT_EQ(set->GetID(), owner->id);
    EXPECT_EQ(set->GetCaption(), "明细");
    EXPECT_EQ(set->GetHint(), "提示");
    // The owner answers GetTypeCaption with a text of its own, yet the row set gives an empty one:
    // this caption is not passed on.
    EXPECT_EQ(set->GetTypeCaption(), "");
    // Compares addresses: the set exposes the owner's own list and not a copy, so changes through
    // either are seen by both.
    EXPECT_EQ(set->GetItems().get(), owner->rows.get());
}

TEST(RowCollectionTest, AddAndInsertPlaceNewRows)
{
    struct Case
    {
        int index;
        int expectedAt;
    };
    // Three rows a, b, c; an index inside the rows inserts there, any other appends.
    for (const Case &c : {Case{0, 0}, Case{2, 2}, Case{3, 3}, Case{-1, 3}, Case{99, 3}}) {
        // Each case starts from a fresh owner with three rows, so the expected positions do not
        // depend on earlier cases. Index 3 equals the row count and is the first one that appends.
        auto owner = make<TLines>();
        for (const char *n : {"a", "b", "c"})
            owner->add(n, 1, money(1));
        Ref<IRow> row;
        ASSERT_EQ(owner->set()->InsertRow(c.index, row), S_OK);
        ASSERT_TRUE(row) << c.index;
        ASSERT_EQ(owner->rows->GetCount(), 4);
        // Both sides are taken as IRow before comparing, since pointers to different interfaces of
        // one object may differ.
        EXPECT_EQ(query<IRow>(owner->rows->Get(c.expectedAt)).get(), row.get()) << "index " << c.index;
    }

    auto owner = make<TLines>();
    owner->add("a", 1, money(1));
    Ref<IRow> row;
    owner->set()->AddRow(row);
    ASSERT_TRUE(row);
    EXPECT_EQ(owner->rows->GetCount(), 2);
    EXPECT_EQ(query<IRow>(owner->rows->Get(1)).get(), row.get());

    // A source that makes nothing, or something that is not a row, adds nothing.
    for (Make m : {Make::Nothing, Make::NotARow}) {
        owner->kind = m;
        // On the first pass row still holds the line added above, so the null check that follows
        // shows that a failed call clears the output and does not leave the old row in it.
        owner->set()->AddRow(row);
        EXPECT_FALSE(row);
        owner->set()->InsertRow(0, row);
        EXPECT_FALSE(row);
        EXPECT_EQ(owner->rows->GetCount(), 2);
    }

    Ref<IInterfaceList> list = newInterfaceList();
    // The row set hands a paste on to its owner with index and list unchanged. The row count plays
    // no part here.
    EXPECT_EQ(owner->set()->PasteRows(1, list.get()), S_OK);
    EXPECT_EQ(owner->pastedAt, 1);
    EXPECT_EQ(owner->pasted, list.get());
}

TEST(RowCollectionTest, ColumnSums)
{
    auto owner = make<TLines>();
    owner->add("a", 2, money(10.25));
    owner->add("b", "3", money(-10.25)); // quantity as text: skipped
    owner->add("c", 1.5, QVariant());    // Null price: skipped
    // An entry that is no row sits in the list for the rest of the test. The sums must step over
    // it and still reach the rows added behind it.
    owner->rows->Add(identity(make<TNotARow>().get()));
    auto set = owner->set();
    QVariant sum;
    // Only rows a and c count: 2 + 1.5 = 3.5. The quantity "3" would read as a number, but as text
    // it is left out.
    set->GetColSum(1, sum);
    EXPECT_DOUBLE_EQ(sum.toDouble(), 3.5);
    set->GetColSum(2, sum); // adds up to 0: the empty text
    // The variant held 3.5 from the previous call. A zero sum, here 10.25 - 10.25, replaces it
    // with a string and not with a numeric 0.
    EXPECT_EQ(sum.typeId(), QMetaType::QString);
    EXPECT_EQ(sum.toString(), "");
    set->GetColSum(0, sum); // not summable
    EXPECT_EQ(sum.toString(), "");

    owner->line(1)->values[2] = money(1.5);
    // Row b now costs 1.5 in place of -10.25, so the sum is 10.25 + 1.5 = 11.75. The Null price of
    // row c still adds nothing.
    set->GetColSum(2, sum);
    ASSERT_EQ(sum.metaType(), QMetaType::fromType<Currency>()) << "money stays money";
    EXPECT_EQ(sum.value<Currency>(), Currency::fromDouble(11.75));

    // A summable column only counts on the rows that say so.
    owner->line(0)->summable = false;
    auto plain = make<TPlainLine>();
    plain->value = 4;
    owner->rows->Add(identity(plain.get()));
    // Row a drops out because its flags no longer carry cfSummable, and row b still has text. That
    // leaves 1.5 from row c and the integer 4 from the plain row.
    set->GetColSum(1, sum);
    EXPECT_DOUBLE_EQ(sum.toDouble(), 1.5 + 4);
}

TEST(RowCollectionTest, CellsOfPresentAndMissingRows)
{
    auto owner = make<TLines>();
    owner->add("a", 2, money(3));
    auto plain = make<TPlainLine>();
    owner->rows->Add(identity(plain.get()));
    auto set = owner->set();

    EXPECT_EQ(set->GetCellValue(0, 0).toString(), "a");
    // The column comes first and the row second in the cell calls, so this writes the quantity of
    // row 0.
    set->SetCellValue(1, 0, 7);
    EXPECT_EQ(owner->line(0)->values[1].toInt(), 7);
    EXPECT_EQ(set->GetCellFlags(2, 0), cfCurrency | cfSummable);
    EXPECT_EQ(set->GetCellHint(3, 0), "提示3");
    // TPlainLine implements IRow but not IRowEx, where GetColHint comes from, so the set has to
    // fall back to an empty hint.
    EXPECT_EQ(set->GetCellHint(0, 1), "") << "a row without hints";
    Ref<IRow> r;
    set->GetRow(1, r);
    EXPECT_EQ(r.get(), static_cast<IRow *>(plain.get()));

    // The list has two rows: -1 lies before it, 2 is the first index past the end and 50 is far
    // beyond.
    for (int missing : {-1, 2, 50}) {
        const QVariant v = set->GetCellValue(0, missing);
        EXPECT_TRUE(v.isNull()) << missing;
        EXPECT_EQ(set->GetCellFlags(0, missing), cfText);
        EXPECT_EQ(set->GetCellHint(0, missing), "");
        set->SetCellValue(0, missing, "x"); // nothing happens
        // On the first pass r still refers to the plain row, so the check below proves that a
        // missing row resets it.
        set->GetRow(missing, r);
        EXPECT_FALSE(r);
    }
    EXPECT_EQ(owner->rows->GetCount(), 2);
}

TEST(RowCollectionTest, StrToBool)
{
    struct Case
    {
        const char *text;
        // The value is compared only where the text is readable, so the false given for "" and
        // "yes" says nothing about the output of a failed call.
        bool readable, value;
    };
    // Besides the two words, numbers count as Booleans: 0 is false, while -1 and 2.5 are true. An
    // empty text and "yes" are refused.
    for (const Case &c : {Case{"True", true, true}, Case{"false", true, false}, Case{"-1", true, true},
                          Case{"0", true, false}, Case{"2.5", true, true}, Case{"", false, false},
                          Case{"yes", false, false}}) {
        bool v = false;
        EXPECT_EQ(TryStrToBool(c.text, v), c.readable) << c.text;
        if (c.readable) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

// ---- Money in digit columns -------------------------------------------------------------------

TEST(CurrencyViewTest, DigitsFillTheColumnsFromThePoint)
{
    struct Case
    {
        double amount;
        QStringList columns; // 10 columns, 2 decimals unless changed below
        QString symbol = {};
        bool showMinus = true;
        int decimals = 2;
        bool hideZero = false;
    };
    // A blank column. In Qt a null QString compares equal to an empty one, so either form from
    // ColumnTexts matches.
    const QString e;
    // The expected result when an amount does not fit: each column shows a star and no digits are
    // cut off.
    const QStringList stars(10, "*");
    // Digits are set from the right, decimals included. 12345678.9 needs 8 + 2 = 10 columns and
    // just fits, while 500000000 needs 9 + 2 = 11 and turns to stars. A minus or symbol takes the
    // column before the first digit: -12.5 fills columns 6 to 9 with 1250 and puts the minus in
    // column 5. Zero still shows one integer digit unless HideZero is set.
    const Case cases[] = {
        {7654321.98, {e, "7", "6", "5", "4", "3", "2", "1", "9", "8"}},
        {500000000, stars},
        {12345678.9, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}},
        {0, {e, e, e, e, e, e, e, "0", "0", "0"}},
        {0, QStringList(10, e), {}, true, 2, true},
        {-12.5, {e, e, e, e, e, "-", "1", "2", "5", "0"}},
        {-12.5, {e, e, e, e, e, e, "1", "2", "5", "0"}, {}, false},
        {12.5, {e, e, e, e, e, "¥", "1", "2", "5", "0"}, "¥"},
        {12345678, stars, "¥"},                                        // no column left for the symbol
        {1234.5, {e, e, e, e, e, e, "1", "2", "3", "5"}, {}, true, 0}, // rounded, no point
    };
    for (const Case &c : cases) {
        TCurrencyViewOption view;
        view.CurrencySymbol = c.symbol;
        view.ShowMinus = c.showMinus;
        view.Decimals = c.decimals;
        view.HideZero = c.hideZero;
        EXPECT_EQ(view.ColumnTexts(c.amount), c.columns) << c.amount << " " << c.symbol.toStdString();
    }
    TCurrencyViewOption left;
    left.CurrencySymbol = "¥";
    left.SymbolLeftmost = true;
    // The digits of 1.25 take columns 7 to 9, so a symbol next to them would stand in column 6.
    // SymbolLeftmost moves it to column 0.
    EXPECT_EQ(left.ColumnTexts(1.25).first(), "¥");
}

TEST(CurrencyViewTest, ColumnsAndLinesOfTheDefaults)
{
    TCurrencyViewOption view;
    const QRect cell(10, 0, 104, 20); // (104 - 9) = 95: columns of 9 pixels, the first 14
    // Nine one-pixel lines part the ten columns. The 95 pixels left give 9 per column and a
    // remainder of 5, which goes to the first: 9 + 5 = 14.
    EXPECT_EQ(view.ColumnWidth(cell, 0), 14);
    EXPECT_EQ(view.ColumnWidth(cell, 1), 9);
    EXPECT_EQ(view.ColumnLeft(cell, 0), 10);
    // Each step to the next column is 10 pixels, 9 for the column and 1 for the line, after the 5
    // extra pixels of the first column.
    EXPECT_EQ(view.ColumnLeft(cell, 1), 10 + 5 + 10);
    EXPECT_EQ(view.ColumnLeft(cell, 9), 10 + 5 + 90);
    EXPECT_EQ(view.ColumnLeft(cell, 9) + view.ColumnWidth(cell, 9), cell.left() + cell.width());

    // Red before the jiao column, black every three integer digits, silver elsewhere.
    for (int i = 1; i < 10; ++i) {
        // With two decimals, columns 0 to 7 are the integer digits and 8 and 9 the decimals, so
        // the point lies before 8. Counting threes back from there gives 5 and 2.
        const QColor expected = i == 8               ? QColor(Qt::red)
                                : (i == 5 || i == 2) ? QColor(Qt::black)
                                                     : view.LineColor;
        EXPECT_EQ(view.LineColorBefore(i), expected) << i;
    }

    QImage image(120, 20, QImage::Format_RGB32);
    // Green is none of the colours expected inside the cell, so a pixel painted beyond its edge
    // would show.
    image.fill(Qt::green);
    QPainter p(&image);
    p.setPen(Qt::blue);
    const QFont before = p.font();
    view.Draw(p, cell, 7654321.98);
    EXPECT_EQ(p.pen().color(), QColor(Qt::blue)) << "the painter is left as it was";
    EXPECT_EQ(p.font(), before);
    p.end();
    const auto at = [&](int x) { return image.pixelColor(x, 1); };
    // A line occupies the pixel just left of its column. Column 8 starts at 10 + 5 + 80 = 95, so
    // the red line is at x = 94.
    EXPECT_EQ(at(view.ColumnLeft(cell, 8) - 1), QColor(Qt::red));
    EXPECT_EQ(at(view.ColumnLeft(cell, 5) - 1), QColor(Qt::black));
    EXPECT_EQ(at(view.ColumnLeft(cell, 3) - 1), view.LineColor);
    EXPECT_EQ(at(cell.left()), view.BackgroundColor);
    EXPECT_EQ(at(5), QColor(Qt::green)) << "nothing outside the cell";

    view.NegativeBackground = true;
    QImage negative(120, 20, QImage::Format_RGB32);
    QPainter n(&negative);
    view.Draw(n, cell, -1);
    n.end();
    EXPECT_EQ(negative.pixelColor(cell.left(), 1), QColor(Qt::red));
}

// ---- The cell painter -------------------------------------------------------------------------

class CellPainterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        owner = make<TLines>();
        // The gift value is the text "True" and not a bool, so the check box tests also cover
        // reading a Boolean from text.
        owner->add("配件甲", 1234, money(56.5), "True");
        // The query goes through TLines::getInterface, which passes it to the operation object, so
        // the painter works on this owner's rows.
        painter = query<ICellPainter>(static_cast<IRowSource *>(owner.get()));
        ASSERT_TRUE(painter);
    }
    // Draws one cell of row 0 on white and gives the image.
    QImage draw(int column)
    {
        QImage image(cell.width(), cell.height(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setPen(Qt::black);
        // A fixed point size keeps the text height from following the default font size, since the
        // tests look for marks in the bottom three pixel rows.
        p.setFont(QFont(p.font().family(), 9));
        EXPECT_EQ(painter->DrawCell(p, column, cell, 0), S_OK);
        return image;
    }
    // Pixels in the rectangle that are of the colour.
    static int count(const QImage &image, const QRect &area, const QColor &color)
    {
        int n = 0;
        // QRect::bottom and right name the last pixel inside the rectangle, hence <=. Colours must
        // match exactly, so blended edge pixels of text are not counted.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += image.pixelColor(x, y) == color;
        return n;
    }
    static int nonWhite(const QImage &image, const QRect &area)
    {
        return area.width() * area.height() - count(image, area, Qt::white);
    }
    // The lowest three pixel rows of the left or right half of the cell, where marks are looked
    // for. For the 200 by 24 cell the right half is x 100 to 199, y 21 to 23.
    QRect bottom(bool right) const
    {
        return right ? QRect(cell.width() / 2, cell.height() - 3, cell.width() / 2, 3)
                     : QRect(0, cell.height() - 3, cell.width() / 2, 3);
    }

    // The cell starts at 0, 0 and the image has its size, so cell and image coordinates are the
    // same.
    const QRect cell{0, 0, 200, 24};
    Ref<TLines> owner;
    // Declared after owner and so released before it, while the operation object behind it still
    // exists.
    Ref<ICellPainter> painter;
};

TEST_F(CellPainterTest, MarksSitUnderTheTextOnItsSide)
{
    // Taken from the application palette because the highlight colour differs between platforms
    // and themes.
    const QColor highlight = QGuiApplication::palette().color(QPalette::Highlight);
    // Plain cells: no marks.
    EXPECT_EQ(nonWhite(draw(0), bottom(false)), 0);
    EXPECT_EQ(nonWhite(draw(1), bottom(true)), 0);

    owner->line(0)->extraFlags = cfMarked;
    QImage text = draw(0);
    EXPECT_GT(count(text, bottom(false), highlight), 0) << "text: left, in the highlight colour";
    EXPECT_EQ(nonWhite(text, bottom(true)), 0);

    // This replaces cfMarked and does not add to it, so only the invalid state is drawn.
    owner->line(0)->extraFlags = cfInvalid;
    QImage number = draw(1);
    EXPECT_GT(count(number, bottom(true), Qt::red), 0) << "an invalid number is marked red at the right";
    EXPECT_EQ(nonWhite(number, bottom(false)), 0);
    QImage invalidText = draw(0);
    EXPECT_GT(count(invalidText, bottom(false), highlight), 0)
        << "an invalid text is marked in the highlight colour";

    owner->line(0)->extraFlags = cfMarked | cfInvalid;
    EXPECT_EQ(count(draw(2), bottom(true), Qt::red), 0) << "marked wins over invalid";

    // A one-character text is still marked as wide as "AB".
    owner->line(0)->extraFlags = cfMarked;
    owner->line(0)->values[0] = "x";
    EXPECT_GT(count(draw(0), bottom(false), highlight), 0);
}

TEST_F(CellPainterTest, MoneyGridCheckBoxes)
{
    // Money with the grid flag draws ruled columns over the whole cell.
    owner->line(0)->extraFlags = cfMoneyGrid;
    QImage grid = draw(2);
    TCurrencyViewOption defaults;
    // The 200 pixel cell leaves 191 for ten columns: 19 each and 1 extra for the first. Column 8
    // starts at 1 + 8 * 20 = 161, so its red line is at x = 160.
    EXPECT_EQ(grid.pixelColor(defaults.ColumnLeft(cell, 8) - 1, 1), QColor(Qt::red));
    // Without a numeric value it is plain right-aligned text again.
    owner->line(0)->values[2] = "n/a";
    EXPECT_NE(draw(2).pixelColor(defaults.ColumnLeft(cell, 8) - 1, 1), QColor(Qt::red));
    // The flags apply to each column of the row, so the grid flag is cleared before the check box
    // column is drawn.
    owner->line(0)->extraFlags = 0;

    // Check box with text: a box at the left, the column caption beside it; checked, unchecked
    // and grey for a value that is no Boolean.
    const QRect box(3, 3, cell.height() - 6, cell.height() - 6);
    // The box is 18 pixels square. Taking 3 off each side leaves a 12 pixel square without the
    // frame, so black found there belongs to the tick.
    const QRect tick = box.adjusted(3, 3, -3, -3);
    QImage on = draw(3);
    EXPECT_GT(count(on, tick, Qt::black), 0);
    EXPECT_GT(nonWhite(on, QRect(box.right() + 4, 0, 60, cell.height())), 0) << "the caption";
    owner->line(0)->values[3] = "0";
    EXPECT_EQ(nonWhite(draw(3), tick), 0);
    owner->line(0)->values[3] = "maybe";
    QImage grey = draw(3);
    EXPECT_EQ(count(grey, tick, Qt::black), 0);
    EXPECT_GT(count(grey, tick, QColor(0xE0, 0xE0, 0xE0)), 0);

    // A bare check box sits in the middle and is only ticked for true; no grey state.
    struct Bare : TLine
    {
        // Without cfCheckText the column is a bare box. The override also bypasses extraFlags for
        // this column.
        int GetColFlags(int c) override { return c == 3 ? cfCheckBox : TLine::GetColFlags(c); }
    };
    auto bare = make<Bare>();
    bare->values[3] = "maybe";
    owner->rows->Clear();
    // The bare row becomes row 0, the one draw() paints. The local reference stays valid, so its
    // value can still be changed below.
    owner->rows->Add(identity(static_cast<IRowEx *>(bare.get())));
    const QRect middle(cell.width() / 2 - 3, cell.height() / 2 - 3, 6, 6);
    EXPECT_EQ(count(draw(3), middle, Qt::black), 0) << "not a Boolean: not ticked";
    // The left 20 pixels are where the box with text had its grey fill.
    EXPECT_EQ(count(draw(3), QRect(0, 0, 20, cell.height()), QColor(0xE0, 0xE0, 0xE0)), 0) << "and not grey";
    bare->values[3] = true;
    EXPECT_GT(count(draw(3), middle, Qt::black), 0);
}

} // namespace
} // namespace zq::test
