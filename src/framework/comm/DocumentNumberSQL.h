#pragma once
// Look-ups of a document by its number. Each document table has one index on its number, the
// unique one over the rows that carry a number of their own (red copies carry the number of the
// document they cancel, and a document may have none); a look-up written through these stays
// inside those rows, so that the index serves it on either engine. The server's index holds the
// number folded to lower case as plain text (a citext column compares so, and a LIKE on citext
// cannot use an index), which also serves a prefix pattern.
#include <QString>

namespace zq {

class TSqlDialect;

// The condition of the rows whose number equals value (a literal or parameter), without regard to
// case, red copies and documents without number left out.
QString NumberIsSQL(const TSqlDialect &dialect, const QString &value);
// The same rows whose number matches a LIKE pattern (a literal; "\" escapes a wildcard).
QString NumberLikeSQL(const TSqlDialect &dialect, const QString &pattern);
// The rows of one number that the unique index leaves out: red copies (with NumberIsSQL, every
// row of the number; the status index finds them).
QString RedCopyNumberIsSQL(const QString &value);
// The unique number index of a document table, as each engine builds it.
QString NumberIndexSQL(const TSqlDialect &dialect, const QString &table);

} // namespace zq
