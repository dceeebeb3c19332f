/*
 * Shows a small frameless window that slides up into the corner of the primary screen and leaves
 * by itself. The setters only store values; ShowPopUp puts them into the labels, places the window
 * and starts the timer. The close button, the link and the timer all end in ClosePopUp. Both
 * directions share one slide function and one animation pointer, so a new slide replaces a running
 * one. Leaving hides the window without destroying it, and it can be shown again.
 */
#include "PopupNotice.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace zq {

namespace {
constexpr int kNoticeWidth = 240;
constexpr int kNoticeHeight = 140;
constexpr int kTitleHeight = 24;
constexpr int kSlideMs = 400;
} // namespace

TPopupNotice::TPopupNotice() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // Showing the notice does not take the keyboard from the window the user is typing in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(kNoticeWidth, kNoticeHeight);

    titleLabel_ = new QLabel(this);
    QFont tf = titleLabel_->font();
    tf.setBold(true);
    titleLabel_->setFont(tf);
    QPalette tp = titleLabel_->palette();
    tp.setColor(QPalette::WindowText, Qt::white);
    titleLabel_->setPalette(tp);

    closeButton_ = new QToolButton(this);
    closeButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    closeButton_->setText(QStringLiteral("X"));
    closeButton_->setAutoRaise(true);
    closeButton_->setFixedSize(18, 18);
    closeButton_->setStyleSheet(
        QStringLiteral("QToolButton { color: white; border: none; font-weight: bold; }"));
    connect(closeButton_, &QToolButton::clicked, this, [this] { ClosePopUp(); });

    textLabel_ = new QLabel(this);
    // The title and the close button in the title band, the text in the body under it.
    auto *title = new QHBoxLayout;
    title->setContentsMargins(8, 2, 6, 0);
    title->addWidget(titleLabel_, 1);
    title->addWidget(closeButton_);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    // Together with the top margin of 2 this fills the 24 pixels that paintEvent draws as the
    // title band.
    titleLabel_->setFixedHeight(kTitleHeight - 2);
    box->addLayout(title);
    box->addSpacing(10);
    auto *text = new QHBoxLayout;
    text->setContentsMargins(12, 0, 12, 10);
    text->addWidget(textLabel_);
    box->addLayout(text, 1);
    textLabel_->setWordWrap(true);
    textLabel_->setAlignment(Qt::AlignCenter);
    textLabel_->setTextFormat(Qt::RichText);
    // The label then reports a click through linkActivated instead of opening the address itself.
    textLabel_->setOpenExternalLinks(false);
    connect(textLabel_, &QLabel::linkActivated, this, [this](const QString &) {
        // The label's own copy of the address may be re-encoded: hand out the one given.
        const QString url = url_;
        ClosePopUp();
        if (OnURLClick)
            OnURLClick(url);
    });

    stayTimer_.setSingleShot(true);
    connect(&stayTimer_, &QTimer::timeout, this, [this] { ClosePopUp(); });
}

QPoint TPopupNotice::RestPosition() const
{
    QRect avail(0, 0, 1024, 768);
    // The available area leaves out task bars and the like; the fixed rectangle serves only when
    // there is no screen.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        avail = screen->availableGeometry();
    // For an area of 1920 x 1040 at the origin, right() is 1919 and bottom() 1039, so the notice
    // rests at (1671, 891).
    return QPoint(avail.right() - width() - 8, avail.bottom() - height() - 8);
}

void TPopupNotice::applyContent()
{
    titleLabel_->setText(title_);
    closeButton_->setVisible(options_ & msnCloseButton);
    // Escaping comes first, or the added <br> tags would be escaped too. "\r\n" goes before "\n"
    // so that no stray "\r" is left behind.
    const QString body = text_.toHtmlEscaped()
                             .replace(QLatin1String("\r\n"), QLatin1String("<br>"))
                             .replace(QLatin1Char('\n'), QLatin1String("<br>"));
    if ((options_ & msnAllowHyperlink) && !url_.isEmpty()) {
        // Both values go into one arg call: in chained calls a "%2" inside the address would be
        // taken for a place marker.
        textLabel_->setText(
            QStringLiteral("<a href=\"%1\" style=\"color:#0033cc\">%2</a>").arg(url_.toHtmlEscaped(), body));
        textLabel_->setCursor(Qt::PointingHandCursor);
    } else {
        textLabel_->setText(body);
        textLabel_->unsetCursor();
    }
}

bool TPopupNotice::ShowPopUp()
{
    applyContent();
    // A countdown left from an earlier showing must not close this one.
    stayTimer_.stop();
    const QPoint rest = RestPosition();
    if (animated_ && !isVisible()) {
        QPoint below = rest;
        // Starts one height and 16 pixels lower: a rest position of 891 gives 1047. Moving there
        // before show() avoids a flash at the resting place.
        below.setY(rest.y() + height() + 16);
        move(below);
        show();
        slide(below, rest, false);
    } else {
        move(rest);
        show();
        raise();
    }
    // The time includes the slide in. Zero or less sets no countdown, so the notice stays until it
    // is closed.
    if (showTime_ > 0)
        stayTimer_.start(showTime_);
    return isVisible();
}

void TPopupNotice::ClosePopUp()
{
    stayTimer_.stop();
    if (!isVisible())
        return;
    if (animated_) {
        // Leaves from where the window is now, which may be halfway through its slide in.
        QPoint below = pos();
        below.setY(pos().y() + height() + 16);
        slide(pos(), below, true);
    } else {
        hide();
    }
}

void TPopupNotice::slide(const QPoint &from, const QPoint &to, bool hideAtEnd)
{
    // Stopping early emits no finished signal, so an interrupted slide out does not hide the
    // window.
    if (animation_)
        animation_->stop();
    auto *a = new QPropertyAnimation(this, "pos", this);
    a->setDuration(kSlideMs);
    a->setStartValue(from);
    a->setEndValue(to);
    if (hideAtEnd)
        connect(a, &QPropertyAnimation::finished, this, [this] { hide(); });
    animation_ = a;
    // The animation deletes itself when it stops, and the QPointer then turns null instead of
    // dangling.
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

void TPopupNotice::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient body(0, kTitleHeight, 0, height());
    body.setColorAt(0, QColor(240, 245, 255));
    body.setColorAt(1, QColor(200, 215, 245));
    p.fillRect(rect(), body);
    QLinearGradient title(0, 0, 0, kTitleHeight);
    title.setColorAt(0, QColor(70, 110, 200));
    title.setColorAt(1, QColor(30, 70, 160));
    p.fillRect(QRect(0, 0, width(), kTitleHeight), title);
    p.setPen(QColor(30, 70, 160));
    // An outline one pixel wide is drawn one pixel beyond the rectangle's width and height, hence
    // the -1.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace zq
