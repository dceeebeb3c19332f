#include "MoneyVoucher.h"

#include "MoneyForm.h"
#include "framework/comm/CellText.h"
#include "framework/comm/Format.h"
#include "framework/comm/TextUtils.h"
#include "masterdata/RecordHelpers.h"

namespace zq {

namespace {

TMoneyKind moneyKind(bool receive)
{
    TMoneyKind k;
    k.Receive = receive;
    k.Table = receive ? QStringLiteral("VReceiveMoney") : QStringLiteral("VPayMoney");
    k.NameColumn = receive ? QStringLiteral("Customer_Name") : QStringLiteral("Provider_Name");
    k.PartnerColumn = receive ? QStringLiteral("Customer_IID") : QStringLiteral("Provider_IID");
    k.AcceptCaption = receive ? QStringLiteral("承兑收款") : QStringLiteral("承兑付款");
    k.OffsetCaption = receive ? QStringLiteral("抵扣收款") : QStringLiteral("抵扣付款");
    k.CashCaption = receive ? QStringLiteral("现金收款") : QStringLiteral("现金付款");
    k.PageName = receive ? QStringLiteral("ReceiveMoney.htm") : QStringLiteral("PayMoney.htm");
    k.VoidPageName =
        receive ? QStringLiteral("ReceiveMoney_InValid.htm") : QStringLiteral("PayMoney_Invalid.htm");
    k.Manager = receive ? GUID_ReceiveMoneyKind : GUID_PayMoneyKind;
    // Voiding money paid leaves its time stamp.
    k.VoidStampsTime = receive;
    return k;
}

} // namespace

const TMoneyKind &ReceiveMoneyKind()
{
    static const TMoneyKind k = moneyKind(true);
    return k;
}

const TMoneyKind &PayMoneyKind()
{
    static const TMoneyKind k = moneyKind(false);
    return k;
}

const TDocColumns &MoneyColumns(const TMoneyKind &kind)
{
    auto columns = [](const TMoneyKind &k) {
        using C = TDocColumn;
        using M = TMoneyVoucher;
        // The money-paid record keeps its handler and purpose in 50 bytes.
        const int bytes = k.Receive ? 0 : 50;
        TDocColumns t = PaymentHeader();
        t << C::Of(k.NameColumn, &M::PartnerName).CutReadTo(100).NotUpdated()
          << C::Of(k.PartnerColumn, &M::PartnerIID).NotUpdated()
          << C::Of("EmployeeName", &M::EmployeeName).CutReadTo(bytes);
        AddPaymentColumns(t, true);
        t << C::Of("UseFor", &M::UseFor).CutReadTo(bytes) << C::Of("ComeFrom", &M::ComeFrom).NotUpdated();
        return t;
    };
    static const TDocColumns receive = columns(ReceiveMoneyKind()), pay = columns(PayMoneyKind());
    return kind.Receive ? receive : pay;
}

void TMoneyVoucher::ClearFields()
{
    TPaymentVoucher::ClearFields();
    PartnerName.clear();
}

Ref<IEditDialog> TMoneyVoucher::CreateEditor()
{
    return NewMoneyForm(kind_, GetAccountBook().get());
}

void TMoneyVoucher::AssignTo(TMoneyVoucher *dest)
{
    if (!dest || dest == this)
        return;
    AssignPaymentTo(dest);
    dest->PartnerName = PartnerName;
    dest->PartnerIID = PartnerIID;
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

QString TMoneyVoucher::SourceLinkHtml()
{
    if (ComeFrom.isEmpty())
        return {};
    auto book = GetAccountBook();
    Ref<IElement> source = query<IElement>(book ? book->ResolvePath(ComeFrom) : Ref<IInterface>());
    const QString caption = source ? source->GetTypeCaption() + QLatin1Char(' ') + source->GetCaption()
                                   : QStringLiteral("来源单据");
    return AnchorHtml(ComeFrom, caption, source ? source->GetHint() : QString());
}

QVariant TMoneyVoucher::GetViewContent()
{
    const bool voided = IsVoided();
    auto partner = GetPartner();
    const QVariant who = partner ? PageMarkup(partner->GetAnchorHtml()) : QVariant(PartnerName);
    const QString amount = kind_.Receive && !voided ? FormatAmountInWan(Amount) : Amount.toString();
    return FillPageTemplate(PageName(), {SN, DateText(VrDate), Comments, who, amount, PayStyle,
                                         PageMarkup(GetLogHtml()), PageMarkup(SourceLinkHtml())});
}

// ---- List rows ----------------------------------------------------------------------------------

QString TMoneyVoucher::RowColCaption(int column)
{
    static const char *captions[] = {"单据编号", "",         "单位电话", "金额 ", "用途",
                                     "经办人",   "付款方式", "付款日期", "备注",  "类型"};
    if (column == 1)
        return kind_.Receive ? QStringLiteral("付款单位") : QStringLiteral("收款单位");
    return column >= 0 && column < 10 ? QString::fromUtf8(captions[column]) : QString();
}

QVariant TMoneyVoucher::RowColValue(int column)
{
    switch (column) {
    case 0:
        return SN;
    case 1:
        return PartnerText();
    case 2: {
        auto p = GetPartner();
        return p ? p->GetPhone() : QString();
    }
    case 3:
        return QVariant::fromValue(Amount);
    case 4:
        return UseFor;
    case 5:
        return EmployeeName;
    case 6:
        return PayStyle;
    case 7:
        return QVariant::fromValue(VrDate);
    case 8:
        return Comments;
    case 9:
        return GetTypeCaption();
    default:
        return QString();
    }
}

int TMoneyVoucher::RowColFlags(int column)
{
    if (column == 3)
        return kind_.Receive ? cfCurrency | cfSummable : cfCurrency;
    return cfText;
}

QVariant TMoneyVoucher::SearchValue(int column)
{
    return SearchColValue(this, column == 1 ? PartnerText() : QString(), EmployeeName, PayStyle, Amount,
                          column);
}

} // namespace zq
