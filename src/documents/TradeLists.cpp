/*
 * Builds the two TVoucherListKind records behind the receipt and issue lists and hands each
 * manager folder its record together with a function that makes its sublists. A record is a local
 * static, made on the first call and shared by reference afterwards. Its select list comes from
 * TradeColumns, so a column added there reaches the list query as well.
 */
#include "TradeLists.h"

namespace zq {

const TVoucherListKind &InStoreRoomListKind()
{
    static const TVoucherListKind k{
        GUID_InStoreRoomManager,
        QStringLiteral("VInStoreRoom"),
        TradeColumns(InStoreRoomKind()).SelectList(),
        QStringLiteral("入库单"),
        11,
        [](bool search) -> Ref<TDBVoucher> {
            // The temporary made here lives until the return expression ends, so the new Ref takes
            // its hold before the first one lets go.
            if (search)
                return Ref<TDBVoucher>(make<TSrchInStoreRoomElement>().get());
            return Ref<TDBVoucher>(make<TAdvInStoreRoomElement>().get());
        },
    };
    return k;
}

const TVoucherListKind &OutStoreRoomListKind()
{
    static const TVoucherListKind k{
        GUID_OutStoreRoomManager,
        QStringLiteral("VOutStoreRoom"),
        TradeColumns(OutStoreRoomKind()).SelectList(),
        QStringLiteral("出库单"),
        16,
        [](bool search) -> Ref<TDBVoucher> {
            if (search)
                return Ref<TDBVoucher>(make<TSrchOutStoreRoomElement>().get());
            return Ref<TDBVoucher>(make<TAdvOutStoreRoomElement>().get());
        },
    };
    return k;
}

TInStoreRoomManager::TInStoreRoomManager()
    : TKindManager(InStoreRoomListKind(), [] {
          return KindLists<TThisWeekInStoreRoom, TThisMonthInStoreRoom, TPriorMonthInStoreRoom,
                           TThisYearInStoreRoom, TAllInStoreRoom, TDraftInStoreRoom>();
      })
{}

TOutStoreRoomManager::TOutStoreRoomManager()
    : TKindManager(OutStoreRoomListKind(), [] {
          return KindLists<TThisWeekOutStoreRoom, TThisMonthOutStoreRoom, TPriorMonthOutStoreRoom,
                           TThisYearOutStoreRoom, TAllOutStoreRoom, TDraftOutStoreRoom>();
      })
{}

} // namespace zq
