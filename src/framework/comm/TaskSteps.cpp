/*
 * Runs long work in slices and counts engine work per thread, so that a task started inside
 * another's step never hands control to the driver.
 */
#include "TaskSteps.h"

#include <QElapsedTimer>

namespace zq {

namespace {
thread_local int workDepth = 0;

TStepDriver &driver()
{
    static TStepDriver installed;
    return installed;
}
} // namespace

TEngineWork::TEngineWork()
{
    ++workDepth;
}

TEngineWork::~TEngineWork()
{
    --workDepth;
}

bool InsideEngineWork()
{
    return workDepth > 0;
}

void SetStepDriver(TStepDriver d)
{
    driver() = std::move(d);
}

void RunInSteps(IProgressTaskCallback *progress, const TTaskStep &step)
{
    const TTaskStep marked = [&step] {
        TEngineWork work;
        return step();
    };
    if (progress && driver() && !InsideEngineWork())
        driver()(marked);
    else
        while (marked()) {
        }
}

void ForEachInSteps(IProgressTaskCallback *progress, int n, const std::function<bool(int)> &body)
{
    int i = 0;
    RunInSteps(progress, [&] {
        QElapsedTimer clock;
        clock.start();
        // i lives outside the step and first is where this step began, so at least one body runs
        // per step even when a single one takes longer than TaskStepMs.
        for (const int first = i; i < n; ++i) {
            if (i > first && clock.elapsed() >= TaskStepMs)
                return true;
            if (!body(i)) {
                i = n;
                return false;
            }
        }
        return false;
    });
}

} // namespace zq
