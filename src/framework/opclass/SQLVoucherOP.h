#pragma once
#include <optional>

// The life cycle of every document: load, save, post, recheck, undo recheck, void, red
// reversal, delete, edit and comments. Each action runs as one transaction with its log row,
// after making sure nobody else moved or changed the document since it was read.
#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/UniqueElement.h"
#include "framework/comm/ActionIntf.h"
#include "framework/comm/SqlElementIntf.h"

namespace zq {

// What a document offers for the guard of its status changes and saves: a count that answers 0
// unless the document's row still has the given status and, where the document keeps one, the
// ModifiedTime it was read with; on the server it locks the row till the commit (empty: no guard).
// A count rather than an update that changes nothing: such an update still writes a new row
// version and fires the table's figure triggers.
struct IVoucherStatusGuard : IInterface
{
    ZQ_IID(IInterface, "{3B8C1E52-7A4D-4F06-9E21-6D5A0C8B4F17}")
    virtual TBoundStatement GetStatusGuardSQL(int oldStatus) = 0;
    // Whether that count holds the ModifiedTime check too; otherwise the document's own check
    // (GetUnchangedCountSQL) runs after it.
    virtual bool GuardHoldsUnchanged() = 0;
    // What a save learns from the book (the times it sets), in the places of the document's select
    // list, Null where the field stays as written: read back after a save instead of the whole row.
    virtual TBoundStatement GetSavedStampSQL() = 0;
};

// What the document operations ask of a document beyond its statements: the right each action
// needs, and its automatic number, which is taken as the transaction that stores it is built (on
// the server from the day's counter in a short transaction of its own, given back when nothing was
// stored and nobody took a later one; otherwise it stays unused).
struct IVoucherOpHooks : IInterface
{
    ZQ_IID(IInterface, "{8E0D4C1A-35B7-4F2E-A6D9-1C7B0E93F542}")
    // The bit of the user's mask that an action (eaNew, eaEdit, eaPost ...) needs; -1 none.
    virtual int RightBitFor(int action) = 0;
    // Inside the storing transaction: keeps an automatic number that is still free, otherwise
    // takes the next one of its day. False when the numbers cannot be read; the last database
    // error says why.
    virtual bool TakeNumber() = 0;
    // The number is the program's, so a clash is retried with the next one.
    virtual bool IsAutoNumbered() = 0;
    // False when a number the statements needed (of a generated document) could not be read.
    virtual bool NumbersRead() = 0;
    // Puts back the number the document had before a save that stored nothing.
    virtual void RestoreNumber(const QString &number) = 0;
    // Called once the save's statements are built: what the counters learn of the numbers the
    // statements hold, run last before the commit (empty when nothing).
    virtual TBoundStatement NumberingSQL() = 0;
    // After each run of the storing transaction: the numbers it took from the counters are kept
    // when stored; otherwise those still the counters' latest are given back, and the document
    // has the number it had before.
    virtual void SettleNumbers(bool stored) = 0;
    // After the storing transaction committed: what the document wrote is what the book holds.
    virtual void Stored() = 0;
    // The status a document of this status takes when it is voided; 0 when it cannot be.
    virtual int VoidedStatus(int status) = 0;
    // False for a kind that is stored as 0 without posting (the quotation): storing it asks no
    // posting right, and a stored one saved again is not a draft being posted.
    virtual bool IsPostingKind() = 0;
};

// The row of LAddCommentLog of a remark on a document by user (a settlement price note).
TBoundStatement AddCommentStatement(const Guid &id, const Guid &documentId, const QString &content,
                                    IAccountElement *user, const Guid &kindId);

// Check codes of CanDoAction.
enum TVoucherCheck : int { vcInvalidate = 1, vcRecheck = 3, vcUncheck = 4, vcDelete = 6 };

class TSQLVoucherOP : public TAggregatedUniqueElement,
                      public ISynchronizationAble,
                      public IAddCommentAble,
                      public IDelAble,
                      public IElement,
                      public IUnCheckAble,
                      public IRecheckAble,
                      public IInvalidAble,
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

    bool CanDelete(QString &reason) override;
    HResult Delete(bool silent) override;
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
    HResult SaveAs(int storedStatus, bool silent, const char *actionWord = "保存");
    // The statements of the save, each with its values; isUpdate: the document is stored already.
    HResult BuildSaveSQL(QList<TBoundStatement> &statements, bool &isUpdate);

    QString className() const override { return QStringLiteral("TSQLVoucherOP"); }

private:
    Ref<ISQLVoucherElement> element();
    Ref<ISqlDataConn> conn();
    // Runs body with its log, guarded by the document's current status and ModifiedTime;
    // on success sets newStatus. The action's result.
    HResult runTransition(const QList<TBoundStatement> &body, bool needsLog, const TBoundStatement &log,
                          int newStatus, bool silent, const char *actionWord);
    // The guard of a change of the stored document that has oldStatus, and its ModifiedTime check
    // where the guard does not hold it.
    void appendGuard(QList<struct TBatchStep> &steps, int oldStatus);
    bool refuse(int check, const char *captionFormat, const char *textFormat, bool silent);
    bool confirm(const QString &caption, const QString &text, bool silent);
    void showChanged(bool silent);
    // Whether the logged-in user holds the right for the action; tells the user unless silent.
    bool mayDo(int action, const char *word, bool silent);
    // Tells the user that the action failed and why, with the engine's text (unless silent).
    void showFailure(const char *actionWord, bool silent, const QString &reason = {});
    // A write whose answer the server never sent (the session was lost after its COMMIT had gone
    // out): it may be stored. The document keeps the identity it was written under, and the next
    // action on it first asks the server what became of it, so that it is never written twice.
    struct TUnanswered
    {
        Guid id;
        int status = 0; // what the write would have left (vsDeleted: the row gone)
        QString word;   // the action, as the user named it (过账, 作废 ...)
    };
    std::optional<TUnanswered> unanswered_;
    // Notes what the failed write would have done when the server may have stored it.
    void noteUnanswered(int status, const QString &word);
    // With an unanswered write pending: reads the document from the server. True when that write
    // turned out done (the user is told; result S_OK when it was the same action, else S_FALSE)
    // or when the server still cannot be asked (told; result E_FAIL); false when it was not done
    // and the action goes on.
    bool settleUnanswered(const char *actionWord, bool silent, HResult &result);
    // The word of a save: a save that stores the document as posted posts it.
    QString saveWord(const char *actionWord) const;
    // The save under way stores the document as posted.
    bool savingPosted_ = false;
    // Whether the document is in the book, as the action that saves it has learnt (unset: the save
    // asks). A document known to be stored is changed under the guard of its status and modified
    // time, so that one deleted at another desk meanwhile is refused, never stored again as new.
    std::optional<bool> knownStored_;
    int state_ = ssNotLoaded;
};

} // namespace zq
