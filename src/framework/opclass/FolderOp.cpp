/*
 * Shows a folder as one table whose rows are its sub-folders followed by its records. Synchronize
 * reads the folder, then its two child lists, and showLists fills Rows from them; cell values,
 * sums and sorting then work on Rows. Columns come from a layout that switches between the record
 * columns and the folder columns, so CurrentMode has to run before a column number is translated
 * or a cell is read by its absolute column. Text search and lookup by id bypass Rows: they ask the
 * child lists and pass on to the sub-folders. A free function at the end walks a whole folder tree
 * and refreshes what was read before.
 */
#include "FolderOp.h"

#include <functional>
#include <set>

#include <QFontMetrics>
#include <QPoint>
#include <QRect>
#include <QTimer>

#include "framework/comm/TaskSteps.h"
#include "DBPathFolder.h"
#include "ListItemCollection.h"
#include "StoredRows.h"
#include "framework/comm/Filter.h"
#include "framework/comm/CellText.h"

namespace zq {

namespace {

Ref<IInterfaceList> itemsOf(const Ref<ICollection> &c)
{
    return c ? c->GetItems() : Ref<IInterfaceList>();
}

bool hasItems(const Ref<ICollection> &c)
{
    Ref<IInterfaceList> items = itemsOf(c);
    return ShownCount(items.get()) > 0;
}

// S_FALSE also stands for a collection that has no list to load, so it need not mean a failure.
// The searches ignore the result and go on with what the collection holds; PrepareSearch goes on
// only with S_OK.
HResult ensureList(const Ref<ICollection> &c, IProgressTaskCallback *progress)
{
    auto list = query<IFolderChildList>(c);
    return list ? EnsureSynchronized(list->GetSynchronization().get(), progress) : S_FALSE;
}

// A list read before is read again (other desks may have changed its rows); one never read is read.
HResult readList(const Ref<ICollection> &c, IProgressTaskCallback *progress)
{
    auto list = query<IFolderChildList>(c);
    Ref<ISynchronizationAble> sync = list ? list->GetSynchronization() : Ref<ISynchronizationAble>();
    // Synchronize stops at any result but S_OK, so a collection without a loadable list ends it
    // here, whereas SynchronizeIfChanged skips such a collection.
    if (!sync)
        return S_FALSE;
    return sync->GetState() == ssLoaded ? sync->Synchronize(0, progress)
                                        : EnsureSynchronized(sync.get(), progress);
}

// A child list names its own filter object, and that answer stands even when it is null; only a
// collection that is no child list is asked for the filter itself.
Ref<IFilterAble> filterOf(const Ref<ICollection> &c)
{
    auto list = query<IFolderChildList>(c);
    return list ? list->GetFilterAble() : query<IFilterAble>(c);
}

} // namespace

// ---- TFolderColumnsAbleOp -----------------------------------------------------------------------

HResult TFolderColumnsAbleOp::LoadDefaultColumns()
{
    // The modes are fetched for this call only: holding the lists' layouts would keep the folder
    // alive through its own operation object.
    Modes = {owner_->RecordLayout(), owner_->FolderLayout()};
    // The order of Modes has to match the numbers CurrentMode gives out: 0 is the record layout, 1
    // the folder layout.
    HResult r = S_FALSE;
    // A negative mode means the folder has neither records nor sub-folders to show. There is no
    // layout to load from, so the columns and the sort are emptied and that counts as success.
    if (Mode < 0) {
        Columns.clear();
        columnsChanged();
        SortColumn = 0;
        SortState = 0;
        r = S_OK;
    } else {
        r = TMutiColumnsAbleOp::LoadDefaultColumns();
    }
    Modes.clear();
    return r;
}

// ---- TFolderOp ----------------------------------------------------------------------------------

TFolderOp::TFolderOp(IInterface *folder) : TAggregatedObject(folder), Rows(newInterfaceList()) {}

TFolderOp::~TFolderOp()
{
    // The layout calls back into this object for its modes, so it goes first, while the other
    // members still exist.
    layout_.reset();
    Rows->Clear();
}

bool TFolderOp::getInterface(const Guid &iid, void **out)
{
    return answerInterfaces<ICellSet, ICellsetFunc, ISynchronizationAble, IChangeAwareSynchronization,
                            IFilterAble, ISearchPreparable>(this, iid, out);
}

// Asked of the controller on each call instead of being kept, since a stored reference would tie
// the folder's life to its own operation object. The result can be null, and callers test it.
Ref<IFolder> TFolderOp::folder()
{
    return query<IFolder>(controller());
}

Guid TFolderOp::GetID()
{
    auto f = folder();
    return f ? f->GetID() : Guid();
}

QString TFolderOp::GetCaption()
{
    auto f = folder();
    return f ? f->GetCaption() : QString();
}

Ref<IColumnsAble> TFolderOp::RecordLayout()
{
    auto f = folder();
    return f ? query<IColumnsAble>(f->GetChildItems()) : Ref<IColumnsAble>();
}

Ref<IColumnsAble> TFolderOp::FolderLayout()
{
    auto f = folder();
    return f ? query<IColumnsAble>(f->GetChildFolders()) : Ref<IColumnsAble>();
}

TFolderColumnsAbleOp *TFolderOp::Layout()
{
    if (!layout_)
        layout_ = std::make_unique<TFolderColumnsAbleOp>(controller(), this);
    return layout_.get();
}

// Records decide over sub-folders: 3 sub-folders and 1 record give mode 0, 3 sub-folders alone
// give 1, an empty folder gives -1. The lists are looked at as they are now, not Rows, and the
// mode is also set in the layout, which the cell readers rely on.
int TFolderOp::CurrentMode()
{
    auto f = folder();
    int mode = -1;
    if (f && hasItems(f->GetChildItems()))
        mode = 0;
    else if (f && hasItems(f->GetChildFolders()))
        mode = 1;
    Layout()->SetMode(mode);
    return mode;
}

Ref<IColumnsAble> TFolderOp::GetColumnsAble()
{
    CurrentMode();
    return Ref<IColumnsAble>(static_cast<IColumnsAble *>(Layout()));
}

// The mode comes first because the columns to be loaded depend on it; only then does a display
// position have an absolute column to map to.
int TFolderOp::absoluteColumn(int displayCol)
{
    CurrentMode();
    Layout()->EnsureColumns();
    return Layout()->DisplayToAbsolute(displayCol);
}

// Takes an absolute column and uses the mode last set in the layout without working it out again,
// so callers go through CurrentMode or absoluteColumn beforehand. A row out of range, or a folder
// with no mode, reads as an empty string.
QVariant TFolderOp::AbsoluteValue(int absCol, int row)
{
    if (row < 0 || row >= ShownCount(Rows.get()))
        return QString();
    Ref<IInterface> item = RowForReading(Rows.get(), row);
    switch (Layout()->GetMode()) {
    case 0:
        if (auto li = query<IListItem>(item))
            return li->GetColValue(absCol);
        // Sub-folders stand above the records in a table laid out for records. They have no values
        // for those columns, so only the caption is shown, in absolute column 0.
        if (auto sub = query<IFolder>(item); sub && absCol == 0)
            return sub->GetCaption();
        return QString();
    case 1:
        if (auto sub = query<IFolder>(item))
            return sub->GetColValue(absCol);
        // Mode 1 means the record list is empty now, but Rows may still hold records from the last
        // showLists. Such a row shows just its first column.
        if (auto li = query<IListItem>(item); li && absCol == 0)
            return li->GetColValue(0);
        return QString();
    default:
        return QString();
    }
}

int TFolderOp::AbsoluteFlags(int absCol, int row)
{
    if (Layout()->GetMode() == 0 && row >= 0 && row < ShownCount(Rows.get()))
        if (auto ex = query<IListItemEx>(RowForReading(Rows.get(), row)))
            return ex->GetColFlags(absCol);
    // Sub-folder rows without extended flags, the folder layout and rows out of range count as
    // plain text.
    return cfText;
}

QVariant TFolderOp::GetValue(int displayCol, int row)
{
    return AbsoluteValue(absoluteColumn(displayCol), row);
}

int TFolderOp::GetFlags(int displayCol, int row)
{
    return AbsoluteFlags(absoluteColumn(displayCol), row);
}

// Only direction 0, reading, is served; another direction does nothing and returns S_FALSE. Any
// step that does not return S_OK ends the call before showLists, so Rows and State stay as they
// were.
HResult TFolderOp::Synchronize(int direction, IProgressTaskCallback *progress)
{
    if (direction != 0)
        return S_FALSE;
    auto f = folder();
    if (!f)
        return E_FAIL;
    if (const HResult r = EnsureSynchronized(f->GetSynchronization().get(), progress); r != S_OK)
        return r;
    // Shown or refreshed, the folder shows its sub-folders and records as the book holds them now.
    Ref<ICollection> folders = f->GetChildFolders();
    Ref<ICollection> records = f->GetChildItems();
    if (const HResult r = readList(folders, progress); r != S_OK)
        return r;
    if (const HResult r = readList(records, progress); r != S_OK)
        return r;
    showLists(folders, records);
    // Set only once both lists are read and shown, because SynchronizeIfChanged takes this state
    // as leave to compare instead of reading everything.
    State = ssLoaded;
    return S_OK;
}

// S_OK means the rows were rebuilt, S_FALSE that neither list had changed and Rows was left alone,
// including its present sort order. A folder not loaded yet gets the full Synchronize.
HResult TFolderOp::SynchronizeIfChanged(IProgressTaskCallback *progress)
{
    auto f = folder();
    if (State != ssLoaded || !f)
        return Synchronize(0, progress);
    Ref<ICollection> folders = f->GetChildFolders();
    Ref<ICollection> records = f->GetChildItems();
    bool changed = false;
    for (const Ref<ICollection> &list : {folders, records}) {
        auto child = query<IFolderChildList>(list);
        Ref<ISynchronizationAble> sync = child ? child->GetSynchronization() : Ref<ISynchronizationAble>();
        if (!sync)
            continue;
        // A list that was never read has nothing to compare with, so it is simply read; S_OK from
        // that counts as a change too.
        const HResult r = sync->GetState() == ssLoaded ? ReadAgainIfChanged(sync.get(), progress)
                                                       : EnsureSynchronized(sync.get(), progress);
        // Leaves before showLists, so the table keeps its earlier rows even if the first list has
        // already been read again.
        if (Failed(r))
            return r;
        // The list was already read above, so the second one is brought up to date even when the
        // first has changed. S_FALSE for the folders and S_OK for the records still rebuilds the
        // rows.
        changed = changed || r == S_OK;
    }
    if (!changed)
        return S_FALSE;
    showLists(folders, records);
    return S_OK;
}

// Puts the sub-folders before the records: 2 sub-folders and 3 records become rows 0 to 1 and 2 to
// 4. The order is that of the lists, so an earlier sort of Rows is lost.
void TFolderOp::showLists(const Ref<ICollection> &folders, const Ref<ICollection> &records)
{
    Rows->Clear();
    QList<Ref<IInterface>> subFolders;
    if (Ref<IInterfaceList> items = itemsOf(folders))
        for (int i = 0; i < items->GetCount(); ++i)
            subFolders << items->Get(i);
    Ref<IInterfaceList> recordRows = itemsOf(records);
    // Records kept as their stored values stay so: the folder shows the same rows.
    if (auto *onDemand = dynamic_cast<TOnDemandItemList *>(recordRows.get())) {
        Rows = Ref<IInterfaceList>(onDemand->ViewAfter(subFolders).get());
    } else {
        // Rows may still be the on-demand view from an earlier call; an ordinary list replaces it
        // before rows are added one by one.
        if (query<IRowsOnDemand>(Rows))
            Rows = newInterfaceList();
        for (const Ref<IInterface> &f : subFolders)
            Rows->Add(f);
        if (recordRows)
            for (int i = 0; i < recordRows->GetCount(); ++i)
                Rows->Add(recordRows->Get(i));
    }
}

TIntegerDynArray TFolderOp::MeasureColumnWidths(const QFontMetrics &metrics, int count)
{
    QStringList headers;
    TIntegerDynArray columns;
    for (int c = 0; c < count; ++c) {
        // Translated once per column here, so the callbacks below can read cells by absolute
        // column without mapping each one. The call also loads the columns that the caption on the
        // next line needs.
        columns << absoluteColumn(c);
        headers << Layout()->GetDisplayCaption(c);
    }
    return MeasureCellColumns(
        metrics, headers, ShownCount(Rows.get()), columns,
        [this](int c, int r) { return AbsoluteValue(c, r); },
        [this](int c, int r) { return AbsoluteFlags(c, r); });
}

bool TFolderOp::SumColumn(int, int displayCol, QVariant &total, IProgressTaskCallback *progress)
{
    const int abs = absoluteColumn(displayCol);
    return SumCellColumn(
        Rows->GetCount(), abs, [this](int c, int r) { return AbsoluteValue(c, r); },
        [this](int c, int r) { return AbsoluteFlags(c, r); }, total, progress, QStringLiteral("求和"),
        QStringLiteral("运算中"));
}

bool TFolderOp::SumSortColumn(int reserved, IProgressTaskCallback *progress, QVariant &total)
{
    CurrentMode();
    Layout()->EnsureColumns();
    const int display = Layout()->GetSortDisplayIndex();
    // No column is sorted, so there is nothing to sum: the total is handed back as an invalid
    // QVariant with false.
    if (display < 0) {
        total = QVariant();
        return false;
    }
    return SumColumn(reserved, display, total, progress);
}

// Only the leftmost column of the range is summed. For QRect(2, 5, 3, 4) that is display column 2
// with rows 5 and 8 as bounds, since QRect::bottom() is the last row and not the one after it.
void TFolderOp::SumRange(const QRect &range, QVariant &total)
{
    const int abs = absoluteColumn(range.left());
    SumCellRange(
        abs, range.top(), range.bottom(), [this](int c, int r) { return AbsoluteValue(c, r); },
        [this](int c, int r) { return AbsoluteFlags(c, r); }, total);
}

int TFolderOp::GetCellFlags(const QPoint &cell)
{
    return GetFlags(cell.x(), cell.y());
}

// The columns are absolute numbers, as the values are read through AbsoluteValue. Rows itself is
// reordered, not a copy, and the views are resynchronized whatever the sort returned.
HResult TFolderOp::Sort(const TIntegerDynArray &columns, bool descending, IProgressTaskCallback *progress)
{
    CurrentMode();
    if (progress)
        progress->BeginTask(QStringLiteral("数据排序"));
    const HResult r = SortCellRows(
        Rows.get(), columns, descending, [this](int c, int row) { return AbsoluteValue(c, row); }, progress,
        false);
    if (progress)
        progress->EndTask();
    ResyncCellViews(controller());
    return r;
}

HResult TFolderOp::SortBySortColumns(IProgressTaskCallback *progress)
{
    CurrentMode();
    Layout()->EnsureColumns();
    // Sort state 2 means descending; any other state sorts ascending.
    return Sort(Layout()->GetSortHistory(), Layout()->GetSortState() == 2, progress);
}

// The condition's column is a display position, translated by GetValue for each row. The matches
// go into a separate collection that carries this layout's columns, and Rows stays untouched.
HResult TFolderOp::Filter(const TFilterListItem &condition, IProgressTaskCallback *progress,
                          Ref<IInterface> &result)
{
    CurrentMode();
    Layout()->EnsureColumns();
    Ref<IInterfaceList> found = newInterfaceList();
    const int n = Rows->GetCount();
    TProgressThrottle throttle(progress);
    if (progress)
        progress->BeginTask(QString());
    ForEachInSteps(progress, n, [&](int r) {
        if (throttle.Due()) {
            progress->SetProgress(r, n - 1, QString());
            // Cancelling ends the loop but not the call: the rows matched so far are still handed
            // out with S_OK.
            if (progress->IsCancelled())
                return false;
        }
        if (MatchFilterItem(GetValue(condition.Column, r), condition))
            found->Add(Rows->Get(r));
        return true;
    });
    if (progress)
        progress->EndTask();
    result = identity(static_cast<ICollection *>(
        TFilterCollection::CreateWithColumns(found.get(), Layout()->GetColumns()).get()));
    return S_OK;
}

// Collects the hits of the folder's own records first, then those of each sub-folder in list
// order. A sub-folder that is itself such a folder searches the same way, so the search goes down
// the tree. Hits are appended as they come, without removing duplicates.
HResult TFolderOp::Filter(const QString &text, IProgressTaskCallback *progress, Ref<IInterfaceList> &list)
{
    list = newInterfaceList();
    auto f = folder();
    if (!f)
        return S_OK;
    auto append = [&list](const Ref<IInterfaceList> &from) {
        if (from)
            for (int i = 0; i < from->GetCount(); ++i)
                list->Add(from->Get(i));
    };
    Ref<ICollection> records = f->GetChildItems();
    // The search may run before the folder was ever shown, so the list is loaded here if it has to
    // be.
    ensureList(records, progress);
    if (auto filter = filterOf(records)) {
        Ref<IInterfaceList> hits;
        filter->Filter(text, progress, hits);
        append(hits);
    }
    Ref<ICollection> folders = f->GetChildFolders();
    ensureList(folders, progress);
    if (Ref<IInterfaceList> subs = itemsOf(folders))
        for (int i = 0; i < subs->GetCount(); ++i)
            if (auto filter = query<IFilterAble>(subs->Get(i))) {
                Ref<IInterfaceList> hits;
                filter->Filter(text, progress, hits);
                append(hits);
            }
    return S_OK;
}

void TFolderOp::PrepareSearch()
{
    auto f = folder();
    if (!f)
        return;
    // What cannot be read now is read, and its failure told, by the search itself.
    Ref<ICollection> records = f->GetChildItems();
    if (ensureList(records, nullptr) == S_OK)
        if (auto rows = query<ISearchPreparable>(itemsOf(records)))
            rows->PrepareSearch();
    Ref<ICollection> folders = f->GetChildFolders();
    if (ensureList(folders, nullptr) != S_OK)
        return;
    // One sub-folder a step, so that typing goes on meanwhile.
    if (Ref<IInterfaceList> subs = itemsOf(folders))
        for (int i = 0; i < subs->GetCount(); ++i)
            QTimer::singleShot(0, [sub = WeakRef<IInterface>(subs->Get(i))] {
                // Only a weak reference is captured, so a waiting step does not keep the
                // sub-folder alive, and one that has gone by the time the timer fires is passed
                // over.
                if (auto prepare = query<ISearchPreparable>(sub.lock()))
                    prepare->PrepareSearch();
            });
}

// Looks through the folder's own records, then depth first through the sub-folders, loading lists
// on the way. S_OK always comes with an element; the first match ends the search.
HResult TFolderOp::Find(const Guid &id, IProgressTaskCallback *progress, Ref<IInterface> &element)
{
    element = nullptr;
    auto f = folder();
    if (!f)
        return S_FALSE;
    Ref<ICollection> records = f->GetChildItems();
    ensureList(records, progress);
    if (auto filter = filterOf(records); filter && filter->Find(id, progress, element) == S_OK && element)
        return S_OK;
    Ref<ICollection> folders = f->GetChildFolders();
    ensureList(folders, progress);
    if (Ref<IInterfaceList> subs = itemsOf(folders))
        for (int i = 0; i < subs->GetCount(); ++i)
            if (auto filter = query<IFilterAble>(subs->Get(i)))
                if (filter->Find(id, progress, element) == S_OK && element)
                    return S_OK;
    // A sub-folder may have written to the element without returning S_OK, so it is cleared again
    // to go with S_FALSE.
    element = nullptr;
    return S_FALSE;
}

// Unlike Find, this loads no list itself and searches only what is already in memory, so S_FALSE
// does not prove that the id does not exist.
HResult TFolderOp::FindLoaded(const Guid &id, Ref<IInterface> &element)
{
    element = nullptr;
    auto f = folder();
    if (!f)
        return S_FALSE;
    if (auto filter = filterOf(f->GetChildItems());
        filter && filter->FindLoaded(id, element) == S_OK && element)
        return S_OK;
    // Every part looked up for a row of another list comes this way: the folders that hold
    // nothing read are passed by without asking them.
    Ref<IInterfaceList> subs = itemsOf(f->GetChildFolders());
    const int n = subs ? subs->GetCount() : 0;
    // The short list of sub-folders worth asking holds as long as the count of list reads, the
    // list object and its length are unchanged. With 40 sub-folders of which 3 may hold read
    // records, repeated lookups ask just those 3, until another list is read or a sub-folder is
    // added.
    if (mayHoldAt_ != ListsReadCount() || mayHoldOf_ != subs.get() || mayHoldCount_ != n) {
        mayHold_.clear();
        for (int i = 0; i < n; ++i) {
            const Ref<IInterface> sub = subs->Get(i);
            auto *stored = dynamic_cast<TDBPathFolder *>(sub.get());
            // A sub-folder of another class cannot be asked whether it holds read records, so it
            // is kept; leaving it out could miss a loaded element.
            if (!stored || stored->MayHoldReadRecords())
                mayHold_.emplace_back(sub);
        }
        mayHoldAt_ = ListsReadCount();
        mayHoldOf_ = subs.get();
        mayHoldCount_ = n;
    }
    for (const WeakRef<IInterface> &held : mayHold_)
        if (auto filter = query<IFilterAble>(held.lock()))
            if (filter->FindLoaded(id, element) == S_OK && element)
                return S_OK;
    element = nullptr;
    return S_FALSE;
}

// Refreshes the tree below the source, depth first, and stops at the first branch that fails. A
// null source gives S_FALSE.
HResult ReadFolderTreeAgain(IInterface *source, IProgressTaskCallback *progress)
{
    // Keyed by the identity pointer, because one object may be reached through different
    // interfaces with different addresses. The pointers are only compared, not used to reach the
    // objects.
    std::set<IInterface *> seen;
    std::function<HResult(IInterface *)> walk = [&](IInterface *element) -> HResult {
        if (!seen.insert(identity(element).get()).second)
            return S_OK; // a folder that contains itself is read once
        Ref<IFolder> f = query<IFolder>(element);
        if (!f) {
            // A plain list is read again when it was read before; a group of folders (the business
            // units) passes on to the folders it holds.
            Ref<ICellSet> cells = query<ICellSet>(element);
            Ref<ISynchronizationAble> sync =
                cells ? cells->GetSynchronization() : Ref<ISynchronizationAble>();
            // A list that was never read is left unread here, as it has no old content to bring up
            // to date.
            if (sync && sync->GetState() == ssLoaded)
                if (const HResult r = ReadAgainIfChanged(sync.get(), progress); Failed(r))
                    return r;
            if (Ref<ISimpleFolder> group = query<ISimpleFolder>(element))
                if (Ref<IInterfaceList> held = group->GetItems())
                    for (int i = 0; i < held->GetCount(); ++i)
                        if (Ref<IInterface> child = held->Get(i);
                            query<IFolder>(child) || query<ISimpleFolder>(child))
                            if (const HResult r = walk(child.get()); Failed(r))
                                return r;
            return S_OK;
        }
        Ref<ICellSet> view = query<ICellSet>(element);
        Ref<ISynchronizationAble> viewSync = view ? view->GetSynchronization() : Ref<ISynchronizationAble>();
        // In the branch for a folder whose own rows are not loaded, a failing list does not keep
        // the other from being refreshed. The failure is held here and returned after both; if
        // both fail, the later one counts.
        HResult r = S_OK;
        if (viewSync && viewSync->GetState() == ssLoaded) {
            r = ReadAgainIfChanged(viewSync.get(), progress); // its lists and its rows
        } else {
            // The lists the folder's search reads, without making the folder's own rows.
            for (const Ref<ICollection> &list : {f->GetChildFolders(), f->GetChildItems()})
                if (auto child = query<IFolderChildList>(list))
                    if (Ref<ISynchronizationAble> sync = child->GetSynchronization();
                        sync && sync->GetState() == ssLoaded)
                        if (const HResult listResult = ReadAgainIfChanged(sync.get(), progress);
                            Failed(listResult))
                            r = listResult;
        }
        if (Failed(r))
            return r;
        // Fetched after the refresh above, so sub-folders that have just appeared are walked too.
        if (Ref<IInterfaceList> subs = itemsOf(f->GetChildFolders()))
            for (int i = 0; i < subs->GetCount(); ++i)
                if (const HResult subResult = walk(subs->Get(i).get()); Failed(subResult))
                    return subResult;
        return S_OK;
    };
    return source ? walk(source) : S_FALSE;
}

} // namespace zq
