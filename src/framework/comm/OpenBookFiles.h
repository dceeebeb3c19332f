#pragma once
// The book files this process has sessions on. Code that reads or writes a file the user chose by
// name (a workbook to import, a picture, a PDF to write) refuses one of them: closing a descriptor
// of its own would drop every lock the sessions hold on the book (the system ties a process's
// locks to the file), and writing it would destroy the book.
#include <QString>

namespace zq {

// Held by a session while it has the file open.
class TOpenBookFileMark
{
public:
    explicit TOpenBookFileMark(const QString &path);
    ~TOpenBookFileMark();
    TOpenBookFileMark(const TOpenBookFileMark &) = delete;
    TOpenBookFileMark &operator=(const TOpenBookFileMark &) = delete;

private:
    quint64 device_ = 0, inode_ = 0;
    bool held_ = false;
};

// Whether path names (by any name) a book file a session of this process has open.
bool IsOpenBookFile(const QString &path);
// The message refusing a chosen file that is such a book; empty for any other file.
QString OpenBookFileRefusal(const QString &path);

} // namespace zq
