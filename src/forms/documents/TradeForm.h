#pragma once
// The entry form of a purchase receipt or a sales issue, one form described by the kind: the
// shared header, the store room, the line grid with part selection by number, bar code, pinyin
// initials or the selection dialog, the price guide and (issue) the stock hint, and the money
// line: paid or received, payable or receivable = freight + percentage * line total.
#include "documents/TradeVoucher.h"
#include "LinesForm.h"

namespace zq {

class TAdvDrawGrid;
class TIntEdit;
class TMoneyEdit;

struct TTradeFormKind
{
    const TTradeKind &(*Kind)();
    TVoucherFormText Text;
    QString RoomLabel;    // 库房 / 出库库房
    QString FirstLabel;   // 已付款 / 已收款
    QString DueCaption;   // 应付款 / 应收款
    QString DefaultRule;  // the price label without a counterpart
    QString LinesInvalid; // the balloon of a grid without a valid line
    bool StockHint;       // the quantity cells hint and list the part's stock
    Ref<TTradeVoucher> (*NewCopy)();
};

const TTradeFormKind &InStoreRoomFormKind();
const TTradeFormKind &OutStoreRoomFormKind();

class TFmTradeVoucher : public TFmLinesVoucher
{
public:
    explicit TFmTradeVoucher(const TTradeFormKind &kind, QWidget *parent = nullptr);
    ~TFmTradeVoucher() override;

    HResult SetAccountBook(ISqlAccountBookElement *book) override;
    HResult LoadFromElement(IInterface *element) override;
    HResult SaveToElement(IInterface *element) override;

    // The lines of the quotation numbered in EQuotation after the lines typed; its counterpart and
    // discount when none is chosen yet. False, with a balloon, when there is no such quotation.
    bool TakeOverQuotation();
    // Round-off mode: the payable in whole yuan, freight cut down.
    void SetRoundOff(bool on);
    // Line total and payable from the lines, the percentage and the freight.
    void UpdateMoney();
    // The unit price a part gets when it is put on a line.
    void PriceOf(IWareElement *ware, Currency &price) override;
    // The pick list of a cell (grid coordinates): the price guide, or the part's stock.
    QStringList PickListOf(int col, int row) override;
    // The quantity cell's hint of a line (0-based): the stock in the chosen room.
    QString StockHintOf(int line);
    Guid StoreRoomID() const;

    QLabel *LRoom;
    QComboBox *EStoreRoom;
    QLineEdit *EQuotation;
    QPushButton *BVerifyQuotation;
    QLabel *LbPriceRate;
    TMoneyEdit *EFirst;
    QToolButton *BtInt;
    QLineEdit *EPayAble;
    TMoneyEdit *EFreight;
    TIntEdit *EPercent;

protected:
    QString NewNumber() override;
    Ref<IContextMenuAble> HoldMenu() override;
    void PartnerChosen() override;
    bool ValidateContent() override;
    QList<TShortLine> ShortLinesOfContent() override;
    Ref<IOrganElement> GuideOrgan() override;

private:
    TTradeVoucher *tradeOf(IInterface *element) const;
    void priceRuleText();
    const TTradeFormKind &kind_;
    Ref<TTradeVoucher> copy_;
    // What a stored document's money line was loaded from: saved with the same lines total,
    // percentage, round-off mode and freight, its amounts are kept as they stand.
    struct Loaded
    {
        bool Stored = false;
        Currency Total, Amount, Freight;
        int Percent = 100;
        bool RoundOff = false;
    } loaded_;
};

// The form of a receipt or issue (by kind.In), bound to book.
Ref<IEditDialog> NewTradeForm(const TTradeKind &kind, ISqlAccountBookElement *book);

} // namespace zq
