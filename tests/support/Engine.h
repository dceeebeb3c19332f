#pragma once
// The two engines a book lives on; every suite over a book runs once on each.
// Kept apart from the book fixtures so that tests below the account-book layer can use it.
#include <string>

#include <gtest/gtest.h>

namespace zq::test {

enum class Engine { Sqlite, Postgres };

// Test-name suffixes: "Sqlite"/"Postgres", or "File"/"Server" for the suites named after the
// two kinds of book.
std::string EngineName(const testing::TestParamInfo<Engine> &info);
std::string BookKindName(const testing::TestParamInfo<Engine> &info);

inline auto BothEngines()
{
    return testing::Values(Engine::Sqlite, Engine::Postgres);
}

} // namespace zq::test
