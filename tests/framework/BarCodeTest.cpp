// EAN-13 pictures of the part page, read back from the pixels as a scanner would.
#include <QImage>
#include <gtest/gtest.h>

#include "framework/comm/BarCode.h"

using namespace zq;

namespace {

// The published left-hand odd-parity (L) codes; G is L inverted and reversed, R is L inverted.
const char *const kL[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                            "0110001", "0101111", "0111011", "0110111", "0001011"};
// The parities of the six left digits (L or G) that tell the first digit.
const char *const kFirst[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};

QString invert(QString s)
{
    for (QChar &c : s)
        c = c == u'0' ? u'1' : u'0';
    return s;
}

// Reads the 95 modules at the height of the bars and decodes the thirteen digits; empty when
// the picture does not hold a well-formed code.
QString scan(const QImage &image, int moduleWidth)
{
    const int y = image.height() / 3;
    QString bits;
    for (int i = 0; i < 95; ++i)
        bits += qGray(image.pixel((11 + i) * moduleWidth + moduleWidth / 2, y)) < 128 ? u'1' : u'0';
    // The quiet zones are white.
    for (int x = 0; x < 11 * moduleWidth; ++x)
        if (qGray(image.pixel(x, y)) < 128)
            return {};
    if (bits.left(3) != QLatin1String("101") || bits.mid(45, 5) != QLatin1String("01010") ||
        bits.right(3) != QLatin1String("101"))
        return {};
    QString digits, parities;
    for (int k = 0; k < 12; ++k) {
        const QString code = bits.mid(k < 6 ? 3 + 7 * k : 50 + 7 * (k - 6), 7);
        int found = -1;
        for (int d = 0; d < 10 && found < 0; ++d) {
            const QString l = QString::fromLatin1(kL[d]);
            QString g = invert(l);
            std::reverse(g.begin(), g.end());
            if (k >= 6 && code == invert(l))
                found = d;
            else if (k < 6 && (code == l || code == g)) {
                found = d;
                parities += code == l ? u'L' : u'G';
            }
        }
        if (found < 0)
            return {};
        digits += QChar(u'0' + found);
    }
    for (int d = 0; d < 10; ++d)
        if (parities == QString::fromLatin1(kFirst[d]))
            return QChar(u'0' + d) + digits;
    return {};
}

TEST(BarCodeTest, TheDrawnBarsReadBackAsTheCode)
{
    for (const char *code : {"6901234567892", "4006381333931", "5901234123457", "0012345678905"}) {
        SCOPED_TRACE(code);
        for (int module : {1, 2, 3}) {
            const QImage image = DrawEan13(QString::fromLatin1(code), module);
            ASSERT_FALSE(image.isNull());
            EXPECT_EQ(image.width(), (11 + 95 + 7) * module);
            EXPECT_EQ(scan(image, module), QString::fromLatin1(code)) << module;
        }
    }
}

TEST(BarCodeTest, OnlyAnEan13IsDrawn)
{
    struct Case
    {
        const char *code;
        bool ean13;
    };
    for (const Case &c :
         {Case{"6901234567892", true}, Case{"6901234567890", false}, Case{"690123456789", false},
          Case{"69012345678921", false}, Case{"690123456789X", false},
          Case{"６９０１２３４５６７８９２", false}, Case{"", false}}) {
        SCOPED_TRACE(c.code);
        const QString code = QString::fromUtf8(c.code);
        EXPECT_EQ(IsEan13(code), c.ean13);
        EXPECT_EQ(DrawEan13(code).isNull(), !c.ean13);
    }
    EXPECT_TRUE(IsBarCodeUrl(BarCodeUrl(QStringLiteral("6901234567892"))));
    EXPECT_EQ(BarCodeUrl(QStringLiteral("6901234567892")).path(), QStringLiteral("6901234567892"));
}

} // namespace
