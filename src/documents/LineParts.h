#pragma once
// The parts a document's lines name, as the posting check and the session's cached figures need
// them: a line whose part is gone stops a posting, and a change of a document's stock rows drops
// the remembered stock and prices of its parts.
#include <QList>
#include <QString>

#include "framework/comm/AccountBookIntf.h"

namespace zq {

struct TNamedPart
{
    int Line; // 1-based position among the lines
    Guid Ware;
};

// Every line that names a part, in line order.
QList<TNamedPart> NamedParts(IZqAccountBookElement *book, const QString &xml, const Guid &kind);

// The positions of the lines whose part has no row in the book; empty when all are there.
// ok is false when the book could not be asked.
QList<int> LinesWithMissingParts(IZqAccountBookElement *book, const QString &xml, const Guid &kind, bool &ok);

// Drops the cached stock and prices of each named part: in the session's look-up and in the
// parts list the session has loaded, so the next request reads the stock rows again.
void DropPartFigures(IZqAccountBookElement *book, const QString &xml, const Guid &kind);

} // namespace zq
