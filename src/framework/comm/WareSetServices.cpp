/*
 * Keeps one process-wide set of services, empty at first use and replaced as a whole.
 */
#include "WareSetServices.h"

namespace zq {

static TWareSetServices &wareSetStore()
{
    static TWareSetServices s;
    return s;
}

const TWareSetServices &WareSetServices()
{
    return wareSetStore();
}

void SetWareSetServices(const TWareSetServices &s)
{
    wareSetStore() = s;
}

} // namespace zq
