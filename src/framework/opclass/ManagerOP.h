#pragma once
// Path resolution and number search of a document manager: member documents ("items[...]")
// are found through the kind's search collection and pooled, child lists ("folders[...]") among
// the manager's own children.
#include "framework/comm/Syntax.h"
#include "framework/comm/SqlElementIntf.h"

namespace zq {

class TManagerOP : public TAggregatedUniqueElement, public ISyntax, public ISearchAble
{
    ZQ_FORWARD_IINTERFACE(TAggregatedUniqueElement)
public:
    // The controller must be a document manager (IVoucherManager).
    explicit TManagerOP(IInterface *controller);
    bool getInterface(const Guid &iid, void **out) override;

    HResult Resolve(const QString &component, Ref<IInterface> &element) override;
    uint32_t GetAccessTick() override { return AccessTick; }
    QString GetCaption() override;
    HResult Search(const QString &text, bool fuzzy, Ref<IInterface> &result,
                   IProgressTaskCallback *progress) override;
    QString className() const override { return QStringLiteral("TManagerOP"); }

    // Every document resolved so far; kept for the life of the manager.
    Ref<TBuffPool> Pool;
    uint32_t AccessTick = 0;

private:
    Ref<IVoucherManager> manager();
};

} // namespace zq
