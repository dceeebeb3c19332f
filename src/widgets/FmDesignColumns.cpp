/*
 * Lets the user tick, reorder and rename the columns of a layout. The editor object holds the
 * working entries and the list widget mirrors them by row: a button command changes the editor
 * first and then rebuilds the list through fillList, while a tick goes the other way through
 * itemChanged. The flag filling_ separates the two directions, so that changes made by code are
 * not taken for the user's. OK copies the ticks back and calls the editor's Accept; cancel just
 * closes the dialog.
 */
#include "FmDesignColumns.h"
#include "UserMessages.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace zq {

TFmDesignColumns::TFmDesignColumns(TColumnsAbleOp &layout, QWidget *parent) : QDialog(parent), editor_(layout)
{
    setWindowTitle(QStringLiteral("自定义显示列"));
    List = new QListWidget(this);
    List->setUniformItemSizes(true);
    EAsDefault = new QCheckBox(QStringLiteral("设为默认值"), this);
    BtnUp = new QPushButton(QStringLiteral("上移"), this);
    BtnDown = new QPushButton(QStringLiteral("下移"), this);
    BtnReLoc = new QPushButton(QStringLiteral("重置数据"), this);
    BtnSystemDefault = new QPushButton(QStringLiteral("系统缺省"), this);
    BtnRename = new QPushButton(QStringLiteral("更改列名"), this);
    BtnOK = new QPushButton(QStringLiteral("确定"), this);
    BtnCancel = new QPushButton(QStringLiteral("取消"), this);
    BtnOK->setDefault(true);

    auto *side = new QVBoxLayout;
    for (QPushButton *b : {BtnUp, BtnDown, BtnReLoc, BtnSystemDefault, BtnRename})
        side->addWidget(b);
    side->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(List, 1);
    top->addLayout(side);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(EAsDefault);
    bottom->addStretch();
    bottom->addWidget(BtnOK);
    bottom->addWidget(BtnCancel);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top, 1);
    main->addLayout(bottom);

    connect(BtnUp, &QPushButton::clicked, this, &TFmDesignColumns::AcUp);
    connect(BtnDown, &QPushButton::clicked, this, &TFmDesignColumns::AcDown);
    connect(BtnReLoc, &QPushButton::clicked, this, &TFmDesignColumns::AcReLoc);
    connect(BtnSystemDefault, &QPushButton::clicked, this, &TFmDesignColumns::AcSystemDefault);
    connect(BtnRename, &QPushButton::clicked, this, &TFmDesignColumns::AcRenameItem);
    connect(BtnOK, &QPushButton::clicked, this, &TFmDesignColumns::acOK);
    connect(BtnCancel, &QPushButton::clicked, this, &TFmDesignColumns::acCancel);
    // Connected before the first fillList, which is harmless because filling_ mutes the handler
    // while rows are built.
    connect(List, &QListWidget::itemChanged, this, &TFmDesignColumns::itemChanged);
    fillList();
    if (List->count() > 0)
        List->setCurrentRow(0);
}

void TFmDesignColumns::fillList()
{
    filling_ = true;
    // Read before clear(), which loses the current row.
    const int current = List->currentRow();
    List->clear();
    for (int i = 0; i < editor_.Entries.size(); ++i) {
        auto *item = new QListWidgetItem(editor_.Texts.value(i), List);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The item already belongs to the list, so this emits itemChanged; filling_ keeps it from
        // reaching the editor.
        item->setCheckState(editor_.Entries[i].Visible ? Qt::Checked : Qt::Unchecked);
    }
    if (current >= 0 && current < List->count())
        List->setCurrentRow(current);
    filling_ = false;
}

void TFmDesignColumns::itemChanged(QListWidgetItem *item)
{
    if (filling_)
        return;
    editor_.SetChecked(List->row(item), item->checkState() == Qt::Checked);
    // The first column cannot be hidden.
    if (List->count() > 0 && List->item(0)->checkState() != Qt::Checked) {
        // Setting the tick emits itemChanged again; the flag stops that second round.
        filling_ = true;
        List->item(0)->setCheckState(Qt::Checked);
        filling_ = false;
    }
}

void TFmDesignColumns::AcUp()
{
    const int row = List->currentRow();
    if (editor_.MoveUp(row)) {
        fillList();
        // fillList restored the old row number, where the neighbour now stands. Selecting row - 1
        // stays with the moved column, so pressing again moves it further: from row 3 to 2, then
        // to 1.
        List->setCurrentRow(row - 1);
    }
}

void TFmDesignColumns::AcDown()
{
    const int row = List->currentRow();
    if (editor_.MoveDown(row)) {
        fillList();
        List->setCurrentRow(row + 1);
    }
}

void TFmDesignColumns::AcReLoc()
{
    editor_.Reload();
    fillList();
}

void TFmDesignColumns::AcSystemDefault()
{
    editor_.SystemDefault();
    fillList();
}

void TFmDesignColumns::AcRenameItem()
{
    const int index = List->currentRow();
    // The current row is -1 when nothing is selected.
    if (index < 0 || index >= editor_.Entries.size())
        return;
    // The question starts from the present caption and returns the answer in the same variable.
    // The list is rebuilt only if the user confirmed and the editor took the name.
    QString text = editor_.Entries[index].Caption;
    if (AskUserForText(QStringLiteral("显示名称"), QStringLiteral("请输入新的显示名称"), text) &&
        editor_.Rename(index, text))
        fillList();
}

void TFmDesignColumns::acOK()
{
    // The ticks on screen have the last word, including that of a first row which itemChanged
    // ticked again without telling the editor. This has to precede Accept.
    for (int i = 0; i < List->count() && i < editor_.Entries.size(); ++i)
        editor_.Entries[i].Visible = List->item(i)->checkState() == Qt::Checked;
    editor_.Accept(EAsDefault->isChecked());
    accept();
}

void TFmDesignColumns::acCancel()
{
    reject();
}

int ShowDesignColumns(TColumnsAbleOp &layout)
{
    TFmDesignColumns form(layout, QApplication::activeWindow());
    // Closing the window counts as a cancel.
    return form.exec() == QDialog::Accepted ? 0 : 1;
}

void InstallDesignColumnsDialog()
{
    // The handler passes on the dialog's result: 0 confirmed, 1 cancelled.
    SetDesignColumnsHandler([](TColumnsAbleOp &layout) { return ShowDesignColumns(layout); });
}

} // namespace zq
