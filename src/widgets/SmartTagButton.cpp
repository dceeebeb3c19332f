/*
 * Paints a small button whose look and size follow from one state number, derived on demand from
 * visibility and the hot and down flags. Mouse events and a timer change the flags, and each
 * change resizes and repaints the button. A left or right release opens the menu, and the closing
 * menu releases every button in a shared list, which constructor and destructor keep up to date.
 */
#include "SmartTagButton.h"

#include <vector>

#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace zq {

namespace {
// Every live button: a closing menu releases them all.
std::vector<TSmartTagButton *> &liveButtons()
{
    static std::vector<TSmartTagButton *> buttons;
    return buttons;
}
} // namespace

const TSmartTagButton::Appearance &TSmartTagButton::AppearanceOf(int state)
{
    static const Appearance table[4] = {
        {2, 0, QColor(255, 255, 255), QColor(10, 36, 106)},
        {2, 0, QColor(255, 255, 255), QColor(10, 36, 106)},
        {3, 8, QColor(182, 189, 210), QColor(10, 36, 106)},
        {3, 8, QColor(219, 216, 209), QColor(102, 102, 102)},
    };
    // A state outside 0..3 falls back to the hidden entry.
    return table[state < 0 || state > 3 ? 0 : state];
}

TSmartTagButton::TSmartTagButton() : QWidget(nullptr)
{
    setAttribute(Qt::WA_Hover);
    timer_.setInterval(500);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { CheckHot(); });
    liveButtons().push_back(this);
    updateSize();
}

TSmartTagButton::~TSmartTagButton()
{
    // A closing menu walks this list, so a destroyed button must not stay in it.
    std::erase(liveButtons(), this);
}

// Hidden wins over down, and down over hot.
int TSmartTagButton::State() const
{
    if (!isVisible())
        return 0;
    if (down_)
        return 3;
    return hot_ ? 2 : 1;
}

QSize TSmartTagButton::SizeForState(int state) const
{
    const Appearance &a = AppearanceOf(state);
    // Leaves 16 by 16 between the margins plus the arrow: state 1 gives 20 by 20, state 2 gives 30
    // by 22.
    return QSize(2 * a.margin + a.arrowWidth + 16, 2 * a.margin + 16);
}

void TSmartTagButton::updateSize()
{
    setFixedSize(SizeForState(State()));
    update();
}

void TSmartTagButton::SetHot(bool hot)
{
    if (hot_ == hot)
        return;
    hot_ = hot;
    // The timer catches a cursor that left without a leave event; it runs only while the button is
    // hot.
    if (hot_)
        timer_.start();
    else
        timer_.stop();
    updateSize();
}

void TSmartTagButton::SetDown(bool down)
{
    if (down_ == down)
        return;
    down_ = down;
    updateSize();
}

void TSmartTagButton::CheckHot()
{
    if (hot_ && !rect().contains(mapFromGlobal(QCursor::pos())))
        SetHot(false);
}

void TSmartTagButton::Popup()
{
    // menu_ turns null when the menu is deleted elsewhere, so this also covers a menu that is
    // gone.
    if (down_ || !menu_)
        return;
    // Connected anew at each opening and dropped after one signal, so handlers do not pile up on
    // the menu.
    SetDown(true);
    // When the menu closes, no button stays down.
    QObject::connect(
        menu_.data(), &QMenu::aboutToHide, this,
        [] {
            for (TSmartTagButton *b : liveButtons())
                b->SetDown(false);
        },
        Qt::SingleShotConnection);
    menu_->popup(mapToGlobal(rect().bottomLeft()));
}

void TSmartTagButton::paintEvent(QPaintEvent *)
{
    const Appearance &a = AppearanceOf(State());
    QPainter p(this);
    p.fillRect(rect(), a.fill);
    p.setPen(a.frame);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!glyph_.isNull())
        p.drawPixmap(a.margin, a.margin, glyph_);
    if (a.arrowWidth > 0) {
        // The arrow is three centred rows of 5, 3 and 1 pixels.
        const int x = width() - (a.margin + a.arrowWidth / 2);
        const int y = height() / 2;
        p.setPen(Qt::black);
        p.drawLine(x - 2, y - 1, x + 2, y - 1);
        p.drawLine(x - 1, y, x + 1, y);
        p.drawPoint(x, y + 1);
    }
}

void TSmartTagButton::enterEvent(QEnterEvent *)
{
    SetHot(true);
}

void TSmartTagButton::leaveEvent(QEvent *)
{
    SetHot(false);
}

void TSmartTagButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        Popup();
}

void TSmartTagButton::showEvent(QShowEvent *)
{
    // State() depends on visibility, so showing and hiding both require a new size.
    updateSize();
}

void TSmartTagButton::hideEvent(QHideEvent *)
{
    updateSize();
}

} // namespace zq
