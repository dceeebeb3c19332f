#include "MoneyVoucher.h"

#include "documents/TradeVoucher.h"
#include "framework/comm/CellText.h"
#include "framework/comm/Format.h"
#include "framework/comm/TextUtils.h"
#include "masterdata/RecordHelpers.h"

namespace zq {

const QStringList &PayStyleNames()
{
    static const QStringList names = {QStringLiteral("现金"), QStringLiteral("承兑汇票"),
                                      QStringLiteral("电子汇兑"), QStringLiteral("支票"),
                                      QStringLiteral("抵扣凭证")};
    return names;
}

const TMoneyKind &ReceiveMoneyKind()
{
    static const TMoneyKind k{true,
                              QStringLiteral("VReceiveMoney"),
                              QStringLiteral("Customer_Name"),
                              QStringLiteral("Customer_IID"),
                              QStringLiteral("承兑收款"),
                              QStringLiteral("抵扣收款"),
                              QStringLiteral("现金收款"),
                              QStringLiteral("ReceiveMoney.htm"),
                              QStringLiteral("ReceiveMoney_InValid.htm"),
                              GUID_ReceiveMoneyKind};
    return k;
}

const TMoneyKind &PayMoneyKind()
{
    static const TMoneyKind k{false,
                              QStringLiteral("VPayMoney"),
                              QStringLiteral("Provider_Name"),
                              QStringLiteral("Provider_IID"),
                              QStringLiteral("承兑付款"),
                              QStringLiteral("抵扣付款"),
                              QStringLiteral("现金付款"),
                              QStringLiteral("PayMoney.htm"),
                              QStringLiteral("PayMoney_Invalid.htm"),
                              GUID_PayMoneyKind};
    return k;
}

void TMoneyVoucher::ClearFields()
{
    TKindVoucher::ClearFields();
    PartnerName.clear();
    PayStyle.clear();
    Amount = Currency();
}

void TMoneyVoucher::SetFieldValue(int column, const QVariant &value)
{
    if (column == 0) {
        if (!value.isNull())
            SetID(Guid::fromStringOrNull(value.toString()));
        return;
    }
    if (SetCommonFieldValue(column, value) || value.isNull() || !value.isValid())
        return;
    // The money-paid record keeps its handler and purpose in 50 bytes.
    auto cut = [&](const QString &text) { return kind_.Receive ? text : LeftGbkBytes(text, 50); };
    switch (column) {
    case 7:
        PartnerName = LeftGbkBytes(value.toString(), 100);
        break;
    case 8:
        PartnerIID = VariantToGuid(value);
        break;
    case 9:
        EmployeeName = cut(value.toString());
        break;
    case 10:
        PayStyle = value.toString();
        break;
    case 11:
        PayStyleEx = value.toInt();
        break;
    case 12:
        AcceptDateFrom = VariantToDateTime(value);
        break;
    case 13:
        AcceptDateToo = VariantToDateTime(value);
        break;
    case 14:
        Amount = VariantToCurrency(value);
        break;
    case 15:
        UseFor = cut(value.toString());
        break;
    }
}

QString TMoneyVoucher::GetSelectSQL()
{
    return Format(
        QStringLiteral("select IID,Status,Comments,SN,VrDate,EstablishTime,ModifiedTime,%0:s,%1:s,"
                       "EmployeeName, PayStyle,PayStyleEx,AcceptDateFrom,AcceptDateToo,Amount,UseFor From "
                       "%2:s where IID= %3:s;"),
        {kind_.NameColumn, kind_.PartnerColumn, kind_.Table, GuidToSQL(GetID())});
}

QString TMoneyVoucher::GetInsertSQL()
{
    if (Status != vsPosted && Status != vsRedCopy)
        return {};
    return Format(
        QStringLiteral("insert into %15:s(IID,Comments,SN,VrDate,Status, %16:s,%17:s,EmployeeName, "
                       "PayStyle,PayStyleEx,AcceptDateFrom,AcceptDateToo,Amount,UseFor,ComeFrom) values "
                       "(%0:s,%1:s,%2:s,%3:s,%4:s,%5:s,%6:s,%7:s,%8:s,%9:s,%10:s,%11:s,%12:s,%13:s,%14:s);"),
        {GuidToSQL(GetID()), QuoteStr(Comments), QuoteStr(SN), DateTimeToSQL(VrDate), QString::number(Status),
         QuoteStr(PartnerName), GuidToSQL(PartnerIID), QuoteStr(EmployeeName), QuoteStr(PayStyle),
         QString::number(PayStyleEx), DateTimeToSQL(AcceptDateFrom), DateTimeToSQL(AcceptDateToo),
         MoneyToSQL(Amount), QuoteStr(UseFor), QuoteStr(ComeFrom), kind_.Table, kind_.NameColumn,
         kind_.PartnerColumn});
}

QString TMoneyVoucher::GetInvalidateSQL()
{
    const int to = VoidedStatusOf(Status);
    if (!to)
        return {};
    const QString guard = QStringLiteral(" and Status in (-1,0,1);");
    if (kind_.Receive)
        return Format(QStringLiteral("update  %0:s set Status=%1:d,ModifiedTime=%2:s Where IID=%3:s"),
                      {kind_.Table, to, NowSQL(), GuidToSQL(GetID())}) +
               guard;
    return Format(QStringLiteral("update  %0:s set Status=%1:d  Where IID=%2:s"),
                  {kind_.Table, to, GuidToSQL(GetID())}) +
           guard;
}

QString TMoneyVoucher::GetTypeCaption()
{
    const int at = PayStyleNames().indexOf(PayStyle);
    if (at == 1)
        return kind_.AcceptCaption;
    if (at == 4)
        return kind_.OffsetCaption;
    return kind_.CashCaption;
}

QString TMoneyVoucher::GetHoldItemCaption(int index)
{
    return index == 0 ? QStringLiteral("自动编号") : index == 1 ? QStringLiteral("保持收款时间") : QString();
}

void TMoneyVoucher::AssignTo(TMoneyVoucher *dest)
{
    if (!dest || dest == this)
        return;
    TDBVoucher::AssignTo(dest);
    dest->PartnerName = PartnerName;
    dest->PartnerIID = PartnerIID;
    dest->PayStyle = PayStyle;
    dest->PayStyleEx = PayStyleEx;
    dest->AcceptDateFrom = AcceptDateFrom;
    dest->AcceptDateToo = AcceptDateToo;
    dest->Amount = Amount;
    dest->EmployeeName = EmployeeName;
    dest->UseFor = UseFor;
    dest->ComeFrom = ComeFrom;
}

Ref<IOrganise> TMoneyVoucher::GetPartner()
{
    if (partner_ && partner_->GetID() == PartnerIID)
        return partner_;
    partner_ = nullptr;
    if (PartnerIID.isNull())
        return {};
    if (auto zq = query<IZqAccountBookElement>(GetAccountBook())) {
        if (kind_.Receive)
            partner_ = query<IOrganise>(zq->GetCustomer(PartnerIID));
        else
            partner_ = query<IOrganise>(zq->GetProvider(PartnerIID));
    }
    return partner_;
}

QString TMoneyVoucher::PartnerText()
{
    auto p = GetPartner();
    return p ? p->GetCaption() : PartnerName;
}

QVariant TMoneyVoucher::GetViewContent()
{
    const bool voided = Status == vsInvalidDraft || Status == vsInvalidPosted || Status == vsInvalidRechecked;
    auto partner = GetPartner();
    const QVariant who = partner ? PageMarkup(partner->GetAnchorHtml()) : QVariant(PartnerName);
    const QString amount = kind_.Receive && !voided ? FormatAmountInWan(Amount) : Amount.toString();
    return FillPageTemplate(
        voided ? kind_.VoidPageName : kind_.PageName,
        {SN, DateText(VrDate), Comments, who, amount, PayStyle, PageMarkup(GetLogHtml())});
}

// ---- List rows ----------------------------------------------------------------------------------

QString MoneyColCaption(const TMoneyKind &kind, int column)
{
    static const char *captions[] = {"单据编号", "",         "单位电话", "金额 ", "用途",
                                     "经办人",   "付款方式", "付款日期", "备注",  "类型"};
    if (column == 1)
        return kind.Receive ? QStringLiteral("付款单位") : QStringLiteral("收款单位");
    return column >= 0 && column < 10 ? QString::fromUtf8(captions[column]) : QString();
}

QVariant MoneyColValue(TMoneyVoucher *d, int column)
{
    switch (column) {
    case 0:
        return d->SN;
    case 1:
        return d->PartnerText();
    case 2: {
        auto p = d->GetPartner();
        return p ? p->GetPhone() : QString();
    }
    case 3:
        return QVariant::fromValue(d->Amount);
    case 4:
        return d->UseFor;
    case 5:
        return d->EmployeeName;
    case 6:
        return d->PayStyle;
    case 7:
        return QVariant::fromValue(d->VrDate);
    case 8:
        return d->Comments;
    case 9:
        return d->GetTypeCaption();
    default:
        return QString();
    }
}

int MoneyColFlags(const TMoneyKind &kind, int column)
{
    if (column == 3)
        return kind.Receive ? cfCurrency | cfSummable : cfCurrency;
    return cfText;
}

QVariant MoneySearchValue(TMoneyVoucher *d, int column)
{
    switch (column) {
    case 0:
        return d->SN;
    case 1:
        return d->PartnerText();
    case 2:
        return d->EmployeeName;
    case 3:
        return d->PayStyle;
    case 4:
        return QVariant::fromValue(d->Amount);
    case 5:
        return QVariant::fromValue(d->VrDate);
    case 6:
        return d->GetTypeCaption();
    default:
        return QString();
    }
}

QString TSrchReceiveMoneyElement::GetOwnColCaption(int c)
{
    return SearchColCaption(c);
}
int TSrchReceiveMoneyElement::GetOwnColFlags(int c)
{
    return SearchColFlags(c);
}
QString TSrchPayMoneyElement::GetOwnColCaption(int c)
{
    return SearchColCaption(c);
}
int TSrchPayMoneyElement::GetOwnColFlags(int c)
{
    return SearchColFlags(c);
}

} // namespace zq
