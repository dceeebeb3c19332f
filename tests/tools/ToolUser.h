#pragma once
// The user a helper process of the tests and the benchmarks work as: it holds every right, so
// that every price column is computed.
#include "accountbook/zqAccountBook.h"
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

// A file book opened and logged into as the tool user; null when the file holds no book.
inline Ref<ISqlAccountBookElement> OpenFileBookAsTool(const QString &file)
{
    auto b = make<TFilezqAccountBookElement>(file);
    b->SetID(GUID_AccountBookElement);
    Ref<ISqlAccountBookElement> book(static_cast<IZqAccountBookElement *>(b.get()));
    if (!book->GetSqlDataConn())
        return {};
    book->Login(Ref<IAccountElement>(make<TToolUser>().get()), nullptr);
    return book;
}

} // namespace zq
