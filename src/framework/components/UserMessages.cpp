#include "UserMessages.h"

#include "framework/comm/GlobalProgram.h"

namespace zq {

void TellUser(const QString &text, const QString &caption, int flags)
{
    AskUser(text, caption, flags);
}

int AskUser(const QString &text, const QString &caption, int flags)
{
    return GlobalProgram ? GlobalProgram->MessageBox(text, caption, flags) : int(IDCANCEL);
}

int ShowUserMessage(const TUserMessage &message)
{
    return AskUser(message.Text, message.Caption, message.Flags);
}

void InstallUnscopedQuestions()
{
    SetUnscopedQuestionHandler(ShowUserMessage);
}

} // namespace zq
