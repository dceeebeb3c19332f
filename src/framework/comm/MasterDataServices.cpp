/*
 * Keeps one service table for the whole process; until it is set, its functions are empty and
 * calling one throws.
 */
#include "MasterDataServices.h"

namespace zq {

static TMasterDataServices &masterDataStore()
{
    static TMasterDataServices s;
    return s;
}

const TMasterDataServices &MasterDataServices()
{
    return masterDataStore();
}

void SetMasterDataServices(const TMasterDataServices &s)
{
    masterDataStore() = s;
}

} // namespace zq
