// The dealer's day on both engines: every screen that shows the funds, what customers owe, what is
// owed to providers and the stock reads the figures worked out by hand from the day's documents: the
// overview (the home page), the monthly list, its page and chart, the receivables and payables lists,
// the statements, the money forms' balance boxes, the stock lists and the same lists printed.
#include "DealerDay.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCoreApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QRegularExpression>

#include "accountbook/zqAuthority.h"
#include "framework/comm/CellText.h"
#include "framework/comm/ResourceLibrary.h"
#include "framework/components/ElementEdit.h"
#include "framework/components/IntEdit.h"
#include "documents/TradeForm.h"
#include "money/MoneyForm.h"
#include "masterdata/RecordHelpers.h"
#include "reports/BestSeller.h"
#include "reports/C_A.h"
#include "reports/Funds.h"
#include "reports/ProfitPage.h"
#include "reports/ReceivePayAble.h"
#include "reports/StoreWare.h"
#include "reports/YMMoney.h"
#include "support/PdfOutput.h"

namespace zq::test {
namespace {

// The money form as a dealer fills it: the counterpart chosen, the balance box filled.
class BalanceBox : public TFmMoneyVoucher
{
public:
    using TFmMoneyVoucher::TFmMoneyVoucher;
    QString ShownFor(IInterface *partner)
    {
        EPartner->SetElement(Ref<IInterface>(partner));
        PartnerChosen();
        return EReceiveAble->text();
    }
};

QString plain(const QString &page)
{
    QString text = page;
    text.remove(
        QRegularExpression(QStringLiteral("<a [^>]*>|</a>"), QRegularExpression::CaseInsensitiveOption));
    return text;
}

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
    QBarSeries series;
    auto *set = new QBarSet(QString());
    series.append(set);
    ASSERT_EQ(list->FillSeries(&series, 2), S_OK);
    ASSERT_EQ(set->count(), 1);
    EXPECT_EQ(set->at(0), -1370.0);
}

// What the customer owes and what is owed to the provider: the receivables and payables lists,
// the statements, the book's totals and the balance boxes of the money forms agree.
TEST_P(DealerDay, BalancesReadWhatIsOwedOnEveryScreen)
{
    auto receivables = loadRows(make<TReceiveAbleCustomer>().get(), 0);
    auto payables = loadRows(make<TPayAbleProvider>().get(), 0);
    Ref<IListItemEx> r = receivables.value(QStringLiteral("湘江机械")),
                     p = payables.value(QStringLiteral("株洲配件厂"));
    ASSERT_TRUE(r && p);
    EXPECT_EQ(cur(r->GetColValue(9)), day.openingReceivable);
    EXPECT_EQ(cur(r->GetColValue(10)) - cur(r->GetColValue(11)), day.receivable);
    EXPECT_EQ(cur(p->GetColValue(8)), day.openingPayable);
    EXPECT_EQ(cur(p->GetColValue(9)) - cur(p->GetColValue(10)), day.payable);
    EXPECT_EQ(zq()->GetTotalReceivable(), day.receivable);
    EXPECT_EQ(zq()->GetTotalPayable(), day.payable);

    Ref<ICustomerElement> c = zq()->GetCustomer(customer);
    Ref<IProviderElement> v = zq()->GetProvider(provider);
    ASSERT_TRUE(c && v);
    const auto statement = [&](TC_AOrganCollection *s) {
        s->SetAccountBook(book.get());
        EXPECT_EQ(s->SqlOp()->Synchronize(0, nullptr), S_OK);
        return query<ISumAble>(static_cast<IViewElement *>(s))->GetSum();
    };
    EXPECT_EQ(statement(make<TC_ACustomerCollection>(c.get()).get()), day.receivable);
    EXPECT_EQ(statement(make<TC_AProviderCollection>(v.get()).get()), day.payable);

    BalanceBox receive(ReceiveMoneyKind()), pay(PayMoneyKind());
    receive.SetAccountBook(book.get());
    pay.SetAccountBook(book.get());
    EXPECT_EQ(receive.ShownFor(c.get()), CurrToStr(day.receivable));
    EXPECT_EQ(pay.ShownFor(v.get()), CurrToStr(day.payable));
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
    struct Place
    {
        const char *what;
        std::function<QString()> read;
    };
    const QList<Place> places = {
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
             QBarSeries series;
             series.append(new QBarSet(QString()));
             return list->FillSeries(&series, 1) == S_OK ? QString::number(series.barSets().value(0)->count())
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
        const QString denied = p.read();
        EXPECT_TRUE(denied == ConcealedFigure() || denied.contains(refused))
            << p.what << ": " << denied.toStdString();
    }
    // A user who may see only the reference purchase price is offered that price alone.
    user->masks[GUID_InPriceAuthority] = 1u << 1;
    const auto prices = VisiblePurchasePrices(book.get(), zq()->GetWare(partA->GetID()).get());
    ASSERT_EQ(prices.size(), 1);
    EXPECT_EQ(prices[0].first, QStringLiteral("参考进价"));
    EXPECT_EQ(prices[0].second, Currency(18));
}

// The day's quotation (3 A at 42: 126) quoted again at several percentages and each taken into an
// issue through the issue form as a dealer fills it: the form shows the quoted percentage, and the
// sales, what the customer owes (book, receivables list, statement) and the stock move by the
// amounts worked out by hand.
TEST_P(DealerDay, AQuotationTakenOverAtSeveralPercentagesCarriesItsAmountToEveryScreen)
{
    struct Take
    {
        int percent;
        Currency amount; // 126 x percent / 100, by hand
    };
    const Take takes[] = {{100, Currency(126)},
                          {90, Currency::fromRaw(1134000)},
                          {57, Currency::fromRaw(718200)},
                          {33, Currency::fromRaw(415800)},
                          {1, Currency::fromRaw(12600)}};
    Currency sales = day.sales, owed = day.receivable;
    double stockA = day.stockA;
    Ref<ICustomerElement> c = zq()->GetCustomer(customer);
    ASSERT_TRUE(c);
    for (const Take &t : takes) {
        SCOPED_TRACE(t.percent);
        const QString number = QStringLiteral("BJ%1%").arg(t.percent);
        auto q = make<TQuotationElement>();
        q->SetAccountBook(book.get());
        q->ClearFields();
        q->SN = number;
        q->Organ_IID = customer;
        q->WareSetXML = lines(IID_IQuotationElement, {{partA->GetID(), Currency(3), Currency(42)}});
        q->WareAmount = t.amount;
        q->WareNumber = Currency(3);
        ASSERT_EQ(q->VoucherOp()->Save(), S_OK);

        int shown = -1;
        TFmVoucher::SetRunner([&](TFmVoucher &form) {
            auto &f = dynamic_cast<TFmTradeVoucher &>(form);
            f.EStoreRoom->setCurrentIndex(f.EStoreRoom->findText(QStringLiteral("一号库")));
            f.EQuotation->setText(number);
            ASSERT_TRUE(f.TakeOverQuotation());
            shown = f.EPercent->Value();
            f.OkAsPost();
        });
        auto issued = make<TOutStoreRoomElement>();
        issued->SetAccountBook(book.get());
        issued->ClearFields();
        bool again = false;
        const HResult saved = issued->EditWith(again, NewTradeForm(OutStoreRoomKind(), book.get()).get());
        TFmVoucher::SetRunner({});
        ASSERT_EQ(saved, S_OK);
        EXPECT_EQ(shown, t.percent);
        EXPECT_EQ(issued->Status, vsPosted);
        EXPECT_EQ(issued->WareAmount, t.amount);

        sales += t.amount;
        owed += t.amount;
        stockA -= 3;
        QString page;
        auto overview = make<TProfitPageElement>();
        query<IAccountBookSyntax>(static_cast<IViewElement *>(overview.get()))->SetAccountBook(book.get());
        overview->TransformHtml(QStringLiteral("%1:s|%5:s"), page);
        EXPECT_EQ(plain(page), CurrToStr(sales) + QLatin1Char('|') + CurrToStr(owed))
            << "the overview's 销售总额 and 应收账款";
        EXPECT_EQ(zq()->GetTotalReceivable(), owed);
        Ref<IListItemEx> r =
            loadRows(make<TReceiveAbleCustomer>().get(), 0).value(QStringLiteral("湘江机械"));
        ASSERT_TRUE(r);
        EXPECT_EQ(cur(r->GetColValue(10)) - cur(r->GetColValue(11)), owed);
        auto statement = make<TC_ACustomerCollection>(c.get());
        statement->SetAccountBook(book.get());
        ASSERT_EQ(statement->SqlOp()->Synchronize(0, nullptr), S_OK);
        EXPECT_EQ(query<ISumAble>(static_cast<IViewElement *>(statement.get()))->GetSum(), owed);
        EXPECT_EQ(zq()->GetWare(partA->GetID())->GetStockExact(), Currency::fromRaw(qint64(stockA * 10000)));
    }
}

// The receivables, payables and stock lists printed to PDF as a dealer prints them: each gives back
// the day's figures as the screens show them.
TEST_P(DealerDay, PrintedListsCarryTheDaysFigures)
{
    QTemporaryDir dir;
    const auto printed = [&](auto *list, const QString &name) {
        return PrintToPdf(static_cast<IViewElement *>(list), dir.filePath(name)).join(QLatin1Char('\n'));
    };
    const auto loaded = [&](auto list) {
        list->SetAccountBook(book.get());
        EXPECT_EQ(list->SqlOp()->Synchronize(0, nullptr), S_OK);
        return list;
    };
    auto receivables = loaded(make<TReceiveAbleCustomer>());
    auto payables = loaded(make<TPayAbleProvider>());
    auto stock = loaded(make<TAllStoreWare>());
    const QString r = printed(receivables.get(), QStringLiteral("receivables.pdf"));
    const QString p = printed(payables.get(), QStringLiteral("payables.pdf"));
    const QString st = printed(stock.get(), QStringLiteral("stock.pdf"));
    const auto money = [](const Currency &c) { return FormatCurr(QStringLiteral("#,##0.00"), c); };
    // Printed as the screens show them: opening, all that was owed, what was settled.
    for (const Currency &figure : {day.openingReceivable, day.openingReceivable + day.sales, day.received})
        EXPECT_TRUE(r.contains(money(figure))) << money(figure).toStdString() << "\n" << r.toStdString();
    for (const Currency &figure : {day.openingPayable, day.openingPayable + day.purchases, day.paid})
        EXPECT_TRUE(p.contains(money(figure))) << money(figure).toStdString() << "\n" << p.toStdString();
    // The stock list: each part's quantity and its value at the weighted price (20 and 60).
    const QStringList stockLines = st.split(QLatin1Char('\n'));
    const auto lineOf = [&](const QString &code) {
        for (const QString &line : stockLines)
            if (line.contains(QStringLiteral(" %1 ").arg(code)))
                return line.simplified();
        return QString();
    };
    EXPECT_TRUE(lineOf(QStringLiteral("A-1"))
                    .endsWith(QStringLiteral("%1 20.00 %2").arg(day.stockA).arg(money(Currency(1760)))))
        << st.toStdString();
    EXPECT_TRUE(lineOf(QStringLiteral("K-1")).endsWith(QStringLiteral("%1 60.00 60.00").arg(day.stockKit)))
        << st.toStdString();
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
