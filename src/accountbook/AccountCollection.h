#pragma once
// The users folder: the active and disabled users of a book, where new users are created.
#include "Account.h"
#include "framework/opclass/SelfLoadingCollection.h"

namespace zq {

inline constexpr Guid GUID_AccountFolderHrefRoot = Guid::literal("{F498E725-BCCC-47F0-A4E5-838BD3A4DA21}");

class TAccountCollection : public TSelfLoadingCollection<TDBCollection>, public IHrefElement, public INewable
{
    using Base = TSelfLoadingCollection<TDBCollection>;
    ZQ_FORWARD_IINTERFACE(Base)
public:
    TAccountCollection();

    Guid GetID() override { return Base::GetID(); }
    QString GetCaption() override { return QStringLiteral("用户与密码"); }
    QString GetHint() override { return QStringLiteral("所有用户"); }
    QString GetTypeCaption() override { return QStringLiteral("台帐"); }
    QString GetHref() override;
    QString GetImageURL() override;
    Guid GetImageKindID() override { return GUID_ImageAccountList; }
    int GetImageIndex() override { return 0; }

    // Users that are active or disabled; the password column is not read.
    TBoundStatement GetListStatement() override;
    QString GetItemTypeCaption() override { return QStringLiteral("账户"); }
    // One row element, marked loaded.
    HResult CreateItemFromFields(IRecordset *record, Ref<IInterface> &element) override;
    // The loaded row with that GUID, else the user loaded by GUID (any Status); null when none.
    HResult FindItem(const Guid &id, Ref<IInterface> &element) override;
    Ref<TAccountElement> FindItem(const Guid &id);
    // The editor object of a new user: GUID null, bound to the folder's book.
    Ref<IInterface> GetItemEditor() override;

    // New users only for those granted "新增" of the users item; null otherwise.
    Ref<INewable> GetNewOp() override;
    // INewable: runs the user form, a fresh user each round, until it is no longer asked to continue.
    HResult New(Ref<IInterface> &element) override;
    QString GetNewCaption() override;

    QString className() const override { return QStringLiteral("TAccountCollection"); }

protected:
    bool getInterface(const Guid &iid, void **out) override;
};

class TAllAccount : public TAccountCollection
{
public:
    QString className() const override { return QStringLiteral("TAllAccount"); }
};

class TMD5AccountCollection : public TAccountCollection
{
public:
    QString className() const override { return QStringLiteral("TMD5AccountCollection"); }
};

class TAllMD5Account : public TMD5AccountCollection
{
public:
    QString className() const override { return QStringLiteral("TAllMD5Account"); }
};

} // namespace zq
