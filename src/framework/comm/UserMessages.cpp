/*
 * Passes messages and questions to the program object's message box; TellUser drops the button
 * that AskUser returns.
 */
#include "UserMessages.h"

#include "GlobalProgram.h"

namespace zq {

void TellUser(const QString &text, const QString &caption, int flags)
{
    AskUser(text, caption, flags);
}

int AskUser(const QString &text, const QString &caption, int flags)
{
    return GlobalProgram ? GlobalProgram->MessageBox(text, caption, flags) : int(IDCANCEL);
}

} // namespace zq
