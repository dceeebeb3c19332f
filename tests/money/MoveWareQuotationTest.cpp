// Transfers and quotations on both engines: a transfer moves stock room to room in one
// transaction and voiding moves it back; a move into the room it leaves is refused; the lists and
// the number search. A quotation is stored as 0 and never touches stock or money, is found by its
// number until it is voided, keeps its number when edited, and refuses deletion once voided. An
// issue beyond the stock asks once, naming the short parts as its stock check read them. Their
// printing is tested off screen (tests/forms/MoveWareQuotationPrintTest.cpp).
#include "money/MoveWareQuotationFixture.h"

#include "accountbook/DbConnection.h"

namespace zq::test {

TEST_P(MoveWareQuotationTest, TransferMovesStockBetweenRoomsAndVoidingMovesItBack)
{
    auto d = newMove(vsDraft, room, room2);
    ASSERT_EQ(d->VoucherOp()->Save(), S_OK);
    const QString path = d->GetHref();
    EXPECT_EQ(path,
              QStringLiteral("%1.items[%2]").arg(GUID_MoveWareManager.toString(), d->GetID().toString()));
    EXPECT_EQ(rows(QStringLiteral("RWareIn"), path) + rows(QStringLiteral("RWareOut"), path), 0)
        << "a draft moves nothing";
    EXPECT_EQ(d->GetAllowedActions(), 71);
    EXPECT_EQ(d->GetTypeCaption(), QStringLiteral("调拨草稿"));

    ASSERT_EQ(d->GetPostOp()->Post(true), S_OK);
    EXPECT_EQ(d->GetAllowedActions(), 10);
    EXPECT_EQ(rows(QStringLiteral("RWareIn"), path), 2);
    EXPECT_EQ(rows(QStringLiteral("RWareOut"), path), 2);
    EXPECT_EQ(count(QStringLiteral("select Count(*) from RWareIn where ComeFrom=%1 and StoreRoomIID=%2")
                        .arg(TSqlDialect::QuoteStr(path), lit(room2))),
              2);
    EXPECT_EQ(count(QStringLiteral("select Count(*) from LNewlog where VIID=%1").arg(lit(d->GetID()))), 1)
        << "posting a stored draft logs no second creation";
    EXPECT_EQ(stock(partA, room), 3);
    EXPECT_EQ(stock(partA, room2), 2);
    EXPECT_EQ(stock(partB, room), 2);
    EXPECT_EQ(stock(partB, room2), 1);
    EXPECT_EQ(stock(partA, room) + stock(partA, room2), 5) << "the part's total stays";

    ASSERT_EQ(d->GetRecheckOp()->Recheck(true), S_OK);
    EXPECT_EQ(d->GetAllowedActions(), 16);
    EXPECT_FALSE(d->GetInvalidateOp()) << "a rechecked transfer is not voided";
    ASSERT_EQ(d->GetUncheckOp()->UnCheck(true), S_OK);
    ASSERT_EQ(d->GetInvalidateOp()->InValid(true), S_OK);
    EXPECT_EQ(d->Status, -5);
    EXPECT_EQ(value(QStringLiteral("select Status from VMoveWare where IID=%1").arg(lit(d->GetID()))).toInt(),
              -5);
    EXPECT_EQ(rows(QStringLiteral("RWareIn"), path) + rows(QStringLiteral("RWareOut"), path), 0);
    EXPECT_EQ(stock(partA, room), 5);
    EXPECT_EQ(stock(partA, room2), 0);
    EXPECT_EQ(d->GetTypeCaption(), QStringLiteral("作废的调拨单"));

    // Posted at once, a new transfer writes header, rows and its log in one go; a voided draft
    // is -2 and deletes nothing.
    auto direct = newMove(vsPosted, room, room2);
    ASSERT_EQ(direct->VoucherOp()->Save(), S_OK);
    EXPECT_EQ(rows(QStringLiteral("RWareOut"), direct->GetHref()), 2);
    auto draft = newMove(vsDraft, room, room2);
    ASSERT_EQ(draft->VoucherOp()->Save(), S_OK);
    ASSERT_EQ(draft->GetInvalidateOp()->InValid(true), S_OK);
    EXPECT_EQ(draft->Status, -2);
    EXPECT_EQ(draft->GetAllowedActions(), 64);
    EXPECT_EQ(rows(QStringLiteral("RWareOut"), direct->GetHref()), 2);
}

TEST_P(MoveWareQuotationTest, TransferIntoTheRoomItLeavesOrWithAGonePartIsRefused)
{
    const qlonglong before = stockRowCount();
    auto same = newMove(vsPosted, room, room);
    EXPECT_NE(same->VoucherOp()->Save(), S_OK);
    EXPECT_EQ(count(QStringLiteral("select Count(*) from VMoveWare")), 0);
    EXPECT_EQ(stockRowCount(), before);
    EXPECT_TRUE(lastText().contains(QStringLiteral("源库房和目标库房不能相同。")))
        << lastText().toStdString();

    // A draft may name one room twice (the form refuses it first), but it cannot be posted so.
    auto draft = newMove(vsDraft, room, room);
    ASSERT_EQ(draft->VoucherOp()->Save(), S_OK);
    EXPECT_NE(draft->GetPostOp()->Post(true), S_OK);
    EXPECT_EQ(draft->Status, vsDraft);
    EXPECT_EQ(stockRowCount(), before);

    exec(QStringLiteral("delete from EWare where IID=%1").arg(lit(partB->GetID())));
    auto gone = newMove(vsPosted, room, room2);
    EXPECT_NE(gone->VoucherOp()->Save(), S_OK);
    EXPECT_EQ(stockRowCount(), before);
}

// Transfers and issues beyond a room's stock are posted only on a yes to the question naming each
// short part (the same part on several lines counted once); within the stock nothing is asked.

TEST_P(MoveWareQuotationTest, TransfersAndIssuesBeyondTheStockArePostedOnlyOnYes)
{
    const QString roomCaption = query<IZqAccountBookElement>(book)->GetStoreRoom(room)->GetCaption();
    // Two A and one B out of the second room, which holds nothing.
    auto move = newMove(vsDraft, room2, room);
    ASSERT_EQ(move->VoucherOp()->Save(), S_OK);
    program->boxes.clear();
    program->answers = {IDNO};
    EXPECT_EQ(move->GetPostOp()->Post(true), S_FALSE);
    EXPECT_EQ(move->Status, vsDraft);
    EXPECT_EQ(stock(partA, room2), 0);
    ASSERT_EQ(program->boxes.size(), 1u);
    EXPECT_EQ(program->boxes.back().caption, QStringLiteral("过账调拨单提示"));
    for (const QString &line :
         {QStringLiteral("%1  库房:二号库  库存:0  本单数量:2").arg(partA->GetCaption()),
          QStringLiteral("%1  库房:二号库  库存:0  本单数量:1").arg(partB->GetCaption())})
        EXPECT_TRUE(lastText().contains(line)) << lastText().toStdString();
    program->answers = {IDYES};
    ASSERT_EQ(move->GetPostOp()->Post(true), S_OK);
    EXPECT_EQ(stock(partA, room2), -2);
    EXPECT_EQ(stock(partA, room), 7);

    // Eight A on two lines out of the first room, which holds seven.
    auto issue = newTradeDoc<TOutStoreRoomElement>(
        vsDraft, room, partner,
        {{partA->GetID(), Currency(4), Currency(15)}, {partA->GetID(), Currency(4), Currency(15)}});
    program->boxes.clear();
    program->answers = {IDNO};
    EXPECT_EQ(issue->GetPostOp()->Post(true), S_FALSE);
    EXPECT_EQ(stock(partA, room), 7);
    EXPECT_TRUE(lastText().contains(
        QStringLiteral("%1  库房:%2  库存:7  本单数量:8").arg(partA->GetCaption(), roomCaption)))
        << lastText().toStdString();
    program->answers = {IDYES};
    ASSERT_EQ(issue->GetPostOp()->Post(true), S_OK);
    EXPECT_EQ(stock(partA, room), -1);

    // Within the stock (three B received and one moved in) a silent posting asks nothing.
    auto within = newTradeDoc<TOutStoreRoomElement>(vsDraft, room, partner,
                                                    {{partB->GetID(), Currency(4), Currency(9)}});
    program->boxes.clear();
    ASSERT_EQ(within->GetPostOp()->Post(true), S_OK);
    EXPECT_TRUE(program->boxes.empty()) << lastText().toStdString();
    EXPECT_EQ(stock(partB, room), 0);
}

// The check of an issue's stock before it is posted reads the parts' stock in the room in one
// statement, whatever the number of lines (one round trip per line made a 100-line issue on the
// server wait longer for its check than for its posting). The statements are counted through the
// file engine's trace; the server runs the same code.

TEST_P(MoveWareQuotationTest, AnIssueAsksForItsPartsStockOnce)
{
    if (GetParam() != Engine::Sqlite)
        GTEST_SKIP() << "statements are counted through the file engine's trace";
    auto *file = dynamic_cast<TSqliteConnection *>(book->GetConnection().get());
    ASSERT_TRUE(file && file->handle());
    auto issue = newTradeDoc<TOutStoreRoomElement>(vsDraft, room, partner,
                                                   {{partA->GetID(), Currency(2), Currency(15)},
                                                    {partB->GetID(), Currency(4), Currency(9)},
                                                    {partA->GetID(), Currency(4), Currency(15)}});
    int stockReads = 0;
    auto trace = [](unsigned, void *counter, void *, void *sql) {
        if (QByteArray(static_cast<const char *>(sql)).contains("QWareStoreByStoreRoom"))
            ++*static_cast<int *>(counter);
        return 0;
    };
    sqlite3_trace_v2(file->handle(), SQLITE_TRACE_STMT, trace, &stockReads);
    program->boxes.clear();
    program->answers = {IDNO};
    const HResult posted = issue->GetPostOp()->Post(true);
    sqlite3_trace_v2(file->handle(), 0, nullptr, nullptr);
    EXPECT_EQ(posted, S_FALSE);
    EXPECT_EQ(stockReads, 1);
    // A's two lines ask six of the five held, B four of the three.
    const QString roomCaption = query<IZqAccountBookElement>(book)->GetStoreRoom(room)->GetCaption();
    for (const QString &line :
         {QStringLiteral("%1  库房:%2  库存:5  本单数量:6").arg(partA->GetCaption(), roomCaption),
          QStringLiteral("%1  库房:%2  库存:3  本单数量:4").arg(partB->GetCaption(), roomCaption)})
        EXPECT_TRUE(lastText().contains(line)) << lastText().toStdString();
}

TEST_P(MoveWareQuotationTest, AShortIssueOnADeskThatHasNotReadItsPartsNamesThemFromTheStockCheck)
{
    // Another desk, which has read none of the parts: the question names the short part with the
    // name the stock check read, and no part's whole row is read for it.
    Ref<ISqlAccountBookElement> desk = openAnother();
    ASSERT_TRUE(desk);
    auto issue = unsavedTradeDoc<TOutStoreRoomElement>(
        room, partner,
        {{partB->GetID(), Currency(1), Currency(9)}, {partA->GetID(), Currency(6), Currency(15)}},
        desk.get());
    ASSERT_EQ(issue->VoucherOp()->Save(), S_OK);
    int partRows = 0;
    SetStatementObserver([&partRows](const QString &sql) {
        if (sql.contains(QStringLiteral("FactorySN")))
            ++partRows;
    });
    program->boxes.clear();
    program->answers = {IDNO};
    const HResult posted = issue->GetPostOp()->Post(true);
    SetStatementObserver({});
    EXPECT_EQ(posted, S_FALSE);
    EXPECT_EQ(partRows, 0);
    // A asks six of the five held; B one of the three.
    const QString roomCaption = query<IZqAccountBookElement>(book)->GetStoreRoom(room)->GetCaption();
    EXPECT_TRUE(lastText().contains(
        QStringLiteral("%1  库房:%2  库存:5  本单数量:6").arg(partA->GetCaption(), roomCaption)))
        << lastText().toStdString();
    EXPECT_FALSE(lastText().contains(partB->GetCaption())) << lastText().toStdString();
}

TEST_P(MoveWareQuotationTest, TransferListsAndNumberSearch)
{
    auto posted = newMove(vsPosted, room, room2);
    ASSERT_EQ(posted->VoucherOp()->Save(), S_OK);
    auto draft = newMove(vsDraft, room2, room);
    ASSERT_EQ(draft->VoucherOp()->Save(), S_OK);
    auto voided = newMove(vsPosted, room, room2);
    ASSERT_EQ(voided->VoucherOp()->Save(), S_OK);
    ASSERT_EQ(voided->GetInvalidateOp()->InValid(true), S_OK);

    auto all = make<TAllMoveWare>();
    const auto listed = loadRows(all.get(), 0);
    EXPECT_EQ(listed.keys(), QStringList{posted->SN});
    const auto &row = listed.value(posted->SN);
    EXPECT_EQ(row->GetColValue(1).toString(), QStringLiteral("一号库"));
    EXPECT_EQ(row->GetColValue(2).toString(), QStringLiteral("二号库"));
    EXPECT_EQ(row->GetColValue(4).value<Currency>(), Currency(20));
    EXPECT_EQ(row->GetColValue(12).toString(), QStringLiteral("调拨单"));
    EXPECT_EQ(row->GetColValue(16).toString(), QStringLiteral("过账"));
    EXPECT_EQ(row->GetColCaption(10), QStringLiteral("调库日期"));

    auto drafts = make<TDraftMoveWare>();
    EXPECT_EQ(loadRows(drafts.get(), 0).keys(), QStringList{draft->SN});
    auto month = make<TThisMonthMoveWare>();
    EXPECT_EQ(loadRows(month.get(), 0).keys(), QStringList{posted->SN});

    // The search finds every status, by the whole number or a part of it.
    Ref<IInterface> manager = NewVoucherManager(book.get(), GUID_MoveWareManager);
    auto search = query<ISrchSqlCollection>(query<IVoucherManager>(manager)->GetSearchCollection());
    ASSERT_TRUE(search);
    search->SetSearchText(voided->SN);
    auto found = loadRows(dynamic_cast<TKindSearchList *>(search.get()), 0);
    EXPECT_EQ(found.keys(), QStringList{voided->SN});
    EXPECT_EQ(found.value(voided->SN)->GetColValue(6).toString(), QStringLiteral("作废的调拨单"));
    search->SetFuzzy(true);
    search->SetSearchText(posted->SN.left(10));
    EXPECT_EQ(loadRows(dynamic_cast<TKindSearchList *>(search.get()), 0).size(), 3);
}

TEST_P(MoveWareQuotationTest, QuotationIsStoredFoundByNumberAndNeverTouchesStockOrMoney)
{
    const qlonglong stockRows = stockRowCount();
    const qlonglong money = count(QStringLiteral("select Count(*) from VReceiveMoney")) +
                            count(QStringLiteral("select Count(*) from VPayMoney"));
    auto q = newQuote(QStringLiteral("BJ-1"));
    ASSERT_EQ(q->VoucherOp()->Save(), S_OK);
    EXPECT_EQ(
        value(QStringLiteral("select Status from VQuotation where IID=%1").arg(lit(q->GetID()))).toInt(), 0);
    EXPECT_EQ(q->GetAllowedActions(), 75);
    EXPECT_EQ(q->DiscountPercent(), 90);
    EXPECT_EQ(stockRowCount(), stockRows);
    EXPECT_EQ(count(QStringLiteral("select Count(*) from VReceiveMoney")) +
                  count(QStringLiteral("select Count(*) from VPayMoney")),
              money);

    Ref<IQuotationElement> found = query<IQuotationElement>(zq()->GetQuotationBySN(QStringLiteral("BJ-1")));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetWareAmount(), Currency(900));
    EXPECT_EQ(found->GetWareSetXmlNode().tagName(), QStringLiteral("Wareset"));
    EXPECT_FALSE(zq()->GetQuotationBySN(QStringLiteral("bj-9")));

    // Edited: the number stays whatever the element holds, the time moves on.
    const QString before =
        value(QStringLiteral("select ModifiedTime from VQuotation where IID=%1").arg(lit(q->GetID())))
            .toString();
    ASSERT_EQ(q->VoucherOp()->Synchronize(0, nullptr), S_OK);
    q->SN = QStringLiteral("BJ-X");
    q->Comments = QStringLiteral("改价");
    q->WareAmount = Currency(950);
    ASSERT_EQ(q->VoucherOp()->Save(), S_OK);
    EXPECT_EQ(value(QStringLiteral("select SN from VQuotation where IID=%1").arg(lit(q->GetID()))).toString(),
              QStringLiteral("BJ-1"));
    EXPECT_EQ(value(QStringLiteral("select WareAmount from VQuotation where IID=%1").arg(lit(q->GetID())))
                  .toDouble(),
              950);
    EXPECT_NE(value(QStringLiteral("select ModifiedTime from VQuotation where IID=%1").arg(lit(q->GetID())))
                  .toString(),
              before);

    // Voided: -2 from a stored one, no longer found by number, listed only by the search, and
    // not deleted: the command is not offered, and the check refuses it.
    q->SN = QStringLiteral("BJ-1");
    ASSERT_EQ(q->GetInvalidateOp()->InValid(true), S_OK);
    EXPECT_EQ(
        value(QStringLiteral("select Status from VQuotation where IID=%1").arg(lit(q->GetID()))).toInt(), -2);
    EXPECT_FALSE(zq()->GetQuotationBySN(QStringLiteral("BJ-1")));
    EXPECT_EQ(q->GetAllowedActions(), 0);
    EXPECT_FALSE(q->GetDeleteOp());
    QString reason;
    EXPECT_FALSE(q->CanDelete(reason));
    EXPECT_EQ(reason, QStringLiteral("BJ-1已经作废了,不能删除!"));
    EXPECT_EQ(count(QStringLiteral("select Count(*) from VQuotation")), 1);
    auto all = make<TAllQuotation>();
    EXPECT_TRUE(loadRows(all.get(), 0).isEmpty());

    // Its number stays taken for a new quotation; a stored one is deleted outright.
    auto second = newQuote(QStringLiteral("BJ-2"));
    EXPECT_TRUE(second->IsSNTaken(QStringLiteral("BJ-1")));
    EXPECT_FALSE(second->IsSNTaken(QStringLiteral("BJ-2")));
    ASSERT_EQ(second->VoucherOp()->Save(), S_OK);
    const auto listed = loadRows(make<TAllQuotation>().get(), 0);
    ASSERT_EQ(listed.keys(), QStringList{"BJ-2"});
    EXPECT_EQ(listed.value("BJ-2")->GetColValue(4).value<Currency>(), Currency(900));
    EXPECT_EQ(listed.value("BJ-2")->GetColValue(5).value<Currency>(), Currency(10));
    ASSERT_EQ(second->GetRecheckOp()->Recheck(true), S_OK);
    EXPECT_EQ(second->GetAllowedActions(), 16);
    EXPECT_TRUE(zq()->GetQuotationBySN(QStringLiteral("BJ-2"))) << "a rechecked quotation is still found";
    ASSERT_EQ(second->GetUncheckOp()->UnCheck(true), S_OK);
    ASSERT_EQ(second->GetDeleteOp()->Delete(true), S_OK);
    EXPECT_EQ(count(QStringLiteral("select Count(*) from VQuotation")), 1);
}

// Two writers that took the same next number: the second one stored takes the one after it.

TEST_P(MoveWareQuotationTest, AutomaticNumbersTakenMeanwhileMoveOn)
{
    auto first = newMove(vsPosted, room, room2), second = newMove(vsDraft, room, room2);
    ASSERT_EQ(first->SN, second->SN);
    ASSERT_EQ(first->VoucherOp()->Save(), S_OK);
    ASSERT_EQ(second->VoucherOp()->Save(), S_OK);
    EXPECT_EQ(second->SN.section(QLatin1Char('-'), -1).toInt(),
              first->SN.section(QLatin1Char('-'), -1).toInt() + 1);

    auto q1 = newQuote({}), q2 = newQuote({});
    q1->SN = q1->NewSN();
    q2->SN = q2->NewSN();
    ASSERT_EQ(q1->SN, q2->SN);
    ASSERT_EQ(q1->VoucherOp()->Save(), S_OK);
    ASSERT_EQ(q2->VoucherOp()->Save(), S_OK);
    EXPECT_NE(q1->SN, q2->SN);
    EXPECT_EQ(count(QStringLiteral("select Count(distinct SN) from VQuotation")), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, MoveWareQuotationTest, testing::Values(Engine::Sqlite, Engine::Postgres),
                         EngineName);

} // namespace zq::test
