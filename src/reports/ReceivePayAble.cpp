/*
 * Lists the customers who owe and the providers who are owed, and fills the two report folders.
 * Each list builds its statement from a saved query, and the shared base turns every record into a
 * row made by the list's own newRow. Values pass from record to row by position alone, so a
 * statement's column order and the row's field numbering must change together.
 */
#include "ReceivePayAble.h"

#include <algorithm>

#include "BestSeller.h"
#include "ProfitPage.h"
#include "WareLedger.h"
#include "YMMoney.h"
#include "documents/DocumentKinds.h"
#include "framework/comm/Format.h"

namespace zq {

int TReceiveAbleCustomerElement::GetColumnHidden(int column)
{
    // A 0 keeps a column on view and -1 hides it, so an index not named here is hidden. Column 11
    // is shown here but not for providers, which show 15 instead.
    switch (column) {
    case 0:
    case 1:
    case 2:
    case 4:
    case 8:
    case 9:
    case 10:
    case 11:
        return 0;
    }
    return -1;
}

int TPayAbleProviderElement::GetColumnHidden(int column)
{
    switch (column) {
    case 0:
    case 1:
    case 2:
    case 4:
    case 8:
    case 9:
    case 10:
    case 15:
        return 0;
    }
    return -1;
}

QString TOrganBalanceList::GetHref()
{
    return Format(QStringLiteral("%s.folders[%s]"),
                  {GUID_BusinessPerformanceManager.toString(), GetID().toString()});
}

HResult TOrganBalanceList::CreateItemFromFields(IRecordset *fields, Ref<IInterface> &element)
{
    element = nullptr;
    if (!fields)
        return E_FAIL;
    // newRow picks the row type, so this loop serves both lists.
    Ref<TDBBaseElement> row = newRow();
    row->SetAccountBook(GetAccountBook().get());
    const int n = fields->FieldCount();
    // The position in the select is the field index: IID arrives as 0, SerialCode as 6, and the
    // closing balance as 20 for a customer but 17 for a provider.
    for (int i = 0; i < n; ++i)
        row->SetFieldValue(i, fields->Value(i));
    // The row is marked as loaded because its values have just come from the record.
    row->SqlOp()->SetState(ssLoaded);
    element = identity(static_cast<IViewElement *>(row.get()));
    return S_OK;
}

TBoundStatement TReceiveAbleCustomer::GetListStatement()
{
    const QString columns = QStringLiteral("select  IID,PathIID,Status,Comments,EstablishTime,ModifiedTime, "
                                           "SerialCode,CustomerName,Spokesman_Name,"
                                           "Address,Phone,ZIP,Fax,Email,TaxCode,Bankofdeposit,Acount,"
                                           "PriceRate,PriceStyle,MaxReceiveAble,ReceiveAble "
                                           "From ");
    const QString from = SavedQuerySQL(QStringLiteral("Fn_ReceiveAbleCustomer"));
    // Without a saved query the statement text stays empty, rather than ending in a bare "From".
    return {from.isEmpty() ? QString() : columns + from + QLatin1Char(';'), {}};
}

Ref<TDBBaseElement> TReceiveAbleCustomer::newRow()
{
    return Ref<TDBBaseElement>(make<TReceiveAbleCustomerElement>().get());
}

TBoundStatement TPayAbleProvider::GetListStatement()
{
    const QString columns =
        QStringLiteral("select IID,PathIID,Status,Comments,EstablishTime,ModifiedTime, "
                       "SerialCode,ProviderName,Spokesman_Name,"
                       "Address,Phone,ZIP,Fax,Email,TaxCode,Bankofdeposit,Acount,PayAble From ");
    const QString from = SavedQuerySQL(QStringLiteral("Fn_PayAbleProvider"));
    return {from.isEmpty() ? QString() : columns + from + QLatin1Char(';'), {}};
}

Ref<TDBBaseElement> TPayAbleProvider::newRow()
{
    return Ref<TDBBaseElement>(make<TPayAbleProviderElement>().get());
}

HResult TBusinessperformanceManager::DoLoad()
{
    // Emptying the folder first keeps a repeated load from listing its pages twice.
    GetItems()->Clear();
    GetItems()->Add(identity(static_cast<IViewElement *>(make<TProfitPageElement>().get())));
    GetItems()->Add(identity(static_cast<IViewElement *>(make<TAllYMMoney>().get())));
    GetItems()->Add(identity(static_cast<IViewElement *>(make<TChartHttpPageElement>().get())));
    GetItems()->Add(identity(static_cast<IViewElement *>(make<TBestSellerWare>().get())));
    GetItems()->Add(identity(static_cast<IViewElement *>(make<TReceiveAbleCustomer>().get())));
    GetItems()->Add(identity(static_cast<IViewElement *>(make<TPayAbleProvider>().get())));
    return S_OK;
}

HResult TTodayCheckManager::DoLoad()
{
    GetItems()->Clear();
    GetItems()->Add(identity(static_cast<IViewElement *>(make<TTodayOutWare>().get())));
    GetItems()->Add(identity(static_cast<IViewElement *>(make<TTodayInWare>().get())));
    std::vector<const TDocumentKind *> kinds;
    for (const TDocumentKind &kind : DocumentKinds())
        if (kind.NewTodayList)
            kinds.push_back(&kind);
    // The stable sort keeps kinds of equal TodayPlace in their DocumentKinds order: places 2, 1, 2
    // become 1, then the first 2, then the second.
    std::stable_sort(kinds.begin(), kinds.end(),
                     [](auto *a, auto *b) { return a->TodayPlace < b->TodayPlace; });
    for (const TDocumentKind *kind : kinds)
        GetItems()->Add(kind->NewTodayList());
    return S_OK;
}

} // namespace zq
