/*
 * Plugs the reports into the rest of the program through three hooks: one makes the top folders by
 * id, one makes the ledger of a master record, and one makes a store room's stock list.
 * InstallReports sets or empties all three together, and the objects themselves are made only when
 * a hook is called.
 */
#include "ReportsInstall.h"

#include "C_A.h"
#include "ReceivePayAble.h"
#include "StoreWare.h"
#include "WareLedger.h"
#include "framework/comm/ReportServices.h"
#include "masterdata/Customer.h"
#include "masterdata/MasterFolder.h"
#include "masterdata/Provider.h"
#include "masterdata/StoreRoom.h"
#include "masterdata/Ware.h"

namespace zq {

namespace {

Ref<IInterface> asElement(TDBCollection *list)
{
    return identity(static_cast<IViewElement *>(list));
}

// Makes the ledger of the given kind for a record. The record must answer the interface that the
// kind needs: asking for GUID_CustomerDealings with a record that is no ICustomerElement gives
// null, as does an unknown ledger id.
Ref<IInterface> newLedger(IInterface *record, const Guid &ledger)
{
    Ref<TDBCollection> list;
    if (ledger == GUID_CustomerDealings) {
        if (auto c = query<ICustomerElement>(record))
            list = Ref<TDBCollection>(make<TC_ACustomerCollection>(c.get()).get());
    } else if (ledger == GUID_ProviderDealings) {
        if (auto p = query<IProviderElement>(record))
            list = Ref<TDBCollection>(make<TC_AProviderCollection>(p.get()).get());
    } else if (ledger == GUID_WareStockLedger) {
        if (auto w = query<IWareElement>(record))
            list = Ref<TDBCollection>(make<TC_AWareCollection>(w.get()).get());
    } else if (ledger == GUID_CustomerIssueLedger) {
        if (auto c = query<ICustomerElement>(record))
            list = Ref<TDBCollection>(make<TCustomerOutWare>(c.get()).get());
    } else if (ledger == GUID_ProviderPurchases) {
        if (auto p = query<IProviderElement>(record))
            list = Ref<TDBCollection>(make<TProviderInWare>(p.get()).get());
    }
    if (!list)
        return {};
    // The list takes its book from the record, so both work on the same one.
    if (auto syntax = query<IAccountBookSyntax>(record))
        list->SetAccountBook(syntax->GetAccountBook().get());
    return asElement(list.get());
}

} // namespace

HResult TWareStoreManager::DoLoad()
{
    // A reload starts from an empty folder, otherwise the five lists would appear again.
    GetItems()->Clear();
    GetItems()->Add(asElement(make<TAllStoreWare>().get()));
    GetItems()->Add(asElement(make<TPLWareCollection>().get()));
    GetItems()->Add(asElement(make<TInitStockCollection>().get()));
    GetItems()->Add(asElement(make<TAllInWare>().get()));
    GetItems()->Add(asElement(make<TAllOutWare>().get()));
    return S_OK;
}

void InstallReports(bool install)
{
    // With install false this stays as constructed, so the call below replaces an earlier
    // NewTopElement with an empty one.
    TReportServices services;
    if (install)
        services.NewTopElement = [](ISqlAccountBookElement *book, const Guid &id) -> Ref<IInterface> {
            Ref<TDBSimpleFolder> folder;
            if (id == GUID_WareStoreManager)
                folder = Ref<TDBSimpleFolder>(make<TWareStoreManager>().get());
            else if (id == GUID_BusinessPerformanceManager)
                folder = Ref<TDBSimpleFolder>(make<TBusinessperformanceManager>().get());
            else if (id == GUID_TodayCheckManager)
                folder = Ref<TDBSimpleFolder>(make<TTodayCheckManager>().get());
            // An id that is none of the three folders gets null.
            if (!folder)
                return {};
            // The book is set before the folder is handed out, so the caller receives it ready to
            // load.
            folder->SetAccountBook(book);
            return identity(static_cast<ISimpleFolder *>(folder.get()));
        };
    SetReportServices(services);
    SetRecordLedgerFactory(install ? TRecordLedgerFactory(newLedger) : TRecordLedgerFactory());
    // The conditional needs both branches to be of one type, hence the lambda is wrapped in
    // StockListFactory explicitly.
    TStoreRoomElement::SetStockListFactory(
        install ? TStoreRoomElement::StockListFactory([](TStoreRoomElement *room) -> Ref<IInterface> {
            auto list = make<TStoreRoomStoreWare>(static_cast<IStoreRoomElement *>(room));
            return asElement(list.get());
        })
                : TStoreRoomElement::StockListFactory());
}

} // namespace zq
