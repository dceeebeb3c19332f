#pragma once
// Refusal objects: handed out in place of an action's operation object when the logged-in user
// lacks the right; every action tells the user so and does nothing.
#include "framework/comm/UniqueElement.h"
#include "framework/comm/ActionIntf.h"

namespace zq {

// Documents, document lists and managers.
class TNoPowerVoucherOP : public TAggregatedUniqueElement,
                          public IUnCheckAble,
                          public IRecheckAble,
                          public IRedable,
                          public IPostAble,
                          public IInvalidAble,
                          public INewable,
                          public IDelAble,
                          public IEditable
{
    ZQ_FORWARD_IINTERFACE(TAggregatedUniqueElement)
public:
    using TAggregatedUniqueElement::TAggregatedUniqueElement;
    bool getInterface(const Guid &iid, void **out) override;

    HResult UnCheck(bool silent) override;
    bool CanRecheck(QString &reason) override { return false; }
    HResult Recheck(bool silent) override;
    HResult Red(bool silent) override;
    HResult Post(bool silent) override;
    HResult InValid(bool silent) override;
    HResult New(Ref<IInterface> &element) override;
    // "无权限"; a database list's own item type caption once lists answer it.
    QString GetNewCaption() override;
    bool CanDelete(QString &reason) override;
    HResult Delete(bool silent) override;
    HResult Edit() override;
    QString className() const override { return QStringLiteral("TNoPowerVoucherOP"); }
};

// Master data.
class TNoPowerBaseElementOP : public TAggregatedUniqueElement,
                              public IDisHideAble,
                              public IHideAble,
                              public IDelAble,
                              public IEditable
{
    ZQ_FORWARD_IINTERFACE(TAggregatedUniqueElement)
public:
    using TAggregatedUniqueElement::TAggregatedUniqueElement;
    bool getInterface(const Guid &iid, void **out) override;

    HResult DisHide() override;
    HResult Hide() override;
    bool CanDelete(QString &reason) override;
    HResult Delete(bool silent) override;
    HResult Edit() override;
    QString className() const override { return QStringLiteral("TNoPowerBaseElementOP"); }
};

} // namespace zq
