#pragma once
// Folders stored as rows of a folder table (parts, customers, providers, other units, headings):
// the folder element with its views, tree updates and menus, and the table-specific SQL.
#include <memory>

#include "CellsetOP.h"
#include "FolderOp.h"
#include "InnerElementOp.h"
#include "PathFolderOP.h"
#include "framework/comm/ConnectionPoint.h"
#include "framework/comm/DateTime.h"

namespace zq {

class TDBPathFolder;

// The folder as a node of the navigation tree: its sub-folders.
class TPathFolderTreeOp : public TAggregatedObject, public ISimpleFolder
{
public:
    TPathFolderTreeOp(IInterface *controller, TDBPathFolder *folder)
        : TAggregatedObject(controller), folder_(folder)
    {}
    HResult queryInterface(const Guid &iid, void **out) override
    {
        return TAggregatedObject::queryInterface(iid, out);
    }
    uint32_t addRef() override { return TAggregatedObject::addRef(); }
    uint32_t release() override { return TAggregatedObject::release(); }
    bool getInterface(const Guid &iid, void **out) override;

    Guid GetID() override;
    QString GetCaption() override;
    QString GetHint() override;
    QString GetTypeCaption() override;
    // The sub-folder list's load state machine.
    Ref<ISynchronizationAble> GetSynchronization() override;
    Ref<IInterfaceList> GetItems() override;
    bool HasItems() override { return true; }

private:
    TDBPathFolder *folder_;
};

class TDBPathFolder : public TAggregateParentUniqueElement,
                      public IViewElement,
                      public IDelAble,
                      public IContextMenuAble,
                      public IAccountBookSyntax,
                      public IImageAble,
                      public ISqlPathFolder
{
public:
    TDBPathFolder();
    ~TDBPathFolder() override;
    // The connection point is an object of its own: its interface is answered by it.
    HResult queryInterface(const Guid &iid, void **out) override;
    uint32_t addRef() override { return TAggregateParentUniqueElement::addRef(); }
    uint32_t release() override { return TAggregateParentUniqueElement::release(); }

    Guid GetID() override { return TAggregateParentUniqueElement::GetID(); }
    void SetID(const Guid &id) override { TAggregateParentUniqueElement::SetID(id); }

    // ---- Virtual operations, in slot order ----------------------------------------------------
    Guid GetKindID() override { return GUID_KindCollection; }
    HResult GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged) override;
    Guid GetImageKindID() override { return GUID_KindFolder; }
    int GetImageIndex() override { return 0; }
    QString GetCaption() override { return FolderName; }
    QString GetHint() override { return FolderName; }
    int GetViewKind() override { return vkCellSet; }
    // Column 0 IID, 1 PathIID, 2 FolderName, 3 Comments, 4 EstablishTime; Null is ignored.
    virtual void SetFieldValue(int column, const QVariant &value);

    // ---- Interfaces ---------------------------------------------------------------------------
    QString GetTypeCaption() override { return QStringLiteral("文件夹"); }
    Ref<ISynchronizationAble> GetSynchronization() override;
    QVariant GetViewContent() override;
    Ref<IUIConnectionPoint> GetConnectionPoint() override { return ConnectionPoint; }
    bool CanDelete(QString &reason) override;
    // Deletes the folder with its contents and takes it out of the views that show its parent.
    HResult Delete(bool silent) override;
    Ref<ISqlAccountBookElement> GetAccountBook() override { return book_; }
    HResult SetAccountBook(ISqlAccountBookElement *book) override;
    Ref<IAccountBookSyntax> GetAccountBookSyntax() override { return Ref<IAccountBookSyntax>(this); }
    HResult SetFieldValues(IRecordset *fields) override;
    QString GetFolderName() override { return FolderName; }
    void SetFolderName(const QString &name) override { FolderName = name; }

    Ref<ISqlDataConn> GetSqlDataConn();
    // Loads the folder's own row (the book's folder look-up uses it after setting the GUID).
    Ref<ISynchronizationAble> GetSqlSynchronization();

    // ---- Menu commands ------------------------------------------------------------------------
    HResult RenameCommand();
    HResult RefreshCommand();
    // The created records, or null.
    Ref<IInterfaceList> NewRecordCommand();
    Ref<IFolder> NewFolderCommand();

    TSQLPathFolderOP *SqlOp();
    // Whether it may hold records read: its records' list was read, or its list of sub-folders was
    // and holds any. A look-up of what is loaded passes the folder by otherwise.
    bool MayHoldReadRecords();
    TFolderOp *FolderOp();
    TCellsetOP *CellsetOp();

    Guid PathIID;
    QString FolderName;
    QString Comments;
    TDateTime EstablishTime;
    Ref<TUIConnectionPoint> ConnectionPoint;
    QString className() const override { return QStringLiteral("TDBPathFolder"); }

protected:
    bool getInterface(const Guid &iid, void **out) override;
    IInterface *self() { return static_cast<IViewElement *>(this); }

private:
    friend class TPathFolderTreeOp;
    TPathFolderOp *pathOp();
    TInnerElementOp *inner();
    TPathFolderTreeOp *treeOp();
    void notifyMenu();

    Ref<ISqlAccountBookElement> book_;
    TNotifyEvent menuNotify_;
    std::unique_ptr<TSQLPathFolderOP> sqlOp_;
    std::unique_ptr<TFolderOp> folderOp_;
    std::unique_ptr<TPathFolderOp> pathOp_;
    std::unique_ptr<TCellsetOP> cellsetOp_;
    std::unique_ptr<TInnerElementOp> inner_;
    std::unique_ptr<TPathFolderTreeOp> treeOp_;
};

// A folder whose row lives in a named folder table. Entity folder classes give the record SQL,
// the record and folder look-ups and the factories; the root of each tree resolves paths.
class TSpecificDBPathFolder : public TDBPathFolder, public IPathFolder, public ISyntax
{
    ZQ_FORWARD_IINTERFACE(TDBPathFolder)
public:
    explicit TSpecificDBPathFolder(const QString &tableName) : TableName(tableName) {}

    Guid GetID() override { return TDBPathFolder::GetID(); }
    QString GetCaption() override { return TDBPathFolder::GetCaption(); }
    QString GetHint() override { return TDBPathFolder::GetHint(); }
    QString GetTypeCaption() override { return QStringLiteral("文件夹"); }

    // IPathFolder. The parent is fetched again only after PathIID changed.
    Ref<IPathFolder> GetParentFolder() override;
    bool IsRoot() override { return PathIID.isNull(); }

    TBoundStatement GetChildItemCountSQL() override { return {}; }
    // Bit of the rights mask an action needs: new 0, edit 1, delete 2, import 3, others -1.
    virtual int GetActionRightBit(int action);

    TBoundStatement GetInsertSQL() override;
    TBoundStatement GetSelectSQL() override;
    TBoundStatement GetDeleteSQL() override;
    TBoundStatement GetRenameSQL(const QString &name) override;
    TBoundStatement GetNewChildFolderSQL(const Guid &id, const QString &name) override;

    // ISyntax of a root: "items[...]" gives a record, "folders[...]" a folder of the tree.
    HResult Resolve(const QString &component, Ref<IInterface> &element) override;
    uint32_t GetAccessTick() override { return AccessTick; }

    QString TableName;
    uint32_t AccessTick = 0;
    QString className() const override { return QStringLiteral("TSpecificDBPathFolder"); }

protected:
    bool getInterface(const Guid &iid, void **out) override;

private:
    TBoundStatement insertSQL(const Guid &id, const Guid &pathId, const QString &name,
                              const QString &comments);

    WeakRef<IPathFolder> parent_;
    Guid parentID_;
    bool parentFetched_ = false;
    bool parentNone_ = false;
};

} // namespace zq
