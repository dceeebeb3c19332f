/*
 * Carries out a list's commands (measuring, summing, sorting, filtering, text export, clipboard,
 * drag, menu and printing) on the ICellSet that its controller offers. The rows are not stored
 * here: operations ask the controller for the cell set and its column layout when they run.
 * Exports go through the clipboard, where TCellsetMimeData calls back into the text methods once a
 * consumer asks for a format. Print options, paper setting and the options frame are made on first
 * use and then kept.
 */
#include "CellsetOP.h"

#include <cmath>

#include <QClipboard>
#include <QDrag>
#include <QGuiApplication>
#include <QPoint>
#include <QRect>

#include "ListItemCollection.h"
#include "SelectedRange.h"
#include "framework/comm/Format.h"
#include "framework/comm/GlobalProgram.h"
#include "framework/comm/Conversation.h"
#include "framework/comm/Html.h"
#include "framework/comm/PlatformCheck.h"
#include "framework/comm/ResourceLibrary.h"
#include "framework/comm/TaskSteps.h"
#include "framework/comm/CellText.h"
#include "framework/comm/MenuItems.h"

namespace zq {

namespace {

Ref<IProgressTaskCallback> newProgress()
{
    return GlobalProgram ? GlobalProgram->NewProgressCallback() : Ref<IProgressTaskCallback>();
}

// Clipboard and drag data of a list. The texts are made when a consumer asks for them; the
// element list travels as the row list itself (this process only).
class TCellsetMimeData : public TElementListMimeData
{
public:
    TCellsetMimeData(Ref<IInterface> rows, Ref<IInterface> owner, TCellsetOP *op)
        : TElementListMimeData(std::move(rows)), owner_(std::move(owner)), op_(op)
    {}

    QStringList formats() const override
    {
        return {QString::fromLatin1(kMimeText), QString::fromLatin1(kMimeHtml), QString::fromLatin1(kMimeCsv),
                QString::fromLatin1(kMimeInterfaceList)};
    }
    bool hasFormat(const QString &mimeType) const override { return formats().contains(mimeType); }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override
    {
        // The op lives as long as the owner we hold.
        if (mimeType == QLatin1String(kMimeText)) {
            QString text;
            Ref<IProgressTaskCallback> p = newProgress();
            op_->GetTabText(p.get(), text);
            return text;
        }
        if (mimeType == QLatin1String(kMimeHtml)) {
            Ref<IProgressTaskCallback> p = newProgress();
            const QString html = op_->GetHtmlDocument(p.get());
            // A request for bytes gets UTF-8, which agrees with the charset GetHtmlDocument writes
            // into the head; other requests get the string itself.
            return type.id() == QMetaType::QByteArray ? QVariant(html.toUtf8()) : QVariant(html);
        }
        if (mimeType == QLatin1String(kMimeCsv)) {
            QString text;
            op_->GetCsvText(0, text);
            return text.toUtf8();
        }
        return TElementListMimeData::retrieveData(mimeType, type);
    }

private:
    Ref<IInterface> owner_;
    TCellsetOP *op_;
};

} // namespace

TCellsetOP::TCellsetOP(IInterface *controller) : TContainedObject(controller)
{
    // Compiled out when QT_NO_DEBUG is defined, so the methods below still test for a missing cell
    // set.
    Q_ASSERT_X(query<ICellSet>(controller), "TCellsetOP", "the controller must support ICellSet");
}

bool TCellsetOP::getInterface(const Guid &iid, void **out)
{
    return answerInterfaces<ICellsetFunc, IContextMenuAble, ICopyAble, IDataObject, IDropSource, ICsvTextAble,
                            ITabTextAble, IHtmlAble, IPrintAble, IPrintLayerAble>(this, iid, out) ||
           TContainedObject::getInterface(iid, out);
}

Ref<ICellSet> TCellsetOP::cellSet()
{
    return query<ICellSet>(controller());
}

Ref<IColumnsAble> TCellsetOP::layout()
{
    auto cs = cellSet();
    return cs ? cs->GetColumnsAble() : Ref<IColumnsAble>();
}

int TCellsetOP::rowCount()
{
    auto cs = cellSet();
    Ref<IInterfaceList> rows = cs ? cs->GetRows() : Ref<IInterfaceList>();
    return rows ? rows->GetCount() : 0;
}

// ---- Cell-set functions -----------------------------------------------------------------------

TIntegerDynArray TCellsetOP::MeasureColumnWidths(const QFontMetrics &metrics, int count)
{
    auto cs = cellSet();
    auto l = layout();
    if (!cs)
        return TIntegerDynArray(std::max(count, 0), 0);
    QStringList headers;
    TIntegerDynArray columns;
    for (int c = 0; c < count; ++c) {
        columns << c;
        headers << (l ? l->GetDisplayCaption(c) : QString());
    }
    return MeasureCellColumns(
        metrics, headers, rowCount(), columns, [&cs](int c, int r) { return cs->GetValue(c, r); },
        [&cs](int c, int r) { return cs->GetFlags(c, r); });
}

bool TCellsetOP::SumColumn(int, int displayCol, QVariant &total, IProgressTaskCallback *progress)
{
    auto cs = cellSet();
    if (!cs) {
        total = QVariant();
        return false;
    }
    return SumCellColumn(
        rowCount(), displayCol, [&cs](int c, int r) { return cs->GetValue(c, r); },
        [&cs](int c, int r) { return cs->GetFlags(c, r); }, total, progress);
}

bool TCellsetOP::SumSortColumn(int reserved, IProgressTaskCallback *progress, QVariant &total)
{
    auto l = layout();
    return SumColumn(reserved, l ? l->GetSortDisplayIndex() : -1, total, progress);
}

void TCellsetOP::SumRange(const QRect &range, QVariant &total)
{
    auto cs = cellSet();
    if (!cs) {
        total = QString();
        return;
    }
    // Only the left edge of range picks the column; its width is not looked at. A range with left
    // 2, right 4, top 3 and bottom 5 passes on column 2 with 3 and 5 as row bounds.
    SumCellRange(
        range.left(), range.top(), range.bottom(), [&cs](int c, int r) { return cs->GetValue(c, r); },
        [&cs](int c, int r) { return cs->GetFlags(c, r); }, total);
}

int TCellsetOP::GetCellFlags(const QPoint &cell)
{
    auto cs = cellSet();
    return cs ? cs->GetFlags(cell.x(), cell.y()) : cfText;
}

HResult TCellsetOP::Sort(const TIntegerDynArray &columns, bool descending, IProgressTaskCallback *progress)
{
    auto cs = cellSet();
    if (!cs)
        return S_OK;
    if (progress)
        progress->BeginTask(QStringLiteral("数据排序"));
    const HResult r = SortCellRows(
        cs->GetRows().get(), columns, descending, [&cs](int c, int row) { return cs->GetValue(c, row); },
        progress, true);
    if (progress)
        progress->EndTask();
    // Runs whatever r is, after the task has been closed, so that the views follow the new row
    // order.
    ResyncCellViews(controller());
    return r;
}

HResult TCellsetOP::SortBySortColumns(IProgressTaskCallback *progress)
{
    auto l = layout();
    if (!l)
        return S_OK;
    // Sort state 2 stands for descending; every other state sorts ascending.
    return Sort({l->GetSortDisplayIndex()}, l->GetSortState() == 2, progress);
}

// Collects the rows whose cell in condition.Column matches into a new collection and does not
// touch the source list. Cancelling is no error: the result then holds the matches found before
// that row, and S_OK is returned. Without a cell set the collection is empty.
HResult TCellsetOP::Filter(const TFilterListItem &condition, IProgressTaskCallback *progress,
                           Ref<IInterface> &result)
{
    auto cs = cellSet();
    auto l = layout();
    if (l)
        l->EnsureColumns();
    Ref<IInterfaceList> found = newInterfaceList();
    Ref<IInterfaceList> rows = cs ? cs->GetRows() : Ref<IInterfaceList>();
    const int n = rows ? rows->GetCount() : 0;
    TProgressThrottle throttle(progress, 101);
    if (progress)
        progress->BeginTask(QString());
    ForEachInSteps(progress, n, [&](int r) {
        // progress is used unchecked in this branch, which counts on Due() staying false when no
        // progress was given.
        if (throttle.Due()) {
            // r counts from 0, so the maximum is n - 1: the last of 500 rows would report 499 of
            // 499.
            progress->SetProgress(r, n - 1, QString());
            if (progress->IsCancelled())
                return false;
        }
        if (MatchFilterItem(cs->GetValue(condition.Column, r), condition))
            found->Add(rows->Get(r));
        return true;
    });
    if (progress)
        progress->EndTask();
    result = identity(static_cast<ICollection *>(TFilterCollection::CreateLike(found.get(), l.get()).get()));
    return S_OK;
}

// ---- Texts ------------------------------------------------------------------------------------

QString TCellsetOP::separatedText(QChar separator)
{
    // One header line, then one line per row, each closed by CR LF, the last one too. With a
    // comma, columns A and B and a single row 1 and 2 give A,B CR LF 1,2 CR LF.
    auto cs = cellSet();
    auto l = layout();
    if (!cs || !l)
        return {};
    const int columns = l->GetVisibleCount();
    if (columns == 0)
        return {};
    const QString crlf = QStringLiteral("\r\n");
    QString text;
    for (int c = 0; c < columns; ++c) {
        text += l->GetDisplayCaption(c);
        text += c + 1 < columns ? QString(separator) : crlf;
    }
    const int rows = rowCount();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            text += VarToStr(cs->GetValue(c, r));
            text += c + 1 < columns ? QString(separator) : crlf;
        }
    return text;
}

HResult TCellsetOP::GetCsvText(int, QString &text)
{
    text = separatedText(u',');
    return S_OK;
}

HResult TCellsetOP::GetTabText(IProgressTaskCallback *, QString &text)
{
    text = separatedText(u'\t');
    return S_OK;
}

// Builds header, rows and footer as separate pieces and joins them at the end. E_FAIL comes only
// from a missing cell set or layout, with html left empty; a cancelled read still gives a table of
// the rows read so far and S_OK.
HResult TCellsetOP::GetHtmlTable(IProgressTaskCallback *progress, QString &html)
{
    html.clear();
    auto cs = cellSet();
    auto l = layout();
    if (!cs || !l)
        return E_FAIL;
    if (progress)
        progress->BeginTask(QStringLiteral("读取数据中"));
    const int columns = l->GetVisibleCount();
    // totalFlags stays 0 until a column yields a summable number. That is how the footer tells a
    // column without a total from one whose total is 0.
    QList<QVariant> totals(columns, QVariant(0));
    QList<int> totalFlags(columns, 0);
    // A column with a cell concealed from the user has no total to show: the others alone would
    // pass for it.
    QList<bool> concealed(columns, false);

    QString cells;
    for (int c = 0; c < columns; ++c)
        cells += Format(QStringLiteral("<td>%s</td> "), {HtmlEscape(l->GetDisplayCaption(c))});
    const QString header = Format(QStringLiteral("<TR class=\"th\">%s</TR>"), {cells});

    QString body;
    const int rows = rowCount();
    TProgressThrottle throttle(progress);
    ForEachInSteps(progress, rows, [&](int r) {
        cells.clear();
        for (int c = 0; c < columns; ++c) {
            const QVariant v = cs->GetValue(c, r);
            const int flags = cs->GetFlags(c, r);
            if (flags & cfConcealed)
                concealed[c] = true;
            if ((flags & cfSummable) && VarIsNumeric(v)) {
                totals[c] = VarAdd(totals[c], v);
                // The flags of the last summed cell decide how the total is formatted.
                totalFlags[c] = flags;
            }
            cells += Format(QStringLiteral("<td>%s</td> "), {FormatCellExcelHtml(flags, v)});
        }
        body += Format(QStringLiteral("<TR>%s</TR>"), {cells});
        if (throttle.Due()) {
            progress->SetProgress(r + 1, rows, QStringLiteral("读取数据中"));
            if (progress->IsCancelled()) {
                // Puts a notice with the share read in front of the rows built so far. Stopping at
                // r = 49 of 200 rows gives 50 * 100.0 / 200 = 25%; rounding down keeps 199 of 200
                // (99.5) at 99.
                body = Format(QStringLiteral("中断读取,%d%%的数据%s"),
                              {int(std::floor((r + 1) * 100.0 / rows)), body});
                return false;
            }
        }
        return true;
    });

    QString footer;
    if (rows > 0) {
        // The first footer cell carries the row count, so totals begin at column 1 and a total of
        // column 0 is never shown.
        cells = Format(QStringLiteral("<td>计%d项</td> "), {rows});
        for (int c = 1; c < columns; ++c) {
            // A column with no summed number gets a blank cell; one concealed cell is enough to
            // replace the total, even when other cells were summed.
            const QString text = !(totalFlags[c] & cfSummable) ? QString()
                                 : concealed[c]                ? ConcealedCellText()
                                                : FormatCellExcelHtml(totalFlags[c], totals[c]);
            cells += Format(QStringLiteral("<td>%0:s</td> "), {text});
        }
        footer = Format(QStringLiteral("<TR class=\"th\">%s</TR>"), {cells});
    }
    html = Format(
        QStringLiteral("<table border=\"1\" cellpadding=\"0\" cellspacing=\"0\" bordercolor=\"#111111\" "
                       "width=\"98%%\">%s%s%s</TABLE>"),
        {header, body, footer});
    if (progress)
        progress->EndTask();
    return S_OK;
}

QString TCellsetOP::GetHtmlDocument(IProgressTaskCallback *progress)
{
    QString table;
    // The result is not checked: on failure table is empty and so is the body of the page.
    GetHtmlTable(progress, table);
    return QStringLiteral("<html><head><meta charset=\"utf-8\">") + GetHtmlStyle() +
           QStringLiteral("</head><body>") + table + QStringLiteral("</body></html>");
}

// ---- Clipboard and hand-over ------------------------------------------------------------------

QMimeData *TCellsetOP::CreateMimeData()
{
    auto cs = cellSet();
    Ref<IInterfaceList> rows = cs ? cs->GetRows() : Ref<IInterfaceList>();
    // The row list is passed by reference, and the texts are read from the op only when asked for,
    // so a text paste made after the list has changed gets the changed cells. The caller takes
    // over the returned object.
    return new TCellsetMimeData(identity(rows.get()), identity(controller()), this);
}

HResult TCellsetOP::CopyToClipboard()
{
    // The clipboard needs a GUI application; a console program, or one without an application
    // object, gets null here and E_FAIL below.
    QClipboard *clipboard = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                ? QGuiApplication::clipboard()
                                : nullptr;
    if (!clipboard)
        return E_FAIL;
    // The clipboard takes ownership of the data, and with it the hold on the controller.
    clipboard->setMimeData(CreateMimeData());
    return S_OK;
}

// ---- Drag and drop ----------------------------------------------------------------------------

HResult TCellsetOP::QueryContinueDrag(bool escapePressed, Qt::MouseButtons buttons)
{
    if (escapePressed)
        return DRAGDROP_S_CANCEL;
    if (buttons & (Qt::LeftButton | Qt::RightButton))
        return S_OK;
    // With both buttons up the drag ends: in a drop if the last effect given to GiveFeedback was
    // copy or move, otherwise in a cancel.
    return lastEffect_ & (Qt::CopyAction | Qt::MoveAction) ? DRAGDROP_S_DROP : DRAGDROP_S_CANCEL;
}

HResult TCellsetOP::GiveFeedback(int effect)
{
    // Kept for QueryContinueDrag, which decides by it when the buttons are released.
    lastEffect_ = effect;
    return DRAGDROP_S_USEDEFAULTCURSORS;
}

// Runs one drag through the caller's loop. effect is nonzero only together with DRAGDROP_S_DROP; a
// missing argument gives E_INVALIDARG before a QDrag is made. The loop's answer is cut to the
// allowed actions: with copy and link allowed (1 | 4) only copy (1) remains, and a loop that
// returns move (2) ends as 2 & 1 = 0, a cancel.
HResult DoDragDrop(IDataObject *data, IDropSource *source, int allowedEffects, QObject *dragObject,
                   const TDragLoop &loop, int &effect)
{
    effect = 0;
    if (!data || !source || !dragObject || !loop)
        return E_INVALIDARG;
    // Keeps the data and the source alive through the loop, whatever the target does with them.
    Ref<IDataObject> dataHold(data);
    Ref<IDropSource> sourceHold(source);
    QDrag *drag = new QDrag(dragObject);
    drag->setMimeData(data->CreateMimeData());
    QObject::connect(drag, &QDrag::actionChanged, drag,
                     [sourceHold](Qt::DropAction action) { sourceHold->GiveFeedback(int(action)); });
    // Only copy and move end in a drop: the source gives up a drag whose last effect was neither.
    const int allowed = allowedEffects & (Qt::CopyAction | Qt::MoveAction);
    int done = 0;
    if (allowed)
        done = loop(drag, allowed);
    drag->deleteLater();
    // The platform's loop ends as the source would: Escape cancels, a release drops on a target
    // that offered an effect.
    done &= allowed;
    // Leaves the source with the final effect, 0 after a cancel, instead of the last one hovered.
    source->GiveFeedback(done);
    if (done == 0)
        return DRAGDROP_S_CANCEL;
    effect = done;
    return DRAGDROP_S_DROP;
}

// S_FALSE means there was nothing to drag: no selected range, or one that offers no data or no
// drop source. Once a drag runs, the result is DoDragDrop's, and the selection is cleared and the
// view resynchronized only after a drop.
HResult DragSelectedRows(ICellView *view, QObject *dragObject, const TDragLoop &loop,
                         const std::function<void()> &clearSelection, int &effect)
{
    effect = 0;
    if (!view)
        return E_INVALIDARG;
    Ref<IInterface> range;
    if (NewSelectedRangeFromView(view, range) != S_OK || !range)
        return S_FALSE;
    Ref<IDataObject> data = query<IDataObject>(range);
    Ref<IDropSource> source = query<IDropSource>(range);
    if (!data || !source)
        return S_FALSE;
    const HResult hr =
        DoDragDrop(data.get(), source.get(), Qt::CopyAction | Qt::MoveAction, dragObject, loop, effect);
    if (hr != DRAGDROP_S_DROP)
        return hr;
    // The rows moved elsewhere are no longer this list's selection.
    if (effect & Qt::MoveAction && clearSelection)
        clearSelection();
    view->Resync();
    return hr;
}

namespace {
// The export goes through the clipboard, as a paste into the other program would.
bool copiedForExport(TCellsetOP &op)
{
    if (op.CopyToClipboard() == S_OK)
        return true;
    TellTheUser(QStringLiteral("无法使用剪贴板,列表没有导出。"), QStringLiteral("导出"), MB_ICONWARNING);
    return false;
}
} // namespace

HResult TCellsetOP::AnalyzeInExcel()
{
    return copiedForExport(*this) ? PasteToExcel(GetPrintTitle()) : E_FAIL;
}

HResult TCellsetOP::PublishToWord()
{
    return copiedForExport(*this) ? PasteToWord(GetPrintTitle()) : E_FAIL;
}

HResult TCellsetOP::GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged)
{
    // One handler is kept per op: each call replaces the one before, and entries of menus built
    // earlier then call the new one, since fire reads OnChange when it runs.
    OnChange = std::move(onChanged);
    // Weak, so that a menu does not keep the controller alive; the entries hold this as a plain
    // pointer and depend on the controller still being there.
    WeakRef<IInterface> owner(controller());
    const auto action = [&owner](const QString &caption, std::function<void()> run) {
        return MenuCommandWhile(owner, caption, std::move(run));
    };
    const auto fire = [this] {
        if (OnChange)
            OnChange();
    };
    if (context == IPrintAble::IID) {
        items << action(QStringLiteral("复制(&C)"), [this] { CopyToClipboard(); }) << MenuSeparator();
    }
    items << action(QStringLiteral("显示所有列(&A)"),
                    [this, fire] {
                        if (auto l = layout())
                            l->ShowAllColumns();
                        fire();
                    })
          // Unlike the layout's own item, the stored layout stays.
          << action(QStringLiteral("重置显示列(&D)"),
                    [this, fire] {
                        if (auto l = layout())
                            l->LoadDefaultColumns();
                        fire();
                    })
          << MenuSeparator()
          << action(QStringLiteral("用Microsoft Excel 分析(&E)"), [this] { AnalyzeInExcel(); })
          << action(QStringLiteral("用Microsoft Word 发布(&P)"), [this] { PublishToWord(); });
    return S_OK;
}

// ---- Printing ----------------------------------------------------------------------------------

TCellsetOP::~TCellsetOP()
{
    // The frame was given the address of the print options, so it goes first, while printOptions_
    // still exists; members are destroyed after this body.
    frame_.Delete();
}

TCellsetPrintOptions &TCellsetOP::PrintOptions()
{
    // Made once: the default for sums per page comes from the cell set at the first call and is
    // not revised later. The object has to stay in place, because the options frame was given its
    // address.
    if (!printOptions_) {
        printOptions_.emplace();
        auto cs = cellSet();
        printOptions_->PrintSumPerPage = cs && cs->HasSums();
    }
    return *printOptions_;
}

TPaperSetting &TCellsetOP::PaperSetting()
{
    if (!paper_) {
        paper_.emplace();
        // Read at the first call only; without a program object the defaults of TPaperSetting
        // stand.
        if (GlobalProgram)
            GlobalProgram->ReadPageSetup(*paper_);
    }
    return *paper_;
}

QString TCellsetOP::GetCaption()
{
    auto cs = cellSet();
    return cs ? cs->GetCaption() : QString();
}

QString TCellsetOP::GetPrintTitle()
{
    const QString caption = PrintOptions().Caption;
    return caption.isEmpty() ? GetCaption() : caption;
}

int TCellsetOP::PreparePage(IPrintDocument *doc, int reserved)
{
    // A copy, so the height worked out here does not reach the stored setting and follows the row
    // count at each call. A table of 200 mm with margins of 10 and 15 gives a page of 225 mm.
    TPaperSetting paper = PaperSetting();
    if (paper.AutoHeight) {
        auto cs = cellSet();
        paper.PaperHeightMM =
            ContinuousTableHeightMM(rowCount(), PrintOptions().GridFontIndex,
                                    PrintOptions().PrintFoot && PrintBookOf(controller(), cs.get())) +
            paper.MarginTopMM + paper.MarginBottomMM;
    }
    if (doc)
        doc->ApplyPaperSetting(paper);
    return reserved;
}

HResult TCellsetOP::Print(IPrintDocument *doc, int)
{
    return Print(doc, static_cast<IProgressTaskCallback *>(nullptr));
}

HResult TCellsetOP::Print(IPrintDocument *doc, IProgressTaskCallback *)
{
    auto cs = cellSet();
    if (!cs || !doc)
        return E_INVALIDARG;
    Ref<ISqlAccountBookElement> book = PrintBookOf(controller(), cs.get());
    const HResult result = PrintCellsetJob(cs.get(), doc, PrintOptions(), PaperSetting(), book.get(),
                                           ViewPrintColumns(controller()));
    if (result == S_FALSE)
        TellTheUser(QStringLiteral(
                        "纸张太小,放不下表格的一行,其余的行没有打印。请在页面设置中加大纸张或减小页边距。"),
                    GetPrintTitle(), MB_ICONWARNING);
    else if (Failed(result))
        TellTheUser(QStringLiteral("无法开始打印,请检查打印机或输出文件。"), GetPrintTitle(), MB_ICONERROR);
    // Paper too small for a row has been reported above, so the caller sees success; failures are
    // also reported but keep their code.
    return result == S_FALSE ? S_OK : result;
}

QWidget *TCellsetOP::GetPrintOptionsFrame()
{
    // Made on demand, and made again once frame_ no longer has a widget; without an installed
    // maker none is made. The maker gets the address of the options that Print uses, not a copy.
    if (!frame_.Widget() && PrintOptionFrameMakers().Cellset)
        frame_ = PrintOptionFrameMakers().Cellset(&PrintOptions());
    return frame_.Widget();
}

Ref<ISynchronizationAble> TCellsetOP::GetPrintOptionsSync()
{
    // Called for its side effect: it fills frame_, so that Sync() is not asked before the frame
    // was made.
    GetPrintOptionsFrame();
    return Ref<ISynchronizationAble>(frame_.Sync());
}

} // namespace zq
