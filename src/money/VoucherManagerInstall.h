#pragma once
// Installs the registry of document kinds (every kind's entry: the stock documents' and the money
// documents') and the document managers the product books register at every login. Called once
// at start-up; false uninstalls the managers and leaves the registry.
namespace zq {

void InstallDocumentKinds();
void InstallVoucherManagers(bool install = true);

} // namespace zq
