// The dealer's day on both engines: every screen that shows the funds, what customers owe, what is
// owed to providers and the stock reads the figures worked out by hand from the day's documents: the
// overview (the home page), the monthly list, its page and chart, the receivables and payables lists,
// the statements and the stock lists.
#include "DealerDay.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include "accountbook/zqAuthority.h"
#include "framework/comm/CellText.h"
#include "framework/comm/ResourceLibrary.h"
#include "masterdata/RecordHelpers.h"
#include "reports/BestSeller.h"
#include "reports/C_A.h"
#include "reports/Funds.h"
#include "reports/ProfitPage.h"
#include "reports/ReceivePayAble.h"
#include "documents/Price.h"
#include "framework/opclass/CellsetOP.h"
#include "reports/StoreWare.h"
#include "reports/WareLedger.h"
#include "reports/YMMoney.h"

namespace zq::test {
namespace {

QString cell(const char *label, const Currency &figure)
{
    return QStringLiteral("<th>%1</th><td>%2</td>").arg(QString::fromUtf8(label), CurrToStr(figure));
}

using DealerDay = DealerDayTest;

// The funds with their parts, on the overview as the home page opens it, on the monthly list, the
// month's page and its chart: one figure, equal to the cash that moved.
TEST_P(DealerDay, TheFundsAreEveryMoneyMovementAndReadTheSameOnEveryPage)
{
    const TFunds funds = BookFunds(zq());
    EXPECT_EQ(funds.start, day.cash);
    EXPECT_EQ(funds.received, day.received);
    EXPECT_EQ(funds.paid, day.paid);
    EXPECT_EQ(funds.journal, day.journal);
    EXPECT_EQ(funds.charges, day.charges);
    EXPECT_EQ(funds.Total(), Currency(-1370));
    EXPECT_EQ(day.funds, Currency(-1370));
    const QString parts = QStringLiteral("-1370=期初现金0+收款1050-付款2100+资金往来-300-费用20");
    EXPECT_EQ(funds.Parts(QStringLiteral("期初现金")), parts);

    // The overview, reached by the path the home page opens.
    Ref<IInterface> home =
        book->ResolvePath(QStringLiteral("%1.folders[%2]")
                              .arg(GUID_BusinessPerformanceManager.toString(), GUID_ProfitPage.toString()));
    auto *overview = dynamic_cast<TProfitPageElement *>(query<IViewElement>(home).get());
    ASSERT_TRUE(overview);
    const QString profitTemplate = QString::fromUtf8(LoadResourceData(QStringLiteral("html/Profit.htm")));
    ASSERT_FALSE(profitTemplate.isEmpty());
    QString page;
    overview->TransformHtml(profitTemplate, page);
    page = plain(page);
    for (const QString &c :
         {cell("流动资金", day.funds), cell("期初现金", day.cash), cell("收款总额", day.received),
          cell("付款总额", day.paid), cell("资金往来", day.journal), cell("应收账款", day.receivable),
          cell("期初应收", day.openingReceivable), cell("应付账款", day.payable),
          cell("期初应付", day.openingPayable), cell("进货总额", day.purchases), cell("销售总额", day.sales)})
        EXPECT_TRUE(page.contains(c)) << c.toStdString() << "\n" << page.toStdString();
    EXPECT_TRUE(page.contains(parts)) << page.toStdString();

    // The monthly list: the day's month, its money and the balances at its end.
    auto list = make<TAllYMMoney>();
    list->SetAccountBook(book.get());
    ASSERT_EQ(list->SqlOp()->Synchronize(0, nullptr), S_OK);
    const auto months = list->Months();
    ASSERT_EQ(months.size(), 1);
    TAdvYMMoneyElement *month = months[0].get();
    const std::pair<int, Currency> cells[] = {{2, day.funds},    {4, day.receivable}, {5, day.payable},
                                              {6, day.sales},    {7, day.purchases},  {8, day.paid},
                                              {9, day.received}, {10, day.charges},   {13, day.journal}};
    for (const auto &[column, figure] : cells)
        EXPECT_EQ(cur(month->GetColValue(column)), figure) << month->GetColCaption(column).toStdString();
    EXPECT_EQ(month->GetPointValue(2), day.funds.toDouble());
    // The first month starts from the cash in hand.
    EXPECT_EQ(month->Funds().Parts(QStringLiteral("上月流动资金")),
              QStringLiteral("-1370=上月流动资金0+收款1050-付款2100+资金往来-300-费用20"));
    const QString monthPage = month->GetPageHtml();
    EXPECT_TRUE(monthPage.contains(cell("流动资金", day.funds))) << monthPage.toStdString();
    EXPECT_TRUE(monthPage.contains(cell("当月资金往来", day.journal))) << monthPage.toStdString();
    EXPECT_TRUE(monthPage.contains(QStringLiteral("上月流动资金0+收款1050"))) << monthPage.toStdString();

    // The chart of the funds draws the same figure.
    TChartSeries series;
    ASSERT_EQ(list->FillSeries(series, 2), S_OK);
    ASSERT_EQ(series.Values.size(), 1);
    EXPECT_EQ(series.Values[0], -1370.0);
}

// Every place that shows a purchase cost or what is worked out from it, read by a user who holds
// the purchase-price right and by one who holds none of it: the first sees figures, the second
// the concealed mark (or, for the profit check, the message that the right is missing).
TEST_P(DealerDay, PurchaseCostsAreConcealedFromAUserWithoutThePurchasePriceRight)
{
    const auto shown = [](auto *row, int column) -> QString {
        if (!row)
            return QStringLiteral("no row");
        return FormatCellText(CellFlags(row->GetColFlags(column)), row->GetColValue(column));
    };
    // The overview's stock value and gross profit cells.
    const auto overviewCell = [&](int which) {
        auto page = make<TProfitPageElement>();
        query<IAccountBookSyntax>(static_cast<IViewElement *>(page.get()))->SetAccountBook(book.get());
        QString text;
        page->TransformHtml(QStringLiteral("%4:s|%11:s"), text);
        return plain(text).section(QLatin1Char('|'), which, which);
    };
    const auto profitCheck = [&](TTradeVoucher *doc) {
        program->boxes.clear();
        doc->ShowCostReport();
        return lastText();
    };
    // A ledger's row of the document kind whose manager leads its link, read fresh.
    const auto ledgerRow = [&](auto list, const Guid &manager) {
        list->SetAccountBook(book.get());
        EXPECT_EQ(list->SqlOp()->Synchronize(0, nullptr), S_OK);
        Ref<IInterfaceList> items = list->SqlOp()->GetItems();
        for (int i = 0; i < items->GetCount(); ++i)
            if (auto row = query<ILinkedRow>(items->Get(i));
                row && row->GetTargetPath().startsWith(manager.toString()))
                return query<IListItemEx>(row);
        return Ref<IListItemEx>();
    };
    // What the main window's status bar and a printout sum a ledger to; concealed without a total.
    const auto ledgerTotal = [&](auto list) {
        list->SetAccountBook(book.get());
        EXPECT_EQ(list->SqlOp()->Synchronize(0, nullptr), S_OK);
        Ref<ISumAble> sum = query<ISumAble>(static_cast<IViewElement *>(list.get()));
        return sum ? sum->GetSum().toString() : ConcealedFigure();
    };
    // A ledger copied or exported as a table: concealed when none of its rows' costs are in it.
    const auto ledgerExport = [&](Ref<TLedgerCollection> list, const QRegularExpression &cost) {
        list->SetAccountBook(book.get());
        EXPECT_EQ(list->SqlOp()->Synchronize(0, nullptr), S_OK);
        QString html;
        EXPECT_EQ(list->CellsetOp()->GetHtmlTable(nullptr, html), S_OK);
        return html.contains(cost) ? html : ConcealedFigure();
    };
    const auto guide = [&](TPriceKind kind) {
        auto g = make<TPriceGuideElement>(kind, static_cast<IWareElement *>(partA.get()), nullptr);
        return shown(g.get(), 11);
    };
    struct Place
    {
        const char *what;
        std::function<QString()> read;
    };
    const QList<Place> places = {
        {"all receipts: unit price",
         [&] { return shown(ledgerRow(make<TAllInWare>(), GUID_InStoreRoomManager).get(), 5); }},
        {"all receipts: amount",
         [&] { return shown(ledgerRow(make<TAllInWare>(), GUID_InStoreRoomManager).get(), 6); }},
        {"all receipts: provider",
         [&] { return shown(ledgerRow(make<TAllInWare>(), GUID_InStoreRoomManager).get(), 8); }},
        {"all receipts: total", [&] { return ledgerTotal(make<TAllInWare>()); }},
        {"all receipts: exported",
         [&] { return ledgerExport(make<TAllInWare>(), QRegularExpression(QStringLiteral(">2,?400"))); }},
        {"today's receipts: amount",
         [&] { return shown(ledgerRow(make<TTodayInWare>(), GUID_InStoreRoomManager).get(), 6); }},
        {"today's receipts: total", [&] { return ledgerTotal(make<TTodayInWare>()); }},
        {"provider's receipts: amount",
         [&] {
             return shown(
                 ledgerRow(make<TProviderInWare>(zq()->GetProvider(provider).get()), GUID_InStoreRoomManager)
                     .get(),
                 6);
         }},
        {"all issues: transfer at cost",
         [&] { return shown(ledgerRow(make<TAllOutWare>(), GUID_MoveWareManager).get(), 6); }},
        {"all issues: transfer's unit cost",
         [&] { return shown(ledgerRow(make<TAllOutWare>(), GUID_MoveWareManager).get(), 5); }},
        {"all issues: parts assembled at cost",
         [&] { return shown(ledgerRow(make<TAllOutWare>(), GUID_AssemblyManager).get(), 6); }},
        {"all issues: total", [&] { return ledgerTotal(make<TAllOutWare>()); }},
        {"all issues: exported",
         [&] { return ledgerExport(make<TAllOutWare>(), QRegularExpression(QStringLiteral(">100"))); }},
        {"today's issues: transfer at cost",
         [&] { return shown(ledgerRow(make<TTodayOutWare>(), GUID_MoveWareManager).get(), 6); }},
        {"today's issues: total", [&] { return ledgerTotal(make<TTodayOutWare>()); }},
        {"part's stock ledger: receipt price",
         [&] {
             auto list = make<TC_AWareCollection>(static_cast<IWareElement *>(partA.get()));
             return shown(ledgerRow(list, GUID_InStoreRoomManager).get(), 11);
         }},
        {"part's stock ledger: transfer amount",
         [&] {
             auto list = make<TC_AWareCollection>(static_cast<IWareElement *>(partA.get()));
             return shown(ledgerRow(list, GUID_MoveWareManager).get(), 12);
         }},
        {"part's stock ledger: total",
         [&] { return ledgerTotal(make<TC_AWareCollection>(static_cast<IWareElement *>(partA.get()))); }},
        {"price guide: reference purchase price", [&] { return guide(TPriceKind::InStand); }},
        {"price guide: weighted purchase price", [&] { return guide(TPriceKind::InPer); }},
        {"price guide: recent purchase price", [&] { return guide(TPriceKind::RecentIn); }},
        {"price guide: lowest purchase price", [&] { return guide(TPriceKind::MinIn); }},
        {"issue's profit check",
         [&] { return profitCheck(loadedDoc<TOutStoreRoomElement>(issue->GetID()).get()); }},
        {"receipt's cost check",
         [&] { return profitCheck(loadedDoc<TInStoreRoomElement>(receipt->GetID()).get()); }},
        {"issue list: cost",
         [&] { return shown(loadedDoc<TAdvOutStoreRoomElement>(issue->GetID()).get(), 10); }},
        {"issue list: gross profit",
         [&] { return shown(loadedDoc<TAdvOutStoreRoomElement>(issue->GetID()).get(), 11); }},
        {"issue list: profit rate",
         [&] { return shown(loadedDoc<TAdvOutStoreRoomElement>(issue->GetID()).get(), 12); }},
        {"receipt list: cost",
         [&] { return shown(loadedDoc<TAdvInStoreRoomElement>(receipt->GetID()).get(), 8); }},
        {"transfer list: cost", [&] { return shown(loadedDoc<TAdvMoveWareElement>(transfer).get(), 5); }},
        {"transfer list: cost difference",
         [&] { return shown(loadedDoc<TAdvMoveWareElement>(transfer).get(), 6); }},
        {"stock list: weighted price",
         [&] {
             return shown(loadRows(make<TAllStoreWare>().get(), 0).value(QStringLiteral("A-1")).get(), 10);
         }},
        {"best sellers: purchase price",
         [&] {
             return shown(loadRows(make<TBestSellerWare>().get(), 1).value(QStringLiteral("A-1")).get(), 7);
         }},
        {"best sellers: gross profit",
         [&] {
             return shown(loadRows(make<TBestSellerWare>().get(), 1).value(QStringLiteral("A-1")).get(), 11);
         }},
        {"best sellers: profit rate",
         [&] {
             return shown(loadRows(make<TBestSellerWare>().get(), 1).value(QStringLiteral("A-1")).get(), 12);
         }},
        {"overview: stock value", [&] { return overviewCell(0); }},
        {"overview: gross profit", [&] { return overviewCell(1); }},
        {"monthly list: gross profit",
         [&] {
             auto list = make<TAllYMMoney>();
             list->SetAccountBook(book.get());
             EXPECT_EQ(list->SqlOp()->Synchronize(0, nullptr), S_OK);
             return shown(list->Months().value(0).get(), 1);
         }},
        {"month page: profit",
         [&] {
             auto list = make<TAllYMMoney>();
             list->SetAccountBook(book.get());
             EXPECT_EQ(list->SqlOp()->Synchronize(0, nullptr), S_OK);
             return list->Months().value(0)->ProfitText();
         }},
        {"chart of the profit",
         [&] {
             auto list = make<TAllYMMoney>();
             list->SetAccountBook(book.get());
             EXPECT_EQ(list->SqlOp()->Synchronize(0, nullptr), S_OK);
             TChartSeries series;
             return list->FillSeries(series, 1) == S_OK ? QString::number(series.Values.size())
                                                        : ConcealedFigure();
         }},
        {"purchase prices offered for a line",
         [&] {
             QStringList texts;
             for (const auto &[caption, price] :
                  VisiblePurchasePrices(book.get(), zq()->GetWare(partA->GetID()).get()))
                 texts << caption;
             return texts.isEmpty() ? ConcealedFigure() : texts.join(QLatin1Char(' '));
         }},
    };
    const QString refused = QStringLiteral("没有权限进行");
    for (const Place &p : places) {
        user->masks.erase(GUID_InPriceAuthority);
        const QString granted = p.read();
        EXPECT_FALSE(granted.isEmpty() || granted == ConcealedFigure() || granted.contains(refused))
            << p.what << ": " << granted.toStdString();
        user->masks[GUID_InPriceAuthority] = 0;
        // A purchase receipt's own prices (and its provider) go with the right to open receipts,
        // as on the receipt's page: a user who may open them reads them without the price right.
        // (A ledger's total may add rows at cost: it stays withheld.)
        const QString what = QString::fromUtf8(p.what);
        bool receipts = false;
        for (const char *ledger : {"all receipts: ", "today's receipts: ", "provider's receipts: ",
                                   "part's stock ledger: receipt"})
            receipts = receipts || what.startsWith(QString::fromUtf8(ledger));
        receipts = receipts && !what.contains(QStringLiteral("total"));
        if (receipts) {
            const QString opened = p.read();
            EXPECT_FALSE(opened.isEmpty() || opened == ConcealedFigure() || opened.contains(refused))
                << p.what << ": " << opened.toStdString();
            user->masks[GUID_InStoreRoomManager] = 0;
        }
        const QString denied = p.read();
        user->masks.erase(GUID_InStoreRoomManager);
        EXPECT_TRUE(denied == ConcealedFigure() || denied.contains(refused))
            << p.what << ": " << denied.toStdString();
    }
    // Sales are no cost: a user without the right still reads a sale's price and amount in the
    // issue list, and the total of a customer's purchases, which are all sales.
    user->masks[GUID_InPriceAuthority] = 0;
    for (const int column : {5, 6}) {
        const QString sale = shown(ledgerRow(make<TAllOutWare>(), GUID_OutStoreRoomManager).get(), column);
        EXPECT_FALSE(sale.isEmpty() || sale == ConcealedFigure()) << column;
    }
    EXPECT_EQ(ledgerTotal(make<TCustomerOutWare>(zq()->GetCustomer(customer).get())), QStringLiteral("1250"));
    // A user who may see only the reference purchase price is offered that price alone.
    user->masks[GUID_InPriceAuthority] = 1u << 1;
    const auto prices = VisiblePurchasePrices(book.get(), zq()->GetWare(partA->GetID()).get());
    ASSERT_EQ(prices.size(), 1);
    EXPECT_EQ(prices[0].first, QStringLiteral("参考进价"));
    EXPECT_EQ(prices[0].second, Currency(18));
}

// The stock the day leaves: the raw part less what was sold and assembled, the kit made.
TEST_P(DealerDay, StockIsWhatCameInLessWhatWentOut)
{
    const auto stock = [&](const Guid &part) {
        const QString sql = QStringLiteral("select coalesce(sum(Amount),0) from %1 where WareIID=%2");
        return value(sql.arg(QStringLiteral("RWareIn"), lit(part))).toDouble() -
               value(sql.arg(QStringLiteral("RWareOut"), lit(part))).toDouble();
    };
    EXPECT_EQ(stock(partA->GetID()), day.stockA);
    EXPECT_EQ(stock(kit->GetID()), day.stockKit);

    // The stock lists show the same: over all rooms, by room, and the part's own stock text.
    auto all = loadRows(make<TAllStoreWare>().get(), 0);
    ASSERT_TRUE(all.value(QStringLiteral("A-1")) && all.value(QStringLiteral("K-1")));
    EXPECT_EQ(cur(all.value(QStringLiteral("A-1"))->GetColValue(9)).toDouble(), day.stockA);
    EXPECT_EQ(cur(all.value(QStringLiteral("K-1"))->GetColValue(9)).toDouble(), day.stockKit);
    for (const auto &[roomId, code, expected] :
         {std::tuple{room, "A-1", day.stockA}, {kitRoom, "K-1", day.stockKit}}) {
        Ref<IStoreRoomElement> r = zq()->GetStoreRoom(roomId);
        ASSERT_TRUE(r);
        auto inRoom = loadRows(make<TStoreRoomStoreWare>(r.get()).get(), 0);
        ASSERT_TRUE(inRoom.value(QString::fromUtf8(code))) << code;
        EXPECT_EQ(cur(inRoom.value(QString::fromUtf8(code))->GetColValue(9)).toDouble(), expected) << code;
    }
    EXPECT_EQ(zq()->GetWare(partA->GetID())->GetStockText(), QStringLiteral("一号库　=%1").arg(day.stockA))
        << "the stock text with two rooms";
}

INSTANTIATE_TEST_SUITE_P(Engines, DealerDay, testing::Values(Engine::Sqlite, Engine::Postgres), EngineName);

} // namespace
} // namespace zq::test
