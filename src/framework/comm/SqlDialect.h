#pragma once
// The SQL text that differs between the two engines a book can live on, one dialect object per
// engine. Code asks the connection for its dialect instead of testing which engine it is on;
// texts with no common shape stay one-off pairs (Select).
#include <QString>
#include <QStringList>

#include "DateTime.h"
#include "Guid.h"

namespace zq {

enum class TSqlEngine {
    File,   // the file book: one SQLite data file (the "Jet" texts)
    Server, // the server book: a PostgreSQL database (the "SQL Server" texts)
};

class TSqlDialect
{
public:
    virtual ~TSqlDialect() = default;

    // The dialect object of an engine; it lives as long as the program.
    static const TSqlDialect &Of(TSqlEngine engine);

    virtual TSqlEngine Engine() const = 0;
    // The text written for this engine of a pair that has no common shape.
    QString Select(const QString &fileText, const QString &serverText) const
    {
        return Engine() == TSqlEngine::File ? fileText : serverText;
    }

    // ---- Literals ------------------------------------------------------------------------------
    // Values travel bound beside a statement's text; these write them in only for InlineValues
    // (the server's one-text batch, engines that cannot bind) and for the schema's DDL and
    // maintenance texts, which cannot bind. scripts/layer-check keeps other callers out.
    // Quotes doubled; the same on both engines.
    static QString QuoteStr(const QString &text);
    // Registry text in braces, upper case, quoted.
    virtual QString GuidToSQL(const Guid &guid) const = 0;
    // Local time to the millisecond, as the ModifiedTime checks compare it.
    virtual QString DateTimeToSQL(const TDateTime &value) const = 0;
    virtual QString BoolToSQL(bool value) const = 0;
    // A list of GUIDs written in where InGuidsSQL's parameter stands.
    virtual QString GuidsToSQL(const QList<Guid> &guids) const = 0;

    // ---- Expressions ---------------------------------------------------------------------------
    // The local date-time of the database at the moment the statement runs.
    virtual QString NowSQL() const = 0;
    // The expression compared as text (for LIKE on a column the server does not store as text).
    virtual QString TextCastSQL(const QString &expression) const = 0;
    // thenText when a equals b, else elseText.
    virtual QString IifEqualSQL(const QString &a, const QString &b, const QString &thenText,
                                const QString &elseText) const = 0;
    // column is one of the GUIDs of a list bound as parameter ("$2"): the server takes the list as
    // one array, so that the text stays the same for any number of them and is compiled once.
    virtual QString InGuidsSQL(const QString &column, const QString &parameter) const = 0;

    // ---- Clauses and statements ----------------------------------------------------------------
    // The clause that keeps the first rows of a result.
    QString LimitSQL(int rows) const;
    // A saved query of the book as it is named in a FROM clause (a view on the file engine, a
    // table function on the server).
    virtual QString SavedQuerySQL(const QString &name) const = 0;
    // Starts the transaction of a guarded batch; on the file engine it takes the write lock at
    // once, so two sessions cannot both pass their guards.
    virtual QString BeginWriteSQL() const = 0;
    // True when a guarded batch may send its BEGIN with its first write and its COMMIT with its
    // last statement: the reads before the first write need no lock held for them.
    virtual bool TransactionRidesWithWrites() const { return false; }
    // What ends each statement of a batch text.
    virtual QString Separator() const = 0;
    // Each non-empty statement followed by the separator.
    virtual QString JoinStatements(const QStringList &statements) const;
};

// The file engine (SQLite): GUID text in braces, date-times as 'yyyy-MM-dd HH:mm:ss.zzz' text,
// Booleans -1 and 0, statements ended by CR CR LF.
class TFileDialect final : public TSqlDialect
{
public:
    TSqlEngine Engine() const override { return TSqlEngine::File; }
    QString GuidToSQL(const Guid &guid) const override;
    QString DateTimeToSQL(const TDateTime &value) const override;
    QString BoolToSQL(bool value) const override;
    // The GUID literals apart by commas.
    QString GuidsToSQL(const QList<Guid> &guids) const override;
    QString NowSQL() const override;
    QString TextCastSQL(const QString &expression) const override { return expression; }
    QString IifEqualSQL(const QString &a, const QString &b, const QString &thenText,
                        const QString &elseText) const override;
    QString InGuidsSQL(const QString &column, const QString &parameter) const override;
    QString SavedQuerySQL(const QString &name) const override { return name; }
    QString BeginWriteSQL() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
    QString Separator() const override { return QStringLiteral("\r\r\n"); }
};

// The server engine (PostgreSQL): GUID text as on the file engine, date-times as timestamp
// literals, Booleans 1 and 0, statements ended by ";" and CR LF.
class TServerDialect final : public TSqlDialect
{
public:
    TSqlEngine Engine() const override { return TSqlEngine::Server; }
    QString GuidToSQL(const Guid &guid) const override;
    QString DateTimeToSQL(const TDateTime &value) const override;
    QString BoolToSQL(bool value) const override;
    // An array literal, quoted.
    QString GuidsToSQL(const QList<Guid> &guids) const override;
    QString NowSQL() const override { return QStringLiteral("LOCALTIMESTAMP"); }
    QString TextCastSQL(const QString &expression) const override;
    QString IifEqualSQL(const QString &a, const QString &b, const QString &thenText,
                        const QString &elseText) const override;
    QString InGuidsSQL(const QString &column, const QString &parameter) const override;
    // The text of an array of GUIDs as the server reads a bound array value.
    static QString GuidArrayText(const QList<Guid> &guids);
    QString SavedQuerySQL(const QString &name) const override;
    QString BeginWriteSQL() const override { return QStringLiteral("BEGIN"); }
    // Each statement reads its own snapshot and a read takes no lock: reads before the first write
    // see what they would see inside the transaction.
    bool TransactionRidesWithWrites() const override { return true; }
    QString Separator() const override { return QStringLiteral("\r\n"); }
    // The server sees separate statements only when each ends with ";".
    QString JoinStatements(const QStringList &statements) const override;
};

} // namespace zq
