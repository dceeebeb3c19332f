/*
 * Keeps the program's one set of form makers, created empty on first use.
 */
#include "DocumentFormMakers.h"

namespace zq {

TDocumentFormMakers &DocumentFormMakers()
{
    static TDocumentFormMakers makers;
    return makers;
}

} // namespace zq
