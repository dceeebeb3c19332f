// Figures a dealer must be able to trust, on both engines: receivables and payables read the same
// wherever they are shown, a part's remembered stock follows every change of its stock rows, a
// record that a document names is kept, and a posting never leaves a line out.
#include "reports/FiguresFixture.h"

#include "reports/ReportFormMakers.h"

namespace zq::test {
namespace {

TEST_P(FiguresTest, ReceivablesAndPayablesAgreeWithTheDocumentsEverywhere)
{
    struct Figures
    {
        const char *where;
        Currency opening, total, settled;
    };
    const Currency cOpen(500), cTotal(800), cIn(200), cOwed(600);
    const Currency pOpen(100), pTotal(500), pOut(150), pOwed(350);

    auto receivables = loadRows(make<TReceiveAbleCustomer>().get(), 0);
    auto payables = loadRows(make<TPayAbleProvider>().get(), 0);
    // Only what is still open is listed.
    EXPECT_EQ(receivables.keys(), QList<QString>{QStringLiteral("甲公司")});
    EXPECT_EQ(payables.keys(), QList<QString>{QStringLiteral("丁供货商")});
    Ref<IListItemEx> r = receivables.value(QStringLiteral("甲公司")),
                     p = payables.value(QStringLiteral("丁供货商"));
    ASSERT_TRUE(r && p);
    auto cRow = loaded<TAdvCustomerElement>(customer);
    auto pRow = loaded<TAdvProviderElement>(provider);

    const Figures customers[] = {
        {"receivables list", cur(r->GetColValue(9)), cur(r->GetColValue(10)), cur(r->GetColValue(11))},
        {"customers list", cur(cRow->GetColValue(9)), cur(cRow->GetColValue(10)), cur(cRow->GetColValue(11))},
        {"customer record", cRow->GetOpeningReceivable(), cRow->GetTotalReceivable(), cIn},
    };
    for (const Figures &f : customers) {
        EXPECT_EQ(f.opening, cOpen) << f.where;
        EXPECT_EQ(f.total, cTotal) << f.where;
        EXPECT_EQ(f.settled, cIn) << f.where;
    }
    const Figures providers[] = {
        {"payables list", cur(p->GetColValue(8)), cur(p->GetColValue(9)), cur(p->GetColValue(10))},
        {"providers list", cur(pRow->GetColValue(8)), cur(pRow->GetColValue(9)), cur(pRow->GetColValue(10))},
        {"provider record", pRow->GetOpeningPayable(), pRow->GetTotalPayable(), pOut},
    };
    for (const Figures &f : providers) {
        EXPECT_EQ(f.opening, pOpen) << f.where;
        EXPECT_EQ(f.total, pTotal) << f.where;
        EXPECT_EQ(f.settled, pOut) << f.where;
    }

    // The statements reached from the customer's and the provider's pages end on what is open.
    EXPECT_EQ(sumOf(make<TC_ACustomerCollection>(cRow.get()).get()), cOwed);
    EXPECT_EQ(sumOf(make<TC_AProviderCollection>(pRow.get()).get()), pOwed);

    // The book's totals: what is open over all units, and the opening amounts.
    EXPECT_EQ(money(pick("select FinalReceiveAble From Fn_ReceiveAble",
                         "select Value From Fn_TotalNewReceiveAbleAmount() Fn_TotalNewReceiveAbleAmount")),
              cOwed);
    EXPECT_EQ(money(pick("select FinalPayAble From Fn_PayAble",
                         "select Value From Fn_TotalNewPayAbleAmount() Fn_TotalNewPayAbleAmount")),
              pOwed);
    EXPECT_EQ(money(pick("select Sum(ReceiveAble) From ECustomer",
                         "select Value From Fn_TotalInitReceiveAbleAmount() Fn_TotalInitReceiveAbleAmount")),
              cOpen);
    EXPECT_EQ(money(pick("select Sum(PayAble) From EProvider",
                         "select Value From Fn_TotalInitPayAbleAmount() Fn_TotalInitPayAbleAmount")),
              pOpen);
    // The monthly figures leave the opening amounts out: with them, the month's end is what is open.
    EXPECT_EQ(money(pick("select ReceiveAble From Fn_YMMoney order by Y desc, M desc limit 1",
                         "select ReceiveAble From Fn_YMMoney() Fn_YMMoney order by Y desc, M desc limit 1")) +
                  cOpen,
              cOwed);
    EXPECT_EQ(money(pick("select PayAble From Fn_YMMoney order by Y desc, M desc limit 1",
                         "select PayAble From Fn_YMMoney() Fn_YMMoney order by Y desc, M desc limit 1")) +
                  pOpen,
              pOwed);
}

// Receipts, voids and issues through separate copies of the documents (as a list row and an edit
// form are): the part's look-up and the parts list follow each change of its stock rows.
TEST_P(FiguresTest, EveryChangeOfAPartsStockRowsDropsItsCachedFigures)
{
    Ref<TTestWare> fresh = newWare(QStringLiteral("S-1"), Currency(8), Currency(15));
    Ref<IWareElement> cached = zq()->GetWare(fresh->GetID());
    ASSERT_TRUE(cached);
    Ref<IFilterAble> parts = query<IFilterAble>(book->ResolvePath(GUID_ModuleWare.toString()));
    ASSERT_TRUE(parts);
    EXPECT_EQ(cached->GetStock(), 0);

    auto receipt =
        post<TInStoreRoomElement>(provider, vsDraft, Currency(5), Currency(10), {}, {fresh->GetID()});
    EXPECT_EQ(cached->GetStock(), 0);
    auto copy = loadedDoc<TInStoreRoomElement>(receipt->GetID());
    ASSERT_EQ(copy->GetPostOp()->Post(true), S_OK);
    EXPECT_EQ(cached->GetStock(), 5);
    EXPECT_EQ(cached->GetInPerPrice(), Currency(10));

    auto issue =
        post<TOutStoreRoomElement>(customer, vsPosted, Currency(2), Currency(15), {}, {fresh->GetID()});
    EXPECT_EQ(cached->GetStock(), 3);
    ASSERT_EQ(loadedDoc<TOutStoreRoomElement>(issue->GetID())->GetInvalidateOp()->InValid(true), S_OK);
    EXPECT_EQ(cached->GetStock(), 5);

    // The receipt is voided: the book holds no stock, and neither does anything the session shows.
    ASSERT_EQ(loadedDoc<TInStoreRoomElement>(receipt->GetID())->GetInvalidateOp()->InValid(true), S_OK);
    EXPECT_EQ(cached->GetStock(), 0);
    EXPECT_EQ(cached->GetInPerPrice(), Currency(8)); // back to the reference purchase price
    const Guid kind = OutStoreRoomKind().LineKind;
    Ref<IWareSet> set =
        zq()->LoadWareRowset(lines(kind, {{fresh->GetID(), Currency(3), Currency(15)}}), kind);
    ASSERT_TRUE(set && set->GetItems()->GetCount() == 1);
    Ref<IRowEx> line = query<IRowEx>(set->GetItems()->Get(0));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->GetColHint(4), QStringLiteral("现有库存量0不足以出库"));
}

// A part sold by the litre: 7.5 in stock reads 7.5 on the part's list, its stock text, the stock
// list's room column and an issue line, and the line is short only past 7.5.
TEST_P(FiguresTest, AFractionOfADecimalUnitIsShownAndJudgedExactly)
{
    Ref<TTestWare> oil = newWare(QStringLiteral("OIL-1"), Currency(20), Currency(30));
    oil->SetValue(WareColumns().UnitisDecimal, true);
    ASSERT_EQ(oil->Save(), S_OK);
    post<TInStoreRoomElement>(provider, vsPosted, Currency::fromRaw(75000), Currency(20), {}, {oil->GetID()});
    const Currency stock = Currency::fromRaw(75000);

    Ref<IWareElement> cached = zq()->GetWare(oil->GetID());
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->GetStockExact(), stock);
    EXPECT_EQ(cur(loaded<TAdvWareElement>(oil->GetID())->GetColValue(8)), stock) << "the parts list's 库存量";
    EXPECT_TRUE(cached->GetStockText().endsWith(QStringLiteral("=7.5")))
        << cached->GetStockText().toStdString();

    Ref<IListItemEx> stockRow = loadRows(make<TAllStoreWare>().get(), 0).value(QStringLiteral("OIL-1"));
    ASSERT_TRUE(stockRow);
    int roomColumn = -1;
    for (int c = 22; c < stockRow->GetColCount() && roomColumn < 0; ++c)
        if (stockRow->GetColCaption(c) == QStringLiteral("一号库"))
            roomColumn = c;
    ASSERT_GE(roomColumn, 0);
    EXPECT_EQ(cur(stockRow->GetColValue(roomColumn)), stock) << "the stock list's room column";

    const Guid kind = OutStoreRoomKind().LineKind;
    struct Case
    {
        Currency asked;
        QString hint;
        bool short_;
    };
    const Case cases[] = {
        {Currency::fromRaw(15000), QStringLiteral("现有库存量 7.5"), false},
        {stock, QStringLiteral("现有库存量 7.5"), false},
        {Currency(8), QStringLiteral("现有库存量7.5不足以出库"), true},
    };
    for (const Case &c : cases) {
        Ref<IWareSet> set = zq()->LoadWareRowset(lines(kind, {{oil->GetID(), c.asked, Currency(30)}}), kind);
        ASSERT_TRUE(set && set->GetItems()->GetCount() == 1);
        Ref<IRowEx> line = query<IRowEx>(set->GetItems()->Get(0));
        ASSERT_TRUE(line);
        EXPECT_EQ(line->GetColHint(4), c.hint) << c.asked.toString().toStdString();
        EXPECT_EQ((line->GetColFlags(4) & cfInvalid) != 0, c.short_) << c.asked.toString().toStdString();
    }
}

// A record that any document names, in whatever status, is in use and stays; one that no document
// names goes.
TEST_P(FiguresTest, RecordsNamedByAnyDocumentAreInUse)
{
    Ref<TTestWare> onlyInDraft = newWare(QStringLiteral("D-1"), Currency(1), Currency(2));
    Ref<TTestWare> onlyVoided = newWare(QStringLiteral("D-2"), Currency(1), Currency(2));
    Ref<TTestWare> unused = newWare(QStringLiteral("D-3"), Currency(1), Currency(2));
    const Guid draftCustomer = newUnit("ECustomer", "CustomerName", "'草稿客户'");
    const Guid draftProvider = newUnit("EProvider", "ProviderName", "'草稿供货商'");
    const Guid idleCustomer = newUnit("ECustomer", "CustomerName", "'闲客户'");
    const Guid draftRoom = newRoom(QStringLiteral("草稿库"));
    const Guid idleRoom = newRoom(QStringLiteral("空库"));
    room = draftRoom;
    post<TInStoreRoomElement>(draftProvider, vsDraft, Currency(1), Currency(1), {}, {onlyInDraft->GetID()});
    post<TOutStoreRoomElement>(draftCustomer, vsInvalidPosted, Currency(1), Currency(1), {},
                               {onlyVoided->GetID()});

    struct Case
    {
        const char *what;
        Ref<TDBBaseElement> record;
        bool inUse;
    };
    const Case cases[] = {
        {"part named only by a draft receipt", Ref<TDBBaseElement>(onlyInDraft.get()), true},
        {"part named only by a voided issue", Ref<TDBBaseElement>(onlyVoided.get()), true},
        {"customer named only by a voided issue", asRecord<TCustomerElement>(draftCustomer), true},
        {"customer named only by a draft issue", asRecord<TCustomerElement>(draftsOnly), true},
        {"provider named only by a draft receipt", asRecord<TProviderElement>(draftProvider), true},
        {"store room named only by documents without stock rows", asRecord<TStoreRoomElement>(draftRoom),
         true},
        {"part no document names", Ref<TDBBaseElement>(unused.get()), false},
        {"customer no document names", asRecord<TCustomerElement>(idleCustomer), false},
        {"store room no document names", asRecord<TStoreRoomElement>(idleRoom), false},
    };
    for (const Case &c : cases) {
        QString reason;
        EXPECT_EQ(c.record->CanDelete(reason), !c.inUse) << c.what;
        EXPECT_EQ(c.record->Delete(true), c.inUse ? S_FALSE : S_OK) << c.what;
    }
}

// A draft whose part was deleted (before deletes were refused, or by another operator meanwhile):
// the posting stops with the line named, and the book is as it was.
TEST_P(FiguresTest, PostingStopsAtALineWhosePartIsGone)
{
    Ref<TTestWare> gone = newWare(QStringLiteral("G-1"), Currency(1), Currency(2));
    auto draft = post<TInStoreRoomElement>(provider, vsDraft, Currency(2), Currency(10), Currency(5),
                                           {part->GetID(), gone->GetID()});
    zq()->GetWare(gone->GetID()); // the session still holds the part
    run(QStringLiteral("delete from EWare where IID=%1;").arg(lit(gone->GetID())));
    const auto rowsOf = [&](const char *table) {
        return count(QStringLiteral("select count(*) from %1").arg(QLatin1String(table)));
    };
    const qlonglong in = rowsOf("RWareIn"), paid = rowsOf("VPayMoney");
    program->boxes.clear();

    EXPECT_EQ(draft->GetPostOp()->Post(false), S_FALSE);
    EXPECT_EQ(draft->Status, -1);
    EXPECT_EQ(count(QStringLiteral("select Status from VInStoreRoom where IID=%1").arg(lit(draft->GetID()))),
              -1);
    EXPECT_EQ(rowsOf("RWareIn"), in);
    EXPECT_EQ(rowsOf("VPayMoney"), paid);
    ASSERT_FALSE(program->boxes.empty());
    EXPECT_TRUE(program->boxes.back().text.contains(QStringLiteral("第2行的配件已被删除")))
        << program->boxes.back().text.toStdString();

    // The lines mended on the same document: the posting reads what they say now, not the lines
    // it refused, and the part's remembered stock follows.
    Ref<IWareElement> kept = zq()->GetWare(part->GetID());
    const Currency before = kept->GetStoreRoomStockExact(room);
    draft->WareSetXML = lines(draft->Kind().LineKind, {{part->GetID(), Currency(7), Currency(10)}});
    draft->WareAmountbeforeDiscount = draft->WareAmount = Currency(70);
    ASSERT_EQ(draft->GetPostOp()->Post(true), S_OK);
    EXPECT_EQ(rowsOf("RWareIn"), in + 1);
    EXPECT_EQ(VariantToCurrency(value(QStringLiteral("select sum(Amount) from RWareIn where ComeFrom=$1"),
                                      {draft->GetHref()})),
              Currency(7));
    EXPECT_EQ(kept->GetStoreRoomStockExact(room), before + Currency(7));
}

// The book's totals over the fixture's documents, then the carry-over: the documents give way to
// opening balances that keep every figure, and the money that came in joins the initial money.
TEST_P(FiguresTest, BookTotalsAgreeWithTheDocumentsAndSurviveTheCarryOver)
{
    IZqAccountBookElement *b = zq();
    ASSERT_TRUE(b);
    // Two more in stock at 10: the weighted purchase price is (4 x 100 + 2 x 10) / 6 = 70.
    post<TInStoreRoomElement>(provider, vsPosted, Currency(2), Currency(10));
    struct Total
    {
        const char *what;
        Currency (IZqAccountBookElement::*get)();
        Currency before, after;
    };
    const Total totals[] = {
        {"received", &IZqAccountBookElement::GetTotalReceived, Currency(300), Currency(0)},
        {"paid", &IZqAccountBookElement::GetTotalPaid, Currency(150), Currency(0)},
        {"expenses", &IZqAccountBookElement::GetTotalCharge, Currency(0), Currency(0)},
        {"receivable", &IZqAccountBookElement::GetTotalReceivable, Currency(600), Currency(600)},
        {"payable", &IZqAccountBookElement::GetTotalPayable, Currency(370), Currency(370)},
        {"opening receivable", &IZqAccountBookElement::GetOpeningReceivable, Currency(500), Currency(600)},
        {"opening payable", &IZqAccountBookElement::GetOpeningPayable, Currency(100), Currency(370)},
        {"current assets", &IZqAccountBookElement::GetCurrentAssets, Currency(150), Currency(0)},
        {"stock value", &IZqAccountBookElement::GetTotalStockValue, Currency(140), Currency(140)},
        {"sales profit", &IZqAccountBookElement::GetSalesProfit, Currency(120), Currency(0)},
        {"sales discount", &IZqAccountBookElement::GetSalesDiscount, Currency(0), Currency(0)},
        {"purchase discount", &IZqAccountBookElement::GetPurchaseDiscount, Currency(0), Currency(0)},
    };
    for (const Total &t : totals)
        EXPECT_EQ((b->*t.get)(), t.before) << t.what;

    ASSERT_EQ(b->SetCashBalance(Currency(1000)), S_OK);
    EXPECT_EQ(b->GetCashBalance(), Currency(1000));
    const qlonglong quotes = count(QStringLiteral("select count(*) from VQuotation"));
    const qlonglong issues = count(QStringLiteral("select count(*) from VOutStoreRoom"));

    // A left-over temporary table fails the batch: nothing is changed, the money included.
    run(QStringLiteral("create table TWareStore (x integer);"));
    EXPECT_EQ(b->CarryOver(), E_FAIL);
    EXPECT_EQ(count(QStringLiteral("select count(*) from VOutStoreRoom")), issues);
    EXPECT_EQ(count(QStringLiteral("select count(*) from LInitLog")), 0);
    EXPECT_EQ(b->GetTotalReceived(), Currency(300));
    EXPECT_EQ(b->GetCashBalance(), Currency(1000));
    run(QStringLiteral("drop table TWareStore;"));

    ASSERT_EQ(b->CarryOver(), S_OK);
    for (const Total &t : totals)
        EXPECT_EQ((b->*t.get)(), t.after) << t.what << " after the carry-over";
    EXPECT_EQ(b->GetCashBalance(), Currency(1150));
    for (const char *table : {"VInStoreRoom", "VOutStoreRoom", "VPayMoney", "VReceiveMoney", "RWareOut"})
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))), 0) << table;
    EXPECT_EQ(count(QStringLiteral("select count(*) from VQuotation")), quotes);
    // The stock is one opening row per part and store room, at the weighted price.
    EXPECT_EQ(count(QStringLiteral("select count(*) from RWareIn")), 1);
    EXPECT_EQ(money(QStringLiteral("select Amount from RWareIn")), Currency(2));
    EXPECT_EQ(money(QStringLiteral("select PerPrice from RWareIn")), Currency(70));
    EXPECT_EQ(value(QStringLiteral("select UserName from LInitLog")).toString(), user->GetWideUserName());
    EXPECT_EQ(value(QStringLiteral("select UserIID from LInitLog")).toString(), user->GetID().toString());
}

// The overview page reads the same totals on either engine, each figure beside its label.
TEST_P(FiguresTest, OverviewPageShowsTheBooksTotals)
{
    ASSERT_EQ(zq()->SetCashBalance(Currency(1000)), S_OK);
    auto page = make<TProfitPageElement>();
    query<IAccountBookSyntax>(static_cast<IViewElement *>(page.get()))->SetAccountBook(book.get());
    // The template as the library built into the program holds it.
    const QString profitTemplate = QString::fromUtf8(LoadResourceData(QStringLiteral("html/Profit.htm")));
    ASSERT_FALSE(profitTemplate.isEmpty());
    QString text;
    page->TransformHtml(profitTemplate, text);
    text.remove(
        QRegularExpression(QStringLiteral("<a [^>]*>|</a>"), QRegularExpression::CaseInsensitiveOption));
    const struct
    {
        const char *label, *figure;
    } figures[] = {
        {"进货总额", "400"},  {"销售总额", "400"},  {"付款总额", "150"}, {"收款总额", "300"},
        {"应收账款", "600"},  {"期初应收", "500"},  {"应付账款", "350"}, {"期初应付", "100"},
        {"流动资金", "1150"}, {"期初现金", "1000"},
    };
    for (const auto &f : figures)
        EXPECT_TRUE(text.contains(QStringLiteral("<th>%1</th><td>%2</td>")
                                      .arg(QString::fromUtf8(f.label), QString::fromUtf8(f.figure))))
            << f.label << "\n"
            << text.toStdString();
    // Another receipt shows once the page is refreshed.
    post<TInStoreRoomElement>(provider, vsPosted, Currency(1), Currency(50));
    page->TransformHtml(profitTemplate, text);
    EXPECT_TRUE(text.contains(QStringLiteral(">450<"))) << text.toStdString();

    // Fund vouchers: income less expense is the fund dealings' figure and part of the funds; a
    // voided one counts for nothing.
    const struct
    {
        int status;
        bool income;
        int amount;
    } vouchers[] = {{vsPosted, true, 300}, {vsRechecked, false, 100}, {vsInvalidPosted, true, 50}};
    for (const auto &v : vouchers)
        run(QStringLiteral("insert into VJournalAccount (IID,Status,SN,VrDate,Amount,Direction) values "
                           "(%1,%2,'ZJ-%2',%3,%4,%5);")
                .arg(lit(Guid::create()))
                .arg(v.status)
                .arg(dt(book->GetBusinessDate()))
                .arg(v.amount)
                .arg(conn->GetDialect().BoolToSQL(v.income)));
    EXPECT_EQ(zq()->GetTotalJournal(), Currency(200));
    page->TransformHtml(profitTemplate, text);
    text.remove(
        QRegularExpression(QStringLiteral("<a [^>]*>|</a>"), QRegularExpression::CaseInsensitiveOption));
    EXPECT_TRUE(text.contains(QStringLiteral("<th>资金往来</th><td>200</td>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<th>流动资金</th><td>1350</td>"))) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, FiguresTest, testing::Values(Engine::Sqlite, Engine::Postgres), EngineName);

// Each month's figures, the balances carried from month to month with the opening amounts and the
// cash, the gross profit, and the month page with its best sellers and best payers.
TEST_P(AnalysisTest, MonthlyFiguresAgreeWithTheDocumentsOfEachMonth)
{
    ASSERT_EQ(zq()->SetCashBalance(Currency(1000)), S_OK);
    auto list = make<TAllYMMoney>();
    const auto rows = months(list.get());
    ASSERT_EQ(rows.size(), 2);
    struct Month
    {
        int year, month;
        Currency in, out, paid, received, recv, pay, funds, salesDiscount, profit;
        const char *profitText, *discountText;
    };
    const Month expected[] = {
        {thisYear, thisMonth, Currency(100), Currency(430), Currency(0), Currency(0), Currency(1030),
         Currency(450), Currency(1150), Currency(10), Currency(330), "320/291%", "10/2%"},
        {2025, 11, Currency(400), Currency(400), Currency(150), Currency(300), Currency(600), Currency(350),
         Currency(1150), Currency(0), Currency(0), "0/0%", "0/0%"},
    };
    for (int i = 0; i < 2; ++i) {
        const Month &m = expected[i];
        TAdvYMMoneyElement *r = rows[i].get();
        SCOPED_TRACE(m.month);
        EXPECT_EQ(r->GetColValue(0).toString(), QStringLiteral("%1-%2").arg(m.year).arg(m.month));
        const std::pair<int, Currency> cells[] = {
            {7, m.in},     {6, m.out},        {8, m.paid},      {9, m.received},
            {4, m.recv},   {5, m.pay},        {2, m.funds},     {12, m.salesDiscount},
            {1, m.profit}, {10, Currency(0)}, {11, Currency(0)}};
        for (const auto &[column, value] : cells)
            EXPECT_EQ(cur(r->GetColValue(column)), value) << r->GetColCaption(column).toStdString();
        EXPECT_EQ(r->GetColValue(3).toString(), QStringLiteral("未计算"));
        EXPECT_EQ(r->ProfitText(), QString::fromUtf8(m.profitText));
        EXPECT_EQ(r->SalesDiscountText(), QString::fromUtf8(m.discountText));
        EXPECT_EQ(r->GetCaption(), QStringLiteral("%1-%2经营状况").arg(m.year).arg(m.month));
    }
    // The month page: its figures, the parts sold most (by quantity) and the customers who paid most.
    const QString page = rows[0]->GetPageHtml();
    EXPECT_TRUE(page.contains(QStringLiteral("<th>当月销售额</th><td>430</td>"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("<th>当月利润</th><td>320/291%</td>"))) << page.toStdString();
    EXPECT_LT(page.indexOf(QStringLiteral("P-2")), page.indexOf(QStringLiteral("F-1")));
    EXPECT_NE(page.indexOf(QStringLiteral("F-1")), -1);
    const QString november = rows[1]->GetPageHtml();
    EXPECT_NE(november.indexOf(QStringLiteral("甲公司")), -1) << november.toStdString();
    EXPECT_LT(november.indexOf(QStringLiteral("甲公司")), november.indexOf(QStringLiteral("乙公司")));
    EXPECT_EQ(november.indexOf(QStringLiteral("丙公司")), -1);

    // The first month's sales discounts over sales of 0 give 0%, not a division by zero.
    TAdvYMMoneyElement bare(nullptr);
    bare.ODisAmount = Currency(5);
    EXPECT_EQ(bare.SalesDiscountText(), QStringLiteral("5/0%"));
    EXPECT_EQ(bare.ProfitText(), QStringLiteral("-5/-100%"));
}

// Parts ranked by the quantity sold through posted issues, with purchase price, profit, margin and
// the quantities of the business day's month.
TEST_P(AnalysisTest, BestSellersRankThePartsSold)
{
    auto list = make<TBestSellerWare>();
    auto rows = loadRows(list.get(), 1);
    ASSERT_EQ(rows.keys().size(), 2);
    Ref<IListItemEx> p2 = rows.value(QStringLiteral("P-2")), f1 = rows.value(QStringLiteral("F-1"));
    ASSERT_TRUE(p2 && f1);
    struct Cell
    {
        int column;
        QVariant p2, f1;
    };
    const Cell cells[] = {
        {0, 1, 2},
        {6, QVariant::fromValue(Currency(6)), QVariant::fromValue(Currency(5))},
        {7, QVariant::fromValue(Currency(0)), QVariant::fromValue(Currency(100))},
        {8, QVariant::fromValue(Currency(50)), QVariant::fromValue(Currency(106))},
        {9, QVariant::fromValue(Currency(300)), QVariant::fromValue(Currency(530))},
        {11, QVariant::fromValue(Currency(300)), QVariant::fromValue(Currency(30))},
        {12, QStringLiteral("DIV0"), 0.06},
        {16, 10, 1},
        {17, 6, 1},
        {21, 6, 1},
        {22, QVariant::fromValue(Currency(4)), QVariant::fromValue(Currency(0))},
    };
    for (const Cell &c : cells) {
        EXPECT_EQ(p2->GetColValue(c.column), c.p2) << p2->GetColCaption(c.column).toStdString();
        EXPECT_EQ(f1->GetColValue(c.column), c.f1) << f1->GetColCaption(c.column).toStdString();
    }
    EXPECT_NEAR(p2->GetColValue(13).toDouble(), 50.0 / 60.0, 1e-9);
    // Last month is the one before the business day's month, whatever the year.
    EXPECT_EQ(f1->GetColValue(19).toInt(), thisMonth == 12 && thisYear == 2025 ? 4 : 0);
    EXPECT_EQ(query<ISumAble>(static_cast<IViewElement *>(list.get()))->GetSum(), Currency(830));
    // A double-click opens the part.
    EXPECT_EQ(query<ILinkedRow>(p2)->GetTargetPath(), free->GetHref());
}

// The two folders of the analysis hold their reports in order; the overview's profit opens the
// best sellers.
// The charts are drawn by the charts library's widgets, which the forms hand over: a program of
// the engine alone (this one) shows the chart page saying so instead of an empty page.
TEST_P(AnalysisTest, ChartPageWithoutItsDrawerSaysItCannotDraw)
{
    ASSERT_FALSE(ReportFormMakers().DrawChart) << "this program installs no forms";
    Ref<IViewElement> view = query<IViewElement>(book->ResolvePath(QStringLiteral(
        "{0BC7D684-86AD-47CB-A19C-0AADBA112B3D}.folders[{7076E435-FD84-4ECF-8CA2-C818B8BD23E3}]")));
    ASSERT_TRUE(view);
    ASSERT_EQ(view->GetSynchronization()->Synchronize(0, nullptr), S_OK);
    const QString page = view->GetViewContent().toString();
    EXPECT_TRUE(page.contains(QStringLiteral("无法画出图表"))) << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("<img ")));
}

TEST_P(AnalysisTest, AnalysisAndTodayFoldersHoldTheirReports)
{
    const struct
    {
        const char *folder;
        QStringList captions;
    } folders[] = {
        {"{0BC7D684-86AD-47CB-A19C-0AADBA112B3D}",
         {"经营状况一览", "月度经营历程", "月度经营图表", "配件销售分析", "应收账款分析", "应付账款分析"}},
        {"{403ADA50-0EF0-4537-97E8-240C5FB497DE}",
         {"本日出库配件清单", "本日入库配件清单", "本日入库单", "本日出库单", "本日付款单", "本日收款单",
          "本日调拨单", "本日装配单"}},
    };
    for (const auto &f : folders) {
        Ref<IViewElement> folder = query<IViewElement>(book->ResolvePath(QString::fromLatin1(f.folder)));
        ASSERT_TRUE(folder) << f.folder;
        ASSERT_EQ(folder->GetSynchronization()->Synchronize(0, nullptr), S_OK);
        Ref<ICollection> children = query<ICollection>(folder);
        ASSERT_TRUE(children);
        QStringList captions;
        for (int i = 0; i < children->GetItems()->GetCount(); ++i) {
            Ref<IHrefElement> child = query<IHrefElement>(children->GetItems()->Get(i));
            ASSERT_TRUE(child);
            captions << child->GetCaption();
            // Each child is reached by its path, as the same instance.
            EXPECT_EQ(identity(book->ResolvePath(child->GetHref()).get()), identity(child.get()))
                << child->GetHref().toStdString();
        }
        EXPECT_EQ(captions, f.captions);
    }
    // The today lists show the business day's documents: the two issues of this month's setup.
    Ref<IViewElement> issues = query<IViewElement>(book->ResolvePath(QStringLiteral(
        "{403ADA50-0EF0-4537-97E8-240C5FB497DE}.folders[{FA05D9C3-45FA-47CB-9FB3-CEAF26DADE9C}]")));
    ASSERT_TRUE(issues);
    ASSERT_EQ(issues->GetSynchronization()->Synchronize(0, nullptr), S_OK);
    EXPECT_EQ(query<ISumAble>(issues)->GetSum(), Currency(430));

    auto page = make<TProfitPageElement>();
    query<IAccountBookSyntax>(static_cast<IViewElement *>(page.get()))->SetAccountBook(book.get());
    QString text;
    page->TransformHtml(QStringLiteral("%11:s"), text);
    EXPECT_TRUE(text.contains(QStringLiteral(
        "vantis:{0BC7D684-86AD-47CB-A19C-0AADBA112B3D}.folders[{75EF5392-4ACB-47A5-A91F-8205CE421F04}]")))
        << text.toStdString();
}

// The figures the analysis shows are kept by the book as documents post, void and are deleted. On
// top of the two months: a receipt at a price with no short decimal (every sale's profit moves), a
// stock-take, a voided receipt, money paid and then deleted, expenses counted and voided, a date
// moved, a part's latest receipt row moved back and another's deleted. Every month's cells, every
// book total and every part's receipt figures (weighted price, latest date) equal the same figures
// summed from the history, and still do after a book of an earlier revision has them rebuilt from
// its history when opened.
TEST_P(AnalysisTest, KeptFiguresEqualTheFiguresSummedFromTheHistory)
{
    ASSERT_EQ(zq()->SetCashBalance(Currency(1000)), S_OK);
    post<TInStoreRoomElement>(provider, vsPosted, Currency(3), Currency::fromRaw(333333));
    run(zq()->BuildStockTakeSQL(part->GetID(), room, Currency(-1), Currency::fromRaw(733333),
                                book->GetBusinessDate(), QStringLiteral("盘点员")));
    post<TInStoreRoomElement>(provider, vsInvalidPosted, Currency(2), Currency::fromRaw(777777), {},
                              {free->GetID()});
    pay<TAdvPayMoneyElement>(provider, Currency(40));
    pay<TAdvPayMoneyElement>(provider, Currency(25));
    run(QStringLiteral("delete from VPayMoney where Amount=25;"));
    const QString today = dt(book->GetBusinessDate());
    run(QStringLiteral("insert into VCharge (IID,Status,SN,VrDate,Amount) values (%1,0,'F1',%2,12.5);"
                       "insert into VCharge (IID,Status,SN,VrDate,Amount) values (%3,0,'F2',%2,7);"
                       "update VCharge set Status=-2 where SN='F2';")
            .arg(lit(Guid::create()), today, lit(Guid::create())));
    // Fund vouchers: income in November, an expense now, one voided and one turned into income.
    const QString november = dt(TDateTime::encode(2025, 11, 3).value());
    run(QStringLiteral("insert into VJournalAccount (IID,Status,SN,VrDate,Amount,Direction) values "
                       "(%1,0,'ZJ1',%2,80,%5);"
                       "insert into VJournalAccount (IID,Status,SN,VrDate,Amount,Direction) values "
                       "(%3,0,'ZJ2',%4,30.25,%6);"
                       "insert into VJournalAccount (IID,Status,SN,VrDate,Amount,Direction) values "
                       "(%7,1,'ZJ3',%4,9,%6);"
                       "update VJournalAccount set Status=-2 where SN='ZJ3';"
                       "insert into VJournalAccount (IID,Status,SN,VrDate,Amount,Direction) values "
                       "(%8,0,'ZJ4',%4,4,%6);"
                       "update VJournalAccount set Direction=%5 where SN='ZJ4';")
            .arg(lit(Guid::create()), november, lit(Guid::create()), today,
                 conn->GetDialect().BoolToSQL(true), conn->GetDialect().BoolToSQL(false), lit(Guid::create()),
                 lit(Guid::create())));
    run(QStringLiteral("update VReceiveMoney set VrDate=%1 where Amount=100;").arg(today));
    // The latest receipt rows of one part moved before all its others, those of the other gone.
    const QString latest =
        QStringLiteral("WareIID=%1 and VrDate=(select max(VrDate) from (select VrDate from "
                       "RWareIn where WareIID=%1) l)");
    run(QStringLiteral("update RWareIn set VrDate=%1 where %2;")
            .arg(dt(TDateTime::encode(2025, 10, 2).value()), latest.arg(lit(free->GetID()))));
    run(QStringLiteral("delete from RWareIn where %1;").arg(latest.arg(lit(part->GetID()))));

    // The history, summed here as the views did before the book kept its figures.
    struct MonthSums
    {
        Currency in, out, paid, received, charge, inDiscount, outDiscount, profit, journal;
    };
    const auto history = [&] {
        QMap<int, MonthSums> months;
        const auto add = [&](const QString &sql, const std::function<void(MonthSums &, IRecordset *)> &to) {
            Ref<IRecordset> rs = conn->OpenRecordset(sql);
            for (; rs && !rs->Eof(); rs->Next()) {
                const QDate d = VariantToDateTime(rs->Value(0)).toQDateTime().date();
                to(months[d.year() * 100 + d.month()], rs.get());
            }
        };
        const auto c = [](IRecordset *rs, int i) { return VariantToCurrency(rs->Value(i)); };
        const QString counted = QStringLiteral(" where Status in (0, 1, -3, -4)");
        add(QStringLiteral("select VrDate, WareAmount + Freight, WareAmountbeforeDiscount - WareAmount "
                           "from VInStoreRoom") +
                counted,
            [&](MonthSums &m, IRecordset *rs) {
                m.in += c(rs, 1);
                m.inDiscount += c(rs, 2);
            });
        add(QStringLiteral("select VrDate, WareAmount + Freight, WareAmountbeforeDiscount - WareAmount "
                           "from VOutStoreRoom") +
                counted,
            [&](MonthSums &m, IRecordset *rs) {
                m.out += c(rs, 1);
                m.outDiscount += c(rs, 2);
            });
        add(QStringLiteral("select VrDate, Amount from VPayMoney") + counted,
            [&](MonthSums &m, IRecordset *rs) { m.paid += c(rs, 1); });
        add(QStringLiteral("select VrDate, Amount from VReceiveMoney") + counted,
            [&](MonthSums &m, IRecordset *rs) { m.received += c(rs, 1); });
        add(QStringLiteral("select VrDate, Amount from VCharge") + counted,
            [&](MonthSums &m, IRecordset *rs) { m.charge += c(rs, 1); });
        add(QStringLiteral("select VrDate, case when Direction <> 0 then Amount else -Amount end "
                           "from VJournalAccount") +
                counted,
            [&](MonthSums &m, IRecordset *rs) { m.journal += c(rs, 1); });
        add(QStringLiteral(
                "select o.VrDate, round(o.Amount * (o.PerPrice - coalesce(p.W, 0)), 4) from RWareOut o "
                "left join (%1) p on p.WareIID = o.WareIID where substr(o.ComeFrom, 1, 38) = '%2'")
                .arg(WeightedPrices, GUID_OutStoreRoomManager.toString()),
            [&](MonthSums &m, IRecordset *rs) { m.profit += c(rs, 1); });
        return months;
    };
    const auto compare = [&](const char *when) {
        SCOPED_TRACE(when);
        const QMap<int, MonthSums> expected = history();
        auto list = make<TAllYMMoney>();
        const auto rows = months(list.get());
        // Newest first, each month with business listed once.
        ASSERT_EQ(rows.size(), expected.size());
        MonthSums all;
        Currency recv = zq()->GetOpeningReceivable(), pay = zq()->GetOpeningPayable(), funds(1000);
        int i = int(rows.size());
        for (auto m = expected.cbegin(); m != expected.cend(); ++m) {
            const MonthSums &h = m.value();
            recv += h.out - h.received;
            pay += h.in - h.paid;
            funds += h.received - h.paid + h.journal - h.charge;
            for (auto [total, month] : {std::pair{&all.in, h.in},
                                        {&all.out, h.out},
                                        {&all.paid, h.paid},
                                        {&all.received, h.received},
                                        {&all.charge, h.charge},
                                        {&all.inDiscount, h.inDiscount},
                                        {&all.outDiscount, h.outDiscount},
                                        {&all.profit, h.profit},
                                        {&all.journal, h.journal}})
                *total += month;
            TAdvYMMoneyElement *r = rows[--i].get();
            SCOPED_TRACE(m.key());
            EXPECT_EQ(r->Year * 100 + r->Month, m.key());
            const std::pair<int, Currency> cells[] = {
                {1, h.profit},  {2, funds},         {4, recv},           {5, pay},
                {6, h.out},     {7, h.in},          {8, h.paid},         {9, h.received},
                {10, h.charge}, {11, h.inDiscount}, {12, h.outDiscount}, {13, h.journal}};
            for (const auto &[column, value] : cells)
                EXPECT_EQ(cur(r->GetColValue(column)), value) << r->GetColCaption(column).toStdString();
        }
        IZqAccountBookElement *b = zq();
        const auto sum = [&](const QString &sql) { return VariantToCurrency(value(sql)); };
        const std::pair<const char *, std::pair<Currency, Currency>> totals[] = {
            {"received", {b->GetTotalReceived(), all.received}},
            {"paid", {b->GetTotalPaid(), all.paid}},
            {"expenses", {b->GetTotalCharge(), all.charge}},
            {"fund vouchers", {b->GetTotalJournal(), all.journal}},
            {"funds", {BookFunds(b).Total(), funds}},
            {"current assets", {b->GetCurrentAssets(), all.received - all.paid - all.charge}},
            {"sales profit", {b->GetSalesProfit(), all.profit}},
            {"sales discount", {b->GetSalesDiscount(), all.outDiscount}},
            {"purchase discount", {b->GetPurchaseDiscount(), all.inDiscount}},
            {"receivable", {b->GetTotalReceivable(), recv}},
            {"payable", {b->GetTotalPayable(), pay}},
            {"stock value",
             {b->GetTotalStockValue(),
              sum(QStringLiteral(
                      "select sum(round(s.Q * coalesce(p.W, 0), 4)) from (select WareIID, sum(A) as Q "
                      "from (select WareIID, Amount as A from RWareIn union all select WareIID, "
                      "-Amount from RWareOut) u group by WareIID) s left join (%1) p on "
                      "p.WareIID = s.WareIID")
                      .arg(WeightedPrices))}},
        };
        for (const auto &[what, figures] : totals)
            EXPECT_EQ(figures.first, figures.second) << what;
        // Each part's receipt figures as the stock lists read them.
        const auto perPart = [&](const QString &sql) {
            QStringList rows;
            for (Ref<IRecordset> rs = conn->OpenRecordset(sql); rs && !rs->Eof(); rs->Next())
                rows << QStringLiteral("%1 %2 %3")
                            .arg(rs->Value(0).toString(),
                                 RoundCurrency(2, VariantToCurrency(rs->Value(1))).toString(),
                                 VariantToDateTime(rs->Value(2)).toQDateTime().toString(Qt::ISODate));
            return rows.join(QLatin1Char('\n')).toStdString();
        };
        EXPECT_EQ(
            perPart(QStringLiteral("select WareIID, PerPrice, LastIn from QWareInFigure order by WareIID")),
            perPart(QStringLiteral("select p.WareIID, p.W, d.D from (%1) p join (select WareIID, "
                                   "max(VrDate) as D from RWareIn group by WareIID) d on d.WareIID = "
                                   "p.WareIID order by p.WareIID")
                        .arg(WeightedPrices)));
        // The sums are not trivially zero: every kind of document took part.
        EXPECT_FALSE(all.charge.isZero() || all.profit.isZero() || all.paid.isZero() || all.journal.isZero());
    };
    compare("kept as the documents were written");

    // A book of the previous revision whose kept figures are wrong: opening it rebuilds them.
    // (A file book keeps the parts' figures on the stock table's rows without a room.)
    run(QStringLiteral("delete from RBookMonth; update %1 set InQty = 0, InRows = 0, LastIn = NULL%2;"
                       "delete from RCustomerBalance;"
                       "delete from DbOption where IID=%3;")
            .arg(GetParam() == Engine::Sqlite ? QStringLiteral("RWareStock") : QStringLiteral("RWareFigure"),
                 GetParam() == Engine::Sqlite ? QStringLiteral(" where StoreRoomIID = ''") : QString(),
                 lit(GUID_DbOptionViewsRevision)));
    book->Logout();
    book->Login(Ref<IAccountElement>(user.get()), nullptr);
    compare("rebuilt from the history when the book was opened");
}

INSTANTIATE_TEST_SUITE_P(Engines, AnalysisTest, testing::Values(Engine::Sqlite, Engine::Postgres),
                         EngineName);

} // namespace
} // namespace zq::test
