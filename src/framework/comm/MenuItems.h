#pragma once
// The menus that elements hand out, as plain data: what an item says and does. The windows turn
// them into menus (widgets/MenuActions.h), so the engine builds no widget and its
// menus can be read and run without a screen.
#include <functional>

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QVariant>

#include "Interface.h"

namespace zq {

struct TMenuItem
{
    QString Caption;
    bool Separator = false;
    bool Enabled = true;
    bool Visible = true;
    bool Checkable = false;
    bool Checked = false;
    QKeySequence Shortcut;
    // By this name a window finds an item it offers elsewhere (see NewCommandName).
    QString Name;
    // Shown as tool tip and in the status bar.
    QString Hint;
    QVariant Data;
    // Run when the item is chosen; a checkable item is handed its new state.
    std::function<void(bool checked)> Run;
    // A sub-menu; Exclusive makes its checkable items one choice.
    QList<TMenuItem> Children;
    bool Exclusive = false;

    // Runs the item as a click on it does: a checkable item is handed the state the click gives it.
    void Trigger() const
    {
        if (Run && Enabled)
            Run(Checkable ? !Checked : false);
    }
};

// Fresh menu items; the caller shows or runs them.
using TMenuItemDynArray = QList<TMenuItem>;

// A separator item. It carries no text: a style that supports menu sections would draw a
// separator with text as a heading ("-").
inline TMenuItem MenuSeparator()
{
    TMenuItem item;
    item.Separator = true;
    return item;
}

inline TMenuItem MenuCommand(const QString &caption, std::function<void()> run, bool enabled = true)
{
    TMenuItem item;
    item.Caption = caption;
    item.Enabled = enabled;
    if (run)
        item.Run = [run = std::move(run)](bool) { run(); };
    return item;
}

// An item that acts only while owner lives: a menu may outlive what it was built for. A caption
// "-" makes a separator.
template <class I>
TMenuItem MenuCommandWhile(const WeakRef<I> &owner, const QString &caption, std::function<void()> run,
                           bool enabled = true)
{
    if (caption == QLatin1String("-"))
        return MenuSeparator();
    return MenuCommand(
        caption,
        [owner, run = std::move(run)] {
            if (auto alive = owner.lock(); alive && run)
                run();
        },
        enabled);
}

// A parent item of a sub-menu.
inline TMenuItem SubMenu(const QString &caption, TMenuItemDynArray children)
{
    TMenuItem item;
    item.Caption = caption;
    item.Children = std::move(children);
    return item;
}

// The object name of a list's "新建 ... (&N)" item, by which the main window finds the command
// it offers in its file menu and tool bar.
inline const QString NewCommandName = QStringLiteral("NewCommand");

// A list's "新建 ... (&N)" item, named so that the main window finds it.
inline TMenuItem NewCommandItem(const QString &caption, bool visible, bool enabled, std::function<void()> run)
{
    TMenuItem item = MenuCommand(caption, std::move(run), enabled);
    item.Name = NewCommandName;
    item.Visible = visible;
    return item;
}

// The object name of a document's "作废(&D)" item, by which the main window offers it in its
// 编辑 menu for the document shown or the list row chosen.
inline const QString InvalidateCommandName = QStringLiteral("InvalidateCommand");

// The visible item of a menu named name; null when it has none.
inline TMenuItem *FindNamedCommand(TMenuItemDynArray &items, const QString &name)
{
    for (TMenuItem &a : items)
        if (a.Name == name && a.Visible)
            return &a;
    return nullptr;
}

// The visible "新建 ..." item of a menu; null when it has none.
inline TMenuItem *FindNewCommand(TMenuItemDynArray &items)
{
    return FindNamedCommand(items, NewCommandName);
}

} // namespace zq
