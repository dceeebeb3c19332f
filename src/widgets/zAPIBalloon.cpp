/*
 * Shows a balloon tip at a screen point and closes it according to the chosen mode. A show request
 * runs BeforeShow, fills the window and starts the timer, places the window with its stem at the
 * target, shows it and then runs AfterShow. The timer either closes the balloon or, in acAction
 * mode, switches to watching the application's input. Clicks, timeouts and watched events all end
 * in Hide, which undoes the timer, filter and connections together. The window is created on the
 * first show and reused afterwards.
 */
#include "zAPIBalloon.h"
#include "framework/comm/WidgetHelpers.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QWindow>

namespace zq {

namespace {
constexpr int kStemHeight = 14;
constexpr int kStemWidth = 14;
constexpr int kPad = 8;
constexpr int kIconSize = 16;
constexpr int kMaxTextChars = 255;
// The fixed grace period of acAction mode and the shortest automatic time.
constexpr int kActionGraceMs = 2000;
// Lower bound for acTimeOut: a requested 100 ms becomes 500.
constexpr int kMinTimeOutMs = 500;
// Lower bound for acAutoCalc, which allows 100 ms per character, so title and text of up to 20
// characters together get this time.
constexpr int kMinAutoCalcMs = 2000;

QIcon iconFor(TBalloonIconType type)
{
    QStyle *style = QApplication::style();
    switch (type) {
    case bInfo:
        return style->standardIcon(QStyle::SP_MessageBoxInformation);
    case bWarning:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case bError:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    default:
        return {};
    }
}
} // namespace

// ---- TBalloonWindow

TBalloonWindow::TBalloonWindow()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // Showing the tip must not take the focus from the user's window, since focus changes close an
    // acAction balloon.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Leaves the area around the rounded body and the stem see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::NoFocus);
}

void TBalloonWindow::setContent(const QString &title, const QString &text, TBalloonIconType icon,
                                const QColor &back, const QFont &font, const QColor &textColor, int maxWidth)
{
    title_ = title;
    text_ = text;
    icon_ = icon;
    back_ = back;
    font_ = font;
    textColor_ = textColor;
    maxWidth_ = maxWidth;
    layoutContent();
}

// Measures the content and sets the window size and the three rectangles that paintEvent uses. The
// stem side shifts the rectangles but does not change the size.
void TBalloonWindow::layoutContent()
{
    QFont bold = font_;
    bold.setBold(true);
    const QFontMetrics fmTitle(bold);
    const QFontMetrics fmText(font_);
    // A maxWidth_ of zero or less means no practical limit, so lines break at the text's own
    // newlines. With 200 the text wraps at 200 - 2 * 8 = 184.
    const int textMax = maxWidth_ > 0 ? std::max(maxWidth_ - 2 * kPad, 40) : 10000;
    const QRect textBounds = fmText.boundingRect(QRect(0, 0, textMax, 10000), Qt::TextWordWrap, text_);
    const int iconW = icon_ == bNoIcon ? 0 : kIconSize + 6;
    const int titleW = fmTitle.horizontalAdvance(title_) + iconW;
    const int titleH = std::max(fmTitle.height(), icon_ == bNoIcon ? 0 : kIconSize);
    int contentW = std::max(titleW, textBounds.width());
    if (maxWidth_ > 0)
        contentW = std::min(contentW, maxWidth_ - 2 * kPad);
    const int bodyW = contentW + 2 * kPad;
    const int bodyH = kPad + titleH + 4 + textBounds.height() + kPad;
    resize(bodyW + 1, bodyH + kStemHeight + 1);
    const int top = stemDown_ ? 0 : kStemHeight;
    body_ = QRect(0, top, bodyW, bodyH);
    titleRect_ = QRect(kPad, top + kPad, contentW, titleH);
    textRect_ = QRect(kPad, top + kPad + titleH + 4, contentW, textBounds.height());
}

// Needs the size from an earlier setContent, because height() decides here whether the balloon
// fits above the target.
void TBalloonWindow::pointAt(const QPoint &target)
{
    QRect avail(0, 0, 1 << 15, 1 << 15);
    if (QScreen *screen = QGuiApplication::screenAt(target))
        avail = screen->availableGeometry();
    else if (QScreen *primary = QGuiApplication::primaryScreen())
        avail = primary->availableGeometry();
    // Above the point when there is room, else below it.
    stemDown_ = target.y() - height() >= avail.top();
    // The stem side may have changed, so the rectangles are computed again; the height used above
    // stays valid.
    layoutContent();
    const int w = width();
    // The target normally lies 20 pixels in from the left edge, or from the right edge when the
    // balloon would run off the screen. With x = 1900, a width of 300 and a screen from 0 to 1919,
    // left becomes 1620 and stemX_ 280.
    int left = target.x() - 20;
    if (left + w > avail.right())
        left = std::max(avail.left(), target.x() + 20 - w);
    left = std::max(left, avail.left());
    // Keeps the stem clear of the rounded corners. The inner max keeps the upper bound from
    // falling below 6, which std::clamp requires.
    stemX_ = std::clamp(target.x() - left, 6, std::max(6, w - kStemWidth - 6));
    const int top = stemDown_ ? target.y() - height() : target.y();
    move(left, top);
    update();
}

void TBalloonWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset centres the one-pixel outline on whole pixels.
    path.addRoundedRect(QRectF(body_).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    QPolygonF stem;
    if (stemDown_) {
        const qreal y = body_.bottom();
        // The stem's base overlaps the body by a pixel, so that united() gives one outline with no
        // line between them.
        stem << QPointF(stemX_ + 2, y - 1) << QPointF(stemX_, y + kStemHeight)
             << QPointF(stemX_ + kStemWidth, y - 1);
    } else {
        const qreal y = body_.top();
        stem << QPointF(stemX_ + 2, y + 1) << QPointF(stemX_, y - kStemHeight)
             << QPointF(stemX_ + kStemWidth, y + 1);
    }
    QPainterPath stemPath;
    stemPath.addPolygon(stem);
    stemPath.closeSubpath();
    path = path.united(stemPath);
    p.setPen(QPen(QColor(118, 118, 118), 1));
    p.setBrush(back_);
    p.drawPath(path);

    QRect titleRect = titleRect_;
    if (icon_ != bNoIcon) {
        iconFor(icon_).paint(&p, QRect(titleRect.left(), titleRect.top(), kIconSize, kIconSize));
        titleRect.setLeft(titleRect.left() + kIconSize + 6);
    }
    QFont bold = font_;
    bold.setBold(true);
    p.setPen(textColor_);
    p.setFont(bold);
    p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, title_);
    p.setFont(font_);
    p.drawText(textRect_, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text_);
}

void TBalloonWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && onClicked)
        onClicked();
}

// ---- TzAPIBalloon

TzAPIBalloon::TzAPIBalloon(QObject *owner) : QObject(owner)
{
    title_ = ApplicationTitleText();
    if (title_.isEmpty())
        title_ = QStringLiteral(" ");
    prompt_ = QStringList{QStringLiteral("Corvena Ltd")};
    back_ = QColor(255, 255, 225);
    font_ = QFont(QStringLiteral("Tahoma"));
    font_.setPointSize(9);
    fontColor_ = QApplication::palette().color(QPalette::ButtonText);
    timer_.setSingleShot(true);
    timer_.setInterval(kActionGraceMs);
    connect(&timer_, &QTimer::timeout, this, [this] { TimerFired(); });
}

TzAPIBalloon::~TzAPIBalloon()
{
    // Set before Hide so that AfterClose is not called while the object is being destroyed.
    destroying_ = true;
    Hide();
    stopWatching();
    // The window has no parent widget, so it is deleted here.
    delete window_.data();
}

void TzAPIBalloon::SetTitle(const QString &title)
{
    if (!title.isEmpty())
        title_ = title;
}

void TzAPIBalloon::SetPrompt(const QStringList &lines)
{
    if (!lines.join(QLatin1Char('\n')).trimmed().isEmpty())
        prompt_ = lines;
}

void TzAPIBalloon::SetOnClick(std::function<void()> handler)
{
    if (handler)
        onClick_ = std::move(handler);
}

void TzAPIBalloon::ShowAtControl(QWidget *control)
{
    if (!control)
        return;
    showAt(control->mapToGlobal(control->rect().center()));
}

void TzAPIBalloon::ShowAtPoint(int x, int y)
{
    showAt(QPoint(x, y));
}

void TzAPIBalloon::showAt(const QPoint &target)
{
    // Runs before PrepareTip, so a title, text or mode changed by the handler applies to this
    // showing.
    if (BeforeShow)
        BeforeShow();
    PrepareTip();
    window_->pointAt(target);
    window_->show();
    shown_ = true;
    if (mode_ == acAction) {
        // Another window becoming active closes the balloon at once.
        activeWindowConn_ = connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] { Hide(); });
    }
    if (AfterShow)
        AfterShow();
}

void TzAPIBalloon::PrepareTip()
{
    // A balloon still on screen is closed first, which runs its AfterClose and drops its
    // connections before the new showing begins.
    if (shown_)
        Hide();
    if (!window_) {
        window_ = new TBalloonWindow();
        window_->onClicked = [this] {
            if (!shown_)
                return;
            if (onClick_)
                onClick_();
            Hide();
        };
    }
    // Trimming comes before the cut, so leading blanks do not use up the 255 characters.
    const QString text = prompt_.join(QLatin1Char('\n')).trimmed().left(kMaxTextChars);
    window_->setContent(title_, text, icon_, back_, font_, fontColor_, maxTipWidth_);

    int interval = kActionGraceMs;
    switch (mode_) {
    case acTimeOut:
        interval = std::max(timeOut_, kMinTimeOutMs);
        break;
    case acAutoCalc:
        // A 30-character text with a 10-character title stays 40 * 100 = 4000 ms.
        interval = std::max(int((text.size() + title_.size()) * 100), kMinAutoCalcMs);
        break;
    default:
        break;
    }
    timer_.setInterval(interval);
    if (mode_ != acNone)
        timer_.start();
}

void TzAPIBalloon::TimerFired()
{
    // This can also be called directly, before the timer has run out, so a pending timeout is
    // cancelled.
    timer_.stop();
    if (mode_ != acAction) {
        Hide();
        return;
    }
    if (!shown_ || watching_)
        return;
    // The grace period is over: the user's next key, click, wheel or move closes the balloon.
    watching_ = true;
    // A filter on the application object sees events for the other objects of its thread too, so
    // input in any of the program's windows counts.
    qApp->installEventFilter(this);
    focusConn_ = connect(qApp, &QApplication::focusChanged, this, [this] { Hide(); });
}

// Only observes: the event is passed on, so the key or click that closes the balloon still reaches
// its receiver.
bool TzAPIBalloon::eventFilter(QObject *watched, QEvent *event)
{
    if (watching_ && shown_) {
        // Events on the balloon itself are its own (a click on it is OnClick).
        QWidget *w = qobject_cast<QWidget *>(watched);
        const bool onTip = w && window_ && (w == window_ || window_->isAncestorOf(w));
        bool close = false;
        switch (event->type()) {
        case QEvent::KeyPress:
            // Repeats of a key held down since before the grace period ended do not count as a new
            // action.
            close = !static_cast<QKeyEvent *>(event)->isAutoRepeat();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::MouseMove:
            close = !onTip;
            break;
        default:
            break;
        }
        if (close)
            Hide();
    }
    return QObject::eventFilter(watched, event);
}

// Also called when watching never began: disconnecting an unset connection does nothing, while the
// acAction window connection exists from the moment of showing.
void TzAPIBalloon::stopWatching()
{
    if (watching_)
        qApp->removeEventFilter(this);
    watching_ = false;
    disconnect(focusConn_);
    disconnect(activeWindowConn_);
}

void TzAPIBalloon::Hide()
{
    if (!shown_)
        return;
    // Cleared before the window is hidden, so a focus change caused by hiding returns at the check
    // above and AfterClose runs once per showing.
    shown_ = false;
    timer_.stop();
    stopWatching();
    if (window_)
        window_->hide();
    if (!destroying_ && AfterClose)
        AfterClose();
}

} // namespace zq
