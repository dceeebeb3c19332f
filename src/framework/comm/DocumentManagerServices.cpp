#include "DocumentManagerServices.h"

namespace zq {

static TDocumentManagerServices &services()
{
    static TDocumentManagerServices s;
    return s;
}

const TDocumentManagerServices &DocumentManagerServices()
{
    return services();
}

void SetDocumentManagerServices(const TDocumentManagerServices &s)
{
    services() = s;
}

} // namespace zq
