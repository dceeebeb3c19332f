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

// While it lives, the thread's events reach only one window (its widgets and its window handle):
// timers, socket notices, input, painting and exposure of everything else are held back, so that
// pumping events for the window runs no other code of the program. Held timers and socket notices
// come again by themselves, held painting is asked for again when the gate goes; held input is
// dropped, as a disabled window drops it. Queued calls pass: Qt would lose them.
class TOwnInputGate : public QObject
{
public:
    explicit TOwnInputGate(QWidget *window);
    ~TOwnInputGate() override;
    TOwnInputGate(const TOwnInputGate &) = delete;
    TOwnInputGate &operator=(const TOwnInputGate &) = delete;

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override;

private:
    bool belongs(QObject *receiver) const;
    QPointer<QWidget> window_;
    QList<QPointer<QWidget>> unpainted_;
};

class TProgressTaskCallback : public TInterfacedObject, public IProgressTaskCallback
{
    ZQ_INTERFACES(TInterfacedObject, IProgressTaskCallback)
public:
    // ticks: milliseconds that wrap at 32 bits (the system tick count by default).
    explicit TProgressTaskCallback(std::function<uint32_t()> ticks = {});
    // The window takes its own input only: while it is pumped nothing else of the program runs
    // (no timer, no idle work, no input of another window). For a wait inside a database call.
    void SetOwnInputOnly(bool value) { ownInputOnly_ = value; }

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
    bool ownInputOnly_ = false;
};

} // namespace zq
