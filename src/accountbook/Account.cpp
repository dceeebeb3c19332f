/*
 * Implements a user account of the book: its rights, its password, its list and menu presentation,
 * and the SQL that stores it in the Audit table. The element holds the fields and builds the
 * statements, while a TSQLAccountElementOP made on demand carries out the operations. The book is
 * held weakly and supplies the connection, the logged-in user and the rights items, so
 * SetAccountBook must come before anything that needs them. What may be done to a user depends on
 * both its Status and the rights of whoever is logged in. CheckAccountLogin ties the parts
 * together: it finds the row, verifies the password, loads the element and fills its rights.
 */
#include "Account.h"

#include "AccountElementOP.h"
#include "AuthoritySet.h"
#include "zqAuthority.h"
#include "framework/comm/StoredValues.h"
#include "framework/comm/AccountBookHost.h"
#include "framework/comm/Format.h"
#include "framework/comm/Html.h"
#include "framework/comm/ResourceLibrary.h"
#include "framework/comm/CellText.h"
#include "framework/comm/DbError.h"
#include "framework/comm/TextUtils.h"
#include "framework/opclass/GuardedBatch.h"
#include "framework/opclass/OpHelpers.h"
#include "framework/comm/ActionIntf.h"

namespace zq {

namespace {

// Built on first use, so setting the factory does not depend on the order in which static objects
// are initialised.
TAccountElement::EditorFactory &editorFactory()
{
    static TAccountElement::EditorFactory factory;
    return factory;
}

} // namespace

// ---- TAccountElement ---------------------------------------------------------------------------

TAccountElement::TAccountElement() = default;

TAccountElement::~TAccountElement() = default;

void TAccountElement::SetEditorFactory(EditorFactory factory)
{
    editorFactory() = std::move(factory);
}

Ref<TAccountElement> TAccountElement::NewAdv() const
{
    return make<TAdvAccountElement>();
}

// An account of the MD5 kind has to yield the MD5 kind here too, or the new element would work on
// the other password column.
Ref<TAccountElement> TMd5AccountElement::NewAdv() const
{
    return make<TAdvMD5AccountElement>();
}

// Made on first need and owned by the element. It is given a plain pointer back to its owner,
// which holds because it is destroyed with the element.
TSQLAccountElementOP *TAccountElement::Operation()
{
    if (!op_)
        op_ = std::make_unique<TSQLAccountElementOP>(this);
    return op_.get();
}

// The answer for some interfaces changes with the user's Status and the login's rights, so a
// caller should ask again rather than rely on an earlier answer.
bool TAccountElement::getInterface(const Guid &iid, void **out)
{
    if (iid == ISynchronizationAble::IID)
        return Operation()->getInterface(iid, out);
    // The action interfaces are answered only while the action is available.
    struct Gate
    {
        Guid iid;
        int allowed;
        int action;
    };
    static const Gate gates[] = {
        {IDisHideAble::IID, aaEnable, eaEnable},
        {IHideAble::IID, aaDisable, eaDisable},
        {IEditable::IID, aaEdit, eaEditRights},
        {IDelAble::IID, aaDelete, eaDelete},
    };
    // For a user with Status -1, GetAllowedActions lacks aaDisable, so IHideAble is refused while
    // IDisHideAble can be answered if the login holds the right.
    for (const Gate &gate : gates) {
        if (iid == gate.iid)
            return IsActionAvailable(gate.allowed, gate.action) && Operation()->getInterface(iid, out);
    }
    // The reset reaches only the context menu.
    if (iid == IResetPassAble::IID)
        return false;
    return answerInterfaces<IImageAble, IAccountBookSyntax, IContextMenuAble, IAccountElement, IAuthorityAble,
                            IListItemEx, IHtmlPage, IViewElement, IFormEditAble, ISqlAccountElement>(
               this, iid, out) ||
           TAggregateParentUniqueElement::getInterface(iid, out);
}

void TAccountElement::SetID(const Guid &id)
{
    TAggregateParentUniqueElement::SetID(id);
}

// Whatever changes the ID also puts the operation object in the loaded state; the base class does
// its own part first.
void TAccountElement::OnIDChanged()
{
    TAggregateParentUniqueElement::OnIDChanged();
    Operation()->SetState(ssLoaded);
}

Ref<ISynchronizationAble> TAccountElement::GetSynchronization()
{
    return Ref<ISynchronizationAble>(static_cast<ISynchronizationAble *>(Operation()));
}

// The rights items are fetched only when the book really changes. Setting the same book again
// keeps the masks already loaded, and setting null drops the book but leaves the items as they
// are.
HResult TAccountElement::SetAccountBook(ISqlAccountBookElement *book)
{
    Ref<ISqlAccountBookElement> old = book_.lock();
    if (book && book != old.get()) {
        rights_.clear();
        book->GetAuthorityElements(rights_);
    }
    book_ = WeakRef<ISqlAccountBookElement>(book);
    return S_OK;
}

// Null when there is no book or it has gone. The pointer owns nothing, so use it at once and do
// not keep it.
ISqlDataConn *TAccountElement::conn()
{
    Ref<ISqlAccountBookElement> book = book_.lock();
    if (!book)
        return nullptr;
    // The book holds its connection for as long as it lives.
    return book->GetSqlDataConn().get();
}

QVariant TAccountElement::idValue()
{
    return QVariant::fromValue(GetID());
}

Ref<IInterfaceList> TAccountElement::GetAuthorityList()
{
    Ref<IInterfaceList> list = newInterfaceList();
    // Walks backwards, so the list holds the items in reverse: A, B, C comes out as C, B, A.
    for (qsizetype i = rights_.size() - 1; i >= 0; --i)
        list->Add(Ref<IInterface>(rights_[i].get()));
    return list;
}

bool TAccountElement::HasRight(const Guid &right, int bit)
{
    // GetActionRightBit gives -1 for an action it does not know. The test stands before the
    // administrator's, so such an action is refused to everyone.
    if (bit < 0)
        return false;
    if (IsAdministrator())
        return true;
    for (const auto &item : rights_) {
        if (!item || item->GetID() != right)
            continue;
        // A bit beyond the item's actions names nothing that could be granted.
        if (bit >= item->GetActionCaptions().size() || bit > 31)
            return false;
        // With a mask of 5 (binary 101), bits 0 and 2 are granted and bit 1 is not.
        return (item->GetMask() >> bit & 1u) != 0;
    }
    // What the user's rights do not list is not granted.
    return false;
}

// S_OK means the password was changed. S_FALSE means the old password did not match or the row was
// no longer as read. E_FAIL means there was no connection or a statement failed.
HResult TAccountElement::ChangePassword(const QString &oldPassword, const QString &newPassword)
{
    ISqlDataConn *c = conn();
    if (!c)
        return E_FAIL;
    const QString column = PasswordColumn();
    QVariant stored;
    const HResult found = c->QueryBoundValue(
        {Format(QStringLiteral("select %s From Audit where IID=$1"), {column}), {idValue()}}, stored);
    if (!Succeeded(found))
        return E_FAIL;
    // The query succeeded without delivering a value; VerifyPassword then gets a null string
    // instead of whatever the variable held.
    if (found != S_OK)
        stored = QVariant(QMetaType::fromType<QString>());
    if (VerifyPassword(oldPassword, stored, LegacyForm()) == PasswordMatch::NoMatch)
        return S_FALSE;
    // Guarded by the value just checked: a password changed meanwhile is left alone.
    const TBoundStatement sql{
        Format(QStringLiteral("update  Audit set %0:s=$1, %1:s=Null Where IID=$2 and %0:s=$3;"),
               {column, KeepsMd5Password() ? QStringLiteral("PassWrd") : QStringLiteral("MD5PassWrd")}),
        {HashPassword(newPassword), idValue(), stored.toString()}};
    int rows = 0;
    if (c->ExecuteBoundSQL(sql, rows) != S_OK)
        return E_FAIL;
    // No row updated means the guard on the stored value, or the ID, no longer matched.
    return rows == 0 ? S_FALSE : S_OK;
}

// Writes the new hash without asking for the old password. The result is that of running the
// statement, so unlike ChangePassword it does not tell whether a row was hit.
HResult TAccountElement::ResetPassword(const QString &newPassword)
{
    ISqlDataConn *c = conn();
    if (!c)
        return E_FAIL;
    return c->ExecuteBound({GetResetPasswordSQL(newPassword)});
}

Guid TAccountElement::GetAuthorityID()
{
    return GUID_AllAccount;
}

// Maps an action to its bit in the mask of the user-management right. Disabling, enabling and
// editing rights share bit 2, so granting one grants all three. An unknown action gives -1, which
// HasRight refuses.
int TAccountElement::GetActionRightBit(int action)
{
    switch (action) {
    case eaView:
        return 0;
    case eaNew:
        return 1;
    case eaDelete:
        return 4;
    case eaDisable:
    case eaEnable:
    case eaEditRights:
        return 2;
    case eaChangePassword:
        return 3;
    default:
        return -1;
    }
}

QString TAccountElement::GetColCaption(int column)
{
    // The order must match the cases of GetColValue, and GetColCount must not exceed these five
    // entries, since it is the only bound checked before indexing.
    static const char *const captions[] = {"用户名", "使用者姓名", "备注", "建立日期", "状态"};
    return column >= 0 && column < GetColCount() ? QString::fromUtf8(captions[column]) : QString();
}

// Checks all three texts before refusing, so that the reasons can be shown together instead of one
// per attempt.
HResult TAccountElement::BeforeSave()
{
    QStringList reasons;
    // Named as the user form names them, whichever columns the book's list shows.
    const std::pair<const char *, QString> texts[] = {
        {"用户名", UserName}, {"使用者姓名", NikeName}, {"备注", Comments}};
    for (const auto &[caption, text] : texts)
        if (const QString reason = UnstorableText(QString::fromUtf8(caption), text); !reason.isEmpty())
            reasons << reason;
    return RefuseUnstorable(QStringLiteral("用户帐户") + ShownName(UserName), reasons);
}

QVariant TAccountElement::GetColValue(int column)
{
    if (column < 0 || column >= GetColCount())
        return QString();
    switch (column) {
    case 0:
        return UserName;
    case 1:
        return NikeName;
    case 2:
        return Comments;
    case 3:
        return EstablishTime.toQDateTime();
    default:
        // Only -1 reads as disabled; any other status is shown as normal.
        return Status == -1 ? QStringLiteral("停用") : QStringLiteral("正常");
    }
}

int TAccountElement::GetColumnHidden(int column)
{
    if (KeepsMd5Password())
        return 0;
    return column >= 2 ? -1 : 0;
}

int TAccountElement::GetColFlags(int column)
{
    // In these books GetColumnHidden answers -1 for the status column, so grey text is what marks
    // a disabled user in the list.
    if (!KeepsMd5Password() && Status == -1)
        return cfText | cfGrayText;
    return cfText;
}

QString TAccountElement::GetPageHtml()
{
    const QString html = LoadProgramFolderPage(QStringLiteral("Account.htm"));
    // Without the template the page is empty, not an error.
    if (html.isEmpty())
        return {};
    return FillHtmlTemplate(html, {UserName, NikeName});
}

// Runs the given form on this user and saves through the operation object. again becomes true only
// when the save succeeded and the form asked for another round; every failure leaves it false.
HResult TAccountElement::EditWith(bool &again, IEditDialog *editor)
{
    again = false;
    IInterface *self = static_cast<IAccountElement *>(this);
    if (!editor || editor->LoadFromElement(self) != S_OK)
        return E_FAIL;
    const TFormSave saved = SaveThroughForm(editor, self, IsNullID(), [&] { return Operation()->Save(); });
    again = saved.result == S_OK && saved.again;
    return saved.result;
}

// Gives null while no factory has been set, and EditWith answers a null editor with E_FAIL.
Ref<IEditDialog> TAccountElement::CreateEditor()
{
    const EditorFactory &factory = editorFactory();
    return factory ? factory(this) : Ref<IEditDialog>();
}

HResult TAccountElement::GetMenuItems(TMenuItemDynArray &items, const Guid &, TNotifyEvent onChanged)
{
    // One callback is kept per element, so building the menu again replaces the one given before,
    // also for commands of the earlier menu.
    OnChanged = std::move(onChanged);
    // The commands hold the user weakly: an open menu does not keep it alive, and a click after it
    // has gone does nothing.
    WeakRef<IAccountElement> weak(static_cast<IAccountElement *>(this));
    // Each command checks availability again when clicked: rights or Status may have changed.
    auto command = [weak](int allowed, int action, std::function<HResult(TSQLAccountElementOP *)> run) {
        return [weak, allowed, action, run](bool) {
            Ref<IAccountElement> user = weak.lock();
            if (!user)
                return;
            auto *self = static_cast<TAccountElement *>(user.get());
            if (!self->IsActionAvailable(allowed, action))
                return;
            // The callback runs only after S_OK, so a cancelled or failed command does not trigger
            // a refresh.
            if (run(self->Operation()) == S_OK && self->OnChanged)
                self->OnChanged();
        };
    };
    auto add = [&items](const QString &text, bool enabled, bool visible, auto slot) {
        TMenuItem item;
        item.Caption = text;
        item.Enabled = enabled;
        item.Visible = visible;
        item.Run = slot;
        items.append(item);
    };
    // The reset and the rights command stay visible and are only greyed when unavailable. The
    // disable and enable commands below are hidden instead, and as they need opposite statuses, at
    // most one of them shows.
    add(QStringLiteral("重置用户密码(&P)"), IsActionAvailable(aaEdit, eaEditRights), true,
        command(aaEdit, eaEditRights, [](TSQLAccountElementOP *op) { return op->ResetPassword(); }));
    add(QStringLiteral("更改用户权限(&M)"), IsActionAvailable(aaEdit, eaEditRights), true,
        command(aaEdit, eaEditRights, [](TSQLAccountElementOP *op) { return op->Edit(); }));
    items.append(MenuSeparator());
    add(QStringLiteral("禁用该用户(&L)"), true, IsActionAvailable(aaDisable, eaDisable),
        command(aaDisable, eaDisable, [](TSQLAccountElementOP *op) { return op->Disable(); }));
    add(QStringLiteral("启用该用户(&A)"), true, IsActionAvailable(aaEnable, eaEnable),
        command(aaEnable, eaEnable, [](TSQLAccountElementOP *op) { return op->Enable(); }));
    return S_OK;
}

// Looks only at the user's own state; IsActionAvailable adds the rights of the login. For example,
// the logged-in user with Status 0 starts with edit, disable and delete and is left with edit
// alone. A status other than 0 and -1 allows nothing.
int TAccountElement::GetAllowedActions()
{
    int allowed = 0;
    switch (Status) {
    case 0:
        allowed = aaEdit | aaDisable | aaDelete;
        break;
    case -1:
        allowed = aaEnable | aaDelete;
        break;
    default:
        return 0;
    }
    // The built-in administrator and whoever is logged in stay: removing them would lock the
    // book or pull the session's own user away.
    bool protectedUser = IsAdministrator();
    if (Ref<ISqlAccountBookElement> book = book_.lock()) {
        if (Ref<IAccountElement> login = book->GetLoginUser())
            protectedUser = protectedUser || login->GetID() == GetID();
    }
    if (protectedUser)
        allowed &= ~(aaDisable | aaDelete);
    return allowed;
}

// Both conditions must hold: this user's state allows the action, and the logged-in user, not this
// one, has the right to it. Without a book or a login nothing is available.
bool TAccountElement::IsActionAvailable(int allowedBit, int action)
{
    if ((GetAllowedActions() & allowedBit) == 0)
        return false;
    Ref<ISqlAccountBookElement> book = book_.lock();
    Ref<IAccountElement> login = book ? book->GetLoginUser() : Ref<IAccountElement>();
    return login && login->HasRight(GetAuthorityID(), GetActionRightBit(action));
}

// Tells whether some other active user could still edit users: the built-in administrator, or
// anyone whose stored rights include the edit bit. False also covers a missing connection and a
// failed query.
bool TAccountElement::OthersCanManageUsers()
{
    ISqlDataConn *c = conn();
    if (!c)
        return false;
    try {
        Ref<IRecordset> rs = c->OpenBoundRecordset(
            {QStringLiteral("select IID,AuthorityXML From Audit where Status=0 and IID<>$1;"), {idValue()}});
        const int bit = GetActionRightBit(eaEditRights);
        for (; !rs->Eof(); rs->Next()) {
            const Guid id = Guid::fromStringOrNull(rs->Value(0).toString().trimmed());
            if (id == GUID_AdministratorAccount)
                return true;
            // A new item for each row, so bits loaded from one user cannot carry over to the next.
            Ref<TAccountAuthorityElement> item = make<TAccountAuthorityElement>();
            LoadAuthorityItemsFromXmlText({Ref<IAuthorityElement>(item.get())}, rs->Value(1).toString(),
                                          false);
            if ((item->GetMask() >> bit & 1u) != 0)
                return true;
        }
    } catch (const std::exception &e) {
        LogFailure(Q_FUNC_INFO, e);
        return false;
    }
    return false;
}

// Takes one column of a row in the order of GetSelectSQL, so the numbers here and the select list
// must change together. The three editable texts are also kept as read, for the guard in
// GetUpdateSQL.
void TAccountElement::SetFieldValue(int column, const QVariant &value)
{
    const QString read = value.isValid() && !value.isNull() ? value.toString() : QString();
    switch (column) {
    case 2:
        readNikeName_ = read;
        break;
    case 4:
        readAuthorityXML_ = read;
        break;
    case 5:
        readComments_ = read;
        break;
    default:
        break;
    }
    // A null leaves the field as it was, but the text kept as read has already been set to null
    // above. Column 3 is selected as Null, so loading does not touch Password.
    if (!value.isValid() || value.isNull())
        return;
    switch (column) {
    case 0:
        SetID(Guid::fromStringOrNull(value.toString().trimmed()));
        break;
    case 1:
        UserName = value.toString();
        break;
    case 2:
        NikeName = value.toString();
        break;
    case 3:
        Password = value.toString();
        break;
    case 4:
        AuthorityXML = value.toString();
        break;
    case 5:
        Comments = value.toString();
        break;
    case 6:
        EstablishTime = VariantToDateTime(value);
        break;
    case 7:
        Status = value.toInt();
        break;
    default:
        break;
    }
}

// Building this statement changes the element: it sets EstablishTime and clears Password. Call it
// once per insert, since a second call would hash an empty password.
TBoundStatement TAccountElement::GetInsertSQL()
{
    const TBoundStatement sql{
        Format(QStringLiteral("insert into Audit(IID,UserName,NikeName,%s,AuthorityXML,"
                              "Comments) values ($1,$2,$3,$4,$5,$6);"),
               {PasswordColumn()}),
        {idValue(), UserName, NikeName, HashPassword(Password), AuthorityXML, Comments}};
    EstablishTime = TDateTime::now();
    // The typed password has been turned into its hash; it is not kept.
    Password.clear();
    return sql;
}

// Updates the row only if the name, rights and comment are still as this element read them, so a
// change saved meanwhile by someone else is not overwritten. UserName and the password are not
// written here.
TBoundStatement TAccountElement::GetUpdateSQL()
{
    return {Format(QStringLiteral("update  Audit set NikeName=$1,AuthorityXML=$2,Comments=$3 Where IID=$4 "
                                  "and %s and %s and %s;"),
                   {TextAsReadSQL(QStringLiteral("NikeName"), QStringLiteral("$5")),
                    TextAsReadSQL(QStringLiteral("AuthorityXML"), QStringLiteral("$6")),
                    TextAsReadSQL(QStringLiteral("Comments"), QStringLiteral("$7"))}),
            {NikeName, AuthorityXML, Comments, idValue(), readNikeName_, readAuthorityXML_, readComments_}};
}

// Must follow a successful save. Otherwise the next update would compare with the texts from
// before it and find no matching row.
void TAccountElement::TakeSavedAsRead()
{
    readNikeName_ = NikeName;
    readAuthorityXML_ = AuthorityXML;
    readComments_ = Comments;
}

// The password column is never read into an element: the select gives Null in its place.
TBoundStatement TAccountElement::GetSelectSQL()
{
    return {QStringLiteral("select IID,UserName,NikeName,Null,AuthorityXML,Comments,EstablishTime,Status "
                           "From Audit where IID= $1;"),
            {idValue()}};
}

TBoundStatement TAccountElement::GetDeleteSQL()
{
    return {QStringLiteral("Delete From Audit where IID= $1;"), {idValue()}};
}

// The statuses are the statement's own: the guard that the user is still in the other state.
TBoundStatement TAccountElement::GetDisableSQL()
{
    return {QStringLiteral("update  Audit set Status=-1  Where IID=$1 and Status =0;"), {idValue()}};
}

TBoundStatement TAccountElement::GetEnableSQL()
{
    return {QStringLiteral("update  Audit set Status=0  Where IID=$1 and Status =-1;"), {idValue()}};
}

TBoundStatement TAccountElement::GetExistsCountSQL()
{
    return {QStringLiteral("select count(*) from Audit where IID=$1 "), {idValue()}};
}

TBoundStatement TAccountElement::GetResetPasswordSQL(const QString &newPassword)
{
    // The other column may still hold an older form of a previous password: clear it.
    return {Format(QStringLiteral("update  Audit set %s=$1, %s=Null Where IID=$2;"),
                   {PasswordColumn(),
                    KeepsMd5Password() ? QStringLiteral("PassWrd") : QStringLiteral("MD5PassWrd")}),
            {HashPassword(newPassword), idValue()}};
}

// Copies the stored fields and the book. The masks in the rights items and the texts kept as read
// are not copied, so the target's update guard still rests on what the target itself has read.
void TAccountElement::AssignFields(TAccountElement *target)
{
    if (!target)
        return;
    target->SetID(GetID());
    target->SetAccountBook(book_.lock().get());
    target->UserName = UserName;
    target->NikeName = NikeName;
    target->Password = Password;
    target->AuthorityXML = AuthorityXML;
    target->Comments = Comments;
    target->EstablishTime = EstablishTime;
    target->Status = Status;
}

void TAccountElement::ClearFields()
{
    UserName.clear();
    NikeName.clear();
    Password.clear();
    AuthorityXML.clear();
}

// Sets the masks of the items already in the list, so SetAccountBook must have fetched them first;
// with an empty list there is nothing to fill.
HResult TAccountElement::LoadAuthorityXml(const QString &text)
{
    LoadAuthorityItemsFromXmlText(rights_, text, false);
    return S_OK;
}

// The user's own row is excluded by its ID, so keeping one's own name is no clash. False is also
// the answer when the book cannot be asked.
bool TAccountElement::IsUserNameTaken(const QString &name)
{
    ISqlDataConn *c = conn();
    if (!c)
        return false;
    QVariant value;
    // Active and disabled users keep their names; deleted ones give them up.
    if (c->QueryBoundValue({QStringLiteral("Select Count(1) From Audit Where UserName=$1   and IID<>$2 and "
                                           "Status in (0,-1);"),
                            {name, idValue()}},
                           value) != S_OK)
        return false;
    bool ok = false;
    const double n = value.toDouble(&ok);
    return !value.isNull() && ok && n > 0;
}

// Built from the AuthorityXML text, not from the items in rights_, so changes made only to their
// masks do not show in it.
Ref<IInterface> TAccountElement::GetAuthoritySet()
{
    Ref<ISqlAccountBookElement> book = book_.lock();
    return book ? book->CreateAuthoritySet(AuthorityXML) : Ref<IInterface>();
}

// ---- Login and creation --------------------------------------------------------------------------

Ref<TAccountElement> NewAccountElement(ISqlAccountBookElement *book, bool adv)
{
    // The server book keeps the MD5 password column.
    const bool server = book && book->GetSqlEngine() == TSqlEngine::Server;
    Ref<TAccountElement> user;
    if (server)
        user = adv ? Ref<TAccountElement>(make<TAdvMD5AccountElement>())
                   : Ref<TAccountElement>(make<TMd5AccountElement>());
    else
        user = adv ? Ref<TAccountElement>(make<TAdvAccountElement>()) : make<TAccountElement>();
    user->SetAccountBook(book);
    return user;
}

// Every refusal gives the same S_FALSE, whether the name, the password or the database was the
// cause. The user is set only at the very end, so the caller gets null after any failure.
HResult CheckAccountLogin(ISqlAccountBookElement *book, const QString &userName, const QString &password,
                          Ref<IAccountElement> &user)
{
    user = nullptr;
    if (!book)
        return S_FALSE;
    Ref<ISqlDataConn> c = book->GetSqlDataConn();
    if (!c)
        return S_FALSE;
    // Made before the user is known, because the kind of element decides which password column is
    // read and which legacy form is accepted.
    Ref<TAccountElement> candidate = NewAccountElement(book, true);
    const QString column = candidate->PasswordColumn();
    const QString other =
        candidate->KeepsMd5Password() ? QStringLiteral("PassWrd") : QStringLiteral("MD5PassWrd");

    // Names compare as the book's collation compares them (without regard to case); the
    // password is checked here, exactly, against the stored hash.
    Guid found;
    QVariant storedValue;
    PasswordMatch match = PasswordMatch::NoMatch;
    try {
        Ref<IRecordset> rs = c->OpenBoundRecordset(
            // The users the login dialog lists (Status 0 or none) are the users who may log in.
            {Format(QStringLiteral(
                        "Select IID,%s From Audit Where UserName=$1 and ((Status=0) or (Status is Null))"),
                    {column}),
             {userName}});
        // More than one row may match the name under the collation; the first whose password fits
        // is taken.
        for (; !rs->Eof(); rs->Next()) {
            const QVariant stored = rs->Value(1);
            match = VerifyPassword(password, stored, candidate->LegacyForm());
            if (match != PasswordMatch::NoMatch) {
                found = Guid::fromStringOrNull(rs->Value(0).toString().trimmed());
                storedValue = stored;
                break;
            }
        }
    } catch (const std::exception &e) {
        LogFailure(Q_FUNC_INFO, e);
        return S_FALSE;
    }
    // Covers no matching row as well as a matching row whose ID cannot be read.
    if (found.isNull())
        return S_FALSE;

    // A password that matched in its older form is stored again as a new hash now, while its plain
    // text is at hand, and the other column is cleared. A read-only book is left as it is.
    if (match == PasswordMatch::LegacyMatch && !book->IsReadOnly()) {
        // Guarded by the old value, so a password set meanwhile is not overwritten. A failed
        // upgrade does not stop the login: the next one tries again.
        int rows = 0;
        c->ExecuteBoundSQL(
            {Format(QStringLiteral("update Audit set %0:s=$1, %1:s=Null Where IID=$2 and %0:s=$3;"),
                    {column, other}),
             {HashPassword(password), QVariant::fromValue(found), storedValue.toString()}},
            rows);
    }

    // The ID comes first because the select that loads the row is bound to it.
    candidate->SetID(found);
    if (candidate->Operation()->Synchronize(0, nullptr) != S_OK)
        return S_FALSE;
    // Needs both earlier steps: NewAccountElement set the book and with it the rights items, and
    // Synchronize read the text.
    candidate->LoadAuthorityXml(candidate->AuthorityXML);
    // The built-in administrator holds every right, whatever its stored text says, so that no
    // edit of its rights can lock the book.
    if (candidate->IsAdministrator()) {
        for (const auto &item : candidate->RightsItems()) {
            const qsizetype n = item->GetActionCaptions().size();
            // Sets one bit per action: 5 actions give (1 << 5) - 1 = 31. From 32 on the full mask
            // is used, because shifting a 32-bit value by 32 or more is undefined.
            item->SetMask(n >= 32 ? 0xFFFFFFFFu : (uint32_t(1) << n) - 1);
        }
    }
    user = Ref<IAccountElement>(static_cast<IAccountElement *>(candidate.get()));
    return S_OK;
}

} // namespace zq
