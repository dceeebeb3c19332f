#include "WindowSteps.h"

#include <QCoreApplication>
#include <QThread>

#include "framework/comm/TaskSteps.h"

namespace zq {

void TakeEventLoopTurn()
{
    Q_ASSERT(!InsideEngineWork());
    // Keeps the stop button and the windows alive; input to the disabled windows is dropped.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void InstallWindowStepDriver(bool on)
{
    if (!on) {
        SetStepDriver({});
        return;
    }
    SetStepDriver([](const TTaskStep &step) {
        // Only the window's thread has a loop to turn.
        const bool windowThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        while (step())
            if (windowThread)
                TakeEventLoopTurn();
    });
}

} // namespace zq
