#pragma once
// Puts the list control and the folder tree into the main window and its task panel.
namespace zq {

// Installs the factories of the main window's list view and the task panel's folder tree.
void InstallControlViews();

} // namespace zq
