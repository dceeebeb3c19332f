#pragma once
// Values as either engine gives them back: the file book stores dates as text and Booleans as
// -1, the server gives timestamps and numerics. Every layer that reads rows converts through here.
#include <QVariant>

#include "framework/comm/Currency.h"
#include "framework/comm/DateTime.h"
#include "framework/comm/Guid.h"

namespace zq {

// A stored date-time: text on the file engine, a timestamp on the server engine.
TDateTime VariantToDateTime(const QVariant &value);
// Money as stored (REAL or numeric); 0 when the value is no number.
Currency VariantToCurrency(const QVariant &value);
// A quantity read back as a whole number; 0 when the value is no number.
int VariantToQuantity(const QVariant &value);
// A stored GUID text; the null GUID when it is none.
Guid VariantToGuid(const QVariant &value);

} // namespace zq
