/*
 * Builds three sorts of ledger: the dealings of a customer or provider, the movements of one part,
 * and the stock entries that carry a given origin marker. Each list supplies a statement in two
 * dialects and turns each record into a row tied to the list's account book. The first two keep a
 * running total, which GetListStatement resets and CreateItemFromFields advances, so the statement
 * has to be asked for first and the records handled in its order. Prices are guarded twice, by
 * checks on the columns and by refusing the ISumAble interface.
 */
#include "C_A.h"

#include "StoreWare.h"
#include "accountbook/zqAuthority.h"
#include "framework/comm/DocumentIntf.h"
#include "framework/comm/CellText.h"
#include "framework/comm/Format.h"
#include "framework/opclass/CollectionOP.h"
#include "masterdata/RowFields.h"

namespace zq {

namespace {

// The book is set before the row is handed out, because the row finds its part, store room and
// company through it and also asks it which prices the user may see.
template <class Row> Ref<Row> attachedRow(TDBCollection *list)
{
    Ref<Row> row = make<Row>();
    row->GetAccountBookSyntax()->SetAccountBook(list->GetAccountBook().get());
    return row;
}

// Values are passed by position, not by name. Each select list must therefore keep the order of
// the field table of the row class it fills.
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
    // The call is made for its side effect: it creates bookLink_, which the next line uses. The
    // link answers for this interface, not the row itself.
    if (iid == IAccountBookSyntax::IID) {
        GetAccountBookSyntax();
        return bookLink_->getInterface(iid, out);
    }
    return answerInterfaces<IListItemEx, ISumAble, ILinkedRow>(this, iid, out) ||
           TAggregateParentUniqueElement::getInterface(iid, out);
}

// Makes the link on first use and returns the same one afterwards, so a book set through one call
// is seen by later ones.
Ref<IAccountBookSyntax> TBaseC_A::GetAccountBookSyntax()
{
    if (!bookLink_)
        bookLink_ = std::make_unique<TAccountBookSyntax>(self());
    return Ref<IAccountBookSyntax>(bookLink_.get());
}

// Unlike GetAccountBookSyntax, this creates nothing: a row that was never attached simply has no
// book.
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
    using R = TC_AOrganRow;
    // Follows the eleven columns that TC_AOrganCollection selects, in both dialects, starting with
    // the row's id.
    static const TRowFields<R> fields = {TRowIDField(),     &R::Comments, &R::SN,           &R::VrDate,
                                         &R::EstablishTime, &R::Status,   &R::EmployeeName, &R::Amount,
                                         &R::Direct,        &R::Href,     &R::VrtypeName};
    SetRowField(*this, fields, index, v);
}

// A customer's and a provider's statement differ in the balance's caption only.
static TColumnTable<TC_AOrganRow> organColumns(const char *balance)
{
    using R = TC_AOrganRow;
    // Only the GetSum column is marked summable, not the plain amount, so a column total is built
    // from the same figures as the running balance.
    return {{{"单据类型", [](R &r) { return r.VrtypeName; }},
             {"单据号", [](R &r) { return r.SN; }},
             {"公司名称", [](R &r) { return r.Counterpart ? r.Counterpart->GetCaption() : QString(); }},
             {"经办人", [](R &r) { return r.EmployeeName; }},
             {"内容", [](R &r) { return r.ContentText; }},
             {"金额", [](R &r) { return MoneyCell(r.Amount); }, cfCurrency},
             {"绝对金额", [](R &r) { return MoneyCell(r.GetSum()); }, cfCurrency | cfSummable, true},
             {balance, [](R &r) { return MoneyCell(r.Balance); }, cfCurrency},
             {"单据日期", [](R &r) { return QVariant::fromValue(r.VrDate); }},
             {"建立日期", [](R &r) { return QVariant::fromValue(r.EstablishTime); }}},
            QStringLiteral("未知")};
}

const TColumnTable<TC_AOrganRow> &TC_AOrganRow::Columns()
{
    // Two separate statics are needed. A single one built from provider_ would fix the caption of
    // whichever row asked first and show it for the other kind as well.
    static const TColumnTable<TC_AOrganRow> customer = organColumns("应收余额");
    static const TColumnTable<TC_AOrganRow> provider = organColumns("应付余额");
    return provider_ ? provider : customer;
}

// ---- Part rows ----------------------------------------------------------------------------------

void TC_AWareElement::SetFieldValue(int index, const QVariant &v)
{
    using R = TC_AWareElement;
    // The selected Amount lands in Quantity and ComeFrom lands in Href. WareIID is not among these
    // columns, so the list sets it after filling the row.
    static const TRowFields<R> fields = {TRowIDField(),  &R::Comments,     &R::VrDate,      &R::EstablishTime,
                                         &R::Quantity,   &R::PerPrice,     &R::Direct,      &R::Href,
                                         &R::VrtypeName, &R::StoreRoomIID, &R::CompanyType, &R::CompanyIID};
    SetRowField(*this, fields, index, v);
}

// The lookup needs both the product book and WareIID, so the row must be attached and filled
// before its part is asked for.
Ref<IWareElement> TC_AWareElement::GetWare()
{
    return ware_.Get(
        WareIID, [this] { return LookUp(ProductBook().get(), &IZqAccountBookElement::GetWare, WareIID); });
}

Ref<IStoreRoomElement> TC_AWareElement::GetStoreRoom()
{
    return room_.Get(StoreRoomIID, [this] {
        return LookUp(ProductBook().get(), &IZqAccountBookElement::GetStoreRoom, StoreRoomIID);
    });
}

QString TC_AWareElement::RoomCaption()
{
    Ref<IStoreRoomElement> room = GetStoreRoom();
    return room ? room->GetCaption() : QString();
}

// The id is looked up together with CompanyType, so both columns have to be filled before this is
// called.
Ref<IOrganElement> TC_AWareElement::GetCompany()
{
    return company_.Get(CompanyIID, [this] {
        Ref<IZqAccountBookElement> book = ProductBook();
        return book ? book->GetOrganise(CompanyIID, CompanyType) : Ref<IOrganElement>();
    });
}

// The markers are tested before the direction. Stock-take and opening entries have a direction
// too, and would otherwise be labelled as plain receipts or issues.
QString TC_AWareElement::TypeText()
{
    if (Href == GUID_PLWareComeFrom.toString())
        return QStringLiteral("盘溢(损)");
    if (Href == GUID_InitStockComeFrom.toString())
        return QStringLiteral("期初结存");
    return Direct ? QStringLiteral("入库") : QStringLiteral("出库");
}

// Quantity is stored without regard to direction, and the sign is added here: 3 pieces at 20 give
// 60 when received and -60 when issued.
Currency TC_AWareElement::GetSum()
{
    return (Direct ? Quantity : -Quantity) * PerPrice;
}

// Decides per row, in three cases. An issue from the store room manager shows its amount to
// everyone, a purchase receipt needs the receipt price right, and whatever is left, opening stock
// and stock-takes included, needs the cost right.
bool TC_AWareElement::AmountShown()
{
    // Only the start is compared, so an href that goes on after the manager's id still matches.
    if (!Direct && Href.startsWith(GUID_OutStoreRoomManager.toString()))
        return true;
    // A purchase receipt's prices go with the right to open it, as in the receipt ledgers.
    const bool receipt = Direct && Href.startsWith(GUID_InStoreRoomManager.toString());
    return SeesFigure(GetAccountBookSyntax()->GetAccountBook().get(),
                      receipt ? TPriceFigure::ReceiptPrice : TPriceFigure::Cost);
}

bool TC_AWareElement::getInterface(const Guid &iid, void **out)
{
    // Without this refusal, a caller that adds rows up through ISumAble could obtain an amount the
    // columns hide. The test has to come before the base class, which would grant the interface.
    // The answer thus depends on the user and on the row.
    if (iid == ISumAble::IID && !AmountShown())
        return false;
    return TBaseC_A::getInterface(iid, out);
}

const TColumnTable<TC_AWareElement> &TC_AWareElement::Columns()
{
    using R = TC_AWareElement;
    using T = TPartText;
    bool (*shown)(R &) = [](R &r) { return r.AmountShown(); };
    // The plain quantity is not summable but the signed one is, so receipts of 10 and issues of 4
    // total 6 and not 14.
    static const TColumnTable<R> columns{
        {{"单据类型", [](R &r) { return r.TypeText(); }},
         {"单据编号", [](R &) { return QString(); }, cfText, true},
         {"库房", [](R &r) { return r.RoomCaption(); }},
         {"公司名称",
          [](R &r) {
              // A movement without a known company shows its comment in this column instead.
              Ref<IOrganElement> company = r.GetCompany();
              return company ? company->GetCaption() : r.Comments;
          }},
         {"配件编号", [](R &r) { return r.WareText(T::SerialCode); }},
         {"配件名称", [](R &r) { return r.WareText(T::Name); }},
         {"规格型号", [](R &r) { return r.WareText(T::OtherDeploy); }, cfText, true},
         {"产地", [](R &r) { return r.WareText(T::Manufacturer); }, cfText, true},
         {"单位", [](R &r) { return r.WareText(T::Unit); }, cfText, true},
         {"数量", [](R &r) { return MoneyCell(r.Quantity); }, cfNumber},
         {"绝对数量", [](R &r) { return MoneyCell(r.Direct ? r.Quantity : -r.Quantity); },
          cfNumber | cfSummable, true},
         {"单价", [](R &r) { return MoneyCell(r.PerPrice); }, cfCurrency, false, {}, 0, shown},
         {"金额", [](R &r) { return MoneyCell(r.Quantity * r.PerPrice); }, cfCurrency, false, {}, 0, shown},
         {"库存余量", [](R &r) { return MoneyCell(r.Balance); }, cfNumber},
         {"单据日期", [](R &r) { return QVariant::fromValue(r.VrDate); }},
         {"过账日期", [](R &r) { return QVariant::fromValue(r.EstablishTime); }}},
        QStringLiteral("未知")};
    return columns;
}

// ---- Opening stock and stock-take rows ----------------------------------------------------------

void TPlWareElement::SetFieldValue(int index, const QVariant &v)
{
    using R = TC_AWareElement;
    // Unlike the ledger of a single part, this list spans many parts, so WareIID comes with each
    // record. VrDate is not selected, which is why the date column shows EstablishTime.
    static const TRowFields<R> fields = {TRowIDField(),    &R::Comments, &R::EstablishTime, &R::Quantity,
                                         &R::PerPrice,     &R::Direct,   &R::Href,          &R::VrtypeName,
                                         &R::StoreRoomIID, &R::WareIID};
    // The type is named because the field table points to members of the base class while *this is
    // the derived one.
    SetRowField<R>(*this, fields, index, v);
}

// Has no balance column, since the list behind these rows keeps no running total.
const TColumnTable<TC_AWareElement> &TPlWareElement::Columns()
{
    using R = TC_AWareElement;
    using T = TPartText;
    bool (*shown)(R &) = [](R &r) { return r.AmountShown(); };
    static const TColumnTable<R> columns{
        {{"单据类型", [](R &r) { return r.TypeText(); }},
         {"库房", [](R &r) { return r.RoomCaption(); }},
         {"配件编号", [](R &r) { return r.WareText(T::SerialCode); }},
         {"工厂编码", [](R &r) { return r.WareText(T::FactorySN); }, cfText, true},
         {"配件名称", [](R &r) { return r.WareText(T::Name); }},
         {"规格型号", [](R &r) { return r.WareText(T::OtherDeploy); }},
         {"车型", [](R &r) { return r.WareText(T::ApplyFor); }, cfText, true},
         {"配件路径", [](R &r) { return r.WareText(T::PathText); }, cfText, true},
         {"数量", [](R &r) { return MoneyCell(r.Quantity); }, cfNumber},
         {"单价", [](R &r) { return MoneyCell(r.PerPrice); }, cfCurrency, false, {}, 0, shown},
         {"金额", [](R &r) { return MoneyCell(r.Quantity * r.PerPrice); }, cfCurrency, false, {}, 0, shown},
         {"日期", [](R &r) { return QVariant::fromValue(r.EstablishTime); }}},
        QStringLiteral("未知")};
    return columns;
}

// Href holds the origin marker here and not the address of a document, so the row leads to its
// part.
QString TPlWareElement::GetTargetPath()
{
    Ref<IWareElement> w = GetWare();
    return w ? w->GetHref() : QString();
}

// ---- Lists --------------------------------------------------------------------------------------

bool TC_ACollectionBase::getInterface(const Guid &iid, void **out)
{
    // Stricter than the check in the rows: a user without the right to purchase costs still sees
    // the amounts of issues one by one, but a list that may hold costs gives no total at all, as
    // that would mix them with hidden ones.
    if (iid == ISumAble::IID && mayHoldCosts() && !SeesPurchaseCosts(GetAccountBook().get()))
        return false;
    return answerInterfaces<IHrefElement>(this, iid, out) || TDBCollection::getInterface(iid, out);
}

HResult TC_ACollectionBase::SetAccountBook(ISqlAccountBookElement *book)
{
    // A negative column means no default sort, and the records then keep the statement's order.
    // The settings are made before the base class takes the book.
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
    SetID(provider ? GUID_ProviderDealings : GUID_CustomerDealings);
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
    // The two Ref types differ, so each branch is converted to the common row type before the
    // conditional can choose between them.
    Ref<TC_AOrganRow> row = provider_ ? Ref<TC_AOrganRow>(attachedRow<TC_AProviderElement>(this).get())
                                      : Ref<TC_AOrganRow>(attachedRow<TC_ACustomerElement>(this).get());
    row->Counterpart = owner_;
    row->CounterpartIID = owner_ ? owner_->GetID() : GUID_NULL;
    return row;
}

// Does more than return text: it restarts the balance and may add an opening row to the list. It
// must therefore run once per load, before the first record.
TBoundStatement TC_AOrganCollection::GetListStatement()
{
    Running = {};
    Currency opening;
    TDateTime since;
    // The owner's interface decides which opening balance is read. An owner that answers neither,
    // or no owner, leaves it at zero.
    if (auto customer = query<ICustomerElement>(owner_)) {
        opening = customer->GetOpeningReceivable();
        since = customer->GetEstablishTime();
    } else if (auto provider = query<IProviderElement>(owner_)) {
        opening = provider->GetOpeningPayable();
        since = provider->GetEstablishTime();
    }
    // The opening balance has no record, so a row is made up for it and starts the running total.
    // With an opening of 500, a record whose GetSum is 200 shows 700, and a following one of -300
    // shows 400. A zero opening adds no row.
    if (opening.raw() != 0) {
        Ref<TC_AOrganRow> row = newRow();
        row->SetID(Guid::create());
        row->ContentText = row->VrtypeName =
            provider_ ? QStringLiteral("期初应付") : QStringLiteral("期初应收");
        row->Direct = true;
        row->Amount = row->Balance = Running = opening;
        row->VrDate = since;
        // owner_ cannot be null here, because a non-zero opening was read from it. With no
        // document behind this row, it links to the owner.
        row->Href = owner_->GetHref();
        SqlOp()->GetItems()->Add(identity(static_cast<IParentUniqueElement *>(row.get())));
    }
    // The id is bound as $1 and not written into the text. A list without an owner binds
    // GUID_NULL.
    const QVariantList id{QVariant::fromValue(owner_ ? owner_->GetID() : GUID_NULL)};
    // Both dialect texts must select the same columns in the same order, since one field table
    // serves them both. The sort by date is what makes the running balance follow the course of
    // the dealings.
    if (provider_)
        return {SelectDialectSQL(
                    QStringLiteral(
                        "select IID,Comments,SN,VrDate,EstablishTime,Status,EmployeeName,Amount,Direct,"
                        "Href,VrtypeName From [Fn_C/AProvider] where Provider_IID=$1 order by VrDate "
                        "asc;"),
                    QStringLiteral(
                        "select IID,Comments,SN,VrDate,EstablishTime,Status,EmployeeName,Amount,Direct,"
                        "Href,VrtypeName From Fn_ProviderCADetail() Fn_ProviderCADetail where "
                        "Provider_IID=$1 order by VrDate asc;")),
                id};
    return {
        SelectDialectSQL(
            QStringLiteral("select IID,Comments,SN,VrDate,EstablishTime,Status,EmployeeName,Amount,Direct,"
                           "Href,VrtypeName From [Fn_C/ACustomer] where Customer_IID=$1 order by VrDate "
                           "asc;"),
            QStringLiteral("select IID,Comments,SN,VrDate,EstablishTime,Status,EmployeeName,Amount,Direct,"
                           "Href,VrtypeName From Fn_CustomerCADetail() Fn_CustomerCADetail where "
                           "Customer_IID=$1 order by VrDate asc;")),
        id};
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
    // Replaces the caption by direction: a direct row is an amount owed, the other kind is one
    // already settled.
    if (provider_)
        row->ContentText = row->Direct ? QStringLiteral("应付") : QStringLiteral("已付");
    else
        row->ContentText = row->Direct ? QStringLiteral("应收") : QStringLiteral("已收");
    // A running total in place of summing the rows read so far: the same balance.
    Running = Running + row->GetSum();
    // Taken after the addition, so a row's balance includes the row itself.
    row->Balance = Running;
    element = identity(static_cast<IParentUniqueElement *>(row.get()));
    return S_OK;
}

TC_AWareCollection::TC_AWareCollection(IWareElement *ware) : ware_(ware)
{
    SetID(GUID_WareStockLedger);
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

TBoundStatement TC_AWareCollection::GetListStatement()
{
    // Starts from zero with no made-up row, unlike the customer and provider lists: opening stock
    // comes from the same source as the other movements, told apart by its ComeFrom marker.
    Running = {};
    return {SelectDialectSQL(
                QStringLiteral("select IID,Comments,VrDate,EstablishTime,Amount,PerPrice,Direct,ComeFrom,"
                               "VrtypeName,StoreRoomIID,CompanyType,CompanyIID From [Fn_C/AWare] where "
                               "WareIID=$1 order by VrDate asc;"),
                QStringLiteral("select IID,Comments,VrDate,EstablishTime,Amount,PerPrice,Direct,ComeFrom,"
                               "VrtypeName,StoreRoomIID,CompanyType,CompanyIID From Fn_WareCADetail() "
                               "Fn_WareCADetail  where WareIID=$1 order by VrDate asc;")),
            {QVariant::fromValue(ware_ ? ware_->GetID() : GUID_NULL)}};
}

HResult TC_AWareCollection::CreateItemFromFields(IRecordset *fields, Ref<IInterface> &element)
{
    element = nullptr;
    if (!fields)
        return E_FAIL;
    Ref<TC_AWareElement> row = attachedRow<TC_AWareElement>(this);
    fill(row.get(), fields);
    // The select leaves the part out because it is the same for the whole list. Without this line
    // the row could not find its part, and the part columns would have nothing to show.
    row->WareIID = ware_ ? ware_->GetID() : GUID_NULL;
    // Quantity carries no direction, so it is added or subtracted here: 10 received and then 4
    // issued show balances of 10 and 6.
    Running = row->Direct ? Running + row->Quantity : Running - row->Quantity;
    row->Balance = Running;
    element = identity(static_cast<IParentUniqueElement *>(row.get()));
    return S_OK;
}

// The subclasses differ in id, marker and caption alone. The id names the list in its href, while
// the marker selects its records.
TMarkedStockCollection::TMarkedStockCollection(const Guid &id, const Guid &marker, QString caption)
    : marker_(marker), caption_(std::move(caption))
{
    SetID(id);
}

QString TMarkedStockCollection::GetHref()
{
    return Format(QStringLiteral("%s.folders[%s]"), {GUID_WareStoreManager.toString(), GetID().toString()});
}

TBoundStatement TMarkedStockCollection::GetListStatement()
{
    // Without a connection the list answers with an empty statement, a check the two ledgers above
    // do not make.
    if (!GetSqlDataConn())
        return {};
    // The marker is compared as the GUID text stored in ComeFrom.
    return {
        SelectDialectSQL(
            QStringLiteral("select IID,Comments,EstablishTime,Amount,PerPrice,Direct,ComeFrom,VrtypeName,"
                           "StoreRoomIID,WareIID From [Fn_C/AWare] where ComeFrom=$1 order by "
                           "EstablishTime asc;"),
            QStringLiteral("select IID,Comments,EstablishTime,Amount,PerPrice,Direct,ComeFrom,VrtypeName,"
                           "StoreRoomIID,WareIID From Fn_WareCADetail() Fn_WareCADetail where ComeFrom=$1 "
                           "order by EstablishTime asc;")),
        {marker_.toString()}};
}

HResult TMarkedStockCollection::CreateItemFromFields(IRecordset *fields, Ref<IInterface> &element)
{
    element = nullptr;
    if (!fields)
        return E_FAIL;
    // No balance is set, because neighbouring rows can belong to different parts and a running
    // quantity across them would mean nothing.
    Ref<TPlWareElement> row = attachedRow<TPlWareElement>(this);
    fill(row.get(), fields);
    element = identity(static_cast<IParentUniqueElement *>(row.get()));
    return S_OK;
}

// TypeText compares ComeFrom with this same marker, so the list's filter and its rows' type
// caption have to change together.
TInitStockCollection::TInitStockCollection()
    : TMarkedStockCollection(GUID_InitStockCollection, GUID_InitStockComeFrom, QStringLiteral("结存期初库存"))
{}

// Gains and losses share one marker and one list. The type caption is the same for both, so Direct
// is what tells them apart.
TPLWareCollection::TPLWareCollection()
    : TMarkedStockCollection(GUID_PLWareCollection, GUID_PLWareComeFrom, QStringLiteral("配件盘盈盘亏"))
{}

} // namespace zq
