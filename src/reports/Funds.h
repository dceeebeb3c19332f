#pragma once
// The funds figure ("流动资金") that the overview, the home page and the monthly list show: the cash
// the book started with plus every money movement it records. One definition for every page, so
// that the same month reads the same figure wherever it is shown.
#include <QString>

#include "framework/comm/Currency.h"

namespace zq {

struct IZqAccountBookElement;

struct TFunds
{
    Currency start;    // the funds before these movements (the cash in hand, or the month before)
    Currency received; // money received
    Currency paid;     // money paid
    Currency journal;  // fund vouchers: income less expense
    Currency charges;  // charges of assemblies and other generated expenses

    Currency Total() const { return start + received - paid + journal - charges; }
    // The figure with its parts in the order they add up, for instance
    // "-1370=期初现金0+收款1050-付款2100+资金往来-300-费用20"; startLabel names the start.
    QString Parts(const QString &startLabel) const;
};

// The book's funds as they are now: its cash balance and all counted money movements.
TFunds BookFunds(IZqAccountBookElement *book);

} // namespace zq
