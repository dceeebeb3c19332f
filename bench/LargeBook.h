#pragma once
// What the benchmarks on the large account book share: a user holding every right, the book
// itself, written by bench_book's generator (beside the benchmark) unless one is named, and the
// median of their timed rounds.
//
//   bench_X [--scale X] [--book FILE] [--small-book FILE] [benchmark options]
// (ZQ_BENCH_SCALE, 1 = the full size). Benchmarks of how a list grows with the book also use a
// small book, a tenth of the size unless one is named.
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "framework/comm/ProcessMemory.h"
#include "tools/ToolUser.h"

namespace zq::bench {

// The middle of the times (the upper one of an even count); 0 for none.
inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct TLargeBook
{
    QString file;             // the book to open
    QString smallFile;        // the small book, when asked for
    std::vector<char *> rest; // the arguments left for the benchmark library
    QTemporaryDir dir;        // holds a generated book for the run
};

inline bool GenerateBook(const QString &file, const QString &scale)
{
    const QString generator = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_book");
    if (QProcess::execute(
            generator, {QStringLiteral("--generate-sqlite"), file, QStringLiteral("--scale"), scale}) != 0) {
        std::fprintf(stderr, "cannot write the large book with %s\n", qPrintable(generator));
        return false;
    }
    return true;
}

// Reads --scale, --book and --small-book out of argv and writes the books not named into book.dir
// (the large one only when needed, the small one only when alsoSmall). False (with a message) when
// the generator fails. The process keeps freed memory as the program's does.
inline bool PrepareLargeBook(int argc, char **argv, TLargeBook &book, bool alsoSmall = false,
                             bool needed = true)
{
    KeepFreedMemoryForReuse();
    QString scale = qEnvironmentVariable("ZQ_BENCH_SCALE", QStringLiteral("1"));
    book.rest = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (a == "--scale" && i + 1 < argc)
            scale = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--book" && i + 1 < argc)
            book.file = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--small-book" && i + 1 < argc)
            book.smallFile = QString::fromLocal8Bit(argv[++i]);
        else
            book.rest.push_back(argv[i]);
    }
    if (book.file.isEmpty() && needed) {
        book.file = book.dir.filePath(QStringLiteral("large.zdb"));
        if (!GenerateBook(book.file, scale))
            return false;
    }
    if (alsoSmall && book.smallFile.isEmpty()) {
        book.smallFile = book.dir.filePath(QStringLiteral("small.zdb"));
        if (!GenerateBook(book.smallFile, QString::number(scale.toDouble() / 10)))
            return false;
    }
    return true;
}

} // namespace zq::bench
