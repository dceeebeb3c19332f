#pragma once
// The money documents' forms, handed over by the forms' layer at start-up (InstallForms). Without
// a maker the document has no form and its commands that need one are shown disabled.
#include <functional>

#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/ActionIntf.h"

namespace zq {

struct TMoneyKind;
struct TInvoiceKind;

struct TMoneyFormMakers
{
    std::function<Ref<IEditDialog>(const TMoneyKind &kind, ISqlAccountBookElement *book)> Money;
    std::function<Ref<IEditDialog>(ISqlAccountBookElement *book)> Journal;
    std::function<Ref<IEditDialog>(const TInvoiceKind &kind, ISqlAccountBookElement *book)> Invoice;
};
TMoneyFormMakers &MoneyFormMakers();

} // namespace zq
