#pragma once
// A page whose content is an HTML file from disk, passed through a transformation that
// descendants override (reports fill in their figures there).
#include "ElementIntf.h"
#include "LifeIntf.h"
#include "UniqueElement.h"

namespace zq {

class TDynHtmlPageElement : public TUniqueElement, public ISynchronizationAble, public IViewElement
{
    ZQ_INTERFACES(TUniqueElement, ISynchronizationAble, IViewElement)
public:
    explicit TDynHtmlPageElement(const QString &fileName);

    Guid GetID() override { return TUniqueElement::GetID(); }
    Guid GetKindID() override { return TUniqueElement::GetKindID(); }
    // Reads the file (E_FAIL when it cannot) and transforms what was read, also on failure.
    HResult DoLoad() override;
    virtual void TransformHtml(const QString &text, QString &page) { page = text; }

    HResult Synchronize(int direction, IProgressTaskCallback *progress) override;
    int GetState() override { return IsLoaded() ? ssLoaded : ssNotLoaded; }
    void SetState(int state) override { setLoaded(state == ssLoaded); }
    bool IsOutdated() override { return false; }

    QString GetCaption() override { return QStringLiteral("网页"); }
    QString GetHint() override { return QStringLiteral("网页"); }
    QString GetTypeCaption() override { return QStringLiteral("网页"); }
    Ref<ISynchronizationAble> GetSynchronization() override { return Ref<ISynchronizationAble>(this); }
    int GetViewKind() override { return vkHtml; }
    QVariant GetViewContent() override { return PageText; }
    Ref<IUIConnectionPoint> GetConnectionPoint() override { return {}; }

    QString className() const override { return QStringLiteral("TDynHtmlPageElement"); }

    QString FileName;
    QString PageText; // the transformed content after the last load
};

} // namespace zq
