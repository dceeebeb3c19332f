// Object-model costs: interface queries and reference copies must not allocate.
#include <atomic>
#include <cstdlib>
#include <new>

#include <benchmark/benchmark.h>

#include "framework/comm/DateTime.h"
#include "framework/comm/UniqueElement.h"

// Atomic because operator new may run on several threads. Its constant initial value is in place
// before any dynamic initialisation, so allocations made before main are counted correctly too.
static std::atomic<long> g_allocations{0};

// Replaces the global operator new, and the default new[] comes through here as well. Direct calls
// of malloc are not counted. Zero bytes are asked for as one, since malloc(0) may return null and
// that would be taken for a failure.
void *operator new(std::size_t n)
{
    ++g_allocations;
    if (void *p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
// Must stay paired with the malloc above: memory from the replaced new has to go back through
// free, in the sized form below as well.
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
    // Read after the element is made, so only allocations inside the loop count.
    const long before = g_allocations;
    for (auto _ : state) {
        auto h = query<IElement>(u);
        benchmark::DoNotOptimize(h.get());
    }
    // Allocations per iteration: 1000 allocations over 1000 iterations would show 1, and none
    // shows 0. The counter only reports; a value above 0 does not fail the run.
    state.counters["allocs_per_iter"] =
        benchmark::Counter(double(g_allocations - before) / double(state.iterations()));
}
BENCHMARK(BM_QueryInterface);

static void BM_RefCopy(benchmark::State &state)
{
    Ref<IElement> e = query<IElement>(static_cast<IHrefElement *>(make<TBenchElement>().get()));
    const long before = g_allocations;
    for (auto _ : state) {
        // Two cases are measured together: a copy of the same reference type, then a conversion to
        // a reference to the base interface.
        Ref<IElement> copy = e;
        Ref<IUniqueObject> up = copy;
        benchmark::DoNotOptimize(up.get());
    }
    state.counters["allocs_per_iter"] =
        benchmark::Counter(double(g_allocations - before) / double(state.iterations()));
}
BENCHMARK(BM_RefCopy);

// A stored date read as a list reads it: text to the local date-time the cells show, and back.
static void BM_StoredDateRead(benchmark::State &state)
{
    const QString texts[] = {QStringLiteral("2024-03-05 00:00:00.000"),
                             QStringLiteral("2023-11-30 14:25:01.250"),
                             QStringLiteral("2024-12-20 08:00:00.000")};
    size_t i = 0;
    for (auto _ : state) {
        const QDateTime shown = TDateTime::fromStorageText(texts[i++ % 3])->toQDateTime();
        benchmark::DoNotOptimize(TDateTime::fromQDateTime(shown)->value);
    }
}
BENCHMARK(BM_StoredDateRead);

// A new key for every row a posting writes.
static void BM_NewGuid(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Guid::create());
}
BENCHMARK(BM_NewGuid);

BENCHMARK_MAIN();
