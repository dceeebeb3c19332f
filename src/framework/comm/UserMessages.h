#pragma once
// Messages and questions of the engine go to the program object, which shows them or lets its
// dialog answerer answer; below the shell no code opens a box itself. Without a program object
// nothing is shown.
#include <QString>

namespace zq {

// A message: text, caption and icon as the program's message box takes them.
void TellUser(const QString &text, const QString &caption, int flags);
// A question: the button pressed (TMessageBoxResult); Cancel without a program object, so a
// confirmation counts as declined.
int AskUser(const QString &text, const QString &caption, int flags);

} // namespace zq
