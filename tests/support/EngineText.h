#pragma once
// The engines' own English, which a message to the user must not carry (it goes to the log).
#include <QString>

namespace zq::test {

inline bool HasEngineText(const QString &text)
{
    static const char *const phrases[] = {
        "no such table",  "no such column",    "database is locked", "not authorized",    "NUL character",
        "disk I/O error", "malformed",         "constraint failed",  "readonly database", "SQL logic error",
        "syntax error",   "out of memory",     "unable to open",     "does not exist",    "violates",
        "server closed",  "could not connect", "is not a database",  "interrupted",
    };
    for (const char *phrase : phrases)
        if (text.contains(QLatin1String(phrase), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace zq::test
