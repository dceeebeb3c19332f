#include "VoucherManagerInstall.h"

#include "MoneyLists.h"
#include "framework/comm/DocumentManagerServices.h"

namespace zq {

void InstallVoucherManagers(bool install)
{
    TDocumentManagerServices s;
    if (install) {
        s.NewManager = [](ISqlAccountBookElement *book, const Guid &manager) {
            return NewVoucherManager(book, manager);
        };
        s.LoadDocument = [](ISqlAccountBookElement *book, const Guid &manager, const Guid &id) {
            return LoadVoucher(book, manager, id);
        };
    }
    SetDocumentManagerServices(s);
}

} // namespace zq
