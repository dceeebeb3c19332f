/*
 * Turns text, money and GUIDs into the forms that storage, messages and printed documents need.
 * ToGbk supplies the bytes for the hash, the URL form and the byte limit. The money functions work
 * on Currency's raw count of ten-thousandths, mostly on its unsigned magnitude with the sign put
 * back at the end. The storage checks answer a reason as text, empty when there is none, and
 * RefuseUnstorable shows a list of such reasons and turns it into a result.
 */
#include "TextUtils.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QDate>
#include <QStringEncoder>

#include "Conversation.h"
#include "Format.h"
#include "ProgramIntf.h"

namespace zq {

QByteArray ToGbk(const QString &text)
{
    QStringEncoder enc("GBK");
    return enc.encode(text);
}

QString FirstCharOutsideGbk(const QString &text)
{
    QStringEncoder whole("GBK");
    const QByteArray bytes = whole.encode(text);
    // A text that converts whole ends here after one conversion; the search character by character
    // runs only once a failure is known.
    if (!whole.hasError())
        return {};
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        const QString ch = text.mid(i, n);
        QStringEncoder one("GBK");
        const QByteArray b = one.encode(ch);
        if (one.hasError())
            return ch;
        i += n;
    }
    return {};
}

namespace {

const char16_t *const kCapitalDigits = u"零壹贰叁肆伍陆柒捌玖";

QString capital(int d)
{
    return QString(QChar(kCapitalDigits[d]));
}

// One group of four digits; startsZero is set when its thousands digit is 0.
QString spellGroup(int group, bool &startsZero)
{
    static const char16_t *const units[4] = {u"仟", u"佰", u"拾", u""};
    const int digits[4] = {group / 1000, group / 100 % 10, group / 10 % 10, group % 10};
    QString text;
    startsZero = false;
    bool written = false;
    bool pending = false;
    // A zero between digits is only noted, and written as one 零 before the next digit that is not
    // 0: 1005 gives 壹仟零伍, while the trailing zeros of 1500 leave no mark. A leading zero is
    // reported through startsZero, as only the caller knows whether a higher group precedes it.
    for (int pos = 0; pos < 4; ++pos) {
        const int d = digits[pos];
        if (d != 0) {
            if (pending)
                text += u'零';
            pending = false;
            text += capital(d) + QString::fromUtf16(units[pos]);
            written = true;
        } else if (pos == 0) {
            startsZero = true;
        } else if (written) {
            pending = true;
        }
    }
    return text;
}

} // namespace

QString AmountToChineseUpper(Currency amount)
{
    const int64_t raw = amount.raw();
    // Negated as unsigned, because the lowest int64_t has no positive counterpart.
    const uint64_t absRaw = raw < 0 ? uint64_t(0) - uint64_t(raw) : uint64_t(raw);
    // raw counts ten-thousandths, so adding 50 rounds half a fen up: 1.2350 is 12350 and becomes
    // 124 fen.
    const uint64_t totalFen = (absRaw + 50) / 100;
    uint64_t yuan = totalFen / 100;
    const int fen = int(totalFen % 100);

    // Four groups hold the largest amount, whose whole yuan have 15 digits. groups[0] is the
    // highest: 100500 yuan gives 0, 0, 10, 500, and the 500 starts with a zero, hence 壹拾万零伍佰元.
    int groups[4];
    for (int g = 3; g >= 0; --g) {
        groups[g] = int(yuan % 10000);
        yuan /= 10000;
    }
    if (groups[0] == 0 && groups[1] == 0 && groups[2] == 0 && groups[3] == 0 && fen == 0)
        return QStringLiteral("零元整"); // also for a negative amount that rounds to nothing

    static const char16_t groupUnits[4] = {u'万', u'亿', u'万', u'元'};
    QString out;
    bool any = false;
    for (int g = 0; g < 4; ++g) {
        bool startsZero = false;
        const QString text = groups[g] ? spellGroup(groups[g], startsZero) : QString();
        if (!text.isEmpty()) {
            if (any && startsZero)
                out += u'零';
            out += text;
            out += QChar(groupUnits[g]);
            any = true;
        } else if (any && (g == 1 || g == 3)) {
            // An empty group still needs its 亿 or 元 once something stands before it: 1000000000000
            // yuan is 壹万亿元整. An empty 万 group is left out.
            out += QChar(groupUnits[g]);
        }
    }

    const int jiao = fen / 10;
    const int fenDigit = fen % 10;
    QString frac;
    if (jiao)
        frac += capital(jiao) + u'角';
    if (fenDigit)
        frac += capital(fenDigit) + u'分';
    const bool fracStartsZero = jiao == 0 && fenDigit != 0;
    if (frac.isEmpty()) {
        out += u'整';
    } else {
        // 5.03 reads 伍元零叁分, but 0.03 only 叁分, as no yuan stand before it.
        if (fracStartsZero && any)
            out += u'零';
        out += frac;
    }
    if (raw < 0)
        out.prepend(u'负');
    return out;
}

QString FormatAmountInWan(Currency amount)
{
    const int64_t raw = amount.raw();
    const bool whole = raw % Currency::Scale == 0;
    const uint64_t absRaw = raw < 0 ? uint64_t(0) - uint64_t(raw) : uint64_t(raw);
    if (whole && absRaw >= uint64_t(10000) * Currency::Scale) {
        // Amount / 10000 keeps four decimals exactly: its raw value is the whole yuan.
        return FormatCurr(QStringLiteral(",0.######"), Currency::fromRaw(raw / Currency::Scale)) + u'万';
    }
    return FormatCurr(QStringLiteral(",0.##"), amount);
}

Currency RoundCurrency(int decimals, Currency amount)
{
    if (decimals >= 4)
        return amount;
    if (decimals < 0)
        decimals = 0;
    // unit is one step of the wanted precision in raw terms: for 2 decimals it is 100, so -1.2350
    // (raw -12350) gives q 123 with 50 left over, is raised to 124 and comes back as -1.24.
    int64_t unit = 1;
    for (int k = decimals; k < 4; ++k)
        unit *= 10;
    const int64_t raw = amount.raw();
    const uint64_t absRaw = raw < 0 ? uint64_t(0) - uint64_t(raw) : uint64_t(raw);
    uint64_t q = absRaw / uint64_t(unit);
    if ((absRaw % uint64_t(unit)) * 2 >= uint64_t(unit))
        ++q;
    uint64_t r = q * uint64_t(unit);
    if (r > uint64_t(INT64_MAX)) // rounding the very largest amounts up does not fit
        r -= uint64_t(unit);
    return Currency::fromRaw(raw < 0 ? -int64_t(r) : int64_t(r));
}

QString FormatPercent(double fraction)
{
    const double tenths = std::nearbyint(fraction * 1000.0); // ties to even
    return Format(QStringLiteral("%f%%"), {tenths / 10.0});
}

Currency AddPercentage(int percent, bool wholeUnits, Currency amount, Currency addend)
{
    const long double p = static_cast<long double>(percent) / 100.0L * static_cast<long double>(amount.raw());
    if (wholeUnits) {
        // Each part is cut by itself and towards minus infinity: 1.6 and 1.6 make 2, not 3, and
        // -1.5 counts as -2.
        const long double pUnits = std::floor(p / Currency::Scale);
        const long double aUnits = std::floor(static_cast<long double>(addend.raw()) / Currency::Scale);
        return Currency::fromDouble(double(pUnits + aUnits));
    }
    const long double sum = std::nearbyintl(p + static_cast<long double>(addend.raw()));
    // Converting a sum beyond int64_t would be undefined, so it is held at the end it passed.
    if (sum >= 9223372036854775807.0L || sum <= -9223372036854775807.0L)
        return Currency::fromRaw(sum > 0 ? INT64_MAX : INT64_MIN);
    return Currency::fromRaw(int64_t(sum));
}

// Takes the floor of the exact share, then tries one percent more through AddPercentage: 33% of
// 1.0001 is rounded to 0.3300, whose exact share is 32.99..., so the floor 32 is raised to 33
// because 33 gives 0.3300 again.
int PercentageOf(Currency discounted, Currency total)
{
    if (total <= Currency())
        return 100;
    // floor(discounted * 100 / total) without a fraction that could fall just below a whole
    // percentage (570 of 1000 is 57, not 56.99...).
    const __int128 n = __int128(discounted.raw()) * 100, d = total.raw();
    // Integer division cuts towards zero, so a negative quotient with a remainder is lowered to
    // the floor: -100 / 3 is -33 and becomes -34.
    __int128 q = n / d;
    if (n % d != 0 && n < 0)
        --q;
    q = std::clamp<__int128>(q, INT32_MIN + 1, INT32_MAX - 1);
    // The discounted amount was rounded to the ten-thousandth: the percentage above may give it.
    if (AddPercentage(int(q + 1), false, total, Currency()) == discounted)
        return int(q + 1);
    return int(q);
}

int32_t HashString(const QString &text)
{
    uint32_t h = 0;
    auto add = [&h](uint8_t byte) {
        const uint32_t c = byte;
        // Wraps modulo 2^32; stored tags go on matching only while this formula and the byte form
        // stay as they are.
        h = (h * 25u + c) ^ (c * 0xD00000u);
    };
    // GBK keeps ASCII as it is and encodes every other character by itself, so only the stretches
    // of other characters go through the converter: a document's line text is hashed whenever it
    // is read, and it is mostly ASCII. A stretch ending in half a surrogate pair is left to the
    // whole text's conversion, which decides what such a half becomes.
    const QStringView view(text);
    std::optional<QStringEncoder> gbk; // one for every stretch, made at the first
    for (qsizetype i = 0; i < view.size();) {
        if (view[i].unicode() < 0x80) {
            add(uint8_t(view[i++].unicode()));
            continue;
        }
        qsizetype end = i;
        while (end < view.size() && view[end].unicode() >= 0x80)
            ++end;
        if (view[end - 1].isHighSurrogate()) {
            // The bytes of earlier stretches are in h already, so the hash starts over before the
            // whole text is added.
            h = 0;
            for (const char ch : ToGbk(text))
                add(uint8_t(ch));
            return int32_t(h);
        }
        if (!gbk)
            gbk.emplace("GBK", QStringConverter::Flag::Stateless);
        for (const char ch : QByteArray(gbk->encode(view.sliced(i, end - i))))
            add(uint8_t(ch));
        i = end;
    }
    return int32_t(h);
}

QString UrlEncode(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    for (const char ch : ToGbk(text)) {
        // Unsigned, so that a byte of 0x80 or more gives an index from 0 to 15: 中 is D6 D0 in GBK
        // and becomes %D6%D0.
        const uint8_t c = uint8_t(ch);
        if (c == ' ')
            out += u'+';
        else if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            out += QLatin1Char(char(c));
        else
            out += u'%' + QString(QLatin1Char(hex[c >> 4])) + QLatin1Char(hex[c & 15]);
    }
    return out;
}

QString FormatZeroPadded(int64_t value, int width)
{
    return Format(QStringLiteral("%.*d"), {width, qlonglong(value)});
}

QString JoinNonBlankLines(const QStringList &lines)
{
    QStringList kept;
    for (const QString &line : lines) {
        int i = 0;
        // Control characters such as tabs count as blank along with the space; a full-width space
        // (U+3000) does not, so a line of those is kept.
        while (i < line.size() && line[i].unicode() <= u' ')
            ++i;
        if (i < line.size())
            kept << line;
    }
    return kept.join(QStringLiteral("\r\n"));
}

int MaxIntValue(const QList<int> &values)
{
    if (values.isEmpty())
        return 0;
    return *std::max_element(values.begin(), values.end());
}

bool TryStringToGUID(const QString &text, Guid &out)
{
    const auto g = Guid::fromString(text);
    if (!g)
        return false;
    out = *g;
    return true;
}

void NewGUID(Guid &out)
{
    out = Guid::create();
}

QString AppendTodayDate(const QString &prefix)
{
    const QDate d = QDate::currentDate();
    return Format(QStringLiteral("%s%d-%d-%d"), {prefix, d.year(), d.month(), d.day()});
}

QString FourWordsToHex(const std::array<uint32_t, 4> &words)
{
    QStringList parts;
    for (uint32_t w : words)
        parts << QString::number(w, 16);
    return parts.join(u'-');
}

QString FourWordsToHex(const Guid &g)
{
    auto le = [&](int i) {
        return uint32_t(g.data4[i]) | uint32_t(g.data4[i + 1]) << 8 | uint32_t(g.data4[i + 2]) << 16 |
               uint32_t(g.data4[i + 3]) << 24;
    };
    // data2 is the low half of the second word: 0x1234 with data3 0x5678 gives 56781234.
    return FourWordsToHex(
        std::array<uint32_t, 4>{g.data1, uint32_t(g.data2) | uint32_t(g.data3) << 16, le(0), le(4)});
}

QString ProgressLabel(const QString &taskPath, const QString &text)
{
    if (text.isEmpty())
        return taskPath;
    return taskPath.isEmpty() ? text : taskPath + QStringLiteral("\\ ") + text;
}

QString UnstorableText(const QString &caption, const QString &text, int limit)
{
    // Positions are counted in UTF-16 units from 1, so a surrogate pair takes two: in A, a pair
    // and a NUL, the NUL is number 4. A broken character is reported before the length is looked
    // at.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isNull())
            return QStringLiteral("%1的第 %2 个字符是空字符(NUL),不能保存").arg(caption).arg(i + 1);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            return QStringLiteral("%1的第 %2 个字符是不完整的字符(半个代理对),不能保存")
                .arg(caption)
                .arg(i + 1);
    }
    if (limit <= 0 || text.size() <= limit)
        return {};
    return QStringLiteral("%1超过 %2 个字符(有 %3 个)").arg(caption).arg(limit).arg(text.size());
}

QString UnstorableGbkText(const QString &caption, const QString &text, int maxBytes)
{
    if (QString reason = UnstorableText(caption, text); !reason.isEmpty())
        return reason;
    // A UTF-16 unit takes at most two bytes in GBK, so a text whose doubled length fits is not
    // converted: with a limit of 50, that is up to 25 units. With maxBytes 0, used stays 0 and
    // passes.
    const qsizetype used = maxBytes > 0 && text.size() * 2 > maxBytes ? ToGbk(text).size() : 0;
    if (used <= maxBytes)
        return {};
    return QStringLiteral("%1超过 %2 个字节(有 %3 个字节,一个汉字占两个)")
        .arg(caption)
        .arg(maxBytes)
        .arg(used);
}

HResult RefuseUnstorable(const QString &what, const QStringList &reasons)
{
    if (reasons.isEmpty())
        return S_OK;
    TellTheUser(QStringLiteral("%1没有保存。\r\n\r\n原因:%2").arg(what, reasons.join(QStringLiteral("\r\n"))),
                QStringLiteral("保存失败"), MB_ICONWARNING);
    return E_FAIL;
}

QString ShownName(const QString &text)
{
    QString shown = text;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown.at(i).isHighSurrogate() && i + 1 < shown.size() && shown.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        // Replaced one unit for one, so i and the length stay valid; whole pairs were stepped over
        // above.
        if (shown.at(i).isNull() || shown.at(i).isSurrogate())
            shown[i] = QChar::ReplacementCharacter;
    }
    return shown;
}

} // namespace zq
