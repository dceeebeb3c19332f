#pragma once
// The part's edit form "配件" and the dialog of the part numbering rule. The form works on a copy
// of the part, offers the next part number, the place of origin chosen among the providers, and,
// while parts are entered one after another, keeps the chosen fields for the next one.
#include "FmRecord.h"
#include "masterdata/Ware.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace zq {

class TMoneyEdit;

class TFmWare : public TFmRecord
{
public:
    explicit TFmWare(QWidget *parent = nullptr);

    HResult LoadFromElement(IInterface *element) override;
    HResult SaveToElement(IInterface *element) override;

    // "配件编号>>", "原厂编码>>", "产地...": what the buttons do.
    void SetNumber();
    void CopyNumberToFactorySN();
    void ChooseManufacturer();
    // The numbering rule dialog of the keep menu; true when a rule was stored.
    bool EditNumberRule();

    QPushButton *LSerialCode;
    QLineEdit *ESerialCode;
    QLineEdit *EFactorySN;
    QLabel *LWareName;
    QLineEdit *EWareName;
    QLineEdit *EOtherDeploy;
    QLineEdit *EManufacturer_Name;
    QLineEdit *EApplyFor;
    QComboBox *EUnitName;
    QRadioButton *EUnitisDecimal[2];
    TMoneyEdit *EInPrice;
    TMoneyEdit *EOutPrice;
    QLineEdit *EImgURL;
    TWareElement *Copy() const { return copy_.get(); }

protected:
    bool Validate() override;
    void FillHoldMenu(QMenu *menu) override;
    void ModeChanged(bool isNew) override;

private:
    int holdMask();
    Ref<TWareElement> copy_;
    QString autoNumber_; // the number the program proposed, while the box still holds it
    // Whether the user may see (and so set) the reference purchase and sale prices.
    bool seesIn_ = true, seesOut_ = true;
};

// "配件自动编号规则": the prefix and the style of the part numbers.
class TFmWareAutoSNRule : public QDialog
{
public:
    explicit TFmWareAutoSNRule(QWidget *parent = nullptr);

    // Shows the stored rule; on OK stores what the dialog holds. True when stored.
    static bool Edit();

    void OkClicked();
    void NoPrefixClicked();
    QString Prefix() const;
    int Style() const;

    QLineEdit *EPreSN;
    QCheckBox *ENoPreSN;
    QRadioButton *ESNStyle[3];
    QString BalloonTitle;
};

} // namespace zq
