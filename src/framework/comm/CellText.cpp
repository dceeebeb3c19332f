/*
 * Turns cell values into display text according to the cell's flags. FormatCellText and
 * CellViewText use the same pictures for numbers and money and fall back to VarToStr for other
 * values, but they differ in rounding percentages and in treating concealed cells. Both test
 * cfNumber before cfCurrency, so it wins when the two are set.
 */
#include "CellText.h"

#include "Currency.h"
#include "Format.h"

namespace zq {

namespace {

// Lets FormatCellText pass a Currency to FormatCurr in its own type instead of by way of a double.
bool isMoney(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<Currency>();
}

} // namespace

void FormatCellText(CellFlags flags, const QVariant &value, QString &text)
{
    const bool numeric = VarIsNumeric(value);
    if (flags & cfNumber) {
        if (numeric && (flags & (cfPercent | cfPercentBar))) {
            text = Format(QStringLiteral("%f%%"), {VarToDouble(value) * 100.0});
        } else if (numeric) {
            static const QString picture = QStringLiteral(",0.#############################");
            text = isMoney(value) ? FormatCurr(picture, value.value<Currency>())
                                  : FormatFloat(picture, VarToDouble(value));
        } else {
            text = VarToStr(value);
        }
    } else if (flags & cfCurrency) {
        if (numeric)
            text = isMoney(value) ? FormatCurr(QStringLiteral(",0.00"), value.value<Currency>())
                                  : FormatFloat(QStringLiteral(",0.00"), VarToDouble(value));
        else
            text = VarToStr(value);
    } else {
        text = VarToStr(value);
    }
    // Comes after all the branches, so the marker replaces only a text that turned out empty.
    if ((flags & cfConcealed) && text.isEmpty())
        text = ConcealedCellText();
}

QString CellViewText(int flags, const QVariant &value)
{
    if (flags & cfNumber) {
        if (!VarIsNumeric(value))
            return VarToStr(value);
        const double v = VarToDouble(value);
        // Rounds to two decimals before formatting: 0.1236789 becomes 1236.789, then 1237, then
        // 12.37.
        if (flags & (cfPercent | cfPercentBar))
            return Format(QStringLiteral("%f%%"), {std::round(v * 100.0 * 100.0) / 100.0});
        return FormatFloat(QStringLiteral(",0.#############################"), v);
    }
    if (flags & cfCurrency) {
        if (value.metaType() == QMetaType::fromType<Currency>())
            return FormatCurr(QStringLiteral(",0.00"), value.value<Currency>());
        if (VarIsNumeric(value))
            return FormatFloat(QStringLiteral(",0.00"), VarToDouble(value));
        return VarToStr(value);
    }
    // Tested before cfConcealed, so a cell with both flags shows its own text.
    if (flags & cfText)
        return VarToStr(value);
    if (flags & cfConcealed)
        return QStringLiteral("***");
    return VarToStr(value);
}

} // namespace zq
