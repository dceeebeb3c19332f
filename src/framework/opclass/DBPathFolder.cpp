/*
 * Presents one row of a folder table as an element that lists its sub-folders and records, stands
 * in the navigation tree and offers menu commands. TDBPathFolder hands interfaces to helpers made
 * on first use: SqlOp gives the two child lists and the database work, FolderOp the rows on
 * display, treeOp the sub-folders alone. Commands go to SqlOp first and, once it succeeds, bring
 * FolderOp's rows and the advised views and trees into line. TSpecificDBPathFolder adds the
 * statements for a named table, a remembered parent and the resolving of path components.
 */
#include "DBPathFolder.h"

#include "GuardedBatch.h"

#include "DBBaseElement.h"
#include "OpHelpers.h"
#include "framework/comm/ElementPath.h"
#include "framework/comm/Format.h"
#include "framework/comm/MenuItems.h"
#include "framework/comm/Syntax.h"
#include "framework/comm/Conversation.h"

namespace zq {

namespace {

// Copies the sinks with references of their own, so a caller's loop is not disturbed when a sink
// being told advises or unadvises. An element without a connection point gives an empty list.
QList<Ref<IInterface>> sinksOf(IInterface *element)
{
    QList<Ref<IInterface>> out;
    auto point = query<IUIConnectionPoint>(element);
    Ref<IInterfaceList> sinks = point ? point->GetSinks() : Ref<IInterfaceList>();
    if (sinks)
        for (int i = 0; i < sinks->GetCount(); ++i)
            if (Ref<IInterface> s = sinks->Get(i))
                out << s;
    return out;
}

// A missing collection or list counts as 0, which the "new" commands take to mean that the first
// child is being made.
int countOf(const Ref<ICollection> &c)
{
    Ref<IInterfaceList> items = c ? c->GetItems() : Ref<IInterfaceList>();
    return items ? items->GetCount() : 0;
}

} // namespace

// ---- TPathFolderTreeOp --------------------------------------------------------------------------

bool TPathFolderTreeOp::getInterface(const Guid &iid, void **out)
{
    return answerInterfaces<ISimpleFolder>(this, iid, out);
}

Guid TPathFolderTreeOp::GetID()
{
    // The GUID and captions are read from the folder at each call, so a rename leaves no stale
    // copy in the node.
    return folder_->GetID();
}

QString TPathFolderTreeOp::GetCaption()
{
    return folder_->GetCaption();
}

QString TPathFolderTreeOp::GetHint()
{
    return folder_->GetHint();
}

QString TPathFolderTreeOp::GetTypeCaption()
{
    return folder_->GetTypeCaption();
}

Ref<ISynchronizationAble> TPathFolderTreeOp::GetSynchronization()
{
    // This is the load of the sub-folder list alone, so opening a tree node does not ask for the
    // folder's records.
    return folder_->SqlOp()->FolderList()->GetSynchronization();
}

Ref<IInterfaceList> TPathFolderTreeOp::GetItems()
{
    return folder_->SqlOp()->FolderList()->GetItems();
}

// ---- TDBPathFolder ------------------------------------------------------------------------------

TDBPathFolder::TDBPathFolder()
{
    // Cell views and trees share this one point, so code that notifies the sinks has to query each
    // for the interface it answers.
    ConnectionPoint = make<TUIConnectionPoint>(TGUIDs{ICellView::IID, ITreeNodeSink::IID});
}

TDBPathFolder::~TDBPathFolder()
{
    // Member destruction would go the other way, from treeOp_ to sqlOp_. Once a helper is reset,
    // its accessor would make a new one, so a helper's destructor must not reach back through
    // SqlOp() or its siblings.
    sqlOp_.reset();
    folderOp_.reset();
    pathOp_.reset();
    cellsetOp_.reset();
    inner_.reset();
    treeOp_.reset();
}

HResult TDBPathFolder::queryInterface(const Guid &iid, void **out)
{
    if (iid == IUIConnectionPoint::IID && ConnectionPoint)
        return ConnectionPoint->queryInterface(iid, out);
    return TAggregateParentUniqueElement::queryInterface(iid, out);
}

bool TDBPathFolder::getInterface(const Guid &iid, void **out)
{
    // The tree and the list see different children: ISimpleFolder holds sub-folders only, while
    // IFolder, answered by SqlOp, covers records too.
    if (iid == ISimpleFolder::IID)
        return treeOp()->getInterface(iid, out);
    // Loading means the folder's contents here, hence FolderOp. The load of the folder's own row
    // is handed out by GetSqlSynchronization.
    if (iid == ISynchronizationAble::IID || iid == IChangeAwareSynchronization::IID || iid == ICellSet::IID ||
        iid == ICellsetFunc::IID || iid == IFilterAble::IID || iid == ISearchPreparable::IID)
        return FolderOp()->getInterface(iid, out);
    if (iid == IColumnsAble::IID)
        return FolderOp()->Layout()->getInterface(iid, out);
    if (iid == IDataObject::IID || iid == IPrintAble::IID || iid == IPrintLayerAble::IID)
        return CellsetOp()->getInterface(iid, out);
    if (iid == IFolder::IID)
        return SqlOp()->getInterface(iid, out);
    if (iid == IPathTextAble::IID)
        return pathOp()->getInterface(iid, out);
    if (iid == IInnerElement::IID)
        return inner()->getInterface(iid, out);
    return answerInterfaces<IViewElement, IDelAble, IContextMenuAble, IAccountBookSyntax, IImageAble,
                            ISqlPathFolder>(this, iid, out) ||
           TAggregateParentUniqueElement::getInterface(iid, out);
}

TSQLPathFolderOP *TDBPathFolder::SqlOp()
{
    if (!sqlOp_)
        sqlOp_ = std::make_unique<TSQLPathFolderOP>(self());
    return sqlOp_.get();
}

TFolderOp *TDBPathFolder::FolderOp()
{
    if (!folderOp_)
        folderOp_ = std::make_unique<TFolderOp>(self());
    return folderOp_.get();
}

TCellsetOP *TDBPathFolder::CellsetOp()
{
    if (!cellsetOp_)
        cellsetOp_ = std::make_unique<TCellsetOP>(self());
    return cellsetOp_.get();
}

TPathFolderOp *TDBPathFolder::pathOp()
{
    if (!pathOp_)
        pathOp_ = std::make_unique<TPathFolderOp>(self());
    return pathOp_.get();
}

TInnerElementOp *TDBPathFolder::inner()
{
    if (!inner_)
        inner_ = std::make_unique<TInnerElementOp>(self());
    return inner_.get();
}

TPathFolderTreeOp *TDBPathFolder::treeOp()
{
    if (!treeOp_)
        treeOp_ = std::make_unique<TPathFolderTreeOp>(self(), this);
    return treeOp_.get();
}

bool TDBPathFolder::MayHoldReadRecords()
{
    // The states are tested before any items are asked for, so the question itself starts no load.
    // With the records unread, a loaded list of one sub-folder gives true and a loaded but empty
    // one gives false.
    if (SqlOp()->ItemList()->SqlOp()->State == ssLoaded)
        return true;
    TSqlCollectionOP *folders = SqlOp()->FolderList()->SqlOp();
    return folders->State == ssLoaded && folders->GetItems()->GetCount() > 0;
}

Ref<ISynchronizationAble> TDBPathFolder::GetSynchronization()
{
    return Ref<ISynchronizationAble>(static_cast<ISynchronizationAble *>(FolderOp()));
}

Ref<ISynchronizationAble> TDBPathFolder::GetSqlSynchronization()
{
    return Ref<ISynchronizationAble>(static_cast<ISynchronizationAble *>(SqlOp()));
}

QVariant TDBPathFolder::GetViewContent()
{
    return QVariant::fromValue(Ref<IInterface>(static_cast<ICellSet *>(FolderOp())));
}

HResult TDBPathFolder::SetAccountBook(ISqlAccountBookElement *book)
{
    if (book == book_.get())
        return S_OK;
    Ref<IInterface> keep(self());
    // book_ must still name the old book during the move and changes only afterwards; keep holds
    // the folder in between.
    MoveAttachment(self(), book_.get(), book);
    book_ = Ref<ISqlAccountBookElement>(book);
    return S_OK;
}

Ref<ISqlDataConn> TDBPathFolder::GetSqlDataConn()
{
    return book_ ? book_->GetSqlDataConn() : Ref<ISqlDataConn>();
}

void TDBPathFolder::SetFieldValue(int column, const QVariant &value)
{
    // A NULL column leaves the member as it was, so a default or an earlier value survives.
    if (!value.isValid() || value.isNull())
        return;
    // The numbers are positions in the column list of GetSelectSQL, so reordering that statement
    // means changing this switch. Text that is not a GUID leaves the identifiers alone, and
    // columns from 5 on are ignored.
    switch (column) {
    case 0:
        if (auto id = Guid::fromString(value.toString()))
            SetID(*id);
        break;
    case 1:
        if (auto id = Guid::fromString(value.toString()))
            PathIID = *id;
        break;
    case 2:
        FolderName = value.toString();
        break;
    case 3:
        Comments = value.toString();
        break;
    case 4:
        // The time is taken as a TDateTime, a QDateTime or storage text, whichever the value
        // holds. If it cannot be converted, the former time stays.
        if (value.metaType() == QMetaType::fromType<TDateTime>())
            EstablishTime = value.value<TDateTime>();
        else if (value.metaType().id() == QMetaType::QDateTime)
            EstablishTime = TDateTime::fromQDateTime(value.toDateTime()).value_or(EstablishTime);
        else if (auto t = TDateTime::fromStorageText(value.toString()))
            EstablishTime = *t;
        break;
    default:
        break;
    }
}

HResult TDBPathFolder::SetFieldValues(IRecordset *fields)
{
    if (!fields)
        return E_FAIL;
    // Values are matched by position, not by field name. SetFieldValue is virtual, so a derived
    // folder can take further columns through this same loop.
    for (int i = 0; i < fields->FieldCount(); ++i)
        SetFieldValue(i, fields->Value(i));
    return S_OK;
}

bool TDBPathFolder::CanDelete(QString &reason)
{
    return SqlOp()->CanDelete(reason);
}

HResult TDBPathFolder::Delete(bool silent)
{
    Ref<IInterface> keep(self());
    // The parent is fetched before the delete, so its rows and views can be reached whatever the
    // delete changes in this folder.
    Ref<IFolder> parent = SqlOp()->GetParentFolder();
    // Any result but S_OK, S_FALSE included, leaves the rows and views untouched.
    if (const HResult r = SqlOp()->Delete(silent); r != S_OK)
        return r;
    if (auto cells = query<ICellSet>(parent))
        if (auto rows = cells->GetRows()) {
            // The row is looked up by GUID. A negative index means the parent's rows do not hold
            // this folder, and there is nothing to take out.
            const int at = IndexOfElementID(GetID(), rows.get());
            if (at >= 0)
                rows->Delete(at);
        }
    // The sinks are told after the row has gone, so a resync does not bring it back. A sink that
    // answers ICellView is not also tried as a tree.
    for (const Ref<IInterface> &sink : sinksOf(parent.get())) {
        if (auto view = query<ICellView>(sink))
            view->Resync();
        else if (auto tree = query<ITreeNodeSink>(sink))
            tree->RemoveNode(self());
    }
    // The tree advised here showed this folder's children: their nodes went with its node.
    return S_OK;
}

void TDBPathFolder::notifyMenu()
{
    if (menuNotify_)
        menuNotify_();
}

HResult TDBPathFolder::RenameCommand()
{
    Ref<IInterface> keep(self());
    const HResult r = SqlOp()->RenameByPrompt();
    if (r != S_OK)
        return r;
    // The folder shows in its parent's views and in its own, and one tree may be advised at both
    // points. With parent sinks A and T and own sinks T and B, the merged list is A, T, B, so T is
    // told once.
    QList<Ref<IInterface>> sinks = sinksOf(SqlOp()->GetParentFolder().get());
    for (const Ref<IInterface> &own : sinksOf(self()))
        if (!sinks.contains(own))
            sinks << own;
    for (const Ref<IInterface> &sink : sinks) {
        if (auto view = query<ICellView>(sink))
            view->Resync();
        else if (auto tree = query<ITreeNodeSink>(sink))
            tree->RenameNode(self(), GetCaption());
    }
    return S_OK;
}

HResult TDBPathFolder::RefreshCommand()
{
    // The cell set loads only lists that are not loaded: a refresh reads both again.
    SqlOp()->FolderList()->SqlOp()->Refresh();
    SqlOp()->ItemList()->SqlOp()->Refresh();
    const HResult r = FolderOp()->Synchronize(0, nullptr);
    // After a failed read the views keep what they show.
    if (r == S_OK)
        ResyncCellViews(self());
    return r;
}

Ref<IInterfaceList> TDBPathFolder::NewRecordCommand()
{
    Ref<IInterface> keep(self());
    // The count is taken before NewItems, since later it could include the new records. From 0
    // with two records made, both rows are added and the columns are set up; from 3, the views
    // only resync.
    const int n = countOf(SqlOp()->GetChildItems());
    Ref<IInterfaceList> created = query<IInterfaceList>(SqlOp()->ItemList()->NewItems());
    if (!created || created->GetCount() == 0)
        return {};
    // The rows on display are a list apart from the record list, so the new records are added to
    // it here; without this the resync below would not find them.
    for (int i = 0; i < created->GetCount(); ++i)
        FolderOp()->Rows->Add(created->Get(i));
    if (n == 0)
        FolderOp()->GetColumnsAble()->EnsureColumns();
    for (const Ref<IInterface> &sink : sinksOf(self()))
        if (auto view = query<ICellView>(sink)) {
            // The columns are rebuilt before the resync, so the rows are laid out on the new ones.
            if (n == 0)
                view->RebuildColumns();
            view->Resync();
        }
    return created;
}

Ref<IFolder> TDBPathFolder::NewFolderCommand()
{
    Ref<IInterface> keep(self());
    // Only sub-folders are counted, so the first sub-folder of a folder that already holds records
    // also goes through the column set-up.
    const int n = countOf(SqlOp()->GetChildFolders());
    // The result is queried for a single IFolder, where the record command expects a list.
    Ref<IFolder> created = query<IFolder>(SqlOp()->FolderList()->NewItems());
    if (!created)
        return {};
    FolderOp()->Rows->Add(identity(created.get()));
    if (n == 0)
        FolderOp()->GetColumnsAble()->EnsureColumns();
    for (const Ref<IInterface> &sink : sinksOf(self())) {
        if (auto view = query<ICellView>(sink)) {
            if (n == 0)
                view->RebuildColumns();
            view->Resync();
        } else if (auto tree = query<ITreeNodeSink>(sink)) {
            // A tree that does not take the node is not advised either. One that does is advised
            // at the new folder as well, so it hears of sub-folders made there later.
            if (!tree->AddChildNode(self(), created.get()))
                continue;
            if (auto point = query<IUIConnectionPoint>(created); point && point->Accepts(ITreeNodeSink::IID))
                point->Advise(sink);
        }
    }
    return created;
}

HResult TDBPathFolder::GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged)
{
    const bool treeOrRow = context == ITreeNodeSink::IID || context == IListItem::IID;
    const bool listEntry = context == IListItemEx::IID;
    const bool listView = context == ICellView::IID;
    const bool preview = context == IPrintAble::IID;
    // An unknown context returns before menuNotify_ is replaced, so the callback of an earlier
    // menu stays in force.
    if (!treeOrRow && !listEntry && !listView && !preview)
        return S_FALSE;
    menuNotify_ = std::move(onChanged);
    // The items may outlive the folder: they act only while it lives.
    WeakRef<IInterface> weak(self());
    // Wraps a handler so that the callback runs only when the handler reports success; a rename
    // ending in S_FALSE notifies nobody. The locked reference holds the folder for the whole
    // command, deletion included. An empty handler leaves the item without an action.
    auto add = [&](const QString &caption, std::function<bool(TDBPathFolder *)> handler) {
        TMenuItem item = MenuCommand(caption, {});
        if (handler)
            item.Run = [weak, handler, this](bool) {
                if (Ref<IInterface> alive = weak.lock(); alive && handler(this))
                    notifyMenu();
            };
        items.append(item);
        // The reference points into items and may not outlast the next append, so callers finish
        // with it before adding another entry.
        return std::ref(items.back());
    };
    if (treeOrRow) {
        add(QStringLiteral("重命名(&R)"), [](TDBPathFolder *f) { return f->RenameCommand() == S_OK; });
        items.append(MenuSeparator());
        // A null PathIID marks a root folder; its delete entry is shown, but disabled and without
        // a handler.
        if (PathIID.isNull())
            add(QStringLiteral("删除(&D)"), {}).get().Enabled = false;
        else
            add(QStringLiteral("删除(&D)"), [](TDBPathFolder *f) { return f->Delete(false) == S_OK; });
        return S_OK;
    }
    if (preview) {
        TMenuItemDynArray sub;
        FolderOp()->GetColumnsAble()->BuildColumnsMenu(sub, menuNotify_);
        items << SubMenu(QStringLiteral("显示列"), sub) << MenuSeparator();
        CellsetOp()->GetMenuItems(items, IPrintAble::IID, menuNotify_);
        return S_OK;
    }
    add(QStringLiteral("刷新(&R)"), [](TDBPathFolder *f) { return f->RefreshCommand() == S_OK; });
    items.append(MenuSeparator());
    if (listView)
        items.append(MenuSeparator());
    // The blank child serves only to find out whether its type has an edit form. It is not added
    // to the rows and is dropped on return.
    Ref<IInterface> blank;
    CreateNewChildItem(blank);
    TMenuItem &create = add(Format(QStringLiteral("新建 %0:s (&N)"), {GetChildItemTypeCaption()}),
                            [](TDBPathFolder *f) { return bool(f->NewRecordCommand()); });
    // The caption changes with the child type, while this name stays the same.
    create.Name = NewCommandName;
    create.Enabled = HasEditForm(blank.get());
    add(QStringLiteral("新建 文件夹 (&F)"), [](TDBPathFolder *f) { return bool(f->NewFolderCommand()); });
    items.append(MenuSeparator());
    CellsetOp()->GetMenuItems(items, Guid(), menuNotify_);
    return S_OK;
}

// ---- TSpecificDBPathFolder ----------------------------------------------------------------------

bool TSpecificDBPathFolder::getInterface(const Guid &iid, void **out)
{
    // Asking for ISyntax counts as a use, just as Resolve does, so the tick gives the latest of
    // both. It is a 32-bit millisecond count that wraps after about 49.7 days.
    if (iid == ISyntax::IID)
        AccessTick = GetTickCount();
    return answerInterfaces<IPathFolder, ISyntax>(this, iid, out) || TDBPathFolder::getInterface(iid, out);
}

Ref<IPathFolder> TSpecificDBPathFolder::GetParentFolder()
{
    // The remembered answer holds while PathIID is the one it was fetched for, so moving the
    // folder needs no reset. "No parent" has a flag of its own, because a weak reference that
    // locks to null cannot tell a parent that went away from one that was not found.
    if (parentFetched_ && parentID_ == PathIID) {
        if (parentNone_)
            return {};
        // Held weakly (the parent holds its sub-folders); fetched again only when it went away.
        if (Ref<IPathFolder> parent = parent_.lock())
            return parent;
    }
    Ref<IInterface> found;
    // A look-up that finds nothing is remembered too, so it is not repeated at each call.
    GetFolder(PathIID, found);
    Ref<IPathFolder> parent = query<IPathFolder>(found);
    parent_ = WeakRef<IPathFolder>(parent);
    parentID_ = PathIID;
    parentFetched_ = true;
    parentNone_ = !parent;
    return parent;
}

int TSpecificDBPathFolder::GetActionRightBit(int action)
{
    return MasterDataActionBit(action);
}

TBoundStatement TSpecificDBPathFolder::GetSelectSQL()
{
    // The table name goes into the text because SQL cannot bind an identifier; the GUID travels as
    // a parameter.
    return {
        Format(QStringLiteral("select IID,PathIID,FolderName,Comments,EstablishTime From %s Where IID=$1 "),
               {TableName}),
        {QVariant::fromValue(GetID())}};
}

TBoundStatement TSpecificDBPathFolder::GetDeleteSQL()
{
    // The statement covers the folder's own row and names neither its sub-folders nor its records.
    return {Format(QStringLiteral("delete From %s   Where IID=$1;"), {TableName}),
            {QVariant::fromValue(GetID())}};
}

// $3 is the name held in FolderName, so the statement has to be built before that member takes the
// new name. If "A" was read and the row now holds "B", a rename to "C" matches no row and "B"
// stays.
TBoundStatement TSpecificDBPathFolder::GetRenameSQL(const QString &name)
{
    // Only over the name this desk read: a rename made meanwhile at another desk is not overwritten.
    return {Format(QStringLiteral("update %s set  FolderName=$1  Where IID=$2 and %s;"),
                   {TableName, TextAsReadSQL(QStringLiteral("FolderName"), QStringLiteral("$3"))}),
            {name, QVariant::fromValue(GetID()), FolderName}};
}

TBoundStatement TSpecificDBPathFolder::insertSQL(const Guid &id, const Guid &pathId, const QString &name,
                                                 const QString &comments)
{
    // EstablishTime is not among the columns, so the table supplies its value, and the member here
    // is not set by an insert.
    return {Format(QStringLiteral("insert into %s (IID,PathIID,FolderName,Comments) values ($1,$2,$3,$4);"),
                   {TableName}),
            {QVariant::fromValue(id), QVariant::fromValue(pathId), name, comments}};
}

TBoundStatement TSpecificDBPathFolder::GetNewChildFolderSQL(const Guid &id, const QString &name)
{
    // The new row's PathIID is this folder's GUID, which is what makes it a child of this folder.
    return insertSQL(id, GetID(), name, QString());
}

TBoundStatement TSpecificDBPathFolder::GetInsertSQL()
{
    return insertSQL(GetID(), PathIID, FolderName, Comments);
}

HResult TSpecificDBPathFolder::Resolve(const QString &component, Ref<IInterface> &element)
{
    AccessTick = GetTickCount();
    element = nullptr;
    // Lower case serves the test of the kind only; the GUID is read from the component as given.
    // "items" is tested first, so a component containing both words is looked up as a record.
    const QString s = component.toLower();
    if (s.contains(QStringLiteral("items"))) {
        if (auto id = ComponentGuid(component))
            GetItem(*id, element);
    } else if (s.contains(QStringLiteral("folders"))) {
        if (auto id = ComponentGuid(component))
            GetFolder(*id, element);
    }
    // S_OK is returned even when nothing was found or the component is of neither kind, so callers
    // have to test element.
    return S_OK;
}

} // namespace zq
