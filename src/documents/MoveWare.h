#pragma once
// The transfer: parts moved from one store room of the dealer to another. Posting writes, in one
// transaction, a stock-in row into the target room and a stock-out row from the source room per
// line, so every part's total stock stays and only its rooms change; voiding takes them back.
#include <optional>

#include "KindVoucher.h"
#include "VoucherLists.h"
#include "framework/comm/DocumentIntf.h"
#include "framework/comm/MasterDataIntf.h"

namespace zq {

struct IMoveWareElement : IInterface
{
    ZQ_IID(IInterface, IID_IMoveWareElement)
    // Lines kept in the old tag form are rewritten in the attribute form; 0 when stored.
    virtual int UpgradeWareSetXml() = 0;
    virtual Ref<IWareSet> GetWareSet() = 0;
    virtual Ref<IStoreRoomElement> GetFromStoreRoom() = 0;
    virtual Ref<IStoreRoomElement> GetToStoreRoom() = 0;
};

// The transfer's header columns.
const TDocColumns &MoveWareColumns();

class TMoveWareElement : public TKindVoucher, public IMoveWareElement
{
    ZQ_INTERFACES(TKindVoucher, IMoveWareElement)
public:
    Guid GetID() override { return TKindVoucher::GetID(); }

    // ---- Virtual operations, in slot order ------------------------------------------------------
    void ClearFields() override;
    HResult GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged) override;
    const TDocColumns &Columns() override { return MoveWareColumns(); }
    HResult BeforeSave() override;
    // Every status change may add or take back stock rows: the parts' cached figures go with it.
    void SetStatus(int status) override;
    QList<TBoundStatement> GetInsertSQL() override;
    QList<TBoundStatement> GetUpdateSQL() override;
    QList<TBoundStatement> GetInvalidateSQL() override;
    Ref<IEditDialog> CreateEditor() override;
    QString GetTypeCaption() override { return StockTypeCaption(QStringLiteral("调拨")); }
    QVariant GetViewContent() override;

    Guid GetManagerID() override { return GUID_MoveWareManager; }
    QString GetTableName() override { return QStringLiteral("VMoveWare"); }
    QString GetImageURL() override { return QStringLiteral("res://kestromaui.dll/MoveWareELEMENT.BMP"); }
    Currency GetSum() override { return WareAmount; }
    // Stock moves at what it cost.
    std::optional<TPriceFigure> AmountFigure() override { return TPriceFigure::Cost; }
    const TVoucherPrintKind *PrintKind() override;
    // The two rooms, date and number, the lines and the total in capitals.
    TVoucherPrintContent GetPrintContent(const TVoucherPrintOptions &options) override;
    QString OptionTitleName() override { return QStringLiteral("TMoveWareElement"); }

    // ---- IMoveWareElement ----------------------------------------------------------------------
    int UpgradeWareSetXml() override;
    Ref<IWareSet> GetWareSet() override { return DisplayLines(Lines(), IID_IMoveWareElement); }
    Ref<IStoreRoomElement> GetFromStoreRoom() override { return StoreRoomOf(FromStoreRoomIID, from_); }
    Ref<IStoreRoomElement> GetToStoreRoom() override { return StoreRoomOf(ToStoreRoomIID, to_); }

    QString GetHoldItemCaption(int index) override;
    bool GetHoldItemDefault(int index) override { return index == 0 || index == 1; }
    int GetHoldItemCount() override { return 2; }

    // The lines at the parts' weighted purchase prices and at their reference sale prices.
    Currency GetCostAmount();
    Currency GetSaleAmount();
    QString className() const override { return QStringLiteral("TMoveWareElement"); }

    // The line text, read first when the document is a list's row read without it.
    const QString &Lines()
    {
        EnsureLines();
        return WareSetXML;
    }

    QString WareSetXML;
    QString WareSetSummary;
    Currency WareAmount;
    Currency WareNumber;
    QString EmployeeName;
    Guid FromStoreRoomIID;
    Guid ToStoreRoomIID;

protected:
    void FieldRead(const TDocColumn &column) override;
    Ref<IWareSet> SavedLines(const TDocColumn &) override
    {
        return ParsedLines(Lines(), IID_IMoveWareElement);
    }

private:
    QList<TBoundStatement> stockRows();
    TKeptLookup<IStoreRoomElement> from_, to_;
    std::optional<Currency> cost_, sale_;
};

// The row of the folder lists: 13 columns before the common four.
ZQ_DOCUMENT_ROWS(TMoveWareElement, TAdvMoveWareElement, TSrchMoveWareElement)

const TVoucherListKind &MoveWareListKind();

ZQ_KIND_LIST(TTodayMoveWare, MoveWareListKind, Period, Day, "{357B4169-A5FE-4D67-B345-ACF03033D39F}",
             "本日调拨单", "", GUID_TodayCheckManager)
ZQ_KIND_LIST(TThisWeekMoveWare, MoveWareListKind, Period, Week, "{944A27A3-2CA1-496D-9ACC-17C13FA7ECD5}",
             "本周调拨单", "", GUID_NULL)
ZQ_KIND_LIST(TThisMonthMoveWare, MoveWareListKind, Period, Month, "{F6713997-35CB-450B-A20D-6274EBC80225}",
             "本月调拨单", "", GUID_NULL)
ZQ_KIND_LIST(TPriorMonthMoveWare, MoveWareListKind, Period, PriorMonth,
             "{349CFD7A-B162-4B41-A858-0F31DF37BB31}", "上月调拨单", "", GUID_NULL)
ZQ_KIND_LIST(TThisYearMoveWare, MoveWareListKind, Period, Year, "{C31F9A33-2B14-4685-953E-94F93A543DD1}",
             "本年调拨单", "", GUID_NULL)
ZQ_KIND_LIST(TAllMoveWare, MoveWareListKind, All, Day, "{B725B107-6489-41CE-BDED-604ED0F9ADF4}", "所有调拨单",
             "所有调拨单  ", GUID_NULL)
ZQ_KIND_LIST(TDraftMoveWare, MoveWareListKind, Drafts, Day, "{40874446-9B1B-4763-87DE-708034EB8555}",
             "所有调拨草稿", "所有调拨草稿  ", GUID_NULL)

class TMoveWareManager : public TKindManager
{
public:
    TMoveWareManager();
    QString className() const override { return QStringLiteral("TMoveWareManager"); }
};

} // namespace zq
