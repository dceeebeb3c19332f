#pragma once
// Installs what the product books need of the master data: the module folders of a session,
// the own company, and the records and folders their look-ups load. Called once at start-up.
namespace zq {

void InstallMasterData();

} // namespace zq
