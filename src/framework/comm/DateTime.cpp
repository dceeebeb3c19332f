#include "DateTime.h"

#include <cmath>

namespace zq {

namespace {

const QDate &epoch()
{
    static const QDate d(1899, 12, 30);
    return d;
}

// Milliseconds since the epoch on a linear scale (negative before it).
double toLinearMs(double value)
{
    if (value >= 0)
        return value * MSecsPerDay;
    const double whole = std::trunc(value);
    const double frac = whole - value; // time of day, positive
    return whole * MSecsPerDay + frac * MSecsPerDay;
}

double fromLinearMs(double ms)
{
    const double day = std::floor(ms / MSecsPerDay);
    const double rest = ms - day * MSecsPerDay;
    if (day >= 0)
        return day + rest / MSecsPerDay;
    return day - rest / MSecsPerDay;
}

std::optional<TDateTime> fromParts(const QDate &d, const QTime &t)
{
    if (!d.isValid() || !t.isValid())
        return std::nullopt;
    const double day = double(epoch().daysTo(d));
    const double frac = double(t.msecsSinceStartOfDay()) / MSecsPerDay;
    return TDateTime(day >= 0 ? day + frac : day - frac);
}

const bool g_convertersRegistered = [] {
    QMetaType::registerConverter<TDateTime, QDateTime>(&TDateTime::toQDateTime);
    QMetaType::registerConverter<TDateTime, double>([](const TDateTime &t) { return t.value; });
    return true;
}();

} // namespace

TDateTime TDateTime::now()
{
    return *fromQDateTime(QDateTime::currentDateTime());
}

TDateTime TDateTime::today()
{
    return *fromQDate(QDate::currentDate());
}

std::optional<TDateTime> TDateTime::fromQDateTime(const QDateTime &dt)
{
    if (!dt.isValid())
        return std::nullopt;
    const QDateTime local = dt.toLocalTime();
    return fromParts(local.date(), local.time());
}

std::optional<TDateTime> TDateTime::fromQDate(const QDate &d)
{
    return fromParts(d, QTime(0, 0));
}

std::optional<TDateTime> TDateTime::encode(int year, int month, int day, int hour, int minute, int second,
                                           int msec)
{
    if (!QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second, msec))
        return std::nullopt;
    return fromParts(QDate(year, month, day), QTime(hour, minute, second, msec));
}

QDate TDateTime::toQDate() const
{
    const double ms = std::round(toLinearMs(value));
    return epoch().addDays(qint64(std::floor(ms / MSecsPerDay)));
}

QTime TDateTime::toQTime() const
{
    const double ms = std::round(toLinearMs(value));
    const double day = std::floor(ms / MSecsPerDay);
    return QTime::fromMSecsSinceStartOfDay(int(ms - day * MSecsPerDay));
}

QDateTime TDateTime::toQDateTime() const
{
    return QDateTime(toQDate(), toQTime());
}

TDateTime TDateTime::dateOf() const
{
    return TDateTime(double(epoch().daysTo(toQDate())));
}

double TDateTime::timeOf() const
{
    return double(toQTime().msecsSinceStartOfDay()) / MSecsPerDay;
}

QString TDateTime::toStorageText() const
{
    return toQDate().toString(QStringLiteral("yyyy-MM-dd")) + u' ' +
           toQTime().toString(QStringLiteral("HH:mm:ss.zzz"));
}

std::optional<TDateTime> TDateTime::fromStorageText(const QString &text)
{
    const QString s = text.trimmed();
    const QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return std::nullopt;
    if (s.size() == 10)
        return fromParts(d, QTime(0, 0));
    if (s.size() < 11 || (s[10] != u' ' && s[10] != u'T'))
        return std::nullopt;
    const QString timeText = s.mid(11);
    QTime t = QTime::fromString(timeText, QStringLiteral("HH:mm:ss.zzz"));
    if (!t.isValid())
        t = QTime::fromString(timeText, QStringLiteral("HH:mm:ss"));
    return fromParts(d, t);
}

TDateTime TDateTime::addDays(double days) const
{
    return TDateTime(fromLinearMs(toLinearMs(value) + days * MSecsPerDay));
}

double operator-(TDateTime a, TDateTime b)
{
    return (toLinearMs(a.value) - toLinearMs(b.value)) / MSecsPerDay;
}

std::partial_ordering operator<=>(TDateTime a, TDateTime b)
{
    return toLinearMs(a.value) <=> toLinearMs(b.value);
}

} // namespace zq
