#pragma once
// What the database operation objects share: the connection of an element, the program's
// message box and the application title.
#include "framework/comm/AccountBookIntf.h"

namespace zq {

// The connection of the element's account book: ISqlElement, its book syntax, the book.
// Null when the element is detached or its book has no connection.
Ref<ISqlDataConn> SqlDataConnOf(IInterface *element);
Ref<IAdoAccountBookElement> AccountBookOf(IInterface *element);
// The logged-in user of the element's book; null when nobody is logged in.
Ref<IAccountElement> LoginUserOf(IInterface *element);

// Whether the logged-in user holds the right bit the element's action asks. An element that
// names no right is open to everyone; without a logged-in user nothing is granted.
bool UserHoldsActionRight(IInterface *element, int rightBit);

// The program's message box; without a program object nothing is shown and the answer is
// Cancel, so confirmations count as declined.
int ShowMessageBox(const QString &text, const QString &caption, int flags);
QString ApplicationTitle();

// The message of a user without the right for an action.
void NoPowerMessage(IInterface *controller, const QString &actionWord);

} // namespace zq
