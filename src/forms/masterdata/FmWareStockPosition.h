#pragma once
// The part's "仓位设置": one line per store room with the position typed for it.
#include "masterdata/Ware.h"

namespace zq {

// Shows the form over rows (captions and positions as stored), run through the master forms'
// runner; true with the typed positions in rows when confirmed.
bool EditStockPositions(const QString &title, QList<TStockPositionRow> &rows);

} // namespace zq
