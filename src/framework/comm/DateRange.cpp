/*
 * Finds the calendar period around a moment by taking its first date and the first date of the
 * next period, both at midnight.
 */
#include "DateRange.h"

namespace zq {

namespace {

// Both dates must be valid; fromQDate gives an empty optional otherwise.
TDateRange between(const QDate &first, const QDate &next)
{
    return {*TDateTime::fromQDate(first), *TDateTime::fromQDate(next)};
}

} // namespace

void DayRange(TDateTime date, TDateRange &range)
{
    const QDate d = date.toQDate();
    range = between(d, d.addDays(1));
}

void WeekRange(TDateTime date, TDateRange &range)
{
    const QDate d = date.toQDate();
    // For a Sunday, 1 - 7 goes back six days.
    const QDate monday = d.addDays(1 - d.dayOfWeek()); // dayOfWeek: Monday 1 .. Sunday 7
    range = between(monday, monday.addDays(7));
}

void MonthRange(TDateTime date, TDateRange &range)
{
    const QDate d = date.toQDate();
    const QDate first(d.year(), d.month(), 1);
    range = between(first, first.addMonths(1));
}

void YearRange(TDateTime date, TDateRange &range)
{
    const QDate d = date.toQDate();
    const QDate first(d.year(), 1, 1);
    range = between(first, first.addYears(1));
}

} // namespace zq
