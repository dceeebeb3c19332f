#pragma once
// A long task (reading a long list, importing a sheet) is done in bounded steps. Inside a step the
// engine works: statements are stepped, rows read, records written, and nothing else of the
// program may run there; a progress report made inside a step paints, but does not turn the event
// loop. Between steps the window layer's driver lets the event loop take a turn, so that the stop
// button, timers and painting run with no engine work under them. The statement a task reads stays
// with the task's owner from one step to the next.
#include <functional>

namespace zq {

struct IProgressTaskCallback;

// Marks this thread as inside engine work for the scope's life.
class TEngineWork
{
public:
    TEngineWork();
    ~TEngineWork();
    TEngineWork(const TEngineWork &) = delete;
    TEngineWork &operator=(const TEngineWork &) = delete;
};

// True inside a step of a long task (or any engine work marked by TEngineWork) on this thread.
bool InsideEngineWork();

// One step of a task: does a bounded piece of the work and answers whether more is left.
using TTaskStep = std::function<bool()>;
// Runs the steps of a task until it is done, each step inside engine work, with what the window
// wants between them.
using TStepDriver = std::function<void(const TTaskStep &step)>;

// Installs the window's driver (null: steps run back to back).
void SetStepDriver(TStepDriver driver);

// Runs a task's steps through the installed driver when the task shows its progress (progress
// not null), else back to back as one piece of work. A task started inside another task's step runs
// back to back too: the event loop turns only between the steps of the outermost task.
void RunInSteps(IProgressTaskCallback *progress, const TTaskStep &step);

// The milliseconds a step should take at most before it lets the event loop turn.
inline constexpr int TaskStepMs = 20;

// Runs body(i) for i from 0 to n - 1, in steps of about TaskStepMs; body answers false to stop.
void ForEachInSteps(IProgressTaskCallback *progress, int n, const std::function<bool(int i)> &body);

} // namespace zq
