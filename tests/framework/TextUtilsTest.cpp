/*
 * Checks amounts written as text, rounding, hashing, URL encoding and small text helpers, then the
 * calculator behind EvaluateNumberText. Tables pair an input with its expected text and print the
 * input when a row differs. Two random loops use fixed seeds, so a failing input comes back on the
 * next run: one compares HashString with a plain byte-by-byte version, the other feeds garbled
 * text to the calculator. The calculator's contract runs through its tests: a refusal returns
 * false and leaves the result empty.
 */
#include <random>

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "framework/comm/Calculator.h"
#include "framework/comm/TextUtils.h"
#include "support/TestValues.h"

using namespace zq;
using zq::test::money;

namespace {

// Parses decimal text, so test amounts never pass through a double. The text must be valid,
// because the optional is read without a check.
Currency money(const char *text)
{
    return *Currency::parse(QString::fromUtf8(text));
}

TEST(TextUtils, AmountToChineseUpper)
{
    struct Case
    {
        const char *amount;
        const char *text;
    };
    // Rounding to two decimals comes first: 12.995 becomes 13.00 and so has no 角 or 分. Trailing
    // zeros are silent, as in 2000, while a gap before a later digit gives one 零, as in 2005. An
    // empty 万 group alone gives none: 100005000 is 壹亿伍仟元整, but 100000005, whose last group starts
    // with zeros, is 壹亿零伍元整. With no whole part 元 is left out, so 0.50 is 伍角.
    const Case cases[] = {
        {"0", "零元整"},
        {"0.004", "零元整"},
        {"0.005", "壹分"},
        {"12.995", "壹拾叁元整"},
        {"10", "壹拾元整"},
        {"2000", "贰仟元整"},
        {"2005", "贰仟零伍元整"},
        {"2050", "贰仟零伍拾元整"},
        {"205", "贰佰零伍元整"},
        {"20010", "贰万零壹拾元整"},
        {"100500", "壹拾万零伍佰元整"},
        {"100000005", "壹亿零伍元整"},
        {"100005000", "壹亿伍仟元整"},
        {"1000010000", "壹拾亿零壹万元整"},
        {"1000000000000", "壹万亿元整"},
        {"1.05", "壹元零伍分"},
        {"1.50", "壹元伍角"},
        {"0.50", "伍角"},
        {"0.05", "伍分"},
        {"0.55", "伍角伍分"},
        {"-3", "负叁元整"},
        {"-0.004", "零元整"}, // nothing left after rounding: no sign
        {"123456789.12", "壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖元壹角贰分"},
        {"922337203685477.5807", "玖佰贰拾贰万叁仟叁佰柒拾贰亿零叁佰陆拾捌万伍仟肆佰柒拾柒元伍角捌分"},
        {"-922337203685477.5808", "负玖佰贰拾贰万叁仟叁佰柒拾贰亿零叁佰陆拾捌万伍仟肆佰柒拾柒元伍角捌分"},
    };
    // The last two rows are the ends of the Currency range. The magnitude of the lowest value does
    // not fit in int64_t, so simply negating the raw number would overflow.
    for (const auto &c : cases)
        EXPECT_EQ(AmountToChineseUpper(money(c.amount)), QString::fromUtf8(c.text)) << c.amount;
}

TEST(TextUtils, MoneyTextsAndRounding)
{
    // A whole amount such as 12345 is divided by 10000 and shown in 万. A fraction, as in 12345.5,
    // or a smaller amount, as in 9999, keeps the plain form.
    EXPECT_EQ(FormatAmountInWan(money("12345")), "1.2345万");
    EXPECT_EQ(FormatAmountInWan(money("100000")), "10万");
    EXPECT_EQ(FormatAmountInWan(money("-20000")), "-2万");
    EXPECT_EQ(FormatAmountInWan(money("12345.5")), "12,345.5");
    EXPECT_EQ(FormatAmountInWan(money("9999")), "9,999");
    EXPECT_EQ(FormatAmountInWan(money("10000.01")), "10,000.01");
    EXPECT_EQ(FormatAmountInWan(money("123456789")), "12,345.6789万");

    // Halves go away from zero for either sign.
    EXPECT_EQ(RoundCurrency(2, money("1.005")), money("1.01"));
    EXPECT_EQ(RoundCurrency(2, money("-1.005")), money("-1.01"));
    EXPECT_EQ(RoundCurrency(2, money("1.0049")), money("1"));
    EXPECT_EQ(RoundCurrency(0, money("2.5")), money("3"));
    EXPECT_EQ(RoundCurrency(4, money("2.1234")), money("2.1234"));
    EXPECT_EQ(RoundCurrency(2, Currency::fromRaw(INT64_MAX)).raw(), 9223372036854775800);
    // Rounding up would give 9223372036854780000, which is above INT64_MAX, so the result stays at
    // the last whole amount that fits.
    EXPECT_EQ(RoundCurrency(0, Currency::fromRaw(INT64_MAX)).raw(), 9223372036854770000); // no overflow

    // Rounded to one decimal but printed with two: 12.34 percent shows as 12.30%.
    EXPECT_EQ(FormatPercent(0.1234), "12.30%");
    EXPECT_EQ(FormatPercent(0.00125), "0.10%"); // 0.125 percent: ties to even at one decimal
    EXPECT_EQ(FormatPercent(-0.5), "-50.00%");

    // The exact sum is 14.9985 + 10.5 = 25.4985. With true the answer is 24 and not 25, so more
    // than the final sum is cut down.
    EXPECT_EQ(AddPercentage(15, true, money("99.99"), money("10.5")), money("24"));
    EXPECT_EQ(AddPercentage(15, false, money("99.99"), money("10.5")), money("25.4985"));
    EXPECT_EQ(AddPercentage(50, false, money("0.0005"), Currency()), money("0.0002")); // ties to even
    // 0.00035 lies halfway between 0.0003 and 0.0004; the even one is above, where the tie before
    // it went down.
    EXPECT_EQ(AddPercentage(50, false, money("0.0007"), Currency()), money("0.0004"));
    EXPECT_EQ(AddPercentage(100, true, money("-1.5"), Currency()), money("-2")); // floor
}

TEST(TextUtils, HashAndUrlEncodingWorkOnGbkBytes)
{
    // The hash is signed, and this value has its top bit set, so both sides are compared as
    // unsigned.
    EXPECT_EQ(uint32_t(HashString("abc")), 0x9C00F6C6u);
    EXPECT_EQ(HashString(""), 0);
    // 中 is D6 D0 in GBK; the hash must follow those bytes, not the UTF-8 or UTF-16 ones.
    uint32_t h = 0;
    for (uint32_t c : {0xD6u, 0xD0u})
        h = (h * 25u + c) ^ (c * 0xD00000u);
    EXPECT_EQ(uint32_t(HashString("中")), h);
    // Texts of ASCII, Chinese, characters GBK lacks and halves of surrogate pairs hash as their
    // whole GBK bytes do.
    const auto gbkHash = [](const QString &text) {
        uint32_t g = 0;
        for (const char ch : ToGbk(text)) {
            // Where char is signed, byte 0xD6 would otherwise widen to 0xFFFFFFD6 and change the
            // hash.
            const uint32_t c = uint8_t(ch);
            g = (g * 25u + c) ^ (c * 0xD00000u);
        }
        return int32_t(g);
    };
    // The two surrogate halves are separate pieces, so chance yields both lone halves and proper
    // pairs.
    const char16_t pieces[] = {u'a',
                               u'<',
                               u'"',
                               u' ',
                               u'\n',
                               u'中',
                               u'件',
                               u'\u20AC',
                               u'\u00E9',
                               u'\uFFFD',
                               u'\u0101',
                               char16_t(0xD83D),
                               char16_t(0xDE00),
                               u'\u3000',
                               u'\uE000',
                               u'\u007F',
                               u'\u0080'};
    std::mt19937 rng(7);
    for (int i = 0; i < 20000; ++i) {
        QString text;
        for (int n = int(rng() % 12); n > 0; --n)
            text += QChar(pieces[rng() % std::size(pieces)]);
        ASSERT_EQ(HashString(text), gbkHash(text)) << text.toStdString();
    }

    EXPECT_EQ(UrlEncode("a b&c"), "a+b%26c");
    EXPECT_EQ(UrlEncode("中"), "%D6%D0");
    // Stricter than the usual URL rules: - _ . and ~ are escaped too, and a blank becomes a plus
    // sign.
    EXPECT_EQ(UrlEncode("Az09-_.~"), "Az09%2D%5F%2E%7E");
    EXPECT_EQ(UrlEncode(""), "");
}

TEST(TextUtils, SmallHelpers)
{
    EXPECT_EQ(FormatZeroPadded(42, 5), "00042");
    EXPECT_EQ(FormatZeroPadded(123456, 3), "123456");
    EXPECT_EQ(JoinNonBlankLines({"a", "  ", "b"}), "a\r\nb");
    // Blank lines are dropped, but a line that is kept retains its own spaces.
    EXPECT_EQ(JoinNonBlankLines({" a ", "", "\t", "b"}), " a \r\nb");
    EXPECT_EQ(JoinNonBlankLines({}), "");
    EXPECT_EQ(MaxIntValue({3, -1, 7, 2}), 7);
    EXPECT_EQ(MaxIntValue({-5}), -5);
    EXPECT_EQ(MaxIntValue({}), 0);

    Guid g;
    EXPECT_TRUE(TryStringToGUID("{01234567-89ab-CDEF-0123-456789ABCDEF}", g));
    EXPECT_EQ(g.toString(), "{01234567-89AB-CDEF-0123-456789ABCDEF}");
    // The braces are required, while upper and lower case may mix.
    EXPECT_FALSE(TryStringToGUID("01234567-89ab-CDEF-0123-456789ABCDEF", g));
    EXPECT_FALSE(TryStringToGUID("Word.Application", g));
    NewGUID(g);
    EXPECT_FALSE(IsNullGUID(g));
    EXPECT_TRUE(IsNullGUID(GUID_NULL));

    const QDate d = QDate::currentDate();
    EXPECT_EQ(AppendTodayDate("bj"), QString("bj%1-%2-%3").arg(d.year()).arg(d.month()).arg(d.day()));

    EXPECT_EQ(FourWordsToHex(std::array<uint32_t, 4>{0x1A, 0, 0xFFFFFFFF, 0x100}), "1a-0-ffffffff-100");
    // The GUID is read as four 32-bit words, low byte first: 0201 and 0403 join to 04030201, the
    // bytes 05 06 07 08 to 08070605. Leading zeros are not printed.
    EXPECT_EQ(FourWordsToHex(Guid::literal("{00C0FFEE-0201-0403-0506-0708090A0B0C}")),
              "c0ffee-4030201-8070605-c0b0a09");
}

TEST(Calculator, TableOfInputs)
{
    struct Case
    {
        const char *input;
        const char *result; // nullptr: refused
    };
    // A bracket or call alone is refused; with +0 behind it, max(120,98) gives 120. A plain number
    // passes, and full-width characters count as their ordinary forms. A minus may lead the text,
    // and 3-(-2) works, but 2*-3 and 2*(-3) are refused. Comparisons give 1 or 0 after the sums:
    // 1+2<4 compares 3 with 4.
    const Case cases[] = {
        {"12*3.5", "42"},
        {"100-20*2", "60"},
        {"-5+2", "-3"},
        {"-(2+3)", "-5"},
        {"2*-3", nullptr},
        {"2*(-3)", nullptr},
        {"3-(-2)", "-1"},
        {"3>2&1", "1"},
        {"0:7", "0"},
        {"2:7", "7"},
        {"max(120,98)+0", "120"},
        {"MAX(1,5,3)*2", "10"},
        {"max(120,98)", nullptr},
        {"(5)", nullptr},
        {"(2+3)*4", "20"},
        {"1,234", nullptr},
        {"８０＊２", "160"},
        {"５。５＋１", "6.5"},
        {"5/0", nullptr},
        {"7/2", "3.5"},
        {"1/3", "0.333333333333333"},
        {" 12 * 2 ", "24"},
        {"2>=2", "1"},
        {"2<>2", "0"},
        {"1+2<4", "1"},
        {"(1+2", nullptr},
        {"1+2)", nullptr},
        {"a+1", nullptr},
        {"max(a,1)+0", nullptr},
        {"", nullptr},
        {"12.5", "12.5"},
        {"１２", "12"},
        {"1e308*10", nullptr}, // "1", "e", "308" and "*": operands left over
        {"12 3+1", nullptr},
    };
    for (const auto &c : cases) {
        // Starts filled, so a refusal that forgets to clear the result is noticed.
        QString result = "untouched";
        const bool ok = EvaluateNumberText(QString::fromUtf8(c.input), result);
        EXPECT_EQ(ok, c.result != nullptr) << c.input;
        if (c.result)
            EXPECT_EQ(result, QString::fromUtf8(c.result)) << c.input;
        else
            EXPECT_TRUE(result.isEmpty()) << c.input;
    }
}

TEST(Calculator, TokensFollowTheGrowthRules)
{
    TJExpr e("max(12.5>=-3)<>x");
    QStringList tokens;
    // AtEnd is asked after each NextToken and before the append. The mark # is still recorded, so
    // AtEnd turns true only on the call after it.
    for (QString t = e.NextToken(); !e.AtEnd(); t = e.NextToken())
        tokens << t;
    EXPECT_EQ(tokens, QStringList({"max(", "12.5", ">=", "-", "3", ")", "<>", "x", "#"}));
}

// Garbled input from the money and quantity boxes must never crash or hang, and a refusal
// always leaves the result empty.
TEST(Calculator, SurvivesGarbledInput)
{
    const QString alphabet = QStringLiteral("0123456789.+-*/()#<>=&:,max( １＋－＊／。．　e");
    QRandomGenerator rng(20240305);
    for (int i = 0; i < 20000; ++i) {
        QString s;
        const int len = int(rng.bounded(24));
        for (int k = 0; k < len; ++k)
            s += alphabet[int(rng.bounded(int(alphabet.size())))];
        // A quarter of the texts get a whole max( because its four characters rarely meet in order
        // by chance. The + 1 lets it also land at the very end, as bounded excludes its limit.
        if (rng.bounded(4) == 0)
            s.insert(int(rng.bounded(int(s.size()) + 1)), QStringLiteral("max("));
        QString result;
        if (!EvaluateNumberText(s, result))
            ASSERT_TRUE(result.isEmpty()) << s.toStdString();
        else
            ASSERT_FALSE(result.isEmpty()) << s.toStdString();
    }
    // Deep nesting and long argument lists.
    QString result;
    // Unclosed brackets are refused even at depth 5000, while 500 matched pairs still evaluate.
    EXPECT_FALSE(EvaluateNumberText(QString(5000, u'(') + "1+1", result));
    EXPECT_TRUE(EvaluateNumberText(QString(500, u'(') + "1+1" + QString(500, u')'), result));
    EXPECT_EQ(result, "2");
    // One factor is about 1e200 and fits a double; the product of two, about 1e400, does not.
    const QString huge(200, u'9');
    EXPECT_FALSE(EvaluateNumberText(huge + "*" + huge + "*" + huge, result)); // overflows to infinity
    QString args = "max(1";
    for (int k = 0; k < 30; ++k)
        args += ",1";
    // The call has 31 arguments and is refused, although shorter lists work in the table above.
    EXPECT_FALSE(EvaluateNumberText(args + ")+0", result));
}

} // namespace
