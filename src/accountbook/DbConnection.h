#pragma once
// The database session behind a book or a free-standing connection, independent of the engine:
// a connection string set before opening, lazy opening, statements, results and one transaction
// at a time. Engines derive from TDbConnection.
#include <QString>
#include <QStringList>
#include <functional>

#include "framework/comm/AccountBookIntf.h"

namespace zq {

class TDbConnection : public TInterfacedObject, public IDbConnection
{
    ZQ_INTERFACES(TInterfacedObject, IDbConnection)
public:
    const QString &ConnectionString() const { return connectionString_; }
    // Closes an open session first; the next statement opens the new one.
    void SetConnectionString(const QString &text);
    // Whether two connection strings name the same session.
    virtual bool SameConnectionString(const QString &a, const QString &b) const
    {
        return a.compare(b, Qt::CaseInsensitive) == 0;
    }

    // Opens when not open; throws SqlError (also recorded in the error list).
    virtual void Open() = 0;
    bool IsConnected() override = 0;
    void Close() override = 0;
    bool HasErrors() override { return !errors_.isEmpty(); }
    QStringList Errors() const { return errors_; }
    void ClearErrors() { errors_.clear(); }

    // Runs every statement of the text; answers the rows the last one changed. Throws SqlError.
    virtual int Execute(const QString &sql) = 0;
    // The rows of one query, positioned on the first. Throws SqlError.
    virtual Ref<IRecordset> Query(const QString &sql) = 0;
    // Runs every statement of the text as Execute does, and answers the rows of the last statement
    // that gave rows where the engine hands them back with the text (null where it does not: the
    // caller reads them apart). Throws SqlError.
    virtual Ref<IRecordset> ExecuteReading(const QString &sql)
    {
        Execute(sql);
        return {};
    }
    // The same for a long list that is read a screen at a time: an engine may bring the rows as
    // they are read rather than all at once.
    virtual Ref<IRecordset> QueryAsRead(const QString &sql) { return Query(sql); }

    // One statement with its values bound (a statement without values runs as Execute does):
    // its text is compiled once and kept for the session. Answers the rows it changed; throws
    // SqlError.
    virtual int ExecuteBound(const TBoundStatement &statement) = 0;
    // The first value of the first row of a bound query; false when it gives no row. Throws
    // SqlError.
    virtual bool QueryBoundValue(const TBoundStatement &statement, QVariant &value) = 0;
    // The rows of a bound query, positioned on the first; an engine that compiles such texts once
    // keeps them as ExecuteBound does. Throws SqlError.
    virtual Ref<IRecordset> QueryBound(const TBoundStatement &statement) = 0;
    // The same for a long list read a screen at a time, as QueryAsRead.
    virtual Ref<IRecordset> QueryBoundAsRead(const TBoundStatement &statement)
    {
        return QueryBound(statement);
    }
    // Lets go of the compiled statements: after a failed transaction the session may have lost
    // them, and the next use compiles them again.
    virtual void ForgetPrepared() = 0;
    // The same as QueryBoundValue, in a transaction of its own on a session of the same login
    // beside this one, committed at once: what it changes is held only while it runs, whatever
    // this session's transaction holds. An engine with one writer at a time runs it here.
    virtual bool QueryBoundValueApart(const TBoundStatement &statement, QVariant &value)
    {
        return QueryBoundValue(statement, value);
    }

    // Open the session when needed. Throw SqlError.
    virtual void BeginTrans() = 0;
    virtual void CommitTrans() = 0;
    // Never throws: there may be nothing left to roll back.
    virtual void RollbackTrans() = 0;
    virtual bool InTransaction() = 0;

    QString className() const override { return QStringLiteral("TDbConnection"); }

protected:
    void addError(const QString &text) { errors_.append(text); }
    // Statement texts reach the engines as C strings: a NUL would cut a statement short.
    static void checkText(const QString &sql);
    // The same for a bound statement's text and its text values.
    static void checkBound(const TBoundStatement &statement);
    // At most this many compiled statements are kept per session.
    static constexpr int MaxPrepared = 64;

private:
    QString connectionString_;
    QStringList errors_;
};

// Sees the text of every statement before an engine runs it, on every connection of the process;
// the benchmarks record what a page asked and replay it on the raw engine. None by default.
using TStatementObserver = std::function<void(const QString &sql)>;
void SetStatementObserver(TStatementObserver observer);
// The same for the statements sent with values, with their values (after the text was seen).
using TBoundStatementObserver = std::function<void(const TBoundStatement &statement)>;
void SetBoundStatementObserver(TBoundStatementObserver observer);

// The statements of a batch text: pieces ended by the separator, found only outside quoted
// text and comments, so a value that contains the separator stays in its statement. Pieces
// shorter than 13 characters (blank lines between separators) are dropped; when nothing is
// left, the whole text is one statement if it has 13 characters or more.
QStringList SplitBatch(const QString &text, const QString &separator);

// The SQL text of a LIKE pattern that matches text literally, for use with ESCAPE '\'.
QString EscapeLike(const QString &text);

} // namespace zq
