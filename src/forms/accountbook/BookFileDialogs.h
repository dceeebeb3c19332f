#pragma once
// The file dialogs of the file book's backup and restore (BookToolDialogs' SaveFile and OpenFile).
#include <QString>

namespace zq {

// The chosen file, empty when cancelled; a name typed without a suffix gets the backup suffix.
QString ChooseBackupFileToSave(const QString &title, const QString &filter, const QString &suggested);
// The chosen existing file, empty when cancelled.
QString ChooseBackupFileToOpen(const QString &title, const QString &filter);

} // namespace zq
