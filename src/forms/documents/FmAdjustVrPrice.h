#pragma once
// The settlement price dialog of a posted receipt or issue: the old price, the new price behind a
// check action, and the reason, which must be given. It writes nothing; the document reads the
// new price and the note after OK.
#include <QDialog>

#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/Currency.h"

class QAction;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace zq {

class TMoneyEdit;

class TFmAdjustVrPrice : public QDialog
{
public:
    explicit TFmAdjustVrPrice(QWidget *parent = nullptr);

    void SetAccountBook(ISqlAccountBookElement *book) { book_ = Ref<ISqlAccountBookElement>(book); }
    Ref<ISqlAccountBookElement> GetAccountBook() { return book_; }
    // "%1:s因%0:s将结算价%2:s调整为%3:s": reason, user, old and new price.
    QString PriceNote();
    // OK: refused with a balloon while the reason is empty.
    bool TryAccept();
    void UpdateActions();

    TMoneyEdit *EOldPrice;
    TMoneyEdit *ENewPrice;
    QPlainTextEdit *EPriceReason;
    QAction *AcAdjustPrice;
    QToolButton *SpeedButton1;
    QPushButton *BtOK;
    QPushButton *BtCancel;

private:
    Ref<ISqlAccountBookElement> book_;
};

// Runs the dialog over a posted document's price: false when cancelled.
bool RunAdjustPriceDialogDefault(ISqlAccountBookElement *book, const Currency &oldPrice, Currency &newPrice,
                                 QString &note);

} // namespace zq
