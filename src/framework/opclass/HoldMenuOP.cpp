#include "HoldMenuOP.h"
#include "framework/comm/ActionIntf.h"

#include <QAction>

namespace zq {

namespace {
THoldParamStore defaultStore;
THoldParamStore *installedStore = nullptr;
} // namespace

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
    if (HoldParamStore().ReadHoldParam(hold->GetHoldKey(), stored)) {
        HoldFlags = uint32_t(stored);
        return;
    }
    const int n = hold->GetHoldItemCount();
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
        auto *item = new QAction(hold->GetHoldItemCaption(i));
        item->setCheckable(true);
        item->setChecked(i <= 31 && (HoldFlags & (1u << i)));
        item->setData(i);
        QObject::connect(item, &QAction::triggered, item, [this, owner, item] {
            if (Ref<IInterface> alive = owner.lock())
                ItemClick(item);
        });
        items.append(item);
    }
    return S_OK;
}

void THoldMenuOP::ItemClick(QAction *sender)
{
    if (!sender)
        return;
    auto hold = query<IHoldMenuAble>(controller());
    if (!hold)
        return;
    const int tag = sender->data().toInt();
    if (tag >= 0 && tag <= 31) {
        if (sender->isChecked())
            HoldFlags |= 1u << tag;
        else
            HoldFlags &= ~(1u << tag);
    }
    HoldParamStore().WriteHoldParam(hold->GetHoldKey(), int(HoldFlags));
}

} // namespace zq
