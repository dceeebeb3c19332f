#pragma once
// A user of an account book: one row of the table Audit. The file-book twin keeps the password
// in PassWrd, the server-book twin in MD5PassWrd; both store a salted hash there (see
// PasswordHash.h) and accept the older plain or MD5 value only to upgrade it at login.
#include <functional>
#include <memory>

#include "PasswordHash.h"
#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/UniqueElement.h"
#include "framework/comm/ActionIntf.h"

namespace zq {

class TSQLAccountElementOP;

inline constexpr Guid GUID_AdministratorAccount = Guid::literal("{FE1EAC36-498F-4F8C-BF06-47A5D6746E51}");

class TAccountElement : public TAggregateParentUniqueElement,
                        public IImageAble,
                        public IAccountBookSyntax,
                        public IContextMenuAble,
                        public IAccountElement,
                        public IAuthorityAble,
                        public IListItemEx,
                        public IHtmlPage,
                        public IViewElement,
                        public IFormEditAble,
                        public ISqlAccountElement
{
    ZQ_FORWARD_IINTERFACE(TAggregateParentUniqueElement)
public:
    // Actions a user allows by Status (TAccountActions).
    static constexpr int aaEdit = 1, aaDisable = 2, aaEnable = 4, aaDelete = 8;
    // Element actions that map to bits of the users rights item.
    static constexpr int eaView = 0, eaNew = 1, eaDelete = 9, eaDisable = 11, eaEnable = 12,
                         eaChangePassword = 13, eaEditRights = 14;

    TAccountElement();
    ~TAccountElement() override;

    // ---- Data ---------------------------------------------------------------------------------
    QString UserName;
    QString NikeName;
    // The password as typed for a new user (the form sets it); never read from the database.
    QString Password;
    QString AuthorityXML;
    QString Comments;
    TDateTime EstablishTime;
    int Status = 0;

    // ---- Twin differences ---------------------------------------------------------------------
    virtual QString PasswordColumn() const { return QStringLiteral("PassWrd"); }
    virtual LegacyPassword LegacyForm() const { return LegacyPassword::Plain; }
    virtual bool KeepsMd5Password() const { return false; }
    // A new element of this twin (the Adv class), for the login and look-ups by GUID.
    virtual Ref<TAccountElement> NewAdv() const;

    // ---- IUniqueObject, IElement --------------------------------------------------------------
    Guid GetID() override { return TAggregateParentUniqueElement::GetID(); }
    void SetID(const Guid &id) override;
    QString GetCaption() override { return UserName; }
    QString GetHint() override { return NikeName; }
    QString GetTypeCaption() override { return QStringLiteral("帐户"); }

    // ---- IImageAble ---------------------------------------------------------------------------
    Guid GetImageKindID() override { return GUID_ImageAccount; }
    int GetImageIndex() override { return 0; }

    // ---- IAccountBookSyntax / IAccountElement -------------------------------------------------
    Ref<ISqlAccountBookElement> GetAccountBook() override { return book_.lock(); }
    // A different book gives the element a fresh set of that book's rights items.
    HResult SetAccountBook(ISqlAccountBookElement *book) override;
    QString GetWideUserName() override { return UserName; }
    QString GetNikeName() override { return NikeName; }
    QString GetUserName() override { return UserName; }
    QString GetDisplayName() override { return NikeName.isEmpty() ? UserName : NikeName; }
    int GetStatus() override { return Status; }
    Ref<IInterfaceList> GetAuthorityList() override;
    bool HasRight(const Guid &right, int bit) override;
    HResult ChangePassword(const QString &oldPassword, const QString &newPassword) override;
    HResult ResetPassword(const QString &newPassword) override;
    int GetFrequency() override { return 0; }

    // ---- IAuthorityAble -----------------------------------------------------------------------
    Guid GetAuthorityID() override;
    int GetActionRightBit(int action) override;

    // ---- IListItem / IListItemEx --------------------------------------------------------------
    int GetColCount() override { return KeepsMd5Password() ? 2 : 5; }
    QString GetColCaption(int column) override;
    QVariant GetColValue(int column) override;
    int GetColumnHidden(int column) override;
    int GetColFlags(int column) override;

    // ---- IHtmlPage / IViewElement -------------------------------------------------------------
    // "Account.htm" beside the program (else the library's), filled with UserName and NikeName;
    // empty when neither exists.
    QString GetPageHtml() override;
    int GetViewKind() override { return vkHtml; }
    QVariant GetViewContent() override { return GetPageHtml(); }
    Guid GetKindID() override { return GUID_NULL; }
    Ref<IUIConnectionPoint> GetConnectionPoint() override { return {}; }
    Ref<ISynchronizationAble> GetSynchronization() override;

    // ---- IFormEditAble ------------------------------------------------------------------------
    void ResetFields() override { ClearFields(); }
    HResult EditWith(bool &again, IEditDialog *editor) override;
    Ref<IEditDialog> CreateEditor() override;

    // ---- IContextMenuAble ---------------------------------------------------------------------
    HResult GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged) override;

    // ---- What the operation object asks (the SQL account element) ---------------------------
    int GetAllowedActions();
    // The element object itself, handed to the form.
    Ref<IInterface> GetElementInstance() { return identity(static_cast<IAccountElement *>(this)); }
    // Refuses (told, E_FAIL) a name or remark that cannot be stored as typed.
    virtual HResult BeforeSave();
    // Column i of the select statement; Null changes nothing.
    void SetFieldValue(int column, const QVariant &value);
    // The statements on the user's row, their values bound.
    TBoundStatement GetInsertSQL();
    // Changes no row when another desk changed the name, the rights or the remarks since they were read.
    TBoundStatement GetUpdateSQL();
    // What was saved is what the book holds now.
    void TakeSavedAsRead();
    TBoundStatement GetSelectSQL();
    TBoundStatement GetDeleteSQL();
    TBoundStatement GetDisableSQL();
    TBoundStatement GetEnableSQL();
    TBoundStatement GetExistsCountSQL();
    TBoundStatement GetResetPasswordSQL(const QString &newPassword);

    // ---- Own operations -----------------------------------------------------------------------
    bool IsAdministrator() { return GetID() == GUID_AdministratorAccount; }
    void AssignFields(TAccountElement *target);
    void ClearFields();
    HResult LoadAuthorityXml(const QString &text);
    bool IsUserNameTaken(const QString &name);
    // A fresh rights set of the book built from AuthorityXML.
    Ref<IInterface> GetAuthoritySet();
    const TAuthorityElementDynArray &RightsItems() const { return rights_; }

    // Whether the action (an element action code) is available: allowed by Status and granted
    // to the book's logged-in user.
    bool IsActionAvailable(int allowedBit, int action);
    // Whether another active user could still manage users once this one is gone or disabled.
    bool OthersCanManageUsers();

    TSQLAccountElementOP *Operation();
    TNotifyEvent OnChanged;

    // The user form is built by the forms; until one is installed no editor is made.
    using EditorFactory = std::function<Ref<IEditDialog>(TAccountElement *)>;
    static void SetEditorFactory(EditorFactory factory);

    QString className() const override { return QStringLiteral("TAccountElement"); }

protected:
    bool getInterface(const Guid &iid, void **out) override;
    void OnIDChanged() override;

private:
    ISqlDataConn *conn();
    QVariant idValue();

    WeakRef<ISqlAccountBookElement> book_;
    TAuthorityElementDynArray rights_;
    std::unique_ptr<TSQLAccountElementOP> op_;
    // The edited texts as read from the book (Null as empty): an update stores over them only.
    QString readNikeName_, readAuthorityXML_, readComments_;
};

class TAdvAccountElement : public TAccountElement
{
public:
    QString className() const override { return QStringLiteral("TAdvAccountElement"); }
};

// The server-book twin: password column MD5PassWrd, a two-column list row.
class TMd5AccountElement : public TAccountElement
{
public:
    QString PasswordColumn() const override { return QStringLiteral("MD5PassWrd"); }
    LegacyPassword LegacyForm() const override { return LegacyPassword::Md5; }
    bool KeepsMd5Password() const override { return true; }
    Ref<TAccountElement> NewAdv() const override;
    QString className() const override { return QStringLiteral("TMd5AccountElement"); }
};

class TAdvMD5AccountElement : public TMd5AccountElement
{
public:
    QString className() const override { return QStringLiteral("TAdvMD5AccountElement"); }
};

// The login check of both product books: the active user (Status 0) of that name whose stored
// password matches, loaded with its rights; an older stored form is replaced by the salted hash
// on the way. 0 and the user, or 1 and null.
HResult CheckAccountLogin(ISqlAccountBookElement *book, const QString &userName, const QString &password,
                          Ref<IAccountElement> &user);

// A user element of the book's twin (server books: MD5 twin), attached to the book.
Ref<TAccountElement> NewAccountElement(ISqlAccountBookElement *book, bool adv);

// The title used as the caption of the users' message boxes (defined with the operation helpers).
QString ApplicationTitle();

} // namespace zq
