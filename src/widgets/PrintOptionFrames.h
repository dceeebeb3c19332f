#pragma once
// The print options beside the preview, one frame for lists and one for documents: the widgets the
// print operations of the engine hold (framework/opclass/CellsetPrint.h, DocumentPrint.h).
#include <QWidget>

#include "framework/opclass/CellsetPrint.h"
#include "framework/opclass/DocumentPrint.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QButtonGroup;
class QLayout;
class QLabel;
class QToolButton;

namespace zq {

// Gives the print operations these frames (PrintOptionFrameMakers); the program does it at start-up.
void InstallPrintOptionFrames();

// What every print-options frame starts with: the title group ("默认标题" / "自定义" and the
// title) and the body size group with its sample; the caption edit selects "自定义".
struct TPrintTitleControls
{
    QRadioButton *EIsDefaultCaption = nullptr;
    QRadioButton *EIsCustCaption = nullptr;
    QLineEdit *EPrintCaption = nullptr;
    QButtonGroup *EGridFontSize = nullptr;
    QLabel *Sample = nullptr;

    void Build(QWidget *frame, QLayout *layout);
    // Options to controls: a caption selects "自定义"; a size outside 0..4 shows "中".
    void Show(const QString &caption, int sizeIndex);
    // Controls to options: the caption (empty for "默认标题") and the size index.
    void Read(QString &caption, int &sizeIndex) const;
    void ShowSample(int index);
};

// A print-options frame as the print operations hold it: a widget that answers only
// ISynchronizationAble, owned by its parent widget (no reference count).
class TPrintOptionFrame : public QWidget, public ISynchronizationAble
{
public:
    using QWidget::QWidget;

    HResult queryInterface(const Guid &iid, void **out) override;
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    int GetState() override { return 0; }
    void SetState(int) override {}
};

// The print options beside the preview.
class TFrmCellsetPrintLayer : public TPrintOptionFrame
{
public:
    explicit TFrmCellsetPrintLayer(TCellsetPrintOptions *options, QWidget *parent = nullptr);

    // 0 options to controls, 1 controls to options; 1 for anything else.
    HResult Synchronize(int direction, IProgressTaskCallback *progress) override;
    bool IsOutdated() override { return false; }

    QRadioButton *EIsDefaultCaption;
    QRadioButton *EIsCustCaption;
    QLineEdit *EPrintCaption;
    QButtonGroup *EGridFontSize;
    QLabel *ESample;
    QCheckBox *EbPrintSumPerPage;
    QCheckBox *EbPrintFoot;
    QCheckBox *EbPrintExtComments;
    QPlainTextEdit *EExtComments;

private:
    TPrintTitleControls title_;
    TCellsetPrintOptions *options_;
};

// The print options beside the preview: title, table font size, the kind's switches and the
// button that stores them as the user's defaults.
class TFrmVoucherPrintLayer : public TPrintOptionFrame
{
public:
    TFrmVoucherPrintLayer(const TVoucherPrintKind &kind, TVoucherPrintOptions *options,
                          std::function<void()> save, QWidget *parent = nullptr);

    // 0 options to controls, 1 controls to options; 1 for anything else.
    HResult Synchronize(int direction, IProgressTaskCallback *progress) override;
    bool IsOutdated() override { return true; }

    QRadioButton *EIsDefaultCaption;
    QRadioButton *EIsCustCaption;
    QLineEdit *EPrintCaption;
    QButtonGroup *EGridFontSize;
    QLabel *StaticText1;
    QMap<QString, QCheckBox *> SwitchBoxes; // by switch name
    QToolButton *SpeedButton1;

private:
    TPrintTitleControls title_;
    TVoucherPrintOptions *options_;
};

} // namespace zq
