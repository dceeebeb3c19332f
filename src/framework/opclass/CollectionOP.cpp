/*
 * Reads the rows of a collection from the database and answers the common operations on them:
 * creating, deleting, summing, searching, writing HTML and showing them as cells. TSqlCollectionOP
 * takes its statements from its owner, fills either a plain list or one read on demand, and keeps
 * in State whether the last read was complete. Synchronize does the reading through readRecords,
 * in steps between which the event loop runs, so a second call can arrive before the first is
 * done. The other classes work on whatever list their controller's ICollection returns, and the
 * two cell set classes take their columns from the first suitable row.
 */
#include "CollectionOP.h"

#include <QElapsedTimer>
#include <QScopedValueRollback>

#include "DesignAbleCellsetOP.h"
#include "ListItemCollection.h"
#include "OpHelpers.h"
#include "StoredRows.h"
#include "framework/comm/DbError.h"
#include "framework/comm/Format.h"
#include "framework/comm/ListReading.h"
#include "framework/comm/GlobalProgram.h"
#include "framework/comm/Conversation.h"
#include "framework/comm/Html.h"
#include "framework/comm/TaskSteps.h"
#include "framework/comm/CellText.h"

namespace zq {

namespace {
// Counts reads that ended in S_OK, including on-demand reads whose remaining rows are still to
// come. Cancelled and failed reads leave it alone.
uint64_t listsRead = 0;
} // namespace

uint64_t ListsReadCount()
{
    return listsRead;
}

// ---- TSqlCollectionOP -------------------------------------------------------------------------

TSqlCollectionOP::TSqlCollectionOP(IInterface *controller) : TAggregatedUniqueElement(controller)
{
    // Checked in debug builds; elsewhere owner() returns null for a controller without
    // ISqlCollection, and the methods here test for that.
    Q_ASSERT_X(query<ISqlCollection>(controller) && query<IUniqueObject>(controller), "TSqlCollectionOP",
               "the owner must support ISqlCollection and IUniqueObject");
    items_ = std::make_unique<TContainedInterfacedList>(controller);
}

// GetItems hands out counted references, so a list can outlive this object. Clearing lets its rows
// go now rather than with the last reference.
TSqlCollectionOP::~TSqlCollectionOP()
{
    if (items_)
        items_->Clear();
    if (onDemand_)
        onDemand_->Clear();
}

// From here on list() prefers the on-demand list, so the plain one is emptied. State is not
// touched, which is why the choice belongs before the first read. A second call changes the ID
// column and keeps the list. With rows on demand disabled nothing changes and the plain list stays
// in use.
void TSqlCollectionOP::ReadOnDemand(const QString &idColumn)
{
    if (!RowsOnDemandEnabled())
        return;
    if (!onDemand_)
        onDemand_ = make<TOnDemandItemList>(controller());
    onDemand_->SetIDColumn(idColumn);
    items_->Clear();
}

// The pointer is not counted, and Synchronize replaces onDemand_, so do not keep it across a
// refresh.
IInterfaceList *TSqlCollectionOP::list()
{
    if (onDemand_)
        return onDemand_.get();
    return items_.get();
}

bool TSqlCollectionOP::getInterface(const Guid &iid, void **out)
{
    // Without a table to count changes for, the change-aware interface is refused and callers find
    // plain ISynchronizationAble. The test has to come before answerInterfaces, which would offer
    // it.
    if (iid == IChangeAwareSynchronization::IID && CountedTable.isEmpty())
        return false;
    return answerInterfaces<ISynchronizationAble, IChangeAwareSynchronization, INewable, ICollection,
                            IRefreshAble>(this, iid, out) ||
           TAggregatedUniqueElement::getInterface(iid, out);
}

Ref<ISqlCollection> TSqlCollectionOP::owner()
{
    return query<ISqlCollection>(controller());
}

QString TSqlCollectionOP::GetCaption()
{
    auto o = owner();
    return o ? o->GetCaption() : QString();
}

QString TSqlCollectionOP::GetHint()
{
    auto o = owner();
    return o ? o->GetHint() : QString();
}

QString TSqlCollectionOP::GetTypeCaption()
{
    auto o = owner();
    return o ? o->GetTypeCaption() : QString();
}

QString TSqlCollectionOP::GetNewCaption()
{
    auto o = owner();
    return o ? o->GetItemTypeCaption() : QString();
}

// A reference held over a refresh of an on-demand list still points to the previous list, which is
// cleared once the new read succeeds. Ask again after synchronizing.
Ref<IInterfaceList> TSqlCollectionOP::GetItems()
{
    return Ref<IInterfaceList>(list());
}

// S_OK means the read succeeded, though an on-demand list may still be fetching its rest. S_FALSE
// covers a direction other than 0, a nested call, a list statement too short to run, and a
// cancelled read. After a cancelled read the rows read so far stay in the list and State stays 0,
// so it does not count as loaded.
HResult TSqlCollectionOP::Synchronize(int direction, IProgressTaskCallback *progress)
{
    if (direction != 0)
        return S_FALSE;
    // Asked again between two steps of its reading (by a timer or a click), a list goes on with the
    // reading it is in rather than emptying the rows that reading fills.
    if (reading_)
        return S_FALSE;
    // The list is emptied: it is loaded again only by a complete read. A refresh that cannot
    // read keeps the rows it showed and says so, rather than showing an empty list as if the
    // documents were gone.
    const bool wasLoaded = State == 1;
    const int oldCount = Count;
    // Holds references to the rows of a plain list so that they survive items_->Clear() and can be
    // put back if the read fails.
    QList<Ref<IInterface>> shown;
    // A list read on demand reads into a new list and keeps the old one until the read is done.
    Ref<TOnDemandItemList> previous;
    if (onDemand_) {
        previous = std::exchange(onDemand_, make<TOnDemandItemList>(controller()));
        onDemand_->SetIDColumn(previous->IDColumn());
    } else if (wasLoaded)
        for (int i = 0; i < items_->GetCount(); ++i)
            shown.append(items_->Get(i));
    items_->Clear();
    State = 0;
    auto o = owner();
    Ref<ISqlDataConn> conn = SqlDataConnOf(controller());
    if (!o)
        return E_FAIL;
    const TBoundStatement listStatement = o->GetListStatement();
    const TBoundStatement countStatement = o->GetCountStatement();
    // -1 stands for an unknown total; readRecords then reports a bare count instead of a share of
    // the whole. It stays so when the count query fails, which does not stop the read.
    Count = -1;
    // Taken before the rows: a change made while they are read moves the count past it.
    const std::optional<qint64> changes = changeCount();
    // Dropped until the read succeeds. If the counter was 7 when taken and a save during the read
    // makes it 8, 7 is what gets stored, so the next SynchronizeIfChanged reads again. After a
    // failed refresh nothing is stored, which also leads to a new read.
    readAtCount_.reset();
    // A list read on demand shows its first rows before the rest are read, let alone counted.
    if (countStatement.Sql.size() >= 16 && conn && !onDemand_) {
        QVariant v;
        if (conn->QueryBoundValue(countStatement, v) == S_OK && !v.isNull()) {
            bool ok = false;
            const qlonglong n = v.toLongLong(&ok);
            if (ok)
                Count = int(n);
        }
    }
    if (listStatement.Sql.size() < 16)
        return S_FALSE;
    if (!conn)
        return E_FAIL;
    // Owns the callback created here while progress points to it. An on-demand list does not get
    // one, since its Count is still -1.
    Ref<IProgressTaskCallback> own;
    if (!progress && Count > 10 && GlobalProgram) {
        own = GlobalProgram->NewProgressCallback();
        progress = own.get();
    }
    HResult r = E_FAIL;
    try {
        Ref<IRecordset> records = onDemand_ ? conn->OpenBoundRecordsetAsRead(listStatement)
                                            : conn->OpenBoundRecordset(listStatement);
        bool rest = false;
        {
            // The flag falls back when the scope is left, by an exception too; a flag left
            // standing would make each later refresh answer S_FALSE.
            const QScopedValueRollback<bool> reading(reading_, true);
            r = records ? readRecords(records.get(), progress, rest) : E_FAIL;
        }
        // rest is set for on-demand lists alone, so onDemand_ exists here. The recordset is passed
        // on open, standing on the first row not yet read.
        if (r == S_OK && rest)
            onDemand_->ReadLater(
                records, [this, owner = WeakRef<IInterface>(controller())](bool failed, const QString &why) {
                    // The op lives as long as its owner.
                    if (Ref<IInterface> alive = owner.lock())
                        readLaterDone(failed, why);
                });
    } catch (const std::exception &e) {
        // Exceptions from opening the recordset or handing over the rest end here and take the
        // same path as a failed read.
        LogFailure(Q_FUNC_INFO, e);
        r = E_FAIL;
    }
    if (r == S_OK) {
        State = 1;
        ++listsRead;
        readAtCount_ = changes;
        if (previous)
            previous->Clear();
        // Ordering needs the rows in place, and columns may be taken from the first row, as
        // TLIstItemCollectionOP does, so both wait for the read. An on-demand list may hold just
        // its first rows at this point.
        if (OrderItems)
            OrderItems(list());
        if (auto columns = query<IColumnsAble>(controller()))
            columns->EnsureColumns();
    } else if (wasLoaded && r == E_FAIL) {
        const QString why = LastDbErrorDetails();
        if (previous)
            onDemand_ = std::move(previous);
        else {
            // Removes the rows the broken read had already added, which would otherwise stand
            // beside the old ones.
            items_->Clear();
            for (const Ref<IInterface> &item : shown)
                items_->Add(item);
        }
        Count = oldCount;
        State = 1;
        TellTheUser(Format(QStringLiteral("%s 未能重新读取,列表中仍是上次读取的内容。\r\n\r\n原因:%s"),
                           {o->GetCaption(), why}),
                    QStringLiteral("刷新失败"), MB_ICONWARNING);
    }
    return r;
}

// Reads the change counter kept for CountedTable. No table name, no connection, no row for the
// table or a value that is not a number all give nullopt, meaning unknown. The name is lowercased
// before it is compared with TableName.
std::optional<qint64> TSqlCollectionOP::changeCount()
{
    if (CountedTable.isEmpty())
        return std::nullopt;
    Ref<ISqlDataConn> conn = SqlDataConnOf(controller());
    QVariant v;
    if (!conn ||
        conn->QueryBoundValue(
            {QStringLiteral("select Changes from ZTableChange where TableName=$1"), {CountedTable.toLower()}},
            v) != S_OK ||
        v.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

HResult TSqlCollectionOP::SynchronizeIfChanged(IProgressTaskCallback *progress)
{
    // Read at 7 and still 7: the rows stay. A counter of 8, or one that cannot be read now,
    // differs from the stored value and leads to a full read. Testing readAtCount_ first keeps two
    // unknown counters from passing as equal.
    if (State == 1 && readAtCount_ && changeCount() == readAtCount_) {
        // The rows stay; what was worked out from other tables for showing them (a part's stock)
        // is worked out again.
        if (onDemand_)
            onDemand_->ForgetReadElements();
        return S_FALSE;
    }
    return Synchronize(0, progress);
}

// Fills the current list from an open recordset. S_OK with rest false means all rows were taken;
// with rest true the caller must have the remainder read from the same recordset. S_FALSE means
// cancelled, E_FAIL that an exception was logged.
HResult TSqlCollectionOP::readRecords(IRecordset *records, IProgressTaskCallback *progress, bool &rest)
{
    rest = false;
    auto o = owner();
    TProgressThrottle throttle(progress);
    if (progress)
        progress->BeginTask(o->GetCaption());
    HResult r = S_OK;
    // count, r and rest live outside the step function because they carry over from one step to
    // the next; the clock inside it starts anew with each.
    int count = 0;
    // The rows are read in steps: between two, the window's event loop takes a turn (its stop
    // button among it) while the statement waits here.
    RunInSteps(progress, [&] {
        QElapsedTimer clock;
        clock.start();
        // Caught inside the step, so that a failure ends the stepping by a plain return and
        // EndTask still runs.
        try {
            // True in the first step alone: an on-demand list counts each row it appends, and a
            // step hands over after 64 rows at the earliest.
            if (count == 0 && onDemand_)
                onDemand_->StartRead(records);
            // Notices a stop asked for while the event loop had its turn, before another row is
            // read.
            if (progress && count > 0 && progress->IsCancelled()) {
                r = S_FALSE;
                return false;
            }
            // A list read on demand takes its first rows here and the rest later; it stops
            // without asking whether more rows follow, which a server may have to fetch to answer.
            for (int n = 1; !records->Eof(); ++n) {
                if (onDemand_) {
                    onDemand_->AppendRecord(records);
                    ++count;
                } else if (Ref<IInterface> item; o->CreateItemFromFields(records, item) == S_OK && item) {
                    items_->Add(item);
                    ++count;
                }
                // Due() has to answer false when there is no callback, as progress is used here
                // without a test.
                if (throttle.Due()) {
                    if (Count >= 0)
                        progress->SetProgress(count, Count, QStringLiteral("读取数据中"));
                    else
                        progress->SetCount(count, QStringLiteral("读取数据中"));
                    if (progress->IsCancelled()) {
                        r = S_FALSE;
                        return false;
                    }
                }
                // Moving on comes before the check for the first rows, so whoever reads the rest
                // starts at a new row instead of repeating the last one.
                records->Next();
                if (onDemand_ && count == ListFirstRows) {
                    rest = true;
                    return false;
                }
                // The clock is looked at after every 64th row of a step (n = 64, 128, ...), which
                // keeps its cost off the single row. Returning true asks for another step.
                if ((n & 0x3F) == 0 && clock.elapsed() >= TaskStepMs)
                    return !records->Eof();
            }
        } catch (const std::exception &e) {
            LogFailure(Q_FUNC_INFO, e);
            r = E_FAIL;
        }
        return false;
    });
    if (progress)
        progress->EndTask();
    return r;
}

// Ends the second part of an on-demand read. After a failure the rows already read stay and the
// user is told how many there are. The views are synchronized again in both cases, since their row
// count may have changed.
void TSqlCollectionOP::readLaterDone(bool failed, const QString &why)
{
    if (failed) {
        auto o = owner();
        TellTheUser(Format(QStringLiteral("%s 未能读完,列表中只有前 %d 项。\r\n\r\n原因:%s"),
                           {o ? o->GetCaption() : QString(), onDemand_ ? onDemand_->ReadyCount() : 0, why}),
                    QStringLiteral("读取失败"), MB_ICONWARNING);
    }
    ResyncCellViews(controller());
    // A folder's record list is shown through the folder.
    if (auto *contained = dynamic_cast<TContainedObject *>(controller()))
        ResyncCellViews(contained->controller());
}

bool TSqlCollectionOP::HasNewForm()
{
    auto o = owner();
    return o && HasEditForm(o->GetItemEditor().get());
}

// Lets the user enter records one after another in a single dialog. One saved record is returned
// as itself, several as a collection of the new ones; with none, element is null and the answer
// S_FALSE.
HResult TSqlCollectionOP::New(Ref<IInterface> &element)
{
    element = nullptr;
    auto o = owner();
    if (!o)
        return E_FAIL;
    Ref<TRecentElementList> recent = TRecentElementList::Create();
    Ref<IInterfaceList> created = recent->GetItems();
    if (auto editor = query<IFormEditAble>(o->GetItemEditor())) {
        editor->ResetFields();
        Ref<IEditDialog> form = editor->CreateEditor();
        bool again = false;
        do {
            again = false;
            // Cleared in each round, or the second record would start out with the ID the first
            // was saved under.
            editor->SetID(Guid());
            if (editor->EditWith(again, form.get()) == S_OK) {
                Ref<IInterface> saved;
                // The saved record is fetched through the owner by its ID; one it cannot find is
                // left out of the result.
                o->FindItem(editor->GetID(), saved);
                if (saved)
                    created->Add(saved);
            }
        } while (again);
    }
    if (created->GetCount() == 1)
        element = created->Get(0);
    else if (created->GetCount() > 1)
        element = identity(static_cast<ICollection *>(recent.get()));
    // Runs even when nothing was saved. Each link may be missing, and the refresh is then skipped.
    if (auto book = AccountBookOf(controller()))
        if (auto window = book->GetAccountBookWindow())
            if (auto route = window->GetRoute())
                route->RefreshAll();
    return element ? S_OK : S_FALSE;
}

// ---- TCollectoinOp ----------------------------------------------------------------------------

bool TCollectoinOp::getInterface(const Guid &iid, void **out)
{
    return answerInterfaces<IDelAble, IHtmlAble, ISumAble, IFilterAble>(this, iid, out);
}

// Gives an empty list instead of null, so callers loop without a test. That list belongs to no
// collection: rows added to it would go nowhere.
Ref<IInterfaceList> TCollectoinOp::items()
{
    auto collection = query<ICollection>(controller());
    Ref<IInterfaceList> list = collection ? collection->GetItems() : Ref<IInterfaceList>();
    return list ? list : newInterfaceList();
}

// One row that supports deletion is enough. Whether a given row may go is asked in Delete, just
// before its turn.
bool TCollectoinOp::CanDelete(QString &reason)
{
    Ref<IInterfaceList> list = items();
    for (int i = 0; i < list->GetCount(); ++i)
        if (query<IDelAble>(list->Get(i))) {
            reason.clear();
            return true;
        }
    reason = QStringLiteral("无可删除的数据");
    return false;
}

HResult TCollectoinOp::Delete(bool silent)
{
    Ref<IInterfaceList> list = items();
    // Deleted items leave the list they are in: walk a copy.
    QList<Ref<IInterface>> snapshot;
    for (int i = 0; i < list->GetCount(); ++i)
        snapshot << list->Get(i);
    if (!silent && AskTheUser(Format(QStringLiteral("确认要删除这 %d 项\r\n警告:该操作不可恢复!"),
                                     {int(snapshot.size())}),
                              QStringLiteral("确认删除多项"), 52) != IDYES)
        return S_FALSE;
    // Goes from the last row to the first and stops at the first refusal. If row 2 of five
    // refuses, rows 4 and 3 have been handled and rows 2, 1 and 0 remain; the answer is still
    // S_OK. Rows without IDelAble are passed over.
    for (qsizetype i = snapshot.size() - 1; i >= 0; --i) {
        auto del = query<IDelAble>(snapshot[i]);
        if (!del)
            continue;
        QString reason;
        if (!del->CanDelete(reason)) {
            if (!silent)
                TellTheUser(Format(QStringLiteral("删除中断:%s"), {reason}), QStringLiteral("删除提示"), 16);
            break;
        }
        // Silent, because the user was asked once for the whole set.
        del->Delete(true);
    }
    return S_OK;
}

// Rows without ISumAble add nothing, and an empty list gives the initial value of Currency.
Currency TCollectoinOp::GetSum()
{
    Currency sum;
    Ref<IInterfaceList> list = items();
    // A long list still being read sums the rows read so far (the window's summary says so and is
    // written again when the rest is in): summing every row would read them all before the first
    // screen is drawn.
    const int n = ShownCount(list.get());
    for (int i = 0; i < n; ++i)
        if (auto s = query<ISumAble>(RowForReading(list.get(), i)))
            sum += s->GetSum();
    return sum;
}

// Loads the collection first if need be, whereas FindLoaded takes it as it stands and may miss a
// row not read yet.
HResult TCollectoinOp::Find(const Guid &id, IProgressTaskCallback *progress, Ref<IInterface> &element)
{
    EnsureElementLoaded(controller(), progress);
    return FindLoaded(id, element);
}

HResult TCollectoinOp::FindLoaded(const Guid &id, Ref<IInterface> &element)
{
    // Among the rows read so far: a part looked up for a row of another list must not have the
    // rest of this one read first.
    element = FindReadRowByID(items().get(), id);
    return element ? S_OK : S_FALSE;
}

HResult TCollectoinOp::Filter(const QString &text, IProgressTaskCallback *progress, Ref<IInterfaceList> &list)
{
    // Loading comes first, since the search runs over the collection's rows. The text "bolt m8"
    // gives the keywords "bolt" and "m8"; an empty text gives one empty keyword and so the whole
    // list.
    EnsureElementLoaded(controller(), progress);
    // Single blanks separate keywords; two in a row give an empty keyword, which matches all.
    const QStringList keywords = text.trimmed().split(u' ');
    list = newInterfaceList();
    Ref<IInterfaceList> all = items();
    // Each search resumes one past the last match, which keeps the list's order and takes no row
    // twice. The result holds the same row objects, not copies.
    for (int i = FindSearchMatch(all.get(), keywords); i >= 0;
         i = FindSearchMatch(all.get(), keywords, i + 1))
        list->Add(all->Get(i));
    return S_OK;
}

// A row with a link shows the link, followed by its page if it has one; a row with a page alone
// shows the page; any other element shows its caption.
HResult TCollectoinOp::GetHtml(IProgressTaskCallback *progress, QString &html)
{
    html.clear();
    TProgressThrottle throttle(progress);
    if (progress)
        progress->BeginTask(QStringLiteral("读取数据中"));
    Ref<IInterfaceList> list = items();
    const int n = list->GetCount();
    for (int i = 0; i < n; ++i) {
        Ref<IInterface> item = RowForReading(list.get(), i);
        auto page = query<IHtmlPage>(item);
        auto href = query<IHrefElement>(item);
        if (href) {
            // Captions and hints are record data. A record without a page of its own (a store
            // room) still shows, by its link.
            html += Format(
                QStringLiteral("<A title=\"%2:s\" href=\"vantis:%0:s\">%1:s</A>"),
                {HtmlEscape(href->GetHref()), HtmlEscape(href->GetCaption()), HtmlEscape(href->GetHint())});
            if (!page)
                html += QStringLiteral("<br>");
        } else if (auto element = query<IElement>(item); element && !page) {
            html += HtmlEscape(element->GetCaption()) + QStringLiteral("<br>");
        }
        if (page)
            html += page->GetPageHtml();
        if (throttle.Due()) {
            progress->SetProgress(i + 1, n, QStringLiteral("读取数据中"));
            if (progress->IsCancelled()) {
                // Stopped after row 50 of 200, the text is prefixed with 25%, and the answer is
                // still S_OK. The LL factor makes the product 64 bits wide, so it cannot overflow
                // for a long list.
                html = Format(QStringLiteral("中断读取,%d%%的数据%s"), {int((i + 1) * 100LL / n), html});
                break;
            }
        }
    }
    if (progress)
        progress->EndTask();
    return S_OK;
}

// ---- TLIstItemCollectionOP --------------------------------------------------------------------

namespace {
// Unlike TCollectoinOp::items this can return null, so the callers test it.
Ref<IInterfaceList> ownerItems(IInterface *controller)
{
    auto collection = query<ICollection>(controller);
    return collection ? collection->GetItems() : Ref<IInterfaceList>();
}
} // namespace

bool TLIstItemCollectionOP::getInterface(const Guid &iid, void **out)
{
    return answerInterfaces<IDesignAbleCellset>(this, iid, out);
}

Guid TLIstItemCollectionOP::GetID()
{
    auto u = query<IUniqueObject>(controller());
    return u ? u->GetID() : Guid();
}

QString TLIstItemCollectionOP::GetCaption()
{
    auto e = query<IElement>(controller());
    return e ? e->GetCaption() : QString();
}

// An Items function set by the owner takes precedence over the controller's own collection.
Ref<IInterfaceList> TLIstItemCollectionOP::items()
{
    return Items ? Items() : ownerItems(controller());
}

// The row that speaks for the whole list: column count, captions and hidden columns are taken from
// it. The template steps in when no row is shown yet, not when there are rows but none is an
// IListItem.
Ref<IListItem> TLIstItemCollectionOP::firstListItem()
{
    Ref<IInterfaceList> list = items();
    if (!list)
        return {};
    // The rows read so far: a list still reading has its first thousand.
    const int n = ShownCount(list.get());
    for (int i = 0; i < n; ++i)
        if (auto item = query<IListItem>(list->Get(i)))
            return item;
    return n == 0 && TemplateItem ? TemplateItem() : Ref<IListItem>();
}

int TLIstItemCollectionOP::GetColumnCount()
{
    auto item = firstListItem();
    return item ? item->GetColCount() : 0;
}

QString TLIstItemCollectionOP::GetColumnCaption(int absCol)
{
    auto item = firstListItem();
    return item ? item->GetColCaption(absCol) : QStringLiteral("未知");
}

// An item without IListItemEx cannot hide columns, so they all count as shown.
bool TLIstItemCollectionOP::IsColumnHidden(int absCol)
{
    auto ex = query<IListItemEx>(firstListItem());
    return ex && ex->GetColumnHidden(absCol) != 0;
}

Ref<IInterfaceList> TLIstItemCollectionOP::GetRows()
{
    return items();
}

// A row that cannot be shown gives an empty value. Folders may stand among the items and answer
// for their own columns; a row of another kind shows a fixed text.
QVariant TLIstItemCollectionOP::GetValue(int absCol, int row)
{
    Ref<IInterfaceList> list = items();
    Ref<IInterface> item;
    if (!ShownRowForCell(list.get(), row, item))
        return {};
    if (auto li = query<IListItem>(item))
        return li->GetColValue(absCol);
    if (auto folder = query<IFolder>(item))
        return folder->GetColValue(absCol);
    return QStringLiteral("未知");
}

int TLIstItemCollectionOP::GetFlags(int absCol, int row)
{
    Ref<IInterfaceList> list = items();
    Ref<IInterface> item;
    if (!ShownRowForCell(list.get(), row, item))
        return 0;
    // Folder rows, and items without IListItemEx, are plain text, so their cells do not count as
    // summable.
    if (!query<IListItem>(item))
        return cfText;
    auto ex = query<IListItemEx>(item);
    return ex ? ex->GetColFlags(absCol) : cfText;
}

// The controller's own synchronization, so refreshing through the cell set reloads the collection
// behind it.
Ref<ISynchronizationAble> TLIstItemCollectionOP::GetSynchronization()
{
    return query<ISynchronizationAble>(controller());
}

// ---- TChildFolderCollectionOP -----------------------------------------------------------------

bool TChildFolderCollectionOP::getInterface(const Guid &iid, void **out)
{
    return answerInterfaces<IDesignAbleCellset>(this, iid, out);
}

Guid TChildFolderCollectionOP::GetID()
{
    auto u = query<IUniqueObject>(controller());
    return u ? u->GetID() : Guid();
}

QString TChildFolderCollectionOP::GetCaption()
{
    auto e = query<IElement>(controller());
    return e ? e->GetCaption() : QString();
}

// Supplies the columns for all rows, as firstListItem does for items. There is no template here:
// without a folder the column count is 0.
Ref<IFolder> TChildFolderCollectionOP::firstFolder()
{
    Ref<IInterfaceList> list = ownerItems(controller());
    if (!list)
        return {};
    for (int i = 0; i < list->GetCount(); ++i)
        if (auto f = query<IFolder>(list->Get(i)))
            return f;
    return {};
}

int TChildFolderCollectionOP::GetColumnCount()
{
    auto f = firstFolder();
    return f ? f->GetColCount() : 0;
}

QString TChildFolderCollectionOP::GetColumnCaption(int absCol)
{
    auto f = firstFolder();
    return f ? f->GetColCaption(absCol) : QStringLiteral("未知");
}

bool TChildFolderCollectionOP::IsColumnHidden(int absCol)
{
    auto f = firstFolder();
    return f && f->GetColumnHidden(absCol) != 0;
}

Ref<IInterfaceList> TChildFolderCollectionOP::GetRows()
{
    return ownerItems(controller());
}

QVariant TChildFolderCollectionOP::GetValue(int absCol, int row)
{
    Ref<IInterfaceList> list = ownerItems(controller());
    // row comes from the caller and is checked against the current list, which may have become
    // shorter since the view last counted it.
    if (!list || row < 0 || row >= list->GetCount())
        return {};
    auto f = query<IFolder>(list->Get(row));
    return f ? f->GetColValue(absCol) : QVariant(QStringLiteral("未知"));
}

Ref<ISynchronizationAble> TChildFolderCollectionOP::GetSynchronization()
{
    return query<ISynchronizationAble>(controller());
}

} // namespace zq
