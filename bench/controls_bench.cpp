// Incremental search of the selection dialog over a large list of parts: each keystroke runs
// one search from the top of the list.
#include <QStringList>
#include <benchmark/benchmark.h>

#include "framework/comm/InterfaceList.h"
#include "framework/components/FmSelect.h"
#include "framework/opclass/BaseElement.h"

using namespace zq;

namespace {

class TBenchPart : public TBaseElement
{
public:
    TBenchPart(QString code, QString name) : code_(std::move(code)), name_(std::move(name)) {}
    QString GetName() override { return name_; }
    QString GetSearchText() override { return code_ + u' ' + name_; }
    QString className() const override { return QStringLiteral("TBenchPart"); }

private:
    QString code_, name_;
};

// 100,000 parts with Chinese names; the one the user wants is the last.
Ref<IInterfaceList> &partList()
{
    static Ref<IInterfaceList> list = [] {
        const QStringList words = {"齿轮", "液压", "油管", "滤芯", "发动机", "皮带", "刹车", "油封",
                                   "轴承", "活塞", "喷油", "螺栓", "垫片",   "轮毂", "弹簧", "阀门"};
        Ref<IInterfaceList> l = newInterfaceList();
        for (int i = 0; i < 100000; ++i) {
            const QString name =
                words[i % words.size()] + words[(i / 16) % words.size()] + QString::number(i % 97);
            auto part = make<TBenchPart>(QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')), name);
            part->GetSearchInitials(); // loaded lists have their initials computed once
            l->Add(Ref<IInterface>(static_cast<ISearchMatchAble *>(part.get())));
        }
        auto last = make<TBenchPart>(QStringLiteral("X999999"), QStringLiteral("转向节总成"));
        last->GetSearchInitials();
        l->Add(Ref<IInterface>(static_cast<ISearchMatchAble *>(last.get())));
        return l;
    }();
    return list;
}

// One keystroke of "zxjzc" (the last part's initials): the whole list is searched.
void BM_PinyinKeystrokeWholeList(benchmark::State &state)
{
    Ref<IInterfaceList> &list = partList();
    const QString typed = QStringLiteral("zxjzc").left(int(state.range(0)));
    int found = -1;
    for (auto _ : state) {
        found = TFmSelect::FindFirstMatch(list.get(), typed);
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found;
}
BENCHMARK(BM_PinyinKeystrokeWholeList)->DenseRange(2, 5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
