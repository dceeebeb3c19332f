#pragma once
// What an operation has to say to the user and what it needs to hear back, without showing a
// window. The caller in the window layer owns a TConversation, sets it as the current one for
// the call (TConversationScope) and runs the operation in a loop (Converse): the notices of a
// round are shown, a pending question is asked, and the operation runs again from the start
// with the answers given so far. Engine code only calls AskTheUser / TellTheUser.
//
// An operation that meets a question without an answer records it and gives up as if the user
// had cancelled, having changed nothing: a transaction is rolled back before the question is
// put, so no question is ever asked while the book is locked.
#include <functional>
#include <optional>

#include <QList>
#include <QString>
#include <QVariant>

namespace zq {

// What a question wants beside a button; the window layer opens the dialog that gives it.
enum class TUserQuestionKind {
    Button,         // a message box as the program's MessageBox takes it
    Text,           // a line of text: Caption, Text the prompt, Value the text offered
    ServerPassword, // a server role's new password: Value a TServerPasswordQuestion map
};

// A message box, or a question that wants a value.
struct TUserMessage
{
    TUserMessage() = default;
    TUserMessage(QString text, QString caption, int flags, TUserQuestionKind kind = TUserQuestionKind::Button,
                 QVariant value = {})
        : Text(std::move(text)), Caption(std::move(caption)), Flags(flags), Kind(kind),
          Value(std::move(value))
    {}

    QString Text;
    QString Caption;
    int Flags = 0;
    TUserQuestionKind Kind = TUserQuestionKind::Button;
    // What the dialog starts from; the answerer leaves the user's value here when it answers IDOK.
    QVariant Value;
};

// Shows a message or asks a question: the button pressed (TMessageBoxResult).
using TUserAnswerer = std::function<int(TUserMessage &)>;

// The keys of a server password question's value.
namespace TServerPasswordQuestion {
inline constexpr char Server[] = "server";
inline constexpr char Database[] = "database";
inline constexpr char Role[] = "role";
inline constexpr char Password[] = "password";
inline constexpr char Remember[] = "remember"; // the box's tick: keep it in the password file
} // namespace TServerPasswordQuestion

// The answer to a question that wants a value: Button IDOK with the user's Value, IDCANCEL, or 0
// while the question waits for its round's end (the operation gives up as if cancelled).
struct TUserAnswer
{
    int Button = 0;
    QVariant Value;
    bool Given() const;
    bool Waiting() const { return Button == 0; }
};

class TConversation
{
public:
    // More rounds than any operation needs: an operation that keeps asking is a fault.
    static constexpr int MaxRounds = 16;

    // The answer given to this round's next question, or 0 (no button) with the question
    // recorded as pending.
    int Ask(const QString &text, const QString &caption, int flags);
    // The same for a question that wants a value.
    TUserAnswer AskFor(const TUserMessage &question);
    void Tell(const QString &text, const QString &caption, int flags);

    // A conversation that answers each question as it comes (scripted runs of engine tests,
    // where nothing waits for a person).
    void AnswerAtOnce(TUserAnswerer answerer) { atOnce_ = std::move(answerer); }
    // While outOfTurn holds (a window the operation opened runs engine code from its own buttons
    // without a conversation of its own), what is asked or said cannot wait for the round's end:
    // it is handled as a question with no caller.
    void SetOutOfTurn(std::function<bool()> outOfTurn) { outOfTurn_ = std::move(outOfTurn); }

    // Shows at once, through the caller's user, what the operation has said so far: a window the
    // operation opens comes after what was said before it.
    void ShowNoticesNow();
    // Asks at once, through the caller's user, after what was said before; the last notice not
    // shown yet goes into the same box, its text before the question's.
    int AskNow(const TUserMessage &question);
    // The caller's user, while the operation runs (not owned).
    void SetUser(const TUserAnswerer *user) { user_ = user; }

    // Called before each round of the operation.
    void StartRound();
    // After a round: shows the new notices through user, then asks the pending question or, when
    // the round failed because another desk held the book, whether to retry. True when the
    // operation is to run again.
    bool FinishRound(const TUserAnswerer &user);

    const std::optional<TUserMessage> &Pending() const { return pending_; }

private:
    QList<TUserAnswer> answers_;
    int asked_ = 0;
    std::optional<TUserMessage> pending_;
    QList<TUserMessage> notices_; // this round's new ones
    int toldThisRound_ = 0;
    int toldBefore_ = 0; // notices shown in earlier rounds, not shown again
    bool busy_ = false;
    int rounds_ = 0;
    TUserAnswerer atOnce_;
    std::function<bool()> outOfTurn_;
    const TUserAnswerer *user_ = nullptr; // the caller's, while a round runs
};

// Makes a conversation the current one for its lifetime; scopes nest, the innermost holds.
class TConversationScope
{
public:
    explicit TConversationScope(TConversation *conversation);
    ~TConversationScope();
    TConversationScope(const TConversationScope &) = delete;
    TConversationScope &operator=(const TConversationScope &) = delete;

private:
    TConversation *previous_;
};

TConversation *CurrentConversation();

// What the window layer does with a question raised outside any conversation (a caller that
// was not wrapped): it is logged at critical level either way; without a handler it counts as
// cancelled.
void SetUnscopedQuestionHandler(TUserAnswerer handler);

// Engine side: a question to the current conversation (0 while unanswered), a notice.
int AskTheUser(const QString &text, const QString &caption, int flags);
// A question that wants a value, put as AskTheUser puts a box.
TUserAnswer AskTheUserFor(const TUserMessage &question);
// A line of text: true with the typed text in value when the user gave it; value is what the box
// offers. False when cancelled or while the answer waits for the round's end.
bool AskTheUserForText(const QString &caption, const QString &prompt, QString &value);
void TellTheUser(const QString &text, const QString &caption, int flags);

// What the current conversation has been told so far is shown before a window opens.
void ShowNoticesBeforeAWindow();

// For an operation that holds the user's typing in a window it opened (a document's form brought
// back after a failed save), where giving up for a round run again from the start would lose it:
// the question is asked at once, with the last notice not shown yet (what just failed) in the same
// box before it, and the round's retry question is not put again. Never while a transaction is open.
int AskTheUserNow(const QString &question, int flags);

// The retry question put when a round failed because another desk held the book.
TUserMessage BusyRetryQuestion();

// Runs op in talk with user until it needs no more answers; op's last result.
template <class Op> auto Converse(TConversation &talk, const TUserAnswerer &user, Op &&op)
{
    TConversationScope scope(&talk);
    talk.SetUser(&user);
    if constexpr (std::is_void_v<std::invoke_result_t<Op &>>) {
        do {
            talk.StartRound();
            op();
        } while (talk.FinishRound(user));
    } else {
        std::invoke_result_t<Op &> result{};
        do {
            talk.StartRound();
            result = op();
        } while (talk.FinishRound(user));
        return result;
    }
}

template <class Op> auto Converse(const TUserAnswerer &user, Op &&op)
{
    TConversation talk;
    return Converse(talk, user, std::forward<Op>(op));
}

} // namespace zq
