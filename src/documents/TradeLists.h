/*
 * Declares one list class per period or state for both document kinds through ZQ_KIND_LIST, and
 * two manager folders that group them. A list is tied to its kind by the function named in its
 * second argument, which yields the shared TVoucherListKind record. The managers pass the same
 * record to their base class, so a folder and its lists work from one description.
 */
#pragma once
// The lists and manager folders of purchase receipts and sales issues.
#include "TradeVoucher.h"
#include "VoucherLists.h"

namespace zq {

// The reference points to a local static, so it may be kept for as long as the program runs.
const TVoucherListKind &InStoreRoomListKind();
const TVoucherListKind &OutStoreRoomListKind();

// The two lists of today name GUID_TodayCheckManager as their last argument where the others pass
// GUID_NULL, and the manager constructors leave them out of the lists they make.
ZQ_KIND_LIST(TTodayInStoreRoom, InStoreRoomListKind, Period, Day, "{98655404-56C8-4902-8CD8-C823ABAD4EC6}",
             "本日入库单", "", GUID_TodayCheckManager)
ZQ_KIND_LIST(TThisWeekInStoreRoom, InStoreRoomListKind, Period, Week,
             "{944A27A3-2CA1-496D-9ACC-17C13FA7ECD5}", "本周入库单", "", GUID_NULL)
ZQ_KIND_LIST(TThisMonthInStoreRoom, InStoreRoomListKind, Period, Month,
             "{F6713997-35CB-450B-A20D-6274EBC80225}", "本月入库单", "", GUID_NULL)
ZQ_KIND_LIST(TPriorMonthInStoreRoom, InStoreRoomListKind, Period, PriorMonth,
             "{5A704543-2464-4DDC-97FE-60E3B40AB3BE}", "上月入库单", "", GUID_NULL)
ZQ_KIND_LIST(TThisYearInStoreRoom, InStoreRoomListKind, Period, Year,
             "{C31F9A33-2B14-4685-953E-94F93A543DD1}", "本年入库单", "", GUID_NULL)
ZQ_KIND_LIST(TAllInStoreRoom, InStoreRoomListKind, All, Day, "{B725B107-6489-41CE-BDED-604ED0F9ADF4}",
             "所有入库单", "所有入库单  ", GUID_NULL)
ZQ_KIND_LIST(TDraftInStoreRoom, InStoreRoomListKind, Drafts, Day, "{82A49161-6C6A-47FE-82E4-571C5A40CD8D}",
             "所有入库草稿", "所有入库草稿  ", GUID_NULL)

ZQ_KIND_LIST(TTodayOutStoreRoom, OutStoreRoomListKind, Period, Day, "{FA05D9C3-45FA-47CB-9FB3-CEAF26DADE9C}",
             "本日出库单", "", GUID_TodayCheckManager)
ZQ_KIND_LIST(TThisWeekOutStoreRoom, OutStoreRoomListKind, Period, Week,
             "{944A27A3-2CA1-496D-9ACC-17C13FA7ECD5}", "本周出库单", "", GUID_NULL)
ZQ_KIND_LIST(TThisMonthOutStoreRoom, OutStoreRoomListKind, Period, Month,
             "{F6713997-35CB-450B-A20D-6274EBC80225}", "本月出库单", "", GUID_NULL)
ZQ_KIND_LIST(TPriorMonthOutStoreRoom, OutStoreRoomListKind, Period, PriorMonth,
             "{B3C8DEF1-9547-4CF7-8F79-D19DF037FE78}", "上月出库单", "", GUID_NULL)
ZQ_KIND_LIST(TThisYearOutStoreRoom, OutStoreRoomListKind, Period, Year,
             "{C31F9A33-2B14-4685-953E-94F93A543DD1}", "本年出库单", "", GUID_NULL)
ZQ_KIND_LIST(TAllOutStoreRoom, OutStoreRoomListKind, All, Day, "{B725B107-6489-41CE-BDED-604ED0F9ADF4}",
             "所有出库单", "所有出库单  ", GUID_NULL)
ZQ_KIND_LIST(TDraftOutStoreRoom, OutStoreRoomListKind, Drafts, Day, "{68402D0B-475F-4457-872A-1D175E41B66D}",
             "所有出库草稿", "所有出库草稿  ", GUID_NULL)

class TInStoreRoomManager : public TKindManager
{
public:
    // Hands over a function that makes the lists, not the lists themselves.
    TInStoreRoomManager();
    QString className() const override { return QStringLiteral("TInStoreRoomManager"); }
};

class TOutStoreRoomManager : public TKindManager
{
public:
    TOutStoreRoomManager();
    QString className() const override { return QStringLiteral("TOutStoreRoomManager"); }
};

} // namespace zq
