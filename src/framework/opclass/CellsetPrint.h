#pragma once
// Printing a list: the title on every page, the rows as a ruled table in the columns the list
// view shows, page totals or a grand total line, extra comments and the book's page foot.
#include <QWidget>

#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/PaperSetting.h"
#include "framework/comm/PaperSize.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QButtonGroup;
class QLayout;
class QLabel;

namespace zq {

struct TCellsetPrintOptions
{
    QString Caption; // empty: the list's caption
    int GridFontIndex = 2;
    bool PrintSumPerPage = false;
    bool PrintFoot = true;
    bool PrintExtComments = false;
    QString ExtComments;
};

// Body size in points of a size choice: 13, 12, 11, 10, 9; 11 for anything else.
int GridFontPoints(int index);

// The columns a list view bound to the list shows, in its order and widths; empty when no view
// shows the list.
TPrintColumns ViewPrintColumns(IInterface *list);

// The book a list belongs to: the list's own, else its first row's.
Ref<ISqlAccountBookElement> PrintBookOf(IInterface *list, ICellSet *cellSet);

// Paper height for continuous feed: the table with its caption, totals and title, and the foot.
int ContinuousTableHeightMM(int rows, int gridFontIndex, bool foot);

// Prints the list into the job (BeginDoc .. EndDoc); paper is applied first. S_OK; E_FAIL when
// the job could not start; S_FALSE when the page is too small for a single row.
HResult PrintCellsetJob(ICellSet *cellSet, IPrintDocument *doc, const TCellsetPrintOptions &options,
                        TPaperSetting paper, ISqlAccountBookElement *book, const TPrintColumns &columns);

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

// The print options beside the preview.
class TFrmCellsetPrintLayer : public QWidget, public ISynchronizationAble
{
public:
    explicit TFrmCellsetPrintLayer(TCellsetPrintOptions *options, QWidget *parent = nullptr);

    HResult queryInterface(const Guid &iid, void **out) override;
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    // 0 options to controls, 1 controls to options; 1 for anything else.
    HResult Synchronize(int direction, IProgressTaskCallback *progress) override;
    int GetState() override { return 0; }
    void SetState(int) override {}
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

} // namespace zq
