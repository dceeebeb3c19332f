#pragma once
// The fund voucher (资金凭证): one income or expense booked against a heading, whose direction it
// copies, optionally with a counterpart of any kind (customer, provider, other unit). Its sum is
// the amount signed by the direction, so a list totals income less expense.
#include "PaymentVoucher.h"
#include "framework/comm/DocumentIntf.h"
#include "framework/comm/MasterDataIntf.h"
#include "framework/comm/ActionIntf.h"

namespace zq {

inline constexpr Guid GUID_JournalAccountKind = GUID_JournalAccountManager;

const TPaymentKind &JournalAccountKind();

// The fund voucher's header columns.
const TDocColumns &JournalColumns();

class TJournalAccountElement : public TPaymentVoucher
{
public:
    TJournalAccountElement() : TPaymentVoucher(JournalAccountKind()) {}

    const TDocColumns &Columns() override { return JournalColumns(); }
    Ref<IEditDialog> CreateEditor() override;
    QVariant GetViewContent() override;
    // Income counts up, expense down.
    Currency GetSum() override { return Direction ? Amount : -Amount; }

    void AssignTo(TJournalAccountElement *dest);
    Ref<IAccountHeadingElement> GetAccountHeading();
    Ref<IOrganElement> GetOrgan();
    QString className() const override { return QStringLiteral("TJournalAccountElement"); }

    Guid Organ_IID;
    int OrganType = 0;
    QString Summary;
    Guid AccountHeadIID;
    bool Direction = false;

private:
    Ref<IAccountHeadingElement> heading_;
    Ref<IOrganElement> organ_;
};

ZQ_DOCUMENT_ROWS(TJournalAccountElement, TAdvJournalAccountElement, TSrchJournalAccountElement)

} // namespace zq
