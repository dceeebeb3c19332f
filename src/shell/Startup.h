#pragma once
// Start-up and shut-down: the process-wide objects in their order, the platform check, the main
// window with its splash, and the account book of a first start.
#include <memory>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "framework/comm/ElementIntf.h"

namespace zq {

class TFmMain;
class TKestromaProgram;
class TShellAccountBookHost;
class TOptionHoldParamStore;
class TOptionColumnLayoutStore;
class TOptionWindowPlaceStore;
class TIdleUpdate;

// The program object behind GlobalProgram, the options behind GlobalOption, the account books'
// host and hold-flag store, and (when asked for) the background update check; torn down in
// the reverse order.
class TProgramUnits
{
public:
    explicit TProgramUnits(bool backgroundUpdateCheck);
    ~TProgramUnits();
    TProgramUnits(const TProgramUnits &) = delete;
    TProgramUnits &operator=(const TProgramUnits &) = delete;

    TKestromaProgram *Program() const { return program_.get(); }

private:
    Ref<TKestromaProgram> program_;
    std::unique_ptr<TShellAccountBookHost> host_;
    std::unique_ptr<TOptionHoldParamStore> holdParams_;
    std::unique_ptr<TOptionColumnLayoutStore> columnLayouts_;
    std::unique_ptr<TOptionWindowPlaceStore> windowPlaces_;
    std::unique_ptr<TIdleUpdate> update_;
};

// The account book of a first start: the option Service\defaultfile, else "zqdata.wdb" in the
// user's data folder, built from the template when it does not exist yet. Empty, with the
// reason, when it cannot be built.
QString DefaultAccountBookFile(QString &error);
// The template the default book is built from; empty means the one in the resource library.
void SetAccountBookTemplate(const QByteArray &script);

// The main block after the platform check passed: the main window, the splash, the stored
// bounds and the deferred start-up with the command line (the arguments after the program).
// Null, after the platform message, when the check fails.
std::unique_ptr<TFmMain> StartMainWindow(const QStringList &arguments);

} // namespace zq
