// The master-data suite of the shared fixtures, on both engines.
#include "support/MasterFixture.h"

namespace zq::test {

INSTANTIATE_TEST_SUITE_P(Engines, MasterDataTest, BothEngines(), BookKindName);

} // namespace zq::test
