// The account-book suites of the shared fixtures, on both engines.
#include "support/BookFixture.h"
#include "support/UserBook.h"

namespace zq::test {

INSTANTIATE_TEST_SUITE_P(Engines, BookTest, BothEngines(), EngineName);
INSTANTIATE_TEST_SUITE_P(Engines, UserBookTest, BothEngines(), BookKindName);

} // namespace zq::test
