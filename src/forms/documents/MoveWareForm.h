#pragma once
// The entry form of a transfer: the shared header without a counterpart, the room the parts leave
// and the room they enter, and the lines priced at the parts' weighted purchase price.
#include "LinesForm.h"
#include "documents/MoveWare.h"

namespace zq {

class TFmMoveWare : public TFmLinesVoucher
{
public:
    explicit TFmMoveWare(QWidget *parent = nullptr);
    ~TFmMoveWare() override;

    HResult SetAccountBook(ISqlAccountBookElement *book) override;
    HResult LoadFromElement(IInterface *element) override;
    HResult SaveToElement(IInterface *element) override;
    void PriceOf(IWareElement *ware, Currency &price) override;

    QComboBox *EFromStoreRoom;
    QComboBox *EToStoreRoom;

protected:
    QString NewNumber() override { return copy_->NewSN(); }
    Ref<IContextMenuAble> HoldMenu() override { return copy_->GetHoldMenu(); }
    bool ValidateContent() override;
    QList<TShortLine> ShortLinesOfContent() override;

private:
    Ref<TMoveWareElement> copy_;
};

// The form of a transfer, bound to book.
Ref<IEditDialog> NewMoveWareForm(ISqlAccountBookElement *book);

} // namespace zq
