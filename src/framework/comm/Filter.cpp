/*
 * Decides whether a cell of the list view passes one filter condition. MatchFilterItem picks the
 * test by the condition's kind: ordering kinds go through CompareFilterValues, which tries
 * numbers, then typed comparison, then plain text; the range kind uses the stricter variantCompare
 * directly; the containing kinds work on the text of the cell and partly on its pinyin initials.
 * The comparisons share one code: 0 equal, 1 less, 2 greater.
 */
#include "Filter.h"

#include <optional>

#include "Currency.h"
#include "DateTime.h"
#include "Format.h"
#include "Pinyin.h"

namespace zq {

namespace {

bool isText(const QVariant &v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray;
}

bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

bool isList(const QVariant &v)
{
    return v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList;
}

// A date-time as days, the way dates compare with each other.
std::optional<double> dateValue(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<TDateTime>())
        return v.value<TDateTime>().value;
    if (v.typeId() == QMetaType::QDateTime) {
        if (auto t = TDateTime::fromQDateTime(v.toDateTime()))
            return t->value;
    }
    if (v.typeId() == QMetaType::QDate) {
        if (auto t = TDateTime::fromQDate(v.toDate()))
            return t->value;
    }
    return std::nullopt;
}

// Dates become their day count, so a date can be compared with a number as well as with another
// date. True counts as -1, the value a variant boolean has.
std::optional<double> numberValue(const QVariant &v)
{
    if (VarIsNumeric(v))
        return VarToDouble(v);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? -1.0 : 0.0;
    if (auto d = dateValue(v))
        return d;
    return std::nullopt;
}

template <class T> int order(const T &a, const T &b)
{
    return a == b ? 0 : (a < b ? 1 : 2);
}

// Comparison by the values' types; nullopt when they are not comparable.
std::optional<int> variantCompare(const QVariant &a, const QVariant &b)
{
    if (isList(a) || isList(b))
        return std::nullopt;
    // Two nulls are equal, but a null against a value has no order here; CompareFilterValues then
    // falls back to texts, where null reads as empty.
    if (isNull(a) || isNull(b)) {
        if (isNull(a) && isNull(b))
            return 0;
        return std::nullopt;
    }
    if (isText(a) && isText(b)) {
        // Texts in the program's text order, as sorts see them (ASCII case aside, Chinese by pinyin).
        const int c = CompareText(a.toString(), b.toString());
        return c == 0 ? 0 : (c < 0 ? 1 : 2);
    }
    // A number against a text: the text must read as a number.
    auto na = numberValue(a);
    auto nb = numberValue(b);
    double tmp = 0;
    // A text is converted only when the other side is already a number, a boolean or a date; one
    // that does not parse leaves the pair not comparable.
    if (!na && isText(a) && nb && TryStrToFloat(a.toString(), tmp))
        na = tmp;
    if (!nb && isText(b) && na && TryStrToFloat(b.toString(), tmp))
        nb = tmp;
    if (na && nb) {
        // Money against money stays exact.
        if (a.metaType() == QMetaType::fromType<Currency>() &&
            b.metaType() == QMetaType::fromType<Currency>())
            return order(a.value<Currency>(), b.value<Currency>());
        return order(*na, *nb);
    }
    return std::nullopt;
}

bool containsText(const QString &cellText, const QVariant &v)
{
    return cellText.contains(VarToStr(v), Qt::CaseSensitive);
}

bool containsMatch(const QVariant &cell, const QVariant &value, bool initialsAlways)
{
    const QString cellText = VarToStr(cell);
    QString initials;
    bool haveInitials = false;
    // The initials are worked out on first need and then kept, so a list of many values converts
    // the cell once.
    auto initialsMatch = [&](const QString &needle) {
        if (!haveInitials) {
            initials = TGb2312Py::Convert(cellText);
            haveInitials = true;
        }
        return initials.contains(needle, Qt::CaseSensitive);
    };
    if (isList(value)) {
        // Lists nested in the list are skipped. An empty element matches any cell, since every
        // text contains the empty text.
        for (const QVariant &element : value.toList()) {
            if (isList(element))
                continue;
            const QString needle = VarToStr(element);
            if (cellText.contains(needle, Qt::CaseSensitive))
                return true;
            // With kind 1 a list element is tried against the initials only if it could be a run
            // of them; kind 7 tries it regardless.
            if ((initialsAlways || IsPinyinInitialsText(needle)) && initialsMatch(needle))
                return true;
        }
        return false;
    }
    if (containsText(cellText, value))
        return true;
    // A single value of kind 1 ends at the plain text test; only kind 7 goes on to the initials.
    return initialsAlways && initialsMatch(VarToStr(value));
}

} // namespace

int CompareFilterValues(const QVariant &a, const QVariant &b)
{
    // Numbers come first so that "10" is greater than "9" and "1.0" equals "1", which text order
    // would deny.
    if (isText(a) && isText(b)) {
        double x = 0;
        double y = 0;
        if (TryStrToFloat(a.toString(), x) && TryStrToFloat(b.toString(), y))
            return order(x, y);
        const int c = CompareText(a.toString(), b.toString());
        return c == 0 ? 0 : (c < 0 ? 1 : 2);
    }
    if (auto c = variantCompare(a, b))
        return *c;
    // A list is neither less nor greater than anything, so the greater and less kinds fail on code
    // 3.
    if (isList(a) || isList(b))
        return 3;
    const int c = VarToStr(a).compare(VarToStr(b), Qt::CaseInsensitive);
    return c == 0 ? 0 : (c < 0 ? 1 : 2);
}

bool IsPinyinInitialsText(const QString &text)
{
    // The last character is not examined, so a text of one character is always accepted. Capital
    // letters, digits and Chinese characters before the last make it false.
    for (int i = 0; i + 1 < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool ok = (c >= u'a' && c <= u'h') || (c >= u'j' && c <= u't') || (c >= u'w' && c <= u'z');
        if (!ok)
            return false;
    }
    return true;
}

bool MatchFilterItem(const QVariant &cell, const TFilterListItem &item)
{
    switch (item.Kind) {
    case fkEqual:
        return CompareFilterValues(item.Value, cell) == 0;
    case fkContains:
        return containsMatch(cell, item.Value, false);
    case fkGreater:
        return CompareFilterValues(cell, item.Value) == 2;
    case fkLess:
        return CompareFilterValues(cell, item.Value) == 1;
    case fkNotEqual:
        return CompareFilterValues(cell, item.Value) != 0;
    case fkNotContains:
        if (isList(item.Value))
            return false;
        return !containsText(VarToStr(cell), item.Value);
    case fkBetween: {
        // Both ends belong to the range: with Low 5 and cell 5 the code is 0, which passes. A null
        // cell or bound against a value gives nullopt and fails. Two texts go by text order here,
        // even if both read as numbers.
        const auto low = variantCompare(item.Low, cell);
        const auto high = variantCompare(cell, item.High);
        return low && high && *low != 2 && *high != 2;
    }
    case fkContainsOrInitials:
        return containsMatch(cell, item.Value, true);
    default:
        return false;
    }
}

} // namespace zq
