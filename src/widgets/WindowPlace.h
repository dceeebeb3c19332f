#pragma once
// Where top-level windows appear: inside the screen's available area at first start, and where
// the user left them afterwards. A place read from the settings is outside input: a screen that
// is gone or smaller now must not leave a window (or its title bar) off screen.
#include <optional>

#include <QRect>
#include <QString>

class QWidget;

namespace zq {

// bounds made no larger than available and moved the least distance that puts it inside.
QRect FitIntoScreen(const QRect &bounds, const QRect &available);

// The available area of the screen holding the centre of bounds, else the primary screen's.
QRect AvailableAreaFor(const QRect &bounds);

// Gives window the geometry wanted (client area, as geometry() reports it) fitted, with its frame
// where the platform already knows it, into the available area of the screen it falls on.
void PlaceWindowInScreen(QWidget *window, const QRect &wanted);

// Where forms' places are kept. The shell installs one over its options (section FormPosition);
// without it nothing is kept and every form opens at its own size.
class TWindowPlaceStore
{
public:
    virtual ~TWindowPlaceStore() = default;
    virtual std::optional<QRect> ReadWindowPlace(const QString &name);
    virtual void WriteWindowPlace(const QString &name, const QRect &bounds);
};

TWindowPlaceStore &WindowPlaceStore();
// Not owned; null restores the default.
void SetWindowPlaceStore(TWindowPlaceStore *store);

// The size a form takes where nothing is stored: its own size, grown to share of the available
// area's width and height (so a larger screen shows more of it), no larger than the area.
QSize FirstSizeOnScreen(const QSize &own, double share, const QRect &available);

// When form is first shown it takes the place stored under name (fitted into the screen), else
// its first size on the screen it shows on (screenShare 0: its own size), centred on the window
// that opened it (a form with a screen share: on the screen); when it is hidden its place is
// stored.
void KeepWindowPlace(QWidget *form, const QString &name, double screenShare = 0);

} // namespace zq
