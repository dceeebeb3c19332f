// The document lists read their rows without the documents' line texts and read them for a row
// only when it needs them (its cost columns, its page, a posting or a void from the list), on
// both engines: every cell reads as the document read whole shows it, and the rows kept stay small
// however many lines a document has.
#include "support/LinesFixture.h"

#include "accountbook/DbConnection.h"
#include "accountbook/zqAuthority.h"
#include "documents/MoveWare.h"
#include "documents/TradeLists.h"
#include "framework/opclass/StoredRows.h"

namespace zq::test {
namespace {

class DocumentListLinesTest : public InstalledTwoPartsTest
{
protected:
    void TearDown() override
    {
        SetListLinesLater(true);
        InstalledTwoPartsTest::TearDown();
    }

    // A cell as the list view would tell it apart: its value's text (money exactly) and its flags.
    static QString cellText(IListItemEx *row, int column)
    {
        const QVariant v = row->GetColValue(column);
        QString text = !v.isValid()                                      ? QStringLiteral("<none>")
                       : v.metaType() == QMetaType::fromType<Currency>() ? v.value<Currency>().toString()
                                                                         : v.toString();
        return text + QLatin1Char('|') + QString::number(row->GetColFlags(column));
    }
    static QStringList cells(IListItemEx *row)
    {
        QStringList out;
        for (int c = 0; row && c < row->GetColCount(); ++c)
            out << cellText(row, c);
        return out;
    }

    // Every cell, hidden columns included, of every row of the list as read for reading cells,
    // beside those of the same document read whole as a row of class R: they must be the same.
    template <class R> void expectCellsAsReadWhole(IInterface *list, int rowsExpected)
    {
        ASSERT_EQ(query<ISynchronizationAble>(list)->Synchronize(0, nullptr), S_OK);
        Ref<IInterfaceList> rows = query<ICollection>(list)->GetItems();
        ASSERT_EQ(rows->GetCount(), rowsExpected);
        for (int r = 0; r < rows->GetCount(); ++r) {
            auto row = query<IListItemEx>(RowForReading(rows.get(), r));
            ASSERT_TRUE(row);
            auto whole = loadedDoc<R>(query<IUniqueObject>(row)->GetID());
            SCOPED_TRACE(whole->SN.toStdString());
            EXPECT_EQ(cells(row.get()),
                      cells(query<IListItemEx>(static_cast<IViewElement *>(whole.get())).get()));
        }
    }

    // The bytes the list keeps for what it read.
    static qsizetype keptBytes(IInterface *list)
    {
        auto *rows = dynamic_cast<TOnDemandItemList *>(query<ICollection>(list)->GetItems().get());
        return rows ? rows->Stored().Bytes() : -1;
    }

    template <class L> Ref<IInterface> newList()
    {
        auto list = make<L>();
        list->SetAccountBook(book.get());
        return identity(static_cast<IViewElement *>(list.get()));
    }

    // The number search of a kind's manager for every document.
    template <class M> Ref<IInterface> everyDocument()
    {
        auto manager = make<M>();
        query<IAccountBookSyntax>(static_cast<IVoucherManager *>(manager.get()))->SetAccountBook(book.get());
        auto search = query<ISrchSqlCollection>(manager->GetSearchCollection());
        search->SetSearchText(QStringLiteral("-"));
        search->SetFuzzy(true);
        return identity(search.get());
    }

    // Many lines over the two parts, one of each quantity from 1 up.
    Entries manyLines(int count)
    {
        Entries entries;
        for (int i = 0; i < count; ++i)
            entries << std::tuple{(i % 2 ? partB : partA)->GetID(), Currency(1 + i % 3), Currency(7 + i % 5)};
        return entries;
    }
};

TEST_P(DocumentListLinesTest, ReceiptAndIssueListsShowEveryCellAsTheDocumentReadWhole)
{
    // Receipts at two prices give the parts weighted purchase prices with cents, so the cost of a
    // receipt at its date and of an issue now differ from the amounts.
    auto big = newTradeDoc<TInStoreRoomElement>(vsPosted, room, partner, manyLines(300));
    newTradeDoc<TInStoreRoomElement>(
        vsPosted, room, partner, {{partA->GetID(), Currency(3), *Currency::parse(QStringLiteral("8.33"))}});
    newTradeDoc<TInStoreRoomElement>(vsInvalidPosted, room, partner,
                                     {{partB->GetID(), Currency(2), Currency(5)}});
    newTradeDoc<TInStoreRoomElement>(vsDraft, room, partner, manyLines(40));
    newTradeDoc<TOutStoreRoomElement>(vsPosted, room, partner, manyLines(200));
    newTradeDoc<TOutStoreRoomElement>(vsInvalidPosted, room, partner,
                                      {{partA->GetID(), Currency(1), Currency(15)}});
    newTradeDoc<TOutStoreRoomElement>(vsDraft, room, partner, manyLines(60));

    for (const bool costs : {true, false}) {
        SCOPED_TRACE(costs ? "with the purchase cost right" : "without the purchase cost right");
        if (!costs)
            user->masks[GUID_InPriceAuthority] = ~(1u << FigureRight(TPriceFigure::Cost).Bit);
        expectCellsAsReadWhole<TAdvInStoreRoomElement>(newList<TAllInStoreRoom>().get(), 2);
        expectCellsAsReadWhole<TAdvInStoreRoomElement>(newList<TDraftInStoreRoom>().get(), 1);
        expectCellsAsReadWhole<TAdvOutStoreRoomElement>(newList<TAllOutStoreRoom>().get(), 1);
        expectCellsAsReadWhole<TAdvOutStoreRoomElement>(newList<TDraftOutStoreRoom>().get(), 1);
        // The number search lists every status, the voided documents too.
        expectCellsAsReadWhole<TSrchInStoreRoomElement>(everyDocument<TInStoreRoomManager>().get(), 4);
        expectCellsAsReadWhole<TSrchOutStoreRoomElement>(everyDocument<TOutStoreRoomManager>().get(), 3);
    }
    // The cost columns hold figures for a user with the right, and are concealed without it.
    auto out = newList<TAllOutStoreRoom>();
    ASSERT_EQ(query<ISynchronizationAble>(out)->Synchronize(0, nullptr), S_OK);
    auto first = query<IListItemEx>(RowForReading(query<ICollection>(out)->GetItems().get(), 0));
    EXPECT_FALSE(first->GetColValue(10).isValid());
    EXPECT_EQ(first->GetColFlags(10), cfConcealed | cfAlignRight | (first->GetColFlags(10) & cfSummable));
    user->masks.clear();
    auto again = newList<TAllOutStoreRoom>();
    ASSERT_EQ(query<ISynchronizationAble>(again)->Synchronize(0, nullptr), S_OK);
    auto shown = query<IListItemEx>(RowForReading(query<ICollection>(again)->GetItems().get(), 0));
    EXPECT_GT(shown->GetColValue(10).value<Currency>(), Currency());

    // The list keeps a small part of what the lines of its 300-line receipt take.
    Ref<IInterface> receipts = newList<TAllInStoreRoom>();
    ASSERT_EQ(query<ISynchronizationAble>(receipts)->Synchronize(0, nullptr), S_OK);
    EXPECT_LT(keptBytes(receipts.get()), big->WareSetXML.size() / 8);
}

TEST_P(DocumentListLinesTest, EveryRowsCostReadsTheLinesOfManyRowsInOneStatement)
{
    auto first = newTradeDoc<TInStoreRoomElement>(vsPosted, room, partner, manyLines(5));
    QStringList copies;
    for (int i = 0; i < 299; ++i)
        copies << QStringLiteral(
                      "insert into VInStoreRoom (IID,Status,SN,VrDate,Provider_IID,StoreRoomIID,"
                      "WareSetXML,WareSetSummary,WareAmount,WareAmountbeforeDiscount,WareNumber) "
                      "select %1,Status,%2,VrDate,Provider_IID,StoreRoomIID,WareSetXML,WareSetSummary,"
                      "WareAmount,WareAmountbeforeDiscount,WareNumber from VInStoreRoom where IID=%3")
                      .arg(conn->GetDialect().GuidToSQL(Guid::create()),
                           TSqlDialect::QuoteStr(QStringLiteral("C-%1").arg(i)),
                           conn->GetDialect().GuidToSQL(first->GetID()));
    run(conn->JoinStatements(copies));
    Ref<IInterface> list = newList<TAllInStoreRoom>();
    ASSERT_EQ(query<ISynchronizationAble>(list)->Synchronize(0, nullptr), S_OK);
    Ref<IInterfaceList> rows = query<ICollection>(list)->GetItems();
    ASSERT_EQ(rows->GetCount(), 300);

    int linesRead = 0;
    SetStatementObserver([&linesRead](const QString &sql) {
        linesRead += sql.contains(QStringLiteral("WareSetXML from"), Qt::CaseInsensitive) ? 1 : 0;
    });
    Currency total, expected;
    for (int r = 0; r < rows->GetCount(); ++r) {
        total += query<IListItemEx>(RowForReading(rows.get(), r))->GetColValue(8).value<Currency>();
        expected += first->GetCostAtDate();
    }
    SetStatementObserver({});
    EXPECT_EQ(total, expected);
    EXPECT_GT(total, Currency());
    // Blocks of 128 rows: three statements, not one a row.
    EXPECT_EQ(linesRead, 3);
}

TEST_P(DocumentListLinesTest, ARowPostedVoidedOrShownFromItsListUsesItsLines)
{
    auto draft = newTradeDoc<TOutStoreRoomElement>(vsDraft, room, partner, manyLines(3));
    const QString path = draft->GetHref();
    newTradeDoc<TInStoreRoomElement>(vsPosted, room, partner, manyLines(30));

    // Posted from the drafts list, the row writes a stock row per line.
    Ref<IInterface> drafts = newList<TDraftOutStoreRoom>();
    ASSERT_EQ(query<ISynchronizationAble>(drafts)->Synchronize(0, nullptr), S_OK);
    Ref<IInterface> row = query<ICollection>(drafts)->GetItems()->Get(0);
    ASSERT_TRUE(query<IPostAble>(row));
    ASSERT_EQ(query<IPostAble>(row)->Post(true), S_OK);
    EXPECT_EQ(rows(QStringLiteral("RWareOut"), path), 3);

    // Its row in the list of all issues shows its lines on its page and takes them back when voided.
    Ref<IInterface> all = newList<TAllOutStoreRoom>();
    ASSERT_EQ(query<ISynchronizationAble>(all)->Synchronize(0, nullptr), S_OK);
    Ref<IInterface> issue = query<ICollection>(all)->GetItems()->Get(0);
    auto doc = dynamic_cast<TOutStoreRoomElement *>(query<IVoucherElement>(issue).get());
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->LinesPending());
    EXPECT_EQ(doc->GetWareSet()->GetItems()->GetCount(), 3);
    EXPECT_TRUE(doc->GetPageHtml().contains(partA->GetSerialCode()));
    ASSERT_EQ(doc->GetInvalidateOp()->InValid(true), S_OK);
    EXPECT_EQ(rows(QStringLiteral("RWareOut"), path), 0);
    EXPECT_EQ(loadedDoc<TOutStoreRoomElement>(doc->GetID())->WareSetXML, draft->WareSetXML);

    // A row whose list has gone reads its own lines.
    Ref<IInterface> receipts = newList<TAllInStoreRoom>();
    ASSERT_EQ(query<ISynchronizationAble>(receipts)->Synchronize(0, nullptr), S_OK);
    Ref<IInterface> kept = query<ICollection>(receipts)->GetItems()->Get(0);
    receipts = nullptr;
    auto receipt = dynamic_cast<TInStoreRoomElement *>(query<IVoucherElement>(kept).get());
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->GetWareSet()->GetItems()->GetCount(), 30);

    // A list read again reads the lines again: a receipt changed meanwhile shows its new lines.
    receipts = newList<TAllInStoreRoom>();
    ASSERT_EQ(query<ISynchronizationAble>(receipts)->Synchronize(0, nullptr), S_OK);
    auto before = dynamic_cast<TInStoreRoomElement *>(
        query<IVoucherElement>(RowForReading(query<ICollection>(receipts)->GetItems().get(), 0)).get());
    ASSERT_TRUE(before);
    ASSERT_EQ(before->GetWareSet()->GetItems()->GetCount(), 30);
    auto changed = loadedDoc<TInStoreRoomElement>(before->GetID());
    changed->WareSetXML = lines(IID_IInStoreRoomElement, manyLines(7));
    run(QStringLiteral("update VInStoreRoom set WareSetXML=%1 where IID=%2")
            .arg(TSqlDialect::QuoteStr(changed->WareSetXML), conn->GetDialect().GuidToSQL(changed->GetID())));
    ASSERT_EQ(query<ISynchronizationAble>(receipts)->Synchronize(0, nullptr), S_OK);
    auto after = dynamic_cast<TInStoreRoomElement *>(
        query<IVoucherElement>(RowForReading(query<ICollection>(receipts)->GetItems().get(), 0)).get());
    ASSERT_TRUE(after);
    EXPECT_EQ(after->GetWareSet()->GetItems()->GetCount(), 7);

    // A row whose lines cannot be read is not saved over its stored lines: the user is told.
    ASSERT_EQ(query<ISynchronizationAble>(receipts)->Synchronize(0, nullptr), S_OK);
    auto unread = dynamic_cast<TInStoreRoomElement *>(
        query<IVoucherElement>(query<ICollection>(receipts)->GetItems()->Get(0)).get());
    ASSERT_TRUE(unread && unread->LinesPending());
    run(QStringLiteral("alter table VInStoreRoom rename to VInStoreRoomGone"));
    unread->Comments = QStringLiteral("改");
    EXPECT_EQ(unread->VoucherOp()->Save(), E_ABORT);
    run(QStringLiteral("alter table VInStoreRoomGone rename to VInStoreRoom"));
    ASSERT_FALSE(program->boxes.empty());
    EXPECT_TRUE(program->boxes.back().text.startsWith(QStringLiteral("无法读取")))
        << program->boxes.back().text.toStdString();
    EXPECT_EQ(loadedDoc<TInStoreRoomElement>(unread->GetID())->WareSetXML, changed->WareSetXML);

    // Lines set on a row (as its form saves them) are not read over by what the list left for later.
    Ref<IInterface> fresh = newList<TAllInStoreRoom>();
    ASSERT_EQ(query<ISynchronizationAble>(fresh)->Synchronize(0, nullptr), S_OK);
    auto edited = dynamic_cast<TInStoreRoomElement *>(
        query<IVoucherElement>(query<ICollection>(fresh)->GetItems()->Get(0)).get());
    ASSERT_TRUE(edited);
    edited->SetFieldValue(10, lines(IID_IInStoreRoomElement, {{partB->GetID(), Currency(1), Currency(4)}}));
    EXPECT_EQ(edited->GetWareSet()->GetItems()->GetCount(), 1);
}

TEST_P(DocumentListLinesTest, TransferListShowsEveryCellAsTheDocumentReadWhole)
{
    newTradeDoc<TInStoreRoomElement>(vsPosted, room, partner, manyLines(20));
    const Guid room2 = newRoom(QStringLiteral("二号库"));
    for (const int status : {vsPosted, vsDraft}) {
        auto d = make<TMoveWareElement>();
        d->SetAccountBook(book.get());
        d->ClearFields();
        d->SN = d->NewSN();
        d->Status = status;
        d->FromStoreRoomIID = room;
        d->ToStoreRoomIID = room2;
        d->WareSetXML = lines(IID_IMoveWareElement, manyLines(status == vsPosted ? 4 : 120));
        d->WareNumber = Currency(4);
        ASSERT_EQ(d->VoucherOp()->Save(), S_OK);
    }
    expectCellsAsReadWhole<TAdvMoveWareElement>(newList<TAllMoveWare>().get(), 1);
    expectCellsAsReadWhole<TAdvMoveWareElement>(newList<TDraftMoveWare>().get(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, DocumentListLinesTest, testing::Values(Engine::Sqlite, Engine::Postgres),
                         EngineName);

} // namespace
} // namespace zq::test
