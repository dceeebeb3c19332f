#pragma once
// Installs what the account books need of line sets and price guides. Called once at start-up,
// before any book parses a stored line set.
namespace zq {

void InstallDocumentLines();

} // namespace zq
