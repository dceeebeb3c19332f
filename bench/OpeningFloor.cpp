// The floor of bench_opening's start, as a program of its own so that its start-up is that of a
// small Qt program on the raw engine: the bare window on the book, then "window NS" on stdout (NS:
// the moment it was painted, in nanoseconds of the machine's steady clock) and exit.
//
//   bench_opening_floor FILE | bench_opening_floor --server CONNINFO
#include <QApplication>

#include <chrono>
#include <cstdio>

#include "BareWindow.h"

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool server = args.value(0) == QLatin1String("--server");
    const bool shown =
        server ? zq::bench::BareServerWindow(args.value(1)) : zq::bench::BareFileWindow(args.value(0));
    if (!shown)
        return 1;
    std::printf("window %lld\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                           std::chrono::steady_clock::now().time_since_epoch())
                                           .count()));
    return 0;
}
