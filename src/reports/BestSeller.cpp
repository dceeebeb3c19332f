/*
 * Ranks parts by quantity sold and works out their margin, turnover and stock. Asking the list for
 * its statement resets the rank counter and makes a fresh quantity cache; each record then becomes
 * a row that shares this cache. Cell figures are worked out when a column asks for them and then
 * mostly kept in the row. The first row to ask for a period reads it for the whole list, so later
 * rows need no query of their own; if that read fails, each row counts its own part.
 */
#include "BestSeller.h"

#include <cmath>

#include "framework/comm/CellText.h"
#include "framework/comm/DocumentIntf.h"
#include "framework/comm/DateRange.h"
#include "framework/comm/Format.h"
#include "ReceivePayAble.h"
#include "accountbook/zqAuthority.h"
#include "framework/opclass/CollectionOP.h"
#include "masterdata/RowFields.h"
#include "framework/comm/DbError.h"

namespace zq {

namespace {

// Two slots per period, received before sold: Week takes 0 and 1, PriorMonth sold is 2 * 2 + 1 =
// 5, Year sold is 7. The eight-element arrays in the cache and in the row depend on this, so
// another period needs larger arrays.
int slot(TSalesPeriod period, bool sold)
{
    return int(period) * 2 + (sold ? 1 : 0);
}

} // namespace

// ---- TPeriodQuantities --------------------------------------------------------------------------

void TPeriodQuantities::Range(TSalesPeriod period, TDateTime &first, TDateTime &last)
{
    // The date is fetched once and kept, so the periods of one load count from the same day even
    // if the business date changes meanwhile. Without a book, today stands in.
    if (!date_) {
        Ref<ISqlAccountBookElement> book = book_.lock();
        date_ = book ? book->GetBusinessDate() : TDateTime::today();
    }
    TDateRange range;
    switch (period) {
    case TSalesPeriod::Week:
        WeekRange(*date_, range);
        break;
    case TSalesPeriod::Month:
        MonthRange(*date_, range);
        break;
    case TSalesPeriod::PriorMonth: {
        // addMonths cuts the day to the length of the target month, so 31 March becomes the last
        // day of February and never slips back into March. January goes to December of the year
        // before.
        const QDateTime d = date_->toQDateTime();
        MonthRange(TDateTime::fromQDate(d.date().addMonths(-1)).value_or(*date_), range);
        break;
    }
    case TSalesPeriod::Year:
        YearRange(*date_, range);
        break;
    }
    first = range.Start;
    // Dates count in days, so 1 / 86400 is one second. An End at midnight on 1 May becomes
    // 23:59:59 on 30 April, which keeps the next period's first moment out of an inclusive
    // comparison.
    last = range.End - 1.0 / 86400;
}

// A part without rows in the period gives 0, while nullopt means that the read failed. Callers
// must keep the two apart, because nullopt sends them to the slower count for a single part.
std::optional<int> TPeriodQuantities::Of(const Guid &ware, TSalesPeriod period, bool sold)
{
    const int s = slot(period, sold);
    // A failure is remembered per slot, so a long list does not repeat a failing query for each
    // row. The slot stays failed until the next load makes a new cache.
    if (failed_[s])
        return std::nullopt;
    if (!read_[s]) {
        Ref<ISqlAccountBookElement> book = book_.lock();
        Ref<ISqlDataConn> conn = book ? book->GetSqlDataConn() : Ref<ISqlDataConn>();
        if (!conn) {
            failed_[s] = true;
            return std::nullopt;
        }
        TDateTime first, last;
        Range(period, first, last);
        // The same rows the part counts for itself: its receipts, or its sales, of the period in
        // every room.
        TBoundStatement sums;
        sums.Sql = Format(QStringLiteral("select WareIID, Sum(Amount) from %0:s where %1:s group by WareIID"),
                          {sold ? QStringLiteral("RWareOut") : QStringLiteral("RWareIn"),
                           BetweenDatesBound(QStringLiteral("VrDate"), first, last, sums.Values) +
                               (sold ? QStringLiteral(" and ") + SalesIssueRowsSQL() : QString())});
        // Totals gather in a local map and move into the slot after the last record. An exception
        // halfway therefore leaves the slot failed instead of filled with part of the totals.
        QHash<Guid, int> values;
        try {
            Ref<IRecordset> rs = conn->OpenBoundRecordset(sums);
            if (!rs) {
                failed_[s] = true;
                return std::nullopt;
            }
            for (; !rs->Eof(); rs->Next())
                values.insert(VariantToGuid(rs->Value(0)), VariantToQuantity(rs->Value(1)));
        } catch (const std::exception &e) {
            LogFailure(Q_FUNC_INFO, e);
            failed_[s] = true;
            return std::nullopt;
        }
        read_[s] = std::move(values);
    }
    return read_[s]->value(ware, 0);
}

// ---- TAdvBestSellerWareRow ----------------------------------------------------------------------

void TAdvBestSellerWareRow::SetField(int index, const QVariant &v)
{
    using R = TAdvBestSellerWareRow;
    // The order must match the select in GetListStatement, since values arrive by position:
    // TotalAmount lands in Number.
    static const TRowFields<R> fields = {&R::WareIID, &R::Number, &R::PerPrice, &R::FromD, &R::ToD};
    SetRowField(*this, fields, index, v);
}

Currency TAdvBestSellerWareRow::InPerPrice()
{
    if (!inPerPrice_) {
        Ref<IWareElement> w = GetWare();
        inPerPrice_ = w ? w->GetInPerPrice() : Currency();
    }
    return *inPerPrice_;
}

std::optional<double> TAdvBestSellerWareRow::Margin()
{
    // A missing part also gives a zero price here, so this one test covers both cases before the
    // division.
    const Currency w = InPerPrice();
    if (w.isZero())
        return std::nullopt;
    // Sale 9 against purchase 8 gives 0.125, then 12.5, which rounds to the even 12 and returns
    // 0.12. Sale 11 gives 0.375, then 37.5, and returns 0.38.
    const double r = (PerPrice - w).toDouble() / w.toDouble();
    // Two places, halves to even (the default rounding mode).
    return std::nearbyint(r * 100.0) / 100.0;
}

int TAdvBestSellerWareRow::PeriodQuantity(TSalesPeriod period, bool sold)
{
    // A reference into the row's own cache: each branch below stores its result there, so the
    // figure is worked out once per row and slot.
    std::optional<int> &q = quantities_[slot(period, sold)];
    if (!q) {
        Ref<IWareElement> w = GetWare();
        if (!w)
            q = 0;
        else if (std::optional<int> read = periods_ ? periods_->Of(WareIID, period, sold) : std::nullopt)
            q = *read;
        else {
            // The book could not be read for all parts at once: the part counts its own.
            TDateTime first, last;
            // Range still works when the grouped read has failed, so the part counts over the same
            // dates as the cache would have used.
            if (periods_)
                periods_->Range(period, first, last);
            int n = 0;
            if (sold)
                w->GetOutQuantity(first, last, n);
            else
                w->GetInQuantity(first, last, n);
            q = n;
        }
    }
    return *q;
}

Currency TAdvBestSellerWareRow::Stock()
{
    if (!stock_) {
        Ref<IWareElement> w = GetWare();
        stock_ = w ? w->GetStockExact() : Currency();
    }
    return *stock_;
}

// The weighted purchase price and the profit worked out from it are for users who may see
// purchase costs.
static bool seesCosts(TAdvBestSellerWareRow &row)
{
    return SeesPurchaseCosts(row.AccountBook().get());
}

const TColumnTable<TAdvBestSellerWareRow> &TAdvBestSellerWareRow::Columns()
{
    using R = TAdvBestSellerWareRow;
    using Column = TRowColumn<R>;
    using T = TPartText;
    using P = TSalesPeriod;
    // These helpers return functions that hold their arguments by value, because the static table
    // lives on after this call's locals are gone.
    const auto text = [](T which) { return [which](R &r) { return PartText(r.GetWare().get(), which); }; };
    const auto period = [](P p, bool sold) { return [p, sold](R &r) { return r.PeriodQuantity(p, sold); }; };
    // Sale price over reference price: 90 against 120 gives 0.75. A missing part or a zero
    // reference price gives the text DIV0 instead of a division by zero.
    const auto ratio = [](R &r) -> QVariant {
        Ref<IWareElement> w = r.GetWare();
        if (w && !w->GetOutStandPrice().isZero())
            return r.PerPrice.toDouble() / w->GetOutStandPrice().toDouble();
        return QStringLiteral("DIV0");
    };
    static const TColumnTable<R> columns{
        {{"销量排名", [](R &r) { return r.Rank; }},
         {"配件编号", text(T::SerialCode)},
         {"名称", text(T::Name)},
         {"规格型号", text(T::OtherDeploy), cfText, true},
         {"产地", text(T::Manufacturer), cfText, true},
         {"配件路径", text(T::PathText), cfText, true},
         {"总销量", [](R &r) { return MoneyCell(r.Number); }, cfNumber},
         {"进价(均价)", [](R &r) { return MoneyCell(r.InPerPrice()); }, cfCurrency, false, {}, 0, seesCosts},
         {"销价(均价)", [](R &r) { return MoneyCell(r.PerPrice); }, cfCurrency},
         {"合计销价", [](R &r) { return MoneyCell(r.GetAmount()); }, cfCurrency | cfSummable},
         Column::Figure(
             "参考销价",
             [](R &r) {
                 Ref<IWareElement> w = r.GetWare();
                 return w ? MoneyCell(w->GetOutStandPrice()) : QVariant(QString());
             },
             cfCurrency, true, TPriceFigure::ReferenceSale),
         {"毛利",
          [](R &r) { return MoneyCell((r.PerPrice - r.InPerPrice()) * r.Number); },
          cfCurrency | cfSummable,
          false,
          {},
          0,
          seesCosts},
         {"毛利率",
          [](R &r) {
              const std::optional<double> m = r.Margin();
              return m ? QVariant(*m) : QVariant(QStringLiteral("DIV0"));
          },
          cfNumber | cfPercentBar,
          false,
          {},
          0,
          seesCosts},
         // Worked out from the reference sale price.
         Column::Figure("折扣率", ratio, cfNumber | cfPercentBar, true, TPriceFigure::ReferenceSale),
         {"本周定购量", period(P::Week, false), cfNumber, true},
         {"本周销量", period(P::Week, true), cfNumber, true},
         {"本月定购量", period(P::Month, false), cfNumber, true},
         {"本月销量", period(P::Month, true), cfNumber},
         {"上月定购量", period(P::PriorMonth, false), cfNumber, true},
         {"上月销量", period(P::PriorMonth, true), cfNumber, true},
         {"本年定购量", period(P::Year, false), cfNumber, true},
         {"本年销量", period(P::Year, true), cfNumber, true},
         {"现有库存", [](R &r) { return MoneyCell(r.Stock()); }, cfNumber},
         {"开始销售日期", [](R &r) { return QVariant::fromValue(r.FromD); }, cfText, true},
         {"截至销售日期", [](R &r) { return QVariant::fromValue(r.ToD); }, cfText, true}},
        QString(),
        0};
    return columns;
}

// The row opens the part's own page, and the path is empty when no href interface is found.
QString TAdvBestSellerWareRow::GetTargetPath()
{
    Ref<IWareElement> w = GetWare();
    Ref<IHrefElement> href = query<IHrefElement>(w);
    return href ? href->GetHref() : QString();
}

// ---- TBestSellerWare ----------------------------------------------------------------------------

QString TBestSellerWare::GetHref()
{
    return Format(QStringLiteral("%s.folders[%s]"),
                  {GUID_BusinessPerformanceManager.toString(), GetID().toString()});
}

TBoundStatement TBestSellerWare::GetListStatement()
{
    // A load starts here: ranks count from 1 again and the period figures are read anew.
    rows_ = 0;
    periods_ = std::make_shared<TPeriodQuantities>(GetAccountBook().get());
    // The saved query's text is placed in the from clause, so it has to yield the five columns
    // selected below. An empty text gives an empty statement.
    const QString from = SavedQuerySQL(QStringLiteral("Fn_BestSeller"));
    if (from.isEmpty())
        return {};
    // Ties keep one order from one load to the next.
    return {QStringLiteral("select WareIID,TotalAmount,Perprice,FromD,Tod From ") + from +
                QStringLiteral("  order by TotalAmount desc, WareIID;"),
            {}};
}

HResult TBestSellerWare::CreateItemFromFields(IRecordset *fields, Ref<IInterface> &element)
{
    element = nullptr;
    if (!fields)
        return E_FAIL;
    // Covers records that arrive before a statement was asked for. Rows share ownership of the
    // cache, so rows of an earlier load keep theirs when the list starts a new one.
    if (!periods_)
        periods_ = std::make_shared<TPeriodQuantities>(GetAccountBook().get());
    auto row = make<TAdvBestSellerWareRow>(periods_);
    row->GetAccountBookSyntax()->SetAccountBook(GetAccountBook().get());
    const int n = std::min(fields->FieldCount(), 5);
    for (int i = 0; i < n; ++i)
        row->SetField(i, fields->Value(i));
    // The rank is the order of arrival and so depends on the statement's sorting. Ties get
    // successive ranks: two parts that lead with 40 sold become 1 and 2.
    row->Rank = ++rows_;
    element = identity(static_cast<IWareRow *>(row.get()));
    return S_OK;
}

HResult TBestSellerWare::SetAccountBook(ISqlAccountBookElement *book)
{
    // Column 0 is the rank. The cast is unchecked, so the cellset found here must be a
    // TLIstItemCollectionOP.
    if (auto cells = query<IDesignAbleCellset>(static_cast<IViewElement *>(this))) {
        auto *op = static_cast<TLIstItemCollectionOP *>(cells.get());
        op->DefaultSortColumn = 0;
        op->DefaultSortState = 1;
    }
    return TDBCollection::SetAccountBook(book);
}

} // namespace zq
