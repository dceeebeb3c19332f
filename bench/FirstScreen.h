#pragma once
// What the list benchmarks time last: an element's view content, read and drawn in the list view
// as the main window shows it.
#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include "framework/comm/UniqueElement.h"
#include "framework/components/cellview/CellView.h"

namespace zq::bench {

// Reads the element's content into view, draws its first screen and answers the rows shown.
inline int64_t DrawContent(TCellView &view, IInterface *element)
{
    const Ref<IInterface> content = query<IViewElement>(element)->GetViewContent().value<Ref<IInterface>>();
    if (Ref<ISynchronizationAble> sync = query<ISynchronizationAble>(content))
        EnsureSynchronized(sync.get(), nullptr);
    view.SetCellSet(query<ICellSet>(content));
    QApplication::processEvents();
    QImage image(view.viewport()->size(), QImage::Format_RGB32);
    view.viewport()->render(&image);
    benchmark::DoNotOptimize(image.constBits());
    return view.model() ? view.model()->rowCount() : 0;
}

// Reads the element's content, draws its first screen and answers the rows shown; the view is
// emptied again outside the timing. What the program pays once when it first draws a list (fonts,
// glyphs, icons, the style: 40-50 ms) is paid outside the timing, on the first element drawn.
inline int64_t DrawFirstScreen(benchmark::State &state, IInterface *element)
{
    static bool warm = false;
    if (!warm) {
        warm = true;
        state.PauseTiming();
        TCellView view;
        view.resize(1000, 700);
        view.show();
        DrawContent(view, element);
        view.SetCellSet(nullptr);
        view.ClearSavedState();
        state.ResumeTiming();
    }
    TCellView view;
    view.resize(1000, 700);
    view.show();
    const int64_t rows = DrawContent(view, element);
    state.PauseTiming();
    view.SetCellSet(nullptr);
    view.ClearSavedState();
    state.ResumeTiming();
    return rows;
}

} // namespace zq::bench
