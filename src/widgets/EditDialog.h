#pragma once
// The base of the record and document forms an element hands out (IEditDialog).
#include <QDialog>

#include "framework/comm/ActionIntf.h"

namespace zq {

// An edit dialog as its element (a record or a document) hands it out: counted by the references
// to it, deleted with the last one. Made through NewEditDialog.
class TEditDialog : public QDialog, public IEditDialog
{
public:
    using QDialog::QDialog;

    HResult queryInterface(const Guid &iid, void **out) override;
    uint32_t addRef() override { return ++refs_; }
    uint32_t release() override;

private:
    uint32_t refs_ = 0;
};

// A new dialog of class Form, held by the reference returned.
template <class Form, class... Args> Ref<IEditDialog> NewEditDialog(Args &&...args)
{
    return Ref<IEditDialog>(static_cast<IEditDialog *>(new Form(std::forward<Args>(args)...)));
}

} // namespace zq
