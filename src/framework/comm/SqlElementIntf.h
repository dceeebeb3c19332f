#pragma once
// The framework's interfaces: database elements.
#include "ElementIntf.h"
#include "NavigationIntf.h"
#include "ActionIntf.h"
#include "BoundStatement.h"

namespace zq {

// ---- Database elements (methods where they are built) --------------------------------------

struct ISqlElement : IElement
{
    ZQ_IID(IElement, "{DEA75D83-6A2E-4081-835C-D59549A58566}")
    virtual void SetID(const Guid &id) = 0;
    virtual Ref<IAccountBookSyntax> GetAccountBookSyntax() = 0;
};
// A master-data record as its SQL operations see it.
struct ISqlBaseElement : ISqlElement
{
    ZQ_IID(ISqlElement, "{926793AC-946E-4ECC-845A-52F4F2D7D496}")
    virtual int GetStatus() = 0; // 0 active, -1 disabled, -2 deleted
    virtual void SetStatus(int status) = 0;
    virtual int GetAllowedActions() = 0; // 1 edit, 2 disable, 4 delete, 8 enable
    virtual Ref<IEditDialog> CreateEditor() = 0;
    virtual Ref<IInterface> GetInstance() = 0;
    virtual HResult BeforeSave() = 0;
    // Column i of the record's SELECT; Null leaves the field unchanged.
    virtual void SetFieldValue(int column, const QVariant &value) = 0;
    // The statements on the record's row, their values bound.
    virtual TBoundStatement GetUnchangedCountSQL() = 0; // empty: no check
    virtual TBoundStatement GetInsertSQL() = 0;
    virtual TBoundStatement GetUpdateSQL() = 0;
    virtual TBoundStatement GetSelectSQL() = 0; // column 0 the IID
    virtual TBoundStatement GetDeleteSQL() = 0;
    virtual TBoundStatement GetDisableSQL() = 0;
    virtual TBoundStatement GetEnableSQL() = 0;
    virtual TBoundStatement GetInUseCountSQL() = 0;
    virtual TBoundStatement GetExistsCountSQL() = 0;
};
struct ISqlCollection : ISqlElement
{
    ZQ_IID(ISqlElement, "{3CC2FC51-17DA-42DA-B1A5-F7D26345F98F}")
    // A new item for the current record: book set, every field handed over, marked loaded.
    // Lists that are never read through the collection operations need not give one.
    virtual HResult CreateItemFromFields(IRecordset *, Ref<IInterface> &element)
    {
        element = nullptr;
        return E_NOTIMPL;
    }
    // Null for GUID_NULL; document lists load an item that is not in the list from the book.
    virtual HResult FindItem(const Guid &id, Ref<IInterface> &element) = 0;
    // The object that creates new items (offering IFormEditAble); null when the list cannot.
    virtual Ref<IInterface> GetItemEditor() = 0;
    // The list's statement, with the values it compares (an owner's GUID, a period, a search
    // text) beside its text.
    virtual TBoundStatement GetListStatement() = 0;
    // The count's statement likewise; a text shorter than 16 characters: no count.
    virtual TBoundStatement GetCountStatement() = 0;
    virtual QString GetItemTypeCaption() = 0; // "未知" by default
};
// What a folder answers whose tables the book counts the changes of (ZTableChange): the table of
// its records' rows (records) or of its sub-folders' rows.
struct IChangeCountedFolder : IInterface
{
    ZQ_IID(IInterface, "{DB260BCB-E377-4949-B211-4ED2633B9701}")
    virtual QString CountedTable(bool records) = 0;
};
// A document-number search list.
struct ISrchSqlCollection : ISqlCollection
{
    ZQ_IID(ISqlCollection, "{D22C3B87-8637-49B4-A863-6AD3531C158C}")
    virtual QString GetSearchText() = 0;
    virtual void SetSearchText(const QString &text) = 0;
    virtual void SetFuzzy(bool fuzzy) = 0;
};
// A document as its status operations see it.
struct ISQLVoucherElement : ISqlElement
{
    ZQ_IID(ISqlElement, "{2FF2C6BF-493E-46B4-BA32-51BD643E9BBE}")
    virtual int GetStatus() = 0;
    virtual void SetStatus(int status) = 0;
    // Every statement with its values apart from its text; an empty list: nothing to run.
    virtual QList<TBoundStatement> GetInsertSQL() = 0;
    virtual QList<TBoundStatement> GetUpdateSQL() = 0;
    virtual QList<TBoundStatement> GetRedSQL() = 0;
    virtual QList<TBoundStatement> GetInvalidateSQL() = 0;
    virtual QList<TBoundStatement> GetDeleteSQL() = 0;
    virtual TBoundStatement GetSelectSQL() = 0;
    virtual QList<TBoundStatement> GetRecheckSQL() = 0;
    virtual QList<TBoundStatement> GetUncheckSQL() = 0;
    virtual TBoundStatement GetExistsCountSQL() = 0;
    virtual TBoundStatement GetUnchangedCountSQL() = 0; // empty text: no check
    virtual Ref<IEditDialog> CreateEditor() = 0;
    virtual int GetAllowedActions() = 0;
    // 1 void, 3 recheck, 4 undo recheck, 6 delete; reason for the confirmation or the refusal.
    virtual bool CanDoAction(int check, QString &reason) = 0;
    virtual Ref<IInterface> GetInstance() = 0;
    virtual HResult BeforeSave() = 0;
    virtual void SetFieldValue(int column, const QVariant &value) = 0;
};
// A folder stored as a row of a folder table, as its SQL operations see it.
struct ISqlPathFolder : ISqlElement
{
    ZQ_IID(ISqlElement, "{518E8A24-9A37-4436-B448-20CE9484CA34}")
    // The statements on the folder's row, their values bound.
    virtual TBoundStatement GetInsertSQL() = 0;
    // IID, PathIID, FolderName, Comments, EstablishTime of this folder.
    virtual TBoundStatement GetSelectSQL() = 0;
    virtual TBoundStatement GetDeleteSQL() = 0;
    // Changes the row only while it still has the name the folder read (no row otherwise).
    virtual TBoundStatement GetRenameSQL(const QString &name) = 0;
    virtual TBoundStatement GetNewChildFolderSQL(const Guid &id, const QString &name) = 0;
    virtual HResult SetFieldValues(IRecordset *fields) = 0;
    virtual QString GetFolderName() = 0;
    virtual void SetFolderName(const QString &name) = 0;
    virtual HResult CreateChildItemFromFields(IRecordset *fields, Ref<IInterface> &element) = 0;
    // A record of the folder's entity by GUID, loaded; null when it cannot be loaded.
    virtual HResult GetItem(const Guid &id, Ref<IInterface> &element) = 0;
    // A new empty record filed in this folder, for the editor.
    virtual HResult CreateNewChildItem(Ref<IInterface> &element) = 0;
    // The folder's lists with the folder's GUID bound; an empty text: no count.
    virtual TBoundStatement GetChildItemCountSQL() = 0;
    virtual TBoundStatement GetChildItemsSQL() = 0;
    virtual QString GetChildItemTypeCaption() = 0;
    virtual HResult CreateChildFolderFromFields(IRecordset *fields, Ref<IInterface> &element) = 0;
    // A folder of the same table by GUID, through the book's folder look-up.
    virtual HResult GetFolder(const Guid &id, Ref<IInterface> &folder) = 0;
    virtual TBoundStatement GetChildFoldersSQL() = 0;
};
struct IVoucherManager : ICollection
{
    ZQ_IID(ICollection, "{66127D97-C31D-4FFF-B64C-2AF5DA3E2646}")
    virtual QString GetHref() = 0;
    virtual QString GetImageURL() = 0;
    // The search-by-number collection of the kind; null when it has none.
    virtual Ref<IInterface> GetSearchCollection() = 0;
};

} // namespace zq
