#pragma once
// What a row list whose elements are made when asked for answers besides IInterfaceList, so that
// a look-up by GUID or a list view does not make every row (framework/opclass/StoredRows.h).
#include <QStringList>

#include "Interface.h"

namespace zq {

struct IRowsOnDemand : IInterface
{
    ZQ_IID(IInterface, "{7EC4857A-D8CE-4BF2-A8D2-841D0BF27861}")
    // The row with that GUID, -1 when none (the rest of the rows is read first).
    virtual int IndexOfID(const Guid &id) = 0;
    // The same among the rows read so far, reading no more: what a look-up of what is loaded asks,
    // so that it never waits for a long list to be read to its end.
    virtual int IndexOfReadID(const Guid &id) = 0;
    // The rows read so far (GetCount reads them all first).
    virtual int ShownCount() = 0;
    // Whether rows past those read so far are still being read.
    virtual bool MoreToRead() = 0;
    // The element of a row for reading it, not kept by the list.
    virtual Ref<IInterface> Peek(int index) = 0;
    // The element of a row for reading one of its cells there and then: it may be one element
    // filled again for each row, so it is good only until another row of the list is read.
    virtual Ref<IInterface> PeekForCell(int index) = 0;
};

// What an element found by keyword (ISearchMatchAble) answers besides: the text a keyword is looked
// for in, so that a long list can keep it once per row instead of making every row for every search.
struct ISearchTextAble : IInterface
{
    ZQ_IID(IInterface, "{3D6A91C4-52E8-4B07-9F1A-7C0E28B5D416}")
    // The upper-cased text MatchesSearch looks for an upper-cased keyword in.
    virtual QString GetMatchText() = 0;
};

// What a list or a folder answers that can make itself ready for searches while the program is
// idle, so that the first search finds its rows read and their search texts made.
struct ISearchPreparable : IInterface
{
    ZQ_IID(IInterface, "{C2F05B7E-1D94-4A63-8E2B-60D7A4915F38}")
    virtual void PrepareSearch() = 0;
};

// What a row list that keeps its rows' search texts answers: searches that make no element.
struct IRowSearch : IInterface
{
    ZQ_IID(IInterface, "{A47E2D19-6C3B-4F85-B0D2-95E1F8C34A7B}")
    // The first row from `from` on that matches every non-empty keyword as the row's
    // ISearchMatchAble::MatchesSearch would; -1 when none.
    virtual int FindMatch(const QStringList &keywords, int from) = 0;
};

} // namespace zq
