/*
 * Sets up the process-wide objects, finds or creates the default account book file and opens the
 * main window. TProgramUnits makes the program object and the options first, then lends its stores
 * to the framework through setters and runs the installers; its destructor takes the pointers back
 * before the stores are freed. StartMainWindow shows the window and the splash at once and leaves
 * the opening of the book to the event loop.
 */
#include "Startup.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include "forms/FormsInstall.h"
#include "FmAccount.h"
#include "framework/comm/WidgetHelpers.h"
#include "ControlViews.h"
#include "FmLogin.h"
#include "FmMain.h"
#include "KestromaProgram.h"
#include "Option.h"
#include "ShellAccountBookHost.h"
#include "UpdateManager.h"
#include "accountbook/AccountBook.h"
#include "documents/DocumentLines.h"
#include "masterdata/MasterDataInstall.h"
#include "reports/ReportsInstall.h"
#include "money/VoucherManagerInstall.h"
#include "framework/comm/GlobalProgram.h"
#include "framework/comm/PlatformCheck.h"
#include "widgets/FileDialogTexts.h"
#include "widgets/FmDesignColumns.h"
#include "widgets/PrintOptionFrames.h"
#include "widgets/WindowSteps.h"
#include "framework/opclass/ColumnsAble.h"
#include "framework/opclass/DocumentPrint.h"

namespace zq {

namespace {

// Empty until SetAccountBookTemplate is called, which has to happen before DefaultAccountBookFile
// creates the book to have an effect on it.
QByteArray &templateOverride()
{
    static QByteArray script;
    return script;
}

// Dates and numbers as a Chinese desktop writes them, and Qt's own texts (edit menus, print and
// page dialogs) in Chinese, whatever the environment's language is.
void installChineseTexts()
{
    static bool done = false;
    // done stays false while no application object exists, so a later call can still install the
    // texts; after that, repeated calls add no second translator.
    if (done || !QCoreApplication::instance())
        return;
    done = true;
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // Static because installTranslator keeps a pointer without taking ownership. When no
    // translation file is found, Qt's texts stay as they are and the start goes on.
    static QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
    InstallChineseFileDialogs();
}

} // namespace

TProgramUnits::TProgramUnits(bool backgroundUpdateCheck)
{
    installChineseTexts();
    SetApplicationTitleText(QStringLiteral("配件进销存"));
    program_ = make<TKestromaProgram>();
    GlobalProgram = Ref<IProgram>(static_cast<IProgram *>(program_.get()));
    // The registry key comes from program_, so the program object has to be made first. The
    // installers and the update check below can then count on both globals.
    GlobalOption = std::make_unique<TOption>(program_->GetRegistryKey());
    host_ = std::make_unique<TShellAccountBookHost>();
    // The setters receive bare pointers while the members stay the owners, which is why the
    // destructor has to clear them.
    SetAccountBookHost(host_.get());
    holdParams_ = std::make_unique<TOptionHoldParamStore>();
    SetHoldParamStore(holdParams_.get());
    columnLayouts_ = std::make_unique<TOptionColumnLayoutStore>();
    SetColumnLayoutStore(columnLayouts_.get());
    windowPlaces_ = std::make_unique<TOptionWindowPlaceStore>();
    SetWindowPlaceStore(windowPlaces_.get());
    // GlobalOption is tested at the time of the call, as the reader may run when the options are
    // gone.
    SetPrintTitleReader(
        [](const QString &name) { return GlobalOption ? GlobalOption->ReadPrintTitle(name) : QString(); });
    InstallWindowStepDriver();
    InstallDesignColumnsDialog();
    InstallPrintOptionFrames();
    InstallForms();
    InstallMasterData();
    InstallReports();
    InstallDocumentLines();
    InstallVoucherManagers();
    InstallControlViews();
    InstallUserForms();
    if (backgroundUpdateCheck && GlobalOption->GetAutoCheckNewVersion()) {
        update_ = std::make_unique<TIdleUpdate>(static_cast<IProgram *>(program_.get()));
        program_->AddIdleTask(update_.get());
    }
}

// The idle task is removed while the program still exists and before update_ is freed, because the
// program holds a bare pointer to it. The stores themselves are destroyed after this body, when
// the setters no longer point at them.
TProgramUnits::~TProgramUnits()
{
    if (update_)
        program_->RemoveIdleTask(update_.get());
    update_.reset();
    InstallUserForms(false);
    SetPrintTitleReader({});
    InstallWindowStepDriver(false);
    SetWindowPlaceStore(nullptr);
    SetColumnLayoutStore(nullptr);
    SetHoldParamStore(nullptr);
    SetAccountBookHost(nullptr);
    GlobalOption.reset();
    GlobalProgram = nullptr;
    program_ = nullptr;
}

void SetAccountBookTemplate(const QByteArray &script)
{
    templateOverride() = script;
}

// A configured path is returned as it stands, without a look at the disk. Otherwise an existing
// file in the data folder is used untouched, and the template matters only when that file has to
// be created.
QString DefaultAccountBookFile(QString &error)
{
    error.clear();
    if (GlobalOption) {
        const QString configured = GlobalOption->GetDefaultFile();
        if (!configured.isEmpty())
            return configured;
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        error = QStringLiteral("无法建立数据文件夹");
        return {};
    }
    const QString file = QDir(folder).filePath(QStringLiteral("zqdata.wdb"));
    if (QFileInfo::exists(file))
        return file;
    if (!TFileAccountBookElement::CreateBookFile(file, error, templateOverride()))
        return {};
    return file;
}

std::unique_ptr<TFmMain> StartMainWindow(const QStringList &arguments)
{
    SetApplicationTitleText(QStringLiteral("配件进销存"));
    if (!CheckPlatform()) {
        if (GlobalProgram)
            GlobalProgram->MessageBox(PlatformCheckFailedText, ApplicationTitleText(), MB_ICONWARNING);
        return {};
    }
    auto window = std::make_unique<TFmMain>();
    auto *splash = new TFmCopyRight;
    splash->show();
    // Paints at once, since the event loop has not yet run to deliver a paint event.
    splash->repaint();
    window->SetSplash(splash);
    // The default size goes first so that stored bounds can replace it, and both come before show
    // so that the window does not jump.
    window->resize(1024, 700);
    window->RestoreWindowPosition();
    window->show();
    const QString commandLine = arguments.join(QLatin1Char(' '));
    QPointer<TFmMain> target(window.get());
    // Posted: the book opens once the windows have been shown and painted.
    QTimer::singleShot(0, window.get(), [target, commandLine] {
        if (target)
            target->WMStartup(commandLine);
    });
    return window;
}

} // namespace zq
