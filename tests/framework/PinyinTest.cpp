#include <gtest/gtest.h>

#include <QMap>
#include <QStringEncoder>

#include "framework/comm/Pinyin.h"

using namespace zq;

namespace {

QByteArray bytes(std::initializer_list<int> b)
{
    QByteArray out;
    for (int c : b)
        out.append(char(c));
    return out;
}

TEST(Pinyin, TextsGiveTheirInitials)
{
    const struct
    {
        QString text;
        QString initials;
    } cases[] = {
        {QStringLiteral("配件"), QStringLiteral("pj")},
        {QStringLiteral("总经理"), QStringLiteral("zjl")},
        {QStringLiteral("ABC-12配件"), QStringLiteral("ABC-12pj")},
        {QStringLiteral("（ａ）"), QString()},       // full-width symbols and letters vanish
        {QStringLiteral("丌"), QStringLiteral("j")}, // second level
        {QStringLiteral("齄鼾"), QStringLiteral("zh")},
        {QStringLiteral("豆豉蹒跚川芎"), QStringLiteral("dcpscx")}, // the initial of the common reading
        {QStringLiteral("a😀b"), QStringLiteral("ab")},              // outside GBK: nothing
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TGb2312Py::Convert(c.text), c.initials) << c.text.toStdString();
}

TEST(Pinyin, ByteWalk)
{
    const struct
    {
        QByteArray in;
        QByteArray out;
        const char *what;
    } cases[] = {
        {bytes({0xC5, 0xE4, 0xBC, 0xFE}), "pj", "配件"},
        {bytes({0xC5, 0xE4, 0xBC}), "p", "trailing lead byte is ignored"},
        {bytes({0x81, 0x40, 'x'}), "x", "extension character vanishes with its second byte"},
        {bytes({0xF8, 0x41}), "A", "0xF8 consumes one byte; the next is read on its own"},
        {bytes({0xFF, 0xC5, 0xE4}), "p", "0xFF is skipped alone"},
        {bytes({0xB0, 0x40, 'y'}), "y", "extension code behind a GB2312 lead byte adds nothing"},
        {bytes({0xA3, 0xA8}), "", "full-width parenthesis"},
        {bytes({0xAF}), "", "lone symbol lead byte at the end"},
        {bytes({0xD7, 0xFA}), "", "unassigned end of the first level"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TGb2312Py::Convert(c.in), c.out) << c.what;
}

TEST(Pinyin, FirstLevelRangeEdges)
{
    const QMap<int, char> edges = {
        {0xB0A1, 'a'}, {0xB0C4, 'a'}, {0xB0C5, 'b'}, {0xB2C0, 'b'}, {0xB2C1, 'c'}, {0xB4EE, 'd'},
        {0xB7A1, 'e'}, {0xB7A2, 'f'}, {0xB9FD, 'g'}, {0xB9FE, 'h'}, {0xBBF7, 'j'}, {0xBFA6, 'k'},
        {0xC2E7, 'l'}, {0xC2E8, 'm'}, {0xC4C3, 'n'}, {0xC5B6, 'o'}, {0xC5BD, 'o'}, {0xC5BE, 'p'},
        {0xC6DA, 'q'}, {0xC8BB, 'r'}, {0xC8F6, 's'}, {0xCBFA, 't'}, {0xCDDA, 'w'}, {0xCEF4, 'x'},
        {0xD1B9, 'y'}, {0xD4D0, 'y'}, {0xD4D1, 'z'}, {0xD7F9, 'z'}, {0xB0A0, 0},   {0xD7FA, 0},
    };
    for (auto it = edges.begin(); it != edges.end(); ++it)
        EXPECT_EQ(TGb2312Py::InitialOf(it.key()), it.value()) << std::hex << it.key();
}

TEST(Pinyin, SecondLevelTable)
{
    const QMap<int, char> examples = {
        {0xD8A1, 'c'}, {0xD8A2, 'j'}, {0xD8A3, 'w'}, {0xD8A4, 'g'}, {0xD8A5, 'n'}, {0xD8A6, 's'},
        {0xE7FB, 'k'}, {0xE7FC, 'y'}, {0xF7FC, 'q'}, {0xF7FD, 'h'}, {0xF7FE, 'z'},
    };
    for (auto it = examples.begin(); it != examples.end(); ++it)
        EXPECT_EQ(TGb2312Py::InitialOf(it.key()), it.value()) << std::hex << it.key();

    // Every one of the 3,008 characters has a letter, and none an initial no syllable has.
    int count = 0;
    for (int hi = 0xD8; hi <= 0xF7; ++hi) {
        for (int lo = 0xA1; lo <= 0xFE; ++lo) {
            const char c = TGb2312Py::InitialOf(hi << 8 | lo);
            EXPECT_TRUE(c >= 'a' && c <= 'z' && c != 'i' && c != 'u' && c != 'v')
                << std::hex << (hi << 8 | lo);
            ++count;
        }
    }
    EXPECT_EQ(count, 3008);
    EXPECT_EQ(TGb2312Py::InitialOf(0xD8A0), 0);
    EXPECT_EQ(TGb2312Py::InitialOf(0xF7FF), 0);
}

// Every character gives the same initials whether the text is taken a character at a time or, as
// a text holding a character whose GBK code leads with a byte no character starts with must be,
// through its GBK bytes.
TEST(Pinyin, EveryCharacterGivesTheSameInitialsEitherWay)
{
    // A character of the user-defined area whose code leads with F8 and goes on with a byte that
    // starts a character: alone at the end it gives nothing, before 'A' it takes the 'A' in.
    QStringEncoder gbk("GBK");
    QChar late;
    for (char16_t u = 0xE000; u < 0xF900 && late.isNull(); ++u) {
        const QByteArray b = gbk.encode(QString(QChar(u)));
        if (b.size() == 2 && uchar(b[0]) >= 0xF8 && uchar(b[1]) >= 0x80 && uchar(b[1]) < 0xB0)
            late = QChar(u);
    }
    ASSERT_FALSE(late.isNull());
    ASSERT_EQ(TGb2312Py::Convert(QString(late) + u'A'), QString());
    for (int u = 0; u < 0x10000; ++u) {
        const QString one = QString(QChar(char16_t(u)));
        // Such a character itself reads into what follows it either way.
        if (const QByteArray b = gbk.encode(one); b.size() == 2 && uchar(b[0]) >= 0xF8)
            continue;
        ASSERT_EQ(TGb2312Py::Convert(one), TGb2312Py::Convert(one + late)) << std::hex << u;
    }
    const QString mixed = QStringLiteral("齿轮泵 CBN-E316 玉柴YC6108 Ⅱ型 ①号");
    EXPECT_EQ(TGb2312Py::Convert(mixed), TGb2312Py::Convert(mixed + late));
}

} // namespace
