/*
 * Shows one caption and edit box per store room and copies the typed texts back into the caller's
 * rows when the dialog is confirmed.
 */
#include "FmWareStockPosition.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "FmRecord.h"

namespace zq {

// rows is changed only on confirmation; cancelling leaves every position as it was. An empty list
// still shows the dialog, with no boxes.
bool EditStockPositions(const QString &title, QList<TStockPositionRow> &rows)
{
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("FmWareAbjustStockPos"));
    dialog.setWindowTitle(title);
    dialog.resize(660, 452);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(title));
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("ScrollBox1"));
    auto *box = new QWidget;
    auto *rowsLayout = new QVBoxLayout(box);
    scroll->setWidget(box);
    scroll->setWidgetResizable(true);
    layout->addWidget(scroll);
    // Holds the boxes in the order of rows, so edits[2] belongs to rows[2]. The layouts give them
    // to the dialog, which owns them until this function returns.
    QList<QLineEdit *> edits;
    for (int i = 0; i < rows.size(); ++i) {
        auto *frame = new QWidget;
        frame->setObjectName(QStringLiteral("FrmWareAbjustStockPostion%1").arg(i));
        auto *row = new QHBoxLayout(frame);
        auto *label = new QLabel(rows[i].Caption);
        label->setObjectName(QStringLiteral("LStoreRoom"));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *edit = new QLineEdit(rows[i].Position);
        edit->setObjectName(QStringLiteral("EStockPostion"));
        row->addWidget(label);
        row->addWidget(edit, 1);
        rowsLayout->addWidget(frame);
        edits.append(edit);
    }
    // Takes up the spare height, so a few rows stay together at the top.
    rowsLayout->addStretch();
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("BtOK"));
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("BtCancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (!RunMasterDialog(dialog))
        return false;
    // The boxes live as long as the dialog on the stack, so they can still be read after it has
    // closed. Texts are taken as typed, without trimming; an emptied box stores an empty position.
    for (int i = 0; i < rows.size(); ++i)
        rows[i].Position = edits[i]->text();
    return true;
}

} // namespace zq
