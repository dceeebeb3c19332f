// Lines on a real book: stock rows of each document kind, amounts from the stock rows, parsing
// by kind, part entry by number and bar code, the price guide and the figures withheld by the
// price rights.
#include "support/LinesFixture.h"

#include "framework/comm/CellText.h"
#include "framework/comm/TextUtils.h"
#include "masterdata/RecordHelpers.h"
#include "support/TestValues.h"

namespace zq::test {
namespace {

// Each test creates its own parts with newWare, writes tuples of part, quantity and price as set
// text with lines, and has zq() parse that text into sets. The stock tests then turn a set into
// SQL, run it on the book and compare both the statement text and the rows that arrive in RWareIn
// and RWareOut. The display tests stop at the parsed lines and read columns, flags and hints,
// changing the user's price masks between reads. Masks, stored rows and figures remembered by a
// part carry over from step to step within a test, so the order of the steps matters. This date is
// the posting day the tests share.
const TDateTime kDay = *TDateTime::encode(2024, 3, 5, 0, 0, 0);

// One set goes through the receipt, issue and transfer builders in turn. Each result is checked as
// text first and then run, so a failure shows whether the wording or the stored rows are wrong.
TEST_P(LinesTest, StockRowsOfEachDocumentKind)
{
    Ref<TTestWare> a = newWare(QStringLiteral("A-1"), Currency(8), Currency(15));
    Ref<TTestWare> b = newWare(QStringLiteral("B-2"), Currency(4), Currency(9));
    const Guid room = newRoom(QStringLiteral("二号库")), other = newRoom(QStringLiteral("三号库"));
    const Guid provider = Guid::create(), customer = Guid::create();
    // Three lines, two of them with a part, which is why the cases below expect two rows per
    // table. The last line has an empty quantity, which must be written as 0 and not dropped.
    const QString xml = lines(IID_IOutStoreRoomElement, {{a->GetID(), money("1.5"), Currency(10)},
                                                         {GUID_NULL, Currency(9), Currency(9)},
                                                         {b->GetID(), Currency(), money("0.3333")}});
    struct Case
    {
        const char *what;
        int kind; // 0 in, 1 out, 2 move
        Guid partner;
        // Rows expected in RWareIn and RWareOut. A transfer fills both tables, the other kinds
        // only one.
        int ins, outs;
    } cases[] = {{"receipt", 0, provider, 2, 0},
                 {"issue", 1, customer, 0, 2},
                 {"transfer", 2, GUID_NULL, 2, 2},
                 {"raw parts of an assembly", 1, GUID_NULL, 0, 2},
                 {"finished parts of an assembly", 0, GUID_NULL, 2, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The value queries below select by part alone, without ComeFrom, so rows left by the
        // previous case would be read as this one's.
        run(QStringLiteral("delete from RWareIn; delete from RWareOut;"));
        const QString comeFrom =
            QStringLiteral("%1.items[%2]").arg(GUID_InStoreRoomManager.toString(), Guid::create().toString());
        QString sql = QStringLiteral("untouched");
        Ref<IWareSet> set = zq()->LoadWareRowset(xml, IID_IOutStoreRoomElement);
        // The transfer builder takes two rooms and no partner: first the room the goods leave,
        // then the one they reach. The StoreRoomIID checks below depend on this order.
        bool built = c.kind == 0   ? zq()->BuildStockInSQL(set.get(), comeFrom, room, c.partner, kDay, sql)
                     : c.kind == 1 ? zq()->BuildStockOutSQL(set.get(), comeFrom, room, c.partner, kDay, sql)
                                   : zq()->BuildStockMoveSQL(set.get(), comeFrom, other, room, kDay, sql);
        ASSERT_TRUE(built);
        // Quantities and prices as exact decimal text; the line without part writes nothing.
        EXPECT_TRUE(sql.contains(QStringLiteral(",1.5,10,"))) << sql.toStdString();
        EXPECT_TRUE(sql.contains(QStringLiteral(",0,0.3333,"))) << sql.toStdString();
        // One statement per table, one row of values per line.
        EXPECT_EQ(sql.count(QStringLiteral("insert into")), (c.ins ? 1 : 0) + (c.outs ? 1 : 0));
        // Rows of one statement are joined by "),(", so n rows give n-1 joins: a receipt of two
        // lines has 1, a transfer with two rows in each table has 1 + 1 = 2.
        EXPECT_EQ(sql.count(QStringLiteral("),(")), (c.ins ? c.ins - 1 : 0) + (c.outs ? c.outs - 1 : 0));
        // For a transfer the whole RWareIn statement comes before the RWareOut one. The two search
        // texts differ in the blank before the bracket and must match the builder's spelling
        // exactly.
        if (c.kind == 2) {
            EXPECT_LT(sql.lastIndexOf(QStringLiteral("RWareIn(")), sql.indexOf(QStringLiteral("RWareOut (")));
        }
        run(sql);
        EXPECT_EQ(count(QStringLiteral("select count(*) from RWareIn where ComeFrom=%1")
                            .arg(TSqlDialect::QuoteStr(comeFrom))),
                  c.ins);
        EXPECT_EQ(count(QStringLiteral("select count(*) from RWareOut where ComeFrom=%1")
                            .arg(TSqlDialect::QuoteStr(comeFrom))),
                  c.outs);
        if (c.ins) {
            EXPECT_EQ(
                VariantToCurrency(value(
                    QStringLiteral("select Amount from RWareIn where WareIID=%1").arg(lit(a->GetID())))),
                money("1.5"));
            // The transfer and the assembly cases have no partner, and the column then reads back
            // as the null key.
            EXPECT_EQ(
                value(QStringLiteral("select ProviderIID from RWareIn where WareIID=%1").arg(lit(a->GetID())))
                    .toString(),
                c.partner.toString());
            EXPECT_EQ(
                value(
                    QStringLiteral("select StoreRoomIID from RWareIn where WareIID=%1").arg(lit(b->GetID())))
                    .toString(),
                room.toString());
        }
        if (c.outs) {
            EXPECT_EQ(
                VariantToCurrency(value(
                    QStringLiteral("select PerPrice from RWareOut where WareIID=%1").arg(lit(b->GetID())))),
                money("0.3333"));
            EXPECT_EQ(
                value(
                    QStringLiteral("select CustomerIID from RWareOut where WareIID=%1").arg(lit(a->GetID())))
                    .toString(),
                c.partner.toString());
            // Goods of a transfer leave from the other room, while its RWareIn rows above are in
            // room. An issue takes them from room itself.
            EXPECT_EQ(
                value(
                    QStringLiteral("select StoreRoomIID from RWareOut where WareIID=%1").arg(lit(a->GetID())))
                    .toString(),
                (c.kind == 2 ? other : room).toString());
        }
        // The latest date is read from whichever table the case has filled. A transfer is checked
        // on RWareIn.
        EXPECT_EQ(VariantToDateTime(
                      value(QStringLiteral("select max(VrDate) from %1")
                                .arg(c.ins ? QStringLiteral("RWareIn") : QStringLiteral("RWareOut")))),
                  kDay);
    }
}

// Sets with nothing to write, unread and repeated parts, a quote in the origin and a document of
// 1001 lines. The stock figure runs through the second half: 0, then 5, then -996, then 5 again.
TEST_P(LinesTest, StockRowBuildersOnEdgeSets)
{
    Ref<TTestWare> a = newWare(QStringLiteral("A-1"), Currency(8), Currency(15));
    const Guid room = GUID_DefaultStoreRoom;
    QString sql = QStringLiteral("before");
    // Returns an owning reference. Calling get() on it inside the builder's argument list is fine,
    // because the temporary lives until the whole call has ended.
    auto set = [&](const QString &xml) { return zq()->LoadWareRowset(xml, GUID_NULL); };
    // No line at all, no text or no set: false and the text stays.
    EXPECT_FALSE(zq()->BuildStockInSQL(nullptr, QStringLiteral("x"), room, GUID_NULL, kDay, sql));
    // No text, an empty set and markup that breaks off are treated alike. The same sql variable
    // serves every round, so one stray write would also show in the later rounds.
    for (const QString &xml :
         {QString(), QStringLiteral("<Wareset/>"), QStringLiteral("<Wareset><WareRow")}) {
        EXPECT_FALSE(zq()->BuildStockInSQL(set(xml).get(), QStringLiteral("x"), room, GUID_NULL, kDay, sql));
        EXPECT_FALSE(zq()->BuildStockMoveSQL(set(xml).get(), QStringLiteral("x"), room, room, kDay, sql));
        EXPECT_EQ(sql, QStringLiteral("before"));
    }
    // Lines that all lack a part: nothing to write.
    const QString noParts =
        lines(GUID_NULL, {{GUID_NULL, Currency(1), Currency(1)}, {GUID_NULL, Currency(2), Currency(1)}});
    // Only the text is checked here, not the result. The call may change sql, so the "before" mark
    // is not relied on after this point.
    zq()->BuildStockOutSQL(set(noParts).get(), QStringLiteral("x"), room, GUID_NULL, kDay, sql);
    EXPECT_FALSE(sql.contains(QStringLiteral("insert"))) << sql.toStdString();
    // A part the session has not read is named by its key and stays unread: the posting checked
    // that it is there just before.
    Ref<TTestWare> unread = newWare(QStringLiteral("U-1"), Currency(2), Currency(3));
    // Precondition for the check after the build: newWare has stored the part without the session
    // loading it. Were it loaded already, the later check could not tell whether the builder had
    // read it.
    ASSERT_FALSE(zq()->FindLoadedWare(unread->GetID()));
    ASSERT_TRUE(
        zq()->BuildStockInSQL(set(lines(GUID_NULL, {{unread->GetID(), Currency(4), Currency(2)}})).get(),
                              QStringLiteral("unread"), room, GUID_NULL, kDay, sql));
    EXPECT_FALSE(zq()->FindLoadedWare(unread->GetID()));
    run(sql);
    EXPECT_EQ(count(QStringLiteral("select count(*) from RWareIn where ComeFrom='unread' and WareIID=%1")
                        .arg(lit(unread->GetID()))),
              1);
    // The posting changes the part's stock: the builder drops what the part remembered.
    Ref<IWareElement> ware = zq()->GetWare(a->GetID());
    // Reading the stock now makes the part remember 0. Without this read, the 5 expected later
    // could come from a first read and would not show that the old figure was dropped.
    EXPECT_EQ(ware->GetStock(), 0);
    // The same part on two lines stays two rows and is not merged; the stock then grows by 2 + 3 =
    // 5.
    const QString two =
        lines(GUID_NULL, {{a->GetID(), Currency(2), Currency(1)}, {a->GetID(), Currency(3), Currency(1)}});
    // The apostrophe in the origin has to be doubled in the SQL text, or the statement would end
    // early. The count below finds the rows under the quoted form.
    ASSERT_TRUE(zq()->BuildStockInSQL(set(two).get(), QStringLiteral("it's"), room, GUID_NULL, kDay, sql));
    // Both lines in one statement, followed by the separator.
    const QString sep =
        book->GetSqlEngine() == TSqlEngine::File ? QStringLiteral("\r\r\n") : QStringLiteral("\r\n");
    EXPECT_EQ(sql.count(QStringLiteral("insert into")), 1) << sql.toStdString();
    EXPECT_TRUE(sql.contains(QStringLiteral("),("))) << sql.toStdString();
    EXPECT_TRUE(sql.endsWith(QStringLiteral(");") + sep)) << sql.toStdString();
    run(sql);
    // This is the same object that answered 0 before. The builder drops the figure while building,
    // so the stock should not be read between building and running, or the old value could be
    // remembered again.
    EXPECT_EQ(ware->GetStock(), 5);
    EXPECT_EQ(count(QStringLiteral("select count(*) from RWareIn where ComeFrom='it''s'")), 2);
    // A very long document is written in several statements, every line still in.
    QList<std::tuple<Guid, Currency, Currency>> many;
    // 1001 is one more than a round number, so the last statement is a short one and a row lost at
    // the split would show in the count.
    for (int i = 0; i < 1001; ++i)
        many.append({a->GetID(), Currency(1), Currency(1)});
    ASSERT_TRUE(zq()->BuildStockOutSQL(set(lines(GUID_NULL, many)).get(), QStringLiteral("long"), room,
                                       GUID_NULL, kDay, sql));
    EXPECT_EQ(sql.count(QStringLiteral("insert into")), 3);
    run(sql);
    EXPECT_EQ(count(QStringLiteral("select count(*) from RWareOut where ComeFrom='long'")), 1001);
    // Stock may fall below zero: 5 - 1001 = -996, with no refusal from the builder or the book.
    EXPECT_EQ(ware->GetStock(), 5 - 1001);
    // Given with their values: the server's statements as the text's; the file engine's of a few
    // sizes, so that it compiles each once for every document.
    QList<TBoundStatement> bound;
    // The leading true asks for RWareIn rows, as the count below confirms.
    ASSERT_TRUE(zq()->BuildStockRows(true, set(lines(GUID_NULL, many)).get(), QStringLiteral("bound"), room,
                                     GUID_NULL, kDay, bound));
    QSet<QString> texts;
    for (const TBoundStatement &b : bound)
        texts << b.Sql;
    // The sizes add up to the full document: 256 x 3 = 768, 64 x 3 = 192, 16 x 2 = 32, 4 x 2 = 8
    // and 1 make 1001 rows in 11 statements.
    if (book->GetSqlEngine() == TSqlEngine::File)
        EXPECT_EQ(bound.size(), 3 + 3 + 2 + 2 + 1); // 256 x 3, 64 x 3, 16 x 2, 4 x 2, 1
    else
        EXPECT_EQ(bound.size(), 3);
    // Eleven statements on the file engine share at most five texts, one for each size, because
    // the values are bound and not written into the SQL.
    EXPECT_LE(texts.size(), 5);
    ASSERT_EQ(zq()->GetSqlDataConn()->ExecuteBound(bound), S_OK);
    EXPECT_EQ(count(QStringLiteral("select count(*) from RWareIn where ComeFrom='bound'")), 1001);
    // The 1001 pieces received balance the 1001 issued: -996 + 1001 = 5.
    EXPECT_EQ(ware->GetStock(), 5);
}

// Sale and cost amounts come from the part and its receipts, not from the price on the line. The
// 99 typed there must not show in either figure.
TEST_P(LinesTest, AmountsOfAStoredSet)
{
    Ref<TTestWare> a = newWare(QStringLiteral("A-1"), Currency(8), money("12.5"));
    const QString xml = lines(IID_IOutStoreRoomElement, {{a->GetID(), Currency(2), Currency(99)},
                                                         {GUID_NULL, Currency(5), Currency(1)}});
    // Two receipts of 4 pieces at 10 and 20 give an average cost of (40 + 80) / 8 = 15, well apart
    // from the part's purchase price of 8.
    run(zq()->GetSqlDataConn()->JoinStatements(
        {QStringLiteral("insert into RWareIn(IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID,VrDate) "
                        "values (%1,'',%2,4,10,%3,%4);")
             .arg(lit(Guid::create()), lit(a->GetID()), lit(GUID_DefaultStoreRoom),
                  conn->GetDialect().DateTimeToSQL(kDay)),
         QStringLiteral("insert into RWareIn(IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID,VrDate) "
                        "values (%1,'',%2,4,20,%3,%4);")
             .arg(lit(Guid::create()), lit(a->GetID()), lit(GUID_DefaultStoreRoom),
                  conn->GetDialect().DateTimeToSQL(kDay.addDays(10)))}));
    // 2 x 12.5, the part's own sale price. The line without a part adds nothing.
    EXPECT_EQ(zq()->GetWareSetSaleAmount(xml), Currency(25));
    // 2 x 15, the average of the two receipts. The last receipt alone would give 40 and the
    // purchase price 16.
    EXPECT_EQ(zq()->GetWareSetCostAmount(xml), Currency(30));
    // Text that cannot be parsed counts as zero and raises no error.
    EXPECT_EQ(zq()->GetWareSetCostAmount(QStringLiteral("<bad")), Currency());
}

TEST_P(LinesTest, StoredTextParsedByKind)
{
    Ref<TTestWare> a = newWare(QStringLiteral("A-1"), Currency(8), Currency(15));
    const QString xml = lines(IID_IInStoreRoomElement, {{a->GetID(), Currency(2), Currency(3)}});
    // The text was written for receipt lines but is loaded as two other kinds: the row class
    // follows the kind passed to the loader. A row set can be edited through IRowSet, a cell set
    // cannot.
    Ref<IWareSet> rows = zq()->LoadWareRowset(xml, AssemblyToRowKind);
    Ref<IWareSet> cells = zq()->LoadWareCellset(xml, IID_IAssemblyElement);
    ASSERT_TRUE(rows && cells);
    EXPECT_TRUE(query<IRowSet>(rows));
    EXPECT_FALSE(query<IRowSet>(cells));
    EXPECT_EQ(dynamic_cast<TWareSet *>(rows.get())->RowClassName(), QStringLiteral("TAssmblyToAdvWareRow"));
    EXPECT_EQ(dynamic_cast<TWareSet *>(cells.get())->RowClassName(),
              QStringLiteral("TAssmblyFromAdvWareRow"));
    // The set's hash equals that of the text it was loaded from.
    EXPECT_EQ(query<ITextHashAble>(rows)->GetTextHash(), HashString(xml));
    // Lines are attached to the book: their part comes from it.
    Ref<IWareRow> line = query<IWareRow>(rows->GetItems()->Get(0));
    ASSERT_TRUE(line->GetWare());
    EXPECT_EQ(line->GetWare()->GetSerialCode(), QStringLiteral("A-1"));
    EXPECT_EQ(rows->GetHint(), QStringLiteral("配件A-1"));
    // The displayed set offers the lines' list columns.
    Ref<IDesignAbleCellset> design = query<IDesignAbleCellset>(cells);
    ASSERT_TRUE(design);
    EXPECT_EQ(design->GetColumnCount(), 13);
    Currency total;
    QString upgraded;
    // An empty set needs no change: the text comes back as it was, with the result 1.
    EXPECT_EQ(zq()->UpgradeWareSetXml(QStringLiteral("<Wareset/>"), GUID_NULL, total, upgraded), 1);
    EXPECT_EQ(upgraded, QStringLiteral("<Wareset/>"));
}

// One line is retyped several times, so each step starts from the part and quantity the previous
// one left.
TEST_P(LinesTest, PartNumbersAndBarCodesTyped)
{
    Ref<TTestWare> bar =
        newWare(QStringLiteral("B-1"), Currency(8), Currency(15), QStringLiteral("6901234567892"));
    Ref<TTestWare> coded = newWare(QStringLiteral("6900000000001"), Currency(8), Currency(15));
    Ref<TTestWare> twelve =
        newWare(QStringLiteral("C-1"), Currency(8), Currency(15), QStringLiteral("690123456789"));
    Ref<IWareSet> set = zq()->LoadWareRowset(QString(), IID_IOutStoreRoomElement);
    Ref<IRowSet> rows = query<IRowSet>(set);
    Ref<IRow> row;
    rows->AddRow(row);
    // Column 0 takes a bar code as well as a part number. Once the part is found, the cell shows
    // its number and no longer the typed code.
    row->SetColValue(0, QStringLiteral("6901234567892"));
    EXPECT_EQ(row->GetColValue(0).toString(), QStringLiteral("B-1"));
    row->SetColValue(4, QStringLiteral("7"));
    row->SetColValue(0, QStringLiteral("B-1")); // its own number keeps the line
    EXPECT_EQ(query<IWareRow>(row)->GetNumber(), Currency(7));
    // Thirteen digits that are no part's bar code here but are a part's own number still find that
    // part.
    row->SetColValue(0, QStringLiteral("6900000000001"));
    EXPECT_EQ(row->GetColValue(1).toString(), QStringLiteral("配件6900000000001"));
    // These digits are the bar code of C-1, yet no part has them as its number. The line loses its
    // part but keeps the typed text and its quantity of 7.
    row->SetColValue(0, QStringLiteral("690123456789")); // twelve digits: a part number only
    EXPECT_FALSE(query<IWareRow>(row)->GetWare());
    EXPECT_EQ(row->GetColValue(0).toString(), QStringLiteral("690123456789"));
    EXPECT_EQ(query<IWareRow>(row)->GetNumber(), Currency(7));
}

// The guide must offer ICollection; the result of the query is used without a check.
int rowsOf(IInterface *guide)
{
    return query<ICollection>(guide)->GetItems()->GetCount();
}

// The partner and the document kind together decide which rows the guide has. A quotation follows
// its partner: 5 rows for the provider, as on a receipt, and 9 for the customer, as on an issue.
TEST_P(LinesTest, PriceGuideRowsByContext)
{
    Ref<TTestWare> a = newWare(QStringLiteral("A-1"), Currency(8), money("12.5"));
    auto customer = make<FakeOrgan>(0), provider = make<FakeOrgan>(1), unit = make<FakeOrgan>(2);
    struct Case
    {
        IOrganElement *organ;
        Guid kind;
        int rows;
    } cases[] = {{customer.get(), IID_IOutStoreRoomElement, 9},
                 {provider.get(), IID_IInStoreRoomElement, 5},
                 {nullptr, IID_IMoveWareElement, 5},
                 {provider.get(), IID_IQuotationElement, 5},
                 {customer.get(), IID_IQuotationElement, 9},
                 {unit.get(), IID_IOutStoreRoomElement, 10},
                 {nullptr, IID_IOutStoreRoomElement, 8},
                 {nullptr, GUID_NULL, 10}};
    for (const Case &c : cases) {
        Ref<IInterface> guide = zq()->CreatePriceGuide(a.get(), c.organ, c.kind);
        ASSERT_TRUE(guide);
        EXPECT_EQ(rowsOf(guide.get()), c.rows);
    }
    Ref<IInterface> guide = zq()->CreatePriceGuide(a.get(), customer.get(), IID_IOutStoreRoomElement);
    // With a customer the guide has 9 rows against 8 without one, and the first is that customer's
    // own latest sale price. Column 10 holds the row's label.
    Ref<IListItem> first = query<IListItem>(query<ICollection>(guide)->GetItems()->Get(0));
    EXPECT_EQ(first->GetColValue(10).toString(), QStringLiteral("东风车队最近销价"));
    EXPECT_EQ(query<IElement>(guide)->GetCaption(), QStringLiteral("配件A-1价格参考"));
    EXPECT_EQ(query<ISynchronizationAble>(guide)->GetState(), 1);

    // With every right: one line per row, caption = price with two decimals.
    QString tab;
    query<ITabTextAble>(zq()->CreatePriceGuide(a.get(), nullptr, GUID_NULL))->GetTabText(nullptr, tab);
    const QStringList tabLines = tab.split(QStringLiteral("\r\n"));
    // Ten lines from the split also show that no separator follows the last one. This has to stop
    // the test on failure, because fixed positions are read next: sale prices from 0, purchase
    // prices from 5.
    ASSERT_EQ(tabLines.size(), 10);
    EXPECT_EQ(tabLines[0], QStringLiteral("参考销价=12.50"));
    EXPECT_EQ(tabLines[5], QStringLiteral("参考进价=8.00"));
}

// The masks are changed while the same rows stay in use. A row must look up the rights on each
// read, since one that fixed them on loading would fail the later steps.
TEST_P(LinesTest, PricesWithheldByRights)
{
    Ref<TTestWare> a = newWare(QStringLiteral("A-1"), Currency(8), money("12.5"));
    user->masks[GUID_OutPriceAuthority] = 0;     // no sale prices at all
    user->masks[GUID_InPriceAuthority] = 0b0010; // the reference purchase price only
    QString tab;
    query<ITabTextAble>(zq()->CreatePriceGuide(a.get(), nullptr, GUID_NULL))->GetTabText(nullptr, tab);
    // Withheld prices keep their row and label and show only a mark, so the number of lines does
    // not depend on the rights.
    EXPECT_EQ(
        tab, QStringLiteral("参考销价=***\r\n最近销价=***\r\n销售均价=***\r\n最高销价=***\r\n最低销价=***\r\n"
                            "参考进价=8.00\r\n最近进价=***\r\n进货均价=***\r\n最高进价=***\r\n最低进价=***"));

    // Issue lines: cost, cost total, margin and margin ratio withheld; sale-side columns need
    // the sale right (withheld here too).
    Ref<IWareSet> set = zq()->LoadWareCellset(
        lines(IID_IOutStoreRoomElement, {{a->GetID(), Currency(2), Currency(20)}}), IID_IOutStoreRoomElement);
    Ref<IListItemEx> row = query<IListItemEx>(set->GetItems()->Get(0));
    ASSERT_TRUE(row);
    ASSERT_EQ(row->GetColCount(), 21);
    for (int c : {14, 15, 16, 17, 18, 19}) {
        // A summable column keeps its mark: its total is withheld too.
        EXPECT_EQ(row->GetColFlags(c) & ~cfSummable, cfConcealed | cfAlignRight) << c;
        EXPECT_EQ(FormatCellText(row->GetColFlags(c), row->GetColValue(c)), QStringLiteral("***")) << c;
    }
    // The line's own total, 2 x 20, stays visible even without the sale right.
    EXPECT_EQ(row->GetColValue(13).value<Currency>(), Currency(40));
    // The reference sale price opens on the row loaded before: 12.5, and the ratio 20 / 12.5 =
    // 1.6.
    user->masks[GUID_OutPriceAuthority] = 0b0010;
    EXPECT_EQ(row->GetColValue(18).value<Currency>(), money("12.5"));
    EXPECT_DOUBLE_EQ(row->GetColValue(19).toDouble(), 20 / 12.5);
    // Removing the entry gives the full right back, whereas a mask of 0 withholds everything. The
    // margin is then 20 / 8 - 1 = 1.5.
    user->masks.erase(GUID_InPriceAuthority);
    // Without receipts the cost is the reference purchase price; a part without one has none.
    EXPECT_DOUBLE_EQ(row->GetColValue(17).toDouble(), 20 / 8.0 - 1);
    Ref<TTestWare> free = newWare(QStringLiteral("F-1"), Currency(), Currency(15));
    Ref<IWareSet> freeSet =
        zq()->LoadWareCellset(lines(IID_IOutStoreRoomElement, {{free->GetID(), Currency(1), Currency(5)}}),
                              IID_IOutStoreRoomElement);
    // With a cost of zero the ratio cannot be worked out, and the cell holds this text in place of
    // a number.
    EXPECT_EQ(query<IListItem>(freeSet->GetItems()->Get(0))->GetColValue(17).toString(),
              QStringLiteral("DIV0"));

    // The receipt hint names the average price only to users who may see it.
    run(QStringLiteral("insert into RWareIn(IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID,VrDate) values "
                       "(%1,'',%2,1,10,%3,%4);")
            .arg(lit(Guid::create()), lit(a->GetID()), lit(GUID_DefaultStoreRoom),
                 conn->GetDialect().DateTimeToSQL(kDay)));
    // The receipt was inserted by plain SQL, past the builders that drop remembered figures.
    // Without this call the part could still answer with its cost from before the receipt.
    zq()->GetWare(a->GetID())->ClearCachedValues();
    Ref<IWareSet> in = zq()->LoadWareRowset(
        lines(IID_IInStoreRoomElement, {{a->GetID(), Currency(1), Currency(12)}}), IID_IInStoreRoomElement);
    Ref<IRowEx> inRow = query<IRowEx>(in->GetItems()->Get(0));
    // The price of 12 is above 10 plus 10 percent, that is 11, so the hint appears and names the
    // average.
    EXPECT_EQ(inRow->GetColHint(5), QStringLiteral("价格超过平均订货价格(10.00)10%\r\n请核实价格"));
    // A user who may not see it gets no hint that compares with it: one that came and went with
    // the price would tell him the figure.
    user->masks[GUID_InPriceAuthority] = 0b0010;
    EXPECT_EQ(inRow->GetColHint(5), QString());

    // Assembly lines: the weighted purchase price is withheld too, and so is the kit's assembly
    // cost worked out from it.
    Ref<IWareSet> kit = zq()->LoadWareCellset(
        lines(IID_IAssemblyElement, {{a->GetID(), Currency(1), Currency(1)}}), IID_IAssemblyElement);
    Ref<IListItemEx> kitRow = query<IListItemEx>(kit->GetItems()->Get(0));
    // The mask still grants the reference purchase price, but that is not enough for these two
    // columns.
    EXPECT_EQ(kitRow->GetColFlags(6), cfConcealed | cfAlignRight);
    EXPECT_EQ(kitRow->GetColFlags(7), cfConcealed | cfAlignRight);
    user->masks.erase(GUID_InPriceAuthority);
    EXPECT_EQ(kitRow->GetColFlags(7), cfCurrency) << "shown as money, with its decimals";
}

// Column count, vehicle column, hidden flags and the answer past the last column, for five kinds
// of line.
TEST_P(LinesTest, ListColumnsOfTheKinds)
{
    Ref<TTestWare> a = newWare(QStringLiteral("A-1"), Currency(8), Currency(15));
    // The part and the line get different vehicles, so the cell shows which one it was read from:
    // a transfer line shows the part's, the other kinds with this column show the line's own.
    a->SetValue(WareColumns().ApplyFor, QStringLiteral("EQ140"));
    a->Save();
    const struct
    {
        Guid kind;
        // A vehicle column of -1 marks a kind that has none and skips that check.
        int columns, carColumn;
        QString car;
    } cases[] = {{IID_IInStoreRoomElement, 17, 5, QStringLiteral("自定车型")},
                 {IID_IOutStoreRoomElement, 21, 5, QStringLiteral("自定车型")},
                 {IID_IQuotationElement, 19, 5, QStringLiteral("自定车型")},
                 {IID_IMoveWareElement, 18, 5, QStringLiteral("EQ140")},
                 {AssemblyToRowKind, 13, -1, {}}};
    for (const auto &c : cases) {
        Ref<IWareSet> set =
            zq()->LoadWareCellset(lines(c.kind, {{a->GetID(), Currency(3), Currency(2)}}), c.kind);
        // Changes the line through its class and then reads it through the list interface: both
        // reach the same row of the set.
        Ref<TWareRow> line(dynamic_cast<TWareSet *>(set.get())->Line(0));
        line->ApplyCar = QStringLiteral("自定车型");
        Ref<IListItemEx> row = query<IListItemEx>(set->GetItems()->Get(0));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->GetColCount(), c.columns);
        // The answer is 0 for a shown column and -1 for a hidden one, so comparing it with 1 would
        // miss hidden columns.
        EXPECT_EQ(row->GetColumnHidden(0), 0);
        EXPECT_EQ(row->GetColumnHidden(3), -1);
        if (c.carColumn >= 0) {
            EXPECT_EQ(row->GetColValue(c.carColumn).toString(), c.car);
        }
        // Column numbers start at 0, so the count itself is one past the end. It gives an invalid
        // value and no flags, not a failure.
        EXPECT_FALSE(row->GetColValue(c.columns).isValid());
        EXPECT_EQ(row->GetColFlags(c.columns), 0);
    }
}

TEST_P(LinesTest, PartReadsItsAssemblyModelScaledByTheFactor)
{
    Ref<TTestWare> raw = newWare(QStringLiteral("R-1"), Currency(2), Currency(3));
    Ref<TTestWare> kit = newWare(QStringLiteral("K-1"), Currency(20), Currency(30));
    // The model is only set on the part here, with no Save before it is read.
    kit->SetValue(WareColumns().AssemblyFromXml,
                  lines(IID_IAssemblyElement, {{raw->GetID(), Currency(3), Currency(2)}}));
    Ref<IWareSet> model;
    // The factor multiplies each line's quantity: 3 x 2 = 6. The set comes back through the first
    // argument.
    ASSERT_EQ(kit->GetAssemblyModel(model, 2.0f), S_OK);
    ASSERT_TRUE(model);
    ASSERT_EQ(model->GetItems()->GetCount(), 1);
    Ref<IWareRow> line = query<IWareRow>(model->GetItems()->Get(0));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->GetNumber(), Currency(6));
}

// Every test above runs once on each engine, and EngineName supplies the suffix that tells the two
// runs apart.
INSTANTIATE_TEST_SUITE_P(Engines, LinesTest, testing::Values(Engine::Sqlite, Engine::Postgres), EngineName);

} // namespace
} // namespace zq::test
