/*
 * Passes messages and questions, from the forms and from the engine, to the program object's
 * message box through AskUser.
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

int ShowUserMessage(const TUserMessage &message)
{
    return AskUser(message.Text, message.Caption, message.Flags);
}

std::function<bool()> OpenedSince()
{
    // Held by QPointer: if the starting window is destroyed, the comparison is with null and not
    // with a dangling pointer.
    return [start = QPointer<QWidget>(QApplication::activeModalWidget())] {
        return QApplication::activeModalWidget() != start.data();
    };
}

void InstallUnscopedQuestions()
{
    SetUnscopedQuestionHandler(ShowUserMessage);
}

} // namespace zq
