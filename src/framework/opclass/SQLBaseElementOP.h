#pragma once
// The life cycle of a master-data record on the account-book database: load, save, delete,
// disable, enable and edit. The record supplies its SQL texts through ISqlBaseElement.
#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/UniqueElement.h"
#include "framework/comm/ActionIntf.h"
#include "framework/comm/SqlElementIntf.h"

namespace zq {

// A record whose number the program may give (a part's number by its numbering rule): the
// number is taken inside the transaction that stores the record, and a clash with a number
// another writer took meanwhile is retried with the next one.
struct IRecordNumberHooks : IInterface
{
    ZQ_IID(IInterface, "{6C1F0B7E-2D4A-4E59-9B83-5A7E1C0D3F26}")
    // The number is the program's own proposal, not one the user typed.
    virtual bool IsAutoNumbered() = 0;
    // Inside the storing transaction: keeps the number while it is free, else takes the next
    // one. False when the numbers cannot be read.
    virtual bool TakeNumber() = 0;
};

class TSQLBaseElementOP : public TAggregatedUniqueElement,
                          public ISynchronizationAble,
                          public IElement,
                          public IDisHideAble,
                          public IHideAble,
                          public IDelAble,
                          public IEditable
{
    ZQ_FORWARD_IINTERFACE(TAggregatedUniqueElement)
public:
    using TAggregatedUniqueElement::TAggregatedUniqueElement;
    bool getInterface(const Guid &iid, void **out) override;
    Guid GetID() override { return TAggregatedUniqueElement::GetID(); }

    // direction 0 loads (the state becomes 1 whatever the load gave); any other answers 1.
    HResult Synchronize(int direction, IProgressTaskCallback *progress) override;
    int GetState() override { return state_; }
    void SetState(int state) override { state_ = state; }
    // True when another user changed or removed the stored row.
    bool IsOutdated() override;

    QString GetCaption() override;
    QString GetHint() override;
    QString GetTypeCaption() override;

    HResult DisHide() override;
    HResult Hide() override;
    bool CanDelete(QString &reason) override;
    HResult Delete(bool silent) override;
    HResult Edit() override;

    // 0 loaded, 1 no row (fields untouched), E_FAIL.
    HResult Load();
    // 0 saved; E_ABORT when another operator changed the stored record since it was read
    // (told to the user); otherwise the failing step's code. report: a failure is told to the
    // user as well (saves from a form; batch imports report their rows themselves).
    HResult Save(bool report = false);
    // 0 found, 1 no row, E_FAIL; stored: the exists count is not 0.
    HResult IsStored(bool &stored);
    // 0, or E_FAIL when the in-use query fails; canDelete: the in-use count is 0.
    HResult CanDeleteCheck(bool &canDelete);
    // The INSERT or UPDATE of the record; a new record gets its GUID here.
    HResult BuildSaveSQL(TBoundStatement &sql, bool &isUpdate);

    QString className() const override { return QStringLiteral("TSQLBaseElementOP"); }

private:
    Ref<ISqlBaseElement> element();
    Ref<ISqlDataConn> conn();
    HResult runStatusBatch(const TBoundStatement &sql, int status);
    int state_ = ssNotLoaded;
};

} // namespace zq
