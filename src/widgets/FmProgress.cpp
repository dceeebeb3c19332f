/*
 * Draws a frameless, half-transparent progress window with rounded corners and centres it on the
 * primary screen. The operation that shows it sets the text and the bar through the accessors and
 * polls IsStopped(). The stop button does no more than set that flag, so the operation must let Qt
 * process events for a click to be noticed.
 */
#include "FmProgress.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QVBoxLayout>

namespace zq {

namespace {
const QColor kFaceColor(224, 224, 224);
constexpr int kWidth = 373;
constexpr int kHeight = 120;
// A diameter: the mask and the frame both halve it to a radius of 13.
constexpr int kCorner = 26;
} // namespace

TFmProgress::TFmProgress(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // Closing just hides the window, so pointers to it stay valid for its owner.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(kWidth, kHeight);
    setWindowOpacity(160.0 / 255.0);
    setAutoFillBackground(false);

    QPainterPath outline;
    outline.addRoundedRect(QRectF(1, 1, kWidth - 1, kHeight - 1), kCorner / 2.0, kCorner / 2.0);
    // The mask cuts the corners off the window itself, which has no system frame; paintEvent can
    // therefore fill the whole rectangle.
    setMask(QRegion(outline.toFillPolygon().toPolygon()));

    linfo_ = new QLabel(this);
    linfo_->setAttribute(Qt::WA_TranslucentBackground);
    QPalette lp = linfo_->palette();
    lp.setColor(QPalette::WindowText, QColor(0, 0, 128));
    linfo_->setPalette(lp);
    QFont f = linfo_->font();
    f.setPixelSize(14);
    linfo_->setFont(f);

    bar_ = new QProgressBar(this);
    bar_->setFixedSize(265, 17);
    bar_->setTextVisible(false);
    bar_->setRange(0, 100);
    bar_->setValue(0);

    stop_ = new QPushButton(QStringLiteral("停止(&T)"), this);
    stop_->setFixedSize(75, 25);
    // The text over the bar, the stop button under its right end.
    auto *box = new QVBoxLayout(this);
    // Leaves 373 - 21 - 32 = 320 pixels across, enough for the 35 pixel indent and the 265 pixel
    // bar.
    box->setContentsMargins(21, 24, 32, 15);
    box->setSpacing(6);
    box->addWidget(linfo_);
    auto *bar = new QHBoxLayout;
    bar->addSpacing(35);
    bar->addWidget(bar_);
    bar->addStretch(1);
    box->addLayout(bar);
    box->addStretch(1);
    box->addWidget(stop_, 0, Qt::AlignRight);
    stop_->setFlat(true);
    QPalette bp = stop_->palette();
    bp.setColor(QPalette::ButtonText, Qt::red);
    stop_->setPalette(bp);
    // Nothing resets the flag, so a window once stopped stays stopped.
    QObject::connect(stop_, &QPushButton::clicked, this, [this] { stopped_ = true; });

    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFmProgress::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, Qt::white);
    g.setColorAt(1, kFaceColor);
    p.fillRect(rect(), g);
    QPen pen(Qt::blue);
    pen.setWidth(3);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The pen is 3 wide and centred on its path; an inset of 1.5 keeps the full stroke inside the
    // widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), kCorner / 2.0, kCorner / 2.0);
}

} // namespace zq
