#pragma once
// Helpers of the forms: auto-completion, focus moves, element combos.
#include <QList>
#include <QStringList>

#include "framework/comm/Guid.h"
#include "framework/comm/HResult.h"

class QComboBox;
class QKeyEvent;
class QWidget;
class QLineEdit;

namespace zq {

// Auto-completion option bits of an edit box.
inline constexpr int acoAutoSuggest = 0x1;
inline constexpr int acoAutoAppend = 0x2;
inline constexpr int acoUpDownKeyDropsList = 0x20;

// Offers the strings as completions while typing in the edit box; nothing is done (S_OK) for
// no box. Suggest shows a list, append completes inline; up/down opens the list.
HResult EnableAutoComplete(QLineEdit *edit, const QStringList &list, int options);

// Gives the control the focus, first bringing forward the tab page it sits on.
bool FocusControl(QWidget *control);

// The entry forms' keys: Enter and Down move the focus to the next control (+1), Up to the
// previous one (-1), unless the focus is in a memo or a list, is no tab stop, or (Enter) is a box
// in ownEnter that handles its Enter itself (0).
int FocusMoveOfKey(QWidget *form, QKeyEvent *event, const QList<QWidget *> &ownEnter = {});

struct IInterfaceList;

// Fills the combo with the elements' captions, each item holding its element, and selects the
// element whose ID is id; id becomes the first element's when it names none of them.
void FillElementCombo(QComboBox *combo, IInterfaceList *elements, Guid &id);

} // namespace zq
