#include "ReportServices.h"

namespace zq {

namespace {

TReportServices &services()
{
    static TReportServices s;
    return s;
}

} // namespace

const TReportServices &ReportServices()
{
    return services();
}

void SetReportServices(const TReportServices &s)
{
    services() = s;
}

} // namespace zq
