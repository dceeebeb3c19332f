#include "SQLVoucherOP.h"

#include <algorithm>

#include "BaseElement.h"
#include "GuardedBatch.h"
#include "OpHelpers.h"
#include "DBBaseElement.h"
#include "DBVoucher.h"
#include "framework/comm/DbError.h"
#include "framework/comm/Format.h"
#include "framework/comm/Conversation.h"
#include "framework/comm/ActionIntf.h"
#include "framework/comm/SqlElementIntf.h"

namespace zq {

namespace {

// After a document changed its state, the lists that hold it read their rows again and tell
// their views: a posted or voided draft leaves the drafts list at once, not at the next refresh.
void rereadOwners(IInterface *element)
{
    Ref<IInnerElement> inner = query<IInnerElement>(element);
    Ref<IInterfaceList> owners = inner ? inner->GetOwners() : Ref<IInterfaceList>();
    if (!owners)
        return;
    // The re-read may drop the element from the very lists walked here.
    Ref<IInterface> keep(element);
    QList<Ref<IInterface>> lists;
    for (int i = 0; i < owners->GetCount(); ++i)
        if (Ref<IInterface> owner = owners->Get(i))
            lists << owner;
    for (const Ref<IInterface> &owner : std::as_const(lists)) {
        if (Ref<ISynchronizationAble> sync = query<ISynchronizationAble>(owner))
            sync->Synchronize(0, nullptr);
        if (Ref<IUIConnectionPoint> point = query<IUIConnectionPoint>(owner))
            if (Ref<IInterfaceList> sinks = point->GetSinks())
                for (int k = 0; k < sinks->GetCount(); ++k)
                    if (Ref<ICellsetAdviseSink> sink = query<ICellsetAdviseSink>(sinks->Get(k)))
                        sink->RowsChanged();
    }
}

// The log row of an action on the document by the logged-in user; an empty text without one.
TBoundStatement logStatement(IInterface *element, const char *table, const Guid &documentId)
{
    Ref<IAccountElement> user = LoginUserOf(element);
    if (!user)
        return {};
    return {
        QStringLiteral("insert into %1(VIID,UserName,UserIID) values ($1,$2,$3)").arg(QLatin1String(table)),
        {QVariant::fromValue(documentId), user->GetDisplayName(), QVariant::fromValue(user->GetID())}};
}

// Whether the count query answered a number other than 0; false also when it could not be asked.
bool countsSome(ISqlDataConn *conn, const TBoundStatement &count)
{
    QVariant v;
    double n = 0;
    return conn->QueryBoundValue(count, v) == S_OK && CountValue(v, n) && n != 0;
}

} // namespace

bool TSQLVoucherOP::getInterface(const Guid &iid, void **out)
{
    return answerInterfaces<ISynchronizationAble, IAddCommentAble, IDelAble, IElement, IUnCheckAble,
                            IRecheckAble, IInvalidAble, IRedable, IPostAble, IEditable>(this, iid, out);
}

Ref<ISQLVoucherElement> TSQLVoucherOP::element()
{
    return query<ISQLVoucherElement>(controller());
}

Ref<ISqlDataConn> TSQLVoucherOP::conn()
{
    return SqlDataConnOf(controller());
}

HResult TSQLVoucherOP::Synchronize(int direction, IProgressTaskCallback *)
{
    if (direction != 0)
        return S_FALSE;
    const HResult result = Load();
    if (result == S_OK)
        state_ = ssLoaded;
    return result;
}

bool TSQLVoucherOP::IsOutdated()
{
    auto e = element();
    auto c = conn();
    if (!e || !c)
        return false;
    const TBoundStatement count = e->GetUnchangedCountSQL();
    if (count.Sql.size() < 6)
        return false;
    QVariant v;
    if (c->QueryBoundValue(count, v) != S_OK)
        return false;
    double n = 0;
    return CountValue(v, n) && n == 0;
}

QString TSQLVoucherOP::GetCaption()
{
    auto e = element();
    return e ? e->GetCaption() : QString();
}

QString TSQLVoucherOP::GetHint()
{
    auto e = element();
    return e ? e->GetHint() : QString();
}

QString TSQLVoucherOP::GetTypeCaption()
{
    auto e = element();
    return e ? e->GetTypeCaption() : QString();
}

HResult TSQLVoucherOP::Load()
{
    return LoadElementFields(element().get(), conn().get());
}

HResult TSQLVoucherOP::BuildSaveSQL(QList<TBoundStatement> &statements, bool &isUpdate)
{
    statements.clear();
    auto e = element();
    auto c = conn();
    auto book = AccountBookOf(controller());
    if (!e || !c || !book)
        return E_FAIL;
    isUpdate = false;
    if (e->GetID().isNull()) {
        e->SetID(Guid::create());
    } else if (knownStored_) {
        isUpdate = *knownStored_;
        if (isUpdate) {
            statements = e->GetUpdateSQL();
            return S_OK;
        }
    } else {
        QVariant v;
        const HResult hr = c->QueryBoundValue(e->GetExistsCountSQL(), v);
        if (Failed(hr))
            return hr;
        double n = 0;
        if (hr == S_OK && !CountValue(v, n))
            return E_FAIL;
        if (n != 0) {
            isUpdate = true;
            statements = e->GetUpdateSQL();
            return S_OK;
        }
    }
    // A document is stored with its creation log row or not at all: without a logged-in user
    // there is no row to write, and the document would not count as stored afterwards.
    const TBoundStatement log = logStatement(controller(), "LNewlog", e->GetID());
    if (log.Sql.isEmpty())
        return E_FAIL;
    statements = e->GetInsertSQL();
    statements.append(log);
    return S_OK;
}

void TSQLVoucherOP::showChanged(bool silent)
{
    if (!silent)
        TellChangedByOther(QStringLiteral("该单据"));
}

bool TSQLVoucherOP::mayDo(int action, const char *word, bool silent)
{
    auto hooks = query<IVoucherOpHooks>(controller());
    if (!hooks || UserHoldsActionRight(controller(), hooks->RightBitFor(action)))
        return true;
    if (!silent)
        NoPowerMessage(controller(), QString::fromUtf8(word));
    return false;
}

void TSQLVoucherOP::showFailure(const char *actionWord, bool silent, const QString &reason)
{
    if (silent)
        return;
    auto e = element();
    const QString type = e ? e->GetTypeCaption() : QString();
    const QString word = QString::fromUtf8(actionWord);
    const QString caption = Format(QStringLiteral("%s%s失败"), {type, word});
    // A server that went away is named as such, not as a fault of the document; a save that was to
    // post names the posting.
    const QString lost = reason.isEmpty()
                             ? LostConnectionMessage(conn().get(), type, e ? e->GetCaption() : QString(),
                                                     saveWord(actionWord), unanswered_.has_value())
                             : QString();
    if (!lost.isEmpty()) {
        TellTheUser(lost, caption, MB_ICONERROR);
        return;
    }
    const QString why = reason.isEmpty() ? LastDbErrorDetails() : reason;
    TellTheUser(DocumentNotChangedMessage(type, e ? e->GetCaption() : QString(), word, why), caption,
                MB_ICONERROR);
}

QString TSQLVoucherOP::saveWord(const char *actionWord) const
{
    const QString word = QString::fromUtf8(actionWord);
    return savingPosted_ && word == QStringLiteral("保存") ? QStringLiteral("过账") : word;
}

void TSQLVoucherOP::noteUnanswered(int status, const QString &word)
{
    auto e = element();
    if (e && LastDbError().commitUnanswered)
        unanswered_ = TUnanswered{e->GetID(), status, word};
}

bool TSQLVoucherOP::settleUnanswered(const char *actionWord, bool silent, HResult &result)
{
    auto e = element();
    if (!unanswered_ || !e)
        return false;
    if (e->GetID() != unanswered_->id) {
        unanswered_.reset();
        return false;
    }
    // The stored row says what became of the write: present with the status it would have left
    // (absent, for a delete), it was done.
    ClearLastDbError();
    const HResult loaded = Load();
    if (Failed(loaded)) {
        const QString word = unanswered_->word;
        savingPosted_ = false;
        showFailure(word.toUtf8().constData(), silent);
        result = E_FAIL;
        return true;
    }
    const TUnanswered was = *unanswered_;
    unanswered_.reset();
    if (loaded == S_OK)
        state_ = ssLoaded;
    const bool done =
        was.status == vsDeleted ? loaded != S_OK : loaded == S_OK && e->GetStatus() == was.status;
    if (!done)
        return false;
    if (was.status == vsDeleted)
        e->SetStatus(vsDeleted);
    if (!silent)
        TellTheUser(Format(QStringLiteral("%0:s %1:s 已经%2:s:与服务器的连接中断前,服务器已经完成了%2:s,"
                                          "没有再次%2:s。"),
                           {e->GetTypeCaption(), e->GetCaption(), was.word}),
                    Format(QStringLiteral("%s%s"), {e->GetTypeCaption(), was.word}), MB_ICONINFORMATION);
    const QString word = QString::fromUtf8(actionWord);
    result = was.word == word || (word == QStringLiteral("保存") && was.word == QStringLiteral("过账"))
                 ? S_OK
                 : S_FALSE;
    return true;
}

HResult TSQLVoucherOP::Save(bool silent)
{
    auto e = element();
    if (!e)
        return E_FAIL;
    if (HResult settled = S_OK; settleUnanswered("保存", silent, settled))
        return settled;
    // A form or an import that stores a document without asking the gate meets the same rights.
    bool stored = false;
    if (auto c = conn(); c && !e->GetID().isNull())
        stored = countsSome(c.get(), e->GetExistsCountSQL());
    if (!mayDo(stored ? eaEdit : eaNew, stored ? "编辑" : "新建", silent))
        return S_FALSE;
    // A form that stores a document as posted posts it: that needs the posting right as well.
    auto hooks = query<IVoucherOpHooks>(controller());
    const bool posting = e->GetStatus() == vsPosted && (!hooks || hooks->IsPostingKind());
    if (posting && !mayDo(eaPost, "过账", silent))
        return S_FALSE;
    // Only drafts are edited: a stored document saved as posted is a draft being posted.
    knownStored_ = stored;
    const HResult saved = SaveAs(stored && posting ? int(vsDraft) : e->GetStatus(), silent);
    knownStored_.reset();
    return saved;
}

HResult TSQLVoucherOP::SaveAs(int storedStatus, bool silent, const char *actionWord)
{
    auto e = element();
    auto c = conn();
    if (!e || !c)
        return E_FAIL;
    if (HResult settled = S_OK; settleUnanswered(actionWord, silent, settled))
        return settled;
    auto hooks = query<IVoucherOpHooks>(controller());
    savingPosted_ = e->GetStatus() == vsPosted && (!hooks || hooks->IsPostingKind());
    const int savingStatus = e->GetStatus();
    // The element may refuse the save (it has told the user why).
    if (const HResult checked = e->BeforeSave(); Failed(checked))
        return checked;
    const Guid oldId = e->GetID();
    const QString oldNumber = e->GetCaption();
    // A number taken may still clash with one typed meanwhile (or, in a file book, another writer
    // may take the same next number); the unique index refuses all but one, and the others take
    // the following number in a new transaction. A number the user typed is not changed, so its
    // clash stays.
    const int attempts = hooks && hooks->IsAutoNumbered() ? 50 : 3;
    TBatchOutcome outcome = TBatchOutcome::Failed;
    bool numberFailed = false;
    Ref<IRecordset> saved;
    auto stampSQL = [&] {
        auto guard = query<IVoucherStatusGuard>(controller());
        return guard ? guard->GetSavedStampSQL() : e->GetSelectSQL();
    };
    const TBatchBuilder build = [&](QList<TBatchStep> &steps) {
        if (hooks && !hooks->TakeNumber()) {
            numberFailed = true;
            return false;
        }
        QList<TBoundStatement> statements;
        bool isUpdate = false;
        const bool built = Succeeded(BuildSaveSQL(statements, isUpdate));
        const TBoundStatement numbering = hooks ? hooks->NumberingSQL() : TBoundStatement();
        if (!built)
            return false;
        if (hooks && !hooks->NumbersRead()) {
            numberFailed = true;
            return false;
        }
        if (isUpdate)
            appendGuard(steps, storedStatus);
        steps.append(TBatchStep::Statements(statements));
        // Last: a typed number moves its counter on just before the commit.
        steps.append(TBatchStep::Of(TBatchStep::Run, numbering));
        // What the book set comes back with the write where the engine can send it.
        steps.append(TBatchStep::Of(TBatchStep::ReadBack, stampSQL()));
        return true;
    };
    bool mayBeStored = false;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        numberFailed = false;
        outcome = RunGuardedBatch(c.get(), build, &saved);
        mayBeStored = outcome == TBatchOutcome::Failed && LastDbError().commitUnanswered;
        // Numbers a write that may be stored holds are kept: given back, they would be taken again.
        if (hooks)
            hooks->SettleNumbers(outcome == TBatchOutcome::Done || mayBeStored);
        if (mayBeStored)
            MarkCommitUnanswered();
        if (outcome != TBatchOutcome::Duplicate)
            break;
    }
    if (outcome != TBatchOutcome::Done) {
        // Nothing was stored: the document keeps what it had (a posting stays the draft it was).
        // One that may be stored keeps the identity and the number it was written under, by which
        // the next save finds it.
        e->SetStatus(storedStatus);
        if (mayBeStored) {
            noteUnanswered(savingStatus, saveWord(actionWord));
        } else {
            if (e->GetID() != oldId)
                e->SetID(oldId);
            if (hooks && e->GetCaption() != oldNumber)
                hooks->RestoreNumber(oldNumber);
        }
    }
    switch (outcome) {
    case TBatchOutcome::Done:
        if (hooks)
            hooks->Stored();
        break;
    case TBatchOutcome::Empty:
        return S_FALSE;
    case TBatchOutcome::Changed:
        showChanged(silent);
        return E_ABORT;
    case TBatchOutcome::Duplicate:
        showFailure(actionWord, silent,
                    Format(QStringLiteral("单据号%s已被其它单据使用,请换一个单据号。"), {e->GetCaption()}));
        return E_FAIL;
    case TBatchOutcome::Failed:
        showFailure(actionWord, silent,
                    numberFailed && !FailedOnServerConnection(c.get())
                        ? QStringLiteral("无法取得新的单据号:") + LastDbErrorDetails()
                        : QString());
        return E_FAIL;
    }
    // The stored ModifiedTime is new now: read it back so the next check compares with it. On the
    // server it came with the write. The rest is what the document wrote: it is not read again.
    const bool ownRow =
        saved && !saved->Eof() && Guid::fromStringOrNull(saved->Value(0).toString().trimmed()) == e->GetID();
    HResult read = E_FAIL;
    if (ownRow) {
        read = ReadElementFields(e.get(), saved.get());
    } else {
        try {
            read = ReadElementFields(e.get(), c->OpenBoundRecordset(stampSQL()).get());
        } catch (const std::exception &x) {
            LogFailure(Q_FUNC_INFO, x);
        }
    }
    if (read == S_OK)
        state_ = ssLoaded;
    return S_OK;
}

HResult TSQLVoucherOP::runTransition(const QList<TBoundStatement> &body, bool needsLog,
                                     const TBoundStatement &log, int newStatus, bool silent,
                                     const char *actionWord)
{
    auto e = element();
    auto c = conn();
    auto book = AccountBookOf(controller());
    if (!e || !c || !book)
        return E_FAIL;
    // An action happens with its log row or not at all.
    if (needsLog && log.Sql.isEmpty()) {
        showFailure(actionWord, silent, QStringLiteral("没有登录的用户,无法记录操作日志。"));
        return E_FAIL;
    }
    QList<TBatchStep> steps;
    appendGuard(steps, e->GetStatus());
    if (std::none_of(body.begin(), body.end(),
                     [](const TBoundStatement &s) { return !s.Sql.trimmed().isEmpty(); }))
        return S_FALSE;
    steps.append(TBatchStep::Statements(body));
    steps.append(TBatchStep::Of(TBatchStep::Run, log));
    switch (RunGuardedBatch(c.get(), steps)) {
    case TBatchOutcome::Done:
        e->SetStatus(newStatus);
        if (newStatus != vsDeleted && Load() == S_OK)
            state_ = ssLoaded;
        return S_OK;
    case TBatchOutcome::Empty:
        return S_FALSE;
    case TBatchOutcome::Changed:
        showChanged(silent);
        return S_FALSE;
    case TBatchOutcome::Failed:
        noteUnanswered(newStatus, QString::fromUtf8(actionWord));
        break;
    case TBatchOutcome::Duplicate:
        break;
    }
    showFailure(actionWord, silent);
    return E_FAIL;
}

void TSQLVoucherOP::appendGuard(QList<TBatchStep> &steps, int oldStatus)
{
    auto guard = query<IVoucherStatusGuard>(controller());
    if (const TBoundStatement count = guard ? guard->GetStatusGuardSQL(oldStatus) : TBoundStatement();
        !count.Sql.isEmpty())
        steps.append(TBatchStep::Of(TBatchStep::MustCount, count));
    if (guard && guard->GuardHoldsUnchanged())
        return;
    auto e = element();
    if (const TBoundStatement unchanged = e ? e->GetUnchangedCountSQL() : TBoundStatement();
        unchanged.Sql.size() >= 6)
        steps.append(TBatchStep::Of(TBatchStep::MustCount, unchanged));
}

bool TSQLVoucherOP::refuse(int check, const char *captionFormat, const char *textFormat, bool silent)
{
    auto e = element();
    QString reason;
    if (e && e->CanDoAction(check, reason))
        return false;
    if (!silent && e)
        TellTheUser(Format(QString::fromUtf8(textFormat), {e->GetCaption(), reason}),
                    Format(QString::fromUtf8(captionFormat), {e->GetTypeCaption()}), MB_ICONERROR);
    return true;
}

bool TSQLVoucherOP::confirm(const QString &caption, const QString &text, bool silent)
{
    return silent || AskTheUser(text, caption, MB_YESNO | MB_ICONWARNING) == IDYES;
}

bool TSQLVoucherOP::CanDelete(QString &reason)
{
    reason.clear();
    auto e = element();
    return e && e->CanDoAction(vcDelete, reason);
}

bool TSQLVoucherOP::CanRecheck(QString &reason)
{
    reason.clear();
    auto e = element();
    return e && e->CanDoAction(vcRecheck, reason);
}

HResult TSQLVoucherOP::Post(bool silent)
{
    if (HResult settled = S_OK; settleUnanswered("过账", silent, settled)) {
        if (settled == S_OK)
            rereadOwners(controller());
        return settled;
    }
    auto e = element();
    auto c = conn();
    if (!e || !c || e->GetStatus() != vsDraft)
        return S_FALSE;
    if (!mayDo(eaPost, "草稿过账", silent))
        return S_FALSE;
    // Before the user is asked to confirm, a document changed meanwhile is refused; unasked, the
    // save's own guard checks it in its transaction, and a check here would be the same query again.
    const TBoundStatement unchanged = silent ? TBoundStatement() : e->GetUnchangedCountSQL();
    if (!unchanged.Sql.isEmpty()) {
        QVariant v;
        double n = 0;
        // A check that cannot be made stops the posting rather than passing as "unchanged".
        if (c->QueryBoundValue(unchanged, v) != S_OK || !CountValue(v, n)) {
            showFailure("过账", silent);
            return E_FAIL;
        }
        if (n == 0) {
            showChanged(silent);
            return S_FALSE;
        }
    }
    if (!confirm(Format(QStringLiteral("确认%s过账"), {e->GetTypeCaption()}),
                 Format(QStringLiteral("确认要过账%s\r\n"), {e->GetCaption()}), silent))
        return S_FALSE;
    e->SetStatus(vsPosted);
    // Only a draft in the book is posted.
    knownStored_ = true;
    const HResult hr = SaveAs(vsDraft, silent, "过账");
    knownStored_.reset();
    if (hr != S_OK) {
        // Not posted: the document is still the draft that is stored.
        e->SetStatus(vsDraft);
        return hr == E_ABORT ? S_FALSE : hr;
    }
    rereadOwners(controller());
    return S_OK;
}

HResult TSQLVoucherOP::Recheck(bool silent)
{
    if (HResult settled = S_OK; settleUnanswered("复核", silent, settled)) {
        return settled;
    }
    auto e = element();
    auto book = AccountBookOf(controller());
    if (!e || !book)
        return E_FAIL;
    if (!mayDo(eaRecheck, "复核", silent))
        return S_FALSE;
    if (refuse(vcRecheck, "复核%s提示", "无法复核%s:%s\r\n\r\n请检查是否可复核", silent))
        return S_FALSE;
    QString reason;
    e->CanDoAction(vcRecheck, reason);
    if (!confirm(Format(QStringLiteral("确认%s复核"), {e->GetTypeCaption()}), reason, silent))
        return S_FALSE;
    return runTransition(e->GetRecheckSQL(), true, logStatement(controller(), "LRecheckLog", e->GetID()),
                         vsRechecked, silent, "复核");
}

HResult TSQLVoucherOP::UnCheck(bool silent)
{
    if (HResult settled = S_OK; settleUnanswered("反核", silent, settled)) {
        return settled;
    }
    auto e = element();
    auto c = conn();
    if (!e || !c)
        return E_FAIL;
    if (!mayDo(eaUncheckOwn, "反核", silent))
        return S_FALSE;
    if (refuse(vcUncheck, "复核%s提示", "无法复核%s:%s\r\n\r\n请检查是否可复核", silent))
        return S_FALSE;
    QString reason;
    e->CanDoAction(vcUncheck, reason);
    if (!confirm(Format(QStringLiteral("确认%s反核"), {e->GetTypeCaption()}), reason, silent))
        return S_FALSE;
    const TBoundStatement undoLog{QStringLiteral("delete From LRecheckLog Where VIID=$1"),
                                  {QVariant::fromValue(e->GetID())}};
    return runTransition(e->GetUncheckSQL(), false, undoLog, vsPosted, silent, "反核");
}

HResult TSQLVoucherOP::InValid(bool silent)
{
    if (HResult settled = S_OK; settleUnanswered("作废", silent, settled)) {
        if (settled == S_OK)
            rereadOwners(controller());
        return settled;
    }
    auto e = element();
    auto book = AccountBookOf(controller());
    if (!e || !book)
        return E_FAIL;
    if (!mayDo(eaInvalidate, "作废", silent))
        return S_FALSE;
    if (refuse(vcInvalidate, "删除%s提示", "无法作废%s:%s\r\n\r\n请检查是否可作废", silent))
        return S_FALSE;
    QString reason;
    e->CanDoAction(vcInvalidate, reason);
    if (!confirm(Format(QStringLiteral("确认%s作废"), {e->GetTypeCaption()}), reason, silent))
        return S_FALSE;
    auto hooks = query<IVoucherOpHooks>(controller());
    const int voided = hooks ? hooks->VoidedStatus(e->GetStatus()) : VoidedStatusOf(e->GetStatus());
    const int newStatus = voided ? voided : e->GetStatus();
    const HResult hr =
        runTransition(e->GetInvalidateSQL(), true, logStatement(controller(), "LInValidLog", e->GetID()),
                      newStatus, silent, "作废");
    if (hr == S_OK)
        rereadOwners(controller());
    return hr;
}

HResult TSQLVoucherOP::Red(bool silent)
{
    if (HResult settled = S_OK; settleUnanswered("冲红", silent, settled)) {
        return settled;
    }
    auto e = element();
    auto book = AccountBookOf(controller());
    if (!e || !book)
        return E_FAIL;
    if (!mayDo(eaRed, "冲红", silent))
        return S_FALSE;
    if (!confirm(Format(QStringLiteral("确认%s冲红"), {e->GetTypeCaption()}),
                 Format(QStringLiteral("确认要冲红%s\r\n"), {e->GetCaption()}), silent))
        return S_FALSE;
    return runTransition(e->GetRedSQL(), true, logStatement(controller(), "LInValidLog", e->GetID()),
                         vsRedSource, silent, "冲红");
}

HResult TSQLVoucherOP::Delete(bool silent)
{
    if (HResult settled = S_OK; settleUnanswered("删除", silent, settled)) {
        return settled;
    }
    auto e = element();
    if (!e)
        return E_FAIL;
    if (!mayDo(eaDelete, "删除", silent))
        return S_FALSE;
    if (refuse(vcDelete, "删除%s提示", "无法删除%s:%s\r\n\r\n请检查是否可删除", silent))
        return S_FALSE;
    if (!confirm(Format(QStringLiteral("确认%s删除"), {e->GetTypeCaption()}),
                 Format(QStringLiteral("确认要删除%s\r\n警告:该删除操作将不可恢复!"), {e->GetCaption()}),
                 silent))
        return S_FALSE;
    return runTransition(e->GetDeleteSQL(), false, {}, vsDeleted, silent, "删除");
}

HResult TSQLVoucherOP::Edit()
{
    auto e = element();
    if (!e || e->GetID().isNull())
        return E_FAIL;
    if (e->GetAllowedActions() & vaEdit) {
        Ref<IEditDialog> form = e->CreateEditor();
        if (!form)
            return E_FAIL;
        Ref<IInterface> instance = e->GetInstance();
        if (form->LoadFromElement(instance.get()) != S_OK)
            return E_FAIL;
        if (!(form->ShowForEdit() & 2))
            return E_FAIL;
        form->SaveToElement(instance.get());
        ClearLastDbError();
        HResult saved = Save();
        // A server gone meanwhile or another desk writing: the same draft is stored again, at once
        // or from the form brought back with what was typed.
        for (TFormSaveNext next; (next = AfterFormSave(saved, conn().get())) != TFormSaveNext::Done;) {
            if (next == TFormSaveNext::ShowForm && !(form->ShowForEdit() & 2))
                return saved;
            // The failed save put the draft back as it was stored: what the form holds goes in once more.
            form->SaveToElement(instance.get());
            ClearLastDbError();
            saved = Save();
        }
        // The lists holding it show it as stored: a draft posted from its form leaves a drafts
        // list, as one posted from the list's menu does.
        if (saved == S_OK)
            rereadOwners(controller());
        return saved;
    }
    const char *text = "该单据%s不能编辑";
    switch (e->GetStatus()) {
    case vsPosted:
        text = "该单据%s已经过账,不能编辑\r\n提示：如果该单据有误，请作废该单据";
        break;
    case vsRechecked:
        text = "该单据%s已经复核,不能编辑和作废\r\n提示：如果该单据有误，请冲该单据红票";
        break;
    case vsRedSource:
    case vsRedCopy:
        text = "该单据%s已经冲红票,不能编辑";
        break;
    case vsInvalidDraft:
    case vsInvalidPosted:
    case vsInvalidRechecked:
        text = "该单据%s已经作废,不能编辑";
        break;
    }
    TellTheUser(Format(QString::fromUtf8(text), {e->GetCaption()}), ApplicationTitle(), MB_ICONWARNING);
    return E_FAIL;
}

TBoundStatement AddCommentStatement(const Guid &id, const Guid &documentId, const QString &content,
                                    IAccountElement *user, const Guid &kindId)
{
    return {QStringLiteral("insert into LAddCommentLog(IID,VIID,Content,UserName,UserIID,VtypeIID) values "
                           "($1,$2,$3,$4,$5,$6)"),
            {QVariant::fromValue(id), QVariant::fromValue(documentId), content,
             user ? user->GetWideUserName() : QString(),
             QVariant::fromValue(user ? user->GetID() : GUID_NULL), QVariant::fromValue(kindId)}};
}

} // namespace zq
