#pragma once
// The COM-like object model: interfaces with GUIDs, intrusive reference counting,
// per-class interface tables, aggregated and contained operation objects, weak back-links.
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

#include "Guid.h"
#include "HResult.h"

namespace zq {

namespace detail {
// An interface's identity: its GUID text, or the name of a GUID declared elsewhere when the
// interface shares it (a document kind's GUID, an interface answered under another's GUID).
consteval Guid interfaceId(const char (&text)[39])
{
    return Guid::literal(text);
}
consteval Guid interfaceId(const Guid &id)
{
    return id;
}
} // namespace detail

// Declares an interface's identity inside its struct body.
#define ZQ_IID(ParentType, guid)                                                                             \
    static constexpr ::zq::Guid IID = ::zq::detail::interfaceId(guid);                                       \
    using Parent = ParentType;

struct IInterface
{
    static constexpr Guid IID = Guid::literal("{00000000-0000-0000-C000-000000000046}");
    using Parent = void;

    virtual HResult queryInterface(const Guid &iid, void **out) = 0;
    virtual uint32_t addRef() = 0;
    virtual uint32_t release() = 0;

protected:
    ~IInterface() = default;
};

// Intrusive smart pointer over an interface: copies AddRef, destruction Releases.
template <class I> class Ref
{
public:
    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    // Takes a new counted reference to p.
    Ref(I *p) noexcept : p_(p)
    {
        if (p_)
            p_->addRef();
    }
    Ref(const Ref &o) noexcept : Ref(o.p_) {}
    Ref(Ref &&o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class J, class = std::enable_if_t<std::is_convertible_v<J *, I *>>>
    Ref(const Ref<J> &o) noexcept : Ref(static_cast<I *>(o.get()))
    {}
    template <class J, class = std::enable_if_t<std::is_convertible_v<J *, I *>>>
    Ref(Ref<J> &&o) noexcept : p_(static_cast<I *>(o.detach()))
    {}
    ~Ref() { reset(); }

    Ref &operator=(const Ref &o) noexcept
    {
        Ref(o).swap(*this);
        return *this;
    }
    Ref &operator=(Ref &&o) noexcept
    {
        Ref(std::move(o)).swap(*this);
        return *this;
    }
    Ref &operator=(std::nullptr_t) noexcept
    {
        reset();
        return *this;
    }

    // Wraps a pointer that already carries a reference (as queryInterface hands out).
    static Ref adopt(I *p) noexcept
    {
        Ref r;
        r.p_ = p;
        return r;
    }
    I *detach() noexcept { return std::exchange(p_, nullptr); }
    void reset() noexcept
    {
        if (I *p = std::exchange(p_, nullptr))
            p->release();
    }
    void swap(Ref &o) noexcept { std::swap(p_, o.p_); }

    I *get() const noexcept { return p_; }
    I *operator->() const noexcept { return p_; }
    I &operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }

    friend bool operator==(const Ref &a, const Ref &b) noexcept { return a.p_ == b.p_; }
    friend bool operator==(const Ref &a, std::nullptr_t) noexcept { return a.p_ == nullptr; }

private:
    I *p_ = nullptr;
};

// Asks an object for an interface by its IID; null when the object lacks it.
template <class I, class T> Ref<I> query(T *obj)
{
    if (!obj)
        return {};
    void *p = nullptr;
    if (obj->queryInterface(I::IID, &p) == S_OK && p)
        return Ref<I>::adopt(static_cast<I *>(p));
    return {};
}
template <class I, class J> Ref<I> query(const Ref<J> &obj)
{
    return query<I>(obj.get());
}

// The object's identity: its IInterface as answered by queryInterface.
template <class T> Ref<IInterface> identity(T *obj)
{
    return query<IInterface>(obj);
}

namespace detail {
// Answers iid from I and, walking up, from every ancestor interface of I except IInterface
// (an interface that "shares its parent's table" is a longer view of the same vtable).
template <class I> bool answerChain(I *p, const Guid &iid, void **out)
{
    if (iid == I::IID) {
        *out = p;
        return true;
    }
    using P = typename I::Parent;
    if constexpr (!std::is_void_v<P> && !std::is_same_v<P, IInterface>)
        return answerChain<P>(static_cast<P *>(p), iid, out);
    else
        return false;
}
} // namespace detail

// Table lookup helper: the first listed interface (or one of its ancestors) matching iid.
template <class... Is, class Obj> bool answerInterfaces(Obj *self, const Guid &iid, void **out)
{
    return (detail::answerChain<Is>(static_cast<Is *>(self), iid, out) || ...);
}

namespace detail {
// Set by make<T>() just before construction and taken by TInterfacedObject's constructor: an
// object made that way starts with one reference, so references that its own constructor hands
// out and drops again (queries, operation objects) cannot free it half built.
inline thread_local bool g_constructionReference = false;
} // namespace detail

// Shared flag that outlives an object, so weak references can see it died.
struct WeakFlag
{
    bool alive = true;
};

// The private interface behind weak references.
struct IWeakSource : IInterface
{
    ZQ_IID(IInterface, "{5E1B6C3A-8F0D-4C2B-9A57-2D1E6B4F7C30}")
    virtual std::shared_ptr<WeakFlag> weakFlag() = 0;
};

// Reference-counted root of every implementing class. A derived class lists its
// interfaces by overriding getInterface (usually through ZQ_INTERFACES).
class TInterfacedObject : public IWeakSource
{
public:
    TInterfacedObject()
    {
        if (detail::g_constructionReference) {
            detail::g_constructionReference = false;
            refCount_ = 1;
        }
    }
    TInterfacedObject(const TInterfacedObject &) = delete;
    TInterfacedObject &operator=(const TInterfacedObject &) = delete;

    HResult queryInterface(const Guid &iid, void **out) override;
    uint32_t addRef() override { return ++refCount_; }
    uint32_t release() override;
    std::shared_ptr<WeakFlag> weakFlag() override;

    // References held from outside; 0 while the object is being destroyed.
    int refCount() const { return refCount_ >= (1u << 30) ? int(refCount_ - (1u << 30)) : int(refCount_); }
    // Class name used as data (column layouts, hold keys): explicit, never typeid.
    virtual QString className() const { return QStringLiteral("TInterfacedObject"); }

protected:
    virtual ~TInterfacedObject();
    // The interface table: answer iid into *out (no AddRef) or return false.
    virtual bool getInterface(const Guid &iid, void **out);

private:
    uint32_t refCount_ = 0;
    std::shared_ptr<WeakFlag> weak_;
};

// Re-routes the IInterface slots of interfaces a class adds to those of its base.
// Leaves the class in the public section.
#define ZQ_FORWARD_IINTERFACE(Base)                                                                          \
public:                                                                                                      \
    ::zq::HResult queryInterface(const ::zq::Guid &iid, void **out) override                                 \
    {                                                                                                        \
        return Base::queryInterface(iid, out);                                                               \
    }                                                                                                        \
    uint32_t addRef() override                                                                               \
    {                                                                                                        \
        return Base::addRef();                                                                               \
    }                                                                                                        \
    uint32_t release() override                                                                              \
    {                                                                                                        \
        return Base::release();                                                                              \
    }

// Declares a class's own interfaces on top of its base's table.
#define ZQ_INTERFACES(Base, ...)                                                                             \
    ZQ_FORWARD_IINTERFACE(Base)                                                                              \
protected:                                                                                                   \
    bool getInterface(const ::zq::Guid &iid, void **out) override                                            \
    {                                                                                                        \
        return ::zq::answerInterfaces<__VA_ARGS__>(this, iid, out) || Base::getInterface(iid, out);          \
    }                                                                                                        \
                                                                                                             \
public:

// Creates an object of a TInterfacedObject class and hands out its first reference (the one it
// was constructed with).
template <class T, class... Args> Ref<T> make(Args &&...args)
{
    static_assert(std::is_base_of_v<TInterfacedObject, T>, "make<T> creates reference-counted objects");
    detail::g_constructionReference = true;
    return Ref<T>::adopt(new T(std::forward<Args>(args)...));
}

// An operation object owned by an element (unique_ptr in the element) whose IInterface
// calls all go to the element: asking it for anything gives the element's answer, and
// its lifetime is the element's.
class TAggregatedObject : public IInterface
{
public:
    explicit TAggregatedObject(IInterface *controller) : controller_(controller) {}
    TAggregatedObject(const TAggregatedObject &) = delete;
    TAggregatedObject &operator=(const TAggregatedObject &) = delete;
    virtual ~TAggregatedObject() = default;

    HResult queryInterface(const Guid &iid, void **out) override
    {
        return controller_->queryInterface(iid, out);
    }
    uint32_t addRef() override { return controller_->addRef(); }
    uint32_t release() override { return controller_->release(); }

    IInterface *controller() const { return controller_; }
    // The object's own table, used by the element's delegated entries.
    virtual bool getInterface(const Guid &iid, void **out) { return false; }
    virtual QString className() const { return QStringLiteral("TAggregatedObject"); }

private:
    IInterface *controller_; // not counted: the controller owns this object
};

// An operation object that answers its own interfaces only, but whose lifetime is the
// controller's (AddRef and Release go there).
class TContainedObject : public IInterface
{
public:
    explicit TContainedObject(IInterface *controller) : controller_(controller) {}
    TContainedObject(const TContainedObject &) = delete;
    TContainedObject &operator=(const TContainedObject &) = delete;
    virtual ~TContainedObject() = default;

    HResult queryInterface(const Guid &iid, void **out) override;
    uint32_t addRef() override { return controller_->addRef(); }
    uint32_t release() override { return controller_->release(); }

    IInterface *controller() const { return controller_; }
    virtual bool getInterface(const Guid &iid, void **out);
    virtual QString className() const { return QStringLiteral("TContainedObject"); }

private:
    IInterface *controller_;
};

// Answers iid from an operation object's own table (the "getter" entry of an element's
// table). The object is created on first use by factory and kept in slot; the factory
// may also leave slot empty, and then the entry answers nothing.
template <class Op, class Factory>
bool delegateTo(std::unique_ptr<Op> &slot, Factory &&factory, const Guid &iid, void **out)
{
    if (!slot)
        slot = factory();
    return slot && slot->getInterface(iid, out);
}

// A weak reference: does not keep the object alive, and answers null once it died.
template <class I> class WeakRef
{
public:
    WeakRef() = default;
    WeakRef(I *p) { assign(p); }
    WeakRef(const Ref<I> &p) { assign(p.get()); }

    Ref<I> lock() const
    {
        if (!p_ || !flag_ || !flag_->alive)
            return {};
        return Ref<I>(p_);
    }
    bool expired() const { return !p_ || !flag_ || !flag_->alive; }
    // Raw pointer for identity comparisons only.
    I *peek() const { return expired() ? nullptr : p_; }

private:
    void assign(I *p)
    {
        if (!p)
            return;
        if (auto src = query<IWeakSource>(p)) {
            flag_ = src->weakFlag();
            p_ = p;
        }
    }
    I *p_ = nullptr;
    std::shared_ptr<WeakFlag> flag_;
};

} // namespace zq
