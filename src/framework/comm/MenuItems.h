#pragma once
// What the menus that elements hand out share with the windows that show them.
#include <QAction>
#include <QString>

namespace zq {

// A separator item. It carries no text: a style that supports menu sections would draw a
// separator with text as a heading ("-").
inline QAction *NewMenuSeparator()
{
    auto *item = new QAction();
    item->setSeparator(true);
    return item;
}

// The object name of a list's "新建 ... (&N)" item, by which the main window finds the command
// it offers in its file menu and tool bar.
inline const QString NewCommandName = QStringLiteral("NewCommand");

// The visible "新建 ..." item of a menu; null when it has none.
inline QAction *FindNewCommand(const QList<QAction *> &items)
{
    for (QAction *a : items)
        if (a->objectName() == NewCommandName && a->isVisible())
            return a;
    return nullptr;
}

} // namespace zq
