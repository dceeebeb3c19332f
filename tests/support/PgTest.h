#pragma once
#include <QString>

namespace zq::test {

// Connection string of the throw-away PostgreSQL server started by the test run, or an
// empty string when none runs (a test run outside CTest). Under CI a missing server is a
// failure, not a skip.
QString pgConnInfo();

} // namespace zq::test

// Skips the current test when no server runs outside CTest and CI; fails it under either,
// since there the run starts the server itself.
#define ZQ_REQUIRE_PG()                                                                                      \
    do {                                                                                                     \
        if (::zq::test::pgConnInfo().isEmpty()) {                                                            \
            if (qEnvironmentVariableIsSet("CI") || qEnvironmentVariableIsSet("ZQ_PG_INFO"))                  \
                FAIL() << "no PostgreSQL test server (ZQ_PG_INFO)";                                          \
            GTEST_SKIP() << "no PostgreSQL test server; run through ctest";                                  \
        }                                                                                                    \
    } while (0)
