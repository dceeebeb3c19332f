#include "MasterDataServices.h"

namespace zq {

static TMasterDataServices &services()
{
    static TMasterDataServices s;
    return s;
}

const TMasterDataServices &MasterDataServices()
{
    return services();
}

void SetMasterDataServices(const TMasterDataServices &s)
{
    services() = s;
}

} // namespace zq
