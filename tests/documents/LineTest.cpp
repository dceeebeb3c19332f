// The rules of one line: setting parts, amounts, cuts, copying, typed cells, the checks and
// hints of each kind.
#include "support/LinesFixture.h"

#include "framework/comm/CellText.h"
#include "framework/comm/TextUtils.h"
#include "support/TestValues.h"

namespace zq::test {
namespace {

template <class T> Ref<T> line()
{
    return make<T>();
}
Ref<IRowEx> rowOf(TWareRow *l)
{
    return query<IRowEx>(static_cast<IWareRow *>(l));
}
TEST(WareRowTest, SettingPartsKeepsOrFillsTheLine)
{
    auto p = make<FakeWare>();
    auto l = line<TInAdvWareRow>();
    int events = 0;
    l->PriceEvent = [&](IWareElement *, Currency &price) {
        ++events;
        price = Currency(42);
    };
    l->SetWare(p.get());
    EXPECT_EQ(l->Number, Currency(1)); // quantity 0 becomes 1
    EXPECT_EQ(l->UnitName, QStringLiteral("件"));
    EXPECT_EQ(l->ApplyCar, QStringLiteral("EQ140"));
    EXPECT_EQ(l->PerPrice, Currency(42));

    // The same part again keeps edited values and asks no price.
    l->Number = Currency(5);
    l->UnitName = QStringLiteral("箱");
    l->ApplyCar = QStringLiteral("CA141");
    l->PerPrice = Currency(7);
    l->SetWare(p.get());
    EXPECT_EQ(l->Number, Currency(5));
    EXPECT_EQ(l->UnitName, QStringLiteral("箱"));
    EXPECT_EQ(l->ApplyCar, QStringLiteral("CA141"));
    EXPECT_EQ(l->PerPrice, Currency(7));
    EXPECT_EQ(events, 1);

    // Another part keeps a quantity that is not 0.
    auto q = make<FakeWare>();
    l->SetWare(q.get());
    EXPECT_EQ(l->Number, Currency(5));

    // No part: price 0, the rest stays.
    l->Comments = QStringLiteral("备注");
    l->SetWare(nullptr);
    EXPECT_TRUE(l->WareIID.isNull());
    EXPECT_EQ(l->PerPrice, Currency());
    EXPECT_EQ(l->Number, Currency(5));
    EXPECT_EQ(l->UnitName, QStringLiteral("件"));
    EXPECT_EQ(l->Comments, QStringLiteral("备注"));
}

TEST(WareRowTest, AmountsRoundToTenThousandthsHalfToEven)
{
    struct Case
    {
        const char *number, *price, *amount;
    } cases[] = {{"3", "0.3333", "0.9999"},
                 {"0.5", "0.0001", "0"},
                 {"1.5", "0.0001", "0.0002"},
                 {"2", "35.5", "71"},
                 {"-1.5", "2", "-3"}};
    for (const Case &c : cases) {
        auto l = line<TAdvCommWareRow>();
        l->Number = money(c.number);
        l->PerPrice = money(c.price);
        EXPECT_EQ(l->GetAmount(), money(c.amount)) << c.number << " x " << c.price;
        EXPECT_EQ(l->GetSum(), money(c.amount));
    }
}

// A typed unit or car model past its column's bytes is refused, the cell keeping the text and
// the line its value; a part's own unit is cut to the column.
TEST(WareRowTest, TypedTextsPastTheirBytesAreRefusedAPartsOwnAreCut)
{
    auto l = line<TOutAdvWareRow>();
    Ref<IRowEx> row = rowOf(l.get());
    row->SetColValue(3, QString(30, QChar(0x4E2D))); // 60 bytes
    EXPECT_TRUE(l->UnitName.isEmpty());
    EXPECT_TRUE(row->GetColFlags(3) & cfRefused);
    EXPECT_EQ(row->GetColValue(3).toString(), QString(30, QChar(0x4E2D)));
    EXPECT_TRUE(row->GetColHint(3).startsWith(QStringLiteral("单位超过 50 个字节(有 60 个字节")));
    row->SetColValue(2, QString(300, u'a'));
    EXPECT_TRUE(l->ApplyCar.isEmpty());
    EXPECT_TRUE(row->GetColHint(2).startsWith(QStringLiteral("车型超过 255 个字节(有 300 个字节")));
    int column = -1;
    EXPECT_FALSE(row->Validate(column));
    EXPECT_EQ(column, 3);
    row->SetColValue(3, QString(25, QChar(0x4E2D)));
    EXPECT_EQ(l->UnitName, QString(25, QChar(0x4E2D)));
    EXPECT_FALSE(row->GetColFlags(3) & cfRefused);
    auto p = make<FakeWare>();
    p->unit = QString(60, u'x');
    l->SetWare(p.get());
    EXPECT_EQ(l->UnitName.size(), 50);
    EXPECT_FALSE(row->GetColFlags(2) & cfRefused) << "the part's car model replaces the refused text";
}

TEST(WareRowTest, NegateAndCopyLines)
{
    auto p = make<FakeWare>();
    auto target = line<TInAdvWareRow>();
    target->SetWare(p.get());
    target->Comments = QStringLiteral("原备注");
    target->NegateNumber();
    target->NegateNumber();
    EXPECT_EQ(target->Number, Currency(1));

    // A source without part: the part stays, quantity, unit and price come over, the memo not.
    auto source = line<TMoveAdvWareRow>();
    source->Number = Currency(3);
    source->UnitName = QStringLiteral("套");
    source->PerPrice = Currency(9);
    source->Comments = QStringLiteral("新备注");
    target->AssignRow(source.get());
    EXPECT_EQ(target->WareIID, p->id);
    EXPECT_EQ(target->Number, Currency(3));
    EXPECT_EQ(target->UnitName, QStringLiteral("套"));
    EXPECT_EQ(target->PerPrice, Currency(9));
    EXPECT_EQ(target->Comments, QStringLiteral("原备注"));

    // A source with part: its number becomes the entered code, a car line its car model.
    auto q = make<FakeWare>();
    q->code = QStringLiteral("Q-9");
    auto car = line<TOutAdvWareRow>();
    car->SetWare(q.get());
    car->ApplyCar = QStringLiteral("自卸车");
    target->AssignRow(static_cast<ICarWareRow *>(car.get()));
    EXPECT_EQ(target->WareIID, q->id);
    EXPECT_EQ(target->EnteredCode, QStringLiteral("Q-9"));
    EXPECT_EQ(target->ApplyCar, QStringLiteral("自卸车"));
}

// Typed quantities and prices are read as every typed number is; a text that is no number is
// refused, the cell keeping it and the line its figure (never 1 or 0 in its place).
TEST(WareRowTest, TypedQuantitiesAndPrices)
{
    struct Case
    {
        QString text;
        const char *value;  // null: refused
        const char *reason; // the hint of a refused cell after the caption
    } cases[] = {{QStringLiteral("2*3"), "6", nullptr},
                 {QStringLiteral("１２"), "12", nullptr},
                 {QStringLiteral("1,500"), "1500", nullptr},
                 {QStringLiteral("12.5"), "12.5", nullptr},
                 {QStringLiteral("abc"), nullptr, "\"abc\"不是数字"},
                 {QStringLiteral("1,5"), nullptr, "\"1,5\"中的逗号含义不明"},
                 {QString(), nullptr, "不能为空"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        auto l = line<TInAdvWareRow>();
        l->Number = Currency(4);
        l->PerPrice = Currency(9);
        Ref<IRowEx> row = rowOf(l.get());
        row->SetColValue(4, c.text);
        row->SetColValue(5, c.text);
        EXPECT_EQ(l->Number, c.value ? money(c.value) : Currency(4));
        EXPECT_EQ(l->PerPrice, c.value ? money(c.value) : Currency(9));
        EXPECT_EQ(bool(row->GetColFlags(4) & cfRefused), !c.value);
        if (c.reason) {
            EXPECT_TRUE(row->GetColHint(4).startsWith(QStringLiteral("数量") + QString::fromUtf8(c.reason)));
            EXPECT_TRUE(row->GetColHint(5).startsWith(QStringLiteral("单价") + QString::fromUtf8(c.reason)));
            EXPECT_EQ(row->GetColValue(4).toString(), c.text);
        }
    }
}

TEST(WareRowTest, GridColumnsAndEditStyles)
{
    auto comm = line<TAdvCommWareRow>();
    auto out = line<TOutAdvWareRow>();
    EXPECT_EQ(rowOf(comm.get())->GetColCount(), 6);
    EXPECT_EQ(rowOf(out.get())->GetColCount(), 7);
    EXPECT_EQ(rowOf(comm.get())->GetColCaption(2), QStringLiteral("单位"));
    EXPECT_EQ(rowOf(out.get())->GetColCaption(2), QStringLiteral("车型"));
    // Without part: the select button on number and name; with a part the pick lists.
    EXPECT_EQ(rowOf(out.get())->GetColEditStyle(0), 1);
    EXPECT_EQ(rowOf(out.get())->GetColEditStyle(5), 0);
    auto p = make<FakeWare>();
    out->SetWare(p.get());
    comm->SetWare(p.get());
    EXPECT_EQ(rowOf(out.get())->GetColEditStyle(0), 0);
    EXPECT_EQ(rowOf(out.get())->GetColEditStyle(4), 2);
    EXPECT_EQ(rowOf(out.get())->GetColEditStyle(5), 2);
    EXPECT_EQ(rowOf(comm.get())->GetColEditStyle(4), 2);
    EXPECT_EQ(rowOf(comm.get())->GetColEditStyle(3), 0);
    int column = -1;
    out->Number = Currency();
    EXPECT_FALSE(rowOf(out.get())->Validate(column));
    EXPECT_EQ(column, 4);
    comm->Number = Currency();
    EXPECT_FALSE(rowOf(comm.get())->Validate(column));
    EXPECT_EQ(column, 3);
}

// Checks of receipts and transfers against the cost (10): over 110 % invalid, under 80 % marked.
TEST(WareRowTest, PurchasePriceChecks)
{
    struct Case
    {
        const char *price;
        int mark;
        const char16_t *hint;
    } cases[] = {{"12", cfInvalid, u"价格超过平均订货价格(***)10%\r\n请核实价格"},
                 {"7", cfMarked, u"价格低于平均订货价格(***)80%\r\n请核实价格"},
                 {"10", 0, u""},
                 {"8", 0, u""},
                 {"-1", cfInvalid, u"价格不能为负数"}};
    for (const Case &c : cases) {
        auto p = make<FakeWare>();
        auto in = line<TInAdvWareRow>();
        auto move = line<TMoveAdvWareRow>();
        in->SetWare(p.get());
        move->SetWare(p.get());
        in->PerPrice = move->PerPrice = money(c.price);
        // Detached lines show no user's rights: the average price is withheld.
        EXPECT_EQ(rowOf(in.get())->GetColFlags(5), cfCurrency | c.mark) << c.price;
        EXPECT_EQ(rowOf(move.get())->GetColFlags(4), cfCurrency | c.mark) << c.price;
        EXPECT_EQ(rowOf(in.get())->GetColHint(5), QString::fromUtf16(c.hint)) << c.price;
        EXPECT_EQ(rowOf(move.get())->GetColHint(4), QString::fromUtf16(c.hint)) << c.price;
    }
}

TEST(WareRowTest, IssueQuantityAndPriceChecks)
{
    auto p = make<FakeWare>(); // stock 5, cost 10, reference prices 8 and 15
    auto out = line<TOutAdvWareRow>();
    out->SetWare(p.get());
    Ref<IRowEx> row = rowOf(out.get());
    out->Number = Currency(5);
    EXPECT_EQ(row->GetColHint(4), QStringLiteral("现有库存量 5"));
    EXPECT_EQ(row->GetColFlags(4), cfNumber | cfSummable);
    out->Number = Currency(6);
    EXPECT_EQ(row->GetColHint(4), QStringLiteral("现有库存量5不足以出库"));
    EXPECT_EQ(row->GetColFlags(4), cfNumber | cfSummable | cfInvalid);
    out->Number = money("0.5");
    EXPECT_EQ(row->GetColHint(4), QStringLiteral("出库数量不能为负数或零"));
    EXPECT_EQ(row->GetColFlags(4), cfNumber | cfSummable);

    out->PerPrice = Currency(90); // six times the reference sale price
    EXPECT_EQ(row->GetColHint(5), QStringLiteral("价格过高"));
    EXPECT_EQ(row->GetColFlags(5), cfCurrency | cfMarked);
    out->PerPrice = Currency(9); // below the cost
    EXPECT_EQ(row->GetColHint(5), QStringLiteral("价格过低"));
    EXPECT_EQ(row->GetColFlags(5), cfCurrency | cfInvalid);
    out->PerPrice = Currency(20);
    EXPECT_EQ(row->GetColHint(5), QString());
    EXPECT_EQ(row->GetColFlags(5), cfCurrency);

    auto quote = line<TQuotationAdvWareRow>();
    quote->SetWare(p.get());
    quote->Number = Currency(2);
    EXPECT_EQ(rowOf(quote.get())->GetColHint(4), QStringLiteral("现有总库存量 5"));
    quote->PerPrice = Currency(90);
    EXPECT_EQ(rowOf(quote.get())->GetColFlags(5), cfCurrency | cfInvalid);

    // Unit and car model that differ from the part.
    out->UnitName = QStringLiteral("箱");
    out->ApplyCar = QStringLiteral("别的车");
    EXPECT_EQ(row->GetColFlags(3), cfText | cfInvalid);
    EXPECT_EQ(row->GetColHint(3), QStringLiteral("单位不正确"));
    EXPECT_EQ(row->GetColFlags(2), cfText | cfInvalid);
    EXPECT_EQ(row->GetColHint(2), QStringLiteral("使用车型错误"));
    auto in = line<TInAdvWareRow>();
    in->SetWare(p.get());
    in->UnitName = QStringLiteral("箱");
    EXPECT_EQ(rowOf(in.get())->GetColFlags(3), cfText | cfMarked);

    // Row header: the memo, else the part's hint.
    EXPECT_EQ(row->GetColHint(-1), p->GetHint());
    out->Comments = QStringLiteral("加急");
    EXPECT_EQ(row->GetColHint(-1), QStringLiteral("加急"));
    in->Comments = QStringLiteral("加急");
    EXPECT_EQ(rowOf(in.get())->GetColHint(-1), QStringLiteral("该行备注:\r\n加急"));
}

TEST(WareRowTest, LinesWithoutPartAndAssemblyLines)
{
    // The empty last row of a grid: quantity and price unmarked, the number flagged.
    auto empty = line<TOutAdvWareRow>();
    empty->EnteredCode = QStringLiteral("X-1");
    EXPECT_EQ(rowOf(empty.get())->GetColFlags(4), cfNumber | cfSummable);
    EXPECT_EQ(rowOf(empty.get())->GetColFlags(5), cfCurrency);
    EXPECT_EQ(rowOf(empty.get())->GetColFlags(0), cfText | cfInvalid);
    EXPECT_EQ(rowOf(empty.get())->GetColHint(0), QStringLiteral("无效的配件编号 X-1 "));
    EXPECT_EQ(rowOf(empty.get())->GetColValue(0).toString(), QStringLiteral("X-1"));

    // A stored part that the book no longer has behaves as no part.
    auto gone = line<TInAdvWareRow>();
    gone->WareIID = Guid::create();
    gone->Number = Currency();
    EXPECT_TRUE(rowOf(gone.get())->IsFilled());
    EXPECT_EQ(rowOf(gone.get())->GetColFlags(4), cfNumber | cfSummable);
    EXPECT_EQ(gone->GetCostAmount(), Currency());

    auto p = make<FakeWare>();
    auto finished = line<TAssemblyToAdvWareRow>();
    finished->SetWare(p.get());
    EXPECT_EQ(rowOf(finished.get())->GetColHint(1), QStringLiteral("机油滤清器没有设定装配模板"));
    auto raw = line<TAssemblyFromAdvWareRow>();
    raw->SetWare(p.get());
    raw->Number = Currency(6);
    EXPECT_EQ(rowOf(raw.get())->GetColHint(3), QStringLiteral("现有库存量5不足以出库"));
    EXPECT_EQ(rowOf(raw.get())->GetColHint(0), QString());
}

TEST(WareRowTest, StockAndCostAreAskedOncePerPart)
{
    auto p = make<FakeWare>();
    auto out = line<TOutAdvWareRow>();
    out->SetWare(p.get());
    for (int i = 0; i < 5; ++i) {
        rowOf(out.get())->GetColFlags(4);
        rowOf(out.get())->GetColFlags(5);
        rowOf(out.get())->GetColHint(4);
    }
    EXPECT_EQ(p->stockQueries, 1);
    EXPECT_EQ(p->costQueries, 1);
    auto q = make<FakeWare>();
    out->SetWare(q.get());
    rowOf(out.get())->GetColFlags(4);
    EXPECT_EQ(q->stockQueries, 1);
}

// A line's memo is asked through the conversation of whoever runs the menu command: the round that
// meets the question leaves the memo, the next one takes the answer; a cancelled box leaves it.
TEST(WareRowTest, TheMemoIsAskedThroughTheCallersConversation)
{
    auto p = make<FakeWare>();
    const struct
    {
        const char *what;
        int button;
        QString memo;
    } cases[] = {{"given", IDOK, QStringLiteral("加急 & 货到付款")},
                 {"cancelled", IDCANCEL, QStringLiteral("原备注")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto l = line<TOutAdvWareRow>();
        l->SetWare(p.get());
        l->Comments = QStringLiteral("原备注");
        TMenuItemDynArray items;
        ASSERT_EQ(l->GetMenuItems(items, Guid(), {}), S_OK);
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items[0].Caption, QStringLiteral("设置行备注"));
        QList<TUserMessage> asked;
        QStringList memoWhenAsked;
        Converse(
            [&](TUserMessage &question) {
                asked << question;
                memoWhenAsked << l->Comments;
                question.Value = QStringLiteral("加急 & 货到付款");
                return c.button;
            },
            [&] { items[0].Trigger(); });
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].Kind, TUserQuestionKind::Text);
        EXPECT_EQ(asked[0].Caption, QStringLiteral("P-001  机油滤清器"));
        EXPECT_EQ(asked[0].Text, QStringLiteral("请输入备注信息"));
        EXPECT_EQ(asked[0].Value.toString(), QStringLiteral("原备注"));
        EXPECT_EQ(memoWhenAsked, QStringList{QStringLiteral("原备注")});
        EXPECT_EQ(l->Comments, c.memo);
    }
}

TEST(WareRowTest, LineClassByKind)
{
    const std::pair<Guid, QString> table[] = {
        {IID_IInStoreRoomElement, QStringLiteral("TInAdvWareRow")},
        {IID_IOutStoreRoomElement, QStringLiteral("TOutAdvWareRow")},
        {IID_IMoveWareElement, QStringLiteral("TMoveAdvWareRow")},
        {IID_IAssemblyElement, QStringLiteral("TAssmblyFromAdvWareRow")},
        {IID_IQuotationElement, QStringLiteral("TQuotationAdvWareRow")},
        {AssemblyFromRowKind, QStringLiteral("TAssmblyFromAdvWareRow")},
        {AssemblyToRowKind, QStringLiteral("TAssmblyToAdvWareRow")},
        {GUID_NULL, QStringLiteral("TAdvCommWareRow")},
        {Guid::create(), QStringLiteral("TAdvCommWareRow")}};
    for (const auto &[kind, name] : table)
        EXPECT_EQ(WareRowClassOfKind(kind)()->className(), name);
}

} // namespace
} // namespace zq::test
