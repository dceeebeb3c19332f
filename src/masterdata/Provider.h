#pragma once
// A provider (供货商): its record in EProvider, its list row, its page, its payables and the
// default mark. Folders, the tree root and everything else of the record come from the shared
// record kind.
#include "MasterRecord.h"

namespace zq {

// Marks a provider folder for the book's folder cache.
struct IProviderFolder : IInterface
{
    ZQ_IID(IInterface, "{282A200C-BA00-46A9-8EA6-A2A3FB0C6BFA}")
};

const TRecordKind &ProviderKind();

class TProviderElement : public TCounterpartRecord<IProviderElement>
{
    using Base = TCounterpartRecord<IProviderElement>;

public:
    explicit TProviderElement(bool listRow = false) : Base(ProviderKind(), listRow) {}

    HResult GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged) override;
    Currency GetTotalPayable() override { return TotalOwed(); }
    Currency GetOpeningPayable() override { return Money(QStringLiteral("PayAble")); }
    Currency GetPayableBalance() override { return OpenBalance(); }

    // Asks, then marks this provider as the default and clears the mark of any other in the
    // same transaction: 0 done, 1 declined or not allowed, E_FAIL.
    HResult SetAsDefault();
};

// The provider as a row of the provider folders: 19 columns, payables, and the links of its
// page to the statement of dealings and the purchase list.
class TAdvProviderElement : public TProviderElement
{
public:
    TAdvProviderElement() : TProviderElement(true) {}
};

} // namespace zq
