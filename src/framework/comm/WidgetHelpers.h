#pragma once
// The program's title and the painting both the windows and the printed pages use.
#include <QColor>
#include <QRect>
#include <QString>

class QPainter;

namespace zq {

// The application title: "配件进销存", or "<own company>-配件进销存" while a book is logged in. It
// is kept apart from Qt's display name, which the window system would append to every title.
QString ApplicationTitleText();
void SetApplicationTitleText(const QString &title);

// Fills the rectangle with a gradient from start to end colour: left to right for direction 0,
// top to bottom for direction 1.
void GradientFillRect(QPainter &painter, const QColor &start, const QColor &end, int direction,
                      const QRect &rect);

// A zigzag line across the rectangle (under the text of a marked grid cell); the painter's pen
// is restored afterwards.
void DrawZigzagLine(QPainter &painter, const QColor &color, const QRect &rect);

} // namespace zq
