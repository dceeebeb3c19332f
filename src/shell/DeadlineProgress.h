#pragma once
// A progress callback that answers "cancelled" once its time limit is over, and otherwise
// passes everything to the caller's callback (the progress window and its stop button).
#include <QElapsedTimer>

#include "framework/comm/LifeIntf.h"

namespace zq {

class TDeadlineProgress : public TInterfacedObject, public IProgressTaskCallback
{
    ZQ_INTERFACES(TInterfacedObject, IProgressTaskCallback)
public:
    TDeadlineProgress(IProgressTaskCallback *inner, int limitMs) : inner_(inner), limitMs_(limitMs)
    {
        clock_.start();
    }
    HResult BeginTask(const QString &caption) override { return inner_ ? inner_->BeginTask(caption) : S_OK; }
    HResult SetProgress(int64_t position, int64_t max, const QString &text) override
    {
        return inner_ ? inner_->SetProgress(position, max, text) : S_OK;
    }
    HResult SetCount(int64_t count, const QString &text) override
    {
        return inner_ ? inner_->SetCount(count, text) : S_OK;
    }
    HResult Step(const QString &text) override { return inner_ ? inner_->Step(text) : S_OK; }
    bool IsCancelled() override { return TimedOut() || (inner_ && inner_->IsCancelled()); }
    bool IsAvailable() override { return true; }
    HResult EndTask() override { return inner_ ? inner_->EndTask() : S_OK; }
    QString className() const override { return QStringLiteral("TDeadlineProgress"); }

    bool TimedOut() const { return clock_.elapsed() > limitMs_; }

private:
    Ref<IProgressTaskCallback> inner_;
    int limitMs_;
    QElapsedTimer clock_;
};

} // namespace zq
