// The executable: the process-wide objects, the platform check, the main window and the
// message loop; everything is torn down in the reverse order.
#include <QApplication>

#include "framework/comm/ProcessMemory.h"
#include "shell/FmMain.h"
#include "shell/Startup.h"

using namespace zq;

int main(int argc, char **argv)
{
    KeepFreedMemoryForReuse();
    QApplication app(argc, argv);
    // The user's data folder (the default account book) is named after the maker and the program.
    QCoreApplication::setOrganizationName(QStringLiteral("Quendrix"));
    QCoreApplication::setApplicationName(QStringLiteral("zq"));

    TProgramUnits units(/*backgroundUpdateCheck=*/true);
    std::unique_ptr<TFmMain> window = StartMainWindow(app.arguments().mid(1));
    if (!window)
        return 1;
    const int rc = app.exec();
    window.reset();
    return rc;
}
