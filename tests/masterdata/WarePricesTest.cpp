// Prices, stock and store positions of a part over real stock rows.

#include <functional>

#include <QMap>

#include "masterdata/MyCompany.h"
#include "support/MasterFixture.h"

#include "framework/comm/Format.h"

namespace zq::test {

TEST_P(MasterDataTest, PartWithoutStockRowsFallsBackToReferencePrices)
{
    Ref<TWareElement> w =
        newWare(QStringLiteral("滤清器"), Currency::fromRaw(125000), Currency::fromRaw(180000));
    newRoom(QStringLiteral("分库一"));
    for (Currency p :
         {w->GetRecentInPrice(), w->GetMaxInPrice(), w->GetMinInPrice(), w->GetInPerPrice(),
          w->GetInPerPriceAt(TDateTime::now()), w->GetStoreRoomInPerPrice(GUID_DefaultStoreRoom)})
        EXPECT_EQ(p, w->GetInStandPrice());
    for (Currency p : {w->GetOutPerPrice(), w->GetMaxOutPrice(), w->GetMinOutPrice(), w->GetRecentOutPrice(),
                       w->GetOrganRecentOutPrice(Guid::create())})
        EXPECT_EQ(p, w->GetOutStandPrice());
    EXPECT_EQ(w->GetLastInDate(), TDateTime());
    EXPECT_EQ(w->GetStock(), 0);
    int q = -1;
    EXPECT_EQ(w->GetInQuantity(date(2020, 1, 1), date(2030, 1, 1), q), S_OK);
    EXPECT_EQ(q, 0);
    EXPECT_EQ(w->GetStockText(), QStringLiteral("库存*= 0"));
}

TEST_P(MasterDataTest, PurchasePricesStockAndDatesComeFromTheStockRows)
{
    Ref<TWareElement> w = newWare(QStringLiteral("活塞"), Currency(9), Currency(20));
    const Guid room2 = newRoom(QStringLiteral("分库一"));
    stockIn(w->GetID(), GUID_DefaultStoreRoom, 10, Currency(10), date(2024, 3, 1), 1);
    stockIn(w->GetID(), room2, 30, Currency::fromRaw(123456), date(2024, 3, 5), 2);
    stockOut(w->GetID(), GUID_DefaultStoreRoom, 4, Currency(25), date(2024, 3, 6), 3);

    EXPECT_EQ(w->GetRecentInPrice(), Currency::fromRaw(123456));
    EXPECT_EQ(w->GetMaxInPrice(), Currency::fromRaw(123456));
    EXPECT_EQ(w->GetMinInPrice(), Currency(10));
    // (10x10 + 30x12.3456) / 40 = 11.7592, rounded to two decimals only where the Part says so.
    EXPECT_EQ(w->GetInPerPrice(), Currency::fromRaw(117600));
    EXPECT_EQ(w->GetStoreRoomInPerPrice(room2), Currency::fromRaw(123500));
    EXPECT_EQ(w->GetInPerPriceAt(date(2024, 3, 4)), Currency(10));
    EXPECT_EQ(w->GetMonthEndInPerPrice(2024, 3), Currency::fromRaw(117592));
    EXPECT_EQ(w->GetMonthEndInPerPrice(2024, 2), w->GetInStandPrice());
    EXPECT_EQ(w->GetStock(), 36);
    EXPECT_EQ(w->GetStoreRoomStock(GUID_DefaultStoreRoom), 6);
    EXPECT_EQ(w->GetStoreRoomStock(room2), 30);
    EXPECT_EQ(w->GetLastInDate(), date(2024, 3, 5));
    EXPECT_EQ(w->GetStoreRoomFirstInDate(room2), date(2024, 3, 5));
    EXPECT_EQ(w->GetStoreRoomLastInDate(GUID_DefaultStoreRoom), date(2024, 3, 1));
    int q = 0;
    EXPECT_EQ(w->GetStoreRoomInQuantity(date(2024, 3, 1), date(2024, 3, 1), GUID_DefaultStoreRoom, q), S_OK);
    EXPECT_EQ(q, 10);
    EXPECT_EQ(w->GetOutQuantity(date(2024, 3, 1), date(2024, 3, 31), q), S_OK);
    EXPECT_EQ(q, 4);
    EXPECT_EQ(w->GetStockText(), QStringLiteral("总库\u3000\u3000=%1\r\n分库一\u3000=30").arg(6, 2));

    // The remembered figures stay until the stock rows are said to have changed.
    stockIn(w->GetID(), room2, 4, Currency(50), date(2024, 3, 7), 4);
    EXPECT_EQ(w->GetStock(), 36);
    w->ClearCachedValues();
    EXPECT_EQ(w->GetStock(), 40);
    EXPECT_EQ(w->GetRecentInPrice(), Currency(50));
}

TEST_P(MasterDataTest, ReceiptsThatCancelOutGiveAWeightedPriceOfZero)
{
    Ref<TWareElement> w = newWare(QStringLiteral("垫片"), Currency(3), Currency(5));
    stockIn(w->GetID(), GUID_DefaultStoreRoom, 5, Currency(2), date(2024, 1, 1), 1);
    stockIn(w->GetID(), GUID_DefaultStoreRoom, -5, Currency(4), date(2024, 1, 2), 2);
    EXPECT_EQ(w->GetInPerPrice(), Currency());
    // Issues that cancel out divide by zero: the sale price falls back.
    stockOut(w->GetID(), GUID_DefaultStoreRoom, 2, Currency(6), date(2024, 1, 3), 3);
    stockOut(w->GetID(), GUID_DefaultStoreRoom, -2, Currency(7), date(2024, 1, 4), 4);
    EXPECT_EQ(w->GetOutPerPrice(), w->GetOutStandPrice());
    EXPECT_EQ(w->GetMaxOutPrice(), Currency(7));
    EXPECT_EQ(w->GetRecentOutPrice(), Currency(7));
}

TEST_P(MasterDataTest, OnlySalesIssuesCountAsSales)
{
    // Bought at 12.50, sold at 18.00 only; transfers and assemblies move it at its cost, later than
    // the sales, and a stock-take loses some.
    Ref<TWareElement> w = newWare(QStringLiteral("机油滤芯"), Currency(10), Currency(20));
    const Guid customer = Guid::create();
    stockIn(w->GetID(), GUID_DefaultStoreRoom, 100, Currency::fromRaw(125000), date(2024, 3, 1), 1);
    stockOut(w->GetID(), GUID_DefaultStoreRoom, 50, Currency(18), date(2024, 3, 2), 2, customer);
    stockOut(w->GetID(), GUID_DefaultStoreRoom, 20, Currency::fromRaw(125000), date(2024, 3, 3), 3, customer,
             GUID_MoveWareManager);
    stockOut(w->GetID(), GUID_DefaultStoreRoom, 10, Currency::fromRaw(125000), date(2024, 3, 4), 4, customer,
             GUID_AssemblyManager);
    stockIn(w->GetID(), GUID_DefaultStoreRoom, -1, Currency::fromRaw(125000), date(2024, 3, 5), 5);

    int sold = 0;
    EXPECT_EQ(w->GetOutQuantity(date(2024, 3, 1), date(2024, 3, 31), sold), S_OK);
    EXPECT_EQ(sold, 50);
    for (Currency price : {w->GetOutPerPrice(), w->GetMaxOutPrice(), w->GetMinOutPrice(),
                           w->GetRecentOutPrice(), w->GetOrganRecentOutPrice(customer)})
        EXPECT_EQ(price, Currency(18));
    // A part moved but never sold has no sale price of its own.
    Ref<TWareElement> moved = newWare(QStringLiteral("空滤"), Currency(10), Currency(20));
    stockOut(moved->GetID(), GUID_DefaultStoreRoom, 5, Currency(7), date(2024, 3, 2), 2, {},
             GUID_MoveWareManager);
    EXPECT_EQ(moved->GetRecentOutPrice(), Currency(20));
    EXPECT_EQ(moved->GetMinOutPrice(), Currency(20));
    EXPECT_EQ(moved->GetOutQuantity(date(2024, 3, 1), date(2024, 3, 31), sold), S_OK);
    EXPECT_EQ(sold, 0);
}

// The recent purchase price is a purchase's: rows of purchase receipts and of imported opening
// stock, never a transfer, a kit or a stock-take gain that came in later at cost (nor are these the
// highest or lowest purchase price). Rows posted at the
// same time are told apart by their receipt's time, then by its line order (the later line), which
// the rows' order in the table does not follow; the part's own look-up and the stock lists' read of
// every part agree on both engines.
TEST_P(MasterDataTest, RecentPurchasePriceIsTheLatestPurchaseUntiedByReceiptTimeAndLineOrder)
{
    Ref<TWareElement> part = newWare(QStringLiteral("S-001"), Currency(5), Currency::fromRaw(8686868));
    Ref<TWareElement> other = newWare(QStringLiteral("S-002"), Currency(5), Currency(9));
    Ref<TWareElement> opening = newWare(QStringLiteral("S-003"), Currency(5), Currency(9));
    const auto at = [](int day, int hour, int minute) {
        return *TDateTime::encode(2024, 3, day, hour, minute, 0);
    };
    const TDateTime posted = at(1, 10, 0);
    const auto line = [](const Ref<TWareElement> &w, const char *price) {
        return QStringLiteral(
                   "<WareRow IID=\"%1\" WareIID=\"%2\" Number=\"1\" PerPrice=\"%3\" UnitName=\"\"/>")
            .arg(Guid::create().toString(), w->GetID().toString(), QLatin1String(price));
    };
    int receipts = 0;
    const auto receipt = [&](const TDateTime &created, const QStringList &lines) {
        const Guid id = Guid::create();
        exec(TBoundStatement{
            QStringLiteral("insert into VInStoreRoom(IID,Status,SN,VrDate,EstablishTime,WareSetXML) "
                           "values ($1,0,$2,$3,$4,$5)"),
            {QVariant::fromValue(id), QStringLiteral("R-%1").arg(++receipts),
             QVariant::fromValue(date(2024, 3, 1)), QVariant::fromValue(created),
             QStringLiteral("<Wareset>") + lines.join(QString()) + QStringLiteral("</Wareset>")}});
        return Format(QStringLiteral("%s.items[%s]"), {GUID_InStoreRoomManager.toString(), id.toString()});
    };
    const auto row = [&](const Ref<TWareElement> &w, const QString &from, const char *price,
                         const TDateTime &time) {
        exec(TBoundStatement{
            QStringLiteral(
                "insert into RWareIn(IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID,VrDate,EstablishTime) "
                "values ($1,$2,$3,1,$4,$5,$6,$7)"),
            {QVariant::fromValue(Guid::create()), from, QVariant::fromValue(w->GetID()),
             QVariant::fromValue(*Currency::parse(QLatin1String(price))),
             QVariant::fromValue(GUID_DefaultStoreRoom), QVariant::fromValue(date(2024, 3, 1)),
             QVariant::fromValue(time)}});
    };
    const auto path = [](const Guid &manager) {
        return Format(QStringLiteral("%s.items[%s]"), {manager.toString(), Guid::create().toString()});
    };
    // One receipt holds the part twice, 314.1593 first and 222.2222 last; its rows are stored last
    // line first.
    const QString first =
        receipt(at(1, 9, 0), {line(part, "314.1593"), line(other, "7"), line(part, "222.2222")});
    row(part, first, "222.2222", posted);
    row(other, first, "7", posted);
    row(part, first, "314.1593", posted);
    // Later stock that was not bought: a transfer, a kit and a stock-take gain.
    row(part, path(GUID_MoveWareManager), "277.38", at(2, 10, 0));
    row(part, path(GUID_AssemblyManager), "327.38", at(3, 10, 0));
    row(part, GUID_PLWareComeFrom.toString(), "868.6868", at(4, 10, 0));
    // Opening stock counts as bought; a later transfer does not.
    row(opening, GUID_InitStockComeFrom.toString(), "45", posted);
    row(opening, path(GUID_MoveWareManager), "99", at(5, 10, 0));

    const auto expect = [&](const char *partPrice, const char *otherPrice, const char *step) {
        SCOPED_TRACE(step);
        QHash<Guid, Currency> all;
        ASSERT_TRUE(RecentPurchasePrices(conn.get(), GUID_NULL, all));
        for (const auto &[w, price] : {std::pair{part, partPrice}, {other, otherPrice}, {opening, "45"}}) {
            w->ClearCachedValues();
            EXPECT_EQ(w->GetRecentInPrice(), *Currency::parse(QLatin1String(price)))
                << w->GetWareName().toStdString();
            EXPECT_EQ(all.value(w->GetID()), *Currency::parse(QLatin1String(price)))
                << w->GetWareName().toStdString();
        }
    };
    expect("222.2222", "7", "the receipt's last line");
    // The highest and lowest purchase prices are purchases' too.
    EXPECT_EQ(part->GetMaxInPrice(), Currency::fromRaw(3141593));
    EXPECT_EQ(part->GetMinInPrice(), Currency::fromRaw(2222222));
    // A second receipt posted at the same time but made later wins, whatever its rows' order.
    const QString second = receipt(at(1, 9, 30), {line(other, "6.5"), line(part, "111")});
    row(part, second, "111", posted);
    row(other, second, "6.5", posted);
    expect("111", "6.5", "the later receipt");
}

// The weighted price is rounded once, to the fen, from the exact figure: 1 at 1.0049 and 1 at 1.0050
// average 1.00495, which is 1.00 (rounded first to 1.0050 it showed 1.01), and the stock is worth
// 2 x 1.00.
TEST_P(MasterDataTest, WeightedPriceIsRoundedOnceFromTheExactFigure)
{
    const Guid room2 = newRoom(QStringLiteral("分库一"));
    struct Case
    {
        qint64 firstPrice, secondPrice, shown;
    };
    for (const Case &c : {Case{10049, 10050, 10000}, Case{10049, 10051, 10100}, Case{-10049, -10050, -10000},
                          Case{123456, 123456, 123500}}) {
        Ref<TWareElement> w = newWare(QStringLiteral("件%1").arg(c.firstPrice), Currency(7), Currency(9));
        stockIn(w->GetID(), room2, 1, Currency::fromRaw(c.firstPrice), date(2024, 3, 1), 1);
        stockIn(w->GetID(), room2, 1, Currency::fromRaw(c.secondPrice), date(2024, 3, 2), 2);
        EXPECT_EQ(w->GetInPerPrice(), Currency::fromRaw(c.shown)) << c.firstPrice;
        EXPECT_EQ(w->GetStoreRoomInPerPrice(room2), Currency::fromRaw(c.shown)) << c.firstPrice;
        // Up to a moment the price keeps four decimals, rounded once: 1.00495 -> 1.0050.
        EXPECT_EQ(w->GetInPerPriceAt(date(2024, 3, 3)),
                  Currency::fromRaw((c.firstPrice + c.secondPrice + (c.firstPrice < 0 ? -1 : 1)) / 2))
            << c.firstPrice;
    }
    Ref<IZqAccountBookElement> zq = query<IZqAccountBookElement>(book);
    EXPECT_EQ(zq->GetTotalStockValue(), Currency::fromRaw(2 * (10000 + 10100 - 10000 + 123500)));
}

TEST_P(MasterDataTest, StockTextWithOneStoreRoom)
{
    Ref<TWareElement> w = newWare(QStringLiteral("螺栓"));
    stockIn(w->GetID(), GUID_DefaultStoreRoom, 5, Currency(1), date(2024, 1, 1));
    EXPECT_EQ(w->GetStockText(), QStringLiteral("库存= 5"));
}

TEST_P(MasterDataTest, SuggestedSalePriceFollowsTheCustomersRule)
{
    Ref<TWareElement> w =
        newWare(QStringLiteral("轴承"), Currency::fromRaw(100000), Currency::fromRaw(123456));
    stockIn(w->GetID(), GUID_DefaultStoreRoom, 3, Currency::fromRaw(100000), date(2024, 1, 1), 1);
    stockIn(w->GetID(), GUID_DefaultStoreRoom, 1, Currency::fromRaw(140000), date(2024, 1, 2), 2);
    struct Case
    {
        int style, rate;
        qint64 expected;
    };
    for (const Case &c : {Case{1, 120, 148100}, // 12.3456 x 1.2 = 14.81472 -> 14.81
                          Case{2, 150, 165000}, // 11.00 x 1.5
                          Case{0, 0, 99900}}) { // the last price sold to this customer
        Ref<TCustomerElement> cu = newRecord<TCustomerElement>();
        cu->SetValue(QStringLiteral("CustomerName"), QStringLiteral("客户%1").arg(c.style));
        cu->SetValue(QStringLiteral("PriceStyle"), c.style);
        cu->SetValue(QStringLiteral("PriceRate"), c.rate);
        ASSERT_EQ(cu->Save(), S_OK);
        stockOut(w->GetID(), GUID_DefaultStoreRoom, 1, Currency::fromRaw(99900), date(2024, 2, 1),
                 10 + c.style, c.style == 0 ? cu->GetID() : Guid::create());
        EXPECT_EQ(w->GetSuggestedOutPrice(cu->GetID()).raw(), c.expected) << c.style;
    }
    // A customer nobody knows gets the reference price to the fen.
    EXPECT_EQ(w->GetSuggestedOutPrice(Guid::create()), Currency::fromRaw(123500));
}

TEST_P(MasterDataTest, BestStockScalesTheIssuesOfTheLastMonths)
{
    setBusinessDate(date(2024, 5, 15));
    struct Case
    {
        int monthsBack, issued, days, expected;
    };
    for (const Case &c : {Case{0, 7, 10, 3}, Case{0, 1, 10, 1}, Case{0, 20, 45, 30}, Case{0, 20, 15, 20},
                          Case{1, 12, 15, 3}, Case{2, 9, 20, 2}, Case{-1, 0, 15, 0}}) {
        Ref<TWareElement> w = newWare(QStringLiteral("件%1").arg(c.issued));
        if (c.monthsBack >= 0) {
            const TDateTime d = *TDateTime::fromQDateTime(
                QDateTime(QDate(2024, 5, 10).addMonths(-c.monthsBack), QTime(0, 0)));
            stockOut(w->GetID(), GUID_DefaultStoreRoom, c.issued, Currency(1), d);
        }
        EXPECT_EQ(w->GetBestStock(GUID_DefaultStoreRoom, c.days), c.expected)
            << c.monthsBack << " " << c.issued << " " << c.days;
    }
}

TEST_P(MasterDataTest, StorePositionsAreKeptPerRoomAndShownInTheList)
{
    const Guid room2 = newRoom(QStringLiteral("分库一"));
    Ref<TWareElement> w = newWare(QStringLiteral("齿轮"));
    w->SetStockPosition(GUID_DefaultStoreRoom, QStringLiteral("A-01"));
    const QString one = QStringLiteral("<%1>A-01</%1>").arg(GUID_DefaultStoreRoom.toString());
    EXPECT_EQ(w->Value(WareColumns().StockPostionXml), one);
    w->SetStockPosition(room2, QStringLiteral("B2"));
    w->SetStockPosition(GUID_DefaultStoreRoom, QStringLiteral("A-02"));
    EXPECT_EQ(
        w->Value(WareColumns().StockPostionXml),
        QStringLiteral("<%1>A-02</%1><%2>B2</%2>").arg(GUID_DefaultStoreRoom.toString(), room2.toString()));
    // Two bytes or fewer are left out of the list text.
    EXPECT_EQ(w->GetPositionText(), QStringLiteral("总库:A-02"));
    // A position holding its own closing tag reads back whole.
    w->SetStockPosition(room2, QStringLiteral("X</%1>Y").arg(room2.toString()));
    EXPECT_EQ(w->GetStockPosition(room2), QStringLiteral("X</%1>Y").arg(room2.toString()));
}

// Texts shaped like the tags of the stored record (the own company's fields, a part's positions)
// are read back as typed after a save, and records stored before, unescaped, read as they did.
TEST_P(MasterDataTest, TagTextsInTheOwnCompanyAndStorePositionsReadBackAsTyped)
{
    auto *co = dynamic_cast<TMyCompanyElement *>(query<IMyCompanyElement>(book->GetMyCompany()).get());
    ASSERT_TRUE(co);
    const struct
    {
        int field;
        QString typed;
    } fields[] = {
        {TMyCompanyElement::CompanyName, QStringLiteral("真公司")},
        {TMyCompanyElement::Acount, QStringLiteral("6222<__CompanyName>假公司</__CompanyName>")},
        {TMyCompanyElement::Address, QStringLiteral("北京</__Address>路1号")},
        {TMyCompanyElement::Phone, QStringLiteral("&lt;010&gt; & <b>")},
        {TMyCompanyElement::Employees, QStringLiteral("张三\r\n<__Employees>\r\n&amp;李四")},
        {TMyCompanyElement::TaxCode, QStringLiteral("<?escaped?>T1")},
    };
    for (const auto &f : fields)
        co->SetFieldByIndex(f.field, f.typed);
    ASSERT_EQ(co->Save(), S_OK);
    Ref<TMyCompanyElement> back = make<TMyCompanyElement>();
    back->SetAccountBook(book.get());
    ASSERT_EQ(back->Synchronize(0, nullptr), S_OK);
    for (const auto &f : fields)
        EXPECT_EQ(back->GetFieldByIndex(f.field), f.typed) << f.field;
    EXPECT_EQ(back->GetCaption(), QStringLiteral("真公司"));

    // Stored by an earlier version: entities and tags in values are what they always read as.
    exec(QStringLiteral("update DbOption set XMLValue=%1 where IID=%2")
             .arg(TSqlDialect::QuoteStr(QStringLiteral("\r\n<__Address>A&amp;B<x></__Address>\r\n"
                                                       "<__CompanyName>旧<公司></__CompanyName>")),
                  lit(MyCompanyOptionID)));
    ASSERT_EQ(back->Synchronize(0, nullptr), S_OK);
    EXPECT_EQ(back->GetAddress(), QStringLiteral("A&amp;B<x>"));
    EXPECT_EQ(back->GetCompanyName(), QStringLiteral("旧<公司>"));

    // Positions: the room's own tags, another room's, entities; saved and read again.
    const Guid room2 = newRoom(QStringLiteral("分库一"));
    const QString main = GUID_DefaultStoreRoom.toString(), second = room2.toString();
    Ref<TWareElement> w = newWare(QStringLiteral("齿轮"));
    // Stored before, unescaped: an entity and a '<' stay as they read.
    exec(QStringLiteral("update EWare set StockPostionXml=%1 where IID=%2")
             .arg(TSqlDialect::QuoteStr(QStringLiteral("<%1>A&amp;1<</%1>").arg(main)), lit(w->GetID())));
    w = load<TWareElement>(w->GetID());
    EXPECT_EQ(w->GetStockPosition(GUID_DefaultStoreRoom), QStringLiteral("A&amp;1<"));
    const QString typed = QStringLiteral("B</%1><%2>假</%2>").arg(second, main);
    w->SetStockPosition(room2, typed);
    EXPECT_EQ(w->GetStockPosition(GUID_DefaultStoreRoom), QStringLiteral("A&amp;1<"));
    ASSERT_EQ(w->SaveStockPositions(), S_OK);
    Ref<TWareElement> again = load<TWareElement>(w->GetID());
    EXPECT_EQ(again->GetStockPosition(room2), typed);
    EXPECT_EQ(again->GetStockPosition(GUID_DefaultStoreRoom), QStringLiteral("A&amp;1<"));
    again->SetStockPosition(GUID_DefaultStoreRoom, QStringLiteral("C-3"));
    EXPECT_EQ(again->GetStockPosition(room2), typed);
    EXPECT_EQ(again->GetPositionText(), QStringLiteral("总库:C-3,分库:") + typed);
}

TEST_P(MasterDataTest, StorePositionDialogWritesEveryRoom)
{
    const Guid room2 = newRoom(QStringLiteral("分库一"));
    Ref<TWareElement> w = newWare(QStringLiteral("齿轮"));
    w->SetStockPosition(GUID_DefaultStoreRoom, QStringLiteral("A-01"));
    QString title;
    QMap<Guid, TStockPositionRow> shown;
    TWareElement::SetStockPositionEditor([&](const QString &t, QList<TStockPositionRow> &rows) {
        title = t;
        for (TStockPositionRow &row : rows) {
            shown.insert(row.Room, row);
            row.Position = row.Room == room2 ? QStringLiteral("B-7 'x'") : QString();
        }
        return true;
    });
    EXPECT_EQ(w->ShowStockPositionDialog(), S_OK);
    EXPECT_EQ(title, QStringLiteral("齿轮仓位设置"));
    ASSERT_EQ(shown.size(), 2) << "one line per store room";
    EXPECT_EQ(shown.value(GUID_DefaultStoreRoom).Caption, QStringLiteral("总库"));
    EXPECT_EQ(shown.value(GUID_DefaultStoreRoom).Position, QStringLiteral("A-01"));
    EXPECT_EQ(shown.value(room2).Caption, QStringLiteral("分库一"));
    EXPECT_EQ(shown.value(room2).Position, QString());
    Ref<TWareElement> back = load<TWareElement>(w->GetID());
    EXPECT_EQ(back->GetStockPosition(room2), QStringLiteral("B-7 'x'"));
    EXPECT_TRUE(back->Value(WareColumns().StockPostionXml)
                    .contains(QStringLiteral("<%1></%1>").arg(GUID_DefaultStoreRoom.toString())))
        << "an emptied position is written too";

    // Cancelled: nothing written.
    TWareElement::SetStockPositionEditor([](const QString &, QList<TStockPositionRow> &rows) {
        for (TStockPositionRow &row : rows)
            row.Position = QStringLiteral("C-9");
        return false;
    });
    EXPECT_EQ(back->ShowStockPositionDialog(), S_FALSE);
    EXPECT_EQ(load<TWareElement>(w->GetID())->GetStockPosition(room2), QStringLiteral("B-7 'x'"));

    // Without the edit right on parts the form is not shown.
    user->masks[GUID_ModuleWare] = 0b1101;
    bool ran = false;
    TWareElement::SetStockPositionEditor(
        [&](const QString &, QList<TStockPositionRow> &) { return ran = true; });
    EXPECT_EQ(back->ShowStockPositionDialog(), S_FALSE);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(lastText().contains(QStringLiteral("没有权限")));
}

// A period's quantities hold the rows of its first and its last second and none of the seconds
// just outside it, whichever way round the period is given.
TEST_P(MasterDataTest, PeriodQuantitiesKeepBothEndsOfThePeriod)
{
    Ref<TWareElement> w = newWare(QStringLiteral("刹车片"), Currency(10), Currency(20));
    const TDateTime first = date(2024, 3, 1), last = *TDateTime::encode(2024, 3, 31, 23, 59, 59);
    const double second = 1.0 / 86400;
    // 1 and 2 inside the period, 4 and 8 a second outside it.
    const std::pair<TDateTime, int> rows[] = {{first, 1}, {last, 2}, {first - second, 4}, {last + second, 8}};
    for (const auto &[when, amount] : rows) {
        stockIn(w->GetID(), GUID_DefaultStoreRoom, amount, Currency(10), when);
        stockOut(w->GetID(), GUID_DefaultStoreRoom, amount, Currency(20), when);
    }
    const Guid room = GUID_DefaultStoreRoom;
    const struct
    {
        const char *name;
        std::function<HResult(TDateTime, TDateTime, int &)> quantity;
    } cases[] = {
        {"in", [&](TDateTime a, TDateTime b, int &q) { return w->GetInQuantity(a, b, q); }},
        {"sold", [&](TDateTime a, TDateTime b, int &q) { return w->GetOutQuantity(a, b, q); }},
        {"room in",
         [&](TDateTime a, TDateTime b, int &q) { return w->GetStoreRoomInQuantity(a, b, room, q); }},
        {"room out",
         [&](TDateTime a, TDateTime b, int &q) { return w->GetStoreRoomOutQuantity(a, b, room, q); }},
    };
    for (const auto &c : cases)
        for (const auto &[from, to] : {std::pair{first, last}, {last, first}}) {
            int q = -1;
            EXPECT_EQ(c.quantity(from, to, q), S_OK) << c.name;
            EXPECT_EQ(q, 3) << c.name << (from == first ? "" : " (swapped)");
        }
}

} // namespace zq::test
