#pragma once
// The wait behind another writer as the program shows it: the progress window, opened once the
// wait has lasted half a second, whose stop button ends the wait. The wait runs inside a database
// call, so the window takes its own input only: nothing else of the program runs meanwhile.
#include <memory>

#include "framework/comm/DbError.h"

namespace zq {

class TProgressTaskCallback;

class TDbWaitWindow : public TDbWait
{
public:
    // How long a wait lasts before its window shows.
    static constexpr int DelayMs = 500;

    TDbWaitWindow();
    ~TDbWaitWindow() override;
    bool Waiting(int elapsedMs, const QString &text) override;
    void Done() override;

private:
    Ref<TProgressTaskCallback> progress_;
};

// Makes every database wait of the program a TDbWaitWindow (the shell does at start-up).
void InstallDbWaitWindow();

} // namespace zq
