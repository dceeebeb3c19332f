/*
 * Builds Qt actions from plain menu items and rewrites captions so that accelerator letters do not
 * collide. Building is recursive: an item with children gets a menu of its own, filled by the same
 * function that made the item. The accelerator functions work on the captions of finished actions,
 * so they run after building and keep no state between calls.
 */
#include "MenuActions.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QSet>

#include "UserMessages.h"

namespace zq {

QAction *NewMenuAction(const TMenuItem &item, QObject *parent)
{
    auto *action = new QAction(parent);
    // A separator takes nothing else from the item, not even its name or data.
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
    // The lambda holds a copy of Run, so the item may be gone by the time the action is triggered.
    if (item.Run)
        QObject::connect(action, &QAction::triggered, action,
                         [run = item.Run](bool checked) { RunWithUser([&] { run(checked); }); });
    if (!item.Children.isEmpty()) {
        // The sub-menu dies with its item.
        auto *menu = new QMenu;
        // QMenu accepts only a widget as parent and an action is none, so the destroyed signal
        // does the deleting. With the menu as context, the connection ends by itself if the menu
        // goes first.
        QObject::connect(action, &QObject::destroyed, menu, [menu] { delete menu; });
        QActionGroup *group = item.Exclusive ? new QActionGroup(menu) : nullptr;
        for (const TMenuItem &child : item.Children) {
            QAction *sub = NewMenuAction(child, menu);
            menu->addAction(sub);
            // Children that cannot be checked stay outside the exclusive group.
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
    for (const TMenuItem &item : items)
        menu->addAction(NewMenuAction(item, menu));
}

namespace {

// Where the accelerator's "&" stands in a caption, -1 when it has none ("&&" is an ampersand).
qsizetype acceleratorAt(const QString &caption)
{
    // Steps over "&&" in pairs: in "A&&B(&C)" the search resumes at 3 and finds 5. A lone "&" at
    // the very end marks no letter and gives -1.
    for (qsizetype i = caption.indexOf(u'&'); i >= 0 && i + 1 < caption.size();
         i = caption.indexOf(u'&', i + 2))
        if (caption.at(i + 1) != u'&')
            return i;
    return -1;
}

// caption with its accelerator on key (null: none).
QString withAccelerator(const QString &caption, QChar key)
{
    // Expects a caption that has an accelerator. "Copy(&C)" gives 5, so with a null key the four
    // characters from 4 go, leaving "Copy".
    const qsizetype at = acceleratorAt(caption);
    QString text = caption;
    // "(&A)" keeps its look with the new letter.
    if (at > 0 && at + 2 < text.size() && text.at(at - 1) == u'(' && text.at(at + 2) == u')') {
        if (key.isNull())
            text.remove(at - 1, 4);
        else
            text[at + 1] = key;
        return text;
    }
    text.remove(at, 1);
    if (key.isNull())
        return text;
    // Marks the first matching letter in either case: "Save" with V becomes "Sa&ve". A letter the
    // caption lacks is appended, as in "Save(&X)".
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text.at(i).toUpper() == key)
            return text.insert(i, u'&');
    return text + QStringLiteral("(&") + key + u')';
}

} // namespace

QChar AcceleratorOf(const QString &caption)
{
    const qsizetype at = acceleratorAt(caption);
    return at < 0 ? QChar() : caption.at(at + 1).toUpper();
}

void MakeAcceleratorsUnique(const QList<QAction *> &actions, const QList<QAction *> &keep)
{
    // taken grows as the actions are handled, so of two equal letters the earlier action keeps its
    // own.
    QSet<QChar> taken, original;
    for (const QAction *a : keep)
        if (const QChar key = AcceleratorOf(a->text()); !key.isNull())
            taken.insert(key);
    // A letter given anew is one no item had: moving one item never moves another.
    for (const QAction *a : actions)
        if (const QChar key = AcceleratorOf(a->text()); !key.isNull())
            original.insert(key);
    for (QAction *a : actions) {
        if (keep.contains(a) || a->isSeparator())
            continue;
        const QChar key = AcceleratorOf(a->text());
        if (key.isNull())
            continue;
        if (!taken.contains(key)) {
            taken.insert(key);
            continue;
        }
        // Own letters come before A-Z. With "&Save" ahead of "&Show", S is taken and H is tried
        // next, giving "S&how" if no other item has H.
        QString candidates;
        for (const QChar ch : a->text())
            if (ch.unicode() < 128 && ch.isLetter())
                candidates += ch.toUpper();
        candidates += QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        QChar free;
        for (const QChar ch : std::as_const(candidates))
            if (!taken.contains(ch) && !original.contains(ch)) {
                free = ch;
                break;
            }
        if (!free.isNull())
            taken.insert(free);
        // A null letter means the candidates ran out; the accelerator is then removed.
        a->setText(withAccelerator(a->text(), free));
    }
}

} // namespace zq
