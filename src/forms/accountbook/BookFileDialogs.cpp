/*
 * Runs a modal file dialog over the active window for saving or opening a backup file and returns
 * the chosen path, or an empty string on cancel.
 */
#include "BookFileDialogs.h"

#include <QApplication>
#include <QFileDialog>

#include "accountbook/BookToolsMenu.h"

namespace zq {

namespace {

// Qt's own dialog, as the program's other file dialogs.
QString chosen(QFileDialog &dialog)
{
    // The option has to be set before exec shows the dialog. value(0) yields an empty string if
    // the list holds nothing.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

} // namespace

QString ChooseBackupFileToSave(const QString &title, const QString &filter, const QString &suggested)
{
    QFileDialog dialog(QApplication::activeWindow(), title, {}, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QString::fromLatin1(BackupFileSuffix));
    dialog.selectFile(suggested);
    return chosen(dialog);
}

QString ChooseBackupFileToOpen(const QString &title, const QString &filter)
{
    QFileDialog dialog(QApplication::activeWindow(), title, {}, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return chosen(dialog);
}

} // namespace zq
