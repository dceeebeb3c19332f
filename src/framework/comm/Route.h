#pragma once
// The navigation history of a window that shows elements.
#include "ElementIntf.h"
#include "NavigationIntf.h"

namespace zq {

// Visited elements in order, a current position, moves by any number of steps, and the menus
// of the back and forward buttons. Every change of the current entry is bracketed by
// OnChanging and OnChange; Remove changes the list silently and leaves Current alone.
class THistory : public TInterfacedObject, public IRoute
{
    ZQ_INTERFACES(TInterfacedObject, IRoute)
public:
    THistory();
    ~THistory() override;

    bool IsAtFirst() override { return current_ <= 0; }
    bool IsAtLast() override { return current_ >= entries_->GetCount() - 1; }
    HResult Remove(IInterface *element) override;
    HResult Clear() override;
    HResult Back(int steps, bool move, Ref<IInterface> &element) override;
    HResult Forward(int steps, bool move, Ref<IInterface> &element) override;
    HResult GoLast(Ref<IInterface> &element) override;
    HResult GetCurrent(Ref<IInterface> &element) override;
    HResult Go(const Ref<IInterface> &element) override;
    HResult RefreshAll() override;
    HResult RefreshByHref(const QString &href) override;
    void SetOnChange(TNotifyEvent notify) override { onChange_ = std::move(notify); }
    void SetOnChanging(TNotifyEvent notify) override { onChanging_ = std::move(notify); }
    // At most ten items, nearest first; each item's data is its number of steps.
    TMenuItemDynArray GetBackMenuItems() override;
    TMenuItemDynArray GetForwardMenuItems() override;

    int GetCurrentIndex() const { return current_; }
    Ref<IInterfaceList> GetEntries() const { return entries_; }
    QString className() const override { return QStringLiteral("THistory"); }

private:
    void changing();
    void changed();
    TMenuItem menuItem(int entry, int steps, bool back);

    Ref<IInterfaceList> entries_;
    int current_ = 0;
    TNotifyEvent onChanging_;
    TNotifyEvent onChange_;
};

} // namespace zq
