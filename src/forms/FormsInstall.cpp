#include "FormsInstall.h"

#include "documents/TradeVoucher.h"
#include "forms/documents/FmAdjustVrPrice.h"

namespace zq {

void InstallForms()
{
    SetAdjustPriceRunner(RunAdjustPriceDialogDefault);
}

} // namespace zq
