/*
 * Turns an element's hold items into a check menu backed by one 32-bit mask, bit i for item i.
 * Building the menu reloads the mask from the current store, or from the item defaults, before any
 * item is made. A click then changes one bit and writes the whole mask back under the element's
 * hold key.
 */
#include "HoldMenuOP.h"
#include "framework/comm/ActionIntf.h"

namespace zq {

namespace {
THoldParamStore defaultStore;
THoldParamStore *installedStore = nullptr;
} // namespace

// Keys are lower-cased on reading and writing alike, so case does not matter; a miss leaves value
// untouched.
bool THoldParamStore::ReadHoldParam(const QString &key, int &value)
{
    auto it = values_.constFind(key.toLower());
    if (it == values_.constEnd())
        return false;
    value = *it;
    return true;
}

void THoldParamStore::WriteHoldParam(const QString &key, int value)
{
    values_.insert(key.toLower(), value);
}

bool THoldParamStore::ReadAutoSNRule(const QString &name, QString &prefix, int &style)
{
    auto it = rules_.constFind(name.toLower());
    if (it == rules_.constEnd())
        return false;
    prefix = it->first;
    style = it->second;
    return true;
}

void THoldParamStore::WriteAutoSNRule(const QString &name, const QString &prefix, int style)
{
    rules_.insert(name.toLower(), {prefix, style});
}

THoldParamStore &HoldParamStore()
{
    return installedStore ? *installedStore : defaultStore;
}

// The pointer is used until replaced, so pass null before destroying an installed store.
void SetHoldParamStore(THoldParamStore *store)
{
    installedStore = store;
}

bool THoldMenuOP::getInterface(const Guid &iid, void **out)
{
    return answerInterfaces<IContextMenuAble>(this, iid, out) || TContainedObject::getInterface(iid, out);
}

void THoldMenuOP::LoadFlags()
{
    HoldFlags = 0;
    auto hold = query<IHoldMenuAble>(controller());
    if (!hold)
        return;
    int stored = 0;
    // A stored 0 counts as an answer: every item is off and the defaults are not asked.
    if (HoldParamStore().ReadHoldParam(hold->GetHoldKey(), stored)) {
        HoldFlags = uint32_t(stored);
        return;
    }
    const int n = hold->GetHoldItemCount();
    // Defaults on items 0 and 2 give 1 | 4 = 5. Shifting a 32-bit value by 32 or more is
    // undefined, hence the limit.
    for (int i = 0; i < n && i <= 31; ++i)
        if (hold->GetHoldItemDefault(i))
            HoldFlags |= 1u << i;
}

HResult THoldMenuOP::GetMenuItems(TMenuItemDynArray &items, const Guid &, TNotifyEvent onChanged)
{
    OnChanged = std::move(onChanged);
    LoadFlags();
    auto hold = query<IHoldMenuAble>(controller());
    if (!hold)
        return S_OK;
    // The items may outlive the element: they act only while it lives.
    WeakRef<IInterface> owner(controller());
    const int n = hold->GetHoldItemCount();
    for (int i = 0; i < n; ++i) {
        TMenuItem item;
        item.Caption = hold->GetHoldItemCaption(i);
        item.Checkable = true;
        item.Checked = i <= 31 && (HoldFlags & (1u << i));
        item.Data = i;
        // The locked reference also keeps the element alive until ItemClick returns.
        item.Run = [this, owner, i](bool checked) {
            if (Ref<IInterface> alive = owner.lock())
                ItemClick(i, checked);
        };
        items.append(item);
    }
    return S_OK;
}

void THoldMenuOP::ItemClick(int tag, bool checked)
{
    auto hold = query<IHoldMenuAble>(controller());
    if (!hold)
        return;
    if (tag >= 0 && tag <= 31) {
        if (checked)
            HoldFlags |= 1u << tag;
        else
            HoldFlags &= ~(1u << tag);
    }
    // With bit 31 set the stored int is negative; the cast in LoadFlags brings the same bits back.
    HoldParamStore().WriteHoldParam(hold->GetHoldKey(), int(HoldFlags));
}

} // namespace zq
