#pragma once
// What the framework and the shell rely on of the stock and business reports.
#include <QList>
#include <QStringList>

#include "ElementIntf.h"

namespace zq {

// One chart's bars, left to right: a value and its category label each.
struct TChartSeries
{
    QList<double> Values;
    QStringList Labels;
};

// The chart source of the monthly figures: the chart page draws charts 1 to 10 from it.
struct IChartSource : IInterface
{
    ZQ_IID(IInterface, "{4E10AEF6-5BA3-4B0C-906C-005E26E64F49}")
    // Fills the series of chart index; 0 when that chart exists, 1 otherwise (series untouched).
    // Plain figures: the engine knows no chart widget, the drawer turns them into bars.
    virtual HResult FillSeries(TChartSeries &series, int index) = 0;
    virtual QString GetSeriesTitle(int index) = 0;
};
using IChartSeriesSource = IChartSource;

} // namespace zq
