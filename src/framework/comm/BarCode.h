#pragma once
// EAN-13 bar codes drawn for the part page: the page view asks for the picture by the URL
// BarCodeUrl gives, and draws what DrawEan13 paints.
#include <QImage>
#include <QString>
#include <QUrl>

namespace zq {

// Thirteen digits whose last one is the check digit of the first twelve.
bool IsEan13(const QString &code);
// "barcode:<code>", the address of the picture of code.
QUrl BarCodeUrl(const QString &code);
bool IsBarCodeUrl(const QUrl &url);
// The bars (quiet zones, guards, the two halves with the first digit in the left half's
// parities) with the digits under them, moduleWidth pixels a module; a null image when code
// is no EAN-13.
QImage DrawEan13(const QString &code, int moduleWidth = 2);

} // namespace zq
