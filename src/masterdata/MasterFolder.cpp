/*
 * Carries the shared behaviour of master-data folders: making child rows and folders from query
 * results, loading single records, taking dropped records and storing the shown order. The
 * concrete classes come from NewRow and NewSubFolder, so the code here works on the base types. A
 * move is written to the database first; then the lists in memory are corrected and the views
 * refreshed, in that order. The import runner and the ledger factory are process-wide hooks set
 * from outside, and their callers here cope with an empty one.
 */
#include "MasterFolder.h"

#include <QElapsedTimer>

#include "RecordHelpers.h"
#include "framework/comm/TaskSteps.h"
#include "framework/comm/Clipboard.h"
#include "framework/comm/Format.h"
#include "framework/comm/GlobalProgram.h"
#include "framework/opclass/DBBaseElement.h"
#include "framework/opclass/DesignAbleCellsetOP.h"
#include "framework/opclass/OpHelpers.h"
#include "framework/opclass/PathFolderOP.h"
#include "framework/comm/MenuItems.h"

namespace zq {

namespace {

// A static inside a function is constructed on first use, so the setter may be called at any point
// of start-up. The runner is empty until then.
TMasterDataFolder::ImportRunner &importRunner()
{
    static TMasterDataFolder::ImportRunner runner;
    return runner;
}

TRecordLedgerFactory &ledgerFactory()
{
    static TRecordLedgerFactory factory;
    return factory;
}

// Copies the references, so that a caller can go on looping while the original list loses or gains
// entries. A null list gives an empty result.
QList<Ref<IInterface>> listOf(IInterfaceList *list)
{
    QList<Ref<IInterface>> out;
    for (int i = 0; list && i < list->GetCount(); ++i)
        out << list->Get(i);
    return out;
}

} // namespace

void TMasterDataFolder::SetImportRunner(ImportRunner runner)
{
    importRunner() = std::move(runner);
}

void SetRecordLedgerFactory(TRecordLedgerFactory factory)
{
    ledgerFactory() = std::move(factory);
}

// Null as long as no factory has been set.
Ref<IInterface> NewRecordLedger(IInterface *record, const Guid &ledger)
{
    return ledgerFactory() ? ledgerFactory()(record, ledger) : Ref<IInterface>();
}

// A missing book or login user counts as holding nothing. With a user, one missing right is enough
// for false, and an empty list of rights gives true.
bool BookUserHoldsAll(ISqlAccountBookElement *book, const QList<std::pair<Guid, int>> &rights)
{
    Ref<IAccountElement> user = book ? book->GetLoginUser() : Ref<IAccountElement>();
    if (!user)
        return false;
    for (const auto &[right, bit] : rights)
        if (!user->HasRight(right, bit))
            return false;
    return true;
}

// ---- TMasterDataFolder --------------------------------------------------------------------------

QString TMasterDataFolder::GetHref()
{
    // The root folder carries the module's GUID as its own ID, so the module alone names it. A
    // subfolder F of module M becomes M.folders[F].
    if (GetID() == Module)
        return Module.toString();
    return Format(QStringLiteral("%s.folders[%s]"), {Module.toString(), GetID().toString()});
}

HResult TMasterDataFolder::GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged)
{
    // The base class fills the menu first. Its items stay as they are when it does not answer
    // S_OK, when the menu is for printing, or when the folder does not offer these commands.
    const HResult r = TSpecificDBPathFolder::GetMenuItems(items, context, onChanged);
    if (r != S_OK || context == IPrintAble::IID || !OffersImportAndOrder())
        return r;
    // The handlers hold a bare this, so the commands are tied to the folder's identity. The
    // reference is weak because a strong one would keep the folder alive as long as the menu.
    WeakRef<IInterface> weak(identityOf());
    // Returns a reference to the item just appended. It must be used before the next append, which
    // may move the list's storage.
    auto add = [&](const QString &caption, std::function<void(TMasterDataFolder *)> handler) {
        items.append(MenuCommandWhile(weak, caption, [handler, this] { handler(this); }));
        return std::ref(items.back());
    };
    items.append(MenuSeparator());
    // The import wizards plug in here; until one does, the command is shown disabled.
    // What was imported is shown by the list it was asked from, with the columns its rows need (a
    // list of folders only had the folders' columns).
    add(QStringLiteral("批量数据导入...(&I)"),
        [onChanged](TMasterDataFolder *f) {
            // The list is refreshed only after S_OK; a refused import or a missing runner gives
            // S_FALSE and leaves it alone.
            if (f->ImportFromExcel() == S_OK && onChanged)
                onChanged();
        })
        .get()
        .Enabled = bool(importRunner());
    items.append(MenuSeparator());
    add(QStringLiteral("保存当前目录顺序(&Q)"), [](TMasterDataFolder *f) { f->SaveOrder(); });
    return S_OK;
}

Ref<TDBBaseElement> TMasterDataFolder::attachedRow()
{
    Ref<TDBBaseElement> row = NewRow();
    row->SetAccountBook(GetAccountBook().get());
    return row;
}

HResult TMasterDataFolder::CreateChildItemFromFields(IRecordset *fields, Ref<IInterface> &element)
{
    element = nullptr;
    if (!fields)
        return E_FAIL;
    Ref<TDBBaseElement> row = attachedRow();
    const int n = fields->FieldCount();
    // Values are matched by position, column i to field i, so the query must select its columns in
    // the order of the record's fields. The row is then marked as loaded, since its values came
    // from the database.
    for (int i = 0; i < n; ++i)
        row->SetFieldValue(i, fields->Value(i));
    // The list that takes the row enters itself among the row's owners.
    row->SqlOp()->SetState(ssLoaded);
    element = identity(static_cast<IViewElement *>(row.get()));
    return S_OK;
}

// Answers S_FALSE with a null element when the record cannot be loaded, so callers must not take a
// non-error code for a found record.
HResult TMasterDataFolder::GetItem(const Guid &id, Ref<IInterface> &element)
{
    element = nullptr;
    Ref<TDBBaseElement> row = attachedRow();
    row->SetID(id);
    if (row->SqlOp()->Load() != S_OK)
        return S_FALSE;
    Ref<IInterface> self(identityOf());
    // Entering the folder among the record's owners links the two; MoveRecords later walks the
    // owners to find the lists that show a record.
    if (auto inner = query<IInnerElement>(row.get()))
        if (auto owners = inner->GetOwners())
            owners->Add(self);
    element = identity(static_cast<IViewElement *>(row.get()));
    return S_OK;
}

HResult TMasterDataFolder::CreateNewChildItem(Ref<IInterface> &element)
{
    Ref<TDBBaseElement> row = attachedRow();
    // Clearing comes before the ID and the folder are set, so that it cannot wipe them. Field 1
    // holds the GUID of the folder the record belongs to, the value MoveRecords changes later.
    row->ClearFields();
    row->SetID(GUID_NULL);
    row->SetFieldValue(1, GetID().toString());
    element = identity(static_cast<IViewElement *>(row.get()));
    return S_OK;
}

HResult TMasterDataFolder::CreateChildFolderFromFields(IRecordset *fields, Ref<IInterface> &element)
{
    element = nullptr;
    if (!fields)
        return E_FAIL;
    // Subfolders follow the same steps as rows, except that the folder takes the recordset as a
    // whole through SetFieldValues.
    Ref<TMasterDataFolder> folder = NewSubFolder();
    folder->SetAccountBook(GetAccountBook().get());
    folder->SetFieldValues(fields);
    folder->SqlOp()->SetState(ssLoaded);
    element = identity(static_cast<IViewElement *>(folder.get()));
    return S_OK;
}

HResult TMasterDataFolder::GetFolder(const Guid &id, Ref<IInterface> &folder)
{
    folder = nullptr;
    if (id.isNull())
        return S_FALSE;
    // The folder answers for its own ID directly, which keeps the caller on this object and needs
    // no product book. Other IDs go through the book's look-up.
    if (id == GetID()) {
        folder = Ref<IInterface>(identityOf());
        return S_OK;
    }
    Ref<IZqAccountBookElement> book = ProductBookOf(GetAccountBook().get());
    if (!book)
        return S_FALSE;
    folder = LookUpFolder(book.get(), id);
    return folder ? S_OK : S_FALSE;
}

int TMasterDataFolder::DragOver(const QMimeData *data)
{
    // Only the first element is tested, which keeps the check cheap while the mouse moves; Drop
    // filters the whole list. Zero tells the view that no drop is possible here.
    Ref<IInterfaceList> list = query<IInterfaceList>(ElementListFromMimeData(data));
    if (!list || list->GetCount() < 1 || !IsRecord(list->Get(0).get()))
        return 0;
    return Qt::MoveAction;
}

HResult TMasterDataFolder::Drop(const QMimeData *data, int)
{
    Ref<IInterfaceList> list = query<IInterfaceList>(ElementListFromMimeData(data));
    if (!list)
        return S_FALSE;
    QList<Ref<IInterface>> records;
    const int n = list->GetCount();
    for (int k = 0; k < n; ++k) {
        // With three elements, collecting backwards takes the indexes 2, 1, 0 in place of 0, 1, 2.
        // The order matters because MoveRecords adds the records to the lists in the order
        // collected.
        const int i = CollectBackwards() ? n - 1 - k : k;
        Ref<IInterface> e = list->Get(i);
        if (IsRecord(e.get()))
            records << e;
    }
    return MoveRecords(records);
}

// Answers S_FALSE when there is nothing to move or an edit right is missing, and E_FAIL without a
// connection or when the update fails. In all these cases the lists in memory are still untouched.
HResult TMasterDataFolder::MoveRecords(const QList<Ref<IInterface>> &records)
{
    Ref<ISqlDataConn> conn = GetSqlDataConn();
    if (!conn)
        return E_FAIL;
    if (records.isEmpty())
        return S_FALSE;
    // Moving a record changes it: the user needs the edit right of every record moved.
    for (const Ref<IInterface> &r : records)
        if (!CheckActionRight(r.get(), eaEdit, QStringLiteral("编辑"), false))
            return S_FALSE;
    // Holds the folder until the end: the list changes and view refreshes below may drop other
    // references to it.
    Ref<IInterface> keep(identityOf());
    // One transaction; the statement is compiled once and run for each record.
    const QString sql = Format(QStringLiteral("update %s set PathIID=$1   Where IID=$2"), {RecordTable()});
    QList<TBoundStatement> moves;
    for (const Ref<IInterface> &r : records)
        if (auto u = query<IUniqueObject>(r))
            moves.append({sql, {QVariant::fromValue(GetID()), QVariant::fromValue(u->GetID())}});
    if (moves.isEmpty())
        return S_FALSE;
    if (conn->ExecuteBound(moves) != S_OK)
        return E_FAIL;
    Ref<IInterfaceList> rows = FolderOp()->Rows;
    // Collects each list that lost a row once, so that a view that showed ten of the moved records
    // is refreshed once, after the lists are in order.
    QList<Ref<IInterface>> sources;
    for (const Ref<IInterface> &r : records) {
        const Guid id = query<IUniqueObject>(r) ? query<IUniqueObject>(r)->GetID() : GUID_NULL;
        // Lists that show the record: the folders' record lists and the cell sets over them
        // (a folder's own list shows the rows of its record list).
        if (auto inner = query<IInnerElement>(r))
            for (const Ref<IInterface> &owner : listOf(inner->GetOwners().get())) {
                // The owner may be a folder's inner record list. What views show is then the
                // object controlling that list, so the search goes on there; an owner of another
                // sort is used as it is.
                Ref<IInterface> shownBy = owner;
                if (auto *list = dynamic_cast<TContainedObject *>(query<IFolderChildList>(owner).get()))
                    shownBy = Ref<IInterface>(list->controller());
                if (auto cells = query<ICellSet>(shownBy))
                    if (auto shown = cells->GetRows()) {
                        const int at = IndexOfElementID(id, shown.get());
                        if (at >= 0) {
                            shown->Delete(at);
                            if (!sources.contains(shownBy))
                                sources << shownBy;
                        }
                    }
            }
        // Must follow the walk above, which needs the owners to find the lists. The row is also
        // taken out of this folder's own list, because a record dropped on the folder it is
        // already in would otherwise stand there twice after the adding below.
        RemoveFromOwners(r.get());
        if (rows && IndexOfElementID(id, rows.get()) >= 0)
            rows->Delete(IndexOfElementID(id, rows.get()));
    }
    // The records join this folder's lists when they are read already; otherwise the next
    // load reads them from their rows.
    if (SqlOp()->ItemList()->GetSynchronization()->GetState() == ssLoaded) {
        SqlOp()->ItemList()->AddItems(records);
        // The record list and the folder's shown rows are loaded separately, so the second is
        // checked on its own before rows are added.
        if (rows && FolderOp()->GetState() == ssLoaded)
            for (const Ref<IInterface> &r : records)
                rows->Add(r);
    }
    // The update changed only the database. The objects in memory must name the new folder too, or
    // they would go on carrying the old one.
    for (const Ref<IInterface> &r : records)
        if (auto row = dynamic_cast<TDBBaseElement *>(query<IViewElement>(r).get()))
            row->SetFieldValue(1, GetID().toString());
    if (GetID() != Module)
        GetSqlSynchronization()->Synchronize(0, nullptr);
    // The lists that lost records are refreshed first, then this folder, when the rows in memory
    // are final.
    for (const Ref<IInterface> &source : sources)
        ResyncCellViews(source.get());
    ResyncCellViews(identityOf());
    return S_OK;
}

// Both rights on the module are needed. On refusal the user is told here, with operation as the
// name of the action, so callers just return.
bool TMasterDataFolder::holdsImportRights(const QString &operation)
{
    if (BookUserHoldsAll(GetAccountBook().get(), {{Module, 3}, {Module, 0}}))
        return true;
    NoPowerMessage(identityOf(), operation);
    return false;
}

HResult TMasterDataFolder::ImportFromExcel()
{
    if (!holdsImportRights(QStringLiteral("批量数据导入")))
        return S_FALSE;
    Ref<IInterface> keep(identityOf());
    // Without a runner the call answers S_FALSE, the same as a refusal for missing rights. The
    // reference taken above keeps the folder alive while the runner works.
    return importRunner() ? importRunner()(identityOf(), Module) : S_FALSE;
}

// Stores the order as it is shown now by giving the rows falling numbers: with five rows the first
// gets 5 and the last 1. A row that is not a record is passed over but still uses up its number,
// which leaves a gap and does not disturb the order.
HResult TMasterDataFolder::SaveOrder()
{
    if (!holdsImportRights(QStringLiteral("设置数据默认顺序")))
        return S_FALSE;
    Ref<IInterface> keep(identityOf());
    Ref<IInterfaceList> rows = FolderOp()->GetRows();
    // Works on a copy, so the indexes and the count hold even if the shown list changes during the
    // run.
    const QList<Ref<IInterface>> shown = listOf(rows.get());
    // Without a global program there is no progress object; the order is then saved silently and
    // cannot be cancelled.
    Ref<IProgressTaskCallback> progress = GlobalProgram ? GlobalProgram->NewProgressCallback() : nullptr;
    if (progress)
        progress->BeginTask(OrderTaskCaption());
    QElapsedTimer sinceReport;
    sinceReport.start();
    const int n = int(shown.size());
    ForEachInSteps(progress.get(), n, [&](int i) {
        if (IsRecord(shown[i].get()))
            SetRecordFrequency(shown[i].get(), n - i); // a failed row does not stop the others
        // Reports at most about ten times a second, so that drawing the progress does not slow
        // down a long list.
        if (progress && sinceReport.elapsed() > 100) {
            progress->SetProgress(i, n, OrderStepText());
            sinceReport.restart();
        }
        // The cancel is looked at after each row. Numbers already set are not taken back, and the
        // method still answers S_OK.
        return !(progress && progress->IsCancelled());
    });
    if (progress)
        progress->EndTask();
    return S_OK;
}

} // namespace zq
