// Document numbers, serial codes, document logs and named values, read back from the book.
#include "support/BookFixture.h"

#include "accountbook/VoucherLog.h"

namespace zq::test {
namespace {

// A number is the prefix, the business date without leading zeros, a dash and a counter. The next
// counter is one above the highest in use for that exact stem, or 1 when there is none.
TEST_P(BookTest, VoucherNumbersFollowTheHighestOfTheExactStem)
{
    // The afternoon hour must leave no trace in the number, which takes only the date.
    hooks().SetBusinessDate(*TDateTime::encode(2024, 1, 1, 15, 0));
    EXPECT_EQ(book().NextVoucherSN("PX", "VOutStoreRoom"), QStringLiteral("PX2024-1-1-1"));

    auto add = [&](const QString &sn, int status) {
        exec(TBoundStatement{QStringLiteral("insert into VOutStoreRoom(IID,SN,Status) values ($1,$2,$3)"),
                             {QVariant::fromValue(Guid::create()), sn, status}});
    };
    add("PX2024-1-1-1", 0);
    add("PX2024-1-1-2", -1);
    add("PX2024-1-10-5", 0); // the 10th: another stem
    add("PX2024-1-1-9", -4); // red reversals are not counted
    add("PX2024-1-1-x", 0);  // not a number
    add("QX2024-1-1-8", 0);  // another prefix
    // Only the first two rows count, the one with status -1 included, so 2 is the highest and 3
    // comes next. Without the dash after the day, the row of the 10th would pass for one of the
    // 1st.
    EXPECT_EQ(book().NextVoucherSN("PX", "VOutStoreRoom"), QStringLiteral("PX2024-1-1-3"));

    // Deleting an older document frees no number that is still in use.
    exec("delete from VOutStoreRoom where SN='PX2024-1-1-1'");
    // Counting the rows would now give 2, a number still taken; going by the highest keeps 3.
    EXPECT_EQ(book().NextVoucherSN("PX", "VOutStoreRoom"), QStringLiteral("PX2024-1-1-3"));
    add("PX2024-1-1-10", 1);
    // Counters compare as numbers: 10 is above 2 and gives 11, while as text "10" would sort
    // before "2" and lead to 3.
    EXPECT_EQ(book().NextVoucherSN("PX", "VOutStoreRoom"), QStringLiteral("PX2024-1-1-11"));

    // A prefix is text, not a pattern.
    EXPECT_EQ(book().NextVoucherSN("P_", "VOutStoreRoom"), QStringLiteral("P_2024-1-1-1"));
    // A quote in the prefix must not end the SQL text early, and it comes back unchanged in the
    // number.
    EXPECT_EQ(book().NextVoucherSN("P'X", "VOutStoreRoom"), QStringLiteral("P'X2024-1-1-1"));
}

TEST_P(BookTest, SerialCodesFollowTheHighestNumberOfThePrefix)
{
    // With no code yet the count starts at 1, filled up to five digits.
    EXPECT_EQ(book().NextSerialCode("W", "EWare"), QStringLiteral("W00001"));
    for (const char *code : {"W00001", "W00002", "W00010", "X00050", "Wabc", "W%1"})
        exec(TBoundStatement{QStringLiteral("insert into EWare(IID,SerialCode) values ($1,$2)"),
                             {QVariant::fromValue(Guid::create()), QString::fromLatin1(code)}});
    // 10 is the highest number behind a W. "Wabc" and "W%1" have no number after the prefix and
    // are passed over, and X00050 belongs to another prefix.
    EXPECT_EQ(book().NextSerialCode("W", "EWare"), QStringLiteral("W00011"));
    exec("delete from EWare where SerialCode='W00002'");
    EXPECT_EQ(book().NextSerialCode("W", "EWare"), QStringLiteral("W00011"));
    exec("insert into EWare(IID,SerialCode) values ('{A}','W123456')");
    // Five digits are the least width, not a limit: 123456 is read in full and its successor keeps
    // six digits.
    EXPECT_EQ(book().NextSerialCode("W", "EWare"), QStringLiteral("W123457"));
    EXPECT_EQ(book().NextSerialCode("X", "EWare"), QStringLiteral("X00051"));
}

// The log row a document's action writes for the user, as the document operations write it.
TBoundStatement documentLogRow(const char *table, const Guid &documentId, IAccountElement *user)
{
    return {
        QStringLiteral("insert into %1(VIID,UserName,UserIID) values ($1,$2,$3)").arg(QLatin1String(table)),
        {QVariant::fromValue(documentId), user->GetDisplayName(), QVariant::fromValue(user->GetID())}};
}

TEST_P(BookTest, DocumentLogsAreWrittenInTheBatchAndReadBack)
{
    const Guid doc = Guid::create();
    EXPECT_FALSE(book().GetNewLog(doc));

    auto user = make<FakeUser>();
    // The user has both names, so the log has to choose; the markup in the nick name tests the
    // escaping in GetHtml.
    user->userName = QStringLiteral("wang");
    user->nickName = QStringLiteral("小王 <b>&</b>");
    book().Login(user, nullptr);
    // A TDateTime counts in days, so 1.0 / 86400 is one second. The margin allows for a logged
    // time a little behind this clock, such as one cut to whole seconds.
    const TDateTime before = TDateTime::now() - 1.0 / 86400;
    ASSERT_EQ(conn().ExecuteBound({documentLogRow("LNewlog", doc, user.get()),
                                   documentLogRow("LRecheckLog", doc, user.get()),
                                   documentLogRow("LInValidLog", doc, user.get())}),
              S_OK);

    struct Case
    {
        Ref<ILogItem> item;
        QString prefix;
        bool dateOnly;
    };
    // Five logs are read although only three rows were written: the two red ones have no row of
    // their own here and are served from those three. The colours are compared with their letter
    // case, "red" and "Red" being different.
    const Case cases[] = {
        {book().GetNewLog(doc), QStringLiteral("<A style=\"COLOR: Black\" title=\""), false},
        {book().GetRecheckLog(doc), QStringLiteral("<A style=\"COLOR: Green\" title=\""), false},
        {book().GetInvalidLog(doc), QStringLiteral("<A style=\"COLOR: red\" title=\""), false},
        {book().GetRedLog(doc), QStringLiteral("<A style=\"COLOR: red\" title=\""), false},
        {book().GetRedNewLog(doc), QStringLiteral("<A style=\"COLOR: Red\" title=\""), true},
    };
    const QStringList labels = {"制单", "复核", "作废", "冲红", "红票"};
    for (int i = 0; i < 5; ++i) {
        const Case &c = cases[i];
        ASSERT_TRUE(c.item) << i;
        EXPECT_EQ(c.item->GetID(), doc);
        EXPECT_EQ(c.item->GetUserName(), user->nickName);
        EXPECT_EQ(c.item->GetUserID(), user->id);
        EXPECT_GE(c.item->GetTime(), before.value);
        const QString html = c.item->GetHtml();
        EXPECT_TRUE(html.startsWith(c.prefix)) << html.toStdString();
        EXPECT_TRUE(html.endsWith(labels[i] + QStringLiteral(":小王 &lt;b&gt;&amp;&lt;/b&gt;</A>")))
            << html.toStdString();
        // Cut at the double quotes, the tag has the style in piece 1 and the title in piece 3. A
        // colon in the title means that it shows a time of day besides the date.
        const QString title = html.section('"', 3, 3);
        EXPECT_EQ(title.contains(':'), !c.dateOnly) << html.toStdString();
    }

    // Without a nick name the user name is logged.
    user->nickName.clear();
    // A new document ID, so the rows written above with the nick name cannot answer for it.
    const Guid other = Guid::create();
    ASSERT_EQ(conn().ExecuteBound({documentLogRow("LNewlog", other, user.get())}), S_OK);
    EXPECT_EQ(book().GetNewLog(other)->GetUserName(), QStringLiteral("wang"));
    EXPECT_FALSE(book().GetRecheckLog(other));

    // A failed document batch leaves no log row.
    const Guid failed = Guid::create();
    // The first statement is good and the second names a table that does not exist, so the log row
    // can be missing afterwards only if the whole batch was undone.
    EXPECT_EQ(
        conn().ExecuteBound({documentLogRow("LNewlog", failed, user.get()), {"update NoTable set x=1", {}}}),
        E_FAIL);
    EXPECT_FALSE(book().GetNewLog(failed));
}

TEST_P(BookTest, NamedValuesAreFoundCreatedAndWritten)
{
    // A fresh GUID makes the name unique, and the backslash has to be stored and found as an
    // ordinary character.
    const QString name = Guid::create().toString() + QStringLiteral("\\Out");
    EXPECT_FALSE(book().GetDbValue(name, false));
    EXPECT_EQ(count("select count(*) from DbValue"), 0);

    Ref<IDbValue> created = book().GetDbValue(name, true);
    ASSERT_TRUE(created);
    EXPECT_TRUE(created->GetName().isEmpty()); // not loaded again yet
    // The row is already in the book although the object returned has no name: creating writes the
    // name alone and leaves the values null.
    EXPECT_EQ(count("select count(*) from DbValue where FdName=" + TSqlDialect::QuoteStr(name) +
                    " and IIDValue is null and StrValue is null and XmlValue is null"),
              1);

    Ref<IDbValue> found = book().GetDbValue(name, true);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetName(), name);
    // Asking with creation allowed adds no second row when the name is there.
    EXPECT_EQ(count("select count(*) from DbValue"), 1);

    // Two single quotes, double quotes and Chinese text have to come back exactly as given, the
    // doubled quote still doubled.
    const QString xml = QStringLiteral("<Print Title='O''Brien \"配件\"'/>");
    found->SetXmlValue(xml);
    found->SetStrValue(QStringLiteral("it's"));
    const Guid g = Guid::create();
    found->SetIIDValue(g);
    EXPECT_EQ(found->GetXmlValue(), xml);
    // Read through a second object, so the values come from the book and not from the memory of
    // the one that set them.
    Ref<IDbValue> again = book().GetDbValue(name, false);
    EXPECT_EQ(again->GetXmlValue(), xml);
    EXPECT_EQ(again->GetStrValue(), QStringLiteral("it's"));
    EXPECT_EQ(again->GetIIDValue(), g);

    struct TypeCase
    {
        int type;
        QVariant expected;
    };
    // All the value columns are filled now, so a GetValue that picked the wrong one would return a
    // visibly different value. -1 has to read as true.
    exec("update DbValue set BoolValue=-1, CurrValue=12.5");
    // ValueType chooses the column GetValue returns. Currency is kept in ten-thousandths, so 12.5
    // is the raw number 125000.
    const TypeCase types[] = {{0, g.toString()},
                              {1, true},
                              {2, QVariant::fromValue(Currency::fromRaw(125000))},
                              {4, QStringLiteral("it's")},
                              {5, xml}};
    for (const auto &t : types) {
        exec(QStringLiteral("update DbValue set ValueType=%1").arg(t.type));
        EXPECT_EQ(book().GetDbValue(name, false)->GetValue(), t.expected) << t.type;
    }
    exec("update DbValue set ValueType=7");
    const QVariant none = book().GetDbValue(name, false)->GetValue();
    // An unknown type gives a null that still carries a type, not an invalid variant.
    EXPECT_TRUE(none.isValid() && none.isNull());

    // A row deleted meanwhile: the setter changes nothing, in memory either.
    exec("delete from DbValue");
    // `again` was loaded before the row went, so it still holds "it's". The update finds no row,
    // and the setter then keeps the old text.
    again->SetStrValue(QStringLiteral("lost"));
    EXPECT_EQ(again->GetStrValue(), QStringLiteral("it's"));

    // Two rows with one name: the first the database returns is used, and nothing breaks.
    exec("insert into DbValue(IID,FdName,StrValue) values ('{1}','dup','a'),('{2}','dup','b')");
    Ref<IDbValue> dup = book().GetDbValue("dup", false);
    ASSERT_TRUE(dup);
    EXPECT_TRUE(dup->GetStrValue() == "a" || dup->GetStrValue() == "b");
}

} // namespace
} // namespace zq::test
