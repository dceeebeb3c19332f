#pragma once
// Bar charts drawn off screen into picture files that report pages embed.
#include <QSize>
#include <QString>

#include "framework/comm/ReportIntf.h"

namespace zq {

// The colour of the one bar series (83, 83, 255).
inline constexpr unsigned BarChartColor = 0x5353FF;

// Draws chart `index` of the source as a PNG picture of `size` pixels into fileName and answers the
// source's result. The source's figures become one bar set over a category axis (the labels) and a
// value axis, whose range is fitted to them. Nothing is written when the source
// answers anything but 0. E_POINTER without a source, E_INVALIDARG for an empty size or file name,
// E_FAIL when the picture cannot be written. Needs a QApplication; runs on the main thread.
HResult DrawBarChartToFile(IChartSource *source, int index, const QString &fileName,
                           const QSize &size = QSize(600, 300));

} // namespace zq
