#pragma once
// A cold start for the operating system too: a file's pages dropped from its page cache, so that
// the next read comes from the disk.
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <vector>

namespace zq::bench {

// The share of the file's pages the page cache holds (0 .. 1), -1 when it cannot tell.
inline double ResidentShare(int fd, off_t size)
{
    if (size <= 0)
        return 0;
    void *map = mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED)
        return -1;
    const long page = sysconf(_SC_PAGESIZE);
    std::vector<unsigned char> in((size_t(size) + size_t(page) - 1) / size_t(page));
    double share = -1;
    if (mincore(map, size_t(size), in.data()) == 0) {
        size_t resident = 0;
        for (unsigned char c : in)
            resident += c & 1;
        share = double(resident) / double(in.size());
    }
    munmap(map, size_t(size));
    return share;
}

// Writes the file's dirty pages out and asks the kernel to drop its cached pages (only clean
// pages no process maps can go). Answers the share still cached afterwards, -1 when the file
// could not be opened or the kernel refused.
inline double DropFromOsCache(const QString &file)
{
    const int fd = open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    double share = -1;
    if (fsync(fd) == 0 && posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0)
        share = ResidentShare(fd, lseek(fd, 0, SEEK_END));
    close(fd);
    return share;
}

// What the drop leaves cached, for a benchmark's label: the whole cache (the program's own files
// among them) is not dropped, since that needs root and touches the whole machine.
inline const char *WholeCacheNote()
{
    return access("/proc/sys/vm/drop_caches", W_OK) == 0
               ? "the rest of the OS cache kept (drop_caches writable but not used: it empties the whole "
                 "machine's cache)"
               : "the rest of the OS cache kept (drop_caches needs root: unavailable)";
}

} // namespace zq::bench
