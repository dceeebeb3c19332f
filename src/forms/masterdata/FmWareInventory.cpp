#include "FmWareInventory.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "framework/comm/Format.h"
#include "framework/comm/TypedNumber.h"
#include "framework/opclass/OpHelpers.h"
#include "widgets/UserMessages.h"
#include "widgets/WindowPlace.h"

namespace zq {

TFmWareInventory::TFmWareInventory(const QString &wareName, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FmWareInventory"));
    setWindowTitle(Format(QStringLiteral("%s盘盈盘亏"), {wareName}));
    resize(660, 452);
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
    rows_->addStretch(1);
    scroll->setWidget(box);
    layout->addWidget(scroll, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("BtOK"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("BtCancel"));
    for (QPushButton *b : {ok, cancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] {
        // An emptied count box is asked for, not taken as a count of nothing.
        for (const Row &row : Rows) {
            if (!row.Adjust->isChecked())
                continue;
            // Read as every typed number is: a comma only as thousands grouping.
            const TTypedNumber read = ReadTypedNumber(row.ENewStoreNum->text(), false);
            const std::optional<Currency> count = read.Value;
            if (!count) {
                TellUser(read.Problem == TNumberProblem::Empty
                             ? QStringLiteral("请输入盘点后的库存数量。")
                             : NumberProblemMessage(QStringLiteral("盘点数量"), row.ENewStoreNum->text(),
                                                    read.Problem),
                         windowTitle(), MB_ICONWARNING);
                row.ENewStoreNum->setFocus();
                return;
            }
            // A part counted in whole units takes no fraction: 129.5 is not silently 1295 or 129.
            if (!row.DecimalUnit && count->raw() % Currency::Scale != 0) {
                TellUser(QStringLiteral("这个配件按整数计量，请输入整数的盘点数量。"), windowTitle(),
                         MB_ICONWARNING);
                row.ENewStoreNum->setFocus();
                row.ENewStoreNum->selectAll();
                return;
            }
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
    // gain or a loss when confirmed. It reads as a figure, not as a box to type into.
    auto *old = new QLineEdit(stock.toString(), frame);
    old->setObjectName(QStringLiteral("EOldStoreNum"));
    old->setReadOnly(true);
    old->setFocusPolicy(Qt::NoFocus);
    QPalette shown = old->palette();
    shown.setColor(QPalette::Base, shown.color(QPalette::Window));
    old->setPalette(shown);
    old->setMaximumWidth(90);
    auto *adjust = new QPushButton(QStringLiteral("调整库存>>"), frame);
    adjust->setObjectName(QStringLiteral("acAbjustWareStoreNum"));
    adjust->setCheckable(true);
    adjust->setFlat(true);
    adjust->setAutoDefault(false);
    // The count box is in view from the start, holding the stock: typing the count is all it
    // takes, and it switches the room to adjustment. Fractions are typed as they are and refused
    // at 确定 for a part counted in whole units.
    auto *counted = new QLineEdit(stock.toString(), frame);
    counted->setObjectName(QStringLiteral("ENewStoreNum"));
    counted->setMaximumWidth(90);
    counted->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?\\d{0,12}(\\.\\d{0,4})?")), counted));
    line->addWidget(caption, 1);
    line->addWidget(old);
    line->addWidget(adjust);
    line->addWidget(counted);
    const auto showAdjusted = [adjust](bool on) {
        adjust->setText(on ? QStringLiteral("调整库存为<<") : QStringLiteral("调整库存>>"));
    };
    // The button starts again from the stock, or takes the count back to it.
    connect(adjust, &QPushButton::toggled, this, [=](bool on) {
        showAdjusted(on);
        counted->setText(stock.toString());
        if (on) {
            counted->setFocus();
            counted->selectAll();
        }
    });
    connect(counted, &QLineEdit::textEdited, this, [=] {
        if (adjust->isChecked())
            return;
        const QSignalBlocker quiet(adjust);
        adjust->setChecked(true);
        showAdjusted(true);
    });
    rows_->insertWidget(rows_->count() - 1, frame);
    if (Rows.isEmpty())
        counted->setFocus();
    Rows.append({room, old, adjust, stock, counted, decimalUnit});
}

QList<std::pair<Guid, Currency>> TFmWareInventory::Counted() const
{
    QList<std::pair<Guid, Currency>> out;
    for (const Row &row : Rows)
        if (row.Adjust->isChecked())
            out.append(
                {row.Room, ReadTypedNumber(row.ENewStoreNum->text(), false).Value.value_or(row.Stock)});
    return out;
}

} // namespace zq
