/*
 * Keeps one shared set of makers, created at the first call.
 */
#include "ReportFormMakers.h"

namespace zq {

TReportFormMakers &ReportFormMakers()
{
    static TReportFormMakers makers;
    return makers;
}

} // namespace zq
