/*
 * Adds to the shared payment voucher what is particular to a fund voucher: its captions and page
 * names, its columns, its copying, its page and its list rows. The record holds only ids for the
 * counterpart and the heading. GetOrgan and GetAccountHeading turn them into objects through the
 * account book and keep the last result, and the page and the list columns read through these two.
 * The kind and the column tables are function statics, built on first use and shared by all
 * vouchers.
 */
#include "JournalAccount.h"

#include "MoneyFormMakers.h"
#include "framework/comm/CellText.h"
#include "framework/comm/Format.h"
#include "masterdata/RecordHelpers.h"

namespace zq {

// TPaymentVoucher keeps only a reference to its kind, so the kind must outlive the vouchers; a
// function static does. The closing true is VoidStampsTime: voiding a fund voucher also sets
// ModifiedTime.
const TPaymentKind &JournalAccountKind()
{
    static const TPaymentKind k{QStringLiteral("VJournalAccount"),
                                QStringLiteral("承兑凭证"),
                                QStringLiteral("抵扣凭证"),
                                QStringLiteral("现金凭证"),
                                QStringLiteral("JournalAccount.htm"),
                                QStringLiteral("JournalAccount_Invalid.htm"),
                                GUID_JournalAccountKind,
                                true};
    return k;
}

const TDocColumns &JournalColumns()
{
    using C = TDocColumn;
    using J = TJournalAccountElement;
    static const TDocColumns t = [] {
        TDocColumns columns = PaymentHeader();
        columns << C::Of("Organ_IID", &J::Organ_IID) << C::Of("OrganType", &J::OrganType)
                << C::Of("Summary", &J::Summary);
        // With false, PayStyleEx and the two accept dates are marked as not selected, while
        // PayStyle and Amount are still read.
        AddPaymentColumns(columns, false);
        columns << C::Of("AccountHeadIID", &J::AccountHeadIID) << C::Of("Direction", &J::Direction)
                << C::Of("EmployeeName", &J::EmployeeName);
        return columns;
    }();
    return t;
}

Ref<IEditDialog> TJournalAccountElement::CreateEditor()
{
    // Calling an empty std::function would throw, so a missing maker is answered with a null
    // dialog.
    const auto &make = MoneyFormMakers().Journal;
    return make ? make(GetAccountBook().get()) : Ref<IEditDialog>();
}

void TJournalAccountElement::AssignTo(TJournalAccountElement *dest)
{
    // EmployeeName is absent below because AssignPaymentTo already copies it. The kept heading and
    // counterpart are not copied; the target's getters compare ids and look them up anew when they
    // differ.
    if (!dest || dest == this)
        return;
    AssignPaymentTo(dest);
    dest->Organ_IID = Organ_IID;
    dest->OrganType = OrganType;
    dest->Summary = Summary;
    dest->AccountHeadIID = AccountHeadIID;
    dest->Direction = Direction;
}

Ref<IAccountHeadingElement> TJournalAccountElement::GetAccountHeading()
{
    // The kept heading is used only while its own id equals AccountHeadIID, so code that assigns
    // another id need not reset anything.
    if (heading_ && query<IUniqueObject>(heading_) &&
        query<IUniqueObject>(heading_)->GetID() == AccountHeadIID)
        return heading_;
    // Dropped before the lookup, so that a null id or a book without IZqAccountBookElement gives
    // null and not the former heading.
    heading_ = nullptr;
    if (auto zq = query<IZqAccountBookElement>(GetAccountBook()); zq && !AccountHeadIID.isNull())
        heading_ = zq->GetAccountHeading(AccountHeadIID);
    return heading_;
}

Ref<IOrganElement> TJournalAccountElement::GetOrgan()
{
    // Id and type must both match: changing OrganType alone forces a new lookup, because
    // GetOrganise takes the two together.
    if (organ_ && organ_->GetID() == Organ_IID && organ_->GetOrganType() == OrganType)
        return organ_;
    organ_ = nullptr;
    if (auto zq = query<IZqAccountBookElement>(GetAccountBook()); zq && !Organ_IID.isNull())
        organ_ = zq->GetOrganise(Organ_IID, OrganType);
    return organ_;
}

QVariant TJournalAccountElement::GetViewContent()
{
    Ref<IOrganElement> organ = GetOrgan();
    Ref<IAccountHeadingElement> heading = GetAccountHeading();
    auto pathOf = [](IInterface *e) {
        Ref<IPathTextAble> p = query<IPathTextAble>(e);
        return p ? p->GetPathText().toHtmlEscaped() : QString();
    };
    // The path is escaped by hand because it is joined with the anchor's HTML and the whole goes
    // out as markup. Without a counterpart the text is just ":".
    const QString who = pathOf(organ.get()) + QLatin1Char(':') + (organ ? organ->GetAnchorHtml() : QString());
    const QString what = pathOf(heading.get()) + QLatin1Char(':') +
                         (heading ? heading->GetHeadingName().toHtmlEscaped() : QString());
    // The values carry no names, so their order is what ties them to the template. PageName picks
    // the voided page for a voided document.
    return FillPageTemplate(PageName(), {SN, DateText(VrDate), Comments, PageMarkup(who), PageMarkup(what),
                                         Summary, Amount.toString(), PayStyle, PageMarkup(GetLogHtml())});
}

// ---- List rows ----------------------------------------------------------------------------------

const TColumnTable<TAdvJournalAccountElement> &TAdvJournalAccountElement::ListColumns()
{
    using R = TAdvJournalAccountElement;
    // Two columns show the amount, and only the signed one from GetSum is summable. Income of 500
    // and an expense of 200 give 500 and -200 there, total 300, while the plain column shows 500
    // and 200.
    static const TColumnTable<R> columns = DocumentRowColumns<R>({
        {"单据编号", [](R &r) { return r.SN; }},
        {"往来单位",
         [](R &r) {
             Ref<IOrganElement> organ = r.GetOrgan();
             return organ ? organ->GetCaption() : QString();
         }},
        {"单位路径",
         [](R &r) {
             Ref<IPathTextAble> path = query<IPathTextAble>(r.GetOrgan());
             return path ? path->GetPathText() : QString();
         },
         cfText, true},
        {"摘要", [](R &r) { return r.Summary; }},
        {"绝对金额", [](R &r) { return MoneyCell(r.GetSum()); }, cfCurrency | cfSummable, true},
        {"金额 ", [](R &r) { return MoneyCell(r.Amount); }, cfCurrency},
        {"方向", [](R &r) { return r.Direction ? QStringLiteral("收入") : QStringLiteral("支出"); }},
        {"科目路径",
         [](R &r) {
             // A heading that offers no path text leaves the cell empty.
             Ref<IPathTextAble> path = query<IPathTextAble>(r.GetAccountHeading());
             return path ? path->GetPathText() : QString();
         }},
        {"科目名称",
         [](R &r) {
             Ref<IAccountHeadingElement> heading = r.GetAccountHeading();
             return heading ? heading->GetHeadingName() : QString();
         }},
        {"经办人", [](R &r) { return r.EmployeeName; }},
        {"支付方式", [](R &r) { return r.PayStyle; }},
        {"支付日期", [](R &r) { return QVariant::fromValue(r.VrDate); }},
        {"备注", [](R &r) { return r.Comments; }},
        {"类型", [](R &r) { return r.GetTypeCaption(); }, cfText, true},
    });
    return columns;
}

// The search gets the unsigned Amount, not GetSum, so an expense of 200 is passed as 200.
QVariant TSrchJournalAccountElement::GetOwnColValue(int column)
{
    // The company column stays empty.
    return SearchColValue(this, QString(), EmployeeName, PayStyle, Amount, column);
}

} // namespace zq
