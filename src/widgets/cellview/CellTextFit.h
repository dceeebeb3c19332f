#pragma once
// What the list view does to draw a screen quickly, and switches to compare it with the plain way.
#include <QFont>
#include <QString>

class QPaintDevice;
class QPainter;
class QRect;

namespace zq {

// Whether a cell's text surely fits width pixels in the font on the device, told without shaping
// it: the list view then draws it without eliding. False when unsure. Only for the GUI thread.
bool CellTextSurelyFits(const QFont &font, const QPaintDevice *device, const QString &text, int width);
// What QFontMetrics::elidedText(text, Qt::ElideRight, width) gives in the painter's font, told from
// the characters' advances where that can be done, else shaping only the part of a long text that
// can show (the whole text when the check is off). Only for the GUI thread.
QString CellTextElided(QPainter &painter, const QString &text, int width);
// Whether c is drawn left to right on its own, as wide as its advance: no mark, control or format
// character, and a direction that needs no reordering.
bool CellCharDrawnAlone(QChar c);
// Whether the list view uses that check (on by default); off, it elides every text as measured.
// For comparing the two in tests.
void SetCellTextFitCheck(bool on);
// Draws a text that fits the rect on one line, vertically centred and aligned by align's
// horizontal part, with the pixels QPainter::drawText gives, from glyphs looked up once per
// character instead of shaping it. False, when it cannot tell it would look the same or the text
// does not fit, it draws nothing. Only for the GUI thread.
bool DrawCellGlyphs(QPainter &painter, const QRect &rect, int align, const QString &text);
// What QFontMetrics::elidedText(text, Qt::ElideRight, width) gives in the painter's font, worked
// out from the same glyphs; false when it cannot tell. Only for the GUI thread.
bool ElideCellGlyphs(QPainter &painter, const QString &text, int width, QString &shown);
// Whether the list view draws texts that way (on by default); off, Qt draws every text. For
// comparing the two in tests.
void SetCellGlyphRuns(bool on);
// Whether the list view draws its vertical scroll bar in bands (on by default); off, Qt draws it
// in one piece. For comparing the two in tests.
void SetCellScrollBarBands(bool on);
// Whether a list view made from now on leaves a plain cell's background to its viewport's fill and
// draws its grid as fills of one pixel's width (on by default); off, Qt draws both (a line per row
// and column is drawn pixel by pixel). For comparing the two in tests.
void SetCellPlainFills(bool on);

} // namespace zq
