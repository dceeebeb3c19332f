#pragma once
// The page-setup dialog: paper kind and size in centimetres, continuous feed, orientation and
// margins. TFmPageSetup edits the print preview's own paper; TFmCommPageSetup (its own file)
// edits a page-setting record.
#include <QDialog>
#include <QPageSize>
#include <QStringList>

#include "framework/comm/PaperSetting.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zq {

class TMoneyEdit;

// The 67 paper names, index = TPaperType ("Letter" .. "Custom").
const QStringList &PaperTypeNames();
// Width and height of a paper kind in tenths of a millimetre; 0 x 0 for custom paper.
QSize PaperTypeSizeLoMetric(int paperType);
// The Qt page size of a setting: the kind's standard size, or the setting's own millimetres for
// custom paper and continuous feed.
QPageSize PaperPageSize(const TPaperSetting &setting);

// Centimetres as the size edits show them: "0.## 厘米".
QString CentimetreText(double centimetres);
// Millimetres from such a text (the number before "厘米", or the whole text without it);
// 0 when it cannot be read.
int CentimetreTextToMM(const QString &text);

class TFmPageSetup : public QDialog
{
public:
    explicit TFmPageSetup(QWidget *parent = nullptr);

    // Margins in millimetres.
    int MarginTopMM() const;
    int MarginLeftMM() const;
    int MarginBottomMM() const;
    int MarginRightMM() const;
    void SetMarginTopMM(int mm);
    void SetMarginLeftMM(int mm);
    void SetMarginBottomMM(int mm);
    void SetMarginRightMM(int mm);
    bool Landscape() const;
    void SetLandscape(bool landscape);
    int PaperType() const;
    void SetPaperType(int type);
    int PaperWidthMM() const;
    int PaperHeightMM() const;
    bool AutoHeight() const;
    void SetAutoHeight(bool on);

    // Fills the paper list with the 67 names (the preview does it for its own dialog).
    void FillPaperNames();

    QCheckBox *EIsAutoHeight;
    QComboBox *EPageSize;
    QLineEdit *EPaperWidth;
    QLineEdit *EPaperHight;
    QLabel *LPaperHight;
    QGroupBox *EOrientation;
    QRadioButton *EPortrait;
    QRadioButton *ELandscape;
    TMoneyEdit *EMarginTop;
    TMoneyEdit *EMarginBottom;
    TMoneyEdit *EMarginLeft;
    TMoneyEdit *EMarginRight;
    QPushButton *BtOK;
    QPushButton *BtCancel;

protected:
    void EIsAutoHeightClick();
    void EPageSizeChange();
    // Room for the extra controls of a derived dialog, below the margins.
    QWidget *ExtraArea() const { return extra_; }

private:
    QWidget *extra_;
};

} // namespace zq
