#pragma once
// The organisation folder "单位目录": the provider, customer and other-unit trees side by side,
// listed as three rows and searched together.
#include <memory>

#include "framework/comm/MasterDataIntf.h"
#include "framework/opclass/CollectionOP.h"
#include "framework/opclass/DbClass.h"
#include "framework/opclass/DesignAbleCellsetOP.h"

namespace zq {

class TOrganManager : public TDBSimpleFolder, public IFilterAble
{
    ZQ_FORWARD_IINTERFACE(TDBSimpleFolder)
public:
    TOrganManager();
    ~TOrganManager() override;

    QString GetCaption() override { return QStringLiteral("单位目录"); }
    QString GetHint() override { return QStringLiteral("包括：\r\n"); }
    QString GetTypeCaption() override { return QStringLiteral("文件夹"); }
    int GetViewKind() override { return vkCellSet; }
    QVariant GetViewContent() override;
    HResult DoLoad() override;

    // The matches of the providers, then of the customers, then of the other units.
    HResult Filter(const QString &text, IProgressTaskCallback *progress, Ref<IInterfaceList> &list) override;
    HResult Find(const Guid &id, IProgressTaskCallback *progress, Ref<IInterface> &element) override;
    HResult FindLoaded(const Guid &id, Ref<IInterface> &element) override;

    QString className() const override { return QStringLiteral("TOrganManager"); }

protected:
    bool getInterface(const Guid &iid, void **out) override;

private:
    TDesignAbleCellsetOP *designOp();
    TLIstItemCollectionOP *listOp();
    IInterface *self() { return static_cast<ISimpleFolder *>(this); }

    std::unique_ptr<TDesignAbleCellsetOP> designOp_;
    std::unique_ptr<TLIstItemCollectionOP> listOp_;
};

} // namespace zq
