#pragma once
// The window layer's side of the user's conversation with the engine: forms show a message or
// ask a question at once (TellUser / AskUser); commands that run engine operations run them with
// RunWithUser, which shows what the operation said and asks what it needs, then calls it again.
// All of it goes to the program object, which shows the box or lets its dialog answerer answer.
// Without a program object nothing is shown.
#include <QString>

#include "framework/comm/Conversation.h"

namespace zq {

// A message: text, caption and icon as the program's message box takes them.
void TellUser(const QString &text, const QString &caption, int flags);
// A question: the button pressed (TMessageBoxResult); Cancel without a program object, so a
// confirmation counts as declined.
int AskUser(const QString &text, const QString &caption, int flags);

// A box shown through the program object: the button pressed.
int ShowUserMessage(const TUserMessage &message);

// The window the user works in when a command starts; what a window opened later (a form of
// the operation) asks is not the command's to ask.
std::function<bool()> OpenedSince();

// Runs an engine operation, showing its notices and asking its questions; op's last result.
template <class Op> auto RunWithUser(Op &&op)
{
    TConversation talk;
    talk.SetOutOfTurn(OpenedSince());
    return Converse(talk, ShowUserMessage, std::forward<Op>(op));
}

// A question from the engine that no command wrapped is still put to the user (and logged as
// the fault it is); installed at start-up.
void InstallUnscopedQuestions();

} // namespace zq
