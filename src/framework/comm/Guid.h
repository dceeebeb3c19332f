#pragma once
#include <array>
#include <compare>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <optional>

#include <QByteArrayView>
#include <QMetaType>
#include <QString>

namespace zq {

// A 16-byte identifier. Its text is the registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
// in upper case; stored texts and path components always use this form.
struct Guid
{
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    std::array<uint8_t, 8> data4{};

    constexpr bool isNull() const { return *this == Guid{}; }
    // Two words compared at run time: lists and interface look-ups compare GUIDs per cell.
    friend constexpr bool operator==(const Guid &a, const Guid &b)
    {
        if (std::is_constant_evaluated())
            return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 && a.data4 == b.data4;
        uint64_t x[2], y[2];
        std::memcpy(x, &a, sizeof x);
        std::memcpy(y, &b, sizeof y);
        return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
    }
    friend constexpr auto operator<=>(const Guid &, const Guid &) = default;

    // Registry form in upper case.
    QString toString() const;

    // Strict parser: exactly the braced 38-character form (hex digits of either case).
    // registryForm, when given, tells whether the text was in the upper-case form toString gives.
    static std::optional<Guid> fromString(const QString &text, bool *registryForm = nullptr);
    // The same over UTF-8 bytes.
    static std::optional<Guid> fromUtf8(QByteArrayView text, bool *registryForm = nullptr);
    // As fromString, null GUID for bad text.
    static Guid fromStringOrNull(const QString &text) { return fromString(text).value_or(Guid{}); }

    // A fresh GUID that sorts by the time it was made (version 7 layout), same text form.
    static Guid create();

    // Compile-time parse of a literal; a malformed literal fails to compile.
    static consteval Guid literal(const char (&s)[39])
    {
        auto hex = [](char c) consteval->uint8_t
        {
            if (c >= '0' && c <= '9')
                return uint8_t(c - '0');
            if (c >= 'A' && c <= 'F')
                return uint8_t(c - 'A' + 10);
            if (c >= 'a' && c <= 'f')
                return uint8_t(c - 'a' + 10);
            throw "bad hex digit in GUID literal";
        };
        if (s[0] != '{' || s[9] != '-' || s[14] != '-' || s[19] != '-' || s[24] != '-' || s[37] != '}')
            throw "bad GUID literal";
        auto byteAt = [&](int i) consteval
        {
            return uint8_t(hex(s[i]) << 4 | hex(s[i + 1]));
        };
        Guid g;
        for (int i = 1; i < 9; ++i)
            g.data1 = g.data1 << 4 | hex(s[i]);
        for (int i = 10; i < 14; ++i)
            g.data2 = uint16_t(g.data2 << 4 | hex(s[i]));
        for (int i = 15; i < 19; ++i)
            g.data3 = uint16_t(g.data3 << 4 | hex(s[i]));
        g.data4[0] = byteAt(20);
        g.data4[1] = byteAt(22);
        for (int k = 0; k < 6; ++k)
            g.data4[2 + k] = byteAt(25 + 2 * k);
        return g;
    }
};
static_assert(sizeof(Guid) == 16, "a GUID is compared as two words");

inline constexpr Guid GUID_NULL{};

size_t qHash(const Guid &g, size_t seed = 0) noexcept;

} // namespace zq

template <> struct std::hash<zq::Guid>
{
    size_t operator()(const zq::Guid &g) const noexcept { return zq::qHash(g, 0); }
};

Q_DECLARE_METATYPE(zq::Guid)
