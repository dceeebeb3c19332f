// Database collections on both engines: the sample records read as a list, the "new" gate by
// rights, the list-view menu, totals only over summable items, and the document list's page style;
// and the element list functions' link tables.
#include "support/OpFixture.h"
#include "framework/comm/ElementList.h"
#include "framework/comm/Format.h"
#include "framework/opclass/DBCollection.h"

namespace zq::test {
namespace {

// A collection over the fixture's ESample table. The statement and CreateItemFromFields depend on
// each other: columns are handed to the record by position, not by name.
class SampleCollection : public TDBVoucherCollection, public IAuthorityAble
{
    ZQ_INTERFACES(TDBVoucherCollection, IAuthorityAble)
public:
    Guid GetID() override { return TDBVoucherCollection::GetID(); }
    QString GetCaption() override { return QStringLiteral("全部样品"); }
    // IID must stay first and the rest in the record's own field order, because the position in
    // this list becomes the field number passed to SetFieldValue.
    TBoundStatement GetListStatement() override
    {
        return {QStringLiteral("select IID,Status,Comments,EstablishTime,ModifiedTime,SampleName,SerialCode "
                               "from ESample order by SerialCode"),
                {}};
    }
    HResult CreateItemFromFields(IRecordset *fields, Ref<IInterface> &element) override
    {
        auto r = make<TSampleRecord>();
        r->SetAccountBook(GetAccountBook().get());
        r->SetID(Guid::fromStringOrNull(fields->Value(0).toString()));
        // Column 0 has already become the id, so with these seven columns the loop passes fields 1
        // to 6.
        for (int i = 1; i < fields->FieldCount(); ++i)
            r->SetFieldValue(i, fields->Value(i));
        element = identity(static_cast<IViewElement *>(r.get()));
        return S_OK;
    }
    // The editor's presence opens or closes "new" for the whole list; a null result makes the
    // collection stop answering INewable.
    Ref<IInterface> GetItemEditor() override
    {
        return withEditor ? identity(make<TSampleRecord>().get()) : nullptr;
    }
    QString GetItemTypeCaption() override { return QStringLiteral("样品"); }
    // The key under which the tests set this user's rights mask.
    Guid GetAuthorityID() override { return kSampleRight; }
    int GetActionRightBit(int action) override { return TDBCollection::GetActionRightBit(action); }
    QString className() const override { return QStringLiteral("SampleCollection"); }
    bool withEditor = false;
};

// A suite of its own, so that it can be instantiated at the end of these tests separately from the
// other OpTest cases.
class DBCollectionTest : public OpTest
{
};

// Separators become "-" and hidden items are kept, so an index into the result is the same index
// in the menu.
QStringList texts(const TMenuItemDynArray &items)
{
    QStringList out;
    for (const TMenuItem &a : items)
        out << (a.Separator ? QStringLiteral("-") : a.Caption);
    return out;
}

TEST_P(DBCollectionTest, ReadsItemsGatesNewAndOffersItsMenu)
{
    auto list = make<SampleCollection>();
    list->SetID(Guid::create());
    list->SetAccountBook(book.get());
    IViewElement *view = list.get();
    // Asked again after the refresh, because the answer depends on what the list holds at that
    // moment.
    EXPECT_FALSE(query<ISumAble>(view)); // empty list: no total
    newRecord(QStringLiteral("甲"))->Save();
    newRecord(QStringLiteral("乙"))->Save();
    ASSERT_EQ(list->RefreshCommand(), S_OK);
    ASSERT_EQ(query<ICollection>(view)->GetItems()->GetCount(), 2);
    EXPECT_FALSE(query<ISumAble>(view)); // its items cannot be summed
    Ref<IInterface> found;
    // A null id finds nothing and reports S_FALSE, not an error.
    EXPECT_EQ(list->FindItem(Guid(), found), S_FALSE);
    EXPECT_EQ(list->GetViewKind(), vkCellSet);

    // Without an editor there is no "new": the item is there but invisible.
    EXPECT_FALSE(query<INewable>(view));
    TMenuItemDynArray items;
    list->GetMenuItems(items, ICellView::IID, {});
    QStringList t = texts(items);
    // Four entries are needed for the comparison and for items[2] below.
    ASSERT_GE(t.size(), 4);
    EXPECT_EQ(t.mid(0, 4), QStringList({QStringLiteral("刷新(&R)"), QStringLiteral("-"),
                                        QStringLiteral("新建(&N)"), QStringLiteral("-")}));
    // The item keeps its place while hidden, so the positions of the others do not shift with the
    // editor.
    EXPECT_FALSE(items[2].Visible);
    EXPECT_TRUE(t.contains(QStringLiteral("显示所有列(&A)")));
    items.clear();

    // With an editor: the rights decide who answers "new".
    list->withEditor = true;
    // With no mask set for this right the action is allowed, and the collection's own SqlOp object
    // answers.
    EXPECT_EQ(query<INewable>(view).get(), static_cast<INewable *>(list->SqlOp()));
    // ~2u is 0xFFFFFFFD: bit 1, the one for "new", is cleared and the other 31 stay set.
    user->masks[kSampleRight] = ~2u; // no bit 1
    auto refusal = query<INewable>(view);
    ASSERT_TRUE(refusal);
    // Lacking the right, the caller still gets an INewable, but a different object. That is why
    // the menu item below stays visible with its full caption.
    EXPECT_NE(refusal.get(), static_cast<INewable *>(list->SqlOp()));
    list->GetMenuItems(items, ICellView::IID, {});
    EXPECT_EQ(items[2].Caption, QStringLiteral("新建 样品 (&N)"));
    EXPECT_TRUE(items[2].Visible);
    // Emptied first, so that the next call can be seen to add nothing for a null view id.
    items.clear();
    EXPECT_EQ(list->GetMenuItems(items, GUID_NULL, {}), S_OK);
    EXPECT_TRUE(items.isEmpty());

    // The page style shows HTML and switching back shows the list without reading again.
    list->SetViewStyle(1);
    EXPECT_EQ(list->GetViewKind(), vkHtml);
    // Style 7 gives the same cell set as the starting style; style 1 is the one that gave HTML.
    list->SetViewStyle(7);
    EXPECT_EQ(list->GetViewKind(), vkCellSet);
    EXPECT_EQ(query<ICollection>(view)->GetItems()->GetCount(), 2);
    list->SetAccountBook(nullptr);
}

// A TEST_P suite runs for the values given here, so each case above runs once on SQLite and once
// on PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Engines, DBCollectionTest, testing::Values(Engine::Sqlite, Engine::Postgres),
                         EngineName);

// A linked child whose texts carry markup.
class MarkupChild : public TInterfacedObject, public IHrefElement
{
    ZQ_INTERFACES(TInterfacedObject, IHrefElement)
public:
    Guid GetID() override { return {}; }
    // Holds <, > and & together, so the check also catches a wrong escaping order: replacing &
    // last would turn &lt; into &amp;lt;.
    QString GetCaption() override { return QStringLiteral("<b>A&B</b>"); }
    // Quotes matter here because the hint ends up inside a quoted title attribute.
    QString GetHint() override { return QStringLiteral("\"hint\""); }
    QString GetTypeCaption() override { return QStringLiteral("客户"); }
    QString GetHref() override { return QStringLiteral("{X}"); }
    QString GetImageURL() override { return QStringLiteral("res://x/A.BMP"); }
};

TEST(ElementListTest, LinkTablesEscapeTextsAndCaptionListsNameUnknownChildren)
{
    Ref<IInterfaceList> list = newInterfaceList();
    list->Add(identity(make<MarkupChild>().get()));
    list->Add(identity(newInterfaceList().get())); // no element: skipped in tables
    QString html;
    ElementListToHtmlTable(list.get(), html);
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;A&amp;B&lt;/b&gt;")));
    EXPECT_TRUE(html.contains(QStringLiteral("title=\"&quot;hint&quot;\"")));
    EXPECT_FALSE(html.contains(QStringLiteral("<b>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td class=\"th\">标题</td>")));
    // The heading row and the row of the markup child; the nested list adds none.
    EXPECT_EQ(html.count(QStringLiteral("<TR>")), 2);

    Ref<IInterfaceList> none;
    SearchDocuments(list.get(), QStringLiteral("1"), false, nullptr, none);
    // The pointer started out null, so this shows that the search made a list even though it found
    // nothing.
    ASSERT_TRUE(none);
    EXPECT_EQ(none->GetCount(), 0);
}

} // namespace
} // namespace zq::test
