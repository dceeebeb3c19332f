// The retail record and its lists: the history of lists made since the book was opened, the
// current list as the record's view and cell set, closing a list, and the lines' list columns.
#include "support/LinesFixture.h"

#include "documents/DocumentFormMakers.h"
#include "documents/Retail.h"

namespace zq::test {
namespace {

Ref<TRetailElement> record()
{
    return make<TRetailElement>();
}

TEST(RetailTest, RecordKeepsItsListsAsAHistoryWithTheCurrentOneShown)
{
    auto r = record();
    auto view = query<IViewElement>(static_cast<IRetailRecord *>(r.get()));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->GetCaption(), QStringLiteral("零售记录"));
    EXPECT_EQ(view->GetViewKind(), int(vkCellSet));
    // A new record shows nothing and has no cell set to print.
    EXPECT_FALSE(view->GetViewContent().isValid());
    EXPECT_FALSE(r->GetCurrentBill());
    EXPECT_FALSE(query<ICellSet>(static_cast<IRetailRecord *>(r.get())));
    EXPECT_FALSE(query<IPrintAble>(static_cast<IRetailRecord *>(r.get())));

    Ref<IWareSet> first, second, third;
    ASSERT_EQ(r->NewRetailWareset(first, {}), S_OK);
    ASSERT_EQ(r->NewRetailWareset(second, {}), S_OK);
    EXPECT_EQ(identity(view->GetViewContent().value<Ref<IInterface>>().get()), identity(second.get()));
    EXPECT_EQ(identity(query<ICellSet>(static_cast<IRetailRecord *>(r.get())).get()),
              identity(query<ICellSet>(second).get()))
        << "the record's cell set is the current list's";
    EXPECT_TRUE(query<IPrintAble>(static_cast<IRetailRecord *>(r.get())));

    // A list made after going back goes right after the current one; the later one stays.
    Ref<IInterface> at;
    ASSERT_EQ(r->History()->Back(1, true, at), S_OK);
    EXPECT_EQ(identity(r->GetCurrentBill().get()), identity(first.get()));
    ASSERT_EQ(r->NewRetailWareset(third, {}), S_OK);
    auto history = dynamic_cast<THistory *>(r->History().get());
    ASSERT_TRUE(history);
    ASSERT_EQ(history->GetEntries()->GetCount(), 3);
    EXPECT_EQ(identity(history->GetEntries()->Get(0).get()), identity(first.get()));
    EXPECT_EQ(identity(history->GetEntries()->Get(1).get()), identity(third.get()));
    EXPECT_EQ(identity(history->GetEntries()->Get(2).get()), identity(second.get()));

    // Lists are open until closed.
    Ref<IRetailBill> bill = r->GetCurrentBill();
    ASSERT_TRUE(bill);
    EXPECT_FALSE(bill->IsClosed());
    bill->Close();
    EXPECT_TRUE(r->GetCurrentBill()->IsClosed());
    EXPECT_FALSE(query<IRetailBill>(first)->IsClosed());
}

// Parts are added through the part folder's selection dialog, which the forms hand over: in a
// program of the engine alone the command is there but disabled; with a chooser it adds its parts.
TEST(RetailTest, AddingPartsNeedsTheirChooser)
{
    auto addCommand = [](IWareSet *list) {
        TMenuItemDynArray items;
        EXPECT_EQ(query<IContextMenuAble>(list)->GetMenuItems(items, ICellView::IID, {}), S_OK);
        for (const TMenuItem &item : items)
            if (item.Caption == QStringLiteral("添加配件(&A)..."))
                return item;
        ADD_FAILURE() << "no command to add parts";
        return TMenuItem{};
    };
    auto r = record();
    Ref<IWareSet> list;
    ASSERT_EQ(r->NewRetailWareset(list, {}), S_OK);
    ASSERT_FALSE(DocumentFormMakers().ChooseWares) << "this program installs no forms";
    EXPECT_FALSE(addCommand(list.get()).Enabled);

    auto part = make<TTestWare>();
    part->SetID(Guid::create());
    DocumentFormMakers().ChooseWares = [part](ISqlAccountBookElement *, const QString &) {
        auto chosen = make<TInterfaceList>();
        chosen->Add(identity(static_cast<IWareElement *>(part.get())));
        return Ref<IInterfaceList>(chosen.get());
    };
    const TMenuItem add = addCommand(list.get());
    EXPECT_TRUE(add.Enabled);
    ASSERT_TRUE(add.Run);
    add.Run(false);
    DocumentFormMakers().ChooseWares = {};
    EXPECT_EQ(list->GetItems()->GetCount(), 1);
}

TEST(RetailTest, ListColumnsShowThePartAndALineWithoutOneStillSums)
{
    auto r = record();
    Ref<IWareSet> list;
    ASSERT_EQ(r->NewRetailWareset(list, [](IWareElement *, Currency &price) { price = Currency(15); }), S_OK);
    auto set = dynamic_cast<TRetailWareset *>(query<IRetailBill>(list).get());
    ASSERT_TRUE(set);
    EXPECT_EQ(query<IElement>(list)->GetCaption(), QStringLiteral("零售单"));
    auto withPart = set->NewLine();
    auto ware = make<FakeWare>();
    withPart->SetWare(ware.get());
    withPart->Number = Currency(3);
    auto without = set->NewLine();
    without->Number = Currency(2);
    without->PerPrice = *Currency::parse(QStringLiteral("2.5"));
    list->GetItems()->Add(identity(static_cast<IWareRow *>(withPart.get())));
    list->GetItems()->Add(identity(static_cast<IWareRow *>(without.get())));

    auto row = query<IListItemEx>(static_cast<IWareRow *>(without.get()));
    ASSERT_TRUE(row);
    ASSERT_EQ(row->GetColCount(), 14);
    const char16_t *captions[] = {u"配件编号", u"工厂编码", u"名称",   u"规格型号", u"产地",
                                  u"车型",     u"商品条码", u"库存数", u"成本价",   u"单位",
                                  u"数量",     u"单价",     u"合计",   u"备注"};
    const bool shown[] = {true,  false, true, false, false, false, false,
                          false, false, true, true,  true,  true,  false};
    for (int c = 0; c < 14; ++c) {
        EXPECT_EQ(row->GetColCaption(c), QString::fromUtf16(captions[c]));
        EXPECT_EQ(row->GetColumnHidden(c) == 0, shown[c]) << c;
        EXPECT_EQ(row->GetColFlags(c), 0) << c;
        if (c <= 8) {
            EXPECT_EQ(row->GetColValue(c).toString(), QString()) << "no part: column " << c << " is empty";
        }
    }
    EXPECT_EQ(row->GetColValue(12).value<Currency>(), Currency(5));
    auto filled = query<IListItemEx>(static_cast<IWareRow *>(withPart.get()));
    EXPECT_EQ(filled->GetColValue(0).toString(), ware->GetSerialCode());
    EXPECT_EQ(filled->GetColValue(12).value<Currency>(), Currency(45));
    EXPECT_EQ(query<ISumAble>(static_cast<IWareRow *>(without.get()))->GetSum(), Currency(5));
    // The list's sum is its total, which like every line set's counts the lines with a part.
    EXPECT_EQ(query<ISumAble>(list)->GetSum(), Currency(45));
}

} // namespace
} // namespace zq::test
