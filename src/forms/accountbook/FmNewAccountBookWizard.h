#pragma once
// The rebuild wizard: how the new book is made, what it keeps of the current one, where it goes.
#include <QDialog>

#include "accountbook/BookToolsMenu.h"

class QCheckBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeView;

namespace zq {

class TFmNewAccountBookWizard : public QDialog
{
public:
    TFmNewAccountBookWizard(QWidget *parent, const QString &currentFile);

    // Shows the wizard modally; true with the choice on the finish button.
    static bool Run(QWidget *parent, const QString &currentFile, TRebuildChoice &choice);

    TRebuildKind GetCreateKind() const;
    int GetKeepFlags() const;
    QString GetTargetFileName() const;
    // The folder must exist and the name must be given; an existing file is refused.
    bool ValidateTarget();
    QString GetSummaryText() const;
    TRebuildChoice Choice() const;

    QString Folder() const;
    void SetFolder(const QString &folder);
    int Page() const;

    QStackedWidget *Pages = nullptr;
    QPushButton *BackButton = nullptr, *NextButton = nullptr, *CancelButton = nullptr;
    QRadioButton *RbBlank = nullptr, *RbCreateBy = nullptr, *RbCreateByInit = nullptr;
    QCheckBox *EO2 = nullptr, *Eo21 = nullptr, *EO22 = nullptr, *EO23 = nullptr, *EO24 = nullptr,
              *EO25 = nullptr, *EO26 = nullptr, *EO1 = nullptr, *EDefaultFile = nullptr, *EAutoOpen = nullptr;
    QTreeView *FolderTree = nullptr;
    QLineEdit *EAccountBookFileName = nullptr;

    void reject() override;

private:
    void next();
    void back();
    void showPage(int page);
    QFileSystemModel *folders_ = nullptr;
    QLabel *summary_ = nullptr;
};

} // namespace zq
