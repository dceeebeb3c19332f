// What counts as a change to a form before 取消 gives it up: what its inputs and grid cells hold,
// not how many empty rows a grid draws in the room it is given.
#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "widgets/FormChanges.h"

using namespace zq;

namespace {

TEST(FormChangesTest, CellsAndBoxesCountEmptyRowsDoNot)
{
    const struct
    {
        const char *name;
        std::function<void(QLineEdit *, QTableWidget *)> change;
        bool changed;
    } cases[] = {
        {"nothing", [](QLineEdit *, QTableWidget *) {}, false},
        {"the grid enlarged with empty rows", [](QLineEdit *, QTableWidget *g) { g->setRowCount(30); },
         false},
        {"the grid made smaller, its lines kept", [](QLineEdit *, QTableWidget *g) { g->setRowCount(2); },
         false},
        {"a cell typed", [](QLineEdit *, QTableWidget *g) { g->setItem(3, 1, new QTableWidgetItem("5")); },
         true},
        {"a line emptied", [](QLineEdit *, QTableWidget *g) { g->item(0, 0)->setText(QString()); }, true},
        {"a box typed", [](QLineEdit *e, QTableWidget *) { e->setText(QStringLiteral("湘江")); }, true},
    };
    for (const auto &c : cases) {
        QWidget form;
        auto *box = new QLineEdit(&form);
        auto *grid = new QTableWidget(9, 3, &form);
        grid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("DC-1")));
        TFormChanges changes(&form);
        changes.Mark();
        c.change(box, grid);
        EXPECT_EQ(changes.Changed(), c.changed) << c.name;
    }
}

} // namespace
