/*
 * Spells out a funds figure with its parts and gathers those parts from a book.
 */
#include "Funds.h"

#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/Format.h"

namespace zq {

QString TFunds::Parts(const QString &startLabel) const
{
    return Format(QStringLiteral("%0:s=%1:s%2:s+收款%3:s-付款%4:s+资金往来%5:s-费用%6:s"),
                  {CurrToStr(Total()), startLabel, CurrToStr(start), CurrToStr(received), CurrToStr(paid),
                   CurrToStr(journal), CurrToStr(charges)});
}

TFunds BookFunds(IZqAccountBookElement *book)
{
    if (!book)
        return {};
    // The values fill TFunds by position, so they must keep the order of its fields.
    return {book->GetCashBalance(), book->GetTotalReceived(), book->GetTotalPaid(), book->GetTotalJournal(),
            book->GetTotalCharge()};
}

} // namespace zq
