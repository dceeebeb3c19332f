#pragma once
// What a row list whose elements are made when asked for answers besides IInterfaceList, so that
// a look-up by GUID or a list view does not make every row (framework/opclass/StoredRows.h).
#include "Interface.h"

namespace zq {

struct IRowsOnDemand : IInterface
{
    ZQ_IID(IInterface, "{7EC4857A-D8CE-4BF2-A8D2-841D0BF27861}")
    // The row with that GUID, -1 when none.
    virtual int IndexOfID(const Guid &id) = 0;
    // The rows read so far (GetCount reads them all first).
    virtual int ShownCount() = 0;
    // The element of a row for reading it, not kept by the list.
    virtual Ref<IInterface> Peek(int index) = 0;
    // The element of a row for reading one of its cells there and then: it may be one element
    // filled again for each row, so it is good only until another row of the list is read.
    virtual Ref<IInterface> PeekForCell(int index) = 0;
};

} // namespace zq
