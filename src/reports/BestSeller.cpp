#include "BestSeller.h"

#include <cmath>

#include "framework/comm/CellText.h"
#include "framework/comm/DateRange.h"
#include "framework/comm/Format.h"
#include "ReceivePayAble.h"
#include "accountbook/zqAuthority.h"
#include "framework/opclass/CollectionOP.h"
#include "masterdata/RecordHelpers.h"
#include "framework/comm/DbError.h"

namespace zq {

namespace {

QVariant cur(const Currency &c)
{
    return QVariant::fromValue(c);
}

int slot(TSalesPeriod period, bool sold)
{
    return int(period) * 2 + (sold ? 1 : 0);
}

// Columns 14 to 21: received and sold in the week, the month, the month before and the year.
TSalesPeriod periodOfColumn(int column)
{
    return TSalesPeriod((column - 14) / 2);
}

} // namespace

// ---- TPeriodQuantities --------------------------------------------------------------------------

void TPeriodQuantities::Range(TSalesPeriod period, TDateTime &first, TDateTime &last)
{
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
        const QDateTime d = date_->toQDateTime();
        MonthRange(TDateTime::fromQDate(d.date().addMonths(-1)).value_or(*date_), range);
        break;
    }
    case TSalesPeriod::Year:
        YearRange(*date_, range);
        break;
    }
    first = range.Start;
    last = range.End - 1.0 / 86400;
}

std::optional<int> TPeriodQuantities::Of(const Guid &ware, TSalesPeriod period, bool sold)
{
    const int s = slot(period, sold);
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
        // The same rows the part counts for itself: all its stock rows of the period, every room.
        const QString sql =
            Format(QStringLiteral("select WareIID, Sum(Amount) from %0:s where %1:s group by WareIID;"),
                   {sold ? QStringLiteral("RWareOut") : QStringLiteral("RWareIn"),
                    conn->BetweenDatesSQL(QStringLiteral("VrDate"), first, last)});
        QHash<Guid, int> values;
        try {
            Ref<IRecordset> rs = conn->OpenRecordset(sql);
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
    if (v.isNull() || !v.isValid())
        return;
    switch (index) {
    case 0:
        WareIID = VariantToGuid(v);
        break;
    case 1:
        Number = VariantToCurrency(v);
        break;
    case 2:
        PerPrice = VariantToCurrency(v);
        break;
    case 3:
        FromD = VariantToDateTime(v);
        break;
    case 4:
        ToD = VariantToDateTime(v);
        break;
    }
}

QString TAdvBestSellerWareRow::GetColCaption(int column)
{
    static const char *const captions[25] = {
        "销量排名",   "配件编号",   "名称",         "规格型号",    "产地",       "配件路径", "总销量",
        "进价(均价)", "销价(均价)", "合计销价",     "参考销价",    "毛利",       "毛利率",   "折扣率",
        "本周定购量", "本周销量",   "本月定购量",   "本月销量",    "上月定购量", "上月销量", "本年定购量",
        "本年销量",   "现有库存",   "开始销售日期", "截至销售日期"};
    return column >= 0 && column < 25 ? QString::fromUtf8(captions[column]) : QString();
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
    const Currency w = InPerPrice();
    if (w.isZero())
        return std::nullopt;
    const double r = (PerPrice - w).toDouble() / w.toDouble();
    // Two places, halves to even (the default rounding mode).
    return std::nearbyint(r * 100.0) / 100.0;
}

int TAdvBestSellerWareRow::PeriodQuantity(TSalesPeriod period, bool sold)
{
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

bool TAdvBestSellerWareRow::CostColumn(int column)
{
    // The weighted purchase price and the profit worked out from it.
    return column == 7 || column == 11 || column == 12;
}

QVariant TAdvBestSellerWareRow::GetColValue(int column)
{
    if (CostColumn(column) && !SeesPurchaseCosts(AccountBook().get()))
        return QString();
    Ref<IWareElement> w = GetWare();
    switch (column) {
    case 0:
        return Rank;
    case 1:
        return w ? w->GetSerialCode() : QString();
    case 2:
        return w ? w->GetWareName() : QString();
    case 3:
        return w ? w->GetOtherDeploy() : QString();
    case 4:
        return w ? w->GetManufacturerName() : QString();
    case 5:
        if (auto path = query<IPathTextAble>(w))
            return path->GetPathText();
        return QString();
    case 6:
        return cur(Number);
    case 7:
        return cur(InPerPrice());
    case 8:
        return cur(PerPrice);
    case 9:
        return cur(GetAmount());
    case 10:
        return w ? cur(w->GetOutStandPrice()) : QVariant(QString());
    case 11:
        return cur((PerPrice - InPerPrice()) * Number);
    case 12:
        if (std::optional<double> m = Margin())
            return *m;
        return QStringLiteral("DIV0");
    case 13:
        if (w && !w->GetOutStandPrice().isZero())
            return PerPrice.toDouble() / w->GetOutStandPrice().toDouble();
        return QStringLiteral("DIV0");
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
        return PeriodQuantity(periodOfColumn(column), column % 2 == 1);
    case 22:
        if (!stock_)
            stock_ = w ? w->GetStockExact() : Currency();
        return QVariant::fromValue(*stock_);
    case 23:
        return QVariant::fromValue(FromD);
    case 24:
        return QVariant::fromValue(ToD);
    }
    return QString();
}

int TAdvBestSellerWareRow::GetColumnHidden(int column)
{
    switch (column) {
    case 3:
    case 4:
    case 5:
    case 10:
    case 13:
    case 14:
    case 15:
    case 16:
    case 18:
    case 19:
    case 20:
    case 21:
    case 23:
    case 24:
        return -1;
    }
    return 0;
}

int TAdvBestSellerWareRow::GetColFlags(int column)
{
    if (CostColumn(column) && !SeesPurchaseCosts(AccountBook().get()))
        return int(cfConcealed | cfAlignRight);
    switch (column) {
    case 7:
    case 8:
    case 10:
        return int(cfCurrency);
    case 9:
    case 11:
        return int(cfCurrency | cfSummable);
    case 12:
    case 13:
        return int(cfNumber | cfPercentBar);
    case 6:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
        return int(cfNumber);
    }
    return column >= 0 && column < 25 ? int(cfText) : 0;
}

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
                  {GUID_BusinessperformanceManager.toString(), GetID().toString()});
}

QString TBestSellerWare::GetListSQL()
{
    // A load starts here: ranks count from 1 again and the period figures are read anew.
    rows_ = 0;
    periods_ = std::make_shared<TPeriodQuantities>(GetAccountBook().get());
    const QString from = SavedQuerySQL(QStringLiteral("Fn_BestSeller"));
    if (from.isEmpty())
        return {};
    // Ties keep one order from one load to the next.
    return QStringLiteral("select WareIID,TotalAmount,Perprice,FromD,Tod From ") + from +
           QStringLiteral("  order by TotalAmount desc, WareIID;");
}

HResult TBestSellerWare::CreateItemFromFields(IRecordset *fields, Ref<IInterface> &element)
{
    element = nullptr;
    if (!fields)
        return E_FAIL;
    if (!periods_)
        periods_ = std::make_shared<TPeriodQuantities>(GetAccountBook().get());
    auto row = make<TAdvBestSellerWareRow>(periods_);
    row->GetAccountBookSyntax()->SetAccountBook(GetAccountBook().get());
    const int n = std::min(fields->FieldCount(), 5);
    for (int i = 0; i < n; ++i)
        row->SetField(i, fields->Value(i));
    row->Rank = ++rows_;
    element = identity(static_cast<IWareRow *>(row.get()));
    return S_OK;
}

HResult TBestSellerWare::SetAccountBook(ISqlAccountBookElement *book)
{
    if (auto cells = query<IDesignAbleCellset>(static_cast<IViewElement *>(this))) {
        auto *op = static_cast<TLIstItemCollectionOP *>(cells.get());
        op->DefaultSortColumn = 0;
        op->DefaultSortState = 1;
    }
    return TDBCollection::SetAccountBook(book);
}

} // namespace zq
