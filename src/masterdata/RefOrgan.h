#pragma once
// Other business units (其他单位): counterparts that are neither customers nor providers, in
// ERefOrgan, filed in the folders of ERefOrganFolder under the root "其他单位". Everything but the
// descriptor comes from the shared record kind.
#include "MasterRecord.h"

namespace zq {

// Marks a folder of the other-unit tree for the book's folder cache.
struct IRefOrganFolder : IInterface
{
    ZQ_IID(IInterface, "{FC7335B9-0702-46F9-9211-FBC59EA8CB5C}")
};

const TRecordKind &RefOrganKind();

class TRefOrganElement : public TOrganRecord<IRefOrganElement>
{
public:
    explicit TRefOrganElement(bool listRow = false) : TOrganRecord(RefOrganKind(), listRow) {}
};

// The record as a row of the units' folders.
class TAdvRefOrganElement : public TRefOrganElement
{
public:
    TAdvRefOrganElement() : TRefOrganElement(true) {}
};

} // namespace zq
