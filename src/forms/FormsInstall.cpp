#include "FormsInstall.h"

#include "documents/TradeVoucher.h"
#include "forms/documents/FmAdjustVrPrice.h"
#include "framework/components/UserMessages.h"

namespace zq {

void InstallForms()
{
    SetAdjustPriceRunner(RunAdjustPriceDialogDefault);
    InstallUnscopedQuestions();
}

} // namespace zq
