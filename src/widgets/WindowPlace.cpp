#include "widgets/WindowPlace.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace zq {

QRect FitIntoScreen(const QRect &bounds, const QRect &available)
{
    if (!available.isValid())
        return bounds;
    QRect r(bounds.topLeft(), QSize(std::clamp(bounds.width(), 1, available.width()),
                                    std::clamp(bounds.height(), 1, available.height())));
    // Right and bottom first, so that a window too far left or up still ends with its title bar
    // and menu inside.
    if (r.right() > available.right())
        r.moveRight(available.right());
    if (r.bottom() > available.bottom())
        r.moveBottom(available.bottom());
    if (r.left() < available.left())
        r.moveLeft(available.left());
    if (r.top() < available.top())
        r.moveTop(available.top());
    return r;
}

QRect AvailableAreaFor(const QRect &bounds)
{
    QScreen *screen = QGuiApplication::screenAt(bounds.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void PlaceWindowInScreen(QWidget *window, const QRect &wanted)
{
    // The platform tells the frame's size once the window exists.
    window->winId();
    const QRect frame = window->frameGeometry(), client = window->geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    const QRect outer = wanted.marginsAdded(margins);
    window->setGeometry(FitIntoScreen(outer, AvailableAreaFor(outer)).marginsRemoved(margins));
}

QSize FirstSizeOnScreen(const QSize &own, double share, const QRect &available)
{
    if (!available.isValid())
        return own;
    const QSize shared(int(available.width() * share), int(available.height() * share));
    return own.expandedTo(shared).boundedTo(available.size());
}

std::optional<QRect> TWindowPlaceStore::ReadWindowPlace(const QString &)
{
    return std::nullopt;
}

void TWindowPlaceStore::WriteWindowPlace(const QString &, const QRect &) {}

namespace {

TWindowPlaceStore *&installedStore()
{
    static TWindowPlaceStore *store = nullptr;
    return store;
}

// The window a form was opened from: its parent's window, else the window active as it shows.
const QWidget *openerOf(const QWidget *form)
{
    if (const QWidget *parent = form->parentWidget())
        return parent->window();
    const QWidget *active = QApplication::activeWindow();
    return active && active != form && active->isVisible() ? active : nullptr;
}

class TWindowPlaceKeeper : public QObject
{
public:
    TWindowPlaceKeeper(QWidget *form, const QString &name, double share)
        : QObject(form), form_(form), name_(name), share_(share)
    {
        form->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != form_)
            return false;
        if (event->type() == QEvent::Show && !placed_) {
            placed_ = true;
            const std::optional<QRect> saved = WindowPlaceStore().ReadWindowPlace(name_);
            // A form's client area at the screen's very corner, its title bar off the screen, is
            // no place a user leaves a window: it is what this keeper once stored for every form
            // that centred itself after the keeper had read it. Its size is kept.
            const bool cornered = saved && saved->isValid() && saved->topLeft() == QPoint(0, 0);
            if (saved && saved->isValid() && !cornered) {
                PlaceWindowInScreen(form_, *saved);
                return false;
            }
            // The filter runs before a dialog centres itself: the place is worked out here, or the
            // form would stay (and be stored) at the screen's corner.
            QRect first = cornered ? *saved : form_->geometry();
            const QWidget *opener = openerOf(form_);
            const QRect area = AvailableAreaFor(opener ? opener->frameGeometry() : first);
            if (share_ > 0)
                first.setSize(FirstSizeOnScreen(first.size(), share_, area));
            first.moveCenter(opener && share_ <= 0 ? opener->frameGeometry().center() : area.center());
            PlaceWindowInScreen(form_, first);
        } else if (event->type() == QEvent::Hide && placed_) {
            const bool full = form_->isMaximized() || form_->isFullScreen();
            WindowPlaceStore().WriteWindowPlace(name_, full ? form_->normalGeometry() : form_->geometry());
        }
        return false;
    }

private:
    QWidget *form_;
    QString name_;
    double share_;
    bool placed_ = false;
};

} // namespace

TWindowPlaceStore &WindowPlaceStore()
{
    static TWindowPlaceStore none;
    return installedStore() ? *installedStore() : none;
}

void SetWindowPlaceStore(TWindowPlaceStore *store)
{
    installedStore() = store;
}

void KeepWindowPlace(QWidget *form, const QString &name, double screenShare)
{
    new TWindowPlaceKeeper(form, name, screenShare);
}

} // namespace zq
