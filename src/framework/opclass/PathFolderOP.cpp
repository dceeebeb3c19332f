/*
 * Runs the folder trees kept in a database: it lists sub-folders and records, and creates, renames
 * and deletes folders. The folder element supplies the statements and makes objects out of rows;
 * the two child lists load through TSqlCollectionOP and are shown through TDesignAbleCellsetOP,
 * both made on first use. Renames and folder deletes run as guarded batches, whose checks stop
 * them when another operator changed the rows meanwhile. Lists and owners in memory are brought up
 * to date after the database has taken the change.
 */
#include "PathFolderOP.h"

#include <algorithm>
#include <numeric>

#include "DBBaseElement.h"
#include "GuardedBatch.h"
#include "ListItemCollection.h"
#include "OpHelpers.h"
#include "framework/comm/Format.h"
#include "framework/comm/Conversation.h"
#include "framework/comm/Pinyin.h"
#include "framework/comm/TextUtils.h"
#include "framework/comm/DbError.h"

namespace zq {

// Numbering starts at 2: with 新建文件夹 and 新建文件夹(2) taken, the loop ends at 新建文件夹(3). A gap is
// filled, so a free (2) is used even when (3) exists.
QString FirstFreeFolderName(const QStringList &captions)
{
    const QString base = QStringLiteral("新建文件夹");
    QString name = base;
    for (int n = 2; captions.contains(name); ++n)
        name = Format(QStringLiteral("%s(%d)"), {base, n});
    return name;
}

namespace {

// Copies the entries into a list of references, so that callers can delete from the original while
// they walk and the elements stay alive meanwhile. A null list gives an empty one.
QList<Ref<IInterface>> itemsOf(IInterfaceList *list)
{
    QList<Ref<IInterface>> out;
    if (list)
        for (int i = 0; i < list->GetCount(); ++i)
            out << list->Get(i);
    return out;
}

// A missing collection and one without items both count as 0.
int countOf(const Ref<ICollection> &c)
{
    Ref<IInterfaceList> items = c ? c->GetItems() : Ref<IInterfaceList>();
    return items ? items->GetCount() : 0;
}

// A statement without its trailing separators, to be used inside another one.
QString bare(QString sql)
{
    sql = sql.trimmed();
    // Trimmed again after each separator, so "x ; ;" comes down to "x". A semicolon left inside
    // the parentheses of the checks below would break the statement.
    while (sql.endsWith(u';'))
        sql = sql.left(sql.size() - 1).trimmed();
    return sql;
}

// Folders by name as the tree and the lists show them: Chinese in pinyin order, ASCII case aside;
// equal names keep their stored order.
void SortByCaption(IInterfaceList *items)
{
    QList<Ref<IInterface>> sorted;
    QList<QByteArray> keys;
    for (int i = 0; i < items->GetCount(); ++i) {
        Ref<IElement> e = query<IElement>(items->Get(i));
        keys.append(TextSortKey(e ? e->GetCaption() : QString()));
        sorted.append(items->Get(i));
    }
    // Indexes are sorted instead of items, so keys and items stay paired. Captions b, a, a give
    // the order 1, 2, 0, the two equal ones as they were stored.
    QList<int> order(sorted.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[a] < keys[b]; });
    // sorted holds a reference to each element, so clearing the list does not free them before
    // they are added again.
    items->Clear();
    for (int i : order)
        items->Add(sorted[i]);
}

// A step of a guarded batch whose values are bound.
TBatchStep boundStep(TBatchStep::Kind kind, const TBoundStatement &statement)
{
    return {kind, statement.Sql, {}, statement.Values};
}

// A check that answers 1 when the select finds no row and 0 otherwise.
TBatchStep noRowsCheck(const TBoundStatement &select)
{
    // The wrapper has no bound values of its own, so those of the select fit unchanged.
    return boundStep(TBatchStep::MustCount,
                     {QStringLiteral("select case when exists (%1) then 0 else 1 end").arg(bare(select.Sql)),
                      select.Values});
}

// A check that answers 1 when the count query answers 0.
TBatchStep zeroCountCheck(const TBoundStatement &count)
{
    return boundStep(
        TBatchStep::MustCount,
        {QStringLiteral("select case when (%1)=0 then 1 else 0 end").arg(bare(count.Sql)), count.Values});
}

// Whether the query finds a row; true on an error, so that an unreadable table refuses a delete.
bool storedRowsExist(ISqlDataConn *conn, const TBoundStatement &select)
{
    if (!conn || bare(select.Sql).isEmpty())
        return false;
    // The check answers 1 for no rows, so n == 0 means that a row was found. An answer that is no
    // number counts as found too.
    const TBatchStep check = noRowsCheck(select);
    QVariant v;
    if (conn->QueryBoundValue({check.sql, check.values}, v) != S_OK)
        return true;
    double n = 0;
    return !CountValue(v, n) || n == 0;
}

// Whether the stored count is other than zero. Without a connection or a statement it is taken as
// zero; a failed query or an answer that is no number is taken as nonzero, so that a doubtful
// folder is treated as filled.
bool storedCountNonZero(ISqlDataConn *conn, const TBoundStatement &count)
{
    if (!conn || bare(count.Sql).isEmpty())
        return false;
    QVariant v;
    if (conn->QueryBoundValue({bare(count.Sql), count.Values}, v) != S_OK)
        return true;
    double n = 0;
    return !CountValue(v, n) || n != 0;
}

} // namespace

// Takes the element out of the lists that own it and tells the connected views. An element that is
// no IInnerElement knows no owners and is left alone.
void RemoveFromOwners(IInterface *element)
{
    auto inner = query<IInnerElement>(element);
    if (!inner)
        return;
    // The owners may hold the last references, so this one keeps the element alive until the loop
    // is done.
    Ref<IInterface> keep(element);
    const Guid id = inner->GetID();
    const QList<Ref<IInterface>> owners = itemsOf(inner->GetOwners().get());
    // The walk goes over a copy, from the back, because leaving a list may change the element's
    // own list of owners.
    for (qsizetype i = owners.size() - 1; i >= 0; --i) {
        const Ref<IInterface> &owner = owners[i];
        if (!owner)
            continue;
        // A folder list looks for the element itself and then for its GUID; any other collection
        // is searched by GUID, so another object of the same record is removed there as well.
        if (auto list = query<IFolderChildList>(owner)) {
            list->RemoveItems({keep});
        } else if (auto collection = query<ICollection>(owner)) {
            if (auto items = collection->GetItems()) {
                const int at = IndexOfElementID(id, items.get());
                if (at >= 0)
                    items->Delete(at);
            }
        }
        // Views are told even when no row was found in the owner.
        if (auto point = query<IUIConnectionPoint>(owner))
            if (auto sinks = point->GetSinks())
                for (int k = 0; k < sinks->GetCount(); ++k)
                    if (auto sink = query<ICellsetAdviseSink>(sinks->Get(k)))
                        sink->RowsChanged();
    }
}

// ---- TSqlPathFolderChildList ------------------------------------------------------------------

TSqlPathFolderChildList::TSqlPathFolderChildList(IInterface *folder) : TContainedUniqueElement(folder)
{
    Q_ASSERT_X(query<ISqlPathFolder>(folder), "TSqlPathFolderChildList",
               "the folder must support ISqlPathFolder");
}

TSqlPathFolderChildList::~TSqlPathFolderChildList()
{
    // Taken down explicitly, the view side first and the loader last, so that the order does not
    // depend on how the members are declared.
    designOp_.reset();
    cellsetSource_.reset();
    collectionOp_.reset();
    sqlOp_.reset();
}

// The list answers for its helpers: loading, filtering, cells and columns each come from the
// object that does the work, which is created by the first request. The remaining interfaces are
// its own or those of the base.
bool TSqlPathFolderChildList::getInterface(const Guid &iid, void **out)
{
    if (iid == ISynchronizationAble::IID || iid == IRefreshAble::IID ||
        iid == IChangeAwareSynchronization::IID)
        return SqlOp()->getInterface(iid, out);
    if (iid == IFilterAble::IID)
        return collectionOp()->getInterface(iid, out);
    if (iid == IDesignAbleCellset::IID) {
        // Called for its effect: it creates cellsetSource_, which would still be null when this is
        // the first interface asked for.
        DesignOp();
        return cellsetSource_->getInterface(iid, out);
    }
    if (iid == ICellSet::IID || iid == ICellsetFunc::IID)
        return DesignOp()->getInterface(iid, out);
    if (iid == IColumnsAble::IID)
        return DesignOp()->Layout()->getInterface(iid, out);
    return answerInterfaces<IFolderChildList, ISqlCollection, IWeakSource>(this, iid, out) ||
           TContainedUniqueElement::getInterface(iid, out);
}

// The list gives out its folder's flag and has none of its own. A controller that offers no flag
// gets a new one holding false.
std::shared_ptr<WeakFlag> TSqlPathFolderChildList::weakFlag()
{
    auto source = query<IWeakSource>(controller());
    return source ? source->weakFlag() : std::make_shared<WeakFlag>(WeakFlag{false});
}

Ref<ISqlPathFolder> TSqlPathFolderChildList::folder()
{
    return query<ISqlPathFolder>(controller());
}

// The folder's class type, a dot and the list's class name, so the lists of different kinds of
// folder have different types. Without a parent element the text begins with the dot.
QString TSqlPathFolderChildList::GetClassType()
{
    auto parent = query<IParentUniqueElement>(controller());
    return (parent ? parent->GetClassType() : QString()) + QLatin1Char('.') + className();
}

QString TSqlPathFolderChildList::GetCaption()
{
    auto f = folder();
    return f ? f->GetCaption() : QString();
}

// The loader is set up at the first call. ordersByName, readsOnDemand and listsRecords are asked
// just then, so a later change in their answers has no effect on this list.
TSqlCollectionOP *TSqlPathFolderChildList::SqlOp()
{
    if (!sqlOp_) {
        sqlOp_ = std::make_unique<TSqlCollectionOP>(self());
        if (ordersByName())
            sqlOp_->OrderItems = [](IInterfaceList *items) { SortByCaption(items); };
        if (readsOnDemand())
            sqlOp_->ReadOnDemand(QStringLiteral("IID"));
        // A folder that counts changes names the table to watch, which depends on whether this
        // list holds records or sub-folders.
        if (auto counted = query<IChangeCountedFolder>(controller()))
            sqlOp_->CountedTable = counted->CountedTable(listsRecords());
    }
    return sqlOp_.get();
}

TDesignAbleCellsetOP *TSqlPathFolderChildList::DesignOp()
{
    // Both objects are made together, so cellsetSource_ exists whenever designOp_ does;
    // getInterface relies on that.
    if (!designOp_) {
        cellsetSource_ = createCellsetSource();
        designOp_ = std::make_unique<TDesignAbleCellsetOP>(self());
    }
    return designOp_.get();
}

Ref<IInterfaceList> TSqlPathFolderChildList::GetItems()
{
    return SqlOp()->GetItems();
}

Ref<ISynchronizationAble> TSqlPathFolderChildList::GetSynchronization()
{
    return Ref<ISynchronizationAble>(static_cast<ISynchronizationAble *>(SqlOp()));
}

TCollectoinOp *TSqlPathFolderChildList::collectionOp()
{
    if (!collectionOp_)
        collectionOp_ = std::make_unique<TCollectoinOp>(self());
    return collectionOp_.get();
}

Ref<IFilterAble> TSqlPathFolderChildList::GetFilterAble()
{
    return Ref<IFilterAble>(static_cast<IFilterAble *>(collectionOp()));
}

Ref<IAccountBookSyntax> TSqlPathFolderChildList::GetAccountBookSyntax()
{
    auto f = folder();
    return f ? f->GetAccountBookSyntax() : Ref<IAccountBookSyntax>();
}

// Changes the list in memory; no statement is sent from here. Elements that are not in the list
// are passed over and the answer is S_OK all the same.
HResult TSqlPathFolderChildList::RemoveItems(const QList<Ref<IInterface>> &elements)
{
    Ref<IInterfaceList> list = GetItems();
    for (const Ref<IInterface> &e : elements) {
        // The element itself, else the row of its GUID.
        int at = list->IndexOf(e.get());
        if (at < 0)
            if (auto u = query<IUniqueObject>(e))
                at = IndexOfElementID(u->GetID(), list.get());
        if (at >= 0)
            list->Delete(at);
    }
    return S_OK;
}

HResult TSqlPathFolderChildList::AddItems(const QList<Ref<IInterface>> &elements)
{
    // The loader's list registers this list among each element's owners.
    Ref<IInterfaceList> list = GetItems();
    for (const Ref<IInterface> &e : elements)
        if (e)
            list->Add(e);
    return S_OK;
}

// ---- TSqlPathFolderChildFolderOP ----------------------------------------------------------------

std::unique_ptr<TAggregatedObject> TSqlPathFolderChildFolderOP::createCellsetSource()
{
    return std::make_unique<TChildFolderCollectionOP>(self());
}

HResult TSqlPathFolderChildFolderOP::CreateItemFromFields(IRecordset *fields, Ref<IInterface> &element)
{
    auto f = folder();
    return f ? f->CreateChildFolderFromFields(fields, element) : E_FAIL;
}

HResult TSqlPathFolderChildFolderOP::FindItem(const Guid &id, Ref<IInterface> &element)
{
    element = nullptr;
    auto f = folder();
    // A null GUID names no folder, so the database is not asked for it.
    if (id.isNull() || !f)
        return S_FALSE;
    return f->GetFolder(id, element);
}

TBoundStatement TSqlPathFolderChildFolderOP::GetListStatement()
{
    auto f = folder();
    return f ? f->GetChildFoldersSQL() : TBoundStatement();
}

Ref<IInterface> TSqlPathFolderChildFolderOP::NewItems()
{
    // A folder is added to its parent as a record is: with the right to add in it.
    if (!CheckActionRight(controller(), eaNew, QStringLiteral("新建 文件夹"), false))
        return {};
    // The proposed name is free among the folders of this list; the user may still type another
    // one.
    QStringList captions;
    for (const Ref<IInterface> &item : itemsOf(GetItems().get()))
        if (auto e = query<IElement>(item))
            captions << e->GetCaption();
    QString name = FirstFreeFolderName(captions);
    if (!AskTheUserForText(QString::fromUtf16(FolderNameCaption), QString::fromUtf16(FolderNamePrompt), name))
        return {};
    return CreateChildFolder(name);
}

namespace {

// A folder name that cannot be stored as typed is refused, the user told why.
bool folderNameStorable(const QString &name)
{
    const QString reason = UnstorableText(QString::fromUtf16(FolderNameCaption), name);
    if (reason.isEmpty())
        return true;
    TellTheUser(reason, QString::fromUtf16(FolderNameCaption), MB_ICONWARNING);
    return false;
}

} // namespace

// Inserts the row, reads the folder back through GetFolder and only then adds it to the list, so
// the list shows what the database holds. Null is returned when the name cannot be stored, the
// insert fails or the new row does not come back.
Ref<IFolder> TSqlPathFolderChildFolderOP::CreateChildFolder(const QString &name)
{
    auto f = folder();
    auto conn = SqlDataConnOf(controller());
    if (!f || !conn || !folderNameStorable(name))
        return {};
    // The GUID is made here, not by the database, so that the new row can be read back by it.
    const Guid id = Guid::create();
    if (conn->ExecuteBound({f->GetNewChildFolderSQL(id, name)}) != S_OK)
        return {};
    Ref<IInterface> created;
    f->GetFolder(id, created);
    if (!created)
        return {};
    AddItems({created});
    return query<IFolder>(created);
}

// ---- TSqlPathFolderChildDocumentOP --------------------------------------------------------------

std::unique_ptr<TAggregatedObject> TSqlPathFolderChildDocumentOP::createCellsetSource()
{
    return std::make_unique<TLIstItemCollectionOP>(self());
}

QString TSqlPathFolderChildDocumentOP::GetItemTypeCaption()
{
    auto f = folder();
    return f ? f->GetChildItemTypeCaption() : QString();
}

bool TSqlPathFolderChildDocumentOP::getInterface(const Guid &iid, void **out)
{
    // Offered only when the folder offers it too, because StoredSearchText merely passes the call
    // on to the folder.
    if (iid == IStoredSearchText::IID)
        return query<IStoredSearchText>(folder()) && answerInterfaces<IStoredSearchText>(this, iid, out);
    return TSqlPathFolderChildList::getInterface(iid, out);
}

bool TSqlPathFolderChildDocumentOP::StoredSearchText(const TStoredRows &rows, int row, QString &text)
{
    auto f = query<IStoredSearchText>(folder());
    return f && f->StoredSearchText(rows, row, text);
}

HResult TSqlPathFolderChildDocumentOP::CreateItemFromFields(IRecordset *fields, Ref<IInterface> &element)
{
    auto f = folder();
    return f ? f->CreateChildItemFromFields(fields, element) : E_FAIL;
}

HResult TSqlPathFolderChildDocumentOP::FindItem(const Guid &id, Ref<IInterface> &element)
{
    element = nullptr;
    auto f = folder();
    if (id.isNull() || !f)
        return S_FALSE;
    return f->GetItem(id, element);
}

Ref<IInterface> TSqlPathFolderChildDocumentOP::GetItemEditor()
{
    Ref<IInterface> item;
    if (auto f = folder())
        f->CreateNewChildItem(item);
    return item;
}

TBoundStatement TSqlPathFolderChildDocumentOP::GetListStatement()
{
    auto f = folder();
    return f ? f->GetChildItemsSQL() : TBoundStatement();
}

TBoundStatement TSqlPathFolderChildDocumentOP::GetCountStatement()
{
    auto f = folder();
    return f ? f->GetChildItemCountSQL() : TBoundStatement();
}

// Runs the new-entry command. One item and one form serve the whole run: each round clears the ID,
// lets the user edit and, on S_OK, reads the stored record back. EditWith sets again when another
// round is wanted.
Ref<IInterface> TSqlPathFolderChildDocumentOP::NewItems()
{
    auto f = folder();
    if (!f)
        return {};
    if (!CheckActionRight(controller(), eaNew, QStringLiteral("新建") + f->GetChildItemTypeCaption(), false))
        return {};
    Ref<IInterfaceList> created = newInterfaceList();
    Ref<IInterface> item;
    f->CreateNewChildItem(item);
    if (auto editor = query<IFormEditAble>(item)) {
        // Reset once before the form is made and not in each round, so what one entry leaves in
        // the item is there when the next one starts.
        editor->ResetFields();
        Ref<IEditDialog> form = editor->CreateEditor();
        bool again = false;
        do {
            again = false;
            // After a stored round the item carries that record's ID; without clearing it, the
            // next entry would go on under the same one.
            editor->SetID(Guid());
            if (editor->EditWith(again, form.get()) == S_OK) {
                // The record is loaded as an element of its own, since the editor's item is used
                // again for the next entry. Only a record that can be read back is listed.
                Ref<IInterface> stored;
                f->GetItem(editor->GetID(), stored);
                if (stored) {
                    created->Add(stored);
                    AddItems({stored});
                }
            }
        } while (again);
    }
    // A run that stored nothing gives null and not an empty list, so the caller has a single thing
    // to test.
    if (created->GetCount() == 0)
        return {};
    return identity(created.get());
}

// ---- TSQLPathFolderOP ---------------------------------------------------------------------------

TSQLPathFolderOP::TSQLPathFolderOP(IInterface *folder) : TAggregatedUniqueElement(folder)
{
    Q_ASSERT_X(query<ISqlPathFolder>(folder), "TSQLPathFolderOP", "the folder must support ISqlPathFolder");
}

TSQLPathFolderOP::~TSQLPathFolderOP()
{
    items_.reset();
    folders_.reset();
}

bool TSQLPathFolderOP::getInterface(const Guid &iid, void **out)
{
    return answerInterfaces<ISynchronizationAble, IDelAble, IFolder>(this, iid, out) ||
           TAggregatedUniqueElement::getInterface(iid, out);
}

Ref<ISqlPathFolder> TSQLPathFolderOP::folder()
{
    return query<ISqlPathFolder>(controller());
}

// The sub-folder list is made at the first call and kept, as is the record list below. Both have
// the folder as their controller, not this operation object.
TSqlPathFolderChildFolderOP *TSQLPathFolderOP::FolderList()
{
    if (!folders_)
        folders_ = std::make_unique<TSqlPathFolderChildFolderOP>(controller());
    return folders_.get();
}

TSqlPathFolderChildDocumentOP *TSQLPathFolderOP::ItemList()
{
    if (!items_)
        items_ = std::make_unique<TSqlPathFolderChildDocumentOP>(controller());
    return items_.get();
}

Ref<ICollection> TSQLPathFolderOP::GetChildFolders()
{
    return Ref<ICollection>(static_cast<IFolderChildList *>(FolderList()));
}

Ref<ICollection> TSQLPathFolderOP::GetChildItems()
{
    return Ref<ICollection>(static_cast<IFolderChildList *>(ItemList()));
}

QString TSQLPathFolderOP::GetCaption()
{
    auto f = folder();
    return f ? f->GetCaption() : QString();
}

QString TSQLPathFolderOP::GetHint()
{
    auto f = folder();
    return f ? f->GetHint() : QString();
}

QString TSQLPathFolderOP::GetTypeCaption()
{
    auto f = folder();
    return f ? f->GetTypeCaption() : QString();
}

Ref<IFolder> TSQLPathFolderOP::GetParentFolder()
{
    auto path = query<IPathFolder>(controller());
    return path ? query<IFolder>(path->GetParentFolder()) : Ref<IFolder>();
}

// Reads the folder's own row into its fields. Without a book syntax there is nothing to read and
// the answer is S_OK; S_FALSE means that the row is gone, E_FAIL that there is no connection or
// the reading failed. Rename tells a changed folder from a deleted one by this result.
HResult TSQLPathFolderOP::Load()
{
    auto f = folder();
    auto syntax = f ? f->GetAccountBookSyntax() : Ref<IAccountBookSyntax>();
    if (!syntax)
        return S_OK;
    auto book = syntax->GetAccountBook();
    auto conn = book ? book->GetSqlDataConn() : Ref<ISqlDataConn>();
    if (!conn)
        return E_FAIL;
    try {
        Ref<IRecordset> rs = conn->OpenBoundRecordset(f->GetSelectSQL());
        if (!rs || rs->Eof())
            return S_FALSE;
        return f->SetFieldValues(rs.get());
    } catch (const std::exception &e) {
        LogFailure(Q_FUNC_INFO, e);
        return E_FAIL;
    }
}

HResult TSQLPathFolderOP::Synchronize(int direction, IProgressTaskCallback *)
{
    // Only direction 0, reading, is done for a folder; any other is turned down.
    if (direction != 0)
        return S_FALSE;
    const HResult r = Load();
    // The remembered count belongs to the time before this reading, so it is dropped whatever the
    // result, and recordCount asks again.
    storedCount_.reset();
    // Loaded only when the row was read: a missing or unreadable row loads again next time.
    State = r == S_OK ? ssLoaded : ssNotLoaded;
    return r;
}

// Renames the row in the database first and the object after it. The right is checked before the
// name, so a user without it is not told about an unfit name. S_FALSE means refused or overtaken
// by another operator, E_FAIL that the name is unfit or the database failed.
HResult TSQLPathFolderOP::Rename(const QString &name)
{
    auto f = folder();
    auto conn = SqlDataConnOf(controller());
    if (!f || !conn)
        return E_FAIL;
    if (!CheckActionRight(controller(), eaEdit, QStringLiteral("重命名"), false))
        return S_FALSE;
    if (!folderNameStorable(name))
        return E_FAIL;
    // The row must still be there with the name this desk read: a folder another operator renamed
    // or deleted meanwhile is not renamed over it, and the user is told which.
    const QString typeCaption = f->GetTypeCaption();
    // Kept before the batch, because Load in the Changed case replaces the folder's name with the
    // stored one and the message has to show the old one.
    const QString was = f->GetFolderName();
    switch (RunGuardedBatch(conn.get(), {boundStep(TBatchStep::MustChange, f->GetRenameSQL(name))})) {
    case TBatchOutcome::Done:
        // The object takes the new name only here, so after any other outcome it does not show a
        // name that was not stored.
        f->SetFolderName(name);
        return S_OK;
    case TBatchOutcome::Empty:
        return S_FALSE;
    case TBatchOutcome::Changed:
        // Read again, the folder shows what the other desk left; gone, it says so.
        if (Load() == S_OK)
            TellChangedByOther(Format(QStringLiteral("%s%s"), {typeCaption, was}));
        else
            TellTheUser(Format(QStringLiteral("%0:s%1:s已被其它操作员删除,不能重命名。"), {typeCaption, was}),
                        Format(QStringLiteral("重命名%s提示"), {typeCaption}), MB_ICONWARNING);
        return S_FALSE;
    case TBatchOutcome::Failed:
    // Both fall through to the message below the switch, which gives the reason from the database.
    case TBatchOutcome::Duplicate:
        break;
    }
    TellTheUser(Format(QStringLiteral("%0:s%1:s未能重命名为%2:s,没有作任何改动。\r\n\r\n原因:%3:s"),
                       {typeCaption, was, name, LastDbErrorDetails()}),
                Format(QStringLiteral("重命名%s失败"), {typeCaption}), MB_ICONERROR);
    return E_FAIL;
}

HResult TSQLPathFolderOP::RenameByPrompt()
{
    auto f = folder();
    if (!f)
        return E_FAIL;
    // Refused before the name is asked, as a new folder is.
    if (!CheckActionRight(controller(), eaEdit, QStringLiteral("重命名"), false))
        return S_FALSE;
    QString value = f->GetFolderName();
    if (!AskTheUserForText(QString::fromUtf16(FolderNameCaption), QString::fromUtf16(FolderNamePrompt),
                           value))
        return S_FALSE;
    // Rename checks the right once more, since it can be called without this prompt.
    return Rename(value);
}

// The numbers 0 to 4 must mean the same columns here and in GetColValue.
QString TSQLPathFolderOP::GetColCaption(int column)
{
    switch (column) {
    case 0:
        return QStringLiteral("名称");
    case 1:
        return QStringLiteral("类型");
    case 2:
        return QStringLiteral("子文件夹");
    case 3: {
        auto f = folder();
        // The caption follows the kind of record: with the type caption 单据 the column is headed
        // 子单据.
        return Format(QStringLiteral("子%s"), {f ? f->GetChildItemTypeCaption() : QString()});
    }
    case 4:
        return QStringLiteral("路径");
    default:
        return {};
    }
}

QVariant TSQLPathFolderOP::GetColValue(int column)
{
    switch (column) {
    case 0:
        return GetCaption();
    case 1:
        return GetTypeCaption();
    case 2:
        return countOf(GetChildFolders());
    case 3: {
        // A folder without records shows an empty cell here, while the sub-folder column above
        // shows 0.
        const int n = recordCount();
        return n > 0 ? QVariant(n) : QVariant();
    }
    case 4: {
        auto path = query<IPathTextAble>(controller());
        return path ? QVariant(path->GetPathText()) : QVariant();
    }
    default:
        return {};
    }
}

// A loaded record list is counted as it stands, including what was added or removed in memory.
// Otherwise the database is asked once and the answer remembered.
int TSQLPathFolderOP::recordCount()
{
    TSqlPathFolderChildDocumentOP *list = ItemList();
    if (list->SqlOp()->State == ssLoaded)
        return countOf(GetChildItems());
    // A folder row listed before its records were read still tells how many it holds.
    if (!storedCount_) {
        // Set before the query, so that a failure is remembered as 0 as well and is not tried
        // again with every call. Synchronize clears it.
        storedCount_ = 0;
        auto f = folder();
        auto conn = SqlDataConnOf(controller());
        const TBoundStatement count = f ? f->GetChildItemCountSQL() : TBoundStatement();
        QVariant v;
        if (conn && !bare(count.Sql).isEmpty() && conn->QueryBoundValue(count, v) == S_OK && !v.isNull())
            storedCount_ = v.toInt();
    }
    return *storedCount_;
}

// Asks the contents of both lists one by one and stops at the first refusal. Sub-folders are asked
// through the same method, so the check goes down the whole tree.
bool TSQLPathFolderOP::CanDelete(QString &reason)
{
    const QString caption = GetCaption();
    for (TSqlPathFolderChildList *list : {static_cast<TSqlPathFolderChildList *>(ItemList()),
                                          static_cast<TSqlPathFolderChildList *>(FolderList())}) {
        // Contents that cannot be read may hold something that must stay, so they refuse the
        // delete.
        if (EnsureSynchronized(list->GetSynchronization().get(), nullptr) != S_OK) {
            reason = Format(QStringLiteral("%s->%s"), {caption, QStringLiteral("无法读取文件夹中的内容")});
            return false;
        }
        for (const Ref<IInterface> &item : itemsOf(list->GetItems().get())) {
            auto del = query<IDelAble>(item);
            // An item that offers no delete operation has no say and does not hinder the folder.
            if (!del)
                continue;
            QString itemReason;
            if (!del->CanDelete(itemReason)) {
                // Each level puts its caption in front, so a record that refuses with R in folder
                // B of folder A gives "A->B->R".
                reason = Format(QStringLiteral("%s->%s"), {caption, itemReason});
                return false;
            }
        }
    }
    return true;
}

namespace {

// Everything one recursive delete removes, gathered before anything runs.
struct TDeletePlan
{
    // Run in this order: for each folder its records, its sub-folders, its own row and then the
    // checks.
    QList<TBatchStep> steps;
    QList<Ref<IInterface>> records; // deleted by the batch
    QList<Ref<IInterface>> folders; // deepest first
};

// Adds the folder's records, its sub-folders (depth first) and its own row to the plan. The
// checks at the end of each folder make the batch fail when another operator filed something
// in it meanwhile, so nothing is left without its folder.
void planDelete(IInterface *folderElement, TDeletePlan &plan)
{
    auto sql = query<ISqlPathFolder>(folderElement);
    auto f = query<IFolder>(folderElement);
    if (!sql || !f)
        return;
    for (const Ref<IInterface> &item : itemsOf(f->GetChildItems()->GetItems().get())) {
        auto record = query<ISqlBaseElement>(item);
        // Items without a delete statement cannot join the batch; deleteOtherItems has dealt with
        // them before the plan is made.
        if (!record)
            continue;
        // The use of a record is checked inside the batch, right before its delete, because it may
        // have come into use since CanDelete looked.
        if (const TBoundStatement inUse = record->GetInUseCountSQL(); !bare(inUse.Sql).isEmpty())
            plan.steps << zeroCountCheck(inUse);
        plan.steps << boundStep(TBatchStep::Run, record->GetDeleteSQL());
        plan.records << item;
    }
    // Sub-folders are planned before the folder's own row, so A holding B holding C puts the
    // folders into the plan as C, B, A.
    for (const Ref<IInterface> &sub : itemsOf(f->GetChildFolders()->GetItems().get()))
        planDelete(sub.get(), plan);
    // The folder's row must still be there; when another operator has deleted it, this step stops
    // the batch.
    plan.steps << boundStep(TBatchStep::MustChange, sql->GetDeleteSQL());
    plan.steps << noRowsCheck(sql->GetChildFoldersSQL());
    // The count statement is preferred; a folder that has none is checked with its list statement,
    // and one with neither gets no check on its records.
    if (const TBoundStatement count = sql->GetChildItemCountSQL(); !bare(count.Sql).isEmpty())
        plan.steps << zeroCountCheck(count);
    else if (const TBoundStatement items = sql->GetChildItemsSQL(); !bare(items.Sql).isEmpty())
        plan.steps << noRowsCheck(items);
    plan.folders << identity(folderElement);
}

// Records that are no database records (nothing to put into the batch) go one by one first.
HResult deleteOtherItems(IInterface *folderElement, QString &reason)
{
    // Walks the same tree as planDelete but takes just the items that planDelete leaves out. These
    // deletes are no part of the batch, and the first one that fails stops the rest.
    auto f = query<IFolder>(folderElement);
    if (!f)
        return S_OK;
    for (const Ref<IInterface> &item : itemsOf(f->GetChildItems()->GetItems().get())) {
        if (query<ISqlBaseElement>(item))
            continue;
        if (auto del = query<IDelAble>(item)) {
            // Silent, because the caller shows a single message for the whole delete.
            const HResult r = del->Delete(true);
            if (r != S_OK) {
                // Asked again for its text only: Delete gives no reason, CanDelete does.
                del->CanDelete(reason);
                return r;
            }
        }
    }
    for (const Ref<IInterface> &sub : itemsOf(f->GetChildFolders()->GetItems().get()))
        if (const HResult r = deleteOtherItems(sub.get(), reason); r != S_OK)
            return r;
    return S_OK;
}

} // namespace

// Deletes the folder with everything in it. The order is fixed: right, check of the whole tree,
// question to the user, items outside the database, one guarded batch for the rest, and last the
// objects in memory. With silent set neither the question nor a message is shown, and the caller
// has only the result.
HResult TSQLPathFolderOP::Delete(bool silent)
{
    const QString caption = GetCaption();
    const QString type = GetTypeCaption();
    const QString boxCaption = Format(QStringLiteral("删除%s提示"), {type});
    if (!CheckActionRight(controller(), eaDelete, QStringLiteral("删除"), silent))
        return S_FALSE;
    QString reason;
    // Besides checking, this loads both lists down the tree; planDelete walks those lists to find
    // what has to go.
    if (!CanDelete(reason)) {
        if (!silent)
            TellTheUser(Format(QStringLiteral("无法删除 %s :%s\r\n\r\n%s"),
                               {caption, reason, QStringLiteral("请检查文件夹中内容是否可删除")}),
                        boxCaption, MB_ICONERROR);
        return S_FALSE;
    }
    if (!silent &&
        AskTheUser(Format(QStringLiteral("确认删除%s"), {caption}),
                   Format(QStringLiteral("确认%s删除"), {type}), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return S_FALSE;
    // Hands its result through, so that each failure can tell the user and return in one
    // statement.
    auto fail = [&](HResult r, const QString &why) {
        if (!silent)
            TellTheUser(Format(QStringLiteral("系统发现%s\r\n\r\n%s"), {why, QStringLiteral("删除中断")}),
                        boxCaption, MB_ICONERROR);
        return r;
    };
    if (const HResult r = deleteOtherItems(controller(), reason); r != S_OK)
        return fail(r, reason);

    auto conn = SqlDataConnOf(controller());
    if (!conn)
        return fail(E_FAIL, Format(QStringLiteral("%s无法连接账套"), {caption}));
    TDeletePlan plan;
    planDelete(controller(), plan);
    switch (RunGuardedBatch(conn.get(), plan.steps)) {
    case TBatchOutcome::Done:
    case TBatchOutcome::Empty:
        break;
    case TBatchOutcome::Changed:
        // Another operator's change ends the delete here, before any of the planned records and
        // folders is touched in memory.
        return fail(S_FALSE, Format(QStringLiteral("%s中的内容已被其他操作员改变"), {caption}));
    case TBatchOutcome::Failed:
    case TBatchOutcome::Duplicate:
        return fail(E_FAIL, Format(QStringLiteral("%s无法删除"), {caption}));
    }
    for (const Ref<IInterface> &record : plan.records) {
        if (auto sql = query<ISqlBaseElement>(record))
            sql->SetStatus(-2);
        // The batch has removed the row, so the object leaves every list that still shows it.
        RemoveFromOwners(record.get());
    }
    // Deepest first: each folder leaves its parent's list, the top one last.
    for (const Ref<IInterface> &f : plan.folders) {
        if (auto op = query<IFolder>(f)) {
            // Both lists are emptied, so that whoever still holds the folder object no longer
            // reaches deleted elements through it.
            if (auto list = query<IFolderChildList>(op->GetChildItems()))
                list->GetItems()->Clear();
            if (auto list = query<IFolderChildList>(op->GetChildFolders()))
                list->GetItems()->Clear();
        }
        // The top folder is left to detachFromOwners. Identities are compared because two
        // interfaces of one object need not have the same pointer.
        if (identityOf(f.get()) != identityOf(controller()))
            RemoveFromOwners(f.get());
    }
    detachFromOwners();
    return S_OK;
}

// Whether the folder holds anything, in memory or in the database. The lists at hand are asked
// first, and a find there saves the queries.
bool TSQLPathFolderOP::hasContents()
{
    if (countOf(GetChildFolders()) > 0 || countOf(GetChildItems()) > 0)
        return true;
    // What is stored counts too: an unloaded list does not make a folder empty.
    auto f = folder();
    auto conn = SqlDataConnOf(controller());
    if (!f || !conn)
        return false;
    if (storedRowsExist(conn.get(), f->GetChildFoldersSQL()))
        return true;
    // The count statement answers for the records when there is one; the list statement is the
    // fallback. A query that fails counts as contents.
    if (const TBoundStatement count = f->GetChildItemCountSQL(); !bare(count.Sql).isEmpty())
        return storedCountNonZero(conn.get(), count);
    return storedRowsExist(conn.get(), f->GetChildItemsSQL());
}

// Deletes an empty folder only, whereas Delete takes the contents along. The root and a folder
// with contents are refused with a reason before the user is asked; with silent set the reason is
// not shown.
HResult TSQLPathFolderOP::DeleteFolder(bool silent)
{
    const QString caption = GetCaption();
    const QString type = GetTypeCaption();
    if (!CheckActionRight(controller(), eaDelete, QStringLiteral("删除"), silent))
        return S_FALSE;
    QString reason;
    if (query<IRootFolder>(controller()))
        reason = QStringLiteral("根目录不能删除");
    else if (hasContents())
        reason = Format(QStringLiteral("%s%s不为空"), {type, caption});
    if (!reason.isEmpty()) {
        if (!silent)
            TellTheUser(reason, Format(QStringLiteral("删除%s提示"), {type}), MB_ICONINFORMATION);
        return S_FALSE;
    }
    if (!silent &&
        AskTheUser(Format(QStringLiteral("确认删除%s%s\r\n警告:该删除操作将不可恢复!"), {type, caption}),
                   Format(QStringLiteral("确认%s删除"), {type}), MB_YESNO | MB_ICONWARNING) != IDYES)
        return S_FALSE;
    auto f = folder();
    auto conn = SqlDataConnOf(controller());
    if (!f || !conn)
        return E_FAIL;
    // The batch repeats the test of hasContents after the folder's delete, because another
    // operator may have filed something while the question was open.
    QList<TBatchStep> steps{boundStep(TBatchStep::MustChange, f->GetDeleteSQL()),
                            noRowsCheck(f->GetChildFoldersSQL())};
    if (const TBoundStatement count = f->GetChildItemCountSQL(); !bare(count.Sql).isEmpty())
        steps << zeroCountCheck(count);
    else if (const TBoundStatement items = f->GetChildItemsSQL(); !bare(items.Sql).isEmpty())
        steps << noRowsCheck(items);
    switch (RunGuardedBatch(conn.get(), steps)) {
    case TBatchOutcome::Done:
        break;
    case TBatchOutcome::Changed:
    case TBatchOutcome::Empty:
        return S_FALSE;
    case TBatchOutcome::Failed:
    case TBatchOutcome::Duplicate:
        return E_FAIL;
    }
    // Reached only when the batch is done, so a folder that stays in the database stays in its
    // lists too.
    detachFromOwners();
    return S_OK;
}

// The folder's counterpart of RemoveFromOwners: it also handles owners that are parent folders or
// cell sets, and sends no message to views itself.
void TSQLPathFolderOP::detachFromOwners()
{
    auto inner = query<IInnerElement>(controller());
    if (!inner)
        return;
    // Removing the folder from its owners may drop the last other references, so this one holds it
    // to the end.
    Ref<IInterface> keep(controller());
    const Guid id = GetID();
    const QList<Ref<IInterface>> owners = itemsOf(inner->GetOwners().get());
    for (qsizetype i = owners.size() - 1; i >= 0; --i) {
        const Ref<IInterface> &owner = owners[i];
        if (!owner)
            continue;
        // The owner may be the child list itself or the parent folder; from the folder the way
        // goes through its list of sub-folders.
        if (auto list = query<IFolderChildList>(owner))
            list->RemoveItems({keep});
        else if (auto parent = query<IFolder>(owner)) {
            if (auto sub = query<IFolderChildList>(parent->GetChildFolders()))
                sub->RemoveItems({keep});
        }
        // Asked in addition to the branches above, since an owner can be a list and a cell set at
        // once. When the row has already gone the index is negative and nothing more is deleted.
        if (auto cells = query<ICellSet>(owner))
            if (auto rows = cells->GetRows()) {
                const int at = IndexOfElementID(id, rows.get());
                if (at >= 0)
                    rows->Delete(at);
            }
    }
}

// ---- TPathFolderOp ------------------------------------------------------------------------------

bool TPathFolderOp::getInterface(const Guid &iid, void **out)
{
    return answerInterfaces<IPathTextAble>(this, iid, out) ||
           TAggregatedUniqueElement::getInterface(iid, out);
}

QString TPathFolderOp::GetCaption()
{
    auto e = query<IElement>(controller());
    return e ? e->GetCaption() : QString();
}

QString TPathFolderOp::GetPathText()
{
    auto path = query<IPathFolder>(controller());
    if (!path)
        return {};
    // Built from the folder upwards: for C in B in the root A the text grows from "C" to "B\C" and
    // "A\B\C". The root's caption is put in before the loop stops at it.
    QString text = path->GetCaption();
    Ref<IPathFolder> parent = path->GetParentFolder();
    // A folder tree is finite, but a damaged table may link folders in a circle.
    for (int guard = 0; parent && guard < 256; ++guard) {
        text = parent->GetCaption() + QLatin1Char('\\') + text;
        if (parent->IsRoot())
            break;
        parent = parent->GetParentFolder();
    }
    return text;
}

} // namespace zq
