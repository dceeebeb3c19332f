#pragma once
// What the list benchmarks time last: an element's view content, read and drawn in the list view
// as the main window shows it.
#include <QApplication>
#include <QEvent>

#include <benchmark/benchmark.h>

#include "framework/comm/UniqueElement.h"
#include "widgets/cellview/CellView.h"

namespace zq::bench {

// Counts the paints of a widget.
class TPaintCounter : public QObject
{
public:
    int Paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++Paints;
        return QObject::eventFilter(watched, event);
    }
};

// Reads the element's content into view and lets the event loop draw its first screen, once, as
// the main window's does; answers the rows shown, -1 when the list was not drawn.
inline int64_t DrawContent(TCellView &view, IInterface *element)
{
    const Ref<IInterface> content = query<IViewElement>(element)->GetViewContent().value<Ref<IInterface>>();
    if (Ref<ISynchronizationAble> sync = query<ISynchronizationAble>(content))
        EnsureSynchronized(sync.get(), nullptr);
    TPaintCounter counter;
    view.viewport()->installEventFilter(&counter);
    view.SetCellSet(query<ICellSet>(content));
    QApplication::processEvents();
    view.viewport()->removeEventFilter(&counter);
    if (counter.Paints == 0)
        return -1;
    return view.model() ? view.model()->rowCount() : 0;
}

// Reads the element's content, draws its first screen and answers the rows shown (-1 when it was
// not drawn). The list view is made once and shown, as the main window's is, and emptied again
// outside the timing. What the program pays once when it first draws a list (fonts, glyphs, icons,
// the style: 40-50 ms) is paid outside the timing, on the first element drawn.
inline int64_t DrawFirstScreen(benchmark::State &state, IInterface *element)
{
    static TCellView *view = nullptr;
    if (!view) {
        state.PauseTiming();
        view = new TCellView; // lives as long as the process, as the main window's list does
        view->resize(1000, 700);
        view->show();
        QApplication::processEvents();
        DrawContent(*view, element);
        view->SetCellSet(nullptr);
        view->ClearSavedState();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    const int64_t rows = DrawContent(*view, element);
    state.PauseTiming();
    view->SetCellSet(nullptr);
    view->ClearSavedState();
    QApplication::processEvents();
    state.ResumeTiming();
    return rows;
}

} // namespace zq::bench
