// Login sessions of a book: what Login and Logout set, write and register, the top elements
// a user's rights publish, closing, the business date and the book as a list row.
#include "support/BookFixture.h"

#include "framework/comm/Authority.h"
#include "framework/comm/Syntax.h"
#include "framework/comm/CellText.h"

#include <QAction>
#include <QCoreApplication>

namespace zq::test {
namespace {

// An element that is attached to a book through its own syntax object.
class AttachedElement : public TInterfacedObject
{
public:
    // The syntax object reaches this element through its IWeakSource side and is freed with it by
    // the unique_ptr. No book is attached yet; that takes a later call of SetAccountBook on
    // syntax.
    AttachedElement() : syntax(new TAccountBookSyntax(static_cast<IWeakSource *>(this))) {}
    std::unique_ptr<TAccountBookSyntax> syntax;

protected:
    // A query for IAccountBookSyntax is passed on to the syntax member, so a caller holding only
    // the element still gets the object that knows its book. Other interfaces go to the base
    // class.
    bool getInterface(const Guid &iid, void **out) override
    {
        if (iid == IAccountBookSyntax::IID)
            return syntax->getInterface(iid, out);
        return TInterfacedObject::getInterface(iid, out);
    }
};

// A top element that may be a period list.
class TopElement : public TInterfacedObject, public IUniqueObject, public IRefreshAble, public IDateRangeList
{
public:
    TopElement(const Guid &id, bool periodList) : id(id), periodList(periodList) {}
    Guid GetID() override { return id; }
    HResult Refresh() override
    {
        ++refreshed;
        return S_OK;
    }
    ZQ_FORWARD_IINTERFACE(TInterfacedObject)
    Guid id;
    // Decides whether getInterface admits to IDateRangeList. The class derives from that interface
    // either way, so a C++ cast would succeed even when this is false.
    bool periodList;
    // Counts calls of Refresh, so a test can tell one refresh from none or from several.
    int refreshed = 0;

protected:
    // IDateRangeList is offered only when periodList is set; otherwise that query falls through to
    // the base class. This lets one class play both a period list and a plain element.
    bool getInterface(const Guid &iid, void **out) override
    {
        if (periodList && answerInterfaces<IDateRangeList>(this, iid, out))
            return true;
        return answerInterfaces<IUniqueObject, IRefreshAble>(this, iid, out) ||
               TInterfacedObject::getInterface(iid, out);
    }
};

// Builds one entry for a user's rights: the element's GUID with a mask. The rights test uses mask
// 1 for an element that can be reached and mask 0 for one that can't.
Ref<IAuthorityElement> rightsItem(const Guid &id, uint32_t mask)
{
    class Item : public TAuthorityElement
    {
    public:
        Item(const Guid &id, uint32_t mask)
        {
            SetRight(id, {QStringLiteral("查看")}, QStringLiteral("测试"), QStringLiteral("测试组"));
            SetMask(mask);
        }
    };
    return Ref<IAuthorityElement>(static_cast<IAuthorityElement *>(new Item(id, mask)));
}

// Members stand in the order of the select in loginRows, which fills them by position. Moving a
// member or a column on one side alone would put values in the wrong fields without a compile
// error where the types agree.
struct LoginRow
{
    QString iid, computer, user, name, action, client;
    // Starts at a value other than the 0 that the session test expects, so a field nobody filled
    // can't pass for success.
    qlonglong hresult = -1;
};

QList<LoginRow> loginRows(ISqlDataConn &conn)
{
    QList<LoginRow> rows;
    // Rows of the same millisecond keep the order they were written in.
    const bool server = conn.GetDialect().BoolToSQL(true) == QLatin1String("1");
    // EstablishTime alone can't order rows written in the same millisecond, so the physical row
    // position breaks the tie. The dialect is told apart by how it writes true: "1" selects ctid,
    // anything else rowid.
    Ref<IRecordset> rs = conn.OpenRecordset(
        QStringLiteral("select IID,Computer_IID,UserIID,UserName,Action,Client,HResult from LLoginLog "
                       "order by EstablishTime, ") +
        (server ? "ctid" : "rowid"));
    for (; !rs->Eof(); rs->Next())
        rows.append({rs->Value(0).toString(), rs->Value(1).toString(), rs->Value(2).toString(),
                     rs->Value(3).toString(), rs->Value(4).toString(), rs->Value(5).toString(),
                     rs->Value(6).toLongLong()});
    return rows;
}

TEST_P(BookTest, LoginAndLogoutKeepTheSessionAndItsLog)
{
    auto company = make<FakeCompany>();
    hooks().company = identity(company.get());
    auto user = make<FakeUser>();
    user->userName = QStringLiteral("wang");
    user->nickName = QStringLiteral("小王");

    // An old date is set before the login so that the later check against today shows that Login
    // itself resets the business date.
    hooks().SetBusinessDate(*TDateTime::encode(2020, 2, 2));
    book().Login(user, nullptr);
    const Guid session = book().GetSessionID();
    EXPECT_FALSE(session.isNull());
    EXPECT_EQ(book().GetLoginUser().get(), static_cast<IAccountElement *>(user.get()));
    EXPECT_EQ(book().GetBusinessDate(), TDateTime::today());
    EXPECT_EQ(book().GetServerTimeOffset(), 0);
    EXPECT_EQ(book().GetCaption(), company->caption);
    EXPECT_EQ(book().GetHint(), GetParam() == Engine::Sqlite
                                    ? dataFile()
                                    : dynamic_cast<TServerAccountBookElement &>(book()).Server);
    ASSERT_EQ(host.idleTasks.size(), 1);
    EXPECT_EQ(host.idleTasks[0]->GetName(), QStringLiteral("更新在线信息"));
    EXPECT_EQ(host.idleTasks[0]->GetKind(), 0);
    // The recent books and the visit record, settings on disk, wait until the window has painted.
    EXPECT_TRUE(host.recent.isEmpty());
    EXPECT_TRUE(host.visitAddress.isEmpty());
    // Runs the work that Login put off. The two checks for empty values above hold only because no
    // events have been processed since the login.
    QCoreApplication::processEvents();
    EXPECT_EQ(host.recent, QStringList{book().GetAccountBookAddress()});
    EXPECT_EQ(host.visitAddress, book().GetAccountBookAddress());
    QStringList names;
    for (const auto &[name, v] : host.visitValues)
        names.append(name);
    EXPECT_EQ(names, (QStringList{"Caption", "Version", "LastVisitDateTime", "LastVisitStats", "Frenqency"}));
    EXPECT_EQ(host.visitValues[0].second.toString(), company->caption);
    EXPECT_EQ(host.visitValues[1].second.toString(), book().GetVersion());

    book().Logout();
    EXPECT_TRUE(book().GetSessionID().isNull());
    EXPECT_EQ(book().GetServerTimeOffset(), 0);
    EXPECT_FALSE(book().GetLoginUser());
    EXPECT_FALSE(book().GetMyCompany());
    // The task that Login queued is gone again after Logout, so it can't run for a session that
    // has ended.
    EXPECT_TRUE(host.idleTasks.isEmpty());
    // The row count further down covers this call too: two logins and two logouts make 4 rows, and
    // a row written here would make a fifth.
    book().Logout(); // nothing more happens without a session

    book().Login(user, nullptr);
    const Guid second = book().GetSessionID();
    EXPECT_NE(second, session);
    book().Logout();
    // A logout that comes before the paint writes them then, once.
    EXPECT_EQ(host.recent.size(), 2);
    // The list had one entry after the first session and got its second from the logout above.
    // Processing events now must leave it at 2, which shows that the postponed work isn't done
    // twice.
    QCoreApplication::processEvents();
    EXPECT_EQ(host.recent.size(), 2);

    // Login rows carry the session GUID and the user name (not the nick name); each logout
    // row has a GUID of its own.
    const QList<LoginRow> rows = loginRows(conn());
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].iid, session.toString());
    EXPECT_EQ(rows[2].iid, second.toString());
    QSet<QString> ids;
    for (const auto &r : rows) {
        ids.insert(r.iid);
        EXPECT_EQ(r.name, QStringLiteral("wang"));
        EXPECT_EQ(r.user, user->id.toString());
        EXPECT_EQ(r.computer, TSqlAccountBookElement::ComputerID().toString());
        // The server form of the row has no program version.
        EXPECT_EQ(r.client, GetParam() == Engine::Sqlite ? QStringLiteral("10.0.7") : QString());
        EXPECT_EQ(r.hresult, 0);
    }
    // Four different GUIDs: two sessions from the login rows and one for each logout row. A logout
    // that reused its session's GUID would bring the set down to 2.
    EXPECT_EQ(ids.size(), 4);
    EXPECT_EQ(rows[0].action, QStringLiteral("登陆成功"));
    EXPECT_EQ(rows[1].action, QStringLiteral("注销登录"));
}

TEST_P(BookTest, RightsDecideWhichTopElementsPathsReach)
{
    const Guid allowed = Guid::create(), denied = Guid::create(), unlisted = Guid::create();
    for (const Guid &id : {allowed, denied, unlisted})
        hooks().topElements.append(identity(make<TopElement>(id, false).get()));
    auto user = make<FakeUser>();
    // Three cases follow: a right with mask 1, a right with mask 0, and no right at all for the
    // third element.
    user->rights->Add(rightsItem(allowed, 1));
    user->rights->Add(rightsItem(denied, 0));

    EXPECT_FALSE(book().ResolvePath(allowed.toString())); // no session yet
    EXPECT_FALSE(book().GetTopElements());
    book().Login(user, nullptr);
    EXPECT_TRUE(book().ResolvePath(allowed.toString()));
    // An element that the rights don't mention is still published; only an entry with mask 0 holds
    // one back. That gives the count of 2 below, allowed and unlisted.
    EXPECT_TRUE(book().ResolvePath(unlisted.toString()));
    EXPECT_FALSE(book().ResolvePath(denied.toString()));
    EXPECT_EQ(book().GetTopElements()->GetCount(), 2);
    book().Logout();
    EXPECT_FALSE(book().ResolvePath(allowed.toString()));
}

TEST_P(BookTest, BusinessDateChangeMarksOnlyPeriodListsStale)
{
    auto period = make<TopElement>(Guid::create(), true);
    auto plain = make<TopElement>(Guid::create(), false);
    hooks().topElements = {identity(period.get()), identity(plain.get())};
    book().Login(make<FakeUser>(), nullptr);
    // Both elements must be reachable first. Otherwise a refresh count of 0 for the plain one
    // could simply mean that the book never published it.
    ASSERT_TRUE(book().ResolvePath(period->id.toString()));
    ASSERT_TRUE(book().ResolvePath(plain->id.toString()));

    EXPECT_EQ(book().GetBusinessDate(), TDateTime::today());
    EXPECT_EQ(period->refreshed, 0);

    // The time of day is dropped: 10:30 on 31 December 2023 is stored as that date alone.
    EXPECT_EQ(book().ChangeBusinessDate(*TDateTime::encode(2023, 12, 31, 10, 30)), S_OK);
    EXPECT_EQ(book().GetBusinessDate(), *TDateTime::encode(2023, 12, 31));
    EXPECT_EQ(period->refreshed, 1);
    EXPECT_EQ(plain->refreshed, 0);
}

TEST_P(BookTest, CloseLogsOutThenDetachesEveryAttachedObject)
{
    auto first = make<AttachedElement>();
    auto second = make<AttachedElement>();
    first->syntax->SetAccountBook(&book());
    second->syntax->SetAccountBook(&book());
    EXPECT_EQ(book().GetAttachedList()->GetCount(), 2);
    {
        // Setting the book to null takes the element off the attached list before it goes out of
        // scope. If its entry stayed, the count below would be 3.
        auto dropped = make<AttachedElement>();
        dropped->syntax->SetAccountBook(&book());
        dropped->syntax->SetAccountBook(nullptr);
    }
    EXPECT_EQ(book().GetAttachedList()->GetCount(), 2);

    book().Login(make<FakeUser>(), nullptr);
    // Closes with the session still open and no Logout before it. The second log row, the logout,
    // must therefore come from Close.
    book().Close();
    EXPECT_FALSE(first->syntax->GetAccountBook());
    EXPECT_FALSE(second->syntax->GetAccountBook());
    EXPECT_EQ(book().GetAttachedList()->GetCount(), 0);
    EXPECT_TRUE(book().GetSessionID().isNull());
    const QList<LoginRow> rows = loginRows(conn());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].action, QStringLiteral("注销登录"));
}

TEST_P(BookTest, CaptionOutsideASessionIsComputedOnceAndLeavesTheDatabaseClosed)
{
    auto company = make<FakeCompany>();
    hooks().company = identity(company.get());
    // A book that was not open is closed again (a book opened for use keeps its session: see
    // ServerBookTest).
    EXPECT_FALSE(book().GetConnection()->IsConnected());
    EXPECT_EQ(book().GetCaption(), company->caption);
    // The second call must answer from the caption kept by the first, as the company may be loaded
    // only once.
    EXPECT_EQ(book().GetCaption(), company->caption);
    EXPECT_EQ(hooks().companyLoads, 1);
    EXPECT_FALSE(book().GetConnection()->IsConnected());
}

TEST_P(BookTest, BookAsAListRowAndAsTheDefaultBook)
{
    hooks().company = identity(make<FakeCompany>().get());
    EXPECT_EQ(book().GetColCount(), 5);
    const QStringList captions = {"名称", "公司", "路径", "版本", "建立时间"};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(book().GetColCaption(c), captions[c]);
        // Only column 1, the company, reports -1; the other four report 0.
        EXPECT_EQ(book().GetColumnHidden(c), c == 1 ? -1 : 0);
        EXPECT_EQ(book().GetColFlags(c), cfText);
    }
    EXPECT_EQ(book().GetColValue(1).toString(), QString()); // no company held outside a session
    EXPECT_EQ(book().GetColValue(2).toString(), book().GetAccountBookAddress());
    EXPECT_EQ(book().GetColValue(3).toString(), book().GetVersion());
    EXPECT_EQ(book().GetTypeCaption(), QStringLiteral("账套"));
    EXPECT_EQ(book().GetImageKindID(), GUID_KindAccountBook);

    EXPECT_EQ(book().GetImageIndex(), 0);
    // The host's answer decides the outcome. With 2, SetAsDefault returns false and leaves the
    // default empty; with 1 it returns true and stores the book's address.
    host.answer = 2;
    EXPECT_FALSE(book().SetAsDefault());
    EXPECT_TRUE(host.defaultUNC.isEmpty());
    host.answer = 1;
    EXPECT_TRUE(book().SetAsDefault());
    EXPECT_EQ(host.defaultUNC, book().GetAccountBookAddress());
    EXPECT_EQ(host.messages.last(), QStringLiteral("确认将该帐套\r\n\r\n%1\r\n%2\r\n\r\n设置为默认帐套")
                                        .arg(book().GetCaption(), host.defaultUNC));
    // The image index follows the default state: 0 before the book was made the default, 1 now.
    EXPECT_EQ(book().GetImageIndex(), 1);
    EXPECT_TRUE(book().IsDefaultBook());

    Ref<IContextMenuAble> menu = book().GetToolsMenu();
    ASSERT_TRUE(menu);
    TMenuItemDynArray items;
    EXPECT_EQ(menu->GetMenuItems(items, GUID_NULL, {}), S_OK);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].Caption, QStringLiteral("设置为默认帐套(&D)..."));
}

TEST_P(BookTest, SessionMarksAndUserNames)
{
    const Guid g = Guid::create();
    EXPECT_FALSE(book().IsSessionMarked(g));
    EXPECT_TRUE(book().AddSessionMark(g, true));
    EXPECT_TRUE(book().IsSessionMarked(g));
    book().RemoveSessionMark(g);
    EXPECT_FALSE(book().IsSessionMarked(g));
    // Unlike the mark above, this one is added with false and never removed by hand. It must be
    // gone after a login and logout.
    book().AddSessionMark(g, false);
    book().Login(make<FakeUser>(), nullptr);
    book().Logout();
    EXPECT_FALSE(book().IsSessionMarked(g));

    // Empties the table so that the names can come only from the three rows inserted next.
    exec("delete from Audit");
    // Status 0 and NULL both count as listed, while -1 is left out. The NULL row matters because a
    // bare SQL comparison with -1 yields NULL for it and would lose that user.
    exec("insert into Audit(IID,UserName,Status) values "
         "('{1}','甲',0),('{2}','disabled',-1),('{3}','乙',NULL)");
    QStringList names = book().GetUserNames().split("\r\n");
    // Sorted because the order of the returned names isn't part of the check. QString sorts by
    // code unit, which puts 乙 (U+4E59) before 甲 (U+7532).
    names.sort();
    EXPECT_EQ(names, (QStringList{"乙", "甲"}));
}

} // namespace
} // namespace zq::test
