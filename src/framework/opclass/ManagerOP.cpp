/*
 * Resolves the path components of a document manager to elements and runs its number search.
 * Single documents and searches both go through the manager's search collection: Resolve asks it
 * for one GUID and keeps what it finds in Pool, Search gives it the text and synchronizes it.
 * Folder components are matched by GUID among the manager's own loaded children instead.
 */
#include "ManagerOP.h"

#include "framework/comm/ElementPath.h"
#include "framework/comm/SqlElementIntf.h"

namespace zq {

TManagerOP::TManagerOP(IInterface *controller) : TAggregatedUniqueElement(controller), Pool(make<TBuffPool>())
{
    Q_ASSERT_X(query<IVoucherManager>(controller), "TManagerOP", "controller is not a document manager");
}

bool TManagerOP::getInterface(const Guid &iid, void **out)
{
    return answerInterfaces<ISyntax, ISearchAble>(this, iid, out) ||
           TAggregatedUniqueElement::getInterface(iid, out);
}

Ref<IVoucherManager> TManagerOP::manager()
{
    return query<IVoucherManager>(controller());
}

HResult TManagerOP::Resolve(const QString &component, Ref<IInterface> &element)
{
    AccessTick = GetTickCount();
    element = nullptr;
    const QString s = component.toUpper();
    if (ComponentHasKeyword(s, ItemsKeyword)) {
        const auto id = ComponentGuid(s);
        // A component without a readable GUID answers S_OK with element null, so callers must test
        // element and not the result.
        if (!id)
            return S_OK;
        // A pooled document is handed out again, so a repeated path gives the same object.
        if (Pool->Find(*id, element) == S_OK && element)
            return S_OK;
        element = nullptr;
        auto m = manager();
        auto list = m ? query<ISqlCollection>(m->GetSearchCollection()) : Ref<ISqlCollection>();
        if (!list)
            return S_OK;
        Ref<IInterface> found;
        if (list->FindItem(*id, found) == S_OK && found) {
            Pool->GetItems()->Add(found);
            element = found;
        }
        return S_OK;
    }
    if (ComponentHasKeyword(s, FoldersKeyword)) {
        const auto id = ComponentGuid(s);
        if (!id)
            return S_OK;
        // FindElementByID looks through the items at hand, so the children must be loaded first.
        EnsureElementLoaded(controller(), nullptr);
        auto m = manager();
        if (auto child = m ? FindElementByID(*id, m->GetItems().get()) : Ref<IUniqueObject>())
            element = query<IInterface>(child);
    }
    return S_OK;
}

QString TManagerOP::GetCaption()
{
    auto e = query<IElement>(controller());
    return e ? e->GetCaption() : QString();
}

HResult TManagerOP::Search(const QString &text, bool fuzzy, Ref<IInterface> &result,
                           IProgressTaskCallback *progress)
{
    result = nullptr;
    auto m = manager();
    auto list = m ? query<ISrchSqlCollection>(m->GetSearchCollection()) : Ref<ISrchSqlCollection>();
    if (!list)
        return S_FALSE;
    list->SetSearchText(text);
    list->SetFuzzy(fuzzy);
    const HResult r = SynchronizeElement(list.get(), progress);
    // The collection is handed back after a failed synchronization too; r carries the failure.
    result = query<IInterface>(list);
    return r;
}

} // namespace zq
