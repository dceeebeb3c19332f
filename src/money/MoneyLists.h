/*
 * Declares one list class per period for each of the three kinds, and the folder classes that
 * offer them. Each ZQ_KIND_LIST line names the function that gives its list kind, the period, an
 * id and the captions. The day lists name GUID_TodayCheckManager and are reached through the
 * registry, while the others pass GUID_NULL and are gathered by the manager constructors. The
 * week, month and all lists use the same id in all three kinds, so an id alone does not tell which
 * kind a list belongs to.
 */
#pragma once
// The lists and manager folders of money received, money paid and fund vouchers.
#include "JournalAccount.h"
#include "MoneyVoucher.h"
#include "documents/DocumentKinds.h"
#include "documents/TradeLists.h"

namespace zq {

// These functions return references to function statics, which stay valid for the rest of the run
// and are built on the first call.
const TVoucherListKind &ReceiveMoneyListKind();
const TVoucherListKind &PayMoneyListKind();
const TVoucherListKind &JournalAccountListKind();

// Declaring a list here does not yet offer it: a period list must also be named in the KindLists
// call of its manager's constructor, and a day list in the NewTodayList of its registry entry. The
// all lists are the ones that give a second text after the caption.
ZQ_KIND_LIST(TToDayReceiveMoney, ReceiveMoneyListKind, Period, Day, "{4BDFADBE-BBDC-4BDE-91B8-6B2052A5A523}",
             "本日收款单", "", GUID_TodayCheckManager)
ZQ_KIND_LIST(TThisWeekReceiveMoney, ReceiveMoneyListKind, Period, Week,
             "{2D395868-8F37-4319-A835-BF966861CDAB}", "本周收款单", "", GUID_NULL)
ZQ_KIND_LIST(TThisMonthReceiveMoney, ReceiveMoneyListKind, Period, Month,
             "{C78FB280-8410-4104-889B-027E87EE47A7}", "本月收款单", "", GUID_NULL)
ZQ_KIND_LIST(TPriorMonthReceiveMoney, ReceiveMoneyListKind, Period, PriorMonth,
             "{715519DE-6CD9-4B69-BA59-AEAD2F02D26A}", "上月收款单", "", GUID_NULL)
ZQ_KIND_LIST(TThisYearReceiveMoney, ReceiveMoneyListKind, Period, Year,
             "{E9E827CE-A248-48C9-A3B2-C274AD895AD9}", "本年收款单", "", GUID_NULL)
ZQ_KIND_LIST(TAllReceiveMoney, ReceiveMoneyListKind, All, Day, "{6F251A4C-3AE9-4B83-B7F1-997FFEB19E28}",
             "所有收款单", "所有收款单", GUID_NULL)

ZQ_KIND_LIST(TTodayPayMoney, PayMoneyListKind, Period, Day, "{644B636A-9047-4949-8A4E-F087CE11CD53}",
             "本日付款单", "", GUID_TodayCheckManager)
ZQ_KIND_LIST(TThisWeekPayMoney, PayMoneyListKind, Period, Week, "{2D395868-8F37-4319-A835-BF966861CDAB}",
             "本周付款单", "", GUID_NULL)
ZQ_KIND_LIST(TThisMonthPayMoney, PayMoneyListKind, Period, Month, "{C78FB280-8410-4104-889B-027E87EE47A7}",
             "本月付款单", "", GUID_NULL)
ZQ_KIND_LIST(TPriorMonthPayMoney, PayMoneyListKind, Period, PriorMonth,
             "{F867CB1E-D0A1-4A50-B83D-0C6046E00F9D}", "上月付款单", "", GUID_NULL)
ZQ_KIND_LIST(TThisYearPayMoney, PayMoneyListKind, Period, Year, "{F38D96F6-19D4-419A-B9DF-5F4D42E8E173}",
             "本年付款单", "", GUID_NULL)
ZQ_KIND_LIST(TAllPayMoney, PayMoneyListKind, All, Day, "{6F251A4C-3AE9-4B83-B7F1-997FFEB19E28}", "所有付款单",
             "所有付款单", GUID_NULL)

// Fund vouchers have no today list.
ZQ_KIND_LIST(TThisWeekJournalAccount, JournalAccountListKind, Period, Week,
             "{2D395868-8F37-4319-A835-BF966861CDAB}", "本周资金凭证", "", GUID_NULL)
ZQ_KIND_LIST(TThisMonthJournalAccount, JournalAccountListKind, Period, Month,
             "{C78FB280-8410-4104-889B-027E87EE47A7}", "本月资金凭证", "", GUID_NULL)
ZQ_KIND_LIST(TPriorMonthJournalAccount, JournalAccountListKind, Period, PriorMonth,
             "{2C25C081-F70B-4C43-9A2F-0AE66C66652F}", "上月资金凭证", "", GUID_NULL)
ZQ_KIND_LIST(TThisYearJournalAccount, JournalAccountListKind, Period, Year,
             "{629F2381-9DE5-46F6-8D60-C9302CA3AB63}", "本年资金凭证", "", GUID_NULL)
ZQ_KIND_LIST(TAllJournalAccount, JournalAccountListKind, All, Day, "{6F251A4C-3AE9-4B83-B7F1-997FFEB19E28}",
             "所有资金凭证", "所有资金凭证", GUID_NULL)

class TReceiveMoneyManager : public TKindManager
{
public:
    // Takes no arguments because the registry names just the type, in KindManagerOf. The list kind
    // and the lists are fixed in the constructor's body in the source file.
    TReceiveMoneyManager();
    // The class name is a literal, so renaming the class does not change it.
    QString className() const override { return QStringLiteral("TReceiveMoneyManager"); }
};

// The folder of money paid. It differs from the folder of money received only in its list kind,
// its lists and its class name.
class TPayMoneyManager : public TKindManager
{
public:
    TPayMoneyManager();
    QString className() const override { return QStringLiteral("TPayMoneyManager"); }
};

// The folder of fund vouchers, the one of the three whose kind has no day list to leave out.
class TJournalAccountManager : public TKindManager
{
public:
    TJournalAccountManager();
    QString className() const override { return QStringLiteral("TJournalAccountManager"); }
};

// The entries of the money documents in the registry of document kinds: money received, money
// paid, fund vouchers and the two invoice kinds.
std::vector<TDocumentKind> MoneyDocumentKinds();

} // namespace zq
