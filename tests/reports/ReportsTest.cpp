// Stock lists, ledgers, opening-stock lists and statements on both engines over a book with
// posted, voided and draft documents; the stock evaluation rules.
#include "support/LinesFixture.h"

#include <QRegularExpression>

#include "accountbook/DbConnection.h"
#include "documents/TradeLists.h"
#include "framework/comm/DateRange.h"
#include "framework/opclass/CollectionOP.h"
#include "masterdata/MasterDataInstall.h"
#include "reports/C_A.h"
#include "reports/ReportsInstall.h"
#include "reports/StoreWare.h"
#include "reports/WareLedger.h"
#include "support/TestValues.h"

namespace zq::test {
namespace {

// Installs the master data and report registrations before the base fixture starts, and takes the
// reports out after it has stopped. The tests inherit one book from the base fixture: A-1 bought
// as 2 at 8 and 2 at 11 with 1 issued, B-2 with 3 in stock, and C-3, which must not show up as
// stock.
class ReportsTest : public TradeBookTest
{
protected:
    // The installs come first, so they are in place by the time the base class sets up its part of
    // the fixture.
    void SetUp() override
    {
        InstallMasterData();
        InstallReports();
        TradeBookTest::SetUp();
    }
    // Runs in the reverse order of SetUp: the base fixture goes first, and the report installation
    // is undone once it has finished.
    void TearDown() override
    {
        TradeBookTest::TearDown();
        InstallReports(false);
    }
};

TEST_P(ReportsTest, StockOfAllPartsCountsPostedRowsWithPricesAndRoomColumns)
{
    auto list = make<TAllStoreWare>();
    // The second argument of loadRows picks the column whose text becomes the key. Here column 0
    // holds the part code, so rows are looked up as "A-1" or "B-2".
    auto rows = loadRows(list.get(), 0);
    ASSERT_TRUE(rows.contains(QStringLiteral("A-1")));
    ASSERT_TRUE(rows.contains(QStringLiteral("B-2")));
    EXPECT_FALSE(rows.contains(QStringLiteral("C-3")));
    auto a = rows.value(QStringLiteral("A-1"));
    // Four bought less one issued leaves 3.
    EXPECT_EQ(cur(a->GetColValue(9)), Currency(3));
    EXPECT_EQ(cur(rows.value(QStringLiteral("B-2"))->GetColValue(9)), Currency(3));
    // Weighted purchase price (2x8 + 2x11) / 4 = 9.5, as the part computes it.
    EXPECT_EQ(cur(a->GetColValue(10)), money("9.5"));
    EXPECT_EQ(cur(a->GetColValue(10)), partA->GetInPerPrice());
    // The stock value is the quantity times the weighted price: 3 x 9.5 = 28.5. The price in
    // column 12 is that of the latest purchase, 11, and does not enter into it.
    EXPECT_EQ(cur(a->GetColValue(11)), money("28.5"));
    EXPECT_EQ(cur(a->GetColValue(12)), Currency(11));
    EXPECT_EQ(cur(a->GetColValue(12)), partA->GetRecentInPrice());
    EXPECT_EQ(a->GetColFlags(11), int(cfCurrency | cfSummable));
    EXPECT_EQ(a->GetColFlags(9), int(cfNumber | cfSummable));
    // The default room and ours: two rooms, so one hidden column each.
    ASSERT_EQ(a->GetColCount(), 24);
    // Adding up the room columns shows that the stock is split between rooms without loss or
    // double counting: 3 in our room plus 0 in the default one gives the 3 of column 9.
    Currency total;
    // The room columns follow the 22 fixed ones, at indexes 22 and 23. Ours is found by its
    // caption, so the test does not depend on the order of the rooms.
    for (int c = 22; c < 24; ++c) {
        EXPECT_EQ(a->GetColumnHidden(c), -1);
        if (a->GetColCaption(c) == QStringLiteral("一号库")) {
            EXPECT_EQ(cur(a->GetColValue(c)), Currency(3));
        }
        total += cur(a->GetColValue(c));
    }
    EXPECT_EQ(total, Currency(3));
    EXPECT_EQ(query<ILinkedRow>(a)->GetTargetPath(), partA->GetHref());
    EXPECT_FALSE(a->GetColValue(18).toString().isEmpty() && a->GetColValue(19).toString().isEmpty());
    EXPECT_EQ(list->GetHref(),
              QStringLiteral("{9DE2F942-884A-4E94-8F48-1894F10FEFBB}.folders[{2988930C-BBDE-4B46-"
                             "B2EB-764F9C512BCA}]"));
}

TEST_P(ReportsTest, WeightedPurchasePriceIsConcealedWithoutTheInPriceRight)
{
    // 0x1 | 0x2 | 0x8 leaves out 0x4, counting bits from 0. The masks are set before the lists are
    // made and loaded, so the rows are built under the reduced rights.
    user->masks[GUID_InPriceAuthority] = 0x1 | 0x2 | 0x8; // all but bit 2
    user->masks[GUID_OutPriceAuthority] = 0;
    auto all = loadRows(make<TAllStoreWare>().get(), 0);
    auto a = all.value(QStringLiteral("A-1"));
    // Both the value and the flag are checked: a concealed column must return empty text as well
    // as carry the mark. Columns 10 and 11 go together because the stock value divided by the
    // quantity would reveal the weighted price (28.5 / 3 = 9.5).
    for (int c : {10, 11, 16, 17}) {
        EXPECT_EQ(a->GetColValue(c).toString(), QString()) << c;
        EXPECT_TRUE(a->GetColFlags(c) & cfConcealed) << c;
    }
    // The latest purchase price stays visible here, although the one-room list below conceals its
    // own column 12, which holds the room's average purchase price.
    EXPECT_FALSE(a->GetColFlags(12) & cfConcealed);
    Ref<IStoreRoomElement> r = zq()->GetStoreRoom(room);
    // The list is a temporary that is released at the end of this statement, so the rows in the
    // map have to remain usable without it.
    auto inRoom = loadRows(make<TStoreRoomStoreWare>(r.get()).get(), 0);
    auto ra = inRoom.value(QStringLiteral("A-1"));
    ASSERT_TRUE(ra);
    for (int c : {10, 11, 12, 13, 24}) {
        EXPECT_EQ(ra->GetColValue(c).toString(), QString()) << c;
        EXPECT_TRUE(ra->GetColFlags(c) & cfConcealed) << c;
    }
    auto issues = loadRows(make<TAllOutWare>().get(), 0);
    auto out = issues.value(QStringLiteral("A-1"));
    // Withheld, a total column keeps its mark (its total is withheld too).
    for (int c : {9, 10, 11, 12})
        EXPECT_EQ(out->GetColFlags(c) & ~cfSummable, int(cfConcealed)) << c;
}

TEST_P(ReportsTest, OneRoomListsItsStockWithMonthFiguresAndEvaluation)
{
    Ref<IStoreRoomElement> r = zq()->GetStoreRoom(room);
    ASSERT_TRUE(r);
    auto list = make<TStoreRoomStoreWare>(r.get());
    EXPECT_EQ(list->GetCaption(), QStringLiteral("一号库库存配件"));
    auto rows = loadRows(list.get(), 0);
    ASSERT_EQ(rows.size(), 2);
    auto a = rows.value(QStringLiteral("A-1"));
    EXPECT_EQ(cur(a->GetColValue(9)), Currency(3));
    EXPECT_EQ(cur(a->GetColValue(12)), partA->GetStoreRoomInPerPrice(room));
    // The documents are dated on the business date: this month's figures.
    EXPECT_EQ(a->GetColValue(18).toInt(), 4);
    EXPECT_EQ(a->GetColValue(19).toInt(), 1);
    EXPECT_EQ(a->GetColValue(20).toString(), QStringLiteral("一号库"));
    // The column must agree with the part's own estimate for the same room and the same argument
    // of 15, so a change to either side has to be made to both.
    EXPECT_EQ(a->GetColValue(22).toInt(), partA->GetBestStock(room, 15));
    EXPECT_GE(a->GetColValue(23).toDouble(), 0.0);
    EXPECT_FALSE(a->GetColValue(25).toString().isEmpty());
    auto b = rows.value(QStringLiteral("B-2"));
    // With a best stock of 0 there is nothing to compare the quantity with, so the evaluation goes
    // by age. Goods received on the business date count as new.
    EXPECT_EQ(b->GetColValue(22).toInt(), 0);
    EXPECT_EQ(b->GetColValue(25).toString(), QStringLiteral("新品"));
}

TEST_P(ReportsTest, LedgersListTheStockRowsAndOpenTheirDocuments)
{
    auto in = make<TAllInWare>();
    in->SetAccountBook(book.get());
    ASSERT_EQ(in->SqlOp()->Synchronize(0, nullptr), S_OK);
    // Rows are counted through GetItems instead of the map from loadRows, because A-1 was bought
    // twice and the map is looked up by part code.
    EXPECT_EQ(in->SqlOp()->GetItems()->GetCount(), 3);
    auto out = make<TAllOutWare>();
    auto rows = loadRows(out.get(), 0);
    ASSERT_EQ(rows.size(), 1);
    auto row = rows.value(QStringLiteral("A-1"));
    EXPECT_EQ(query<ILinkedRow>(row)->GetTargetPath(), issuePath);
    EXPECT_EQ(cur(row->GetColValue(6)), Currency(15));
    EXPECT_EQ(row->GetColValue(13).toString(), QStringLiteral("一号库"));
    // The full ledger and today's ledger need different paths, or a link could not tell them
    // apart.
    EXPECT_NE(in->GetHref(), make<TTodayInWare>()->GetHref());
    auto today = make<TTodayOutWare>();
    auto todayRows = loadRows(today.get(), 0);
    ASSERT_EQ(todayRows.size(), 1);
    // The business day's first moment and last second travel as values, not in the text.
    TDateRange day;
    DayRange(book->GetBusinessDate(), day);
    auto todayIn = make<TTodayInWare>();
    todayIn->SetAccountBook(book.get());
    // Both directions are checked. The pattern looks for a date of the form yyyy-mm-dd in the SQL,
    // which would mean that a day had been written into the text.
    for (const TBoundStatement &s : {today->GetListStatement(), todayIn->GetListStatement()}) {
        EXPECT_FALSE(s.Sql.contains(QRegularExpression(QStringLiteral("\\d{4}-\\d{2}-\\d{2}"))))
            << s.Sql.toStdString();
        // A TDateTime counts in days, so 1.0 / 86400 is one second. Subtracting it from End, the
        // start of the next day, gives the last second of the business day. The order of the
        // values matters too: start first, then end.
        EXPECT_EQ(s.Values,
                  (QVariantList{QVariant::fromValue(day.Start), QVariant::fromValue(day.End - 1.0 / 86400)}));
    }
    EXPECT_EQ(todayRows.value(QStringLiteral("A-1"))->GetColValue(16).value<TDateTime>(), TDateTime());
}

TEST_P(ReportsTest, PartStatementRunsItsStockAndMarkedRowsShowTheirKind)
{
    // An opening-stock row and a stock-take loss of A.
    run(QStringLiteral(
            "insert into RWareIn (IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID) values "
            "(%1,%2,%3,5,7,%4);\r\ninsert into RWareIn (IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID) "
            "values (%5,%6,%3,-2,7,%4);")
            .arg(lit(Guid::create()), TSqlDialect::QuoteStr(GUID_InitStockComeFrom.toString()),
                 lit(partA->GetID()), lit(room), lit(Guid::create()),
                 TSqlDialect::QuoteStr(GUID_PLWareComeFrom.toString())));
    auto statement = make<TC_AWareCollection>(static_cast<IWareElement *>(partA.get()));
    statement->SetAccountBook(book.get());
    ASSERT_EQ(statement->SqlOp()->Synchronize(0, nullptr), S_OK);
    Ref<IInterfaceList> items = statement->SqlOp()->GetItems();
    // Two purchases, one issue and the two rows just inserted.
    ASSERT_EQ(items->GetCount(), 5);
    // Balances follow the rows in order; the last is the stock.
    auto last = query<IListItemEx>(items->Get(items->GetCount() - 1));
    // 4 bought - 1 issued + 5 opening - 2 lost = 6.
    EXPECT_EQ(cur(last->GetColValue(13)), Currency(6));
    QStringList kinds;
    // Collects the kind shown by each row. The checks below ask whether a kind is present and not
    // where, so the order of rows of the same day is left open.
    for (int i = 0; i < items->GetCount(); ++i)
        kinds << query<IListItemEx>(items->Get(i))->GetColValue(0).toString();
    EXPECT_TRUE(kinds.contains(QStringLiteral("期初结存")));
    EXPECT_TRUE(kinds.contains(QStringLiteral("盘溢(损)")));
    EXPECT_TRUE(kinds.contains(QStringLiteral("出库")));
    // Reloading starts again at 0.
    ASSERT_EQ(statement->SqlOp()->Synchronize(0, nullptr), S_OK);
    last = query<IListItemEx>(statement->SqlOp()->GetItems()->Get(4));
    EXPECT_EQ(cur(last->GetColValue(13)), Currency(6));

    // Keyed by column 2, since column 0 shows the kind of the row in these lists, not the part
    // code.
    auto taken = loadRows(make<TPLWareCollection>().get(), 2);
    ASSERT_EQ(taken.size(), 1);
    auto loss = taken.value(QStringLiteral("A-1"));
    EXPECT_EQ(cur(loss->GetColValue(8)), Currency(-2));
    // A loss keeps its sign in the amount: -2 x 7 = -14.
    EXPECT_EQ(cur(loss->GetColValue(10)), Currency(-14));
    EXPECT_EQ(loss->GetColValue(0).toString(), QStringLiteral("盘溢(损)"));
    auto opening = loadRows(make<TInitStockCollection>().get(), 2);
    ASSERT_EQ(opening.size(), 1);
    // An opening-stock row leads to the part itself, whereas a row of the issue ledger leads to
    // its document.
    EXPECT_EQ(query<ILinkedRow>(opening.value(QStringLiteral("A-1")))->GetTargetPath(), partA->GetHref());
}

TEST_P(ReportsTest, CustomerStatementStartsWithTheOpeningReceivable)
{
    const Guid customer = Guid::create();
    run(QStringLiteral("insert into ECustomer (IID,PathIID,CustomerName,SerialCode,ReceiveAble) values "
                       "(%1,%2,'甲公司','C1',500);")
            .arg(lit(customer), lit(GUID_ModuleCustomer)));
    // A new customer takes the partner's place, so the fixture's earlier issue belongs to someone
    // else and stays out of this statement.
    partner = customer;
    saveTradeDoc<TOutStoreRoomElement>(vsPosted, room, partner,
                                       {{partB->GetID(), Currency(1), Currency(300)}});
    // The receipt is dated one day after the business date, which puts it behind the issue and
    // makes the expected order of the rows definite.
    run(QStringLiteral("insert into VReceiveMoney (IID,SN,VrDate,Status,Customer_IID,Amount) values "
                       "(%1,'R-1',%2,0,%3,200);")
            .arg(lit(Guid::create()), conn->GetDialect().DateTimeToSQL(book->GetBusinessDate() + 1.0),
                 lit(customer)));
    Ref<ICustomerElement> c = zq()->GetCustomer(customer);
    ASSERT_TRUE(c);
    auto statement = make<TC_ACustomerCollection>(c.get());
    statement->SetAccountBook(book.get());
    ASSERT_EQ(statement->SqlOp()->Synchronize(0, nullptr), S_OK);
    Ref<IInterfaceList> items = statement->SqlOp()->GetItems();
    ASSERT_EQ(items->GetCount(), 3);
    // The running balance: 500 opening, + 1 x 300 issued = 800, - 200 received = 600.
    const Currency expected[] = {Currency(500), Currency(800), Currency(600)};
    const char *content[] = {"期初应收", "应收", "已收"};
    for (int i = 0; i < 3; ++i) {
        auto row = query<IListItemEx>(items->Get(i));
        EXPECT_EQ(cur(row->GetColValue(7)), expected[i]) << i;
        EXPECT_EQ(row->GetColValue(4).toString(), QString::fromUtf8(content[i])) << i;
    }
    // The sum of a statement is its closing balance, not the total of the balance column, which
    // would be 1900.
    EXPECT_EQ(query<ISumAble>(statement)->GetSum(), Currency(600));
}

// The lists of one part, partner or room find its rows and their counts with its GUID sent only
// as a value: no statement's text holds it.
TEST_P(ReportsTest, ListsOfOneRecordSendItsGuidOnlyAsAValue)
{
    // The customer and the provider are given the same GUID, the fixture's partner, so the
    // existing purchases and issue belong to both records without new documents.
    run(QStringLiteral(
            "insert into ECustomer (IID,PathIID,CustomerName,SerialCode) values (%1,%2,'甲','C1');\r\n"
            "insert into EProvider (IID,PathIID,ProviderName,SerialCode) values (%1,%3,'乙','P1');")
            .arg(lit(partner), lit(GUID_ModuleCustomer), lit(GUID_ModuleProvider)));
    Ref<ICustomerElement> customer = zq()->GetCustomer(partner);
    Ref<IProviderElement> provider = zq()->GetProvider(partner);
    Ref<IStoreRoomElement> storeRoom = zq()->GetStoreRoom(room);
    ASSERT_TRUE(customer && provider && storeRoom);
    // Rows read and, where the list counts them first, the count it read (-1: none).
    const auto read = [&](auto list) {
        list->SetAccountBook(book.get());
        EXPECT_EQ(list->SqlOp()->Synchronize(0, nullptr), S_OK);
        return std::pair{list->SqlOp()->GetItems()->GetCount(), list->SqlOp()->Count};
    };
    struct Case
    {
        const char *list;
        Guid owner;
        // Kept as a function so that the list is made and loaded while the observer is in place,
        // not when the table is built.
        std::function<std::pair<int, int>()> load;
        std::pair<int, int> expected;
    };
    const Case cases[] = {
        {"part statement",
         partA->GetID(),
         [&] { return read(make<TC_AWareCollection>(static_cast<IWareElement *>(partA.get()))); },
         {3, -1}},
        {"customer statement",
         partner,
         [&] { return read(make<TC_ACustomerCollection>(customer.get())); },
         {1, -1}},
        {"provider statement",
         partner,
         [&] { return read(make<TC_AProviderCollection>(provider.get())); },
         {2, -1}},
        {"provider purchases", partner, [&] { return read(make<TProviderInWare>(provider.get())); }, {3, 3}},
        {"customer issues", partner, [&] { return read(make<TCustomerOutWare>(customer.get())); }, {1, 1}},
        {"room stock", room, [&] { return read(make<TStoreRoomStoreWare>(storeRoom.get())); }, {2, -1}},
    };
    for (const Case &c : cases) {
        // Names the list in the output of a failed check, since the same lines run for each case.
        SCOPED_TRACE(c.list);
        QStringList sent;
        // The observer holds a reference to sent, which lives for one turn of the loop. It has to
        // be removed before the turn ends, and before the ASSERT below, which may leave the
        // function early.
        SetStatementObserver([&sent](const QString &sql) { sent << sql; });
        const std::pair<int, int> found = c.load();
        SetStatementObserver({});
        EXPECT_EQ(found, c.expected);
        // Without this, a load that reported no statement would pass the loop below unchecked.
        ASSERT_FALSE(sent.isEmpty());
        // Case is ignored because the hex digits of a GUID may be written in upper or lower case.
        for (const QString &sql : sent)
            EXPECT_FALSE(sql.contains(c.owner.toString(), Qt::CaseInsensitive)) << sql.toStdString();
    }
}

// Each TEST_P above runs once per engine. The evaluation tests below are plain TESTs, since they
// work on numbers and need no book.
INSTANTIATE_TEST_SUITE_P(Engines, ReportsTest, testing::Values(Engine::Sqlite, Engine::Postgres), EngineName);

// The evaluation rules on their own.
TEST(StockEvaluationTest, Rules)
{
    // A fixed reference day; the ages in the table are counted back from it in days.
    const TDateTime t(45000);
    // One row of the rule table. With a best stock above 0 the quantity is judged by its ratio to
    // it: 18 of 20 (90%) is good, 17 of 20 (85%) too low and 112 of 100 too high. This comes
    // before the empty-stock rule, so 0 of 10 is too low, while 0 of 0 is normal.
    struct Case
    {
        double stock;
        int best;
        // Ages decide when best is 0 and there is stock. Both count: with the last at 20 days, a
        // first at 20 gives new goods, but a first at 40 gives the slow-moving notice. A negative
        // age, a date after the reference day, is accepted and still counts as new.
        double lastAgo, firstAgo;
        const char *text;
    } cases[] = {
        {18, 20, 0, 0, "良好"},      {17, 20, 0, 0, "库存过低"}, {23, 20, 0, 0, "库存过高"},
        {85, 100, 0, 0, "库存过低"}, {95, 100, 0, 0, "良好"},    {112, 100, 0, 0, "库存过高"},
        {5, 0, 100, 100, "呆货"},    {5, 0, 70, 70, "滞销品"},   {5, 0, 45, 45, "滞销注意"},
        {5, 0, 20, 20, "新品"},      {5, 0, 20, 40, "滞销注意"}, {0, 0, 0, 0, "正常"},
        {0, 10, 0, 0, "库存过低"},   {5, 0, -3, 10, "新品"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StockEvaluation(c.stock, c.best, t, t - c.lastAgo, t - c.firstAgo),
                  QString::fromUtf8(c.text))
            << c.stock << " " << c.best << " " << c.lastAgo;
}

TEST(StockEvaluationTest, BestStockFollowsThePartsEstimate)
{
    // The estimate grows with the last argument, but not in proportion: for the same 10 it is 5 at
    // 10, 10 at 15 and 15 at 45.
    EXPECT_EQ(TStockFigures::BestStockFrom(10, 0, 0, 15), 10);
    EXPECT_EQ(TStockFigures::BestStockFrom(10, 0, 0, 45), 15);
    EXPECT_EQ(TStockFigures::BestStockFrom(10, 0, 0, 10), 5);
    // With the first figure at 0, the second and then the third supply the estimate: 12 and 18
    // both lead to 3.
    EXPECT_EQ(TStockFigures::BestStockFrom(0, 12, 0, 15), 3);
    EXPECT_EQ(TStockFigures::BestStockFrom(0, 0, 18, 15), 3);
    // Without any figures the estimate is 0, the value that makes StockEvaluation go by age
    // instead of quantity.
    EXPECT_EQ(TStockFigures::BestStockFrom(0, 0, 0, 15), 0);
}

} // namespace
} // namespace zq::test
