#include "Interface.h"

namespace zq {

HResult TInterfacedObject::queryInterface(const Guid &iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!getInterface(iid, out) || !*out)
        return E_NOINTERFACE;
    addRef();
    return S_OK;
}

uint32_t TInterfacedObject::release()
{
    const uint32_t n = --refCount_;
    if (n == 0) {
        if (weak_)
            weak_->alive = false;
        // A destructor may hand out and drop references to the dying object (owner lists,
        // identity checks): keep the count away from zero so it is not freed twice.
        refCount_ = 1u << 30;
        delete this;
    }
    return n;
}

std::shared_ptr<WeakFlag> TInterfacedObject::weakFlag()
{
    if (!weak_)
        weak_ = std::make_shared<WeakFlag>();
    return weak_;
}

TInterfacedObject::~TInterfacedObject()
{
    if (weak_)
        weak_->alive = false;
}

bool TInterfacedObject::getInterface(const Guid &iid, void **out)
{
    if (iid == IInterface::IID) {
        *out = static_cast<IInterface *>(static_cast<IWeakSource *>(this));
        return true;
    }
    if (iid == IWeakSource::IID) {
        *out = static_cast<IWeakSource *>(this);
        return true;
    }
    return false;
}

HResult TContainedObject::queryInterface(const Guid &iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!getInterface(iid, out) || !*out)
        return E_NOINTERFACE;
    addRef();
    return S_OK;
}

bool TContainedObject::getInterface(const Guid &iid, void **out)
{
    if (iid == IInterface::IID) {
        *out = static_cast<IInterface *>(this);
        return true;
    }
    return false;
}

} // namespace zq
