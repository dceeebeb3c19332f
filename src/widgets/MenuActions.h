#pragma once
// Turns the menus that elements hand out (plain data) into actions and menus of a window.
#include <QChar>
#include <QList>
#include <QString>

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

// The accelerator letter of a caption ("调整库存数量(&A)" gives 'A'), upper case; null when none.
QChar AcceleratorOf(const QString &caption);
// One menu made of items from several owners: the actions of keep hold their accelerators, the
// others keep theirs where free and otherwise take the first letter of their own caption, else of
// A-Z, that no item of the menu has (else none), so that a key never stands for two items.
void MakeAcceleratorsUnique(const QList<QAction *> &actions, const QList<QAction *> &keep = {});

} // namespace zq
