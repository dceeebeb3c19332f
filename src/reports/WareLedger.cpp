#include "WareLedger.h"

#include "StoreWare.h"
#include "framework/comm/CellText.h"
#include "framework/comm/DateRange.h"
#include "framework/comm/Format.h"
#include "framework/opclass/CollectionOP.h"
#include "masterdata/RecordHelpers.h"

namespace zq {

namespace {

constexpr Guid InPrice = Guid::literal("{BBA351FF-E435-4BB4-B9B5-D74FCD715724}");

QVariant cur(const Currency &c)
{
    return QVariant::fromValue(c);
}

const QString InColumns = QStringLiteral("IID,WareIID,Amount,PerPrice,StoreRoomIID,ProviderIID,ComeFrom");
const QString OutColumns = QStringLiteral("IID,WareIID,Amount,PerPrice,StoreRoomIID,CustomerIID,ComeFrom");

} // namespace

// ---- Rows ---------------------------------------------------------------------------------------

void TLedgerRowBase::SetField(int index, const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return;
    switch (index) {
    case 0:
        SetID(VariantToGuid(v));
        break;
    case 1:
        WareIID = VariantToGuid(v);
        break;
    case 2:
        Number = VariantToCurrency(v);
        break;
    case 3:
        PerPrice = VariantToCurrency(v);
        break;
    case 4:
        StoreRoomIID = VariantToGuid(v);
        break;
    case 5:
        CounterpartIID = VariantToGuid(v);
        break;
    case 6:
        ComeFrom = v.toString();
        break;
    case 7:
        FirstDate = VariantToDateTime(v);
        break;
    case 8:
        SecondDate = VariantToDateTime(v);
        break;
    }
}

Ref<IStoreRoomElement> TLedgerRowBase::GetStoreRoom()
{
    if (room_ && room_->GetID() == StoreRoomIID)
        return room_;
    room_ = nullptr;
    if (Ref<IZqAccountBookElement> book = ProductBook(); book && !StoreRoomIID.isNull())
        room_ = book->GetStoreRoom(StoreRoomIID);
    return room_;
}

QString TLedgerRowBase::wareText(int which)
{
    Ref<IWareElement> w = GetWare();
    if (!w)
        return {};
    switch (which) {
    case 0:
        return w->GetSerialCode();
    case 1:
        return w->GetWareName();
    case 2:
        return w->GetOtherDeploy();
    case 3:
        if (auto path = query<IPathTextAble>(w))
            return path->GetPathText();
    }
    return {};
}

QString TAdvInWareRow::GetColCaption(int column)
{
    static const char *const captions[11] = {"配件编号", "名称", "规格型号", "路径", "数量",    "单价",
                                             "合计",     "库房", "供货商",   "日期", "过账时间"};
    return column >= 0 && column < 11 ? QString::fromUtf8(captions[column]) : QString();
}

Ref<IProviderElement> TAdvInWareRow::GetProvider()
{
    if (provider_ && provider_->GetID() == CounterpartIID)
        return provider_;
    provider_ = nullptr;
    if (Ref<IZqAccountBookElement> book = ProductBook(); book && !CounterpartIID.isNull())
        provider_ = book->GetProvider(CounterpartIID);
    return provider_;
}

QVariant TAdvInWareRow::GetColValue(int column)
{
    switch (column) {
    case 0:
    case 1:
    case 2:
    case 3:
        return wareText(column);
    case 4:
        return cur(Number);
    case 5:
        return cur(PerPrice);
    case 6:
        return cur(GetAmount());
    case 7: {
        Ref<IStoreRoomElement> room = GetStoreRoom();
        return room ? room->GetCaption() : QStringLiteral("未知");
    }
    case 8: {
        Ref<IProviderElement> p = GetProvider();
        return p ? p->GetCaption() : QString();
    }
    case 9:
        return QVariant::fromValue(FirstDate);
    case 10:
        return QVariant::fromValue(SecondDate);
    }
    return QString();
}

int TAdvInWareRow::GetColFlags(int column)
{
    switch (column) {
    case 4:
        return int(cfNumber);
    case 5:
        return int(cfCurrency);
    case 6:
        return int(cfCurrency | cfSummable);
    }
    return int(cfText);
}

QString TAdvInWareRow::GetTargetPath()
{
    if (ComeFrom == GUID_InitStockComeFrom.toString())
        if (Ref<IWareElement> w = GetWare())
            return w->GetHref();
    return ComeFrom;
}

QString TAdvOutLedgerWareRow::GetColCaption(int column)
{
    static const char *const captions[17] = {
        "配件编号",     "名称",         "规格型号",         "路径",         "数量",
        "单价",         "合计",         "参考进价",         "参考进价合计", "加权进价",
        "加权进价合计", "本库加权进价", "本库加权进价合计", "库房",         "客户",
        "日期",         "过账时间"};
    return column >= 0 && column < 17 ? QString::fromUtf8(captions[column]) : QString();
}

Ref<ICustomerElement> TAdvOutLedgerWareRow::GetCustomer()
{
    if (customer_ && customer_->GetID() == CounterpartIID)
        return customer_;
    customer_ = nullptr;
    if (Ref<IZqAccountBookElement> book = ProductBook(); book && !CounterpartIID.isNull())
        customer_ = book->GetCustomer(CounterpartIID);
    return customer_;
}

Currency TAdvOutLedgerWareRow::w1()
{
    if (!w1_) {
        Ref<IWareElement> w = GetWare();
        w1_ = w ? w->GetInPerPrice() : Currency();
    }
    return *w1_;
}

Currency TAdvOutLedgerWareRow::w2()
{
    if (!w2_) {
        Ref<IWareElement> w = GetWare();
        w2_ = w ? w->GetStoreRoomInPerPrice(StoreRoomIID) : Currency();
    }
    return *w2_;
}

QVariant TAdvOutLedgerWareRow::GetColValue(int column)
{
    const auto priced = [&](int bit, auto value) -> QVariant {
        if (!ReportUserHolds(AccountBook().get(), InPrice, bit) || !GetWare())
            return QString();
        return cur(value());
    };
    switch (column) {
    case 0:
    case 1:
    case 2:
    case 3:
        return wareText(column);
    case 4:
        return cur(Number);
    case 5:
        return cur(PerPrice);
    case 6:
        return cur(Number * PerPrice);
    case 7:
        return priced(1, [&] { return GetWare()->GetInStandPrice(); });
    case 8:
        return priced(1, [&] { return GetWare()->GetInStandPrice() * Number; });
    case 9:
        return priced(2, [&] { return w1(); });
    case 10:
        return priced(2, [&] { return w1() * Number; });
    case 11:
        return priced(2, [&] { return w2(); });
    case 12:
        return priced(2, [&] { return w2() * Number; });
    case 13: {
        Ref<IStoreRoomElement> room = GetStoreRoom();
        return room ? room->GetCaption() : QString();
    }
    case 14: {
        Ref<ICustomerElement> c = GetCustomer();
        return c ? c->GetCaption() : QString();
    }
    case 15:
        return QVariant::fromValue(FirstDate);
    case 16:
        return QVariant::fromValue(SecondDate);
    }
    return QString();
}

int TAdvOutLedgerWareRow::GetColumnHidden(int column)
{
    return column == 3 || (column >= 7 && column <= 12) ? -1 : 0;
}

int TAdvOutLedgerWareRow::GetColFlags(int column)
{
    if (column >= 7 && column <= 12) {
        if (!ReportUserHolds(AccountBook().get(), InPrice, column <= 8 ? 1 : 2))
            return int(cfConcealed);
        return int(column % 2 == 0 ? cfCurrency | cfSummable : cfCurrency);
    }
    switch (column) {
    case 4:
        return int(cfNumber);
    case 5:
        return int(cfCurrency);
    case 6:
        return int(cfCurrency | cfSummable);
    }
    return column >= 0 && column < 17 ? int(cfText) : 0;
}

// ---- Lists --------------------------------------------------------------------------------------

QString TLedgerCollection::GetHref()
{
    const QString prefix = pathPrefix();
    return prefix.isEmpty() ? QString()
                            : Format(QStringLiteral("%s.folders[%s]"), {prefix, GetID().toString()});
}

HResult TLedgerCollection::CreateItemFromFields(IRecordset *fields, Ref<IInterface> &element)
{
    element = nullptr;
    if (!fields)
        return E_FAIL;
    Ref<TLedgerRowBase> row = newRow();
    row->GetAccountBookSyntax()->SetAccountBook(GetAccountBook().get());
    const int n = fields->FieldCount();
    for (int i = 0; i < n; ++i)
        row->SetField(i, fields->Value(i));
    element = identity(static_cast<IWareRow *>(row.get()));
    return S_OK;
}

HResult TLedgerCollection::SetAccountBook(ISqlAccountBookElement *book)
{
    if (const int column = defaultSortColumn(); column >= 0)
        if (auto cells = query<IDesignAbleCellset>(static_cast<IViewElement *>(this))) {
            auto *op = static_cast<TLIstItemCollectionOP *>(cells.get());
            op->DefaultSortColumn = column;
            op->DefaultSortState = 2;
        }
    return TDBCollection::SetAccountBook(book);
}

QString TLedgerCollection::todayCondition()
{
    Ref<ISqlAccountBookElement> book = GetAccountBook();
    TDateRange day;
    DayRange(book ? book->GetBusinessDate() : TDateTime::today(), day);
    return BetweenDatesSQL(QStringLiteral("EstablishTime"), day.Start, day.End - 1.0 / 86400);
}

Ref<TLedgerRowBase> TInWareCollection::newRow()
{
    return Ref<TLedgerRowBase>(make<TAdvInWareRow>().get());
}

Ref<TLedgerRowBase> TOutLedgerWareCollection::newRow()
{
    return Ref<TLedgerRowBase>(make<TAdvOutLedgerWareRow>().get());
}

QString TTodayInWare::GetListSQL()
{
    return Format(
        QStringLiteral("select %0:s,EstablishTime From RWareIn where (%1:s)  order by EstablishTime desc;"),
        {InColumns, todayCondition()});
}

QString TAllInWare::GetListSQL()
{
    return Format(
        QStringLiteral("select %0:s,VrDate,EstablishTime From RWareIn   order by VrDate desc, EstablishTime "
                       "desc;"),
        {InColumns});
}

QString TAllInWare::pathPrefix()
{
    return GUID_WareStoreManager.toString();
}

QString TProviderInWare::GetCaption()
{
    return provider_ ? Format(QStringLiteral("%s 购货清单"), {provider_->GetCaption()})
                     : QStringLiteral("购货清单");
}

QString TProviderInWare::GetHint()
{
    return provider_ ? Format(QStringLiteral("%s 购货配件清单"), {provider_->GetCaption()})
                     : QStringLiteral("购货配件清单");
}

QString TProviderInWare::GetListSQL()
{
    return Format(
        QStringLiteral("select %0:s,VrDate,EstablishTime From RWareIn where ProviderIID=%1:s   order by "
                       "VrDate desc, EstablishTime desc;"),
        {InColumns, GuidToSQL(provider_ ? provider_->GetID() : GUID_NULL)});
}

QString TProviderInWare::GetCountSQL()
{
    return Format(QStringLiteral("select Count(*) From RWareIn where ProviderIID=%0:s;"),
                  {GuidToSQL(provider_ ? provider_->GetID() : GUID_NULL)});
}

QString TTodayOutWare::GetListSQL()
{
    return Format(
        QStringLiteral("select %0:s,EstablishTime From RWareOut where (%1:s)   order by EstablishTime desc;"),
        {OutColumns, todayCondition()});
}

QString TAllOutWare::GetListSQL()
{
    return Format(
        QStringLiteral("select %0:s,VrDate,EstablishTime From RWareOut   order by EstablishTime desc;"),
        {OutColumns});
}

QString TAllOutWare::pathPrefix()
{
    return GUID_WareStoreManager.toString();
}

QString TCustomerOutWare::GetCaption()
{
    return customer_ ? Format(QStringLiteral("%s购货清单"), {customer_->GetCaption()})
                     : QStringLiteral("购货清单");
}

QString TCustomerOutWare::GetListSQL()
{
    return Format(
        QStringLiteral("select %0:s,VrDate,EstablishTime From RWareOut where CustomerIID=%1:s   order by "
                       "EstablishTime desc;"),
        {OutColumns, GuidToSQL(customer_ ? customer_->GetID() : GUID_NULL)});
}

QString TCustomerOutWare::GetCountSQL()
{
    return Format(QStringLiteral("select Count(*) From RWareOut where CustomerIID=%0:s;"),
                  {GuidToSQL(customer_ ? customer_->GetID() : GUID_NULL)});
}

} // namespace zq
