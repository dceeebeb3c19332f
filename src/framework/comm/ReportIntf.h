#pragma once
// What the framework and the shell rely on of the stock and business reports.
#include "ElementIntf.h"

class QAbstractBarSeries;

namespace zq {

// The chart source of the monthly figures: the chart page draws charts 1 to 10 from it.
struct IChartSource : IInterface
{
    ZQ_IID(IInterface, "{4E10AEF6-5BA3-4B0C-906C-005E26E64F49}")
    // Fills the series of chart index; 0 when that chart exists, 1 otherwise (series untouched).
    virtual HResult FillSeries(QAbstractBarSeries *series, int index) = 0;
    virtual QString GetSeriesTitle(int index) = 0;
};
using IChartSeriesSource = IChartSource;

} // namespace zq
