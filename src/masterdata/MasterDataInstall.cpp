#include "MasterDataInstall.h"

#include "CustomerManager.h"
#include "MyCompany.h"
#include "OrganManager.h"
#include "ProviderManager.h"
#include "RefOrganManager.h"
#include "StoreRoom.h"
#include "WareManager.h"
#include "framework/comm/MasterDataServices.h"

namespace zq {

namespace {

template <class T> Ref<IInterface> loadRecord(IAdoAccountBookElement *book, const Guid &id, bool &loaded)
{
    Ref<T> record = make<T>();
    record->SetAccountBook(book);
    record->SetID(id);
    loaded = record->SqlOp()->Load() == S_OK;
    return identity(static_cast<IViewElement *>(record.get()));
}

template <class T> Ref<IInterface> loadFolder(IAdoAccountBookElement *book, const Guid &id)
{
    Ref<T> folder = make<T>();
    folder->SetAccountBook(book);
    folder->SetID(id);
    if (folder->GetSqlSynchronization()->Synchronize(0, nullptr) != S_OK)
        return {};
    return identity(static_cast<IViewElement *>(folder.get()));
}

template <class T> Ref<IInterface> top()
{
    Ref<T> element = make<T>();
    return identity(static_cast<IViewElement *>(element.get()));
}

} // namespace

void InstallMasterData()
{
    TMasterDataServices s;
    s.NewTopElement = [](IAdoAccountBookElement *book, const Guid &module) -> Ref<IInterface> {
        if (module == GUID_ModuleWare)
            return top<TWareManager>();
        if (module == GUID_ModuleCustomer)
            return top<TCustomerManager>();
        if (module == GUID_ModuleProvider)
            return top<TProviderManager>();
        if (module == GUID_ModuleRefOrgan)
            return top<TRefOrganManager>();
        if (module == GUID_ModuleOrgan) {
            Ref<TOrganManager> organ = make<TOrganManager>();
            return identity(static_cast<ISimpleFolder *>(organ.get()));
        }
        if (module == GUID_ModuleStoreRoom)
            return NewStoreRoomFolder(book);
        return {};
    };
    s.NewMyCompany = [](IAdoAccountBookElement *book) { return NewMyCompanyElement(book); };
    s.LoadRecord = [](IAdoAccountBookElement *book, const Guid &module, const Guid &id,
                      bool &loaded) -> Ref<IInterface> {
        loaded = false;
        if (module == GUID_ModuleWare)
            return loadRecord<TAdvWareElement>(book, id, loaded);
        if (module == GUID_ModuleCustomer)
            return loadRecord<TCustomerElement>(book, id, loaded);
        if (module == GUID_ModuleProvider)
            return loadRecord<TProviderElement>(book, id, loaded);
        if (module == GUID_ModuleRefOrgan)
            return loadRecord<TRefOrganElement>(book, id, loaded);
        if (module == GUID_ModuleStoreRoom)
            return loadRecord<TStoreRoomElement>(book, id, loaded);
        return {};
    };
    s.LoadFolder = [](IAdoAccountBookElement *book, const Guid &module, const Guid &id,
                      IInterface *) -> Ref<IInterface> {
        if (module == GUID_ModuleWare)
            return loadFolder<TWareFolder>(book, id);
        if (module == GUID_ModuleCustomer)
            return loadFolder<TCustomerFolder>(book, id);
        if (module == GUID_ModuleProvider)
            return loadFolder<TProviderFolder>(book, id);
        if (module == GUID_ModuleRefOrgan)
            return loadFolder<TRefOrganFolder>(book, id);
        return {};
    };
    SetMasterDataServices(s);
}

} // namespace zq
