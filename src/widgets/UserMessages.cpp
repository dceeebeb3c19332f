/*
 * Puts messages and questions to the user through GlobalProgram. Plain boxes go straight to its
 * message box, while questions that need a value go to its IProgramQuestions interface. Without a
 * program object the questions come back as cancelled.
 */
#include "UserMessages.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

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

int ShowUserMessage(TUserMessage &message)
{
    if (message.Kind == TUserQuestionKind::Button)
        return AskUser(message.Text, message.Caption, message.Flags);
    auto questions = query<IProgramQuestions>(GlobalProgram);
    return questions ? questions->AnswerQuestion(message) : int(IDCANCEL);
}

bool AskUserForText(const QString &caption, const QString &prompt, QString &value)
{
    TUserMessage question{prompt, caption, 0, TUserQuestionKind::Text, value};
    if (ShowUserMessage(question) != IDOK)
        return false;
    // Written only after IDOK, so a cancelled dialog leaves the caller's text as it was.
    value = question.Value.toString();
    return true;
}

int AskUserForPageSetup(TPaperSetting &setting)
{
    auto questions = query<IProgramQuestions>(GlobalProgram);
    return questions ? questions->EditPageSetup(setting) : 1;
}

std::function<bool()> OpenedSince()
{
    // The QPointer turns null when that window is destroyed, so the later comparison never uses a
    // dangling address.
    return [start = QPointer<QWidget>(QApplication::activeModalWidget())] {
        return QApplication::activeModalWidget() != start.data();
    };
}

void InstallUnscopedQuestions()
{
    SetUnscopedQuestionHandler(ShowUserMessage);
}

} // namespace zq
