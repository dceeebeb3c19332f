// Every cell of every document line class (grid and list side: caption, value, flags, hint,
// hidden state) over lines that pass and fail each check, held against the table the line
// classes gave before their columns were described once.
#include "support/LinesFixture.h"
#include "support/RowDump.h"

#include "documents/AdvWareRow.h"
#include "expected/LineColumns.inc"
#include "support/TestValues.h"

namespace zq::test {
namespace {

struct Scenario
{
    const char *name;
    void (*set)(TAdvWareRowBase &line, FakeWare &part);
};

// Parts cost 10, are bought at 8 and sold at 15, with 5 in stock, unit 件 and car EQ140.
const Scenario scenarios[] = {
    {"no part", [](TAdvWareRowBase &l, FakeWare &) { l.EnteredCode = QStringLiteral("X-9"); }},
    {"sound",
     [](TAdvWareRowBase &l, FakeWare &p) {
         l.SetWare(&p);
         l.Number = Currency(2);
         l.PerPrice = Currency(10);
     }},
    {"unit, car, zero, negative, memo",
     [](TAdvWareRowBase &l, FakeWare &p) {
         l.SetWare(&p);
         l.UnitName = QStringLiteral("箱");
         l.ApplyCar = QStringLiteral("CA141");
         l.Number = Currency();
         l.PerPrice = Currency(-1);
         l.Comments = QStringLiteral("备注");
     }},
    {"beyond stock, above cost",
     [](TAdvWareRowBase &l, FakeWare &p) {
         l.SetWare(&p);
         l.Number = Currency(9);
         l.PerPrice = money("11.5");
     }},
    {"fraction, below cost",
     [](TAdvWareRowBase &l, FakeWare &p) {
         l.SetWare(&p);
         l.Number = money("0.5");
         l.PerPrice = money("7.5");
     }},
    {"between purchase price and cost",
     [](TAdvWareRowBase &l, FakeWare &p) {
         l.SetWare(&p);
         l.PerPrice = Currency(9);
     }},
    {"far above sale price",
     [](TAdvWareRowBase &l, FakeWare &p) {
         l.SetWare(&p);
         l.PerPrice = Currency(100);
     }},
    {"assembly, free",
     [](TAdvWareRowBase &l, FakeWare &p) {
         p.model = QStringLiteral("<x/>");
         p.assemblyCost = Currency(3);
         l.SetWare(&p);
         l.Number = Currency(5);
         l.PerPrice = Currency();
     }},
};

template <class T> QStringList dumpLines()
{
    QStringList lines;
    for (const Scenario &s : scenarios) {
        auto part = make<FakeWare>();
        part->code = QStringLiteral("P-001");
        part->id = Guid::literal("{11111111-2222-3333-4444-555555555555}");
        auto line = make<T>();
        s.set(*line, *part);
        lines << QStringLiteral("== %1").arg(QString::fromUtf8(s.name));
        Ref<IRowEx> grid = query<IRowEx>(static_cast<IWareRow *>(static_cast<TWareRow *>(line.get())));
        lines << DumpGridRow(grid.get());
        if (Ref<IListItemEx> list =
                query<IListItemEx>(static_cast<IWareRow *>(static_cast<TWareRow *>(line.get()))))
            lines << QStringLiteral("-- list") << DumpListRow(list.get());
    }
    return lines;
}

TEST(LineColumnsTest, EveryCellOfEveryLineClassIsAsBefore)
{
    const QList<std::pair<const char *, QStringList (*)()>> classes = {
        {"TAdvCommWareRow", &dumpLines<TAdvCommWareRow>},
        {"TMoveAdvWareRow", &dumpLines<TMoveAdvWareRow>},
        {"TAssmblyFromAdvWareRow", &dumpLines<TAssemblyFromAdvWareRow>},
        {"TAssmblyToAdvWareRow", &dumpLines<TAssemblyToAdvWareRow>},
        {"TInAdvWareRow", &dumpLines<TInAdvWareRow>},
        {"TOutAdvWareRow", &dumpLines<TOutAdvWareRow>},
        {"TQuotationAdvWareRow", &dumpLines<TQuotationAdvWareRow>},
    };
    QStringList all;
    for (const auto &[name, dump] : classes)
        all << QStringLiteral("### %1").arg(QString::fromLatin1(name)) << dump();
    EXPECT_TRUE(SameCells(all, kLineColumnCells, QStringLiteral("LineColumns")));
}

} // namespace
} // namespace zq::test
