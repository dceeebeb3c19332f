#include "MoneyLists.h"

#include "documents/Retail.h"

namespace zq {

namespace {
QString columns(const char *name, const char *partner)
{
    return QStringLiteral(
               "IID,Status,Comments,SN,VrDate,EstablishTime,ModifiedTime,%1,%2,EmployeeName, PayStyle,"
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
    static const TVoucherListKind k{GUID_ReceiveMoneyKind,
                                    QStringLiteral("VReceiveMoney"),
                                    columns("Customer_Name", "Customer_IID"),
                                    QStringLiteral("收款单"),
                                    7,
                                    [](bool search) -> Ref<TDBVoucher> {
                                        if (search)
                                            return Ref<TDBVoucher>(make<TSrchReceiveMoneyElement>().get());
                                        return Ref<TDBVoucher>(make<TAdvReceiveMoneyElement>().get());
                                    }};
    return k;
}

const TVoucherListKind &PayMoneyListKind()
{
    static const TVoucherListKind k{GUID_PayMoneyKind,
                                    QStringLiteral("VPayMoney"),
                                    columns("Provider_Name", "Provider_IID"),
                                    QStringLiteral("付款单"),
                                    7,
                                    [](bool search) -> Ref<TDBVoucher> {
                                        if (search)
                                            return Ref<TDBVoucher>(make<TSrchPayMoneyElement>().get());
                                        return Ref<TDBVoucher>(make<TAdvPayMoneyElement>().get());
                                    }};
    return k;
}

TReceiveMoneyManager::TReceiveMoneyManager()
    : TKindManager(ReceiveMoneyListKind(), [] {
          return lists<TThisWeekReceiveMoney, TThisMonthReceiveMoney, TPriorMonthReceiveMoney,
                       TThisYearReceiveMoney, TAllReceiveMoney>();
      })
{}

TPayMoneyManager::TPayMoneyManager()
    : TKindManager(PayMoneyListKind(), [] {
          return lists<TThisWeekPayMoney, TThisMonthPayMoney, TPriorMonthPayMoney, TThisYearPayMoney,
                       TAllPayMoney>();
      })
{}

} // namespace zq

namespace zq {

Ref<IInterface> NewVoucherManager(IAdoAccountBookElement *book, const Guid &manager)
{
    if (manager == GUID_RetailRecord)
        return NewRetailRecord(book);
    Ref<TKindManager> m;
    if (manager == GUID_InStoreRoomManager)
        m = Ref<TKindManager>(make<TInStoreRoomManager>().get());
    else if (manager == GUID_OutStoreRoomManager)
        m = Ref<TKindManager>(make<TOutStoreRoomManager>().get());
    else if (manager == GUID_ReceiveMoneyKind)
        m = Ref<TKindManager>(make<TReceiveMoneyManager>().get());
    else if (manager == GUID_PayMoneyKind)
        m = Ref<TKindManager>(make<TPayMoneyManager>().get());
    if (!m)
        return {};
    Ref<IInterface> element(static_cast<IVoucherManager *>(m.get()));
    if (auto syntax = query<IAccountBookSyntax>(element))
        syntax->SetAccountBook(book);
    return element;
}

} // namespace zq
