#pragma once
// The users folder: the active and disabled users of a book, where new users are created.
#include "Account.h"

namespace zq {

inline constexpr Guid GUID_KindAccountFolder = Guid::literal("{A6F5DDB4-2F86-406D-B52C-6B4886AE0B01}");
inline constexpr Guid GUID_AccountFolderHrefRoot = Guid::literal("{F498E725-BCCC-47F0-A4E5-838BD3A4DA21}");

class TAccountCollection : public TAggregateParentUniqueElement,
                           public ICollection,
                           public IHrefElement,
                           public IAccountBookSyntax,
                           public IImageAble,
                           public IRefreshAble,
                           public INewable
{
    ZQ_FORWARD_IINTERFACE(TAggregateParentUniqueElement)
public:
    TAccountCollection();

    Guid GetID() override { return TAggregateParentUniqueElement::GetID(); }
    QString GetCaption() override { return QStringLiteral("用户与密码"); }
    QString GetHint() override { return QStringLiteral("所有用户"); }
    QString GetTypeCaption() override { return QStringLiteral("台帐"); }
    QString GetHref() override;
    QString GetImageURL() override;
    Guid GetImageKindID() override { return GUID_KindAccountFolder; }
    int GetImageIndex() override { return 0; }

    // The rows of the last load (loaded on first request).
    Ref<IInterfaceList> GetItems() override;
    // Reads the list again: 0, or E_FAIL when the statement failed (the list is left empty).
    HResult Refresh() override;
    bool IsLoaded() const { return loaded_; }

    Ref<IAdoAccountBookElement> GetAccountBook() override { return book_.lock(); }
    HResult SetAccountBook(IAdoAccountBookElement *book) override;

    // Users that are active or disabled; the password column is not read.
    QString GetListSQL();
    QString GetCountSQL() { return {}; }
    QString GetItemTypeCaption() { return QStringLiteral("账户"); }
    // One row element, marked loaded.
    Ref<TAccountElement> CreateItemFromFields(IRecordset *record);
    // The loaded row with that GUID, else the user loaded by GUID (any Status); null when none.
    Ref<TAccountElement> FindItem(const Guid &id);
    // The editor object of a new user: GUID null, bound to the folder's book.
    Ref<TAccountElement> GetItemEditor();

    // INewable: runs the user form until it is no longer asked to continue.
    HResult New(Ref<IInterface> &element) override;
    QString GetNewCaption() override;

    QString className() const override { return QStringLiteral("TAccountCollection"); }

protected:
    bool getInterface(const Guid &iid, void **out) override;

private:
    WeakRef<IAdoAccountBookElement> book_;
    Ref<IInterfaceList> items_;
    bool loaded_ = false;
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
