// Document managers, simple folders and report pages on a real book: the period and draft lists
// of a sample kind, path resolution with the document pool, number search, the "new" gate and
// its menu, and folders handing their book to the children they load.
#include <QFile>

#include "support/OpFixture.h"
#include "framework/comm/ElementPath.h"
#include "framework/opclass/DbClass.h"

namespace zq::test {
namespace {

// Fixed and distinct IDs, so that the tests can write list paths and links out and compare them as
// text.
constexpr Guid kDrafts = Guid::literal("{A1000000-0000-4000-8000-000000000001}");
constexpr Guid kThisMonth = Guid::literal("{A1000000-0000-4000-8000-000000000002}");
constexpr Guid kAll = Guid::literal("{A1000000-0000-4000-8000-000000000003}");

// A list of the sample documents under one condition, as a kind's period lists are.
class SampleList : public TCommCollection,
                   public IHrefElement,
                   public ICollection,
                   public IAccountBookSyntax,
                   public IRefreshAble
{
    ZQ_INTERFACES(TCommCollection, IHrefElement, ICollection, IAccountBookSyntax, IRefreshAble)
public:
    // The condition is put as it stands into the where clause of DoLoad, so it has to be valid SQL
    // on both engines.
    SampleList(const Guid &id, const QString &caption, const QString &condition)
        : caption(caption), condition(condition)
    {
        SetID(id);
    }
    Guid GetID() override { return TCommCollection::GetID(); }
    QString GetCaption() override { return caption; }
    // The angle brackets are there on purpose: the index page must show them as &lt; and &gt; in
    // the link's title.
    QString GetHint() override { return caption + QStringLiteral("<列表>"); }
    QString GetTypeCaption() override { return QStringLiteral("样单列表"); }
    // Gives a path of the form M.folders[ID], which the page test expects inside the link.
    QString GetHref() override { return FoldersPath(QStringLiteral("M"), GetID()); }
    QString GetImageURL() override { return QStringLiteral("res://x/LIST.BMP"); }
    Ref<IInterfaceList> GetItems() override { return TCommCollection::GetItems(); }
    Ref<ISqlAccountBookElement> GetAccountBook() override { return book; }
    HResult SetAccountBook(ISqlAccountBookElement *b) override
    {
        book = Ref<ISqlAccountBookElement>(b);
        return S_OK;
    }
    // Counts the calls and then does the normal refresh. The test of "new" uses the count to see
    // that creating a document reached the lists.
    HResult Refresh() override
    {
        ++refreshed;
        return TCommCollection::Refresh();
    }
    // Reads the matching IDs first and then builds one document per ID. The items are cleared at
    // the start, so a second load replaces them instead of doubling them. The book must be set
    // before a load, since the query goes through its connection.
    HResult DoLoad() override
    {
        GetItems()->Clear();
        QStringList ids;
        book->GetSqlDataConn()->QueryStrings(
            QStringLiteral("select IID from VSample where %1 order by SN").arg(condition), ids);
        for (const QString &id : ids) {
            auto d = make<TSampleDoc>();
            // Book and ID are set before the document is loaded, because together they say where
            // and which row to read.
            d->SetAccountBook(book.get());
            d->SetID(Guid::fromStringOrNull(id));
            EnsureElementLoaded(static_cast<IViewElement *>(d.get()), nullptr);
            GetItems()->Add(Ref<IInterface>(static_cast<IViewElement *>(d.get())));
        }
        return S_OK;
    }
    // Loads the list if needed and returns the document numbers in list order, which is the order
    // by SN of the query.
    QStringList numbers()
    {
        EnsureLoaded();
        QStringList sns;
        // The static cast holds because DoLoad puts nothing but TSampleDoc objects into this list.
        // An item of another type would make it undefined behaviour.
        for (int i = 0; i < GetItems()->GetCount(); ++i)
            sns << static_cast<TSampleDoc *>(query<IViewElement>(GetItems()->Get(i)).get())->GetSN();
        return sns;
    }

    QString caption, condition;
    Ref<ISqlAccountBookElement> book;
    // Calls of Refresh, not loads: the first load through EnsureLoaded is made without it being
    // asked for by a test.
    int refreshed = 0;
};

// The kind's number search, which also creates new documents.
class SampleSearch : public TInterfacedObject,
                     public ISrchSqlCollection,
                     public INewable,
                     public ISynchronizationAble
{
    ZQ_INTERFACES(TInterfacedObject, ISrchSqlCollection, INewable, ISynchronizationAble)
public:
    Guid GetID() override { return {}; }
    void SetID(const Guid &) override {}
    QString GetCaption() override { return QStringLiteral("样单查找"); }
    QString GetHint() override { return {}; }
    QString GetTypeCaption() override { return {}; }
    Ref<IAccountBookSyntax> GetAccountBookSyntax() override { return {}; }
    // Looks a document up by its ID and hands out an object that has its book and ID but is not
    // loaded yet. Both an unknown ID and a failed query end in S_FALSE with an empty element.
    HResult FindItem(const Guid &id, Ref<IInterface> &element) override
    {
        // Counted before any check, so failed lookups count too. The path test relies on this to
        // tell a pooled document from one that was asked for here.
        ++findCalls;
        element = nullptr;
        QVariant n;
        // The order of the three conditions matters. A null ID ends the check before a query is
        // made, and n is read only after the query has succeeded.
        if (id.isNull() ||
            conn()->QueryValue(QStringLiteral("select Count(*) from VSample where IID=%1")
                                   .arg(conn()->GetDialect().GuidToSQL(id)),
                               n) != S_OK ||
            n.toInt() != 1)
            return S_FALSE;
        auto d = make<TSampleDoc>();
        d->SetAccountBook(book.get());
        d->SetID(id);
        element = Ref<IInterface>(static_cast<IViewElement *>(d.get()));
        return S_OK;
    }
    Ref<IInterface> GetItemEditor() override { return {}; }
    // Builds the statement for the two kinds of search. The search text travels as the bound value
    // $1 and never becomes part of the SQL. For example, 2024-03-05 finds 2024-03-05-1 and
    // 2024-03-05-2 in the fuzzy form and neither of them in the exact one.
    TBoundStatement GetListStatement() override
    {
        // The server dialect names the substring search differently.
        const QString contains =
            book->SelectSQL(QStringLiteral("instr(SN,$1)>0"), QStringLiteral("strpos(SN,$1)>0"));
        return {fuzzy ? QStringLiteral("select SN from VSample where %1 order by SN").arg(contains)
                      : QStringLiteral("select SN from VSample where SN=$1"),
                {searchText}};
    }
    TBoundStatement GetCountStatement() override { return {}; }
    QString GetItemTypeCaption() override { return QStringLiteral("样单"); }
    QString GetSearchText() override { return searchText; }
    void SetSearchText(const QString &text) override { searchText = text; }
    void SetFuzzy(bool f) override { fuzzy = f; }
    // Runs the current statement and keeps the numbers in found. Text and mode have to be set
    // before, and the old result is dropped first, so a search without hits leaves an empty list.
    HResult Synchronize(int, IProgressTaskCallback *) override
    {
        found.clear();
        for (Ref<IRecordset> rs = conn()->OpenBoundRecordset(GetListStatement()); !rs->Eof(); rs->Next())
            found << rs->Value(0).toString();
        return S_OK;
    }
    int GetState() override { return 0; }
    void SetState(int) override {}
    bool IsOutdated() override { return false; }
    // Creates a draft and saves it at once, so the caller receives a stored document or nothing.
    // The book is set first because numbering and saving need the database.
    HResult New(Ref<IInterface> &element) override
    {
        auto d = make<TSampleDoc>();
        d->SetAccountBook(book.get());
        d->ClearFields();
        d->Status = vsDraft;
        d->SN = d->NewDocumentNumber(QStringLiteral("VSample"));
        // Cleared before the save, so a failed save leaves no object behind and the return value
        // can be taken from the element itself.
        element = nullptr;
        if (d->VoucherOp()->Save() == S_OK)
            element = Ref<IInterface>(static_cast<IViewElement *>(d.get()));
        return element ? S_OK : E_FAIL;
    }
    QString GetNewCaption() override { return QStringLiteral("样单"); }
    Ref<ISqlDataConn> conn() { return book->GetSqlDataConn(); }

    // Set by the fixture's SetUp. The lookups, the search and New all reach the database through
    // it.
    Ref<ISqlAccountBookElement> book;
    QString searchText;
    bool fuzzy = false;
    QStringList found;
    int findCalls = 0;
};

// A manager whose search collection and load result can be switched by the test, to reach the
// cases without "new" and with a failed load.
class SampleManager : public TVrManager
{
public:
    // With withSearch off the result is an empty reference, which stands for a kind that has no
    // number search and so cannot create either.
    Ref<IInterface> GetSearchCollection() override
    {
        return withSearch ? Ref<IInterface>(static_cast<ISrchSqlCollection *>(search.get()))
                          : Ref<IInterface>();
    }
    // Makes the three lists in a fixed order, which the tests rely on when they use lists[0] to
    // lists[2], and then one item without a link. The items are added even when childrenResult
    // reports a failure.
    HResult CreateChildren() override
    {
        // Keeps each list twice: typed in lists for the tests, and as an interface among the
        // manager's items.
        auto add = [&](const Guid &id, const QString &caption, const QString &condition) {
            lists.push_back(make<SampleList>(id, caption, condition));
            GetItems()->Add(Ref<IInterface>(static_cast<IHrefElement *>(lists.back().get())));
        };
        // A reload builds new lists. Without this, lists[0] would still be the one from the first
        // load.
        lists.clear();
        add(kDrafts, QStringLiteral("草稿"), QStringLiteral("Status=-1"));
        // A half-open period: 1 March is included and 1 April is not. The month is written out, so
        // the result does not depend on the day the test runs.
        add(kThisMonth, QStringLiteral("本月"),
            QStringLiteral("VrDate>='2024-03-01' and VrDate<'2024-04-01'"));
        add(kAll, QStringLiteral("所有"), QStringLiteral("1=1"));
        GetItems()->Add(Ref<IInterface>(newInterfaceList())); // no link: left out of the pages
        return childrenResult;
    }
    QString className() const override { return QStringLiteral("SampleManager"); }

    Ref<SampleSearch> search = make<SampleSearch>();
    std::vector<Ref<SampleList>> lists;
    bool withSearch = true;
    // Returned by CreateChildren. Set to E_FAIL, it makes a load fail after the children were
    // added.
    HResult childrenResult = S_OK;
};

class SampleSimpleFolder : public TDBSimpleFolder
{
public:
    // Offers the children the test has put in, cleared first so that a reload does not add them
    // twice.
    HResult DoLoad() override
    {
        GetItems()->Clear();
        for (auto &c : children)
            GetItems()->Add(c);
        return S_OK;
    }
    QString GetCaption() override { return QStringLiteral("单据"); }
    QString GetHint() override { return QStringLiteral("单据"); }
    // Carries angle brackets like the hints of the lists, here to show that the page title is
    // escaped too.
    QString GetPageTitle() override { return QStringLiteral("单据<管理>"); }
    // The base class is asked first; the folder interfaces are tried only when it does not know
    // the ID.
    bool getInterface(const Guid &iid, void **out) override
    {
        return TDBSimpleFolder::getInterface(iid, out) || AnswerFolderInterfaces(iid, out);
    }
    std::vector<Ref<IInterface>> children;
};

class ManagerTest : public OpTest
{
protected:
    // The base SetUp has to run first because it provides the book used here. The manager's ID is
    // also the ID of the right that guards "new". The search collection and the manager are each
    // given the book separately.
    void SetUp() override
    {
        OpTest::SetUp();
        manager = make<SampleManager>();
        manager->SetID(kSampleDocRight);
        manager->search->book = Ref<ISqlAccountBookElement>(book.get());
        manager->GetAccountBookSyntax()->SetAccountBook(book.get());
    }
    // Status and date are set before the number is taken, because the number starts with the
    // document's date: the first one for 5 March 2024 is 2024-03-05-1.
    Guid saveDoc(int status, const TDateTime &date)
    {
        auto d = newDoc();
        d->Status = status;
        d->VrDate = date;
        d->SN = d->NewDocumentNumber(QStringLiteral("VSample"));
        EXPECT_EQ(d->VoucherOp()->Save(), S_OK);
        return d->GetID();
    }
    // The manager inherits from several interfaces, so the cast goes through one fixed interface
    // to reach IInterface without ambiguity.
    IInterface *m() { return static_cast<IVoucherManager *>(manager.get()); }
    // Counts opening row tags in exactly this spelling, upper case and without attributes.
    static int rows(const QString &html) { return int(html.count(QStringLiteral("<TR>"))); }

    Ref<SampleManager> manager;
};

TEST_P(ManagerTest, ListsItsDocumentsByStatusAndPeriod)
{
    // A draft and a posted document in March and a posted one in February. The drafts list must
    // show one, the March list two and the full list three.
    saveDoc(vsDraft, *TDateTime::encode(2024, 3, 5));
    saveDoc(vsPosted, *TDateTime::encode(2024, 3, 5));
    saveDoc(vsPosted, *TDateTime::encode(2024, 2, 20));

    EXPECT_EQ(manager->GetState(), ssNotLoaded);
    ASSERT_EQ(EnsureElementLoaded(m(), nullptr), S_OK);
    EXPECT_EQ(manager->GetState(), ssLoaded);
    // Four items: the three lists and the one without a link, which is still a child although the
    // pages leave it out.
    ASSERT_EQ(manager->GetItems()->GetCount(), 4);
    // The lists were made without a book. Loading the manager has to hand its own book on, or they
    // could not run their queries.
    for (auto &list : manager->lists)
        EXPECT_EQ(list->book.get(), static_cast<ISqlAccountBookElement *>(book.get()));
    EXPECT_EQ(manager->lists[0]->numbers(), QStringList{QStringLiteral("2024-03-05-1")});
    // The March list does not look at the status, so it holds the draft and the posted document.
    // The February one falls outside the period.
    EXPECT_EQ(manager->lists[1]->numbers(),
              (QStringList{QStringLiteral("2024-03-05-1"), QStringLiteral("2024-03-05-2")}));
    EXPECT_EQ(manager->lists[2]->numbers().size(), 3);

    // The index page: the caption of what "new" creates as title, one escaped row per linked child.
    const QString page = manager->GetViewContent().toString();
    EXPECT_TRUE(page.startsWith(
        QStringLiteral("<table border=\"1\" cellpadding=\"2\" cellspacing=\"0\" "
                       "bordercolor=\"#111111\" width=\"98%\"><TR>                    "
                       "<td class=\"th\" colspan=\"2\"><font size=+2> 样单</Font></td>    </TR> <TR>    "
                       "                <td class=\"th\">标题</td>     <td class=\"th\">类型</td>   </TR>")));
    // Five rows: the title, the column captions and the three linked lists.
    EXPECT_EQ(rows(page), 5);
    // The hint 草稿<列表> must arrive in the title attribute with its brackets escaped, while the
    // caption and the type are shown as they are.
    EXPECT_TRUE(page.contains(
        QStringLiteral(
            "<TR>                    <TD><A title=\"草稿&lt;列表&gt;\" "
            "href=\"Vantis:M.folders[%1]\"><img border=\"0\" align=\"middle\" src=\"res://x/LIST.BMP\">"
            "草稿</A></TD>             <TD>样单列表</TD></TR>")
            .arg(kDrafts.toString())));
    QString html;
    ASSERT_EQ(query<IHtmlAble>(m())->GetHtml(nullptr, html), S_OK);
    EXPECT_TRUE(html.startsWith(QStringLiteral("<table border=\"1\" cellpadding=\"0\" cellspacing=\"0\" "
                                               "bordercolor=\"#111111\" width=\"90%\"><TR>")));
    // This shorter table has neither a title nor a caption row, so the three linked lists are all
    // it counts.
    EXPECT_EQ(rows(html), 3);

    // A reload makes the lists once, not twice.
    ASSERT_EQ(manager->Synchronize(0, nullptr), S_OK);
    // Four again and not eight, so the reload dropped the earlier children before making new ones.
    EXPECT_EQ(manager->GetItems()->GetCount(), 4);
    // A number other than 0 is not carried out here; the manager answers S_FALSE.
    EXPECT_EQ(manager->Synchronize(1, nullptr), S_FALSE);
    // Marking the manager stale reads back as not loaded, so the next EnsureElementLoaded would
    // load it again.
    manager->SetState(ssStale);
    EXPECT_EQ(manager->GetState(), ssNotLoaded);
}

TEST_P(ManagerTest, LoadRulesAndFixedAnswers)
{
    // This manager has neither an ID nor a book. Loading it is no error, but it makes no children
    // and does not count as loaded.
    auto nameless = make<SampleManager>();
    EXPECT_EQ(nameless->Load(), S_OK);
    EXPECT_EQ(nameless->GetState(), ssNotLoaded);
    EXPECT_EQ(nameless->GetItems()->GetCount(), 0);
    // Without children the index page is the title row alone.
    EXPECT_EQ(rows(nameless->GetViewContent().toString()), 1);

    // CreateChildren adds its four items and then reports failure. The state must stay not loaded,
    // so that the next call tries again, and the count of four afterwards shows that the items of
    // the failed attempt are gone.
    manager->childrenResult = E_FAIL;
    EXPECT_EQ(manager->Load(), E_FAIL);
    EXPECT_EQ(manager->GetState(), ssNotLoaded);
    manager->childrenResult = S_OK;
    EXPECT_EQ(EnsureElementLoaded(m(), nullptr), S_OK);
    EXPECT_EQ(manager->GetItems()->GetCount(), 4);

    auto href = query<IHrefElement>(m());
    ASSERT_TRUE(href);
    EXPECT_EQ(href->GetTypeCaption(), QStringLiteral("管理器"));
    // The manager's link is its bare ID, without a folders[...] component in front.
    EXPECT_EQ(href->GetHref(), kSampleDocRight.toString());
    EXPECT_EQ(href->GetHint(), QStringLiteral("样单"));
    auto authority = query<IAuthorityAble>(m());
    EXPECT_EQ(authority->GetAuthorityID(), kSampleDocRight);
    // "New" is guarded by bit 1, the bit that the test of the right clears further down. Editing
    // has no bit at the manager, which is told by -1.
    EXPECT_EQ(authority->GetActionRightBit(eaNew), 1);
    EXPECT_EQ(authority->GetActionRightBit(eaEdit), -1);
    EXPECT_EQ(query<IImageAble>(m())->GetImageKindID(), GUID_KindFolder);
    EXPECT_EQ(query<IViewElement>(m())->GetKindID(), GUID_NULL);
    EXPECT_EQ(query<IAccountBookSyntax>(m())->GetAccountBook().get(),
              static_cast<ISqlAccountBookElement *>(book.get()));
}

TEST_P(ManagerTest, ResolvesDocumentAndListPaths)
{
    const Guid id = saveDoc(vsPosted, *TDateTime::encode(2024, 3, 5));
    // The manager is registered under its own ID, so a full path starts with that ID, followed by
    // the component the manager resolves itself.
    auto syntax = make<TSyntaxManage>();
    ASSERT_EQ(syntax->Register(Ref<IInterface>(m()), true), S_OK);

    Ref<IInterface> first, second, third;
    ASSERT_EQ(syntax->Resolve(ItemsPath(kSampleDocRight.toString(), id), first), S_OK);
    ASSERT_TRUE(first);
    EXPECT_EQ(query<IUniqueObject>(first)->GetID(), id);
    // The first resolve has to ask the search collection. The count of one is the base for the
    // checks after the next two paths.
    EXPECT_EQ(manager->search->findCalls, 1);
    // Any letter case finds the pooled object again without asking the search collection.
    syntax->Resolve(kSampleDocRight.toString() + QStringLiteral(".Items[") + id.toString().toLower() + u']',
                    second);
    // This path changes the case of the component and the one before also that of the ID. Both
    // must lead to the same object, and since findCalls stays at one, they were answered from the
    // pool.
    syntax->Resolve(kSampleDocRight.toString() + QStringLiteral(".ITEMS[") + id.toString() + u']', third);
    EXPECT_TRUE(SameElement(first.get(), second.get()));
    EXPECT_TRUE(SameElement(first.get(), third.get()));
    EXPECT_EQ(manager->search->findCalls, 1);
    EXPECT_NE(query<ISyntax>(m())->GetAccessTick(), 0u);

    // These are bare components without the manager's ID. ItemsPath gives "x.items[...]" for the
    // first one, and mid(2) cuts off the "x." in front.
    struct Case
    {
        QString component;
        bool found;
    } cases[] = {
        {ItemsPath(QStringLiteral("x"), Guid::create()).mid(2), false}, // not in the book
        {QStringLiteral("items[not a guid]"), false},
        {QStringLiteral("folders[%1]").arg(kDrafts.toString()), true},
        {QStringLiteral("FOLDERS[%1]").arg(kAll.toString().toLower()), true},
        {QStringLiteral("folders[%1]").arg(Guid::create().toString()), false},
        {QStringLiteral("items[%1]").arg(kDrafts.toString()), false}, // "items" never names a list
        {QStringLiteral("other[%1]").arg(kDrafts.toString()), false},
    };
    for (const auto &c : cases) {
        // The element starts out as the manager itself. A component that finds nothing must
        // therefore clear it, because the return value is S_OK in either case.
        Ref<IInterface> e = Ref<IInterface>(m());
        EXPECT_EQ(query<ISyntax>(m())->Resolve(c.component, e), S_OK);
        EXPECT_EQ(bool(e), c.found) << c.component.toStdString();
    }
    EXPECT_EQ(manager->GetState(), ssLoaded); // a list component loads the manager
    Ref<IInterface> drafts;
    // With an empty owner the path starts with a dot, and mid(1) removes it to leave the
    // component.
    query<ISyntax>(m())->Resolve(FoldersPath(QString(), kDrafts).mid(1), drafts);
    EXPECT_TRUE(SameElement(drafts.get(), static_cast<IHrefElement *>(manager->lists[0].get())));
}

TEST_P(ManagerTest, SearchesNumbersThroughTheKindsCollection)
{
    // Both documents have the same date, so they become 2024-03-05-1 and 2024-03-05-2 whatever
    // their status.
    saveDoc(vsPosted, *TDateTime::encode(2024, 3, 5));
    saveDoc(vsDraft, *TDateTime::encode(2024, 3, 5));
    auto search = query<ISearchAble>(m());
    ASSERT_TRUE(search);
    EXPECT_EQ(search->GetCaption(), QStringLiteral("样单"));
    Ref<IInterface> result;
    // The second argument asks for a fuzzy search, so the bare date finds both numbers. The result
    // is the search collection itself, already filled.
    ASSERT_EQ(search->Search(QStringLiteral("2024-03-05"), true, result, nullptr), S_OK);
    EXPECT_TRUE(SameElement(result.get(), static_cast<ISrchSqlCollection *>(manager->search.get())));
    EXPECT_EQ(manager->search->found.size(), 2);
    // An exact search for the full number must leave out the other one and replace the two numbers
    // found before.
    ASSERT_EQ(search->Search(QStringLiteral("2024-03-05-2"), false, result, nullptr), S_OK);
    EXPECT_EQ(manager->search->found, QStringList{QStringLiteral("2024-03-05-2")});
    // Quotes and SQL words in the search text are plain characters, since the text is bound as a
    // value. It matches no number, and the table still has its two rows afterwards.
    ASSERT_EQ(search->Search(QStringLiteral("'; drop table VSample; --"), true, result, nullptr), S_OK);
    EXPECT_TRUE(manager->search->found.isEmpty());
    EXPECT_EQ(count(QStringLiteral("select Count(*) from VSample")), 2);

    // result still holds the collection of the earlier searches, so the check below also shows
    // that it is cleared when there is nothing to search.
    manager->withSearch = false;
    EXPECT_EQ(search->Search(QStringLiteral("2024"), true, result, nullptr), S_FALSE);
    EXPECT_FALSE(result);
}

TEST_P(ManagerTest, NewIsGatedByTheKindsRight)
{
    // The lists exist only after a load, and the checks below need them to count their refreshes.
    ASSERT_EQ(EnsureElementLoaded(m(), nullptr), S_OK);
    auto texts = [](const TMenuItemDynArray &items) {
        QStringList t;
        for (const TMenuItem &a : items)
            t << (a.Separator ? QStringLiteral("-") : a.Caption);
        return t;
    };

    // With the right: the search collection creates, the lists go stale.
    TMenuItemDynArray items;
    ASSERT_EQ(manager->GetMenuItems(items, GUID_NULL, {}), S_OK);
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(texts(items), (QStringList{QStringLiteral("刷新(&R)"), QStringLiteral("-"),
                                         QStringLiteral("新建 样单 (&N)"), QStringLiteral("-")}));
    EXPECT_FALSE(items[0].Enabled);
    EXPECT_TRUE(items[2].Enabled && items[2].Visible);
    auto gate = query<INewable>(m());
    ASSERT_TRUE(gate);
    // With the right in place, the query for INewable yields the search collection itself and not
    // an object of the manager.
    EXPECT_TRUE(SameElement(gate.get(), static_cast<ISrchSqlCollection *>(manager->search.get())));
    // Works like a click on the entry. It must store one draft and refresh each of the three lists
    // once.
    items[2].Trigger();
    EXPECT_EQ(count(QStringLiteral("select Count(*) from VSample where Status=-1")), 1);
    for (auto &list : manager->lists)
        EXPECT_EQ(list->refreshed, 1);
    items.clear();

    // Without it: the refusal object, whose "new" tells the user and creates nothing.
    user->masks[kSampleDocRight] = ~(1u << 1);
    // Bit 1 has just been cleared from the user's mask and the others left set. The same query now
    // has to return another object, so the right is checked when the interface is asked for.
    gate = query<INewable>(m());
    ASSERT_TRUE(gate);
    EXPECT_EQ(gate->GetNewCaption(), QStringLiteral("无权限"));
    Ref<IInterface> created;
    // The refusal is S_FALSE with an empty element, and a message tells the user why.
    EXPECT_EQ(gate->New(created), S_FALSE);
    EXPECT_FALSE(created);
    EXPECT_TRUE(lastText().contains(QStringLiteral("没有权限进行 新建 操作")));
    manager->GetMenuItems(items, GUID_NULL, {});
    EXPECT_EQ(items[2].Caption, QStringLiteral("新建 无权限 (&N)"));
    // The entry stays enabled although the right is missing, so that choosing it can tell the user
    // the reason. The row count after the click shows that nothing was created.
    EXPECT_TRUE(items[2].Enabled);
    items[2].Trigger();
    EXPECT_EQ(count(QStringLiteral("select Count(*) from VSample")), 1);
    items.clear();

    // A kind without a search collection has no "new" at all.
    user->masks.clear();
    manager->withSearch = false;
    EXPECT_FALSE(query<INewable>(m()));
    // The manager takes its caption from the search collection, so without one it falls back to
    // 未知.
    EXPECT_EQ(manager->GetCaption(), QStringLiteral("未知"));
    manager->GetMenuItems(items, GUID_NULL, {});
    // The entry keeps its place in the menu but is hidden and disabled, so the positions of the
    // others do not shift.
    EXPECT_EQ(items[2].Caption, QStringLiteral("新建(&N)"));
    EXPECT_FALSE(items[2].Visible);
    EXPECT_FALSE(items[2].Enabled);

    // A manager without a logged-in user refuses.
    manager->withSearch = true;
    // It has an ID and a search collection but no book, and so no user whose rights could be
    // asked. The answer is the refusal object and not an empty result.
    auto detached = make<SampleManager>();
    detached->SetID(kSampleDocRight);
    auto refusal = query<INewable>(static_cast<IVoucherManager *>(detached.get()));
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->GetNewCaption(), QStringLiteral("无权限"));
}

TEST_P(ManagerTest, SimpleFolderHandsItsBookToLoadedChildren)
{
    auto folder = make<SampleSimpleFolder>();
    folder->SetID(Guid::create());
    auto list = make<SampleList>(kDrafts, QStringLiteral("草稿"), QStringLiteral("Status=-1"));
    // Four kinds of children: a list without a book, a manager that has had one since SetUp, an
    // item without a link, and below a second manager without a book.
    folder->children = {Ref<IInterface>(static_cast<IHrefElement *>(list.get())), Ref<IInterface>(m()),
                        Ref<IInterface>(newInterfaceList())};
    auto other = make<SampleManager>();
    folder->children.push_back(Ref<IInterface>(static_cast<IVoucherManager *>(other.get())));
    folder->SetAccountBook(book.get());
    IInterface *f = static_cast<ISimpleFolder *>(folder.get());
    // Taken after the folder was given its book and before the load, so the difference shows what
    // loading the children adds.
    const int attached = book->GetAttachedList()->GetCount();

    ASSERT_EQ(EnsureElementLoaded(f, nullptr), S_OK);
    EXPECT_EQ(list->book.get(), static_cast<ISqlAccountBookElement *>(book.get()));
    EXPECT_EQ(query<IAccountBookSyntax>(static_cast<IVoucherManager *>(other.get()))->GetAccountBook().get(),
              static_cast<ISqlAccountBookElement *>(book.get()));
    EXPECT_EQ(book->GetAttachedList()->GetCount(),
              attached + 1); // the new manager joined, the folder did not
    EXPECT_EQ(query<IAccountBookSyntax>(f)->GetAccountBook().get(),
              static_cast<ISqlAccountBookElement *>(book.get()));

    const QString page = query<IViewElement>(f)->GetViewContent().toString();
    EXPECT_TRUE(page.contains(QStringLiteral("<font size=+2> 单据&lt;管理&gt;</Font>")));
    // Four children but three rows for them: the bare interface list has no link and is left out.
    EXPECT_EQ(rows(page), 2 + 3); // the title, the column captions, one row per child
    EXPECT_TRUE(query<ISimpleFolder>(f)->HasItems());
    EXPECT_EQ(query<IHrefElement>(f)->GetTypeCaption(), QStringLiteral("文件夹"));
    EXPECT_EQ(query<ISynchronizationAble>(f)->Synchronize(1, nullptr), S_FALSE);

    Ref<IInterface> e;
    // The component names a child by its ID, here in lower case, and must return the very manager
    // that was put in.
    query<ISyntax>(f)->Resolve(QStringLiteral("folders[%1]").arg(kSampleDocRight.toString().toLower()), e);
    EXPECT_TRUE(SameElement(e.get(), m()));
    query<ISyntax>(f)->Resolve(QStringLiteral("folders[bad]"), e);
    EXPECT_FALSE(e);
    // e is set to the folder beforehand, to tell an element left alone from one that was cleared,
    // as the malformed ID did just before.
    e = Ref<IInterface>(f);
    query<ISyntax>(f)->Resolve(QStringLiteral("items[%1]").arg(kDrafts.toString()), e);
    EXPECT_TRUE(SameElement(e.get(), f)); // not a folder component: unchanged

    // The index page always begins with its title row, while the short table has nothing to show
    // for a folder without children.
    auto empty = make<SampleSimpleFolder>();
    EXPECT_EQ(rows(empty->GetViewContent().toString()), 1);
    QString html;
    empty->GetHtml(nullptr, html);
    EXPECT_EQ(rows(html), 0);
}

TEST_P(ManagerTest, ReportPageReadsItsFileAndKnowsItsBook)
{
    const QString file = dir.path() + QStringLiteral("/页.htm");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("<p>报表</p>");
    // Closing writes the buffered text to disk, so the page can read the whole file afterwards.
    out.close();
    auto page = make<TDBDynHtmlPageELement>(file);
    EXPECT_FALSE(page->GetID().isNull());
    // Without a book the page has no connection to offer. Once the book is set, it returns the
    // connection of that book.
    EXPECT_FALSE(page->GetSqlDataConn());
    page->GetAccountBookSyntax()->SetAccountBook(book.get());
    EXPECT_EQ(page->GetSqlDataConn().get(), conn.get());
    EXPECT_EQ(query<IAccountBookSyntax>(static_cast<IViewElement *>(page.get()))->GetAccountBook().get(),
              static_cast<ISqlAccountBookElement *>(book.get()));
    // The file is read here and not on construction, and its Chinese text has to come out
    // unchanged.
    ASSERT_EQ(page->Synchronize(0, nullptr), S_OK);
    EXPECT_EQ(page->GetViewContent().toString(), QStringLiteral("<p>报表</p>"));
    EXPECT_EQ(page->GetState(), ssLoaded);

    // A file that does not exist makes the synchronization fail, and the page stays empty and not
    // loaded instead of looking like a blank report.
    auto missing = make<TDBDynHtmlPageELement>(dir.path() + QStringLiteral("/none.htm"));
    EXPECT_EQ(missing->Synchronize(0, nullptr), E_FAIL);
    EXPECT_EQ(missing->GetState(), ssNotLoaded);
    EXPECT_TRUE(missing->PageText.isEmpty());
}

// Runs the manager tests once on each engine, which also covers both forms of the substring
// search.
INSTANTIATE_TEST_SUITE_P(Engines, ManagerTest, testing::Values(Engine::Sqlite, Engine::Postgres), EngineName);

} // namespace
} // namespace zq::test
