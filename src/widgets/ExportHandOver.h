#pragma once
// How an exported list reaches the user: opened in the desktop's spreadsheet or word processor,
// or, on a desk where none can be started, saved where the user chooses after being told so.
#include <functional>

#include <QString>

#include "framework/comm/PlatformCheck.h"

class QUrl;

namespace zq {

// Opens a file in the desktop's program for it; false when none can be started.
using TDocumentLauncher = std::function<bool(const QUrl &file)>;
// The save dialog: the file chosen (empty when cancelled), offering name.
using TExportSaveDialog =
    std::function<QString(const QString &title, const QString &name, const QString &filter)>;

// The hand-over through the launcher and the save dialog (the desktop's and Qt's when not given).
HResult HandOverExport(const TExportFile &file);
// Installs HandOverExport as the export hand-over, with the desktop's launcher and Qt's dialog
// (start-up; the window tests before each case).
void InstallExportHandOver();
// Tests: a desk without a launcher, the dialog answered by script; an empty one restores the
// default.
void SetDocumentLauncher(TDocumentLauncher launcher);
void SetExportSaveDialog(TExportSaveDialog dialog);

} // namespace zq
