#pragma once
// The life cycle of every document: load, save, post, recheck, undo recheck, void, red
// reversal, delete, edit and comments. Each action runs as one transaction with its log row,
// after making sure nobody else moved or changed the document since it was read.
#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/UniqueElement.h"

namespace zq {

// What a document offers for the guard of its status changes: a statement that changes the
// document's row only while it still has the given status (empty: no guard).
struct IVoucherStatusGuard : IInterface
{
    ZQ_IID(IInterface, "{3B8C1E52-7A4D-4F06-9E21-6D5A0C8B4F17}")
    virtual QString GetStatusGuardSQL(int oldStatus) = 0;
};

// Check codes of CanDoAction.
enum TVoucherCheck : int { vcInvalidate = 1, vcRecheck = 3, vcUncheck = 4, vcDelete = 6 };

class TSQLVoucherOP : public TAggregatedUniqueElement,
                      public ISynchronizationAble,
                      public IAddCommentAble,
                      public IDelAble,
                      public IElement,
                      public IUnCheckAble,
                      public IRecheckAble,
                      public IInValidAble,
                      public IRedable,
                      public IPostAble,
                      public IEditable
{
    ZQ_FORWARD_IINTERFACE(TAggregatedUniqueElement)
public:
    using TAggregatedUniqueElement::TAggregatedUniqueElement;
    bool getInterface(const Guid &iid, void **out) override;
    Guid GetID() override { return TAggregatedUniqueElement::GetID(); }

    // direction 0 loads (state 1 when the load succeeded); any other answers 1.
    HResult Synchronize(int direction, IProgressTaskCallback *progress) override;
    int GetState() override { return state_; }
    void SetState(int state) override { state_ = state; }
    bool IsOutdated() override;
    void ResetState() { state_ = ssNotLoaded; }

    QString GetCaption() override;
    QString GetHint() override;
    QString GetTypeCaption() override;

    bool CanAddComment(QString &reason) override { return true; }
    HResult AddComment() override;
    bool CanDelete(QString &reason) override;
    HResult Delete(bool silent) override;
    bool CanUnCheck(QString &reason) override;
    HResult UnCheck(bool silent) override;
    bool CanRecheck(QString &reason) override;
    HResult Recheck(bool silent) override;
    HResult InValid(bool silent) override;
    HResult Red(bool silent) override;
    HResult Post(bool silent) override;
    HResult Edit() override;

    // 0 loaded, 1 no row, E_FAIL.
    HResult Load();
    // Stores the document; a stored one only while it still has storedStatus and its loaded
    // ModifiedTime. 0 saved; E_ABORT when another operator changed it (told unless silent);
    // otherwise the failing step's code.
    HResult Save(bool silent = false);
    HResult SaveAs(int storedStatus, bool silent);
    // The statements of the save; isUpdate: the document is stored already.
    HResult BuildSaveSQL(QString &sql, bool &isUpdate);

    QString className() const override { return QStringLiteral("TSQLVoucherOP"); }

private:
    Ref<ISQLVoucherElement> element();
    Ref<ISqlDataConn> conn();
    // Runs body with its log, guarded by the document's current status and ModifiedTime;
    // on success sets newStatus. The action's result.
    HResult runTransition(const QStringList &body, bool needsLog, const QString &log, int newStatus, bool silent);
    bool refuse(int check, const char *captionFormat, const char *textFormat, bool silent);
    bool confirm(const QString &caption, const QString &text, bool silent);
    void showChanged(bool silent);
    int state_ = ssNotLoaded;
};

} // namespace zq
