#include "GuardedBatch.h"

#include <algorithm>

#include "framework/comm/DbError.h"
#include "framework/comm/Format.h"
#include "framework/comm/ProgramIntf.h"
#include "framework/comm/SqlDialect.h"
#include "framework/comm/Conversation.h"

namespace zq {

bool CountValue(const QVariant &v, double &n)
{
    if (v.isNull() || !v.isValid())
        return false;
    if (VarIsNumeric(v)) {
        n = VarToDouble(v);
        return true;
    }
    return TryStrToFloat(v.toString(), n);
}

namespace {
bool run(ISqlDataConn *conn, const QString &sql, int &rows)
{
    return conn->ExecuteSQL(sql, rows) == S_OK;
}

bool isEmpty(const TBatchStep &s)
{
    return s.sql.trimmed().isEmpty() && s.bound.isEmpty();
}

// Whether the step writes: checks and reads do not.
bool writes(const TBatchStep &s)
{
    return s.kind != TBatchStep::MustCount && s.kind != TBatchStep::ReadBack && !isEmpty(s);
}
} // namespace

TBatchOutcome RunGuardedBatch(ISqlDataConn *conn, const QList<TBatchStep> &steps)
{
    if (std::none_of(steps.begin(), steps.end(), writes))
        return conn ? TBatchOutcome::Empty : TBatchOutcome::Failed;
    return RunGuardedBatch(conn, [&](QList<TBatchStep> &out) {
        out = steps;
        return true;
    });
}

namespace {

TBatchOutcome runOnce(ISqlDataConn *conn, const TBatchBuilder &build, Ref<IRecordset> *readBack)
{
    int rows = 0;
    const TSqlDialect &dialect = conn->GetDialect();
    // Where the transaction may begin with its first write, BEGIN goes in that statement's text
    // and COMMIT in the last one's: a posting is one exchange with the server, not three.
    const bool carried = dialect.TransactionRidesWithWrites();
    bool begun = !carried;
    if (begun && !run(conn, dialect.BeginWriteSQL(), rows))
        return TBatchOutcome::Failed;
    auto rollback = [&](TBatchOutcome outcome) {
        if (!begun)
            return outcome;
        // The rollback must not replace the reason of the failure.
        const TDbError error = LastDbError();
        int ignored = 0;
        conn->ExecuteSQL(QStringLiteral("ROLLBACK"), ignored);
        SetLastDbError(error.kind, error.text);
        return outcome;
    };
    QList<TBatchStep> steps;
    if (!build(steps))
        return rollback(TBatchOutcome::Failed);
    if (std::none_of(steps.begin(), steps.end(), writes))
        return rollback(TBatchOutcome::Empty);
    // Set once the COMMIT is on its way: a session lost from then on leaves it unknown whether the
    // server stored the write.
    bool committed = false;
    auto failed = [&]() {
        const bool unanswered = committed && LastDbError().kind == TDbErrorKind::ConnectionLost;
        const TBatchOutcome outcome = rollback(
            LastDbError().kind == TDbErrorKind::Duplicate ? TBatchOutcome::Duplicate : TBatchOutcome::Failed);
        if (unanswered)
            MarkCommitUnanswered();
        return outcome;
    };
    // A step's own statement as text, its values written in by the dialect.
    auto written = [&](const TBatchStep &s) {
        return s.values.isEmpty() ? s.sql : InlineValues(dialect, {s.sql, s.values});
    };
    qsizetype last = -1;
    QString read;
    for (qsizetype i = 0; i < steps.size(); ++i)
        if (steps[i].kind == TBatchStep::ReadBack)
            read = readBack && carried ? written(steps[i]).trimmed() : QString();
        else if (!isEmpty(steps[i]))
            last = i;
    for (qsizetype i = 0; i <= last; ++i) {
        const TBatchStep &s = steps[i];
        if (s.kind == TBatchStep::ReadBack || isEmpty(s))
            continue;
        const TBoundStatement own{s.sql, s.values};
        QString sql = s.sql;
        QList<TBoundStatement> bound = s.bound;
        // A statement that begins the transaction in its own text must carry its values in it.
        const bool carriesBegin = s.kind != TBatchStep::MustCount && !begun;
        bool bindOwn = !s.values.isEmpty() && !(carried && (s.kind == TBatchStep::Run || carriesBegin));
        if (carried && s.kind == TBatchStep::Run) {
            // Where the batch travels as one text, its statements ride in it with their values.
            QStringList texts{written(s)};
            for (const TBoundStatement &b : std::as_const(bound))
                texts << (b.Values.isEmpty() ? b.Sql : InlineValues(dialect, b));
            sql = dialect.JoinStatements(texts);
            bound.clear();
        } else if (!s.values.isEmpty() && !bindOwn) {
            sql = written(s);
        } else if (bindOwn && s.kind == TBatchStep::Run) {
            bound.prepend(own);
            sql.clear();
            bindOwn = false;
        }
        if (carriesBegin) {
            sql = dialect.JoinStatements({dialect.BeginWriteSQL(), sql});
            begun = true;
        }
        // The rows a guard changed are those of its own statement: COMMIT rides with a plain step only.
        // What is read back goes before it, so that it is read with the write or not at all.
        if (carried && s.kind == TBatchStep::Run && i == last) {
            sql = dialect.JoinStatements({sql, read, QStringLiteral("COMMIT")});
            committed = true;
        }
        switch (s.kind) {
        case TBatchStep::ReadBack:
            break;
        case TBatchStep::Run:
            if (committed && !read.isEmpty()) {
                if (conn->ExecuteSQLReading(sql, *readBack) != S_OK)
                    return failed();
            } else if (!sql.trimmed().isEmpty() && !run(conn, sql, rows)) {
                return failed();
            }
            for (const TBoundStatement &b : std::as_const(bound))
                if (conn->ExecuteBoundSQL(b, rows) != S_OK)
                    return failed();
            break;
        case TBatchStep::MustChange:
            if (bindOwn ? conn->ExecuteBoundSQL(own, rows) != S_OK : !run(conn, sql, rows))
                return failed();
            if (rows <= 0)
                return rollback(TBatchOutcome::Changed);
            break;
        case TBatchStep::MustCount: {
            QVariant v;
            HResult asked = E_FAIL;
            if (!begun && carried) {
                // Where statements travel together, BEGIN rides with the first guard: one exchange.
                begun = true;
                Ref<IRecordset> counted;
                asked = conn->ExecuteSQLReading(dialect.JoinStatements({dialect.BeginWriteSQL(), written(s)}),
                                                counted);
                if (asked == S_OK && counted && !counted->Eof())
                    v = counted->Value(0);
            } else {
                if (!begun) {
                    if (!run(conn, dialect.BeginWriteSQL(), rows))
                        return TBatchOutcome::Failed;
                    begun = true;
                }
                asked = bindOwn ? conn->QueryBoundValue(own, v) : conn->QueryValue(sql, v);
            }
            double n = 0;
            // A check that cannot be made must not pass as "unchanged".
            if (asked != S_OK || !CountValue(v, n))
                return rollback(TBatchOutcome::Failed);
            if (n == 0)
                return rollback(TBatchOutcome::Changed);
            break;
        }
        }
    }
    if (!committed) {
        committed = true;
        if (!run(conn, QStringLiteral("COMMIT"), rows))
            return failed();
    }
    return TBatchOutcome::Done;
}

} // namespace

TBatchOutcome RunGuardedBatch(ISqlDataConn *conn, const TBatchBuilder &build, Ref<IRecordset> *readBack)
{
    if (!conn) {
        SetLastDbError(TDbErrorKind::NoConnection, QString());
        return TBatchOutcome::Failed;
    }
    // The victim of a deadlock or a serialisation clash was rolled back whole; the other writer
    // has gone on, so running it again finds the rows free. The user is not asked.
    constexpr int kAttempts = 20;
    TBatchOutcome outcome = TBatchOutcome::Failed;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (readBack)
            *readBack = {};
        outcome = runOnce(conn, build, readBack);
        if (outcome != TBatchOutcome::Failed || LastDbError().kind != TDbErrorKind::Conflict)
            break;
    }
    return outcome;
}

QString TextAsReadSQL(const QString &column, const QString &parameter)
{
    return Format(QStringLiteral("coalesce(%0:s,'')=%1:s"), {column, parameter});
}

void TellChangedByOther(const QString &subject)
{
    TellTheUser(subject + QStringLiteral("已被其它操作员更改\r\n操作已被中止!"), QStringLiteral("操作被中止"),
                MB_ICONWARNING);
}

} // namespace zq
