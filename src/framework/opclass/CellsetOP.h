#pragma once
// The list operations of any element with a cell set: copying and dragging in several formats, comma- and
// tab-separated text, the HTML table, analysing in a spreadsheet and publishing in a word
// processor; and the cell-set functions over display columns.
#include <functional>

#include <optional>

#include <QPointer>

#include "CellsetPrint.h"
#include "DesignAbleCellsetOP.h"
#include "framework/comm/Clipboard.h"
#include "framework/comm/ActionIntf.h"

class QDrag;

namespace zq {

// The data an element hands to the clipboard or to a drag.
struct IDataObject : IInterface
{
    ZQ_IID(IInterface, "{0000010E-0000-0000-C000-000000000046}")
    // The offered formats, each produced only when a consumer asks for it. The caller owns it.
    virtual QMimeData *CreateMimeData() = 0;
};

// Answers of a drag source.
inline constexpr HResult DRAGDROP_S_DROP = 0x00040100;
inline constexpr HResult DRAGDROP_S_CANCEL = 0x00040101;
inline constexpr HResult DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;

// Drop effects are Qt::DropAction values (copy 1, move 2, link 4).
struct IDropSource : IInterface
{
    ZQ_IID(IInterface, "{00000121-0000-0000-C000-000000000046}")
    // S_OK while the drag goes on, DRAGDROP_S_DROP to drop, DRAGDROP_S_CANCEL to give up.
    virtual HResult QueryContinueDrag(bool escapePressed, Qt::MouseButtons buttons) = 0;
    // The effect the target under the mouse offers.
    virtual HResult GiveFeedback(int effect) = 0;
};

// Runs the drag loop and answers the effect the drop happened with (0: no drop). The window that
// starts the drag hands in the platform's loop (PlatformDragLoop, beside the windows' drop
// targets), a nested event loop the engine does not run itself; tests script their own.
using TDragLoop = std::function<int(QDrag *drag, int allowedEffects)>;

// Drags the data out of the source object with the allowed effects through loop. The drag source
// hears every effect offered on the way; effect is the one the drop happened with, 0 when
// cancelled. DRAGDROP_S_DROP or DRAGDROP_S_CANCEL; E_INVALIDARG without data, source, source
// object or loop.
HResult DoDragDrop(IDataObject *data, IDropSource *source, int allowedEffects, QObject *dragObject,
                   const TDragLoop &loop, int &effect);

// Drags the selected rows of a list view out as a selected range, copy and move allowed. After a
// move the selection is cleared (clearSelection); after any drop the view re-reads its rows.
// S_FALSE when the range cannot be dragged.
HResult DragSelectedRows(ICellView *view, QObject *dragObject, const TDragLoop &loop,
                         const std::function<void()> &clearSelection, int &effect);

// Contained in an element that answers ICellSet; every text is read through it, in display
// columns and in the current row order.
class TCellsetOP : public TContainedObject,
                   public ICellsetFunc,
                   public IContextMenuAble,
                   public ICopyAble,
                   public IDataObject,
                   public IDropSource,
                   public ICsvTextAble,
                   public ITabTextAble,
                   public IHtmlAble,
                   public IPrintAble,
                   public IPrintLayerAble
{
public:
    explicit TCellsetOP(IInterface *controller);
    ~TCellsetOP() override;
    HResult queryInterface(const Guid &iid, void **out) override
    {
        return TContainedObject::queryInterface(iid, out);
    }
    uint32_t addRef() override { return TContainedObject::addRef(); }
    uint32_t release() override { return TContainedObject::release(); }
    bool getInterface(const Guid &iid, void **out) override;

    // ICellsetFunc, over display columns.
    TIntegerDynArray MeasureColumnWidths(const QFontMetrics &metrics, int count) override;
    bool SumColumn(int reserved, int displayCol, QVariant &total, IProgressTaskCallback *progress) override;
    bool SumSortColumn(int reserved, IProgressTaskCallback *progress, QVariant &total) override;
    void SumRange(const QRect &range, QVariant &total) override;
    int GetCellFlags(const QPoint &cell) override;
    HResult Sort(const TIntegerDynArray &columns, bool descending, IProgressTaskCallback *progress) override;
    // The layout's current sort column only.
    HResult SortBySortColumns(IProgressTaskCallback *progress) override;
    HResult Filter(const TFilterListItem &condition, IProgressTaskCallback *progress,
                   Ref<IInterface> &result) override;

    // IContextMenuAble: the list-operation menu.
    HResult GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged) override;
    // ICopyAble: the data object goes to the clipboard; texts are made when pasted.
    HResult CopyToClipboard() override;
    QMimeData *CreateMimeData() override;
    // IDropSource: the drop needs a copy or move effect offered last.
    HResult QueryContinueDrag(bool escapePressed, Qt::MouseButtons buttons) override;
    HResult GiveFeedback(int effect) override;
    int LastEffect() const { return lastEffect_; }
    // No quoting and no escaping: a value holding the separator splits the line there.
    HResult GetCsvText(int reserved, QString &text) override;
    HResult GetTabText(IProgressTaskCallback *progress, QString &text) override;
    HResult GetHtml(IProgressTaskCallback *progress, QString &html) override
    {
        return GetHtmlTable(progress, html);
    }
    // Cell texts and captions are escaped for HTML.
    HResult GetHtmlTable(IProgressTaskCallback *progress, QString &html);
    // The HTML table as a page of its own, the form the clipboard and the documents get.
    QString GetHtmlDocument(IProgressTaskCallback *progress);

    HResult AnalyzeInExcel();
    HResult PublishToWord();

    // IPrintAble and IPrintLayerAble: the list as a ruled table with its title, totals and foot.
    bool CanPrint() override { return true; }
    QString GetPrintTitle() override;
    QString GetCaption() override;
    HResult Print(IPrintDocument *doc, IProgressTaskCallback *progress) override;
    HResult Print(IPrintDocument *doc, int reserved) override;
    Ref<ISynchronizationAble> GetPrintOptionsSync() override;
    QWidget *GetPrintOptionsFrame() override;
    HResult SavePrintOptions() override { return E_NOTIMPL; }
    int PreparePage(IPrintDocument *doc, int reserved) override;
    TCellsetPrintOptions &PrintOptions();
    TPaperSetting &PaperSetting() override;

    TNotifyEvent OnChange;
    QString className() const override { return QStringLiteral("TCellsetOP"); }

private:
    Ref<ICellSet> cellSet();
    Ref<IColumnsAble> layout();
    QString separatedText(QChar separator);
    int rowCount();
    int lastEffect_ = 0;
    std::optional<TCellsetPrintOptions> printOptions_;
    std::optional<TPaperSetting> paper_;
    TPrintOptionsFrame frame_;
};

} // namespace zq
