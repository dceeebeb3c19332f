/*
 * Works out the monthly business figures and shows them as a list, as a page per month and as
 * charts. TAllYMMoney reads one row per month from a saved query, adds the opening amounts of the
 * book and hands all rows one shared TMonthProfits, which reads the gross profits when first
 * asked. TAdvYMMoneyElement turns its fields into cells, chart points and the HTML page, with two
 * more queries for the best selling parts and best paying customers. TChartHttpPageElement finds
 * the list by its path, has it loaded if needed, and embeds a picture of each series that could be
 * drawn. Figures based on purchase costs are withheld from users without that right.
 */
#include "YMMoney.h"

#include <cmath>

#include <QFile>

#include "ReceivePayAble.h"
#include "ReportFormMakers.h"
#include "accountbook/zqAuthority.h"
#include "framework/comm/CellText.h"
#include "framework/comm/DocumentIntf.h"
#include "framework/comm/DateRange.h"
#include "framework/comm/ElementList.h"
#include "framework/comm/Format.h"
#include "framework/comm/GlobalProgram.h"
#include "framework/comm/ResourceLibrary.h"
#include "masterdata/RecordHelpers.h"
#include "framework/comm/DbError.h"

namespace zq {

namespace {

// Gives each month its own number, for example 2026 and 9 give 202609; months stay below 100, so
// years cannot overlap.
int monthKey(int year, int month)
{
    return year * 100 + month;
}

// Whole percent, halves to even; 0 for a zero divisor.
int percentOf(Currency part, Currency whole)
{
    // Tested before the division below, which would otherwise divide by zero in a month without
    // sales.
    if (whole.isZero())
        return 0;
    // With the default rounding mode 1 of 8 is 12.5 and gives 12, while 3 of 8 is 37.5 and gives
    // 38.
    return int(std::nearbyint(part.toDouble() * 100.0 / whole.toDouble()));
}

// Charts are numbered from 1, so the title of chart k is entry k - 1. The order must match the
// cases of TAdvYMMoneyElement::GetPointValue, or a chart would carry the title of another figure.
const char *const SeriesTitles[MonthChartCount] = {
    "各月利润",   "各月流动资金", "各月库存量", "各月应收资金", "各月应付资金",
    "各月出货量", "各月进货量",   "各月付款",   "各月收款",     "各月费用"};

} // namespace

// ---- TMonthProfits ------------------------------------------------------------------------------

std::optional<Currency> TMonthProfits::Of(int year, int month)
{
    // The first call reads the profits of all months at once and later calls answer from the map.
    // A failed read leaves values_ unset, so the result is nullopt and the next call tries again.
    if (!values_) {
        // The book is not kept alive from here; once it is gone there is no connection and no
        // value.
        Ref<ISqlAccountBookElement> book = book_.lock();
        Ref<ISqlDataConn> conn = book ? book->GetSqlDataConn() : Ref<ISqlDataConn>();
        if (!conn)
            return std::nullopt;
        // The gross profit of the sales issues by month, kept as documents post.
        const QString sql = QStringLiteral("select Y, M, Profit From QMonthProfit;");
        // Filled apart and moved to values_ after the loop, so an exception halfway does not leave
        // a partial map that would pass for complete.
        QHash<int, Currency> values;
        try {
            Ref<IRecordset> rs = conn->OpenRecordset(sql);
            if (!rs)
                return std::nullopt;
            // A null profit is stored as zero. Should a month come twice, the later row replaces
            // the earlier one.
            for (; !rs->Eof(); rs->Next())
                values.insert(monthKey(rs->Value(0).toInt(), rs->Value(1).toInt()),
                              currencyFromVariant(rs->Value(2)).value_or(Currency()));
        } catch (const std::exception &e) {
            LogFailure(Q_FUNC_INFO, e);
            return std::nullopt;
        }
        values_ = std::move(values);
    }
    // After a successful read a month that is not in the map gives a zero amount, not nullopt.
    return values_->value(monthKey(year, month));
}

// ---- TAdvYMMoneyElement -------------------------------------------------------------------------

QString TAdvYMMoneyElement::GetCaption()
{
    return Format(QStringLiteral("%d-%d"), {Year, Month}) + QStringLiteral("经营状况");
}

QString TAdvYMMoneyElement::GetHint()
{
    // The placeholders are numbered because the month is the second argument but stands first in
    // the text.
    return Format(QStringLiteral("%1:d月畅销品:\r\n%0:s"), {BS, Month});
}

const TColumnTable<TAdvYMMoneyElement> &TAdvYMMoneyElement::Columns()
{
    using R = TAdvYMMoneyElement;
    // Takes a pointer to a Currency member and returns the cell function that reads it, so a plain
    // amount needs no function of its own.
    const auto money = [](Currency R::*figure) { return [figure](R &r) { return MoneyCell(r.*figure); }; };
    // Built once for all rows. The stock value cell shows a fixed text, as no amount is worked out
    // for it. The profit cell tests CostsShown per row.
    static const TColumnTable<R> columns{
        {{"月",
          [](R &r) {
              return Format(QStringLiteral("%d-%d"), {r.Year, r.Month});
          }},
         // The gross profit is for users who may see purchase costs.
         {"当月毛利",
          [](R &r) { return MoneyCell(r.GrossProfit()); },
          cfCurrency,
          true,
          {},
          0,
          [](R &r) { return r.CostsShown(); }},
         {"流动资金", money(&R::FUNDS), cfCurrency},
         {"库存价值", [](R &) { return QStringLiteral("未计算"); }, cfCurrency, true},
         {"截至月底应收", money(&R::RECV), cfCurrency},
         {"截至月底应付", money(&R::PAY), cfCurrency},
         {"当月销售额", money(&R::OAmount), cfCurrency},
         {"当月订购额", money(&R::IAmount), cfCurrency},
         {"当月付款", money(&R::PAmount), cfCurrency},
         {"当月收款", money(&R::RAmount), cfCurrency},
         {"当月费用", money(&R::CAmount), cfCurrency},
         {"定购优惠", money(&R::IDisAmount), cfCurrency},
         {"销售优惠", money(&R::ODisAmount), cfCurrency},
         {"当月资金往来", money(&R::JAmount), cfCurrency}},
        QString(),
        0};
    return columns;
}

Currency TAdvYMMoneyElement::GrossProfit()
{
    // Without a loader, or when the profits could not be read, the result is zero. ODisAmount is
    // still included here: the table shows this figure as it is, while ProfitText and the profit
    // chart take the discount off.
    return profits_ ? profits_->Of(Year, Month).value_or(Currency()) : Currency();
}

double TAdvYMMoneyElement::GetPointValue(int k)
{
    // k is the chart number from 1, in the order of SeriesTitles; other numbers give 0.
    switch (k) {
    case 1:
        // A user without the right gets 0 and not the real figure, even when asking for the point
        // directly.
        return CostsShown() ? (GrossProfit() - ODisAmount).toDouble() : 0;
    case 2:
        return FUNDS.toDouble();
    case 3:
        return V.toDouble();
    case 4:
        return RECV.toDouble();
    case 5:
        return PAY.toDouble();
    case 6:
        return OAmount.toDouble();
    case 7:
        return IAmount.toDouble();
    case 8:
        return PAmount.toDouble();
    case 9:
        return RAmount.toDouble();
    case 10:
        return CAmount.toDouble();
    }
    return 0;
}

QString TAdvYMMoneyElement::GetPointLabel()
{
    return Format(QStringLiteral("%d-%d"), {Year, Month});
}

bool TAdvYMMoneyElement::CostsShown()
{
    // A row made outside a book has no user to hide its figures from.
    Ref<ISqlAccountBookElement> book = GetAccountBook();
    return !book || SeesPurchaseCosts(book.get());
}

QString TAdvYMMoneyElement::ProfitText()
{
    // Checked before the profit is worked out, so the text holds neither the amount nor the
    // percentage.
    if (!CostsShown())
        return ConcealedFigure();
    // The percentage is taken on sales less profit, not on sales. With a gross profit of 300, a
    // discount of 50 and sales of 1250, the profit is 250, the rest 1000, and the share 25%.
    const Currency profit = GrossProfit() - ODisAmount;
    return Format(QStringLiteral("%s/%d%%"), {CurrToStr(profit), percentOf(profit, OAmount - profit)});
}

QString TAdvYMMoneyElement::SalesDiscountText()
{
    // The share of the month's sales; a month without sales has none.
    return Format(QStringLiteral("%s/%d%%"), {CurrToStr(ODisAmount), percentOf(ODisAmount, OAmount)});
}

TFunds TAdvYMMoneyElement::Funds() const
{
    // FUNDS is the balance after the month, so the balance before it is found by taking the
    // month's movements back out. With 500 received, 200 paid, 50 in JAmount and 100 in CAmount
    // the movement is 250, and a FUNDS of 1000 gives 750 as the start.
    const Currency moved = RAmount - PAmount + JAmount - CAmount;
    return {FUNDS - moved, RAmount, PAmount, JAmount, CAmount};
}

QString TAdvYMMoneyElement::monthCondition(const QString &column, QVariantList &values)
{
    TDateRange range;
    // A year and month that make no date, such as month 0 of a row never filled, fall back to a
    // default TDateTime.
    MonthRange(TDateTime::encode(Year, Month, 1).value_or(TDateTime()), range);
    // Ends one second before range.End; where that is the first of the next month, the bound is
    // 23:59:59 on the last day. The two dates are appended to values for the statement that takes
    // the returned text.
    return BetweenDatesBound(column, range.Start, range.End - 1.0 / 86400, values);
}

QString TAdvYMMoneyElement::BestSellersTable()
{
    Ref<ISqlAccountBookElement> book = GetAccountBook();
    Ref<IZqAccountBookElement> zq = query<IZqAccountBookElement>(book);
    Ref<ISqlDataConn> conn = book ? book->GetSqlDataConn() : Ref<ISqlDataConn>();
    // The text "Err" goes into the month page in place of the table, so a failure here does not
    // stop the rest of the page.
    if (!zq || !conn)
        return QStringLiteral("Err");
    // Sales issue rows by business date, as the monthly figures count them.
    TBoundStatement best;
    // The second sort key, WareIID, settles the order of parts with equal quantities, so the same
    // three come back each time. The limit is written by the dialect, because its syntax differs
    // between databases.
    best.Sql = Format(QStringLiteral("SELECT WareIID, Sum(Amount) AS Amount\r\nFROM RWareOut\r\n"
                                     "WHERE (%0:s) AND %1:s\r\nGROUP BY WareIID\r\n"
                                     "ORDER BY Sum(Amount) DESC, WareIID %2:s"),
                      {monthCondition(QStringLiteral("VrDate"), best.Values), SalesIssueRowsSQL(),
                       conn->GetDialect().LimitSQL(3)});
    Ref<IInterfaceList> parts = newInterfaceList();
    try {
        Ref<IRecordset> rs = conn->OpenBoundRecordset(best);
        if (!rs)
            return QStringLiteral("Err");
        // A part the book cannot find is skipped, so the table may have fewer than three entries.
        // The count test also stops the loop at three should the recordset hold more.
        for (; !rs->Eof() && parts->GetCount() < 3; rs->Next())
            if (Ref<IWareElement> w = zq->GetWare(VariantToGuid(rs->Value(0))))
                parts->Add(identity(w.get()));
    } catch (const std::exception &e) {
        LogFailure(Q_FUNC_INFO, e);
        return QStringLiteral("Err");
    }
    QString html;
    ElementListToHtmlTable(parts.get(), html);
    return html;
}

QString TAdvYMMoneyElement::BestPayersTable()
{
    Ref<ISqlAccountBookElement> book = GetAccountBook();
    Ref<IZqAccountBookElement> zq = query<IZqAccountBookElement>(book);
    Ref<ISqlDataConn> conn = book ? book->GetSqlDataConn() : Ref<ISqlDataConn>();
    if (!zq || !conn)
        return QStringLiteral("Err");
    TBoundStatement best;
    // Groups the receipts of the saved query by customer and sorts by their sum; Customer_IID
    // settles ties. The month's dates are added to best.Values while the text is being formatted.
    best.Sql =
        Format(QStringLiteral("SELECT Customer_IID\r\nFROM %0:s\r\nWHERE (%1:s)\r\nGROUP BY Customer_IID\r\n"
                              "ORDER BY Sum(Amount) DESC, Customer_IID %2:s"),
               {conn->GetDialect().SavedQuerySQL(QStringLiteral("Fn_AllReceiveMoney")),
                monthCondition(QStringLiteral("VrDate"), best.Values), conn->GetDialect().LimitSQL(3)});
    Ref<IInterfaceList> customers = newInterfaceList();
    try {
        Ref<IRecordset> rs = conn->OpenBoundRecordset(best);
        if (!rs)
            return QStringLiteral("Err");
        // Customers that are not found are left out. The number of rows is left to the limit in
        // the statement.
        for (; !rs->Eof(); rs->Next())
            if (Ref<ICustomerElement> c = zq->GetCustomer(VariantToGuid(rs->Value(0))))
                customers->Add(identity(c.get()));
    } catch (const std::exception &e) {
        LogFailure(Q_FUNC_INFO, e);
        return QStringLiteral("Err");
    }
    QString html;
    ElementListToHtmlTable(customers.get(), html);
    return html;
}

QString TAdvYMMoneyElement::GetPageHtml()
{
    // The page text is a resource with placeholders, filled below.
    const QString text = LoadHtmlResource(QStringLiteral("Ymrep.htm"));
    const QString program = GlobalProgram ? GlobalProgram->GetCaption() : QString();
    // Arguments are matched to the template by position, Month being 0 and the program caption 10,
    // so a new value belongs at the end and a reordering needs the template changed too. The
    // caption is escaped as plain text, while the two tables go in as HTML. Each call runs both
    // queries again.
    return Format(text, {Month, ProfitText(), CurrToStr(FUNDS), QStringLiteral("未计算"), CurrToStr(RECV),
                         CurrToStr(PAY), CurrToStr(OAmount), CurrToStr(IAmount), CurrToStr(PAmount),
                         CurrToStr(RAmount), program.toHtmlEscaped(), Year, BestSellersTable(),
                         BestPayersTable(), CurrToStr(CAmount), CurrToStr(IDisAmount), SalesDiscountText(),
                         CurrToStr(JAmount), Funds().Parts(QStringLiteral("上月流动资金"))});
}

// ---- TAllYMMoney --------------------------------------------------------------------------------

QString TAllYMMoney::GetHref()
{
    return Format(QStringLiteral("%s.folders[%s]"),
                  {GUID_BusinessPerformanceManager.toString(), GetID().toString()});
}

TBoundStatement TAllYMMoney::GetListStatement()
{
    // A load starts here: the opening amounts and the profits are read again.
    openings_.reset();
    // A new loader is made instead of emptying the old one, because rows from an earlier load may
    // still share that.
    profits_ = std::make_shared<TMonthProfits>(GetAccountBook().get());
    // Without the saved query there is nothing to select from, and an empty statement is returned.
    const QString from = SavedQuerySQL(QStringLiteral("Fn_YMMoney"));
    if (from.isEmpty())
        return {};
    // CreateItemFromFields reads these columns by position, 0 for Y up to 12 for JAmount; a change
    // of order has to be made in both places.
    return {
        QStringLiteral("SELECT Y, M,IAmount, OAmount, PAmount, RAmount,ReceiveAble,PayAble,HAmount,CAmount,"
                       "IDisAmount,ODisAmount,JAmount FROM ") +
            from + QStringLiteral(" ORDER BY Y DESC , M DESC;"),
        {}};
}

HResult TAllYMMoney::CreateItemFromFields(IRecordset *fields, Ref<IInterface> &element)
{
    element = nullptr;
    if (!fields)
        return E_FAIL;
    Ref<ISqlAccountBookElement> book = GetAccountBook();
    // Read once per load, with the first row, and then used for all months. If the book does not
    // offer IZqAccountBookElement, the defaults are stored and it is not asked again for the next
    // row.
    if (!openings_) {
        Openings o;
        if (Ref<IZqAccountBookElement> zq = query<IZqAccountBookElement>(book)) {
            o.receivable = zq->GetOpeningReceivable();
            o.payable = zq->GetOpeningPayable();
            o.cash = zq->GetCashBalance();
        }
        openings_ = o;
    }
    // Covers rows made without GetListStatement having run, for instance after SetAccountBook
    // dropped the loader.
    if (!profits_)
        profits_ = std::make_shared<TMonthProfits>(book.get());
    // The rows share one loader, so the profit query runs for the first row that needs it and
    // serves the rest.
    auto row = make<TAdvYMMoneyElement>(profits_);
    row->SetAccountBook(book.get());
    // A null field leaves the member as it was constructed; a value that cannot be converted
    // becomes zero.
    const auto money = [&](int i, Currency &out) {
        const QVariant v = fields->Value(i);
        if (!v.isNull())
            out = currencyFromVariant(v).value_or(Currency());
    };
    if (const QVariant y = fields->Value(0); !y.isNull())
        row->Year = y.toInt();
    if (const QVariant m = fields->Value(1); !m.isNull())
        row->Month = m.toInt();
    money(2, row->IAmount);
    money(3, row->OAmount);
    money(4, row->PAmount);
    money(5, row->RAmount);
    money(6, row->RECV);
    money(7, row->PAY);
    money(8, row->FUNDS);
    money(9, row->CAmount);
    money(10, row->IDisAmount);
    money(11, row->ODisAmount);
    money(12, row->JAmount);
    // Must follow the assignments above, which would overwrite the sums. The query's balances do
    // not include the opening amounts: 700 from the query and 300 at opening give 1000. The same
    // opening is added to each month.
    row->RECV += openings_->receivable;
    row->PAY += openings_->payable;
    row->FUNDS += openings_->cash;
    // The cast picks one of the row's interface paths; Months asks for IListItemEx again to get
    // back to the row.
    element = identity(static_cast<IListItemEx *>(row.get()));
    return S_OK;
}

// Drops the profit loader, which is bound to the former book; the next load makes one for the new
// book.
HResult TAllYMMoney::SetAccountBook(ISqlAccountBookElement *book)
{
    // The statement lists the newest month first. No sort on the month column: as text it would
    // put 2026-9 before 2026-12.
    profits_.reset();
    return TDBCollection::SetAccountBook(book);
}

QList<Ref<TAdvYMMoneyElement>> TAllYMMoney::Months()
{
    QList<Ref<TAdvYMMoneyElement>> months;
    // Without items the loop does not start and the result is empty, which FillSeries turns into a
    // series without points.
    Ref<IInterfaceList> items = SqlOp()->GetItems();
    // The cast down to TAdvYMMoneyElement is unchecked and rests on CreateItemFromFields making no
    // other kind of row. The order of the list is kept.
    for (int i = 0; items && i < items->GetCount(); ++i)
        if (Ref<IListItemEx> row = query<IListItemEx>(items->Get(i)))
            months.append(Ref<TAdvYMMoneyElement>(static_cast<TAdvYMMoneyElement *>(row.get())));
    return months;
}

QString TAllYMMoney::GetSeriesTitle(int index)
{
    // The index runs from 1 to MonthChartCount and the array from 0. The titles are UTF-8 literals
    // and need the explicit conversion.
    return index >= 1 && index <= MonthChartCount ? QString::fromUtf8(SeriesTitles[index - 1])
                                                  : QStringLiteral("无效");
}

HResult TAllYMMoney::FillSeries(TChartSeries &series, int index)
{
    // S_FALSE means "no chart", and the series is left untouched. The chart page skips a chart
    // whose drawing does not return S_OK.
    if (index < 1 || index > MonthChartCount)
        return S_FALSE;
    // The profit is worked out from purchase costs: no chart for a user who may not see them.
    if (index == 1 && !SeesPurchaseCosts(GetAccountBook().get()))
        return S_FALSE;
    series = {};
    // The newest months, oldest at the left.
    const QList<Ref<TAdvYMMoneyElement>> months = Months();
    // Relies on the list being newest first: the first entries are taken and walked backwards. If
    // three months are shown, i runs 2, 1, 0, so the oldest is appended first and each label stays
    // beside its value.
    const int shown = std::min<int>(months.size(), MonthChartBars);
    for (int i = shown - 1; i >= 0; --i) {
        series.Values.append(months[i]->GetPointValue(index));
        series.Labels.append(months[i]->GetPointLabel());
    }
    return S_OK;
}

// ---- TChartHttpPageElement ----------------------------------------------------------------------

TChartHttpPageElement::TChartHttpPageElement() : TDBDynHtmlPageELement(QString())
{
    SetID(GUID_ChartHttpPage);
}

QString TChartHttpPageElement::GetHref()
{
    return Format(QStringLiteral("%s.folders[%s]"),
                  {GUID_BusinessPerformanceManager.toString(), GetID().toString()});
}

HResult TChartHttpPageElement::DoLoad()
{
    // A page that could not be built stays empty, or holds a message, and still counts as loaded.
    TransformHtml(QString(), PageText);
    return S_OK;
}

HResult TChartHttpPageElement::Refresh()
{
    // Marks the page as not loaded and draws nothing itself; the pictures are made again by the
    // next DoLoad.
    SetState(ssNotLoaded);
    return S_OK;
}

QString TChartHttpPageElement::ChartFile(int k) const
{
    // Names chart 1 "chart1.png" within the page's own folder. Without a valid folder the name is
    // empty, so callers need dir_ set up first.
    return dir_ && dir_->isValid()
               ? dir_->filePath(Format(QStringLiteral("%s%d.png"), {QStringLiteral("chart"), k}))
               : QString();
}

void TChartHttpPageElement::TransformHtml(const QString &, QString &page)
{
    // Cleared first, so the early returns below leave an empty page and not the previous one.
    page.clear();
    Ref<IAccountBookSyntax> syntax = GetAccountBookSyntax();
    Ref<ISqlAccountBookElement> book = syntax ? syntax->GetAccountBook() : Ref<ISqlAccountBookElement>();
    if (!book)
        return;
    // Has the same form as TAllYMMoney::GetHref; if one changes, the other must follow or the list
    // is not found.
    const QString path = Format(QStringLiteral("%s.folders[%s]"),
                                {GUID_BusinessPerformanceManager.toString(), GUID_AllYMMoney.toString()});
    Ref<IInterface> element = book->ResolvePath(path);
    // The page knows the list through this interface alone, which supplies both the values and the
    // titles.
    Ref<IChartSource> source = query<IChartSource>(element);
    if (!source)
        return;
    const auto &draw = ReportFormMakers().DrawChart;
    // The drawing function is plugged in from outside and may be absent; the reader then gets a
    // message in place of an empty page.
    if (!draw) {
        page = QStringLiteral("<p align=\"center\">无法画出图表:本程序没有装入画图表的部件。</p>");
        return;
    }
    // The months must be read before they can be drawn.
    if (Ref<IRefreshElement> list = query<IRefreshElement>(element))
        if (Ref<ISynchronizationAble> sync = list->GetSynchronization(); sync && sync->GetState() != ssLoaded)
            sync->Synchronize(0, nullptr);
    // The pictures go to a folder of this page alone, made when first needed.
    if (!dir_ || !dir_->isValid())
        dir_ = std::make_unique<QTemporaryDir>();
    // Creating the folder can fail, and without it there is nowhere to draw.
    if (!dir_->isValid())
        return;
    // The file names repeat on each run, so a later load writes over the earlier pictures in the
    // same folder.
    for (int k = 1; k <= MonthChartCount; ++k) {
        const QString file = ChartFile(k);
        // A chart that cannot be drawn is left out with its heading, and the others still appear.
        // The profit chart drops out this way if the drawing function passes on the S_FALSE of
        // FillSeries.
        if (draw(source.get(), k, file) != S_OK)
            continue;
        QFile picture(file);
        if (!picture.open(QIODevice::ReadOnly))
            continue;
        // The picture is embedded in the page as base64, so the page does not depend on the file
        // afterwards.
        const QString data =
            QStringLiteral("data:image/png;base64,") + QString::fromLatin1(picture.readAll().toBase64());
        // The heading is argument 1 but comes first in the text, hence the numbered placeholders.
        page +=
            Format(QStringLiteral("<h2 align=\"center\">%1:s</h2><p align=\"center\"> <img align=\"center\" "
                                  "border=\"1\" src=\"%0:s\"></p>"),
                   {data, source->GetSeriesTitle(k).toHtmlEscaped()});
    }
}

} // namespace zq
