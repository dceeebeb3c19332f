#pragma once
#include <QString>
#include <QVariant>

namespace zq {

// Display flags that every row, cell set and grid gives per cell, combined by OR.
using CellFlags = int;

inline constexpr CellFlags cfFixedWidth = 0x1; // printing keeps the measured width
inline constexpr CellFlags cfRedText = 0x10;
inline constexpr CellFlags cfGrayText = 0x20;   // rows of disabled records
inline constexpr CellFlags cfAlignLeft = 0x100; // alignment when printed
inline constexpr CellFlags cfAlignCenter = 0x200;
inline constexpr CellFlags cfAlignRight = 0x400;
inline constexpr CellFlags cfMarked = 0x1000;        // highlight zigzag under the text (grid)
inline constexpr CellFlags cfInvalid = 0x2000;       // zigzag under the text, red for numbers (grid)
inline constexpr CellFlags cfCheckText = 0x10000;    // with cfCheckBox: box and text
inline constexpr CellFlags cfMoneyGrid = 0x20000;    // with cfCurrency: ruled digit columns
inline constexpr CellFlags cfPercent = 0x40000;      // with cfNumber: a fraction shown as percentage
inline constexpr CellFlags cfPercentBar = 0x80000;   // with cfNumber: a bar in the list view
inline constexpr CellFlags cfSummable = 0x100000;    // the column is totalled
inline constexpr CellFlags cfText = 0x1000000;       // plain text; also the answer for a missing cell
inline constexpr CellFlags cfNumber = 0x2000000;     // number, right aligned
inline constexpr CellFlags cfCurrency = 0x4000000;   // money, right aligned, negative red
inline constexpr CellFlags cfCheckBox = 0x8000000;   // Boolean drawn as a check box
inline constexpr CellFlags cfConcealed = 0x10000000; // withheld by the user's rights
// What was typed into the cell was refused: the cell keeps the text (with cfInvalid), its hint says
// why, and the line does not validate until the text is mended.
inline constexpr CellFlags cfRefused = 0x20000000;

// The room a line grid's cell leaves either side of its text.
inline constexpr int kCellTextInset = 3;

// What stands for a value, or a total, withheld by the user's rights.
inline QString ConcealedCellText()
{
    return QStringLiteral("***");
}

// The display text of a cell, also what automatic column widths are measured by:
// numbers as ",0.#####..." (percentages "12.34%"), money as ",0.00", anything else as its text;
// an empty text of a concealed cell shows "***".
void FormatCellText(CellFlags flags, const QVariant &value, QString &text);
inline QString FormatCellText(CellFlags flags, const QVariant &value)
{
    QString text;
    FormatCellText(flags, value, text);
    return text;
}

// The list view's own cell text (the engine's tests read lists as a user sees them): numbers (percentages
// "12.50%"), money ",0.00", a concealed cell that is not plain text always "***".
QString CellViewText(int flags, const QVariant &value);

} // namespace zq
