/*
 * Describes the customer as a record kind and adds the few things that are the customer's own. The
 * kind starts from the one shared by counterparties and is then given the customer's columns,
 * captions, ledgers, balance sources and form. It is built once, at the first call of
 * CustomerKind, and the customer's constructor takes it from there. The price rule, a style and a
 * rate, is turned into text here for the list cell.
 */
#include "Customer.h"

#include "accountbook/zqAuthority.h"
#include "framework/comm/Format.h"

namespace zq {

const TRecordKind &CustomerKind()
{
    // The lambda lets the kind be put together step by step and still be const. No customer may be
    // made while it runs: the constructor of TCustomerElement calls CustomerKind, and entering the
    // same initialisation again is undefined.
    static const TRecordKind kind = [] {
        TRecordKind k = CounterpartKind(QStringLiteral("Customer"), GUID_ModuleCustomer, GUID_KindCustomer,
                                        ICustomerElement::IID, {}, 0);
        k.ImageURL = QStringLiteral("res://kestromaui.dll/CUSTOMERELEMENT.BMP");
        k.SetCaptions(QStringLiteral("客户目录"), QStringLiteral("客户"));
        k.ManagerFlags = cfText;
        using C = TRecordColumn;
        // PriceStyle appears twice: as the stored byte and as the computed cell at place 8 that
        // shows the rule in words. Clearing a record keeps the style, the credit limit and the
        // picture, while PriceRate goes back to 120 and the opening receivable to zero.
        k.Columns =
            StandardHead() + ContactColumns("CustomerName", "客户名称", "ZIP") + BankColumns() +
            QList<C>{
                C::Integer("PriceRate").ClearTo(120),
                C::Byte("PriceStyle", "报价方式").Keep(),
                C::Money("MaxReceiveAble", "授信额度").Listed(12, false).WithFlags(cfText).Keep(),
                C::Money("ReceiveAble", "期初应收").Listed(9, false), // never carried to a new entry
                C::Text("ImgURL", "图释", 0).Listed(17, false).Keep(),
                C::Cell(TDerived::PriceStyle, "报价方式").Listed(8, false),
                C::Cell(TDerived::Total, "共计应收").Listed(10, false).WithFlags(cfCurrency | cfSummable),
                C::Cell(TDerived::Settled, "已收").Listed(11, false).WithFlags(cfCurrency | cfSummable),
                C::Cell(TDerived::PathText, "路径").Listed(13, false),
                C::Cell(TDerived::TypeCaption, "类型").Listed(19, false)};
        k.SetNames(QStringLiteral("CustomerName"), QStringLiteral("SerialCode"));
        // The form limits the texts; the record cuts them once more before it is saved.
        k.Cut = TTextCut::Characters;
        // Style and rate are held as one item because the price rule needs both: style 1 with 90
        // and style 1 with 120 are different prices.
        k.HoldItems << THoldItem{QStringLiteral("保持报价方式"),
                                 {QStringLiteral("PriceStyle"), QStringLiteral("PriceRate")}};
        k.ShortList = CounterpartShortList("客户名称", {QStringLiteral("地区")});
        k.Page = ContactPage("Customer.htm", "CustomerName", "ZIP",
                             {GUID_CustomerDealings, GUID_CustomerIssueLedger});
        k.SetPartnerLedgers(GUID_CustomerDealings, GUID_CustomerIssueLedger, GUID_OutStoreRoomManager,
                            GUID_ReceiveMoneyManager);
        k.SetOrderTexts(QStringLiteral("保存客户目录顺序"), QStringLiteral("正在设置客户顺序..."));
        // The last argument names the column of the opening amount, the same one
        // GetOpeningReceivable reads.
        k.SetBalance({QStringLiteral("Fn_QReceiveAbleA"), QStringLiteral("Fn_CustomerReceiveAble"),
                      QStringLiteral("ReceiveAbleAmount")},
                     {QStringLiteral("QSum_ReceivedCustomer"), QStringLiteral("Fn_AllReceiveMoney")},
                     QStringLiteral("ReceiveAble"));
        using F = TFormField;
        // Assigns the whole form, so the fields and texts set below have to come after it or they
        // would be lost.
        k.Form = CounterpartForm(QStringLiteral("客户"), QStringLiteral("客户编号>>"),
                                 QStringLiteral("客户名称"), QStringLiteral("ECustomerName"));
        k.Form.Fields = ContactFormFields() + BankFormFields() +
                        QList<F>{{QStringLiteral("MaxReceiveAble"), QStringLiteral("授信额度:"),
                                  F::MoneyNoUnit, QStringLiteral("千元月")},
                                 {QStringLiteral("ReceiveAble"), QStringLiteral("期初应收"), F::Money, {}},
                                 {QStringLiteral("ImgURL"), {}, F::Picture, {}}};
        // Puts two blank lines before the text that CounterpartForm supplied. It reads the text it
        // replaces, so it must run just once and after the form is assigned.
        k.Form.EmptyNameText = QStringLiteral("\r\n\r\n") + k.Form.EmptyNameText;
        // The %s marks the place of the taken name and has to stay in the text.
        k.Form.TakenNameText = QStringLiteral("\r\n\r\n提示:系统发现该客户名称(%s)已存在");
        MakeRecordsOf<TCustomerElement, TAdvCustomerElement>(k);
        k.FolderOf = &IZqAccountBookElement::GetCustomerFolder;
        k.Finish();
        return k;
    }();
    return kind;
}

// Style 1 is the reference sale price times the rate, style 2 the weighted average cost times the
// rate. Any other style, 0 included, means the latest price to this customer and leaves the rate
// unused. With style 1 and rate 120 the text ends in "折扣率120%", as %d takes the number and %%
// gives the percent sign.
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

// Only the price rule is worded here; totals, path and type caption come from the base.
QVariant TCustomerElement::DerivedValue(TDerived derived)
{
    return derived == TDerived::PriceStyle ? QVariant(GetPriceStyleText()) : Base::DerivedValue(derived);
}

// Needs no query beforehand to choose a kind, as a heading does, because customers have a single
// one.
Ref<ICustomerElement> LoadCustomer(ISqlAccountBookElement *book, const Guid &id)
{
    return query<ICustomerElement>(LoadKindRecord(CustomerKind(), book, id));
}

} // namespace zq
