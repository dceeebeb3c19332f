#pragma once
// Typing into the document line grid as a person does: to the cell, the text, then Enter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include "widgets/AdvDrawGrid.h"
#include "support/windows/InputHelpers.h"

namespace input {

// The same with no turn of the event loop after it: what the form shows at once.
inline void typeInCellNow(zq::TAdvDrawGrid *grid, int col, int row, const QString &text)
{
    grid->setFocus();
    ASSERT_TRUE(grid->MoveTo(col, row));
    grid->ShowEditor();
    QLineEdit *editor = grid->InplaceEditor();
    ASSERT_TRUE(editor);
    editor->selectAll();
    keyClicks(editor, text);
    keyClick(editor, Qt::Key_Return);
}

inline void typeInCell(zq::TAdvDrawGrid *grid, int col, int row, const QString &text)
{
    typeInCellNow(grid, col, row, text);
    QApplication::processEvents();
}

} // namespace input
