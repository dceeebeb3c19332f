#pragma once
// A statement whose values travel beside its text instead of inside it, so that the engine
// compiles its text once and runs it for many rows (an import of thousands of records).
#include <QString>
#include <QVariantList>

#include "DateTime.h"

namespace zq {

class TSqlDialect;

// "$1", "$2" ... in Sql stand for Values[0], Values[1] ...; each number appears once, in
// order. A value is a QString, Guid, Currency, TDateTime, bool, integer or double, or a list of
// GUIDs where the dialect's InGuidsSQL takes it; a null or invalid QVariant is NULL.
struct TBoundStatement
{
    QString Sql;
    QVariantList Values;
};

// " column between $n and $n+1" with the two dates added to values, the earlier first.
QString BetweenDatesBound(const QString &column, const TDateTime &first, const TDateTime &second,
                          QVariantList &values);

// The statement with its values written in as the dialect's literals, for a caller that needs
// the text (a batch, a log) and for connections that cannot bind.
QString InlineValues(const TSqlDialect &dialect, const TBoundStatement &statement);

// A value as the text the engine is given when it is bound as text (the server engine infers
// its type from where it stands): literals without their quotes.
QByteArray BoundValueText(const TSqlDialect &dialect, const QVariant &value);

} // namespace zq
