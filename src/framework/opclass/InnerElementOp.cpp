/*
 * Answers IInnerElement for its controller, passing on the controller's own id, or GUID_NULL when
 * the controller is no IUniqueObject.
 */
#include "InnerElementOp.h"

namespace zq {

TInnerElementOp::TInnerElementOp(IInterface *controller)
    : TAggregatedObject(controller), owners_(make<TWeakInterfaceList>())
{}

bool TInnerElementOp::getInterface(const Guid &iid, void **out)
{
    return answerInterfaces<IInnerElement>(this, iid, out);
}

Guid TInnerElementOp::GetID()
{
    auto u = query<IUniqueObject>(controller());
    return u ? u->GetID() : GUID_NULL;
}

} // namespace zq
