// Purchase receipts and sales issues on both engines: drafts, posting with stock rows and the
// generated money document in one transaction, recheck, uncheck, void and delete; concurrent
// posting of one draft; the period lists and the number search; the settlement price change; the
// cost report; the pages.
#include "support/LinesFixture.h"

#include <QRegularExpression>

#include "accountbook/PgConnection.h"
#include "documents/TradeLists.h"
#include "framework/comm/DateRange.h"
#include "framework/comm/Format.h"
#include "framework/comm/StoredRange.h"
#include "masterdata/RecordHelpers.h"
#include "money/MoneyVoucher.h"
#include "support/KeptFigures.h"
#include "support/TestValues.h"

namespace zq::test {
namespace {

class TradeTest : public TwoPartsTest
{
protected:
    void SetUp() override
    {
        TwoPartsTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
    }
    void TearDown() override
    {
        SetAdjustPriceRunner({});
        LinesTest::TearDown();
    }

    template <class T> Ref<T> newDoc(int status, const Currency &first)
    {
        auto d = make<T>();
        d->SetAccountBook(book.get());
        d->ClearFields();
        d->SN = d->NewSN();
        d->Status = status;
        d->PartnerIID = partner;
        d->StoreRoomIID = room;
        d->EmployeeName = QStringLiteral("李四");
        d->WareSetXML = lines(d->Kind().LineKind, {{partA->GetID(), Currency(2), Currency(8)},
                                                   {partB->GetID(), Currency(3), money("4.5")}});
        d->WareAmountbeforeDiscount = money("29.5");
        d->WareAmount = money("29.5");
        d->WareNumber = Currency(5);
        d->FirstMoney = first;
        return d;
    }
    template <class T> Ref<T> load(const Guid &id)
    {
        auto d = make<T>();
        d->SetAccountBook(book.get());
        d->SetID(id);
        EXPECT_EQ(d->VoucherOp()->Synchronize(0, nullptr), S_OK);
        return d;
    }
};

TEST_P(TradeTest, DraftsArePostedOnceWithStockAndMoneyAndVoidingTakesThemBack)
{
    auto run = [&](auto doc, const QString &stock, const QString &moneyTable, const QString &voidText,
                   const QString &madeText) {
        auto &d = doc;
        ASSERT_EQ(d->VoucherOp()->Save(), S_OK);
        const QString path = d->GetHref();
        EXPECT_EQ(path,
                  QStringLiteral("%1.items[%2]").arg(d->GetManagerID().toString(), d->GetID().toString()));
        // A draft writes its header alone.
        EXPECT_EQ(rows(stock, path), 0);
        EXPECT_EQ(rows(moneyTable, path), 0);
        EXPECT_EQ(d->GetAllowedActions(), 71);

        ASSERT_EQ(d->GetPostOp()->Post(true), S_OK);
        EXPECT_EQ(d->Status, 0);
        EXPECT_EQ(d->GetAllowedActions(), 10);
        EXPECT_EQ(rows(stock, path), 2);
        ASSERT_EQ(rows(moneyTable, path), 1);
        const auto moneyRow = [&](const char *column) {
            return value(
                QStringLiteral("select %1 from %2 where ComeFrom=$1").arg(QLatin1String(column), moneyTable),
                {path});
        };
        EXPECT_EQ(moneyRow("Status").toInt(), 0);
        EXPECT_EQ(moneyRow("Comments").toString(), Format(madeText, {d->SN}));
        EXPECT_EQ(moneyRow("UseFor").toString(), QStringLiteral("配件款"));
        const Guid moneyId = Guid::fromStringOrNull(moneyRow("IID").toString());
        EXPECT_EQ(value(QStringLiteral("select Count(*) from LNewlog where VIID=$1"),
                        {QVariant::fromValue(moneyId)})
                      .toLongLong(),
                  1);
        EXPECT_EQ(d->GetMoneySum(), Currency(50));
        // Quantities and prices as entered, whatever the discount.
        EXPECT_EQ(
            value(QStringLiteral("select sum(Amount*PerPrice) from %1 where ComeFrom=$1").arg(stock), {path})
                .toDouble(),
            29.5);

        ASSERT_EQ(d->GetRecheckOp()->Recheck(true), S_OK);
        EXPECT_EQ(d->Status, 1);
        EXPECT_EQ(d->GetAllowedActions(), 16);
        EXPECT_TRUE(d->GetRecheckSQL().isEmpty());
        ASSERT_EQ(d->GetUncheckOp()->UnCheck(true), S_OK);
        EXPECT_EQ(d->Status, 0);

        ASSERT_EQ(d->GetInvalidateOp()->InValid(true), S_OK);
        EXPECT_EQ(d->Status, -5);
        EXPECT_EQ(rows(stock, path), 0);
        EXPECT_EQ(moneyRow("Status").toInt(), -5);
        EXPECT_EQ(moneyRow("Comments").toString(), Format(voidText, {d->SN}));
        EXPECT_EQ(d->GetMoneySum(), Currency());
        EXPECT_EQ(d->GetAllowedActions(), 0);
    };
    run(newDoc<TInStoreRoomElement>(-1, Currency(50)), QStringLiteral("RWareIn"), QStringLiteral("VPayMoney"),
        QStringLiteral("因关联入库单%s被作废导致该单被作废"), QStringLiteral("该付款单由入库单%0:s生成"));
    run(newDoc<TOutStoreRoomElement>(-1, Currency(50)), QStringLiteral("RWareOut"),
        QStringLiteral("VReceiveMoney"), QStringLiteral("因关联出库单%s被作废导致该单被作废"),
        QStringLiteral("该收款单由出库单%0:s生成"));
}

// The header's values travel apart from its statement: texts that look like the statement's own
// places or like SQL are stored as typed, a new draft and a posted one alike, and an empty text is
// stored empty, not missing.
TEST_P(TradeTest, HeaderValuesAreStoredAsTypedWhateverTheyHold)
{
    const QStringList texts = {QStringLiteral("it's $1, $2 and $10"),
                               QStringLiteral("x'); delete from EWare; --"), QStringLiteral("\\ \" ; /* */"),
                               QString(), QStringLiteral("配件 $0 $")};
    for (const QString &text : texts) {
        SCOPED_TRACE(qPrintable(text));
        auto d = newDoc<TInStoreRoomElement>(-1, money("0.5"));
        d->Comments = text;
        d->EmployeeName = text.left(10);
        d->WareAmount = money("29.37");
        ASSERT_EQ(d->VoucherOp()->Save(), S_OK);
        const QString xml = d->WareSetXML;
        for (const bool posted : {false, true}) {
            if (posted) {
                ASSERT_EQ(d->GetPostOp()->Post(true), S_OK);
            }
            const QString row =
                QStringLiteral("select %1 from VInStoreRoom where IID=%2").arg("%1", lit(d->GetID()));
            EXPECT_EQ(value(row.arg("Comments")).toString(), text);
            EXPECT_FALSE(value(row.arg("Comments")).isNull());
            EXPECT_EQ(value(row.arg("EmployeeName")).toString(), text.left(10));
            EXPECT_EQ(value(row.arg("WareSetXML")).toString(), xml);
            EXPECT_EQ(VariantToCurrency(value(row.arg("WareAmount"))), money("29.37"));
            EXPECT_EQ(value(row.arg("Status")).toInt(), posted ? 0 : -1);
            auto stored = load<TInStoreRoomElement>(d->GetID());
            EXPECT_EQ(stored->Comments, text);
            EXPECT_EQ(stored->VrDate, d->VrDate);
            EXPECT_EQ(stored->PartnerIID, partner);
        }
        EXPECT_EQ(rows(QStringLiteral("RWareIn"), d->GetHref()), 2);
        EXPECT_EQ(rows(QStringLiteral("VPayMoney"), d->GetHref()), 1);
    }
    EXPECT_EQ(count(QStringLiteral("select Count(*) from EWare")), 2);
}

// A quantity, price or amount past what both engines store exactly is refused with a message
// naming it, and nothing is stored; the largest storable amount is stored and read back exactly.
TEST_P(TradeTest, FiguresPastTheStoredRangeAreRefusedWithAMessage)
{
    const Currency largest = Currency::fromRaw(MaxStoredRaw);
    const Currency past = Currency::fromRaw(MaxStoredRaw + 1);
    const Currency e14 = Currency::fromUnits(100000000000000);
    struct Case
    {
        const char *name;
        Entries entries;
        std::optional<Currency> header; // the document's amount when not the lines' sum
        QString reason;
    };
    const QString range = OutOfStoredRangeText();
    const Case cases[] = {
        {"ten at 1e14",
         {{partA->GetID(), Currency(10), e14}},
         std::nullopt,
         QStringLiteral("第 1 行的单价") + range},
        {"an amount past the range from storable figures",
         {{partA->GetID(), Currency(1), Currency(8)}, {partB->GetID(), Currency(2), largest}},
         std::nullopt,
         QStringLiteral("第 2 行的金额(2 × 900719925474.0991)") + range},
        {"a quantity past the range",
         {{partA->GetID(), past, Currency(1)}},
         std::nullopt,
         QStringLiteral("第 1 行的数量") + range},
        {"lines that fit with a total that does not",
         {{partA->GetID(), Currency(1), largest}, {partB->GetID(), Currency(1), largest}},
         Currency(1),
         QStringLiteral("配件清单的合计金额") + range},
        {"a header amount past the range",
         {{partA->GetID(), Currency(1), Currency(8)}},
         past,
         QStringLiteral("单据的金额(WareAmount)") + range},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto d = unsavedTradeDoc<TInStoreRoomElement>(room, partner, c.entries);
        if (c.header)
            d->WareAmount = *c.header;
        program->boxes.clear();
        EXPECT_NE(d->VoucherOp()->Save(), S_OK);
        ASSERT_FALSE(program->boxes.empty());
        EXPECT_TRUE(lastText().contains(c.reason)) << lastText().toStdString();
        EXPECT_EQ(count(QStringLiteral("select Count(*) from VInStoreRoom")), 0);
        EXPECT_EQ(count(QStringLiteral("select Count(*) from RWareIn")), 0);
    }
    // The largest amount goes in and comes back exactly, posted with its stock row.
    auto d = unsavedTradeDoc<TInStoreRoomElement>(room, partner, {{partA->GetID(), Currency(1), largest}});
    ASSERT_EQ(d->VoucherOp()->Save(), S_OK);
    ASSERT_EQ(d->GetPostOp()->Post(true), S_OK);
    EXPECT_EQ(load<TInStoreRoomElement>(d->GetID())->WareAmount, largest);
    EXPECT_EQ(VariantToCurrency(value(QStringLiteral("select PerPrice from RWareIn"))), largest);
}

TEST_P(TradeTest, NoMoneyDocumentWithoutMoneyAndANegativeOneWhenNegative)
{
    auto none = newDoc<TInStoreRoomElement>(0, Currency());
    ASSERT_EQ(none->VoucherOp()->Save(), S_OK);
    EXPECT_EQ(rows(QStringLiteral("RWareIn"), none->GetHref()), 2);
    EXPECT_EQ(count("select Count(*) from VPayMoney"), 0);
    EXPECT_EQ(count("select Count(*) from LNewlog"), 1);

    auto negative = newDoc<TOutStoreRoomElement>(0, Currency(-7));
    ASSERT_EQ(negative->VoucherOp()->Save(), S_OK);
    EXPECT_EQ(value("select Amount from VReceiveMoney").toDouble(), -7.0);

    // A set without a part posts its header and money only.
    auto empty = newDoc<TInStoreRoomElement>(0, Currency(3));
    empty->WareSetXML.clear();
    ASSERT_EQ(empty->VoucherOp()->Save(), S_OK);
    EXPECT_EQ(rows(QStringLiteral("RWareIn"), empty->GetHref()), 0);
    EXPECT_EQ(rows(QStringLiteral("VPayMoney"), empty->GetHref()), 1);

    // A posted document saved again is never posted twice.
    ASSERT_NE(none->VoucherOp()->Save(true), E_FAIL);
    EXPECT_EQ(rows(QStringLiteral("RWareIn"), none->GetHref()), 2);
}

// A long document's every line is written whichever way the engine takes its stock rows (the file
// engine in statements of a few fixed sizes, 256 + 64 + 16 + 4 + 1 here), posted as a stored draft
// and at once, and every kept figure follows, voided too.
TEST_P(TradeTest, ALongDocumentPostsEveryLineAndKeepsTheFiguresExact)
{
    Entries in, out;
    double inAmount = 0;
    for (int i = 0; i < 341; ++i) {
        const Guid part = (i % 2 ? partA : partB)->GetID();
        in.append({part, Currency(2), money("3.25") + Currency(i % 7)});
        out.append({part, Currency(1), Currency(9 + i % 3)});
        inAmount += 2 * (3.25 + i % 7);
    }
    auto receipt = unsavedTradeDoc<TInStoreRoomElement>(room, partner, in);
    ASSERT_EQ(receipt->VoucherOp()->Save(), S_OK);
    ASSERT_EQ(receipt->GetPostOp()->Post(true), S_OK);
    auto issue = unsavedTradeDoc<TOutStoreRoomElement>(room, partner, out);
    issue->Status = vsPosted;
    ASSERT_EQ(issue->VoucherOp()->Save(true), S_OK);
    EXPECT_EQ(rows(QStringLiteral("RWareIn"), receipt->GetHref()), 341);
    EXPECT_EQ(rows(QStringLiteral("RWareOut"), issue->GetHref()), 341);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select sum(Amount*PerPrice) from RWareIn where ComeFrom=$1"),
                           {receipt->GetHref()})
                         .toDouble(),
                     inAmount);
    EXPECT_EQ(KeptFiguresMismatches(conn.get()), QStringList());
    ASSERT_EQ(receipt->GetInvalidateOp()->InValid(true), S_OK);
    EXPECT_EQ(rows(QStringLiteral("RWareIn"), receipt->GetHref()), 0);
    EXPECT_EQ(KeptFiguresMismatches(conn.get()), QStringList());
}

// On the server every wait for an answer counts at each desk: a posting checks its parts and the
// stock it takes in one statement, takes its number and its money document's in one, and writes,
// its stored row coming back with the commit; a stored draft's guard goes with the BEGIN.
TEST_P(TradeTest, APostingWaitsForTheServerFewTimes)
{
    if (GetParam() != Engine::Postgres)
        GTEST_SKIP() << "a file book has no server to wait for";
    // The first postings prepare the statements; a receipt without money moves on the receipts'
    // counter alone, so that a number given to the wrong document shows.
    ASSERT_EQ(newDoc<TInStoreRoomElement>(0, Currency(5))->VoucherOp()->Save(true), S_OK);
    ASSERT_EQ(newDoc<TOutStoreRoomElement>(0, Currency(5))->VoucherOp()->Save(true), S_OK);
    ASSERT_EQ(newDoc<TInStoreRoomElement>(0, Currency())->VoucherOp()->Save(true), S_OK);
    const QString day = newDoc<TInStoreRoomElement>(0, Currency())->DayPrefix();
    struct Case
    {
        Ref<TTradeVoucher> doc;
        const char *moneyTable;
        const char *number, *moneyNumber;
    };
    const Case cases[] = {
        {newDoc<TInStoreRoomElement>(0, Currency(5)), "VPayMoney", "-3", "-2"},
        {newDoc<TOutStoreRoomElement>(0, Currency(5)), "VReceiveMoney", "-2", "-2"},
    };
    for (const Case &c : cases) {
        const qint64 before = TPgConnection::Exchanges();
        ASSERT_EQ(c.doc->VoucherOp()->Save(true), S_OK) << c.moneyTable;
        EXPECT_LE(TPgConnection::Exchanges() - before, 3) << c.moneyTable;
        // What came back is the stored row: the next check of the document finds it unchanged.
        EXPECT_EQ(count(InlineValues(conn->GetDialect(), c.doc->GetUnchangedCountSQL())), 1) << c.moneyTable;
        EXPECT_EQ(c.doc->SN, day + QLatin1String(c.number)) << c.moneyTable;
        EXPECT_EQ(
            value(QStringLiteral("select SN from %1 where ComeFrom=$1").arg(QLatin1String(c.moneyTable)),
                  {c.doc->GetHref()})
                .toString(),
            day + QLatin1String(c.moneyNumber))
            << c.moneyTable;
    }
    // A stored draft posted (the first one prepares its statements): its parts and stock, its
    // number still its own, its money document's number, its guard going with the transaction's
    // start, and the write.
    for (const int most : {6, 5}) {
        auto draft = newDoc<TOutStoreRoomElement>(-1, Currency(5));
        ASSERT_EQ(draft->VoucherOp()->Save(true), S_OK);
        const qint64 before = TPgConnection::Exchanges();
        ASSERT_EQ(draft->GetPostOp()->Post(true), S_OK);
        EXPECT_LE(TPgConnection::Exchanges() - before, most);
        EXPECT_EQ(rows(QStringLiteral("RWareOut"), draft->GetHref()), 2);
    }
}

TEST_P(TradeTest, TwoOperatorsPostingOneDraftPostItOnce)
{
    auto mine = newDoc<TOutStoreRoomElement>(-1, Currency(10));
    ASSERT_EQ(mine->VoucherOp()->Save(), S_OK);
    auto theirs = load<TOutStoreRoomElement>(mine->GetID());
    ASSERT_EQ(theirs->Status, -1);
    ASSERT_EQ(mine->GetPostOp()->Post(true), S_OK);
    // Their copy still says "draft": the post is refused and nothing is written twice.
    EXPECT_EQ(theirs->GetPostOp()->Post(false), S_FALSE);
    EXPECT_EQ(program->boxes.back().text, QStringLiteral("该单据已被其它操作员更改\r\n操作已被中止!"));
    EXPECT_EQ(theirs->Status, -1);
    EXPECT_EQ(rows(QStringLiteral("RWareOut"), mine->GetHref()), 2);
    EXPECT_EQ(rows(QStringLiteral("VReceiveMoney"), mine->GetHref()), 1);

    // Even when their copy has the current time stamp, the status guard keeps the draft's post out.
    theirs->ModifiedTime = mine->ModifiedTime;
    theirs->Status = 0;
    EXPECT_EQ(theirs->VoucherOp()->SaveAs(-1, true), E_ABORT);
    EXPECT_EQ(rows(QStringLiteral("RWareOut"), mine->GetHref()), 2);
}

// A draft deleted at another desk meanwhile is not posted, asked or not: it is not stored again as
// a new posted document with its stock and money rows.
TEST_P(TradeTest, ADraftDeletedAtAnotherDeskIsNotPosted)
{
    for (const bool silent : {true, false}) {
        SCOPED_TRACE(silent ? "silent" : "asked");
        auto mine = newDoc<TOutStoreRoomElement>(-1, Currency(10));
        ASSERT_EQ(mine->VoucherOp()->Save(), S_OK);
        ASSERT_EQ(load<TOutStoreRoomElement>(mine->GetID())->Delete(true), S_OK);
        program->boxes.clear();
        EXPECT_EQ(mine->GetPostOp()->Post(silent), S_FALSE);
        EXPECT_EQ(mine->Status, -1);
        EXPECT_EQ(
            count(QStringLiteral("select Count(*) from VOutStoreRoom where IID=%1").arg(lit(mine->GetID()))),
            0);
        EXPECT_EQ(rows(QStringLiteral("RWareOut"), mine->GetHref()), 0);
        EXPECT_EQ(rows(QStringLiteral("VReceiveMoney"), mine->GetHref()), 0);
        if (!silent) {
            ASSERT_EQ(program->boxes.size(), 1u);
            EXPECT_EQ(program->boxes.back().text,
                      QStringLiteral("该单据已被其它操作员更改\r\n操作已被中止!"));
        }
    }
}

// A saved draft's update leaves out the line text the book holds already (most of a posting's
// writing); a text changed since it was read or saved is written, and a document under another
// identity (a copy) writes its own.
TEST_P(TradeTest, TheLineTextIsWrittenOnlyWhenItChanged)
{
    auto d = newDoc<TInStoreRoomElement>(-1, Currency());
    ASSERT_EQ(d->VoucherOp()->Save(), S_OK);
    const auto stored = [&] {
        return value(QStringLiteral("select WareSetXML from VInStoreRoom where IID=%1").arg(lit(d->GetID())))
            .toString();
    };
    const QString xml = QStringLiteral("WareSetXML");
    EXPECT_FALSE(d->GetUpdateSQL().value(0).Sql.contains(xml));

    d->WareSetXML = lines(d->Kind().LineKind, {{partA->GetID(), Currency(4), Currency(8)}});
    EXPECT_TRUE(d->GetUpdateSQL().value(0).Sql.contains(xml));
    ASSERT_EQ(d->VoucherOp()->Save(), S_OK);
    EXPECT_EQ(stored(), d->WareSetXML);
    EXPECT_FALSE(d->GetUpdateSQL().value(0).Sql.contains(xml));

    auto read = load<TInStoreRoomElement>(d->GetID());
    EXPECT_FALSE(read->GetUpdateSQL().value(0).Sql.contains(xml));
    read->SetID(Guid::create());
    EXPECT_TRUE(read->GetUpdateSQL().value(0).Sql.contains(xml));

    // The posting writes the stock rows of the lines the book holds, and leaves those as they are.
    ASSERT_EQ(d->GetPostOp()->Post(true), S_OK);
    EXPECT_EQ(stored(), d->WareSetXML);
    EXPECT_EQ(rows(QStringLiteral("RWareIn"), d->GetHref()), 1);
    EXPECT_EQ(
        value(QStringLiteral("select Amount from RWareIn where ComeFrom=$1"), {d->GetHref()}).toDouble(), 4);
}

TEST_P(TradeTest, DraftsAreDeletedAndVoidedDraftsToo)
{
    auto d = newDoc<TInStoreRoomElement>(-1, Currency());
    ASSERT_EQ(d->VoucherOp()->Save(), S_OK);
    ASSERT_EQ(d->Delete(true), S_OK);
    EXPECT_EQ(count("select Count(*) from VInStoreRoom"), 0);

    auto v = newDoc<TOutStoreRoomElement>(-1, Currency());
    ASSERT_EQ(v->VoucherOp()->Save(), S_OK);
    ASSERT_EQ(v->GetInvalidateOp()->InValid(true), S_OK);
    EXPECT_EQ(v->Status, -2);
    EXPECT_EQ(v->GetTypeCaption(), QStringLiteral("作废的出库单"));
    EXPECT_EQ(v->GetAllowedActions(), 64);
    ASSERT_EQ(v->Delete(true), S_OK);
    EXPECT_EQ(count("select Count(*) from VOutStoreRoom"), 0);
}

// A period list holds the documents of its period's first and last second and none of the seconds
// just outside it; its statements carry the period's dates as values, not in their text.
TEST_P(TradeTest, APeriodListKeepsBothEndsOfItsPeriodWithTheDatesBound)
{
    TDateRange month;
    MonthRange(book->GetBusinessDate(), month);
    const double second = 1.0 / 86400;
    const struct
    {
        const char *name;
        TDateTime vrDate;
        bool listed;
    } cases[] = {{"first second", month.Start, true},
                 {"last second", month.End - second, true},
                 {"second before", month.Start - second, false},
                 {"next period", month.End, false}};
    QStringList want;
    for (const auto &c : cases) {
        auto d = newDoc<TInStoreRoomElement>(0, Currency());
        d->VrDate = c.vrDate;
        ASSERT_EQ(d->VoucherOp()->Save(), S_OK) << c.name;
        if (c.listed)
            want << d->SN;
    }

    auto manager = make<TInStoreRoomManager>();
    query<IAccountBookSyntax>(static_cast<IVoucherManager *>(manager.get()))->SetAccountBook(book.get());
    ASSERT_EQ(manager->Load(), S_OK);
    Ref<IInterface> list = manager->GetItems()->Get(1);
    ASSERT_EQ(query<IElement>(list)->GetCaption(), QStringLiteral("本月入库单"));
    ASSERT_EQ(query<ISynchronizationAble>(list)->Synchronize(0, nullptr), S_OK);
    QStringList got;
    auto items = query<ICollection>(list)->GetItems();
    for (int i = 0; i < items->GetCount(); ++i)
        got << query<IVoucherElement>(items->Get(i))->GetSN();
    got.sort();
    want.sort();
    EXPECT_EQ(got, want);

    auto sql = query<ISqlCollection>(list);
    const QRegularExpression dateText(QStringLiteral("\\d{4}-\\d{2}-\\d{2}"));
    for (const TBoundStatement &s : {sql->GetListStatement(), sql->GetCountStatement()}) {
        EXPECT_FALSE(s.Sql.contains(dateText)) << s.Sql.toStdString();
        EXPECT_EQ(s.Values,
                  (QVariantList{QVariant::fromValue(month.Start),
                                QVariant::fromValue(TDateTime(month.End.value - 1.0 / 86400000.0))}));
    }
    QVariant counted;
    ASSERT_EQ(book->GetSqlDataConn()->QueryBoundValue(sql->GetCountStatement(), counted), S_OK);
    EXPECT_EQ(counted.toInt(), want.size());
}

TEST_P(TradeTest, ListsByPeriodAndSearchByNumber)
{
    auto posted = newDoc<TInStoreRoomElement>(0, Currency());
    ASSERT_EQ(posted->VoucherOp()->Save(), S_OK);
    auto draft = newDoc<TInStoreRoomElement>(-1, Currency());
    draft->SN = QStringLiteral("Ab_1%x");
    ASSERT_EQ(draft->VoucherOp()->Save(), S_OK);
    auto voided = newDoc<TInStoreRoomElement>(0, Currency());
    voided->SN = QStringLiteral("Ab-12");
    ASSERT_EQ(voided->VoucherOp()->Save(), S_OK);
    ASSERT_EQ(voided->GetInvalidateOp()->InValid(true), S_OK);
    // Last month's receipt is in no list of this month.
    auto old = newDoc<TInStoreRoomElement>(0, Currency());
    old->VrDate = TDateTime(book->GetBusinessDate().value - 40);
    ASSERT_EQ(old->VoucherOp()->Save(), S_OK);

    auto manager = make<TInStoreRoomManager>();
    query<IAccountBookSyntax>(static_cast<IVoucherManager *>(manager.get()))->SetAccountBook(book.get());
    ASSERT_EQ(manager->Load(), S_OK);
    EXPECT_EQ(manager->GetCaption(), QStringLiteral("入库单"));
    auto children = manager->GetItems();
    ASSERT_EQ(children->GetCount(), 6);
    auto ids = [](IInterface *list) {
        QStringList out;
        auto items = query<ICollection>(list)->GetItems();
        for (int i = 0; i < items->GetCount(); ++i)
            out << query<IVoucherElement>(items->Get(i))->GetSN();
        return out;
    };
    struct Case
    {
        int child;
        const char *caption;
        QStringList sns;
    } cases[] = {{1, "本月入库单", {posted->SN}},
                 {4, "所有入库单", {posted->SN, old->SN}},
                 {5, "所有入库草稿", {draft->SN}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        Ref<IInterface> list = children->Get(c.child);
        EXPECT_EQ(query<IElement>(list)->GetCaption(), QString::fromUtf8(c.caption));
        ASSERT_EQ(query<ISynchronizationAble>(list)->Synchronize(0, nullptr), S_OK);
        QStringList got = ids(list.get()), want = c.sns;
        got.sort();
        want.sort();
        EXPECT_EQ(got, want);
    }
    EXPECT_EQ(query<IHrefElement>(children->Get(1))->GetHref(),
              QStringLiteral("%1.folders[{F6713997-35CB-450B-A20D-6274EBC80225}]")
                  .arg(GUID_InStoreRoomManager.toString()));

    // The search finds every status; typed wildcards match themselves and case does not matter.
    auto search = query<ISrchSqlCollection>(manager->GetSearchCollection());
    ASSERT_TRUE(search);
    EXPECT_EQ(manager->GetSearchCollection().get(), manager->GetSearchCollection().get());
    struct Search
    {
        const char *text;
        bool fuzzy;
        QStringList sns;
    } searches[] = {{"ab", true, {draft->SN, voided->SN}},
                    {"_1%", true, {draft->SN}},
                    {"%", true, {draft->SN}},
                    {"ab-12", false, {voided->SN}},
                    {"ab", false, {}}};
    for (const Search &s : searches) {
        SCOPED_TRACE(s.text);
        search->SetSearchText(QString::fromUtf8(s.text));
        search->SetFuzzy(s.fuzzy);
        ASSERT_EQ(query<ISynchronizationAble>(search)->Synchronize(0, nullptr), S_OK);
        QStringList got = ids(search.get()), want = s.sns;
        got.sort();
        want.sort();
        EXPECT_EQ(got, want);
    }
    // A row of the search list with its columns; one not loaded is read from the book.
    Ref<IInterface> found;
    ASSERT_EQ(search->FindItem(posted->GetID(), found), S_OK);
    EXPECT_EQ(query<IListItem>(found)->GetColValue(0).toString(), posted->SN);

    // A draft posted from its row leaves the drafts list at once, without a refresh.
    Ref<IInterface> drafts = children->Get(5);
    Ref<IInterfaceList> draftRows = query<ICollection>(drafts)->GetItems();
    ASSERT_EQ(draftRows->GetCount(), 1);
    Ref<IPostAble> post = query<IPostAble>(draftRows->Get(0));
    ASSERT_TRUE(post);
    ASSERT_EQ(post->Post(true), S_OK);
    EXPECT_TRUE(ids(drafts.get()).isEmpty());
}

TEST_P(TradeTest, PriorMonthInJanuaryIsLastDecember)
{
    const TDateRange r = PeriodRange(TPeriod::PriorMonth, *TDateTime::encode(2024, 1, 15));
    EXPECT_EQ(r.Start, *TDateTime::encode(2023, 12, 1));
    EXPECT_EQ(r.End, *TDateTime::encode(2024, 1, 1));
}

TEST_P(TradeTest, SettlementPriceChangeNeedsAPostedDocumentAndLogsIt)
{
    QString asked;
    SetAdjustPriceRunner(
        [&](ISqlAccountBookElement *, const Currency &old, Currency &newPrice, QString &note) {
            asked = old.toString();
            newPrice = money("31.5");
            note = QStringLiteral("张三因'涨价'将结算价29.5调整为31.5");
            return true;
        });
    auto d = newDoc<TOutStoreRoomElement>(-1, Currency());
    ASSERT_EQ(d->VoucherOp()->Save(), S_OK);
    EXPECT_EQ(d->AdjustVrPrice(), 1);
    EXPECT_EQ(program->boxes.back().text, QStringLiteral("出库单草稿不能调整结算价"));
    EXPECT_EQ(program->boxes.back().flags, MB_ICONWARNING);
    ASSERT_EQ(d->GetPostOp()->Post(true), S_OK);

    ASSERT_EQ(d->AdjustVrPrice(), 0);
    EXPECT_EQ(asked, QStringLiteral("29.5"));
    EXPECT_EQ(d->WareAmount, money("31.5"));
    const QString row = QStringLiteral("select %1 from VOutStoreRoom where IID=") + lit(d->GetID());
    EXPECT_EQ(value(row.arg("WareAmount")).toDouble(), 31.5);
    EXPECT_EQ(value(row.arg("OddChange")).toDouble(), -2.0); // raised: the difference is taken off
    // A Null remark takes the note alone.
    EXPECT_EQ(value(row.arg("Comments")).toString(), QStringLiteral("张三因'涨价'将结算价29.5调整为31.5"));
    EXPECT_EQ(count(QStringLiteral("select Count(*) from LAddCommentLog where VIID=%1").arg(lit(d->GetID()))),
              1);

    // Another operator rechecked it meanwhile: the change finds no posted row and changes nothing.
    run(QStringLiteral("update VOutStoreRoom set Status=1 where IID=%1;").arg(lit(d->GetID())));
    EXPECT_EQ(d->AdjustVrPrice(), 1);
    EXPECT_EQ(d->WareAmount, money("31.5"));
    EXPECT_EQ(count(QStringLiteral("select Count(*) from LAddCommentLog where VIID=%1").arg(lit(d->GetID()))),
              1);

    // Without the edit right nothing is asked.
    run(QStringLiteral("update VOutStoreRoom set Status=0 where IID=%1;").arg(lit(d->GetID())));
    user->masks[GUID_OutStoreRoomManager] = ~4u;
    asked.clear();
    EXPECT_EQ(d->AdjustVrPrice(), 1);
    EXPECT_TRUE(asked.isEmpty());
}

TEST_P(TradeTest, ProfitCheckOfAPostedIssue)
{
    // A part without any cost: no rate can be given.
    Ref<TTestWare> free = newWare(QStringLiteral("C-3"), Currency(), Currency(9));
    auto noCost = newDoc<TOutStoreRoomElement>(0, Currency());
    noCost->WareSetXML = lines(IID_IOutStoreRoomElement, {{free->GetID(), Currency(1), money("29.5")}});
    EXPECT_EQ(noCost->CostReportText(), QStringLiteral("成本0.00 毛利29.50 毛利率*0%"));

    auto out = newDoc<TOutStoreRoomElement>(0, Currency());
    out->WareAmount = Currency(2) * out->GetCostNow();
    ASSERT_EQ(out->VoucherOp()->Save(), S_OK);
    ASSERT_GT(out->GetCostNow(), Currency());
    EXPECT_EQ(out->CostReportText(),
              Format(QStringLiteral("成本%0:f 毛利%0:f 毛利率100.00%%"), {out->GetCostNow().toDouble()}));
    out->ShowProfitCheck();
    EXPECT_EQ(program->boxes.back().caption, out->SN + QStringLiteral("利润核算"));
    EXPECT_EQ(program->boxes.back().flags, MB_ICONINFORMATION);
}

TEST_P(TradeTest, PagesEscapeEveryFieldAndFollowTheStatus)
{
    auto d = newDoc<TInStoreRoomElement>(-1, Currency());
    d->Comments = QStringLiteral("<script>x</script>");
    d->EmployeeName = QStringLiteral("A&B");
    d->WareAmount = Currency(234500);
    ASSERT_EQ(d->VoucherOp()->Save(), S_OK);
    QString page = d->GetPageHtml();
    ASSERT_FALSE(page.isEmpty());
    EXPECT_TRUE(page.contains(QStringLiteral("入库草稿")));
    EXPECT_FALSE(page.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;script&gt;")));
    EXPECT_TRUE(page.contains(QStringLiteral("A&amp;B")));
    EXPECT_TRUE(page.contains(QStringLiteral("总金额23.45万")));
    ASSERT_EQ(d->GetPostOp()->Post(true), S_OK);
    page = d->GetPageHtml();
    EXPECT_TRUE(page.contains(QStringLiteral("总金额234500 =")));
    EXPECT_TRUE(page.contains(QStringLiteral("制单:")));
    ASSERT_EQ(d->GetInvalidateOp()->InValid(true), S_OK);
    EXPECT_TRUE(d->GetPageHtml().contains(QStringLiteral("该单据已作废")));

    // The posted issue shows the money received unless the user's print options turn it off.
    auto out = newDoc<TOutStoreRoomElement>(0, Currency(12));
    ASSERT_EQ(out->VoucherOp()->Save(), S_OK);
    EXPECT_TRUE(out->GetPageHtml().contains(QStringLiteral("<br> 已收款12")));
    auto options = book->GetDbValue(user->id.toString() + QStringLiteral("\\Out"), true);
    ASSERT_TRUE(options);
    options->SetXmlValue(QStringLiteral("<TOutStoreRoomElement_PrintLayer bPrintReceivedAmount=\"false\"/>"));
    auto fresh = load<TOutStoreRoomElement>(out->GetID());
    EXPECT_FALSE(fresh->GetPageHtml().contains(QStringLiteral("已收款")));
}

TEST_P(TradeTest, ListColumnsAndTheCostRight)
{
    auto d = make<TAdvOutStoreRoomElement>();
    d->SetAccountBook(book.get());
    d->WareAmount = Currency();
    d->WareAmountbeforeDiscount = Currency(10);
    EXPECT_EQ(d->GetColCount(), 23);
    EXPECT_EQ(d->GetColCaption(6), QStringLiteral("配件金额 "));
    EXPECT_EQ(d->GetColValue(9).toString(), QStringLiteral("DIV0"));
    EXPECT_EQ(d->GetColValue(12).toString(), QStringLiteral("DIV0"));
    EXPECT_EQ(d->GetColValue(2).toString(), QString()); // no customer
    EXPECT_EQ(d->GetColFlags(6), 0x4100001);
    user->masks[Guid::literal("{BBA351FF-E435-4BB4-B9B5-D74FCD715724}")] = 0;
    for (int c : {10, 11, 12}) {
        EXPECT_FALSE(d->GetColValue(c).isValid());
        EXPECT_EQ(d->GetColFlags(c) & ~cfSummable, 0x10000400);
    }
    auto r = make<TAdvInStoreRoomElement>();
    r->SetAccountBook(book.get());
    EXPECT_EQ(r->GetColCount(), 18);
    EXPECT_EQ(r->GetColFlags(8), 0x10100400) << "withheld, its total too";
    EXPECT_EQ(r->GetColValue(7).value<Currency>(), Currency());
    EXPECT_EQ(r->GetColumnHidden(3), 1);
    EXPECT_EQ(r->GetColumnHidden(0), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, TradeTest, testing::Values(Engine::Sqlite, Engine::Postgres), EngineName);

} // namespace
} // namespace zq::test
