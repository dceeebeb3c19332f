#pragma once
// The file book's tools without any window: the backup file (the whole data file as one zlib
// stream), restore, compaction and rebuild. Each writes its result whole or not at all and says
// in error, in the user's words, what failed. The menu commands ask and report around them.
#include <functional>
#include <memory>

#include <QFile>
#include <QString>

#include "framework/comm/LifeIntf.h"

namespace zq {

// Chunk of the backup stream: the expanded data is read and written in pieces of this size.
inline constexpr int kBackupChunk = 61440;

// A temporary file of the tools (0600), made beside the file it stands for under a name the
// program knows again (".<name>~zqtmp.XXXXXX"), so that what a killed run leaves behind is found
// and removed later. It holds an advisory lock while it lives: a cleaner in another process leaves
// it alone. Removed with the object unless kept.
class TToolTempFile
{
public:
    TToolTempFile() = default;
    ~TToolTempFile();
    TToolTempFile(const TToolTempFile &) = delete;
    TToolTempFile &operator=(const TToolTempFile &) = delete;

    // beside: the path of the file it stands for (its folder and name make the temporary name).
    bool Create(const QString &beside, QString &error);
    QString Path() const { return path_; }
    int Handle() const { return fd_; }
    // The file now has another name (renamed): it stays; only the engine's files beside the
    // former name go.
    void Keep();

private:
    QString path_;
    int fd_ = -1;
};

// Whether a file name is one of the tools' temporary files (or the engine's files beside one).
bool IsToolTempName(const QString &fileName);
// Removes the temporary files of the tools in folder that no running program holds, with their
// journals. Returns how many files were removed.
int RemoveToolLeftovers(const QString &folder);
// The same beside a book: its folder and its backup folder.
int RemoveBookToolLeftovers(const QString &dataFile);

// A file written whole or not at all: a temporary file of the tools in the target's folder,
// flushed to disk and renamed over the target by Commit. Dropped unless committed.
class TAtomicFile
{
public:
    explicit TAtomicFile(const QString &target);
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile &) = delete;
    TAtomicFile &operator=(const TAtomicFile &) = delete;

    // Creates the temporary file, open for writing.
    bool Open(QString &error);
    QFileDevice *Device() const;
    // The temporary file's path; close it (CloseDevice) before another program writes there.
    QString TempPath() const;
    int Handle() const { return temp_.Handle(); }
    void CloseDevice();
    // replace false refuses an existing target and keeps it unchanged.
    bool Commit(QString &error, bool replace = true,
                QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner);

private:
    QString target_;
    TToolTempFile temp_;
    std::unique_ptr<QFile> device_;
};

// The whole source as one zlib stream (default level) into target, whole or not at all.
bool PackFile(const QString &source, const QString &target, QString &error,
              IProgressTaskCallback *progress = nullptr);
// Past this many times the packed size (and past the first kBackupRatioFloor bytes) an expanded
// stream is no backup: a book never packs that tightly.
inline constexpr qint64 kBackupRatio = 200;
inline constexpr qint64 kBackupRatioFloor = qint64(64) << 20;

// The bytes free on the disk holding folder (-1 unknown). Tests replace it to stand for a full disk.
std::function<qint64(const QString &folder)> &BookToolFreeSpace();

// Expands a backup stream into an open device; fails for anything but one complete zlib stream
// with nothing after it. Expanding stops past the bound of the packed size (kBackupRatio) and past
// the free space of the device's folder. book: the stream must hold a database file, whose header
// (read from the first bytes) gives the size it must expand to; anything else is refused at once.
// writtenPath: the file the device writes, when the device does not know its name.
bool UnpackFile(const QString &packed, QIODevice &target, QString &error,
                IProgressTaskCallback *progress = nullptr, bool book = false,
                const QString &writtenPath = {});

// A consistent copy of a book file while it may be in use (the engine's online copy), written
// whole or not at all.
bool CopyBookFile(const QString &dataFile, const QString &target, QString &error,
                  IProgressTaskCallback *progress = nullptr);

// Why target cannot take a backup of the book: it is the book itself (by any name), the book's
// journal, a safety copy or another database file. Empty when it can.
QString BackupTargetProblem(const QString &dataFile, const QString &target);

// Backup: a consistent copy of the book packed into target (refused by BackupTargetProblem).
bool BackupBookFile(const QString &dataFile, const QString &target, QString &error,
                    IProgressTaskCallback *progress = nullptr);

// Whether a file can take the place of a book: it opens, it is undamaged, it is a book of this
// program and its version is one this build knows.
bool CheckBookForRestore(const QString &path, QString &error);

// Restore in two steps, so that the user is asked in between: Prepare expands and checks the
// backup beside the book without touching it; Commit keeps the former book as the safety copy and
// gives the expanded file the book's name in one step, under the engine's exclusive lock of the
// book (a kill leaves the former book or the restored one, whole). A book in the engine's
// write-ahead mode is copied aside and written over through the engine instead.
class TBookRestore
{
public:
    explicit TBookRestore(const QString &dataFile);
    ~TBookRestore();

    bool Prepare(const QString &backupFile, QString &error, IProgressTaskCallback *progress = nullptr);
    // The book's own connection must be closed before.
    bool Commit(const QString &safetyCopy, QString &error, IProgressTaskCallback *progress = nullptr);

private:
    bool commitThroughEngine(const QString &safetyCopy, QString &error, IProgressTaskCallback *progress);

    QString dataFile_;
    std::unique_ptr<TToolTempFile> expanded_;
};

// Compaction: a safety copy, then the engine's compaction of the book in one transaction. The
// book's own connection must be closed before.
bool CompactBookFile(const QString &dataFile, const QString &safetyCopy, QString &error,
                     IProgressTaskCallback *progress = nullptr);

// What a rebuild keeps of the current book (a set bit keeps that data).
enum TRebuildKeepFlag : int {
    rkUsers = 1,
    rkParts = 2,
    rkCustomers = 4,
    rkProviders = 8,
    rkOtherUnits = 16,
    rkStoreRooms = 32,
    rkHeadings = 64,
    rkAll = 127,
};
enum class TRebuildKind { Blank = 0, FromCurrent = 1, FromBalances = 2 };

// Writes a new book at target from the template (script; empty reads it from the resource
// library): blank, or with the current book's rows without its documents and without the master
// data not kept. The copied rows are counted and summed against the current book afterwards.
// An existing target is refused and left unchanged.
bool RebuildBookFile(const QString &dataFile, const QString &target, TRebuildKind kind, int keepFlags,
                     QString &error, IProgressTaskCallback *progress = nullptr,
                     const QByteArray &script = {});

// The message for a disk with no room left for path: the folder and the disk, in the user's words.
QString DiskFullText(const QString &path);

// Why a file operation failed, in the user's words, from the system's error number or a file
// device's error; the system's own text goes to the log.
QString FileFailureReason(int error);
QString FileFailureReason(const QIODevice &device);

// Where the safety copies of a book go: the folder "backup" beside the data file.
QString BookBackupFolder(const QString &dataFile);

} // namespace zq
