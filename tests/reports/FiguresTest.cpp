// Figures a dealer must be able to trust, on both engines: receivables and payables read the same
// wherever they are shown, a part's remembered stock follows every change of its stock rows, a
// record that a document names is kept, and a posting never leaves a line out.
#include "support/LinesFixture.h"

#include <QCoreApplication>

#include "documents/TradeLists.h"
#include "masterdata/Customer.h"
#include "masterdata/MasterDataInstall.h"
#include "masterdata/Provider.h"
#include "masterdata/RecordHelpers.h"
#include "masterdata/StoreRoom.h"
#include "money/MoneyLists.h"
#include <QCoreApplication>

#include "framework/comm/ResourceLibrary.h"
#include "reports/C_A.h"
#include "reports/ProfitPage.h"
#include "reports/ReceivePayAble.h"
#include "reports/ReportsInstall.h"

namespace zq::test {
namespace {

// One customer and one provider with an opening amount, a posted document and money settled;
// beside them units whose documents leave nothing open.
class FiguresTest : public LinesTest
{
protected:
    void SetUp() override
    {
        InstallMasterData();
        InstallReports();
        LinesTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        part = newWare(QStringLiteral("F-1"), Currency(8), Currency(15));
        room = newRoom(QStringLiteral("一号库"));
        customer = newUnit("ECustomer", "CustomerName,ReceiveAble", "'甲公司',500");
        settled = newUnit("ECustomer", "CustomerName,ReceiveAble", "'乙公司',0");
        draftsOnly = newUnit("ECustomer", "CustomerName,ReceiveAble", "'丙公司',0");
        provider = newUnit("EProvider", "ProviderName,PayAble", "'丁供货商',100");

        // Provider: opening 100, a receipt of 400, 150 paid.
        post<TInStoreRoomElement>(provider, vsPosted, Currency(4), Currency(100));
        pay<TAdvPayMoneyElement>(provider, Currency(150));
        // Customer: opening 500, an issue of 300 with 200 received at once.
        post<TOutStoreRoomElement>(customer, vsPosted, Currency(3), Currency(100), Currency(200));
        // Issued 100 and paid 100: nothing open. Drafts and voided documents count for nothing.
        post<TOutStoreRoomElement>(settled, vsPosted, Currency(1), Currency(100));
        pay<TAdvReceiveMoneyElement>(settled, Currency(100));
        post<TOutStoreRoomElement>(draftsOnly, vsDraft, Currency(1), Currency(50));
        post<TOutStoreRoomElement>(draftsOnly, vsInvalidPosted, Currency(1), Currency(70));
    }
    void TearDown() override
    {
        LinesTest::TearDown();
        InstallReports(false);
    }

    Guid newUnit(const char *table, const char *columns, const char *values)
    {
        const Guid id = Guid::create();
        const Guid module = QByteArray(table) == "ECustomer" ? GUID_ModuleCustomer : GUID_ModuleProvider;
        run(QStringLiteral("insert into %1 (IID,PathIID,%2) values (%3,%4,%5);")
                .arg(QLatin1String(table), QLatin1String(columns), lit(id), lit(module),
                     QString::fromUtf8(values)));
        return id;
    }

    // A document of one line of qty x price per part (the fixture's part when none are named).
    template <class T>
    Ref<T> post(const Guid &partner, int status, Currency qty, Currency price, Currency first = {},
                const QList<Guid> &parts = {})
    {
        Entries entries;
        for (const Guid &p : parts.isEmpty() ? QList<Guid>{part->GetID()} : parts)
            entries.append({p, qty, price});
        return newTradeDoc<T>(status, room, partner, entries, first);
    }

    template <class T> void pay(const Guid &partner, Currency amount)
    {
        auto d = make<T>();
        d->SetAccountBook(book.get());
        d->ClearFields();
        d->SN = d->NewSN();
        d->PartnerIID = partner;
        d->PayStyle = QStringLiteral("现金");
        d->Amount = amount;
        EXPECT_EQ(d->VoucherOp()->Save(), S_OK);
    }

    template <class R> Ref<R> loaded(const Guid &id)
    {
        auto r = make<R>();
        r->SetAccountBook(book.get());
        r->SetID(id);
        EXPECT_EQ(r->SqlOp()->Load(), S_OK);
        return r;
    }

    template <class D> Ref<D> loadedDoc(const Guid &id)
    {
        auto d = make<D>();
        d->SetAccountBook(book.get());
        d->SetID(id);
        EXPECT_EQ(d->VoucherOp()->Load(), S_OK);
        return d;
    }
    template <class R> Ref<TDBBaseElement> asRecord(const Guid &id)
    {
        return Ref<TDBBaseElement>(loaded<R>(id).get());
    }

    Currency sumOf(TC_AOrganCollection *statement)
    {
        statement->SetAccountBook(book.get());
        EXPECT_EQ(statement->SqlOp()->Synchronize(0, nullptr), S_OK);
        return query<ISumAble>(static_cast<IViewElement *>(statement))->GetSum();
    }

    Currency money(const QString &sql) { return VariantToCurrency(value(sql)); }
    QString pick(const char *file, const char *server)
    {
        return book->SelectSQL(QString::fromUtf8(file), QString::fromUtf8(server));
    }

    Ref<TTestWare> part;
    Guid room, customer, settled, draftsOnly, provider;
};

// Opening, total, settled and open amount of the customer and the provider, as every place that
// shows them reads them.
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
    // The template as the program's library holds it (the test runs beside no library of its own).
    const QString profitTemplate = QString::fromUtf8(
        LoadResourceData(QStringLiteral("html/Profit.htm"),
                         QCoreApplication::applicationDirPath() + QStringLiteral("/../kestromaui.rcc")));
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
}

INSTANTIATE_TEST_SUITE_P(Engines, FiguresTest, testing::Values(Engine::Sqlite, Engine::Postgres), EngineName);

} // namespace
} // namespace zq::test
