#pragma once
// The batch-import wizard of the part, customer and provider folders ("批量数据导入向导"): choose
// a workbook (or, for parts, a catalogue server), a sheet, map its columns, preview the rows with
// their faults, finish. One wizard for the three kinds, driven by the import kind.
#include <functional>
#include <memory>

#include <QDialog>

#include "masterdata/Import.h"
#include "framework/comm/Workbook.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;

namespace zq {

class TFmBatchImportWizard : public QDialog
{
public:
    enum Page { First, SelectDs, AnasysExcel, FdAlign, RsToCellset, SrvQuery };

    TFmBatchImportWizard(const TImportKind &kind, ISqlAccountBookElement *book, const Guid &folder,
                         QWidget *parent = nullptr);
    ~TFmBatchImportWizard() override;

    TImportCollection &Rows() { return *rows_; }
    int CurrentPage() const;

    // The controls, for the tests that drive the wizard as a user does.
    QPushButton *BackButton() const { return back_; }
    QPushButton *NextButton() const { return next_; }
    QPushButton *CancelButton() const { return cancel_; }
    QRadioButton *ServerSource() const { return serverSource_; }
    QLineEdit *FileName() const { return fileName_; }
    QLineEdit *ServerName() const { return serverName_; }
    QLabel *SheetsHeader() const { return sheetsHeader_; }
    QListWidget *Sheets() const { return sheets_; }
    QTableWidget *SheetPreview() const { return sheetPreview_; }
    QTableWidget *Mapping() const { return mapping_; }
    QCheckBox *ImportIID() const { return importIID_; }
    QComboBox *IIDColumn() const { return iidColumn_; }
    QTableWidget *Preview() const { return preview_; }
    QLabel *PreviewNote() const { return previewNote_; }
    QPlainTextEdit *ServerResult() const { return serverResult_; }
    // The combo box of a mapping row.
    QComboBox *MappingChoice(int row) const;

    // The catalogue server's limits (tests shorten them).
    TCatalogueLimits CatalogueLimits;
    // The rows the preview shows at most (tests shorten it).
    int PreviewRows = 1000;

protected:
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void goNext();
    void goBack();
    void showPage(Page page);
    void openWorkbook();
    void previewSheet();
    void buildMapping();
    void previewSheetRows();
    void fetchServer();
    void showRows();
    void chooseFile();

    const TImportKind &kind_;
    Ref<ISqlAccountBookElement> book_;
    Guid folder_;
    std::unique_ptr<TImportCollection> rows_;
    TWorkbook workbook_;
    QStringList sheetColumns_;
    QByteArray catalogue_;
    bool fromServer_ = false;

    QStackedWidget *pages_ = nullptr;
    QPushButton *back_ = nullptr, *next_ = nullptr, *cancel_ = nullptr;
    QRadioButton *excelSource_ = nullptr, *serverSource_ = nullptr;
    QLineEdit *fileName_ = nullptr, *serverName_ = nullptr;
    QLabel *sheetsHeader_ = nullptr;
    QListWidget *sheets_ = nullptr;
    QTableWidget *sheetPreview_ = nullptr, *mapping_ = nullptr, *preview_ = nullptr;
    QCheckBox *importIID_ = nullptr;
    QComboBox *iidColumn_ = nullptr;
    QPlainTextEdit *serverResult_ = nullptr;
    QLabel *previewNote_ = nullptr;
};

// The folder command's import: runs the wizard for the folder's kind and saves what it collected,
// then shows the summary. 0 done, 1 cancelled or no import for the module.
HResult RunBatchImport(IInterface *folder, const Guid &module);

// How the wizard is run: true when it ended with finish. Tests replace it.
using TImportWizardRunner = std::function<bool(TFmBatchImportWizard &)>;
void SetImportWizardRunner(TImportWizardRunner runner);

// Makes the folders' import command run the wizard.
void InstallBatchImport();

} // namespace zq
