/*
 * Gathers the draft lists of several document managers as the items of one folder, resolving each
 * by its path from the account book.
 */
#include "Draft.h"

#include "framework/comm/DocumentManagerServices.h"
#include "framework/comm/Format.h"

namespace zq {

Guid TDraftManager::GetImageKindID()
{
    return GUID_ImageDrafts;
}

bool TDraftManager::getInterface(const Guid &iid, void **out)
{
    // These two are refused before the base class, the fallback below, is asked.
    if (iid == ISimpleFolder::IID || iid == ISyntax::IID)
        return false;
    return answerInterfaces<IViewElement, IHrefElement, ICollection>(this, iid, out) ||
           TDBSimpleFolder::getInterface(iid, out);
}

HResult TDraftManager::DoLoad()
{
    GetItems()->Clear();
    Ref<ISqlAccountBookElement> book = GetAccountBook();
    // Without a book the page is empty, which is not a failure.
    if (!book)
        return S_OK;
    for (const TDocumentKindInfo &kind : DocumentKindsInTree())
        if (!kind.Drafts.isNull())
            if (Ref<IInterface> list = book->ResolvePath(Format(
                    QStringLiteral("%s.folders[%s]"), {kind.Manager.toString(), kind.Drafts.toString()})))
                GetItems()->Add(list);
    return S_OK;
}

} // namespace zq
