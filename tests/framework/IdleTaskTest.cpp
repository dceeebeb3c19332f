#include <gtest/gtest.h>

#include "framework/comm/ConnectionPoint.h"
#include "framework/comm/IdleTask.h"
#include "framework/comm/LifeManager.h"
#include "framework/comm/Route.h"
#include "framework/comm/Syntax.h"
#include "support/FakeAccountBook.h"

using namespace zq;
using zq::test::FakeAccountBook;
using zq::test::FakeConnection;

namespace {

// Its events do nothing, because the tests need only its identity and its reference count. It does
// not implement ILifeManaged, which also makes it the object a life manager can list but not
// close.
class Sink : public TInterfacedObject, public ICellsetAdviseSink
{
    ZQ_INTERFACES(TInterfacedObject, ICellsetAdviseSink)
public:
    void RowsChanged() override {}
    void ColumnsChanged() override {}
};

// Writes its name to a shared log when closed, so the log gives both who was closed and in which
// order. The log is a borrowed pointer and has to outlive the object.
class Managed : public TInterfacedObject, public ILifeManaged
{
    ZQ_INTERFACES(TInterfacedObject, ILifeManaged)
public:
    explicit Managed(QStringList *log, QString name) : log_(log), name_(std::move(name)) {}
    Ref<IInterface> GetInstance() override { return identity(static_cast<ILifeManaged *>(this)); }
    HResult AttachTo(ILifeManager *manager) override { return manager->Register(GetInstance()); }
    HResult Close() override
    {
        *log_ << name_;
        // Differs from S_OK on purpose: a caller that passes this answer on can be told from one
        // that gives its own, as Close and CloseAll do below.
        return 7;
    }

private:
    QStringList *log_;
    QString name_;
};

TEST(ConnectionPoint, AcceptsOnlyGivenSinkKindsAndListsEveryAdvice)
{
    auto cp = make<TUIConnectionPoint>(TGUIDs{ICellView::IID, ITreeNodeSink::IID});
    EXPECT_TRUE(cp->Accepts(ICellView::IID));
    EXPECT_TRUE(cp->Accepts(ITreeNodeSink::IID));
    EXPECT_FALSE(cp->Accepts(ICellsetAdviseSink::IID));

    auto sink = make<Sink>();
    // Holds a reference of its own through the object's identity pointer, which is why the count
    // below starts from two and not one.
    Ref<IInterface> s = identity(static_cast<ICellsetAdviseSink *>(sink.get()));
    EXPECT_EQ(cp->Advise(s), 0);
    // The same sink gets 0 first and 1 now: it is listed twice, and each Unadvise below takes off
    // just one entry.
    EXPECT_EQ(cp->Advise(s), 1); // Advise does not check Accepts nor duplicates
    EXPECT_FALSE(cp->Accepts(ICellsetAdviseSink::IID));
    EXPECT_EQ(sink->refCount(), 4); // ours, s and two advices

    // Goes by the pointer, not by the number Advise answered. The list shrinks from 2 to 1 to 0
    // and the sink's count falls from 4 back to 2, for sink and s.
    EXPECT_EQ(cp->Unadvise(s.get()), S_OK);
    EXPECT_EQ(cp->GetSinks()->GetCount(), 1);
    EXPECT_EQ(cp->Unadvise(s.get()), S_OK);
    EXPECT_EQ(cp->GetSinks()->GetCount(), 0);
    EXPECT_EQ(sink->refCount(), 2);
}

TEST(LifeManager, ClosesManagedObjectsInOrder)
{
    QStringList log;
    auto lm = make<TLifeManager>();
    auto a = make<Managed>(&log, "a");
    auto b = make<Managed>(&log, "b");
    auto plain = make<Sink>();
    // AttachTo calls back into Register with the object's identity, so the list is filled in the
    // order a, plain, b.
    a->AttachTo(lm.get());
    // Has no AttachTo, so it is registered directly. It sits between a and b to show that an entry
    // that cannot be closed does not stop the ones behind it.
    lm->Register(identity(static_cast<ICellsetAdviseSink *>(plain.get())));
    b->AttachTo(lm.get());

    EXPECT_EQ(lm->CloseAll(), S_OK);
    EXPECT_EQ(log, QStringList({"a", "b"}));
    EXPECT_EQ(lm->GetObjects()->GetCount(), 0);
    EXPECT_EQ(plain->refCount(), 1); // only released

    log.clear();
    b->AttachTo(lm.get());
    EXPECT_EQ(lm->Close(b.get()), 7); // answers what Close answered
    EXPECT_EQ(lm->GetObjects()->GetCount(), 0);
    auto stranger = make<Managed>(&log, "stranger");
    EXPECT_EQ(lm->Close(stranger.get()), 7); // never registered: closed all the same
    EXPECT_EQ(log, QStringList({"b", "stranger"}));

    // The manager does not keep what it lists alive: an object dropped by everyone else is freed
    // at once, and the end closes only the living.
    log.clear();
    // Watches the object without keeping it alive; a Ref here would defeat the check.
    WeakRef<IInterface> gone;
    {
        // The only lasting strong reference, gone at the end of this block. The ones made by
        // identity last no longer than their statements.
        auto temporary = make<Managed>(&log, "temporary");
        temporary->AttachTo(lm.get());
        gone = identity(static_cast<ILifeManaged *>(temporary.get()));
    }
    EXPECT_TRUE(gone.expired());
    // CloseAll emptied the list earlier, so a must register again to be closed a second time.
    a->AttachTo(lm.get());
    EXPECT_EQ(lm->CloseAll(), S_OK);
    EXPECT_EQ(log, QStringList({"a"}));
}

// An idle task that answers the states it is given, one per step.
class Scripted : public TIdleAdviseSink
{
public:
    // The controller and the tick source go to the base class; only the list of answers is kept
    // here.
    Scripted(IInterface *controller, TTickSource ticks, QList<int> states)
        : TIdleAdviseSink(controller, std::move(ticks)), states_(std::move(states))
    {}
    // Notes the state it is handed, then takes the next answer off the list. That answer is the
    // state handed to the following step, and a used-up list answers 0, which does not finish the
    // task.
    int DoStep(int state) override
    {
        seen << state;
        return states_.isEmpty() ? 0 : states_.takeFirst();
    }
    QList<int> seen;

private:
    QList<int> states_;
};

TEST(IdleTask, StepRecordsTicksAcrossTheWrapAndFinishesOnNegativeState)
{
    auto owner = make<Sink>();
    // Each Step takes two readings, one at its start and one at its end: 0xFFFFFFF0 and 0x10 for
    // the first, 100 and 130 for the second. The list must hold a pair for every step, since
    // takeFirst needs a non-empty list.
    QList<uint32_t> ticks{0xFFFFFFF0u, 0x10u, 100u, 130u};
    Scripted task(static_cast<ICellsetAdviseSink *>(owner.get()), [&] { return ticks.takeFirst(); }, {5, -1});
    EXPECT_EQ(task.GetKind(), 3);
    EXPECT_TRUE(task.GetName().isEmpty());
    EXPECT_FALSE(task.IsFinished());

    task.Step();
    EXPECT_EQ(task.GetStartTick(), 0xFFFFFFF0u);
    EXPECT_EQ(task.GetEndTick(), 0x10u);
    // Unsigned subtraction works modulo 2^32: from 0xFFFFFFF0 it is 0x10 ticks to zero and 0x10
    // more to the end, 0x20 together. A signed or wider type would break this.
    EXPECT_EQ(task.GetEndTick() - task.GetStartTick(), 0x20u); // duration through the wrap
    EXPECT_FALSE(task.IsFinished());

    task.Step();
    // The first step starts from state 0 and answers 5; the second is handed that 5 and answers
    // -1, which finishes the task.
    EXPECT_EQ(task.seen, QList<int>({0, 5}));
    EXPECT_EQ(task.GetEndTick() - task.GetStartTick(), 30u);
    EXPECT_TRUE(task.IsFinished());

    // The sink lives on its owner's count and answers only its own interfaces.
    const int before = owner->refCount();
    {
        // The task is a local variable, so dropping this Ref must not delete it. The reference is
        // counted on the owner instead.
        Ref<IIdleAdviseSink> ref = query<IIdleAdviseSink>(static_cast<IIdleAdviseSink *>(&task));
        ASSERT_TRUE(ref);
        EXPECT_EQ(owner->refCount(), before + 1);
        // The owner does implement this interface, yet asking through the task does not reach it.
        EXPECT_FALSE(query<ICellsetAdviseSink>(ref));
    }
    EXPECT_EQ(owner->refCount(), before);
}

// An element that is outdated until it is reloaded.
class Element : public TInterfacedObject, public IHrefElement, public ISynchronizationAble
{
    ZQ_FORWARD_IINTERFACE(TInterfacedObject)
public:
    // attach_ is declared ahead of name_ and id_ and is therefore built before them. Its
    // constructor may take the element's pointer but must not ask for the caption or the ID.
    explicit Element(QString name) : attach_(static_cast<IHrefElement *>(this)), name_(std::move(name)) {}
    Guid GetID() override { return id_; }
    QString GetCaption() override { return name_; }
    QString GetHint() override { return {}; }
    QString GetTypeCaption() override { return {}; }
    QString GetHref() override { return name_; }
    QString GetImageURL() override { return {}; }
    // Clears the flag as well as counting, so a second load of the same element would show that a
    // task ignored IsOutdated.
    HResult Synchronize(int, IProgressTaskCallback *) override
    {
        ++loads;
        outdated = false;
        return S_OK;
    }
    int GetState() override { return 1; }
    void SetState(int) override {}
    bool IsOutdated() override { return outdated; }

    bool outdated = true;
    int loads = 0;
    TAccountBookSyntax attach_;

protected:
    // Asks its own interfaces first, then the syntax object held as a member, which no base class
    // could answer for, and leaves the rest to the base.
    bool getInterface(const Guid &iid, void **out) override
    {
        if (answerInterfaces<IHrefElement, ISynchronizationAble>(this, iid, out))
            return true;
        if (iid == IAccountBookSyntax::IID)
            return attach_.getInterface(iid, out);
        return TInterfacedObject::getInterface(iid, out);
    }

private:
    QString name_;
    Guid id_ = Guid::create();
};

// The main window as the two window tasks see it; it owns the tasks.
class Window : public TInterfacedObject, public IViewWindow
{
    ZQ_INTERFACES(TInterfacedObject, IViewWindow)
public:
    Ref<IRoute> GetRoute() override { return route; }
    Ref<IRoute> GetFocusRoute() override { return focus; }
    HResult RefreshView() override
    {
        ++refreshes;
        return S_OK;
    }
    // The window tasks run here with a null program and a null progress callback, so a task that
    // comes to need either must allow for null or be given one by this class.
    Ref<IProgram> GetProgram() override { return {}; }
    Ref<IProgressTaskCallback> GetProgressCallback() override { return {}; }
    void SetStatusText(const QString &) override {}
    void SetSummaryText(const QString &) override {}

    // Kept as the concrete class so that tests can call Go, SetOnChange and GetCurrentIndex
    // directly, while the tasks see just IRoute.
    Ref<THistory> route = make<THistory>();
    Ref<THistory> focus = make<THistory>();
    int refreshes = 0;
};

struct WindowFixture
{
    Ref<FakeAccountBook> book = make<FakeAccountBook>();
    Ref<Window> window = make<Window>();
    // A plain pointer that holds no reference. The tests declare the fixture before the task, so
    // the window is destroyed after the task that points to it.
    IInterface *controller() { return static_cast<IViewWindow *>(window.get()); }
    // With attached set to false the element has no account book, the one difference from an
    // element a task would reload.
    Ref<Element> element(const QString &name, bool attached = true)
    {
        auto e = make<Element>(name);
        if (attached)
            e->attach_.SetAccountBook(book.get());
        return e;
    }
    // The body runs before the members are destroyed, so the book's list is emptied while book and
    // window still exist.
    ~WindowFixture()
    {
        if (book->attached)
            book->attached->Clear();
    }
};

TEST(IdleTask, ViewElementTaskReloadsOnlyAnOutdatedElementOfAHealthyBook)
{
    WindowFixture f;
    TViewWindow_ViewElement_IdleAdviseSink_AD task(f.controller());
    EXPECT_EQ(task.GetName(), "正在刷新 ViewElement");
    EXPECT_EQ(task.GetKind(), 3);

    task.Step(); // empty route: nothing
    EXPECT_EQ(f.window->refreshes, 0);

    auto e = f.element("A");
    f.window->route->Go(identity(static_cast<IHrefElement *>(e.get())));
    static_cast<FakeConnection *>(f.book->connection.get())->errors = true;
    task.Step();
    EXPECT_EQ(e->loads, 0); // the connection reports errors

    // The refused step left the element outdated, so clearing the error flag is enough for the
    // next step to load it.
    static_cast<FakeConnection *>(f.book->connection.get())->errors = false;
    task.Step();
    EXPECT_EQ(e->loads, 1);
    EXPECT_EQ(f.window->refreshes, 1);
    task.Step(); // up to date now
    EXPECT_EQ(e->loads, 1);
    EXPECT_EQ(f.window->refreshes, 1);
    EXPECT_FALSE(task.IsFinished());

    // It is outdated and the connection is fine again, so the absent book alone accounts for the
    // missing load.
    auto detached = f.element("B", false);
    f.window->route->Go(identity(static_cast<IHrefElement *>(detached.get())));
    task.Step();
    EXPECT_EQ(detached->loads, 0);
}

TEST(IdleTask, FocusTaskWalksTheFocusRouteRoundRobin)
{
    WindowFixture f;
    TViewWindow_FocuseElements_IdleAdviseSink_AD task(f.controller());
    EXPECT_EQ(task.GetName(), "正在刷新FocuseELement");

    QStringList events;
    f.window->focus->SetOnChange([&] { events << "change"; });
    auto only = f.element("only");
    f.window->focus->Go(identity(static_cast<IHrefElement *>(only.get())));
    // Drops whatever Go itself reported, so that only changes made by the steps are counted.
    events.clear();
    for (int i = 0; i < 3; ++i)
        task.Step();
    EXPECT_EQ(events.size(), 3); // GoLast on every step: always at the first entry
    EXPECT_EQ(only->loads, 1);

    auto a = f.element("a");
    auto b = f.element("b");
    f.window->focus->Go(identity(static_cast<IHrefElement *>(a.get())));
    f.window->focus->Go(identity(static_cast<IHrefElement *>(b.get())));
    QList<int> indexes;
    for (int i = 0; i < 4; ++i) {
        task.Step();
        indexes << f.window->focus->GetCurrentIndex();
    }
    // The route holds only, a and b at 0, 1 and 2, and stands at 2 before the first step. Each
    // step moves one back, and from 0 the route goes round to 2. Four steps over three entries
    // meet one of them twice, yet a and b are loaded once each.
    EXPECT_EQ(indexes, QList<int>({1, 0, 2, 1}));
    EXPECT_EQ(a->loads, 1);
    EXPECT_EQ(b->loads, 1);
    EXPECT_FALSE(task.IsFinished());
}

} // namespace
