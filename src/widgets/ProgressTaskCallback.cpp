#include "ProgressTaskCallback.h"

#include <climits>
#include <cmath>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>

#include "FmProgress.h"
#include "WindowSteps.h"
#include "framework/comm/TaskSteps.h"
#include "framework/comm/TextUtils.h"
#include "framework/comm/UniqueElement.h"

namespace zq {

TProgressTaskCallback::TProgressTaskCallback(std::function<uint32_t()> ticks)
    : ticks_(ticks ? std::move(ticks) : std::function<uint32_t()>(&GetTickCount))
{}

TProgressTaskCallback::~TProgressTaskCallback()
{
    // A caller that forgot its last EndTask must not leave the program disabled.
    enableWindows();
    delete form_.data();
}

HResult TProgressTaskCallback::BeginTask(const QString &caption)
{
    if (!form_) {
        form_ = new TFmProgress();
        disabled_.clear();
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w != form_ && w->isEnabled() && w->isVisible()) {
                w->setEnabled(false);
                disabled_ << w;
            }
        }
    }
    lastTick_ = ticks_();
    names_ << caption;
    ++depth_;
    return S_OK;
}

void TProgressTaskCallback::setLabel(const QString &text)
{
    if (form_)
        form_->Linfo()->setText(ProgressLabel(GetTaskPath(), text));
}

HResult TProgressTaskCallback::SetProgress(int64_t position, int64_t max, const QString &text)
{
    if (!form_)
        return E_UNEXPECTED;
    if (max == 0 || max == 1)
        max = 10;
    // The bar counts in int: scale large totals down.
    if (max > INT_MAX) {
        const double f = double(INT_MAX) / double(max);
        position = int64_t(double(position) * f);
        max = INT_MAX;
    }
    QProgressBar *bar = form_->ProgressBar1();
    bar->setMaximum(int(max));
    bar->setValue(int(std::clamp<int64_t>(position, 0, max)));
    setLabel(text);
    // Shown here too: an operation that only reports positions must not freeze the program.
    ShowAndPump();
    return S_OK;
}

HResult TProgressTaskCallback::SetCount(int64_t, const QString &text)
{
    return Step(text);
}

HResult TProgressTaskCallback::Step(const QString &text)
{
    if (!form_)
        return E_UNEXPECTED;
    const uint32_t now = ticks_();
    const uint32_t elapsed = now - lastTick_;
    lastTick_ = now;
    QProgressBar *bar = form_->ProgressBar1();
    const int64_t max = std::max(bar->maximum(), 1);
    // The bar runs through its whole length in four seconds, then starts again.
    const int64_t advance = std::llround(double(max) * double(elapsed) / 4000.0);
    bar->setValue(int((bar->value() + advance) % max));
    setLabel(text);
    ShowAndPump();
    return S_OK;
}

bool TProgressTaskCallback::IsCancelled()
{
    return form_ && form_->IsStopped();
}

HResult TProgressTaskCallback::EndTask()
{
    if (depth_ > 0)
        --depth_;
    if (!names_.isEmpty())
        names_.removeLast();
    if (form_ && depth_ == 0) {
        enableWindows();
        delete form_.data();
    }
    return S_OK;
}

void TProgressTaskCallback::ShowAndPump()
{
    if (!form_)
        return;
    if (form_->isVisible())
        form_->raise();
    else
        form_->show();
    form_->repaint();
    // Inside a step of the engine's work nothing else may run: the window is painted and the
    // stop button is read when the step is over.
    if (!InsideEngineWork())
        TakeEventLoopTurn();
}

void TProgressTaskCallback::enableWindows()
{
    for (const QPointer<QWidget> &w : std::as_const(disabled_))
        if (w)
            w->setEnabled(true);
    disabled_.clear();
}

} // namespace zq
