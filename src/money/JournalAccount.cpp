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

QString JournalSelectColumns()
{
    return QStringLiteral(
        "IID,Status,Comments,SN,VrDate,EstablishTime,ModifiedTime, Organ_IID,OrganType,Summary,"
        "PayStyle,Amount,AccountHeadIID,Direction,EmployeeName");
}

void TJournalAccountElement::SetFieldValue(int column, const QVariant &value)
{
    if (column == 0) {
        if (!value.isNull())
            SetID(Guid::fromStringOrNull(value.toString()));
        return;
    }
    if (SetCommonFieldValue(column, value) || value.isNull() || !value.isValid())
        return;
    switch (column) {
    case 7:
        Organ_IID = VariantToGuid(value);
        break;
    case 8:
        OrganType = value.toInt();
        break;
    case 9:
        Summary = value.toString();
        break;
    case 10:
        PayStyle = value.toString();
        break;
    case 11:
        Amount = VariantToCurrency(value);
        break;
    case 12:
        AccountHeadIID = VariantToGuid(value);
        break;
    case 13:
        // A file book stores true as -1, a server book as 1.
        Direction = value.metaType() == QMetaType::fromType<bool>() ? value.toBool() : value.toInt() != 0;
        break;
    case 14:
        EmployeeName = value.toString();
        break;
    }
}

QString TJournalAccountElement::GetSelectSQL()
{
    return Format(QStringLiteral("select %0:s From VJournalAccount where IID= %1:s;"),
                  {JournalSelectColumns(), GuidToSQL(GetID())});
}

QString TJournalAccountElement::GetInsertSQL()
{
    if (Status != vsPosted && Status != vsRedCopy)
        return {};
    return Format(
        QStringLiteral(
            "insert into VJournalAccount(IID,Comments,SN,VrDate,Status, Organ_IID,OrganType,Summary,PayStyle,"
            "PayStyleEx,AcceptDateFrom,AcceptDateToo,Amount,AccountHeadIID,Direction,EmployeeName) values "
            "(%0:s,%1:s,%2:s,%3:s,%4:s,%5:s,%6:s,%7:s,%8:s,%9:s,%10:s,%11:s,%12:s,%13:s,%14:s,%15:s);"),
        {GuidToSQL(GetID()), QuoteStr(Comments), QuoteStr(SN), DateTimeToSQL(VrDate), QString::number(Status),
         GuidToSQL(Organ_IID), QString::number(OrganType), QuoteStr(Summary), QuoteStr(PayStyle),
         QString::number(PayStyleEx), DateTimeToSQL(AcceptDateFrom), DateTimeToSQL(AcceptDateToo),
         MoneyToSQL(Amount), GuidToSQL(AccountHeadIID),
         GetSqlDataConn() ? GetSqlDataConn()->BoolToSQL(Direction) : QString::number(int(Direction)),
         QuoteStr(EmployeeName)});
}

QStringList TJournalAccountElement::DraftColumns()
{
    auto c = GetSqlDataConn();
    return {QStringLiteral("Organ_IID=") + GuidToSQL(Organ_IID),
            QStringLiteral("OrganType=") + QString::number(OrganType),
            QStringLiteral("Summary=") + QuoteStr(Summary),
            QStringLiteral("AccountHeadIID=") + GuidToSQL(AccountHeadIID),
            QStringLiteral("Direction=") + (c ? c->BoolToSQL(Direction) : QString::number(int(Direction)))};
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
