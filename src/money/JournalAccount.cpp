#include "JournalAccount.h"

#include "MoneyForm.h"
#include "framework/comm/CellText.h"
#include "framework/comm/Format.h"
#include "masterdata/RecordHelpers.h"

namespace zq {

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
        AddPaymentColumns(columns, false);
        columns << C::Of("AccountHeadIID", &J::AccountHeadIID) << C::Of("Direction", &J::Direction)
                << C::Of("EmployeeName", &J::EmployeeName);
        return columns;
    }();
    return t;
}

Ref<IEditDialog> TJournalAccountElement::CreateEditor()
{
    return NewJournalForm(GetAccountBook().get());
}

void TJournalAccountElement::AssignTo(TJournalAccountElement *dest)
{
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
    if (heading_ && query<IUniqueObject>(heading_) &&
        query<IUniqueObject>(heading_)->GetID() == AccountHeadIID)
        return heading_;
    heading_ = nullptr;
    if (auto zq = query<IZqAccountBookElement>(GetAccountBook()); zq && !AccountHeadIID.isNull())
        heading_ = zq->GetAccountHeading(AccountHeadIID);
    return heading_;
}

Ref<IOrganElement> TJournalAccountElement::GetOrgan()
{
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
    const QString who = pathOf(organ.get()) + QLatin1Char(':') + (organ ? organ->GetAnchorHtml() : QString());
    const QString what = pathOf(heading.get()) + QLatin1Char(':') +
                         (heading ? heading->GetHeadingName().toHtmlEscaped() : QString());
    return FillPageTemplate(PageName(), {SN, DateText(VrDate), Comments, PageMarkup(who), PageMarkup(what),
                                         Summary, Amount.toString(), PayStyle, PageMarkup(GetLogHtml())});
}

// ---- List rows ----------------------------------------------------------------------------------

QString TJournalAccountElement::RowColCaption(int column)
{
    static const char *captions[] = {"单据编号", "往来单位", "单位路径", "摘要",     "绝对金额",
                                     "金额 ",    "方向",     "科目路径", "科目名称", "经办人",
                                     "支付方式", "支付日期", "备注",     "类型"};
    return column >= 0 && column < 14 ? QString::fromUtf8(captions[column]) : QString();
}

QVariant TJournalAccountElement::RowColValue(int column)
{
    switch (column) {
    case 0:
        return SN;
    case 1: {
        Ref<IOrganElement> organ = GetOrgan();
        return organ ? organ->GetCaption() : QString();
    }
    case 2: {
        Ref<IPathTextAble> path = query<IPathTextAble>(GetOrgan());
        return path ? path->GetPathText() : QString();
    }
    case 3:
        return Summary;
    case 4:
        return QVariant::fromValue(GetSum());
    case 5:
        return QVariant::fromValue(Amount);
    case 6:
        return Direction ? QStringLiteral("收入") : QStringLiteral("支出");
    case 7: {
        Ref<IPathTextAble> path = query<IPathTextAble>(GetAccountHeading());
        return path ? path->GetPathText() : QString();
    }
    case 8: {
        Ref<IAccountHeadingElement> heading = GetAccountHeading();
        return heading ? heading->GetHeadingName() : QString();
    }
    case 9:
        return EmployeeName;
    case 10:
        return PayStyle;
    case 11:
        return QVariant::fromValue(VrDate);
    case 12:
        return Comments;
    case 13:
        return GetTypeCaption();
    default:
        return QString();
    }
}

int TJournalAccountElement::RowColFlags(int column)
{
    if (column == 4)
        return cfCurrency | cfSummable;
    if (column == 5)
        return cfCurrency;
    return cfText;
}

QVariant TJournalAccountElement::SearchValue(int column)
{
    // The company column stays empty.
    return SearchColValue(this, QString(), EmployeeName, PayStyle, Amount, column);
}

} // namespace zq
