#pragma once
// The stock-take of one part "盘盈盘亏": one row per store room with the stock the program
// computes; a row switched to adjustment takes the counted quantity.
#include <QDialog>
#include <QList>

#include "framework/comm/Guid.h"

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace zq {

class TIntEdit;

class TFmWareInventory : public QDialog
{
public:
    explicit TFmWareInventory(const QString &wareName, QWidget *parent = nullptr);

    struct Row
    {
        Guid Room;
        QLineEdit *EOldStoreNum;
        QPushButton *Adjust; // checked: the counted quantity is taken
        TIntEdit *ENewStoreNum;
    };
    // A row for a store room: label "room(仓位:position)" and the computed stock.
    void AddRow(const Guid &room, const QString &label, int stock);
    // The rooms switched to adjustment with their counted quantities, in row order.
    QList<std::pair<Guid, int>> Counted() const;

    QList<Row> Rows;

private:
    QVBoxLayout *rows_;
};

} // namespace zq
