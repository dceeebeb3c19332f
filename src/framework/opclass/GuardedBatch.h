#pragma once
// Status changes and saves of stored records run as one transaction that first makes sure
// nobody else changed the record: a guarded statement must change a row, a check count must
// not be 0. Otherwise everything is rolled back and the caller says so.
#include <functional>

#include <QList>

#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/BoundStatement.h"

namespace zq {

struct TBatchStep
{
    enum Kind {
        Run,        // statements that just run (one text may hold several)
        MustChange, // one statement that must change at least one row
        MustCount,  // a count query that must answer a number other than 0
        // A query that goes just before the COMMIT in the message of the last write, where COMMIT
        // rides with it (on the server), its rows handed to the caller; elsewhere it is not run and
        // the caller reads what it needs after the commit.
        ReadBack,
    };
    Kind kind = Run;
    QString sql;
    // Of a Run step: statements run after sql with their values bound, where the engine compiles
    // such a text once per session (a posting's stock rows); elsewhere written into the text.
    QList<TBoundStatement> bound = {};
    // The values of sql's "$1".. (any kind of step): bound where the step runs as a statement of
    // its own, written in by the dialect where the batch travels as one text.
    QVariantList values = {};

    // A step of one statement with its values.
    static TBatchStep Of(Kind kind, const TBoundStatement &statement)
    {
        return {kind, statement.Sql, {}, statement.Values};
    }
    // A Run step of several statements, each with its values.
    static TBatchStep Statements(const QList<TBoundStatement> &statements) { return {Run, {}, statements}; }
};

enum class TBatchOutcome {
    Done,    // committed
    Empty,   // nothing to run; nothing happened
    Changed, // a guard found the record changed by someone else; rolled back
    // A statement or the check query failed; rolled back (LastDbError says why). When the session
    // was lost after the COMMIT had been sent, LastDbError().commitUnanswered: the server may
    // have stored it.
    Failed,
    Duplicate, // a unique index refused a row; rolled back
};

// The number a count query answered; false for Null or text that is no number.
bool CountValue(const QVariant &v, double &n);

// Runs the steps in one transaction on conn, begun as the connection's dialect begins a write
// (on the file engine that takes the write lock at once, so two sessions cannot both pass their
// guards). Empty texts are left out. A transaction the server chose as the victim of a deadlock or
// a serialisation clash is run again from the start (built again), a few times, before it fails.
TBatchOutcome RunGuardedBatch(ISqlDataConn *conn, const QList<TBatchStep> &steps);
// The same with steps that are built inside the transaction, so that what they read (the next
// free number) holds when they are written. A builder that answers false stops everything
// (Failed; it leaves the reason in LastDbError).
using TBatchBuilder = std::function<bool(QList<TBatchStep> &steps)>;
// readBack, when given, receives the rows of the ReadBack step; null unless they were read in the
// transaction that was committed.
TBatchOutcome RunGuardedBatch(ISqlDataConn *conn, const TBatchBuilder &build,
                              Ref<IRecordset> *readBack = nullptr);

// The condition of a guarded update on a kept text that has no ModifiedTime of its own (a setting,
// a user's rights): the column still holds the text read from it, Null read as empty; that text
// is bound as parameter ("$3").
QString TextAsReadSQL(const QString &column, const QString &parameter);

// Tells the user that a save was refused because another desk changed what it would overwrite:
// subject is what was changed ("该单据", "该基本信息" and the record's name, "本公司信息" ...).
void TellChangedByOther(const QString &subject);

} // namespace zq
