/*
 * Holds the one set of form makers, shared by reference program-wide.
 */
#include "MasterForms.h"

namespace zq {

TMasterFormMakers &MasterFormMakers()
{
    static TMasterFormMakers makers;
    return makers;
}

} // namespace zq
