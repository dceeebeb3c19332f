#pragma once
// The rows of a list a keyword search finds, beside the rows whose elements say they match.
#include <algorithm>

#include <QList>
#include <QStringList>

#include "framework/comm/ListReading.h"
#include "framework/opclass/StoredRows.h"

namespace zq::test {

// Every row the search finds, one FindSearchMatch after another.
inline QList<int> FoundRows(IInterfaceList *rows, const QStringList &keywords)
{
    QList<int> hits;
    for (int r = FindSearchMatch(rows, keywords); r >= 0; r = FindSearchMatch(rows, keywords, r + 1))
        hits << r;
    return hits;
}

// Every row whose element matches each keyword itself: what the search must find.
inline QList<int> MatchingRows(IInterfaceList *rows, const QStringList &keywords)
{
    QList<int> hits;
    for (int r = 0; r < rows->GetCount(); ++r) {
        auto row = query<ISearchMatchAble>(RowForReading(rows, r));
        if (row && std::all_of(keywords.begin(), keywords.end(),
                               [&](const QString &k) { return row->MatchesSearch(k); }))
            hits << r;
    }
    return hits;
}

} // namespace zq::test
