/*
 * Gives elements their identity, their load steps and their memo cache, and keeps the children's
 * owner lists in step with a child list. Changing a TUniqueElement's GUID drops its loaded flag,
 * so that the next EnsureLoaded goes through Reload again. Operation objects hold no GUID and ask
 * their controller at each call. The free functions at the end find, compare and load elements by
 * querying for the interface they need, and give a plain result when an object lacks it.
 */
#include "UniqueElement.h"

#include "RowsOnDemand.h"

#include <chrono>

namespace zq {

uint32_t GetTickCount()
{
    using namespace std::chrono;
    // Cut to 32 bits; unsigned subtraction still gives the right span across one wrap: from
    // 4294967290 to 4 is 10 ms.
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// ---- TSmartBuff -------------------------------------------------------------------------

int TSmartBuff::IndexOf(const TSmartKey &key) const
{
    // Invalidated entries carry the blank key, so without this test a blank key would find one of
    // them.
    if (key.isBlank())
        return -1;
    for (size_t i = 0; i < Values.size(); ++i)
        if (Values[i].Key == key)
            return int(i);
    return -1;
}

// The entry keeps its place, because a getter still running up the stack goes back to its own
// entry by index. The next read finds no key and appends a new entry.
void TSmartBuff::blank(const TSmartKey &key)
{
    const int i = IndexOf(key);
    if (i >= 0)
        Values[size_t(i)].Key = TSmartKey{};
}

// ---- TUniqueElement ---------------------------------------------------------------------

TUniqueElement::~TUniqueElement() = default;

// An element without a GUID has nothing to load and counts as success. EndLoad runs whatever
// DoLoad returned, and only S_OK marks the element loaded: S_FALSE leaves it unloaded, as does the
// base DoLoad with E_NOTIMPL.
HResult TUniqueElement::Reload()
{
    if (id_.isNull())
        return S_OK;
    BeginLoad();
    const HResult result = DoLoad();
    EndLoad();
    loaded_ = result == S_OK;
    return result;
}

HResult TUniqueElement::EnsureLoaded()
{
    if (id_.isNull() || loaded_)
        return S_OK;
    const HResult result = Reload();
    // Reload is virtual, so the flag is set here too, for an override that does not set it.
    loaded_ = result == S_OK;
    return result;
}

void TUniqueElement::SetID(const Guid &id)
{
    if (id == id_)
        return;
    id_ = id;
    loaded_ = false;
    // Called last, so an override already sees the new GUID and the dropped flag.
    OnIDChanged();
}

// Copies the GUID and the flag directly, without OnIDChanged. The memo cache stays behind, as its
// keys hold the address of this object.
void TUniqueElement::AssignTo(TUniqueElement *dest) const
{
    if (!dest || dest == this)
        return;
    dest->id_ = id_;
    dest->loaded_ = loaded_;
}

TSmartBuff &TUniqueElement::GetSmartBuff()
{
    // Made on first use, so an element that memoises nothing carries only an empty pointer.
    if (!smartBuff_)
        smartBuff_ = std::make_unique<TSmartBuff>();
    return *smartBuff_;
}

// ---- TAggregateParentUniqueElement ------------------------------------------------------

TAggregateParentUniqueElement::~TAggregateParentUniqueElement()
{
    // Only release() destroys an element; anything else is a programming error.
    if (refCount() != 0)
        qCritical("%s %d", qPrintable(className()), refCount());
}

void TAggregateParentUniqueElement::SetID(const Guid &id)
{
    if (id == id_)
        return;
    id_ = id;
    OnIDChanged();
}

void TAggregateParentUniqueElement::AssignTo(TAggregateParentUniqueElement *dest) const
{
    if (dest && dest != this)
        dest->id_ = id_;
}

TSmartBuff &TAggregateParentUniqueElement::GetSmartBuff()
{
    if (!smartBuff_)
        smartBuff_ = std::make_unique<TSmartBuff>();
    return *smartBuff_;
}

// Registers the element under its identity reference and passes on the manager's answer.
HResult TAggregateParentUniqueElement::AttachTo(ILifeManager *manager)
{
    if (!manager)
        return E_POINTER;
    return manager->Register(GetInstance());
}

// ---- Operation object bases -------------------------------------------------------------

static Guid controllerID(IInterface *controller)
{
    if (auto u = query<IUniqueObject>(controller))
        return u->GetID();
    return GUID_NULL;
}

// Asked anew each time, so a later SetID on the controller shows here at once.
Guid TAggregatedUniqueElement::GetID()
{
    return controllerID(controller());
}

bool TAggregatedUniqueElement::getInterface(const Guid &iid, void **out)
{
    return answerInterfaces<IUniqueObject>(this, iid, out);
}

Guid TContainedUniqueElement::GetID()
{
    return controllerID(controller());
}

bool TContainedUniqueElement::getInterface(const Guid &iid, void **out)
{
    // Its own interface comes first, then whatever the base answers.
    return answerInterfaces<IParentUniqueElement>(this, iid, out) || TContainedObject::getInterface(iid, out);
}

// ---- TContainedInterfacedList -----------------------------------------------------------

TContainedInterfacedList::TContainedInterfacedList(IInterface *controller)
    : TContainedObject(controller), items_(newInterfaceList())
{}

TContainedInterfacedList::~TContainedInterfacedList()
{
    // Children can outlive the list, so the controller is taken off their owner lists here.
    Clear();
}

bool TContainedInterfacedList::getInterface(const Guid &iid, void **out)
{
    return answerInterfaces<IInterfaceList>(this, iid, out) || TContainedObject::getInterface(iid, out);
}

// A child without IInnerElement, or without an owner list, is simply not tracked.
void TContainedInterfacedList::addOwner(IInterface *item)
{
    if (auto inner = query<IInnerElement>(item))
        if (auto owners = inner->GetOwners())
            owners->Add(Ref<IInterface>(controller()));
}

void TContainedInterfacedList::removeOwner(IInterface *item)
{
    if (auto inner = query<IInnerElement>(item))
        if (auto owners = inner->GetOwners())
            owners->Remove(controller());
}

int TContainedInterfacedList::Add(const Ref<IInterface> &item)
{
    addOwner(item.get());
    return items_->Add(item);
}

void TContainedInterfacedList::Insert(int index, const Ref<IInterface> &item)
{
    addOwner(item.get());
    items_->Insert(index, item);
}

int TContainedInterfacedList::Remove(IInterface *item)
{
    // The list may hold the last reference; keep holds the item until both steps are done.
    Ref<IInterface> keep(item);
    removeOwner(item);
    return items_->Remove(item);
}

void TContainedInterfacedList::Delete(int index)
{
    Ref<IInterface> item = items_->Get(index);
    // An empty slot has no owner to remove but is still deleted.
    if (item)
        removeOwner(item.get());
    items_->Delete(index);
}

void TContainedInterfacedList::Clear()
{
    // Owners go first, while the items can still be reached through the list.
    for (int i = items_->GetCount() - 1; i >= 0; --i)
        if (Ref<IInterface> item = items_->Get(i))
            removeOwner(item.get());
    items_->Clear();
}

// ---- TCommCollection ----------------------------------------------------------------------

TCommCollection::TCommCollection() : items_(newInterfaceList())
{
    // Each collection starts with a GUID of its own. A descendant's OnIDChanged is not reached
    // from this constructor.
    SetID(NewID());
}

void TCommCollection::Clear()
{
    TUniqueElement::Clear();
    // The list object itself stays, so references handed out by GetItems remain usable.
    items_->Clear();
}

// ---- Identity and load functions ----------------------------------------------------------

bool SameElement(IInterface *a, IInterface *b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    auto ua = query<IUniqueObject>(a);
    auto ub = query<IUniqueObject>(b);
    return ua && ub && ua->GetID() == ub->GetID();
}

int IndexOfElementID(const Guid &id, IInterfaceList *list)
{
    if (!list)
        return -1;
    // Such a list finds the row itself, which spares getting each row in turn.
    if (auto onDemand = query<IRowsOnDemand>(list))
        return onDemand->IndexOfID(id);
    const int n = list->GetCount();
    for (int i = 0; i < n; ++i)
        if (auto u = query<IUniqueObject>(list->Get(i)))
            if (u->GetID() == id)
                return i;
    return -1;
}

Ref<IUniqueObject> FindElementByID(const Guid &id, IInterfaceList *list)
{
    const int i = IndexOfElementID(id, list);
    // A null list gives -1 above, so Get is reached only with a list.
    return i < 0 ? Ref<IUniqueObject>() : query<IUniqueObject>(list->Get(i));
}

HResult SynchronizeElement(IInterface *element, IProgressTaskCallback *progress)
{
    if (auto s = query<ISynchronizationAble>(element))
        return s->Synchronize(0, progress);
    return S_FALSE;
}

// Synchronizes only what is not loaded or stale. A loaded object gives S_OK, and any other state
// S_FALSE without starting anything.
HResult EnsureSynchronized(ISynchronizationAble *state, IProgressTaskCallback *progress)
{
    if (!state)
        return S_FALSE;
    switch (state->GetState()) {
    case ssNotLoaded:
    case ssStale:
        return state->Synchronize(0, progress);
    case ssLoaded:
        return S_OK;
    default:
        return S_FALSE;
    }
}

HResult ReadAgainIfChanged(ISynchronizationAble *sync, IProgressTaskCallback *progress)
{
    if (!sync)
        return S_FALSE;
    // An object that can tell whether it changed decides for itself; others are read again in
    // full.
    if (auto changes = query<IChangeAwareSynchronization>(sync))
        return changes->SynchronizeIfChanged(progress);
    return sync->Synchronize(0, progress);
}

HResult EnsureElementLoaded(IInterface *element, IProgressTaskCallback *progress)
{
    auto s = query<ISynchronizationAble>(element);
    return EnsureSynchronized(s.get(), progress);
}

// Unlike EnsureElementLoaded, which gives S_FALSE, an element that offers no synchronization
// counts as ready.
HResult EnsureViewElementLoaded(IInterface *element, IProgressTaskCallback *progress)
{
    auto r = query<IRefreshElement>(element);
    if (!r)
        return S_OK;
    auto s = r->GetSynchronization();
    if (!s)
        return S_OK;
    return EnsureSynchronized(s.get(), progress);
}

} // namespace zq
