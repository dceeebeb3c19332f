/*
 * Turns the engine parameter into a test-name suffix; GoogleTest needs these unique and free of
 * punctuation.
 */
#include "Engine.h"

namespace zq::test {

std::string EngineName(const testing::TestParamInfo<Engine> &info)
{
    return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
}

std::string BookKindName(const testing::TestParamInfo<Engine> &info)
{
    return info.param == Engine::Sqlite ? "File" : "Server";
}

} // namespace zq::test
