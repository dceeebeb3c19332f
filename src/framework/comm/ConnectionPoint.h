#pragma once
// The view sinks attached to an element (list views showing a collection, the folder tree
// showing a folder), restricted to the sink interfaces the element accepts.
#include "ElementIntf.h"
#include "LifeIntf.h"

namespace zq {

class TUIConnectionPoint : public TInterfacedObject, public IUIConnectionPoint
{
    ZQ_INTERFACES(TInterfacedObject, IUIConnectionPoint)
public:
    explicit TUIConnectionPoint(TGUIDs accepted);

    bool Accepts(const Guid &sinkIID) override { return accepted_.contains(sinkIID); }
    // Callers check Accepts first; Advise itself does not.
    int Advise(const Ref<IInterface> &sink) override { return sinks_->Add(sink); }
    HResult Unadvise(IInterface *sink) override;
    Ref<IInterfaceList> GetSinks() override { return sinks_; }
    QString className() const override { return QStringLiteral("TUIConnectionPoint"); }

private:
    TGUIDs accepted_;
    Ref<IInterfaceList> sinks_;
};

} // namespace zq
