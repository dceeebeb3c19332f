// The statements, ledgers, stock lists, price guide and line rows on both engines: each list's
// columns by caption, kind of cell and shown state, its rows as the list shows them (as a set:
// rows of equal dates come in the engine's order) and the totals of its summed columns, with all
// price rights and without them.
#include "support/LinesFixture.h"

#include <QRegularExpression>

#include "documents/AdvWareRow.h"
#include "masterdata/MasterDataInstall.h"
#include "documents/Price.h"
#include "reports/BestSeller.h"
#include "reports/C_A.h"
#include "reports/ReportsInstall.h"
#include "reports/StoreWare.h"
#include "reports/WareLedger.h"
#include "reports/YMMoney.h"
#include "support/ColumnChecks.h"
#include "support/LineColumnCases.h"

namespace zq::test {
namespace {

// A customer's statement: each document or opening balance with the balance run after it.
const QList<TColumnCase> kReportCustomerStatementColumns = {
    {"单据类型", cfText},
    {"单据号", cfText},
    {"公司名称", cfText},
    {"经办人", cfText},
    {"内容", cfText},
    {"金额", cfCurrency},
    {"绝对金额", cfCurrency | cfSummable, TShow::Hidden},
    {"应收余额", cfCurrency},
    {"单据日期", cfText},
    {"建立日期", cfText},
};
// A provider's statement.
const QList<TColumnCase> kReportProviderStatementColumns = {
    {"单据类型", cfText},
    {"单据号", cfText},
    {"公司名称", cfText},
    {"经办人", cfText},
    {"内容", cfText},
    {"金额", cfCurrency},
    {"绝对金额", cfCurrency | cfSummable, TShow::Hidden},
    {"应付余额", cfCurrency},
    {"单据日期", cfText},
    {"建立日期", cfText},
};
// A part's statement: the stock after each movement; receipt prices need the purchase-price rights.
const QList<TColumnCase> kReportPartStatementColumns = {
    {"单据类型", cfText},
    {"单据编号", cfText, TShow::Hidden},
    {"库房", cfText},
    {"公司名称", cfText},
    {"配件编号", cfText},
    {"配件名称", cfText},
    {"规格型号", cfText, TShow::Hidden},
    {"产地", cfText, TShow::Hidden},
    {"单位", cfText, TShow::Hidden},
    {"数量", cfNumber},
    {"绝对数量", cfNumber | cfSummable, TShow::Hidden},
    {"单价", cfCurrency, TShow::Shown, cfWithheld},
    {"金额", cfCurrency, TShow::Shown, cfWithheld},
    {"库存余量", cfNumber},
    {"单据日期", cfText},
    {"过账日期", cfText},
};
// Opening stock and stock-take rows.
const QList<TColumnCase> kReportStockRowColumns = {
    {"单据类型", cfText},
    {"库房", cfText},
    {"配件编号", cfText},
    {"工厂编码", cfText, TShow::Hidden},
    {"配件名称", cfText},
    {"规格型号", cfText},
    {"车型", cfText, TShow::Hidden},
    {"配件路径", cfText, TShow::Hidden},
    {"数量", cfNumber},
    {"单价", cfCurrency, TShow::Shown, cfWithheld},
    {"金额", cfCurrency, TShow::Shown, cfWithheld},
    {"日期", cfText},
};
// Received lines: the price and the provider need the purchase-price rights.
const QList<TColumnCase> kReportReceivedLineColumns = {
    {"配件编号", cfText},
    {"名称", cfText},
    {"规格型号", cfText},
    {"路径", cfText, TShow::Hidden},
    {"数量", cfNumber},
    {"单价", cfCurrency, TShow::Shown, cfWithheld},
    {"合计", cfCurrency | cfSummable, TShow::Shown, cfWithheld},
    {"库房", cfText},
    {"供货商", cfText, TShow::Shown, cfConcealed},
    {"日期", cfText},
    {"过账时间", cfText},
};
// Issued lines: the purchase prices beside the sale need the purchase-price rights.
const QList<TColumnCase> kReportIssuedLineColumns = {
    {"配件编号", cfText},
    {"名称", cfText},
    {"规格型号", cfText},
    {"路径", cfText, TShow::Hidden},
    {"数量", cfNumber},
    {"单价", cfCurrency},
    {"合计", cfCurrency | cfSummable},
    {"参考进价", cfCurrency, TShow::Hidden, cfConcealed},
    {"参考进价合计", cfCurrency | cfSummable, TShow::Hidden, cfConcealed},
    {"加权进价", cfCurrency, TShow::Hidden, cfConcealed},
    {"加权进价合计", cfCurrency | cfSummable, TShow::Hidden, cfConcealed},
    {"本库加权进价", cfCurrency, TShow::Hidden, cfConcealed},
    {"本库加权进价合计", cfCurrency | cfSummable, TShow::Hidden, cfConcealed},
    {"库房", cfText},
    {"客户", cfText},
    {"日期", cfText},
    {"过账时间", cfText},
};
// The stock of all parts, with a column per room.
const QList<TColumnCase> kReportAllStockColumns = {
    {"配件编号", cfText},
    {"工厂编号", cfText, TShow::Hidden},
    {"名称", cfText},
    {"规格型号", cfText},
    {"产地", cfText},
    {"车型", cfText},
    {"配件路径", cfText, TShow::Hidden},
    {"配件位置", cfNumber, TShow::Hidden},
    {"单位", cfText},
    {"总量", cfNumber | cfSummable},
    {"结存单价", cfCurrency, TShow::Shown, cfWithheld},
    {"合计(结存单价)", cfCurrency | cfSummable, TShow::Shown, cfConcealed | cfAlignRight | cfFixedWidth},
    {"最近进价", cfCurrency, TShow::Hidden, cfWithheld},
    {"合计(最近进价)", cfCurrency | cfSummable, TShow::Hidden, cfWithheld},
    {"参考进价", cfCurrency, TShow::Hidden, cfWithheld},
    {"合计(参考进价)", cfCurrency | cfSummable, TShow::Hidden, cfWithheld},
    {"参考销价", cfCurrency, TShow::Hidden, cfWithheld},
    {"合计(参考销价)", cfCurrency | cfSummable, TShow::Hidden, cfWithheld},
    {"最后入库日", cfText, TShow::Hidden},
    {"库存日", cfText, TShow::Hidden},
    {"库存月", cfText, TShow::Hidden},
    {"库存年", cfText, TShow::Hidden},
    {"总库", cfNumber, TShow::Hidden},
    {"一号库", cfNumber, TShow::Hidden},
};
// The stock of one room.
const QList<TColumnCase> kReportRoomStockColumns = {
    {"配件编号", cfText},
    {"工厂编号", cfText, TShow::Hidden},
    {"名称", cfText},
    {"规格型号", cfText, TShow::Hidden},
    {"产地", cfText, TShow::Hidden},
    {"车型", cfText, TShow::Hidden},
    {"配件路径", cfText, TShow::Hidden},
    {"配件位置", cfNumber, TShow::Hidden},
    {"单位", cfText},
    {"存量", cfNumber | cfSummable},
    {"加权进价", cfCurrency, TShow::Hidden, cfWithheld},
    {"合计(加权进价)", cfCurrency | cfSummable, TShow::Hidden, cfConcealed | cfAlignRight | cfFixedWidth},
    {"本库加权进价", cfCurrency, TShow::Shown, cfWithheld},
    {"合计(本库加权进价)", cfCurrency | cfSummable, TShow::Shown, cfConcealed | cfAlignRight | cfFixedWidth},
    {"参考进价", cfCurrency, TShow::Hidden, cfWithheld},
    {"合计(参考进价)", cfCurrency | cfSummable, TShow::Hidden, cfWithheld},
    {"参考销价", cfCurrency, TShow::Hidden, cfWithheld},
    {"合计(参考销价)", cfCurrency | cfSummable, TShow::Hidden, cfWithheld},
    {"本月入 ", cfNumber, TShow::Hidden},
    {"本月出 ", cfNumber, TShow::Hidden},
    {"库房", cfText, TShow::Hidden},
    {"仓位", cfText},
    {"最佳库存(估算)", cfNumber, TShow::Hidden},
    {"订货量(建议)", cfNumber, TShow::Hidden},
    {"订货金额(建议)", cfCurrency | cfSummable, TShow::Hidden, cfWithheld},
    {"库存评价", cfText, TShow::Hidden},
};
// Best sellers.
const QList<TColumnCase> kReportBestSellerColumns = {
    {"销量排名", cfText},
    {"配件编号", cfText},
    {"名称", cfText},
    {"规格型号", cfText, TShow::Hidden},
    {"产地", cfText, TShow::Hidden},
    {"配件路径", cfText, TShow::Hidden},
    {"总销量", cfNumber},
    {"进价(均价)", cfCurrency, TShow::Shown, cfWithheld},
    {"销价(均价)", cfCurrency},
    {"合计销价", cfCurrency | cfSummable},
    {"参考销价", cfCurrency, TShow::Hidden, cfWithheld},
    {"毛利", cfCurrency | cfSummable, TShow::Shown, cfWithheld},
    {"毛利率", cfNumber | cfPercentBar, TShow::Shown, cfWithheld},
    {"折扣率", cfNumber | cfPercentBar, TShow::Hidden, cfWithheld},
    {"本周定购量", cfNumber, TShow::Hidden},
    {"本周销量", cfNumber, TShow::Hidden},
    {"本月定购量", cfNumber, TShow::Hidden},
    {"本月销量", cfNumber},
    {"上月定购量", cfNumber, TShow::Hidden},
    {"上月销量", cfNumber, TShow::Hidden},
    {"本年定购量", cfNumber, TShow::Hidden},
    {"本年销量", cfNumber, TShow::Hidden},
    {"现有库存", cfNumber},
    {"开始销售日期", cfText, TShow::Hidden},
    {"截至销售日期", cfText, TShow::Hidden},
};
// The months' figures.
const QList<TColumnCase> kReportMonthColumns = {
    {"月", cfText},
    {"当月毛利", cfCurrency, TShow::Hidden, cfWithheld},
    {"流动资金", cfCurrency},
    {"库存价值", cfCurrency, TShow::Hidden},
    {"截至月底应收", cfCurrency},
    {"截至月底应付", cfCurrency},
    {"当月销售额", cfCurrency},
    {"当月订购额", cfCurrency},
    {"当月付款", cfCurrency},
    {"当月收款", cfCurrency},
    {"当月费用", cfCurrency},
    {"定购优惠", cfCurrency},
    {"销售优惠", cfCurrency},
    {"当月资金往来", cfCurrency},
};
// A part's price guide: a row per kind of price.
const QList<TColumnCase> kReportPriceGuideColumns = {
    {"配件编号", cfText},
    {"工厂编号", cfText, TShow::Hidden},
    {"名称", cfText},
    {"规格型号", cfText, TShow::Hidden},
    {"产地", cfText, TShow::Hidden},
    {"车型", cfText, TShow::Hidden},
    {"配件路径", cfText, TShow::Hidden},
    {"配件位置", cfText, TShow::Hidden},
    {"单位", cfText, TShow::Hidden},
    {"数量", cfNumber, TShow::Hidden},
    {"价格描述", cfText | cfAlignRight},
    {"金额", cfCurrency, TShow::Shown, cfWithheld},
};

// One list under test: its rows, already read when the case is built, together with what they must
// look like. Both tests walk the same cases. The first compares with shown and totals, the second
// with withheldShown, or with shown again where withheldShown is empty.
struct TReportCase
{
    // Goes into the failure trace, since every case runs through the same assertions and a failed
    // comparison alone would not tell which list it came from.
    const char *name;
    // The rows with where each leads.
    QList<std::pair<Ref<IListItemEx>, QString>> rows;
    // The list's full set of columns, hidden ones included, while captions picks the cells whose
    // text is compared. A column can therefore be checked here for its kind and state and be
    // missing from captions, as 经办人 is in the two partner statements.
    QList<TColumnCase> columns;
    // The captions looked at, " | " between them; "link" is where the row leads.
    const char *captions;
    // One string per expected row, its cells in the order of captions with " | " between them. The
    // order of the strings is free, because both sides are sorted before they are compared.
    // Document numbers are written as D-n and months as Y-M, the forms that shownRows puts in
    // place of the clock's date.
    QStringList shown;
    // The rows a user without the price rights sees, where they differ.
    QStringList withheldShown;
    // The totals of summed columns over the rows, with all rights.
    QList<std::pair<const char *, const char *>> totals;
};

// Builds one small book per test with known prices and quantities, and turns every list read from
// it into a TReportCase. The expected texts are worked out from exactly these movements, so one
// more receipt, issue or partner in SetUp changes stock, averages, rankings and month figures in
// many cases at once.
class ReportRowsTest : public TradeBookTest
{
protected:
    void SetUp() override
    {
        // Master data and reports are installed before the base SetUp runs, and TearDown goes the
        // other way round: the base first, then the reports. Keep that nesting when adding another
        // install here.
        InstallMasterData();
        InstallReports();
        TradeBookTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, and so does a skip, so
        // control comes back here either way. Without this check the inserts below would run on a
        // book or connection that may not have been set up. The test framework then leaves out the
        // test body but still calls TearDown.
        if (HasFatalFailure() || IsSkipped())
            return;
        // A stored customer and provider with opening balances and a document each, an
        // opening-stock row and a stock-take loss of A.
        run(QStringLiteral("insert into ECustomer (IID,PathIID,CustomerName,SerialCode,ReceiveAble) values "
                           "(%1,%2,'甲公司','C1',500);\r\n"
                           "insert into EProvider (IID,PathIID,ProviderName,SerialCode,PayAble) values "
                           "(%3,%4,'乙公司','P1',70);")
                .arg(lit(customer), lit(GUID_ModuleCustomer), lit(provider), lit(GUID_ModuleProvider)));
        // Issues 2 of part B at 30, which makes 60.00 and takes the customer from 500 to the
        // expected balance of 560.00. The customer statement expects this document as D-3, so
        // another document saved earlier in SetUp may shift the number.
        saveTradeDoc<TOutStoreRoomElement>(vsPosted, room, customer,
                                           {{partB->GetID(), Currency(2), Currency(30)}});
        // Receives 4 of part C at 6, which makes 24.00 and takes what is owed to the provider from
        // 70 to 94.00. It is the only receipt with a provider, so it is the single row of the
        // provider receipts case. The provider statement expects it as D-4.
        saveTradeDoc<TInStoreRoomElement>(vsPosted, room, provider,
                                          {{partC->GetID(), Currency(4), Currency(6)}});
        // Both rows go straight into the receipts table without a document. ComeFrom alone sets
        // them apart, as opening stock or as a stock-take. The loss is a receipt of -2 at the same
        // price of 7, so it lowers both quantity and value: 5 at 7 less 2 at 7 leaves 3 worth 21.
        // The numbered places %3 and %4 are used by both inserts.
        run(QStringLiteral("insert into RWareIn (IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID) values "
                           "(%1,%2,%3,5,7,%4);\r\ninsert into RWareIn "
                           "(IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID) "
                           "values (%5,%6,%3,-2,7,%4);")
                .arg(lit(Guid::create()), TSqlDialect::QuoteStr(GUID_InitStockComeFrom.toString()),
                     lit(partA->GetID()), lit(room), lit(Guid::create()),
                     TSqlDialect::QuoteStr(GUID_PLWareComeFrom.toString())));
        // Statements run their balance in date order: every stock row at a moment of its own.
        int second = 0;
        // The counter runs on from the first table to the second, so every issue is dated after
        // every receipt. Six receipt rows take seconds 1 to 6 and the two issues take 7 and 8.
        // Restarting it per table would give receipts and issues equal moments and leave the
        // running balances to chance.
        for (const char *table : {"RWareIn", "RWareOut"}) {
            QStringList ids;
            // Ordering by price and then quantity gives the rows the same sequence on both
            // engines, whatever their random ids are. Quantity is needed for part A's two rows at
            // 7: the loss of -2 comes before the opening 5. All ids are collected before the first
            // update, so the table is not changed while it is being walked.
            Ref<IRecordset> rs = conn->OpenRecordset(
                QStringLiteral("select IID from %1 order by PerPrice, Amount;").arg(table));
            ASSERT_TRUE(rs);
            for (; !rs->Eof(); rs->Next())
                ids << rs->Value(0).toString();
            // Dates count in days, so second / 86400.0 adds whole seconds to the business date;
            // the divisor must stay a floating-point number, or the result would be 0. For part A
            // the order becomes -2, 5, 2 at 8, 2 at 11, then the issue of 1, which gives the
            // expected balances -2, 3, 5, 7 and 6.
            for (const QString &id : ids)
                run(QStringLiteral("update %1 set VrDate=%2 where IID=%3;")
                        .arg(QLatin1String(table),
                             conn->GetDialect().DateTimeToSQL(book->GetBusinessDate() + ++second / 86400.0),
                             lit(Guid::fromStringOrNull(id))));
        }
    }
    // Runs even when SetUp stopped early, so it must not count on the partners or movements being
    // there. The reports are taken out only after the base has finished with the book.
    void TearDown() override
    {
        TradeBookTest::TearDown();
        InstallReports(false);
    }

    // The rows of a list in the order read, each with where it leads.
    template <class L> QList<std::pair<Ref<IListItemEx>, QString>> listRows(Ref<L> list)
    {
        // The list gets its book first, because the Synchronize call that follows reads the rows
        // from it. The checks here are EXPECT and not ASSERT, since a fatal assertion cannot be
        // used in a function that returns a value. A failed read shows up again as an empty case
        // in the tests.
        list->SetAccountBook(book.get());
        EXPECT_EQ(list->SqlOp()->Synchronize(0, nullptr), S_OK);
        Ref<IInterfaceList> items = list->SqlOp()->GetItems();
        QList<std::pair<Ref<IListItemEx>, QString>> rows;
        for (int i = 0; i < items->GetCount(); ++i) {
            auto row = query<IListItemEx>(items->Get(i));
            EXPECT_TRUE(row);
            // Not every row has a link. One without ILinkedRow gets a null string, which is
            // different from the "none" that linkText gives for a row whose path is empty. Cases
            // with such rows leave "link" out of their captions.
            auto linked = query<ILinkedRow>(row);
            rows << std::pair{row, linked ? linkText(linked->GetTargetPath()) : QString()};
        }
        return rows;
    }
    // A link as the path it leads to, named by what it is.
    QString linkText(const QString &path)
    {
        // Paths hold ids made anew for each run, so they cannot be written into expected rows;
        // this reduces them to fixed words. The tests go from the narrowest to the widest: no
        // path, exactly part A, anything below the customer or provider module, and then the rest.
        // Only part A is recognised as a part, so the stock rows of B-2 and C-3 are expected with
        // the word document.
        if (path.isEmpty())
            return QStringLiteral("none");
        if (path == partA->GetHref())
            return QStringLiteral("part A");
        if (path.startsWith(GUID_ModuleCustomer.toString()) ||
            path.startsWith(GUID_ModuleProvider.toString()))
            return QStringLiteral("partner");
        return QStringLiteral("document");
    }
    // A line of the class over part A, 2 at 12, read with the book's user.
    QList<std::pair<Ref<IListItemEx>, QString>> lineRow(TWareRowClass newLine)
    {
        // The line stands alone, outside any document, and newLine decides its class, so the same
        // input shows how each kind of line presents it. With 2 at 12 the total is 24.00, and at
        // the average cost of 8.43 the cost total is 16.86. The returned link is empty, as no line
        // case asks for it.
        Ref<TWareRow> line = newLine();
        // The book is set before the part, quantity and price. The line's stock of 6 and cost of
        // 8.43 come from the book's movements and not from anything given here.
        line->GetAccountBookSyntax()->SetAccountBook(book.get());
        line->SetWare(static_cast<IWareElement *>(partA.get()));
        line->Number = Currency(2);
        line->PerPrice = Currency(12);
        return {{query<IListItemEx>(static_cast<IWareRow *>(line.get())), QString()}};
    }
    // Every kind of part A's price guide, the customer's recent price with it.
    QList<std::pair<Ref<IListItemEx>, QString>> priceGuideRows(ICustomerElement *c)
    {
        QList<std::pair<Ref<IListItemEx>, QString>> rows;
        // The loop walks the numeric values of TPriceKind, so it relies on the kinds from OutStand
        // to MinIn following each other without gaps. The case expects eleven rows; a kind added
        // inside the range needs a new expected row, and one added outside it is not covered.
        for (int k = int(TPriceKind::OutStand); k <= int(TPriceKind::MinIn); ++k) {
            // The customer is given to every kind, though only one expected row carries its name.
            // That row, 甲公司最近销价, is expected at 15.00 although the customer's one document holds
            // part B only. Part A was sold just once, so all six sale prices are 15.00, while the
            // purchase prices differ: highest 11.00, lowest 7.00, average 8.43.
            auto guide = make<TPriceGuideElement>(TPriceKind(k), static_cast<IWareElement *>(partA.get()),
                                                  query<IOrganElement>(c).get());
            rows << std::pair{query<IListItemEx>(static_cast<IListItemEx *>(guide.get())), QString()};
        }
        return rows;
    }
    // Part A: 5 opening at 7, received 2 at 8 and 2 at 11, issued 1 at 15, 2 lost in a stock-take.
    // Part B: received 3 at 4.50, issued 2 at 30 to the customer; part C: received 4 at 6 from the
    // provider. The customer opened owing 500, the provider owed 70.
    QList<TReportCase> reportCases()
    {
        // Part A's average price counts every receipt row, the stock-take loss included: 35 + 16 +
        // 22 - 14 = 59 for 7 pieces, or 8.43. The issue does not change it. Stock is 7 - 1 = 6,
        // and its value is expected as 6 times the rounded price, 50.58, not the 50.57 that the
        // unrounded price would give.
        Ref<ICustomerElement> c = zq()->GetCustomer(customer);
        Ref<IProviderElement> p = zq()->GetProvider(provider);
        // This records a missing partner but does not stop the function, which still has to return
        // a list. The loaded objects are needed below for the two statements, the provider's
        // receipts, the customer's issues and the price guide.
        EXPECT_TRUE(c && p);
        // Some figures tie the cases together. Sales are 15 + 60 = 75.00 and profit is 6.57 +
        // 51.00 = 57.57 in both best sellers and months. Monthly purchases are 38 + 13.50 + 24 =
        // 75.50, without opening stock and stock-take, while all receipts add 35 and take off 14
        // to reach 96.50. Best sellers round the profit ratio to two decimals, so 51 / 9 shows as
        // 567.00%, but the issue line keeps 7.14 / 16.86 as 42.35%.
        return {
            {"customer statement",
             listRows(make<TC_ACustomerCollection>(c.get())),
             kReportCustomerStatementColumns,
             "单据类型 | 单据号 | 公司名称 | 内容 | 金额 | 绝对金额 | 应收余额 | 单据日期 | 建立日期 | link",
             {"出库单 | D-3 | 甲公司 | 应收 | 60.00 | 60.00 | 560.00 | dated | dated | document",
              "期初应收 |  | 甲公司 | 期初应收 | 500.00 | 500.00 | 500.00 | dated |  | partner"},
             {},
             {{"绝对金额", "560.00"}}},
            {"provider statement",
             listRows(make<TC_AProviderCollection>(p.get())),
             kReportProviderStatementColumns,
             "单据类型 | 单据号 | 公司名称 | 内容 | 金额 | 绝对金额 | 应付余额 | 单据日期 | 建立日期 | link",
             {"入库单 | D-4 | 乙公司 | 应付 | 24.00 | 24.00 | 94.00 | dated | dated | document",
              "期初应付 |  | 乙公司 | 期初应付 | 70.00 | 70.00 | 70.00 | dated |  | partner"},
             {},
             {{"绝对金额", "94.00"}}},
            {"part A statement",
             listRows(make<TC_AWareCollection>(static_cast<IWareElement *>(partA.get()))),
             kReportPartStatementColumns,
             "单据类型 | 库房 | 配件编号 | 配件名称 | 单位 | 数量 | 绝对数量 | 单价 | 金额 | 库存余量 | "
             "单据日期 | 过账日期 | link",
             {"入库 | 一号库 | A-1 | 配件A-1 | 件 | 2 | 2 | 11.00 | 22.00 | 7 | dated | dated | document",
              "入库 | 一号库 | A-1 | 配件A-1 | 件 | 2 | 2 | 8.00 | 16.00 | 5 | dated | dated | document",
              "出库 | 一号库 | A-1 | 配件A-1 | 件 | 1 | -1 | 15.00 | 15.00 | 6 | dated | dated | document",
              "期初结存 | 一号库 | A-1 | 配件A-1 | 件 | 5 | 5 | 7.00 | 35.00 | 3 | dated | dated | document",
              "盘溢(损) | 一号库 | A-1 | 配件A-1 | 件 | -2 | -2 | 7.00 | -14.00 | -2 | dated | dated | "
              "document"},
             {"入库 | 一号库 | A-1 | 配件A-1 | 件 | 2 | 2 | *** | *** | 5 | dated | dated | document",
              "入库 | 一号库 | A-1 | 配件A-1 | 件 | 2 | 2 | *** | *** | 7 | dated | dated | document",
              "出库 | 一号库 | A-1 | 配件A-1 | 件 | 1 | -1 | 15.00 | 15.00 | 6 | dated | dated | document",
              "期初结存 | 一号库 | A-1 | 配件A-1 | 件 | 5 | 5 | *** | *** | 3 | dated | dated | document",
              "盘溢(损) | 一号库 | A-1 | 配件A-1 | 件 | -2 | -2 | *** | *** | -2 | dated | dated | document"},
             {{"绝对数量", "6"}}},
            {"part B statement",
             listRows(make<TC_AWareCollection>(static_cast<IWareElement *>(partB.get()))),
             kReportPartStatementColumns,
             "单据类型 | 库房 | 公司名称 | 配件编号 | 配件名称 | 单位 | 数量 | 绝对数量 | 单价 | 金额 | "
             "库存余量 | 单据日期 | 过账日期 | link",
             {"入库 | 一号库 |  | B-2 | 配件B-2 | 件 | 3 | 3 | 4.50 | 13.50 | 3 | dated | dated | document",
              "出库 | 一号库 | 甲公司 | B-2 | 配件B-2 | 件 | 2 | -2 | 30.00 | 60.00 | 1 | dated | dated | "
              "document"},
             {"入库 | 一号库 |  | B-2 | 配件B-2 | 件 | 3 | 3 | *** | *** | 3 | dated | dated | document",
              "出库 | 一号库 | 甲公司 | B-2 | 配件B-2 | 件 | 2 | -2 | 30.00 | 60.00 | 1 | dated | dated | "
              "document"},
             {{"绝对数量", "1"}}},
            {"opening stock",
             listRows(make<TInitStockCollection>()),
             kReportStockRowColumns,
             "单据类型 | 库房 | 配件编号 | 配件名称 | 配件路径 | 数量 | 单价 | 金额 | 日期 | link",
             {"期初结存 | 一号库 | A-1 | 配件A-1 | 配件目录 | 5 | 7.00 | 35.00 | dated | part A"},
             {"期初结存 | 一号库 | A-1 | 配件A-1 | 配件目录 | 5 | *** | *** | dated | part A"},
             {}},
            {"stock-take",
             listRows(make<TPLWareCollection>()),
             kReportStockRowColumns,
             "单据类型 | 库房 | 配件编号 | 配件名称 | 配件路径 | 数量 | 单价 | 金额 | 日期 | link",
             {"盘溢(损) | 一号库 | A-1 | 配件A-1 | 配件目录 | -2 | 7.00 | -14.00 | dated | part A"},
             {"盘溢(损) | 一号库 | A-1 | 配件A-1 | 配件目录 | -2 | *** | *** | dated | part A"},
             {}},
            {"all receipts",
             listRows(make<TAllInWare>()),
             kReportReceivedLineColumns,
             "配件编号 | 名称 | 路径 | 数量 | 单价 | 合计 | 库房 | 供货商 | 日期 | 过账时间 | link",
             {"A-1 | 配件A-1 | 配件目录 | -2 | 7.00 | -14.00 | 一号库 |  | dated | dated | document",
              "A-1 | 配件A-1 | 配件目录 | 2 | 11.00 | 22.00 | 一号库 |  | dated | dated | document",
              "A-1 | 配件A-1 | 配件目录 | 2 | 8.00 | 16.00 | 一号库 |  | dated | dated | document",
              "A-1 | 配件A-1 | 配件目录 | 5 | 7.00 | 35.00 | 一号库 |  | dated | dated | part A",
              "B-2 | 配件B-2 | 配件目录 | 3 | 4.50 | 13.50 | 一号库 |  | dated | dated | document",
              "C-3 | 配件C-3 | 配件目录 | 4 | 6.00 | 24.00 | 一号库 | 乙公司 | dated | dated | document"},
             {"A-1 | 配件A-1 | 配件目录 | -2 | *** | *** | 一号库 | *** | dated | dated | document",
              "A-1 | 配件A-1 | 配件目录 | 2 | *** | *** | 一号库 | *** | dated | dated | document",
              "A-1 | 配件A-1 | 配件目录 | 2 | *** | *** | 一号库 | *** | dated | dated | document",
              "A-1 | 配件A-1 | 配件目录 | 5 | *** | *** | 一号库 | *** | dated | dated | part A",
              "B-2 | 配件B-2 | 配件目录 | 3 | *** | *** | 一号库 | *** | dated | dated | document",
              "C-3 | 配件C-3 | 配件目录 | 4 | *** | *** | 一号库 | *** | dated | dated | document"},
             {{"合计", "96.50"}}},
            {"all issues",
             listRows(make<TAllOutWare>()),
             kReportIssuedLineColumns,
             "配件编号 | 名称 | 路径 | 数量 | 单价 | 合计 | 参考进价 | 参考进价合计 | 加权进价 | "
             "加权进价合计 | 本库加权进价 | 本库加权进价合计 | 库房 | 客户 | 日期 | 过账时间 | link",
             {"A-1 | 配件A-1 | 配件目录 | 1 | 15.00 | 15.00 | 8.00 | 8.00 | 8.43 | 8.43 | 8.43 | 8.43 | "
              "一号库 |  | dated | dated | document",
              "B-2 | 配件B-2 | 配件目录 | 2 | 30.00 | 60.00 | 4.00 | 8.00 | 4.50 | 9.00 | 4.50 | 9.00 | "
              "一号库 | 甲公司 | dated | dated | document"},
             {"A-1 | 配件A-1 | 配件目录 | 1 | 15.00 | 15.00 | *** | *** | *** | *** | *** | *** | 一号库 |  "
              "| dated | dated | document",
              "B-2 | 配件B-2 | 配件目录 | 2 | 30.00 | 60.00 | *** | *** | *** | *** | *** | *** | 一号库 | "
              "甲公司 | dated | dated | document"},
             {{"合计", "75.00"},
              {"参考进价合计", "16.00"},
              {"加权进价合计", "17.43"},
              {"本库加权进价合计", "17.43"}}},
            {"provider receipts",
             listRows(make<TProviderInWare>(p.get())),
             kReportReceivedLineColumns,
             "配件编号 | 名称 | 路径 | 数量 | 单价 | 合计 | 库房 | 供货商 | 日期 | 过账时间 | link",
             {"C-3 | 配件C-3 | 配件目录 | 4 | 6.00 | 24.00 | 一号库 | 乙公司 | dated | dated | document"},
             {"C-3 | 配件C-3 | 配件目录 | 4 | *** | *** | 一号库 | *** | dated | dated | document"},
             {{"合计", "24.00"}}},
            {"customer issues",
             listRows(make<TCustomerOutWare>(c.get())),
             kReportIssuedLineColumns,
             "配件编号 | 名称 | 路径 | 数量 | 单价 | 合计 | 参考进价 | 参考进价合计 | 加权进价 | "
             "加权进价合计 | 本库加权进价 | 本库加权进价合计 | 库房 | 客户 | 日期 | 过账时间 | link",
             {"B-2 | 配件B-2 | 配件目录 | 2 | 30.00 | 60.00 | 4.00 | 8.00 | 4.50 | 9.00 | 4.50 | 9.00 | "
              "一号库 | 甲公司 | dated | dated | document"},
             {"B-2 | 配件B-2 | 配件目录 | 2 | 30.00 | 60.00 | *** | *** | *** | *** | *** | *** | 一号库 | "
              "甲公司 | dated | dated | document"},
             {{"合计", "60.00"},
              {"参考进价合计", "8.00"},
              {"加权进价合计", "9.00"},
              {"本库加权进价合计", "9.00"}}},
            {"stock of all parts",
             listRows(make<TAllStoreWare>()),
             kReportAllStockColumns,
             "配件编号 | 名称 | 配件路径 | 配件位置 | 单位 | 总量 | 结存单价 | 合计(结存单价) | 最近进价 | "
             "合计(最近进价) | 参考进价 | 合计(参考进价) | 参考销价 | 合计(参考销价) | 最后入库日 | 库存日 | "
             "库存月 | 库存年 | 总库 | 一号库 | link",
             {"A-1 | 配件A-1 | 配件目录 | 0 | 件 | 6 | 8.43 | 50.58 | 7.00 | 42.00 | 8.00 | 48.00 | 15.00 | "
              "90.00 | dated | 0 | 0 | 0 | 0 | 6 | part A",
              "B-2 | 配件B-2 | 配件目录 | 0 | 件 | 1 | 4.50 | 4.50 | 4.50 | 4.50 | 4.00 | 4.00 | 9.00 | 9.00 "
              "| dated | 0 | 0 | 0 | 0 | 1 | document",
              "C-3 | 配件C-3 | 配件目录 | 0 | 件 | 4 | 6.00 | 24.00 | 6.00 | 24.00 | 6.00 | 24.00 | 11.00 | "
              "44.00 | dated | 0 | 0 | 0 | 0 | 4 | document"},
             {"A-1 | 配件A-1 | 配件目录 | 0 | 件 | 6 | *** | *** | *** | *** | *** | *** | *** | *** | dated "
              "| 0 | 0 | 0 | 0 | 6 | part A",
              "B-2 | 配件B-2 | 配件目录 | 0 | 件 | 1 | *** | *** | *** | *** | *** | *** | *** | *** | dated "
              "| 0 | 0 | 0 | 0 | 1 | document",
              "C-3 | 配件C-3 | 配件目录 | 0 | 件 | 4 | *** | *** | *** | *** | *** | *** | *** | *** | dated "
              "| 0 | 0 | 0 | 0 | 4 | document"},
             {{"合计(结存单价)", "79.08"},
              {"合计(最近进价)", "70.50"},
              {"合计(参考进价)", "76.00"},
              {"合计(参考销价)", "143.00"}}},
            {"stock of the room",
             listRows(make<TStoreRoomStoreWare>(zq()->GetStoreRoom(room).get())),
             kReportRoomStockColumns,
             "配件编号 | 名称 | 配件路径 | 配件位置 | 单位 | 存量 | 加权进价 | 合计(加权进价) | 本库加权进价 "
             "| 合计(本库加权进价) | 参考进价 | 合计(参考进价) | 参考销价 | 合计(参考销价) | 本月入  | "
             "本月出  | 库房 | 最佳库存(估算) | 订货量(建议) | 订货金额(建议) | 库存评价 | link",
             {"A-1 | 配件A-1 | 配件目录 | 0 | 件 | 6 | 8.43 | 50.58 | 8.43 | 50.58 | 8.00 | 48.00 | 15.00 | "
              "90.00 | 7 | 1 | 一号库 | 0 | 0 | 0.00 | 新品 | part A",
              "B-2 | 配件B-2 | 配件目录 | 0 | 件 | 1 | 4.50 | 4.50 | 4.50 | 4.50 | 4.00 | 4.00 | 9.00 | 9.00 "
              "| 3 | 2 | 一号库 | 0 | 0 | 0.00 | 新品 | document",
              "C-3 | 配件C-3 | 配件目录 | 0 | 件 | 4 | 6.00 | 24.00 | 6.00 | 24.00 | 6.00 | 24.00 | 11.00 | "
              "44.00 | 4 | 0 | 一号库 | 0 | 0 | 0.00 | 新品 | document"},
             {"A-1 | 配件A-1 | 配件目录 | 0 | 件 | 6 | *** | *** | *** | *** | *** | *** | *** | *** | 7 | 1 "
              "| 一号库 | 0 | 0 | *** | 新品 | part A",
              "B-2 | 配件B-2 | 配件目录 | 0 | 件 | 1 | *** | *** | *** | *** | *** | *** | *** | *** | 3 | 2 "
              "| 一号库 | 0 | 0 | *** | 新品 | document",
              "C-3 | 配件C-3 | 配件目录 | 0 | 件 | 4 | *** | *** | *** | *** | *** | *** | *** | *** | 4 | 0 "
              "| 一号库 | 0 | 0 | *** | 新品 | document"},
             {{"存量", "11"},
              {"合计(加权进价)", "79.08"},
              {"合计(本库加权进价)", "79.08"},
              {"合计(参考进价)", "76.00"},
              {"合计(参考销价)", "143.00"},
              {"订货金额(建议)", "0.00"}}},
            {"best sellers",
             listRows(make<TBestSellerWare>()),
             kReportBestSellerColumns,
             "销量排名 | 配件编号 | 名称 | 配件路径 | 总销量 | 进价(均价) | 销价(均价) | 合计销价 | 参考销价 "
             "| 毛利 | 毛利率 | 折扣率 | 本周定购量 | 本周销量 | 本月定购量 | 本月销量 | 上月定购量 | "
             "上月销量 | 本年定购量 | 本年销量 | 现有库存 | 开始销售日期 | 截至销售日期 | link",
             {"1 | B-2 | 配件B-2 | 配件目录 | 2 | 4.50 | 30.00 | 60.00 | 9.00 | 51.00 | 567.00% | 333.33% | "
              "3 | "
              "2 | 3 | 2 | 0 | 0 | 3 | 2 | 1 | dated | dated | document",
              "2 | A-1 | 配件A-1 | 配件目录 | 1 | 8.43 | 15.00 | 15.00 | 15.00 | 6.57 | 78.00% | 100.00% | 7 "
              "| 1 | "
              "7 | 1 | 0 | 0 | 7 | 1 | 6 | dated | dated | part A"},
             {"1 | B-2 | 配件B-2 | 配件目录 | 2 | *** | 30.00 | 60.00 | *** | *** | *** | *** | 3 | 2 | "
              "3 | 2 | 0 | 0 | 3 | 2 | 1 | dated | dated | document",
              "2 | A-1 | 配件A-1 | 配件目录 | 1 | *** | 15.00 | 15.00 | *** | *** | *** | *** | 7 | 1 "
              "| 7 "
              "| 1 | 0 | 0 | 7 | 1 | 6 | dated | dated | part A"},
             {{"合计销价", "75.00"}, {"毛利", "57.57"}}},
            {"months",
             listRows(make<TAllYMMoney>()),
             kReportMonthColumns,
             "月 | 当月毛利 | 流动资金 | 库存价值 | 截至月底应收 | 截至月底应付 | 当月销售额 | 当月订购额 | "
             "当月付款 | 当月收款 | 当月费用 | 定购优惠 | 销售优惠 | 当月资金往来",
             {"Y-M | 57.57 | 0.00 | 未计算 | 575.00 | 145.50 | 75.00 | 75.50 | 0.00 | 0.00 | 0.00 | 0.00 | "
              "0.00 | 0.00"},
             {"Y-M | *** | 0.00 | 未计算 | 575.00 | 145.50 | 75.00 | 75.50 | 0.00 | 0.00 | 0.00 | 0.00 | "
              "0.00 | 0.00"},
             {}},
            {"price guide",
             priceGuideRows(c.get()),
             kReportPriceGuideColumns,
             "配件编号 | 名称 | 配件路径 | 配件位置 | 单位 | 数量 | 价格描述 | 金额",
             {"A-1 | 配件A-1 | 配件目录 | 仓位描述 | 件 | 数量 | 参考销价 | 15.00",
              "A-1 | 配件A-1 | 配件目录 | 仓位描述 | 件 | 数量 | 最近销价 | 15.00",
              "A-1 | 配件A-1 | 配件目录 | 仓位描述 | 件 | 数量 | 销售均价 | 15.00",
              "A-1 | 配件A-1 | 配件目录 | 仓位描述 | 件 | 数量 | 最高销价 | 15.00",
              "A-1 | 配件A-1 | 配件目录 | 仓位描述 | 件 | 数量 | 最低销价 | 15.00",
              "A-1 | 配件A-1 | 配件目录 | 仓位描述 | 件 | 数量 | 甲公司最近销价 | 15.00",
              "A-1 | 配件A-1 | 配件目录 | 仓位描述 | 件 | 数量 | 参考进价 | 8.00",
              "A-1 | 配件A-1 | 配件目录 | 仓位描述 | 件 | 数量 | 进货均价 | 8.43",
              "A-1 | 配件A-1 | 配件目录 | 仓位描述 | 件 | 数量 | 最近进价 | 7.00",
              "A-1 | 配件A-1 | 配件目录 | 仓位描述 | 件 | 数量 | 最高进价 | 11.00",
              "A-1 | 配件A-1 | 配件目录 | 仓位描述 | 件 | 数量 | 最低进价 | 7.00"},
             {"A-1 | 配件A-1 | 配件目录 | 仓位描述 | 件 | 数量 | 参考销价 | ***",
              "A-1 | 配件A-1 | 配件目录 | 仓位描述 | 件 | 数量 | 最近销价 | ***",
              "A-1 | 配件A-1 | 配件目录 | 仓位描述 | 件 | 数量 | 销售均价 | ***",
              "A-1 | 配件A-1 | 配件目录 | 仓位描述 | 件 | 数量 | 最高销价 | ***",
              "A-1 | 配件A-1 | 配件目录 | 仓位描述 | 件 | 数量 | 最低销价 | ***",
              "A-1 | 配件A-1 | 配件目录 | 仓位描述 | 件 | 数量 | 甲公司最近销价 | ***",
              "A-1 | 配件A-1 | 配件目录 | 仓位描述 | 件 | 数量 | 参考进价 | ***",
              "A-1 | 配件A-1 | 配件目录 | 仓位描述 | 件 | 数量 | 进货均价 | ***",
              "A-1 | 配件A-1 | 配件目录 | 仓位描述 | 件 | 数量 | 最近进价 | ***",
              "A-1 | 配件A-1 | 配件目录 | 仓位描述 | 件 | 数量 | 最高进价 | ***",
              "A-1 | 配件A-1 | 配件目录 | 仓位描述 | 件 | 数量 | 最低进价 | ***"},
             {}},
            {"transfer line",
             lineRow(&NewWareRowOf<TMoveAdvWareRow>),
             MoveLineListColumns(),
             "配件编号 | 名称 | 配件路径 | 单位 | 数量 | 库存数 | 单价 | 合计 | 成本价 | 成本合计 | 销价 | "
             "销价合计",
             {"A-1 | 配件A-1 | 配件目录 | 件 | 2 | 6 | 12.00 | 24.00 | 8.43 | 16.86 | 15.00 | 30.00"},
             {"A-1 | 配件A-1 | 配件目录 | 件 | 2 | 6 | *** | *** | *** | *** | *** | ***"},
             {{"数量", "2"}, {"合计", "24.00"}, {"成本合计", "16.86"}, {"销价合计", "30.00"}}},
            {"assembly line",
             lineRow(&NewWareRowOf<TAssemblyFromAdvWareRow>),
             AssemblyLineListColumns(),
             "配件编号 | 名称 | 库存数 | 成本价 | 装配成本 | 单位 | 数量 | 单价 | 合计",
             {"A-1 | 配件A-1 | 6 | 8.43 | 0.00 | 件 | 2 | 12.00 | 24.00"},
             {"A-1 | 配件A-1 | 6 | *** | *** | 件 | 2 | *** | ***"},
             {{"数量", "2"}, {"合计", "24.00"}}},
            {"receipt line",
             lineRow(&NewWareRowOf<TInAdvWareRow>),
             ReceiptLineListColumns(),
             "配件编号 | 名称 | 配件路径 | 库存数 | 成本价 | 成本合计 | 单位 | 数量 | 单价 | 合计",
             {"A-1 | 配件A-1 | 配件目录 | 6 | 8.43 | 16.86 | 件 | 2 | 12.00 | 24.00"},
             {"A-1 | 配件A-1 | 配件目录 | 6 | *** | *** | 件 | 2 | 12.00 | 24.00"},
             {{"成本合计", "16.86"}, {"数量", "2"}, {"合计", "24.00"}}},
            {"issue line",
             lineRow(&NewWareRowOf<TOutAdvWareRow>),
             IssueLineListColumns(),
             "配件编号 | 名称 | 配件路径 | 单位 | 库存数 | 数量 | 单价 | 合计 | 成本价 | 成本合计 | 毛利 | "
             "毛利率 | 参考单价 | 销售折扣",
             {"A-1 | 配件A-1 | 配件目录 | 件 | 6 | 2 | 12.00 | 24.00 | 8.43 | 16.86 | 7.14 | 42.35% | 15.00 "
              "| 80.00%"},
             {"A-1 | 配件A-1 | 配件目录 | 件 | 6 | 2 | 12.00 | 24.00 | *** | *** | *** | *** | *** | ***"},
             {{"数量", "2"}, {"合计", "24.00"}, {"成本合计", "16.86"}, {"毛利", "7.14"}}},
            {"quotation line",
             lineRow(&NewWareRowOf<TQuotationAdvWareRow>),
             QuotationLineListColumns(),
             "配件编号 | 名称 | 配件路径 | 库存数 | 单位 | 数量 | 成本价 | 成本合计 | 单价 | 合计",
             {"A-1 | 配件A-1 | 配件目录 | 6 | 件 | 2 | 8.43 | 16.86 | 12.00 | 24.00"},
             {"A-1 | 配件A-1 | 配件目录 | 6 | 件 | 2 | *** | *** | 12.00 | 24.00"},
             {{"数量", "2"}, {"成本合计", "16.86"}, {"合计", "24.00"}}},
        };
    }
    // The rows as shown, sorted; document numbers and months are named by the clock's date.
    static QStringList shownRows(const TReportCase &c)
    {
        // The separator is exactly one space, a bar and one space, so any further space belongs to
        // the caption. The room's columns 本月入 and 本月出 end in a space of their own; this is why two
        // spaces stand before the bar in that case, and trimming them would lose the columns.
        QStringList captions = QString::fromUtf8(c.captions).split(QStringLiteral(" | "));
        // "link" is not a column of the list, so it is taken off before the cells are looked up
        // and its word is added after them. It is recognised only as the last caption.
        const bool linked = captions.last() == QLatin1String("link");
        if (linked)
            captions.removeLast();
        QStringList rows;
        for (const auto &[row, link] : c.rows) {
            QString text = ShownCells(row.get(), captions);
            if (linked)
                text += QStringLiteral(" | ") + link;
            // Document numbers start with the day they were made, so year, month, day and the
            // hyphen after them are cut down to D-, leaving for example D-3. The closing hyphen is
            // part of the pattern, so a plain date is not touched.
            text.replace(QRegularExpression(QStringLiteral("\\d{4}-\\d{1,2}-\\d{1,2}-")),
                         QStringLiteral("D-"));
            // Only a month in the first cell is replaced, as the pattern is tied to the start of
            // the row. The space it needs after the month is the first character of the separator,
            // so it is put back with Y-M.
            text.replace(QRegularExpression(QStringLiteral("^\\d{4}-\\d{1,2} ")), QStringLiteral("Y-M "));
            rows << text;
        }
        // Sorting comes after the replacements, so the order depends on the fixed texts and not on
        // the date of the run.
        rows.sort();
        return rows;
    }
    // Joins the rows into one text with a line each, so that a failed comparison can be read line
    // by line and a missing, extra or doubled row shows as a line of its own. Both sides pass
    // through here, which gives them the same ordering whatever order the expected rows were
    // written in.
    static std::string sorted(QStringList rows)
    {
        rows.sort();
        return rows.join(QLatin1Char('\n')).toStdString();
    }

    // Made with the fixture object, so the ids exist before SetUp puts them into the inserts and
    // documents, and reportCases loads the partners by the same values. Each test gets new ones.
    Guid customer = Guid::create();
    Guid provider = Guid::create();
};

// The user's rights are left as the fixture gives them, so every price must appear as a figure.
// This is also the only test that checks the totals.
TEST_P(ReportRowsTest, EachListShowsItsColumnsRowsAndTotalsWithAllPriceRights)
{
    // reportCases reads all lists before the first one is checked, so a problem while reading
    // appears without the name of a case in its trace.
    for (const TReportCase &c : reportCases()) {
        SCOPED_TRACE(c.name);
        // An empty list would pass the column check without checking anything, and the totals
        // below take the first row. The assertion is fatal, so the cases after an empty one are
        // not run either.
        ASSERT_FALSE(c.rows.isEmpty());
        for (const auto &[row, link] : c.rows)
            EXPECT_TRUE(ListColumnsAre(row.get(), c.columns));
        EXPECT_EQ(sorted(shownRows(c)), sorted(c.shown));
        // A summed column's total is the sum of its rows.
        for (const auto &[caption, total] : c.totals) {
            // Columns are found by caption, so the totals do not depend on their position. Index 0
            // is a valid column and a negative result means that the caption was not found; the
            // next check stops before such an index is used.
            const int column = ListColumnNamed(c.rows.first().first.get(), QString::fromUtf8(caption));
            ASSERT_GE(column, 0) << caption;
            const CellFlags flags = c.rows.first().first->GetColFlags(column);
            EXPECT_TRUE(flags & cfSummable) << caption;
            // The sum adds the rows' values, not their shown texts, and covers hidden columns too.
            // Quantities are added as Currency as well, and the column's flags then decide how the
            // total is written: the room's 6 + 1 + 4 gives 11, and its 50.58 + 4.50 + 24.00 gives
            // 79.08.
            Currency sum;
            for (const auto &[row, link] : c.rows)
                sum += row->GetColValue(column).value<Currency>();
            EXPECT_EQ(FormatCellText(flags, QVariant::fromValue(sum)).toStdString(), total) << caption;
        }
    }
}

// Reads the same lists again for a user with reduced rights and expects *** in place of the
// withheld cells. Sale prices and totals on issued lines stay visible, as do all amounts in the
// partner statements. Summed columns are not totalled here.
TEST_P(ReportRowsTest, WithoutPriceRightsPricesAndCostsAreWithheld)
{
    // The masks are changed before reportCases is called, so both reading the rows and showing
    // them happen under the reduced rights. With this mask the expected rows have *** under 参考进价
    // as well.
    user->masks[GUID_InPriceAuthority] = 0x1; // the reference purchase price only
    user->masks[GUID_OutPriceAuthority] = 0;
    // A purchase receipt's prices go with the right to open receipts: not held here either.
    user->masks[GUID_InStoreRoomManager] = 0;
    // The cases are built anew here; rows read under other rights are not reused.
    for (const TReportCase &c : reportCases()) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.rows.isEmpty());
        // The last argument asks for the columns as they are without price rights, which is where
        // the closing flag of a column case, such as cfWithheld or cfConcealed, comes in.
        for (const auto &[row, link] : c.rows)
            EXPECT_TRUE(ListColumnsAre(row.get(), c.columns, true));
        // Only the customer and provider statements leave withheldShown empty, as they look the
        // same with and without price rights. A new case with withheld cells must fill it, or its
        // plain prices are expected here. Hiding prices can change the sort order, as with part
        // A's receipts at 8 and 11, which then differ only in the balance, so both sides are
        // sorted again.
        EXPECT_EQ(sorted(shownRows(c)), sorted(c.withheldShown.isEmpty() ? c.shown : c.withheldShown));
    }
}

// Runs each test above once per engine against the same expected texts, so a difference between
// the engines in rounding, dates or empty values fails under that engine's name.
INSTANTIATE_TEST_SUITE_P(Engines, ReportRowsTest, BothEngines(), EngineName);

} // namespace
} // namespace zq::test
