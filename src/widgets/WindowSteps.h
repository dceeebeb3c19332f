#pragma once
// The window's side of long tasks done in steps (framework/comm/TaskSteps.h): the event loop
// takes its turns between the steps, never inside one.

namespace zq {

// Lets the event loop take a short turn: never called inside engine work.
void TakeEventLoopTurn();

// Installs (or removes) the driver that turns the event loop between the steps of a long task.
void InstallWindowStepDriver(bool on = true);

} // namespace zq
