#include "Guid.h"

#include <cstring>

#include <QDateTime>
#include <QHashFunctions>
#include <QRandomGenerator>

namespace zq {

QString Guid::toString() const
{
    // Written by hand: formatting is on the path of every statement that names a row.
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    QString text(38, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    auto put = [&out](uint64_t value, int count) {
        for (int shift = 4 * (count - 1); shift >= 0; shift -= 4)
            *out++ = digits[(value >> shift) & 0xF];
    };
    *out++ = u'{';
    put(data1, 8);
    *out++ = u'-';
    put(data2, 4);
    *out++ = u'-';
    put(data3, 4);
    *out++ = u'-';
    put(data4[0], 2);
    put(data4[1], 2);
    *out++ = u'-';
    for (int i = 2; i < 8; ++i)
        put(data4[i], 2);
    *out++ = u'}';
    return text;
}

namespace {
// What a character of a GUID's digits stands for: its value, plus kLower for a lower-case digit;
// kBad for any other character.
constexpr uint8_t kLower = 0x10, kBad = 0x20;
constexpr std::array<uint8_t, 128> hexDigits = [] {
    std::array<uint8_t, 128> t{};
    t.fill(kBad);
    for (int i = 0; i < 10; ++i)
        t[size_t('0' + i)] = uint8_t(i);
    for (int i = 0; i < 6; ++i) {
        t[size_t('A' + i)] = uint8_t(10 + i);
        t[size_t('a' + i)] = uint8_t(kLower | (10 + i));
    }
    return t;
}();
// Where the 32 digits stand in the braced form.
constexpr std::array<uint8_t, 32> digitAt = {1,  2,  3,  4,  5,  6,  7,  8,  10, 11, 12, 13, 15, 16, 17, 18,
                                             20, 21, 22, 23, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36};

// Characters of either width: the texts of strings and the bytes the engines hand over.
template <class Char> std::optional<Guid> parse(const Char *c, qsizetype size, bool *registryForm)
{
    if (size != 38)
        return std::nullopt;
    if (c[0] != '{' || c[37] != '}' || c[9] != '-' || c[14] != '-' || c[19] != '-' || c[24] != '-')
        return std::nullopt;
    // Lists parse a GUID per row: a table look-up per digit, checked once at the end.
    std::array<uint8_t, 32> d;
    uint8_t seen = 0;
    for (size_t k = 0; k < 32; ++k) {
        const auto ch = std::make_unsigned_t<Char>(c[digitAt[k]]);
        d[k] = ch < 128 ? hexDigits[ch] : kBad;
        seen |= d[k];
    }
    if (seen & kBad)
        return std::nullopt;
    if (registryForm)
        *registryForm = !(seen & kLower);
    for (uint8_t &v : d)
        v &= 0x0F;
    Guid g;
    for (size_t k = 0; k < 8; ++k)
        g.data1 = g.data1 << 4 | d[k];
    for (size_t k = 8; k < 12; ++k)
        g.data2 = uint16_t(g.data2 << 4 | d[k]);
    for (size_t k = 12; k < 16; ++k)
        g.data3 = uint16_t(g.data3 << 4 | d[k]);
    for (size_t k = 0; k < 8; ++k)
        g.data4[k] = uint8_t(d[16 + 2 * k] << 4 | d[17 + 2 * k]);
    return g;
}

} // namespace

std::optional<Guid> Guid::fromString(const QString &text, bool *registryForm)
{
    return parse(reinterpret_cast<const char16_t *>(text.constData()), text.size(), registryForm);
}

std::optional<Guid> Guid::fromUtf8(QByteArrayView text, bool *registryForm)
{
    return parse(text.data(), text.size(), registryForm);
}

Guid Guid::create()
{
    // Time first (milliseconds since 1970 in the leading 48 bits), so that the rows a book adds
    // land at the end of its key indexes instead of on a random page of each; 74 random bits
    // keep keys made in the same millisecond apart. The shared generator was seeded from the
    // system once: no entropy read per key.
    auto *rng = QRandomGenerator::global();
    const quint64 ms = quint64(QDateTime::currentMSecsSinceEpoch());
    const quint64 r = rng->generate64();
    Guid g;
    g.data1 = uint32_t(ms >> 16);
    g.data2 = uint16_t(ms);
    g.data3 = uint16_t(0x7000 | (r & 0x0FFF));
    const quint64 rest = rng->generate64();
    std::memcpy(g.data4.data(), &rest, 8);
    g.data4[0] = uint8_t((g.data4[0] & 0x3F) | 0x80);
    if (g.isNull())
        g.data1 = 1;
    return g;
}

size_t qHash(const Guid &g, size_t seed) noexcept
{
    // Two words mixed by hand: hashing the sixteen bytes generically is slow on the large look-up
    // tables of parts that the lists build.
    static_assert(sizeof(Guid) == 16);
    uint64_t a, b;
    std::memcpy(&a, &g, 8);
    std::memcpy(&b, reinterpret_cast<const char *>(&g) + 8, 8);
    uint64_t h = (a * 0x9E3779B97F4A7C15ull) ^
                 ((b * 0xC2B2AE3D27D4EB4Full) >> 7 | (b * 0xC2B2AE3D27D4EB4Full) << 57) ^ uint64_t(seed);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return size_t(h);
}

} // namespace zq
