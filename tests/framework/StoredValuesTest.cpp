// Values as either engine reads them back, converted once for every layer (the account book's
// users and logins included).
#include <gtest/gtest.h>

#include <QDateTime>

#include "framework/comm/StoredValues.h"

namespace zq::test {

TEST(StoredValuesTest, DatesReadFromEitherEngineOrNotAtAll)
{
    const TDateTime noon = *TDateTime::encode(2024, 3, 5, 12, 30, 15);
    const TDateTime midnight = *TDateTime::encode(2024, 3, 5);
    struct Case
    {
        const char *what;
        QVariant stored;
        TDateTime expected;
    };
    // Text, Qt dates, a plain day number and an already typed value must all end as the same
    // number. Null and the impossible month 13 give the default TDateTime instead of an error.
    const Case cases[] = {
        {"file text", QStringLiteral("2024-03-05 12:30:15"), noon},
        {"file text with spaces", QStringLiteral(" 2024-03-05 12:30:15 "), noon},
        {"server timestamp", QDateTime(QDate(2024, 3, 5), QTime(12, 30, 15)), noon},
        {"server date", QDate(2024, 3, 5), midnight},
        {"day number", QVariant(midnight.value), midnight},
        {"typed", QVariant::fromValue(noon), noon},
        {"null", QVariant(), TDateTime()},
        {"not a date", QStringLiteral("2024-13-05"), TDateTime()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VariantToDateTime(c.stored).value, c.expected.value) << c.what;
}

TEST(StoredValuesTest, MoneyQuantitiesAndGuidsFallBackToZeroOrNull)
{
    // A raw unit is a ten-thousandth, so 12.34 is 123400.
    EXPECT_EQ(VariantToCurrency(QVariant(12.34)), Currency::fromRaw(123400));
    EXPECT_EQ(VariantToCurrency(QStringLiteral("abc")), Currency());
    // Quantities go to the nearest whole number: 4.6 becomes 5, while the text 3.2 becomes 3.
    EXPECT_EQ(VariantToQuantity(QVariant(4.6)), 5);
    EXPECT_EQ(VariantToQuantity(QStringLiteral("3.2")), 3);
    EXPECT_EQ(VariantToQuantity(QVariant()), 0);
    const Guid id = Guid::create();
    // Blanks around the GUID are ignored.
    EXPECT_EQ(VariantToGuid(QStringLiteral(" %1 ").arg(id.toString())), id);
    EXPECT_TRUE(VariantToGuid(QStringLiteral("not a guid")).isNull());
}

} // namespace zq::test
