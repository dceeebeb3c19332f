/*
 * Builds the registry entries of the five money documents. Each entry ties a list kind to its
 * places in the tree, the rights and the top level, and to the manager and texts of its "new"
 * command. Money received and money paid are also carried over and have a today list; fund
 * vouchers and the two invoice kinds leave those members out, which gives them their defaults. The
 * invoice kinds and managers come from InVoiceLists.h, the others from MoneyLists.h.
 */
#include "InVoiceLists.h"
#include "MoneyLists.h"

namespace zq {

// Each call builds a new vector. Lists takes the address of a function, not its result, so filling
// that member does not build the list kind.
std::vector<TDocumentKind> MoneyDocumentKinds()
{
    // Designated initialisers must follow the order in which the members are declared, so a new
    // member has to be put in at its declared place. The place numbers are separate series: fund
    // vouchers have TreePlace 7 but RightsPlace and TopPlace 8.
    return {
        {
            .Lists = &ReceiveMoneyListKind,
            .Book = {.TreePlace = 5,
                     .CarriedOver = true,
                     .RightsPlace = 4,
                     .RightsCaption = QStringLiteral("收款单"),
                     .RightsGroup = QStringLiteral("资金流")},
            .TopPlace = 5,
            .NewManager = KindManagerOf<TReceiveMoneyManager>(),
            .NewName = u"acReceiveMoney",
            .NewCaption = u"收款单",
            .NewHint = u"收款单,包括付款单位名称，收款金额，用途等信息",
            .NewTodayList = TodayListOf<TToDayReceiveMoney>(),
            .TodayPlace = 4,
        },
        {
            .Lists = &PayMoneyListKind,
            .Book = {.TreePlace = 6,
                     .CarriedOver = true,
                     .RightsPlace = 5,
                     .RightsCaption = QStringLiteral("付款单"),
                     .RightsGroup = QStringLiteral("资金流")},
            .TopPlace = 6,
            .NewManager = KindManagerOf<TPayMoneyManager>(),
            .NewName = u"acPayMoney",
            .NewCaption = u"付款单",
            .NewHint = u"付款单,包括收款单位名称，付款金额，用途等信息",
            .NewTodayList = TodayListOf<TTodayPayMoney>(),
            .TodayPlace = 3,
        },
        {
            .Lists = &JournalAccountListKind,
            .Book = {.TreePlace = 7,
                     .RightsPlace = 8,
                     .RightsCaption = QStringLiteral("资金凭证"),
                     .RightsGroup = QStringLiteral("资金流")},
            .TopPlace = 8,
            .NewManager = KindManagerOf<TJournalAccountManager>(),
            .NewName = u"acJournalAccount",
            .NewCaption = u"资金凭证",
            .NewHint = u"录入在经营活动中发生的费用",
        },
        {
            .Lists = &OutInVoiceListKind,
            .Book = {.TreePlace = 8,
                     .RightsPlace = 9,
                     .RightsCaption = QStringLiteral("销项发票"),
                     .RightsGroup = QStringLiteral("票据管理")},
            .TopPlace = 9,
            .NewManager = KindManagerOf<TOutInVoiceManager>(),
            .NewName = u"AcOutInVoice",
            .NewCaption = u"销项发票",
        },
        {
            .Lists = &InInVoiceListKind,
            .Book = {.TreePlace = 9,
                     .RightsPlace = 10,
                     .RightsCaption = QStringLiteral("进项发票"),
                     .RightsGroup = QStringLiteral("票据管理")},
            .TopPlace = 10,
            .NewManager = KindManagerOf<TInInVoiceManager>(),
            .NewName = u"AcInInVoice",
            .NewCaption = u"进项发票",
        },
    };
}

} // namespace zq
