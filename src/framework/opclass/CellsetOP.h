#pragma once
// The list operations of any element with a cell set: copying in several formats, comma- and
// tab-separated text, the HTML table, analysing in a spreadsheet and publishing in a word
// processor; and the cell-set functions over display columns.
#include "DesignAbleCellsetOP.h"
#include "framework/comm/Clipboard.h"

namespace zq {

// The data an element hands to the clipboard or to a drag.
struct IDataObject : IInterface
{
    ZQ_IID(IInterface, "{0000010E-0000-0000-C000-000000000046}")
    // The offered formats, each produced only when a consumer asks for it. The caller owns it.
    virtual QMimeData *CreateMimeData() = 0;
};

// Contained in an element that answers ICellSet; every text is read through it, in display
// columns and in the current row order.
class TCellsetOP : public TContainedObject,
                   public ICellsetFunc,
                   public IContextMenuAble,
                   public ICopyAble,
                   public IDataObject,
                   public ICsvTextAble,
                   public ITabTextAble,
                   public IHtmlAble
{
public:
    explicit TCellsetOP(IInterface *controller);
    HResult queryInterface(const Guid &iid, void **out) override { return TContainedObject::queryInterface(iid, out); }
    uint32_t addRef() override { return TContainedObject::addRef(); }
    uint32_t release() override { return TContainedObject::release(); }
    bool getInterface(const Guid &iid, void **out) override;

    // ICellsetFunc, over display columns.
    int MeasureColumnWidth(const QFontMetrics &metrics, int displayCol) override;
    bool SumColumn(int reserved, int displayCol, QVariant &total, IProgressTaskCallback *progress) override;
    bool SumSortColumn(int reserved, IProgressTaskCallback *progress, QVariant &total) override;
    void SumRange(const QRect &range, QVariant &total) override;
    int GetCellFlags(const QPoint &cell) override;
    HResult Sort(const TIntegerDynArray &columns, bool descending, IProgressTaskCallback *progress) override;
    // The layout's current sort column only.
    HResult SortBySortColumns(IProgressTaskCallback *progress) override;
    HResult Filter(const TFilterListItem &condition, IProgressTaskCallback *progress, Ref<IInterface> &result) override;

    // IContextMenuAble: the list-operation menu.
    HResult GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged) override;
    // ICopyAble: the data object goes to the clipboard; texts are made when pasted.
    HResult CopyToClipboard() override;
    QMimeData *CreateMimeData() override;
    // No quoting and no escaping: a value holding the separator splits the line there.
    HResult GetCsvText(int reserved, QString &text) override;
    HResult GetTabText(IProgressTaskCallback *progress, QString &text) override;
    HResult GetHtml(IProgressTaskCallback *progress, QString &html) override { return GetHtmlTable(progress, html); }
    // Cell texts and captions are escaped for HTML.
    HResult GetHtmlTable(IProgressTaskCallback *progress, QString &html);
    // The HTML table as a page of its own, the form the clipboard and the documents get.
    QString GetHtmlDocument(IProgressTaskCallback *progress);

    HResult AnalyzeInExcel();
    HResult PublishToWord();

    TNotifyEvent OnChange;
    QString className() const override { return QStringLiteral("TCellsetOP"); }

private:
    Ref<ICellSet> cellSet();
    Ref<IColumnsAble> layout();
    QString separatedText(QChar separator);
    int rowCount();
};

} // namespace zq
