// The login log folder and its period lists read from a real book.
#include "support/UserBook.h"

#include <QRegularExpression>

#include "accountbook/zqLogin.h"

namespace zq::test {
namespace {

// A time left out means midnight. The result of encode is dereferenced unchecked, so the parts
// have to form a real date and time.
TDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0, int ms = 0)
{
    return *TDateTime::encode(y, m, d, h, min, s, ms);
}

// Writes login rows straight into LLoginLog at chosen times, moves the book's business date, and
// reads the period lists back through a login folder tied to the same book.
class LoginLogTest : public UserBookTest
{
protected:
    // The user name serves as the row's label, by which the tests recognise it later. The row and
    // user IDs are new each time, while the computer stays the same.
    void addRow(const QString &user, TDateTime when, const QVariant &client = QStringLiteral("10.0.7"))
    {
        // The time is bound as a value, so its milliseconds do not depend on a text format. A null
        // client is bound as a plain null, since converting it to a string first would send a
        // string value instead.
        exec(TBoundStatement{
            QStringLiteral("insert into LLoginLog(IID,Computer_IID,UserIID,UserName,HResult,Action,Client,"
                           "EstablishTime) values ($1,$2,$3,$4,0,'登陆成功',$5,$6)"),
            {QVariant::fromValue(Guid::create()), QVariant::fromValue(computer),
             QVariant::fromValue(Guid::create()), user,
             client.isNull() ? QVariant() : QVariant(client.toString()), QVariant::fromValue(when)}});
    }
    void setBusinessDate(TDateTime date) { book().ChangeBusinessDate(date); }
    // Gives a fresh folder each time, so no list read by an earlier folder can hide a change in
    // the book.
    Ref<TzqLoginManager> manager()
    {
        Ref<TzqLoginManager> m = make<TzqLoginManager>();
        m->SetAccountBook(&book());
        return m;
    }
    // Column 0 is the user name, so the result is the labels given to addRow in the order the list
    // shows them; comparing it checks both the choice of rows and their order.
    static QStringList names(TzqLoginCollection *list)
    {
        QStringList out;
        Ref<IInterfaceList> rows = list->GetItems();
        for (int i = 0; i < rows->GetCount(); ++i)
            out.append(query<IListItem>(rows->Get(i))->GetColValue(0).toString());
        return out;
    }

    // Fixed, not random, because one test checks the exact text the computer column makes of it.
    const Guid computer = Guid::literal("{00112233-4455-6677-8899-AABBCCDDEEFF}");
};

TEST_P(LoginLogTest, PeriodListsFollowTheBusinessDateAndKeepTheLastSecondOfEachPeriod)
{
    addRow("feb-end", at(2007, 2, 28, 23, 59, 59));
    addRow("mon-start", at(2007, 3, 12));
    addRow("wed", at(2007, 3, 14, 12));
    addRow("thu-morning", at(2007, 3, 15, 10));
    // Half a second after the last whole second of the day: an end compared as 23:59:59 would lose
    // this row.
    addRow("thu-last-second", at(2007, 3, 15, 23, 59, 59, 500));
    addRow("sun-end", at(2007, 3, 18, 23, 59, 59, 999));
    // Exactly the midnight that ends the week, so it must stay out of the week's list; the end of
    // a period is not part of it.
    addRow("next-mon", at(2007, 3, 19));
    addRow("last-year", at(2006, 6, 1, 8));
    // 15 March 2007 is a Thursday, so its week runs from Monday the 12th up to Monday the 19th.
    // Periods are whole and do not stop at the business date: "sun-end" on the 18th belongs to the
    // week, "next-mon" on the 19th to the month.
    setBusinessDate(at(2007, 3, 15));

    Ref<TzqLoginManager> m = manager();
    Ref<IInterfaceList> lists = m->GetItems();
    ASSERT_EQ(lists->GetCount(), 7);
    struct Case
    {
        const char *caption;
        QStringList rows; // newest first
    };
    // The order is that of the folder's lists, since the loop pairs both by index: 0 is the day, 3
    // the month before, 5 the year before and 6 all rows.
    const Case cases[] = {
        {"本日登录日志", {"thu-last-second", "thu-morning"}},
        {"本周登录日志", {"sun-end", "thu-last-second", "thu-morning", "wed", "mon-start"}},
        {"本月登录日志", {"next-mon", "sun-end", "thu-last-second", "thu-morning", "wed", "mon-start"}},
        {"上月登录日志", {"feb-end"}},
        {"本年登录日志",
         {"next-mon", "sun-end", "thu-last-second", "thu-morning", "wed", "mon-start", "feb-end"}},
        {"去年登录日志", {"last-year"}},
        {"所有登录日志",
         {"next-mon", "sun-end", "thu-last-second", "thu-morning", "wed", "mon-start", "feb-end",
          "last-year"}},
    };
    for (int i = 0; i < 7; ++i) {
        // The temporary reference ends with this statement; the plain pointer stays good because
        // `lists` still holds the object.
        auto *list = static_cast<TzqLoginCollection *>(query<ICollection>(lists->Get(i)).get());
        SCOPED_TRACE(cases[i].caption);
        EXPECT_EQ(list->GetCaption(), QString::fromUtf8(cases[i].caption));
        EXPECT_EQ(names(list), cases[i].rows);
        // The count has a statement of its own, so it is run separately and has to agree with the
        // rows listed.
        EXPECT_EQ(value(list->GetCountStatement()).toInt(), cases[i].rows.size());
        // The period's dates travel as values, never in the text.
        for (const TBoundStatement &s : {list->GetListStatement(), list->GetCountStatement()})
            EXPECT_FALSE(s.Sql.contains(QRegularExpression(QStringLiteral("\\d{4}-\\d{2}-\\d{2}"))))
                << s.Sql.toStdString();
    }

    // A list follows a moved business date at its next refresh.
    auto *today = static_cast<TzqLoginCollection *>(query<ICollection>(lists->Get(0)).get());
    // The list object stays the same and works out its period again in Refresh. For the 14th only
    // "wed", at noon that day, is left.
    setBusinessDate(at(2007, 3, 14));
    today->Refresh();
    EXPECT_EQ(names(today), QStringList{"wed"});
}

TEST_P(LoginLogTest, PriorPeriodsCrossTheYearAndClipLeapDays)
{
    addRow("dec", at(2007, 12, 31, 23, 59, 59, 900));
    addRow("nov", at(2007, 11, 30, 9));
    addRow("y2007-start", at(2007, 1, 1));
    addRow("y2008", at(2008, 1, 2));
    Ref<TzqLoginManager> m = manager();
    Ref<IInterfaceList> lists = m->GetItems();
    auto list = [&](int i) {
        return static_cast<TzqLoginCollection *>(query<ICollection>(lists->Get(i)).get());
    };

    setBusinessDate(at(2008, 1, 10));
    // The month before January 2008 is December 2007. "dec" lies in its last second and is kept,
    // while "nov" and "y2008" fall on either side.
    EXPECT_EQ(names(list(3)), QStringList{"dec"});
    // 29 February has no counterpart in 2007, yet the year before must still be the whole of 2007.
    setBusinessDate(at(2008, 2, 29));
    list(5)->Refresh();
    EXPECT_EQ(names(list(5)), (QStringList{"dec", "nov", "y2007-start"}));
    auto *period = static_cast<TBetweenandzqLogin *>(list(5));
    // The range includes its start and excludes its end: "y2007-start", at midnight on 1 January
    // 2007, is listed, and 1 January 2008 is the first moment outside.
    EXPECT_EQ(period->Range().Start, at(2007, 1, 1));
    EXPECT_EQ(period->Range().End, at(2008, 1, 1));
}

TEST_P(LoginLogTest, RowsShowTheirColumnsAndEmptyClient)
{
    // A variant that has the string type but is null makes addRow store a null client, which has
    // to show as empty text below.
    addRow("wang", at(2007, 3, 15, 10, 30), QVariant(QMetaType::fromType<QString>()));
    Ref<TzqLoginManager> m = manager();
    // The folder keeps its lists, so this plain pointer is good only while `m` lives and has not
    // loaded them anew.
    auto *all = static_cast<TzqLoginCollection *>(query<ICollection>(m->GetItems()->Get(6)).get());
    Ref<IInterfaceList> rows = all->GetItems();
    ASSERT_EQ(rows->GetCount(), 1);
    Ref<IListItemEx> row = query<IListItemEx>(rows->Get(0));
    ASSERT_EQ(row->GetColCount(), 7);
    EXPECT_EQ(row->GetColCaption(4), QStringLiteral("计算机"));
    EXPECT_EQ(row->GetColValue(0).toString(), QStringLiteral("wang"));
    EXPECT_EQ(row->GetColValue(1).toString(), book().GetCaption());
    EXPECT_EQ(row->GetColValue(2).toDateTime(), at(2007, 3, 15, 10, 30).toQDateTime());
    EXPECT_EQ(row->GetColValue(3).toDate(), QDate(2007, 3, 15));
    // The GUID is shown as four 32-bit numbers in hex without leading zeros, read low byte first:
    // 00112233 gives 112233, 4455 and 6677 join as 66774455, the bytes 88 99 AA BB give bbaa9988,
    // and CC DD EE FF give ffeeddcc.
    EXPECT_EQ(row->GetColValue(4).toString(), QStringLiteral("112233-66774455-bbaa9988-ffeeddcc"));
    EXPECT_EQ(row->GetColValue(5).toString(), QString());
    EXPECT_EQ(row->GetColValue(6).toString(), QStringLiteral("登陆成功"));
    EXPECT_EQ(row->GetColumnHidden(1), -1);
    EXPECT_EQ(row->GetColumnHidden(2), 0);
    // The columns are 0 to 6. An index past them counts as hidden, and its value below is empty
    // text, not an error.
    EXPECT_EQ(row->GetColumnHidden(7), -1);
    EXPECT_EQ(row->GetColValue(9).toString(), QString());

    // The record loads by its own IID too.
    Ref<TzqLoginElement> record = make<TzqLoginElement>();
    record->SetAccountBook(&book());
    // Load finds the row by this ID in the book set just before, so both have to be set first.
    record->SetID(query<IUniqueObject>(rows->Get(0))->GetID());
    EXPECT_EQ(record->Load(), S_OK);
    EXPECT_EQ(record->UserName, QStringLiteral("wang"));
    bool exists = false;
    EXPECT_EQ(record->CheckExists(&conn(), exists), S_OK);
    EXPECT_TRUE(exists);
}

TEST_P(LoginLogTest, FolderResolvesItsListsAndLinksThemOnItsPage)
{
    Ref<TzqLoginManager> m = manager();
    Ref<IInterface> found;
    EXPECT_EQ(m->Resolve(QStringLiteral("Folders[{4BDFADBE-BBDC-4BDE-91B8-6B2052A5A523}]"), found), S_OK);
    ASSERT_TRUE(found);
    EXPECT_EQ(query<IElement>(found)->GetCaption(), QStringLiteral("本日登录日志"));
    EXPECT_EQ(query<IHrefElement>(found)->GetHref(),
              QStringLiteral(
                  "{F1514A57-A4A9-4F90-949F-5D050C4092D8}.folders[{4BDFADBE-BBDC-4BDE-91B8-6B2052A5A523}]"));
    // The same ID under another collection name is not found. `found` still holds the list from
    // the step above, so this also shows that a failed look-up clears it.
    EXPECT_EQ(m->Resolve(QStringLiteral("items[{4BDFADBE-BBDC-4BDE-91B8-6B2052A5A523}]"), found), S_FALSE);
    EXPECT_FALSE(found);
    const QString page = m->GetViewContent().toString();
    EXPECT_EQ(page.count(QStringLiteral("vantis:")), 7);
    EXPECT_TRUE(page.contains(QStringLiteral("所有登录日志")));

    // Through the book's session, as links reach it.
    ASSERT_TRUE(loginSession(QStringLiteral("Administrator"), QString()));
    // The path is the folder's ID followed by the part its own Resolve takes, the same form
    // GetHref gave above.
    Ref<IInterface> all = book().ResolvePath(QStringLiteral(
        "{F1514A57-A4A9-4F90-949F-5D050C4092D8}.folders[{6F251A4C-3AE9-4B83-B7F1-997FFEB19E28}]"));
    ASSERT_TRUE(all);
    EXPECT_EQ(query<ICollection>(all)->GetItems()->GetCount(), 1); // this login
}

TEST_P(LoginLogTest, ListsAskedForTheirItemsAndReadAgainAreFreedWithTheirRows)
{
    for (int i = 0; i < 300; ++i)
        addRow(QStringLiteral("u%1").arg(i), at(2007, 3, 15, 10, i % 60));
    // Weak references declared outside the block, so they can tell afterwards whether anything
    // still keeps the list or its rows alive.
    WeakRef<IInterface> list, firstRow, laterRow;
    {
        Ref<TzqLoginManager> m = manager();
        Ref<IInterface> all = m->GetItems()->Get(6);
        // Asked for its collection again and again, as the list view and the tree do.
        for (int i = 0; i < 3; ++i) {
            Ref<ICollection> c = query<ICollection>(all);
            ASSERT_TRUE(c);
            ASSERT_EQ(c->GetItems()->GetCount(), 300);
        }
        // Only the weak reference stays after this line, so the list alone keeps the row until it
        // is refreshed.
        firstRow = query<ICollection>(all)->GetItems()->Get(0);
        auto *self = static_cast<TzqLoginCollection *>(query<ICollection>(all).get());
        ASSERT_EQ(self->Refresh(), S_OK);
        EXPECT_TRUE(firstRow.expired()) << "the rows of the read before are freed";
        laterRow = self->GetItems()->Get(0);
        list = all;
        // The folder makes its lists anew.
        ASSERT_EQ(m->DoLoad(), S_OK);
    }
    // Checked after the block because `all` holds the old list until then, even though the folder
    // has made new ones. If rows and list held each other by counted references, both would still
    // be alive here.
    EXPECT_TRUE(list.expired());
    EXPECT_TRUE(laterRow.expired());
}

INSTANTIATE_TEST_SUITE_P(Engines, LoginLogTest, BothEngines(), BookKindName);

} // namespace
} // namespace zq::test
