// A program of the engine alone (this one installs no forms) opens no window: every document kind
// answers no form, and a stored draft shows its edit command disabled instead of one that does
// nothing when chosen.
#include "support/LinesFixture.h"

#include "documents/Assembly.h"
#include "documents/DocumentFormMakers.h"
#include "documents/MoveWare.h"
#include "documents/Quotation.h"
#include "framework/comm/InterfaceList.h"
#include "framework/comm/MenuItems.h"
#include "framework/opclass/OpHelpers.h"
#include "money/InVoice.h"
#include "money/JournalAccount.h"
#include "money/MoneyFormMakers.h"
#include "money/MoneyVoucher.h"

namespace zq::test {
namespace {

using EngineAloneTest = TwoPartsTest;

// Binds an empty document of kind T to the book and returns it as a plain IInterface, so that each
// kind's instance fits the one function pointer type of the table below.
template <class T> Ref<IInterface> blank(ISqlAccountBookElement *book)
{
    auto d = make<T>();
    d->SetAccountBook(book);
    // The cast names one interface base to query through. The returned Ref is what keeps the
    // document alive once d goes out of scope.
    return Ref<IInterface>(query<IFormEditAble>(static_cast<IViewElement *>(d.get())).get());
}

TEST_P(EngineAloneTest, DocumentsOpenNoFormAndShowEditingDisabled)
{
    // If either maker is set the test ends here, since every later expectation holds only while no
    // form can be made.
    ASSERT_FALSE(DocumentFormMakers().Trade || MoneyFormMakers().Money) << "this program installs no forms";
    const std::vector<std::pair<const char *, Ref<IInterface> (*)(ISqlAccountBookElement *)>> kinds{
        {"receipt", blank<TInStoreRoomElement>},      {"issue", blank<TOutStoreRoomElement>},
        {"transfer", blank<TMoveWareElement>},        {"quotation", blank<TQuotationElement>},
        {"assembly", blank<TAssemblyElement>},        {"money received", blank<TReceiveMoneyElement>},
        {"money paid", blank<TPayMoneyElement>},      {"fund voucher", blank<TJournalAccountElement>},
        {"sales invoice", blank<TOutInVoiceElement>}, {"purchase invoice", blank<TInInVoiceElement>},
    };
    for (const auto &[name, make] : kinds) {
        Ref<IInterface> d = make(book.get());
        // Asserted first because the next line calls through the result of the same query.
        ASSERT_TRUE(query<IFormEditAble>(d)) << name;
        EXPECT_FALSE(query<IFormEditAble>(d)->CreateEditor()) << name;
        EXPECT_FALSE(HasEditForm(d.get())) << name;
    }

    auto draft = make<TInStoreRoomElement>();
    draft->SetAccountBook(book.get());
    draft->ClearFields();
    draft->SN = draft->NewSN();
    draft->Status = vsDraft;
    draft->PartnerIID = partner;
    draft->StoreRoomIID = room;
    // One line of 1 at 8, so both amounts below are set to 8 to agree with it.
    draft->WareSetXML = lines(draft->Kind().LineKind, {{partA->GetID(), Currency(1), Currency(8)}});
    draft->WareAmountbeforeDiscount = draft->WareAmount = Currency(8);
    ASSERT_EQ(draft->VoucherOp()->Save(), S_OK);
    // Proves that the draft's state allows editing, so the disabled entry below comes from the
    // absent form.
    ASSERT_TRUE(draft->GetEditOp()) << "the draft itself may be edited";
    // The menu of its list row and of its page.
    for (const Guid &context : {IListItem::IID, IHtmlAble::IID}) {
        TMenuItemDynArray items;
        ASSERT_EQ(draft->GetMenuItems(items, context, {}), S_OK);
        // Found by caption, so the entry may stand anywhere in the menu; the assertion after it
        // guards the dereference of edit.
        const auto edit = std::find_if(items.begin(), items.end(), [](const TMenuItem &i) {
            return i.Caption == QStringLiteral("编辑(&E)");
        });
        ASSERT_NE(edit, items.end());
        EXPECT_FALSE(edit->Enabled);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, EngineAloneTest, testing::Values(Engine::Sqlite, Engine::Postgres),
                         EngineName);

} // namespace
} // namespace zq::test
