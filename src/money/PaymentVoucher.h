#pragma once
// What money received, money paid and fund vouchers share: the way of payment with the bill's
// dates, the amount and the handler; stored posted at once and never rewritten, but a draft's way
// of payment, handler and purpose may be edited; rechecked, unchecked, voided and, as voided
// drafts, deleted; numbered per business day; the two hold items of a series of entries.
#include "documents/KindVoucher.h"

namespace zq {

// The ways of payment, in this order.
const QStringList &PayStyleNames();

struct TPaymentKind
{
    QString Table;
    QString AcceptCaption, OffsetCaption, CashCaption; // type captions by the way of payment
    QString PageName, VoidPageName;
    Guid Manager;
    bool VoidStampsTime; // voiding sets ModifiedTime too
};

// The header of a payment kind's table: a stored draft keeps its number, date and remarks.
TDocColumns PaymentHeader();
// The way of payment and the bill's terms, which a draft's form may change, and the amount, which
// a stored draft keeps; the terms stay out of the select list unless termsSelected.
void AddPaymentColumns(TDocColumns &columns, bool termsSelected);

class TPaymentVoucher : public TKindVoucher
{
public:
    explicit TPaymentVoucher(const TPaymentKind &kind) : payment_(kind) {}

    void ClearFields() override;
    // Stored posted (or as a red copy), never as a draft.
    QList<TBoundStatement> GetInsertSQL() override;
    // A draft's columns its kind updates; nothing once posted.
    QList<TBoundStatement> GetUpdateSQL() override;
    QList<TBoundStatement> GetRedSQL() override { return {}; }
    QList<TBoundStatement> GetInvalidateSQL() override;
    QString GetTypeCaption() override;

    Guid GetManagerID() override { return payment_.Manager; }
    QString GetTableName() override { return payment_.Table; }
    QString GetHoldItemCaption(int index) override;
    bool GetHoldItemDefault(int index) override { return index == 0 || index == 1; }
    int GetHoldItemCount() override { return 2; }

    bool IsVoided() const;
    // The template of the document's status.
    QString PageName() const { return IsVoided() ? payment_.VoidPageName : payment_.PageName; }

    QString PayStyle;
    int PayStyleEx = 0;
    TDateTime AcceptDateFrom;
    TDateTime AcceptDateToo;
    Currency Amount;
    QString EmployeeName;

protected:
    void AssignPaymentTo(TPaymentVoucher *dest);

private:
    const TPaymentKind &payment_;
};

} // namespace zq
