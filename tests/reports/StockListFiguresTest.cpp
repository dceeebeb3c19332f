// The stock lists read their figures part by part for the first rows and then for every part at
// once; by either road a part the figures do not cover (no receipts at all, or none into the
// listed room) shows what the part computes for itself, and each part shows its own quantity in
// each room.
#include "support/LinesFixture.h"

#include <QSet>

#include "documents/TradeLists.h"
#include "framework/opclass/CollectionOP.h"
#include "masterdata/MasterDataInstall.h"
#include "reports/ReportsInstall.h"
#include "reports/StockFigures.h"
#include "reports/StoreWare.h"

namespace zq::test {
namespace {

class StockListFiguresTest : public LinesTest
{
protected:
    void SetUp() override
    {
        InstallMasterData();
        InstallReports();
        LinesTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        received = newWare(QStringLiteral("R-1"), Currency(8), Currency(15));
        neverReceived = newWare(QStringLiteral("N-2"), Currency(6), Currency(11));
        first = newRoom(QStringLiteral("一号库"));
        second = newRoom(QStringLiteral("二号库"));
        // R: 4 in at 8 and 10 into the first room, 1 issued from the second; N: 2 issued from
        // the first room without ever being received.
        post<TInStoreRoomElement>(first, {{received->GetID(), Currency(4), Currency(10)}});
        post<TInStoreRoomElement>(first, {{received->GetID(), Currency(4), Currency(8)}});
        post<TOutStoreRoomElement>(second, {{received->GetID(), Currency(1), Currency(15)}});
        post<TOutStoreRoomElement>(first, {{neverReceived->GetID(), Currency(2), Currency(11)}});
    }
    void TearDown() override
    {
        TStockFigures::SetOneByOneLimit(200);
        LinesTest::TearDown();
        InstallReports(false);
    }

    template <class T> void post(const Guid &room, const Entries &entries)
    {
        saveTradeDoc<T>(vsPosted, room, Guid::create(), entries);
    }

    void checkAllParts();
    void checkRooms();

    Ref<TTestWare> received, neverReceived;
    Guid first, second;
};

// The two roads to the figures: part by part (a screen of rows) and all parts at once.
const std::pair<const char *, int> Roads[] = {{"part by part", 200}, {"all at once", 0}};

TEST_P(StockListFiguresTest, AllPartsShowOwnPricesWhenNeverReceivedAndEachRoomsQuantity)
{
    for (const auto &[road, limit] : Roads) {
        SCOPED_TRACE(road);
        TStockFigures::SetOneByOneLimit(limit);
        ASSERT_NO_FATAL_FAILURE(checkAllParts());
    }
}

TEST_P(StockListFiguresTest, RoomWithoutReceiptsOfAPartShowsThePartsOwnRoomPrice)
{
    for (const auto &[road, limit] : Roads) {
        SCOPED_TRACE(road);
        TStockFigures::SetOneByOneLimit(limit);
        ASSERT_NO_FATAL_FAILURE(checkRooms());
    }
}

void StockListFiguresTest::checkAllParts()
{
    auto list = make<TAllStoreWare>();
    QSet<Guid> ids;
    auto rows = loadRows(list.get(), 0, &ids);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(ids.size(), 2);
    auto r = rows.value(QStringLiteral("R-1"));
    auto n = rows.value(QStringLiteral("N-2"));
    ASSERT_TRUE(r && n);
    EXPECT_EQ(cur(r->GetColValue(10)), Currency(9));
    EXPECT_EQ(cur(r->GetColValue(12)), Currency(8));
    // Never received: the part's own figures, which are its reference purchase price.
    EXPECT_EQ(cur(n->GetColValue(9)), Currency(-2));
    EXPECT_EQ(cur(n->GetColValue(10)), neverReceived->GetInPerPrice());
    EXPECT_EQ(cur(n->GetColValue(10)), Currency(6));
    EXPECT_EQ(cur(n->GetColValue(11)), Currency(-12));
    EXPECT_EQ(cur(n->GetColValue(12)), neverReceived->GetRecentInPrice());
    EXPECT_EQ(n->GetColValue(18).toString(), QString());
    // One column per room, in the order of the room list, each with that room's quantity.
    const int cols = r->GetColCount();
    ASSERT_GE(cols, 24);
    QHash<QString, int> rQty, nQty;
    for (int c = 22; c < cols; ++c) {
        rQty.insert(r->GetColCaption(c), r->GetColValue(c).toInt());
        nQty.insert(n->GetColCaption(c), n->GetColValue(c).toInt());
        // Asked again: the same.
        EXPECT_EQ(r->GetColValue(c).toInt(), rQty.value(r->GetColCaption(c)));
    }
    EXPECT_EQ(rQty.value(QStringLiteral("一号库")), 8);
    EXPECT_EQ(rQty.value(QStringLiteral("二号库")), -1);
    EXPECT_EQ(nQty.value(QStringLiteral("一号库")), -2);
    EXPECT_EQ(nQty.value(QStringLiteral("二号库")), 0);
    EXPECT_EQ(rQty.value(QStringLiteral("一号库")), received->GetStoreRoomStock(first));
    EXPECT_EQ(rQty.value(QStringLiteral("二号库")), received->GetStoreRoomStock(second));
}

void StockListFiguresTest::checkRooms()
{
    Ref<IStoreRoomElement> room = zq()->GetStoreRoom(second);
    ASSERT_TRUE(room);
    auto rows = loadRows(make<TStoreRoomStoreWare>(room.get()).get(), 0);
    ASSERT_EQ(rows.size(), 1);
    auto r = rows.value(QStringLiteral("R-1"));
    ASSERT_TRUE(r);
    EXPECT_EQ(cur(r->GetColValue(9)), Currency(-1));
    EXPECT_EQ(cur(r->GetColValue(10)), Currency(9));
    EXPECT_EQ(cur(r->GetColValue(12)), received->GetStoreRoomInPerPrice(second));
    EXPECT_EQ(cur(r->GetColValue(12)), Currency(8));
    EXPECT_EQ(r->GetColValue(19).toInt(), 1);

    Ref<IStoreRoomElement> firstRoom = zq()->GetStoreRoom(first);
    auto firstRows = loadRows(make<TStoreRoomStoreWare>(firstRoom.get()).get(), 0);
    ASSERT_EQ(firstRows.size(), 2);
    EXPECT_EQ(cur(firstRows.value(QStringLiteral("R-1"))->GetColValue(12)), Currency(9));
    EXPECT_EQ(cur(firstRows.value(QStringLiteral("N-2"))->GetColValue(12)),
              neverReceived->GetStoreRoomInPerPrice(first));
}

INSTANTIATE_TEST_SUITE_P(Engines, StockListFiguresTest, testing::Values(Engine::Sqlite, Engine::Postgres),
                         EngineName);

} // namespace
} // namespace zq::test
