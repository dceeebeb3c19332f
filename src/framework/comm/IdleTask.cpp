/*
 * Runs background refreshing in single steps: Step() feeds the state from the last DoStep() into
 * the next and notes the ticks around it. Both window tasks look up the window and its route anew
 * on each step and return 0 on every path, so they never finish.
 */
#include "IdleTask.h"

#include "AccountBookIntf.h"
#include "UniqueElement.h"

namespace zq {

TIdleAdviseSink::TIdleAdviseSink(IInterface *controller, TTickSource ticks)
    : TContainedObject(controller), ticks_(ticks ? std::move(ticks) : TTickSource(&GetTickCount))
{}

bool TIdleAdviseSink::getInterface(const Guid &iid, void **out)
{
    return answerInterfaces<IIdleAdviseSink>(this, iid, out) || TContainedObject::getInterface(iid, out);
}

HResult TIdleAdviseSink::Step()
{
    startTick_ = ticks_();
    state_ = DoStep(state_);
    endTick_ = ticks_();
    return S_OK;
}

bool SynchronizeIfOutdated(IInterface *element)
{
    // Both interfaces are needed: one reloads the element, the other leads to its book and
    // connection.
    Ref<ISynchronizationAble> sync = query<ISynchronizationAble>(element);
    Ref<IAccountBookSyntax> syntax = query<IAccountBookSyntax>(element);
    if (!sync || !syntax)
        return false;
    Ref<ISqlAccountBookElement> book = syntax->GetAccountBook();
    if (!book)
        return false;
    // While the database reports errors nothing is reloaded.
    Ref<IDbConnection> connection = book->GetConnection();
    if (!connection || connection->HasErrors())
        return false;
    if (!sync->IsOutdated())
        return false;
    sync->Synchronize(0, nullptr);
    return true;
}

int TViewWindow_ViewElement_IdleAdviseSink_AD::DoStep(int)
{
    Ref<IViewWindow> window = query<IViewWindow>(controller());
    if (!window)
        return 0;
    Ref<IRoute> route = window->GetRoute();
    if (!route)
        return 0;
    Ref<IInterface> current;
    route->GetCurrent(current);
    // RefreshView() runs only after an actual reload, so an element that is up to date costs no
    // refresh.
    if (current && SynchronizeIfOutdated(current.get()))
        window->RefreshView();
    return 0;
}

int TViewWindow_FocuseElements_IdleAdviseSink_AD::DoStep(int)
{
    Ref<IViewWindow> window = query<IViewWindow>(controller());
    if (!window)
        return 0;
    Ref<IRoute> route = window->GetFocusRoute();
    if (!route)
        return 0;
    Ref<IInterface> current;
    route->GetCurrent(current);
    if (current)
        SynchronizeIfOutdated(current.get());
    Ref<IInterface> ignored;
    // The route moves on even when nothing was reloaded, so a step handles at most one entry: from
    // the first it jumps to the last, otherwise it goes one back.
    if (route->IsAtFirst())
        route->GoLast(ignored);
    else
        route->Back(1, true, ignored);
    return 0;
}

} // namespace zq
