#include "FmWareInventory.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "framework/comm/Format.h"
#include "framework/components/IntEdit.h"

namespace zq {

TFmWareInventory::TFmWareInventory(const QString &wareName, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FmWareInventory"));
    setWindowTitle(Format(QStringLiteral("%s盘盈盘亏"), {wareName}));
    resize(660, 452);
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
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFmWareInventory::AddRow(const Guid &room, const QString &label, int stock)
{
    auto *frame = new QWidget;
    frame->setObjectName(QStringLiteral("FrmWareInventory%1").arg(Rows.size()));
    auto *line = new QHBoxLayout(frame);
    auto *caption = new QLabel(label, frame);
    caption->setObjectName(QStringLiteral("LStoreRoom"));
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *old = new QLineEdit(QString::number(stock), frame);
    old->setObjectName(QStringLiteral("EOldStoreNum"));
    old->setReadOnly(true);
    old->setMaximumWidth(90);
    auto *adjust = new QPushButton(QStringLiteral("调整库存>>"), frame);
    adjust->setObjectName(QStringLiteral("acAbjustWareStoreNum"));
    adjust->setCheckable(true);
    adjust->setFlat(true);
    adjust->setAutoDefault(false);
    auto *counted = new TIntEdit(frame);
    counted->setObjectName(QStringLiteral("ENewStoreNum"));
    counted->setMaximumWidth(90);
    counted->setVisible(false);
    line->addWidget(caption, 1);
    line->addWidget(old);
    line->addWidget(adjust);
    line->addWidget(counted);
    // Switching to adjustment starts from the computed stock: only the count is typed.
    connect(adjust, &QPushButton::toggled, this, [adjust, old, counted](bool on) {
        adjust->setText(on ? QStringLiteral("调整库存为<<") : QStringLiteral("调整库存>>"));
        if (on)
            counted->SetValue(old->text().toInt());
        counted->setVisible(on);
        if (on)
            counted->setFocus();
    });
    rows_->insertWidget(rows_->count() - 1, frame);
    Rows.append({room, old, adjust, counted});
}

QList<std::pair<Guid, int>> TFmWareInventory::Counted() const
{
    QList<std::pair<Guid, int>> out;
    for (const Row &row : Rows)
        if (row.Adjust->isChecked())
            out.append({row.Room, row.ENewStoreNum->Value()});
    return out;
}

} // namespace zq
