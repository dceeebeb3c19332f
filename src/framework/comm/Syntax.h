#pragma once
// The path resolver of a login session: the registry of top elements, the resolver that walks
// a path through them, the element pool, and the account-book attachment of operation objects.
#include "AccountBookIntf.h"
#include "UniqueElement.h"

namespace zq {

namespace detail {
// ITopSyntax::Clear and ISyntaxManage::Clear answer a result, while the collection's own
// Clear does not; these adapters keep the two apart.
struct TopSyntaxBase : ITopSyntax
{
    HResult Clear() final { return ClearSyntax(); }
    virtual HResult ClearSyntax() = 0;
};
struct SyntaxManageBase : ISyntaxManage
{
    HResult Clear() final { return ClearSyntax(); }
    virtual HResult ClearSyntax() = 0;
};
} // namespace detail

// The top elements of a session, at most one per GUID, in order of addition.
class TTopSyntaxObject : public TCommCollection, public detail::TopSyntaxBase
{
    ZQ_INTERFACES(TCommCollection, ISyntax, ITopSyntax)
public:
    Guid GetID() override { return TCommCollection::GetID(); }
    HResult DoLoad() override { return S_OK; }

    // element: in the current element, out the top element the GUID string names, or null.
    HResult Resolve(const QString &component, Ref<IInterface> &element) override;
    uint32_t GetAccessTick() override { return accessTick_; }
    HResult ClearSyntax() override;
    HResult Find(const Guid &id, Ref<IInterface> &element) override;
    Ref<IInterfaceList> GetElements() override { return GetItems(); }
    HResult Add(IUniqueObject *element) override;
    QString className() const override { return QStringLiteral("TTopSynaxObject"); }

private:
    uint32_t accessTick_ = 0;
};

// One per login: every registered element, the published top elements, and every element a
// path resolved to (kept alive until logout).
class TSyntaxManage : public TCommCollection, public IAccountBookSyntax, public detail::SyntaxManageBase
{
    ZQ_INTERFACES(TCommCollection, IAccountBookSyntax, ISyntaxManage)
public:
    TSyntaxManage();
    HResult DoLoad() override { return S_OK; }

    HResult Resolve(const QString &path, Ref<IInterface> &element) override;
    HResult Register(const Ref<IInterface> &element, bool publish) override;
    HResult Publish(const Guid &id, bool publish) override;
    Ref<IInterfaceList> GetTopElements() override { return top_->GetElements(); }
    Ref<IInterfaceList> GetResolvedElements() override { return resolved_; }
    HResult ClearSyntax() override;

    // The book is not counted: it owns the resolver.
    Ref<ISqlAccountBookElement> GetAccountBook() override { return book_.lock(); }
    HResult SetAccountBook(ISqlAccountBookElement *book) override;

    QString className() const override { return QStringLiteral("TSynaxManage"); }

private:
    void attach(IInterface *element);
    Ref<TTopSyntaxObject> top_;
    Ref<IInterfaceList> resolved_;
    WeakRef<ISqlAccountBookElement> book_;
};

// Elements kept for reuse by their owner (a manager, a look-up cache); found by GUID.
class TBuffPool : public TCommCollection, public IBuffPool
{
    ZQ_INTERFACES(TCommCollection, IBuffPool)
public:
    HResult DoLoad() override { return S_OK; }
    Guid GetID() override { return TCommCollection::GetID(); }
    QString GetCaption() override { return QStringLiteral("缓冲池"); }
    QString GetHint() override { return QStringLiteral("缓冲池"); }
    QString GetTypeCaption() override { return QStringLiteral("缓冲池"); }
    Ref<IInterfaceList> GetItems() override { return TCommCollection::GetItems(); }
    HResult Find(const Guid &id, Ref<IInterface> &element) override;
    QString className() const override { return QStringLiteral("TBuffPool"); }
};

// Attaches its controller to an account book: leaves the old book's attached list and joins
// the new one's. Owned by the controller (unique_ptr); answers IAccountBookSyntax for it.
class TAccountBookSyntax : public TContainedObject, public IAccountBookSyntax
{
public:
    explicit TAccountBookSyntax(IInterface *controller) : TContainedObject(controller) {}
    HResult queryInterface(const Guid &iid, void **out) override
    {
        return TContainedObject::queryInterface(iid, out);
    }
    uint32_t addRef() override { return TContainedObject::addRef(); }
    uint32_t release() override { return TContainedObject::release(); }
    bool getInterface(const Guid &iid, void **out) override;

    Ref<ISqlAccountBookElement> GetAccountBook() override { return book_; }
    HResult SetAccountBook(ISqlAccountBookElement *book) override;
    QString className() const override { return QStringLiteral("TAccountBookSyntax"); }

private:
    Ref<ISqlAccountBookElement> book_;
};

// The attachment protocol for elements that keep the book themselves: moves identity from
// oldBook's attached list to newBook's. Nothing when the two are the same.
void MoveAttachment(IInterface *element, ISqlAccountBookElement *oldBook, ISqlAccountBookElement *newBook);

} // namespace zq
