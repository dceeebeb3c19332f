#pragma once
// A provider (供货商): its record in EProvider, its page, its payables and the default mark.
#include "framework/comm/MasterDataIntf.h"
#include "framework/opclass/DBBaseElement.h"

namespace zq {

// Pages linked from a provider: its statement of dealings and its purchase list.
inline constexpr Guid GUID_ProviderDealings = Guid::literal("{B4CA809F-48C5-42AA-AE0A-59972464317D}");
inline constexpr Guid GUID_ProviderPurchases = Guid::literal("{38E548B5-1658-427D-AC3C-62EA4771CEE9}");

class TProviderElement : public TDBBaseElement,
                         public IHoldMenuAble,
                         public IPathTextAble,
                         public IAuthorityAble,
                         public IOrganElement,
                         public IProviderElement,
                         public IListItem
{
    ZQ_INTERFACES(TDBBaseElement, IHoldMenuAble, IPathTextAble, IAuthorityAble, IOrganElement, IProviderElement,
                  IListItem)
public:
    // ---- Virtual operations, in slot order ----------------------------------------------------
    QString GetName() override { return ProviderName; }
    QString GetHint() override { return ProviderName + QStringLiteral("\r\n") + Phone; }
    QString GetSearchText() override { return ProviderName + QStringLiteral("\r\n") + SerialCode; }
    void ClearFields() override;
    HResult GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged) override;
    QString GetTypeCaption() override { return QStringLiteral("供货商目录"); }
    QVariant GetViewContent() override;
    void SetFieldValue(int column, const QVariant &value) override;
    QString GetInsertSQL() override;
    QString GetUpdateSQL() override;
    QString GetSelectSQL() override;
    QString GetUnchangedCountSQL() override;
    Ref<IEditDialog> CreateEditor() override { return {}; }

    QString GetDeleteSQL() override;
    QString GetDisableSQL() override;
    QString GetEnableSQL() override;
    QString GetInUseCountSQL() override;
    QString GetExistsCountSQL() override;

    // ---- Element texts ------------------------------------------------------------------------
    Guid GetID() override { return TDBBaseElement::GetID(); }
    QString GetCaption() override { return GetName(); }
    QString GetHref() override;
    QString GetImageURL() override { return QStringLiteral("res://kestromaui.dll/PROVIDERELEMENT.BMP"); }
    Guid GetImageKindIDOf() override { return GUID_KindProvider; }
    QString GetPathText() override;
    Guid GetAuthorityID() override { return GUID_ModuleProvider; }
    int GetActionRightBit(int action) override { return TDBBaseElement::GetActionRightBit(action); }
    int GetStatus() override { return TDBBaseElement::GetStatus(); }
    void SetStatus(int status) override { TDBBaseElement::SetStatus(status); }

    QString GetHoldKey() override { return className(); }
    QString GetHoldItemCaption(int index) override { return index == 0 ? QStringLiteral("自动编号") : QString(); }
    bool GetHoldItemDefault(int index) override { return index == 0; }
    int GetHoldItemCount() override { return 1; }

    int GetColCount() override { return 9; }
    QString GetColCaption(int column) override;
    QVariant GetColValue(int column) override;

    // ---- IOrganise, IOrganElement, IProviderElement -------------------------------------------
    QString GetOrganCaption() override { return QStringLiteral("供货商:") + ProviderName; }
    QString GetPhone() override { return Phone; }
    QString GetSpokesmanName() override { return Spokesman_Name; }
    QString GetAnchorHtml() override;
    QString GetOrganName() override { return ProviderName; }
    QString GetZIP() override { return ZIP; }
    QString GetAddress() override { return Address; }
    int GetOrganType() override { return 1; }
    HResult SetFrequency(int weight) override;
    Currency GetTotalPayable() override;
    Currency GetOpeningPayable() override { return PayAble; }
    TDateTime GetEstablishTime() override { return EstablishTime; }

    // ---- Record operations --------------------------------------------------------------------
    // True when another provider (disabled ones too) has the name; a failed query counts as taken.
    bool IsNameTaken(const QString &name);
    // Asks, then marks this provider as the default and clears the mark of any other in the
    // same transaction: 0 done, 1 declined or not allowed, E_FAIL.
    HResult SetAsDefault();
    void PrepareNew(int holdMask);
    // 0 read, 1 no row, E_FAIL; the amount is 0 unless a value was read.
    HResult GetPayableAmount(Currency &amount);
    HResult GetPaidAmount(Currency &amount);
    // The list values of 共计应付 and 已付: an amount, or "Err" when the query failed.
    QVariant GetTotalPayableValue();
    QVariant GetPaidValue();
    void AssignTo(TProviderElement *dest);

    QString className() const override { return QStringLiteral("TProviderElement"); }

    QString SerialCode;
    QString ProviderName;
    QString Spokesman_Name;
    QString Address;
    QString Phone;
    QString ZIP;
    QString Fax;
    QString Email;
    Currency PayAble;
    QString TaxCode;
    QString Bankofdeposit;
    QString Acount;

private:
    HResult amountOf(const QString &sql, Currency &amount);
    QVariant computeTotalPayableValue();
    QVariant computePaidValue();
    Ref<IInterface> folder_;
};

} // namespace zq
