#include "LifeManager.h"

#include "InterfaceList.h"

namespace zq {

TLifeManager::TLifeManager() : objects_(Ref<IInterfaceList>(make<TWeakInterfaceList>())) {}

HResult TLifeManager::Register(const Ref<IInterface> &object)
{
    objects_->Add(object);
    return S_OK;
}

HResult TLifeManager::CloseAll()
{
    // Close may register or remove objects: work on a snapshot.
    QList<Ref<IInterface>> items;
    for (int i = 0; i < objects_->GetCount(); ++i)
        if (Ref<IInterface> item = objects_->Get(i))
            items << item;
    for (const auto &item : items)
        if (Ref<ILifeManaged> managed = query<ILifeManaged>(item))
            managed->Close();
    objects_->Clear();
    return S_OK;
}

HResult TLifeManager::Close(ILifeManaged *object)
{
    if (!object)
        return E_POINTER;
    Ref<ILifeManaged> keep(object); // removal may drop the last reference
    objects_->Remove(object);
    return object->Close();
}

} // namespace zq
