#pragma once
// Qt's own file dialog (the non-native one) takes the kind, size and date of its files from the
// machine's system locale, which on a desk set to C or English gives "Folder", "10 bytes" and
// "17 Dec 2026"; the program shows them as a Chinese desktop does, whatever the desk's language.

class QFileDialog;

namespace zq {

// Gives dialog the Chinese texts (once; later calls do nothing).
void UseChineseFileTexts(QFileDialog *dialog);

// Every Qt file dialog the program shows gets them; called once the application object exists.
void InstallChineseFileDialogs();

} // namespace zq
