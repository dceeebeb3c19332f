// An operation's questions and notices come back to its caller, who asks and runs it again: the
// rounds a table of operations takes, the order the user sees, a question raised inside a
// transaction asked only after the book is free again, the bound on rounds, the retry after
// another desk held the book, and an engine operation run with scripted answers.
#include <QLoggingCategory>

#include "framework/comm/Conversation.h"
#include "framework/comm/DbError.h"
#include "support/OpFixture.h"

namespace zq::test {
namespace {

// What the user saw, in order: "tell:<text>" for a notice, "ask:<text>" for a question.
struct TScript
{
    // Questions and notices share one list, so a test checks their order against each other as
    // well as their texts.
    QStringList seen;
    QList<int> answers; // taken in order; none left answers Cancel
    // The returned callable keeps a pointer to this script, so the script must outlive it and must
    // not be moved while the conversation runs.
    TUserAnswerer answerer()
    {
        return [this](const TUserMessage &m) {
            // The low four bits of the flags hold the button set, and MB_OK is 0 there.
            // MB_ICONINFORMATION (0x40) leaves 0 and counts as a notice; MB_YESNO |
            // MB_ICONQUESTION (0x24) leaves 4 and counts as a question.
            const bool question = (m.Flags & 0x0F) != MB_OK;
            seen << (question ? QStringLiteral("ask:") : QStringLiteral("tell:")) + m.Text;
            if (!question)
                return int(IDOK);
            // The answer is taken off the queue, so a question asked twice uses up two answers and
            // an unexpected extra one shows up as a Cancel.
            return answers.isEmpty() ? int(IDCANCEL) : answers.takeFirst();
        };
    }
};

// One row of the table. In these rows the expected rounds are the number of questions plus one: a
// question ends its round unanswered, and the operation runs again from the top with the answer
// known.
struct TRoundCase
{
    const char *name;
    std::function<QString()> op; // what the operation did, given the answers
    QList<int> answers;
    QStringList seen;
    QString result;
    int rounds;
};

TEST(ConversationTest, RoundsShowWhatWasSaidOnceAndAskInOrder)
{
    // Anything but IDYES counts as no, including the reply a question gives in the round that
    // first raises it.
    const auto confirm = [](const char *text) {
        return AskTheUser(QString::fromUtf8(text), QStringLiteral("确认"), MB_YESNO | MB_ICONQUESTION) ==
               IDYES;
    };
    const auto tell = [](const char *text) {
        TellTheUser(QString::fromUtf8(text), QStringLiteral("提示"), MB_ICONINFORMATION);
    };
    // Declared before the table because the window case captures it by reference; the loop points
    // it at the running script before the operation is called.
    QStringList *seen = nullptr; // the running case's
    const QList<TRoundCase> cases{
        {"no question", [&] { return QStringLiteral("done"); }, {}, {}, QStringLiteral("done"), 1},
        {"a question answered yes",
         [&] { return confirm("确认删除A") ? QStringLiteral("deleted") : QStringLiteral("kept"); },
         {IDYES},
         {QStringLiteral("ask:确认删除A")},
         QStringLiteral("deleted"),
         2},
        {"a question answered no",
         [&] { return confirm("确认删除A") ? QStringLiteral("deleted") : QStringLiteral("kept"); },
         {IDNO},
         {QStringLiteral("ask:确认删除A")},
         QStringLiteral("kept"),
         2},
        {"two questions in a row",
         [&] {
             // Round one raises this question and its "not posted" is thrown away. Round two gets
             // the stored yes here and raises the second question, and round three has both
             // answers and returns "posted".
             if (!confirm("确认过账"))
                 return QStringLiteral("not posted");
             return confirm("库存不足,确实要过账吗?") ? QStringLiteral("posted") : QStringLiteral("short");
         },
         {IDYES, IDYES},
         {QStringLiteral("ask:确认过账"), QStringLiteral("ask:库存不足,确实要过账吗?")},
         QStringLiteral("posted"),
         3},
        {"a notice before and after a question, each shown once",
         [&] {
             // Said in both rounds, since the operation starts over, yet expected once in what the
             // user saw.
             tell("单据号已被使用");
             const bool yes = confirm("确认保存");
             // In the first round the question has no answer yet, so "未保存" is said. The expected
             // list has no such entry: what follows an unanswered question is dropped.
             tell(yes ? "已保存" : "未保存");
             return yes ? QStringLiteral("saved") : QStringLiteral("not saved");
         },
         {IDYES},
         {QStringLiteral("tell:单据号已被使用"), QStringLiteral("ask:确认保存"),
          QStringLiteral("tell:已保存")},
         QStringLiteral("saved"),
         2},
        {"a notice said before a window opens is shown before it, once",
         [&] {
             tell("未能过账");
             // Puts the pending notice before the user now. Without this call it would wait for
             // the end of the round and land after the "window" entry.
             ShowNoticesBeforeAWindow();
             *seen << QStringLiteral("window");
             tell("已过账");
             return QStringLiteral("posted");
         },
         {},
         {QStringLiteral("tell:未能过账"), QStringLiteral("window"), QStringLiteral("tell:已过账")},
         QStringLiteral("posted"),
         1},
        {"what the cancelled round says after its question is not shown",
         [&] {
             // The first round sees no yes and says "作废中断"; the second gets the yes and skips it.
             // The expected list therefore holds the question alone.
             const bool yes = confirm("确认作废");
             if (!yes)
                 tell("作废中断");
             return yes ? QStringLiteral("voided") : QStringLiteral("kept");
         },
         {IDYES},
         {QStringLiteral("ask:确认作废")},
         QStringLiteral("voided"),
         2},
    };
    // Remembered so that the loop can check that Converse puts back whatever was current before
    // it.
    TConversation *const outer = CurrentConversation();
    for (const TRoundCase &c : cases) {
        SCOPED_TRACE(c.name);
        TScript script;
        script.answers = c.answers;
        // Must be set before Converse, because the window case writes through it.
        seen = &script.seen;
        int rounds = 0;
        const QString result = Converse(script.answerer(), [&] {
            ++rounds;
            return c.op();
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(script.seen, c.seen);
        EXPECT_EQ(rounds, c.rounds);
        EXPECT_EQ(CurrentConversation(), outer) << "the caller's conversation is current again";
    }
}

TEST(ConversationTest, AnOperationThatKeepsAskingStopsAtTheBound)
{
    TScript script;
    // One new question is answered per round, so the queue would last for a hundred rounds before
    // the script fell back to Cancel.
    for (int i = 0; i < 100; ++i)
        script.answers << IDYES;
    int rounds = 0;
    Converse(script.answerer(), [&] {
        // A new question each round: never satisfied.
        for (int i = 0; i <= rounds; ++i)
            AskTheUser(QStringLiteral("再问%1").arg(i), QStringLiteral("确认"), MB_YESNO);
        // Counted after the loop, so the first round asks 再问0, the second 再问0 and 再问1, and so on:
        // earlier questions have answers, the last is new. The count is reached at all because an
        // unanswered question returns to the operation instead of unwinding it.
        ++rounds;
    });
    EXPECT_EQ(rounds, TConversation::MaxRounds);
}

TEST(ConversationTest, AQuestionWithNoCallerIsAFaultNotANo)
{
    // No conversation is current for the rest of this test, whatever surrounded it.
    TConversationScope none(nullptr);
    QStringList logged;
    // Qt takes a plain function pointer as message handler, so the lambda cannot capture; it
    // reaches the local list through this static pointer instead.
    static QStringList *sink = nullptr;
    sink = &logged;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type == QtCriticalMsg)
                sink->append(text);
        });
    // 0 is no button's id (IDOK is 1, IDNO is 7), so a caller can tell "nobody was asked" from a
    // refusal.
    EXPECT_EQ(AskTheUser(QStringLiteral("确认删除A"), QStringLiteral("确认"), MB_YESNO), 0);
    int asked = 0;
    SetUnscopedQuestionHandler([&](const TUserMessage &) { return ++asked, int(IDYES); });
    EXPECT_EQ(AskTheUser(QStringLiteral("确认删除A"), QStringLiteral("确认"), MB_YESNO), int(IDYES));
    // The handler refers to the local counter, so it is taken out before the test ends.
    SetUnscopedQuestionHandler({});
    qInstallMessageHandler(previous);
    EXPECT_EQ(asked, 1);
    // One critical line per question: the second is logged too, although a handler answered it.
    // The assertion guards the indexing below.
    ASSERT_EQ(logged.size(), 2);
    EXPECT_TRUE(logged[0].contains(QStringLiteral("确认删除A")));
}

TEST(ConversationTest, ABusyBookIsOfferedARetry)
{
    TScript script;
    // The first answer buys a second attempt, the second gives up.
    script.answers = {IDRETRY, IDCANCEL};
    int rounds = 0;
    const bool done = Converse(script.answerer(), [&] {
        ++rounds;
        // The recorded Busy error is what makes Converse offer a retry once the operation has
        // returned; the operation itself asks nothing.
        SetLastDbError(TDbErrorKind::Busy, QStringLiteral("database is locked"));
        TellTheUser(QStringLiteral("未能保存"), QStringLiteral("保存失败"), MB_ICONERROR);
        return false;
    });
    // After the Cancel, the caller gets the result of the last attempt.
    EXPECT_FALSE(done);
    EXPECT_EQ(rounds, 2);
    const QString retry = QStringLiteral("ask:") + BusyRetryQuestion().Text;
    // Here the notice is expected twice. A retry is a fresh attempt whose failure is news, unlike
    // a rerun that replays an answered question.
    EXPECT_EQ(script.seen,
              (QStringList{QStringLiteral("tell:未能保存"), retry, QStringLiteral("tell:未能保存"), retry}));
    // The button set makes the script file this as a question, so it draws from the answers.
    EXPECT_EQ(BusyRetryQuestion().Flags & 0x0F, int(MB_RETRYCANCEL));
}

// An operation that holds the user's typing in a window of its own asks at once, in one box with
// what just failed, and keeps going in the same round; the round's own retry question is not put
// again, and notices said before come first.
TEST(ConversationTest, AQuestionAskedAtOnceCarriesWhatFailedAndTheRoundGoesOn)
{
    TScript script;
    script.answers = {IDRETRY, IDCANCEL};
    int rounds = 0;
    QList<int> answers;
    Converse(script.answerer(), [&] {
        ++rounds;
        TellTheUser(QStringLiteral("单据号已更新"), QStringLiteral("提示"), MB_ICONINFORMATION);
        // Both attempts belong to the same round; the loop goes on because the answer comes back
        // in place.
        for (int attempt = 0; attempt < 2; ++attempt) {
            SetLastDbError(TDbErrorKind::Busy, QStringLiteral("database is locked"));
            TellTheUser(QStringLiteral("未能过账"), QStringLiteral("过账失败"), MB_ICONERROR);
            // The failure notice just said is joined to the question by a blank line, while the
            // earlier "单据号已更新" is shown by itself first.
            answers << AskTheUserNow(QStringLiteral("现在重试吗?"), MB_RETRYCANCEL);
        }
    });
    EXPECT_EQ(rounds, 1);
    EXPECT_EQ(answers, (QList<int>{IDRETRY, IDCANCEL}));
    // Three entries: the round's own retry question, had it been put as well, would appear as a
    // fourth, answered Cancel by the empty queue.
    EXPECT_EQ(script.seen, (QStringList{QStringLiteral("tell:单据号已更新"),
                                        QStringLiteral("ask:未能过账\r\n\r\n现在重试吗?"),
                                        QStringLiteral("ask:未能过账\r\n\r\n现在重试吗?")}));
}

TEST_P(OpTest, AQuestionInsideATransactionIsAskedWithTheBookFree)
{
    // A second connection to the same book plays the other desk.
    auto other = openAnother();
    auto otherConn = other->GetSqlDataConn();
    ASSERT_TRUE(otherConn);
    int rows = 0;
    if (GetParam() == Engine::Postgres) {
        // PostgreSQL by default waits for a lock without limit. With 2000 ms the statement fails
        // instead, so a transaction left open makes the test fail and not hang.
        ASSERT_EQ(otherConn->ExecuteSQL(QStringLiteral("SET lock_timeout = 2000"), rows), S_OK);
    }
    const QString key = lit(Guid::create());
    const QString insert = QStringLiteral("insert into ESample (IID, SampleName) values (%1, 'x')").arg(key);
    TScript script;
    script.answers = {IDYES};
    bool freeWhenAsked = false;
    const auto answerer = script.answerer();
    const HResult hr = Converse(
        [&](TUserMessage &m) {
            // Another desk can write the very row the operation had written before it asked.
            int n = 0;
            // The insert uses the operation's own key, so it would collide with an uncommitted
            // row. The delete then clears the row away, so that the second round can insert it and
            // the final count is 1.
            freeWhenAsked =
                otherConn->ExecuteSQL(insert, n) == S_OK && n == 1 &&
                otherConn->ExecuteSQL(QStringLiteral("delete from ESample where IID=%1").arg(key), n) == S_OK;
            return answerer(m);
        },
        [&]() -> HResult {
            int n = 0;
            // Runs in both rounds: the first is rolled back before the question reaches the user,
            // the second inserts again and commits.
            if (conn->ExecuteSQL(conn->GetDialect().BeginWriteSQL(), n) != S_OK ||
                conn->ExecuteSQL(insert, n) != S_OK)
                return E_FAIL;
            if (AskTheUser(QStringLiteral("确认写入"), QStringLiteral("确认"), MB_YESNO) != IDYES) {
                // Reached in the first round as well, where the question has no answer yet. This
                // rollback is what frees the book; an operation that skipped it would leave its
                // transaction open while the user thinks.
                conn->ExecuteSQL(QStringLiteral("ROLLBACK"), n);
                return S_FALSE;
            }
            return conn->ExecuteSQL(QStringLiteral("COMMIT"), n);
        });
    EXPECT_EQ(hr, S_OK);
    EXPECT_TRUE(freeWhenAsked);
    EXPECT_EQ(script.seen, QStringList{QStringLiteral("ask:确认写入")});
    EXPECT_EQ(count(QStringLiteral("select Count(*) from ESample where IID=%1").arg(key)), 1);
}

TEST_P(OpTest, ADeleteRunWithScriptedAnswersAsksOnceAndDeletes)
{
    auto d = newDoc();
    ASSERT_EQ(d->VoucherOp()->Save(), S_OK);
    const Guid id = d->GetID();
    // The refusal has to come first, since the yes removes the document that both passes use.
    for (int answer : {int(IDNO), int(IDYES)}) {
        program->boxes.clear();
        program->answers = {answer};
        const HResult hr =
            Converse([&](const TUserMessage &m) { return program->MessageBox(m.Text, m.Caption, m.Flags); },
                     [&] { return d->Delete(false); });
        // Delete runs again once the answer is known, but the user sees one box per pass.
        ASSERT_EQ(program->boxes.size(), 1u);
        EXPECT_EQ(program->boxes[0].caption, QStringLiteral("确认样单删除"));
        EXPECT_EQ(hr, answer == IDYES ? S_OK : S_FALSE);
        EXPECT_EQ(count(QStringLiteral("select Count(*) from VSample where IID=%1").arg(lit(id))),
                  answer == IDYES ? 0 : 1);
    }
}

} // namespace

} // namespace zq::test
