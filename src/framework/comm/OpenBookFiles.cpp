/*
 * Counts, per file, the marks this process holds on open books, and tells whether a path names one
 * of them. Files are compared by device and inode, so a relative path or a link matches too. Marks
 * and look-ups share one table behind a mutex.
 */
#include "OpenBookFiles.h"

#include <sys/stat.h>

#include <mutex>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include "Format.h"

namespace zq {

namespace {

struct TFileKey
{
    quint64 device = 0, inode = 0;
    bool operator==(const TFileKey &) const = default;
};

size_t qHash(const TFileKey &key, size_t seed = 0)
{
    return ::qHash(key.device, seed) ^ ::qHash(key.inode, seed);
}

bool keyOf(const QString &path, TFileKey &key)
{
    struct stat info
    {
    };
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    key = {quint64(info.st_dev), quint64(info.st_ino)};
    return true;
}

std::mutex lock;
QHash<TFileKey, int> &openFiles()
{
    static QHash<TFileKey, int> files;
    return files;
}

} // namespace

TOpenBookFileMark::TOpenBookFileMark(const QString &path)
{
    TFileKey key;
    // With no file to identify, held_ stays false and the destructor leaves the counts alone.
    if (!keyOf(path, key))
        return;
    device_ = key.device;
    inode_ = key.inode;
    held_ = true;
    std::lock_guard<std::mutex> hold(lock);
    ++openFiles()[key];
}

TOpenBookFileMark::~TOpenBookFileMark()
{
    if (!held_)
        return;
    std::lock_guard<std::mutex> hold(lock);
    // Uses the identity saved at construction, as the path may since name another file.
    const TFileKey key{device_, inode_};
    // With two marks on a file, the first release leaves 1 and the second removes the entry, so
    // contains alone answers IsOpenBookFile.
    if (--openFiles()[key] <= 0)
        openFiles().remove(key);
}

bool IsOpenBookFile(const QString &path)
{
    TFileKey key;
    if (!keyOf(path, key))
        return false;
    std::lock_guard<std::mutex> hold(lock);
    return openFiles().contains(key);
}

QString OpenBookFileRefusal(const QString &path)
{
    if (!IsOpenBookFile(path))
        return {};
    return Format(QStringLiteral("%s 是正在使用的帐套文件,不能用在这里,请另选文件。"),
                  {QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())});
}

} // namespace zq
