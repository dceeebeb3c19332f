#pragma once
// The assembly model of a part "组装模板": the raw parts and quantities one piece needs, priced
// at their weighted purchase price, and the cost of one piece (the other cost plus the lines).
#include <QDialog>

#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/DocumentIntf.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace zq {

class TAdvDrawGrid;
class TElementEdit;
class TMoneyEdit;

class TFmWareAssemblymodel : public QDialog
{
public:
    // ware: the finished part; lines: its model, edited in place.
    TFmWareAssemblymodel(IWareElement *ware, const Ref<IWareSet> &lines, const QString &comments,
                         ISqlAccountBookElement *book, QWidget *parent = nullptr);
    ~TFmWareAssemblymodel() override;

    // The total of the lines and the cost (other cost + total) as the form shows them.
    void UpdateCost();
    Currency Cost() const;
    // 确定: at least one line with a part, each line valid; else the balloon at the grid.
    void OkClicked();
    // The part picking of a part cell, with the text typed in it.
    bool SelectWares(const QString &text);

    TElementEdit *EToWare;
    TAdvDrawGrid *DrawGrid1;
    QPlainTextEdit *EComments;
    QLineEdit *EAssmblyCostprice;
    TMoneyEdit *EOtherCost;
    QLabel *LbSum;
    QString BalloonTitle, BalloonText;

private:
    QString hintOf(int line);
    Ref<IWareSet> lines_;
    Ref<ISqlAccountBookElement> book_;
};

} // namespace zq
