#pragma once
// Opening a file book, as the program's one call for it: the windows ask and tell what it found,
// they do not walk the book file themselves. Every byte of the file is read through the engine
// (see EngineFileHead), so that nothing here closes a descriptor of a book a session holds.
#include <QString>

#include "SqliteConnection.h"
#include "framework/comm/AccountBookIntf.h"

namespace zq {

// Books larger than this have their pages checked in the background while the window is in use;
// a smaller one's check takes a few milliseconds and is done at opening.
inline qint64 LargeBookBytes = 4 * 1024 * 1024;

// What opening a file book for use found.
struct TFileBookOpening
{
    Ref<ISqlAccountBookElement> Book; // null: it cannot be opened, Text says why
    QString Caption, Text;            // to tell the user; empty: nothing to tell
    int Icon = 0;                     // the message box's icon (MB_...)
};

// The one road to a file book for use: what a tool cut off left beside it is removed, the file is
// looked at (each reason it cannot be opened told in its own words, nothing created or changed on
// the way), and the book is opened: read-only when damaged, with its pages checked in the
// background when it is larger than LargeBookBytes.
TFileBookOpening OpenFileBookForUse(const QString &path);

// The file book as it is, unchecked: for looking into a file, not for use. Null when the file is
// no book of this program.
Ref<ISqlAccountBookElement> OpenFileBookAsIs(const QString &path);

// The look at a chosen file before a dialog accepts it: the quick checks of the opening and
// whether it is a book of this program; nothing is kept open (no Book). Empty text when it is one
// (a damaged book too: the opening tells that).
TFileBookOpening LookAtBookFile(const QString &path);

// The data-file test of the options: every check of the opening, to the last page, and the book's
// version. Nothing is opened for use, and nothing is written.
struct TBookFileTest
{
    bool Correct = false;
    QString Text;
};
TBookFileTest TestBookFile(const QString &path, IProgressTaskCallback *progress);

} // namespace zq
