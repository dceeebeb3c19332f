#pragma once
// The account book's navigation tree: the root "我的办公室" and its grouping nodes for documents,
// master data and system folders. Children are the session's own top elements, looked up by
// their GUIDs, so what the user's rights withdrew is left out and an empty group with it.
#include "framework/opclass/DbClass.h"

namespace zq {

// A tree node whose children are the top elements of a fixed list that resolve.
class TTreeNodeBase : public TDBSimpleFolder
{
    ZQ_FORWARD_IINTERFACE(TDBSimpleFolder)
public:
    QString GetTypeCaption() override { return QStringLiteral("文件夹"); }
    QString className() const override { return QStringLiteral("TTreeNodeBase"); }

protected:
    // ISimpleFolder with IElement, the image kind and the folder page; the root's address.
    bool getInterface(const Guid &iid, void **out) override;
    // Appends the element the GUID text resolves to; false when it does not resolve.
    bool appendResolved(const Guid &id);
    // Appends a grouping node of the same book when it has at least one child.
    void appendGroup(const Ref<TTreeNodeBase> &group);
};

class TVrInfTreeNode : public TTreeNodeBase
{
public:
    TVrInfTreeNode() { SetID(Guid::create()); }
    QString GetCaption() override { return QStringLiteral("凭证管理"); }
    QString GetHint() override { return QStringLiteral("包括：\r\n"); }
    Guid GetImageKindID() override;
    HResult DoLoad() override;
    QString className() const override { return QStringLiteral("TVrInfTreeNode"); }
};

class TBaseInfTreeNode : public TTreeNodeBase
{
public:
    TBaseInfTreeNode() { SetID(Guid::create()); }
    QString GetCaption() override { return QStringLiteral("基本信息"); }
    QString GetHint() override { return QStringLiteral("基本信息") + QChar(13) + QChar(1); }
    Guid GetImageKindID() override;
    HResult DoLoad() override;
    QString className() const override { return QStringLiteral("TBaseInfTreeNode"); }
};

class TSysTreeNode : public TTreeNodeBase
{
public:
    TSysTreeNode() { SetID(Guid::create()); }
    QString GetCaption() override { return QStringLiteral("系统管理"); }
    QString GetHint() override { return QStringLiteral("包括：\r\n"); }
    Guid GetImageKindID() override;
    HResult DoLoad() override;
    QString className() const override { return QStringLiteral("TSysTreeNode"); }
};

class TRootTreeNode : public TTreeNodeBase
{
public:
    TRootTreeNode();
    QString GetCaption() override { return QStringLiteral("我的办公室"); }
    QString GetHint() override { return QStringLiteral("我的办公室"); }
    Guid GetImageKindID() override;
    HResult DoLoad() override;
    QString className() const override { return QStringLiteral("TRootTreeNode"); }
};

} // namespace zq
