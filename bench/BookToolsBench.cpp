// Backup and restore of the large file book against a plain copy of the book file plus zlib
// compressing the same bytes, measured in the same run; restore is also set against a plain copy
// plus zlib expanding the backup, the least a restore must do. The report gives the medians and
// the ratios.
//
//   bench_booktools [--scale X] [--book FILE] [benchmark options]
// Without --book the large file book is written first by bench_book's generator (beside this
// program), at the scale given (ZQ_BENCH_SCALE, 1 = the full size).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include "LargeBook.h"
#include <unistd.h>
#include <zlib.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "accountbook/BookFileTools.h"

using namespace zq;

namespace {

QString g_book;   // the large book, never written
QString g_work;   // a copy of it that restores write over
QString g_backup; // the program's backup of the book
QTemporaryDir *g_dir = nullptr;

QString temp(const char *name)
{
    return g_dir->filePath(QString::fromLatin1(name));
}

// Plain copy through a buffer of the backup's chunk size, flushed to disk as the tools do.
bool plainCopy(const QString &from, const QString &to)
{
    QFile in(from), out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    std::vector<char> buf(kBackupChunk);
    for (;;) {
        const qint64 n = in.read(buf.data(), qint64(buf.size()));
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (out.write(buf.data(), n) != n)
            return false;
    }
    out.flush();
    return ::fsync(out.handle()) == 0;
}

// The file through zlib (default level, or expanding) into a file, chunk by chunk.
bool zlibFile(const QString &from, const QString &to, bool pack)
{
    QFile in(from), out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    z_stream z{};
    if ((pack ? deflateInit(&z, Z_DEFAULT_COMPRESSION) : inflateInit(&z)) != Z_OK)
        return false;
    std::vector<unsigned char> src(kBackupChunk), dst(kBackupChunk);
    int rc = Z_OK;
    bool ok = true;
    for (bool end = false; ok && !end && rc != Z_STREAM_END;) {
        const qint64 n = in.read(reinterpret_cast<char *>(src.data()), qint64(src.size()));
        end = n <= 0;
        z.next_in = src.data();
        z.avail_in = uInt(std::max<qint64>(n, 0));
        do {
            z.next_out = dst.data();
            z.avail_out = uInt(dst.size());
            rc = pack ? deflate(&z, end ? Z_FINISH : Z_NO_FLUSH) : inflate(&z, Z_NO_FLUSH);
            const qint64 made = qint64(dst.size() - z.avail_out);
            if (out.write(reinterpret_cast<char *>(dst.data()), made) != made)
                ok = false;
        } while (ok && z.avail_out == 0);
    }
    pack ? deflateEnd(&z) : inflateEnd(&z);
    out.flush();
    return ok && rc == Z_STREAM_END && ::fsync(out.handle()) == 0;
}

double seconds(const std::function<bool()> &work, bool &ok)
{
    QElapsedTimer t;
    t.start();
    ok = work();
    return double(t.nsecsElapsed()) / 1e9;
}

// Alternates the program's work and the anchor's in each iteration; the benchmark's time is the
// program's.
void compare(benchmark::State &state, const std::function<bool(QString &)> &program,
             const std::function<bool()> &anchor, const std::function<bool()> &expandAnchor = {})
{
    std::vector<double> p, a, e;
    for (auto _ : state) {
        QString error;
        bool ok = false;
        const double tp = seconds([&] { return program(error); }, ok);
        if (!ok) {
            state.SkipWithError(("the program failed: " + error.toStdString()).c_str());
            return;
        }
        const double ta = seconds(anchor, ok);
        if (!ok) {
            state.SkipWithError("the plain copy and zlib failed");
            return;
        }
        if (expandAnchor) {
            e.push_back(seconds(expandAnchor, ok));
            if (!ok) {
                state.SkipWithError("the plain copy and zlib failed");
                return;
            }
        }
        p.push_back(tp);
        a.push_back(ta);
        state.SetIterationTime(tp);
    }
    const double pm = bench::Median(p), am = bench::Median(a);
    state.counters["program_ms"] = pm * 1e3;
    state.counters["copy_zlib_ms"] = am * 1e3;
    state.counters["ratio"] = am > 0 ? pm / am : 0;
    if (!e.empty()) {
        const double em = bench::Median(e);
        state.counters["copy_unzip_ms"] = em * 1e3;
        state.counters["ratio_unzip"] = em > 0 ? pm / em : 0;
    }
    state.counters["book_MB"] = double(QFileInfo(g_book).size()) / 1e6;
}

bool copyAndPack()
{
    return plainCopy(g_book, temp("anchor.copy")) && zlibFile(g_book, temp("anchor.z"), true);
}

void BM_Backup(benchmark::State &state)
{
    const QString target = temp("timed.bak");
    compare(
        state,
        [&](QString &error) {
            QFile::remove(target);
            return BackupBookFile(g_book, target, error);
        },
        copyAndPack);
}

void BM_Restore(benchmark::State &state)
{
    const QString safety = temp("safety.zdb");
    compare(
        state,
        [&](QString &error) {
            QFile::remove(safety);
            TBookRestore restore(g_work);
            return restore.Prepare(g_backup, error) && restore.Commit(safety, error);
        },
        copyAndPack,
        [] {
            return plainCopy(g_book, temp("anchor.copy")) && zlibFile(g_backup, temp("anchor.raw"), false);
        });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::TLargeBook large;
    if (!bench::PrepareLargeBook(argc, argv, large))
        return 1;
    g_dir = &large.dir;
    g_book = large.file;
    g_work = temp("work.zdb");
    g_backup = temp("book.bak");
    QString error;
    if (!QFile::copy(g_book, g_work) || !BackupBookFile(g_book, g_backup, error)) {
        std::fprintf(stderr, "cannot prepare the backup of %s: %s\n", qPrintable(g_book), qPrintable(error));
        return 1;
    }
    // Targets: a backup within 2x of the copy plus packing, a restore within 1.5x of the copy plus
    // expansion (ratio_unzip).
    benchmark::RegisterBenchmark("BookTools/Backup", BM_Backup)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("BookTools/Restore", BM_Restore)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    int n = int(large.rest.size());
    benchmark::Initialize(&n, large.rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
