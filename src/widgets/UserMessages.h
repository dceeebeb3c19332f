#pragma once
// The window layer's side of the user's conversation with the engine: forms show a message or
// ask a question at once (TellUser / AskUser); commands that run engine operations run them with
// RunWithUser, which shows what the operation said and asks what it needs, then calls it again.
// All of it goes to the program object, which shows the box or lets its dialog answerer answer.
// Without a program object nothing is shown.
#include <QString>

#include "framework/comm/Conversation.h"
#include "framework/comm/ElementIntf.h"

namespace zq {

struct TPaperSetting;

// The program object's dialogs for the questions that want more than a button. Only the window
// layer opens them: an operation asks through its conversation.
struct IProgramQuestions : IInterface
{
    ZQ_IID(IInterface, "{C9A5D8D1-4EBE-4FAF-B322-0CB5752F774C}")
    // Opens the dialog the question wants: IDOK with the user's value left in question.Value, or
    // IDCANCEL.
    virtual int AnswerQuestion(TUserMessage &question) = 0;
    // The page setup dialog over setting: 0 when a setting is to be used, 1 cancelled.
    virtual int EditPageSetup(TPaperSetting &setting) = 0;
};

// A message: text, caption and icon as the program's message box takes them.
void TellUser(const QString &text, const QString &caption, int flags);
// A question: the button pressed (TMessageBoxResult); Cancel without a program object, so a
// confirmation counts as declined.
int AskUser(const QString &text, const QString &caption, int flags);

// A box or a question's dialog shown through the program object: the button pressed, with the
// user's value left in message.Value.
int ShowUserMessage(TUserMessage &message);

// A line of text asked at once: true with the typed text in value; false when cancelled or
// without a program object.
bool AskUserForText(const QString &caption, const QString &prompt, QString &value);
// The page setup dialog at once: 0 when a setting is to be used, 1 cancelled or without a program.
int AskUserForPageSetup(TPaperSetting &setting);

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
