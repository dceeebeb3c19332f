/*
 * Table-driven checks of the small value helpers: date periods, cell texts, filter comparison and
 * matching, paper sizes with unit conversion, platform checks and a string enumerator. Most tests
 * list inputs with their expected results and run them through one function, so a new rule is
 * usually a new row. The filter tests build on each other: the order checked by Comparison is the
 * one that the greater, less and between filters in Kinds rely on. The offline switch outlives a
 * call, so its test sets it back.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include "framework/comm/CellText.h"
#include "framework/comm/Currency.h"
#include "framework/comm/DateRange.h"
#include "framework/comm/Filter.h"
#include "framework/comm/Guid.h"
#include "framework/comm/PaperSize.h"
#include "framework/comm/PlatformCheck.h"
#include "support/TestValues.h"

using namespace zq;

namespace {

// The encoded result is dereferenced without a check, so the arguments must form a real date and
// time.
TDateTime at(int y, int m, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return *TDateTime::encode(y, m, d, h, mi, s, ms);
}

TEST(DateRange, PeriodsRunUpToTheNextPeriodsStart)
{
    struct Case
    {
        void (*fn)(TDateTime, TDateRange &);
        TDateTime date;
        TDateTime start;
        TDateTime end;
    };
    // The end is the first moment after the period. Weeks begin on Monday: 2025-01-01 is a
    // Wednesday, so its week starts on 2024-12-30, in the year before.
    const Case cases[] = {
        {DayRange, at(2024, 3, 5, 14), at(2024, 3, 5), at(2024, 3, 6)},
        {DayRange, at(2024, 12, 31, 23, 59, 59, 999), at(2024, 12, 31), at(2025, 1, 1)},
        {WeekRange, at(2024, 3, 10, 9), at(2024, 3, 4), at(2024, 3, 11)}, // a Sunday
        {WeekRange, at(2024, 3, 4), at(2024, 3, 4), at(2024, 3, 11)},     // a Monday
        {WeekRange, at(2025, 1, 1), at(2024, 12, 30), at(2025, 1, 6)},    // across the year
        {MonthRange, at(2024, 2, 10), at(2024, 2, 1), at(2024, 3, 1)},
        {MonthRange, at(2024, 12, 31, 23), at(2024, 12, 1), at(2025, 1, 1)},
        {YearRange, at(2024, 7, 1), at(2024, 1, 1), at(2025, 1, 1)},
    };
    for (const auto &c : cases) {
        TDateRange r;
        c.fn(c.date, r);
        EXPECT_EQ(r.Start.toStorageText(), c.start.toStorageText()) << c.date.toStorageText().toStdString();
        EXPECT_EQ(r.End.toStorageText(), c.end.toStorageText()) << c.date.toStorageText().toStdString();
        EXPECT_TRUE(r.contains(c.date));
    }
    // The last millisecond of a day belongs to it; midnight belongs to the next day only.
    TDateRange day;
    DayRange(at(2024, 3, 5), day);
    EXPECT_TRUE(day.contains(at(2024, 3, 5, 23, 59, 59, 999)));
    EXPECT_TRUE(day.contains(at(2024, 3, 5)));
    EXPECT_FALSE(day.contains(at(2024, 3, 6)));
    TDateRange next;
    DayRange(at(2024, 3, 6), next);
    // One day's end is the very value of the next day's start, so neighbouring periods leave no
    // gap and share no moment.
    EXPECT_EQ(next.Start, day.End);
}

TEST(CellText, FlagsChooseTheText)
{
    struct Case
    {
        CellFlags flags;
        QVariant value;
        const char *text;
    };
    // Concealment masks only a Null; a real value such as "x" is shown. A text that is no number
    // passes through unchanged under the number and money flags. Percentages are scaled and
    // rounded to two places, 0.12345 giving 12.35%. A raw Currency counts ten-thousandths, so
    // -12345678 is -1234.5678 and shows as -1,234.57.
    const Case cases[] = {
        {cfText | cfConcealed, QVariant(), "***"},
        {cfCurrency | cfConcealed, QVariant(), "***"},
        {cfText | cfConcealed, QVariant("x"), "x"},
        {cfText, QVariant(), ""},
        {cfNumber, QVariant("abc"), "abc"},
        {cfNumber, QVariant(1234567.125), "1,234,567.125"},
        {cfNumber, QVariant(3), "3"},
        {cfNumber | cfCurrency, QVariant(2.5), "2.5"}, // number wins over money
        {cfNumber | cfPercent, QVariant(0.5), "50.00%"},
        {cfNumber | cfPercentBar, QVariant(0.12345), "12.35%"},
        {cfCurrency, QVariant(1234.5), "1,234.50"},
        {cfCurrency, QVariant::fromValue(Currency::fromRaw(-12345678)), "-1,234.57"},
        {cfCurrency, QVariant("n/a"), "n/a"},
        {cfCurrency | cfSummable | cfFixedWidth, QVariant(0), "0.00"},
        {cfCheckBox | cfCheckText, QVariant(true), "True"},
        {0, QVariant(QStringLiteral("配件")), "配件"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatCellText(c.flags, c.value), QString::fromUtf8(c.text)) << std::hex << c.flags;
}

TEST(Filter, Comparison)
{
    struct Case
    {
        QVariant a;
        QVariant b;
        // 0 is equal, 1 means a comes before b, 2 that it comes after, and 3 that the two cannot
        // be compared, as with a list against a number.
        int result;
    };
    // Latin text sorts before Chinese, so "Zebra" precedes 阿里. 重庆 comes after 上海 because 重 is
    // ordered under its reading zhong; under chong it would come before.
    const Case cases[] = {
        {"10", "9", 2},    // texts that read as numbers compare as numbers
        {"abc", "abd", 1}, // texts: ASCII without regard to case, Chinese in pinyin order
        {"abc", "ABC", 0},
        {"abc", "abc", 0},
        {"B-1", "a-9", 2},
        {QStringLiteral("阿里"), QStringLiteral("北京"), 1},
        {QStringLiteral("上海"), QStringLiteral("北京"), 2},
        {QStringLiteral("重庆"), QStringLiteral("上海"), 2},
        {QStringLiteral("Zebra"), QStringLiteral("阿里"), 1},
        {5, 5.0, 0},
        {5, "7", 1}, // a number against a text that reads as one
        {5, "x", 1}, // not comparable by type: texts without case, "5" < "x"
        {"B", 1, 2},
        {QVariant(), QVariant(), 0},
        {QVariant(), "a", 1}, // Null against a text: empty text first
        {QVariant::fromValue(Currency(2)), 1.5, 2},
        {QVariant::fromValue(Currency::fromRaw(1)), QVariant::fromValue(Currency::fromRaw(2)), 1},
        {QDateTime(QDate(2024, 1, 2), QTime(0, 0)), QDateTime(QDate(2024, 1, 1), QTime(23, 0)), 2},
        {QVariantList{1}, 1, 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CompareFilterValues(c.a, c.b), c.result)
            << c.a.toString().toStdString() << " / " << c.b.toString().toStdString();
}

TEST(Filter, Kinds)
{
    // Low and High matter to fkBetween, and the other kinds take Value, so the range rows pass an
    // empty Value.
    auto item = [](int kind, QVariant value, QVariant low = {}, QVariant high = {}) {
        TFilterListItem f;
        f.Kind = kind;
        f.Value = value;
        f.Low = low;
        f.High = high;
        return f;
    };
    // Its pinyin initials are zjl, which the rows below look for in whole or in part.
    const QVariant boss = QStringLiteral("总经理");
    struct Case
    {
        QVariant cell;
        TFilterListItem filter;
        bool match;
    };
    // A list matches when one of its entries does, and an empty list matches nothing. Initials may
    // match inside the word, as "jl" does in zjl. Both ends of a range belong to it: 10 lies
    // between 1 and 10, and 11 does not. A Null lower bound does not leave the range open but
    // makes it fail, and an unknown kind such as 99 matches nothing.
    const Case cases[] = {
        {"12", item(fkEqual, 12), true},
        {"12.0", item(fkEqual, "12"), true},
        {"abc", item(fkEqual, "ABC"), true},
        {QStringLiteral("上海"), item(fkGreater, QStringLiteral("北京")), true},
        {QStringLiteral("阿里"), item(fkLess, QStringLiteral("北京")), true},
        {"abcdef", item(fkContains, "cd"), true},
        {"abcdef", item(fkContains, "CD"), false}, // containment is case-sensitive
        {boss, item(fkContains, "zj"), false},     // a single value never goes through initials
        {boss, item(fkContains, QVariantList{"zj", "x"}), true},
        {"abc", item(fkContains, QVariantList{"zj", "x"}), false},
        {boss, item(fkContains, QVariantList{"ij"}), false}, // "i" can begin no syllable
        {boss, item(fkContains, QVariantList{}), false},
        {boss, item(fkContainsOrInitials, "zjl"), true},
        {boss, item(fkContainsOrInitials, QVariantList{"jl"}), true},
        {"配件", item(fkContainsOrInitials, "pj"), true},
        {15, item(fkGreater, 9), true},
        {"15", item(fkGreater, "9"), true},
        {15, item(fkLess, 9), false},
        {15, item(fkNotEqual, 9), true},
        {15, item(fkNotEqual, 15), false},
        {"abcdef", item(fkNotContains, "xy"), true},
        {"abcdef", item(fkNotContains, "cd"), false},
        {5, item(fkBetween, {}, 1, 10), true},
        {10, item(fkBetween, {}, 1, 10), true},
        {11, item(fkBetween, {}, 1, 10), false},
        {"abc", item(fkBetween, {}, 1, 10), false}, // not comparable counts as no match
        // Text ranges in the sort order: pinyin for Chinese, ASCII case aside.
        {QStringLiteral("上海"), item(fkBetween, {}, QStringLiteral("北京"), QStringLiteral("重庆")), true},
        {QStringLiteral("阿里"), item(fkBetween, {}, QStringLiteral("北京"), QStringLiteral("重庆")), false},
        {"b-2", item(fkBetween, {}, "A-1", "B-3"), true},
        {"B-2", item(fkBetween, {}, "a-1", "b-1"), false},
        {5, item(fkBetween, {}, QVariant(), 10), false},
        {5, item(99, 5), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MatchFilterItem(c.cell, c.filter), c.match)
            << c.cell.toString().toStdString() << " kind " << c.filter.Kind;
}

// Tells whether a text can be read as pinyin initials. An i at the end passes, as in "i" and "ai",
// but an i or u before another letter does not, as in "iv" and "uj". Capitals and digits fail, and
// the empty text passes.
TEST(Filter, PinyinInitialsText)
{
    EXPECT_FALSE(IsPinyinInitialsText("iv"));
    EXPECT_TRUE(IsPinyinInitialsText("ai"));
    EXPECT_TRUE(IsPinyinInitialsText("i"));
    EXPECT_TRUE(IsPinyinInitialsText(""));
    EXPECT_TRUE(IsPinyinInitialsText("zjl"));
    EXPECT_FALSE(IsPinyinInitialsText("Zj"));
    EXPECT_FALSE(IsPinyinInitialsText("1z"));
    EXPECT_FALSE(IsPinyinInitialsText("uj"));
}

TEST(PaperSize, TableLookupAndUnits)
{
    EXPECT_EQ(PaperSizes.size(), 67u);
    EXPECT_EQ(PaperSizes[pA4].Code, 9);
    EXPECT_EQ(PaperSizes[pA4].Width, 2100);
    EXPECT_EQ(PaperSizes[pLetterSmall].Code, 1);
    EXPECT_EQ(PaperSizes[pEnvInvite].Code, 47);
    EXPECT_EQ(PaperSizes[pLetterExtra].Code, 50);
    EXPECT_EQ(PaperSizes[pA3ExtraTransverse].Code, 68);
    EXPECT_EQ(PaperSizes[pCustom].Code, 256);
    // The codes follow the position with one jump: pEnvInvite at position 46 has code 47, and
    // pLetterExtra at 47 has code 50, as 48 and 49 are left out. pLetterSmall and pCustom do not
    // follow this and are checked above by themselves.
    for (int i = 0; i < PaperTypeCount; ++i) {
        const int code = PaperSizes[size_t(i)].Code;
        if (i == pLetterSmall || i == pCustom)
            continue;
        EXPECT_EQ(code, i <= pEnvInvite ? i + 1 : i + 3) << i;
    }

    EXPECT_EQ(PaperTypeOfSize(2100, mmLoMetric), pA4); // first match wins over A4 small
    EXPECT_EQ(PaperTypeOfSize(2150, mmLoMetric), pQuatro);
    EXPECT_EQ(PaperTypeOfSize(2159, mmLoMetric), pLetter); // 8.5 inch
    // A width that no paper has, zero included, falls back to the custom size.
    EXPECT_EQ(PaperTypeOfSize(1234, mmLoMetric), pCustom);
    EXPECT_EQ(PaperTypeOfSize(0, mmLoMetric), pCustom);

    struct Case
    {
        int value;
        TUnits from;
        TUnits to;
        int result;
    };
    // Steps within one system cut off toward zero: 25 hundredths of a millimetre give 2 tenths,
    // -25 give -2, and 39 twips at 20 to the point give 1 point. Steps between metric and English
    // round instead: a tenth of a millimetre is 3.937 thousandths of an inch and gives 4. Pixels
    // use the resolution passed as the second argument, 96 here, so 254 tenths of a millimetre,
    // one inch, give 96.
    const Case cases[] = {
        {1000, mmHiEnglish, mmLoMetric, 254}, {25, mmHiMetric, mmLoMetric, 2},
        {-25, mmHiMetric, mmLoMetric, -2},    {7, mmLoMetric, mmHiMetric, 70},
        {15, mmHiEnglish, mmLoEnglish, 1},    {3, mmLoEnglish, mmHiEnglish, 30},
        {39, mmTWIPS, mmPoints, 1},           {2, mmPoints, mmTWIPS, 40},
        {254, mmLoMetric, mmPixel, 96},       {96, mmPixel, mmLoEnglish, 100},
        {1, mmLoMetric, mmHiEnglish, 4},      {-1, mmLoMetric, mmHiEnglish, -4},
        {123, mmTWIPS, mmTWIPS, 123},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ConvertUnits(c.value, 96, c.from, c.to), c.result)
            << c.value << " " << c.from << "->" << c.to;
    // Pixels to pixels is not left alone like other equal units: the value is rescaled from the
    // given resolution to the screen's, so on a 96 per inch screen 200 becomes 100.
    EXPECT_EQ(ConvertUnits(200, 192, mmPixel, mmPixel), 200 * ScreenPixelsPerInch() / 192);
}

TEST(PlatformCheck, VersionsAndClients)
{
    // The parts are compared as numbers; as text, "10.0" would sort below "5.0". A missing minor
    // part is accepted, while an empty or unreadable version counts as too old.
    EXPECT_TRUE(VersionAtLeast("6.0.2900.2180", 5, 0));
    EXPECT_FALSE(VersionAtLeast("4.72.3110", 5, 0));
    EXPECT_TRUE(VersionAtLeast("10.0", 5, 0));
    EXPECT_TRUE(VersionAtLeast("11", 5, 0));
    EXPECT_TRUE(VersionAtLeast("5.0", 5, 0));
    EXPECT_FALSE(VersionAtLeast("", 5, 0));
    EXPECT_FALSE(VersionAtLeast("x.y", 5, 0));

    // The engine's test program has both database clients installed but no widget application:
    // no page can be shown, and the platform check says so (tests/widgets has the other side).
    QString v;
    GetPageViewVersion(v);
    EXPECT_TRUE(v.isEmpty()) << v.toStdString();
    EXPECT_TRUE(IsDatabaseClientInstalled());
    // One text names both clients, so the two checks below look at the same string.
    GetDatabaseClientVersion(v);
    EXPECT_TRUE(v.startsWith("SQLite 3.")) << v.toStdString();
    EXPECT_TRUE(v.contains("libpq ")) << v.toStdString();
    EXPECT_FALSE(CheckPlatform());
    EXPECT_TRUE(PlatformCheckFailedText.startsWith(QStringLiteral("IE版本太低")));
}

TEST(PlatformCheck, OfflineSwitchAndTemporaryFiles)
{
    EXPECT_FALSE(IsOfflineMode());
    // The switch holds for the whole program, so it is turned off again before the other tests go
    // on.
    SetOfflineMode(true);
    EXPECT_TRUE(IsOfflineMode());
    SetOfflineMode(false);
    EXPECT_FALSE(IsOfflineMode());

    QString a, b;
    GetTempGuidFileName(a);
    GetTempGuidFileName(b);
    EXPECT_NE(a, b);
    EXPECT_EQ(QFileInfo(a).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    // The whole file name is the GUID, with no prefix or extension. Only a name is made; no file
    // exists under it yet.
    EXPECT_TRUE(Guid::fromString(QFileInfo(a).fileName()).has_value());
    EXPECT_FALSE(QFileInfo::exists(a));

    QString f;
    GetTempFileName(f);
    ASSERT_FALSE(f.isEmpty());
    EXPECT_TRUE(QFileInfo(f).fileName().startsWith("zq"));
    EXPECT_EQ(QFileInfo(f).size(), 0);
    // Removed so that the test leaves nothing behind in the temporary directory.
    QFile::remove(f);
}

TEST(PlatformCheck, StringEnumerator)
{
    TEnumString e({"a", "b", "c"});
    QStringList out;
    EXPECT_EQ(e.Next(2, out), S_OK);
    EXPECT_EQ(out, QStringList({"a", "b"}));
    TEnumString copy = e.Clone();
    // One string is left where two were asked for: the result is S_FALSE, and out holds just that
    // one, without the strings of the call before.
    EXPECT_EQ(e.Next(2, out), S_FALSE);
    EXPECT_EQ(out, QStringList({"c"}));
    EXPECT_EQ(copy.Next(1, out), S_OK); // a clone starts at the beginning
    EXPECT_EQ(out, QStringList({"a"}));
    e.Reset();
    // Skipping exactly to the end still succeeds; only a skip past it, four of three, gives
    // S_FALSE. Either way the enumerator then stands at the end and has nothing more to give.
    EXPECT_EQ(e.Skip(3), S_OK);
    EXPECT_EQ(e.Next(1, out), S_FALSE);
    EXPECT_TRUE(out.isEmpty());
    e.Reset();
    EXPECT_EQ(e.Skip(4), S_FALSE);
    EXPECT_EQ(e.Next(1, out), S_FALSE);
}

} // namespace
