#pragma once
// Every figure a book keeps (months, profit, parts' weighted prices and stock, partners' balances)
// compared with the same figure summed from the rows, as the views show them on either engine.
#include <QStringList>

#include "framework/comm/AccountBookIntf.h"

namespace zq::test {

// One line per figure that differs from its recomputation ("month 202612 profit: kept 1.5, rows
// 2"); empty when every kept figure is exact.
QStringList KeptFiguresMismatches(ISqlDataConn *conn);

} // namespace zq::test
