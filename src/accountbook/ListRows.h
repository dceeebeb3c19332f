#pragma once
// Reads the rows of a list from its book into an interface list, one element per record.
#include <functional>

#include "framework/comm/AccountBookIntf.h"

namespace zq {

// Clears items, then adds makeRow(record) for every record of sql. E_FAIL, with items left
// empty, when the book has no connection or the query fails.
HResult LoadListRows(ISqlAccountBookElement *book, const QString &sql, IInterfaceList *items,
                     const std::function<Ref<IInterface>(IRecordset *)> &makeRow);

} // namespace zq
