#pragma once
// The entry form of an assembly: the shared header without a counterpart, the kit room and the
// raw-part room, the kit lines (priced at the kit's assembly cost) above the raw-part lines
// (priced at the weighted purchase price), which the form can compute from the kits' assembly
// models, and the assembly charge.
#include <optional>

#include "documents/Assembly.h"
#include "LinesForm.h"

class QAction;
class QSplitter;
class QToolButton;

namespace zq {

class TMoneyEdit;

class TFmAssembly : public TFmLinesVoucher
{
public:
    explicit TFmAssembly(QWidget *parent = nullptr);
    ~TFmAssembly() override;

    HResult SetAccountBook(ISqlAccountBookElement *book) override;
    HResult LoadFromElement(IInterface *element) override;
    HResult SaveToElement(IInterface *element) override;
    // Kit lines: the assembly cost of a kit, else the weighted purchase price.
    void PriceOf(IWareElement *ware, Currency &price) override;
    // Raw-part lines: the weighted purchase price.
    static void RawPriceOf(IWareElement *ware, Currency &price);
    QStringList PickListOf(int col, int row) override;
    QStringList RawPickListOf(int col, int row);

    // "计算所需原料明细": the raw-part lines from the kits' assembly models, replacing what the
    // raw-part grid held.
    void ComputeRawParts();
    // Shows or hides the raw-part grid.
    void ShowRawParts(bool show);
    bool SelectRawWares(const QString &text);
    Ref<IWareSet> RawLines() const { return fromLines_; }

    TAdvDrawGrid *&ToGrid = Grid;
    TAdvDrawGrid *FromGrid;
    QSplitter *Splitter1;
    QComboBox *EDstStoreRoom_Name;
    QComboBox *ESrcStoreRoom_Name;
    QToolButton *ToolButton1; // AcShowSrc
    QToolButton *ToolButton2; // AcCaclSrcDetail
    QAction *AcShowSrc;
    QAction *AcCaclSrcDetail;
    TMoneyEdit *EAssemblyCharge;

protected:
    QString NewNumber() override { return copy_->NewSN(); }
    Ref<IContextMenuAble> HoldMenu() override { return copy_->GetHoldMenu(); }
    bool ValidateContent() override;
    // The raw parts the raw-part room lacks; the raw lines are shown at the first of them.
    QList<TShortLine> ShortLinesOfContent() override;

private:
    QStringList purchasePrices(IWareElement *ware, bool withAssemblyCost);
    // The charge follows the kits' model fees (AssemblyFeesOf) while it shows the fees it was last
    // given; a figure the user typed, or a stored charge that is not the fees, stays.
    void FollowModelFees();
    QString kitLinesKey();
    std::optional<Currency> followedFees_;
    QString kitLinesKey_;
    Ref<TAssemblyElement> copy_;
    Ref<IWareSet> fromLines_;
};

// The form of an assembly, bound to book.
Ref<IEditDialog> NewAssemblyForm(ISqlAccountBookElement *book);

} // namespace zq
