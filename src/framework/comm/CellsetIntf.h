#pragma once
// The framework's interfaces: cell sets, columns, printing and views.
#include "ElementIntf.h"
#include "LifeIntf.h"

namespace zq {

// ---- Cell sets, columns, printing and views (methods where they are built) ----------------

using TIntegerDynArray = QList<int>;

// One entry of a column layout; the array order is the display order.
struct TCellColumn
{
    QString Caption;        // from the source
    QString DisplayCaption; // the user's caption; empty: Caption
    int AbsoluteIndex = 0;  // the source's column
    bool Visible = true;
};
using TCellColumns = QList<TCellColumn>;

struct ICellsetFunc;
struct IColumnsAble;

// A table of rows and display columns (the n-th visible column of the layout).
struct ICellSet : IUniqueObject
{
    ZQ_IID(IUniqueObject, "{4D1113E4-C416-49C4-AFC4-01E1BC17C389}")
    virtual QString GetCaption() = 0;
    // The rows in display order; sorting exchanges entries of this very list.
    virtual Ref<IInterfaceList> GetRows() = 0;
    virtual QVariant GetValue(int displayCol, int row) = 0;
    virtual int GetFlags(int displayCol, int row) = 0;
    virtual QString GetRangeSumText(int firstRow, int lastRow) = 0;
    virtual QString GetSumText() = 0;
    virtual bool HasSums() = 0;
    virtual Ref<ICellsetFunc> GetCellsetFunc() = 0;
    virtual Ref<IColumnsAble> GetColumnsAble() = 0;
    virtual Ref<ISynchronizationAble> GetSynchronization() = 0;
};

// Measuring, totals, sorting and filtering over a cell set.
struct ICellsetFunc : IInterface
{
    ZQ_IID(IInterface, "{7E78071A-1776-4071-9074-6905D152F672}")
    // The pixel widths display columns 0..count-1 want.
    virtual TIntegerDynArray MeasureColumnWidths(const QFontMetrics &metrics, int count) = 0;
    // True when the user cancelled.
    virtual bool SumColumn(int reserved, int displayCol, QVariant &total,
                           IProgressTaskCallback *progress) = 0;
    virtual bool SumSortColumn(int reserved, IProgressTaskCallback *progress, QVariant &total) = 0;
    // left = display column, top..bottom = rows
    virtual void SumRange(const QRect &range, QVariant &total) = 0;
    virtual int GetCellFlags(const QPoint &cell) = 0; // x = display column, y = row
    // 0 done, 1 cancelled
    virtual HResult Sort(const TIntegerDynArray &columns, bool descending,
                         IProgressTaskCallback *progress) = 0;
    virtual HResult SortBySortColumns(IProgressTaskCallback *progress) = 0;
    // A new list of the rows that pass the condition.
    virtual HResult Filter(const TFilterListItem &condition, IProgressTaskCallback *progress,
                           Ref<IInterface> &result) = 0;
};

// A cell set over absolute columns, as every element list describes its table.
struct IDesignAbleCellset : IUniqueObject
{
    ZQ_IID(IUniqueObject, "{95E879E4-676E-4551-A58F-316D677AA157}")
    virtual QString GetCaption() = 0;
    virtual int GetColumnCount() = 0;
    virtual QString GetColumnCaption(int absCol) = 0;
    virtual bool IsColumnHidden(int absCol) = 0; // hidden in the default layout
    virtual Ref<IInterfaceList> GetRows() = 0;
    virtual QVariant GetValue(int absCol, int row) = 0;
    virtual int GetFlags(int absCol, int row) = 0;
    virtual int GetDefaultSortColumn() = 0;    // -1 none
    virtual uint8_t GetDefaultSortState() = 0; // 0 none, 1 ascending, 2 descending
    virtual Ref<ISynchronizationAble> GetSynchronization() = 0;
};

// The columns of a list control as a column layout fills them.
class TListColumnsTarget
{
public:
    virtual ~TListColumnsTarget() = default;
    virtual int ColumnCount() = 0;
    virtual void AddColumn(const QString &caption) = 0;
    virtual void SetColumnCaption(int index, const QString &caption) = 0;
    virtual void DeleteLastColumn() = 0;
    // The header's display order of the columns.
    virtual void SetColumnOrder(const TIntegerDynArray &order) = 0;
};

// A column layout: which absolute columns show, in which order and under which caption.
struct IColumnsAble : IInterface
{
    ZQ_IID(IInterface, "{6A3496D7-6855-4529-A9F3-4708976299ED}")
    virtual TCellColumns GetColumns() = 0;
    virtual void SetColumns(const TCellColumns &columns) = 0;
    virtual bool GetColumnVisible(int index) = 0;
    virtual void SetColumnVisible(int index, bool visible) = 0;
    virtual int GetSortColumn() = 0;
    virtual int GetSortDisplayIndex() = 0; // -1 when the sort column is not shown
    virtual void SortByDisplayColumn(int displayIndex) = 0;
    virtual uint8_t GetSortState() = 0;            // 0 unsorted, 1 ascending, 2 descending
    virtual TIntegerDynArray GetSortHistory() = 0; // most recent first
    virtual int GetPrintSumColumn() = 0;           // -1: the rows' own amounts
    virtual void SetPrintSumColumn(int absIndex) = 0;
    virtual QString GetPrintSumCaption() = 0;
    virtual HResult LoadDefaultColumns() = 0;
    virtual HResult LoadSavedColumns() = 0;
    virtual HResult EnsureColumns() = 0;
    virtual void ShowAllColumns() = 0;
    virtual HResult ApplyToListColumns(TListColumnsTarget &columns) = 0;
    virtual HResult BuildColumnsMenu(TMenuItemDynArray &items, TNotifyEvent onChange) = 0;
    virtual Ref<ISynchronizationAble> GetSynchronization() = 0;
    virtual int DesignColumns() = 0; // 0 confirmed, 1 cancelled
    virtual int GetVisibleCount() = 0;
    virtual QString GetDisplayCaption(int displayIndex) = 0;
    virtual QString GetOptionKey() = 0;
};
struct TPaperSetting;
struct IPrintDocument;

// Text format flags of the page surface (the classic DT_ values).
enum TDrawTextFlags : int {
    DT_LEFT = 0x0,
    DT_TOP = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
    DT_END_ELLIPSIS = 0x8000
};
// Table flags of IPagePaper::DrawCellset.
enum TCellsetPrintFlags : int {
    cpSerial = 0x1,
    cpPageSums = 0x10,
    cpReturnBottom = 0x100,
    cpRuleLines = 0x1000,
    cpRuleLines2 = 0x2000
};
// Page font kinds of IPagePaper::SelectFont.
enum TPageFontKind : int {
    pfTitle = 1,
    pfBody = 2,
    pfBodyBold = 3,
    pfLargeBold = 4,
    pfLarge = 5,
    pfLargeBold1 = 6
};

// The columns a table prints: display columns in print order with their relative widths (the
// list view's, in pixels). Empty: every visible column in layout order, measured.
struct TPrintColumns
{
    TIntegerDynArray Order;
    TIntegerDynArray Widths;
};

// The surface of one printed page: millimetres, font kinds, text and the ruled table.
struct IPagePaper : IInterface
{
    ZQ_IID(IInterface, "{F64A651C-AC85-4ADF-9C46-F4D7A46299B0}")
    // The paper less the margins.
    virtual QRect GetPrintAreaMM() = 0;
    virtual QRect GetPrintArea() = 0; // in units
    // The page canvas in units; null outside a page.
    virtual QPainter *GetCanvas() = 0;
    // Pages of the job finished so far.
    virtual int GetPageCount() = 0;
    virtual int MMToUnits(int mm) = 0;
    virtual QRect MMRectToUnits(const QRect &mm) = 0;
    virtual int UnitsToMM(int units) = 0;
    virtual QRect UnitsRectToMM(const QRect &units) = 0;
    virtual int MMFloatToUnits(double mm) = 0;
    // The body size in points.
    virtual void SetFontSize(int pointSize) = 0;
    virtual void SelectFont(int kind) = 0;
    // Prints rows from rows.top() as a table in rectMM. On return rows.bottom() is the last row
    // printed and, with cpReturnBottom, rectMM.bottom() the table's bottom.
    virtual int DrawCellset(ICellSet *cellSet, QRect &rectMM, int flags, QRect &rows,
                            const TPrintColumns *columns = nullptr) = 0;
    // Text and one blank in rectMM; with DT_CALCRECT only measured, rectMM getting the measure.
    // The drawn height in units.
    virtual int DrawText(const QString &text, QRect &rectMM, int format) = 0;
    virtual int DrawTextInFont(const QString &text, QRect &rectMM, int fontKind, int format) = 0;
    virtual int DrawTextRuns(const QRect &rectMM, const QStringList &texts,
                             const TIntegerDynArray &fontKinds) = 0;
    // The text's box filled with the canvas brush, then the text.
    virtual int DrawTextOnFill(const QString &text, QRect &rectMM, int format) = 0;
    virtual int TextHeightMM(const QString &text) = 0;
    virtual int CellsetHeightMM(ICellSet *cellSet) = 0;
};

// Something that prints itself into a print job.
struct IPrintAble : IInterface
{
    ZQ_IID(IInterface, "{121C38F3-548E-43F4-9A4D-417C136A9F0D}")
    virtual bool CanPrint() = 0;
    virtual QString GetPrintTitle() = 0;
    virtual HResult Print(IPrintDocument *doc, IProgressTaskCallback *progress) = 0;
};

// Printing with options that the user sets beside the preview, and its own page setup.
struct IPrintLayerAble : IInterface
{
    ZQ_IID(IInterface, "{49B15084-EB0F-4438-9CF7-D663A37D055D}")
    virtual bool CanPrint() = 0;
    virtual QString GetCaption() = 0;
    virtual HResult Print(IPrintDocument *doc, int reserved) = 0;
    virtual Ref<ISynchronizationAble> GetPrintOptionsSync() = 0;
    // The options frame; made on first use, owned by the printable element.
    virtual QWidget *GetPrintOptionsFrame() = 0;
    virtual HResult SavePrintOptions() = 0;
    // The paper the layer prints on; the preview's page setup edits it in place.
    virtual TPaperSetting &PaperSetting() = 0;
    virtual int PreparePage(IPrintDocument *doc, int reserved) = 0;
};

// A print job: the preview's pages or the printer.
struct IPrintDocument : IInterface
{
    ZQ_IID(IInterface, "{3FCE0BDF-0D5A-4D87-B76E-FEBAC101F3CF}")
    virtual HResult ApplyPaperSetting(const TPaperSetting &setting) = 0;
    virtual int MMToUnits(int mm) = 0;
    virtual QRect MMRectToUnits(const QRect &mm) = 0;
    virtual int UnitsToMM(int units) = 0;
    virtual QRect UnitsRectToMM(const QRect &units) = 0;
    // Opens page 1.
    virtual HResult BeginDoc() = 0;
    virtual HResult EndDoc() = 0;
    virtual HResult NewPage() = 0;
    virtual Ref<IPagePaper> GetPagePaper() = 0;
    // Pages finished before the open one.
    virtual int GetPageCount() = 0;
};
// The list view as its data source and host see it.
struct ICellView : IInterface
{
    ZQ_IID(IInterface, "{E6B57571-131A-4964-B88C-4256B6305D72}")
    virtual Ref<IImageListManager> GetImageListManager() = 0;
    virtual Ref<IInterfaceList> GetSelectedRows() = 0;   // in item order
    virtual Ref<IInterfaceList> GetUnselectedRows() = 0; // in row order
    virtual Ref<ICellSet> GetCellSet() = 0;
    virtual void RebuildColumns() = 0;
    virtual TIntegerDynArray GetColumnWidths() = 0;
    virtual TIntegerDynArray GetColumnOrder() = 0;
    virtual void SetItemCount(int count) = 0;
    virtual int GetItemCount() = 0;
    // Re-reads the row count, redraws the sort marker, repaints.
    virtual void Resync() = 0;
};
struct ICellPainter : IInterface
{
    ZQ_IID(IInterface, "{5C337A91-AA94-41FA-9755-736D7D124820}")
    // Fills and draws one data cell of a row set.
    virtual HResult DrawCell(QPainter &canvas, int column, const QRect &rect, int row) = 0;
};
struct ICsvTextAble : IInterface
{
    ZQ_IID(IInterface, "{E382AC7F-AADC-432B-A900-D55AC11EFB4D}")
    virtual HResult GetCsvText(int reserved, QString &text) = 0;
};
struct ITabTextAble : IInterface
{
    ZQ_IID(IInterface, "{29E94FEC-9005-4157-BD50-60E313BE191F}")
    virtual HResult GetTabText(IProgressTaskCallback *progress, QString &text) = 0;
};
struct IViewStyleAble : IInterface
{
    ZQ_IID(IInterface, "{8E9BC2CA-7DBD-49A2-8B43-B7CC03135423}")
    virtual QString GetViewStyleNames() = 0; // names separated by CR LF
    virtual HResult SetViewStyle(int index) = 0;
    virtual int GetViewStyle() = 0;
};
// Marks the date-range document lists.
struct IDateRangeList : IInterface
{
    ZQ_IID(IInterface, "{7F1C51AA-07F8-4CB3-AB77-225A20A3C41B}")
};

} // namespace zq
