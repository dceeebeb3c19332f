#pragma once
// The edit form of customers, providers, other units and store rooms: one form built from the
// kind's description (RecordKind.h: its boxes, captions, limits and checks). It works on a copy
// of the record: filled from the record, written back on OK; the record saves itself.
#include <QHash>

#include "FmRecord.h"
#include "masterdata/MasterRecord.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace zq {

class TIntEdit;
class TMoneyEdit;

class TFmMasterRecord : public TFmRecord
{
public:
    explicit TFmMasterRecord(const TRecordKind &kind, QWidget *parent = nullptr);
    // Makes the controls (the kind's own among them); once, after construction.
    void Build();

    HResult LoadFromElement(IInterface *element) override;
    HResult SaveToElement(IInterface *element) override;

    // The box of a column (a text or money box), null when the form has none.
    QLineEdit *Box(const QString &column) const { return boxes_.value(column); }
    TMoneyEdit *MoneyBox(const QString &column) const;
    QPushButton *LNumber = nullptr; // "客户编号>>", or null
    QLineEdit *ESerialCode = nullptr;
    QLineEdit *EName = nullptr;
    QLabel *LFullName = nullptr;
    const TRecordKind &Kind() const { return kind_; }
    TMasterRecord *Copy() const { return copy_.get(); }
    // The number button.
    void SetNumber();

protected:
    bool Validate() override;
    void FillHoldMenu(QMenu *menu) override;
    // Controls of the kind's own below the boxes; its fields filled and written back.
    virtual void AddKindControls(QGridLayout *grid, int row) { (void)grid, (void)row; }
    virtual void FillKindControls(TMasterRecord *record) { (void)record; }
    virtual void WriteKindControls(TMasterRecord *record) { (void)record; }
    int holdMask();

    const TRecordKind &kind_;
    Ref<TMasterRecord> copy_;

private:
    TMasterRecord *recordOf(IInterface *element) const;
    QHash<QString, QLineEdit *> boxes_;
};

// The customer's form: the shared one with the price rule.
class TFmCustomer : public TFmMasterRecord
{
public:
    explicit TFmCustomer(const TRecordKind &kind, QWidget *parent = nullptr);

    QRadioButton *PriceStyleItem(int index) const { return styles_[index]; }
    TIntEdit *EPriceRate1 = nullptr;
    TIntEdit *EPriceRate2 = nullptr;
    // Shows the rate box of the chosen style only.
    void UpdateRates();

protected:
    void AddKindControls(QGridLayout *grid, int row) override;
    void FillKindControls(TMasterRecord *record) override;
    void WriteKindControls(TMasterRecord *record) override;

private:
    int chosenStyle() const;
    QRadioButton *styles_[3] = {};
};

// The form of a kind as an edit dialog; null for a kind without a form.
Ref<IEditDialog> NewRecordForm(const TRecordKind &kind);

} // namespace zq
