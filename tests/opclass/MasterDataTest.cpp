// Master-data records on a real book: load, save, codes, disable, enable, delete, rights gate,
// the optimistic check and the hold menu.
#include <QAction>

#include "support/OpFixture.h"

namespace zq::test {
namespace {

// Casting to IViewElement first names the one base through which the record is converted to
// IInterface.
IInterface *I(TSampleRecord *r)
{
    return static_cast<IViewElement *>(r);
}

// Codes are checked as one running sequence on a single book, so the order of the saves matters:
// each expected code depends on the rows left by the steps before it.
TEST_P(OpTest, RecordSavesWithCodesFromTheHighestCodeAndLoadsBack)
{
    auto a = newRecord(QStringLiteral("齿轮泵"));
    ASSERT_EQ(a->Save(), S_OK);
    EXPECT_FALSE(a->GetID().isNull());
    EXPECT_EQ(a->Code, QStringLiteral("00001"));
    auto b = newRecord(QStringLiteral("油封"));
    ASSERT_EQ(b->Save(), S_OK);
    EXPECT_EQ(b->Code, QStringLiteral("00002"));
    // A deleted row frees no code: the next one follows the highest, not the row count.
    exec(QStringLiteral("delete from ESample where SerialCode='00001'"));
    // Only 00002 is left in the table here. Counting rows would give 1 + 1 = 00002 again, a
    // duplicate; the highest code plus one gives 00003.
    auto c = newRecord(QStringLiteral("滤芯"));
    ASSERT_EQ(c->Save(), S_OK);
    EXPECT_EQ(c->Code, QStringLiteral("00003"));

    auto loaded = loadRecord(b->GetID());
    EXPECT_EQ(loaded->Name, QStringLiteral("油封"));
    EXPECT_EQ(loaded->Code, QStringLiteral("00002"));
    // The keyword is the pinyin initials of 油封 (you feng), so a loaded record can be found by them
    // as well as by its text.
    EXPECT_TRUE(loaded->MatchesSearch(QStringLiteral("yf")));
    EXPECT_FALSE(loaded->MatchesSearch(QStringLiteral("xyz")));

    // A code taken by another operator meanwhile is replaced at save.
    auto d = newRecord(QStringLiteral("螺栓"));
    // 00002 already belongs to b and the highest stored code is 00003, so the save succeeds under
    // 00004 instead of failing.
    d->Code = QStringLiteral("00002");
    ASSERT_EQ(d->Save(), S_OK);
    EXPECT_EQ(d->Code, QStringLiteral("00004"));
}

TEST_P(OpTest, RecordDisablesEnablesAndItsMenuFollowsTheStatus)
{
    auto r = newRecord(QStringLiteral("齿轮泵"));
    ASSERT_EQ(r->Save(), S_OK);
    EXPECT_EQ(r->GetAllowedActions(), raEdit | raDisable | raDelete);
    EXPECT_FALSE(r->GetDisHideOp());
    ASSERT_TRUE(r->GetHideOp());
    ASSERT_EQ(r->GetHideOp()->Hide(), S_OK);
    // Status is compared in the object and in the table, because Hide must change both: 0 is in
    // use, -1 disabled.
    EXPECT_EQ(r->Status, -1);
    EXPECT_EQ(count("select Status from ESample"), -1);
    EXPECT_FALSE(r->GetHideOp());

    TMenuItemDynArray items;
    int notified = 0;
    r->GetMenuItems(items, IListItem::IID, [&] { ++notified; });
    QStringList captions;
    for (const TMenuItem &a : items)
        captions << (a.Separator ? QStringLiteral("-") : a.Caption);
    EXPECT_EQ(captions, (QStringList{"刷新该行(&R)", "-", "编辑(&E)", "删除(&D)", "启用(&S)"}));
    // The last entry is the enable action, as the captions above establish. Triggering it must
    // write the status back and call the callback exactly once.
    items.last().Trigger(); // enable
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(r->Status, 0);
    EXPECT_EQ(count("select Status from ESample"), 0);

    // A new record offers nothing.
    auto fresh = newRecord(QStringLiteral("新"));
    QString reason;
    EXPECT_EQ(fresh->GetAllowedActions(), 0);
    // The interface query itself comes back empty for an unsaved record, so callers that test for
    // IEditable get no edit operation.
    EXPECT_FALSE(query<IEditable>(I(fresh.get())));
    EXPECT_FALSE(fresh->CanDelete(reason));
    EXPECT_EQ(fresh->Delete(false), S_FALSE);
}

TEST_P(OpTest, RecordDeleteIsRefusedWhileInUseAndAsksFirst)
{
    auto r = newRecord(QStringLiteral("齿轮泵"));
    ASSERT_EQ(r->Save(), S_OK);
    exec(QStringLiteral("insert into RSampleUse values (%1)").arg(lit(r->GetID())));
    // With true the refusal is silent and only the result tells of it; with false the same refusal
    // also shows a message box.
    EXPECT_EQ(r->Delete(true), S_FALSE);
    EXPECT_TRUE(program->boxes.empty());
    EXPECT_EQ(r->Delete(false), S_FALSE);
    ASSERT_EQ(program->boxes.size(), 1u);
    EXPECT_EQ(program->boxes[0].text,
              QStringLiteral("无法删除齿轮泵:齿轮泵已被该系统使用\r\n\r\n请检查是否可删除"));
    EXPECT_EQ(program->boxes[0].caption, QStringLiteral("删除样品提示"));
    EXPECT_EQ(program->boxes[0].flags, MB_ICONERROR);

    exec(QStringLiteral("delete from RSampleUse"));
    // The No covers only the next question: the same call further down goes through without the
    // answers being set again.
    program->answers = {IDNO};
    EXPECT_EQ(r->Delete(false), S_FALSE);
    EXPECT_EQ(lastText(), QStringLiteral("确认要删除齿轮泵\r\n警告:该操作不可恢复!"));
    EXPECT_EQ(count("select Count(*) from ESample"), 1);

    ASSERT_EQ(r->Delete(false), S_OK);
    // The object outlives its row and marks itself with -2, which the edit check treats as no
    // longer editable.
    EXPECT_EQ(r->Status, -2);
    EXPECT_EQ(count("select Count(*) from ESample"), 0);
}

TEST_P(OpTest, RecordGateAsksEditForChangesAndDeleteForDeleting)
{
    auto r = newRecord(QStringLiteral("齿轮泵"));
    ASSERT_EQ(r->Save(), S_OK);
    // Bit 1 of the mask grants editing and bit 2 deleting; 0xF sets both. Disabling has no bit of
    // its own here and goes with the edit right.
    struct Case
    {
        const char *name;
        uint32_t mask;
        bool edit, del;
    } cases[] = {
        {"all rights", 0xF, true, true},
        {"edit only", 1u << 1, true, false},
        {"delete only", 1u << 2, false, true},
        {"none", 0, false, false},
    };
    // One record serves all cases because none changes it: CanDelete only asks, and Edit and Hide
    // are called only where they must be refused.
    for (const Case &c : cases) {
        user->masks[kSampleRight] = c.mask;
        QString reason;
        EXPECT_EQ(r->CanDelete(reason), c.del) << c.name;
        if (!c.del) {
            EXPECT_EQ(reason, QStringLiteral("没有权限进行删除操作")) << c.name;
        }
        program->boxes.clear();
        // The operations are handed out whatever the rights are; the right is asked for when one
        // is run.
        ASSERT_TRUE(r->GetEditOp()) << c.name;
        ASSERT_TRUE(r->GetHideOp()) << c.name;
        if (!c.edit) {
            EXPECT_EQ(r->GetEditOp()->Edit(), S_FALSE) << c.name;
            EXPECT_EQ(r->GetHideOp()->Hide(), S_FALSE) << c.name;
            // Edit and Hide each add one box, so the second is the one naming the disable action.
            // The assertion also guards the index below.
            ASSERT_EQ(program->boxes.size(), 2u) << c.name;
            EXPECT_EQ(program->boxes[1].text,
                      QStringLiteral("用户 张三 没有权限进行 编辑 禁用 "
                                     "操作,操作取消!\r\n\r\n请联系管理员调整权限或以其他用户登陆。"));
            EXPECT_EQ(r->Status, 0) << c.name;
        }
    }
    user->masks.clear();
}

TEST_P(OpTest, RecordSaveStopsWhenAnotherOperatorChangedIt)
{
    auto r = newRecord(QStringLiteral("齿轮泵"));
    ASSERT_EQ(r->Save(), S_OK);
    // Saving again right away is no conflict: the stored time was read back.
    r->Comments = QStringLiteral("一");
    ASSERT_EQ(r->Save(), S_OK);

    auto other = openAnother();
    auto theirs = loadRecord(r->GetID(), other.get());
    theirs->Name = QStringLiteral("他人改名");
    exec(QStringLiteral("update ESample set ModifiedTime='2001-01-01 00:00:00.000'"));
    // Moving the stored time is enough to make r outdated. The stored name is untouched, so the
    // later comparison with 齿轮泵 shows that the refused save wrote nothing.
    EXPECT_TRUE(r->SqlOp()->IsOutdated());
    r->Name = QStringLiteral("我的改名");
    EXPECT_EQ(r->Save(), E_ABORT);
    EXPECT_EQ(lastText(), QStringLiteral("该基本信息我的改名已被其它操作员更改\r\n操作已被中止!"));
    EXPECT_EQ(value("select SampleName from ESample").toString(), QStringLiteral("齿轮泵"));

    // A check that cannot be made does not count as "unchanged".
    auto again = loadRecord(r->GetID());
    // This copy was just loaded and agrees with the row, so only the failing check can stop the
    // save. The result is E_FAIL, distinct from E_ABORT for a real conflict.
    again->breakUnchangedCheck = true;
    again->Name = QStringLiteral("不该保存");
    EXPECT_EQ(again->Save(), E_FAIL);
    EXPECT_EQ(value("select SampleName from ESample").toString(), QStringLiteral("齿轮泵"));
}

TEST_P(OpTest, EditingADisabledRecordIsRefusedWithItsStatusText)
{
    auto r = newRecord(QStringLiteral("齿轮泵"));
    ASSERT_EQ(r->Save(), S_OK);
    ASSERT_EQ(r->GetHideOp()->Hide(), S_OK);
    // The gate still offers editing for a disabled record; the operation itself answers.
    EXPECT_EQ(r->SqlOp()->Edit(), E_FAIL); // no form: the sample has none
    // Set in memory only; the row still holds -1. Both edits return E_FAIL, so the message text is
    // what shows that the status caused this refusal.
    r->Status = -2;
    EXPECT_EQ(r->SqlOp()->Edit(), E_FAIL);
    EXPECT_EQ(lastText(), QStringLiteral("该基本信息齿轮泵已经作废,不能编辑"));
}

// Each test above runs once per engine, so its SQL and expected values must hold on both SQLite
// and PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Engines, OpTest, testing::Values(Engine::Sqlite, Engine::Postgres), EngineName);

} // namespace
} // namespace zq::test
