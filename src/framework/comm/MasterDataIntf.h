#pragma once
// The product's master-data interfaces and the fixed GUIDs of the master-data modules, as the
// framework, the shell, the documents and the reports use them. Implemented by the master data.
#include "Currency.h"
#include "DateTime.h"
#include "ElementIntf.h"

namespace zq {

struct IWareSet;

// A counterpart as shown on a document.
struct IOrganise : IHrefElement
{
    ZQ_IID(IHrefElement, "{9CDF6FFD-7E86-4B33-A821-57FCAF832F14}")
    // "客户:" or "供货商:" followed by the name.
    virtual QString GetOrganCaption() = 0;
    virtual QString GetPhone() = 0;
    virtual QString GetAnchorHtml() = 0;
};

struct ICustomerElement : IOrganise
{
    ZQ_IID(IOrganise, "{6C421C36-669D-4E96-B23F-B9BB92B0B470}")
    virtual QString GetCustomerName() = 0;
    virtual QString GetAddress() = 0;
    virtual QString GetTaxCode() = 0;
    virtual QString GetBankOfDeposit() = 0;
    virtual QString GetBankAccount() = 0;
    virtual int GetPriceRate() = 0;
    // 0 last sale price to the customer, 1 reference sale price x rate %, 2 weighted
    // purchase price x rate %.
    virtual int GetPriceStyle() = 0;
    // Opening receivable plus the documents' amounts (what was invoiced, not what is owed).
    virtual Currency GetTotalReceivable() = 0;
    virtual Currency GetOpeningReceivable() = 0;
    // What the customer still owes: the total less the money received, as its statement ends.
    virtual Currency GetReceivableBalance() = 0;
    virtual TDateTime GetEstablishTime() = 0;
    virtual QString GetAnchorHtml() = 0;
    virtual QString GetPriceStyleText() = 0;
    virtual HResult SetFrequency(int weight) = 0;
};

struct IProviderElement : IOrganise
{
    ZQ_IID(IOrganise, "{C4E2A0A5-8B3A-4838-9CDB-C1050C57753F}")
    virtual HResult SetFrequency(int weight) = 0;
    virtual Currency GetTotalPayable() = 0;
    virtual Currency GetOpeningPayable() = 0;
    // What is still owed to the provider: the total less the money paid.
    virtual Currency GetPayableBalance() = 0;
    virtual TDateTime GetEstablishTime() = 0;
    virtual QString GetAnchorHtml() = 0;
};

// A record with an illustration picture (a file path), shown behind its list.
struct IPictureElement : IInterface
{
    ZQ_IID(IInterface, "{3F6A2C81-95D4-4B7E-B0C3-6E2D1A8F4B90}")
    virtual QString GetImgURL() = 0;
};

// Marks an other business unit; no operations of its own.
struct IRefOrganElement : IHrefElement
{
    ZQ_IID(IHrefElement, "{9E650AF8-6518-4411-9DAD-46C490C98610}")
};

// The contact of a customer: the short-message page sends to GetContactPhone.
struct ILinkManElement : IHrefElement
{
    ZQ_IID(IHrefElement, "{F7DE741C-8E70-4880-8484-297BE742BFB3}")
    virtual QString GetContactEmail() = 0;
    virtual HResult SetFrequency(int weight) = 0;
};

// A part: its texts, its store positions, and the prices and stock figures computed from the
// stock rows. Quantities are whole numbers; dates 0 mean none.
struct IWareElement : IHrefElement
{
    ZQ_IID(IHrefElement, "{E3B97FDF-6BC8-4905-8098-19BB7C11CE13}")
    virtual int GetFrequency() = 0;
    virtual QString GetSerialCode() = 0;
    virtual QString GetWareName() = 0;
    virtual QString GetFactorySN() = 0;
    virtual QString GetApplyFor() = 0;
    virtual QString GetUnitName() = 0;
    virtual QString GetOtherDeploy() = 0;
    virtual QString GetManufacturerName() = 0;
    virtual QString GetBarCode() = 0;
    // 0 unless the part has an assembly model.
    virtual Currency GetAssemblyCostPrice() = 0;
    // Stock per store room, one "name=qty" a line.
    virtual QString GetStockText() = 0;
    virtual QString GetAnchorHtml() = 0;
    virtual bool IsAssembly() = 0;
    virtual QString GetStockPosition(const Guid &storeRoom) = 0;
    // In memory only.
    virtual void SetStockPosition(const Guid &storeRoom, const QString &position) = 0;
    virtual HResult ShowInventoryDialog() = 0;
    // 1 cancelled or not shown, else the result of saving the positions.
    virtual HResult ShowStockPositionDialog() = 0;
    virtual HResult SetFrequency(int weight) = 0;
    virtual HResult ShowAssemblyModelDialog() = 0;
    // Fills set (a new general line set when null) with the model's lines times factor.
    virtual HResult GetAssemblyModel(Ref<IWareSet> &set, float factor) = 0;
    // Drops the remembered stock and purchase prices after the stock rows changed.
    virtual HResult ClearCachedValues() = 0;
    virtual TDateTime GetLastInDate() = 0;
    virtual TDateTime GetStoreRoomLastInDate(const Guid &storeRoom) = 0;
    virtual TDateTime GetStoreRoomFirstInDate(const Guid &storeRoom) = 0;
    // Quantities of a date range (both ends included); the result is the query's.
    virtual HResult GetStoreRoomInQuantity(const TDateTime &first, const TDateTime &last,
                                           const Guid &storeRoom, int &quantity) = 0;
    virtual HResult GetStoreRoomOutQuantity(const TDateTime &first, const TDateTime &last,
                                            const Guid &storeRoom, int &quantity) = 0;
    virtual HResult GetInQuantity(const TDateTime &first, const TDateTime &last, int &quantity) = 0;
    virtual HResult GetOutQuantity(const TDateTime &first, const TDateTime &last, int &quantity) = 0;
    virtual int GetStock() = 0;
    // The stock over all rooms as the book holds it, fractions of a decimal unit included.
    virtual Currency GetStockExact() = 0;
    virtual int GetStoreRoomStock(const Guid &storeRoom) = 0;
    // The room's stock as the book holds it, fractions of a decimal unit included.
    virtual Currency GetStoreRoomStockExact(const Guid &storeRoom) = 0;
    // What a store room should hold for that many days, from the issues of the last months.
    virtual int GetBestStock(const Guid &storeRoom, int days) = 0;
    virtual Currency GetInStandPrice() = 0;
    virtual Currency GetRecentInPrice() = 0;
    virtual Currency GetMaxInPrice() = 0;
    virtual Currency GetMinInPrice() = 0;
    virtual Currency GetInPerPrice() = 0;
    virtual Currency GetInPerPriceAt(const TDateTime &date) = 0;
    virtual Currency GetMonthEndInPerPrice(int year, int month) = 0;
    virtual Currency GetStoreRoomInPerPrice(const Guid &storeRoom) = 0;
    virtual Currency GetOutStandPrice() = 0;
    virtual Currency GetOutPerPrice() = 0;
    virtual Currency GetMaxOutPrice() = 0;
    virtual Currency GetMinOutPrice() = 0;
    virtual Currency GetRecentOutPrice() = 0;
    virtual Currency GetOrganRecentOutPrice(const Guid &customer) = 0;
    // The price a sales line proposes to that customer, by the customer's price rule.
    virtual Currency GetSuggestedOutPrice(const Guid &customer) = 0;
};

struct IStoreRoomElement : IHrefElement
{
    ZQ_IID(IHrefElement, "{8AAAE684-E534-405E-BFE7-63A92A1A4F27}")
    virtual QString GetAnchorHtml() = 0;
    virtual HResult SetFrequency(int weight) = 0;
};

// The store rooms of a book in list order; the list loads on first use.
struct IStoreRoomList : IInterface
{
    ZQ_IID(IInterface, "{5E0B9D4A-7C21-4F63-A8E2-3B6D91C04F57}")
    virtual int GetCount() = 0;
    // Null outside 0 .. count - 1.
    virtual HResult GetItem(int index, Ref<IStoreRoomElement> &item) = 0;
};

// Module GUIDs: element GUID of the top folder, first component of every path into it and
// GUID of the right that guards it.
inline constexpr Guid GUID_ModuleWare = Guid::literal("{406664D3-0A68-4747-8341-D719F84F29E9}");
// ComeFrom of the stock rows no document made: the stock-take's gains and losses and the
// opening stock of the part import.
inline constexpr Guid GUID_PLWareComeFrom = Guid::literal("{8EF9C974-16BD-4BD8-B8E9-B9DB218F50CF}");
inline constexpr Guid GUID_InitStockComeFrom = Guid::literal("{96FB4196-949F-403E-BC85-8BEACA448AA6}");
inline constexpr Guid GUID_ModuleCustomer = Guid::literal("{081F642D-04CA-4E88-B823-EB12575174E5}");
inline constexpr Guid GUID_ModuleProvider = Guid::literal("{21FAD026-D034-4604-A3A7-E3E6001BAD34}");
inline constexpr Guid GUID_ModuleStoreRoom = Guid::literal("{382CCAA6-D4A1-46B7-8D37-7CB68F07860D}");
inline constexpr Guid GUID_ModuleRefOrgan = Guid::literal("{2F8BB5FD-F6C0-43A4-A019-054636278155}");
inline constexpr Guid GUID_ModuleOrgan = Guid::literal("{77D4909E-0863-4984-8969-93DECF06028D}");
inline constexpr Guid GUID_DefaultStoreRoom = Guid::literal("{E2D6A86B-9268-4283-8444-693EAF3FA825}");

// Pages linked from master data: a customer's and a provider's statement of dealings, a customer's
// issue ledger, a provider's purchase list, a store room's stock list and a part's stock ledger.
// The reports that build them use the same GUIDs.
inline constexpr Guid GUID_CustomerDealings = Guid::literal("{8EFC302A-7954-441F-803F-33A422908ED4}");
inline constexpr Guid GUID_CustomerIssueLedger = Guid::literal("{76449A09-EE0A-439E-80A6-AADF3C7D47E6}");
inline constexpr Guid GUID_ProviderDealings = Guid::literal("{B4CA809F-48C5-42AA-AE0A-59972464317D}");
inline constexpr Guid GUID_ProviderPurchases = Guid::literal("{38E548B5-1658-427D-AC3C-62EA4771CEE9}");
inline constexpr Guid GUID_StoreRoomStockList = Guid::literal("{F8608A55-B318-46B9-9AD9-23F94DBA367B}");
inline constexpr Guid GUID_WareStockLedger = Guid::literal("{604DF7BF-E0C5-48BE-AAEB-F14A19C160C7}");

// Image kinds of master data.
inline constexpr Guid GUID_KindWare = Guid::literal("{659D579D-BF70-49B5-87C1-2B52FA2591A6}");
inline constexpr Guid GUID_KindCustomer = Guid::literal("{F4BF73ED-BE04-48A5-9A5A-0B2C5F62D044}");
inline constexpr Guid GUID_KindProvider = Guid::literal("{84AE6311-2F28-4CC2-95DD-7D0E41307673}");
inline constexpr Guid GUID_KindRefOrgan = Guid::literal("{4F090B96-FD67-45D1-BB7A-7B4F6920FB60}");
inline constexpr Guid GUID_KindStoreRoom = Guid::literal("{AF850B60-8BAB-4F5E-A7A1-DF9AC63F97EE}");

} // namespace zq
