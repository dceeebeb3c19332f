#include "Draft.h"

#include "framework/comm/DocumentIntf.h"
#include "framework/comm/Format.h"

namespace zq {

Guid TDraftManager::GetImageKindID()
{
    return GUID_ImageDrafts;
}

bool TDraftManager::getInterface(const Guid &iid, void **out)
{
    if (iid == ISimpleFolder::IID || iid == ISyntax::IID)
        return false;
    return answerInterfaces<IViewElement, IHrefElement, ICollection>(this, iid, out) ||
           TDBSimpleFolder::getInterface(iid, out);
}

HResult TDraftManager::DoLoad()
{
    GetItems()->Clear();
    Ref<ISqlAccountBookElement> book = GetAccountBook();
    if (!book)
        return S_OK;
    const std::pair<Guid, Guid> lists[] = {{GUID_InStoreRoomManager, GUID_DraftInStoreRoom},
                                           {GUID_OutStoreRoomManager, GUID_DraftOutStoreRoom},
                                           {GUID_MoveWareManager, GUID_DraftMoveWare},
                                           {GUID_AssemblyManager, GUID_DraftAssembly}};
    for (const auto &[manager, drafts] : lists)
        if (Ref<IInterface> list = book->ResolvePath(
                Format(QStringLiteral("%s.folders[%s]"), {manager.toString(), drafts.toString()})))
            GetItems()->Add(list);
    return S_OK;
}

} // namespace zq
