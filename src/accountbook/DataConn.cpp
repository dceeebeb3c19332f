/*
 * Runs SQL for a book or a free-standing file connection and reports the outcome. The methods that
 * open recordsets, and QueryStrings with them, let exceptions pass to the caller. The others go
 * through firstValue, execute or inTransaction, which catch them, answer E_FAIL and leave the
 * reason in LastDbError. The session comes from the derived class and may be null; TFileBookConn
 * makes its own from a data file on first request and keeps it.
 */
#include "DataConn.h"

#include <QFileInfo>

#include "SqliteConnection.h"
#include "framework/comm/DbError.h"
#include "framework/comm/Format.h"

namespace zq {

// ---- Engine-neutral statements -------------------------------------------------------------

TDbConnection &TSqlConnCore::connectedSession()
{
    TDbConnection *connection = SqlConnection();
    if (!connection)
        throw SqlError("the account book has no database connection");
    EnsureConnected();
    return *connection;
}

Ref<IRecordset> TSqlConnCore::OpenRecordset(const QString &sql)
{
    return connectedSession().Query(sql);
}

Ref<IRecordset> TSqlConnCore::OpenBoundRecordset(const TBoundStatement &statement)
{
    return connectedSession().QueryBound(statement);
}

Ref<IRecordset> TSqlConnCore::OpenRecordsetAsRead(const QString &sql)
{
    return connectedSession().QueryAsRead(sql);
}

Ref<IRecordset> TSqlConnCore::OpenBoundRecordsetAsRead(const TBoundStatement &statement)
{
    return connectedSession().QueryBoundAsRead(statement);
}

HResult TSqlConnCore::QueryStrings(const QString &sql, QStringList &lines)
{
    Ref<IRecordset> rs = OpenRecordset(sql);
    lines.clear();
    for (; !rs->Eof(); rs->Next()) {
        // NULL becomes an empty line rather than being skipped, so lines and rows match one to
        // one: 'a', NULL, 'b' gives "a", "", "b".
        const QVariant v = rs->Value(0);
        lines.append(v.isNull() ? QString() : VarToStr(v));
    }
    return S_OK;
}

namespace {
// Remembers an error that no engine classified (no session, a refused text).
void noteFailure(const std::exception &e)
{
    // The first record wins: checkText, for instance, has recorded InvalidText before it throws,
    // and writing Other over it would hide that kind.
    if (LastDbError().kind == TDbErrorKind::None)
        SetLastDbError(TDbErrorKind::Other, QString::fromUtf8(e.what()));
}
HResult noSession()
{
    SetLastDbError(TDbErrorKind::NoConnection, QStringLiteral("the account book has no database connection"));
    return E_FAIL;
}
} // namespace

HResult TSqlConnCore::QueryValue(const QString &sql, QVariant &value)
{
    return firstValue(
        [&](TDbConnection &connection, QVariant &first) {
            Ref<IRecordset> rs = connection.Query(sql);
            // No row leaves value as the caller passed it and becomes S_FALSE in firstValue; a row
            // that holds NULL is still S_OK.
            if (rs->Eof())
                return false;
            first = rs->Value(0);
            return true;
        },
        value);
}

HResult TSqlConnCore::firstValue(const std::function<bool(TDbConnection &, QVariant &)> &read,
                                 QVariant &value)
{
    // Cleared first, because noteFailure writes only when nothing is recorded: an error left from
    // an earlier statement would be taken for this one's.
    ClearLastDbError();
    TDbConnection *connection = SqlConnection();
    if (!connection)
        return noSession();
    try {
        EnsureConnected();
        return read(*connection, value) ? S_OK : S_FALSE;
    } catch (const std::exception &e) {
        noteFailure(e);
        connection->ForgetPrepared();
        return E_FAIL;
    }
}

HResult TSqlConnCore::QueryValueOrNull(const QString &sql, QVariant &value)
{
    const HResult hr = QueryValue(sql, value);
    // Both no row (S_FALSE) and a failure (E_FAIL) replace value with a null string, so the caller
    // must look at the result to tell them apart.
    if (hr != S_OK)
        value = QVariant(QMetaType::fromType<QString>());
    return hr;
}

HResult TSqlConnCore::ExecuteSQL(const QString &sql, int &rowsAffected)
{
    rowsAffected = 0;
    return execute([&](TDbConnection &connection) { rowsAffected = connection.Execute(sql); });
}

HResult TSqlConnCore::ExecuteSQLReading(const QString &sql, Ref<IRecordset> &rows)
{
    rows = {};
    return execute([&](TDbConnection &connection) { rows = connection.ExecuteReading(sql); });
}

// Starts no transaction of its own, unlike inTransaction, so it does not undo statements that ran
// before a failing one.
HResult TSqlConnCore::execute(const std::function<void(TDbConnection &)> &statements)
{
    ClearLastDbError();
    TDbConnection *connection = SqlConnection();
    if (!connection)
        return noSession();
    try {
        EnsureConnected();
        statements(*connection);
        return S_OK;
    } catch (const std::exception &e) {
        noteFailure(e);
        return E_FAIL;
    }
}

HResult TSqlConnCore::ExecuteBatch(const QString &batch)
{
    // A batch of "select 1", 8 characters long, is below SplitBatch's minimum of 13 and gives
    // S_FALSE without the session being touched.
    const QStringList statements = SplitBatch(batch, GetDialect().Separator());
    if (statements.isEmpty())
        return S_FALSE;
    return inTransaction([&](TDbConnection &connection) {
        for (const QString &statement : statements)
            connection.Execute(statement);
    });
}

HResult TSqlConnCore::ExecuteBound(const QList<TBoundStatement> &statements)
{
    if (statements.isEmpty())
        return S_FALSE;
    return inTransaction([&](TDbConnection &connection) {
        for (const TBoundStatement &statement : statements)
            connection.ExecuteBound(statement);
    });
}

HResult TSqlConnCore::ExecuteBoundSQL(const TBoundStatement &statement, int &rowsAffected)
{
    rowsAffected = 0;
    return execute([&](TDbConnection &connection) { rowsAffected = connection.ExecuteBound(statement); });
}

HResult TSqlConnCore::QueryBoundValue(const TBoundStatement &statement, QVariant &value)
{
    return firstValue([&](TDbConnection &connection,
                          QVariant &first) { return connection.QueryBoundValue(statement, first); },
                      value);
}

HResult TSqlConnCore::QueryBoundValueApart(const TBoundStatement &statement, QVariant &value)
{
    return firstValue([&](TDbConnection &connection,
                          QVariant &first) { return connection.QueryBoundValueApart(statement, first); },
                      value);
}

HResult TSqlConnCore::inTransaction(const std::function<void(TDbConnection &)> &statements)
{
    // A session that cannot be made or opened fails the batch like a failing statement does:
    // callers check the result, and nothing has been written.
    ClearLastDbError();
    TDbConnection *connection = SqlConnection();
    if (!connection)
        return noSession();
    try {
        // BeginTrans opens the session when needed, so EnsureConnected is not called here. It has
        // a try of its own because a transaction that did not start needs no rollback.
        connection->BeginTrans();
    } catch (const std::exception &e) {
        noteFailure(e);
        return E_FAIL;
    }
    try {
        statements(*connection);
        // The commit stands inside the try, so a commit that throws is rolled back and reported
        // like a failing statement.
        connection->CommitTrans();
        return S_OK;
    } catch (const std::exception &e) {
        noteFailure(e);
        // The rollback must not replace the reason of the failure.
        const TDbError error = LastDbError();
        connection->RollbackTrans();
        connection->ForgetPrepared();
        SetLastDbError(error.kind, error.text);
        return E_FAIL;
    }
}

// ---- Free-standing connection --------------------------------------------------------------

Ref<TDbConnection> TSessionHolder::GetConnection()
{
    // A null result is not remembered as final: the next call tries again, so a data file that
    // appears later is found.
    if (!connection_)
        connection_ = CreateConnection();
    return connection_;
}

Ref<TDbConnection> TFileBookConn::CreateConnection()
{
    // Opening a missing file with SQLite can create an empty one, so the path must name an
    // existing file first. A directory is refused too.
    if (!QFileInfo(DataSource).isFile())
        return {};
    auto connection = make<TSqliteConnection>();
    connection->SetConnectionString(TSqliteConnection::MakeConnectionString(DataSource));
    return connection;
}

bool TFileBookConn::Open()
{
    Ref<TDbConnection> connection = GetConnection();
    if (!connection)
        return false;
    try {
        connection->Open();
        return true;
    } catch (const std::exception &e) {
        LogFailure(Q_FUNC_INFO, e);
        return false;
    }
}

} // namespace zq
