/*
 * Builds the stored books the document-line tests run on, in layers. The lowest installs the line
 * services around the product book's own setup; the next stores two parts and a room; above that
 * come either the installed managers or a short trading history. A setup installs services before
 * calling its base and adds records after it, and teardown runs the base first and removes
 * services last. Trade documents take their lines from the text made here.
 */
#include "LinesFixture.h"

#include "framework/comm/MasterDataServices.h"
#include "framework/comm/WareSetServices.h"
#include "masterdata/MasterDataInstall.h"
#include "money/VoucherManagerInstall.h"

namespace zq::test {

void LinesTest::SetUp()
{
    InstallDocumentLines();
    ProductBookTest::SetUp();
}

void LinesTest::TearDown()
{
    ProductBookTest::TearDown();
    // Cleared last, so the line services are still in place while the base tears down.
    SetWareSetServices({});
}

Ref<TTestWare> LinesTest::newWare(const QString &code, Currency inPrice, Currency outPrice,
                                  const QString &barCode)
{
    auto w = make<TTestWare>();
    w->SetAccountBook(book.get());
    w->ClearFields();
    w->SetValue(WareColumns().WareName, QStringLiteral("配件") + code);
    w->SetValue(WareColumns().SerialCode, code);
    w->SetValue(WareColumns().BarCode, barCode);
    w->PathIID = GUID_ModuleWare;
    w->SetValue(WareColumns().InPrice, inPrice);
    w->SetValue(WareColumns().OutPrice, outPrice);
    EXPECT_EQ(w->Save(), S_OK);
    return w;
}

// The row class follows from the kind, so the text suits the document that stores it in
// WareSetXML. Rows keep the order of the entries, and an empty list gives a set without rows.
QString LinesTest::lines(const Guid &kind, const Entries &entries)
{
    Ref<TWareSet> set = make<TWareRowset>(WareRowClassOfKind(kind)).get();
    for (const auto &[ware, number, price] : entries) {
        Ref<TWareRow> line = set->NewLine();
        line->WareIID = ware;
        line->Number = number;
        line->PerPrice = price;
        set->GetItems()->Add(identity(static_cast<IWareRow *>(line.get())));
    }
    return set->SaveToXmlText();
}

void TwoPartsTest::SetUp()
{
    LinesTest::SetUp();
    // A fatal failure or skip in the base leaves only the base's own function, so it is checked
    // again here before parts are saved into a book that may not be open.
    if (HasFatalFailure() || IsSkipped())
        return;
    partA = newWare(QStringLiteral("A-1"), Currency(8), Currency(15));
    partB = newWare(QStringLiteral("B-2"), Currency(4), Currency(9));
    room = newRoom(QStringLiteral("一号库"));
}

void InstalledTwoPartsTest::SetUp()
{
    InstallMasterData();
    InstallVoucherManagers();
    TwoPartsTest::SetUp();
}

void InstalledTwoPartsTest::TearDown()
{
    TwoPartsTest::TearDown();
    InstallVoucherManagers(false);
    SetMasterDataServices({});
}

void InstalledTwoPartsTest::receiveFiveAAndThreeB(const Guid &into)
{
    // The document's amount comes to 5 x 8 + 3 x 4 = 52.
    saveTradeDoc<TInStoreRoomElement>(
        vsPosted, into, partner,
        {{partA->GetID(), Currency(5), Currency(8)}, {partB->GetID(), Currency(3), Currency(4)}});
}

void TradeBookTest::SetUp()
{
    TwoPartsTest::SetUp();
    if (HasFatalFailure() || IsSkipped())
        return;
    partC = newWare(QStringLiteral("C-3"), Currency(6), Currency(11));
    // The two posted receipts bring in 4 A worth 2 x 8 + 2 x 11 = 38 and 3 B worth 13.5; the issue
    // after them leaves 3 A.
    saveTradeDoc<TInStoreRoomElement>(
        vsPosted, room, partner,
        {{partA->GetID(), Currency(2), Currency(8)},
         {partB->GetID(), Currency(3), *Currency::parse(QStringLiteral("4.5"))}});
    saveTradeDoc<TInStoreRoomElement>(vsPosted, room, partner, {{partA->GetID(), Currency(2), Currency(11)}});
    issuePath = saveTradeDoc<TOutStoreRoomElement>(vsPosted, room, partner,
                                                   {{partA->GetID(), Currency(1), Currency(15)}});
    saveTradeDoc<TInStoreRoomElement>(vsDraft, room, partner, {{partA->GetID(), Currency(50), Currency(1)}});
    // Must follow the receipt of B: posting takes exactly the 3 B in the room, and voiding puts
    // them back.
    saveTradeDoc<TOutStoreRoomElement>(vsInvalidPosted, room, partner,
                                       {{partB->GetID(), Currency(3), Currency(9)}});
}

} // namespace zq::test
