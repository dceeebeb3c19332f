/*
 * Turns statements with $n placeholders into plain SQL text, and single values into the text used
 * for binding. InlineValues scans the statement and replaces each placeholder outside quotes with
 * what literal returns in the dialect's syntax, while BoundValueText covers the same value types
 * without quoting. BetweenDatesBound serves the building of a statement: it appends two dates to
 * the value list and numbers its placeholders by the list's new size, so values of earlier
 * placeholders must already be there.
 */
#include "BoundStatement.h"

#include "Currency.h"
#include "DateTime.h"
#include "Guid.h"
#include "SqlDialect.h"

namespace zq {

namespace {

QString literal(const TSqlDialect &dialect, const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Bool:
        return dialect.BoolToSQL(v.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
        // Seventeen significant digits are enough for a double to be read back unchanged.
        return QString::number(v.toDouble(), 'g', 17);
    default:
        break;
    }
    // These types get their ids at run time, so they are compared by metatype instead of standing
    // as case labels.
    if (v.metaType() == QMetaType::fromType<Guid>())
        return dialect.GuidToSQL(v.value<Guid>());
    if (v.metaType() == QMetaType::fromType<QList<Guid>>())
        return dialect.GuidsToSQL(v.value<QList<Guid>>());
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>().toString();
    if (v.metaType() == QMetaType::fromType<TDateTime>())
        return dialect.DateTimeToSQL(v.value<TDateTime>());
    return TSqlDialect::QuoteStr(v.toString());
}

} // namespace

QString BetweenDatesBound(const QString &column, const TDateTime &first, const TDateTime &second,
                          QVariantList &values)
{
    const bool swap = first >= second;
    values << QVariant::fromValue(swap ? second : first) << QVariant::fromValue(swap ? first : second);
    // Numbered after both dates are added: a list that held two values now has four, giving $3 and
    // $4.
    return QStringLiteral(" %1 between $%2 and $%3").arg(column).arg(values.size() - 1).arg(values.size());
}

QString InlineValues(const TSqlDialect &dialect, const TBoundStatement &statement)
{
    const QString &sql = statement.Sql;
    const QStringView text(sql);
    QString out;
    out.reserve(sql.size() + 40 * statement.Values.size());
    bool quoted = false;
    qsizetype copied = 0; // the text before this is in out
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        // A doubled quote inside a string flips the flag twice, so the scan still counts as inside
        // it.
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (quoted || c != QLatin1Char('$') || i + 1 >= sql.size() || !sql[i + 1].isDigit())
            continue;
        qsizetype end = i + 1;
        while (end < sql.size() && sql[end].isDigit())
            ++end;
        // All digits are taken together, so $12 is never read as $1 followed by a 2. A number too
        // large for int gives 0, which ends up as NULL below like any other number without a
        // value.
        const int n = text.sliced(i + 1, end - i - 1).toInt();
        // Copied a stretch at a time: a document's stock rows hold hundreds of values.
        out += text.sliced(copied, i - copied);
        out +=
            literal(dialect, n >= 1 && n <= statement.Values.size() ? statement.Values[n - 1] : QVariant());
        copied = end;
        // The loop's own increment then lands on the first character after the placeholder.
        i = end - 1;
    }
    out += text.sliced(copied);
    return out;
}

// Nulls are the caller's to handle: an invalid QVariant comes out as empty text, not as NULL.
QByteArray BoundValueText(const TSqlDialect &dialect, const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Guid>())
        return v.value<Guid>().toString().toUtf8();
    if (v.metaType() == QMetaType::fromType<QList<Guid>>())
        return TServerDialect::GuidArrayText(v.value<QList<Guid>>()).toUtf8();
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>().toString().toUtf8();
    if (v.metaType() == QMetaType::fromType<TDateTime>())
        return v.value<TDateTime>().toStorageText().toUtf8();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return dialect.BoolToSQL(v.toBool()).toUtf8();
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QByteArray::number(v.toLongLong());
    case QMetaType::Double:
        return QByteArray::number(v.toDouble(), 'g', 17);
    default:
        return v.toString().toUtf8();
    }
}

} // namespace zq
