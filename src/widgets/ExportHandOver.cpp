/*
 * Gives a finished export to the user in two stages. The launcher gets the file first; if it
 * reports failure, the user is told and picks a place to copy the file to. Launcher and save
 * dialog sit in replaceable function slots, where an empty slot means the desktop's or Qt's own.
 * InstallExportHandOver empties both, so replacements have to be set after it.
 */
#include "ExportHandOver.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

#include "UserMessages.h"
#include "framework/comm/Format.h"
#include "framework/comm/ProgramIntf.h"

namespace zq {

namespace {

TDocumentLauncher &launcher()
{
    static TDocumentLauncher l;
    return l;
}

TExportSaveDialog &saveDialog()
{
    static TExportSaveDialog d;
    return d;
}

QString chooseFile(const QString &title, const QString &name, const QString &filter)
{
    if (const TExportSaveDialog &d = saveDialog())
        return d(title, name, filter);
    QFileDialog dialog(QApplication::activeWindow(), title, QDir::homePath(), filter);
    // Keeps the dialog a Qt widget with a file model, which UseChineseFileTexts needs to put in
    // its texts.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without a suffix gets that of the proposed name, such as xlsx for list.xlsx.
    dialog.setDefaultSuffix(QFileInfo(name).suffix());
    dialog.selectFile(name);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

} // namespace

HResult HandOverExport(const TExportFile &file)
{
    const QUrl url = QUrl::fromLocalFile(file.Path);
    if (launcher() ? launcher()(url) : QDesktopServices::openUrl(url))
        return S_OK;
    const QString caption = QStringLiteral("导出");
    const QString written = QDir::toNativeSeparators(file.Path);
    // Nothing opened it: the user hears so and keeps the file where they want it.
    TellUser(Format(QStringLiteral("本机没有可以打开“%s”的%s。\r\n\r\n导出的文件已写入 %s,"
                                   "请在下一步选择保存的位置。"),
                    {file.Name, file.Program, written}),
             caption, MB_ICONINFORMATION);
    const QString suffix = QFileInfo(file.Name).suffix();
    const QString target = chooseFile(Format(QStringLiteral("保存导出文件 %s"), {file.Name}), file.Name,
                                      Format(QStringLiteral("%s (*.%s)"), {file.Program, suffix}));
    if (target.isEmpty())
        return S_FALSE;
    // Picking the export itself must end here: the removal below would otherwise delete the very
    // file to be copied.
    if (QFileInfo(target) == QFileInfo(file.Path))
        return S_OK;
    // The dialog asked before a file of that name is replaced.
    QFile::remove(target);
    // QFile::copy refuses to overwrite, so the target had to go first.
    QFile source(file.Path);
    if (!source.copy(target)) {
        TellUser(Format(QStringLiteral("导出的文件没有保存到 %s:%s\r\n\r\n它仍在 %s。"),
                        {QDir::toNativeSeparators(target), source.errorString(), written}),
                 caption, MB_ICONWARNING);
        return E_FAIL;
    }
    return S_OK;
}

void InstallExportHandOver()
{
    SetExportHandOver(HandOverExport);
    launcher() = {};
    saveDialog() = {};
}

void SetDocumentLauncher(TDocumentLauncher l)
{
    launcher() = std::move(l);
}

void SetExportSaveDialog(TExportSaveDialog d)
{
    saveDialog() = std::move(d);
}

} // namespace zq
