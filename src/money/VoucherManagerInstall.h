#pragma once
// Installs the document managers the product books register at every login: purchase receipts,
// sales issues, money received and money paid. Called once at start-up; false uninstalls.
namespace zq {

void InstallVoucherManagers(bool install = true);

} // namespace zq
