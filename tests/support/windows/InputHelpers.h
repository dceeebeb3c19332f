#pragma once
// Typing and clicking into widgets by sending the events a person's input would produce, and
// pictures of widgets to look at.
#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTimer>
#include <QWidget>

namespace input {

inline void keyClick(QWidget *w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier,
                     const QString &text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

// One key event per character, as a keyboard would send them.
inline void keyClicks(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        int key = c.toUpper().unicode();
        if (c.unicode() > 0x7F)
            key = Qt::Key_unknown;
        keyClick(w, key, Qt::NoModifier, QString(c));
    }
}

// Types text into a box that takes its choice on Enter (a counterpart, a heading), replacing what
// it held.
inline void typeAndEnter(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->clear();
    keyClicks(edit, text);
    keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
}

inline void mouse(QWidget *w, QEvent::Type type, Qt::MouseButton button, Qt::KeyboardModifiers mods,
                  QPoint at)
{
    const QPointF local(at);
    QMouseEvent e(type, local, w->mapToGlobal(local), button,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), mods);
    QApplication::sendEvent(w, &e);
}

inline void mouseClick(QWidget *w, Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint at)
{
    mouse(w, QEvent::MouseButtonPress, button, mods, at);
    mouse(w, QEvent::MouseButtonRelease, button, mods, at);
}

// A left click where a person aims: on the mark of check boxes and radio buttons (the rest
// of their width takes no clicks), in the middle of anything else.
inline void click(QWidget *w)
{
    const bool mark = qobject_cast<QRadioButton *>(w) || qobject_cast<QCheckBox *>(w);
    mouseClick(w, Qt::LeftButton, Qt::NoModifier, mark ? QPoint(8, w->height() / 2) : w->rect().center());
}

inline void mouseDClick(QWidget *w, Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint at)
{
    mouse(w, QEvent::MouseButtonPress, button, mods, at);
    mouse(w, QEvent::MouseButtonRelease, button, mods, at);
    mouse(w, QEvent::MouseButtonDblClick, button, mods, at);
    mouse(w, QEvent::MouseButtonRelease, button, mods, at);
}

// A right click as the desktop delivers it: the press, the context-menu request, the release.
// A widget that runs its menu modally returns only when the menu closes: close it from a timer.
inline void rightClick(QWidget *w, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    mouse(w, QEvent::MouseButtonPress, Qt::RightButton, mods, at);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, w->mapToGlobal(at), mods);
    QApplication::sendEvent(w, &menu);
    mouse(w, QEvent::MouseButtonRelease, Qt::RightButton, mods, at);
}

// A right click as the mouse delivers it to w (press, release, then the context-menu event). The
// menu that opens is read (its texts, "|" for a separator), handed to inspect, and closed; the
// texts are "<no menu>" when none opened.
inline QStringList rightClickMenu(QWidget *w, QPoint at, const std::function<void(QMenu *)> &inspect = {})
{
    QStringList texts;
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        seen = true;
        for (QAction *a : menu->actions())
            texts << (a->isSeparator() ? QStringLiteral("|") : a->text());
        if (inspect)
            inspect(menu);
        menu->close();
    });
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
    QContextMenuEvent context(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &context);
    QApplication::processEvents();
    if (!seen)
        texts << QStringLiteral("<no menu>");
    return texts;
}

// Where the tests leave their pictures: <temp>/zq-shots/name.
inline QString shotPath(const QString &name)
{
    const QString dir = QDir::temp().filePath(QStringLiteral("zq-shots"));
    QDir().mkpath(dir);
    return QDir(dir).filePath(name);
}

// The widget as drawn, saved as a PNG under shotPath(name); false when it cannot be written.
inline bool grabToPng(QWidget *w, const QString &name)
{
    QApplication::processEvents();
    return w->grab().save(shotPath(name), "PNG");
}

// Whether the red "*" of a required item stands right after caption, where the user looks for it.
inline bool markedRequired(QWidget *caption)
{
    QWidget *holder = caption ? caption->parentWidget() : nullptr;
    auto *mark = holder
                     ? holder->findChild<QLabel *>(QStringLiteral("RequiredMark"), Qt::FindDirectChildrenOnly)
                     : nullptr;
    if (!mark || mark->text() != QStringLiteral("*") || mark->isHidden())
        return false;
    holder->ensurePolished();
    if (QLayout *l = holder->layout())
        l->activate();
    return mark->palette().color(QPalette::WindowText) == Qt::red && mark->x() >= caption->geometry().right();
}

} // namespace input
