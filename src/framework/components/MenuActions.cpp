/*
 * Builds Qt actions from menu item descriptions, calling itself for sub-menus. The parent passed
 * in owns the actions; a sub-menu owns those of its children.
 */
#include "MenuActions.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include "UserMessages.h"

namespace zq {

QAction *NewMenuAction(const TMenuItem &item, QObject *parent)
{
    auto *action = new QAction(parent);
    // A separator ignores all the other fields of its item, children included.
    if (item.Separator) {
        action->setSeparator(true);
        return action;
    }
    action->setText(item.Caption);
    action->setEnabled(item.Enabled);
    action->setVisible(item.Visible);
    action->setCheckable(item.Checkable);
    action->setChecked(item.Checked);
    if (!item.Shortcut.isEmpty())
        action->setShortcut(item.Shortcut);
    if (!item.Name.isEmpty())
        action->setObjectName(item.Name);
    if (!item.Hint.isEmpty()) {
        action->setToolTip(item.Hint);
        action->setStatusTip(item.Hint);
    }
    action->setData(item.Data);
    // The callback is copied into the connection, so the item need not outlive this call.
    if (item.Run)
        QObject::connect(action, &QAction::triggered, action,
                         [run = item.Run](bool checked) { RunWithUser([&] { run(checked); }); });
    if (!item.Children.isEmpty()) {
        // The sub-menu dies with its item.
        auto *menu = new QMenu;
        // setMenu does not take ownership, hence this connection. With the menu as its context, it
        // vanishes if the menu is destroyed first, which prevents a second delete.
        QObject::connect(action, &QObject::destroyed, menu, [menu] { delete menu; });
        QActionGroup *group = item.Exclusive ? new QActionGroup(menu) : nullptr;
        for (const TMenuItem &child : item.Children) {
            QAction *sub = NewMenuAction(child, menu);
            menu->addAction(sub);
            // Children that are not checkable stay outside the exclusive group.
            if (group && sub->isCheckable())
                group->addAction(sub);
        }
        action->setMenu(menu);
    }
    return action;
}

QList<QAction *> NewMenuActions(const TMenuItemDynArray &items, QObject *parent)
{
    QList<QAction *> actions;
    actions.reserve(items.size());
    for (const TMenuItem &item : items)
        actions << NewMenuAction(item, parent);
    return actions;
}

void AddMenuItems(QWidget *menu, const TMenuItemDynArray &items)
{
    // The menu is also the parent, so the actions are deleted with it.
    for (const TMenuItem &item : items)
        menu->addAction(NewMenuAction(item, menu));
}

} // namespace zq
