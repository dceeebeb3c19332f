#include "C_A.h"

#include "StoreWare.h"
#include "framework/comm/CellText.h"
#include "framework/comm/Format.h"
#include "framework/opclass/CollectionOP.h"
#include "masterdata/RecordHelpers.h"

namespace zq {

namespace {

QVariant cur(const Currency &c)
{
    return QVariant::fromValue(c);
}

bool boolOf(const QVariant &v)
{
    if (VarIsNumeric(v))
        return v.toDouble() != 0;
    return v.toBool();
}

template <class Row> Ref<Row> attachedRow(TDBCollection *list)
{
    Ref<Row> row = make<Row>();
    row->GetAccountBookSyntax()->SetAccountBook(list->GetAccountBook().get());
    return row;
}

void fill(TBaseC_A *row, IRecordset *fields)
{
    const int n = fields->FieldCount();
    for (int i = 0; i < n; ++i)
        row->SetFieldValue(i, fields->Value(i));
}

} // namespace

// ---- TBaseC_A -----------------------------------------------------------------------------------

TBaseC_A::TBaseC_A() = default;
TBaseC_A::~TBaseC_A() = default;

bool TBaseC_A::getInterface(const Guid &iid, void **out)
{
    if (iid == IAccountBookSyntax::IID) {
        GetAccountBookSyntax();
        return bookLink_->getInterface(iid, out);
    }
    return answerInterfaces<IListItemEx, ISumAble, ILinkedRow>(this, iid, out) ||
           TAggregateParentUniqueElement::getInterface(iid, out);
}

Ref<IAccountBookSyntax> TBaseC_A::GetAccountBookSyntax()
{
    if (!bookLink_)
        bookLink_ = std::make_unique<TAccountBookSyntax>(self());
    return Ref<IAccountBookSyntax>(bookLink_.get());
}

Ref<ISqlAccountBookElement> TBaseC_A::AccountBook()
{
    return bookLink_ ? bookLink_->GetAccountBook() : Ref<ISqlAccountBookElement>();
}

Ref<IZqAccountBookElement> TBaseC_A::ProductBook()
{
    return query<IZqAccountBookElement>(AccountBook());
}

// ---- Customer and provider rows -----------------------------------------------------------------

void TC_AOrganRow::SetFieldValue(int index, const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return;
    switch (index) {
    case 0:
        SetID(VariantToGuid(v));
        break;
    case 1:
        Comments = v.toString();
        break;
    case 2:
        SN = v.toString();
        break;
    case 3:
        VrDate = VariantToDateTime(v);
        break;
    case 4:
        EstablishTime = VariantToDateTime(v);
        break;
    case 5:
        Status = v.toInt();
        break;
    case 6:
        EmployeeName = v.toString();
        break;
    case 7:
        Amount = VariantToCurrency(v);
        break;
    case 8:
        Direct = boolOf(v);
        break;
    case 9:
        Href = v.toString();
        break;
    case 10:
        VrtypeName = v.toString();
        break;
    }
}

QString TC_AOrganRow::GetColCaption(int column)
{
    static const char *const captions[10] = {"单据类型", "单据号",   "公司名称", "经办人",   "内容",
                                             "金额",     "绝对金额", "应收余额", "单据日期", "建立日期"};
    if (column == 7 && provider_)
        return QStringLiteral("应付余额");
    return column >= 0 && column < 10 ? QString::fromUtf8(captions[column]) : QStringLiteral("未知");
}

QVariant TC_AOrganRow::GetColValue(int column)
{
    switch (column) {
    case 0:
        return VrtypeName;
    case 1:
        return SN;
    case 2:
        return Counterpart ? Counterpart->GetCaption() : QString();
    case 3:
        return EmployeeName;
    case 4:
        return ContentText;
    case 5:
        return cur(Amount);
    case 6:
        return cur(GetSum());
    case 7:
        return cur(Balance);
    case 8:
        return QVariant::fromValue(VrDate);
    case 9:
        return QVariant::fromValue(EstablishTime);
    }
    return QString();
}

int TC_AOrganRow::GetColFlags(int column)
{
    switch (column) {
    case 5:
    case 7:
        return int(cfCurrency);
    case 6:
        return int(cfCurrency | cfSummable);
    }
    return int(cfText);
}

// ---- Part rows ----------------------------------------------------------------------------------

void TC_AWareElement::SetFieldValue(int index, const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return;
    switch (index) {
    case 0:
        SetID(VariantToGuid(v));
        break;
    case 1:
        Comments = v.toString();
        break;
    case 2:
        VrDate = VariantToDateTime(v);
        break;
    case 3:
        EstablishTime = VariantToDateTime(v);
        break;
    case 4:
        Quantity = VariantToCurrency(v);
        break;
    case 5:
        PerPrice = VariantToCurrency(v);
        break;
    case 6:
        Direct = boolOf(v);
        break;
    case 7:
        Href = v.toString();
        break;
    case 8:
        VrtypeName = v.toString();
        break;
    case 9:
        StoreRoomIID = VariantToGuid(v);
        break;
    case 10:
        CompanyType = v.toInt();
        break;
    case 11:
        CompanyIID = VariantToGuid(v);
        break;
    }
}

Ref<IWareElement> TC_AWareElement::GetWare()
{
    if (ware_ && ware_->GetID() == WareIID)
        return ware_;
    ware_ = nullptr;
    if (Ref<IZqAccountBookElement> book = ProductBook(); book && !WareIID.isNull())
        ware_ = book->GetWare(WareIID);
    return ware_;
}

Ref<IStoreRoomElement> TC_AWareElement::GetStoreRoom()
{
    if (room_ && room_->GetID() == StoreRoomIID)
        return room_;
    room_ = nullptr;
    if (Ref<IZqAccountBookElement> book = ProductBook(); book && !StoreRoomIID.isNull())
        room_ = book->GetStoreRoom(StoreRoomIID);
    return room_;
}

Ref<IOrganElement> TC_AWareElement::GetCompany()
{
    if (company_ && company_->GetID() == CompanyIID)
        return company_;
    company_ = nullptr;
    if (Ref<IZqAccountBookElement> book = ProductBook(); book && !CompanyIID.isNull())
        company_ = book->GetOrganise(CompanyIID, CompanyType);
    return company_;
}

QString TC_AWareElement::TypeText()
{
    if (Href == GUID_PLWareComeFrom.toString())
        return QStringLiteral("盘溢(损)");
    if (Href == GUID_InitStockComeFrom.toString())
        return QStringLiteral("期初结存");
    return Direct ? QStringLiteral("入库") : QStringLiteral("出库");
}

Currency TC_AWareElement::GetSum()
{
    return (Direct ? Quantity : -Quantity) * PerPrice;
}

QString TC_AWareElement::GetColCaption(int column)
{
    static const char *const captions[16] = {
        "单据类型", "单据编号", "库房",     "公司名称", "配件编号", "配件名称", "规格型号", "产地",
        "单位",     "数量",     "绝对数量", "单价",     "金额",     "库存余量", "单据日期", "过账日期"};
    return column >= 0 && column < 16 ? QString::fromUtf8(captions[column]) : QStringLiteral("未知");
}

QString TC_AWareElement::wareText(int which)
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
        return w->GetManufacturerName();
    case 4:
        return w->GetUnitName();
    case 5:
        return w->GetFactorySN();
    case 6:
        return w->GetApplyFor();
    case 7:
        if (auto path = query<IPathTextAble>(w))
            return path->GetPathText();
    }
    return {};
}

QVariant TC_AWareElement::GetColValue(int column)
{
    switch (column) {
    case 0:
        return TypeText();
    case 1:
        return QString();
    case 2: {
        Ref<IStoreRoomElement> room = GetStoreRoom();
        return room ? room->GetCaption() : QString();
    }
    case 3: {
        Ref<IOrganElement> company = GetCompany();
        return company ? company->GetCaption() : Comments;
    }
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
        return wareText(column - 4);
    case 9:
        return cur(Quantity);
    case 10:
        return cur(Direct ? Quantity : -Quantity);
    case 11:
        return cur(PerPrice);
    case 12:
        return cur(Quantity * PerPrice);
    case 13:
        return cur(Balance);
    case 14:
        return QVariant::fromValue(VrDate);
    case 15:
        return QVariant::fromValue(EstablishTime);
    }
    return QString();
}

int TC_AWareElement::GetColumnHidden(int column)
{
    return column == 1 || column == 6 || column == 7 || column == 8 || column == 10 ? -1 : 0;
}

int TC_AWareElement::GetColFlags(int column)
{
    switch (column) {
    case 9:
    case 13:
        return int(cfNumber);
    case 10:
        return int(cfNumber | cfSummable);
    case 11:
    case 12:
        return int(cfCurrency);
    }
    return int(cfText);
}

// ---- Opening stock and stock-take rows ----------------------------------------------------------

void TPlWareElement::SetFieldValue(int index, const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return;
    switch (index) {
    case 0:
        SetID(VariantToGuid(v));
        break;
    case 1:
        Comments = v.toString();
        break;
    case 2:
        EstablishTime = VariantToDateTime(v);
        break;
    case 3:
        Quantity = VariantToCurrency(v);
        break;
    case 4:
        PerPrice = VariantToCurrency(v);
        break;
    case 5:
        Direct = boolOf(v);
        break;
    case 6:
        Href = v.toString();
        break;
    case 7:
        VrtypeName = v.toString();
        break;
    case 8:
        StoreRoomIID = VariantToGuid(v);
        break;
    case 9:
        WareIID = VariantToGuid(v);
        break;
    }
}

QString TPlWareElement::GetColCaption(int column)
{
    static const char *const captions[12] = {"单据类型", "库房",     "配件编号", "工厂编码",
                                             "配件名称", "规格型号", "车型",     "配件路径",
                                             "数量",     "单价",     "金额",     "日期"};
    return column >= 0 && column < 12 ? QString::fromUtf8(captions[column]) : QStringLiteral("未知");
}

QVariant TPlWareElement::GetColValue(int column)
{
    switch (column) {
    case 0:
        return TypeText();
    case 1: {
        Ref<IStoreRoomElement> room = GetStoreRoom();
        return room ? room->GetCaption() : QString();
    }
    case 2:
        return wareText(0);
    case 3:
        return wareText(5);
    case 4:
        return wareText(1);
    case 5:
        return wareText(2);
    case 6:
        return wareText(6);
    case 7:
        return wareText(7);
    case 8:
        return cur(Quantity);
    case 9:
        return cur(PerPrice);
    case 10:
        return cur(Quantity * PerPrice);
    case 11:
        return QVariant::fromValue(EstablishTime);
    }
    return QString();
}

int TPlWareElement::GetColFlags(int column)
{
    switch (column) {
    case 8:
        return int(cfNumber);
    case 9:
    case 10:
        return int(cfCurrency);
    }
    return int(cfText);
}

QString TPlWareElement::GetTargetPath()
{
    Ref<IWareElement> w = GetWare();
    return w ? w->GetHref() : QString();
}

// ---- Lists --------------------------------------------------------------------------------------

HResult TC_ACollectionBase::SetAccountBook(ISqlAccountBookElement *book)
{
    if (const int column = defaultSortColumn(); column >= 0)
        if (auto cells = query<IDesignAbleCellset>(static_cast<IViewElement *>(this))) {
            auto *op = static_cast<TLIstItemCollectionOP *>(cells.get());
            op->DefaultSortColumn = column;
            op->DefaultSortState = 1;
        }
    return TDBCollection::SetAccountBook(book);
}

TC_AOrganCollection::TC_AOrganCollection(IOrganise *owner, bool provider) : owner_(owner), provider_(provider)
{
    SetID(provider ? GUID_C_AProviderCollection : GUID_C_ACustomerCollection);
}

QString TC_AOrganCollection::GetCaption()
{
    return owner_ ? Format(QStringLiteral("%s往来对帐单"), {owner_->GetCaption()})
                  : QStringLiteral("往来对帐单");
}

QString TC_AOrganCollection::GetHref()
{
    return Format(QStringLiteral("%s.folders[%s]"),
                  {owner_ ? owner_->GetHref() : QString(), GetID().toString()});
}

Ref<TC_AOrganRow> TC_AOrganCollection::newRow()
{
    Ref<TC_AOrganRow> row = provider_ ? Ref<TC_AOrganRow>(attachedRow<TC_AProviderElement>(this).get())
                                      : Ref<TC_AOrganRow>(attachedRow<TC_ACustomerElement>(this).get());
    row->Counterpart = owner_;
    row->CounterpartIID = owner_ ? owner_->GetID() : GUID_NULL;
    return row;
}

QString TC_AOrganCollection::GetListSQL()
{
    Running = {};
    Currency opening;
    TDateTime since;
    if (auto customer = query<ICustomerElement>(owner_)) {
        opening = customer->GetOpeningReceivable();
        since = customer->GetEstablishTime();
    } else if (auto provider = query<IProviderElement>(owner_)) {
        opening = provider->GetOpeningPayable();
        since = provider->GetEstablishTime();
    }
    if (opening.raw() != 0) {
        Ref<TC_AOrganRow> row = newRow();
        row->SetID(Guid::create());
        row->ContentText = row->VrtypeName =
            provider_ ? QStringLiteral("期初应付") : QStringLiteral("期初应收");
        row->Direct = true;
        row->Amount = row->Balance = Running = opening;
        row->VrDate = since;
        row->Href = owner_->GetHref();
        SqlOp()->GetItems()->Add(identity(static_cast<IParentUniqueElement *>(row.get())));
    }
    const QString id = GuidToSQL(owner_ ? owner_->GetID() : GUID_NULL);
    if (provider_)
        return Format(SelectDialectSQL(
                          QStringLiteral(
                              "select IID,Comments,SN,VrDate,EstablishTime,Status,EmployeeName,Amount,Direct,"
                              "Href,VrtypeName From [Fn_C/AProvider] where Provider_IID=%0:s order by VrDate "
                              "asc;"),
                          QStringLiteral(
                              "select IID,Comments,SN,VrDate,EstablishTime,Status,EmployeeName,Amount,Direct,"
                              "Href,VrtypeName From Fn_ProviderCADetail() Fn_ProviderCADetail where "
                              "Provider_IID=%0:s order by VrDate asc;")),
                      {id});
    return Format(
        SelectDialectSQL(
            QStringLiteral("select IID,Comments,SN,VrDate,EstablishTime,Status,EmployeeName,Amount,Direct,"
                           "Href,VrtypeName From [Fn_C/ACustomer] where Customer_IID=%0:s order by VrDate "
                           "asc;"),
            QStringLiteral("select IID,Comments,SN,VrDate,EstablishTime,Status,EmployeeName,Amount,Direct,"
                           "Href,VrtypeName From Fn_CustomerCADetail() Fn_CustomerCADetail where "
                           "Customer_IID=%0:s order by VrDate asc;")),
        {id});
}

HResult TC_AOrganCollection::CreateItemFromFields(IRecordset *fields, Ref<IInterface> &element)
{
    element = nullptr;
    if (!fields)
        return E_FAIL;
    Ref<TC_AOrganRow> row = newRow();
    fill(row.get(), fields);
    row->Counterpart = owner_;
    row->CounterpartIID = owner_ ? owner_->GetID() : GUID_NULL;
    if (provider_)
        row->ContentText = row->Direct ? QStringLiteral("应付") : QStringLiteral("已付");
    else
        row->ContentText = row->Direct ? QStringLiteral("应收") : QStringLiteral("已收");
    // A running total in place of summing the rows read so far: the same balance.
    Running = Running + row->GetSum();
    row->Balance = Running;
    element = identity(static_cast<IParentUniqueElement *>(row.get()));
    return S_OK;
}

TC_AWareCollection::TC_AWareCollection(IWareElement *ware) : ware_(ware)
{
    SetID(GUID_C_AWareCollection);
}

QString TC_AWareCollection::GetCaption()
{
    return ware_ ? Format(QStringLiteral("%s往来明细"), {ware_->GetCaption()}) : QStringLiteral("往来明细");
}

QString TC_AWareCollection::GetHref()
{
    return Format(QStringLiteral("%s.folders[%s]"),
                  {ware_ ? ware_->GetHref() : QString(), GetID().toString()});
}

QString TC_AWareCollection::GetListSQL()
{
    Running = {};
    return Format(
        SelectDialectSQL(
            QStringLiteral("select IID,Comments,VrDate,EstablishTime,Amount,PerPrice,Direct,ComeFrom,"
                           "VrtypeName,StoreRoomIID,CompanyType,CompanyIID From [Fn_C/AWare] where "
                           "WareIID=%0:s order by VrDate asc;"),
            QStringLiteral("select IID,Comments,VrDate,EstablishTime,Amount,PerPrice,Direct,ComeFrom,"
                           "VrtypeName,StoreRoomIID,CompanyType,CompanyIID From Fn_WareCADetail() "
                           "Fn_WareCADetail  where WareIID=%0:s order by VrDate asc;")),
        {GuidToSQL(ware_ ? ware_->GetID() : GUID_NULL)});
}

HResult TC_AWareCollection::CreateItemFromFields(IRecordset *fields, Ref<IInterface> &element)
{
    element = nullptr;
    if (!fields)
        return E_FAIL;
    Ref<TC_AWareElement> row = attachedRow<TC_AWareElement>(this);
    fill(row.get(), fields);
    row->WareIID = ware_ ? ware_->GetID() : GUID_NULL;
    Running = row->Direct ? Running + row->Quantity : Running - row->Quantity;
    row->Balance = Running;
    element = identity(static_cast<IParentUniqueElement *>(row.get()));
    return S_OK;
}

TMarkedStockCollection::TMarkedStockCollection(const Guid &id, const Guid &marker, QString caption)
    : marker_(marker), caption_(std::move(caption))
{
    SetID(id);
}

QString TMarkedStockCollection::GetHref()
{
    return Format(QStringLiteral("%s.folders[%s]"), {GUID_WareStoreManager.toString(), GetID().toString()});
}

QString TMarkedStockCollection::GetListSQL()
{
    Ref<ISqlDataConn> conn = GetSqlDataConn();
    if (!conn)
        return {};
    // The marker is compared as the GUID text stored in ComeFrom.
    return Format(
        SelectDialectSQL(
            QStringLiteral("select IID,Comments,EstablishTime,Amount,PerPrice,Direct,ComeFrom,VrtypeName,"
                           "StoreRoomIID,WareIID From [Fn_C/AWare] where ComeFrom=%0:s order by "
                           "EstablishTime asc;"),
            QStringLiteral("select IID,Comments,EstablishTime,Amount,PerPrice,Direct,ComeFrom,VrtypeName,"
                           "StoreRoomIID,WareIID From Fn_WareCADetail() Fn_WareCADetail where ComeFrom=%0:s "
                           "order by EstablishTime asc;")),
        {conn->QuoteStr(marker_.toString())});
}

HResult TMarkedStockCollection::CreateItemFromFields(IRecordset *fields, Ref<IInterface> &element)
{
    element = nullptr;
    if (!fields)
        return E_FAIL;
    Ref<TPlWareElement> row = attachedRow<TPlWareElement>(this);
    fill(row.get(), fields);
    element = identity(static_cast<IParentUniqueElement *>(row.get()));
    return S_OK;
}

TInitStockCollection::TInitStockCollection()
    : TMarkedStockCollection(GUID_InitStockCollection, GUID_InitStockComeFrom, QStringLiteral("结存期初库存"))
{}

TPLWareCollection::TPLWareCollection()
    : TMarkedStockCollection(GUID_PLWareCollection, GUID_PLWareComeFrom, QStringLiteral("配件盘盈盘亏"))
{}

} // namespace zq
