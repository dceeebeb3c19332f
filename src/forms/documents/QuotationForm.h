#pragma once
// The entry form of a quotation: the shared header with a customer or a provider, the lines
// priced by the counterpart's rule, and one whole discount percent over the lines' total. There is
// no draft and no posting: OK stores the quotation.
#include "LinesForm.h"
#include "documents/Quotation.h"

namespace zq {

class TIntEdit;

class TFmQuotation : public TFmLinesVoucher
{
public:
    explicit TFmQuotation(QWidget *parent = nullptr);
    ~TFmQuotation() override;

    HResult SetAccountBook(ISqlAccountBookElement *book) override;
    HResult LoadFromElement(IInterface *element) override;
    HResult SaveToElement(IInterface *element) override;
    int ShowForNew() override;
    int ShowForEdit() override;
    void PriceOf(IWareElement *ware, Currency &price) override;
    // The discounted total and the lines' total from the lines and the percent.
    void UpdateMoney();

    QToolButton *BSelectProvider;
    QLabel *LbPriceRate;
    QLineEdit *EPayAbleAmount;
    TIntEdit *EPercent;

protected:
    QString NewNumber() override { return copy_->NewSN(); }
    Ref<IContextMenuAble> HoldMenu() override { return copy_->GetHoldMenu(); }
    void PartnerChosen() override;
    bool ValidateNumber() override;
    bool ValidateContent() override;
    Ref<IOrganElement> GuideOrgan() override;

private:
    Ref<TQuotationElement> copy_;
};

// The form of a quotation, bound to book.
Ref<IEditDialog> NewQuotationForm(ISqlAccountBookElement *book);

} // namespace zq
