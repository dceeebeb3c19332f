#pragma once
// Telling without shaping a text whether it fits a cell of the list view.
#include <QFont>
#include <QString>

class QPaintDevice;

namespace zq {

// Whether a cell's text surely fits width pixels in the font on the device, told without shaping
// it: the list view then draws it without eliding. False when unsure. Only for the GUI thread.
bool CellTextSurelyFits(const QFont &font, const QPaintDevice *device, const QString &text, int width);
// Whether the list view uses that check (on by default); off, it elides every text as measured.
// For comparing the two in tests.
void SetCellTextFitCheck(bool on);

} // namespace zq
