#pragma once
// The drafts folder "凭证草稿": the draft lists of the receipt, issue, transfer and assembly
// managers gathered on one page. It holds no data of its own.
#include "framework/comm/DocumentIntf.h"
#include "framework/opclass/DbClass.h"

namespace zq {

inline constexpr Guid GUID_DraftManager = Guid::literal("{3514F114-7D24-46D9-A186-A7BEE8AD87D7}");

class TDraftManager : public TDBSimpleFolder
{
    ZQ_FORWARD_IINTERFACE(TDBSimpleFolder)
public:
    TDraftManager() { SetID(GUID_DraftManager); }
    QString GetCaption() override { return QStringLiteral("凭证草稿"); }
    QString GetHint() override { return QStringLiteral("凭证草稿"); }
    QString GetPageTitle() override { return QStringLiteral("凭证草稿"); }
    Guid GetImageKindID() override;
    // The draft lists whose managers resolve, receipts, issues, transfers, assembly.
    HResult DoLoad() override;
    QString className() const override { return QStringLiteral("TDraftManager"); }

protected:
    // A leaf of the tree with a page: no ISimpleFolder, and no sub-paths of its own.
    bool getInterface(const Guid &iid, void **out) override;
};

} // namespace zq
