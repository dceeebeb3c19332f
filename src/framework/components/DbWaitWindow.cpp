/*
 * Shows a progress window during a long database wait and passes its stop button back as a false
 * result of Waiting.
 */
#include "DbWaitWindow.h"

#include "FmProgress.h"
#include "ProgressTaskCallback.h"

namespace zq {

TDbWaitWindow::TDbWaitWindow() = default;

TDbWaitWindow::~TDbWaitWindow()
{
    Done();
}

bool TDbWaitWindow::Waiting(int elapsedMs, const QString &text)
{
    if (elapsedMs >= DelayMs && !progress_) {
        progress_ = make<TProgressTaskCallback>();
        progress_->SetOwnInputOnly(true);
        progress_->BeginTask(QStringLiteral("正在等待"));
    }
    if (!progress_)
        return true;
    progress_->Step(text);
    return !progress_->IsCancelled();
}

void TDbWaitWindow::Done()
{
    // Emptying progress_ first makes a repeated Done harmless, such as the destructor's after an
    // explicit one.
    if (Ref<TProgressTaskCallback> progress = std::exchange(progress_, nullptr))
        progress->EndTask();
}

void InstallDbWaitWindow()
{
    SetDbWaitFactory([] { return std::make_unique<TDbWaitWindow>(); });
}

} // namespace zq
