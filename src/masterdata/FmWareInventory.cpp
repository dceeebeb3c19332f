/*
 * Builds the stock-take dialog of one part and hands back the counts typed into it. The
 * constructor sets up an empty scroll list with its buttons, the caller adds store rooms through
 * AddRow, and after the dialog is accepted it reads Counted. Rows ties the steps together: the OK
 * check and Counted both walk it and look at just the rows whose adjust button is checked.
 */
#include "FmWareInventory.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

#include "framework/comm/Format.h"
#include "framework/opclass/OpHelpers.h"
#include "framework/comm/UserMessages.h"
#include "framework/components/WindowPlace.h"

namespace zq {

TFmWareInventory::TFmWareInventory(const QString &wareName, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FmWareInventory"));
    setWindowTitle(Format(QStringLiteral("%s盘盈盘亏"), {wareName}));
    resize(660, 452);
    // Takes the object name, so the name has to be set before this call.
    KeepWindowPlace(this, objectName());
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(Format(QStringLiteral("%s库存盘点"), {wareName}), this);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    title->setFont(f);
    layout->addWidget(title);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ScrollBox1"));
    scroll->setWidgetResizable(true);
    auto *box = new QWidget;
    rows_ = new QVBoxLayout(box);
    // The stretch stays the last item of the list and keeps the rows packed at the top; AddRow
    // inserts in front of it.
    rows_->addStretch(1);
    scroll->setWidget(box);
    layout->addWidget(scroll, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("BtOK"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("BtCancel"));
    // Without auto-default, Enter pressed in a count box does not confirm or cancel the dialog.
    for (QPushButton *b : {ok, cancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] {
        // An emptied count box is asked for, not taken as a count of nothing.
        for (const Row &row : Rows)
            if (row.Adjust->isChecked() && !Currency::parse(row.ENewStoreNum->text())) {
                TellUser(QStringLiteral("请输入盘点后的库存数量。"), windowTitle(), MB_ICONWARNING);
                row.ENewStoreNum->setFocus();
                return;
            }
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFmWareInventory::AddRow(const Guid &room, const QString &label, Currency stock, bool decimalUnit)
{
    auto *frame = new QWidget;
    frame->setObjectName(QStringLiteral("FrmWareInventory%1").arg(Rows.size()));
    auto *line = new QHBoxLayout(frame);
    auto *caption = new QLabel(label, frame);
    caption->setObjectName(QStringLiteral("LStoreRoom"));
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The stock exactly as the book holds it: a rounded figure would be written back as a
    // gain or a loss when confirmed.
    auto *old = new QLineEdit(stock.toString(), frame);
    old->setObjectName(QStringLiteral("EOldStoreNum"));
    old->setReadOnly(true);
    old->setMaximumWidth(90);
    auto *adjust = new QPushButton(QStringLiteral("调整库存>>"), frame);
    adjust->setObjectName(QStringLiteral("acAbjustWareStoreNum"));
    adjust->setCheckable(true);
    adjust->setFlat(true);
    adjust->setAutoDefault(false);
    auto *counted = new QLineEdit(frame);
    counted->setObjectName(QStringLiteral("ENewStoreNum"));
    counted->setMaximumWidth(90);
    counted->setVisible(false);
    // With a decimal unit "12.5" can be typed, otherwise whole figures alone; a minus sign is
    // allowed in both. The pattern also accepts an empty box, so OK parses the text again.
    counted->setValidator(new QRegularExpressionValidator(
        QRegularExpression(decimalUnit ? QStringLiteral("-?\\d{0,12}(\\.\\d{0,4})?")
                                       : QStringLiteral("-?\\d{0,12}")),
        counted));
    line->addWidget(caption, 1);
    line->addWidget(old);
    line->addWidget(adjust);
    line->addWidget(counted);
    // Switching to adjustment starts from the stock: only the count is typed.
    connect(adjust, &QPushButton::toggled, this, [adjust, counted, stock](bool on) {
        adjust->setText(on ? QStringLiteral("调整库存为<<") : QStringLiteral("调整库存>>"));
        if (on)
            counted->setText(stock.toString());
        counted->setVisible(on);
        if (on)
            counted->setFocus();
    });
    // Goes in before the stretch: with two rows present the layout counts 3 items and the new row
    // takes index 2, below the others.
    rows_->insertWidget(rows_->count() - 1, frame);
    Rows.append({room, old, adjust, stock, counted});
}

// Rows left unadjusted are omitted, even if a count was typed and the row then switched back. A
// text that cannot be parsed falls back to the computed stock, which means no change.
QList<std::pair<Guid, Currency>> TFmWareInventory::Counted() const
{
    QList<std::pair<Guid, Currency>> out;
    for (const Row &row : Rows)
        if (row.Adjust->isChecked())
            out.append({row.Room, Currency::parse(row.ENewStoreNum->text()).value_or(row.Stock)});
    return out;
}

} // namespace zq
