/*
 * Supplies the voucher side of the document framework: the list of kinds and two callbacks that
 * build a manager or load one voucher.
 */
#include "VoucherManagerInstall.h"

#include "MoneyLists.h"
#include "framework/comm/DocumentManagerServices.h"

namespace zq {

void InstallDocumentKinds()
{
    std::vector<TDocumentKind> kinds = StockDocumentKinds();
    for (TDocumentKind &kind : MoneyDocumentKinds())
        kinds.push_back(std::move(kind));
    SetDocumentKinds(std::move(kinds));
}

void InstallVoucherManagers(bool install)
{
    TDocumentManagerServices s;
    if (install) {
        // A registry that already has kinds is kept as it is.
        if (DocumentKinds().empty())
            InstallDocumentKinds();
        s.NewManager = [](ISqlAccountBookElement *book, const Guid &manager) {
            return NewVoucherManager(book, manager);
        };
        s.LoadDocument = [](ISqlAccountBookElement *book, const Guid &manager, const Guid &id) {
            return LoadVoucher(book, manager, id);
        };
    }
    // On uninstall, s carries neither callback and replaces whatever was set before.
    SetDocumentManagerServices(s);
}

} // namespace zq
