#pragma once
// Objects that must be closed when the program ends. The manager does not keep them alive: an
// object nobody holds any more is gone with nothing left to close, and a registered object that
// holds the program (a book shortcut in a selection) must not keep the program from ending.
#include "LifeIntf.h"

namespace zq {

class TLifeManager : public TInterfacedObject, public ILifeManager
{
    ZQ_INTERFACES(TInterfacedObject, ILifeManager)
public:
    TLifeManager();

    HResult Register(const Ref<IInterface> &object) override;
    // Closes every listed object that is ILifeManaged, first to last, then empties the list.
    HResult CloseAll() override;
    // Removes the object, then closes it (also when it was never registered).
    HResult Close(ILifeManaged *object) override;

    Ref<IInterfaceList> GetObjects() const { return objects_; }
    QString className() const override { return QStringLiteral("TLifeManager"); }

private:
    Ref<IInterfaceList> objects_;
};

} // namespace zq
