#pragma once

namespace zq {

// Publishes the report folders to the product books and the stock lists, statements and ledgers
// to the store rooms, parts, customers and providers that link to them; false takes them back.
void InstallReports(bool install = true);

} // namespace zq
