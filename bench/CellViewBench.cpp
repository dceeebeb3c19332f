// The list view over 100,000 rows held in memory, drawn off screen.
// Targets: the first screen within 100 ms, a scroll to the end within 50 ms. And what drawing the
// cell texts from glyphs saves a screen of rows not drawn before, beside Qt's shaping in the same run.
#include <QApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include "framework/comm/CellText.h"
#include "widgets/cellview/CellTextFit.h"
#include "widgets/cellview/CellView.h"
#include "framework/opclass/ListItemCollection.h"

using namespace zq;

namespace {

constexpr int kRows = 100000;

class Part : public TInterfacedObject, public IListItemEx
{
    ZQ_INTERFACES(TInterfacedObject, IListItemEx)
public:
    Guid GetID() override { return id; }
    int GetColCount() override { return 5; }
    QString GetColCaption(int c) override
    {
        return QStringList{"编号", "名称", "规格", "数量", "金额"}.value(c);
    }
    QVariant GetColValue(int c) override
    {
        switch (c) {
        case 0:
            return code;
        case 1:
            return name;
        case 2:
            return spec;
        case 3:
            return number;
        case 4:
            return QVariant::fromValue(amount);
        }
        return QString();
    }
    int GetColumnHidden(int) override { return 0; }
    int GetColFlags(int c) override
    {
        return c == 3 ? cfNumber : c == 4 ? (cfCurrency | cfSummable) : cfText;
    }
    Guid id = Guid::create();
    QString code, name, spec;
    double number = 0;
    Currency amount;
};

Ref<TFilterCollection> bigList()
{
    Ref<IInterfaceList> rows = newInterfaceList();
    rows->SetCapacity(kRows);
    for (int i = 0; i < kRows; ++i) {
        auto p = make<Part>();
        p->code = QString::number(100000 + i);
        p->name = QStringLiteral("液压泵配件%1").arg(i);
        p->spec = QStringLiteral("规格-%1").arg(i % 97);
        p->number = i % 13;
        p->amount = Currency::fromUnits(i % 1000);
        rows->Add(identity(static_cast<IListItem *>(p.get())));
    }
    return TFilterCollection::CreateFromList(rows.get());
}

void paintNow(TCellView &view)
{
    // What the screen shows: the visible rows drawn into an image.
    QImage image(view.viewport()->size(), QImage::Format_RGB32);
    view.viewport()->render(&image);
    benchmark::DoNotOptimize(image.constBits());
}

// The view over cells at the benchmarks' size, shown and drawn once.
void showAndPaint(TCellView &view, const Ref<ICellSet> &cells)
{
    view.resize(1000, 700);
    view.show();
    view.SetCellSet(cells);
    QApplication::processEvents();
    paintNow(view);
}

void BM_FirstScreen(benchmark::State &state)
{
    auto list = bigList();
    Ref<ICellSet> cells = query<ICellSet>(static_cast<ICollection *>(list.get()));
    for (auto _ : state) {
        TCellView view;
        showAndPaint(view, cells);
        state.PauseTiming();
        view.SetCellSet(nullptr);
        view.ClearSavedState();
        state.ResumeTiming();
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_FirstScreen)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ScrollToEnd(benchmark::State &state)
{
    auto list = bigList();
    Ref<ICellSet> cells = query<ICellSet>(static_cast<ICollection *>(list.get()));
    TCellView view;
    showAndPaint(view, cells);
    for (auto _ : state) {
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        QApplication::processEvents();
        paintNow(view);
        state.PauseTiming();
        view.verticalScrollBar()->setValue(0);
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ScrollToEnd)->Unit(benchmark::kMillisecond)->Iterations(20);

// One screen of rows not drawn before, drawn with the cell texts from glyphs (arg 1) or shaped by
// Qt (arg 0), in the same run: what drawing the texts from glyphs saves a screen. A screen is a
// scroll to new rows and the viewport drawn into an image.
void BM_ScreenOfNewRows(benchmark::State &state)
{
    static auto list = bigList();
    Ref<ICellSet> cells = query<ICellSet>(static_cast<ICollection *>(list.get()));
    TCellView view;
    showAndPaint(view, cells);
    SetCellGlyphRuns(state.range(0) != 0);
    static int top = 0; // both variants go on through rows neither drew
    for (auto _ : state) {
        top = (top + 40) % (kRows - 40);
        view.verticalScrollBar()->setValue(top);
        paintNow(view);
    }
    SetCellGlyphRuns(true);
}
BENCHMARK(BM_ScreenOfNewRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
