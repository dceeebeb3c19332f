#pragma once
// What went wrong with the last failed database call on this thread, in a form the windows can
// tell the user: a kind they can act on and the engine's own text for details. The connections
// record it where they see the error; callers that only get E_FAIL read it right afterwards.
#include <exception>
#include <functional>

#include <QString>

#include "ElementIntf.h"

namespace zq {

enum class TDbErrorKind {
    None,
    Other,          // any other refusal of the engine
    NoConnection,   // no session could be made (missing file, server not reached)
    ConnectionLost, // the server stopped answering or closed the session
    Busy,           // another writer holds the book; waiting gave up
    LockTimeout,    // a row another session holds stayed locked beyond the time limit
    Cancelled,      // the user stopped the wait
    ReadOnly,       // the book cannot be written
    DiskFull,       // no space left for the book
    MissingObject,  // a table, view or column the statement names does not exist
    Duplicate,      // a unique index refused the row
    Conflict,       // the engine broke a deadlock or a serialisation clash: the transaction may run again
    Corrupt,        // the file is damaged
    IoError,        // the disk or the file system failed a read or a write
    InvalidText,    // a text holds a character no engine keeps (NUL)
};

struct TDbError
{
    TDbErrorKind kind = TDbErrorKind::None;
    QString text; // the engine's message: for the log
    // The session was lost after the COMMIT of a write had gone to the server: whether the server
    // stored it is not known until it is asked again.
    bool commitUnanswered = false;
};

// Sets the kind and the text; the write is taken as not stored.
void SetLastDbError(TDbErrorKind kind, const QString &text);
// The last error came after the COMMIT had been sent: the write may be stored.
void MarkCommitUnanswered();
const TDbError &LastDbError();
void ClearLastDbError();

// A failure the caller recovers from or answers with a shorter message of its own: written to the
// program's log (category "zq.failure") with where it happened and the engine's own words, so that
// what the screens do not show can still be found.
void LogFailure(const char *where, const std::exception &e);

// The reason in the user's words, without the engine's text.
QString DbErrorReason(TDbErrorKind kind);
// The reason of the last error in the user's words, for a message; the engine's own text (English
// as the engines write it) goes to the log, never onto the screen.
QString LastDbErrorDetails();
// Writes the last error's engine text to the log, for a message that tells the user in its own
// words.
void LogLastDbError();

// How long a statement waits behind another writer (a row lock on the server) before it fails as
// busy. The wait sleeps on the caller's thread and runs nothing else of the program meanwhile.
int DbBusyLimitMs();
void SetDbBusyLimitMs(int ms);

// A wait behind another desk that has lasted ShownWaitMs is told to the program's observer (the
// main window shows it with its time and reason) as it goes on, and once more with waitedMs -1
// when it is over. The observer is called from inside the database call, on its thread: it may
// draw what it shows at once, but runs no events and no statement.
constexpr qint64 ShownWaitMs = 500;
using TDbWaitObserver = std::function<void(qint64 waitedMs, TDbErrorKind reason)>;
void SetDbWaitObserver(TDbWaitObserver observer);
const TDbWaitObserver &DbWaitObserver();
// Called by the connections while they wait.
void TellDbWait(qint64 waitedMs, TDbErrorKind reason);
// What the window shows of a wait: the reason and the seconds waited so far.
QString DbWaitText(qint64 waitedMs, TDbErrorKind reason);

} // namespace zq
