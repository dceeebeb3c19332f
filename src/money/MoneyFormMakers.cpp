/*
 * Holds the program's single set of form makers, empty until filled.
 */
#include "MoneyFormMakers.h"

namespace zq {

TMoneyFormMakers &MoneyFormMakers()
{
    static TMoneyFormMakers makers;
    return makers;
}

} // namespace zq
