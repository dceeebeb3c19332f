#pragma once
// The purchase receipt and the sales issue: parts into a store room from a provider, or out of it
// to a customer. Posting writes the document, its stock rows and the money paid or received with
// it in one transaction; voiding takes the stock rows back and voids that money document.
#include <functional>
#include <optional>

#include "KindVoucher.h"
#include "framework/comm/DocumentIntf.h"
#include "framework/comm/MasterDataIntf.h"

namespace zq {

// The settlement price change of a posted receipt or issue.
struct IAdjustVrPriceAble : IInterface
{
    ZQ_IID(IInterface, "{DC99A406-EC85-480B-9CD9-E5FBC85B7D2E}")
    virtual Guid GetID() = 0;
    // 0 stored, 1 cancelled or refused by the status, E_FAIL when the statement failed.
    virtual int AdjustVrPrice() = 0;
};

struct IInStoreRoomElement : IInterface
{
    ZQ_IID(IInterface, IID_IInStoreRoomElement)
    virtual QString GetTipText() = 0;
    virtual Ref<IProviderElement> GetProvider() = 0;
    virtual Ref<IStoreRoomElement> GetStoreRoom() = 0;
    virtual Ref<IWareSet> GetWareSet() = 0;
};

struct IOutStoreRoomElement : IInterface
{
    ZQ_IID(IInterface, IID_IOutStoreRoomElement)
    virtual QString GetTipText() = 0;
    virtual Ref<ICustomerElement> GetCustomer() = 0;
    virtual Ref<IStoreRoomElement> GetStoreRoom() = 0;
    virtual Ref<IWareSet> GetWareSet() = 0;
};

// What the settlement price dialog answers: false when cancelled. The forms install the dialog
// (DocumentFormMakers); the tests and scripted runs replace it through SetAdjustPriceRunner.
using TAdjustPriceRunner = std::function<bool(ISqlAccountBookElement *book, const Currency &oldPrice,
                                              Currency &newPrice, QString &note)>;
void SetAdjustPriceRunner(TAdjustPriceRunner runner);
bool RunAdjustPriceDialog(ISqlAccountBookElement *book, const Currency &oldPrice, Currency &newPrice,
                          QString &note);

// The switch: the money received on its printout and its posted page.
inline const QString kPrintReceivedAmount = QStringLiteral("bPrintReceivedAmount");

// What receipt and issue tell apart.
struct TTradeKind
{
    bool In;
    QString Table, PartnerColumn, FirstColumn; // VInStoreRoom, Provider_IID, FirstPayed
    QString StockTable, MoneyTable;            // RWareIn, VPayMoney
    QString Word;                              // 入库 / 出库
    QString MoneyMadeText, MoneyVoidText;      // comments of the generated money document
    QString PaidView, PaidColumn, TipFormat;   // Fn_VInPayed, VPayedSum, " 金额%0:m ..."
    QString PageName, DraftPageName, VoidPageName;
    TVoucherPrintKind Print;
    QStringList HoldCaptions;
    Guid Manager, LineKind;
    bool ClearFreight; // the receipt's reset clears the freight, the keeps it
};

// The header columns of the kind's documents.
const TDocColumns &TradeColumns(const TTradeKind &kind);

class TTradeVoucher : public TKindVoucher, public IAdjustVrPriceAble
{
    ZQ_INTERFACES(TKindVoucher, IAdjustVrPriceAble)
public:
    explicit TTradeVoucher(const TTradeKind &kind) : kind_(kind) {}
    Guid GetID() override { return TKindVoucher::GetID(); }

    // ---- Virtual operations, in slot order ------------------------------------------------------
    void ClearFields() override;
    HResult GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged) override;
    const TDocColumns &Columns() override { return TradeColumns(kind_); }
    HResult BeforeSave() override;
    // Every status change may add or take back stock rows: the parts' cached figures go with it.
    void SetStatus(int status) override;
    QList<TBoundStatement> GetInsertSQL() override;
    QStringList TablesNumberedWith() override;
    QList<TBoundStatement> GetUpdateSQL() override;
    QList<TBoundStatement> GetRedSQL() override { return {}; }
    QList<TBoundStatement> GetInvalidateSQL() override;
    Ref<IEditDialog> CreateEditor() override;
    bool CanDelete(QString &reason) override;
    QString GetTypeCaption() override;
    QVariant GetViewContent() override;

    // ---- Kind ------------------------------------------------------------------------------------
    Guid GetManagerID() override { return kind_.Manager; }
    QString GetTableName() override { return kind_.Table; }
    const TVoucherPrintKind *PrintKind() override { return &kind_.Print; }
    // Provider or customer with the telephone, room, date and number, the discount and the
    // total in capitals.
    TVoucherPrintContent GetPrintContent(const TVoucherPrintOptions &options) override;
    const TTradeKind &Kind() const { return kind_; }

    // ---- Derived values and own operations -------------------------------------------------------
    Currency GetSum() override { return WareAmount + Freight; }
    double GetDiscountRatio();
    QString GetTipText();
    // The money paid (receipt) or received (issue) against this document so far.
    Currency GetMoneySum();
    Ref<IOrganise> GetPartner();
    Ref<IStoreRoomElement> GetStoreRoom();
    Ref<IWareSet> GetWareSet();
    void ResetForNew(int holdFlags) override;
    int AdjustVrPrice() override;
    Currency GetCostAtDate();
    Currency GetCostNow();
    // The text of the cost report (receipt) or the profit check (issue).
    QString CostReportText();
    void ShowCostReport();
    // The received amount line of the posted page, from the user's print options.
    bool PrintReceivedAmount();

    QString GetHoldItemCaption(int index) override { return kind_.HoldCaptions.value(index); }
    bool GetHoldItemDefault(int index) override
    {
        return index == 0 || index == 1 || index == 3 || index == 4;
    }
    int GetHoldItemCount() override { return int(kind_.HoldCaptions.size()); }

    // The line text, read first when the document is a list's row read without it.
    const QString &Lines()
    {
        EnsureLines();
        return WareSetXML;
    }

    Guid PartnerIID;
    Guid StoreRoomIID;
    QString EmployeeName;
    QString WareSetXML;
    QString WareSetSummary;
    Currency WareAmount;
    Currency WareAmountbeforeDiscount;
    Currency WareNumber;
    Currency Freight;
    Currency FirstMoney; // FirstPayed of a receipt, FirstReceived of an issue
    uint8_t DiscountPercent = 100;

protected:
    bool HasCostRight();
    void FieldRead(const TDocColumn &column) override;
    Ref<IWareSet> SavedLines(const TDocColumn &) override { return postingLines(); }

private:
    // The money document and its log, then the stock rows.
    QList<TBoundStatement> postingTail();
    // Whether the save posts: it then writes the posting tail after the header.
    bool savesPosting(bool update) const;
    QList<TBoundStatement> saveStatements(bool update);
    Ref<IWareSet> postingLines() { return ParsedLines(Lines(), kind_.LineKind); }
    const TTradeKind &kind_;
    TKeptLookup<IOrganise> partner_;
    TKeptLookup<IStoreRoomElement> room_;
    std::optional<Currency> costAt_, costNow_;
    int storedStatus_ = vsDraft; // the status as last read from the book
};

const TTradeKind &InStoreRoomKind();
const TTradeKind &OutStoreRoomKind();

class TInStoreRoomElement : public TTradeVoucher, public IInStoreRoomElement
{
    ZQ_INTERFACES(TTradeVoucher, IInStoreRoomElement)
public:
    TInStoreRoomElement() : TTradeVoucher(InStoreRoomKind()) {}
    Guid GetID() override { return TTradeVoucher::GetID(); }
    QString GetTipText() override { return TTradeVoucher::GetTipText(); }
    Ref<IProviderElement> GetProvider() override { return query<IProviderElement>(GetPartner()); }
    Ref<IStoreRoomElement> GetStoreRoom() override { return TTradeVoucher::GetStoreRoom(); }
    Ref<IWareSet> GetWareSet() override { return TTradeVoucher::GetWareSet(); }
    QString className() const override { return QStringLiteral("TInStoreRoomElement"); }

    Guid &Provider_IID = PartnerIID;
    Currency &FirstPayed = FirstMoney;
};

class TOutStoreRoomElement : public TTradeVoucher, public IOutStoreRoomElement
{
    ZQ_INTERFACES(TTradeVoucher, IOutStoreRoomElement)
public:
    TOutStoreRoomElement() : TTradeVoucher(OutStoreRoomKind()) {}
    Guid GetID() override { return TTradeVoucher::GetID(); }
    QString GetTipText() override { return TTradeVoucher::GetTipText(); }
    Ref<ICustomerElement> GetCustomer() override { return query<ICustomerElement>(GetPartner()); }
    Ref<IStoreRoomElement> GetStoreRoom() override { return TTradeVoucher::GetStoreRoom(); }
    Ref<IWareSet> GetWareSet() override { return TTradeVoucher::GetWareSet(); }
    void ShowProfitCheck() { ShowCostReport(); }
    QString className() const override { return QStringLiteral("TOutStoreRoomElement"); }

    Guid &Customer_IID = PartnerIID;
    Currency &FirstReceived = FirstMoney;
};

// ---- List rows ----------------------------------------------------------------------------------

// The rows of the folder lists, the receipt's 14 and the 19 columns before the common
// four, and of the number search.
ZQ_DOCUMENT_ROWS(TInStoreRoomElement, TAdvInStoreRoomElement, TSrchInStoreRoomElement)
ZQ_DOCUMENT_ROWS(TOutStoreRoomElement, TAdvOutStoreRoomElement, TSrchOutStoreRoomElement)

} // namespace zq
