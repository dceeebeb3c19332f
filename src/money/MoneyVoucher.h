#pragma once
// Money received from a customer and money paid to a provider: stored posted at once and never
// rewritten; rechecked, unchecked, voided and, as voided drafts, deleted. A document that a
// receipt or issue generated names it in ComeFrom, and its page links to it.
#include "PaymentVoucher.h"
#include "framework/comm/DocumentIntf.h"
#include "framework/comm/MasterDataIntf.h"
#include "framework/comm/ActionIntf.h"

namespace zq {

inline constexpr Guid GUID_ReceiveMoneyKind = GUID_ReceiveMoneyManager;
inline constexpr Guid GUID_PayMoneyKind = GUID_PayMoneyManager;

struct TMoneyKind : TPaymentKind
{
    bool Receive;
    QString NameColumn, PartnerColumn;
};

const TMoneyKind &ReceiveMoneyKind();
const TMoneyKind &PayMoneyKind();

// The header columns of a money kind.
const TDocColumns &MoneyColumns(const TMoneyKind &kind);

class TMoneyVoucher : public TPaymentVoucher
{
public:
    explicit TMoneyVoucher(const TMoneyKind &kind) : TPaymentVoucher(kind), kind_(kind) {}

    void ClearFields() override;
    const TDocColumns &Columns() override { return MoneyColumns(kind_); }
    Ref<IEditDialog> CreateEditor() override;
    QVariant GetViewContent() override;
    Currency GetSum() override { return Amount; }

    // The number search's own column values.
    QVariant SearchValue(int column);

    void AssignTo(TMoneyVoucher *dest);
    Ref<IOrganise> GetPartner();
    // The counterpart's caption, else the name stored with the document.
    QString PartnerText();
    // The document that generated this one, as a link with its type and number; empty for a
    // document entered by hand.
    QString SourceLinkHtml();
    const TMoneyKind &Kind() const { return kind_; }

    QString PartnerName; // Customer_Name / Provider_Name
    Guid PartnerIID;     // Customer_IID / Provider_IID
    QString UseFor;
    QString ComeFrom;

private:
    const TMoneyKind &kind_;
    TKeptLookup<IOrganise> partner_;
};

class TReceiveMoneyElement : public TMoneyVoucher
{
public:
    TReceiveMoneyElement() : TMoneyVoucher(ReceiveMoneyKind()) {}
    Ref<ICustomerElement> GetCustomer() { return query<ICustomerElement>(GetPartner()); }
    QString className() const override { return QStringLiteral("TReceiveMoneyElement"); }
    QString &Customer_Name = PartnerName;
    Guid &Customer_IID = PartnerIID;
};

class TPayMoneyElement : public TMoneyVoucher
{
public:
    TPayMoneyElement() : TMoneyVoucher(PayMoneyKind()) {}
    Ref<IProviderElement> GetProvider() { return query<IProviderElement>(GetPartner()); }
    QString className() const override { return QStringLiteral("TPayMoneyElement"); }
    QString &Provider_Name = PartnerName;
    Guid &Provider_IID = PartnerIID;
};

ZQ_DOCUMENT_ROWS(TReceiveMoneyElement, TAdvReceiveMoneyElement, TSrchReceiveMoneyElement)
ZQ_DOCUMENT_ROWS(TPayMoneyElement, TAdvPayMoneyElement, TSrchPayMoneyElement)

} // namespace zq
