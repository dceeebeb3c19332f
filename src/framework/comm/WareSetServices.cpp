#include "WareSetServices.h"

namespace zq {

static TWareSetServices &services()
{
    static TWareSetServices s;
    return s;
}

const TWareSetServices &WareSetServices()
{
    return services();
}

void SetWareSetServices(const TWareSetServices &s)
{
    services() = s;
}

} // namespace zq
