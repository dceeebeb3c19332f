#pragma once
#include "DateTime.h"

namespace zq {

// A period of the lists of today, this week, this month and this year.
// Start is the first moment of the period and End the first moment of the next one: a row
// belongs to the period when Start <= time < End. Nothing stamped late in the last second
// (or millisecond) of a day falls between two periods.
struct TDateRange
{
    TDateTime Start;
    TDateTime End;

    bool contains(TDateTime t) const { return Start <= t && t < End; }
    friend bool operator==(const TDateRange &, const TDateRange &) = default;
};

// The day, the week (Monday to Sunday), the month and the year that contain the date.
void DayRange(TDateTime date, TDateRange &range);
void WeekRange(TDateTime date, TDateRange &range);
void MonthRange(TDateTime date, TDateRange &range);
void YearRange(TDateTime date, TDateRange &range);

} // namespace zq
