#pragma once
// In-memory folders of the navigation tree: they show their children as a table of links and
// resolve "folders[...]" path components to them.
#include "ElementIntf.h"
#include "LifeIntf.h"
#include "NavigationIntf.h"
#include "UniqueElement.h"

namespace zq {

// One link row per child that offers IHrefElement, in list order; other children are skipped.
// Hints, captions and type captions are escaped: children may carry record data.
QString HrefElementRows(IInterfaceList *items);
// The page of a folder: its title, the links' column captions and one link row per child.
QString FolderPageHtml(const QString &title, IInterfaceList *items);
// "res://<resource library>/FOLDER.BMP".
QString FolderImageURL();

// Descendants fill the children in DoLoad, give GetCaption / GetHint / GetPageTitle, and answer
// the element interfaces through AnswerFolderInterfaces.
class TVisualSimpleFolder : public TCommCollection,
                            public IHtmlAble,
                            public ISynchronizationAble,
                            public IImageAble,
                            public IHrefElement,
                            public ISimpleFolder,
                            public ISyntax,
                            public IViewElement,
                            public ICollection
{
    ZQ_INTERFACES(TCommCollection, IHtmlAble, ISynchronizationAble, IImageAble)
public:
    Guid GetID() override { return TCommCollection::GetID(); }
    Guid GetKindID() override { return TCommCollection::GetKindID(); }
    Guid GetImageKindID() override { return GUID_KindFolder; }
    virtual QString GetPageTitle() { return {}; }

    QString GetTypeCaption() override { return QStringLiteral("文件夹"); }
    QString GetHref() override { return GetID().toString(); }
    QString GetImageURL() override { return FolderImageURL(); }
    Ref<ISynchronizationAble> GetSynchronization() override { return Ref<ISynchronizationAble>(this); }
    Ref<IInterfaceList> GetItems() override { return TCommCollection::GetItems(); }
    bool HasItems() override { return GetItems()->GetCount() > 0; }
    HResult Resolve(const QString &component, Ref<IInterface> &element) override;
    uint32_t GetAccessTick() override { return accessTick_; }
    int GetViewKind() override { return vkHtml; }
    QVariant GetViewContent() override;
    Ref<IUIConnectionPoint> GetConnectionPoint() override { return {}; }

    HResult GetHtml(IProgressTaskCallback *progress, QString &html) override;

    HResult Synchronize(int direction, IProgressTaskCallback *progress) override;
    int GetState() override { return IsLoaded() ? ssLoaded : ssNotLoaded; }
    void SetState(int state) override { setLoaded(state == ssLoaded); }
    bool IsOutdated() override { return false; }

    int GetImageIndex() override { return 0; }

    QString className() const override { return QStringLiteral("TVisualSimpleFolder"); }

protected:
    // IElement, IHrefElement, ISimpleFolder, ISyntax, IViewElement and ICollection.
    bool AnswerFolderInterfaces(const Guid &iid, void **out)
    {
        return answerInterfaces<IHrefElement, ISimpleFolder, ISyntax, IViewElement, ICollection>(this, iid,
                                                                                                 out);
    }

private:
    uint32_t accessTick_ = 0;
};

} // namespace zq
