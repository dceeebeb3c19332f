#pragma once
// The range a quantity, price or amount is stored in.
#include <QString>

#include "framework/comm/Currency.h"

namespace zq {

// The largest magnitude a quantity, price or amount is stored with: both engines keep it and read
// it back exactly (SQLite keeps money as a double, exact to 2^53 ten-thousandths, about 900
// billion), and figures kept as sums of thousands of them still fit 64 bits.
inline constexpr int64_t MaxStoredRaw = (int64_t(1) << 53) - 1;

constexpr bool IsStorable(Currency value)
{
    return value.raw() >= -MaxStoredRaw && value.raw() <= MaxStoredRaw;
}

// What a message says after the name of a figure past the range:
// "超出可保存的范围(绝对值最大 900719925474.0991)".
inline QString OutOfStoredRangeText()
{
    return QStringLiteral("超出可保存的范围(绝对值最大 %1)").arg(Currency::fromRaw(MaxStoredRaw).toString());
}

} // namespace zq
