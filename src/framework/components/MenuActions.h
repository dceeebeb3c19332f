#pragma once
// Turns the menus that elements hand out (plain data) into actions and menus of a window.
#include <QList>

#include "framework/comm/MenuItems.h"

class QAction;
class QObject;
class QWidget;

namespace zq {

// One action for item, owned by parent; a sub-menu is owned by the action.
QAction *NewMenuAction(const TMenuItem &item, QObject *parent);
QList<QAction *> NewMenuActions(const TMenuItemDynArray &items, QObject *parent);
// Adds the items' actions to menu (a QMenu, a tool bar or any widget), which owns them.
void AddMenuItems(QWidget *menu, const TMenuItemDynArray &items);

} // namespace zq
