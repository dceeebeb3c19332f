#include "Guid.h"

#include <cstring>

#include <QHashFunctions>
#include <QRandomGenerator>

namespace zq {

QString Guid::toString() const
{
    return QString::asprintf("{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", data1, data2, data3,
                             data4[0], data4[1], data4[2], data4[3], data4[4], data4[5], data4[6],
                             data4[7]);
}

std::optional<Guid> Guid::fromString(const QString &text)
{
    if (text.size() != 38 || text[0] != u'{' || text[37] != u'}' || text[9] != u'-' || text[14] != u'-' ||
        text[19] != u'-' || text[24] != u'-')
        return std::nullopt;
    auto hex = [&](int i) -> int {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') return c - u'0';
        if (c >= u'A' && c <= u'F') return c - u'A' + 10;
        if (c >= u'a' && c <= u'f') return c - u'a' + 10;
        return -1;
    };
    for (int i = 1; i < 37; ++i)
        if (i != 9 && i != 14 && i != 19 && i != 24 && hex(i) < 0)
            return std::nullopt;
    auto byteAt = [&](int i) { return uint8_t(hex(i) << 4 | hex(i + 1)); };
    Guid g;
    for (int i = 1; i < 9; ++i)
        g.data1 = g.data1 << 4 | uint32_t(hex(i));
    for (int i = 10; i < 14; ++i)
        g.data2 = uint16_t(g.data2 << 4 | hex(i));
    for (int i = 15; i < 19; ++i)
        g.data3 = uint16_t(g.data3 << 4 | hex(i));
    g.data4[0] = byteAt(20);
    g.data4[1] = byteAt(22);
    for (int k = 0; k < 6; ++k)
        g.data4[2 + k] = byteAt(25 + 2 * k);
    return g;
}

Guid Guid::create()
{
    Guid g;
    auto *rng = QRandomGenerator::system();
    g.data1 = rng->generate();
    const quint32 w = rng->generate();
    g.data2 = uint16_t(w);
    g.data3 = uint16_t((w >> 16 & 0x0FFF) | 0x4000);
    quint32 rest[2] = {rng->generate(), rng->generate()};
    std::memcpy(g.data4.data(), rest, 8);
    g.data4[0] = uint8_t((g.data4[0] & 0x3F) | 0x80);
    if (g.isNull())
        g.data1 = 1;
    return g;
}

size_t qHash(const Guid &g, size_t seed) noexcept
{
    return ::qHashBits(&g, sizeof(Guid), seed);
}

} // namespace zq
