/*
 * Runs the actions on one user with statements that the user element supplies, over the connection
 * of the element's book. The element holds the fields; this object adds only the load state and
 * the order of checks around each statement. Delete and Disable ask for the allowed action first
 * and for a remaining manager last, just before the statement. The element's Status changes only
 * after the database has accepted the change, so a failed action leaves it as it was.
 */
#include "AccountElementOP.h"

#include "Account.h"
#include "framework/comm/AccountBookHost.h"
#include "framework/comm/Format.h"
#include "framework/comm/DbError.h"
#include "framework/comm/Conversation.h"
#include "framework/opclass/GuardedBatch.h"
#include "framework/opclass/OpHelpers.h"

namespace zq {

namespace {

TSQLAccountElementOP::PasswordPrompt &resetPrompt()
{
    // One prompt serves all users. Being a local static, it exists from the first call on, so it
    // can be installed at any time; until then it is empty, which ResetPassword tests for.
    static TSQLAccountElementOP::PasswordPrompt prompt;
    return prompt;
}

Ref<ISqlDataConn> connOf(TAccountElement *element)
{
    Ref<ISqlAccountBookElement> book = element->GetAccountBook();
    return book ? book->GetSqlDataConn() : Ref<ISqlDataConn>();
}

HResult runBatch(TAccountElement *element, const TBoundStatement &statement)
{
    Ref<ISqlDataConn> c = connOf(element);
    if (!c)
        return E_FAIL;
    return c->ExecuteBound({statement});
}

} // namespace

// The element owns this object, so element_ is a plain pointer that takes no reference; a counted
// one would tie the two in a cycle.
TSQLAccountElementOP::TSQLAccountElementOP(TAccountElement *element)
    : TAggregatedUniqueElement(static_cast<IAccountElement *>(element)), element_(element)
{}

void TSQLAccountElementOP::SetResetPasswordPrompt(PasswordPrompt prompt)
{
    resetPrompt() = std::move(prompt);
}

bool TSQLAccountElementOP::getInterface(const Guid &iid, void **out)
{
    return answerInterfaces<ISynchronizationAble, IDisHideAble, IHideAble, IDelAble, IEditable,
                            IResetPassAble>(this, iid, out) ||
           TAggregatedUniqueElement::getInterface(iid, out);
}

HResult TSQLAccountElementOP::Synchronize(int direction, IProgressTaskCallback *)
{
    return direction == 0 ? Load() : S_FALSE;
}

HResult TSQLAccountElementOP::Load()
{
    HResult result = S_FALSE;
    Ref<ISqlDataConn> c = connOf(element_);
    if (!c) {
        // The state becomes loaded on every path, including no connection, a missing row and an
        // exception. It tells that a load was tried; whether it worked is told only by the result.
        state_ = ssLoaded;
        return E_FAIL;
    }
    try {
        Ref<IRecordset> rs = c->OpenBoundRecordset(element_->GetSelectSQL());
        if (!rs->Eof()) {
            // Column 0, the IID, is the element's already.
            for (int i = 1; i < rs->FieldCount(); ++i)
                element_->SetFieldValue(i, rs->Value(i));
            result = S_OK;
        }
    } catch (const std::exception &e) {
        LogFailure(Q_FUNC_INFO, e);
        result = E_FAIL;
    }
    state_ = ssLoaded;
    return result;
}

HResult TSQLAccountElementOP::IsStored(bool &stored)
{
    stored = false;
    Ref<ISqlDataConn> c = connOf(element_);
    if (!c)
        return E_FAIL;
    try {
        Ref<IRecordset> rs = c->OpenBoundRecordset(element_->GetExistsCountSQL());
        stored = !rs->Eof() && rs->Value(0).toLongLong() != 0;
        return S_OK;
    } catch (const std::exception &e) {
        LogFailure(Q_FUNC_INFO, e);
        return E_FAIL;
    }
}

HResult TSQLAccountElementOP::Save()
{
    // The element has told the user why it refuses.
    if (Failed(element_->BeforeSave()))
        return E_FAIL;
    // Must be read before SetID below: once the new GUID is set, IsNullID no longer tells a new
    // user from a known one, and the failure path could not take the GUID back.
    const bool isNew = element_->IsNullID();
    // Every failure says why; a new user that was not stored is new again for the next try.
    auto failed = [&](const QString &reason) {
        if (isNew)
            element_->SetID(GUID_NULL);
        TellTheUser(Format(QStringLiteral("用户帐户 %0:s 未能保存,没有作任何改动。\r\n\r\n原因:%1:s"),
                           {element_->UserName, reason}),
                    QStringLiteral("保存用户帐户失败"), MB_ICONERROR);
        return E_FAIL;
    };
    TBoundStatement sql;
    bool stored = false;
    if (isNew) {
        element_->SetID(TAggregateParentUniqueElement::NewID());
        sql = element_->GetInsertSQL();
    } else {
        // A failed question also leaves stored false, so the result is checked first; otherwise an
        // unreachable database would look like a missing row and lead to an insert.
        if (IsStored(stored) != S_OK)
            return failed(LastDbErrorDetails());
        // A user that has a GUID but no row is inserted under that GUID. The same flag picks the
        // batch step below: MustChange for an update, Run for an insert.
        sql = stored ? element_->GetUpdateSQL() : element_->GetInsertSQL();
    }
    Ref<ISqlDataConn> c = connOf(element_);
    if (!c)
        return failed(DbErrorReason(TDbErrorKind::NoConnection));
    // An update is guarded: two desks editing one user's rights must not lose either's change.
    switch (RunGuardedBatch(c.get(),
                            {{stored ? TBatchStep::MustChange : TBatchStep::Run, sql.Sql, {}, sql.Values}})) {
    case TBatchOutcome::Done:
        element_->TakeSavedAsRead();
        return S_OK;
    // E_ABORT sets this case apart from the E_FAIL of a failed save. If the row is still there,
    // Load overwrites the element's fields, so the values that could not be saved are dropped from
    // it.
    case TBatchOutcome::Changed:
        TellChangedByOther(Format(QStringLiteral("用户帐户 %s "), {element_->UserName}));
        // What the other desk stored is shown, and the next edit starts from it.
        Load();
        return E_ABORT;
    case TBatchOutcome::Duplicate:
        return failed(QStringLiteral("该用户帐户已存在"));
    case TBatchOutcome::Empty:
    case TBatchOutcome::Failed:
        break;
    }
    return failed(LastDbErrorDetails());
}

bool TSQLAccountElementOP::CanDelete(QString &reason)
{
    reason.clear();
    return true;
}

// True means refused and the user has been told, so the caller must stop without a further
// message.
bool TSQLAccountElementOP::refuseLastManager()
{
    if (element_->OthersCanManageUsers())
        return false;
    TellTheUser(Format(QStringLiteral("用户帐户 %s 是最后一个可以管理用户的帐户,不能删除或停用"),
                       {element_->UserName}),
                ApplicationTitle(), MB_ICONWARNING);
    return true;
}

// S_FALSE stands for not done: action not allowed, question declined or last manager. The silent
// flag skips the question only; the other two checks still apply, and the last-manager message
// still appears.
HResult TSQLAccountElementOP::Delete(bool silent)
{
    // The same guard as the menu: the administrator and the logged-in user stay.
    if ((element_->GetAllowedActions() & TAccountElement::aaDelete) == 0)
        return S_FALSE;
    if (!silent) {
        const int answer =
            AskTheUser(Format(QStringLiteral("确认要删除%s\r\n警告:该操作不可恢复!"), {element_->UserName}),
                       Format(QStringLiteral("确认%s删除"), {QStringLiteral("帐户")}), 52);
        if (answer != IDYES)
            return S_FALSE;
    }
    // Only an active user is checked here. One with Status -1 passes, as Disable makes the same
    // check before it sets that value.
    if (element_->Status == 0 && refuseLastManager())
        return S_FALSE;
    const HResult result = runBatch(element_, element_->GetDeleteSQL());
    // With -2 the user no longer matches the folder's list query, which takes 0 and -1.
    if (result == S_OK)
        element_->Status = -2;
    return result;
}

HResult TSQLAccountElementOP::Disable()
{
    if ((element_->GetAllowedActions() & TAccountElement::aaDisable) == 0)
        return S_FALSE;
    if (AskTheUser(Format(QStringLiteral("确实要停用该账户%s吗!"), {element_->UserName}),
                   QStringLiteral("确认停用"), 33) != IDOK)
        return S_FALSE;
    if (refuseLastManager())
        return S_FALSE;
    const HResult result = runBatch(element_, element_->GetDisableSQL());
    if (result == S_OK)
        element_->Status = -1;
    return result;
}

// Enabling takes no manager away from the book, so refuseLastManager has no part here.
HResult TSQLAccountElementOP::Enable()
{
    if (AskTheUser(Format(QStringLiteral("确实要启用该账户%s吗!"), {element_->UserName}),
                   QStringLiteral("确认启用"), 33) != IDOK)
        return S_FALSE;
    const HResult result = runBatch(element_, element_->GetEnableSQL());
    if (result == S_OK)
        element_->Status = 0;
    return result;
}

HResult TSQLAccountElementOP::Edit()
{
    if (element_->IsNullID())
        return E_FAIL;
    if ((element_->GetAllowedActions() & TAccountElement::aaEdit) == 0) {
        QString text;
        switch (element_->Status) {
        case -2:
            text = QStringLiteral("用户帐户 %s 已经删除,不能编辑");
            break;
        case -1:
            text = QStringLiteral("用户帐户 %s 已经停用,不能编辑,请先启用后才能修改权限");
            break;
        // Reached by an active user, Status 0, for whom the element does not allow editing.
        default:
            text = QStringLiteral("用户帐户 %s 不能编辑");
            break;
        }
        TellTheUser(Format(text, {element_->UserName}), ApplicationTitle(), MB_ICONWARNING);
        return E_FAIL;
    }
    Ref<IEditDialog> editor = element_->CreateEditor();
    if (!editor)
        return E_FAIL;
    Ref<IInterface> self = element_->GetElementInstance();
    if (editor->LoadFromElement(self.get()) != S_OK)
        return E_FAIL;
    return SaveThroughForm(editor.get(), self.get(), false, [&] { return Save(); }).result;
}

HResult TSQLAccountElementOP::ResetPassword()
{
    const PasswordPrompt &prompt = resetPrompt();
    QString password;
    // Without an installed prompt, or when it is cancelled, the answer is S_OK as well, so S_OK
    // alone does not prove that the password changed.
    if (!prompt || !prompt(password))
        return S_OK;
    Ref<ISqlDataConn> c = connOf(element_);
    int rows = 0;
    const HResult result = c ? c->ExecuteBoundSQL(element_->GetResetPasswordSQL(password), rows) : E_FAIL;
    if (result != S_OK) {
        TellTheUser(QStringLiteral("密码修改失败"), QStringLiteral("修改密码"), MB_ICONWARNING);
        return E_FAIL;
    }
    // The statement ran but matched no row: S_FALSE, and the success message is kept for a real
    // change.
    if (rows == 0)
        return S_FALSE;
    TellTheUser(QStringLiteral("密码修改成功"), QStringLiteral("修改密码"), MB_ICONINFORMATION);
    return S_OK;
}

} // namespace zq
