// Every cell of the statement, ledger and line rows (caption, value, flags, hidden state) on
// both engines, with all price rights and without them, held against the table the row classes
// gave before their columns were described once.
#include "support/LinesFixture.h"
#include "support/RowDump.h"

#include <QRegularExpression>

#include "documents/AdvWareRow.h"
#include "expected/ReportRows.inc"
#include "masterdata/MasterDataInstall.h"
#include "documents/Price.h"
#include "reports/BestSeller.h"
#include "reports/C_A.h"
#include "reports/ReportsInstall.h"
#include "reports/StoreWare.h"
#include "reports/WareLedger.h"
#include "reports/YMMoney.h"

namespace zq::test {
namespace {

class ReportRowsTest : public TradeBookTest
{
protected:
    void SetUp() override
    {
        InstallMasterData();
        InstallReports();
        TradeBookTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // A stored customer and provider with opening balances and a document each, an
        // opening-stock row and a stock-take loss of A.
        run(QStringLiteral("insert into ECustomer (IID,PathIID,CustomerName,SerialCode,ReceiveAble) values "
                           "(%1,%2,'甲公司','C1',500);\r\n"
                           "insert into EProvider (IID,PathIID,ProviderName,SerialCode,PayAble) values "
                           "(%3,%4,'乙公司','P1',70);")
                .arg(lit(customer), lit(GUID_ModuleCustomer), lit(provider), lit(GUID_ModuleProvider)));
        saveTradeDoc<TOutStoreRoomElement>(vsPosted, room, customer,
                                           {{partB->GetID(), Currency(2), Currency(30)}});
        saveTradeDoc<TInStoreRoomElement>(vsPosted, room, provider,
                                          {{partC->GetID(), Currency(4), Currency(6)}});
        run(QStringLiteral("insert into RWareIn (IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID) values "
                           "(%1,%2,%3,5,7,%4);\r\ninsert into RWareIn "
                           "(IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID) "
                           "values (%5,%6,%3,-2,7,%4);")
                .arg(lit(Guid::create()), conn->QuoteStr(GUID_InitStockComeFrom.toString()),
                     lit(partA->GetID()), lit(room), lit(Guid::create()),
                     conn->QuoteStr(GUID_PLWareComeFrom.toString())));
        // Statements run their balance in date order: every stock row at a moment of its own.
        int second = 0;
        for (const char *table : {"RWareIn", "RWareOut"}) {
            QStringList ids;
            Ref<IRecordset> rs = conn->OpenRecordset(
                QStringLiteral("select IID from %1 order by PerPrice, Amount;").arg(table));
            ASSERT_TRUE(rs);
            for (; !rs->Eof(); rs->Next())
                ids << rs->Value(0).toString();
            for (const QString &id : ids)
                run(QStringLiteral("update %1 set VrDate=%2 where IID=%3;")
                        .arg(QLatin1String(table),
                             conn->DateTimeToSQL(book->GetBusinessDate() + ++second / 86400.0),
                             lit(Guid::fromStringOrNull(id))));
        }
    }
    void TearDown() override
    {
        TradeBookTest::TearDown();
        InstallReports(false);
    }

    // The rows of a list in the order read, each row's cells under a line naming it.
    template <class L> QStringList dumpList(const char *name, Ref<L> list)
    {
        list->SetAccountBook(book.get());
        EXPECT_EQ(list->SqlOp()->Synchronize(0, nullptr), S_OK);
        Ref<IInterfaceList> items = list->SqlOp()->GetItems();
        QStringList rows;
        for (int i = 0; i < items->GetCount(); ++i) {
            auto row = query<IListItemEx>(items->Get(i));
            EXPECT_TRUE(row);
            QStringList cells = DumpListRow(row.get());
            if (auto linked = query<ILinkedRow>(row))
                cells << QStringLiteral("link %1").arg(linkText(linked->GetTargetPath()));
            rows << cells.join(QLatin1Char('\n'));
        }
        // Rows of equal dates come in the engine's order: compare them as a set. Document numbers
        // and months are named by the clock's date.
        rows.replaceInStrings(QRegularExpression(QStringLiteral("'\\d{4}-\\d{1,2}-\\d{1,2}-")),
                              QStringLiteral("'D-"));
        rows.replaceInStrings(
            QRegularExpression(QStringLiteral("^0 月\\|'\\d+-\\d+'"), QRegularExpression::MultilineOption),
            QStringLiteral("0 月|'Y-M'"));
        rows.sort();
        return QStringList{QStringLiteral("### %1").arg(QString::fromUtf8(name))} + rows;
    }
    // A link as the path it leads to, named by what it is.
    QString linkText(const QString &path)
    {
        if (path.isEmpty())
            return QStringLiteral("none");
        if (path == partA->GetHref())
            return QStringLiteral("part A");
        if (path.startsWith(GUID_ModuleCustomer.toString()) ||
            path.startsWith(GUID_ModuleProvider.toString()))
            return QStringLiteral("partner");
        return QStringLiteral("document");
    }
    // The line classes' list cells over stored parts, read with the book's user.
    QStringList dumpLines()
    {
        QStringList all;
        const QList<std::pair<const char *, TWareRowClass>> classes = {
            {"TMoveAdvWareRow", &NewWareRowOf<TMoveAdvWareRow>},
            {"TAssmblyFromAdvWareRow", &NewWareRowOf<TAssemblyFromAdvWareRow>},
            {"TInAdvWareRow", &NewWareRowOf<TInAdvWareRow>},
            {"TOutAdvWareRow", &NewWareRowOf<TOutAdvWareRow>},
            {"TQuotationAdvWareRow", &NewWareRowOf<TQuotationAdvWareRow>},
        };
        for (const auto &[name, newLine] : classes) {
            Ref<TWareRow> line = newLine();
            line->GetAccountBookSyntax()->SetAccountBook(book.get());
            line->SetWare(static_cast<IWareElement *>(partA.get()));
            line->Number = Currency(2);
            line->PerPrice = Currency(12);
            all << QStringLiteral("### %1").arg(QString::fromLatin1(name))
                << DumpListRow(query<IListItemEx>(static_cast<IWareRow *>(line.get())).get());
        }
        return all;
    }
    // Every kind of part A's price guide, the customer's recent price with it.
    QStringList dumpPriceGuide(ICustomerElement *c)
    {
        QStringList all{QStringLiteral("### price guide")};
        for (int k = int(TPriceKind::OutStand); k <= int(TPriceKind::MinIn); ++k) {
            auto guide = make<TPriceGuideElement>(TPriceKind(k), static_cast<IWareElement *>(partA.get()),
                                                  query<IOrganElement>(c).get());
            all << DumpListRow(guide.get());
        }
        return all;
    }
    QStringList dumpAll()
    {
        Ref<ICustomerElement> c = zq()->GetCustomer(customer);
        Ref<IProviderElement> p = zq()->GetProvider(provider);
        EXPECT_TRUE(c && p);
        return dumpList("customer statement", make<TC_ACustomerCollection>(c.get())) +
               dumpList("provider statement", make<TC_AProviderCollection>(p.get())) +
               dumpList("part A statement",
                        make<TC_AWareCollection>(static_cast<IWareElement *>(partA.get()))) +
               dumpList("part B statement",
                        make<TC_AWareCollection>(static_cast<IWareElement *>(partB.get()))) +
               dumpList("opening stock", make<TInitStockCollection>()) +
               dumpList("stock-take", make<TPLWareCollection>()) +
               dumpList("all receipts", make<TAllInWare>()) + dumpList("all issues", make<TAllOutWare>()) +
               dumpList("provider receipts", make<TProviderInWare>(p.get())) +
               dumpList("customer issues", make<TCustomerOutWare>(c.get())) +
               dumpList("stock of all parts", make<TAllStoreWare>()) +
               dumpList("stock of the room", make<TStoreRoomStoreWare>(zq()->GetStoreRoom(room).get())) +
               dumpList("best sellers", make<TBestSellerWare>()) + dumpList("months", make<TAllYMMoney>()) +
               dumpPriceGuide(c.get()) + dumpLines();
    }
    void expectCells(const QStringList &cells, const char *expected)
    {
        const QString name =
            QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name())
                .replace(QLatin1Char('/'), QLatin1Char('_'));
        EXPECT_TRUE(SameCells(cells, expected, name));
    }

    Guid customer = Guid::create();
    Guid provider = Guid::create();
};

TEST_P(ReportRowsTest, EveryCellIsAsBeforeWithAllPriceRights)
{
    expectCells(dumpAll(), kReportRowCells);
}

TEST_P(ReportRowsTest, EveryCellIsAsBeforeWithoutPriceRights)
{
    user->masks[GUID_InPriceAuthority] = 0x1; // the reference purchase price only
    user->masks[GUID_OutPriceAuthority] = 0;
    expectCells(dumpAll(), kConcealedReportRowCells);
}

INSTANTIATE_TEST_SUITE_P(Engines, ReportRowsTest, BothEngines(), EngineName);

} // namespace
} // namespace zq::test
