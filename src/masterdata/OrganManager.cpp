/*
 * Shows several record trees, given as a list of root GUIDs, as one folder. DoLoad resolves the
 * roots through the book into the folder's items; the searches then ask those items in turn and
 * skip the ones without IFilterAble. The list view is served by two helper objects, made on first
 * request, whose interfaces getInterface hands out as if they were the folder's own.
 */
#include "OrganManager.h"

#include "framework/comm/TaskSteps.h"
#include "framework/comm/ElementPath.h"

namespace zq {

TModuleGroupFolder::TModuleGroupFolder(const Guid &id, QString caption, QList<Guid> roots, QString className)
    : caption_(std::move(caption)), roots_(std::move(roots)), className_(std::move(className))
{
    SetID(id);
}

TModuleGroupFolder::~TModuleGroupFolder()
{
    // Both helpers were given a pointer to this folder, so they go while its other members still
    // exist, designOp_ before listOp_.
    designOp_.reset();
    listOp_.reset();
}

bool TModuleGroupFolder::getInterface(const Guid &iid, void **out)
{
    if (iid == ICellSet::IID || iid == ICellsetFunc::IID)
        return designOp()->getInterface(iid, out);
    if (iid == IColumnsAble::IID)
        return designOp()->Layout()->getInterface(iid, out);
    // This one comes from listOp, not from designOp, although designOp's class bears the matching
    // name.
    if (iid == IDesignAbleCellset::IID)
        return listOp()->getInterface(iid, out);
    // No address of its own: it is reached by its GUID alone.
    if (iid == IHrefElement::IID)
        return false;
    return answerInterfaces<ISimpleFolder, IViewElement, ICollection, IFilterAble>(this, iid, out) ||
           TDBSimpleFolder::getInterface(iid, out);
}

TDesignAbleCellsetOP *TModuleGroupFolder::designOp()
{
    if (!designOp_) {
        designOp_ = std::make_unique<TDesignAbleCellsetOP>(self());
        // Done once at creation, so the layout handed out for IColumnsAble already has its
        // columns.
        designOp_->Layout()->EnsureColumns();
    }
    return designOp_.get();
}

TLIstItemCollectionOP *TModuleGroupFolder::listOp()
{
    if (!listOp_)
        listOp_ = std::make_unique<TLIstItemCollectionOP>(self());
    return listOp_.get();
}

QVariant TModuleGroupFolder::GetViewContent()
{
    return QVariant::fromValue(Ref<IInterface>(static_cast<ICellSet *>(designOp())));
}

HResult TModuleGroupFolder::DoLoad()
{
    Ref<IInterfaceList> items = GetItems();
    // Emptied first, or a second load would list each root twice. Without a book the folder stays
    // empty and still counts as loaded without error.
    items->Clear();
    Ref<ISqlAccountBookElement> book = GetAccountBook();
    if (!book)
        return S_OK;
    // A root the book cannot resolve is left out, so positions in the items need not match those
    // in roots_.
    for (const Guid &module : roots_)
        if (Ref<IInterface> root = book->ResolvePath(module.toString()))
            items->Add(root);
    return S_OK;
}

HResult TModuleGroupFolder::Resolve(const QString &component, Ref<IInterface> &element)
{
    if (!ComponentHasKeyword(component, ItemsKeyword))
        return TDBSimpleFolder::Resolve(component, element);
    element = nullptr;
    // A missing or unknown GUID also ends in S_OK, so the caller has to test element.
    if (const auto id = ComponentGuid(component.toUpper()))
        Find(*id, nullptr, element);
    return S_OK;
}

HResult TModuleGroupFolder::Filter(const QString &text, IProgressTaskCallback *progress,
                                   Ref<IInterfaceList> &list)
{
    EnsureLoaded();
    list = newInterfaceList();
    Ref<IInterfaceList> items = GetItems();
    ForEachInSteps(progress, items->GetCount(), [&](int i) {
        Ref<IFilterAble> root = query<IFilterAble>(items->Get(i));
        if (!root)
            return true;
        Ref<IInterfaceList> found;
        root->Filter(text, progress, found);
        for (int k = 0; found && k < found->GetCount(); ++k)
            list->Add(found->Get(k));
        // After a cancel the matches gathered so far stay in the list, and Filter still returns
        // S_OK.
        return !(progress && progress->IsCancelled());
    });
    return S_OK;
}

HResult TModuleGroupFolder::Find(const Guid &id, IProgressTaskCallback *progress, Ref<IInterface> &element)
{
    EnsureLoaded();
    element = nullptr;
    Ref<IInterfaceList> items = GetItems();
    for (int i = 0; i < items->GetCount() && !element; ++i)
        if (Ref<IFilterAble> root = query<IFilterAble>(items->Get(i)))
            root->Find(id, progress, element);
    return element ? S_OK : S_FALSE;
}

HResult TModuleGroupFolder::FindLoaded(const Guid &id, Ref<IInterface> &element)
{
    element = nullptr;
    // Unlike Find, this does not load the folder: before the first load it gives S_FALSE even for
    // a record that exists.
    Ref<IInterfaceList> items = GetItems();
    for (int i = 0; i < items->GetCount() && !element; ++i)
        if (Ref<IFilterAble> root = query<IFilterAble>(items->Get(i)))
            root->FindLoaded(id, element);
    return element ? S_OK : S_FALSE;
}

} // namespace zq
