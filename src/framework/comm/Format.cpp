/*
 * Turns numbers, dates and variants into text, and text into numbers, with "." and "," fixed as
 * decimal point and thousands separator. Numbers to be laid out first become a Decimal, a string
 * of decimal digits with an exponent, so that rounding is done on digits and not in binary. Format
 * walks a "%" pattern and lays each argument out by its type letter; FormatFloat and FormatCurr
 * share formatPicture, which chooses a section of the picture, rounds to its decimals and fills in
 * its placeholders. VarToStr is the plain text form that Format also falls back on.
 */
#include "Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "DateTime.h"

namespace zq {

namespace {

// A decimal value: 0.d1d2d3... * 10^exponent (digits without trailing zeros; empty for zero).
struct Decimal
{
    bool negative = false;
    QByteArray digits;
    // Position of the decimal point counted from the first digit: 123.45 is "12345" with 3, 1200
    // is "12" with 4, and 0.05 is "5" with -1.
    int exponent = 0;
    bool special = false; // inf or nan
    QString specialText;

    bool isZero() const { return digits.isEmpty(); }

    // Restores the form the other methods count on: no zeros at either end, and exponent 0 for
    // zero. A leading zero taken off moves the point, so "012" with exponent 0 becomes "12" with
    // -1; trailing zeros carry no value and leave the exponent alone.
    void trim()
    {
        while (!digits.isEmpty() && digits.endsWith('0'))
            digits.chop(1);
        int lead = 0;
        while (lead < digits.size() && digits[lead] == '0')
            ++lead;
        if (lead) {
            digits.remove(0, lead);
            exponent -= lead;
        }
        if (digits.isEmpty())
            exponent = 0;
    }

    // Round half away from zero keeping `decimals` digits after the point.
    void roundDecimals(int decimals)
    {
        // The digits before the point plus the wanted decimals; this is negative when the value
        // starts more than one place behind the last kept decimal.
        const int keep = exponent + decimals;
        roundDigits(keep);
    }

    // Round half away from zero keeping `keep` significant digits from the first one.
    void roundDigits(int keep)
    {
        // Nothing to cut off when all digits are kept; this also keeps digits[keep] below within
        // bounds.
        if (special || keep >= digits.size())
            return;
        // The first digit lies beyond the rounding place, so the value is zero: 0.0004 to two
        // decimals has exponent -3 and keep -1. The negative flag stays set, which is why callers
        // test for zero before writing a minus.
        if (keep < 0) {
            digits.clear();
            exponent = 0;
            return;
        }
        const bool up = digits[keep] >= '5';
        digits.truncate(keep);
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[i] == '9') {
                digits[i] = '0';
                --i;
            }
            // The carry ran through all kept digits, or none were kept. 9.996 to two decimals
            // turns 999 into 000, gets a 1 in front and exponent 2, which is 10; 0.005 has keep 0
            // and becomes "1" with exponent -1, which is 0.01.
            if (i < 0) {
                digits.prepend('1');
                ++exponent;
            } else {
                digits[i] = char(digits[i] + 1);
            }
        }
        trim();
    }

    // Integer digits (no leading zeros, "" for none) and fraction digits padded to `decimals`.
    QByteArray intDigits() const
    {
        if (exponent <= 0)
            return {};
        // Zeros taken off by trim are put back here: "12" with exponent 4 gives "1200".
        QByteArray r = digits.left(exponent);
        while (r.size() < exponent)
            r += '0';
        return r;
    }
    // Cuts off and does not round, so the value must have been rounded to these decimals before.
    // Places before the first digit read as 0: 0.05 has exponent -1, and two decimals give "05".
    QByteArray fracDigits(int decimals) const
    {
        QByteArray r;
        for (int k = 0; k < decimals; ++k) {
            const int idx = exponent + k;
            r += (idx >= 0 && idx < digits.size()) ? digits[idx] : '0';
        }
        return r;
    }
};

// Keeps 15 significant digits by default, which drops the binary noise: 0.1 + 0.2 becomes plain
// 0.3, and 1.005, stored slightly below that, becomes exactly 1.005 and then rounds to 1.01.
Decimal decimalOf(double v, int precision = 15)
{
    Decimal d;
    if (std::isnan(v) || std::isinf(v)) {
        d.special = true;
        d.specialText =
            std::isnan(v) ? QStringLiteral("NAN") : (v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF"));
        return d;
    }
    // Negative zero is written without a sign.
    d.negative = std::signbit(v) && v != 0;
    if (v == 0)
        return d;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, std::fabs(v));
    // buf: d.ddddde[+-]xx
    const QByteArray s(buf);
    const int e = int(s.indexOf('e'));
    QByteArray mant = s.left(e);
    mant.replace(".", "");
    d.digits = mant;
    // The printed form has one digit before the point and Decimal has none, hence the 1 added:
    // 1.5e+02 becomes "15" with exponent 3.
    d.exponent = s.mid(e + 1).toInt() + 1;
    d.trim();
    return d;
}

Decimal decimalOf(Currency c)
{
    Decimal d;
    const int64_t raw = c.raw();
    d.negative = raw < 0;
    // Subtracting in unsigned arithmetic also gives the right magnitude for the lowest 64-bit
    // value, whose negation does not fit a signed one.
    const uint64_t a = raw < 0 ? uint64_t(0) - uint64_t(raw) : uint64_t(raw);
    if (a == 0)
        return d;
    d.digits = QByteArray::number(quint64(a));
    // The raw value counts ten-thousandths: 12345 has five digits, so exponent 1 and the value
    // 1.2345. No double is involved, so every digit of an amount is kept.
    d.exponent = int(d.digits.size()) - 4;
    d.trim();
    return d;
}

QString groupThousands(const QByteArray &intDigits)
{
    QString out;
    const int n = int(intDigits.size());
    for (int i = 0; i < n; ++i) {
        out += QLatin1Char(intDigits[i]);
        // A separator follows a digit when the digits still to come form whole groups of three: in
        // 1234567 after the 1 (six left) and the 4 (three left).
        const int remaining = n - 1 - i;
        if (remaining > 0 && remaining % 3 == 0)
            out += u',';
    }
    return out;
}

// Fixed notation with exactly `decimals` decimals, optional thousands separators; no sign.
QString fixedText(Decimal d, int decimals, bool thousands)
{
    // Rounding must come before the integer digits are taken, as a carry can add one: 999.995 to
    // two decimals is 1000.00. The Decimal is a copy, so the caller's value is unchanged.
    d.roundDecimals(decimals);
    QByteArray ip = d.intDigits();
    if (ip.isEmpty())
        ip = "0";
    QString out = thousands ? groupThousands(ip) : QString::fromLatin1(ip);
    if (decimals > 0)
        out += u'.' + QString::fromLatin1(d.fracDigits(decimals));
    return out;
}

QString exponentText(int e, int minDigits, bool plusSign)
{
    QString s = QString::number(std::abs(e));
    while (s.size() < minDigits)
        s.prepend(u'0');
    if (e < 0)
        s.prepend(u'-');
    else if (plusSign)
        s.prepend(u'+');
    return s;
}

// Scientific "d.ddd E+ddd" with `precision` significant digits.
QString scientificText(Decimal d, int precision)
{
    // The precision must be at least 1, since the first digit is read below; Format sees to that.
    // 1234.5 with precision 3 gives 1.23E+003.
    d.roundDigits(precision);
    QByteArray digits = d.digits;
    const int e = d.isZero() ? 0 : d.exponent - 1;
    // Also fills in for zero, which has no digits of its own.
    while (digits.size() < precision)
        digits += '0';
    QString out{QLatin1Char(digits[0])};
    if (precision > 1)
        out += u'.' + QString::fromLatin1(digits.mid(1, precision - 1));
    return out + u'E' + exponentText(e, 3, true);
}

// The general form: fixed when the integer digits fit the precision and the value is at least
// 0.0001, else scientific; trailing zeros dropped.
QString generalText(Decimal d, int precision)
{
    if (d.special)
        return d.specialText;
    // Done before the choice of notation, because a carry can change it: 99999.6 with precision 5
    // rounds to 100000, which has six integer digits and is written 1E5.
    d.roundDigits(precision);
    QString out = d.negative && !d.isZero() ? QStringLiteral("-") : QString();
    if (d.isZero())
        return QStringLiteral("0");
    // An exponent of -3 is the limit on the small side: 0.0001 is still written in full, 0.00001
    // becomes 1E-5.
    if (d.exponent <= precision && d.exponent >= -3) {
        QByteArray ip = d.intDigits();
        out += ip.isEmpty() ? QStringLiteral("0") : QString::fromLatin1(ip);
        // Just the decimals the value has: 0.0001 has one digit and exponent -3, so four.
        const int frac = int(d.digits.size()) - d.exponent;
        if (frac > 0)
            out += u'.' + QString::fromLatin1(d.fracDigits(frac));
        return out;
    }
    out += QLatin1Char(d.digits[0]);
    if (d.digits.size() > 1)
        out += u'.' + QString::fromLatin1(d.digits.mid(1));
    return out + u'E' + exponentText(d.exponent - 1, 0, false);
}

// Booleans are not in the list, so VarIsNumeric denies them, and Format shows them as text under a
// number letter.
bool isIntegerType(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isFloatType(const QVariant &v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

bool isCurrency(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<Currency>();
}

// 32-bit kinds are shown as 32-bit values by %x and %u.
bool isNarrow(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

std::optional<Decimal> numericDecimal(const QVariant &v)
{
    if (isCurrency(v))
        return decimalOf(v.value<Currency>());
    if (isFloatType(v))
        return decimalOf(v.toDouble());
    if (isIntegerType(v)) {
        Decimal d;
        // Read as unsigned, since values in the upper half of the range would turn negative in a
        // signed 64-bit integer.
        if (v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong) {
            d.digits = QByteArray::number(v.toULongLong());
        } else {
            const qlonglong n = v.toLongLong();
            d.negative = n < 0;
            d.digits = QByteArray::number(n);
            // The minus is taken off the text and the number is not negated, which also works for
            // the lowest 64-bit value.
            if (d.negative)
                d.digits.remove(0, 1);
        }
        // An integer has all its digits before the point; this must be set before trim takes the
        // trailing zeros off, so 120 becomes "12" with exponent 3.
        d.exponent = int(d.digits.size());
        d.trim();
        return d;
    }
    return std::nullopt;
}

} // namespace

QString FloatToStr(double value)
{
    return generalText(decimalOf(value), 15);
}

// Accepts the whole trimmed text or nothing, and sets value only on success. ".5", "+3" and "1e5"
// are read; "1,234", "1e", "inf" and the empty text are refused. The characters are checked by
// hand first, so that from_chars sees only digits, one point and an exponent.
bool TryStrToFloat(const QString &text, double &value)
{
    const QString s = text.trimmed();
    QByteArray b;
    int i = 0;
    const int n = int(s.size());
    bool negative = false;
    // The sign is kept out of the buffer because from_chars does not take a leading "+".
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        negative = s[i++] == u'-';
    int mantDigits = 0;
    bool point = false;
    for (; i < n; ++i) {
        const QChar c = s[i];
        if (c >= u'0' && c <= u'9') {
            b += char(c.unicode());
            ++mantDigits;
        } else if (c == u'.' && !point) {
            point = true;
            b += '.';
        } else {
            break;
        }
    }
    if (mantDigits == 0)
        return false;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        b += 'e';
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-'))
            b += char(s[i++].unicode());
        int expDigits = 0;
        for (; i < n && s[i] >= u'0' && s[i] <= u'9'; ++i, ++expDigits)
            b += char(s[i].unicode());
        if (expDigits == 0)
            return false;
    }
    if (i != n)
        return false;
    double v = 0;
    const auto res = std::from_chars(b.constData(), b.constData() + b.size(), v);
    // A number outside the range of double, such as 1e999, is refused as well.
    if (res.ec != std::errc() || res.ptr != b.constData() + b.size() || std::isinf(v))
        return false;
    value = negative ? -v : v;
    return true;
}

bool VarIsNumeric(const QVariant &v)
{
    return isIntegerType(v) || isFloatType(v) || isCurrency(v);
}

double VarToDouble(const QVariant &v)
{
    if (isCurrency(v))
        return v.value<Currency>().toDouble();
    return v.toDouble();
}

QString DateTimeToStr(const TDateTime &t)
{
    if (t.isEmpty())
        return {};
    // A plain date (midnight) is written without its time, as the desktop does.
    const QDateTime dt = t.toQDateTime();
    return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                    : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Null and invalid values give an empty text. Currency and TDateTime are compared by meta type
// ahead of the switch, which knows only Qt's built-in types.
QString VarToStr(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (isCurrency(v))
        return v.value<Currency>().toString();
    if (v.metaType() == QMetaType::fromType<TDateTime>())
        return DateTimeToStr(v.value<TDateTime>());
    if (isFloatType(v))
        return FloatToStr(v.toDouble());
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    default:
        return v.toString();
    }
}

// Each item reads %[index:][-][width][.precision]letter, the letter in either case. A mistake does
// not stop the work: the item gets the best text available, the rest is still formatted, and only
// ok tells of it. Inserted text is not scanned again, so a "%" inside an argument stays as it is.
QString Format(const QString &format, const QVariantList &args, bool *ok)
{
    bool good = true;
    QString out;
    out.reserve(format.size() + 16 * int(args.size()));
    // The next argument to use. An index moves it, and later items go on from there: "%1:s %s"
    // takes arguments 1 and 2.
    int argIndex = 0;
    const int n = int(format.size());
    // Moves i past the number and returns whether there was one. A "*" uses up an argument even if
    // that is missing or no integer; the number is then 0.
    auto readNumber = [&](int &i, int &value) -> bool {
        // digits, or "*" from the next argument
        if (i < n && format[i] == u'*') {
            ++i;
            if (argIndex < args.size() && isIntegerType(args[argIndex])) {
                value = args[argIndex++].toInt();
            } else {
                ++argIndex;
                good = false;
                value = 0;
            }
            return true;
        }
        bool any = false;
        value = 0;
        while (i < n && format[i].unicode() >= u'0' && format[i].unicode() <= u'9') {
            // Further digits are passed over but no longer added, which keeps the value below a
            // million and clear of overflow.
            if (value < 100000)
                value = value * 10 + (format[i].unicode() - u'0');
            ++i;
            any = true;
        }
        return any;
    };

    for (int i = 0; i < n; ++i) {
        const QChar c = format[i];
        if (c != u'%') {
            out += c;
            continue;
        }
        const int specStart = i;
        ++i;
        if (i >= n) {
            good = false;
            out += u'%';
            break;
        }
        if (format[i] == u'%') {
            out += u'%';
            continue;
        }
        {
            // An index is digits or "*" followed by ":"; look ahead before taking an argument.
            int j = i;
            if (j < n && format[j] == u'*')
                ++j;
            else
                while (j < n && format[j].unicode() >= u'0' && format[j].unicode() <= u'9')
                    ++j;
            // Only a colon makes the number an index; otherwise i has not moved and the same
            // digits are read below as the width, as in "%5d".
            if (j > i && j < n && format[j] == u':') {
                int number = 0;
                readNumber(i, number);
                argIndex = number;
                ++i;
            }
        }
        bool left = false;
        if (i < n && format[i] == u'-') {
            left = true;
            ++i;
        }
        int width = -1;
        {
            // Without a width the -1 remains and no padding is done; a negative one from "*" has
            // the same effect.
            int w = 0;
            if (readNumber(i, w))
                width = w;
        }
        int precision = -1;
        if (i < n && format[i] == u'.') {
            ++i;
            int p = 0;
            // A point without digits means precision 0, which differs from no precision at all
            // (-1).
            readNumber(i, p);
            precision = p;
        }
        // The text ended before the type letter: the unfinished item is written out as it stands.
        if (i >= n) {
            good = false;
            out += format.mid(specStart);
            break;
        }
        const char16_t type = QChar::toLower(format[i].unicode());
        QString text;
        // Without an argument the item's text is empty but still padded to its width.
        if (argIndex >= args.size()) {
            good = false;
            ++argIndex;
        } else {
            const QVariant &arg = args[argIndex++];
            switch (type) {
            case u'd':
            case u'u':
            case u'x': {
                qlonglong value = 0;
                bool isInt = isIntegerType(arg);
                if (isInt) {
                    // A float with a whole value passes as an integer, so 5.0 is shown as 5 and
                    // 1.5 falls through to its plain text. The bound keeps the cast within the
                    // range of a signed 64-bit integer.
                    value = arg.toLongLong();
                } else if (isFloatType(arg) && std::trunc(arg.toDouble()) == arg.toDouble() &&
                           std::fabs(arg.toDouble()) < 9.2e18) {
                    value = qlonglong(arg.toDouble());
                    isInt = true;
                }
                if (!isInt) {
                    good = false;
                    text = VarToStr(arg);
                    break;
                }
                QString digits;
                bool negative = false;
                if (type == u'd') {
                    negative = value < 0;
                    digits =
                        QString::number(negative ? qulonglong(0) - qulonglong(value) : qulonglong(value));
                    // Replaces the digits just made: the signed reading of a large unsigned value
                    // would have come out negative.
                    if (arg.typeId() == QMetaType::ULongLong || arg.typeId() == QMetaType::ULong)
                        digits = QString::number(arg.toULongLong()), negative = false;
                } else {
                    qulonglong u = qulonglong(value);
                    // Sign extension to 64 bits is cut away again, so an int of -1 shows as
                    // FFFFFFFF and not as sixteen F.
                    if (isNarrow(arg))
                        u &= 0xFFFFFFFFull;
                    if (arg.typeId() == QMetaType::ULongLong || arg.typeId() == QMetaType::ULong)
                        u = arg.toULongLong();
                    digits = type == u'x' ? QString::number(u, 16).toUpper() : QString::number(u);
                }
                // Precision is the least number of digits. The sign goes on afterwards and is not
                // counted: -5 with "%.3d" gives -005.
                while (precision >= 0 && digits.size() < precision)
                    digits.prepend(u'0');
                text = negative ? u'-' + digits : digits;
                break;
            }
            case u'e':
            case u'f':
            case u'g':
            case u'n':
            case u'm': {
                const auto dec = numericDecimal(arg);
                if (!dec) {
                    good = false;
                    text = VarToStr(arg);
                    break;
                }
                if (dec->special) {
                    text = dec->specialText;
                    break;
                }
                const bool neg = dec->negative;
                // generalText writes its own minus, so this branch leaves before the sign is added
                // below.
                if (type == u'g') {
                    text = generalText(*dec, precision < 0 || precision > 18 ? 15 : std::max(precision, 1));
                    break;
                }
                if (type == u'e') {
                    // A missing precision or one above 18 becomes 15, and 0 is raised to 1, as at
                    // least one digit is needed.
                    const int prec = precision < 0 || precision > 18 ? 15 : std::max(precision, 1);
                    text = scientificText(*dec, prec);
                } else {
                    // Here a precision above 18 is cut to 18 and a missing one means two decimals.
                    // "n" and "m" come out alike, with thousands separators.
                    const int decimals = precision < 0 ? 2 : std::min(precision, 18);
                    text = fixedText(*dec, decimals, type != u'f');
                }
                // No minus sign on a value that rounds to zero.
                if (neg && std::any_of(text.cbegin(), text.cend(),
                                       [](QChar ch) { return ch >= u'1' && ch <= u'9'; }))
                    text.prepend(u'-');
                break;
            }
            case u's':
                // For texts the precision is the greatest length: "%.3s" of abcdef gives abc.
                text = VarToStr(arg);
                if (precision >= 0 && text.size() > precision)
                    text.truncate(precision);
                break;
            default:
                good = false;
                text = VarToStr(arg);
                break;
            }
        }
        // The width only ever adds blanks; a longer text is not cut.
        if (width > text.size()) {
            const QString pad(width - text.size(), u' ');
            text = left ? text + pad : pad + text;
        }
        out += text;
    }
    if (ok)
        *ok = good;
    return out;
}

namespace {

struct Section
{
    QString text;
};

// Splits a picture format into its sections, honouring quotes.
QStringList splitSections(const QString &format)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            current += c;
        } else if (c == u';') {
            sections << current;
            current.clear();
        } else {
            current += c;
        }
    }
    sections << current;
    return sections;
}

struct Picture
{
    int intPlaceholders = 0;  // "0"/"#" before the point
    int fracPlaceholders = 0; // after the point
    int minInt = 0;           // digits forced before the point (from the first "0")
    int minFrac = 0;          // decimals forced (up to the last "0")
    bool thousands = false;
};

// Counts what layout needs to know in advance. "#,##0.00" has four integer placeholders, the first
// "0" being the fourth, so minInt is 1; there are two decimals, both forced. Quoted characters
// count for nothing, and a comma anywhere else turns the separators on.
Picture analyse(const QString &section)
{
    Picture p;
    bool point = false;
    int firstZero = -1;
    QChar quote;
    for (const QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'0' || c == u'#') {
            if (!point) {
                if (c == u'0' && firstZero < 0)
                    firstZero = p.intPlaceholders;
                ++p.intPlaceholders;
            } else {
                ++p.fracPlaceholders;
                if (c == u'0')
                    p.minFrac = p.fracPlaceholders;
            }
        } else if (c == u'.') {
            point = true;
        } else if (c == u',') {
            p.thousands = true;
        }
    }
    p.minInt = firstZero < 0 ? 0 : p.intPlaceholders - firstZero;
    return p;
}

// Lays the digits of an already rounded, unsigned value into the section's placeholders.
QString layout(const QString &section, const Picture &p, const Decimal &d)
{
    QByteArray ip = d.intDigits();
    // Zeros are filled up to the first "0" of the section: 12 in "000-000" becomes 000012 and
    // comes out as 000-012. With minInt 0 a value below one has no integer digit, so 0.5 in "#.##"
    // is .5.
    while (ip.size() < p.minInt)
        ip.prepend('0');
    QByteArray fp = d.fracDigits(p.fracPlaceholders);
    // Optional decimals that are zero go, the forced ones stay: 1.5 in "0.0#" has "50" and keeps
    // "5".
    while (fp.size() > p.minFrac && fp.endsWith('0'))
        fp.chop(1);

    const int intCount = int(ip.size());
    int intEmitted = 0; // digits of ip written so far
    int intSeen = 0;    // integer placeholders passed
    int fracSeen = 0;
    bool point = false;
    QString out;
    QChar quote;
    // Writes the integer digits up to the given count and does nothing if that many are out
    // already or the count is negative.
    auto emitInt = [&](int upTo) {
        while (intEmitted < upTo) {
            out += QLatin1Char(ip[intEmitted]);
            ++intEmitted;
            const int remaining = intCount - intEmitted;
            if (p.thousands && remaining > 0 && remaining % 3 == 0)
                out += u',';
        }
    };
    for (const QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'0' || c == u'#') {
            if (!point) {
                ++intSeen;
                // The k-th placeholder from the end shows the digit k from the end; the first one
                // also takes every digit beyond the placeholders.
                const int upTo = intCount - (p.intPlaceholders - intSeen);
                emitInt(upTo);
            } else {
                if (fracSeen < fp.size())
                    out += QLatin1Char(fp[fracSeen]);
                ++fracSeen;
            }
        } else if (c == u'.') {
            if (!point) {
                point = true;
                // Brings out the integer digits when no placeholder stands before the point, as
                // with ".00".
                emitInt(intCount);
                // The point goes with its decimals: 3 in "0.##" is written 3.
                if (!fp.isEmpty())
                    out += u'.';
            }
        } else if (c == u',') {
            // a flag only
        } else {
            out += c;
        }
    }
    // Has digits left to write only if the section holds neither an integer placeholder nor a
    // point.
    emitInt(intCount);
    return out;
}

// Up to three sections are used: positive, negative and zero. With "#,##0.00;(#,##0.00);-" the
// value -1234.5 gives (1,234.50) and 0 gives "-". An empty second or third section leaves the
// first or the already chosen one in force.
QString formatPicture(const QString &format, Decimal value)
{
    if (value.special)
        return value.specialText;
    const QStringList sections = splitSections(format);
    if (format.isEmpty())
        return generalText(value, 15);

    QString section = sections[0];
    // True once a section made for the case is chosen: it shows the sign in its own way, so no
    // minus is put in front.
    bool signInText = false;
    if (value.negative && sections.size() >= 2 && !sections[1].isEmpty()) {
        section = sections[1];
        signInText = true;
    }
    Picture pic = analyse(section);
    Decimal rounded = value;
    rounded.roundDecimals(pic.fracPlaceholders);
    // Tested on the rounded value, so 0.004 under two decimals takes the zero section too.
    if (rounded.isZero() && sections.size() >= 3 && !sections[2].isEmpty()) {
        section = sections[2];
        pic = analyse(section);
        // Rounded afresh from the full value, since layout needs a value rounded to the decimals
        // of the section it fills.
        rounded = value;
        rounded.roundDecimals(pic.fracPlaceholders);
        signInText = true;
    }
    QString text = layout(section, pic, rounded);
    // A negative value that rounds to zero is written without a minus.
    if (value.negative && !signInText && !rounded.isZero())
        text.prepend(u'-');
    return text;
}

} // namespace

QString FormatFloat(const QString &format, double value)
{
    return formatPicture(format, decimalOf(value));
}

QString FormatCurr(const QString &format, Currency value)
{
    // Takes the exact decimal form of the amount and not a double, so amounts of more than 15
    // digits are laid out in full.
    return formatPicture(format, decimalOf(value));
}

} // namespace zq
