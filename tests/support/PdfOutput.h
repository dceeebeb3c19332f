#pragma once
// What a printed PDF file holds, read with the poppler tools (pdfinfo, pdftotext, pdftoppm).
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace zq {
struct IInterface;
}

namespace zq::test {

struct PdfWord
{
    QString Text;
    QRectF Box; // points, from the page's top left
};

// Page count; 0 when the file cannot be read.
int PdfPageCount(const QString &file);
// Size of page 1 in points.
QSizeF PdfPageSize(const QString &file);
// The text of each page, in layout order.
QStringList PdfPageTexts(const QString &file);
// The words of one page (1-based) with their boxes.
QList<PdfWord> PdfWords(const QString &file, int page);
// The characters of text a font's text map gives for an ideograph it shares a glyph with (the
// radicals, the Kangxi radicals, the compatibility ideographs), as "U+2F0A U+2F2F"; empty when none.
QString LookAlikeCharacters(const QString &text);
// Renders one page (1-based) to a PNG at the resolution; the PNG's path, empty on failure.
QString PdfPagePng(const QString &file, int page, const QString &pngBase, int dpi = 60);

// Prints element (its IPrintAble) straight into a PDF file through the preview's print document,
// as the main window's print command does without a printer: the texts of the file's pages; a
// test failure and nothing when it does not print. The preview is a widget: this is defined in
// the window support (windows/PrintToPdf.cpp), so an engine test program that prints does not link.
QStringList PrintToPdf(IInterface *element, const QString &file);

inline constexpr double PointsPerMM = 72.0 / 25.4;

} // namespace zq::test
