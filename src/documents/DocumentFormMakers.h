#pragma once
// The windows the documents open are widgets: the forms' layer hands them over at start-up
// (InstallForms, forms/FormsInstall.h). Without a maker (a program of the engine alone) the
// command that needs it is shown disabled.
#include <functional>

#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/ActionIntf.h"
#include "framework/comm/Currency.h"
#include "framework/comm/InterfaceList.h"

namespace zq {

struct TTradeKind;

struct TDocumentFormMakers
{
    std::function<Ref<IEditDialog>(const TTradeKind &kind, ISqlAccountBookElement *book)> Trade;
    std::function<Ref<IEditDialog>(ISqlAccountBookElement *book)> Transfer;
    std::function<Ref<IEditDialog>(ISqlAccountBookElement *book)> Quotation;
    std::function<Ref<IEditDialog>(ISqlAccountBookElement *book)> Assembly;
    // The settlement price dialog of a posted receipt or issue: false when cancelled.
    std::function<bool(ISqlAccountBookElement *book, const Currency &oldPrice, Currency &newPrice,
                       QString &note)>
        AdjustPrice;
    // The parts the user picks in the part folder's selection dialog for a typed text (empty: any);
    // null when none.
    std::function<Ref<IInterfaceList>(ISqlAccountBookElement *book, const QString &text)> ChooseWares;
};
TDocumentFormMakers &DocumentFormMakers();

} // namespace zq
