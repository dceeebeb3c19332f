#pragma once
// The stock-take of one part "盘盈盘亏": one row per store room with the stock the program
// computes beside the box for the counted quantity; a row whose count was typed (or that was
// switched to adjustment) takes it.
#include <QDialog>
#include <QList>

#include "framework/comm/Currency.h"
#include "framework/comm/Guid.h"

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace zq {

class TFmWareInventory : public QDialog
{
public:
    explicit TFmWareInventory(const QString &wareName, QWidget *parent = nullptr);

    struct Row
    {
        Guid Room;
        QLineEdit *EOldStoreNum;
        QPushButton *Adjust; // checked: the counted quantity is taken
        Currency Stock;
        // The counted quantity, in view from the start with the stock; typing in it switches
        // the row to adjustment.
        QLineEdit *ENewStoreNum;
        bool DecimalUnit; // else only whole numbers are taken
    };
    // A row for a store room: label "room(仓位:position)" and the stock as the book holds it.
    void AddRow(const Guid &room, const QString &label, Currency stock, bool decimalUnit);
    // The rooms switched to adjustment with their counted quantities, in row order; a count
    // that cannot be read counts as the stock (nothing is written for it).
    QList<std::pair<Guid, Currency>> Counted() const;

    QList<Row> Rows;

private:
    QVBoxLayout *rows_;
};

} // namespace zq
