/*
 * Tests elements that have an ID and load on demand, the cache that remembers computed values,
 * lists that write their owner into the items they hold, and the helpers that find or compare
 * elements by ID. Small subclasses make the inner steps visible: TLoadCounter counts hooks and
 * computations, TInner and TOwner form an item and its collection, and TSync has a state the tests
 * set by hand. The counts are then compared with the exact number of calls the rules allow.
 */
#include <gtest/gtest.h>

#include "framework/comm/UniqueElement.h"

using namespace zq;

namespace {

class TLoadCounter : public TUniqueElement
{
public:
    int begins = 0, loads = 0, ends = 0, idChanges = 0;
    // What the next DoLoad answers; a test sets E_FAIL here to play a failed load.
    HResult nextResult = S_OK;
    HResult BeginLoad() override
    {
        ++begins;
        return S_OK;
    }
    HResult DoLoad() override
    {
        ++loads;
        return nextResult;
    }
    HResult EndLoad() override
    {
        ++ends;
        return S_OK;
    }
    void OnIDChanged() override { ++idChanges; }

    // Shared by answer, text and once, so the expected values depend on the order in which a test
    // calls them.
    int computations = 0;
    int answer()
    {
        ++computations;
        // Differs at each computation, 43 first, so a remembered value can be told from a fresh
        // one.
        return 42 + computations;
    }
    QString text()
    {
        ++computations;
        return QStringLiteral("甲%1").arg(computations);
    }
    void once() { ++computations; }
};

// An element that can be put in a contained list and tracks its owners.
class TInner : public TUniqueElement, public IInnerElement
{
    ZQ_INTERFACES(TUniqueElement, IInnerElement)
public:
    TInner() { SetID(NewID()); }
    // The qualified call reaches the ID stored in the base; without it this method would call
    // itself.
    Guid GetID() override { return TUniqueElement::GetID(); }
    Ref<IInterfaceList> GetOwners() override { return owners_; }

private:
    // Holding the owners weakly keeps an item from keeping its collection alive.
    Ref<IInterfaceList> owners_ = Ref<IInterfaceList>(make<TWeakInterfaceList>());
};

// A collection whose child list is the contained list.
class TOwner : public TCommCollection
{
public:
    TOwner() : list(std::make_unique<TContainedInterfacedList>(static_cast<IUniqueObject *>(this))) {}
    // Clears while the list still exists, so that the items drop this owner before the collection
    // is gone.
    ~TOwner() override { list->Clear(); }
    std::unique_ptr<TContainedInterfacedList> list;
};

class TSync : public TInterfacedObject, public ISynchronizationAble
{
    ZQ_INTERFACES(TInterfacedObject, ISynchronizationAble)
public:
    int state = ssNotLoaded;
    int syncs = 0;
    // Moves the state to ssLoaded, as a finished synchronization would, and counts the call.
    HResult Synchronize(int, IProgressTaskCallback *) override
    {
        ++syncs;
        state = ssLoaded;
        return S_OK;
    }
    int GetState() override { return state; }
    void SetState(int s) override { state = s; }
    bool IsOutdated() override { return false; }
};

int ownerCount(const Ref<TInner> &item)
{
    return item->GetOwners()->GetCount();
}

} // namespace

TEST(UniqueElement, LoadProtocol)
{
    auto e = make<TLoadCounter>();
    // a null ID loads nothing and calls no hook
    EXPECT_EQ(e->EnsureLoaded(), S_OK);
    EXPECT_EQ(e->Reload(), S_OK);
    // A sum of zero shows that none of the three hooks ran.
    EXPECT_EQ(e->begins + e->loads + e->ends, 0);
    EXPECT_FALSE(e->IsLoaded());

    const Guid id = Guid::create();
    e->SetID(id);
    EXPECT_EQ(e->idChanges, 1);
    EXPECT_EQ(e->EnsureLoaded(), S_OK);
    // The second call finds the element loaded, so each hook count stays at 1.
    EXPECT_EQ(e->EnsureLoaded(), S_OK);
    EXPECT_EQ(e->loads, 1);
    EXPECT_EQ(e->begins, 1);
    EXPECT_EQ(e->ends, 1);

    // the same GUID keeps it loaded and calls no hook; Reload always loads
    e->SetID(id);
    EXPECT_EQ(e->idChanges, 1);
    EXPECT_TRUE(e->IsLoaded());
    e->Reload();
    EXPECT_EQ(e->loads, 2);

    // a failed load stays unloaded and is tried again
    e->Refresh();
    e->nextResult = E_FAIL;
    EXPECT_EQ(e->EnsureLoaded(), E_FAIL);
    EXPECT_FALSE(e->IsLoaded());
    e->nextResult = S_OK;
    EXPECT_EQ(e->EnsureLoaded(), S_OK);
    // The first load, the Reload, the failed try and the retry make 4. Refresh therefore loaded
    // nothing itself; it only made the next EnsureLoaded do so.
    EXPECT_EQ(e->loads, 4);

    // a new GUID makes it unloaded
    e->SetID(Guid::create());
    EXPECT_FALSE(e->IsLoaded());
}

TEST(UniqueElement, MemoCacheComputesOncePerKey)
{
    auto a = make<TLoadCounter>();
    auto b = make<TLoadCounter>();
    TSmartBuff &buf = a->GetSmartBuff();
    EXPECT_EQ(buf.GetInteger(a.get(), &TLoadCounter::answer), 43);
    EXPECT_EQ(buf.GetInteger(a.get(), &TLoadCounter::answer), 43);
    EXPECT_EQ(a->computations, 1);
    // The second computation on a, hence 甲2; the repeated answer call before it came from the
    // cache.
    EXPECT_EQ(buf.GetString(a.get(), &TLoadCounter::text), QStringLiteral("甲2"));
    // the key includes the object: the same getter on another object is its own entry
    EXPECT_EQ(buf.GetInteger(b.get(), &TLoadCounter::answer), 43);
    EXPECT_EQ(buf.Values.size(), 3u);

    // invalidation affects only that key and leaves a blanked entry behind
    buf.InvalidateInteger(a.get(), &TLoadCounter::answer);
    EXPECT_EQ(buf.GetString(a.get(), &TLoadCounter::text), QStringLiteral("甲2"));
    // Computed anew as the third computation: 42 + 3.
    EXPECT_EQ(buf.GetInteger(a.get(), &TLoadCounter::answer), 45);
    // The old entry keeps its slot at index 0 with a blank key, and the new value is appended, so
    // three entries become four.
    EXPECT_EQ(buf.Values.size(), 4u);
    EXPECT_TRUE(buf.Values[0].Key.isBlank());

    buf.RunOnce(a.get(), &TLoadCounter::once);
    buf.RunOnce(a.get(), &TLoadCounter::once);
    // Two answers, one text and one once make 4; the second RunOnce did not run the method.
    EXPECT_EQ(a->computations, 4);
    // RunOnce has no value to keep, so its entry serves as a mark and holds an invalid variant.
    EXPECT_FALSE(buf.Values.back().Value.isValid());
}

TEST(UniqueElement, ContainedListKeepsOwnerListsInStep)
{
    auto owner = make<TOwner>();
    auto x = make<TInner>(), y = make<TInner>(), z = make<TInner>();
    // Refers to a list that owner holds, so it must not be used after owner.reset() below.
    TContainedInterfacedList &list = *owner->list;

    list.Add(Ref<IInterface>(static_cast<IInnerElement *>(x.get())));
    list.Insert(0, Ref<IInterface>(static_cast<IInnerElement *>(y.get())));
    list.Add(Ref<IInterface>(static_cast<IInnerElement *>(z.get())));
    EXPECT_EQ(ownerCount(x), 1);
    EXPECT_EQ(ownerCount(y), 1);
    EXPECT_TRUE(SameElement(x->GetOwners()->Get(0).get(), static_cast<IUniqueObject *>(owner.get())));

    // Put and Exchange touch neither the old nor the new item's owners
    list.Put(2, Ref<IInterface>(static_cast<IInnerElement *>(x.get())));
    EXPECT_EQ(ownerCount(z), 1);
    EXPECT_EQ(ownerCount(x), 1);
    // Puts z back, so that the list agrees with the owner lists again before items are removed.
    list.Put(2, Ref<IInterface>(static_cast<IInnerElement *>(z.get())));

    // Delete by index removes the owner exactly as Remove by item does
    list.Delete(0); // y
    EXPECT_EQ(ownerCount(y), 0);
    // With y gone, x has moved up to index 0, and Remove returns the index it found.
    EXPECT_EQ(list.Remove(static_cast<IInnerElement *>(x.get())), 0);
    EXPECT_EQ(ownerCount(x), 0);
    EXPECT_EQ(list.GetCount(), 1);

    list.Clear();
    EXPECT_EQ(ownerCount(z), 0);
    EXPECT_EQ(list.GetCount(), 0);

    // owners are weak: an item does not keep its collection alive
    list.Add(Ref<IInterface>(static_cast<IInnerElement *>(x.get())));
    // Drops the test's reference to the collection. If x held a strong one through its owners, the
    // collection would live on and Get(0) would return it.
    owner.reset();
    EXPECT_EQ(x->GetOwners()->Get(0), nullptr);
}

TEST(UniqueElement, WeakListDropsDeadEntriesAsItGrows)
{
    auto list = make<TWeakInterfaceList>();
    auto keeper = make<TInner>();
    list->Add(Ref<IInterface>(static_cast<IInnerElement *>(keeper.get())));
    // Rows attached to a book come and go by the thousand.
    for (int i = 0; i < 10000; ++i) {
        // The row dies at the end of each pass and leaves a dead entry in the list.
        auto row = make<TInner>();
        list->Add(Ref<IInterface>(static_cast<IInnerElement *>(row.get())));
    }
    // Without any cleanup there would be 10001 entries. The bound leaves room for a cleanup that
    // runs only now and then, and the living keeper must come through it.
    EXPECT_LT(list->GetCount(), 200);
    EXPECT_EQ(list->IndexOf(static_cast<IInnerElement *>(keeper.get())), 0);
}

TEST(UniqueElement, IdentityFunctions)
{
    auto a = make<TInner>(), b = make<TInner>();
    IInterface *ia = static_cast<IInnerElement *>(a.get());
    IInterface *ib = static_cast<IInnerElement *>(b.get());
    EXPECT_FALSE(SameElement(ia, ib));
    b->SetID(a->GetID());
    // Two separate objects count as the same element once their IDs match.
    EXPECT_TRUE(SameElement(ia, ib));
    EXPECT_FALSE(SameElement(ia, nullptr));
    EXPECT_EQ(IndexOfElementID(a->GetID(), nullptr), -1);

    auto list = newInterfaceList();
    auto other = make<TInterfaceList>();
    list->Add(Ref<IInterface>(static_cast<IInterfaceList *>(other.get()))); // no IUniqueObject: skipped
    list->Add(Ref<IInterface>(ib));
    // The item without an ID is skipped but still counted in the index, so the match is at 1.
    EXPECT_EQ(IndexOfElementID(a->GetID(), list.get()), 1);
    EXPECT_TRUE(FindElementByID(a->GetID(), list.get()));
    EXPECT_FALSE(FindElementByID(Guid::create(), list.get()));
}

TEST(UniqueElement, EnsureLoadedBySyncState)
{
    struct Case
    {
        int state;
        HResult result;
        int syncs;
    };
    // Not loaded and stale both lead to one synchronization, loaded to none. A state outside the
    // known ones, here 7, gives S_FALSE and synchronizes nothing.
    for (const Case c :
         {Case{ssNotLoaded, S_OK, 1}, Case{ssLoaded, S_OK, 0}, Case{ssStale, S_OK, 1}, Case{7, S_FALSE, 0}}) {
        auto s = make<TSync>();
        s->state = c.state;
        EXPECT_EQ(EnsureElementLoaded(static_cast<ISynchronizationAble *>(s.get()), nullptr), c.result);
        EXPECT_EQ(s->syncs, c.syncs) << "state " << c.state;
    }
    auto plain = make<TInterfaceList>();
    // An object without ISynchronizationAble is answered with S_FALSE, as a null one is below.
    EXPECT_EQ(EnsureElementLoaded(static_cast<IInterfaceList *>(plain.get()), nullptr), S_FALSE);
    EXPECT_EQ(SynchronizeElement(static_cast<IInterfaceList *>(plain.get()), nullptr), S_FALSE);
    EXPECT_EQ(EnsureSynchronized(nullptr, nullptr), S_FALSE);
}

TEST(UniqueElement, CommCollectionStartsWithFreshID)
{
    auto a = make<TCommCollection>(), b = make<TCommCollection>();
    EXPECT_FALSE(a->IsNullID());
    EXPECT_NE(a->GetID(), b->GetID());
    a->GetItems()->Add(Ref<IInterface>(static_cast<IUniqueObject *>(b.get())));
    a->Clear();
    EXPECT_EQ(a->GetItems()->GetCount(), 0);
}

TEST(Guid, TextForms)
{
    // Being constexpr, the literal is parsed while compiling. Lower case is accepted, and toString
    // writes upper case.
    constexpr Guid k = Guid::literal("{d30dae80-d3f8-41cc-a155-0aeaf6b52e4e}");
    EXPECT_EQ(k.toString(), QStringLiteral("{D30DAE80-D3F8-41CC-A155-0AEAF6B52E4E}"));
    EXPECT_EQ(Guid::fromString(k.toString()), k);
    // In order: empty, no braces, a G that is no hex digit, a plus for a dash, and a blank at the
    // end.
    for (const char *bad :
         {"", "D30DAE80-D3F8-41CC-A155-0AEAF6B52E4E", "{D30DAE80-D3F8-41CC-A155-0AEAF6B52E4G}",
          "{D30DAE80+D3F8-41CC-A155-0AEAF6B52E4E}", "{D30DAE80-D3F8-41CC-A155-0AEAF6B52E4E} "})
        EXPECT_FALSE(Guid::fromString(QString::fromLatin1(bad))) << bad;
    EXPECT_TRUE(Guid::fromStringOrNull(QStringLiteral("x")).isNull());
    const Guid g = Guid::create();
    EXPECT_FALSE(g.isNull());
    EXPECT_EQ(Guid::fromString(g.toString()), g);
}
