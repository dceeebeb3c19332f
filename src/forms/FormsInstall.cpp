/*
 * Fills the engine's tables of makers with functions from the forms side, so that a call through a
 * table ends in a form being built or a dialog being run. A maker such as NewAssemblyForm hands
 * back an editor for the caller to open, while the stock-take and assembly-model lambdas run a
 * dialog to its end and pass a result back. The tables are reached by reference and assigned in
 * place, so InstallForms has to run before an entry is called.
 */
#include "FormsInstall.h"

#include <QApplication>

#include "accountbook/BookToolsMenu.h"
#include "documents/DocumentFormMakers.h"
#include "forms/accountbook/BookFileDialogs.h"
#include "forms/accountbook/FmNewAccountBookWizard.h"
#include "forms/documents/AssemblyForm.h"
#include "forms/documents/FmAdjustVrPrice.h"
#include "forms/documents/MoveWareForm.h"
#include "forms/documents/QuotationForm.h"
#include "forms/documents/TradeForm.h"
#include "forms/masterdata/FmAccountHeading.h"
#include "forms/masterdata/FmMasterRecord.h"
#include "forms/masterdata/FmMyCompany.h"
#include "forms/masterdata/FmWare.h"
#include "forms/masterdata/FmWareAssembly.h"
#include "forms/masterdata/FmWareInventory.h"
#include "forms/masterdata/FmWareStockPosition.h"
#include "forms/masterdata/ImportWizard.h"
#include "forms/money/InVoiceForm.h"
#include "forms/money/MoneyForm.h"
#include "widgets/BarChart.h"
#include "widgets/ExportHandOver.h"
#include "widgets/WareLineGrid.h"
#include "masterdata/MasterForms.h"
#include "money/MoneyFormMakers.h"
#include "reports/ReportFormMakers.h"
#include "widgets/UserMessages.h"

namespace zq {

namespace {

void installBookTools()
{
    TBookToolDialogs &d = BookToolDialogs();
    d.SaveFile = ChooseBackupFileToSave;
    d.OpenFile = ChooseBackupFileToOpen;
    // The parent is looked up when the wizard is opened, not at start-up, when there may be no
    // active window yet.
    d.RebuildWizard = [](const QString &current, TRebuildChoice &choice) {
        return TFmNewAccountBookWizard::Run(QApplication::activeWindow(), current, choice);
    };
}

void installMasterForms()
{
    TMasterFormMakers &m = MasterFormMakers();
    m.Record = NewRecordForm;
    m.Ware = [] { return NewEditDialog<TFmWare>(); };
    m.AccountHeading = [](ISqlAccountBookElement *book) {
        auto *form = new TFmAccountHeading;
        // The reference is taken before the book is handed over, so the form already has an owner
        // while SetAccountBook runs.
        Ref<IEditDialog> dialog(static_cast<IEditDialog *>(form));
        form->SetAccountBook(book);
        return dialog;
    };
    m.MyCompany = [] { return NewEditDialog<TFmMyCompany>(); };
    m.StockTake = [](const QString &wareName, const QList<TStockTakeRow> &rows,
                     QList<std::pair<Guid, Currency>> &counted) {
        // The dialog lives on the stack for this one call. counted is written after the dialog was
        // accepted, so a cancelled stock-take leaves the caller's list as it was.
        TFmWareInventory dialog(wareName);
        for (const TStockTakeRow &row : rows)
            dialog.AddRow(row.Room, row.Label, row.Stock, row.DecimalUnit);
        if (!RunMasterDialog(dialog))
            return false;
        counted = dialog.Counted();
        return true;
    };
    m.AssemblyModel = [](IWareElement *ware, const Ref<IWareSet> &lines, const QString &comments,
                         ISqlAccountBookElement *book, Currency &cost) {
        TFmWareAssemblymodel dialog(ware, lines, comments, book);
        if (!RunMasterDialog(dialog))
            return false;
        // As with the stock-take, the caller's cost changes on acceptance alone.
        cost = dialog.Cost();
        return true;
    };
    // The ware element keeps its editor in a static setter and not in the table m.
    TWareElement::SetStockPositionEditor(EditStockPositions);
    InstallBatchImport();
}

} // namespace

void InstallForms()
{
    TDocumentFormMakers &documents = DocumentFormMakers();
    documents.Trade = NewTradeForm;
    documents.Transfer = NewMoveWareForm;
    documents.Quotation = NewQuotationForm;
    documents.Assembly = NewAssemblyForm;
    documents.AdjustPrice = RunAdjustPriceDialogDefault;
    documents.ChooseWares = ChooseWares;

    TMoneyFormMakers &money = MoneyFormMakers();
    money.Money = NewMoneyForm;
    money.Journal = NewJournalForm;
    money.Invoice = NewInvoiceForm;

    ReportFormMakers().DrawChart = [](IChartSource *source, int index, const QString &fileName) {
        return DrawBarChartToFile(source, index, fileName);
    };
    installBookTools();
    installMasterForms();
    InstallUnscopedQuestions();
    InstallExportHandOver();
}

} // namespace zq
