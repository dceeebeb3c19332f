#pragma once
// The catalogue of rights items: one class per item, each filling in its GUID, its action
// captions (bit 0 first), its caption and its group caption. The GUIDs are data: they are the
// GUIDs of the folders the items govern and the tags under which users' masks are stored.
#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/Authority.h"
#include "framework/comm/CellText.h"
#include "framework/comm/DocumentIntf.h"
#include "framework/comm/MasterDataIntf.h"
#include "framework/comm/RowColumns.h"

namespace zq {

// The items that govern a folder carry the folder's GUID under the folder's one name
// (GUID_<Kind>Manager, GUID_Module<Kind>, GUID_AllAccount, ...); these govern no folder.
// GUID_InPriceAuthority and GUID_OutPriceAuthority are declared with the price figures they
// withhold (framework/comm/RowColumns.h).
inline constexpr Guid GUID_zqProgramAuthority = Guid::literal("{2A327C20-B46A-440C-BF81-6EAB77DE7C38}");
// GUID_SmsAuthority is declared with the book interfaces.

// Whether the user logged in to book may see purchase costs: the weighted purchase price and
// everything worked out from it (costs, gross profit and its rate, the value of the stock).
inline bool SeesPurchaseCosts(ISqlAccountBookElement *book)
{
    return SeesFigure(book, TPriceFigure::Cost);
}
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
