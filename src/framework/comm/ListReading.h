#pragma once
// How a long list is read: its first screen's rows before it is drawn, the rest afterwards.

namespace zq {

// The rows a long list reads before its first screen is drawn: a screen of the tallest window and
// the rows its column widths are measured from. The rest are read after the first paint; a server
// cursor hands over this many first, then its usual chunks.
inline constexpr int ListFirstRows = 100;

} // namespace zq
