#pragma once
// The quotation: parts, quantities and prices offered to a customer or asked of a provider, with
// one discount over the whole. It moves no stock and no money: stored as 0, rechecked, voided or
// deleted, never posted. Receipts and issues take its lines over by its number.
#include <QDomDocument>

#include "KindVoucher.h"
#include "VoucherLists.h"
#include "framework/comm/DocumentIntf.h"
#include "framework/comm/MasterDataIntf.h"

namespace zq {

struct IQuotationElement : IInterface
{
    ZQ_IID(IInterface, IID_IQuotationElement)
    // The "Wareset" element of the stored lines; null when the text does not parse.
    virtual QDomElement GetWareSetXmlNode() = 0;
    // The amount after the discount.
    virtual Currency GetWareAmount() = 0;
    virtual Ref<IOrganElement> GetOrganise() = 0;
    virtual Ref<IProviderElement> GetProvider() = 0;
    virtual Ref<ICustomerElement> GetCustomer() = 0;
    virtual Ref<IWareSet> GetWareSet() = 0;
};

// The quotation's header columns.
const TDocColumns &QuotationColumns();

class TQuotationElement : public TKindVoucher, public IQuotationElement
{
    ZQ_INTERFACES(TKindVoucher, IQuotationElement)
public:
    Guid GetID() override { return TKindVoucher::GetID(); }

    // ---- Virtual operations ---------------------------------------------------------------------
    void ClearFields() override;
    HResult GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged) override;
    int GetActionsForStatus(int status) override;
    // Stored with the table's default status; its number never changes once stored.
    const TDocColumns &Columns() override { return QuotationColumns(); }
    QList<TBoundStatement> GetInvalidateSQL() override;
    QList<TBoundStatement> GetDeleteSQL() override;
    Ref<IEditDialog> CreateEditor() override;
    bool CanDelete(QString &reason) override;
    QString GetTypeCaption() override { return QStringLiteral("报价单"); }
    QVariant GetViewContent() override;
    // Stored as 0, never posted.
    bool IsPostingKind() override { return false; }
    // Whatever its status, a voided quotation is -2.
    int VoidedStatus(int) override { return vsInvalidDraft; }

    Guid GetManagerID() override { return GUID_QuotationManager; }
    QString GetTableName() override { return QStringLiteral("VQuotation"); }
    Currency GetSum() override { return WareAmount; }
    const TVoucherPrintKind *PrintKind() override;
    // The counterpart, date and number, the lines, the discount and the total in capitals.
    TVoucherPrintContent GetPrintContent(const TVoucherPrintOptions &options) override;

    // ---- IQuotationElement ---------------------------------------------------------------------
    QDomElement GetWareSetXmlNode() override;
    Currency GetWareAmount() override { return WareAmount; }
    Ref<IOrganElement> GetOrganise() override;
    Ref<IProviderElement> GetProvider() override { return query<IProviderElement>(GetOrganise()); }
    Ref<ICustomerElement> GetCustomer() override { return query<ICustomerElement>(GetOrganise()); }
    Ref<IWareSet> GetWareSet() override { return DisplayLines(Lines(), IID_IQuotationElement); }

    QString GetHoldItemCaption(int index) override;
    bool GetHoldItemDefault(int index) override { return index >= 0 && index < 3; }
    int GetHoldItemCount() override { return 3; }

    // True when another quotation, of any status, has the number.
    bool IsSNTaken(const QString &number);
    // A new entry after a saved one: bit 0 a new number, bit 1 the date, bit 2 the person kept.
    void ResetForNew(int holdFlags) override;
    // The whole percent the stored amounts carry: the amount after the discount over the lines'
    // total; 100 without lines.
    int DiscountPercent();
    QString className() const override { return QStringLiteral("TQuotationElement"); }

    int Organ_Type = 0;
    Guid Organ_IID;
    // The line text, read first when the document is a list's row read without it.
    const QString &Lines()
    {
        EnsureLines();
        return WareSetXML;
    }

    QString WareSetXML;
    QString WareSetSummary;
    Currency WareAmount;
    Currency WareNumber;
    QString EmployeeName;

private:
    Ref<IOrganElement> organ_;
    QDomDocument lineDoc_;
};

ZQ_DOCUMENT_ROWS(TQuotationElement, TAdvQuotationElement, TSrchQuotationElement)

const TVoucherListKind &QuotationListKind();

ZQ_KIND_LIST(TThisWeekQuotation, QuotationListKind, Period, Week, "{944A27A3-2CA1-496D-9ACC-17C13FA7ECD5}",
             "本周报价单", "", GUID_NULL)
ZQ_KIND_LIST(TThisMonthQuotation, QuotationListKind, Period, Month, "{F6713997-35CB-450B-A20D-6274EBC80225}",
             "本月报价单", "", GUID_NULL)
ZQ_KIND_LIST(TPriorMonthQuotation, QuotationListKind, Period, PriorMonth,
             "{8095CF63-80B1-42E7-9863-E28C8FB2A8F1}", "上月报价单", "", GUID_NULL)
ZQ_KIND_LIST(TThisYearQuotation, QuotationListKind, Period, Year, "{C31F9A33-2B14-4685-953E-94F93A543DD1}",
             "本年报价单", "", GUID_NULL)
ZQ_KIND_LIST(TAllQuotation, QuotationListKind, All, Day, "{B725B107-6489-41CE-BDED-604ED0F9ADF4}",
             "所有报价单", "所有报价单  ", GUID_NULL)

class TQuotationManager : public TKindManager
{
public:
    TQuotationManager();
    Guid GetImageKindID() override { return GUID_KindQuotationManager; }
    int GetImageIndex() override { return 0; }
    QString className() const override { return QStringLiteral("TQuotationManager"); }
};

} // namespace zq
