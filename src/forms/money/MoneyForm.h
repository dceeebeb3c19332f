#pragma once
// The entry forms of money received, money paid and fund vouchers: the document forms' header
// without drafts, the amount, and the way of payment on three button pages (cash with its three
// kinds, the acceptance bill with its two dates, the offset voucher). The money forms add the
// purpose and the counterpart's balance; the fund voucher's form its heading and summary. A
// stored draft opens in edit mode, where only the way of payment, the handler and the purpose
// (the counterpart, heading and summary of a voucher) change.
#include "money/JournalAccount.h"
#include "money/MoneyVoucher.h"
#include "forms/documents/VoucherForm.h"

class QAbstractButton;
class QButtonGroup;
class QGroupBox;
class QStackedWidget;

namespace zq {

class TMoneyEdit;

inline constexpr Guid GUID_DialogGroupMoney = Guid::literal("{4C2E7A91-5B3D-4F08-A6E2-9D1B7C3F5A24}");

class TFmPaymentVoucher : public TFmVoucher
{
public:
    TFmPaymentVoucher(const TVoucherFormText &text, const QString &title, QWidget *parent = nullptr);

    int ShowForNew() override;
    int ShowForEdit() override;

    // The page of the way of payment: 0 cash, 1 acceptance bill, 2 offset voucher.
    void SetPayPage(int page);
    int PayPage() const;
    bool IsEditMode() const { return editMode_; }

    QLabel *LAmount;
    TMoneyEdit *EAmount;
    QButtonGroup *EPayStyle;
    QStackedWidget *PayPages;
    QButtonGroup *ECashStyle;
    QDateEdit *EAcceptDateFrom;
    QDateEdit *EAcceptDateToo;

protected:
    // Number, date, remarks, way of payment, bill dates, handler and amount from the document
    // (a new one reset for the next entry by the hold flags first), and back.
    void loadPayment(TPaymentVoucher *doc, int holdFlags);
    void savePayment(TPaymentVoucher *doc);
    // The pay-style buttons and their pages in Body, below the kind's own part.
    void placePayment();
    // What edit mode disables.
    virtual QList<QWidget *> LockedWhenEditing() = 0;
    // The checks of a new entry, in their order; edit mode accepts as it is.
    virtual bool ValidateEntry() = 0;
    bool Validate() override;
    // The balloons every payment form shows: a number and an amount other than 0.
    bool checkNumber(const QString &text);
    bool checkAmount();

private:
    void setEditMode(bool on);
    bool editMode_ = false;
};

// 收款单 / 付款单.
class TFmMoneyVoucher : public TFmPaymentVoucher
{
public:
    explicit TFmMoneyVoucher(const TMoneyKind &kind, QWidget *parent = nullptr);

    HResult SetAccountBook(ISqlAccountBookElement *book) override;
    HResult LoadFromElement(IInterface *element) override;
    HResult SaveToElement(IInterface *element) override;
    QString UseFor() const;

    QLabel *LBalance;
    QLineEdit *EReceiveAble;
    QButtonGroup *EUseFor;

protected:
    QString NewNumber() override { return copy_->NewSN(); }
    Ref<IContextMenuAble> HoldMenu() override { return copy_->GetHoldMenu(); }
    void PartnerChosen() override;
    QList<QWidget *> LockedWhenEditing() override;
    bool ValidateEntry() override;

private:
    TMoneyVoucher *moneyOf(IInterface *element) const;
    const TMoneyKind &kind_;
    Ref<TMoneyVoucher> copy_;
};

// 资金凭证.
class TFmJournalAccount : public TFmPaymentVoucher
{
public:
    explicit TFmJournalAccount(QWidget *parent = nullptr);

    HResult SetAccountBook(ISqlAccountBookElement *book) override;
    HResult LoadFromElement(IInterface *element) override;
    HResult SaveToElement(IInterface *element) override;
    // "摘要  >>": the counterpart's caption, a blank, the heading's caption.
    void BuildSummary();

    QPushButton *BSelectHeading;
    TElementEdit *EAccountHead;
    QPushButton *BBuildSummary;
    QLineEdit *ESummay;

protected:
    QString NewNumber() override { return copy_->NewSN(); }
    Ref<IContextMenuAble> HoldMenu() override { return copy_->GetHoldMenu(); }
    QList<QWidget *> LockedWhenEditing() override;
    bool ValidateEntry() override;

private:
    Ref<TJournalAccountElement> copy_;
};

// The forms of the documents, bound to book.
Ref<IEditDialog> NewMoneyForm(const TMoneyKind &kind, ISqlAccountBookElement *book);
Ref<IEditDialog> NewJournalForm(ISqlAccountBookElement *book);

} // namespace zq
