#pragma once
// Progress and cancel reporting of a long operation through its own small window, while the
// other windows of the program are disabled.
#include <functional>
#include <memory>

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "framework/comm/LifeIntf.h"

namespace zq {

class TFmProgress;

class TProgressTaskCallback : public TInterfacedObject, public IProgressTaskCallback
{
    ZQ_INTERFACES(TInterfacedObject, IProgressTaskCallback)
public:
    // ticks: milliseconds that wrap at 32 bits (the system tick count by default).
    explicit TProgressTaskCallback(std::function<uint32_t()> ticks = {});
    HResult BeginTask(const QString &caption) override;
    HResult SetProgress(int64_t position, int64_t max, const QString &text) override;
    HResult SetCount(int64_t count, const QString &text) override;
    HResult Step(const QString &text) override;
    bool IsCancelled() override;
    bool IsAvailable() override { return true; }
    HResult EndTask() override;

    // The task names joined by "\".
    QString GetTaskPath() const { return names_.join(QLatin1Char('\\')); }
    int Depth() const { return depth_; }
    // Null while no task is open.
    TFmProgress *Form() const { return form_; }
    QString className() const override { return QStringLiteral("TProgressTaskCallback"); }

protected:
    ~TProgressTaskCallback() override;
    void ShowAndPump();

private:
    void setLabel(const QString &text);
    void enableWindows();

    std::function<uint32_t()> ticks_;
    int depth_ = 0;
    QStringList names_;
    QPointer<TFmProgress> form_;
    QList<QPointer<QWidget>> disabled_;
    uint32_t lastTick_ = 0;
};

} // namespace zq
