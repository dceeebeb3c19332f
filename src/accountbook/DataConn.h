#pragma once
// The statement interface shared by the books and the free-standing file connection: literal
// builders, queries and one-transaction batches over a TDbConnection.
#include "DbConnection.h"

namespace zq {

// The parts of ISqlDataConn that do not depend on the engine: the literals and the batch texts
// come from the dialect. A class supplies the session (SqlConnection) and the dialect.
class TSqlConnCore : public ISqlDataConn
{
public:
    QString IifEqualSQL(const QString &a, const QString &b, const QString &thenText,
                        const QString &elseText) override
    {
        return GetDialect().IifEqualSQL(a, b, thenText, elseText);
    }
    HResult QueryStrings(const QString &sql, QStringList &lines) override;
    HResult QueryValue(const QString &sql, QVariant &value) override;
    HResult QueryValueOrNull(const QString &sql, QVariant &value) override;
    HResult ExecuteBatch(const QString &batch) override;
    HResult ExecuteBound(const QList<TBoundStatement> &statements) override;
    HResult ExecuteBoundSQL(const TBoundStatement &statement, int &rowsAffected) override;
    HResult QueryBoundValue(const TBoundStatement &statement, QVariant &value) override;
    HResult QueryBoundValueApart(const TBoundStatement &statement, QVariant &value) override;
    Ref<IRecordset> OpenBoundRecordset(const TBoundStatement &statement) override;
    Ref<IRecordset> OpenRecordset(const QString &sql) override;
    Ref<IRecordset> OpenRecordsetAsRead(const QString &sql) override;
    Ref<IRecordset> OpenBoundRecordsetAsRead(const TBoundStatement &statement) override;
    HResult ExecuteSQL(const QString &sql, int &rowsAffected) override;
    HResult ExecuteSQLReading(const QString &sql, Ref<IRecordset> &rows) override;
    QString JoinStatements(const QStringList &statements) override
    {
        return GetDialect().JoinStatements(statements);
    }

protected:
    // The session, created on first use; null when none can be made.
    virtual TDbConnection *SqlConnection() = 0;
    // Called before every query; throws SqlError when the session cannot be opened.
    virtual void EnsureConnected() {}

private:
    // The session, opened; throws SqlError when there is none or it cannot be opened.
    TDbConnection &connectedSession();
    // The first value a query reads (read answers false when it gives no row), as QueryValue
    // answers.
    HResult firstValue(const std::function<bool(TDbConnection &, QVariant &)> &read, QVariant &value);
    // Runs the statements as they are: S_OK, or E_FAIL with the reason in LastDbError.
    HResult execute(const std::function<void(TDbConnection &)> &statements);
    // Runs the statements in one transaction: S_OK committed, E_FAIL rolled back.
    HResult inTransaction(const std::function<void(TDbConnection &)> &statements);
};

// Holds one session, made on first use by CreateConnection.
class TSessionHolder : public TInterfacedObject
{
public:
    Ref<TDbConnection> GetConnection();
    QString className() const override { return QStringLiteral("TAdoConn"); }

protected:
    virtual Ref<TDbConnection> CreateConnection() = 0;

private:
    Ref<TDbConnection> connection_;
};

// A connection to a file book outside any book object (used to fill a newly built file).
// The creator opens it right after creating it.
class TFileBookConn : public TSessionHolder, public TSqlConnCore
{
    ZQ_INTERFACES(TSessionHolder, ISqlDataConn)
public:
    explicit TFileBookConn(const QString &dataSource) : DataSource(dataSource) {}

    Guid GetID() override { return GUID_NULL; }
    const TSqlDialect &GetDialect() override { return TSqlDialect::Of(TSqlEngine::File); }

    // Opens the session now; false when the file cannot be opened.
    bool Open();

    QString DataSource;
    QString className() const override { return QStringLiteral("TJet4Conn"); }

protected:
    // Null unless the data file exists.
    Ref<TDbConnection> CreateConnection() override;
    TDbConnection *SqlConnection() override { return GetConnection().get(); }
};

} // namespace zq
