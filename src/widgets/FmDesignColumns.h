#pragma once
// The design dialog of a column layout ("自定义显示列"): which columns show, their order and
// their captions.
#include <QDialog>

#include "framework/opclass/ColumnsAble.h"

class QCheckBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace zq {

class TFmDesignColumns : public QDialog
{
public:
    explicit TFmDesignColumns(TColumnsAbleOp &layout, QWidget *parent = nullptr);

    // The commands of the buttons, also for tests.
    void AcUp();
    void AcDown();
    void AcReLoc();
    void AcSystemDefault();
    void AcRenameItem();
    void acOK();
    void acCancel();

    TDesignColumnsEditor &Editor() { return editor_; }
    QListWidget *List = nullptr;
    QCheckBox *EAsDefault = nullptr;
    QPushButton *BtnUp = nullptr, *BtnDown = nullptr, *BtnReLoc = nullptr, *BtnSystemDefault = nullptr,
                *BtnRename = nullptr, *BtnOK = nullptr, *BtnCancel = nullptr;

private:
    void fillList();
    void itemChanged(QListWidgetItem *item);

    TDesignColumnsEditor editor_;
    bool filling_ = false;
};

// Shows the dialog modally for a layout: 0 confirmed, 1 cancelled.
int ShowDesignColumns(TColumnsAbleOp &layout);
// Makes the layouts' "自定义显示列" open this dialog.
void InstallDesignColumnsDialog();

} // namespace zq
