/*
 * Runs an operation again and again until the user has answered what it asks. Engine calls go to
 * the conversation in current, or to a logged fallback handler when there is none. Within a round,
 * questions take stored answers by position and notices are matched by count, so the operation
 * must ask and tell in the same order each time. StartRound comes before a round; FinishRound
 * shows what is new, stores at most one answer and says whether to go again.
 */
#include "Conversation.h"

#include <QLoggingCategory>

#include "DbError.h"
#include "GlobalProgram.h"
#include "WidgetHelpers.h"

namespace zq {

namespace {
Q_LOGGING_CATEGORY(lcConversation, "zq.conversation")

TConversation *current = nullptr;
TUserAnswerer unscopedHandler;

// The handler changes the question through its reference, so Value is read after it returns. With
// no handler the answer keeps Button 0.
TUserAnswer unscopedAnswer(const char *what, TUserMessage question)
{
    qCCritical(lcConversation) << what << question.Caption << question.Text;
    if (!unscopedHandler)
        return {};
    const int button = unscopedHandler(question);
    return {button, std::move(question.Value)};
}

int unscoped(const char *what, const QString &text, const QString &caption, int flags)
{
    return unscopedAnswer(what, {text, caption, flags}).Button;
}

// What an answerer said to a question asked now.
TUserAnswer answerNow(const TUserAnswerer &user, TUserMessage question)
{
    const int button = user(question);
    return {button, std::move(question.Value)};
}
} // namespace

bool TUserAnswer::Given() const
{
    return Button == IDOK;
}

int TConversation::Ask(const QString &text, const QString &caption, int flags)
{
    return AskFor({text, caption, flags}).Button;
}

TUserAnswer TConversation::AskFor(const TUserMessage &question)
{
    if (outOfTurn_ && outOfTurn_())
        return unscopedAnswer("a question out of turn:", question);
    if (atOnce_) {
        // Notices before it are shown first, as they were said first.
        FinishRound(atOnce_);
        return answerNow(atOnce_, question);
    }
    // With two answers stored, a round's first two questions take answers_[0] and answers_[1]; a
    // third becomes pending.
    if (asked_ < answers_.size())
        return answers_[asked_++];
    // The operation goes on as if cancelled; what it asks or says after that is not what it
    // would say with an answer, so only the first question counts.
    if (!pending_)
        pending_ = question;
    return {};
}

void TConversation::Tell(const QString &text, const QString &caption, int flags)
{
    if (outOfTurn_ && outOfTurn_()) {
        unscoped("a notice out of turn:", text, caption, flags);
        return;
    }
    // Past an unanswered question the operation runs as if cancelled, so its notices are dropped;
    // the next round can say them again.
    if (pending_)
        return;
    // Tested before the skip below, so a notice already shown in an earlier round still marks this
    // one as busy.
    if (LastDbError().kind == TDbErrorKind::Busy)
        busy_ = true;
    // After two notices were shown, toldBefore_ is 2: the first two of a new round are skipped and
    // the third is kept.
    if (toldThisRound_++ < toldBefore_)
        return;
    notices_.append({text, caption, flags});
    if (atOnce_)
        FinishRound(atOnce_);
}

void TConversation::ShowNoticesNow()
{
    const TUserAnswerer *user = atOnce_ ? &atOnce_ : user_;
    if (!user)
        return;
    // Emptying the list keeps FinishRound from showing these again, and counting them in
    // toldBefore_ keeps later rounds from repeating them.
    for (TUserMessage &notice : std::exchange(notices_, {})) {
        ++toldBefore_;
        (*user)(notice);
    }
}

int TConversation::AskNow(const TUserMessage &question)
{
    if (outOfTurn_ && outOfTurn_())
        return unscoped("a question out of turn:", question.Text, question.Caption, question.Flags);
    const TUserAnswerer *user = atOnce_ ? &atOnce_ : user_;
    if (!user)
        return unscoped("a question with no caller to ask it:", question.Text, question.Caption,
                        question.Flags);
    TUserMessage asked = question;
    // The latest notice leaves the list before ShowNoticesNow runs, so older ones get their own
    // boxes first and this one is not shown twice.
    if (!notices_.isEmpty()) {
        const TUserMessage said = notices_.takeLast();
        ++toldBefore_;
        asked.Text = said.Text + QStringLiteral("\r\n\r\n") + question.Text;
        asked.Caption = said.Caption;
    }
    ShowNoticesNow();
    // Whatever failed for another desk's write has been put to the user here.
    busy_ = false;
    return (*user)(asked);
}

void TConversation::StartRound()
{
    // answers_ and toldBefore_ are left alone here, since the replay depends on them.
    ++rounds_;
    asked_ = 0;
    toldThisRound_ = 0;
    busy_ = false;
    pending_.reset();
    notices_.clear();
    // A busy failure of an earlier statement is not this round's.
    ClearLastDbError();
}

bool TConversation::FinishRound(const TUserAnswerer &user)
{
    for (TUserMessage &notice : std::exchange(notices_, {})) {
        ++toldBefore_;
        user(notice);
    }
    // With atOnce_ set, AskFor and Tell call this in mid-round just to show notices, so it must
    // not go on to the retry question.
    if (atOnce_ && !pending_)
        return false;
    if (rounds_ >= MaxRounds) {
        qCCritical(lcConversation) << "an operation still asks after" << rounds_
                                   << "rounds:" << (pending_ ? pending_->Caption : QStringLiteral("retry"));
        return false;
    }
    if (pending_) {
        // A cancel is stored like any other answer, so the next round receives it instead of
        // asking again.
        answers_.append(answerNow(user, *pending_));
        return true;
    }
    // The user is asked only when busy_ is set. Stored answers stay, so a retry does not repeat
    // questions already answered.
    if (TUserMessage retry = BusyRetryQuestion(); busy_ && user(retry) == IDRETRY) {
        // A new attempt says again what it meets.
        toldBefore_ = 0;
        return true;
    }
    return false;
}

// The destructor puts the old pointer back, so nested scopes must end in the reverse order of
// their start.
TConversationScope::TConversationScope(TConversation *conversation) : previous_(current)
{
    current = conversation;
}

TConversationScope::~TConversationScope()
{
    current = previous_;
}

TConversation *CurrentConversation()
{
    return current;
}

void SetUnscopedQuestionHandler(TUserAnswerer handler)
{
    unscopedHandler = std::move(handler);
}

int AskTheUser(const QString &text, const QString &caption, int flags)
{
    if (current)
        return current->Ask(text, caption, flags);
    return unscoped("a question with no caller to ask it:", text, caption, flags);
}

TUserAnswer AskTheUserFor(const TUserMessage &question)
{
    if (current)
        return current->AskFor(question);
    return unscopedAnswer("a question with no caller to ask it:", question);
}

bool AskTheUserForText(const QString &caption, const QString &prompt, QString &value)
{
    const TUserAnswer answer = AskTheUserFor({prompt, caption, 0, TUserQuestionKind::Text, value});
    if (!answer.Given())
        return false;
    // Reached only on IDOK; otherwise the caller's text stays as it was.
    value = answer.Value.toString();
    return true;
}

void TellTheUser(const QString &text, const QString &caption, int flags)
{
    if (current)
        return current->Tell(text, caption, flags);
    unscoped("a notice with no caller to show it:", text, caption, flags);
}

void ShowNoticesBeforeAWindow()
{
    if (current)
        current->ShowNoticesNow();
}

int AskTheUserNow(const QString &question, int flags)
{
    const QString caption = GlobalProgram ? GlobalProgram->GetCaption() : ApplicationTitleText();
    if (current)
        return current->AskNow({question, caption, flags});
    return unscoped("a question with no caller to ask it:", question, caption, flags);
}

TUserMessage BusyRetryQuestion()
{
    return {QStringLiteral("帐套正被其它用户使用,操作没有完成。\r\n\r\n重试吗?"),
            GlobalProgram ? GlobalProgram->GetCaption() : ApplicationTitleText(),
            MB_RETRYCANCEL | MB_ICONWARNING};
}

} // namespace zq
