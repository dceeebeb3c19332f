#include "DocumentNumberSQL.h"

#include "Format.h"
#include "SqlDialect.h"

namespace zq {

namespace {

// The rows the unique index holds, written as its condition is, so that the planner of either
// engine sees the look-up falls inside it.
const QString kNumbered = QStringLiteral("Status <> -4 AND SN <> ''");

} // namespace

QString NumberIsSQL(const TSqlDialect &dialect, const QString &value)
{
    return Format(dialect.Select(QStringLiteral("(SN = %0:s AND %1:s)"),
                                 QStringLiteral("(lower(SN::text) = lower(%0:s) AND %1:s)")),
                  {value, kNumbered});
}

QString NumberLikeSQL(const TSqlDialect &dialect, const QString &pattern)
{
    // The server's LIKE escapes with "\" by default; the file engine needs to be told.
    return Format(dialect.Select(QStringLiteral("(SN LIKE %0:s ESCAPE '\\' AND %1:s)"),
                                 QStringLiteral("(lower(SN::text) LIKE lower(%0:s) AND %1:s)")),
                  {pattern, kNumbered});
}

QString RedCopyNumberIsSQL(const QString &value)
{
    return Format(QStringLiteral("(Status = -4 AND SN = %0:s)"), {value});
}

QString NumberIndexSQL(const TSqlDialect &dialect, const QString &table)
{
    return Format(dialect.Select(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS UX_%0:s_SN ON %0:s (SN) "
                                                "WHERE %1:s;"),
                                 QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS UX_%0:s_SN ON %0:s "
                                                "(lower(SN::text) text_pattern_ops) WHERE %1:s;")),
                  {table, kNumbered});
}

} // namespace zq
