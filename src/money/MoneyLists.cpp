#include "MoneyLists.h"

#include "InVoiceLists.h"
#include "documents/Assembly.h"
#include "documents/MoveWare.h"
#include "documents/Quotation.h"
#include "documents/Retail.h"

namespace zq {

const TVoucherListKind &ReceiveMoneyListKind()
{
    static const TVoucherListKind k{GUID_ReceiveMoneyKind,
                                    QStringLiteral("VReceiveMoney"),
                                    MoneyColumns(ReceiveMoneyKind()).SelectList(),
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
          return KindLists<TThisWeekJournalAccount, TThisMonthJournalAccount, TPriorMonthJournalAccount,
                           TThisYearJournalAccount, TAllJournalAccount>();
      })
{}

} // namespace zq

namespace zq {

Ref<IInterface> NewVoucherManager(ISqlAccountBookElement *book, const Guid &manager)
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
    else if (manager == GUID_MoveWareManager)
        m = Ref<TKindManager>(make<TMoveWareManager>().get());
    else if (manager == GUID_AssemblyManager)
        m = Ref<TKindManager>(make<TAssemblyManager>().get());
    else if (manager == GUID_QuotationManager)
        m = Ref<TKindManager>(make<TQuotationManager>().get());
    else if (manager == GUID_JournalAccountKind)
        m = Ref<TKindManager>(make<TJournalAccountManager>().get());
    else if (manager == GUID_OutInVoiceManager)
        m = Ref<TKindManager>(make<TOutInVoiceManager>().get());
    else if (manager == GUID_InInVoiceManager)
        m = Ref<TKindManager>(make<TInInVoiceManager>().get());
    if (!m)
        return {};
    Ref<IInterface> element(static_cast<IVoucherManager *>(m.get()));
    if (auto syntax = query<IAccountBookSyntax>(element))
        syntax->SetAccountBook(book);
    return element;
}

} // namespace zq

namespace zq {

Ref<IInterface> LoadVoucher(ISqlAccountBookElement *book, const Guid &manager, const Guid &id)
{
    const TVoucherListKind *kind = nullptr;
    for (const TVoucherListKind *k :
         {&InStoreRoomListKind(), &OutStoreRoomListKind(), &MoveWareListKind(), &AssemblyListKind(),
          &QuotationListKind(), &ReceiveMoneyListKind(), &PayMoneyListKind(), &JournalAccountListKind(),
          &OutInVoiceListKind(), &InInVoiceListKind()})
        if (k->Manager == manager)
            kind = k;
    Ref<TDBVoucher> doc = kind && book && !id.isNull() ? kind->NewRow(false) : Ref<TDBVoucher>();
    if (!doc)
        return {};
    doc->SetAccountBook(book);
    doc->SetID(id);
    if (doc->VoucherOp()->Synchronize(0, nullptr) != S_OK)
        return {};
    return identity(static_cast<IViewElement *>(doc.get()));
}

} // namespace zq
