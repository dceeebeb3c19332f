/*
 * Implements money received and money paid as one voucher class steered by its TMoneyKind, which
 * supplies the table, the column names, the captions and the pages. Both kinds and their column
 * tables are built once and then shared by reference. The counterpart is looked up from PartnerIID
 * by GetPartner; the page and the list rows use what it finds and fall back on the stored
 * PartnerName. The list and search rows of both kinds share one column template and one search
 * function.
 */
#include "MoneyVoucher.h"

#include "MoneyFormMakers.h"
#include "framework/comm/CellText.h"
#include "framework/comm/Format.h"
#include "framework/comm/TextUtils.h"
#include "masterdata/RecordHelpers.h"

namespace zq {

namespace {

TMoneyKind moneyKind(bool receive)
{
    // The two bool members have no initial value, so Receive and VoidStampsTime must both be set
    // here, as must any plain member added later.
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

// The voucher keeps a reference to its kind, so both kinds are statics and not temporaries.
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
        // NotUpdated keeps a column out of a draft's update: here the counterpart's name and id
        // and ComeFrom. EmployeeName and UseFor stay open to it.
        TDocColumns t = PaymentHeader();
        t << C::Of(k.NameColumn, &M::PartnerName).CutReadTo(100).NotUpdated()
          << C::Of(k.PartnerColumn, &M::PartnerIID).NotUpdated()
          << C::Of("EmployeeName", &M::EmployeeName).CutReadTo(bytes);
        // With true the payment terms are part of the select list, so list rows carry them too.
        AddPaymentColumns(t, true);
        t << C::Of("UseFor", &M::UseFor).CutReadTo(bytes) << C::Of("ComeFrom", &M::ComeFrom).NotUpdated();
        return t;
    };
    // Both tables are built together on the first call, whichever kind is asked for.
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
    // One maker serves both kinds, so it is given kind_ to tell them apart. An empty maker gives a
    // null dialog, as calling it would throw.
    const auto &make = MoneyFormMakers().Money;
    return make ? make(kind_, GetAccountBook().get()) : Ref<IEditDialog>();
}

void TMoneyVoucher::AssignTo(TMoneyVoucher *dest)
{
    // The target keeps its own kind_, a reference that cannot be rebound. The kept partner_ is not
    // copied either; the target finds its counterpart from the new PartnerIID.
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
    // The flag is false for money received, whose counterpart is read as a customer, and true for
    // money paid, where it is a provider.
    return PartnerOf(PartnerIID, !kind_.Receive, partner_);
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
    // A source that cannot be resolved, or a missing book, still gives a link: it keeps the
    // ComeFrom path but has the fixed caption and no hint.
    Ref<IElement> source = query<IElement>(book ? book->ResolvePath(ComeFrom) : Ref<IInterface>());
    const QString caption = source ? source->GetTypeCaption() + QLatin1Char(' ') + source->GetCaption()
                                   : QStringLiteral("来源单据");
    return AnchorHtml(ComeFrom, caption, source ? source->GetHint() : QString());
}

QVariant TMoneyVoucher::GetViewContent()
{
    const bool voided = IsVoided();
    auto partner = GetPartner();
    // Only the anchor is marked as page markup. The stored name is plain text and is passed as an
    // ordinary value.
    const QVariant who = partner ? PageMarkup(partner->GetAnchorHtml()) : QVariant(PartnerName);
    // Only a valid receipt shows its amount through FormatAmountInWan; money paid and voided
    // receipts show the plain number.
    const QString amount = kind_.Receive && !voided ? FormatAmountInWan(Amount) : Amount.toString();
    return FillPageTemplate(PageName(), {SN, DateText(VrDate), Comments, who, amount, PayStyle,
                                         PageMarkup(GetLogHtml()), PageMarkup(SourceLinkHtml())});
}

// ---- List rows ----------------------------------------------------------------------------------

// Money received and paid differ in the counterpart's caption and whether the amounts are totalled.
template <class R> static TColumnTable<R> moneyColumns(const char *partner, int amountFlags)
{
    // A template, because the cell functions take the concrete row type. The caller keeps the
    // result in a static, so the table is built once per row type.
    return DocumentRowColumns<R>({
        {"单据编号", [](R &r) { return r.SN; }},
        {partner, [](R &r) { return r.PartnerText(); }},
        {"单位电话",
         [](R &r) {
             // The phone is not stored with the document, so unlike the name it has no fallback
             // and is empty when the counterpart is not found.
             auto p = r.GetPartner();
             return p ? p->GetPhone() : QString();
         },
         cfText, true},
        {"金额 ", [](R &r) { return MoneyCell(r.Amount); }, amountFlags},
        {"用途", [](R &r) { return r.UseFor; }},
        {"经办人", [](R &r) { return r.EmployeeName; }},
        {"付款方式", [](R &r) { return r.PayStyle; }},
        {"付款日期", [](R &r) { return QVariant::fromValue(r.VrDate); }},
        {"备注", [](R &r) { return r.Comments; }},
        {"类型", [](R &r) { return r.GetTypeCaption(); }, cfText, true},
    });
}

const TColumnTable<TAdvReceiveMoneyElement> &TAdvReceiveMoneyElement::ListColumns()
{
    static const auto columns = moneyColumns<TAdvReceiveMoneyElement>("付款单位", cfCurrency | cfSummable);
    return columns;
}

const TColumnTable<TAdvPayMoneyElement> &TAdvPayMoneyElement::ListColumns()
{
    static const auto columns = moneyColumns<TAdvPayMoneyElement>("收款单位", cfCurrency);
    return columns;
}

QVariant TMoneyVoucher::SearchValue(int column)
{
    // Only column 1 uses the counterpart, so the lookup is made for that column alone and the
    // others pass an empty text.
    return SearchColValue(this, column == 1 ? PartnerText() : QString(), EmployeeName, PayStyle, Amount,
                          column);
}

QVariant TSrchReceiveMoneyElement::GetOwnColValue(int column)
{
    return SearchValue(column);
}

QVariant TSrchPayMoneyElement::GetOwnColValue(int column)
{
    return SearchValue(column);
}

} // namespace zq
