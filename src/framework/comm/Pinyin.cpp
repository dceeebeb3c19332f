#include "Pinyin.h"

#include <QStringDecoder>

#include <array>
#include <mutex>

namespace zq {

namespace {

struct Level1Range
{
    int from;
    int to;
    char initial;
};

// First-level characters are ordered by pronunciation: each initial owns one code range.
constexpr Level1Range kLevel1[] = {
    {0xB0A1, 0xB0C4, 'a'}, {0xB0C5, 0xB2C0, 'b'}, {0xB2C1, 0xB4ED, 'c'}, {0xB4EE, 0xB6E9, 'd'},
    {0xB6EA, 0xB7A1, 'e'}, {0xB7A2, 0xB8C0, 'f'}, {0xB8C1, 0xB9FD, 'g'}, {0xB9FE, 0xBBF6, 'h'},
    {0xBBF7, 0xBFA5, 'j'}, {0xBFA6, 0xC0AB, 'k'}, {0xC0AC, 0xC2E7, 'l'}, {0xC2E8, 0xC4C2, 'm'},
    {0xC4C3, 0xC5B5, 'n'}, {0xC5B6, 0xC5BD, 'o'}, {0xC5BE, 0xC6D9, 'p'}, {0xC6DA, 0xC8BA, 'q'},
    {0xC8BB, 0xC8F5, 'r'}, {0xC8F6, 0xCBF9, 's'}, {0xCBFA, 0xCDD9, 't'}, {0xCDDA, 0xCEF3, 'w'},
    {0xCEF4, 0xD1B8, 'x'}, {0xD1B9, 0xD4D0, 'y'}, {0xD4D1, 0xD7F9, 'z'},
};

// Second-level characters are ordered by radical, so they need one letter each.
const char *const kLevel2[] = {
#include "PinyinTable.inc"
};
static_assert(sizeof(kLevel2) / sizeof(kLevel2[0]) == 0xF8 - 0xD8);

// GBK code of every BMP character that GBK can hold (0 when it cannot), built once by decoding
// all two-byte codes; the first code wins where two decode to the same character.
const std::array<quint16, 0x10000> &gbkCodes()
{
    static std::array<quint16, 0x10000> table{};
    static std::once_flag once;
    std::call_once(once, [] {
        QStringDecoder dec("GBK", QStringConverter::Flag::Stateless);
        for (int hi = 0x81; hi <= 0xFE; ++hi) {
            for (int lo = 0x40; lo <= 0xFE; ++lo) {
                if (lo == 0x7F)
                    continue;
                const char bytes[2] = {char(hi), char(lo)};
                const QString s = dec.decode(QByteArrayView(bytes, 2));
                if (dec.hasError()) {
                    dec.resetState();
                    continue;
                }
                if (s.size() != 1 || s[0] == QChar::ReplacementCharacter)
                    continue;
                quint16 &slot = table[s[0].unicode()];
                if (!slot)
                    slot = quint16(hi << 8 | lo);
            }
        }
    });
    return table;
}

} // namespace

char TGb2312Py::InitialOf(int code)
{
    if (code >= 0xB0A1 && code <= 0xD7F9) {
        for (const auto &r : kLevel1) {
            if (code >= r.from && code <= r.to)
                return r.initial;
        }
        return 0;
    }
    if (code >= 0xD8A1 && code <= 0xF7FE) {
        const int hi = code >> 8, lo = code & 0xFF;
        if (lo < 0xA1 || lo > 0xFE)
            return 0;
        return kLevel2[hi - 0xD8][lo - 0xA1];
    }
    return 0;
}

QByteArray TGb2312Py::Convert(const QByteArray &gbk)
{
    QByteArray out;
    out.reserve(gbk.size());
    const auto *p = reinterpret_cast<const unsigned char *>(gbk.constData());
    const qsizetype n = gbk.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            out.append(char(b));
            ++i;
        } else if (b >= 0xF8) {
            // No character starts here; the next byte is looked at on its own.
            ++i;
        } else {
            if (i + 1 >= n)
                break; // a lead byte without its second byte
            if (b >= 0xB0) {
                if (const char c = InitialOf(b << 8 | p[i + 1]))
                    out.append(c);
            }
            i += 2;
        }
    }
    return out;
}

namespace {
// What each character past ASCII gives the initials on its own: its initial, nothing (0), or
// kBytewise: its GBK code leads with a byte no character starts with, so its second byte is read
// as the start of what follows, and the text goes through its GBK bytes.
constexpr char kBytewise = 1;
const std::array<char, 0x10000> &initialOfChar()
{
    static std::array<char, 0x10000> table{};
    static std::once_flag once;
    std::call_once(once, [] {
        const auto &codes = gbkCodes();
        for (int u = 0; u < 0x10000; ++u) {
            const quint16 code = codes[size_t(u)];
            if (u < 0x80)
                continue; // itself, taken as it is
            if (code && (code >> 8) >= 0xF8)
                table[size_t(u)] = kBytewise;
            else if (code && (code >> 8) >= 0xB0)
                table[size_t(u)] = TGb2312Py::InitialOf(code);
        }
    });
    return table;
}
} // namespace

QString TGb2312Py::Convert(const QString &text)
{
    // A character at a time where each gives its initial on its own (nearly every text).
    const auto &initials = initialOfChar();
    QString out(text.size(), Qt::Uninitialized);
    QChar *to = out.data();
    bool bytewise = false;
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80) {
            *to++ = ch;
            continue;
        }
        const char c = initials[ch.unicode()];
        if (c == kBytewise) {
            bytewise = true;
            break;
        }
        if (c)
            *to++ = QLatin1Char(c);
    }
    if (!bytewise) {
        out.truncate(to - out.constData());
        return out;
    }
    const auto &codes = gbkCodes();
    QByteArray gbk;
    gbk.reserve(text.size() * 2);
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80) {
            gbk.append(char(u));
        } else if (const quint16 code = codes[u]) {
            gbk.append(char(code >> 8));
            gbk.append(char(code & 0xFF));
        }
    }
    return QString::fromLatin1(Convert(gbk));
}

QByteArray TextSortKey(const QString &text)
{
    const auto &codes = gbkCodes();
    QByteArray key;
    key.reserve(text.size() * 2);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            key.append(char(u >= u'A' && u <= u'Z' ? u + 32 : u));
        } else if (const quint16 code = codes[u]) {
            key.append(char(code >> 8));
            key.append(char(code & 0xFF));
        } else {
            // Outside GBK: after every GBK character, in code order.
            key.append(char(0xFF));
            key.append(char(u >> 8));
            key.append(char(u & 0xFF));
        }
    }
    return key;
}

int CompareText(const QString &a, const QString &b)
{
    return TextSortKey(a).compare(TextSortKey(b));
}

} // namespace zq
