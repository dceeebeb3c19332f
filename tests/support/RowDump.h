#pragma once
// Every cell of a list row or a line grid row written out as text (caption, value with its type,
// flags, hidden state or hint), so that a test can hold a whole table of cells against the one
// it expects and show the difference line by line.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QVariant>

#include "framework/comm/ElementIntf.h"
#include "framework/comm/RowIntf.h"

namespace zq::test {

// A value with its type: 'text', $money, i12, d0.5, T0 (no date) or T (a date), ~ (none).
QString CellValueText(const QVariant &value);

// One line per column from -1 to the column count: "column caption|value|flags|hidden".
QStringList DumpListRow(IListItemEx *row);
// One line per column from -1 to the column count: "column caption|value|flags|hint".
QStringList DumpGridRow(IRowEx *row);

// The cells against those expected, as the lines that differ. With ZQ_RECORD_CELLS set to a path
// the cells are also written to that path followed by name, to record a new table.
testing::AssertionResult SameCells(const QStringList &cells, const char *expected, const QString &name);

} // namespace zq::test
