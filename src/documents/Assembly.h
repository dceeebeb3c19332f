#pragma once
// The assembly: raw parts taken out of one store room and put together into kits (parts with an
// assembly model) that go into a store room, possibly the same. Posting writes, in one
// transaction, an issue row per raw-part line and a receipt row per kit line at the kit line's
// price, and an expense document for an assembly charge; voiding takes the stock rows back and
// voids that expense document.
#include "KindVoucher.h"
#include "VoucherLists.h"
#include "framework/comm/DocumentIntf.h"
#include "framework/comm/MasterDataIntf.h"

namespace zq {

struct IAssemblyElement : IInterface
{
    ZQ_IID(IInterface, IID_IAssemblyElement)
    // The raw-part room (stock out) and the kit room (stock in); null when the book has no such room.
    virtual Ref<IStoreRoomElement> GetSrcStoreRoom() = 0;
    virtual Ref<IStoreRoomElement> GetDstStoreRoom() = 0;
};

// The assembly's header columns.
const TDocColumns &AssemblyColumns();

// The fee one kit's assembly model adds to what its parts cost: the model's cost less the total of
// its lines (the fee typed in the model's dialog); 0 for a part without a model.
Currency AssemblyModelFee(IWareElement *kit);
// The fees of the kits on these lines: each kit line's quantity times its kit's model fee, which the
// assembly charges, so that the kits' price (parts and fee) comes with an expense of the fee.
Currency AssemblyFeesOf(IWareSet *kitLines);

class TAssemblyElement : public TKindVoucher, public IAssemblyElement
{
    ZQ_INTERFACES(TKindVoucher, IAssemblyElement)
public:
    Guid GetID() override { return TKindVoucher::GetID(); }

    // ---- Virtual operations, in slot order ------------------------------------------------------
    void ClearFields() override;
    HResult GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged) override;
    // A draft is edited, posted or deleted, never voided; a posted one voided or rechecked.
    int GetActionsForStatus(int status) override;
    const TDocColumns &Columns() override { return AssemblyColumns(); }
    // Cuts the texts; a posting is refused (with a message) without kits or raw parts, with a
    // part that is gone, or when the raw-part room lacks the stock it gives out.
    HResult BeforeSave() override;
    // Every status change may add or take back stock rows: the parts' cached figures go with it.
    void SetStatus(int status) override;
    QList<TBoundStatement> GetInsertSQL() override;
    QList<TBoundStatement> GetUpdateSQL() override;
    QList<TBoundStatement> GetInvalidateSQL() override;
    Ref<IEditDialog> CreateEditor() override;
    bool CanDelete(QString &reason) override;
    QString GetTypeCaption() override { return StockTypeCaption(QStringLiteral("装配")); }
    QVariant GetViewContent() override;

    Guid GetManagerID() override { return GUID_AssemblyManager; }
    QString GetTableName() override { return QStringLiteral("VAssembly"); }
    Currency GetSum() override { return AssemblyCharge; }
    const TVoucherPrintKind *PrintKind() override;
    // Kits, then raw parts, each under its room; the raw parts' total; the remarks.
    TVoucherPrintContent GetPrintContent(const TVoucherPrintOptions &options) override;

    // ---- IAssemblyElement -----------------------------------------------------------------------
    Ref<IStoreRoomElement> GetSrcStoreRoom() override { return StoreRoomOf(SrcStoreRoomIID, src_); }
    Ref<IStoreRoomElement> GetDstStoreRoom() override { return StoreRoomOf(DstStoreRoomIID, dst_); }

    // The line sets of the page and the printout.
    Ref<IWareSet> GetFromCellset() { return DisplayLines(FromLines(), AssemblyFromRowKind, fromShown_); }
    Ref<IWareSet> GetToCellset() { return DisplayLines(ToLines(), AssemblyToRowKind, toShown_); }
    QString NewChargeSN() { return NextNumberIn(QStringLiteral("VCharge")); }
    // The header and the eight assembly fields; caches and print options stay.
    void AssignTo(TAssemblyElement *dest);

    QString GetHoldItemCaption(int index) override;
    bool GetHoldItemDefault(int index) override { return index == 0 || index == 1; }
    int GetHoldItemCount() override { return 2; }
    QString className() const override { return QStringLiteral("TAssemblyElement"); }

    // The line texts, read first when the document is a list's row read without them.
    const QString &FromLines()
    {
        EnsureLines();
        return FromWareSetXML;
    }
    const QString &ToLines()
    {
        EnsureLines();
        return ToWareSetXML;
    }

    QString FromWareSetXML;
    QString FromWareSetSummary;
    QString ToWareSetXML;
    QString ToWareSetSummary;
    QString EmployeeName;
    Guid SrcStoreRoomIID;
    Guid DstStoreRoomIID;
    Currency AssemblyCharge;

private:
    QList<TBoundStatement> postingTail();
    bool checkPosting();
    TKeptLookup<IStoreRoomElement> src_, dst_;
    // The two line sets as the posting's steps read them.
    Ref<IWareSet> parsedFrom() { return ParsedLines(FromLines(), AssemblyFromRowKind, fromParsed_); }
    Ref<IWareSet> parsedTo() { return ParsedLines(ToLines(), AssemblyToRowKind, toParsed_); }
    TShownLines fromShown_, toShown_, fromParsed_, toParsed_;
};

// The row of the folder lists: ten columns before the common four.
ZQ_DOCUMENT_ROWS(TAssemblyElement, TAdvAssemblyElement, TSrchAssemblyElement)

const TVoucherListKind &AssemblyListKind();

ZQ_KIND_LIST(TTodayAssembly, AssemblyListKind, Period, Day, "{944A27A3-2CA1-496D-9ACC-17C13FA7ECD5}",
             "本日装配单", "", GUID_TodayCheckManager)
ZQ_KIND_LIST(TThisWeekAssembly, AssemblyListKind, Period, Week, "{944A27A3-2CA1-496D-9ACC-17C13FA7ECD5}",
             "本周装配单", "", GUID_NULL)
ZQ_KIND_LIST(TThisMonthAssembly, AssemblyListKind, Period, Month, "{F6713997-35CB-450B-A20D-6274EBC80225}",
             "本月装配单", "", GUID_NULL)
ZQ_KIND_LIST(TPriorMonthAssembly, AssemblyListKind, Period, PriorMonth,
             "{1C9B5AC3-1964-490D-B146-27781AFA0A86}", "上月装配单", "", GUID_NULL)
ZQ_KIND_LIST(TThisYearAssembly, AssemblyListKind, Period, Year, "{C31F9A33-2B14-4685-953E-94F93A543DD1}",
             "本年装配单", "", GUID_NULL)
ZQ_KIND_LIST(TAllAssembly, AssemblyListKind, All, Day, "{B725B107-6489-41CE-BDED-604ED0F9ADF4}", "所有装配单",
             "所有装配单  ", GUID_NULL)
ZQ_KIND_LIST(TDraftAssembly, AssemblyListKind, Drafts, Day, "{843A146B-0017-48B4-B930-11AFAB995AC8}",
             "所有装配草稿", "所有装配草稿  ", GUID_NULL)

class TAssemblyManager : public TKindManager
{
public:
    TAssemblyManager();
    QString className() const override { return QStringLiteral("TAssemblyManager"); }
};

} // namespace zq
