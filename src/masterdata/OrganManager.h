#pragma once
// A node that holds the roots of several record trees side by side, listed as one row each and
// searched together: the organisation folder "单位目录" (providers, customers, other units) and
// "资金科目" (income and expense headings).
#include <memory>

#include "framework/comm/MasterDataIntf.h"
#include "framework/opclass/CollectionOP.h"
#include "framework/opclass/DbClass.h"
#include "framework/opclass/DesignAbleCellsetOP.h"

namespace zq {

class TModuleGroupFolder : public TDBSimpleFolder, public IFilterAble
{
    ZQ_FORWARD_IINTERFACE(TDBSimpleFolder)
public:
    TModuleGroupFolder(const Guid &id, QString caption, QList<Guid> roots, QString className);
    ~TModuleGroupFolder() override;

    QString GetCaption() override { return caption_; }
    QString GetHint() override { return QStringLiteral("包括：\r\n"); }
    QString GetTypeCaption() override { return QStringLiteral("文件夹"); }
    int GetViewKind() override { return vkCellSet; }
    QVariant GetViewContent() override;
    HResult DoLoad() override;

    // A record of the trees by "items[GUID]": the link of a record whose path starts here.
    HResult Resolve(const QString &component, Ref<IInterface> &element) override;

    // The matches of each tree in turn, in the order of the roots.
    HResult Filter(const QString &text, IProgressTaskCallback *progress, Ref<IInterfaceList> &list) override;
    HResult Find(const Guid &id, IProgressTaskCallback *progress, Ref<IInterface> &element) override;
    HResult FindLoaded(const Guid &id, Ref<IInterface> &element) override;

    QString className() const override { return className_; }

protected:
    bool getInterface(const Guid &iid, void **out) override;

private:
    TDesignAbleCellsetOP *designOp();
    TLIstItemCollectionOP *listOp();
    IInterface *self() { return static_cast<ISimpleFolder *>(this); }

    std::unique_ptr<TDesignAbleCellsetOP> designOp_;
    std::unique_ptr<TLIstItemCollectionOP> listOp_;
    QString caption_;
    QList<Guid> roots_;
    QString className_;
};

// "单位目录": the provider, customer and other-unit trees.
class TOrganManager : public TModuleGroupFolder
{
public:
    TOrganManager()
        : TModuleGroupFolder(GUID_ModuleOrgan, QStringLiteral("单位目录"),
                             {GUID_ModuleProvider, GUID_ModuleCustomer, GUID_ModuleRefOrgan},
                             QStringLiteral("TOrganManager"))
    {}
};

} // namespace zq
