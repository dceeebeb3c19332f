/*
 * Counts references to an edit dialog: queryInterface adds one, and the last release deletes the
 * dialog.
 */
#include "EditDialog.h"

namespace zq {

HResult TEditDialog::queryInterface(const Guid &iid, void **out)
{
    if (iid == IEditDialog::IID || iid == IInterface::IID) {
        *out = static_cast<IEditDialog *>(this);
        addRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

uint32_t TEditDialog::release()
{
    // Kept in a local because refs_ is gone after the delete.
    const uint32_t r = --refs_;
    if (r == 0)
        delete this;
    return r;
}

} // namespace zq
