/*
 * Converts variants to the program's date-time, currency, quantity and GUID types without
 * reporting failure. A null or unreadable value becomes the type's default, so callers cannot tell
 * it from a stored default.
 */
#include "StoredValues.h"

#include "framework/comm/Format.h"
#include "framework/comm/TextUtils.h"

namespace zq {

TDateTime VariantToDateTime(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    // Checked first because a custom type has no case in the switch below.
    if (v.metaType() == QMetaType::fromType<TDateTime>())
        return v.value<TDateTime>();
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return TDateTime::fromQDateTime(v.toDateTime()).value_or(TDateTime());
    case QMetaType::QDate:
        return TDateTime::fromQDate(v.toDate()).value_or(TDateTime());
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return TDateTime(v.toDouble());
    default:
        return TDateTime::fromStorageText(v.toString().trimmed()).value_or(TDateTime());
    }
}

Currency VariantToCurrency(const QVariant &v)
{
    return currencyFromVariant(v).value_or(Currency());
}

int VariantToQuantity(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return 0;
    // Fractions are rounded, not cut off: 2.6 gives 3, whether it arrives as a number or as text.
    if (VarIsNumeric(v))
        return qRound(VarToDouble(v));
    double d = 0;
    return TryStrToFloat(v.toString(), d) ? qRound(d) : 0;
}

Guid VariantToGuid(const QVariant &v)
{
    Guid g;
    if (!v.isNull() && TryStringToGUID(v.toString().trimmed(), g))
        return g;
    return {};
}

} // namespace zq
