#pragma once
// The "keep" check menu of entry forms: up to 32 flags per kind of record or document that
// say which fields of the last entry the next new entry keeps. Stored per kind in the options.
#include <QHash>

#include "framework/comm/UniqueElement.h"

namespace zq {

// Where the flags and the numbering rules of entry forms are stored. The shell installs one
// over its options (sections HoldParam and AutoSNRule); the default keeps them in memory for
// the run.
class THoldParamStore
{
public:
    virtual ~THoldParamStore() = default;
    // False when nothing is stored under the key.
    virtual bool ReadHoldParam(const QString &key, int &value);
    virtual void WriteHoldParam(const QString &key, int value);
    // The numbering rule of a record class: prefix and style. False when the class has none;
    // a rule without one of its values leaves the caller's value.
    virtual bool ReadAutoSNRule(const QString &name, QString &prefix, int &style);
    virtual void WriteAutoSNRule(const QString &name, const QString &prefix, int style);

private:
    QHash<QString, int> values_;
    QHash<QString, std::pair<QString, int>> rules_;
};

THoldParamStore &HoldParamStore();
// Not owned; null restores the default.
void SetHoldParamStore(THoldParamStore *store);

// Contained in an element that implements IHoldMenuAble.
class THoldMenuOP : public TContainedObject, public IContextMenuAble
{
public:
    explicit THoldMenuOP(IInterface *controller) : TContainedObject(controller) {}
    HResult queryInterface(const Guid &iid, void **out) override
    {
        return TContainedObject::queryInterface(iid, out);
    }
    uint32_t addRef() override { return TContainedObject::addRef(); }
    uint32_t release() override { return TContainedObject::release(); }
    bool getInterface(const Guid &iid, void **out) override;

    // The stored flags of the controller's hold key, else the items' defaults.
    void LoadFlags();
    // One checkable item per hold item; the context is not looked at.
    HResult GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged) override;
    // Sets or clears item tag's bit from its checked state and stores the whole mask.
    void ItemClick(int tag, bool checked);

    uint32_t HoldFlags = 0;
    TNotifyEvent OnChanged; // kept, not called
    QString className() const override { return QStringLiteral("THoldMenuOP"); }
};

} // namespace zq
