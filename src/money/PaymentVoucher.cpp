/*
 * Holds what the payment documents share: the ways of payment, the common columns, the statements
 * that store, change and void a record, and the copying of the common fields. The statement
 * methods decide by Status and return an empty list when the document's state does not permit the
 * step. Insert and update are built from the header columns of the concrete kind, while voiding is
 * written out here against the kind's table. GetTypeCaption and IsVoided choose the caption and
 * the page that the document shows.
 */
#include "PaymentVoucher.h"

#include "framework/comm/Format.h"

namespace zq {

// GetTypeCaption relies on positions 1 and 4, so new names belong at the end.
const QStringList &PayStyleNames()
{
    static const QStringList names = {QStringLiteral("现金"), QStringLiteral("承兑汇票"),
                                      QStringLiteral("电子汇兑"), QStringLiteral("支票"),
                                      QStringLiteral("抵扣凭证")};
    return names;
}

void TPaymentVoucher::ClearFields()
{
    TKindVoucher::ClearFields();
    PayStyle.clear();
    Amount = Currency();
}

TDocColumns PaymentHeader()
{
    TDocColumns t;
    t.Column(QStringLiteral("Comments")).NotUpdated();
    t.Column(QStringLiteral("SN")).NotUpdated();
    t.Column(QStringLiteral("VrDate")).NotUpdated();
    return t;
}

void AddPaymentColumns(TDocColumns &columns, bool termsSelected)
{
    using C = TDocColumn;
    using P = TPaymentVoucher;
    // PayStyle and Amount do not pass through term and so are selected in either case.
    auto term = [termsSelected](TDocColumn c) { return termsSelected ? c : c.NotSelected(); };
    columns << C::Of("PayStyle", &P::PayStyle) << term(C::Of("PayStyleEx", &P::PayStyleEx))
            << term(C::Of("AcceptDateFrom", &P::AcceptDateFrom))
            << term(C::Of("AcceptDateToo", &P::AcceptDateToo)) << C::Of("Amount", &P::Amount).NotUpdated();
}

QList<TBoundStatement> TPaymentVoucher::GetInsertSQL()
{
    if (Status != vsPosted && Status != vsRedCopy)
        return {};
    return {HeaderInsertBound()};
}

QList<TBoundStatement> TPaymentVoucher::GetUpdateSQL()
{
    // Only a stored draft is written again: by its form (still a draft) or by its posting. The
    // condition keeps any other row as it is.
    if (Status != vsDraft && Status != vsPosted)
        return {};
    return {HeaderUpdateBound(int(vsDraft))};
}

QList<TBoundStatement> TPaymentVoucher::GetInvalidateSQL()
{
    // Zero means that this status cannot be voided, and then no statement is made.
    const int to = VoidedStatusOf(Status);
    if (!to)
        return {};
    const QString stamp = payment_.VoidStampsTime ? QStringLiteral(",ModifiedTime=") + NowSQL() : QString();
    // The values bind to $1 to $5 in order. The stamp begins with its own comma, so it can follow
    // $1 directly or be empty. The status condition leaves a row alone that has meanwhile been
    // voided.
    return {{QStringLiteral("update %1 set Status=$1%2 Where IID=$2 and Status in ($3,$4,$5)")
                 .arg(payment_.Table, stamp),
             {to, QVariant::fromValue(GetID()), int(vsDraft), int(vsPosted), int(vsRechecked)}}};
}

QString TPaymentVoucher::GetTypeCaption()
{
    // 承兑汇票 is at 1 and 抵扣凭证 at 4. The other ways of payment, and an unknown or empty one, where
    // indexOf gives -1, take the cash caption.
    const int at = PayStyleNames().indexOf(PayStyle);
    if (at == 1)
        return payment_.AcceptCaption;
    if (at == 4)
        return payment_.OffsetCaption;
    return payment_.CashCaption;
}

QString TPaymentVoucher::GetHoldItemCaption(int index)
{
    // An index other than 0 or 1 gives a null string, in line with the count of 2.
    return index == 0 ? QStringLiteral("自动编号") : index == 1 ? QStringLiteral("保持收款时间") : QString();
}

bool TPaymentVoucher::IsVoided() const
{
    return Status == vsInvalidDraft || Status == vsInvalidPosted || Status == vsInvalidRechecked;
}

void TPaymentVoucher::AssignPaymentTo(TPaymentVoucher *dest)
{
    if (!dest || dest == this)
        return;
    // The qualified call runs the base record's own copy, whatever a derived class declares as
    // AssignTo. The target's payment_ stays as it was.
    TDBVoucher::AssignTo(dest);
    dest->PayStyle = PayStyle;
    dest->PayStyleEx = PayStyleEx;
    dest->AcceptDateFrom = AcceptDateFrom;
    dest->AcceptDateToo = AcceptDateToo;
    dest->Amount = Amount;
    dest->EmployeeName = EmployeeName;
}

} // namespace zq
