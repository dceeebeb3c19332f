#pragma once
// The entry forms of sales invoices (销项发票) and purchase invoices (进项发票): number, date and
// counterpart from the document forms, then the buyer's name, tax number, address, phone, bank
// and account, the purpose, the total with tax, the invoice type and the remark. A sales
// invoice takes the buyer's data from the chosen customer; a purchase invoice is issued by a
// provider or another unit and starts with the own company as buyer. Only new invoices are
// entered: a stored one is never rewritten.
#include "money/InVoice.h"
#include "forms/documents/VoucherForm.h"

class QButtonGroup;
class QMenu;

namespace zq {

class TMoneyEdit;

inline constexpr Guid GUID_DialogGroupInvoice = Guid::literal("{A6FA6072-5C9E-4074-BDB1-BD5C14ABBC68}");

class TFmInvoice : public TFmVoucher
{
public:
    explicit TFmInvoice(const TInvoiceKind &kind, QWidget *parent = nullptr);

    HResult SetAccountBook(ISqlAccountBookElement *book) override;
    HResult LoadFromElement(IInterface *element) override;
    HResult SaveToElement(IInterface *element) override;
    // "其他单位...": the issuer chosen among the other business units (purchase form).
    bool ChooseOtherUnit(const QString &search);
    // Red while the amount differs from the one the invoice was loaded with (sales form).
    bool AmountMarked() const;

    QLineEdit *ECust_Name, *ECust_taxCode, *ECust_Address, *ECust_Phone, *ECust_Bankofdeposit, *ECust_Acount;
    QLineEdit *EUseFor;
    QLabel *LAmount;
    TMoneyEdit *EAmount;
    QButtonGroup *EInvocieType;
    QToolButton *SpeedButton3; // purchase form: the menu of other units
    QMenu *PopupMenu3;

protected:
    QString NewNumber() override { return copy_->NewSN(); }
    Ref<IContextMenuAble> HoldMenu() override { return copy_->GetHoldMenu(); }
    void PartnerChosen() override;
    bool Validate() override;

private:
    TInvoiceVoucher *invoiceOf(IInterface *element) const;
    void markAmount();
    const TInvoiceKind &kind_;
    Ref<TInvoiceVoucher> copy_;
};

// The form of the kind, bound to book.
Ref<IEditDialog> NewInvoiceForm(const TInvoiceKind &kind, ISqlAccountBookElement *book);

} // namespace zq
