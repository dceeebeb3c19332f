#pragma once
// Books as an older build made them, for the conversions at opening.
#include <QStringList>

namespace zq::test {

// The statements that turn a new file book into one of revision 12 with the same stock and
// figures: the parts' figures in a table of their own and the stock table with the rooms' rows
// alone. Its figure triggers are left as this build's (a test that needs them otherwise says so).
QStringList FileBookRevision12();

// The statements that turn a new server book into one of revision 17 with the same stock and
// figures: the parts' figures in a table of their own (what read them reads the table), the stock
// table with the rooms' rows alone, and per statement on the stock rows a stock trigger and a figure
// trigger that (as stand-ins) keep nothing, which shows whether opening makes this build's again.
QStringList ServerBookRevision17();

} // namespace zq::test
