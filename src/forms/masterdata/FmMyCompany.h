#pragma once
// The dialog "本公司" over the dealer's own company record.
#include <functional>

#include "FmRecord.h"
#include "masterdata/MyCompany.h"

class QLineEdit;
class QPlainTextEdit;

namespace zq {

// The dialog "本公司".
class TFmMyCompany : public TEditDialog
{
public:
    TFmMyCompany();
    ~TFmMyCompany() override;

    HResult LoadFromElement(IInterface *element) override;
    HResult SaveToElement(IInterface *element) override;
    int ShowForEdit() override;
    int ShowForNew() override { return ShowForEdit(); }

    void FillForm(TMyCompanyElement *element);
    void FillElement(TMyCompanyElement *element);
    // False (with the message) when the company name is empty.
    bool CheckInput();

    // How the dialog is run: true for OK. Tests replace it.
    using Runner = std::function<bool(TFmMyCompany &)>;
    static void SetRunner(Runner runner);

    QLineEdit *Edit(int field) const { return edits_[field]; }

private:
    QLineEdit *edits_[TMyCompanyElement::FieldCount] = {};
    QPlainTextEdit *employees_ = nullptr;
    QPlainTextEdit *comments_ = nullptr;
    Ref<TMyCompanyElement> copy_;
};

} // namespace zq
