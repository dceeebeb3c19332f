/*
 * Exercises interface queries, delegation to an operation object, weak references and lifetimes on
 * small test classes. TElem answers for its own interfaces and hands IBar to a TBarOp it owns;
 * TBarOp in turn sends queries and counting back to the element, so the two act as one object. The
 * classes raise and lower g_live as they come and go, and a test drops its references inside a
 * block before expecting zero.
 */
#include <gtest/gtest.h>

#include "framework/comm/Interface.h"
#include "framework/comm/InterfaceAnswers.h"

using namespace zq;

namespace {

struct IFoo : IInterface
{
    ZQ_IID(IInterface, "{11111111-2222-3333-4444-555555555555}")
    virtual int foo() = 0;
};
struct IFooEx : IFoo
{
    // Names IFoo as the parent. TElem lists just IFooEx in its table, and a query for IFoo is
    // answered by walking up from there.
    ZQ_IID(IFoo, "{11111111-2222-3333-4444-555555555556}")
    virtual int fooEx() = 0;
};
struct IBar : IInterface
{
    ZQ_IID(IInterface, "{11111111-2222-3333-4444-555555555557}")
    virtual int bar() = 0;
};
struct IBaz : IInterface
{
    ZQ_IID(IInterface, "{11111111-2222-3333-4444-555555555558}")
    virtual int baz() = 0;
};

// Shared by the tests in this program, so each one must bring it back to zero or the next starts
// from a wrong count.
int g_live = 0;

// Operation object: answers IBar for its element.
class TBarOp : public TAggregatedObject, public IBar
{
public:
    explicit TBarOp(IInterface *c) : TAggregatedObject(c) { ++g_live; }
    ~TBarOp() override { --g_live; }
    // Both bases declare the three IInterface methods. Sending them to TAggregatedObject makes a
    // caller holding an IBar query and count on the element.
    HResult queryInterface(const Guid &iid, void **out) override
    {
        return TAggregatedObject::queryInterface(iid, out);
    }
    uint32_t addRef() override { return TAggregatedObject::addRef(); }
    uint32_t release() override { return TAggregatedObject::release(); }
    // Answers from this object's own table, where queryInterface would go to the element's.
    bool getInterface(const Guid &iid, void **out) override { return answerInterfaces<IBar>(this, iid, out); }
    int bar() override { return 7; }
};

class TElem : public TInterfacedObject, public IFooEx
{
    ZQ_FORWARD_IINTERFACE(TInterfacedObject)
public:
    TElem() { ++g_live; }
    ~TElem() override { --g_live; }
    int foo() override { return 1; }
    int fooEx() override { return 2; }
    bool allowBaz = false;
    int factoryCalls = 0;

protected:
    bool getInterface(const Guid &iid, void **out) override
    {
        if (answerInterfaces<IFooEx>(this, iid, out))
            return true;
        if (iid == IBar::IID)
            return delegateTo(
                barOp_,
                [this] {
                    ++factoryCalls;
                    return std::make_unique<TBarOp>(static_cast<IFoo *>(this));
                },
                iid, out);
        if (iid == IBaz::IID) // a gate that answers nothing
            return false;
        return TInterfacedObject::getInterface(iid, out);
    }

private:
    // Owned here and destroyed with the element, so an IBar reference has to keep the element
    // alive rather than this object.
    std::unique_ptr<TBarOp> barOp_;
};

} // namespace

TEST(ObjectModel, QueryWalksParentsAndDelegates)
{
    {
        Ref<IFoo> foo = make<TElem>();
        ASSERT_TRUE(foo);
        EXPECT_EQ(query<IFooEx>(foo)->fooEx(), 2);
        auto bar = query<IBar>(foo);
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->bar(), 7);
        // the operation object's own queries answer the element's table
        EXPECT_TRUE(query<IFoo>(bar));
        // Compares identity: asked for IInterface, the operation object and its element must give
        // the same pointer.
        EXPECT_EQ(query<IInterface>(bar).get(), query<IInterface>(foo).get());
        EXPECT_FALSE(query<IBaz>(foo));
        foo.reset();
        // bar keeps the element alive
        EXPECT_EQ(g_live, 2);
        EXPECT_EQ(bar->bar(), 7);
    }
    EXPECT_EQ(g_live, 0);
}

// Asking by a GUID known at run time (a kind's) holds no reference afterwards: the element dies
// with its last reference whatever was asked, a delegated answer included.
TEST(ObjectModel, AnswersByGuidHoldsNothing)
{
    {
        Ref<IFoo> foo = make<TElem>();
        // Holds no reference, so it is valid only until foo is reset below.
        IFoo *raw = foo.get();
        struct Case
        {
            Guid iid;
            bool answered;
        };
        // One case for each path through getInterface: its own interface, a delegated one, a
        // refused one and a GUID nobody knows.
        for (const Case &c : {Case{IFooEx::IID, true}, Case{IBar::IID, true}, Case{IBaz::IID, false},
                              Case{Guid::create(), false}})
            EXPECT_EQ(answers(raw, c.iid), c.answered);
        EXPECT_FALSE(answers(static_cast<IFoo *>(nullptr), IFoo::IID));
        foo.reset();
    }
    EXPECT_EQ(g_live, 0);
}

TEST(ObjectModel, WeakRefExpires)
{
    WeakRef<IFoo> w;
    {
        Ref<IFoo> foo = make<TElem>();
        w = WeakRef<IFoo>(foo);
        // The Ref made by lock dies with this statement and does not prolong the element's life.
        EXPECT_TRUE(w.lock());
    }
    EXPECT_FALSE(w.lock());
    EXPECT_TRUE(w.expired());
}

namespace {
// Asks itself for an interface while it is being built, as operation objects created in a
// constructor do.
class TSelfQuerying : public TInterfacedObject, public IBar
{
    ZQ_INTERFACES(TInterfacedObject, IBar)
public:
    TSelfQuerying()
    {
        ++g_live;
        // The Ref from the query is released at the end of this line, while make has not yet
        // returned. Without protection during construction the count would fall back to zero here
        // and free a half-built object.
        found = bool(query<IBar>(static_cast<IBar *>(this)));
    }
    ~TSelfQuerying() override { --g_live; }
    int bar() override { return 3; }
    bool found = false;
};
} // namespace

TEST(ObjectModel, ReferencesDroppedDuringConstructionDoNotFreeTheObject)
{
    {
        Ref<TSelfQuerying> obj = make<TSelfQuerying>();
        EXPECT_TRUE(obj->found);
        EXPECT_EQ(obj->refCount(), 1);
        EXPECT_EQ(g_live, 1);
    }
    EXPECT_EQ(g_live, 0);
}
