#include "DateTime.h"

#include <cmath>

#include <QFileInfo>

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

// With TZ unset, the C library looks the zone file up again (a file-system call) on every
// conversion of a local time, that is for every stored date a list reads. Naming the system's
// zone file once keeps the same zone and lets it be read once per process.
const bool g_zoneNamed = [] {
    if (!qEnvironmentVariableIsSet("TZ") && QFileInfo::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
    return true;
}();

const bool g_dateTimeConverters = [] {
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

QString TDateTime::toStorageText() const
{
    const QDate date = toQDate();
    const QTime time = toQTime();
    int y = 0, mo = 0, d = 0;
    date.getDate(&y, &mo, &d);
    if (!date.isValid() || !time.isValid() || y < 1 || y > 9999)
        return date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' +
               time.toString(QStringLiteral("HH:mm:ss.zzz"));
    // Written by hand: every date of every row a statement writes is formatted here.
    QString text(23, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    auto put = [&out](int value, int digits, char16_t after) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            out[i] = char16_t(u'0' + value % 10);
        out += digits;
        if (after)
            *out++ = after;
    };
    put(y, 4, u'-');
    put(mo, 2, u'-');
    put(d, 2, u' ');
    put(time.hour(), 2, u':');
    put(time.minute(), 2, u':');
    put(time.second(), 2, u'.');
    put(time.msec(), 3, 0);
    return text;
}

namespace {
// The value of n decimal digits at p, -1 when one is not a digit.
int digitsAt(const QChar *p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}
} // namespace

// Read for every stored date of every listed row, so it is parsed by hand rather than with
// the general date-format parser.
std::optional<TDateTime> TDateTime::fromStorageText(const QString &text)
{
    const QChar *p = text.constData();
    qsizetype begin = 0, end = text.size();
    while (begin < end && p[begin].isSpace())
        ++begin;
    while (end > begin && p[end - 1].isSpace())
        --end;
    p += begin;
    const qsizetype n = end - begin;
    if (n < 10 || p[4] != u'-' || p[7] != u'-')
        return std::nullopt;
    const int y = digitsAt(p, 4), mo = digitsAt(p + 5, 2), da = digitsAt(p + 8, 2);
    if (y < 0 || mo < 0 || da < 0)
        return std::nullopt;
    const QDate d(y, mo, da);
    if (!d.isValid())
        return std::nullopt;
    if (n == 10)
        return fromParts(d, QTime(0, 0));
    if (n < 19 || (p[10] != u' ' && p[10] != u'T') || p[13] != u':' || p[16] != u':')
        return std::nullopt;
    int ms = 0;
    if (n > 19) {
        // A fraction of one to three digits (the server drops trailing zeros).
        const qsizetype digits = n - 20;
        if (p[19] != u'.' || digits < 1 || digits > 3)
            return std::nullopt;
        ms = digitsAt(p + 20, int(digits));
        if (ms < 0)
            return std::nullopt;
        for (qsizetype i = digits; i < 3; ++i)
            ms *= 10;
    }
    const int h = digitsAt(p + 11, 2), mi = digitsAt(p + 14, 2), sec = digitsAt(p + 17, 2);
    if (h < 0 || mi < 0 || sec < 0)
        return std::nullopt;
    return fromParts(d, QTime(h, mi, sec, ms));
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
