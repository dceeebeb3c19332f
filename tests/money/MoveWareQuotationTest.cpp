// Transfers and quotations on both engines: a transfer moves stock room to room in one
// transaction and voiding moves it back; a move into the room it leaves is refused; the lists and
// the number search. A quotation is stored as 0 and never touches stock or money, is found by its
// number until it is voided, keeps its number when edited, and refuses deletion once voided. Both
// print (title, header line, lines, discount and total in capitals, remarks) with print options
// per user, and offer the lines' columns in their menus.
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>

#include "support/LinesFixture.h"
#include "support/PdfOutput.h"

#include <sqlite3.h>

#include "accountbook/SqliteConnection.h"

#include "documents/MoveWare.h"
#include "documents/Quotation.h"
#include "framework/comm/MasterDataServices.h"
#include "masterdata/MasterDataInstall.h"
#include "money/MoneyLists.h"
#include "money/VoucherManagerInstall.h"

namespace zq::test {
namespace {

class MoveWareQuotationTest : public TwoPartsTest
{
protected:
    void SetUp() override
    {
        // Installed before the login, as start-up does: the rooms and the quotations are looked up
        // through them.
        InstallMasterData();
        InstallVoucherManagers();
        TwoPartsTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        room2 = newRoom(QStringLiteral("二号库"));
        // Five of A and three of B received into the first room.
        saveTradeDoc<TInStoreRoomElement>(
            vsPosted, room, partner,
            {{partA->GetID(), Currency(5), Currency(8)}, {partB->GetID(), Currency(3), Currency(4)}});
    }
    void TearDown() override
    {
        SetPrintTitleReader({});
        LinesTest::TearDown();
        InstallVoucherManagers(false);
        SetMasterDataServices({});
    }

    Ref<TMoveWareElement> newMove(int status, const Guid &from, const Guid &to)
    {
        auto d = make<TMoveWareElement>();
        d->SetAccountBook(book.get());
        d->ClearFields();
        d->SN = d->NewSN();
        d->Status = status;
        d->FromStoreRoomIID = from;
        d->ToStoreRoomIID = to;
        d->EmployeeName = QStringLiteral("王五");
        // Two lines with a part; a line without one is not stored.
        d->WareSetXML = lines(IID_IMoveWareElement, {{partA->GetID(), Currency(2), Currency(8)},
                                                     {partB->GetID(), Currency(1), Currency(4)}});
        d->WareAmount = Currency(20);
        d->WareNumber = Currency(3);
        return d;
    }
    Ref<TQuotationElement> newQuote(const QString &sn)
    {
        auto q = make<TQuotationElement>();
        q->SetAccountBook(book.get());
        q->ClearFields();
        q->SN = sn;
        q->Organ_IID = partner;
        q->Organ_Type = 0;
        q->WareSetXML = lines(IID_IQuotationElement, {{partA->GetID(), Currency(10), Currency(100)}});
        q->WareAmount = Currency(900);
        q->WareNumber = Currency(10);
        return q;
    }
    // The quantity of a part in a room: what came in less what went out.
    double stock(const Ref<TTestWare> &part, const Guid &in)
    {
        const QString sql = QStringLiteral("select coalesce(sum(Amount),0) from %1 where WareIID=%2 and "
                                           "StoreRoomIID=%3");
        return value(sql.arg(QStringLiteral("RWareIn"), lit(part->GetID()), lit(in))).toDouble() -
               value(sql.arg(QStringLiteral("RWareOut"), lit(part->GetID()), lit(in))).toDouble();
    }
    qlonglong rows(const QString &table, const QString &comeFrom)
    {
        return count(
            QStringLiteral("select Count(*) from %1 where ComeFrom=%2").arg(table, conn->QuoteStr(comeFrom)));
    }
    qlonglong stockRowCount()
    {
        return count(QStringLiteral("select Count(*) from RWareIn")) +
               count(QStringLiteral("select Count(*) from RWareOut"));
    }

    Guid newCustomer()
    {
        const Guid id = Guid::create();
        exec(QStringLiteral("insert into ECustomer (IID,PathIID,CustomerName,SerialCode) values "
                            "(%1,%2,'湘江机械','C-01')")
                 .arg(lit(id), lit(GUID_ModuleCustomer)));
        return id;
    }
    // A fresh copy of a stored document, as another window would read it.
    template <class T> Ref<T> reread(const Guid &id)
    {
        auto d = make<T>();
        d->SetAccountBook(book.get());
        d->SetID(id);
        EXPECT_EQ(d->VoucherOp()->Synchronize(0, nullptr), S_OK);
        return d;
    }
    QStringList printed(IInterface *doc, const QString &name)
    {
        lastPdf = dir.filePath(name + QStringLiteral(".pdf"));
        return PrintToPdf(doc, lastPdf);
    }
    // The first page of the last printout as a picture to look at.
    void keepPicture(const QString &name)
    {
        const QString folder = QDir::temp().filePath(QStringLiteral("zq-shots"));
        QDir().mkpath(folder);
        const QString png =
            PdfPagePng(lastPdf, 1,
                       QDir(folder).filePath(name + QLatin1Char('-') +
                                             QString::fromStdString(EngineName({GetParam(), 0}))),
                       80);
        EXPECT_FALSE(QImage(png).isNull());
    }

    Guid room2;
    QString lastPdf;
};

// The captions of menu items, "-" for a separator.
QStringList captions(const TMenuItemDynArray &items)
{
    QStringList out;
    for (QAction *a : items)
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

QAction *itemCaptioned(const QList<QAction *> &items, const QString &caption)
{
    for (QAction *a : items)
        if (a->text() == caption)
            return a;
    return nullptr;
}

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
                        .arg(conn->QuoteStr(path), lit(room2))),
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

TEST_P(MoveWareQuotationTest, TransferPrintsBothRoomsItsLinesTotalsAndRemarks)
{
    auto d = newMove(vsDraft, room, room2);
    d->Comments = QStringLiteral("随车带回旧件");
    ASSERT_EQ(d->VoucherOp()->Save(), S_OK);
    ASSERT_EQ(d->GetPostOp()->Post(true), S_OK);
    IInterface *e = static_cast<IVoucherElement *>(d.get());
    auto printable = query<IPrintAble>(e);
    ASSERT_TRUE(printable);
    ASSERT_TRUE(query<IPrintLayerAble>(e)) << "the transfer has its frame";
    const QString title = printable->GetPrintTitle();
    EXPECT_TRUE(title.endsWith(QStringLiteral("调拨单"))) << title.toStdString();

    // By default every page carries the table's sums: one page prints no separate total line.
    QStringList pages = printed(e, QStringLiteral("transfer"));
    ASSERT_EQ(pages.size(), 1);
    for (const QString &expected :
         {title, QStringLiteral("仓位:一号库->二号库"), QStringLiteral("单号:") + d->SN,
          QStringLiteral("日期:"), QStringLiteral("配件A-"), QStringLiteral("配件B-"),
          QStringLiteral("16.00"), QStringLiteral("带回旧件")})
        EXPECT_TRUE(pages[0].contains(expected)) << expected.toStdString() << "\n" << pages[0].toStdString();
    EXPECT_FALSE(pages[0].contains(QStringLiteral("金额大写")));
    keepPicture(QStringLiteral("transfer"));

    // Without per-page sums the total follows the table, in capitals and in figures; the remarks
    // only when asked for.
    d->PrintOp()->Options().Switches[kPrintSumPerPage] = false;
    d->PrintOp()->Options().Switches[kPrintComments] = false;
    pages = printed(e, QStringLiteral("transfer-total"));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("合计(金额大写):贰拾元"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("合计(金额小写):20.00元")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("带回旧件")));
}

TEST_P(MoveWareQuotationTest, TransferTitleComesFromTheUsersOptionsThenTheProgramsThenTheCompany)
{
    auto d = newMove(vsPosted, room, room2);
    ASSERT_EQ(d->VoucherOp()->Save(), S_OK);
    const QString company = d->DefaultPrintTitle();
    ASSERT_TRUE(company.endsWith(QStringLiteral("调拨单")));

    // A title kept in the program's options is taken, and the frame shows it as the user's own.
    QStringList asked;
    SetPrintTitleReader([&asked](const QString &name) {
        asked << name;
        return QStringLiteral("调拨清单");
    });
    auto withOption = reread<TMoveWareElement>(d->GetID());
    EXPECT_EQ(query<IPrintAble>(static_cast<IVoucherElement *>(withOption.get()))->GetPrintTitle(),
              QStringLiteral("调拨清单"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("TMoveWareElement")});
    auto *frame = dynamic_cast<TFrmVoucherPrintLayer *>(withOption->PrintOp()->GetPrintOptionsFrame());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->SpeedButton1->text(), QStringLiteral("设为调拨单打印缺省值"));
    EXPECT_EQ(frame->SwitchBoxes.keys().size(), 3);
    frame->Synchronize(0, nullptr);
    EXPECT_TRUE(frame->EIsCustCaption->isChecked());
    EXPECT_EQ(frame->EPrintCaption->text(), QStringLiteral("调拨清单"));
    EXPECT_TRUE(frame->SwitchBoxes[kPrintSumPerPage]->isChecked()) << "per-page sums are on by default";

    // "默认标题" and "最小" saved for this user: the stored title is empty, the size is 4.
    frame->EIsDefaultCaption->setChecked(true);
    frame->EGridFontSize->button(4)->setChecked(true);
    frame->SwitchBoxes[kPrintFoot]->setChecked(false);
    frame->SpeedButton1->click();
    EXPECT_TRUE(program->boxes.empty()) << lastText().toStdString();
    const QString stored =
        book->GetDbValue(user->GetID().toString() + QStringLiteral("\\Move"), false)->GetXmlValue();
    EXPECT_TRUE(stored.startsWith(QStringLiteral("<TMoveWareElement_PrintLayer"))) << stored.toStdString();
    EXPECT_TRUE(stored.contains(QStringLiteral("PrintCaption=\"\""))) << stored.toStdString();

    // Without a title in the program's options the company's follows.
    SetPrintTitleReader({});
    auto again = reread<TMoveWareElement>(d->GetID());
    EXPECT_EQ(query<IPrintAble>(static_cast<IVoucherElement *>(again.get()))->GetPrintTitle(), company);
    EXPECT_EQ(again->PrintOp()->Options().GrideFontSize, 4);
    EXPECT_FALSE(again->PrintOp()->Options().Switch(kPrintFoot));
    // The receipt keeps its own options; another user prints with the defaults.
    EXPECT_EQ(
        newTradeDoc<TInStoreRoomElement>(vsDraft, room, partner, {})->PrintOp()->Options().GrideFontSize, 2);
    user->id = Guid::create();
    auto other = reread<TMoveWareElement>(d->GetID());
    EXPECT_EQ(other->PrintOp()->Options().GrideFontSize, 2);
    EXPECT_TRUE(other->PrintOp()->Options().Switch(kPrintFoot));
}

TEST_P(MoveWareQuotationTest, QuotationPrintsItsDiscountAndTotalAsThePagesAndSumsAsk)
{
    const Guid customer = newCustomer();
    struct Case
    {
        const char *what;
        int amount; // of the lines' 1000
        bool sumPerPage;
        QStringList present, absent;
    };
    const Case cases[] = {
        {"90 percent: the discount line and the total whatever the sums",
         900,
         true,
         {QStringLiteral("本单折扣90%"), QStringLiteral("优惠金额100"), QStringLiteral("折后金额900"),
          QStringLiteral("合计(金额大写):玖佰元"), QStringLiteral("合计(金额小写):900.00元")},
         {}},
        {"no discount, no per-page sums: the total alone",
         1000,
         false,
         {QStringLiteral("合计(金额大写):壹仟元")},
         {QStringLiteral("本单折扣"), QStringLiteral("优惠金额")}},
        {"no discount, one page with its sums: no total line",
         1000,
         true,
         {},
         {QStringLiteral("金额大写"), QStringLiteral("本单折扣")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto q = newQuote(QStringLiteral("BJ-%1").arg(c.amount) + (c.sumPerPage ? "s" : ""));
        q->Organ_IID = customer;
        q->WareAmount = Currency(c.amount);
        q->Comments = QStringLiteral("报价七日内有效");
        ASSERT_EQ(q->VoucherOp()->Save(), S_OK);
        q->PrintOp()->Options().Switches[kPrintSumPerPage] = c.sumPerPage;
        const QStringList pages =
            printed(static_cast<IVoucherElement *>(q.get()), QStringLiteral("quotation"));
        ASSERT_EQ(pages.size(), 1);
        const QString &text = pages[0];
        for (const QString &expected :
             {q->DefaultPrintTitle(), QStringLiteral("湘江机械"), QStringLiteral("单号:BJ-"),
              QStringLiteral("配件A-"), QStringLiteral("报价七日内有效")})
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
        for (const QString &expected : c.present)
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
        for (const QString &unexpected : c.absent)
            EXPECT_FALSE(text.contains(unexpected)) << unexpected.toStdString();
        if (c.amount == 900)
            keepPicture(QStringLiteral("quotation"));
    }
}

TEST_P(MoveWareQuotationTest, QuotationOptionsAreKeptPerUserAndItsPageShowsTheRate)
{
    auto q = newQuote(QStringLiteral("BJ-1"));
    ASSERT_EQ(q->VoucherOp()->Save(), S_OK);
    TVoucherPrintOP *op = q->PrintOp();
    ASSERT_TRUE(op);
    EXPECT_EQ(op->Options().GrideFontSize, 2);
    EXPECT_FALSE(op->Options().Switch(kPrintSumPerPage));
    EXPECT_TRUE(op->Options().Switch(kPrintComments));
    EXPECT_TRUE(op->Options().Switch(kPrintFoot));
    EXPECT_TRUE(q->DefaultPrintTitle().endsWith(QStringLiteral("报价单")));

    auto *frame = dynamic_cast<TFrmVoucherPrintLayer *>(op->GetPrintOptionsFrame());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->SpeedButton1->text(), QStringLiteral("设为报价单打印缺省值"));
    frame->Synchronize(0, nullptr);
    frame->EGridFontSize->button(4)->setChecked(true);
    frame->SpeedButton1->click();
    EXPECT_TRUE(program->boxes.empty()) << lastText().toStdString();
    const QString stored =
        book->GetDbValue(user->GetID().toString() + QStringLiteral("\\Quotation"), false)->GetXmlValue();
    EXPECT_TRUE(stored.startsWith(QStringLiteral("<TQuotationElement_PrintLayer"))) << stored.toStdString();
    EXPECT_TRUE(stored.contains(QStringLiteral("GrideFontSize=\"4\""))) << stored.toStdString();

    // The user's next quotation prints in 9 pt; the transfer keeps its own options.
    auto next = newQuote(QStringLiteral("BJ-2"));
    EXPECT_EQ(next->PrintOp()->Options().GrideFontSize, 4);
    EXPECT_EQ(newMove(vsDraft, room, room2)->PrintOp()->Options().GrideFontSize, 2);

    // The page: the amount line under the table; a voided quotation on its own template.
    const QString page = q->GetViewContent().toString();
    EXPECT_TRUE(page.contains(QStringLiteral("总金额900 =0.90 * 1000"))) << page.toStdString();
    ASSERT_EQ(q->GetInvalidateOp()->InValid(true), S_OK);
    EXPECT_NE(q->GetViewContent().toString(), page);
}

TEST_P(MoveWareQuotationTest, LinesMenuOffersTheColumnsOnThePageAndInThePreview)
{
    auto move = newMove(vsPosted, room, room2);
    ASSERT_EQ(move->VoucherOp()->Save(), S_OK);
    auto q = newQuote(QStringLiteral("BJ-1"));
    ASSERT_EQ(q->VoucherOp()->Save(), S_OK);
    auto receipt = newTradeDoc<TInStoreRoomElement>(vsPosted, room, partner,
                                                    {{partA->GetID(), Currency(1), Currency(8)}});
    auto issue = newTradeDoc<TOutStoreRoomElement>(vsPosted, room, partner,
                                                   {{partA->GetID(), Currency(1), Currency(15)}});
    struct Case
    {
        const char *what;
        IContextMenuAble *menu;
        QStringList print;
    };
    const Case cases[] = {
        {"transfer", move.get(), {QStringLiteral("配件清单"), QStringLiteral("成本核算(&R)")}},
        {"quotation", q.get(), {QStringLiteral("配件清单")}},
        {"receipt",
         static_cast<IContextMenuAble *>(receipt.get()),
         {QStringLiteral("配件清单"), QStringLiteral("-"), QStringLiteral("配件成本变动(&R)")}},
        {"issue",
         static_cast<IContextMenuAble *>(issue.get()),
         {QStringLiteral("配件清单"), QStringLiteral("-"), QStringLiteral("利润核算(&R)")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TMenuItemDynArray items;
        ASSERT_EQ(c.menu->GetMenuItems(items, IPrintAble::IID, [] {}), S_OK);
        EXPECT_EQ(captions(items), c.print);
        QAction *lines = itemCaptioned(items, QStringLiteral("配件清单"));
        ASSERT_TRUE(lines && lines->menu());
        QAction *columns = itemCaptioned(lines->menu()->actions(), QStringLiteral("显示列"));
        ASSERT_TRUE(columns && columns->menu());
        EXPECT_TRUE(itemCaptioned(columns->menu()->actions(), QStringLiteral("单价")));
        for (QAction *a : std::as_const(items))
            EXPECT_TRUE(a->isEnabled() || a->text() == QStringLiteral("成本核算(&R)"))
                << a->text().toStdString();
        qDeleteAll(items);
        items.clear();

        // On the page the submenu ends the menu and adds the lines' own commands.
        ASSERT_EQ(c.menu->GetMenuItems(items, IHtmlAble::IID, [] {}), S_OK);
        ASSERT_FALSE(items.isEmpty());
        EXPECT_EQ(items.last()->text(), QStringLiteral("配件清单"));
        ASSERT_TRUE(items.last()->menu());
        EXPECT_EQ(captions(items.last()->menu()->actions()).mid(0, 3),
                  (QStringList{QStringLiteral("显示列"), QStringLiteral("-"), QStringLiteral("复制(&C)")}));
        qDeleteAll(items);
    }

    // A column hidden from the preview's menu is gone from the printout and the page.
    IInterface *e = static_cast<IVoucherElement *>(q.get());
    EXPECT_TRUE(printed(e, QStringLiteral("columns")).value(0).contains(QStringLiteral("单价")));
    int changed = 0;
    TMenuItemDynArray items;
    ASSERT_EQ(q->GetMenuItems(items, IPrintAble::IID, [&changed] { ++changed; }), S_OK);
    QAction *columns = itemCaptioned(items[0]->menu()->actions(), QStringLiteral("显示列"));
    QAction *price = itemCaptioned(columns->menu()->actions(), QStringLiteral("单价"));
    ASSERT_TRUE(price && price->isChecked());
    price->trigger();
    EXPECT_EQ(changed, 1);
    qDeleteAll(items);
    EXPECT_FALSE(printed(e, QStringLiteral("columns")).value(0).contains(QStringLiteral("单价")));
    EXPECT_FALSE(q->GetViewContent().toString().contains(QStringLiteral("单价")));
}

INSTANTIATE_TEST_SUITE_P(Engines, MoveWareQuotationTest, testing::Values(Engine::Sqlite, Engine::Postgres),
                         EngineName);

} // namespace
} // namespace zq::test
