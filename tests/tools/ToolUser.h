#pragma once
// The user a helper process of the tests and the benchmarks work as: it holds every right, so
// that every price column is computed.
#include "framework/comm/AccountBookIntf.h"

namespace zq {

class TToolUser : public TInterfacedObject, public IAccountElement
{
    ZQ_INTERFACES(TInterfacedObject, IAccountElement)
public:
    Guid GetID() override { return id; }
    Ref<ISqlAccountBookElement> GetAccountBook() override { return {}; }
    QString GetWideUserName() override { return name; }
    QString GetNikeName() override { return {}; }
    QString GetUserName() override { return name; }
    QString GetDisplayName() override { return name; }
    int GetStatus() override { return 0; }
    Ref<IInterfaceList> GetAuthorityList() override { return {}; }
    bool HasRight(const Guid &, int bit) override { return bit >= 0; }
    HResult ChangePassword(const QString &, const QString &) override { return E_NOTIMPL; }
    HResult ResetPassword(const QString &) override { return E_NOTIMPL; }
    int GetFrequency() override { return 0; }
    Guid id = Guid::create();
    QString name = QStringLiteral("柜台");
};

} // namespace zq
