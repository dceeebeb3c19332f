/*
 * Splits what can be done with an element into small abstract interfaces, each under its own GUID,
 * so that a class takes on just the operations it supports. Operations report through HResult, and
 * several take a silent flag. Form editing joins two of them: IFormEditAble creates an IEditDialog
 * and is handed one in EditWith, while the dialog takes an element in LoadFromElement and
 * SaveToElement.
 */
#pragma once
// The framework's interfaces: actions on elements and editing.
#include "ElementIntf.h"
#include "LifeIntf.h"

namespace zq {

// ---- Actions and editing ------------------------------------------------------------------

struct INewable : IInterface
{
    ZQ_IID(IInterface, "{B288A9C8-F7C5-47E9-807A-980A882DE867}")
    virtual HResult New(Ref<IInterface> &element) = 0;
    virtual QString GetNewCaption() = 0;
};

struct IEditable : IInterface
{
    ZQ_IID(IInterface, "{12787E7E-946F-4771-A6E3-D5448F35AB1F}")
    virtual HResult Edit() = 0;
};

// Delete passes back only a code, so the text explaining why an element can't go reaches the
// caller through reason in CanDelete.
struct IDelAble : IInterface
{
    ZQ_IID(IInterface, "{7931CFBB-E82B-41B2-9425-65E528FB3D36}")
    virtual bool CanDelete(QString &reason) = 0;
    // By the COM convention 1 is no failure, so a test for negative results would take a refusal
    // for a deletion; compare with 0.
    virtual HResult Delete(bool silent) = 0; // 0 done, 1 refused or cancelled
};

struct IPostAble : IInterface
{
    ZQ_IID(IInterface, "{93E0ECDE-A213-45C0-ABBC-3750409DDEF1}")
    virtual HResult Post(bool silent) = 0;
};

struct IRecheckAble : IInterface
{
    ZQ_IID(IInterface, "{407009EE-6618-4F33-BD47-DCF3B2DCE8F2}")
    virtual bool CanRecheck(QString &reason) = 0;
    virtual HResult Recheck(bool silent) = 0;
};

// Unlike IDelAble and IRecheckAble, this has no Can method beside the action, so the caller learns
// the outcome from the result alone.
struct IUnCheckAble : IInterface
{
    ZQ_IID(IInterface, "{A3233360-85A6-4A08-89DF-94E2CD6565C1}")
    virtual HResult UnCheck(bool silent) = 0;
};

struct IRedable : IInterface
{
    ZQ_IID(IInterface, "{F3F5F330-D3AA-4BC6-B182-824D9C8F31B3}")
    virtual HResult Red(bool silent) = 0;
};

struct IInvalidAble : IInterface
{
    ZQ_IID(IInterface, "{F05C3FB6-FB5D-41C9-9943-0581757C3991}")
    virtual HResult InValid(bool silent) = 0;
};

struct IHideAble : IInterface
{
    ZQ_IID(IInterface, "{20C00518-6D29-4525-BD2F-CA4DCD264B92}")
    virtual HResult Hide() = 0;
};

struct IDisHideAble : IInterface
{
    ZQ_IID(IInterface, "{B20F6BF2-DDF2-4A3D-98B4-240A6EA5B5B9}")
    virtual HResult DisHide() = 0;
};

struct IResetPassAble : IInterface
{
    ZQ_IID(IInterface, "{C21656FD-13B4-48E7-8804-814CB6265490}")
    virtual HResult ResetPassword() = 0;
};

struct ICopyAble : IInterface
{
    ZQ_IID(IInterface, "{DBCE7769-7D13-4187-8EC5-93777B5330DF}")
    virtual HResult CopyToClipboard() = 0;
};

// Declares no operation of its own: that an object implements it is all it tells.
struct IAddCommentAble : IInterface
{
    ZQ_IID(IInterface, "{77A71094-412A-479B-8B82-A407A24B0EEC}")
};

struct IAuthorityAble : IInterface
{
    ZQ_IID(IInterface, "{0088D244-71D9-4D5B-9A13-64CF7E9A92C3}")
    virtual Guid GetAuthorityID() = 0;
    // Test for -1 before using the result: as a shift count it is undefined behaviour, and as a
    // mask it has all bits set.
    virtual int GetActionRightBit(int action) = 0; // -1 none
};

// Declared ahead because IFormEditAble names the dialog in its signatures before the full
// definition below.
struct IEditDialog;

struct IFormEditAble : IInterface
{
    ZQ_IID(IInterface, "{C0A4082F-D5D4-46DA-B62C-5EB74F5720DE}")
    virtual Guid GetID() = 0;
    virtual void SetID(const Guid &id) = 0;
    virtual void ResetFields() = 0;
    virtual Ref<ISynchronizationAble> GetSynchronization() = 0;
    // The plain pointer holds no reference by itself, so the caller keeps the dialog alive for the
    // length of the call.
    virtual HResult EditWith(bool &again, IEditDialog *editor) = 0;
    virtual Ref<IEditDialog> CreateEditor() = 0;
};

// Results of ShowForEdit / ShowForNew.
enum TEditResult : int { erCancelled = 0, erSaved = 2, erSavedAndNew = 3 };

struct IEditDialog : IInterface
{
    ZQ_IID(IInterface, "{E57BD89F-D12F-4B18-B67A-1325569E6FB9}")
    virtual HResult LoadFromElement(IInterface *element) = 0;
    virtual HResult SaveToElement(IInterface *element) = 0;
    // The int is a TEditResult value. Both saving results are nonzero, so a comparison with
    // erSaved alone misses erSavedAndNew.
    virtual int ShowForEdit() = 0;
    virtual int ShowForNew() = 0;
};

struct IVoucherElement : IHrefElement
{
    ZQ_IID(IHrefElement, "{19BEADA7-6086-44C9-ACF1-DD3BEBA78626}")
    virtual QString GetSN() = 0;
    virtual int GetStatus() = 0;
    virtual QString GetComments() = 0;
    virtual QString GetCreatorName() = 0;
    virtual double GetCreateTime() = 0; // TDateTime
    virtual Guid GetCreatorID() = 0;
};

// The fields of the last entry an entry form carries into the next one.
struct IHoldMenuAble : IInterface
{
    ZQ_IID(IInterface, "{9ACC3B8F-726A-4540-BCD7-90578CD8F23F}")
    virtual QString GetHoldKey() = 0;
    virtual QString GetHoldItemCaption(int index) = 0;
    virtual bool GetHoldItemDefault(int index) = 0;
    virtual int GetHoldItemCount() = 0;
};

} // namespace zq
