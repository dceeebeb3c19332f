#include "MoneyLists.h"

namespace zq {

namespace {
QString columns(const char *name, const char *partner)
{
    return QStringLiteral("IID,Status,Comments,SN,VrDate,EstablishTime,ModifiedTime,%1,%2,EmployeeName, PayStyle,"
                          "PayStyleEx,AcceptDateFrom,AcceptDateToo,Amount,UseFor")
        .arg(QLatin1String(name), QLatin1String(partner));
}

template <class... L> QList<Ref<TKindFolderList>> lists()
{
    return {Ref<TKindFolderList>(make<L>().get())...};
}
} // namespace

const TVoucherListKind &ReceiveMoneyListKind()
{
    static const TVoucherListKind k{
        GUID_ReceiveMoneyKind, QStringLiteral("VReceiveMoney"), columns("Customer_Name", "Customer_IID"),
        QStringLiteral("收款单"), 7, [](bool search) -> Ref<TDBVoucher> {
            if (search)
                return Ref<TDBVoucher>(make<TSrchReceiveMoneyElement>().get());
            return Ref<TDBVoucher>(make<TAdvReceiveMoneyElement>().get());
        }};
    return k;
}

const TVoucherListKind &PayMoneyListKind()
{
    static const TVoucherListKind k{
        GUID_PayMoneyKind, QStringLiteral("VPayMoney"), columns("Provider_Name", "Provider_IID"),
        QStringLiteral("付款单"), 7, [](bool search) -> Ref<TDBVoucher> {
            if (search)
                return Ref<TDBVoucher>(make<TSrchPayMoneyElement>().get());
            return Ref<TDBVoucher>(make<TAdvPayMoneyElement>().get());
        }};
    return k;
}

TReceiveMoneyManager::TReceiveMoneyManager()
    : TKindManager(ReceiveMoneyListKind(), [] {
          return lists<TThisWeekReceiveMoney, TThisMonthReceiveMoney, TPriorMonthReceiveMoney, TThisYearReceiveMoney,
                       TAllReceiveMoney>();
      })
{
}

TPayMoneyManager::TPayMoneyManager()
    : TKindManager(PayMoneyListKind(), [] {
          return lists<TThisWeekPayMoney, TThisMonthPayMoney, TPriorMonthPayMoney, TThisYearPayMoney, TAllPayMoney>();
      })
{
}

} // namespace zq
