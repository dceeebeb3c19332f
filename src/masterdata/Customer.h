#pragma once
// A customer (客户): its record in ECustomer, its page, its price rule and its receivables.
#include "framework/comm/MasterDataIntf.h"
#include "framework/opclass/DBBaseElement.h"

namespace zq {

// Pages linked from a customer: its statement of dealings and its issue ledger.
inline constexpr Guid GUID_CustomerDealings = Guid::literal("{8EFC302A-7954-441F-803F-33A422908ED4}");
inline constexpr Guid GUID_CustomerIssueLedger = Guid::literal("{76449A09-EE0A-439E-80A6-AADF3C7D47E6}");

class TCustomerElement : public TDBBaseElement,
                         public ICustomerElement,
                         public IOrganElement,
                         public ILinkManElement,
                         public IPictureElement,
                         public IPathTextAble,
                         public IHoldMenuAble,
                         public IListItem,
                         public IAuthorityAble
{
    ZQ_INTERFACES(TDBBaseElement, ICustomerElement, IOrganElement, ILinkManElement, IPictureElement, IPathTextAble,
                  IHoldMenuAble, IListItem, IAuthorityAble)
public:
    // ---- Virtual operations, in slot order ----------------------------------------------------
    QString GetName() override { return CustomerName; }
    QString GetHint() override { return CustomerName + QStringLiteral("\r\n") + SerialCode; }
    QString GetSearchText() override { return CustomerName + QStringLiteral("\r\n") + SerialCode; }
    void ClearFields() override;
    QString GetTypeCaption() override { return QStringLiteral("客户目录"); }
    QVariant GetViewContent() override;
    HResult BeforeSave() override;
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
    QString GetImageURL() override { return QStringLiteral("res://kestromaui.dll/CUSTOMERELEMENT.BMP"); }
    Guid GetImageKindIDOf() override { return GUID_KindCustomer; }
    QString GetImgURL() override { return ImgURL; }
    QString GetPathText() override;
    Guid GetAuthorityID() override { return GUID_ModuleCustomer; }
    int GetActionRightBit(int action) override { return TDBBaseElement::GetActionRightBit(action); }
    int GetStatus() override { return TDBBaseElement::GetStatus(); }
    void SetStatus(int status) override { TDBBaseElement::SetStatus(status); }

    QString GetHoldKey() override { return className(); }
    QString GetHoldItemCaption(int index) override;
    bool GetHoldItemDefault(int index) override { return index == 0 || index == 1; }
    int GetHoldItemCount() override { return 2; }

    int GetColCount() override { return 10; }
    QString GetColCaption(int column) override;
    QVariant GetColValue(int column) override;

    // ---- ICustomerElement, IOrganise, IOrganElement, ILinkManElement --------------------------
    QString GetOrganCaption() override { return QStringLiteral("客户:") + CustomerName; }
    QString GetPhone() override { return Phone; }
    QString GetSpokesmanName() override { return Spokesman_Name; }
    QString GetAnchorHtml() override;
    QString GetCustomerName() override { return CustomerName; }
    QString GetAddress() override { return Address; }
    QString GetTaxCode() override { return TaxCode; }
    QString GetBankOfDeposit() override { return Bankofdeposit; }
    QString GetBankAccount() override { return Acount; }
    int GetPriceRate() override { return PriceRate; }
    int GetPriceStyle() override { return PriceStyle; }
    Currency GetTotalReceivable() override;
    Currency GetOpeningReceivable() override { return ReceiveAble; }
    TDateTime GetEstablishTime() override { return EstablishTime; }
    QString GetPriceStyleText() override;
    HResult SetFrequency(int weight) override;
    QString GetOrganName() override { return CustomerName; }
    QString GetZIP() override { return ZIP; }
    int GetOrganType() override { return 0; }
    QString GetContactName() override { return Spokesman_Name; }
    QString GetContactPhone() override { return Phone; }
    QString GetContactExtra() override { return {}; }
    QString GetContactEmail() override { return Email; }

    // ---- Record operations --------------------------------------------------------------------
    void ResetForNew(int holdMask);
    // True when another customer has the name; a query that cannot run counts as taken.
    bool IsCustomerNameTaken(const QString &name);
    // 0 read, 1 no row (amount 0), E_FAIL (amount 0).
    HResult GetDocumentReceivable(Currency &amount);
    HResult GetReceivedAmount(Currency &amount);
    void AssignTo(TCustomerElement *dest);

    QString className() const override { return QStringLiteral("TCustomerElement"); }

    QString SerialCode;
    QString CustomerName;
    QString Spokesman_Name;
    QString Address;
    QString Phone;
    QString ZIP;
    QString Fax;
    QString Email;
    int PriceRate = 0;
    int PriceStyle = 0;
    Currency MaxReceiveAble;
    Currency ReceiveAble;
    QString TaxCode;
    QString Bankofdeposit;
    QString Acount;
    QString ImgURL;

private:
    HResult amountOf(const QString &sql, Currency &amount);
    Ref<IInterface> folder_;
};

// The customer of that GUID read from the book; null when it cannot be loaded.
Ref<ICustomerElement> LoadCustomer(IAdoAccountBookElement *book, const Guid &id);

} // namespace zq
