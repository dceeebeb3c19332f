#pragma once
// Tells an element which collections contain it, so that a deleted or changed element can be
// removed from or refreshed in every list that shows it.
#include "framework/comm/UniqueElement.h"

namespace zq {

class TInnerElementOp : public TAggregatedObject, public IInnerElement
{
public:
    explicit TInnerElementOp(IInterface *controller);
    HResult queryInterface(const Guid &iid, void **out) override
    {
        return TAggregatedObject::queryInterface(iid, out);
    }
    uint32_t addRef() override { return TAggregatedObject::addRef(); }
    uint32_t release() override { return TAggregatedObject::release(); }
    bool getInterface(const Guid &iid, void **out) override;

    Guid GetID() override;
    // The owner list itself (weak: the collections own the element, not the other way round).
    Ref<IInterfaceList> GetOwners() override { return owners_; }
    QString className() const override { return QStringLiteral("TInnerElementOp"); }

private:
    Ref<IInterfaceList> owners_;
};

} // namespace zq
