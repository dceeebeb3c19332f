// Object-model costs: interface queries and reference copies must not allocate.
#include <atomic>
#include <cstdlib>
#include <new>

#include <benchmark/benchmark.h>

#include "framework/comm/UniqueElement.h"

static std::atomic<long> g_allocations{0};

void *operator new(std::size_t n)
{
    ++g_allocations;
    if (void *p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept
{
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

using namespace zq;

namespace {
class TBenchElement : public TUniqueElement, public IHrefElement
{
    ZQ_INTERFACES(TUniqueElement, IHrefElement)
public:
    Guid GetID() override { return TUniqueElement::GetID(); }
    QString GetCaption() override { return {}; }
    QString GetHint() override { return {}; }
    QString GetTypeCaption() override { return {}; }
    QString GetHref() override { return {}; }
    QString GetImageURL() override { return {}; }
};
} // namespace

static void BM_QueryInterface(benchmark::State &state)
{
    auto e = make<TBenchElement>();
    IUniqueObject *u = static_cast<IHrefElement *>(e.get());
    const long before = g_allocations;
    for (auto _ : state) {
        auto h = query<IElement>(u);
        benchmark::DoNotOptimize(h.get());
    }
    state.counters["allocs_per_iter"] =
        benchmark::Counter(double(g_allocations - before) / double(state.iterations()));
}
BENCHMARK(BM_QueryInterface);

static void BM_RefCopy(benchmark::State &state)
{
    Ref<IElement> e = query<IElement>(static_cast<IHrefElement *>(make<TBenchElement>().get()));
    const long before = g_allocations;
    for (auto _ : state) {
        Ref<IElement> copy = e;
        Ref<IUniqueObject> up = copy;
        benchmark::DoNotOptimize(up.get());
    }
    state.counters["allocs_per_iter"] =
        benchmark::Counter(double(g_allocations - before) / double(state.iterations()));
}
BENCHMARK(BM_RefCopy);

BENCHMARK_MAIN();
