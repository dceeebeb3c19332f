#pragma once
// How a product account book, which lies below the master data, creates the master-data top
// elements of a session and the records and folders its look-ups hand out. The master data
// installs the services at start-up; until then a book has no master-data folders and its
// look-ups find nothing.
#include <functional>

#include "AccountBookIntf.h"

namespace zq {

struct TMasterDataServices
{
    // The top element of a module (GUID_ModuleWare, ...Customer, ...Provider, ...RefOrgan,
    // ...Organ, ...StoreRoom), not yet attached; null for a module the master data lacks.
    std::function<Ref<IInterface>(ISqlAccountBookElement *book, const Guid &module)> NewTopElement;
    // The own company of a book, loaded.
    std::function<Ref<IInterface>(ISqlAccountBookElement *book)> NewMyCompany;
    // A new record of the module's look-up class attached to the book with that GUID, its row
    // read; loaded tells whether the row was there. Null for a module without records here.
    std::function<Ref<IInterface>(ISqlAccountBookElement *book, const Guid &module, const Guid &id,
                                  bool &loaded)>
        LoadRecord;
    // A new record of the module's look-up class attached to the book, its row not read (the
    // caller reads many rows at once); null for a module without records here.
    std::function<Ref<IInterface>(ISqlAccountBookElement *book, const Guid &module)> NewRecord;
    // A folder of the module's tree read from its row; null when it has none. parent is kept
    // as the folder's parent when it is the one its row names.
    std::function<Ref<IInterface>(ISqlAccountBookElement *book, const Guid &module, const Guid &id,
                                  IInterface *parent)>
        LoadFolder;
};

const TMasterDataServices &MasterDataServices();
void SetMasterDataServices(const TMasterDataServices &services);

} // namespace zq
