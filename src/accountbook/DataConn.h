#pragma once
// The statement interface shared by the books and the free-standing file connection: literal
// builders, queries and one-transaction batches over a TDbConnection, with the file engine's
// dialect.
#include "DbConnection.h"

namespace zq {

// The parts of ISqlDataConn that do not depend on the engine. A class supplies the session
// (SqlConnection), the batch separator and the dialect's literals.
class TSqlConnCore : public ISqlDataConn
{
public:
    QString QuoteStr(const QString &text) override;
    QString BetweenDatesSQL(const QString &column, const TDateTime &first, const TDateTime &second) override;
    int GuidListToSQL(const QString &lines, QString &list) override;
    QString BuildInsertSQL(const QString &table, const QStringList &names, const QStringList &values) override;
    QString BuildUpdateSQL(const QString &table, const QStringList &names, const QStringList &values,
                           const QString &condition) override;
    HResult QueryStrings(const QString &sql, QStringList &lines) override;
    HResult QueryValue(const QString &sql, QVariant &value) override;
    HResult QueryValueOrNull(const QString &sql, QVariant &value) override;
    HResult ExecuteBatch(const QString &batch) override;
    Ref<IRecordset> OpenRecordset(const QString &sql) override;
    HResult ExecuteSQL(const QString &sql, int &rowsAffected) override;
    QString JoinStatements(const QStringList &statements) override;

protected:
    // The session, created on first use; null when none can be made.
    virtual TDbConnection *SqlConnection() = 0;
    // Called before every query; throws SqlError when the session cannot be opened.
    virtual void EnsureConnected() {}
    virtual QString BatchSeparator() = 0;
};

// Dialect 1, the file engine (SQLite): literals that compare correctly with the template's
// columns (GUID text in braces, upper case; local date-times as 'yyyy-MM-dd HH:mm:ss.zzz';
// Booleans -1 and 0).
namespace JetDialect {
QString GuidToSQL(const Guid &guid);
QString DateTimeToSQL(const TDateTime &value);
QString BoolToSQL(bool value);
QString IifEqualSQL(const QString &a, const QString &b, const QString &thenText, const QString &elseText);
// Statements are terminated by CR CR LF.
QString Separator();
} // namespace JetDialect

// Holds one session, made on first use by CreateConnection.
class TAdoConn : public TInterfacedObject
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
class TJet4Conn : public TAdoConn, public TSqlConnCore
{
    ZQ_INTERFACES(TAdoConn, ISqlDataConn)
public:
    explicit TJet4Conn(const QString &dataSource) : DataSource(dataSource) {}

    Guid GetID() override { return GUID_NULL; }
    QString GuidToSQL(const Guid &guid) override { return JetDialect::GuidToSQL(guid); }
    QString DateTimeToSQL(const TDateTime &value) override { return JetDialect::DateTimeToSQL(value); }
    QString BoolToSQL(bool value) override { return JetDialect::BoolToSQL(value); }
    QString IifEqualSQL(const QString &a, const QString &b, const QString &thenText,
                        const QString &elseText) override
    {
        return JetDialect::IifEqualSQL(a, b, thenText, elseText);
    }

    // Opens the session now; false when the file cannot be opened.
    bool Open();

    QString DataSource;
    QString className() const override { return QStringLiteral("TJet4Conn"); }

protected:
    // Null unless the data file exists.
    Ref<TDbConnection> CreateConnection() override;
    TDbConnection *SqlConnection() override { return GetConnection().get(); }
    QString BatchSeparator() override { return JetDialect::Separator(); }
};

} // namespace zq
