/*
 * Pins down the exact behaviour of the value types: Currency, a 64-bit count of ten-thousandths,
 * TDateTime, a double counting days from 1899-12-30, and the Format family that turns numbers into
 * text. Two kinds of rounding meet here: Currency conversion and arithmetic send halves to the
 * even neighbour, while the format functions send them away from zero. Expected values are
 * therefore given as raw integers or complete texts, and tables print the failing input.
 * Conversions that can fail return an empty optional or clear a flag, and the tests cover both
 * outcomes.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "framework/comm/Currency.h"
#include "framework/comm/DateTime.h"
#include "framework/comm/Format.h"
#include "support/TestValues.h"

using namespace zq;

namespace {

TEST(Currency, FromDoubleRoundsHalfToEven)
{
    struct Case
    {
        double in;
        int64_t raw;
    };
    // Multiples of 1/32 are exact in binary, so these are true ties: 0.03125 is 312.5 units and
    // goes to 312, 0.09375 is 937.5 and goes to 938.
    const Case cases[] = {
        {0.03125, 312}, // exact ties (k/32) go to the even neighbour
        {0.09375, 938}, {0.15625, 1562},    {-0.03125, -312},
        {0.00005, 1}, // 5.0000000000000002e-5: above the tie
        {12.5, 125000}, {-3.14159, -31416}, {922337203685477.0, 9223372036854770000},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Currency::fromDouble(c.in).raw(), c.raw) << c.in;
    // The limit is about 9.22e14. The try form reports a value beyond it, while fromDouble stops
    // at the largest amount.
    EXPECT_FALSE(Currency::tryFromDouble(1e16).has_value());
    EXPECT_FALSE(Currency::tryFromDouble(std::nan("")).has_value());
    EXPECT_EQ(Currency::fromDouble(1e300).raw(), std::numeric_limits<int64_t>::max());
}

TEST(Currency, ParseIsExactAndRejectsGarbage)
{
    struct Case
    {
        const char *text;
        std::optional<int64_t> raw;
    };
    // The text is rounded as decimal digits, so a tie is a real one: 0.12345 is 1234.5 units and
    // goes to 1234, and one more digit above the tie makes it 1235. An exponent is applied first:
    // 25e-5 is 2.5 units and gives 2. The range is checked to the last unit at both ends.
    const Case cases[] = {
        {"0", 0},
        {"12.5", 125000},
        {" -12.50 ", -125000},
        {"+.5", 5000},
        {"7.", 70000},
        {"0.12345", 1234}, // tie goes to even
        {"0.12355", 1236},
        {"0.123450001", 1235}, // above the tie
        {"1.5E3", 15000000},
        {"25e-5", 2}, // 0.00025 exactly: to even
        {"922337203685477.5807", 9223372036854775807},
        {"-922337203685477.5808", std::numeric_limits<int64_t>::min()},
        {"922337203685477.5808", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {".", std::nullopt},
        {"1,234", std::nullopt},
        {"1.2.3", std::nullopt},
        {"12abc", std::nullopt},
        {"1e", std::nullopt},
        {"0.00000000000000000000000009", 0},
    };
    for (const auto &c : cases) {
        const auto got = Currency::parse(QString::fromUtf8(c.text));
        // Stops the test on a mismatch; the check below it then reads raw only when both sides
        // have a value.
        ASSERT_EQ(got.has_value(), c.raw.has_value()) << c.text;
        if (got) {
            EXPECT_EQ(got->raw(), *c.raw) << c.text;
        }
    }
}

TEST(Currency, TextIsShortestDecimalWhateverTheLocale)
{
    const QLocale saved;
    // German writes a comma for the decimal point and a dot between groups, so use of the default
    // locale would show in the texts below.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(Currency::fromRaw(125000).toString(), "12.5");
    EXPECT_EQ(Currency::fromRaw(-30000).toString(), "-3");
    EXPECT_EQ(Currency::fromRaw(1).toString(), "0.0001");
    EXPECT_EQ(Currency::fromRaw(-1).toString(), "-0.0001");
    EXPECT_EQ(Currency::fromRaw(std::numeric_limits<int64_t>::min()).toString(), "-922337203685477.5808");
    EXPECT_EQ(FormatCurr(",0.00", Currency::fromRaw(12345678900)), "1,234,567.89");
    EXPECT_EQ(Format("%m", {QVariant::fromValue(Currency(1234))}), "1,234.00");
    // The default locale belongs to the whole process, so later tests need the old one back.
    QLocale::setDefault(saved);
    // Round trip of every text through parse.
    for (int64_t raw : {0LL, 1LL, -1LL, 10000LL, 123456789LL, -987654321012LL})
        EXPECT_EQ(Currency::parse(Currency::fromRaw(raw).toString())->raw(), raw);
}

TEST(Currency, Arithmetic)
{
    const Currency a = Currency::fromRaw(123456); // 12.3456
    EXPECT_EQ((a + Currency(1)).raw(), 133456);
    // 12.3456 - 20 = -7.6544.
    EXPECT_EQ((a - Currency(20)).raw(), -76544);
    EXPECT_EQ((a * 3).raw(), 370368);
    EXPECT_EQ((a * 0.5).raw(), 61728);
    EXPECT_EQ((Currency::fromRaw(5) * 0.5).raw(), 2); // 2.5 -> to even
    EXPECT_EQ((Currency::fromRaw(7) * 0.5).raw(), 4); // 3.5 -> to even
    // Both raw values carry the factor 10000, so the product must lose it once: 30000 * 5000 /
    // 10000 = 15000, which is 1.5.
    EXPECT_EQ((Currency(3) * Currency::fromRaw(5000)).raw(), 15000);
    // The int64_t argument picks the integer division rather than the one by a double. 100000 / 3
    // gives 33333.
    EXPECT_EQ((Currency(10) / int64_t(3)).raw(), 33333);
    EXPECT_EQ((Currency::fromRaw(5) / int64_t(2)).raw(), 2);
    // -7.5 goes to the even -8, as 2.5 above goes to 2.
    EXPECT_EQ((Currency::fromRaw(-15) / int64_t(2)).raw(), -8);
    // Division by zero gives zero in both forms, neither an infinity nor a trap.
    EXPECT_EQ((Currency(1) / 0.0).raw(), 0);
    EXPECT_EQ((Currency(1) / int64_t(0)).raw(), 0);
    EXPECT_LT(Currency(-1), Currency::fromRaw(1));
    EXPECT_DOUBLE_EQ(Currency::fromRaw(123456).toDouble(), 12.3456);
}

TEST(Currency, FromVariant)
{
    // A plain number in a variant means whole units of money, not raw ones: 5 becomes 50000.
    EXPECT_EQ(currencyFromVariant(QVariant(5))->raw(), 50000);
    EXPECT_EQ(currencyFromVariant(QVariant(0.09375))->raw(), 938);
    EXPECT_EQ(currencyFromVariant(QVariant(QStringLiteral("8.25")))->raw(), 82500);
    EXPECT_EQ(currencyFromVariant(QVariant::fromValue(Currency(2)))->raw(), 20000);
    EXPECT_FALSE(currencyFromVariant(QVariant()).has_value());
    EXPECT_EQ(QVariant::fromValue(Currency::fromRaw(15000)).toDouble(), 1.5);
    EXPECT_EQ(QVariant::fromValue(Currency::fromRaw(15000)).toString(), "1.5");
    EXPECT_FALSE(currencyFromVariant(QVariant(QStringLiteral("x"))).has_value());
    // 2^62 fits in 64 bits, but not after scaling by 10000, so it is refused.
    EXPECT_FALSE(currencyFromVariant(QVariant(qlonglong(1) << 62)).has_value());
}

TEST(DateTime, EpochAndEncoding)
{
    EXPECT_EQ(TDateTime::encode(1899, 12, 30)->value, 0.0);
    EXPECT_EQ(TDateTime::encode(1900, 1, 1)->value, 2.0);
    EXPECT_EQ(TDateTime::encode(2024, 3, 5, 12)->value, 45356.5);
    // Before the epoch the whole part counts days back while the fraction still counts the time
    // forward: -1.25 is one day back at 06:00.
    EXPECT_EQ(TDateTime::encode(1899, 12, 29, 6)->value, -1.25);
    EXPECT_EQ(TDateTime(-1.25).toQDateTime(), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_FALSE(TDateTime::encode(2023, 2, 29).has_value());
    EXPECT_FALSE(TDateTime::fromQDateTime(QDateTime()).has_value());
    EXPECT_EQ(QVariant::fromValue(TDateTime(45356.5)).toDateTime(),
              QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
    // Arithmetic across the epoch, where the encoding is not linear.
    EXPECT_EQ(TDateTime(0.25).addDays(-1).value, -1.25);
    // Plain subtraction would give 1.5, although the two moments are exactly one day apart.
    EXPECT_DOUBLE_EQ(TDateTime(0.25) - TDateTime(-1.25), 1.0);
    // The smaller number is the later moment here, so comparing the raw doubles would give the
    // wrong order.
    EXPECT_GT(TDateTime(-1.75), TDateTime(-1.25)); // 18:00 and 06:00 of 1899-12-29
    EXPECT_LT(TDateTime(-1.75), TDateTime(0));
}

TEST(DateTime, MillisecondRoundTrip)
{
    // Covers the last millisecond of a leap day, the first one after midnight, a very late year
    // and a date before the epoch, where the fraction runs the other way.
    const QDateTime samples[] = {
        QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)),
        QDateTime(QDate(1999, 12, 31), QTime(0, 0, 0, 1)),
        QDateTime(QDate(9999, 12, 31), QTime(12, 34, 56, 789)),
        QDateTime(QDate(1800, 1, 1), QTime(7, 8, 9, 10)),
        QDateTime(QDate(2024, 3, 5), QTime(14, 0)),
    };
    for (const auto &dt : samples) {
        const TDateTime t = *TDateTime::fromQDateTime(dt);
        EXPECT_EQ(t.toQDateTime(), dt) << dt.toString().toStdString();
        const QString text = t.toStorageText();
        EXPECT_EQ(text, dt.toString("yyyy-MM-dd HH:mm:ss.zzz"));
        // Compares the doubles exactly, so the text must lead back to the same stored number.
        EXPECT_EQ(TDateTime::fromStorageText(text)->value, t.value);
    }
    // Every millisecond of a day survives, and its text is the one Qt writes.
    const QDate d(2031, 7, 15);
    // The step shares no factor with 1000, so the loop meets all millisecond values from 0 to 999
    // without visiting the whole day.
    for (int ms = 0; ms < 86400000; ms += 997) {
        const QDateTime dt(d, QTime::fromMSecsSinceStartOfDay(ms));
        ASSERT_EQ(TDateTime::fromQDateTime(dt)->toQDateTime(), dt);
        ASSERT_EQ(TDateTime::fromQDateTime(dt)->toStorageText(), dt.toString("yyyy-MM-dd HH:mm:ss.zzz"));
    }
    // Far dates as Qt writes them too.
    for (const double days : {0.0, -1.5, 2958465.999, -657434.0, 1e9, -1e9}) {
        const TDateTime t(days);
        EXPECT_EQ(t.toStorageText(),
                  t.toQDate().toString("yyyy-MM-dd") + u' ' + t.toQTime().toString("HH:mm:ss.zzz"))
            << days;
    }
    // A date without a time means midnight.
    EXPECT_EQ(TDateTime::fromStorageText("2024-03-05")->value, TDateTime::encode(2024, 3, 5)->value);
    EXPECT_EQ(TDateTime::fromStorageText("2024-03-05 01:02:03")->toQTime(), QTime(1, 2, 3));
    EXPECT_FALSE(TDateTime::fromStorageText("2024-13-05").has_value());
    EXPECT_FALSE(TDateTime::fromStorageText("2024-03-05x01:02:03").has_value());
    EXPECT_FALSE(TDateTime::fromStorageText("2024-03-05 25:00:00").has_value());
    // The server writes fractions without trailing zeros; blanks around the text are ignored.
    EXPECT_EQ(TDateTime::fromStorageText("2024-03-05 01:02:03.5")->toQTime(), QTime(1, 2, 3, 500));
    EXPECT_EQ(TDateTime::fromStorageText(" 2024-03-05 01:02:03.25 ")->toQTime(), QTime(1, 2, 3, 250));
    // A T may stand between date and time, while the x above is refused.
    EXPECT_EQ(TDateTime::fromStorageText("2024-03-05T01:02:03.007")->toQTime(), QTime(1, 2, 3, 7));
    // In order: a point without digits, four fraction digits, missing seconds, a month of one
    // digit, and a letter in the year or in the seconds.
    for (const char *bad : {"2024-03-05 01:02:03.", "2024-03-05 01:02:03.1234", "2024-03-05 01:02",
                            "2024-3-05", "20x4-03-05", "2024-03-05 01:02:0x"})
        EXPECT_FALSE(TDateTime::fromStorageText(QString::fromLatin1(bad)).has_value()) << bad;
}

TEST(Format, Specifiers)
{
    struct Case
    {
        const char *format;
        QVariantList args;
        const char *expected;
    };
    // Precision on an integer counts digits, so -42 with %.5d keeps its sign outside the five; on
    // a string it cuts. An index such as %1:s also moves the place from which later specifiers
    // read on. %x and %u show -1 as 32 bits. A star takes the width from the arguments: 5 and 42
    // give 42 in five places. A negative amount that rounds to zero loses its sign, so %m turns
    // -0.004 into 0.00 but -0.005 into -0.01.
    const Case cases[] = {
        {"%s-%s", {"a", "b"}, "a-b"},
        {"%d items", {42}, "42 items"},
        {"%1:s %0:s", {"x", "y"}, "y x"},
        {"%1:s %s %0:s", {"a", "b", "c"}, "b c a"}, // continues after the index
        {"%0:s%1:s%0:s", {"ab", "c"}, "abcab"},
        {"%3:S", {0, 1, 2, "three"}, "three"},
        {"%.5d", {42}, "00042"},
        {"%.5d", {-42}, "-00042"},
        {"%d-%.2d-%.2d", {2024, 3, 5}, "2024-03-05"},
        {"%s=%2d", {"库存", 7}, "库存= 7"},
        {"%s=%2d", {"库存", 123}, "库存=123"},
        {"[%-8s]", {"ab"}, "[ab      ]"},
        {"[%8s]", {"ab"}, "[      ab]"},
        {"[%.2s]", {"abcdef"}, "[ab]"},
        {"%x", {255}, "FF"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%0.4x%0.4x", {0x804, 0x4b0}, "080404B0"},
        {"%u", {-1}, "4294967295"},
        {"%m", {1234567.891}, "1,234,567.89"},
        {"%m", {-0.005}, "-0.01"},
        {"%m", {-0.004}, "0.00"},
        {"%f", {2.5}, "2.50"},
        {"%f", {1.005}, "1.01"}, // decimal rounding at 15 digits
        {"%.2f", {0.125}, "0.13"},
        {"%.0f", {2.5}, "3"},
        {"%2.0f%%", {7.0}, " 7%"},
        {"%d(%2.0f%%)", {3, 33.333}, "3(33%)"},
        {"%n", {1234567.5}, "1,234,567.50"},
        {"%.0n", {999.5}, "1,000"},
        {"%g", {1234.5}, "1234.5"},
        {"%g", {1e20}, "1E20"},
        {"%g", {0.1}, "0.1"},
        {"%e", {1234.5}, "1.23450000000000E+003"},
        {"%.3e", {-0.00012345}, "-1.23E-004"},
        {"100%%", {}, "100%"},
        {"%*d", {5, 42}, "   42"},
        {"%s", {QVariant::fromValue(Currency::fromRaw(125000))}, "12.5"},
        {"%m", {QVariant::fromValue(Currency::fromRaw(-12345678))}, "-1,234.57"},
        {"%s", {2.5}, "2.5"},
        {"%s", {QVariant()}, ""},
    };
    for (const auto &c : cases) {
        // Starts false, so Format has to report success itself.
        bool ok = false;
        EXPECT_EQ(Format(QString::fromUtf8(c.format), c.args, &ok), QString::fromUtf8(c.expected))
            << c.format;
        EXPECT_TRUE(ok) << c.format;
    }
}

TEST(Format, MismatchesAreReportedNotFatal)
{
    bool ok = true;
    // A value of the wrong kind is shown as its own text, so the reader still sees it; only the
    // flag tells of the mismatch.
    EXPECT_EQ(Format("%d", {"abc"}, &ok), "abc");
    EXPECT_FALSE(ok);
    // Set back to true before each call, so a false can only come from that call.
    ok = true;
    // The second %s has no argument left; it adds nothing, and the text around it stays.
    EXPECT_EQ(Format("a%sb%s", {"1"}, &ok), "a1b");
    EXPECT_FALSE(ok);
    ok = true;
    EXPECT_EQ(Format("%5:s", {"1"}, &ok), "");
    EXPECT_FALSE(ok);
    ok = true;
    // A lone percent sign at the end is copied as it stands.
    EXPECT_EQ(Format("tail %", {}, &ok), "tail %");
    EXPECT_FALSE(ok);
    ok = true;
    EXPECT_EQ(Format("%f", {"x"}, &ok), "x");
    EXPECT_FALSE(ok);
    // An integral double is accepted as an integer.
    EXPECT_EQ(Format("%d", {3.0}), "3");
}

TEST(Format, Pictures)
{
    struct Case
    {
        const char *format;
        double value;
        const char *expected;
    };
    // A 0 forces a digit, # shows one only if needed, and a comma asks for groups. Rounding works
    // on the decimal form: 1.005 is stored slightly too low in binary, yet gives 1.01. Sections
    // are split by semicolons for positive, negative and zero. An empty negative section falls
    // back to the first with a minus, so -3 gives -3.00, and 0.001 counts as zero since it rounds
    // to 0.00. Literals between digits keep their place: 1234 in 0-00 is 12-34.
    const Case cases[] = {
        {",0.00", 1234567.891, "1,234,567.89"},
        {",0.00", -1234.5, "-1,234.50"},
        {",0.00", 0, "0.00"},
        {",0.00", -0.001, "0.00"},
        {",0.00", 0.005, "0.01"},
        {",0.00", 1.005, "1.01"},
        {",0.00", 2.675, "2.68"},
        {",.00", 0.5, ".50"},
        {",.00", 1234, "1,234.00"},
        {",0.##", 12345.5, "12,345.5"},
        {",0.##", 9999, "9,999"},
        {",0.##", 0.004, "0"},
        {",0.######", 1.2345, "1.2345"},
        {",0.######", 10, "10"},
        {",0.#############################", 0.1, "0.1"},
        {",0.#############################", 1234567.125, "1,234,567.125"},
        {",0.#############################", 1.0 / 3, "0.333333333333333"},
        {",0.#######", -0.5, "-0.5"},
        {"0.####", 3.14159, "3.1416"},
        {"#,##0.00", 1000000, "1,000,000.00"},
        {"#,##0.00", 5, "5.00"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0", 0.4, "0"},
        {"0.", 7.4, "7"},
        {"0.##", 1.005, "1.01"},
        {"#.##", 0, ""},
        {"#.##", 0.5, ".5"},
        {"00000", 42, "00042"},
        {"0.0%", 12.34, "12.3%"},
        {"0.## 厘米", 21, "21 厘米"},
        {"0.## 厘米", 2.971, "2.97 厘米"},
        {"0.00;(0.00)", -5, "(5.00)"},
        {"0.00;(0.00);'零'", 0, "零"},
        {"0.00;;'zero'", 0.001, "zero"},
        {"0.00;;'zero'", -3, "-3.00"},
        {"'#'0", 5, "#5"},
        {"0-00", 1234, "12-34"},
        {"", 1.5, "1.5"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.expected))
            << c.format << " " << c.value;
    EXPECT_EQ(FormatCurr(",0.00", Currency::fromRaw(-50)), "-0.01"); // -0.005 half away from zero
    EXPECT_EQ(FormatCurr(",0.######", Currency::fromRaw(12345)), "1.2345");
    // These 19 digits are more than a double can hold, so the amount must be formatted from its
    // raw integer.
    EXPECT_EQ(FormatCurr(",0.00", Currency::fromRaw(std::numeric_limits<int64_t>::max())),
              "922,337,203,685,477.58");
}

TEST(Format, FloatTextAndParsing)
{
    EXPECT_EQ(FloatToStr(42), "42");
    // The sum is really 0.30000000000000004; limiting the text to 15 digits hides the error.
    EXPECT_EQ(FloatToStr(0.1 + 0.2), "0.3");
    EXPECT_EQ(FloatToStr(-1.5), "-1.5");
    // One digit beyond the 15 shown, so the exponent form takes over; the next value still fits in
    // 15 and stays plain.
    EXPECT_EQ(FloatToStr(1e15), "1E15");
    EXPECT_EQ(FloatToStr(123456789012345.0), "123456789012345");
    EXPECT_EQ(FloatToStr(0.00001), "1E-5");
    EXPECT_EQ(FloatToStr(0.0001), "0.0001");
    struct Case
    {
        const char *text;
        bool ok;
        double value;
    };
    // Blanks around the number are ignored, but group commas, hex, inf and nan are refused
    // although common parsers accept some of them. 1e999 has a valid form but is too large for a
    // double, so it is refused as well.
    const Case cases[] = {
        {"12", true, 12},    {" -3.5 ", true, -3.5}, {"+.5", true, 0.5}, {"7.", true, 7},
        {"1e3", true, 1000}, {"2E-2", true, 0.02},   {"", false, 0},     {"1,234", false, 0},
        {"0x10", false, 0},  {"inf", false, 0},      {"nan", false, 0},  {"1e", false, 0},
        {"1e999", false, 0}, {"--1", false, 0},      {".", false, 0},    {"1 2", false, 0},
    };
    for (const auto &c : cases) {
        double v = -99;
        EXPECT_EQ(TryStrToFloat(QString::fromUtf8(c.text), v), c.ok) << c.text;
        // The value is compared only after success; what a refusal leaves in v is not part of this
        // test.
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

} // namespace
