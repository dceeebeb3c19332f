#pragma once
// The parts a document's lines name, as the posting check and the session's cached figures need
// them: a line whose part is gone stops a posting, and a change of a document's stock rows drops
// the remembered stock and prices of its parts.
#include <QHash>
#include <QList>
#include <QString>

#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/Currency.h"

namespace zq {

struct TNamedPart
{
    int Line; // 1-based position among the lines
    Guid Ware;
};

// Every line of lines (a document's lines as it parsed them) that names a part, in line order.
QList<TNamedPart> NamedParts(IWareSet *lines);

// What a posting's check read of the parts it takes out of a room: the stock of each there (a
// part the room never held is missing: stock 0) and each part's name as stored, which the question
// about short lines shows without making the parts.
struct TRoomStock
{
    QHash<Guid, Currency> Stock;
    QHash<Guid, QString> Names;
};

// The positions of the lines whose part has no row in the book; empty when all are there.
// ok is false when the book could not be asked. With a stock, the same statement reads the stock of
// each part in room and its name into it, so that a posting checks its parts and its stock in one
// exchange with the book.
QList<int> LinesWithMissingParts(IZqAccountBookElement *book, IWareSet *lines, bool &ok,
                                 const Guid &room = {}, TRoomStock *stock = nullptr);

// Drops the cached stock and prices of each named part: in the session's look-up and in the
// parts list the session has loaded, so the next request reads the stock rows again.
void DropPartFigures(IZqAccountBookElement *book, IWareSet *lines);

} // namespace zq
