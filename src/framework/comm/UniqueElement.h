#pragma once
// Root classes of the element object model: identity, load protocol, aggregated and
// contained operation objects, owner-tracking child lists, collections and the memo cache.
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include <QVariant>

#include "ElementIntf.h"
#include "LifeIntf.h"

namespace zq {

// Milliseconds since an arbitrary start, wrapping at 32 bits.
uint32_t GetTickCount();

// ---- Memo cache -------------------------------------------------------------------------

// Key of a memoised value: the getter (a member function) and the object it runs on.
struct TSmartKey
{
    const void *object = nullptr;
    std::array<unsigned char, 16> code{};

    bool isBlank() const { return object == nullptr && code == std::array<unsigned char, 16>{}; }
    friend bool operator==(const TSmartKey &, const TSmartKey &) = default;

    template <class T, class F> static TSmartKey of(const T *obj, F getter)
    {
        static_assert(sizeof(F) <= 16, "member function pointer too large for a memo key");
        TSmartKey k;
        k.object = obj;
        std::memcpy(k.code.data(), &getter, sizeof(F));
        return k;
    }
};

struct TSmartValue
{
    QVariant Value;            // invalid (Empty) for entries made by RunOnce
    uint32_t StartTick = 0;    // tick just before the getter ran
    uint32_t ElapsedTicks = 0; // ticks the getter took
    TSmartKey Key;
};

// Computed values memoised for the lifetime of one element. Invalidation blanks an
// entry's key; entries are never removed or reused.
class TSmartBuff
{
public:
    template <class T> int GetInteger(T *obj, int (T::*getter)()) { return get(obj, getter).toInt(); }
    template <class T> QString GetString(T *obj, QString (T::*getter)())
    {
        return get(obj, getter).toString();
    }
    template <class T> Currency GetCurrency(T *obj, Currency (T::*getter)())
    {
        return get(obj, getter).template value<Currency>();
    }
    template <class T> QVariant GetVariant(T *obj, QVariant (T::*getter)()) { return get(obj, getter); }
    template <class T> bool GetBoolean(T *obj, bool (T::*getter)()) { return get(obj, getter).toBool(); }
    template <class T> double GetDouble(T *obj, double (T::*getter)()) { return get(obj, getter).toDouble(); }

    template <class T> void RunOnce(T *obj, void (T::*proc)())
    {
        const TSmartKey key = TSmartKey::of(obj, proc);
        if (IndexOf(key) >= 0)
            return;
        TSmartValue v;
        v.Key = key;
        v.StartTick = GetTickCount();
        Values.push_back(std::move(v));
        const size_t at = Values.size() - 1;
        (obj->*proc)();
        Values[at].ElapsedTicks = GetTickCount() - Values[at].StartTick;
    }

    template <class T, class R> void Invalidate(T *obj, R (T::*getter)())
    {
        blank(TSmartKey::of(obj, getter));
    }
    template <class T> void InvalidateInteger(T *obj, int (T::*g)()) { Invalidate(obj, g); }
    template <class T> void InvalidateString(T *obj, QString (T::*g)()) { Invalidate(obj, g); }
    template <class T> void InvalidateCurrency(T *obj, Currency (T::*g)()) { Invalidate(obj, g); }
    template <class T> void InvalidateBoolean(T *obj, bool (T::*g)()) { Invalidate(obj, g); }

    int IndexOf(const TSmartKey &key) const;
    void Clear() { Values.clear(); }

    std::vector<TSmartValue> Values; // in order of first computation

private:
    template <class T, class R> QVariant get(T *obj, R (T::*getter)())
    {
        const TSmartKey key = TSmartKey::of(obj, getter);
        const int i = IndexOf(key);
        if (i >= 0)
            return Values[size_t(i)].Value;
        TSmartValue v;
        v.Key = key;
        v.StartTick = GetTickCount();
        Values.push_back(std::move(v));
        const size_t at = Values.size() - 1;
        R result = (obj->*getter)(); // may append entries of its own
        TSmartValue &entry = Values[at];
        entry.Value = QVariant::fromValue(result);
        entry.ElapsedTicks = GetTickCount() - entry.StartTick;
        return entry.Value;
    }
    void blank(const TSmartKey &key);
};

// ---- Elements ---------------------------------------------------------------------------

// A plain element with a GUID, a loaded flag and the load protocol begin / load / end.
class TUniqueElement : public TInterfacedObject, public IUniqueObject
{
    ZQ_INTERFACES(TInterfacedObject, IUniqueObject)
public:
    TUniqueElement() = default;
    ~TUniqueElement() override;

    // Virtual operations, in slot order.
    virtual HResult BeginLoad() { return S_OK; }
    virtual HResult EndLoad() { return S_OK; }
    virtual HResult DoLoad() { return E_NOTIMPL; }
    virtual void Clear() { loaded_ = false; }
    virtual void OnIDChanged() {}
    virtual Guid GetKindID() { return GUID_NULL; }
    virtual HResult EnsureLoaded();
    virtual HResult Reload();

    static Guid NewID() { return Guid::create(); }
    Guid GetID() override { return id_; }
    bool IsNullID() const { return id_.isNull(); }
    void SetID(const Guid &id);
    void AssignTo(TUniqueElement *dest) const;
    TSmartBuff &GetSmartBuff();
    void ResetFields() { Clear(); }
    HResult Refresh()
    {
        loaded_ = false;
        return S_OK;
    }

    bool IsLoaded() const { return loaded_; }
    QString className() const override { return QStringLiteral("TUniqueElement"); }

protected:
    void setLoaded(bool loaded) { loaded_ = loaded; }

private:
    std::unique_ptr<TSmartBuff> smartBuff_;
    bool loaded_ = false;
    Guid id_;
};

// An element that aggregates operation objects; their interfaces are answered by the
// element itself. It keeps no load state of its own.
class TAggregateParentUniqueElement : public TInterfacedObject, public IParentUniqueElement
{
    ZQ_INTERFACES(TInterfacedObject, IParentUniqueElement)
public:
    TAggregateParentUniqueElement() = default;
    ~TAggregateParentUniqueElement() override;

    virtual void OnIDChanged() {}
    virtual Guid GetKindID() { return GUID_NULL; }

    Guid GetID() override { return id_; }
    QString GetClassType() override { return className(); }
    static Guid NewID() { return Guid::create(); }
    bool IsNullID() const { return id_.isNull(); }
    void SetID(const Guid &id);
    void AssignTo(TAggregateParentUniqueElement *dest) const;
    TSmartBuff &GetSmartBuff();
    // First two methods of ILifeManaged for descendants that are managed.
    Ref<IInterface> GetInstance() { return identity(static_cast<IParentUniqueElement *>(this)); }
    HResult AttachTo(ILifeManager *manager);

    QString className() const override { return QStringLiteral("TAggregateParentUniqueElement"); }

private:
    std::unique_ptr<TSmartBuff> smartBuff_;
    Guid id_;
};

// Base of aggregated operation objects: everything goes to the controller.
class TAggregatedUniqueElement : public TAggregatedObject, public IUniqueObject
{
public:
    explicit TAggregatedUniqueElement(IInterface *controller) : TAggregatedObject(controller) {}
    HResult queryInterface(const Guid &iid, void **out) override
    {
        return TAggregatedObject::queryInterface(iid, out);
    }
    uint32_t addRef() override { return TAggregatedObject::addRef(); }
    uint32_t release() override { return TAggregatedObject::release(); }

    // The controller's GUID, null when it has none.
    Guid GetID() override;
    bool getInterface(const Guid &iid, void **out) override;
    QString className() const override { return QStringLiteral("TAggregatedUniqueElement"); }
};

// Base of contained operation objects: answers its own interfaces; lifetime of the
// controller.
class TContainedUniqueElement : public TContainedObject, public IParentUniqueElement
{
public:
    explicit TContainedUniqueElement(IInterface *controller) : TContainedObject(controller) {}
    HResult queryInterface(const Guid &iid, void **out) override
    {
        return TContainedObject::queryInterface(iid, out);
    }
    uint32_t addRef() override { return TContainedObject::addRef(); }
    uint32_t release() override { return TContainedObject::release(); }

    Guid GetID() override;
    QString GetClassType() override { return className(); }
    bool getInterface(const Guid &iid, void **out) override;
    QString className() const override { return QStringLiteral("TContainedUniqueElement"); }
};

// A child list owned by a collection element that keeps every child's owner list
// (IInnerElement::GetOwners) up to date.
class TContainedInterfacedList : public TContainedObject, public IInterfaceList
{
public:
    explicit TContainedInterfacedList(IInterface *controller);
    ~TContainedInterfacedList() override;
    HResult queryInterface(const Guid &iid, void **out) override
    {
        return TContainedObject::queryInterface(iid, out);
    }
    uint32_t addRef() override { return TContainedObject::addRef(); }
    uint32_t release() override { return TContainedObject::release(); }
    bool getInterface(const Guid &iid, void **out) override;

    Ref<IInterface> Get(int index) override { return items_->Get(index); }
    int GetCapacity() override { return items_->GetCapacity(); }
    int GetCount() override { return items_->GetCount(); }
    void Put(int index, const Ref<IInterface> &item) override { items_->Put(index, item); }
    void SetCapacity(int capacity) override { items_->SetCapacity(capacity); }
    void SetCount(int count) override { items_->SetCount(count); }
    void Clear() override;
    void Delete(int index) override;
    void Exchange(int index1, int index2) override { items_->Exchange(index1, index2); }
    Ref<IInterface> First() override { return items_->First(); }
    int IndexOf(IInterface *item) override { return items_->IndexOf(item); }
    int Add(const Ref<IInterface> &item) override;
    void Insert(int index, const Ref<IInterface> &item) override;
    Ref<IInterface> Last() override { return items_->Last(); }
    int Remove(IInterface *item) override;
    QString className() const override { return QStringLiteral("TContainedInterfacedList"); }

private:
    void addOwner(IInterface *item);
    void removeOwner(IInterface *item);
    Ref<IInterfaceList> items_;
};

// An in-memory element with a child list: base of folders, managers, registries, pools.
class TCommCollection : public TUniqueElement
{
public:
    TCommCollection();
    void Clear() override;
    virtual Guid GetImageKindID() { return GUID_NULL; }
    Ref<IInterfaceList> GetItems() { return items_; }
    QString GetClassType() const { return className(); }
    QString className() const override { return QStringLiteral("TCommCollection"); }

private:
    Ref<IInterfaceList> items_;
};

// ---- Identity and load functions ----------------------------------------------------------

bool SameElement(IInterface *a, IInterface *b);
int IndexOfElementID(const Guid &id, IInterfaceList *list);
Ref<IUniqueObject> FindElementByID(const Guid &id, IInterfaceList *list);
HResult SynchronizeElement(IInterface *element, IProgressTaskCallback *progress);
HResult EnsureElementLoaded(IInterface *element, IProgressTaskCallback *progress);
HResult EnsureSynchronized(ISynchronizationAble *state, IProgressTaskCallback *progress);
HResult EnsureViewElementLoaded(IInterface *element, IProgressTaskCallback *progress);

} // namespace zq
