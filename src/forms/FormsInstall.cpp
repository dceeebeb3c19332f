#include "FormsInstall.h"

#include "documents/DocumentFormMakers.h"
#include "forms/documents/AssemblyForm.h"
#include "forms/documents/FmAdjustVrPrice.h"
#include "forms/documents/MoveWareForm.h"
#include "forms/documents/QuotationForm.h"
#include "forms/documents/TradeForm.h"
#include "forms/money/InVoiceForm.h"
#include "forms/money/MoneyForm.h"
#include "framework/components/BarChart.h"
#include "framework/components/WareLineGrid.h"
#include "money/MoneyFormMakers.h"
#include "reports/ReportFormMakers.h"

namespace zq {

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
}

} // namespace zq
