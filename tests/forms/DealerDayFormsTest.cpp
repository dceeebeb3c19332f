// The dealer's day where a screen is a form or a printout: the money forms' balance boxes, a
// quotation taken into issues through the issue form, and the day's lists printed, off screen.
#include "reports/DealerDay.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QRegularExpression>
#include "accountbook/zqAuthority.h"
#include "framework/comm/CellText.h"
#include "framework/comm/ResourceLibrary.h"
#include "widgets/ElementEdit.h"
#include "widgets/IntEdit.h"
#include "forms/documents/TradeForm.h"
#include "forms/money/MoneyForm.h"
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

using DealerDay = DealerDayTest;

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

INSTANTIATE_TEST_SUITE_P(Engines, DealerDay, testing::Values(Engine::Sqlite, Engine::Postgres), EngineName);

} // namespace
} // namespace zq::test
