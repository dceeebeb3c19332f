#pragma once
// Values the tests write in many places: money from a literal, a text printed as text in a
// failure message.
#include "framework/comm/Currency.h"

#include <QString>
#include <ostream>

namespace zq::test {

// Money from a literal the test knows to be valid ("12.50").
inline Currency money(const char *text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

} // namespace zq::test

// GoogleTest prints a QString as its text, not as bytes.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
