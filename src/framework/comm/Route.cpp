/*
 * Keeps visited elements in a list with an index, current_, that marks the one on show. Go inserts
 * after that index, while Back, Forward and GoLast move it and hand out the element reached. Moves
 * call changing before the index alters and changed afterwards, so the first handler still sees
 * the old position and the second the new one. Menu items lead back into Back and Forward with a
 * fixed number of steps.
 */
#include "Route.h"

namespace zq {

THistory::THistory() : entries_(newInterfaceList()) {}

THistory::~THistory()
{
    entries_->Clear();
}

void THistory::changing()
{
    if (onChanging_)
        onChanging_();
}

void THistory::changed()
{
    if (onChange_)
        onChange_();
}

HResult THistory::Remove(IInterface *element)
{
    entries_->Remove(element);
    return S_OK;
}

HResult THistory::Clear()
{
    changing();
    entries_->Clear();
    // Index 0 in an empty list names no entry: GetCurrent answers S_FALSE, and the next Go appends
    // its element at 0.
    current_ = 0;
    changed();
    return S_OK;
}

HResult THistory::Back(int steps, bool move, Ref<IInterface> &element)
{
    element = nullptr;
    // The upper bound matters too: Remove shortens the list without moving current_, and negative
    // steps would look ahead.
    if (current_ < steps || current_ - steps >= entries_->GetCount())
        return S_FALSE;
    element = entries_->Get(current_ - steps);
    // Without move the caller only peeks: it gets the element, while the position stays and no
    // handler runs.
    if (move) {
        changing();
        current_ -= steps;
        changed();
    }
    return S_OK;
}

HResult THistory::Forward(int steps, bool move, Ref<IInterface> &element)
{
    element = nullptr;
    // With 5 entries and current_ at 3, one step reaches entry 4 and two steps give S_FALSE.
    if (current_ + steps >= entries_->GetCount() || current_ + steps < 0)
        return S_FALSE;
    element = entries_->Get(current_ + steps);
    if (move) {
        changing();
        current_ += steps;
        changed();
    }
    return S_OK;
}

HResult THistory::GoLast(Ref<IInterface> &element)
{
    element = nullptr;
    const int n = entries_->GetCount();
    if (n == 0)
        return S_FALSE;
    element = entries_->Get(n - 1);
    changing();
    current_ = n - 1;
    changed();
    return S_OK;
}

HResult THistory::GetCurrent(Ref<IInterface> &element)
{
    element = nullptr;
    if (current_ < 0 || current_ >= entries_->GetCount())
        return S_FALSE;
    element = entries_->Get(current_);
    return S_OK;
}

HResult THistory::Go(const Ref<IInterface> &element)
{
    changing();
    // With A, B, C and A current, going to D gives A, D, B, C with D at index 1; one step forward
    // is then B.
    if (current_ + 1 < entries_->GetCount()) {
        // Entries ahead stay behind the new one, so Forward still reaches them.
        entries_->Insert(current_ + 1, element);
        ++current_;
    } else {
        entries_->Add(element);
        current_ = entries_->GetCount() - 1;
    }
    changed();
    return S_OK;
}

HResult THistory::RefreshAll()
{
    // A refresh may navigate; walk a copy.
    QList<Ref<IInterface>> items;
    for (int i = 0; i < entries_->GetCount(); ++i)
        items << entries_->Get(i);
    // Elements without IRefreshAble are skipped; the copied references keep the others alive even
    // if a refresh drops them from the history.
    for (const auto &e : items)
        if (Ref<IRefreshAble> r = query<IRefreshAble>(e))
            r->Refresh();
    return S_OK;
}

HResult THistory::RefreshByHref(const QString &href)
{
    QList<Ref<IInterface>> items;
    for (int i = 0; i < entries_->GetCount(); ++i)
        items << entries_->Get(i);
    for (const auto &e : items) {
        Ref<IRefreshAble> r = query<IRefreshAble>(e);
        Ref<IHrefElement> h = query<IHrefElement>(e);
        if (r && h && h->GetHref() == href)
            r->Refresh();
    }
    return S_OK;
}

TMenuItem THistory::menuItem(int entry, int steps, bool back)
{
    TMenuItem item;
    if (Ref<IElement> el = query<IElement>(entries_->Get(entry))) {
        item.Caption = el->GetCaption();
        item.Hint = el->GetHint();
    } else {
        item.Caption = QStringLiteral("未知");
    }
    // Steps count from the position held when the item runs, not from the one at which the menu
    // was built.
    item.Data = steps;
    // The menu may outlive the history: reach it weakly.
    WeakRef<IRoute> self(static_cast<IRoute *>(this));
    item.Run = [self, steps, back](bool) {
        if (Ref<IRoute> route = self.lock()) {
            Ref<IInterface> ignored;
            if (back)
                route->Back(steps, true, ignored);
            else
                route->Forward(steps, true, ignored);
        }
    };
    return item;
}

TMenuItemDynArray THistory::GetBackMenuItems()
{
    TMenuItemDynArray items;
    if (current_ < 1)
        return items;
    const int n = std::min(10, current_);
    // With current_ at 3 the items are entries 2, 1 and 0, carrying 1, 2 and 3 steps.
    for (int i = 0; i < n; ++i)
        items << menuItem(current_ - i - 1, i + 1, true);
    return items;
}

TMenuItemDynArray THistory::GetForwardMenuItems()
{
    TMenuItemDynArray items;
    if (current_ >= entries_->GetCount() - 1)
        return items;
    const int n = std::min(10, entries_->GetCount() - current_ - 1);
    // With 5 entries and current_ at 1, entries 2, 3 and 4 follow with 1, 2 and 3 steps.
    for (int i = 0; i < n; ++i)
        items << menuItem(current_ + i + 1, i + 1, false);
    return items;
}

} // namespace zq
