#pragma once
// Everything done to one user: loading and saving its row, deleting, disabling and enabling
// it, editing it in the user form and resetting its password. Aggregated into the user element,
// which owns it.
#include <functional>

#include "framework/comm/UniqueElement.h"
#include "framework/comm/ActionIntf.h"

namespace zq {

class TAccountElement;

class TSQLAccountElementOP : public TAggregatedUniqueElement,
                             public ISynchronizationAble,
                             public IDisHideAble,
                             public IHideAble,
                             public IDelAble,
                             public IEditable,
                             public IResetPassAble
{
    ZQ_FORWARD_IINTERFACE(TAggregatedUniqueElement)
public:
    explicit TSQLAccountElementOP(TAccountElement *element);

    // ISynchronizationAble: direction 0 loads; anything else does nothing and answers 1.
    HResult Synchronize(int direction, IProgressTaskCallback *progress) override;
    int GetState() override { return state_; }
    void SetState(int state) override { state_ = state; }
    bool IsOutdated() override { return false; }

    // 1 when the row is missing (fields stay), E_FAIL on a database error.
    HResult Load();
    // Insert for a new or unstored user, update otherwise; the batch result.
    HResult Save();
    // Whether the user's row exists; E_FAIL when that cannot be asked.
    HResult IsStored(bool &stored);

    bool CanDelete(QString &reason) override;
    HResult Delete(bool silent) override;
    HResult DisHide() override { return Enable(); }
    HResult Hide() override { return Disable(); }
    HResult Enable();
    HResult Disable();
    HResult Edit() override;
    HResult ResetPassword() override;

    // Asks for a new password (the reset dialog): true and the text when confirmed. The forms
    // install the dialog; without one a reset is cancelled.
    using PasswordPrompt = std::function<bool(QString &password)>;
    static void SetResetPasswordPrompt(PasswordPrompt prompt);

    bool getInterface(const Guid &iid, void **out) override;
    QString className() const override { return QStringLiteral("TSQLAccountElementOP"); }

private:
    // Refuses (with a message) to leave the book without anyone who can manage users.
    bool refuseLastManager();

    TAccountElement *element_;
    int state_ = 0;
};

} // namespace zq
