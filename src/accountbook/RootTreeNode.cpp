/*
 * Fills the account book's navigation tree, one level per load. Each DoLoad empties the node's
 * item list and refills it with the elements the account book resolves from GUIDs. The root also
 * builds the grouping nodes and loads each one itself, since only a loaded group shows whether it
 * has children. Every lookup goes through GetAccountBook, so a node needs its book before it
 * loads.
 */
#include "RootTreeNode.h"

#include "Draft.h"
#include "zqAuthority.h"
#include "zqLogin.h"
#include "framework/comm/DocumentIntf.h"
#include "framework/comm/DocumentManagerServices.h"
#include "framework/comm/MasterDataIntf.h"

namespace zq {

bool TTreeNodeBase::getInterface(const Guid &iid, void **out)
{
    // A node opened in the tree shows the page of its folders, so that the view follows the
    // click; only the root, whose GUID is fixed, has an address.
    if (iid == IHrefElement::IID && GetID() != GUID_RootTreeNode)
        return false;
    return answerInterfaces<ISimpleFolder, IViewElement, IHrefElement>(this, iid, out) ||
           TDBSimpleFolder::getInterface(iid, out);
}

bool TTreeNodeBase::appendResolved(const Guid &id)
{
    // Without a book the element stays null, so the node loads empty instead of failing.
    Ref<ISqlAccountBookElement> book = GetAccountBook();
    Ref<IInterface> element = book ? book->ResolvePath(id.toString()) : Ref<IInterface>();
    if (!element)
        return false;
    GetItems()->Add(element);
    return true;
}

void TTreeNodeBase::appendGroup(const Ref<TTreeNodeBase> &group)
{
    // The book must be set before Reload: without it the group's lookups find nothing and the
    // group would be dropped as empty.
    group->SetAccountBook(GetAccountBook().get());
    group->Reload();
    if (group->HasItems())
        GetItems()->Add(Ref<IInterface>(static_cast<ISimpleFolder *>(group.get())));
}

// ---- Grouping nodes -----------------------------------------------------------------------------

Guid TVrInfTreeNode::GetImageKindID()
{
    return GUID_ImageVrTreeNode;
}

HResult TVrInfTreeNode::DoLoad()
{
    // Without this a second load would list each child twice.
    GetItems()->Clear();
    for (const TDocumentKindInfo &kind : DocumentKindsInTree())
        appendResolved(kind.Manager);
    return S_OK;
}

Guid TBaseInfTreeNode::GetImageKindID()
{
    return GUID_ImageBaseInfTreeNode;
}

HResult TBaseInfTreeNode::DoLoad()
{
    GetItems()->Clear();
    for (const Guid &id :
         {GUID_ModuleWare, GUID_ModuleOrgan, GUID_ModuleStoreRoom, GUID_AccountHeadingManager})
        appendResolved(id);
    return S_OK;
}

Guid TSysTreeNode::GetImageKindID()
{
    return GUID_ImageSysTreeNode;
}

HResult TSysTreeNode::DoLoad()
{
    GetItems()->Clear();
    for (const Guid &id : {GUID_AllAccount, GUID_zqLoginManager})
        appendResolved(id);
    return S_OK;
}

// ---- TRootTreeNode ------------------------------------------------------------------------------

TRootTreeNode::TRootTreeNode()
{
    // getInterface compares against this fixed GUID; the groups take a fresh one from
    // Guid::create().
    SetID(GUID_RootTreeNode);
}

Guid TRootTreeNode::GetImageKindID()
{
    return GUID_ImageRootTreeNode;
}

HResult TRootTreeNode::DoLoad()
{
    GetItems()->Clear();
    // Groups are built anew at every load, so a reload shows the folders published now.
    appendGroup(make<TVrInfTreeNode>());
    // Append order is child order. If two of these five resolve and the system group is empty, the
    // root gets 1 + 2 + 1 = 4 children, provided the other two groups have any.
    for (const Guid &id : {GUID_DraftManager, GUID_QuotationManager, GUID_WareStoreManager,
                           GUID_BusinessPerformanceManager, GUID_TodayCheckManager})
        appendResolved(id);
    appendGroup(make<TBaseInfTreeNode>());
    appendGroup(make<TSysTreeNode>());
    return S_OK;
}

} // namespace zq
