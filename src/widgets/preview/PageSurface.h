#pragma once
// The drawing surface of one printed page: whole millimetres on a painter whose logical unit is a
// tenth of a millimetre (the corner of the paper at 0, 0), the page font kinds, text in
// rectangles, and the ruled table that prints a cell set across pages.
//
// Document print code draws a page as: the header fields with DrawText/DrawTextRuns in font
// kinds, the lines with DrawCellset (or DrawTable for rows that are no cell set), the foot with
// DrawText and the book's DrawPrintHeader (which fills the foot band); all in millimetres inside
// GetPrintAreaMM.
#include <functional>
#include <optional>

#include <QFont>
#include <QHash>
#include <QMargins>
#include <QRect>
#include <QSize>

#include "framework/comm/CellsetIntf.h"
#include "framework/comm/PaperSize.h"
#include "framework/comm/PrintFootBand.h"

class QPainter;

namespace zq {

// The room a printed column asks for, in units with its cell's insets: its longest value, and
// with its caption; a whole column (numbers, money, codes such as document numbers) is never
// given less than its longest value, so none of them is broken across lines.
struct TColumnNeed
{
    int Value = 0;
    int Caption = 0;
    bool Whole = false;
};

class TPageSurface
{
public:
    QPainter *Canvas = nullptr;   // in units; null outside a page
    QSize PaperUnits{2100, 2970}; // paper as oriented, in units
    QMargins MarginsMM{15, 15, 15, 15};
    int BaseFontSize = 0;           // points
    std::function<int()> PageCount; // pages finished before the open one

    // Puts the page font (kind 2 at the base size) and the rule pen on a fresh page canvas.
    void PreparePage(QPainter *canvas);

    QRect GetPrintArea() const;
    QRect GetPrintAreaMM() const;
    static int MMToUnits(int mm) { return mm * UnitsPerMM; }
    static QRect MMRectToUnits(const QRect &mm);
    static int UnitsToMM(int units);
    static QRect UnitsRectToMM(const QRect &units);
    static int MMFloatToUnits(double mm);
    void SelectFont(int kind);
    int DrawCellset(ICellSet *cellSet, QRect &rectMM, int flags, QRect &rows, const TPrintColumns *columns);
    int DrawText(const QString &text, QRect &rectMM, int format);
    int DrawTextInFont(const QString &text, QRect &rectMM, int fontKind, int format);
    int DrawTextRuns(const QRect &rectMM, const QStringList &texts, const TIntegerDynArray &fontKinds);
    int DrawTextOnFill(const QString &text, QRect &rectMM, int format);
    int TextHeightMM(const QString &text);
    int CellsetHeightMM(ICellSet *cellSet);
    void DrawFootBand(const TPrintFootBand &band, const QRect &rectMM);

    // The height of one table line in units: a line of text and 2 mm.
    int LineHeight() const;

    // Column measures are kept from page to page of one job; a new job measures afresh.
    void ForgetTableMeasures() { measures_.reset(); }

private:
    struct TTableMeasures
    {
        const ICellSet *CellSet = nullptr;
        int Rows = 0;
        TIntegerDynArray Order;
        QHash<int, QList<TColumnNeed>> NeedsByFontPixels; // a page may try a smaller font
    };
    // What each printed column needs in the current font, over all rows of the cell set.
    const QList<TColumnNeed> &measureColumns(ICellSet *cellSet, const TIntegerDynArray &order);

    // Draws (or with DT_CALCRECT measures) text in a rectangle in units.
    QRect drawUnits(const QString &text, const QRect &rect, int format, bool draw);

    std::optional<TTableMeasures> measures_;
};

// Widths of the printed columns in a table width. Every column first gets its longest value and
// caption; the spare width is shared in proportion. When they do not fit, captions give way
// first, then the text columns (names) shrink in proportion to no less than minText and wrap,
// while whole columns keep their values' width. Empty when even that does not fit.
TIntegerDynArray LayoutColumnWidths(const QList<TColumnNeed> &needs, int width, int minText);
// The least a column is given before names wrap: its values and two characters of its caption.
int LeastColumnWidth(const TColumnNeed &need, int minText);
// The last resort when even the smallest font leaves too little room for the values: every
// column keeps room for two characters of its caption (minText; an equal share of a page that
// has not even that), then the rest of the width goes to the values and after them to the
// captions, in proportion to what each still needs. A caption never prints a glyph a line.
TIntegerDynArray SqueezedColumnWidths(const QList<TColumnNeed> &needs, int width, int minText);

// A code: a value with a digit and no blank or ideograph (document and part numbers, dates).
// Broken across lines it would read as two values.
bool IsCodeText(const QString &text);

// Fits column widths to a width: adjustable columns give or take room; columns that keep their
// width (fixed[i]) only shrink when even they do not fit.
TIntegerDynArray FitColumnWidths(const TIntegerDynArray &widths, const QList<bool> &fixed, int width);

// Grey of a colour as the page rendering computes it: (30 R + 59 G + 11 B) / 100.
inline int GrayOf(int red, int green, int blue)
{
    return (30 * red + 59 * green + 11 * blue) / 100;
}

} // namespace zq
