/*
 * Checks the text form, hashing and creation order of Guid. Text is written in upper case with
 * braces and read in either case, and malformed text gives an empty optional. Hashing is tested by
 * changing one byte at a time, and new keys are tested for rising text order and for uniqueness
 * when many are made in a row.
 */
#include <gtest/gtest.h>

#include <QHash>
#include <QSet>
#include <QThread>

#include "framework/comm/Guid.h"

using namespace zq;

TEST(GuidText, WrittenInUpperCaseWithBracesAndReadBackInEitherCase)
{
    constexpr Guid g = Guid::literal("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
    EXPECT_EQ(g.toString(), QStringLiteral("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}"));
    EXPECT_EQ(Guid().toString(), QStringLiteral("{00000000-0000-0000-0000-000000000000}"));
    EXPECT_EQ(Guid::fromString(QStringLiteral("{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}")), g);
    const Guid r = Guid::create();
    EXPECT_EQ(Guid::fromString(r.toString()), r);
    // Whether the text was the form toString gives: one lower-case digit is enough to differ.
    for (const auto &[text, registryForm] : {std::pair{"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}", true},
                                             std::pair{"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8f9}", false},
                                             std::pair{"{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}", false}}) {
        // Starts at the opposite of the expected answer, so the check fails if fromString leaves
        // the flag unwritten.
        bool seen = !registryForm;
        EXPECT_EQ(Guid::fromString(QString::fromLatin1(text), &seen), g) << text;
        EXPECT_EQ(seen, registryForm) << text;
    }
}

TEST(GuidText, MalformedTextIsRejected)
{
    // Kept as UTF-16 so that characters outside ASCII reach the parser. Cut to one byte, U+0146
    // and U+0139 would become 0x46 and 0x39, the characters F and 9, so a parser that narrows
    // before checking would accept the last text.
    const char16_t *const bad[] = {
        u"",
        u"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9",    // no braces
        u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F}",   // short
        u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9 }", // long
        u"{0A1B2C3G-4E5F-6071-8293-A4B5C6D7E8F9}",  // not hex in each group
        u"{0A1B2C3D-4E5X-6071-8293-A4B5C6D7E8F9}",
        u"{0A1B2C3D-4E5F-60 1-8293-A4B5C6D7E8F9}",
        u"{0A1B2C3D-4E5F-6071-829g-A4B5C6D7E8F9}",
        u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F-}",
        u"{0A1B2C3D+4E5F-6071-8293-A4B5C6D7E8F9}", // wrong separator
        // Characters outside ASCII whose low byte is a digit's.
        u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F\uFF19}",
        u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8\u0146\u0139}",
    };
    for (const char16_t *text : bad)
        EXPECT_FALSE(Guid::fromString(QString::fromUtf16(text)).has_value())
            << QString::fromUtf16(text).toStdString();
}

TEST(GuidText, KeysThatDifferInAnyByteHashApartAndEqualKeysAlike)
{
    constexpr Guid g = Guid::literal("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
    static_assert(g == Guid::literal("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}") && !(g == Guid{}));
    EXPECT_EQ(qHash(g, 7), qHash(Guid::literal("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}"), 7));
    // Seeded with the hash of g. Sixteen variants, each with one byte changed, must bring the set
    // to 17; a byte left out of the hash would give a duplicate and a smaller set.
    QSet<size_t> hashes{qHash(g, 0)};
    for (int byte = 0; byte < 16; ++byte) {
        Guid h = g;
        // Flips the lowest bit of one byte. Access through unsigned char is allowed for an object
        // of another type, and the loop relies on Guid being at least 16 bytes long.
        reinterpret_cast<unsigned char *>(&h)[byte] ^= 1;
        EXPECT_NE(h, g) << byte;
        EXPECT_EQ(h, Guid(h)) << byte;
        hashes.insert(qHash(h, 0));
    }
    EXPECT_EQ(hashes.size(), 17);
    QHash<Guid, int> table;
    for (int i = 0; i < 1000; ++i)
        table.insert(Guid::create(), i);
    EXPECT_EQ(table.size(), 1000);
}

TEST(GuidText, NewKeysSortByTheTimeTheyWereMadeAndStayApartWithinAMillisecond)
{
    // Text order is what the book's key indexes use.
    const Guid first = Guid::create();
    // Two milliseconds put the two keys in different ticks. Within one tick only uniqueness is
    // checked, not order.
    QThread::msleep(2);
    const Guid later = Guid::create();
    EXPECT_LT(first.toString(), later.toString());
    QSet<QString> texts;
    // The loop makes keys without a pause, so many can fall in the same millisecond and must still
    // differ.
    for (int i = 0; i < 5000; ++i) {
        const QString t = Guid::create().toString();
        EXPECT_EQ(t, t.toUpper());
        // A failed parse turns into the all-zero key, whose text cannot match t, so the check
        // fails cleanly instead of reading an empty optional.
        EXPECT_EQ(Guid::fromString(t).value_or(Guid{}).toString(), t);
        texts.insert(t);
    }
    EXPECT_EQ(texts.size(), 5000);
}
