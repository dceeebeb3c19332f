/*
 * Lets a user replace a settlement price and say why, in a dialog that changes no document itself.
 * The checkable action drives the state: UpdateActions shows the new price and enables OK from it,
 * and OK passes through TryAccept before the dialog closes. RunAdjustPriceDialogDefault sets the
 * book and old price first, runs the dialog, then reads the new price and the note from its
 * controls.
 */
#include "FmAdjustVrPrice.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "documents/TradeVoucher.h"
#include "framework/comm/Format.h"
#include "framework/comm/GlobalProgram.h"
#include "widgets/MoneyEdit.h"

namespace zq {

TFmAdjustVrPrice::TFmAdjustVrPrice(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("价格调整单"));
    resize(449, 246);
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("结算价格:")), 0, 0);
    EOldPrice = new TMoneyEdit;
    EOldPrice->SetShowMoneyUnit(true);
    EOldPrice->setMaxLength(16);
    grid->addWidget(EOldPrice, 0, 1);
    AcAdjustPrice = new QAction(QStringLiteral("调整结算价格为"), this);
    AcAdjustPrice->setCheckable(true);
    SpeedButton1 = new QToolButton;
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setDefaultAction(AcAdjustPrice);
    SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    grid->addWidget(SpeedButton1, 1, 0);
    ENewPrice = new TMoneyEdit;
    ENewPrice->SetShowMoneyUnit(true);
    ENewPrice->setMaxLength(16);
    grid->addWidget(ENewPrice, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("调价说明")), 2, 0, Qt::AlignTop);
    EPriceReason = new QPlainTextEdit;
    grid->addWidget(EPriceReason, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BtOK = new QPushButton(QStringLiteral("确定"));
    BtCancel = new QPushButton(QStringLiteral("取消"));
    buttons->addWidget(BtOK);
    buttons->addWidget(BtCancel);
    grid->addLayout(buttons, 3, 0, 1, 2);

    // The triggered signal comes from the user's click, not from setChecked. Each click copies the
    // old price over the new one, so a figure typed earlier is lost when the action is switched
    // off and on.
    connect(AcAdjustPrice, &QAction::triggered, this, [this] {
        ENewPrice->SetValue(EOldPrice->Value());
        UpdateActions();
    });
    connect(BtOK, &QPushButton::clicked, this, [this] { TryAccept(); });
    connect(BtCancel, &QPushButton::clicked, this, &QDialog::reject);
    UpdateActions();
}

void TFmAdjustVrPrice::UpdateActions()
{
    const bool on = AcAdjustPrice->isChecked();
    ENewPrice->setVisible(on);
    BtOK->setEnabled(on);
    AcAdjustPrice->setText(on ? QStringLiteral("调整结算价格为<<") : QStringLiteral("调整结算价格>>"));
}

bool TFmAdjustVrPrice::TryAccept()
{
    if (!AcAdjustPrice->isChecked())
        return false;
    if (EPriceReason->toPlainText().isEmpty()) {
        if (GlobalProgram)
            GlobalProgram->ShowControlBalloon(EPriceReason, QStringLiteral("请输入调价原因"),
                                              QStringLiteral("请输入调价原因"));
        return false;
    }
    accept();
    return true;
}

// The list order follows the placeholder numbers, not the sentence: the reason is %0 and the user
// %1, though the user is printed first. Without a book or a logged-in user the name stays empty.
QString TFmAdjustVrPrice::PriceNote()
{
    auto user = book_ ? book_->GetLoginUser() : Ref<IAccountElement>();
    return Format(QStringLiteral("%1:s因%0:s将结算价%2:s调整为%3:s"),
                  {EPriceReason->toPlainText(), user ? user->GetWideUserName() : QString(),
                   EOldPrice->Value().toString(), ENewPrice->Value().toString()});
}

// newPrice and note are written only after OK; on cancel the caller's values stay as they were.
bool RunAdjustPriceDialogDefault(ISqlAccountBookElement *book, const Currency &oldPrice, Currency &newPrice,
                                 QString &note)
{
    TFmAdjustVrPrice form;
    form.SetAccountBook(book);
    form.EOldPrice->SetValue(oldPrice);
    if (form.exec() != QDialog::Accepted)
        return false;
    newPrice = form.ENewPrice->Value();
    note = form.PriceNote();
    return true;
}

} // namespace zq
