#pragma once
// Printing a list: the title on every page, the rows as a ruled table in the columns the list
// view shows, page totals or a grand total line, extra comments and the book's page foot.
#include <QPointer>

#include <functional>

#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/PaperSetting.h"
#include "framework/comm/PaperSize.h"

class QWidget;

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

struct TVoucherPrintKind;
struct TVoucherPrintOptions;

// An options frame beside the preview as a print operation holds it: the widget, the
// synchronisation of its controls with the options, and a guard that empties when the window the
// frame sits in deletes it.
class TPrintOptionsFrame
{
public:
    TPrintOptionsFrame() = default;
    TPrintOptionsFrame(QObject *object, QWidget *widget, ISynchronizationAble *sync)
        : object_(object), widget_(widget), sync_(sync)
    {}
    QWidget *Widget() const { return object_ ? widget_ : nullptr; }
    ISynchronizationAble *Sync() const { return object_ ? sync_ : nullptr; }
    void Delete() { delete object_.data(); }

private:
    QPointer<QObject> object_;
    QWidget *widget_ = nullptr;
    ISynchronizationAble *sync_ = nullptr;
};

// The frames are widgets: the windows' layer makes them (InstallPrintOptionFrames,
// widgets/PrintOptionFrames.h). Without a maker printing offers no options frame.
struct TPrintOptionFrameMakers
{
    std::function<TPrintOptionsFrame(TCellsetPrintOptions *options)> Cellset;
    std::function<TPrintOptionsFrame(const TVoucherPrintKind &kind, TVoucherPrintOptions *options,
                                     std::function<void()> save)>
        Voucher;
};
TPrintOptionFrameMakers &PrintOptionFrameMakers();

} // namespace zq
