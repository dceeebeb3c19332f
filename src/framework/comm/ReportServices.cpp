/*
 * Holds one program-wide service record, created on first use, whose NewTopElement stays empty
 * until set.
 */
#include "ReportServices.h"

namespace zq {

namespace {

TReportServices &reportStore()
{
    static TReportServices s;
    return s;
}

} // namespace

const TReportServices &ReportServices()
{
    return reportStore();
}

void SetReportServices(const TReportServices &s)
{
    reportStore() = s;
}

} // namespace zq
