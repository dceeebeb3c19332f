#pragma once
// The form of an income or expense heading ("会计科目"): number with its "科目编号>>" button,
// name (required), the direction it was made with (read only), and the frame every record form
// shares. It works on a private copy, so the heading's folder and direction always come from the
// heading.
#include "FmRecord.h"
#include "framework/comm/AccountBookIntf.h"

class QLineEdit;
class QPushButton;

namespace zq {

class TAccountHeadingElement;

class TFmAccountHeading : public TFmRecord
{
public:
    explicit TFmAccountHeading(QWidget *parent = nullptr);
    ~TFmAccountHeading() override;

    HResult LoadFromElement(IInterface *element) override;
    HResult SaveToElement(IInterface *element) override;
    void SetAccountBook(ISqlAccountBookElement *book) { book_ = WeakRef<ISqlAccountBookElement>(book); }

    void SetNumber();

    QPushButton *LCustSN;
    QLineEdit *ESerialCode;
    QLineEdit *EHeadingName;
    QLineEdit *EAccountHeadType;

protected:
    bool Validate() override;
    void FillHoldMenu(QMenu *) override {}
    void ModeChanged(bool isNew) override;

private:
    Ref<TAccountHeadingElement> copy_;
    WeakRef<ISqlAccountBookElement> book_;
};

} // namespace zq
