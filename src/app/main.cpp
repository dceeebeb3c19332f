// The executable: options, the program object, the account books' host and the background
// update check, then the main window titled with the program title.
#include <memory>

#include <QApplication>
#include <QMainWindow>

#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/GlobalProgram.h"
#include "shell/Option.h"
#include "shell/KestromaProgam.h"
#include "shell/ShellAccountBookHost.h"
#include "shell/UpdateManager.h"

using namespace zq;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);

    Ref<TKestromaProgam> program = make<TKestromaProgam>();
    GlobalProgram = Ref<IProgram>(program.get());
    GlobalOption = std::make_unique<TOption>(program->GetRegistryKey());
    TShellAccountBookHost host;
    SetAccountBookHost(&host);
    TOptionHoldParamStore holdParams;
    SetHoldParamStore(&holdParams);

    std::unique_ptr<TIdleUpdate> update;
    if (GlobalOption->GetAutoCheckNewVersion()) {
        update = std::make_unique<TIdleUpdate>(static_cast<IProgram *>(program.get()));
        program->AddIdleTask(update.get());
    }

    QMainWindow w;
    w.setWindowTitle(QStringLiteral("配件进销存"));
    w.resize(1024, 700);
    w.show();
    const int rc = app.exec();

    if (update)
        program->RemoveIdleTask(update.get());
    update.reset();
    SetHoldParamStore(nullptr);
    SetAccountBookHost(nullptr);
    GlobalOption.reset();
    GlobalProgram = nullptr;
    return rc;
}
