#pragma once
// How a product account book, which lies below the reports, creates the report folders of a
// session (the stock management folder, the business analysis folder). The reports install the
// service at start-up; until then the tree has no report folders.
#include <functional>

#include "AccountBookIntf.h"

namespace zq {

struct TReportServices
{
    // The top element with that GUID (the stock folder, the business folder), not yet
    // registered; null for one this build lacks.
    std::function<Ref<IInterface>(ISqlAccountBookElement *book, const Guid &id)> NewTopElement;
};

const TReportServices &ReportServices();
void SetReportServices(const TReportServices &services);

} // namespace zq
