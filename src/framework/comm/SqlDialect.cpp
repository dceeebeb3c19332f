/*
 * Builds the SQL fragments that SQLite and PostgreSQL spell differently, from literals to
 * conditions and batch texts. Callers take one of two shared objects without state from Of and
 * call it through the base class, which also holds what both engines write alike. Column,
 * parameter and expression arguments are inserted as given; only QuoteStr doubles quotes.
 */
#include "SqlDialect.h"

#include "Format.h"

namespace zq {

// ---- Both engines ----------------------------------------------------------------------------

const TSqlDialect &TSqlDialect::Of(TSqlEngine engine)
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const TFileDialect file;
    static const TServerDialect server;
    if (engine == TSqlEngine::File)
        return file;
    return server;
}

QString TSqlDialect::QuoteStr(const QString &text)
{
    // Copied a stretch at a time: a document's line text runs to tens of thousands of characters.
    QString out;
    // The exact final length, so the text never regrows: O'Neil takes 6 + 2 + 1 = 9 characters as
    // 'O''Neil'.
    out.reserve(text.size() + 2 + text.count(u'\''));
    out += u'\'';
    qsizetype from = 0;
    // Each pass copies up to and including the quote found, then adds its double. For O'Neil the
    // loop writes O'' and leaves Neil to the copy after it; empty text yields just the two outer
    // quotes.
    for (qsizetype quote; (quote = text.indexOf(u'\'', from)) >= 0; from = quote + 1) {
        out += QStringView(text).sliced(from, quote + 1 - from);
        out += u'\'';
    }
    out += QStringView(text).sliced(from);
    out += u'\'';
    return out;
}

QString TSqlDialect::LimitSQL(int rows) const
{
    return Format(QStringLiteral("limit %d"), {rows});
}

QString TSqlDialect::JoinStatements(const QStringList &statements) const
{
    const QString separator = Separator();
    QString batch;
    // The separator also follows the last statement, and a list of empty statements gives an empty
    // batch.
    for (const QString &s : statements) {
        if (!s.isEmpty())
            batch += s + separator;
    }
    return batch;
}

// ---- The file engine -------------------------------------------------------------------------

QString TFileDialect::GuidToSQL(const Guid &guid) const
{
    return QLatin1Char('\'') + guid.toString() + QLatin1Char('\'');
}

QString TFileDialect::DateTimeToSQL(const TDateTime &value) const
{
    return QLatin1Char('\'') + value.toStorageText() + QLatin1Char('\'');
}

QString TFileDialect::BoolToSQL(bool value) const
{
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

QString TFileDialect::GuidsToSQL(const QList<Guid> &guids) const
{
    // An empty list gives empty text, which turns the InGuidsSQL test into "in ()"; SQLite accepts
    // that and it matches no row.
    QStringList literals;
    literals.reserve(guids.size());
    for (const Guid &g : guids)
        literals << GuidToSQL(g);
    return literals.join(QLatin1Char(','));
}

QString TFileDialect::InGuidsSQL(const QString &column, const QString &parameter) const
{
    return Format(QStringLiteral("%0:s in (%1:s)"), {column, parameter});
}

QString TFileDialect::NowSQL() const
{
    // %f writes seconds with three decimals, so the result has the same shape as a stored
    // date-time and the two compare correctly as text.
    return QStringLiteral("strftime('%Y-%m-%d %H:%M:%f','now','localtime')");
}

QString TFileDialect::IifEqualSQL(const QString &a, const QString &b, const QString &thenText,
                                  const QString &elseText) const
{
    return Format(QStringLiteral("IIF(%0:s=%1:s,%2:s,%3:s)"), {a, b, thenText, elseText});
}

// ---- The server engine -----------------------------------------------------------------------

QString TServerDialect::GuidToSQL(const Guid &guid) const
{
    return QLatin1Char('\'') + guid.toString() + QLatin1Char('\'');
}

QString TServerDialect::DateTimeToSQL(const TDateTime &value) const
{
    return QStringLiteral("TIMESTAMP '") + value.toStorageText() + QLatin1Char('\'');
}

QString TServerDialect::BoolToSQL(bool value) const
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString TServerDialect::GuidArrayText(const QList<Guid> &guids)
{
    // A GUID's text holds neither quotes nor backslashes: each element is simply quoted.
    QStringList elements;
    // The double quotes are needed because a GUID's own braces would otherwise be read as a nested
    // array. An empty list gives {}, which matches no row under InGuidsSQL.
    elements.reserve(guids.size());
    for (const Guid &g : guids)
        elements << QLatin1Char('"') + g.toString() + QLatin1Char('"');
    return QLatin1Char('{') + elements.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString TServerDialect::GuidsToSQL(const QList<Guid> &guids) const
{
    return QuoteStr(GuidArrayText(guids));
}

QString TServerDialect::InGuidsSQL(const QString &column, const QString &parameter) const
{
    // The cast gives the array its type whether the parameter is a bound text or the literal from
    // GuidsToSQL.
    return Format(QStringLiteral("%0:s = any(%1:s::varchar[])"), {column, parameter});
}

QString TServerDialect::TextCastSQL(const QString &expression) const
{
    // The cast binds tighter than operators such as ||, so a compound expression must come in its
    // own parentheses.
    return expression + QStringLiteral("::text");
}

QString TServerDialect::IifEqualSQL(const QString &a, const QString &b, const QString &thenText,
                                    const QString &elseText) const
{
    // A null on either side equals nothing and falls to ELSE, as it does with IIF on the file
    // engine.
    return Format(QStringLiteral("CASE %0:s  WHEN %1:s THEN %2:s ELSE %3:s  END"),
                  {a, b, thenText, elseText});
}

QString TServerDialect::SavedQuerySQL(const QString &name) const
{
    // The name is repeated as the alias, so columns can be qualified with it just as with the view
    // on the file engine.
    return Format(QStringLiteral("%0:s() %0:s"), {name});
}

QString TServerDialect::JoinStatements(const QStringList &statements) const
{
    const QString separator = Separator();
    QString batch;
    for (const QString &s : statements) {
        if (s.isEmpty())
            continue;
        batch += s;
        // Trimming serves only this test: a statement ending in ";" and blanks gets no second one,
        // and its text is appended unchanged.
        if (!s.trimmed().endsWith(QLatin1Char(';')))
            batch += QLatin1Char(';');
        batch += separator;
    }
    return batch;
}

} // namespace zq
