// The stock lists read their figures part by part for the first rows and then for every part at
// once; by either road a part the figures do not cover (no receipts at all, or none into the
// listed room) shows what the part computes for itself, and each part shows its own quantity in
// each room.
#include "support/LinesFixture.h"

#include <QSet>

#include "accountbook/DbConnection.h"
#include "documents/TradeLists.h"
#include "framework/comm/Format.h"
#include "framework/comm/Xml.h"
#include "framework/comm/CellText.h"
#include "framework/opclass/CollectionOP.h"
#include "framework/opclass/StoredRows.h"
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
    // Every cell of a list as shown, row by row in the order of the part numbers.
    template <class L> QStringList shownCells(L *list, QHash<QString, Ref<IListItemEx>> *byCode)
    {
        *byCode = loadRows(list, 0);
        QStringList codes = byCode->keys();
        codes.sort();
        QStringList cells;
        for (const QString &code : codes) {
            Ref<IListItemEx> row = byCode->value(code);
            for (int c = 0; c < row->GetColCount(); ++c)
                cells << CellViewText(row->GetColFlags(c), row->GetColValue(c));
        }
        return cells;
    }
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

// A part's texts, folder, frequency and position come from the part when it is looked up and from
// its stored row when every part is read: the lists show the same either way.
TEST_P(StockListFiguresTest, EveryCellIsTheSameWhetherPartsAreLookedUpOrReadFromTheirRows)
{
    QString positions;
    WriteXmlTagValue(second.toString(), positions, QStringLiteral("A-3-2"));
    run(Format(
        QStringLiteral("update EWare set FactorySN='F-9', OtherDeploy='12V', Manufacturer_Name='山东', "
                       "ApplyFor='挖掘机', UnitName='个', Frequency=3, StockPostionXml=%1:s where IID=%0:s;"),
        {conn->GetDialect().GuidToSQL(received->GetID()), TSqlDialect::QuoteStr(positions)}));
    // The session's copy of the part is read again, as saving the part through its form does.
    if (auto *loaded = dynamic_cast<TWareElement *>(zq()->FindLoadedWare(received->GetID()).get())) {
        ASSERT_EQ(loaded->SqlOp()->Load(), S_OK);
    }
    Ref<IStoreRoomElement> room = zq()->GetStoreRoom(second);
    ASSERT_TRUE(room);
    QStringList all[2], rooms[2];
    for (int road = 0; road < 2; ++road) {
        SCOPED_TRACE(Roads[road].first);
        TStockFigures::SetOneByOneLimit(Roads[road].second);
        QHash<QString, Ref<IListItemEx>> rows;
        all[road] = shownCells(make<TAllStoreWare>().get(), &rows);
        ASSERT_EQ(rows.size(), 2);
        Ref<IListItemEx> r = rows.value(QStringLiteral("R-1"));
        const QStringList texts = {r->GetColValue(1).toString(), r->GetColValue(2).toString(),
                                   r->GetColValue(3).toString(), r->GetColValue(4).toString(),
                                   r->GetColValue(5).toString(), r->GetColValue(8).toString()};
        EXPECT_EQ(texts,
                  QStringList({QStringLiteral("F-9"), QStringLiteral("配件R-1"), QStringLiteral("12V"),
                               QStringLiteral("山东"), QStringLiteral("挖掘机"), QStringLiteral("个")}));
        EXPECT_EQ(r->GetColValue(7).toInt(), 3);
        EXPECT_FALSE(r->GetColValue(6).toString().isEmpty());
        EXPECT_EQ(cur(r->GetColValue(14)), Currency(8));
        EXPECT_EQ(cur(r->GetColValue(17)), Currency(15 * 7));
        rooms[road] = shownCells(make<TStoreRoomStoreWare>(room.get()).get(), &rows);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.value(QStringLiteral("R-1"))->GetColValue(21).toString(), QStringLiteral("A-3-2"));
    }
    EXPECT_EQ(all[0], all[1]);
    EXPECT_EQ(rooms[0], rooms[1]);
}

// The cell set reads a row that has no element of its own through one element filled again for
// each row: read column by column, from the last row up (each cell another row), every row shows
// what the same list shows with an element made for each row as it is read.
TEST_P(StockListFiguresTest, CellsReadRowAfterRowThroughOneElementAreEachRowsOwn)
{
    for (int i = 3; i < 9; ++i) {
        Ref<TTestWare> part = newWare(QStringLiteral("P-%1").arg(i), Currency(i), Currency(2 * i + 1));
        run(Format(QStringLiteral("update EWare set Manufacturer_Name=%1:s, Frequency=%2:s where IID=%0:s;"),
                   {conn->GetDialect().GuidToSQL(part->GetID()),
                    TSqlDialect::QuoteStr(i % 2 ? QStringLiteral("山东") : QString()), QString::number(i)}));
        // Received at two prices (and one part issued past its stock) into either room.
        const Guid room = i % 3 ? first : second;
        post<TInStoreRoomElement>(room, {{part->GetID(), Currency(i), Currency(i + 2)}});
        if (i % 2)
            post<TInStoreRoomElement>(room, {{part->GetID(), Currency(1), Currency(3 * i)}});
        if (i == 8)
            post<TOutStoreRoomElement>(room, {{part->GetID(), Currency(20), Currency(9)}});
    }
    Ref<IStoreRoomElement> room = zq()->GetStoreRoom(first);
    ASSERT_TRUE(room);
    const auto cells = [this, &room](bool allParts, bool onDemand, bool acrossRows) {
        SetRowsOnDemand(onDemand);
        Ref<TDBCollection> made = allParts ? Ref<TDBCollection>(make<TAllStoreWare>().get())
                                           : Ref<TDBCollection>(make<TStoreRoomStoreWare>(room.get()).get());
        const Ref<IInterface> list = identity(static_cast<IViewElement *>(made.get()));
        query<IAccountBookSyntax>(list)->SetAccountBook(book.get());
        const Ref<IInterface> content = query<IViewElement>(list)->GetViewContent().value<Ref<IInterface>>();
        EXPECT_EQ(EnsureSynchronized(query<ISynchronizationAble>(content).get(), nullptr), S_OK);
        SetRowsOnDemand(true);
        Ref<ICellSet> set = query<ICellSet>(content);
        const int rows = set ? set->GetRows()->GetCount() : 0;
        const int columns = rows ? set->GetColumnsAble()->GetVisibleCount() : 0;
        QList<QStringList> out(rows, QStringList(columns));
        for (int c = 0; c < columns; ++c)
            for (int k = 0; k < rows; ++k) {
                const int r = acrossRows ? rows - 1 - k : k;
                out[r][c] = CellViewText(set->GetFlags(c, r), set->GetValue(c, r));
            }
        return out;
    };
    for (const auto &[road, limit] : Roads) {
        SCOPED_TRACE(road);
        for (bool allParts : {true, false}) {
            SCOPED_TRACE(allParts ? "all parts" : "one room");
            TStockFigures::SetOneByOneLimit(limit);
            const QList<QStringList> made = cells(allParts, false, false);
            ASSERT_GE(made.size(), allParts ? 8 : 5);
            EXPECT_EQ(cells(allParts, true, true), made);
        }
    }
}

// A stock list's first screen reads the parts it shows and their figures with a few statements,
// not one a part: the same few for 6 parts as for 60 (on the server the same texts, which it keeps
// compiled), in a session that has looked up none of them; and every cell shows what the
// part-by-part reading shows.
TEST_P(StockListFiguresTest, FirstScreenReadsItsPartsInAFewStatementsHoweverManyItShows)
{
    const auto firstScreen = [&](bool allParts, QStringList *statements) {
        // A session of the product's own book (its part look-ups, not the fixture's) that has looked
        // up no part yet.
        Ref<ISqlAccountBookElement> session = OpenProductBook<PlainBook>(GetParam(), dataFile, database);
        EXPECT_TRUE(session);
        if (!session)
            return QStringList();
        session->Login(Ref<IAccountElement>(user.get()), nullptr);
        others.push_back(session);
        Ref<IStoreRoomElement> room = query<IZqAccountBookElement>(session)->GetStoreRoom(first);
        Ref<TDBCollection> made = allParts ? Ref<TDBCollection>(make<TAllStoreWare>().get())
                                           : Ref<TDBCollection>(make<TStoreRoomStoreWare>(room.get()).get());
        const Ref<IInterface> list = identity(static_cast<IViewElement *>(made.get()));
        query<IAccountBookSyntax>(list)->SetAccountBook(session.get());
        const Ref<IInterface> content = query<IViewElement>(list)->GetViewContent().value<Ref<IInterface>>();
        QStringList sent;
        SetStatementObserver([&sent](const QString &sql) { sent << sql; });
        EXPECT_EQ(EnsureSynchronized(query<ISynchronizationAble>(content).get(), nullptr), S_OK);
        Ref<ICellSet> set = query<ICellSet>(content);
        // A screen of rows, as the list view draws it.
        const int rows = std::min(ShownCount(set->GetRows().get()), 40);
        const int columns = set->GetColumnsAble()->GetVisibleCount();
        QStringList cells;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                cells << CellViewText(set->GetFlags(c, r), set->GetValue(c, r));
        SetStatementObserver({});
        *statements = sent;
        cells.sort();
        return cells;
    };
    QList<Guid> parts;
    QStringList few[2], many[2];
    for (int n : {6, 60}) {
        SCOPED_TRACE(n);
        for (int i = int(parts.size()); i < n; ++i) {
            parts << newWare(QStringLiteral("M-%1").arg(i, 2, 10, QLatin1Char('0')), Currency(i + 1),
                             Currency(2 * i + 3))
                         ->GetID();
            post<TInStoreRoomElement>(first, {{parts.back(), Currency(i % 5 + 1), Currency(i + 2)}});
        }
        for (bool allParts : {true, false}) {
            SCOPED_TRACE(allParts ? "all parts" : "one room");
            QStringList sent;
            const QStringList shown = firstScreen(allParts, &sent);
            (n == 6 ? few : many)[allParts] = sent;
            EXPECT_LE(sent.size(), 8);
            // The same cells as every part and figure looked up one by one.
            TStockFigures::SetOneByOneLimit(1000000);
            SetRowsOnDemand(false);
            QStringList oneByOne;
            EXPECT_EQ(firstScreen(allParts, &oneByOne), shown);
            SetRowsOnDemand(true);
            TStockFigures::SetOneByOneLimit(200);
        }
    }
    for (bool allParts : {true, false}) {
        EXPECT_EQ(many[allParts].size(), few[allParts].size());
        if (GetParam() == Engine::Postgres) {
            EXPECT_EQ(many[allParts], few[allParts]);
        }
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
    QHash<QString, double> rQty, nQty;
    for (int c = 22; c < cols; ++c) {
        rQty.insert(r->GetColCaption(c), cur(r->GetColValue(c)).toDouble());
        nQty.insert(n->GetColCaption(c), cur(n->GetColValue(c)).toDouble());
        // Asked again: the same.
        EXPECT_EQ(cur(r->GetColValue(c)).toDouble(), rQty.value(r->GetColCaption(c)));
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
