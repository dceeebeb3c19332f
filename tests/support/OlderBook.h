#pragma once
// Books as an older build made them, for the conversions at opening.
#include <QStringList>

namespace zq::test {

// The statements that turn a new file book into one of revision 12 with the same stock and
// figures: the parts' figures in a table of their own and the stock table with the rooms' rows
// alone. Its figure triggers are left as this build's (a test that needs them otherwise says so).
QStringList FileBookRevision12();

} // namespace zq::test
