#pragma once
#include <compare>
#include <cstdint>
#include <optional>

#include <QMetaType>
#include <QString>
#include <QVariant>

namespace zq {

// Money: a signed 64-bit count of ten-thousandths (four decimal places).
// Conversions from floating point round half to even, as the stored amounts always have.
class Currency
{
public:
    static constexpr int64_t Scale = 10000;

    constexpr Currency() = default;
    // Whole units (yuan).
    constexpr Currency(int units) : m_raw(int64_t(units) * Scale) {}
    static constexpr Currency fromUnits(int64_t units) { return fromRaw(units * Scale); }
    static constexpr Currency fromRaw(int64_t raw)
    {
        Currency c;
        c.m_raw = raw;
        return c;
    }
    // Rounds half to even on the fourth decimal; out-of-range or NaN gives nullopt.
    static std::optional<Currency> tryFromDouble(double value);
    // As tryFromDouble; out-of-range saturates, NaN gives 0.
    static Currency fromDouble(double value);

    // Decimal text: optional blanks, sign, digits, ".", digits, optional exponent ("1.5E3").
    // Read exactly (not through double); digits past the fourth decimal round half to even.
    static std::optional<Currency> parse(const QString &text);

    constexpr int64_t raw() const { return m_raw; }
    double toDouble() const;
    // Shortest exact decimal text with "." whatever the locale ("12.5", "-3", "0.0001"):
    // the form written into SQL.
    QString toString() const;

    constexpr bool isZero() const { return m_raw == 0; }
    constexpr Currency abs() const { return fromRaw(m_raw < 0 ? -m_raw : m_raw); }
    // Whole units, cut toward zero.
    constexpr int64_t trunc() const { return m_raw / Scale; }

    constexpr Currency operator-() const { return fromRaw(-m_raw); }
    constexpr Currency &operator+=(Currency o)
    {
        m_raw += o.m_raw;
        return *this;
    }
    constexpr Currency &operator-=(Currency o)
    {
        m_raw -= o.m_raw;
        return *this;
    }
    friend constexpr Currency operator+(Currency a, Currency b) { return fromRaw(a.m_raw + b.m_raw); }
    friend constexpr Currency operator-(Currency a, Currency b) { return fromRaw(a.m_raw - b.m_raw); }
    // Exact scaling by a whole quantity.
    friend constexpr Currency operator*(Currency a, int64_t n) { return fromRaw(a.m_raw * n); }
    friend constexpr Currency operator*(int64_t n, Currency a) { return fromRaw(a.m_raw * n); }
    friend constexpr Currency operator*(Currency a, int n) { return fromRaw(a.m_raw * n); }
    friend constexpr Currency operator*(int n, Currency a) { return fromRaw(a.m_raw * n); }
    // Products and quotients with fractions are computed in extended precision and
    // rounded half to even, the way money arithmetic has always been stored.
    friend Currency operator*(Currency a, double f);
    friend Currency operator*(double f, Currency a) { return a * f; }
    friend Currency operator*(Currency a, Currency b);
    // Division by 0 gives 0 (callers check the divisor where it matters).
    friend Currency operator/(Currency a, double d);
    friend Currency operator/(Currency a, int64_t d);

    friend constexpr bool operator==(Currency, Currency) = default;
    friend constexpr auto operator<=>(Currency, Currency) = default;

private:
    int64_t m_raw = 0;
};

// The value of a quantity at a price, rounded once, half away from zero, to the fourth decimal from
// the exact product: a stock value as the book's views work it out (saturated past the range).
Currency StockValue(Currency quantity, Currency price);

// numerator / denominator rounded once, half away from zero, to the given decimals (at most four)
// from the exact quotient: a weighted price from received amounts and quantities. numerator is in
// ten-thousandths of the quotient's unit times denominator's scale; a zero denominator gives 0.
Currency RoundedQuotient(__int128 numerator, __int128 denominator, int decimals);

// Money from a variant: a Currency, a number (rounded half to even) or decimal text.
// Anything else (and Null/Empty) gives nullopt.
std::optional<Currency> currencyFromVariant(const QVariant &v);

} // namespace zq

Q_DECLARE_METATYPE(zq::Currency)
