/*
 * Creates a new sink list and detaches sinks, reporting S_OK whatever Remove returns.
 */
#include "ConnectionPoint.h"

namespace zq {

TUIConnectionPoint::TUIConnectionPoint(TGUIDs accepted)
    : accepted_(std::move(accepted)), sinks_(newInterfaceList())
{}

HResult TUIConnectionPoint::Unadvise(IInterface *sink)
{
    sinks_->Remove(sink);
    return S_OK;
}

} // namespace zq
