/*
 * Holds the title in one process-wide string that the getter copies and the setter overwrites; the
 * two drawing functions keep no state and work on the caller's painter.
 */
#include "WidgetHelpers.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPolygon>

namespace zq {

namespace {

QString &applicationTitle()
{
    static QString title = QStringLiteral("配件进销存");
    return title;
}

} // namespace

QString ApplicationTitleText()
{
    return applicationTitle();
}

void SetApplicationTitleText(const QString &title)
{
    applicationTitle() = title;
}

void GradientFillRect(QPainter &painter, const QColor &start, const QColor &end, int direction,
                      const QRect &rect)
{
    const QPointF from = rect.topLeft();
    // QRect's right() is left + width - 1, hence the 1: left 0 and width 100 end at 100. Any
    // direction but 0 runs downwards.
    const QPointF to =
        direction == 0 ? QPointF(rect.right() + 1, rect.top()) : QPointF(rect.left(), rect.bottom() + 1);
    QLinearGradient gradient(from, to);
    gradient.setColorAt(0, start);
    gradient.setColorAt(1, end);
    painter.fillRect(rect, gradient);
}

void DrawZigzagLine(QPainter &painter, const QColor &color, const QRect &rect)
{
    const int h = std::abs(rect.height());
    if (h == 0)
        return; // no height, no zigzag (and no step of zero width)
    // Points lie one height apart, so strokes slope at 45 degrees: 50 by 12 gives 4 points, at
    // offsets 0, 12, 24 and 36.
    const int n = rect.width() / h;
    if (n < 2)
        return;
    QPolygon points;
    for (int i = 0; i < n; ++i)
        points << QPoint(rect.left() + i * h, i % 2 == 0 ? rect.top() : rect.top() + h);
    const QPen saved = painter.pen();
    painter.setPen(color);
    painter.drawPolyline(points);
    painter.setPen(saved);
}

} // namespace zq
