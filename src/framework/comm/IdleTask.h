#pragma once
// Idle tasks: background work cut into short steps that the program object's scheduler runs
// on the main thread while nothing else is waiting.
#include <functional>

#include "LifeIntf.h"

namespace zq {

// Milliseconds that wrap at 32 bits; durations are differences taken in uint32_t.
using TTickSource = std::function<uint32_t()>;

// Base of every idle task. Owned by its controller (the program object, an account book, the
// main window), whose lifetime it shares; answers only its own interfaces.
class TIdleAdviseSink : public TContainedObject, public IIdleAdviseSink
{
public:
    explicit TIdleAdviseSink(IInterface *controller, TTickSource ticks = {});
    HResult queryInterface(const Guid &iid, void **out) override
    {
        return TContainedObject::queryInterface(iid, out);
    }
    uint32_t addRef() override { return TContainedObject::addRef(); }
    uint32_t release() override { return TContainedObject::release(); }
    bool getInterface(const Guid &iid, void **out) override;

    // Virtual operations, in slot order.
    // Performs one step and answers the new state; a negative state finishes the task.
    virtual int DoStep(int state) = 0;
    virtual QString GetName() override { return {}; }
    virtual uint8_t GetKind() override { return 3; }

    HResult Step() override;
    uint32_t GetStartTick() override { return startTick_; }
    uint32_t GetEndTick() override { return endTick_; }
    bool IsFinished() override { return state_ < 0; }

    int GetState() const { return state_; }
    QString className() const override { return QStringLiteral("TIdleAdviseSink"); }

private:
    TTickSource ticks_;
    uint32_t startTick_ = 0;
    uint32_t endTick_ = 0;
    int state_ = 0;
};

// Reloads the element the main window shows when its data changed in the database.
// Never finishes; the window removes it at logout.
class TViewWindow_ViewElement_IdleAdviseSink_AD : public TIdleAdviseSink
{
public:
    using TIdleAdviseSink::TIdleAdviseSink;
    int DoStep(int state) override;
    QString GetName() override { return QStringLiteral("正在刷新 ViewElement"); }
    QString className() const override { return QStringLiteral("TViewWindow_ViewElement_IdleAdviseSink_AD"); }
};

// Walks the focus route round-robin, reloading the entry under it when it is outdated.
class TViewWindow_FocuseElements_IdleAdviseSink_AD : public TIdleAdviseSink
{
public:
    using TIdleAdviseSink::TIdleAdviseSink;
    int DoStep(int state) override;
    QString GetName() override { return QStringLiteral("正在刷新FocuseELement"); }
    QString className() const override
    {
        return QStringLiteral("TViewWindow_FocuseElements_IdleAdviseSink_AD");
    }
};

// Reloads element (no progress) when it is attached to a book whose connection reports no
// errors and the element says it is outdated. True when it was reloaded.
bool SynchronizeIfOutdated(IInterface *element);

} // namespace zq
