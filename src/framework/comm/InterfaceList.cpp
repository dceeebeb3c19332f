/*
 * Keeps ordered lists of interface references, one kind owning its items and the other only
 * watching them. Both search by identity, the address an object answers for IInterface, so
 * different interface pointers to one object match. Reads outside the range give null and such
 * writes are ignored, while inserts clamp the index. The weak list stores each identity beside its
 * reference and sheds dead entries as it grows.
 */
#include "InterfaceList.h"

namespace zq {

IInterface *identityOf(IInterface *item)
{
    if (!item)
        return nullptr;
    // The result is an address to compare and holds no reference; an object that doesn't answer
    // IInterface stands for itself.
    void *p = nullptr;
    if (item->queryInterface(IInterface::IID, &p) != S_OK || !p)
        return item;
    auto *id = static_cast<IInterface *>(p);
    id->release(); // only the address is wanted
    return id;
}

Ref<IInterface> TInterfaceList::Get(int index)
{
    // Last on an empty list passes -1 and gets null here.
    if (index < 0 || index >= items_.size())
        return {};
    return items_[index];
}

void TInterfaceList::Put(int index, const Ref<IInterface> &item)
{
    if (index >= 0 && index < items_.size())
        items_[index] = item;
}

void TInterfaceList::Clear()
{
    // Release outside the container: a released item may reach back into this list.
    QList<Ref<IInterface>> old;
    old.swap(items_);
}

void TInterfaceList::Delete(int index)
{
    if (index < 0 || index >= items_.size())
        return;
    // Holds the reference until the entry is gone, so a destructor that runs on release sees the
    // list already shortened.
    Ref<IInterface> keep = items_.takeAt(index);
}

void TInterfaceList::Exchange(int index1, int index2)
{
    if (index1 >= 0 && index2 >= 0 && index1 < items_.size() && index2 < items_.size())
        items_.swapItemsAt(index1, index2);
}

int TInterfaceList::IndexOf(IInterface *item)
{
    IInterface *id = identityOf(item);
    // The pointer test spares a query on a direct hit; a null item finds the first null entry.
    for (int i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item || identityOf(items_[i].get()) == id)
            return i;
    return -1;
}

int TInterfaceList::Add(const Ref<IInterface> &item)
{
    items_.append(item);
    return int(items_.size()) - 1;
}

void TInterfaceList::Insert(int index, const Ref<IInterface> &item)
{
    // With 3 items, index -1 inserts at 0 and index 9 appends at 3.
    items_.insert(std::clamp<qsizetype>(index, 0, items_.size()), item);
}

int TInterfaceList::Remove(IInterface *item)
{
    const int i = IndexOf(item);
    if (i >= 0)
        Delete(i);
    return i;
}

TWeakInterfaceList::Entry TWeakInterfaceList::entryOf(const Ref<IInterface> &item)
{
    // The identity is taken now because a dead object can't be queried later.
    return Entry{WeakRef<IInterface>(item), identityOf(item.get())};
}

Ref<IInterface> TWeakInterfaceList::Get(int index)
{
    if (index < 0 || index >= items_.size())
        return {};
    return items_[index].ref.lock();
}

void TWeakInterfaceList::Put(int index, const Ref<IInterface> &item)
{
    if (index >= 0 && index < items_.size())
        items_[index] = entryOf(item);
}

void TWeakInterfaceList::Delete(int index)
{
    if (index >= 0 && index < items_.size())
        items_.removeAt(index);
}

void TWeakInterfaceList::Exchange(int index1, int index2)
{
    if (index1 >= 0 && index2 >= 0 && index1 < items_.size() && index2 < items_.size())
        items_.swapItemsAt(index1, index2);
}

int TWeakInterfaceList::IndexOf(IInterface *item)
{
    IInterface *id = identityOf(item);
    // Expiry is tested first, since a new object may reuse a dead one's address.
    for (int i = 0; i < items_.size(); ++i)
        if (!items_[i].ref.expired() && items_[i].id == id)
            return i;
    return -1;
}

int TWeakInterfaceList::Add(const Ref<IInterface> &item)
{
    // Sweeping shifts positions, so it must precede the append for the returned index to hold.
    sweepIfGrown();
    items_.append(entryOf(item));
    return int(items_.size()) - 1;
}

void TWeakInterfaceList::Insert(int index, const Ref<IInterface> &item)
{
    items_.insert(std::clamp<qsizetype>(index, 0, items_.size()), entryOf(item));
}

void TWeakInterfaceList::sweepIfGrown()
{
    if (items_.size() < sweepAt_)
        return;
    Compact();
    // With 50 survivors the next sweep waits for 100 entries; with 10 it waits for 64.
    sweepAt_ = std::max<qsizetype>(64, 2 * items_.size());
}

int TWeakInterfaceList::Remove(IInterface *item)
{
    const int i = IndexOf(item);
    if (i >= 0)
        items_.removeAt(i);
    return i;
}

void TWeakInterfaceList::Compact()
{
    items_.removeIf([](const Entry &e) { return e.ref.expired(); });
}

Ref<IInterfaceList> newInterfaceList()
{
    return Ref<IInterfaceList>(make<TInterfaceList>());
}

} // namespace zq
