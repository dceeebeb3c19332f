#pragma once
#include <compare>
#include <optional>

#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QTime>

namespace zq {

// A local date-time as days since 1899-12-30 00:00 in a double; the fraction is the time of day.
// Before the epoch the whole part counts days back and the fraction still runs forward
// (-1.25 is 1899-12-29 06:00), the classic encoding.
struct TDateTime
{
    double value = 0;

    constexpr TDateTime() = default;
    constexpr explicit TDateTime(double days) : value(days) {}

    static TDateTime now();
    static TDateTime today();

    // Null or invalid inputs give nullopt.
    static std::optional<TDateTime> fromQDateTime(const QDateTime &dt);
    static std::optional<TDateTime> fromQDate(const QDate &d);
    // Invalid parts give nullopt.
    static std::optional<TDateTime> encode(int year, int month, int day, int hour = 0, int minute = 0,
                                           int second = 0, int msec = 0);

    // Rounded to the nearest millisecond, so a value made from a QDateTime comes back exactly.
    QDateTime toQDateTime() const;
    QDate toQDate() const;
    QTime toQTime() const;

    // The date part (midnight) and the time part.
    TDateTime dateOf() const;

    // The value 0 (1899-12-30 00:00) is how a date never set reads back: shown as no date.
    constexpr bool isEmpty() const { return value == 0; }

    // "yyyy-MM-dd HH:mm:ss.zzz", the stored form.
    QString toStorageText() const;
    // Accepts the stored form, also without milliseconds or without a time.
    static std::optional<TDateTime> fromStorageText(const QString &text);

    TDateTime &operator+=(double days)
    {
        *this = addDays(days);
        return *this;
    }
    // Adds days to the moment (also across the epoch, where the encoding is not linear).
    TDateTime addDays(double days) const;
    friend TDateTime operator+(TDateTime t, double days) { return t.addDays(days); }
    friend TDateTime operator-(TDateTime t, double days) { return t.addDays(-days); }
    // Days between two moments.
    friend double operator-(TDateTime a, TDateTime b);

    friend bool operator==(TDateTime a, TDateTime b) { return a.value == b.value; }
    friend std::partial_ordering operator<=>(TDateTime a, TDateTime b);
};

inline constexpr double MSecsPerDay = 86400000.0;

} // namespace zq

Q_DECLARE_METATYPE(zq::TDateTime)
