/*
 * Loads, saves, disables, enables, deletes and edits one database record for the element that
 * controls this object. The element supplies the bound SQL and the field values, and its data
 * connection runs the statements. Save, Hide, DisHide and Delete check the user's right before
 * they write, and the element's status or fields are refreshed only after the database reports
 * success. Edit ends in Save, and Save decides between insert and update through IsStored. S_FALSE
 * mostly stands for an action not carried out, such as a refused right, while E_FAIL stands for a
 * failure.
 */
#include "SQLBaseElementOP.h"

#include "DBBaseElement.h"
#include "GuardedBatch.h"
#include "OpHelpers.h"
#include "framework/comm/DbError.h"
#include "framework/comm/Format.h"
#include "framework/comm/Conversation.h"

namespace zq {

bool TSQLBaseElementOP::getInterface(const Guid &iid, void **out)
{
    return answerInterfaces<ISynchronizationAble, IElement, IDisHideAble, IHideAble, IDelAble, IEditable>(
        this, iid, out);
}

Ref<ISqlBaseElement> TSQLBaseElementOP::element()
{
    return query<ISqlBaseElement>(controller());
}

Ref<ISqlDataConn> TSQLBaseElementOP::conn()
{
    return SqlDataConnOf(controller());
}

// Only direction 0, reading from the database, is handled; any other value returns S_FALSE and
// leaves the state alone.
HResult TSQLBaseElementOP::Synchronize(int direction, IProgressTaskCallback *)
{
    if (direction != 0)
        return S_FALSE;
    const HResult result = Load();
    state_ = ssLoaded;
    return result;
}

// Counts the stored rows that still match the element as it was loaded; a count of 0 means the
// record was changed or removed meanwhile. True is returned only on such a count, so a missing
// connection or a failed query reads as not outdated.
bool TSQLBaseElementOP::IsOutdated()
{
    auto e = element();
    auto c = conn();
    if (!e || !c)
        return false;
    const TBoundStatement sql = e->GetUnchangedCountSQL();
    // A statement this short is taken as the element having no such check. Save uses the same
    // limit.
    if (sql.Sql.size() < 6)
        return false;
    QVariant v;
    double n = 0;
    if (c->QueryBoundValue(sql, v) != S_OK || !CountValue(v, n))
        return false;
    return n == 0;
}

QString TSQLBaseElementOP::GetCaption()
{
    auto e = element();
    return e ? e->GetCaption() : QString();
}

QString TSQLBaseElementOP::GetHint()
{
    auto e = element();
    return e ? e->GetHint() : QString();
}

QString TSQLBaseElementOP::GetTypeCaption()
{
    auto e = element();
    return e ? e->GetTypeCaption() : QString();
}

HResult TSQLBaseElementOP::Load()
{
    return LoadElementFields(element().get(), conn().get());
}

// Callers must look at the result before using stored: it is false both for a record that is
// absent and after a failed query. A count that cannot be read is a failure too, not an absence.
HResult TSQLBaseElementOP::IsStored(bool &stored)
{
    stored = false;
    auto e = element();
    auto c = conn();
    if (!e || !c)
        return E_FAIL;
    QVariant v;
    const HResult hr = c->QueryBoundValue(e->GetExistsCountSQL(), v);
    if (hr == S_OK) {
        double n = 0;
        if (!CountValue(v, n))
            return E_FAIL;
        stored = n != 0;
    }
    return hr;
}

// Picks the statement that Save runs. An ID alone does not prove the record exists, so an element
// that has one is looked up, and gets an insert if no row is found.
HResult TSQLBaseElementOP::BuildSaveSQL(TBoundStatement &sql, bool &isUpdate)
{
    auto e = element();
    if (!e)
        return E_FAIL;
    isUpdate = false;
    if (e->GetID().isNull()) {
        // The ID is set before the insert statement is requested, so the statement can carry it.
        // It stays on the element after a failed attempt, and a retry then goes through IsStored.
        e->SetID(Guid::create());
        sql = e->GetInsertSQL();
        return S_OK;
    }
    bool stored = false;
    const HResult hr = IsStored(stored);
    if (Failed(hr))
        return hr;
    isUpdate = stored;
    sql = stored ? e->GetUpdateSQL() : e->GetInsertSQL();
    return S_OK;
}

// Checks rights, lets the element refuse, then runs the write as one guarded batch. S_OK means
// stored and read back, S_FALSE a refused right or an empty batch, E_ABORT a record changed by
// somebody else, and E_FAIL the other failures.
HResult TSQLBaseElementOP::Save(bool report)
{
    auto e = element();
    auto c = conn();
    // Every failure is told when reporting: a form whose save failed comes back to be saved again.
    auto failed = [&](const QString &reason) {
        // The element is tested because this is also called when there is none to name in the
        // message.
        if (report && e)
            TellTheUser(
                Format(QStringLiteral("该基本信息%s没有保存。\r\n\r\n原因:%s"), {e->GetCaption(), reason}),
                QStringLiteral("保存失败"), MB_ICONERROR);
        return E_FAIL;
    };
    if (!e || !c)
        return failed(DbErrorReason(TDbErrorKind::NoConnection));
    // A form, an import or a script that stores the record without asking the gate meets the
    // same rights: a stored record needs the edit right (renaming is an edit), a new one the new.
    bool stored = false;
    // A record without an ID cannot be stored yet, so the query is skipped and the right for new
    // records applies.
    if (!e->GetID().isNull())
        if (const HResult hr = IsStored(stored); Failed(hr))
            return failed(LastDbErrorDetails());
    if (!CheckActionRight(controller(), stored ? eaEdit : eaNew,
                          stored ? QStringLiteral("编辑") : QStringLiteral("新建"), false))
        return S_FALSE;
    // A record refuses what it cannot store whole (a text too long for its column) and says why.
    if (Failed(e->BeforeSave()))
        return E_FAIL;
    auto hooks = query<IRecordNumberHooks>(controller());
    // A number the program gave may be taken by another writer between the check and the
    // insert: the unique index refuses it and the next number is tried. A typed number keeps
    // its clash.
    const int attempts = hooks && hooks->IsAutoNumbered() ? 20 : 1;
    TBatchOutcome outcome = TBatchOutcome::Failed;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // The check and the statement are built inside the transaction, so nobody slips in between.
        outcome = RunGuardedBatch(c.get(), [&](QList<TBatchStep> &steps) {
            // The number is taken before the SQL is built, so that the statement contains it. This
            // runs anew on each attempt, which is how a retry gets a different number.
            if (hooks && hooks->IsAutoNumbered() && !hooks->TakeNumber())
                return false;
            TBoundStatement sql;
            bool isUpdate = false;
            if (Failed(BuildSaveSQL(sql, isUpdate)))
                return false;
            const TBoundStatement unchanged = isUpdate ? e->GetUnchangedCountSQL() : TBoundStatement();
            // The count goes ahead of the update, as the update itself would alter the row being
            // compared. An insert leaves this statement empty and adds no such step.
            if (unchanged.Sql.size() >= 6)
                steps.append({TBatchStep::MustCount, unchanged.Sql, {}, unchanged.Values});
            steps.append({TBatchStep::Run, sql.Sql, {}, sql.Values});
            return true;
        });
        // Only a duplicate is worth another attempt; every other outcome ends the loop. If the
        // last attempt still clashes, the duplicate is reported below.
        if (outcome != TBatchOutcome::Duplicate)
            break;
    }
    HResult hr = E_FAIL;
    switch (outcome) {
    case TBatchOutcome::Done:
        hr = S_OK;
        break;
    case TBatchOutcome::Empty:
        hr = S_FALSE;
        break;
    // Leaves without reloading, so the values entered stay in the element. The message is shown
    // whatever report says.
    case TBatchOutcome::Changed:
        TellChangedByOther(QStringLiteral("该基本信息") + e->GetCaption());
        return E_ABORT;
    case TBatchOutcome::Duplicate:
        if (report)
            TellTheUser(Format(QStringLiteral("该基本信息%s的编号已被其它记录使用,没有保存。\r\n"
                                              "请换一个编号后再保存。"),
                               {e->GetCaption()}),
                        QStringLiteral("保存失败"), MB_ICONWARNING);
        return E_FAIL;
    case TBatchOutcome::Failed:
        return failed(LastDbErrorDetails());
    }
    // The stored ModifiedTime is new now: read it back so the next check compares with it.
    if (hr == S_OK) {
        Load();
        state_ = ssLoaded;
    }
    return hr;
}

// Shared by Hide and DisHide, which pass the statement together with the status it stands for: -1
// for disabled, 0 for enabled. Without a connection the result is E_FAIL and the status stays.
HResult TSQLBaseElementOP::runStatusBatch(const TBoundStatement &sql, int status)
{
    auto e = element();
    auto c = conn();
    if (!e)
        return E_FAIL;
    const HResult hr = c ? c->ExecuteBound({sql}) : E_FAIL;
    // A change that was not stored leaves the record as it is stored.
    if (hr == S_OK)
        e->SetStatus(status);
    return hr;
}

// Disabling counts as an edit, so the edit right is asked for. A refusal returns S_FALSE before
// any statement runs.
HResult TSQLBaseElementOP::Hide()
{
    auto e = element();
    if (!e)
        return E_FAIL;
    if (!CheckActionRight(controller(), eaEdit, QStringLiteral("编辑 禁用"), false))
        return S_FALSE;
    return runStatusBatch(e->GetDisableSQL(), -1);
}

HResult TSQLBaseElementOP::DisHide()
{
    auto e = element();
    if (!e)
        return E_FAIL;
    if (!CheckActionRight(controller(), eaEdit, QStringLiteral("编辑 启用"), false))
        return S_FALSE;
    return runStatusBatch(e->GetEnableSQL(), 0);
}

// A record may be deleted only if the in-use count is 0. An empty result, an unreadable count or
// an exception gives E_FAIL with canDelete still false, so callers can tell "in use" from "could
// not find out".
HResult TSQLBaseElementOP::CanDeleteCheck(bool &canDelete)
{
    canDelete = false;
    auto e = element();
    auto c = conn();
    if (!e || !c)
        return E_FAIL;
    try {
        Ref<IRecordset> rs = c->OpenBoundRecordset(e->GetInUseCountSQL());
        if (!rs || rs->Eof())
            return E_FAIL;
        double n = 0;
        if (!CountValue(rs->Value(0), n))
            return E_FAIL;
        canDelete = n == 0;
        return S_OK;
    } catch (const std::exception &e) {
        LogFailure(Q_FUNC_INFO, e);
        return E_FAIL;
    }
}

// The reason is filled in only when the query worked and found the record in use. After a failed
// query it keeps what the caller passed in.
bool TSQLBaseElementOP::CanDelete(QString &reason)
{
    bool can = false;
    // A failed in-use query gives no permission: deleting a record still in use loses data.
    const HResult hr = CanDeleteCheck(can);
    if (hr == S_OK && can)
        return true;
    if (hr == S_OK)
        if (auto e = element())
            reason = Format(QStringLiteral("%s已被该系统使用"), {e->GetCaption()});
    return false;
}

// Order matters: right, in-use check, confirmation, then the statement. With silent set, neither
// the question nor the closing message appears, and a record in use simply gives S_FALSE.
HResult TSQLBaseElementOP::Delete(bool silent)
{
    auto e = element();
    if (!e)
        return E_FAIL;
    if (!CheckActionRight(controller(), eaDelete, QStringLiteral("删除"), silent))
        return S_FALSE;
    QString reason;
    if (CanDelete(reason)) {
        if (!silent) {
            const int answer = AskTheUser(
                Format(QStringLiteral("确认要删除%s\r\n警告:该操作不可恢复!"), {e->GetCaption()}),
                Format(QStringLiteral("确认%s删除"), {e->GetTypeCaption()}), MB_YESNO | MB_ICONWARNING);
            if (answer != IDYES)
                return S_FALSE;
        }
        auto c = conn();
        const HResult hr = c ? c->ExecuteBound({e->GetDeleteSQL()}) : E_FAIL;
        // Status -2 marks the element as deleted, and Edit words its refusal by it. It is set only
        // once the row is really gone.
        if (hr == S_OK)
            e->SetStatus(-2);
        return hr;
    }
    if (silent)
        return S_FALSE;
    TellTheUser(Format(QStringLiteral("无法删除%s:%s\r\n\r\n请检查是否可删除"), {e->GetCaption(), reason}),
                Format(QStringLiteral("删除%s提示"), {e->GetTypeCaption()}), MB_ICONERROR);
    return S_FALSE;
}

// Copies the element into a dialog, and back only if the user accepts, so a cancelled form leaves
// the element unchanged. Cancelling returns E_FAIL, just as a failure does.
HResult TSQLBaseElementOP::Edit()
{
    auto e = element();
    if (!e || e->GetID().isNull())
        return E_FAIL;
    if (e->GetAllowedActions() & raEdit) {
        Ref<IEditDialog> form = e->CreateEditor();
        if (!form)
            return E_FAIL;
        Ref<IInterface> instance = e->GetInstance();
        if (form->LoadFromElement(instance.get()) != S_OK)
            return E_FAIL;
        // The form's answer is a set of bits, and only bit 2 lets the changes through: 2 or 3
        // continues, 0 or 1 stops.
        if (!(form->ShowForEdit() & 2))
            return E_FAIL;
        form->SaveToElement(instance.get());
        return Save(true);
    }
    // The wording follows the status left by Delete (-2) or Hide (-1); any other status keeps this
    // general text.
    const char *text = "该基本信息%s不能编辑";
    switch (e->GetStatus()) {
    case -2:
        text = "该基本信息%s已经作废,不能编辑";
        break;
    case -1:
        text = "该基本信息%s已经停用,不能编辑";
        break;
    }
    TellTheUser(Format(QString::fromUtf8(text), {e->GetCaption()}), ApplicationTitle(), MB_ICONWARNING);
    return E_FAIL;
}

} // namespace zq
