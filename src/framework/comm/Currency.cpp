/*
 * Turns doubles, text and variants into 64-bit counts of ten-thousandths and does the arithmetic
 * that needs rounding. Floating-point paths scale first and then pass through roundToRaw; where a
 * result is always wanted, saturate replaces a failure by the nearest limit and NaN by 0. Text
 * parsing, division by an integer and RoundedQuotient work in integers and so avoid binary
 * fractions. RoundedQuotient, and StockValue through it, round halves away from zero, while the
 * other paths round them to even.
 */
#include "Currency.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zq {

namespace {

// Extended precision keeps the product of a double and 10000 as the old arithmetic did.
std::optional<int64_t> roundToRaw(long double scaled)
{
    if (std::isnan(scaled))
        return std::nullopt;
    // 2^63 exactly; anything at or above it does not fit.
    constexpr long double limit = 9223372036854775808.0L;
    // The default mode: nearest, ties to even (rintl, unlike nearbyintl, does not save and restore
    // the floating-point state on every call).
    const long double r = std::rintl(scaled);
    // The range is tested after rounding, since rounding can reach the limit. The lower bound is
    // inclusive because -2^63 itself fits in int64_t.
    if (r >= limit || r < -limit)
        return std::nullopt;
    return int64_t(r);
}

Currency saturate(long double scaled)
{
    if (std::isnan(scaled))
        return Currency();
    if (auto raw = roundToRaw(scaled))
        return Currency::fromRaw(*raw);
    // Infinities end here too, as roundToRaw refuses them, and become the limit of their sign.
    return Currency::fromRaw(scaled > 0 ? std::numeric_limits<int64_t>::max()
                                        : std::numeric_limits<int64_t>::min());
}

// A money variant read with toDouble()/toString() gives its value, not a silent 0 or "".
const bool g_currencyConverters = [] {
    QMetaType::registerConverter<Currency, double>(&Currency::toDouble);
    QMetaType::registerConverter<Currency, QString>(&Currency::toString);
    return true;
}();

} // namespace

std::optional<Currency> Currency::tryFromDouble(double value)
{
    if (auto raw = roundToRaw(static_cast<long double>(value) * 10000.0L))
        return fromRaw(*raw);
    return std::nullopt;
}

Currency Currency::fromDouble(double value)
{
    return saturate(static_cast<long double>(value) * 10000.0L);
}

double Currency::toDouble() const
{
    return double(static_cast<long double>(m_raw) / 10000.0L);
}

Currency operator*(Currency a, double f)
{
    return saturate(static_cast<long double>(a.m_raw) * static_cast<long double>(f));
}

Currency operator*(Currency a, Currency b)
{
    // Both raw values carry a factor of 10000, so one is divided out: 1.5 * 2 is 15000 * 20000 /
    // 10000 = 30000, which is 3.
    return saturate(static_cast<long double>(a.m_raw) * static_cast<long double>(b.m_raw) / 10000.0L);
}

// Works on magnitudes so that both signs round alike. For 20000 / 3 to two decimals, unit is 100
// and d is 300: the quotient 66 leaves 200, twice that reaches 300, so 67 * 100 = 6700, or 0.67.
// The arguments must leave room in 128 bits for the denominator times unit and for the doubled
// remainder.
Currency RoundedQuotient(__int128 numerator, __int128 denominator, int decimals)
{
    if (denominator == 0)
        return Currency();
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    decimals = std::clamp(decimals, 0, 4);
    __int128 unit = 1; // of the result, in ten-thousandths
    for (int k = decimals; k < 4; ++k)
        unit *= 10;
    const __int128 d = denominator * unit;
    const __int128 magnitude = numerator < 0 ? -numerator : numerator;
    const __int128 q = (magnitude / d + ((magnitude % d) * 2 >= d ? 1 : 0)) * unit;
    // Capped before the sign is put back, so a negative result stops at -max, one above the lowest
    // int64_t.
    constexpr __int128 limit = std::numeric_limits<int64_t>::max();
    const int64_t raw = int64_t(q > limit ? limit : q);
    return Currency::fromRaw(numerator < 0 ? -raw : raw);
}

Currency StockValue(Currency quantity, Currency price)
{
    // The raw product counts hundred-millionths; dividing by 10000 brings it to ten-thousandths.
    // Quantity 0.5 at price 0.0001 gives 5000 / 10000, a half, which becomes 0.0001 here but 0
    // with operator*.
    return RoundedQuotient(__int128(quantity.raw()) * price.raw(), 10000, 4);
}

Currency operator/(Currency a, double d)
{
    if (d == 0 || std::isnan(d))
        return Currency();
    return saturate(static_cast<long double>(a.m_raw) / static_cast<long double>(d));
}

Currency operator/(Currency a, int64_t d)
{
    if (d == 0)
        return Currency();
    // Integer division with ties to even, exact for every raw value.
    int64_t q = a.m_raw / d;
    int64_t r = a.m_raw % d;
    if (r != 0) {
        // Widened to 128 bits so that neither negating nor doubling can overflow.
        const unsigned __int128 twice = (unsigned __int128)(r < 0 ? -(__int128)r : (__int128)r) * 2;
        const unsigned __int128 den = (unsigned __int128)(d < 0 ? -(__int128)d : (__int128)d);
        // The sign comes from the operands because q may be 0: raw -3 / 4 has q = 0 and must round
        // to -1.
        const bool negative = (a.m_raw < 0) != (d < 0);
        // On a tie only an odd q moves: raw 5 / 2 stays 2, while raw 7 / 2 goes from 3 to 4.
        if (twice > den || (twice == den && (q % 2 != 0)))
            q += negative ? -1 : 1;
    }
    return Currency::fromRaw(q);
}

// Collects the digits without the point and tracks where the point falls, so an exponent merely
// moves pointPos. "12.34567" gives digits 1234567 and pointPos 2, hence shift 6: raw is 123456,
// the next digit 7 rounds it up, and the result is 12.3457.
std::optional<Currency> Currency::parse(const QString &text)
{
    const QString s = text.trimmed();
    int i = 0;
    const int n = int(s.size());
    bool negative = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    QString digits; // all mantissa digits, point removed
    int pointPos = -1;
    int mantissaDigits = 0;
    for (; i < n; ++i) {
        const QChar c = s[i];
        if (c >= u'0' && c <= u'9') {
            digits += c;
            ++mantissaDigits;
        } else if (c == u'.' && pointPos < 0) {
            pointPos = int(digits.size());
        } else {
            // A second point or a foreign character stops the scan, and the i != n test below then
            // rejects the text.
            break;
        }
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    if (pointPos < 0)
        pointPos = int(digits.size());
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        bool expNeg = false;
        if (i < n && (s[i] == u'+' || s[i] == u'-')) {
            expNeg = s[i] == u'-';
            ++i;
        }
        int expDigits = 0;
        long exp = 0;
        // The value stops growing once it reaches 100000, which prevents overflow and bounds the
        // digit loop, while the remaining digits are still consumed.
        for (; i < n && s[i] >= u'0' && s[i] <= u'9'; ++i, ++expDigits)
            if (exp < 100000)
                exp = exp * 10 + (s[i].unicode() - u'0');
        if (expDigits == 0)
            return std::nullopt;
        pointPos += int(expNeg ? -exp : exp);
    }
    if (i != n)
        return std::nullopt;

    // Value = digits * 10^(pointPos - digits.size()); we want it times 10^4.
    const long shift = long(pointPos) + 4; // digits before this index are the integer part of raw
    unsigned __int128 raw = 0;
    constexpr unsigned __int128 maxRaw = (unsigned __int128)1 << 63;
    const long len = long(digits.size());
    // Missing digits count as zeros: "1.5E3" has digits 15 and shift 8, so raw becomes 15000000,
    // or 1500. Testing the limit at each step keeps raw far from overflowing.
    for (long k = 0; k < shift; ++k) {
        const int d = k < len ? digits[int(k)].unicode() - u'0' : 0;
        raw = raw * 10 + unsigned(d);
        if (raw > maxRaw)
            return std::nullopt;
    }
    // Round the remaining digits half to even.
    const long first = shift < 0 ? 0 : shift;
    if (first < len) {
        const int next = shift < 0 ? 0 : digits[int(first)].unicode() - u'0';
        bool restNonZero = false;
        for (long k = shift < 0 ? 0 : first + 1; k < len; ++k)
            if (digits[int(k)] != u'0') {
                restNonZero = true;
                break;
            }
        if (shift < 0) {
            // Every digit lies below half a unit of the last place.
            restNonZero = false;
        }
        // A lone 5 rounds up only when raw is odd: "0.00005" gives 0, "0.00015" gives 0.0002.
        if (next > 5 || (next == 5 && (restNonZero || (raw & 1))))
            ++raw;
    }
    // A magnitude of 2^63 fits only as a negative number, and rounding up may just have reached
    // it.
    if (raw > maxRaw || (raw == maxRaw && !negative))
        return std::nullopt;
    const int64_t v = raw == maxRaw ? std::numeric_limits<int64_t>::min() : int64_t(raw);
    return fromRaw(negative && v != std::numeric_limits<int64_t>::min() ? -v : v);
}

QString Currency::toString() const
{
    const bool negative = m_raw < 0;
    // Negated as unsigned, since the lowest int64_t has no positive counterpart.
    const uint64_t a = negative ? uint64_t(0) - uint64_t(m_raw) : uint64_t(m_raw);
    QString out = negative ? QStringLiteral("-") : QString();
    out += QString::number(a / Scale);
    uint64_t frac = a % Scale;
    if (frac != 0) {
        // Padding to four digits keeps the leading zeros: raw 10050 has frac 50, written "0050"
        // and cut to "005", giving "1.005".
        QString f = QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
        while (f.endsWith(u'0'))
            f.chop(1);
        out += u'.' + f;
    }
    return out;
}

std::optional<Currency> currencyFromVariant(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::LongLong: {
        const qlonglong n = v.toLongLong();
        // fromUnits multiplies by Scale without a check, so larger values must be refused first.
        if (n > std::numeric_limits<int64_t>::max() / Currency::Scale ||
            n < std::numeric_limits<int64_t>::min() / Currency::Scale)
            return std::nullopt;
        return Currency::fromUnits(n);
    }
    case QMetaType::ULong:
    // Kept apart from the signed types, because a large unsigned value would not survive
    // conversion to qlonglong.
    case QMetaType::ULongLong: {
        const qulonglong n = v.toULongLong();
        if (n > qulonglong(std::numeric_limits<int64_t>::max() / Currency::Scale))
            return std::nullopt;
        return Currency::fromUnits(int64_t(n));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        // An out-of-range number gives nullopt here rather than a saturated amount.
        return Currency::tryFromDouble(v.toDouble());
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return Currency::parse(v.toString());
    default:
        return std::nullopt;
    }
}

} // namespace zq
