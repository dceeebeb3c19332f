#pragma once
// The reports' drawings need the charts library's widgets: the forms' layer hands the drawer over
// at start-up (InstallForms). Without it the chart page says that it cannot draw.
#include <functional>

#include <QString>

#include "framework/comm/ReportIntf.h"

namespace zq {

struct TReportFormMakers
{
    // Draws chart index of the source as a PNG picture into fileName; the source's answer, E_FAIL
    // when the picture cannot be written.
    std::function<HResult(IChartSource *source, int index, const QString &fileName)> DrawChart;
};
TReportFormMakers &ReportFormMakers();

} // namespace zq
