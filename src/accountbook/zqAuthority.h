#pragma once
// The catalogue of rights items: one class per item, each filling in its GUID, its action
// captions (bit 0 first), its caption and its group caption. The GUIDs are data: they are the
// GUIDs of the folders the items govern and the tags under which users' masks are stored.
#include "framework/comm/Authority.h"
#include "framework/comm/CellText.h"

namespace zq {

// GUIDs of the rights items, in catalogue order.
inline constexpr Guid GUID_InPriceAuthority = Guid::literal("{BBA351FF-E435-4BB4-B9B5-D74FCD715724}");
inline constexpr Guid GUID_OutPriceAuthority = Guid::literal("{F979314D-0B74-4ADE-B929-813FBFAA4999}");
inline constexpr Guid GUID_QuotationAuthority = Guid::literal("{51FE8166-FCFC-4198-A87C-BD6F10BD250C}");
inline constexpr Guid GUID_InStoreRoomAuthority = Guid::literal("{C6C32A03-EA36-4382-A774-CB1975CA4CED}");
inline constexpr Guid GUID_OutStoreRoomAuthority = Guid::literal("{3E165566-9713-429F-A1A0-CC6BB7FDC105}");
inline constexpr Guid GUID_ReceiveMoneyAuthority = Guid::literal("{6DDD594E-7828-47B4-9318-B427B2A308F8}");
inline constexpr Guid GUID_PayMoneyAuthority = Guid::literal("{71B5A958-94B2-4236-B7F5-AE04AF2A1D85}");
inline constexpr Guid GUID_MoveWareAuthority = Guid::literal("{B1A89666-FB75-4804-A405-1D70A556A902}");
inline constexpr Guid GUID_AssemblyAuthority = Guid::literal("{F8248F31-1652-4DD5-A196-62A68C26D063}");
inline constexpr Guid GUID_JournalAccountAuthority = Guid::literal("{A67EAB1E-4D36-4A7E-8B0E-8DE8F5EAFC94}");
inline constexpr Guid GUID_OutInVoiceAuthority = Guid::literal("{205CBD5F-4C04-4251-B31B-CB6FEBBFC121}");
inline constexpr Guid GUID_InInVoiceAuthority = Guid::literal("{570AF632-963E-4217-A1B4-CFE843BFB0A1}");
inline constexpr Guid GUID_WareStockAuthority = Guid::literal("{9DE2F942-884A-4E94-8F48-1894F10FEFBB}");
inline constexpr Guid GUID_BusinessPerformanceAuthority =
    Guid::literal("{0BC7D684-86AD-47CB-A19C-0AADBA112B3D}");
inline constexpr Guid GUID_TodayCheckAuthority = Guid::literal("{403ADA50-0EF0-4537-97E8-240C5FB497DE}");
inline constexpr Guid GUID_WareAuthority = Guid::literal("{406664D3-0A68-4747-8341-D719F84F29E9}");
inline constexpr Guid GUID_ProviderAuthority = Guid::literal("{21FAD026-D034-4604-A3A7-E3E6001BAD34}");
inline constexpr Guid GUID_CustomerAuthority = Guid::literal("{081F642D-04CA-4E88-B823-EB12575174E5}");
inline constexpr Guid GUID_StoreRoomAuthority = Guid::literal("{382CCAA6-D4A1-46B7-8D37-7CB68F07860D}");
inline constexpr Guid GUID_RefOrganAuthority = Guid::literal("{2F8BB5FD-F6C0-43A4-A019-054636278155}");
inline constexpr Guid GUID_AccountAuthority = Guid::literal("{FD00657F-ADA2-4C4F-B0F2-7E5BC749AB35}");
inline constexpr Guid GUID_zqProgramAuthority = Guid::literal("{2A327C20-B46A-440C-BF81-6EAB77DE7C38}");
// GUID_SmsAuthority is declared with the book interfaces.

// The bit of the purchase-price item that shows the weighted purchase price ("加权均价"), and with it
// everything worked out from it: costs, gross profit and its rate, the value of the stock.
inline constexpr int kInPriceCostBit = 2;
// Whether the user logged in to book may see purchase costs (false without a user).
struct ISqlAccountBookElement;
bool SeesPurchaseCosts(ISqlAccountBookElement *book);
// The text a page shows in place of a figure the user may not see, as the lists do.
inline QString ConcealedFigure()
{
    return ConcealedCellText();
}

// The four master-data actions end with "批量导入" or with "调整属性".
QStringList DocumentActionCaptions();

// Two items keep the class names they always reported; only their C++ names are corrected.
#define ZQ_RIGHTS_ITEM_STORED_AS(Name, Stored)                                                               \
    class Name : public TAuthorityElement                                                                    \
    {                                                                                                        \
    public:                                                                                                  \
        Name();                                                                                              \
        QString className() const override { return QStringLiteral(Stored); }                                \
    };
#define ZQ_RIGHTS_ITEM(Name) ZQ_RIGHTS_ITEM_STORED_AS(Name, #Name)

// Items whose folders stay reachable whatever the mask.
#define ZQ_OPEN_RIGHTS_ITEM(Name)                                                                            \
    class Name : public TAuthorityElement                                                                    \
    {                                                                                                        \
    public:                                                                                                  \
        Name();                                                                                              \
        bool IsAccessible() override { return true; }                                                        \
        QString className() const override { return QStringLiteral(#Name); }                                 \
    };

ZQ_OPEN_RIGHTS_ITEM(TInPriceAuthorityElement)
ZQ_OPEN_RIGHTS_ITEM(TOutPriceAuthorityElement)
ZQ_RIGHTS_ITEM_STORED_AS(TWareStockAuthorityElement, "TWareStoreageAuthorityElement")
ZQ_RIGHTS_ITEM_STORED_AS(TBusinessPerformanceAuthorityElement, "TBusinessperformanceAuthorityElement")
ZQ_RIGHTS_ITEM(TTodayCheckAuthorityElement)
ZQ_OPEN_RIGHTS_ITEM(TWareAuthorityElement)
ZQ_OPEN_RIGHTS_ITEM(TProviderAuthorityElement)
ZQ_OPEN_RIGHTS_ITEM(TCustomerAuthorityElement)
ZQ_OPEN_RIGHTS_ITEM(TStoreRoomAuthorityElement)
ZQ_OPEN_RIGHTS_ITEM(TRefOrganAuthorityElement)
// The users item: bit 0 "查阅", 1 "新增", 2 "修改权限(停启用)", 3 "修改密码", 4 "删除".
ZQ_RIGHTS_ITEM(TAccountAuthorityElement)
// The file book's own tools: backup, restore, carry-over, rebuild.
ZQ_RIGHTS_ITEM(TzqProgramAuthorityElement)
ZQ_RIGHTS_ITEM(TSmsAuthorityElement)

#undef ZQ_RIGHTS_ITEM

struct TDocumentKindInfo;

// A document kind's item, from its entry in the registry of document kinds: the document actions.
class TDocumentAuthorityElement : public TAuthorityElement
{
public:
    explicit TDocumentAuthorityElement(const TDocumentKindInfo &kind);
    QString className() const override { return QStringLiteral("TDocumentAuthorityElement"); }
};
#undef ZQ_RIGHTS_ITEM_STORED_AS
#undef ZQ_OPEN_RIGHTS_ITEM

// A fresh set of the book's rights items in catalogue order, every mask 0; the document kinds' items
// come from the registry of document kinds, in their RightsPlace order. 23 items for a
// file book, 22 for a server book (no TzqProgramAuthorityElement).
TAuthorityElementDynArray CreateRightsCatalogue(bool withProgramItem);

} // namespace zq
