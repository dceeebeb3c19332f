#pragma once
// Money received from a customer and money paid to a provider: stored posted at once and never
// rewritten; rechecked, unchecked, voided and, as voided drafts, deleted.
#include "documents/KindVoucher.h"
#include "framework/comm/DocumentIntf.h"
#include "framework/comm/MasterDataIntf.h"

namespace zq {

inline constexpr Guid GUID_ReceiveMoneyKind = GUID_ReceiveMoneyManager;
inline constexpr Guid GUID_PayMoneyKind = GUID_PayMoneyManager;

// The ways of payment, in this order.
const QStringList &PayStyleNames();

struct TMoneyKind
{
    bool Receive;
    QString Table, NameColumn, PartnerColumn;
    QString AcceptCaption, OffsetCaption, CashCaption;
    QString PageName, VoidPageName;
    Guid Manager;
};

const TMoneyKind &ReceiveMoneyKind();
const TMoneyKind &PayMoneyKind();

class TMoneyVoucher : public TKindVoucher
{
public:
    explicit TMoneyVoucher(const TMoneyKind &kind) : kind_(kind) {}

    void ClearFields() override;
    void SetFieldValue(int column, const QVariant &value) override;
    QString GetInsertSQL() override;
    QString GetUpdateSQL() override { return {}; }
    QString GetRedSQL() override { return {}; }
    QString GetSelectSQL() override;
    QString GetInvalidateSQL() override;
    Ref<IEditDialog> CreateEditor() override { return {}; }
    QString GetTypeCaption() override;
    QVariant GetViewContent() override;

    Guid GetManagerID() override { return kind_.Manager; }
    QString GetTableName() override { return kind_.Table; }
    Currency GetSum() override { return Amount; }
    QString GetHoldItemCaption(int index) override;
    bool GetHoldItemDefault(int index) override { return index == 0 || index == 1; }
    int GetHoldItemCount() override { return 2; }

    void AssignTo(TMoneyVoucher *dest);
    Ref<IOrganise> GetPartner();
    // The counterpart's caption, else the name stored with the document.
    QString PartnerText();
    const TMoneyKind &Kind() const { return kind_; }

    QString PartnerName; // Customer_Name / Provider_Name
    Guid PartnerIID;     // Customer_IID / Provider_IID
    QString PayStyle;
    int PayStyleEx = 0;
    TDateTime AcceptDateFrom;
    TDateTime AcceptDateToo;
    Currency Amount;
    QString EmployeeName;
    QString UseFor;
    QString ComeFrom;

private:
    const TMoneyKind &kind_;
    Ref<IOrganise> partner_;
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

// Columns of the period lists' rows: ten own columns before the common four.
QString MoneyColCaption(const TMoneyKind &kind, int column);
QVariant MoneyColValue(TMoneyVoucher *d, int column);
int MoneyColFlags(const TMoneyKind &kind, int column);
inline int MoneyColumnHidden(int column)
{
    return column == 2 || column == 9 ? 1 : 0;
}
QVariant MoneySearchValue(TMoneyVoucher *d, int column);

#define ZQ_MONEY_ROWS(Base, Adv, Srch)                                                                       \
    class Adv : public Base                                                                                  \
    {                                                                                                        \
    public:                                                                                                  \
        int GetOwnColCount() override { return 10; }                                                         \
        QString GetOwnColCaption(int c) override { return MoneyColCaption(Kind(), c); }                      \
        QVariant GetOwnColValue(int c) override { return MoneyColValue(this, c); }                           \
        int GetOwnColumnHidden(int c) override { return MoneyColumnHidden(c); }                              \
        int GetOwnColFlags(int c) override { return MoneyColFlags(Kind(), c); }                              \
        QString className() const override { return QStringLiteral(#Adv); }                                  \
    };                                                                                                       \
    class Srch : public Base                                                                                 \
    {                                                                                                        \
    public:                                                                                                  \
        int GetOwnColCount() override { return 7; }                                                          \
        QString GetOwnColCaption(int c) override;                                                            \
        QVariant GetOwnColValue(int c) override { return MoneySearchValue(this, c); }                        \
        int GetOwnColumnHidden(int) override { return 0; }                                                   \
        int GetOwnColFlags(int c) override;                                                                  \
        QString className() const override { return QStringLiteral(#Srch); }                                 \
    };

ZQ_MONEY_ROWS(TReceiveMoneyElement, TAdvReceiveMoneyElement, TSrchReceiveMoneyElement)
ZQ_MONEY_ROWS(TPayMoneyElement, TAdvPayMoneyElement, TSrchPayMoneyElement)

} // namespace zq
