#pragma once
// A critical message of one of the given log categories is a fault of the program that the
// program itself survives (it logs and goes on): the test that was running fails with its text.
#include <cstdio>
#include <vector>

#include <QtGlobal>
#include <gtest/gtest.h>

namespace zq::test {

inline void FailTestsOnFaultLogs(std::vector<const char *> categories)
{
    static std::vector<const char *> failing;
    static QtMessageHandler previous = nullptr;
    failing = std::move(categories);
    previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (type == QtCriticalMsg && context.category)
                for (const char *category : failing)
                    if (qstrcmp(context.category, category) == 0)
                        ADD_FAILURE() << text.toStdString();
            if (previous)
                previous(type, context, text);
            else
                fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
        });
}

} // namespace zq::test
