#include "Customer.h"

#include "accountbook/zqAuthority.h"
#include "framework/comm/Format.h"

namespace zq {

const TRecordKind &CustomerKind()
{
    static const TRecordKind kind = [] {
        using C = TRecordColumn;
        TRecordKind k;
        k.Table = QStringLiteral("ECustomer");
        k.FolderTable = QStringLiteral("ECustomerFolder");
        k.Module = GUID_ModuleCustomer;
        k.ImageKind = GUID_KindCustomer;
        k.RecordIID = ICustomerElement::IID;
        k.ImageURL = QStringLiteral("res://kestromaui.dll/CUSTOMERELEMENT.BMP");
        k.TypeCaption = QStringLiteral("客户目录");
        k.ItemCaption = k.ManagerCaption = QStringLiteral("客户");
        k.ManagerFlags = cfText;
        k.RecordClass = QStringLiteral("TCustomerElement");
        k.RowClass = QStringLiteral("TAdvCustomerElement");
        k.FolderClass = QStringLiteral("TCustomerFolder");
        k.ManagerClass = QStringLiteral("TCustomerManager");
        k.Columns = StandardHead() + ContactColumns("CustomerName", "客户名称", "ZIP") + BankColumns() +
                    QList<C>{C::Integer("PriceRate").ClearTo(120),
                             C::Byte("PriceStyle", "报价方式").Keep(),
                             C::Money("MaxReceiveAble", "授信额度").Listed(12, false).WithFlags(cfText).Keep(),
                             C::Money("ReceiveAble", "期初应收").Listed(9, false).Keep(),
                             C::Text("ImgURL", "图释", 0).Listed(17, false).Keep(),
                             C::Cell(TDerived::PriceStyle, "报价方式").Listed(8, false),
                             C::Cell(TDerived::Total, "共计应收").Listed(10, false).WithFlags(cfCurrency | cfSummable),
                             C::Cell(TDerived::Settled, "已收").Listed(11, false).WithFlags(cfCurrency | cfSummable),
                             C::Cell(TDerived::PathText, "路径").Listed(13, false),
                             C::Cell(TDerived::TypeCaption, "类型").Listed(19, false)};
        k.NameColumn = QStringLiteral("CustomerName");
        k.HintColumn = QStringLiteral("SerialCode");
        k.Cut = TTextCut::Characters;
        k.HoldItems = {{QStringLiteral("自动编号"), {}},
                       {QStringLiteral("保持报价方式"), {QStringLiteral("PriceStyle"), QStringLiteral("PriceRate")}}};
        k.ShortList = CounterpartShortList("客户名称", {QStringLiteral("地区")});
        k.GrayWhenDisabled = true;
        k.Page = {QStringLiteral("Customer.htm"),
                  {QStringLiteral("CustomerName"), QStringLiteral("Spokesman_Name"), QStringLiteral("Address"),
                   QStringLiteral("Phone"), QStringLiteral("Email"), QStringLiteral("ZIP")},
                  {GUID_CustomerDealings, GUID_CustomerIssueLedger}};
        k.Ledgers = {{GUID_CustomerDealings, {{GUID_OutStoreRoomAuthority, 0}, {GUID_ReceiveMoneyAuthority, 0}}},
                     {GUID_CustomerIssueLedger, {{GUID_OutStoreRoomAuthority, 0}}}};
        k.OrganCaption = QStringLiteral("客户:");
        k.OrganType = 0;
        k.ListOrder = QStringLiteral("Frequency DESC, EstablishTime Asc");
        k.CountsChildren = true;
        k.OrderTaskCaption = QStringLiteral("保存客户目录顺序");
        k.OrderStepText = QStringLiteral("正在设置客户顺序...");
        // Every document that names the customer, drafts and voided ones included.
        const QString inUse = QStringLiteral("select Count(*) from QCustomerInUse where Customer_IID=%s ");
        k.InUseCountSQL = {inUse, inUse};
        k.OwedSQL = {QStringLiteral("Select Amount From Fn_QReceiveAbleA Where Customer_IID=%0:s;"),
                     QStringLiteral("Select ReceiveAbleAmount From Fn_CustomerReceiveAble() Fn_CustomerReceiveAble "
                                    "Where Customer_IID=%0:s;")};
        k.SettledSQL = {QStringLiteral("Select Amount From QSum_ReceivedCustomer Where Customer_IID=%0:s;"),
                        QStringLiteral("Select Sum(Amount) From Fn_AllReceiveMoney() Fn_AllReceiveMoney "
                                       "Where Customer_IID=%0:s;")};
        k.OpeningColumn = QStringLiteral("ReceiveAble");
        k.NewRecord = [] { return Ref<TMasterRecord>(make<TCustomerElement>().get()); };
        k.NewRow = [] { return Ref<TMasterRecord>(make<TAdvCustomerElement>().get()); };
        k.FolderOf = &IZqAccountBookElement::GetCustomerFolder;
        k.Finish();
        return k;
    }();
    return kind;
}

QString TCustomerElement::GetPriceStyleText()
{
    const int rate = GetPriceRate();
    switch (GetPriceStyle()) {
    case 1:
        return Format(QStringLiteral("单价=参考销价*折扣率%d%%"), {rate});
    case 2:
        return Format(QStringLiteral("单价=进价(加权平均)*加价率%d%%"), {rate});
    }
    return QStringLiteral("单价=对该客户最近销价");
}

QVariant TCustomerElement::DerivedValue(TDerived derived)
{
    return derived == TDerived::PriceStyle ? QVariant(GetPriceStyleText()) : Base::DerivedValue(derived);
}

Ref<ICustomerElement> LoadCustomer(IAdoAccountBookElement *book, const Guid &id)
{
    if (!book || id.isNull())
        return {};
    Ref<TCustomerElement> c = make<TCustomerElement>();
    c->SetAccountBook(book);
    c->SetID(id);
    if (c->SqlOp()->Load() != S_OK)
        return {};
    c->SqlOp()->SetState(ssLoaded);
    return Ref<ICustomerElement>(static_cast<ICustomerElement *>(c.get()));
}

} // namespace zq
