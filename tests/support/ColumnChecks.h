#pragma once
// Named checks of a row's columns (caption, kind of cell by its named flags, shown or hidden at
// first) and of its cells as a list shows them, for tests that state per kind of list what
// matters in a form a reviewer can read.
#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <QStringList>

#include "framework/comm/CellText.h"
#include "framework/comm/ElementIntf.h"
#include "framework/comm/RowIntf.h"

namespace zq::test {

// Whether a list shows the column before the user picks columns.
enum class TShow { Shown, Hidden };

struct TColumnCase
{
    const char *caption;
    CellFlags flags;
    TShow show = TShow::Shown;
    // The flags the column gives a user without the right it needs (0: it needs none), where the
    // row withholds the cell; a row whose rules let the user see it gives flags.
    CellFlags withheld = 0;
};

// The flags by their names, "cfCurrency | cfSummable"; a bit without a name as hex.
std::string CellFlagNames(CellFlags flags);

// The row's columns against the cases in order (count, captions exact, flags by name, shown
// state; as a user without rights sees them when withheld), and what holds for every row: a
// caption stands once, every flag is a named one, a concealed cell holds no value.
testing::AssertionResult ListColumnsAre(IListItemEx *row, const QList<TColumnCase> &columns,
                                        bool withheld = false);
// The same for a line grid's row (no shown state there).
testing::AssertionResult GridColumnsAre(IRowEx *row, const QList<TColumnCase> &columns);

// The column with the caption; -1 when none (or more than one) has it.
int ListColumnNamed(IListItemEx *row, const QString &caption);
int GridColumnNamed(IRowEx *row, const QString &caption);

// The cells under the captions as the list shows them ("16,500.00", a number "3", withheld
// "***"), joined by " | "; a date shows as "dated" (dates are the clock's), no date as nothing; a
// caption the row lacks shows as "?caption".
QString ShownCells(IListItemEx *row, const QStringList &captions);
QString ShownGridCells(IRowEx *row, const QStringList &captions);

} // namespace zq::test
