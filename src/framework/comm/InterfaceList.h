#pragma once
// A list of interface references, the child list of every collection.
#include <QList>

#include "Interface.h"

namespace zq {

struct IInterfaceList : IInterface
{
    ZQ_IID(IInterface, "{285DEA8A-B865-11D1-AAA7-00C04FB17A72}")
    virtual Ref<IInterface> Get(int index) = 0;
    virtual int GetCapacity() = 0;
    virtual int GetCount() = 0;
    virtual void Put(int index, const Ref<IInterface> &item) = 0;
    virtual void SetCapacity(int capacity) = 0;
    virtual void SetCount(int count) = 0;
    virtual void Clear() = 0;
    virtual void Delete(int index) = 0;
    virtual void Exchange(int index1, int index2) = 0;
    virtual Ref<IInterface> First() = 0;
    virtual int IndexOf(IInterface *item) = 0;
    virtual int Add(const Ref<IInterface> &item) = 0;
    virtual void Insert(int index, const Ref<IInterface> &item) = 0;
    virtual Ref<IInterface> Last() = 0;
    virtual int Remove(IInterface *item) = 0;
};

// Identity of an interface reference: the object's IInterface, so that two views of
// one object compare equal (IndexOf and Remove compare identities).
IInterface *identityOf(IInterface *item);

// The plain list. Lock and Unlock do nothing: lists are used on the main thread only.
class TInterfaceList : public TInterfacedObject, public IInterfaceList
{
    ZQ_INTERFACES(TInterfacedObject, IInterfaceList)
public:
    Ref<IInterface> Get(int index) override;
    int GetCapacity() override { return int(items_.capacity()); }
    int GetCount() override { return int(items_.size()); }
    void Put(int index, const Ref<IInterface> &item) override;
    void SetCapacity(int capacity) override { items_.reserve(capacity); }
    void SetCount(int count) override { items_.resize(count); }
    void Clear() override;
    void Delete(int index) override;
    void Exchange(int index1, int index2) override;
    Ref<IInterface> First() override { return Get(0); }
    int IndexOf(IInterface *item) override;
    int Add(const Ref<IInterface> &item) override;
    void Insert(int index, const Ref<IInterface> &item) override;
    Ref<IInterface> Last() override { return Get(GetCount() - 1); }
    int Remove(IInterface *item) override;
    QString className() const override { return QStringLiteral("TInterfaceList"); }

private:
    QList<Ref<IInterface>> items_;
};

// A list of weak references: back-links (owners, attached objects) that must not keep
// their targets alive. Get answers null for an entry whose object has died; Compact
// drops such entries, and adding sweeps them now and then.
class TWeakInterfaceList : public TInterfacedObject, public IInterfaceList
{
    ZQ_INTERFACES(TInterfacedObject, IInterfaceList)
public:
    Ref<IInterface> Get(int index) override;
    int GetCapacity() override { return int(items_.capacity()); }
    int GetCount() override { return int(items_.size()); }
    void Put(int index, const Ref<IInterface> &item) override;
    void SetCapacity(int capacity) override { items_.reserve(capacity); }
    void SetCount(int count) override { items_.resize(count); }
    void Clear() override { items_.clear(); }
    void Delete(int index) override;
    void Exchange(int index1, int index2) override;
    Ref<IInterface> First() override { return Get(0); }
    int IndexOf(IInterface *item) override;
    int Add(const Ref<IInterface> &item) override;
    void Insert(int index, const Ref<IInterface> &item) override;
    Ref<IInterface> Last() override { return Get(GetCount() - 1); }
    int Remove(IInterface *item) override;
    void Compact();
    QString className() const override { return QStringLiteral("TWeakInterfaceList"); }

private:
    struct Entry
    {
        WeakRef<IInterface> ref;
        IInterface *id = nullptr;
    };
    static Entry entryOf(const Ref<IInterface> &item);
    // Dead entries are dropped when the list has doubled since the last sweep, so a list that
    // sees many short-lived objects (rows attached to a book) does not grow without end.
    void sweepIfGrown();
    QList<Entry> items_;
    qsizetype sweepAt_ = 64;
};

Ref<IInterfaceList> newInterfaceList();

} // namespace zq

Q_DECLARE_METATYPE(zq::Ref<zq::IInterface>)
