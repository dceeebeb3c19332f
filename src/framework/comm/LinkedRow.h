#pragma once
// A ledger, stock or statement row that opens its source on a double-click: the path of the
// document that caused the row, or of the part.
#include "ElementIntf.h"

namespace zq {

struct ILinkedRow : IInterface
{
    ZQ_IID(IInterface, "{5B2C7E14-93A6-4F0D-8C51-2E7A9D3B6F48}")
    // Empty when the row has nothing to open.
    virtual QString GetTargetPath() = 0;
};

} // namespace zq
