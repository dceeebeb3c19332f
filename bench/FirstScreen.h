#pragma once
// What the list benchmarks time last: an element's view content, read and drawn in the list view
// as the main window shows it.
#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include "framework/comm/UniqueElement.h"
#include "framework/components/cellview/CellView.h"

namespace zq::bench {

// Reads the element's content, draws its first screen and answers the rows shown; the view is
// emptied again outside the timing.
inline int64_t DrawFirstScreen(benchmark::State &state, IInterface *element)
{
    TCellView view;
    view.resize(1000, 700);
    view.show();
    const Ref<IInterface> content = query<IViewElement>(element)->GetViewContent().value<Ref<IInterface>>();
    if (Ref<ISynchronizationAble> sync = query<ISynchronizationAble>(content))
        EnsureSynchronized(sync.get(), nullptr);
    view.SetCellSet(query<ICellSet>(content));
    QApplication::processEvents();
    QImage image(view.viewport()->size(), QImage::Format_RGB32);
    view.viewport()->render(&image);
    benchmark::DoNotOptimize(image.constBits());
    const int64_t rows = view.model() ? view.model()->rowCount() : 0;
    state.PauseTiming();
    view.SetCellSet(nullptr);
    view.ClearSavedState();
    state.ResumeTiming();
    return rows;
}

} // namespace zq::bench
