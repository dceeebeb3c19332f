// Documents on a real book: the life from draft to void, red reversal and delete with their
// log rows and numbers, the guard against another operator's changes, and the rights gate.
#include "support/OpFixture.h"

namespace zq::test {
namespace {

// Counts the rows a log table holds for one document, matched by VIID. The table name goes into
// the text as it is, so it has to be a fixed name, while the id is written as the engine's dialect
// wants it.
qlonglong logs(OpTest *, ISqlDataConn *conn, const char *table, const Guid &id)
{
    QVariant v;
    conn->QueryValue(QStringLiteral("select Count(*) from %1 where VIID=%2")
                         .arg(QLatin1String(table), conn->GetDialect().GuidToSQL(id)),
                     v);
    return v.toLongLong();
}

// Usable inside a fixture's test body, where this and conn exist; it spares the tests from passing
// them.
#define LOGS(table, id) logs(this, conn.get(), table, id)

TEST_P(OpTest, DocumentGoesFromDraftToVoidWithItsLogRows)
{
    auto d = newDoc();
    // The number is the day plus a running count, so the first document of the fixture's day,
    // 2024-03-05, ends in 1.
    EXPECT_EQ(d->SN, QStringLiteral("2024-03-05-1"));
    EXPECT_EQ(d->VrDate, *TDateTime::encode(2024, 3, 5));
    ASSERT_EQ(d->VoucherOp()->Save(), S_OK);
    const Guid id = d->GetID();
    // The id is used in the log queries that follow, so the test stops here if saving gave none.
    ASSERT_FALSE(id.isNull());
    EXPECT_EQ(LOGS("LNewlog", id), 1);
    EXPECT_EQ(value(QStringLiteral("select UserName from LNewlog")).toString(), QStringLiteral("张三"));
    // Saving again only updates.
    d->Amount = 12;
    ASSERT_EQ(d->VoucherOp()->Save(), S_OK);
    // Still 1 after the second save: the creation log gets its row with the first save and none
    // with later ones.
    EXPECT_EQ(LOGS("LNewlog", id), 1);
    EXPECT_EQ(d->GetCreatorName(), QStringLiteral("张三"));

    // An action's object is offered by status: a draft (-1) has a post operation, and the same
    // call returns null once the document is posted.
    ASSERT_TRUE(d->GetPostOp());
    // False lets the operation put its question. The recording program has no scripted answer
    // here, and the post goes through, so an empty queue accepts.
    ASSERT_EQ(d->GetPostOp()->Post(false), S_OK);
    EXPECT_EQ(program->boxes.back().caption, QStringLiteral("确认样单过账"));
    EXPECT_EQ(program->boxes.back().text, QStringLiteral("确认要过账2024-03-05-1\r\n"));
    EXPECT_EQ(d->Status, 0);
    EXPECT_EQ(count("select Status from VSample"), 0);
    EXPECT_FALSE(d->GetPostOp());

    ASSERT_EQ(d->GetRecheckOp()->Recheck(false), S_OK);
    EXPECT_EQ(program->boxes.back().text, QStringLiteral("确实要复核2024-03-05-1吗!"));
    EXPECT_EQ(d->Status, 1);
    EXPECT_EQ(LOGS("LRecheckLog", id), 1);

    ASSERT_EQ(d->GetUncheckOp()->UnCheck(true), S_OK);
    EXPECT_EQ(d->Status, 0);
    // Unchecking takes the recheck's log row away again, so the table shows the present state and
    // not a history.
    EXPECT_EQ(LOGS("LRecheckLog", id), 0);
    // Going through the cycle a second time shows that unchecking left nothing behind that blocks
    // another recheck.
    ASSERT_EQ(d->GetRecheckOp()->Recheck(true), S_OK);
    ASSERT_EQ(d->GetUncheckOp()->UnCheck(true), S_OK);

    ASSERT_EQ(d->GetInvalidateOp()->InValid(true), S_OK);
    // A document voided after posting ends at -5; one voided as a draft ends at -2, as the
    // reversal test shows. The difference decides whether it can still be deleted.
    EXPECT_EQ(d->Status, -5);
    EXPECT_EQ(count("select Status from VSample"), -5);
    EXPECT_EQ(LOGS("LInValidLog", id), 1);
    // No action is left at this status, and CanDelete gives the reason for the refusal in its
    // argument.
    EXPECT_EQ(d->GetAllowedActions(), 0);
    QString reason;
    EXPECT_FALSE(d->CanDelete(reason));
    EXPECT_EQ(reason, QStringLiteral("不能删除2024-03-05-1,因为该单据作废之前已经过账!"));
    EXPECT_TRUE(d->GetLogHtml().contains(QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;")));
}

TEST_P(OpTest, RedReversalAndDeletingADraft)
{
    auto d = newDoc();
    d->Amount = 5;
    ASSERT_EQ(d->VoucherOp()->Save(), S_OK);
    ASSERT_EQ(d->GetPostOp()->Post(true), S_OK);
    // Reversal leaves two rows: the original goes to -3, and a copy with status -4 carries the
    // amount negated, here 5 and -5. The log row belongs to the original.
    ASSERT_EQ(d->GetRedOp()->Red(true), S_OK);
    EXPECT_EQ(d->Status, -3);
    EXPECT_EQ(count("select Count(*) from VSample where Status=-4 and Amount=-5"), 1);
    EXPECT_EQ(LOGS("LInValidLog", d->GetID()), 1);
    // The red copy does not count for the day's numbers.
    EXPECT_EQ(newDoc()->SN, QStringLiteral("2024-03-05-2"));

    auto draft = newDoc();
    ASSERT_EQ(draft->VoucherOp()->Save(), S_OK);
    ASSERT_EQ(draft->GetInvalidateOp()->InValid(true), S_OK);
    EXPECT_EQ(draft->Status, -2);
    // One scripted no: the first Delete takes it and stops with S_FALSE, the second finds the
    // queue empty and goes through.
    program->answers = {IDNO};
    EXPECT_EQ(draft->Delete(false), S_FALSE);
    EXPECT_EQ(lastText(), QStringLiteral("确认要删除2024-03-05-2\r\n警告:该删除操作将不可恢复!"));
    ASSERT_EQ(draft->Delete(false), S_OK);
    // Status 10 lives in the object alone, as its row is gone. It keeps the object from being
    // edited or acted on afterwards.
    EXPECT_EQ(draft->Status, 10);
    EXPECT_EQ(count(QStringLiteral("select Count(*) from VSample where IID=%1").arg(lit(draft->GetID()))), 0);
    EXPECT_EQ(draft->GetAllowedActions(), 0);
    EXPECT_EQ(draft->VoucherOp()->Edit(), E_FAIL);
    EXPECT_EQ(lastText(), QStringLiteral("该单据2024-03-05-2不能编辑"));
}

TEST_P(OpTest, NumbersFollowTheHighestOfTheDayAndAreRecheckedAtSave)
{
    // Of the three rows only this one counts. The -9 row has status -4, a red copy, and the -20
    // row belongs to the day before, so the next number is 7 + 1 = 8.
    exec(QStringLiteral(
        "insert into VSample(IID,Status,SN) values ('{00000000-0000-0000-0000-000000000001}',0,"
        "'2024-03-05-7')"));
    exec(QStringLiteral(
        "insert into VSample(IID,Status,SN) values ('{00000000-0000-0000-0000-000000000002}',-4,"
        "'2024-03-05-9')"));
    exec(QStringLiteral(
        "insert into VSample(IID,Status,SN) values ('{00000000-0000-0000-0000-000000000003}',0,"
        "'2024-03-04-20')"));
    auto a = newDoc();
    auto b = newDoc();
    EXPECT_EQ(a->SN, QStringLiteral("2024-03-05-8"));
    // Neither document is saved yet, so both see 7 as the highest and propose 8.
    EXPECT_EQ(b->SN, QStringLiteral("2024-03-05-8"));
    ASSERT_EQ(a->VoucherOp()->Save(), S_OK);
    ASSERT_EQ(b->VoucherOp()->Save(), S_OK);
    // The number is looked up again when saving: the first document has taken 8 by then, so the
    // second moves to 9. The red copy's 9 does not stand in its way.
    EXPECT_EQ(b->SN, QStringLiteral("2024-03-05-9"));
}

TEST_P(OpTest, AnotherOperatorsChangeStopsTheActionAndKeepsTheStatus)
{
    auto mine = newDoc();
    ASSERT_EQ(mine->VoucherOp()->Save(), S_OK);
    ASSERT_EQ(mine->GetPostOp()->Post(true), S_OK);

    auto other = openAnother();
    auto theirs = loadDoc(mine->GetID(), other.get());
    // The row in the book is now at status 1, while the first copy in memory still holds 0.
    ASSERT_EQ(theirs->GetRecheckOp()->Recheck(true), S_OK);

    // Mine still says "posted": the guarded recheck changes no row and is rolled back whole.
    ASSERT_EQ(mine->Status, 0);
    // The operation is offered on the strength of the status in memory; the conflict comes to
    // light when it runs against the book.
    ASSERT_TRUE(mine->GetRecheckOp());
    EXPECT_EQ(mine->GetRecheckOp()->Recheck(false), S_FALSE);
    EXPECT_EQ(lastText(), QStringLiteral("该单据已被其它操作员更改\r\n操作已被中止!"));
    EXPECT_EQ(program->boxes.back().caption, QStringLiteral("操作被中止"));
    EXPECT_EQ(mine->Status, 0);
    // The single row is the other operator's. The log row of the stopped recheck would make it
    // two, had it not been rolled back.
    EXPECT_EQ(LOGS("LRecheckLog", mine->GetID()), 1);
    // The void of an out-of-date copy is stopped the same way.
    EXPECT_EQ(mine->GetInvalidateOp()->InValid(true), S_FALSE);
    // The void changed nothing in the book, where the other operator's recheck still stands.
    EXPECT_EQ(count("select Status from VSample"), 1);
    EXPECT_EQ(LOGS("LInValidLog", mine->GetID()), 0);

    // Posting a draft that someone saved after it was read stops before anything runs.
    auto draft = newDoc();
    ASSERT_EQ(draft->VoucherOp()->Save(), S_OK);
    auto theirDraft = loadDoc(draft->GetID(), other.get());
    theirDraft->Comments = QStringLiteral("改过");
    // Stands in for the other operator's save: the stored time no longer matches the one the draft
    // was read with, although its status is the same.
    exec(QStringLiteral("update VSample set ModifiedTime='2001-01-01 00:00:00.000' where IID=%1")
             .arg(lit(draft->GetID())));
    program->boxes.clear();
    EXPECT_EQ(draft->GetPostOp()->Post(false), S_FALSE);
    // One box, the notice itself. Were the check made after the question, a confirmation box would
    // precede it.
    ASSERT_EQ(program->boxes.size(), 1u);
    EXPECT_EQ(lastText(), QStringLiteral("该单据已被其它操作员更改\r\n操作已被中止!"));
    EXPECT_EQ(draft->Status, -1);
    // Picked by id, since the table holds the first document as well by now.
    EXPECT_EQ(count(QStringLiteral("select Status from VSample where IID=%1").arg(lit(draft->GetID()))), -1);
}

TEST_P(OpTest, AFailedPostLeavesTheDraft)
{
    auto d = newDoc();
    ASSERT_EQ(d->VoucherOp()->Save(), S_OK);
    // Makes the posting fail partway. The status must stay at -1 both in the object and in the
    // book, so that the user can post again.
    d->breakUpdate = true;
    EXPECT_EQ(d->GetPostOp()->Post(true), E_FAIL);
    EXPECT_EQ(d->Status, -1);
    EXPECT_EQ(count("select Status from VSample"), -1);
    ASSERT_TRUE(d->GetPostOp());
}

TEST_P(OpTest, DocumentGateRefusesWithoutTheRight)
{
    auto d = newDoc();
    ASSERT_EQ(d->VoucherOp()->Save(), S_OK);
    ASSERT_EQ(d->GetPostOp()->Post(true), S_OK);
    // Bits 0 to 2 are set, which leaves out the recheck.
    user->masks[kSampleDocRight] = 0x7; // view, new, edit
    // Rights do not hide the operation, status does; the refusal comes when it is run.
    ASSERT_TRUE(d->GetRecheckOp());
    EXPECT_EQ(d->GetRecheckOp()->Recheck(true), S_FALSE);
    // Called with true, the operation refuses without a word and the caller has just S_FALSE to go
    // by; with false it names the user and the action.
    EXPECT_TRUE(program->boxes.empty());
    EXPECT_EQ(d->GetRecheckOp()->Recheck(false), S_FALSE);
    EXPECT_EQ(
        lastText(),
        QStringLiteral(
            "用户 张三 没有权限进行 复核 操作,操作取消!\r\n\r\n请联系管理员调整权限或以其他用户登陆。"));
    EXPECT_EQ(d->Status, 0);

    // Unchecking: the rechecker needs "反核本人", anyone else "反核别人".
    user->masks.clear();
    ASSERT_EQ(d->GetRecheckOp()->Recheck(true), S_OK);
    // The same user made the recheck, so the bit for other people's rechecks does not help here.
    // Bit 4 below does.
    user->masks[kSampleDocRight] = 1u << 5; // others only
    EXPECT_EQ(d->GetUncheckOp()->UnCheck(true), S_FALSE);
    EXPECT_EQ(d->Status, 1);
    user->masks[kSampleDocRight] = 1u << 4; // own only
    EXPECT_EQ(d->GetUncheckOp()->UnCheck(true), S_OK);
    EXPECT_EQ(d->Status, 0);

    // A draft is deleted by whoever may edit it.
    user->masks.clear();
    auto draft = newDoc();
    ASSERT_EQ(draft->VoucherOp()->Save(), S_OK);
    // Bit 2 is the edit right, the third of the 0x7 above.
    user->masks[kSampleDocRight] = 1u << 2;
    EXPECT_EQ(draft->Delete(true), S_OK);
    user->masks.clear();
}

TEST_P(OpTest, HoldFlagsStartFromTheDefaultsAndAreStoredOnClick)
{
    // A store of this test's own: flags stored by another test of this process stay out.
    THoldParamStore store;
    SetHoldParamStore(&store);
    // Declared after the store and so destroyed before it. The global pointer is reset even when
    // an assertion returns early, and does not outlive the store it points to.
    struct Restore
    {
        ~Restore() { SetHoldParamStore(nullptr); }
    } restore;
    auto d = newDoc();
    // Two more than an int has bits, so items 32 and 33 have no flag to stand for them.
    d->holdItems = 34;
    auto menu = d->GetHoldMenu();
    ASSERT_TRUE(menu);
    TMenuItemDynArray items;
    ASSERT_EQ(menu->GetMenuItems(items, GUID_NULL, {}), S_OK);
    ASSERT_EQ(items.size(), 34);
    // The default 0x55555555 has the even bits set: item 0 starts checked and item 1 does not.
    // Item 32 is even too, but lies past the last bit.
    EXPECT_TRUE(items[0].Checked);
    EXPECT_FALSE(items[1].Checked);
    EXPECT_FALSE(items[32].Checked); // beyond 31: never checked
    items[1].Trigger();
    // Must leave the stored value alone; a shift that wrapped round would flip bit 0 and clear
    // item 0.
    items[32].Trigger();
    int stored = 0;
    // Flags are filed under the document's class name, so they are shared by documents of one
    // kind.
    ASSERT_TRUE(HoldParamStore().ReadHoldParam(QStringLiteral("TSampleDoc"), stored));
    // The click on item 1 adds bit 1, giving 0x55555557, and the one on item 32 adds nothing.
    EXPECT_EQ(uint32_t(stored), 0x55555555u | 2u);
}

} // namespace
} // namespace zq::test
