#include "ProfitPage.h"

#include <QCoreApplication>
#include <QDate>
#include <QTimer>

#include "Funds.h"
#include "ReceivePayAble.h"
#include "accountbook/zqAuthority.h"
#include "framework/comm/ElementPath.h"
#include "framework/comm/Format.h"
#include "framework/comm/ResourceLibrary.h"

namespace zq {

namespace {

// The receipts' or issues' amounts with freight, from the book's kept monthly sums.
Currency documentsSum(ISqlDataConn *conn, const char *column)
{
    QVariant v;
    conn->QueryValueOrNull(QStringLiteral("select %1 From QBookTotal").arg(QLatin1String(column)), v);
    return currencyFromVariant(v).value_or(Currency());
}

// The figure linked to the list at path; the plain figure when the book does not reach it.
QString linked(ISqlAccountBookElement *book, const char *path, const QString &text)
{
    Ref<IHrefElement> target = query<IHrefElement>(book->ResolvePath(QString::fromLatin1(path)));
    return target ? MakeElementLink(target.get(), text) : text;
}

// What a figure's place says until the figures are worked out.
const QString &pendingFigure()
{
    static const QString text = QStringLiteral("正在计算...");
    return text;
}

// The page's date line.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

TProfitPageElement::TProfitPageElement() : TDBDynHtmlPageELement(QString())
{
    SetID(GUID_ProfitPage);
}

TProfitPageElement::~TProfitPageElement() = default;

QString TProfitPageElement::GetHref()
{
    return Format(QStringLiteral("%s.folders[%s]"),
                  {GUID_BusinessPerformanceManager.toString(), GetID().toString()});
}

HResult TProfitPageElement::DoLoad()
{
    // A missing template leaves the page empty; the load still succeeds.
    template_ = LoadHtmlResource(QStringLiteral("Profit.htm"));
    if (!QCoreApplication::instance()) {
        TransformHtml(template_, PageText);
        return S_OK;
    }
    // The home page opens every session: the window shows without waiting for the stock's value,
    // which grows with the parts.
    QVariantList pending;
    for (int i = 0; i < 16; ++i)
        pending << pendingFigure();
    pending[13] = today();
    pending[14] = QString();
    PageText = Format(template_, pending);
    pending_ = true;
    if (!figures_) {
        figures_ = std::make_unique<QTimer>();
        figures_->setSingleShot(true);
        QObject::connect(figures_.get(), &QTimer::timeout, [this] { fillFigures(); });
    }
    // A timer, not a posted call: it fires after the window's pending paint.
    figures_->start(1);
    return S_OK;
}

void TProfitPageElement::fillFigures()
{
    if (WindowBusy && WindowBusy()) {
        figures_->start(50);
        return;
    }
    Ref<IInterface> keep = identity(static_cast<IViewElement *>(this));
    Ref<IAccountBookSyntax> syntax = GetAccountBookSyntax();
    Ref<ISqlAccountBookElement> book = syntax ? syntax->GetAccountBook() : Ref<ISqlAccountBookElement>();
    // A session ended meanwhile: its book is not opened again for a page nobody sees.
    if (!book || !book->GetLoginUser())
        return;
    TransformHtml(template_, PageText);
    pending_ = false;
    if (FiguresReady)
        FiguresReady(keep.get());
}

HResult TProfitPageElement::Refresh()
{
    SetState(ssNotLoaded);
    return S_OK;
}

void TProfitPageElement::TransformHtml(const QString &text, QString &page)
{
    page.clear();
    Ref<IAccountBookSyntax> syntax = GetAccountBookSyntax();
    Ref<ISqlAccountBookElement> ado = syntax ? syntax->GetAccountBook() : Ref<ISqlAccountBookElement>();
    Ref<IZqAccountBookElement> book = query<IZqAccountBookElement>(ado);
    Ref<ISqlDataConn> conn = ado ? ado->GetSqlDataConn() : Ref<ISqlDataConn>();
    if (!book || !conn)
        return;
    // Every figure is read at each load, so that they agree with each other.
    const Currency in = documentsSum(conn.get(), "IAmount");
    const Currency out = documentsSum(conn.get(), "OAmount");
    const TFunds funds = BookFunds(book.get());
    const Currency paid = funds.paid, received = funds.received, cash = funds.start, journal = funds.journal;
    const Currency sd = book->GetSalesDiscount(), pd = book->GetPurchaseDiscount();
    const Currency stock = book->GetTotalStockValue();
    const Currency recv = book->GetTotalReceivable(), recv0 = book->GetOpeningReceivable();
    const Currency pay = book->GetTotalPayable(), pay0 = book->GetOpeningPayable();
    const Currency profit = book->GetSalesProfit();
    ISqlAccountBookElement *b = ado.get();
    // The gross profit and the stock's value are worked out from purchase costs.
    const bool costs = SeesPurchaseCosts(b);
    const QString profitCell = !costs ? ConcealedFigure()
                                      : Format(QStringLiteral("%0:s=销售毛利%1:s-销售折扣%2:s+订购折扣%3:s"),
                                               {CurrToStr(profit - sd + pd),
                                                linked(b,
                                                       "{0BC7D684-86AD-47CB-A19C-0AADBA112B3D}.folders[{"
                                                       "75EF5392-4ACB-47A5-A91F-8205CE421F04}]",
                                                       CurrToStr(profit)),
                                                CurrToStr(sd), CurrToStr(pd)});
    page = Format(
        text,
        {linked(b, "{C6C32A03-EA36-4382-A774-CB1975CA4CED}.folders[{B725B107-6489-41CE-BDED-604ED0F9ADF4}]",
                CurrToStr(in)),
         linked(b, "{3E165566-9713-429F-A1A0-CC6BB7FDC105}.folders[{B725B107-6489-41CE-BDED-604ED0F9ADF4}]",
                CurrToStr(out)),
         linked(b, "{71B5A958-94B2-4236-B7F5-AE04AF2A1D85}.folders[{6F251A4C-3AE9-4B83-B7F1-997FFEB19E28}]",
                CurrToStr(paid)),
         linked(b, "{6DDD594E-7828-47B4-9318-B427B2A308F8}.folders[{6F251A4C-3AE9-4B83-B7F1-997FFEB19E28}]",
                CurrToStr(received)),
         costs ? linked(
                     b,
                     "{9DE2F942-884A-4E94-8F48-1894F10FEFBB}.folders[{2988930C-BBDE-4B46-B2EB-764F9C512BCA}]",
                     CurrToStr(stock))
               : ConcealedFigure(),
         linked(b, "{0BC7D684-86AD-47CB-A19C-0AADBA112B3D}.folders[{CBA1C5DE-26EF-42C1-AF50-CB48EF0CDCCE}]",
                CurrToStr(recv)),
         CurrToStr(recv0),
         linked(b, "{0BC7D684-86AD-47CB-A19C-0AADBA112B3D}.folders[{831EADBF-8629-4629-8A9E-379598F9F68B}]",
                CurrToStr(pay)),
         CurrToStr(pay0), CurrToStr(funds.Total()), CurrToStr(cash), profitCell,
         linked(b, "{A67EAB1E-4D36-4A7E-8B0E-8DE8F5EAFC94}.folders[{6F251A4C-3AE9-4B83-B7F1-997FFEB19E28}]",
                CurrToStr(journal)),
         today(), QString(), funds.Parts(QStringLiteral("期初现金"))});
}

} // namespace zq
