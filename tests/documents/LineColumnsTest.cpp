// Each document line class as the grid and a list of lines show it: the grid's columns by
// caption and kind, what the checks mark and hint over lines that pass and fail them, the cells as
// shown, and the list columns of a line that knows no book (costs withheld).
#include "support/LinesFixture.h"

#include "documents/AdvWareRow.h"
#include "support/ColumnChecks.h"
#include "support/LineColumnCases.h"
#include "support/TestValues.h"

namespace zq::test {
namespace {

// Crosses a table of line states with a table of line classes and compares what each freshly built
// line reports with the expected columns, flags, hints and cell texts. These enumerators are
// positions in kLineScenarios: both tests compare them with the loop index, so a scenario that is
// added, removed or moved must change in both places. TLineInScenario makes the part and the line,
// lets the scenario's function fill them and hands out the grid and list interfaces, which the
// tests then read. A cell that a class's checks do not name is still compared, with no hint and
// its plain flags, so an unexpected mark fails as a lost one does.
enum TLineScenario { kNoPart, kSound, kWrong, kBeyond, kFraction, kBetween, kFarAbove, kFree };

// One state of a line, written once for all the classes. The expected grid texts are shared too,
// which is why 车型 has a field of its own: the plain grid has no such column.
struct TLineScenarioCase
{
    const char *name;
    // Fills the line through the common base, so one function serves each class. The part arrives
    // with its number and id set but not yet put into the line; a scenario without a part simply
    // leaves out SetWare.
    void (*set)(TAdvWareRowBase &line, FakeWare &part);
    // 配件编号 | 名称 | 单位 | 数量 | 单价 | 合计 as the grid shows them, and 车型 where the grid has it.
    const char *grid;
    const char *car;
};

// Parts cost 10, are bought at 8 and sold at 15, with 5 in stock, unit 件 and car EQ140.
const TLineScenarioCase kLineScenarios[] = {
    {"no part", [](TAdvWareRowBase &l, FakeWare &) { l.EnteredCode = QStringLiteral("X-9"); },
     "X-9 |  |  | 0 | 0.00 | 0.00", ""},
    {"sound",
     [](TAdvWareRowBase &l, FakeWare &p) {
         // SetWare goes before the other fields because it fills unit, car model and price from
         // the part and turns a quantity of 0 into 1. Values set earlier would be overwritten.
         l.SetWare(&p);
         l.Number = Currency(2);
         l.PerPrice = Currency(10);
     },
     "P-001 | 机油滤清器 | 件 | 2 | 10.00 | 20.00", "EQ140"},
    {"unit, car, zero, negative, memo",
     [](TAdvWareRowBase &l, FakeWare &p) {
         l.SetWare(&p);
         l.UnitName = QStringLiteral("箱");
         l.ApplyCar = QStringLiteral("CA141");
         // Zero has to be set after SetWare, which would make it 1. The amount is then 0 x -1 and
         // shows as 0.00, while the price cell still shows -1.00.
         l.Number = Currency();
         l.PerPrice = Currency(-1);
         // A memo takes the place of the part's name and number in the row header's hint.
         // TInAdvWareRow puts a heading before the memo and has no header hint without one;
         // TAdvCommWareRow has none in either case.
         l.Comments = QStringLiteral("备注");
     },
     "P-001 | 机油滤清器 | 箱 | 0 | -1.00 | 0.00", "CA141"},
    {"beyond stock, above cost",
     [](TAdvWareRowBase &l, FakeWare &p) {
         l.SetWare(&p);
         l.Number = Currency(9);
         // 11.5 lies above 110 % of the cost (10 x 1.1 = 11), so receipts and transfers mark it
         // invalid. It is also above the cost and below the sale price of 15, so issues and
         // quotations have nothing to say about the price and complain about the quantity alone, 9
         // against a stock of 5.
         l.PerPrice = money("11.5");
     },
     "P-001 | 机油滤清器 | 件 | 9 | 11.50 | 103.50", "EQ140"},
    {"fraction, below cost",
     [](TAdvWareRowBase &l, FakeWare &p) {
         l.SetWare(&p);
         l.Number = money("0.5");
         // 7.5 is under 80 % of the cost (8), which receipts and transfers mark, and under the
         // cost itself, which issues refuse. The quantity of 0.5 is below 1 but not 0, so it gets
         // a hint from some classes and a mark from none.
         l.PerPrice = money("7.5");
     },
     "P-001 | 机油滤清器 | 件 | 0.5 | 7.50 | 3.75", "EQ140"},
    {"between purchase price and cost",
     [](TAdvWareRowBase &l, FakeWare &p) {
         l.SetWare(&p);
         // 9 separates the two kinds of price check: it is within 80 % to 110 % of the cost (8 to
         // 11), so receipts and transfers accept it, yet below the cost of 10, so issues call it
         // too low. The quantity is the 1 that SetWare fills in.
         l.PerPrice = Currency(9);
     },
     "P-001 | 机油滤清器 | 件 | 1 | 9.00 | 9.00", "EQ140"},
    {"far above sale price",
     [](TAdvWareRowBase &l, FakeWare &p) {
         l.SetWare(&p);
         l.PerPrice = Currency(100);
     },
     "P-001 | 机油滤清器 | 件 | 1 | 100.00 | 100.00", "EQ140"},
    {"assembly, free",
     [](TAdvWareRowBase &l, FakeWare &p) {
         // A part with a model loses the hint about a missing assembly template that
         // TAssemblyToAdvWareRow gives on number and name in the other scenarios with a part.
         p.model = QStringLiteral("<x/>");
         p.assemblyCost = Currency(3);
         l.SetWare(&p);
         // Exactly the stock of 5, the largest quantity that does not count as short.
         l.Number = Currency(5);
         l.PerPrice = Currency();
     },
     "P-001 | 机油滤清器 | 件 | 5 | 0.00 | 0.00", "EQ140"},
};

// The hint of the row's header, where a caption would stand.
const char *const kRowHeader = "";

// A grid cell the checks mark (cfInvalid, cfMarked or neither) or give a hint, in a scenario;
// every cell not named has its plain flags and no hint.
struct TLineCellCheck
{
    TLineScenario scenario;
    const char *caption;
    // Added to the column's plain flags, so it can set a mark but not take a flag away. With 0 the
    // cell has a hint and no mark.
    CellFlags mark;
    // Compared in full, including line breaks and the space after X-9 in the hint for an unknown
    // number.
    const char *hint;
};

// What one class is expected to show. A null list means that the class must offer no list columns,
// and the captions and cells after it then stay empty.
struct TLineClassCase
{
    const char *name;
    Ref<TWareRow> (*make)();
    bool car; // the grid has 车型
    QList<TLineCellCheck> checks;
    // The list side: its columns, the captions of the cells looked at and those cells per scenario.
    const QList<TColumnCase> &(*list)();
    QStringList listCaptions;
    // Scenarios not named here still have their list columns checked, but not their cells. In
    // kNoPart the number is blank, although the grid shows the typed X-9.
    QList<std::pair<TLineScenario, const char *>> listCells;
};

const QList<TColumnCase> kPlainGrid = {
    {"配件编号", cfText}, {"名称", cfText},
    {"单位", cfText},     {"数量", cfNumber | cfSummable},
    {"单价", cfCurrency}, {"合计", cfCurrency | cfSummable | cfMoneyGrid},
};
// 车型 at index 2 moves the columns after it by one: 数量 is column 4 here and 3 in the plain grid, 单价
// is 5 instead of 4.
const QList<TColumnCase> kCarGrid = {
    {"配件编号", cfText},
    {"名称", cfText},
    {"车型", cfText},
    {"单位", cfText},
    {"数量", cfNumber | cfSummable},
    {"单价", cfCurrency},
    {"合计", cfCurrency | cfSummable | cfMoneyGrid},
};

// The classes judge the same line differently, so an entry cannot be copied from one to another
// unchecked. Nine pieces against a stock of 5 are invalid for TOutAdvWareRow, a mere hint for
// TQuotationAdvWareRow and no matter for TInAdvWareRow; a price of 100 is marked by the first and
// invalid for the second. The two assembly classes and TAdvCommWareRow give hints without marks.
// *** stands where a cost is withheld.
const QList<TLineClassCase> kLineClasses = {
    {"TAdvCommWareRow",
     &NewWareRowOf<TAdvCommWareRow>,
     false,
     {
         {kWrong, "单位", 0, "单位错误"},
         {kWrong, "数量", 0, "数量小于1"},
         {kWrong, "单价", 0, "价格不正确"},
         {kFraction, "数量", 0, "数量小于1"},
         {kFree, "单价", 0, "价格不正确"},
     },
     nullptr,
     {},
     {}},
    {"TMoveAdvWareRow",
     &NewWareRowOf<TMoveAdvWareRow>,
     false,
     {
         {kNoPart, "配件编号", cfInvalid, "无效的配件编号 X-9 "},
         {kSound, kRowHeader, 0, "机油滤清器\r\nP-001"},
         {kWrong, kRowHeader, 0, "备注"},
         {kWrong, "单位", cfInvalid, "单位不正确"},
         {kWrong, "数量", cfInvalid, "数量不能为0"},
         {kWrong, "单价", cfInvalid, "价格不能为负数"},
         {kBeyond, kRowHeader, 0, "机油滤清器\r\nP-001"},
         {kBeyond, "单价", cfInvalid, "价格超过平均订货价格(***)10%\r\n请核实价格"},
         {kFraction, kRowHeader, 0, "机油滤清器\r\nP-001"},
         {kFraction, "单价", cfMarked, "价格低于平均订货价格(***)80%\r\n请核实价格"},
         {kBetween, kRowHeader, 0, "机油滤清器\r\nP-001"},
         {kFarAbove, kRowHeader, 0, "机油滤清器\r\nP-001"},
         {kFarAbove, "单价", cfInvalid, "价格超过平均订货价格(***)10%\r\n请核实价格"},
         {kFree, kRowHeader, 0, "机油滤清器\r\nP-001"},
         {kFree, "单价", cfMarked, "价格低于平均订货价格(***)80%\r\n请核实价格"},
     },
     MoveLineListColumns,
     {"配件编号", "名称", "车型", "单位", "数量", "库存数", "单价", "合计", "成本价", "销价合计", "备注"},
     {{kNoPart, " |  |  |  | 0 |  | 0.00 | 0.00 | *** | *** | "},
      {kWrong, "P-001 | 机油滤清器 | EQ140 | 箱 | 0 | 5 | -1.00 | 0.00 | *** | *** | 备注"},
      {kFree, "P-001 | 机油滤清器 | EQ140 | 件 | 5 | 5 | 0.00 | 0.00 | *** | *** | "}}},
    {"TAssemblyFromAdvWareRow",
     &NewWareRowOf<TAssemblyFromAdvWareRow>,
     false,
     {
         {kSound, kRowHeader, 0, "机油滤清器\r\nP-001"},
         {kWrong, kRowHeader, 0, "备注"},
         {kWrong, "单位", 0, "单位不正确"},
         {kWrong, "数量", 0, "出库数量不能为负数或零"},
         {kWrong, "单价", 0, "价格过低"},
         {kBeyond, kRowHeader, 0, "机油滤清器\r\nP-001"},
         {kBeyond, "数量", 0, "现有库存量5不足以出库"},
         {kFraction, kRowHeader, 0, "机油滤清器\r\nP-001"},
         {kFraction, "数量", 0, "出库数量不能为负数或零"},
         {kFraction, "单价", 0, "价格过低"},
         {kBetween, kRowHeader, 0, "机油滤清器\r\nP-001"},
         {kBetween, "单价", 0, "价格过低"},
         {kFarAbove, kRowHeader, 0, "机油滤清器\r\nP-001"},
         {kFarAbove, "单价", 0, "价格过高"},
         {kFree, kRowHeader, 0, "机油滤清器\r\nP-001"},
         {kFree, "单价", 0, "价格过低"},
     },
     AssemblyLineListColumns,
     {"配件编号", "名称", "库存数", "成本价", "装配成本", "单位", "数量", "单价", "合计", "备注"},
     {{kNoPart, " |  |  | *** | *** |  | 0 | 0.00 | 0.00 | "},
      {kWrong, "P-001 | 机油滤清器 | 5 | *** | *** | 箱 | 0 | -1.00 | 0.00 | 备注"},
      {kFree, "P-001 | 机油滤清器 | 5 | *** | *** | 件 | 5 | 0.00 | 0.00 | "}}},
    {"TAssemblyToAdvWareRow",
     &NewWareRowOf<TAssemblyToAdvWareRow>,
     false,
     {
         {kNoPart, "配件编号", 0, "无效的配件编号 X-9 "},
         {kSound, kRowHeader, 0, "机油滤清器\r\nP-001"},
         {kSound, "配件编号", 0, "机油滤清器没有设定装配模板"},
         {kSound, "名称", 0, "机油滤清器没有设定装配模板"},
         {kWrong, kRowHeader, 0, "备注"},
         {kWrong, "配件编号", 0, "机油滤清器没有设定装配模板"},
         {kWrong, "名称", 0, "机油滤清器没有设定装配模板"},
         {kWrong, "单位", 0, "单位不正确"},
         {kWrong, "数量", 0, "数量不能为0"},
         {kWrong, "单价", 0, "价格不能为负数"},
         {kBeyond, kRowHeader, 0, "机油滤清器\r\nP-001"},
         {kBeyond, "配件编号", 0, "机油滤清器没有设定装配模板"},
         {kBeyond, "名称", 0, "机油滤清器没有设定装配模板"},
         {kBeyond, "单价", 0, "价格超过平均订货价格(***)10%\r\n请核实价格"},
         {kFraction, kRowHeader, 0, "机油滤清器\r\nP-001"},
         {kFraction, "配件编号", 0, "机油滤清器没有设定装配模板"},
         {kFraction, "名称", 0, "机油滤清器没有设定装配模板"},
         {kFraction, "单价", 0, "价格低于平均订货价格(***)80%\r\n请核实价格"},
         {kBetween, kRowHeader, 0, "机油滤清器\r\nP-001"},
         {kBetween, "配件编号", 0, "机油滤清器没有设定装配模板"},
         {kBetween, "名称", 0, "机油滤清器没有设定装配模板"},
         {kFarAbove, kRowHeader, 0, "机油滤清器\r\nP-001"},
         {kFarAbove, "配件编号", 0, "机油滤清器没有设定装配模板"},
         {kFarAbove, "名称", 0, "机油滤清器没有设定装配模板"},
         {kFarAbove, "单价", 0, "价格超过平均订货价格(***)10%\r\n请核实价格"},
         {kFree, kRowHeader, 0, "机油滤清器\r\nP-001"},
         {kFree, "单价", 0, "价格低于平均订货价格(***)80%\r\n请核实价格"},
     },
     AssemblyLineListColumns,
     {"配件编号", "名称", "库存数", "成本价", "装配成本", "单位", "数量", "单价", "合计", "备注"},
     {{kNoPart, " |  |  | *** | *** |  | 0 | 0.00 | 0.00 | "},
      {kWrong, "P-001 | 机油滤清器 | 5 | *** | *** | 箱 | 0 | -1.00 | 0.00 | 备注"},
      {kFree, "P-001 | 机油滤清器 | 5 | *** | *** | 件 | 5 | 0.00 | 0.00 | "}}},
    {"TInAdvWareRow",
     &NewWareRowOf<TInAdvWareRow>,
     true,
     {
         {kNoPart, "配件编号", cfInvalid, "无效的配件编号 X-9 "},
         {kWrong, kRowHeader, 0, "该行备注:\r\n备注"},
         {kWrong, "车型", cfInvalid, "使用车型错误"},
         {kWrong, "单位", cfMarked, "单位不正确"},
         {kWrong, "数量", cfInvalid, "数量不能为0"},
         {kWrong, "单价", cfInvalid, "价格不能为负数"},
         {kBeyond, "单价", cfInvalid, "价格超过平均订货价格(***)10%\r\n请核实价格"},
         {kFraction, "单价", cfMarked, "价格低于平均订货价格(***)80%\r\n请核实价格"},
         {kFarAbove, "单价", cfInvalid, "价格超过平均订货价格(***)10%\r\n请核实价格"},
         {kFree, "单价", cfMarked, "价格低于平均订货价格(***)80%\r\n请核实价格"},
     },
     ReceiptLineListColumns,
     {"配件编号", "名称", "车型", "适用车型", "库存数", "成本价", "单位", "数量", "单价", "合计", "备注"},
     {{kNoPart, " |  |  |  |  | *** |  | 0 | 0.00 | 0.00 | "},
      {kWrong, "P-001 | 机油滤清器 | CA141 | EQ140 | 5 | *** | 箱 | 0 | -1.00 | 0.00 | 备注"},
      {kFree, "P-001 | 机油滤清器 | EQ140 | EQ140 | 5 | *** | 件 | 5 | 0.00 | 0.00 | "}}},
    {"TOutAdvWareRow",
     &NewWareRowOf<TOutAdvWareRow>,
     true,
     {
         {kNoPart, "配件编号", cfInvalid, "无效的配件编号 X-9 "},
         {kSound, kRowHeader, 0, "机油滤清器\r\nP-001"},
         {kSound, "数量", 0, "现有库存量 5"},
         {kWrong, kRowHeader, 0, "备注"},
         {kWrong, "车型", cfInvalid, "使用车型错误"},
         {kWrong, "单位", cfInvalid, "单位不正确"},
         {kWrong, "数量", cfInvalid, "出库数量不能为负数或零"},
         {kWrong, "单价", cfInvalid, "价格过低"},
         {kBeyond, kRowHeader, 0, "机油滤清器\r\nP-001"},
         {kBeyond, "数量", cfInvalid, "现有库存量5不足以出库"},
         {kFraction, kRowHeader, 0, "机油滤清器\r\nP-001"},
         {kFraction, "数量", 0, "出库数量不能为负数或零"},
         {kFraction, "单价", cfInvalid, "价格过低"},
         {kBetween, kRowHeader, 0, "机油滤清器\r\nP-001"},
         {kBetween, "数量", 0, "现有库存量 5"},
         {kBetween, "单价", cfInvalid, "价格过低"},
         {kFarAbove, kRowHeader, 0, "机油滤清器\r\nP-001"},
         {kFarAbove, "数量", 0, "现有库存量 5"},
         {kFarAbove, "单价", cfMarked, "价格过高"},
         {kFree, kRowHeader, 0, "机油滤清器\r\nP-001"},
         {kFree, "数量", 0, "现有库存量 5"},
         {kFree, "单价", cfInvalid, "价格过低"},
     },
     IssueLineListColumns,
     {"配件编号", "名称", "车型", "适用车型", "单位", "库存数", "数量", "单价", "合计", "毛利", "参考单价",
      "备注"},
     {{kNoPart, " |  |  |  |  |  | 0 | 0.00 | 0.00 | *** | *** | "},
      {kWrong, "P-001 | 机油滤清器 | CA141 | EQ140 | 箱 | 5 | 0 | -1.00 | 0.00 | *** | *** | 备注"},
      {kFree, "P-001 | 机油滤清器 | EQ140 | EQ140 | 件 | 5 | 5 | 0.00 | 0.00 | *** | *** | "}}},
    {"TQuotationAdvWareRow",
     &NewWareRowOf<TQuotationAdvWareRow>,
     true,
     {
         {kNoPart, "配件编号", cfInvalid, "无效的配件编号 X-9 "},
         {kSound, kRowHeader, 0, "机油滤清器\r\nP-001"},
         {kSound, "数量", 0, "现有总库存量 5"},
         {kWrong, kRowHeader, 0, "备注"},
         {kWrong, "车型", cfInvalid, "使用车型错误"},
         {kWrong, "单位", cfInvalid, "单位不正确"},
         {kWrong, "数量", cfInvalid, "出库数量不能为负数或零"},
         {kWrong, "单价", cfInvalid, "价格过低"},
         {kBeyond, kRowHeader, 0, "机油滤清器\r\nP-001"},
         {kBeyond, "数量", 0, "现有库存量5不足以出库"},
         {kFraction, kRowHeader, 0, "机油滤清器\r\nP-001"},
         {kFraction, "数量", 0, "出库数量不能为负数或零"},
         {kFraction, "单价", cfInvalid, "价格过低"},
         {kBetween, kRowHeader, 0, "机油滤清器\r\nP-001"},
         {kBetween, "数量", 0, "现有总库存量 5"},
         {kBetween, "单价", cfInvalid, "价格过低"},
         {kFarAbove, kRowHeader, 0, "机油滤清器\r\nP-001"},
         {kFarAbove, "数量", 0, "现有总库存量 5"},
         {kFarAbove, "单价", cfInvalid, "价格过高"},
         {kFree, kRowHeader, 0, "机油滤清器\r\nP-001"},
         {kFree, "数量", 0, "现有总库存量 5"},
         {kFree, "单价", cfInvalid, "价格过低"},
     },
     QuotationLineListColumns,
     {"配件编号", "名称", "车型", "适用车型", "库存数", "单位", "数量", "单价", "合计", "单价*", "合计*",
      "备注"},
     {{kNoPart, " |  |  |  |  |  | 0 | 0.00 | 0.00 |  |  | "},
      {kWrong, "P-001 | 机油滤清器 | CA141 | EQ140 | 5 | 箱 | 0 | -1.00 | 0.00 |  |  | 备注"},
      {kFree, "P-001 | 机油滤清器 | EQ140 | EQ140 | 5 | 件 | 5 | 0.00 | 0.00 |  |  | "}}},
};

// A line of the class in the scenario, over a part of its own.
struct TLineInScenario
{
    // A new part for each line, because the last scenario changes the part itself: a shared one
    // would carry its model into the classes that follow and remove their template hints. Declared
    // first, it is released last, after the line and its interfaces.
    Ref<FakeWare> part = make<FakeWare>();
    Ref<TWareRow> line;
    Ref<IRowEx> grid;
    Ref<IListItemEx> list;

    TLineInScenario(const TLineClassCase &c, const TLineScenarioCase &s)
    {
        part->code = QStringLiteral("P-001");
        part->id = Guid::literal("{11111111-2222-3333-4444-555555555555}");
        line = c.make();
        // The cast gives null for a class that does not derive from TAdvWareRowBase, so each class
        // in kLineClasses has to. Number and id are set on the part before this, since SetWare
        // takes the id over into the line.
        s.set(*dynamic_cast<TAdvWareRowBase *>(line.get()), *part);
        grid = query<IRowEx>(static_cast<IWareRow *>(line.get()));
        list = query<IListItemEx>(static_cast<IWareRow *>(line.get()));
    }
};

TEST(LineColumnsTest, GridShowsEachLineWithTheChecksMarksAndHints)
{
    for (const TLineClassCase &c : kLineClasses)
        for (int s = 0; s < int(std::size(kLineScenarios)); ++s) {
            const TLineScenarioCase &scenario = kLineScenarios[s];
            SCOPED_TRACE(std::string(c.name) + ", " + scenario.name);
            TLineInScenario line(c, scenario);
            ASSERT_TRUE(line.grid);
            // A copy, because the marks of this scenario are added to it below and must not reach
            // the next one.
            QList<TColumnCase> columns = c.car ? kCarGrid : kPlainGrid;
            QMap<QString, QString> hints;
            for (const TLineCellCheck &check : c.checks)
                if (check.scenario == s) {
                    hints[QString::fromUtf8(check.caption)] = QString::fromUtf8(check.hint);
                    // A row header entry has an empty caption, which matches no column, so just
                    // its hint counts. For kWrong on TInAdvWareRow, 单位 goes from cfText to cfText
                    // | cfMarked.
                    for (TColumnCase &column : columns)
                        if (qstrcmp(column.caption, check.caption) == 0)
                            column.flags |= check.mark;
                }
            EXPECT_TRUE(GridColumnsAre(line.grid.get(), columns));
            EXPECT_EQ(line.grid->GetColHint(-1).toStdString(),
                      hints.value(QString::fromUtf8(kRowHeader)).toStdString());
            // Goes over the grid's own columns and not over the checks; a caption without an entry
            // yields an empty string, so a hint nobody expected is reported.
            for (int col = 0; col < line.grid->GetColCount(); ++col) {
                EXPECT_EQ(line.grid->GetColHint(col).toStdString(),
                          hints.value(line.grid->GetColCaption(col)).toStdString())
                    << line.grid->GetColCaption(col).toStdString();
            }
            EXPECT_EQ(ShownGridCells(line.grid.get(), {"配件编号", "名称", "单位", "数量", "单价", "合计"})
                          .toStdString(),
                      scenario.grid);
            if (c.car) {
                EXPECT_EQ(ShownGridCells(line.grid.get(), {"车型"}).toStdString(), scenario.car);
            }
            // The amount is the quantity at the price.
            const int number = GridColumnNamed(line.grid.get(), QStringLiteral("数量"));
            const int price = GridColumnNamed(line.grid.get(), QStringLiteral("单价"));
            const int amount = GridColumnNamed(line.grid.get(), QStringLiteral("合计"));
            // Compares the values behind the cells, not their texts, so the relation holds apart
            // from the formatting: 0.5 x 7.5 must give 3.75.
            EXPECT_EQ(line.grid->GetColValue(amount).value<Currency>(),
                      line.grid->GetColValue(number).value<Currency>() *
                          line.grid->GetColValue(price).value<Currency>());
        }
}

TEST(LineColumnsTest, ListSideOfALineWithoutABookWithholdsCosts)
{
    for (const TLineClassCase &c : kLineClasses)
        for (int s = 0; s < int(std::size(kLineScenarios)); ++s) {
            SCOPED_TRACE(std::string(c.name) + ", " + kLineScenarios[s].name);
            TLineInScenario line(c, kLineScenarios[s]);
            if (!c.list) {
                // Either a missing list interface or one with no columns will do.
                EXPECT_FALSE(line.list && line.list->GetColCount() > 0);
                continue;
            }
            // Ends the whole test when it fails, as the checks below use the pointer; the EXPECT
            // checks let the remaining pairs run.
            ASSERT_TRUE(line.list);
            EXPECT_TRUE(ListColumnsAre(line.list.get(), c.list(), true));
            for (const auto &[scenario, cells] : c.listCells) {
                if (scenario == s) {
                    EXPECT_EQ(ShownCells(line.list.get(), c.listCaptions).toStdString(), cells);
                }
            }
        }
}

} // namespace
} // namespace zq::test
