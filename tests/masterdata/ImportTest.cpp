// The batch import of parts, customers and providers: rows from .xlsx and .xls workbooks and from
// a catalogue server on loopback, checked and saved one by one, on both engines.
#include <QDir>
#include <QFileInfo>
#include <QCoreApplication>

#include "support/MasterFixture.h"

#include <algorithm>

#include <malloc.h>

#include "framework/comm/Sanitizer.h"
#include "framework/comm/StoredRange.h"
#include "framework/comm/Workbook.h"
#include "masterdata/Import.h"
#include "masterdata/MasterFolder.h"
#include "support/Fakes.h"
#include "support/LoopbackHttpServer.h"
#include "support/XlsxWriter.h"

namespace zq::test {

namespace {

QVariant s(const char *text)
{
    return QString::fromUtf8(text);
}

QVariant n(double d)
{
    return d;
}

const Guid kInitStock = Guid::literal("{96FB4196-949F-403E-BC85-8BEACA448AA6}");

} // namespace

class ImportTest : public MasterDataTest
{
protected:
    // Rows of one sheet, mapped by caption as the wizard maps them, with the IID column when
    // the sheet has one.
    std::unique_ptr<TImportCollection> sheetRows(const Guid &module, const QList<QVariantList> &rows,
                                                 const Guid &folder = {})
    {
        const QString path = dir.filePath(QStringLiteral("导入.xlsx"));
        EXPECT_TRUE(WriteXlsx(path, {{QStringLiteral("Sheet1"), rows, false}}));
        return loadFile(module, path, QStringLiteral("Sheet1"), folder);
    }
    std::unique_ptr<TImportCollection> loadFile(const Guid &module, const QString &path, const QString &sheet,
                                                const Guid &folder = {})
    {
        TWorkbook workbook;
        EXPECT_TRUE(workbook.Open(path)) << workbook.ErrorText().toStdString();
        TSheetData data;
        EXPECT_TRUE(workbook.ReadSheet(sheet, data));
        auto c = std::make_unique<TImportCollection>(*ImportKindOf(module), book.get(),
                                                     folder.isNull() ? module : folder);
        c->LoadFromSheet(data, c->MapByCaption(data.Columns), TImportCollection::IIDColumnOf(data.Columns));
        return c;
    }
    Guid idOf(const QString &table, const QString &column, const QString &text)
    {
        return Guid::fromStringOrNull(
            value(QStringLiteral("select IID from %1 where %2=$1").arg(table, column), {text}).toString());
    }
    using Skips = QList<std::pair<int, QString>>;
};

TEST_P(ImportTest, PartsGoInWithOpeningStockPerRoomAndBadRowsAreSkippedWithTheirReasons)
{
    const Guid main = newRoom(QStringLiteral("主库")), second = newRoom(QStringLiteral("二库"));
    setBusinessDate(date(2026, 3, 1));
    auto rows = sheetRows(
        GUID_ModuleWare,
        {{s("编号"), s("配件名称"), s("参考购价"), s("参考销价"), s("单位"), s("主库库存"), s("二库库存"),
          s("主库仓位"), s("备注")},
         {s("P-1"), s("液压泵"), s("1,250.50"), n(1500), s("台"), n(10), QVariant(), s("A-01"), s("进口")},
         {n(1002), s("滤芯"), n(36.8), QVariant(), QVariant(), n(0), s("5"), QVariant(), QVariant()},
         {s("P-3"), QVariant(), n(1)},
         {QVariant(), QVariant(), n(1)},
         {s("P-1"), s("同号的件"), n(2)},
         {s("P-6"), s("价格错"), s("abc")}});
    // 12 columns and two per room; the preview captions name the opening stock.
    ASSERT_EQ(rows->Columns().size(), 12 + 2 * count(QStringLiteral("select count(*) from EStoreRoom")));
    QStringList captions, listCaptions;
    for (const TImportColumn &c : rows->Columns())
        captions << c.Caption, listCaptions << c.ListCaption;
    const auto room = captions.indexOf(QStringLiteral("主库库存"));
    ASSERT_GE(room, 12);
    EXPECT_EQ(listCaptions[room], QStringLiteral("主库期初库存"));
    EXPECT_EQ(captions[room + 1], QStringLiteral("主库仓位"));
    // The preview: both rows numbered P-1 look valid until the first is stored.
    EXPECT_TRUE(rows->Reasons(0).isEmpty());
    EXPECT_TRUE(rows->Reasons(4).isEmpty());
    EXPECT_EQ(rows->Reasons(3),
              (QStringList{QStringLiteral("配件名称不能为空"), QStringLiteral("配件编号为空")}));

    auto progress = make<RecordingProgress>();
    const auto out = rows->SaveAll(progress.get());
    EXPECT_EQ(progress->captions.value(0), QStringLiteral("导入配件目录"));
    EXPECT_EQ(out.Saved, 2);
    EXPECT_EQ(out.Updated, 0);
    EXPECT_FALSE(out.Cancelled);
    EXPECT_EQ(out.Skipped, (Skips{{4, QStringLiteral("配件名称不能为空")},
                                  {5, QStringLiteral("配件名称不能为空,配件编号为空")},
                                  {6, QStringLiteral("配件编号重复")},
                                  {7, QStringLiteral("参考购价不是数字(abc)")}}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from EWare")), 2);

    Ref<TWareElement> pump =
        load<TWareElement>(idOf(QStringLiteral("EWare"), QStringLiteral("SerialCode"), "P-1"));
    EXPECT_EQ(pump->GetWareName(), QStringLiteral("液压泵"));
    EXPECT_EQ(pump->GetInStandPrice(), Currency::parse(QStringLiteral("1250.5")).value());
    EXPECT_EQ(pump->GetOutStandPrice(), Currency::fromUnits(1500));
    EXPECT_EQ(pump->GetUnitName(), QStringLiteral("台"));
    EXPECT_EQ(pump->Comments, QStringLiteral("进口"));
    EXPECT_EQ(pump->PathIID, GUID_ModuleWare);
    EXPECT_EQ(pump->GetStockPosition(main), QStringLiteral("A-01"));
    EXPECT_EQ(pump->GetStoreRoomStock(main), 10);
    EXPECT_EQ(pump->GetStoreRoomStock(second), 0);
    // A number in the number column is the number's text; a quantity stored as text counts.
    Ref<TWareElement> filter =
        load<TWareElement>(idOf(QStringLiteral("EWare"), QStringLiteral("SerialCode"), "1002"));
    EXPECT_EQ(filter->GetWareName(), QStringLiteral("滤芯"));
    EXPECT_EQ(filter->GetUnitName(), QString());
    EXPECT_EQ(filter->GetStoreRoomStock(second), 5);
    EXPECT_EQ(filter->GetStoreRoomStock(main), 0);

    // One stock row per room with a quantity, marked as opening stock at the business date and
    // priced at the purchase price.
    EXPECT_EQ(count(QStringLiteral("select count(*) from RWareIn")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from RWareIn where ComeFrom=%1 and Comments=%2")
                        .arg(TSqlDialect::QuoteStr(kInitStock.toString()),
                             TSqlDialect::QuoteStr(QStringLiteral("批量导入生成期初库存")))),
              2);
    EXPECT_EQ(count(QStringLiteral(
                        "select count(*) from RWareIn where WareIID=%1 and PerPrice=1250.5 and VrDate=%2")
                        .arg(lit(pump->GetID()), dt(date(2026, 3, 1)))),
              1);

    const QString summary = TImportCollection::Summary(out);
    EXPECT_TRUE(summary.startsWith(QStringLiteral("新增 2 条，更新 0 条，跳过 4 条。")));
    EXPECT_TRUE(summary.contains(QStringLiteral("第 6 行：配件编号重复")));
}

TEST_P(ImportTest, CustomersAndProvidersAreOneShapeWithTheirOwnChecks)
{
    const struct
    {
        Guid module;
        const char *name, *amount, *table, *nameColumn, *amountColumn, *task;
        QStringList emptyReasons, taken;
    } kinds[] = {
        {GUID_ModuleCustomer,
         "客户名称",
         "期初应收",
         "ECustomer",
         "CustomerName",
         "ReceiveAble",
         "导入客户目录",
         {"客户编号为空", "客户名称不能为空"},
         {"客户名称重复"}},
        {GUID_ModuleProvider,
         "供货商名称",
         "期初应付",
         "EProvider",
         "ProviderName",
         "PayAble",
         "导入供货商目录",
         {"供货商编号为空", "供货商名称不能为空"},
         {"供货商名称重复"}},
    };
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.table);
        auto rows = sheetRows(k.module, {{s("编号"), s(k.name), s("电话"), s(k.amount), s("地址")},
                                         {s("C-1"), s("东方机械"), s("010-1234"), s("2,000.5"), s("北京")},
                                         {s("C-2"), s("东方机械"), QVariant(), n(1)},
                                         {QVariant(), QVariant(), s("空行之外")},
                                         {s("C-4"), s("西部配件"), QVariant(), s("十元")},
                                         {s("C-5"), s("南方"), QVariant(), QVariant()}});
        auto progress = make<RecordingProgress>();
        const auto out = rows->SaveAll(progress.get());
        EXPECT_EQ(progress->captions.value(0), QString::fromUtf8(k.task));
        EXPECT_EQ(out.Saved, 2);
        ASSERT_EQ(out.Skipped.size(), 3);
        EXPECT_EQ(out.Skipped[0], std::make_pair(3, k.taken.join(",")));
        EXPECT_EQ(out.Skipped[1], std::make_pair(4, k.emptyReasons.join(",")));
        EXPECT_EQ(out.Skipped[2].first, 5);
        EXPECT_TRUE(out.Skipped[2].second.contains(QStringLiteral("不是数字(十元)")));
        const QString where = QStringLiteral(" from %1 where %2='东方机械'").arg(k.table, k.nameColumn);
        EXPECT_EQ(value(QStringLiteral("select Phone") + where).toString(), QStringLiteral("010-1234"));
        EXPECT_EQ(value(QStringLiteral("select Address") + where).toString(), QStringLiteral("北京"));
        EXPECT_DOUBLE_EQ(value(QStringLiteral("select %1").arg(k.amountColumn) + where).toDouble(), 2000.5);
        // An empty amount cell leaves the amount at 0.
        EXPECT_DOUBLE_EQ(
            value(QStringLiteral("select %1 from %2 where SerialCode='C-5'").arg(k.amountColumn, k.table))
                .toDouble(),
            0);
    }
    // Imported customers quote by the last sale price and have no credit limit.
    EXPECT_EQ(count(QStringLiteral(
                  "select count(*) from ECustomer where PriceStyle=0 and PriceRate=0 and MaxReceiveAble=0")),
              2);
}

// The book's disk filling up in the middle of an import: the import stops at the first row that
// no longer fits and says so in the user's words, naming the disk; what was saved stays, and the
// book is whole.
TEST_P(ImportTest, AFullDiskStopsTheImportAtItsFirstFailureAndSaysWhichDisk)
{
    if (GetParam() != Engine::Sqlite)
        GTEST_SKIP() << "the server's disk is the server's";
    QList<QVariantList> sheet = {{s("编号"), s("客户名称"), s("地址")}};
    for (int i = 0; i < 3000; ++i)
        sheet.append({QVariant(QStringLiteral("F-%1").arg(i)), QVariant(QStringLiteral("客户%1").arg(i)),
                      QVariant(QString(40, u'址'))});
    auto rows = sheetRows(GUID_ModuleCustomer, sheet);
    // The session may not grow the file beyond a few pages more: the disk is full.
    QVariant pages;
    ASSERT_EQ(conn->QueryValue(QStringLiteral("pragma page_count"), pages), S_OK);
    ASSERT_EQ(conn->QueryValue(QStringLiteral("pragma max_page_count=%1").arg(pages.toInt() + 40), pages),
              S_OK);
    const auto out = rows->SaveAll(nullptr);
    EXPECT_FALSE(out.Stopped.isEmpty());
    EXPECT_TRUE(out.Stopped.contains(QStringLiteral("磁盘空间已满"))) << out.Stopped.toStdString();
    EXPECT_TRUE(out.Stopped.contains(QDir::toNativeSeparators(QFileInfo(dataFile).absolutePath())))
        << out.Stopped.toStdString();
    EXPECT_GT(out.Saved, 0);
    EXPECT_LT(out.Saved, 3000);
    // Stopped at the first failure: at most the row that failed is listed, with its reason.
    EXPECT_LE(out.Skipped.size(), 1);
    for (const auto &skipped : out.Skipped)
        EXPECT_TRUE(skipped.second.contains(QStringLiteral("磁盘空间已满"))) << skipped.second.toStdString();
    EXPECT_TRUE(TImportCollection::Summary(out).startsWith(out.Stopped));
    EXPECT_EQ(count(QStringLiteral("select count(*) from ECustomer where SerialCode like 'F-%'")), out.Saved);
    EXPECT_EQ(value(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
}

TEST_P(ImportTest, ARowNamingAStoredRecordUpdatesOnlyItsMappedColumnsAndNeedsTheEditRight)
{
    Ref<TCustomerElement> c = newRecord<TCustomerElement>();
    c->SetValue(QStringLiteral("SerialCode"), QStringLiteral("K-1"));
    c->SetValue(QStringLiteral("CustomerName"), QStringLiteral("老客户"));
    c->SetValue(QStringLiteral("Address"), QStringLiteral("上海"));
    c->SetValue(QStringLiteral("Phone"), QStringLiteral("111"));
    c->SetValue(QStringLiteral("PriceRate"), 90);
    const Guid elsewhere = Guid::create();
    c->PathIID = elsewhere;
    ASSERT_EQ(c->Save(), S_OK);
    const QList<QVariantList> sheet{{s("iid"), s("客户名称"), s("电话")},
                                    {c->GetID().toString(), s("老客户(改名)"), s("222")},
                                    {Guid::create().toString(), s("新客户"), s("333")}};
    auto read = [&](const char *column) {
        return value(QStringLiteral("select %1 from ECustomer where IID=%2").arg(column, lit(c->GetID())))
            .toString();
    };

    // Without the edit right of customers the stored one is left alone; new rows still need a number.
    user->masks[GUID_ModuleCustomer] = ~(1u << 1);
    auto refused = sheetRows(GUID_ModuleCustomer, sheet)->SaveAll(nullptr);
    EXPECT_EQ(refused.Updated, 0);
    ASSERT_EQ(refused.Skipped.size(), 2);
    EXPECT_EQ(refused.Skipped[0].first, 2);
    EXPECT_TRUE(refused.Skipped[0].second.startsWith(QStringLiteral("没有编辑权限")));
    EXPECT_EQ(refused.Skipped[1].second, QStringLiteral("客户编号为空"));
    EXPECT_EQ(read("CustomerName"), QStringLiteral("老客户"));

    user->masks.clear();
    auto rows = sheetRows(GUID_ModuleCustomer, sheet);
    const auto out = rows->SaveAll(nullptr);
    EXPECT_EQ(out.Updated, 1);
    EXPECT_EQ(read("CustomerName"), QStringLiteral("老客户(改名)"));
    EXPECT_EQ(read("Phone"), QStringLiteral("222"));
    // What the sheet does not map keeps its value, and the record stays in its folder.
    EXPECT_EQ(read("Address"), QStringLiteral("上海"));
    EXPECT_EQ(read("SerialCode"), QStringLiteral("K-1"));
    EXPECT_EQ(read("PriceRate").toInt(), 90);
    EXPECT_EQ(Guid::fromStringOrNull(read("PathIID")), elsewhere);
}

TEST_P(ImportTest, TheExcel97FixtureImportsAndACancelledSaveKeepsWhatWasSaved)
{
    auto rows =
        loadFile(GUID_ModuleWare, QCoreApplication::applicationDirPath() + QStringLiteral("/parts.xls"),
                 QStringLiteral("配件"));
    ASSERT_EQ(rows->Rows().size(), 3);
    // The GUID column gives the first part its identity.
    EXPECT_EQ(rows->Rows()[0].ID, Guid::literal("{5A3C1E2B-0D4F-4A6B-9C8D-7E6F5A4B3C2D}"));
    // The user cancels at the first report (after the second row); the last row is left.
    FastProgressClock clock;
    auto progress = make<RecordingProgress>();
    progress->cancelAfter = 1;
    const auto out = rows->SaveAll(progress.get());
    EXPECT_TRUE(out.Cancelled);
    EXPECT_EQ(out.Saved, 2);
    EXPECT_TRUE(out.Skipped.isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from EWare")), 2);
    EXPECT_EQ(value(QStringLiteral("select WareName from EWare where IID=%1")
                        .arg(lit(Guid::literal("{5A3C1E2B-0D4F-4A6B-9C8D-7E6F5A4B3C2D}"))))
                  .toString(),
              QStringLiteral("液压泵"));
    EXPECT_TRUE(
        TImportCollection::Summary(out).startsWith(QStringLiteral("导入已取消，已保存的 2 条记录保留。")));
    EXPECT_EQ(progress->ended, 1);
}

TEST_P(ImportTest, ASheetHeadedLikeThePartFormOrThePartsListMapsEveryColumn)
{
    newRoom(QStringLiteral("主库"));
    TImportCollection rows(*ImportKindOf(GUID_ModuleWare), book.get(), GUID_ModuleWare);
    const struct
    {
        const char *as;
        QStringList headings;
    } sheets[] = {
        {"form",
         {"配件编号", "原厂编码", "配件名称", "规格型号", "配置车型", "产地", "单位", "参考购入价",
          "参考销售价", "条码", "图释路径", "备注", "主库库存", "主库仓位"}},
        {"list",
         {"编号", "原厂编号", "配件名称", "规格型号", "车型", "产地", "单位", "参考购价", "参考销价", "条码",
          "图释", " 备注 ", "主库期初库存", "主库仓位"}},
    };
    for (const auto &sheet : sheets) {
        SCOPED_TRACE(sheet.as);
        // The sheet's columns in another order than the import's.
        QStringList columns = sheet.headings;
        std::reverse(columns.begin(), columns.end());
        const QList<int> map = rows.MapByCaption(columns);
        ASSERT_EQ(map.size(), rows.Columns().size());
        QSet<int> used;
        for (int i = 0; i < map.size(); ++i) {
            const TImportColumn &c = rows.Columns()[i];
            if (!c.Room.isNull() && !c.Caption.startsWith(QStringLiteral("主库")))
                continue; // the rooms the book had before
            EXPECT_GE(map[i], 0) << c.Caption.toStdString();
            used.insert(map[i]);
        }
        EXPECT_EQ(used.size(), columns.size()); // each sheet column fills one field
    }
}

TEST_P(ImportTest, TextsTooLongForTheirColumnsAreRefusedAndNamedNeverCut)
{
    // Through the import: the row is skipped, the summary names the field and its length.
    const QString exact(50, QChar(u'件')), over(200, QChar(u'件'));
    auto rows = sheetRows(GUID_ModuleWare, {{s("编号"), s("配件名称"), s("单位")},
                                            {s("L-1"), exact, s("个")},
                                            {s("L-2"), over, s("个")},
                                            {s("L-3"), s("短名"), QString(11, QChar(u'箱'))}});
    EXPECT_EQ(rows->Reasons(1), QStringList{QStringLiteral("配件名称超过 50 个字符(有 200 个)")});
    const auto out = rows->SaveAll(nullptr);
    EXPECT_EQ(out.Saved, 1);
    EXPECT_EQ(out.Skipped, (Skips{{3, QStringLiteral("配件名称超过 50 个字符(有 200 个)")},
                                  {4, QStringLiteral("单位超过 10 个字符(有 11 个)")}}));
    EXPECT_TRUE(TImportCollection::Summary(out).contains(QStringLiteral("第 3 行：配件名称超过 50 个字符")));
    EXPECT_EQ(value(QStringLiteral("select WareName from EWare where SerialCode='L-1'")).toString(), exact);
    EXPECT_EQ(count(QStringLiteral("select count(*) from EWare")), 1);

    // Through any other save: refused with a message, and nothing stored.
    Ref<TWareElement> ware = newRecord<TWareElement>();
    ware->SetValue(WareColumns().SerialCode, QStringLiteral("L-9"));
    ware->SetValue(WareColumns().WareName, QString(10000, QChar(u'长')));
    EXPECT_EQ(ware->SqlOp()->Save(), E_FAIL);
    EXPECT_TRUE(lastText().contains(QStringLiteral("配件名称超过 50 个字符(有 10000 个)")))
        << lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from EWare where SerialCode='L-9'")), 0);
    Ref<TCustomerElement> customer = newRecord<TCustomerElement>();
    customer->SetValue(QStringLiteral("SerialCode"), QStringLiteral("K-9"));
    customer->SetValue(QStringLiteral("CustomerName"), QString(51, QChar(u'客')));
    EXPECT_EQ(customer->SqlOp()->Save(), E_FAIL);
    EXPECT_TRUE(lastText().contains(QStringLiteral("超过 50 个字符(有 51 个)"))) << lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from ECustomer where SerialCode='K-9'")), 0);
}

// An amount or a stock past the stored range refuses its row with the field named; nothing is
// stored changed. (A workbook cannot carry a NUL or half a surrogate pair: its XML has no room
// for them.)
TEST_P(ImportTest, AmountsPastTheStoredRangeRefuseTheirRow)
{
    newRoom(QStringLiteral("主库"));
    const QString range = OutOfStoredRangeText();
    auto parts = sheetRows(GUID_ModuleWare, {{s("编号"), s("配件名称"), s("参考购价"), s("主库库存")},
                                             {s("U-3"), s("缸"), s("1e15"), n(1)},
                                             {s("U-4"), s("轴"), s("1"), s("99999999999999999999")},
                                             {s("U-5"), s("齿轮"), s("900719925474.0991"), n(2)}});
    const auto out = parts->SaveAll(nullptr);
    EXPECT_EQ(out.Saved, 1);
    EXPECT_EQ(out.Skipped,
              (Skips{{2, QStringLiteral("参考购价") + range + QStringLiteral("(1e15)")},
                     {3, QStringLiteral("主库库存") + range + QStringLiteral("(99999999999999999999)")}}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from EWare")), 1);
    EXPECT_EQ(load<TWareElement>(idOf(QStringLiteral("EWare"), QStringLiteral("SerialCode"), "U-5"))
                  ->GetInStandPrice(),
              Currency::fromRaw(MaxStoredRaw));

    auto customers = sheetRows(GUID_ModuleCustomer, {{s("编号"), s("客户名称"), s("期初应收")},
                                                     {s("K-1"), s("甲"), s("-1e12")},
                                                     {s("K-2"), s("乙"), s("12")}});
    const auto back = customers->SaveAll(nullptr);
    EXPECT_EQ(back.Saved, 1);
    EXPECT_EQ(back.Skipped, (Skips{{2, QStringLiteral("期初应收") + range + QStringLiteral("(-1e12)")}}));
}

// A figure is read as the line grid reads it: a comma only as thousands grouping. A cell whose
// number is ambiguous ("1,5", "1.234,5") or none refuses its row with the column and the text, as
// other bad cells do, instead of becoming 15 or 1.2345; a figure past the range is quoted with
// every digit it holds, so that it never reads as the limit itself.
TEST_P(ImportTest, AmbiguousOrNoNumbersRefuseTheirRowNamingColumnAndText)
{
    const QString range = OutOfStoredRangeText();
    const QString comma =
        QStringLiteral("期初应付中的逗号含义不明(逗号只作千位分隔,每三位一组,如 1,500;小数点请用\".\")");
    auto rows = sheetRows(GUID_ModuleProvider, {{s("编号"), s("供货商名称"), s("期初应付")},
                                                {s("P-1"), s("甲"), s("1,5")},
                                                {s("P-2"), s("乙"), s("1.234,5")},
                                                {s("P-3"), s("丙"), s("NaN")},
                                                {s("P-4"), s("丁"), s("12元")},
                                                {s("P-5"), s("戊"), n(900719925474.0992)},
                                                {s("P-6"), s("己"), s("1,500")},
                                                {s("P-7"), s("庚"), s("1,234,567.5")},
                                                {s("P-8"), s("辛"), s("2*3")}});
    const auto out = rows->SaveAll(nullptr);
    EXPECT_EQ(out.Saved, 2);
    EXPECT_EQ(out.Skipped,
              (Skips{{2, comma + QStringLiteral("(1,5)")},
                     {3, comma + QStringLiteral("(1.234,5)")},
                     {4, QStringLiteral("期初应付不是数字(NaN)")},
                     {5, QStringLiteral("期初应付不是数字(12元)")},
                     {6, QStringLiteral("期初应付") + range + QStringLiteral("(900719925474.0992)")},
                     {9, QStringLiteral("期初应付不是数字(2*3)")}}));
    const auto payable = [&](const char *name) {
        Ref<TProviderElement> p = load<TProviderElement>(
            idOf(QStringLiteral("EProvider"), QStringLiteral("ProviderName"), QString::fromUtf8(name)));
        return p ? p->Money(QStringLiteral("PayAble")) : Currency(-1);
    };
    EXPECT_EQ(payable("己"), Currency(1500));
    EXPECT_EQ(payable("庚"), *Currency::parse(QStringLiteral("1234567.5")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from EProvider")), 2);
}

// Cells are values the engine is handed beside the statement: quotes, backslashes, texts that
// look like SQL or like parameters and a very long comment come back exactly as typed.
TEST_P(ImportTest, HostileCellsComeBackExactlyAsTyped)
{
    const Guid room = newRoom(QStringLiteral("主库"));
    const QString name = QStringLiteral("O'Brien \"泵\" \\n\\'");
    const QString code = QStringLiteral("A'1\\ $1");
    const QString model = QStringLiteral("'); delete from EWare; --");
    const QString place = QStringLiteral("架'<3>&\\");
    QString longNote;
    for (int i = 0; i < 3000; ++i)
        longNote += QStringLiteral("第%1行'\\;\"").arg(i);
    auto rows = sheetRows(GUID_ModuleWare,
                          {{s("编号"), s("配件名称"), s("规格型号"), s("备注"), s("主库库存"), s("主库仓位")},
                           {code, name, model, longNote, n(2.5), place},
                           {s("B-2"), s("$2 ?1 :x"), s("%_"), s("\\"), n(1), QVariant()}});
    const auto out = rows->SaveAll(nullptr);
    EXPECT_EQ(out.Saved, 2);
    EXPECT_TRUE(out.Skipped.isEmpty());
    Ref<TWareElement> w =
        load<TWareElement>(idOf(QStringLiteral("EWare"), QStringLiteral("SerialCode"), code));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->GetSerialCode(), code);
    EXPECT_EQ(w->GetWareName(), name);
    EXPECT_EQ(w->GetOtherDeploy(), model);
    EXPECT_EQ(w->Comments, longNote);
    EXPECT_EQ(w->GetStockPosition(room), place);
    EXPECT_EQ(w->GetStoreRoomStockExact(room), Currency::parse(QStringLiteral("2.5")).value());
    Ref<TWareElement> other = load<TWareElement>(
        idOf(QStringLiteral("EWare"), QStringLiteral("SerialCode"), QStringLiteral("B-2")));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->GetWareName(), QStringLiteral("$2 ?1 :x"));
    EXPECT_EQ(other->GetOtherDeploy(), QStringLiteral("%_"));
    EXPECT_EQ(other->Comments, QStringLiteral("\\"));
    // The same code again is taken, however it is quoted.
    auto again = sheetRows(GUID_ModuleWare, {{s("编号"), s("配件名称")}, {code, s("又一个")}});
    EXPECT_EQ(again->Reasons(0), QStringList{QStringLiteral("配件编号重复")});

    // Customers go in through the same bound form.
    auto customers = sheetRows(GUID_ModuleCustomer, {{s("编号"), s("客户名称"), s("期初应收"), s("备注")},
                                                     {code, name, s("12.3456"), longNote}});
    EXPECT_EQ(customers->SaveAll(nullptr).Saved, 1);
    EXPECT_EQ(
        value(QStringLiteral("select CustomerName from ECustomer where SerialCode=$1"), {code}).toString(),
        name);
    EXPECT_EQ(value(QStringLiteral("select Comments from ECustomer where SerialCode=$1"), {code}).toString(),
              longNote);
}

// A cell as long as Excel holds, in a name and a price column of 20 rows: refused at once with
// its length, and quoted by its first characters only (the whole cell was copied into each row's
// reason: 4 M characters x 20 rows took 398 MB).
TEST_P(ImportTest, ALongCellIsRefusedAtOnceAndQuotedByItsFirstCharacters)
{
    const QString longText = QString(32767, QChar(u'价'));
    QList<QVariantList> sheet{{s("编号"), s("配件名称"), s("参考购价")}};
    for (int r = 0; r < 20; ++r)
        sheet << QVariantList{QStringLiteral("L-%1").arg(r), longText, longText};
    auto rows = sheetRows(GUID_ModuleWare, sheet);
    const QString quoted = QString(30, QChar(u'价')) + QStringLiteral("…(共 32767 个字符)");
    const QStringList expected{QStringLiteral("参考购价不是数字(%1)").arg(quoted),
                               QStringLiteral("配件名称超过 50 个字符(有 32767 个)")};
    EXPECT_EQ(rows->Reasons(0), expected);
    const auto out = rows->SaveAll(nullptr);
    EXPECT_EQ(out.Saved, 0);
    ASSERT_EQ(out.Skipped.size(), 20);
    for (const auto &[line, reasons] : out.Skipped)
        EXPECT_EQ(reasons, expected.join(QStringLiteral(","))) << line;
    EXPECT_LT(TImportCollection::Summary(out).size(), 4000);
}

// A price list headed as dealers head theirs maps by itself; a column no field takes is named in
// the summary instead of being dropped without a word.
TEST_P(ImportTest, UsualHeadingsMapAndEveryColumnLeftOutIsNamed)
{
    auto rows = sheetRows(
        GUID_ModuleWare,
        {{s("配件编号"), s("名称"), s("型号"), s("计量单位"), s("参考进价"), s("参考售价"), s("配置车型"),
          s("颜色"), s("库位说明")},
         {s("S-1"), s("油封"), s("TD-40"), s("个"), n(8), s("12.50"), s("PC200"), s("黑"), s("二楼")}});
    const auto out = rows->SaveAll(nullptr);
    EXPECT_EQ(out.Saved, 1);
    Ref<TWareElement> w =
        load<TWareElement>(idOf(QStringLiteral("EWare"), QStringLiteral("SerialCode"), "S-1"));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->GetWareName(), QStringLiteral("油封"));
    EXPECT_EQ(w->GetOtherDeploy(), QStringLiteral("TD-40"));
    EXPECT_EQ(w->GetUnitName(), QStringLiteral("个"));
    EXPECT_EQ(w->GetApplyFor(), QStringLiteral("PC200"));
    EXPECT_EQ(w->GetInStandPrice(), Currency::fromUnits(8));
    EXPECT_EQ(w->GetOutStandPrice(), Currency::parse(QStringLiteral("12.5")).value());
    const QString summary = TImportCollection::Summary(out);
    EXPECT_TRUE(summary.contains(QStringLiteral("以下 2 列没有对应的字段，未导入：颜色、库位说明")))
        << summary.toStdString();

    // Each usual heading alone, and a sheet whose every column is imported says nothing more.
    TImportCollection parts(*ImportKindOf(GUID_ModuleWare), book.get(), GUID_ModuleWare);
    TImportCollection customers(*ImportKindOf(GUID_ModuleCustomer), book.get(), GUID_ModuleCustomer);
    const struct
    {
        TImportCollection *kind;
        const char *field;
        QStringList headings;
    } synonyms[] = {
        {&parts, "OutPrice", {"参考销价", "参考售价", "销售价", "售价", "参考销售价"}},
        {&parts, "InPrice", {"参考购价", "参考进价", "进价", "采购价", "参考购入价"}},
        {&parts, "OtherDeploy", {"规格型号", "型号"}},
        {&parts, "UnitName", {"单位", "计量单位"}},
        {&parts, "SerialCode", {"编号", "配件编号"}},
        {&parts, "ApplyFor", {"车型", "配置车型"}},
        {&customers, "Phone", {"电话", "联系电话"}},
        {&customers, "SerialCode", {"编号", "客户编号"}},
    };
    for (const auto &c : synonyms)
        for (const QString &heading : c.headings) {
            SCOPED_TRACE(heading.toStdString());
            const QList<int> map = c.kind->MapByCaption({QStringLiteral("其他"), heading});
            int field = -1;
            for (int i = 0; i < c.kind->Columns().size(); ++i)
                if (c.kind->Columns()[i].Field == QLatin1String(c.field))
                    field = i;
            ASSERT_GE(field, 0);
            EXPECT_EQ(map[field], 1);
            EXPECT_EQ(std::count(map.begin(), map.end(), 1), 1); // the heading fills one field only
        }
    auto whole = sheetRows(GUID_ModuleWare, {{s("编号"), s("配件名称")}, {s("S-2"), s("垫片")}});
    EXPECT_FALSE(TImportCollection::Summary(whole->SaveAll(nullptr)).contains(QStringLiteral("未导入")));
}

// A sheet at the reader's limits is a million rows: the import takes the sheet's records as it
// reads them and keeps only the cells each row gives (it held the sheet and a copy as wide as
// every import column, and the import ran out of memory at 1.4 GB).
TEST_P(ImportTest, LoadingASheetHoldsItOnceAndOnlyTheCellsItGives)
{
#if defined(ZQ_UNDER_ASAN)
    GTEST_SKIP() << "the sanitizer's allocator keeps no malloc statistics";
#endif
    newRoom(QStringLiteral("主库"));
    TSheetData sheet;
    sheet.Columns = {QStringLiteral("编号"), QStringLiteral("配件名称"), QStringLiteral("参考购价"),
                     QStringLiteral("单位"), QStringLiteral("主库库存")};
    constexpr int kRows = 100000;
    for (int r = 0; r < kRows; ++r) {
        sheet.Rows << QVariantList{QStringLiteral("P%1").arg(r), QStringLiteral("配件%1").arg(r), double(r),
                                   QVariant(), double(r % 7)};
        sheet.Lines << r + 2;
    }
    TImportCollection rows(*ImportKindOf(GUID_ModuleWare), book.get(), GUID_ModuleWare);
    const QList<int> map = rows.MapByCaption(sheet.Columns);
    const size_t before = mallinfo2().uordblks;
    rows.LoadFromSheet(sheet, map, -1);
    const double perRow = (double(mallinfo2().uordblks) - double(before)) / kRows;
    ASSERT_EQ(rows.Rows().size(), kRows);
    EXPECT_TRUE(sheet.Rows.isEmpty());
    EXPECT_EQ(rows.DisplayValue(7, 0).toString(), QStringLiteral("P7"));
    EXPECT_EQ(rows.DisplayValue(7, 6).toString(), QString()); // the empty unit
    // The sheet's own rows are given back; what the rows add is far below their 16 columns.
    EXPECT_LT(perRow, 100) << "bytes a row added";
    std::printf("[ memory   ] %d rows: %.0f bytes a row beyond the sheet's texts\n", kRows, perRow);
}

INSTANTIATE_TEST_SUITE_P(Engines, ImportTest, BothEngines(), BookKindName);

} // namespace zq::test
