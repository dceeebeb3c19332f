/*
 * Defines, for money received, money paid and fund vouchers, where their lists read from, which
 * columns they select and which row objects they create. Each manager folder passes its list kind
 * to TKindManager together with a function that names the folder's period lists. The select list
 * is taken from the same column table that the voucher itself returns from Columns, so a column
 * added there reaches the lists too.
 */
#include "MoneyLists.h"

namespace zq {

const TVoucherListKind &ReceiveMoneyListKind()
{
    static const TVoucherListKind k{GUID_ReceiveMoneyKind,
                                    QStringLiteral("VReceiveMoney"),
                                    MoneyColumns(ReceiveMoneyKind()).SelectList(),
                                    QStringLiteral("收款单"),
                                    7,
                                    [](bool search) -> Ref<TDBVoucher> {
                                        // The temporary from make lives until the end of the
                                        // return expression, so the row is still held while the
                                        // Ref to its base class is built from the raw pointer.
                                        if (search)
                                            return Ref<TDBVoucher>(make<TSrchReceiveMoneyElement>().get());
                                        return Ref<TDBVoucher>(make<TAdvReceiveMoneyElement>().get());
                                    }};
    return k;
}

const TVoucherListKind &PayMoneyListKind()
{
    // The table name repeats the one in moneyKind and must be kept equal to it, or lists and
    // documents would use different tables.
    static const TVoucherListKind k{GUID_PayMoneyKind,
                                    QStringLiteral("VPayMoney"),
                                    MoneyColumns(PayMoneyKind()).SelectList(),
                                    QStringLiteral("付款单"),
                                    7,
                                    [](bool search) -> Ref<TDBVoucher> {
                                        if (search)
                                            return Ref<TDBVoucher>(make<TSrchPayMoneyElement>().get());
                                        return Ref<TDBVoucher>(make<TAdvPayMoneyElement>().get());
                                    }};
    return k;
}

const TVoucherListKind &JournalAccountListKind()
{
    // JournalColumns leaves PayStyleEx and the accept dates out of the select list, so these rows
    // do not read them, unlike the rows of the two money kinds.
    static const TVoucherListKind k{GUID_JournalAccountKind,
                                    QStringLiteral("VJournalAccount"),
                                    JournalColumns().SelectList(),
                                    QStringLiteral("资金凭证"),
                                    11,
                                    [](bool search) -> Ref<TDBVoucher> {
                                        if (search)
                                            return Ref<TDBVoucher>(make<TSrchJournalAccountElement>().get());
                                        return Ref<TDBVoucher>(make<TAdvJournalAccountElement>().get());
                                    }};
    return k;
}

TReceiveMoneyManager::TReceiveMoneyManager()
    : TKindManager(ReceiveMoneyListKind(), [] {
          // The day list is not among these; the registry entry names it as NewTodayList instead.
          return KindLists<TThisWeekReceiveMoney, TThisMonthReceiveMoney, TPriorMonthReceiveMoney,
                           TThisYearReceiveMoney, TAllReceiveMoney>();
      })
{}

TPayMoneyManager::TPayMoneyManager()
    : TKindManager(PayMoneyListKind(), [] {
          return KindLists<TThisWeekPayMoney, TThisMonthPayMoney, TPriorMonthPayMoney, TThisYearPayMoney,
                           TAllPayMoney>();
      })
{}

TJournalAccountManager::TJournalAccountManager()
    : TKindManager(JournalAccountListKind(), [] {
          // These five are all the period lists that fund vouchers have.
          return KindLists<TThisWeekJournalAccount, TThisMonthJournalAccount, TPriorMonthJournalAccount,
                           TThisYearJournalAccount, TAllJournalAccount>();
      })
{}

} // namespace zq
