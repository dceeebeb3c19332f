#pragma once
// The forms hand themselves to the engine, which opens them through the tables of makers it
// declares (DocumentFormMakers, MoneyFormMakers, ReportFormMakers) and never includes a form: the
// program and the window tests call this once at start-up.

namespace zq {

void InstallForms();

} // namespace zq
