/*
 * Checks element paths from text to object: splitting and building them, turning them into links,
 * and resolving them against registered folders. A path starts with the GUID of a top element, and
 * each later component is given to the element reached so far. TestFolder supplies the Resolve
 * step, and Session wires folders, resolver and a fake account book into a small tree. Results are
 * compared as identity pointers, since one object is reached through several interfaces. Folders
 * and book can refer to each other, so teardown has to clear the lists explicitly.
 */
#include <gtest/gtest.h>

#include "framework/comm/ElementPath.h"
#include "framework/comm/Syntax.h"
#include "support/FakeAccountBook.h"

using namespace zq;
using zq::test::FakeAccountBook;

namespace {

// In Session, kTop is registered and published, kHidden registered only, kChild sits in the top
// folder's folders, and kItem in the child's items.
const Guid kTop = Guid::literal("{406664D3-0A68-4747-8341-D719F84F29E9}");
const Guid kHidden = Guid::literal("{081F642D-04CA-4E88-B823-EB12575174E5}");
const Guid kChild = Guid::literal("{11111111-2222-3333-4444-555555555555}");
const Guid kItem = Guid::literal("{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}");

// A folder in the manner of the simple folders: "folders[...]" picks a sub-folder, "items[...]"
// a member; a component without either keyword leaves the folder current.
class TestFolder : public TCommCollection, public ISyntax, public IHrefElement
{
    ZQ_FORWARD_IINTERFACE(TCommCollection)
public:
    explicit TestFolder(const Guid &id, QString href = {}) : href_(std::move(href)) { SetID(id); }
    HResult DoLoad() override { return S_OK; }
    Guid GetID() override { return TCommCollection::GetID(); }
    QString GetCaption() override { return QStringLiteral("folder"); }
    QString GetHint() override { return hint; }
    QString GetTypeCaption() override { return QStringLiteral("文件夹"); }
    QString GetHref() override { return href_; }
    QString GetImageURL() override { return {}; }

    // A component without a keyword returns before element is touched, so the caller keeps its
    // current element. With a keyword, element is cleared first, so a bad GUID or a missing child
    // leaves it null. Both cases return S_FALSE, and only the state of element tells them apart.
    HResult Resolve(const QString &component, Ref<IInterface> &element) override
    {
        Ref<IInterfaceList> list;
        if (ComponentHasKeyword(component, FoldersKeyword))
            list = folders;
        else if (ComponentHasKeyword(component, ItemsKeyword))
            list = items;
        else
            return S_FALSE;
        element = nullptr;
        if (const auto id = ComponentGuid(component)) {
            // A negative index means that no member has this GUID, and element then stays null.
            const int i = IndexOfElementID(*id, list.get());
            if (i >= 0)
                element = list->Get(i);
        }
        return element ? S_OK : S_FALSE;
    }
    uint32_t GetAccessTick() override { return 0; }

    Ref<IInterfaceList> folders = newInterfaceList();
    Ref<IInterfaceList> items = newInterfaceList();
    QString hint;

protected:
    // Tries the folder's own interfaces first, then the account book helper, and leaves the rest
    // to the base class. Dropping the last call would lose the interfaces that TCommCollection
    // answers.
    bool getInterface(const Guid &iid, void **out) override
    {
        if (answerInterfaces<ISyntax, IHrefElement>(this, iid, out))
            return true;
        // The helper is kept in attach_ rather than built for one call: the tests set a book
        // through one query and read it back through another, so its state has to outlast the
        // query.
        if (iid == IAccountBookSyntax::IID)
            return delegateTo(
                attach_,
                [this] { return std::make_unique<TAccountBookSyntax>(static_cast<ISyntax *>(this)); }, iid,
                out);
        return TCommCollection::getInterface(iid, out);
    }

private:
    QString href_;
    // Owned by the folder and built with a pointer to it, so it must not outlive the folder.
    std::unique_ptr<TAccountBookSyntax> attach_;
};

// Builds the tree top, child, item, with the hidden folder beside it. The folders are held by Ref
// here, so raw identity pointers taken from them stay valid for the life of the session.
struct Session
{
    Ref<FakeAccountBook> book = make<FakeAccountBook>();
    Ref<TSyntaxManage> resolver = make<TSyntaxManage>();
    Ref<TestFolder> top = make<TestFolder>(kTop);
    Ref<TestFolder> hidden = make<TestFolder>(kHidden);
    Ref<TestFolder> child = make<TestFolder>(kChild);
    Ref<TestFolder> item = make<TestFolder>(kItem);

    Session()
    {
        top->folders->Add(Ref<IInterface>(static_cast<ISyntax *>(child.get())));
        child->items->Add(Ref<IInterface>(static_cast<ISyntax *>(item.get())));
        resolver->SetAccountBook(book.get());
        resolver->Register(Ref<IInterface>(static_cast<ISyntax *>(top.get())), true);
        resolver->Register(Ref<IInterface>(static_cast<ISyntax *>(hidden.get())), false);
    }
    // Runs before the members are destroyed, so resolver and book are still usable here. The
    // attached list is tested first because it may be null.
    ~Session()
    {
        resolver->ClearSyntax();
        // Break the book's references to the attached folders.
        if (book->attached)
            book->attached->Clear();
    }
    // Ignores the result code and reports failure as null. The returned pointer owns nothing: out
    // gives up its reference on return, so the object must be held elsewhere, as the session does
    // for its folders.
    IInterface *resolve(const QString &path)
    {
        Ref<IInterface> out;
        resolver->Resolve(path, out);
        return out ? identity(out.get()).get() : nullptr;
    }
    static IInterface *id(TestFolder *f) { return identity(static_cast<ISyntax *>(f)).get(); }
};

} // namespace

TEST(ElementPath, SplitsAtDotRunsOutsideQuotesAndTrims)
{
    // Runs of dots count as one separator, and blanks around a component are trimmed. A dot inside
    // single or double quotes does not split, but it is not kept either: name['x.y'] comes out as
    // name['xy'].
    const struct
    {
        QString path;
        QStringList parts;
    } cases[] = {
        {"", {}},
        {"{A}", {"{A}"}},
        {"{A}.folders[{B}]", {"{A}", "folders[{B}]"}},
        {"{A}..folders[{B}]", {"{A}", "folders[{B}]"}},
        {"  {A} . \tfolders[{B}] ", {"{A}", "folders[{B}]"}},
        {"{A}.name['x.y']", {"{A}", "name['xy']"}},
        {"{A}.\"a.b\".c", {"{A}", "\"ab\"", "c"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SplitElementPath(c.path), c.parts) << c.path.toStdString();
}

TEST(ElementPath, BuildsComponentsAndLinks)
{
    // Each builder appends one component to the path it is given, so nested calls describe a walk
    // down the tree.
    const QString path = FoldersPath(kTop.toString(), kChild);
    EXPECT_EQ(path, "{406664D3-0A68-4747-8341-D719F84F29E9}.folders[{11111111-2222-3333-4444-555555555555}]");
    EXPECT_EQ(ItemsPath(path, kItem), path + ".items[{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}]");
    EXPECT_EQ(ElementLink(path), "vantis:" + path);

    EXPECT_EQ(PathFromElementLink("vantis:" + path), path);
    EXPECT_EQ(PathFromElementLink("Vantis:" + path), path);
    // Links may arrive percent-encoded: %7B and %7D are the braces, so this decodes to the plain
    // GUID text. The scheme is matched without regard to case, and another scheme gives no path at
    // all.
    EXPECT_EQ(PathFromElementLink("vantis:%7B406664D3-0A68-4747-8341-D719F84F29E9%7D"), kTop.toString());
    EXPECT_FALSE(PathFromElementLink("http://example.com/").has_value());

    EXPECT_EQ(ComponentGuid("folders[{11111111-2222-3333-4444-555555555555}]"), kChild);
    EXPECT_EQ(ComponentGuid("FoLdErS[{11111111-2222-3333-4444-555555555555}]"), kChild);
    EXPECT_FALSE(ComponentGuid("folders").has_value());
    // The last group has 10 digits instead of 12. The next case lacks the closing bracket. Neither
    // may yield a partly read GUID.
    EXPECT_FALSE(ComponentGuid("folders[{11111111-2222-3333-4444-5555555555}]").has_value());
    EXPECT_FALSE(ComponentGuid("folders[{11111111-2222-3333-4444-555555555555}").has_value());
    EXPECT_FALSE(ComponentGuid("folders[not a guid]").has_value());
}

TEST(ElementPath, LinkEscapesHintAndText)
{
    auto folder = make<TestFolder>(kTop, kTop.toString());
    // The hint lands in a double-quoted title attribute, so its quotes must become &quot; or they
    // would end the attribute early. The link text is escaped as well.
    folder->hint = "A \"quoted\" <name> & co";
    EXPECT_EQ(MakeElementLink(folder.get(), "1<2"),
              "<A href=\"vantis:{406664D3-0A68-4747-8341-D719F84F29E9}\" "
              "title=\"A &quot;quoted&quot; &lt;name&gt; &amp; co\">1&lt;2</A>");
}

TEST(ElementPath, ResolvesTopElementsMembersAndFolders)
{
    Session s;
    const QString top = kTop.toString();
    const QString child = FoldersPath(top, kChild);
    // A null expected pointer marks a path that must not resolve. For a bad GUID followed by a
    // valid component, the first step clears the element and the second must not start again from
    // the top folder. An unknown keyword, by contrast, leaves the top folder as the result.
    const struct
    {
        QString path;
        IInterface *expected;
    } cases[] = {
        {top, Session::id(s.top.get())},
        {top.toLower(), Session::id(s.top.get())},
        {child, Session::id(s.child.get())},
        {top + ".FOLDERS[" + kChild.toString() + "]", Session::id(s.child.get())},
        {top + ".FoLdErS[" + kChild.toString() + "]", Session::id(s.child.get())},
        {top + "..folders[" + kChild.toString() + "] ", Session::id(s.child.get())},
        {" " + top + " . folders[" + kChild.toString() + "]", Session::id(s.child.get())},
        {ItemsPath(child, kItem), Session::id(s.item.get())},
        {top + ".nokeyword", Session::id(s.top.get())},        // unrecognised keyword: stays
        {top + ".folders[" + kItem.toString() + "]", nullptr}, // no such child
        {top + ".folders[{bad}]", nullptr},
        {top + ".folders[{bad}].folders[" + kChild.toString() + "]", nullptr}, // nil stays nil
        {"{406664D3-0A68-4747-8341-D719F84F29E}", nullptr},                    // malformed GUID
        {"not-a-guid", nullptr},
        {kHidden.toString(), nullptr}, // registered, not published
        {kChild.toString(), nullptr},  // not a top element
    };
    for (const auto &c : cases)
        EXPECT_EQ(s.resolve(c.path), c.expected) << c.path.toStdString();
}

TEST(ElementPath, EmptyPathAnswersTheTopRegistry)
{
    Session s;
    Ref<IInterface> out;
    // With no components to walk, the resolver succeeds and hands out the registry itself, which
    // answers ITopSyntax but is not an element.
    ASSERT_EQ(s.resolver->Resolve("", out), S_OK);
    EXPECT_TRUE(query<ITopSyntax>(out));
    EXPECT_FALSE(query<IElement>(out));
}

TEST(ElementPath, ResolvedElementsAreKeptEachTime)
{
    Session s;
    const QString path = FoldersPath(kTop.toString(), kChild);
    // Both operands resolve the path, so the list of resolved elements grows by two although the
    // object is the same: entries are not merged.
    EXPECT_EQ(s.resolve(path), s.resolve(path));
    EXPECT_EQ(s.resolver->GetResolvedElements()->GetCount(), 2);
    // A path that fails to resolve adds nothing, so the count stays at 2.
    s.resolve("not-a-guid");
    EXPECT_EQ(s.resolver->GetResolvedElements()->GetCount(), 2);
}

TEST(ElementPath, PublishAttachesAndWithdraws)
{
    Session s;
    const QString hidden = kHidden.toString();
    EXPECT_EQ(s.resolve(hidden), nullptr);
    // Registering without publishing leaves the folder with no account book. Publishing it below
    // is what attaches it.
    EXPECT_FALSE(query<IAccountBookSyntax>(static_cast<ISyntax *>(s.hidden.get()))->GetAccountBook());

    EXPECT_EQ(s.resolver->Publish(kHidden, true), S_OK);
    EXPECT_EQ(s.resolve(hidden), Session::id(s.hidden.get()));
    auto attached = query<IAccountBookSyntax>(static_cast<ISyntax *>(s.hidden.get()))->GetAccountBook();
    EXPECT_EQ(attached.get(), static_cast<ISqlAccountBookElement *>(s.book.get()));
    // The book lists the folder by its identity pointer, so the search must use the same form.
    EXPECT_GE(s.book->GetAttachedList()->IndexOf(Session::id(s.hidden.get())), 0);

    // Publishing twice lists the element once.
    s.resolver->Publish(kHidden, true);
    // The two entries are the top folder and the hidden one.
    EXPECT_EQ(s.resolver->GetTopElements()->GetCount(), 2);

    EXPECT_EQ(s.resolver->Publish(kHidden, false), S_OK);
    EXPECT_EQ(s.resolve(hidden), nullptr);
    EXPECT_EQ(s.resolver->GetItems()->GetCount(), 2); // still registered
    // Withdrawing removes the folder from the top elements only. It stays registered and keeps its
    // account book, so it can be published again.
    EXPECT_TRUE(query<IAccountBookSyntax>(static_cast<ISyntax *>(s.hidden.get()))->GetAccountBook());

    const Guid unknown = Guid::create();
    // Publishing or withdrawing a GUID that was never registered changes nothing and reports
    // S_FALSE. Only the top folder is left in the list.
    EXPECT_EQ(s.resolver->Publish(unknown, true), S_FALSE);
    EXPECT_EQ(s.resolver->Publish(unknown, false), S_FALSE);
    EXPECT_EQ(s.resolver->GetTopElements()->GetCount(), 1);
}

TEST(ElementPath, AttachmentMovesBetweenBooks)
{
    auto first = make<FakeAccountBook>();
    auto second = make<FakeAccountBook>();
    auto folder = make<TestFolder>(kTop);
    IInterface *self = Session::id(folder.get());
    auto syntax = query<IAccountBookSyntax>(static_cast<ISyntax *>(folder.get()));

    syntax->SetAccountBook(first.get());
    EXPECT_EQ(first->GetAttachedList()->IndexOf(self), 0);
    syntax->SetAccountBook(first.get()); // same book: nothing changes
    EXPECT_EQ(first->GetAttachedList()->GetCount(), 1);

    // Setting another book has to remove the folder from the first one's list as well as add it to
    // the second, so that it is never listed by both.
    syntax->SetAccountBook(second.get());
    EXPECT_EQ(first->GetAttachedList()->GetCount(), 0);
    EXPECT_EQ(second->GetAttachedList()->IndexOf(self), 0);

    // Null detaches the folder, so at the end neither book's list holds a reference to it.
    syntax->SetAccountBook(nullptr);
    EXPECT_EQ(second->GetAttachedList()->GetCount(), 0);
    EXPECT_FALSE(syntax->GetAccountBook());
}

TEST(ElementPath, TopRegistryAndPool)
{
    auto registry = make<TTopSyntaxObject>();
    auto a = make<TestFolder>(kTop);
    auto b = make<TestFolder>(kTop); // same GUID, another object
    EXPECT_EQ(registry->Add(static_cast<IHrefElement *>(a.get())), S_OK);
    // The registry compares GUIDs, not objects: a second folder with the same GUID is refused, and
    // the lookup below still finds the first.
    EXPECT_EQ(registry->Add(static_cast<IHrefElement *>(b.get())), S_FALSE);
    EXPECT_EQ(registry->Add(nullptr), S_FALSE);
    EXPECT_EQ(registry->GetElements()->GetCount(), 1);

    Ref<IInterface> found;
    EXPECT_EQ(registry->Find(kTop, found), S_OK);
    EXPECT_EQ(identity(found.get()).get(), Session::id(a.get()));
    // Unreadable text fails and also clears found, which still held the folder from the lookup
    // before.
    EXPECT_EQ(registry->Resolve("garbage", found), S_FALSE);
    EXPECT_FALSE(found);
    EXPECT_NE(registry->GetAccessTick(), 0u);
    registry->ClearSyntax();
    EXPECT_EQ(registry->GetElements()->GetCount(), 0);

    auto pool = make<TBuffPool>();
    EXPECT_EQ(pool->GetCaption(), "缓冲池");
    // Filled in advance so that the miss below can show the output being cleared.
    found = identity(static_cast<ISyntax *>(a.get()));
    EXPECT_EQ(pool->Find(kTop, found), S_FALSE);
    EXPECT_FALSE(found); // cleared on a miss
    // GetItems gives the pool's live list, so an element added to it is found by the next lookup.
    pool->GetItems()->Add(Ref<IInterface>(static_cast<ISyntax *>(a.get())));
    EXPECT_EQ(pool->Find(kTop, found), S_OK);
    EXPECT_EQ(identity(found.get()).get(), Session::id(a.get()));
}

TEST(ElementPath, ClearEmptiesEverything)
{
    Session s;
    // Resolving once puts an entry in the resolved list, so its zero count below proves that
    // clearing emptied it.
    s.resolve(kTop.toString());
    s.resolver->ClearSyntax();
    EXPECT_EQ(s.resolver->GetItems()->GetCount(), 0);
    EXPECT_EQ(s.resolver->GetTopElements()->GetCount(), 0);
    EXPECT_EQ(s.resolver->GetResolvedElements()->GetCount(), 0);
    EXPECT_EQ(s.resolve(kTop.toString()), nullptr);
}
