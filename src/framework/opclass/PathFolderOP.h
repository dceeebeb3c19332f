#pragma once
// The operations of a folder kept as a row of a folder table: loading and renaming its row, its
// two child lists (sub-folders, records filed in it), the recursive delete, and its path text.
// Every statement comes from the folder through ISqlPathFolder.
#include <memory>
#include <optional>

#include "CollectionOP.h"
#include "DesignAbleCellsetOP.h"
#include "StoredRows.h"
#include "framework/comm/AccountBookIntf.h"

namespace zq {

// Texts of the folder prompts.
inline constexpr char16_t FolderNameCaption[] = u"文件夹名称";
inline constexpr char16_t FolderNamePrompt[] = u"请输入新的文件夹名称";

// The first free name of a new sub-folder among the captions: "新建文件夹", then "新建文件夹(2)", ...
QString FirstFreeFolderName(const QStringList &captions);

// Base of the two child lists. Contained in the folder (whose ISqlPathFolder gives the SQL);
// aggregates the SQL loader, the multi-row operations, the cell sets and the column layout.
class TSqlPathFolderChildList : public TContainedUniqueElement,
                                public IFolderChildList,
                                public ISqlCollection,
                                public IWeakSource
{
public:
    explicit TSqlPathFolderChildList(IInterface *folder);
    ~TSqlPathFolderChildList() override;
    HResult queryInterface(const Guid &iid, void **out) override
    {
        return TContainedObject::queryInterface(iid, out);
    }
    uint32_t addRef() override { return TContainedObject::addRef(); }
    uint32_t release() override { return TContainedObject::release(); }
    bool getInterface(const Guid &iid, void **out) override;
    // The list lives as long as its folder: weak references to it follow the folder's life.
    std::shared_ptr<WeakFlag> weakFlag() override;

    Guid GetID() override { return TContainedUniqueElement::GetID(); }
    // Layouts are stored per folder class and list kind, so part and customer lists keep their own.
    QString GetClassType() override;
    QString GetCaption() override;
    Ref<IInterfaceList> GetItems() override;
    Ref<ISynchronizationAble> GetSynchronization() override;
    Ref<IFilterAble> GetFilterAble() override;
    HResult RemoveItems(const QList<Ref<IInterface>> &elements) override;
    HResult AddItems(const QList<Ref<IInterface>> &elements) override;

    // ISqlCollection
    void SetID(const Guid &) override {}
    Ref<IAccountBookSyntax> GetAccountBookSyntax() override;

    TSqlCollectionOP *SqlOp();
    TDesignAbleCellsetOP *DesignOp();
    QString className() const override { return QStringLiteral("TSqlPathFolderChildList"); }

protected:
    Ref<ISqlPathFolder> folder();
    IInterface *self() { return static_cast<IFolderChildList *>(this); }
    virtual std::unique_ptr<TAggregatedObject> createCellsetSource() = 0;
    // Whether the list is shown in name order rather than as the statement reads it.
    virtual bool ordersByName() const { return false; }
    // Whether the rows are kept as their stored values and made when asked for (see StoredRows.h).
    virtual bool readsOnDemand() const { return false; }
    // Whether the list holds the folder's records (else its sub-folders).
    virtual bool listsRecords() const = 0;

private:
    TCollectoinOp *collectionOp();

    std::unique_ptr<TSqlCollectionOP> sqlOp_;
    std::unique_ptr<TCollectoinOp> collectionOp_;
    std::unique_ptr<TAggregatedObject> cellsetSource_;
    std::unique_ptr<TDesignAbleCellsetOP> designOp_;
};

// The sub-folders.
class TSqlPathFolderChildFolderOP : public TSqlPathFolderChildList
{
public:
    using TSqlPathFolderChildList::TSqlPathFolderChildList;
    QString GetHint() override { return QStringLiteral("文件夹"); }
    QString GetTypeCaption() override { return QStringLiteral("文件夹"); }
    QString GetItemTypeCaption() override { return QStringLiteral("文件夹"); }
    // Proposes a free name, asks for it and creates the folder; null when cancelled or failed.
    Ref<IInterface> NewItems() override;
    // A new sub-folder row named name; null when the insert failed.
    Ref<IFolder> CreateChildFolder(const QString &name);

    HResult CreateItemFromFields(IRecordset *fields, Ref<IInterface> &element) override;
    HResult FindItem(const Guid &id, Ref<IInterface> &element) override;
    Ref<IInterface> GetItemEditor() override { return {}; }
    TBoundStatement GetListStatement() override;
    TBoundStatement GetCountStatement() override { return {}; }
    QString className() const override { return QStringLiteral("TSqlPathFolderChildFolderOP"); }

protected:
    std::unique_ptr<TAggregatedObject> createCellsetSource() override;
    // Sub-folders are found by name: the tree and the folder lists show them in name order.
    bool ordersByName() const override { return true; }
    bool listsRecords() const override { return false; }
};

// The records filed directly in the folder. Their search texts come from their stored values where
// the folder can tell them (IStoredSearchText).
class TSqlPathFolderChildDocumentOP : public TSqlPathFolderChildList, public IStoredSearchText
{
public:
    using TSqlPathFolderChildList::TSqlPathFolderChildList;
    ZQ_FORWARD_IINTERFACE(TSqlPathFolderChildList)
    bool getInterface(const Guid &iid, void **out) override;
    bool StoredSearchText(const TStoredRows &rows, int row, QString &text) override;
    QString GetHint() override { return QStringLiteral("内容"); }
    QString GetTypeCaption() override { return QStringLiteral("内容"); }
    QString GetItemTypeCaption() override;
    // Checks the "new" right of the folder, then runs the editor until the user stops; an
    // IInterfaceList of the stored records, null when none.
    Ref<IInterface> NewItems() override;

    HResult CreateItemFromFields(IRecordset *fields, Ref<IInterface> &element) override;
    HResult FindItem(const Guid &id, Ref<IInterface> &element) override;
    Ref<IInterface> GetItemEditor() override;
    TBoundStatement GetListStatement() override;
    TBoundStatement GetCountStatement() override;
    QString className() const override { return QStringLiteral("TSqlPathFolderChildDocumentOP"); }

protected:
    std::unique_ptr<TAggregatedObject> createCellsetSource() override;
    // A folder may hold every record of its kind.
    bool readsOnDemand() const override { return true; }
    bool listsRecords() const override { return true; }
};

// The folder as IFolder: its row, rename, the list-row columns, the child lists and the delete.
class TSQLPathFolderOP : public TAggregatedUniqueElement,
                         public ISynchronizationAble,
                         public IDelAble,
                         public IFolder
{
public:
    explicit TSQLPathFolderOP(IInterface *folder);
    ~TSQLPathFolderOP() override;
    HResult queryInterface(const Guid &iid, void **out) override
    {
        return TAggregatedObject::queryInterface(iid, out);
    }
    uint32_t addRef() override { return TAggregatedObject::addRef(); }
    uint32_t release() override { return TAggregatedObject::release(); }
    bool getInterface(const Guid &iid, void **out) override;

    // ISynchronizationAble: the folder's own row.
    HResult Synchronize(int direction, IProgressTaskCallback *progress) override;
    int GetState() override { return State; }
    void SetState(int state) override { State = state; }
    bool IsOutdated() override { return false; }

    // IDelAble: the folder with everything in it.
    bool CanDelete(QString &reason) override;
    HResult Delete(bool silent) override;

    // IFolder
    Guid GetID() override { return TAggregatedUniqueElement::GetID(); }
    QString GetCaption() override;
    QString GetHint() override;
    QString GetTypeCaption() override;
    Ref<IFolder> GetParentFolder() override;
    Ref<ISynchronizationAble> GetSynchronization() override { return Ref<ISynchronizationAble>(this); }
    // Changes the name in memory only when the update succeeded.
    HResult Rename(const QString &name) override;
    HResult RenameByPrompt() override;
    HResult DeleteFolder(bool silent) override;
    Ref<ICollection> GetChildFolders() override;
    Ref<ICollection> GetChildItems() override;
    int GetColCount() override { return 5; }
    QString GetColCaption(int column) override;
    QVariant GetColValue(int column) override;
    int GetColumnHidden(int column) override { return column >= 0 && column <= 3 ? 0 : -1; }

    // 0 read, 1 no row, E_FAIL on an error; 0 without a book.
    HResult Load();
    TSqlPathFolderChildFolderOP *FolderList();
    TSqlPathFolderChildDocumentOP *ItemList();

    int State = 0;
    QString className() const override { return QStringLiteral("TSQLPathFolderOP"); }

private:
    Ref<ISqlPathFolder> folder();
    // True when the folder holds sub-folders or records, loaded or stored.
    bool hasContents();
    void detachFromOwners();

    // The number of records filed in the folder: the loaded list's count, else the stored
    // count (read once until the folder's row is read again).
    int recordCount();

    std::unique_ptr<TSqlPathFolderChildFolderOP> folders_;
    std::unique_ptr<TSqlPathFolderChildDocumentOP> items_;
    std::optional<int> storedCount_;
};

// The folder's path text: the captions from the top folder down joined by "\".
class TPathFolderOp : public TAggregatedUniqueElement, public IPathTextAble
{
public:
    using TAggregatedUniqueElement::TAggregatedUniqueElement;
    HResult queryInterface(const Guid &iid, void **out) override
    {
        return TAggregatedObject::queryInterface(iid, out);
    }
    uint32_t addRef() override { return TAggregatedObject::addRef(); }
    uint32_t release() override { return TAggregatedObject::release(); }
    bool getInterface(const Guid &iid, void **out) override;

    QString GetCaption() override;
    QString GetPathText() override;
    QString className() const override { return QStringLiteral("TPathFolderOp"); }
};

// Takes a deleted element out of the collections that hold it (its owners) and tells their views.
void RemoveFromOwners(IInterface *element);

} // namespace zq
