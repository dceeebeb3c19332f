#pragma once
// What the folders of the part, customer, provider and other-unit trees share beyond the
// generic database folder: their paths under the module GUID, the rights item of the module,
// moving records in by drop, saving the shown order, and starting the batch import.
#include <functional>

#include "framework/comm/MasterDataIntf.h"
#include "framework/opclass/DBBaseElement.h"
#include "framework/opclass/DBPathFolder.h"

namespace zq {

class TMasterDataFolder : public TSpecificDBPathFolder,
                          public IHrefElement,
                          public IDropAble,
                          public IAuthorityAble,
                          public IChangeCountedFolder
{
    ZQ_INTERFACES(TSpecificDBPathFolder, IHrefElement, IDropAble, IAuthorityAble, IChangeCountedFolder)
public:
    TMasterDataFolder(const QString &folderTable, const Guid &module)
        : TSpecificDBPathFolder(folderTable), Module(module)
    {}

    Guid GetID() override { return TSpecificDBPathFolder::GetID(); }
    QString GetCaption() override { return TSpecificDBPathFolder::GetCaption(); }
    QString GetHint() override { return {}; }
    QString GetTypeCaption() override { return QStringLiteral("文件夹"); }
    QString GetHref() override;
    QString GetImageURL() override { return {}; }
    HResult GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged) override;

    // The book counts the changes of both tables of a tree: its lists are read again only when
    // they changed.
    QString CountedTable(bool records) override { return records ? RecordTable() : TableName; }

    // ---- Records of the folder ----------------------------------------------------------------
    HResult CreateChildItemFromFields(IRecordset *fields, Ref<IInterface> &element) override;
    HResult GetItem(const Guid &id, Ref<IInterface> &element) override;
    HResult CreateNewChildItem(Ref<IInterface> &element) override;
    HResult CreateChildFolderFromFields(IRecordset *fields, Ref<IInterface> &element) override;
    // Through the book's folder look-up, with this folder as the known parent.
    HResult GetFolder(const Guid &id, Ref<IInterface> &folder) override;

    // ---- IDropAble: records of the tree's kind move into this folder ----------------------------
    int DragOver(const QMimeData *data) override;
    HResult Drop(const QMimeData *data, int effect) override;

    Guid GetAuthorityID() override { return Module; }
    int GetActionRightBit(int action) override { return TSpecificDBPathFolder::GetActionRightBit(action); }

    // ---- Commands -----------------------------------------------------------------------------
    // Writes each listed record's weight (rows minus display position) in the shown order.
    // 0 done or cancelled, 1 refused.
    HResult SaveOrder();
    // 1 refused or no import installed, else the import's result.
    HResult ImportFromExcel();
    // The moved records of a successful drop; 0 moved, 1 nothing to move, E_FAIL.
    HResult MoveRecords(const QList<Ref<IInterface>> &elements);

    // The batch import of a tree: (target folder, module GUID). Set by the import wizards.
    using ImportRunner = std::function<HResult(IInterface *folder, const Guid &module)>;
    static void SetImportRunner(ImportRunner runner);

    const Guid Module;

protected:
    // What each tree gives.
    virtual bool IsRecord(IInterface *element) = 0;
    virtual QString RecordTable() = 0;
    virtual Ref<TDBBaseElement> NewRow() = 0;
    virtual Ref<TMasterDataFolder> NewSubFolder() = 0;
    virtual Ref<IInterface> LookUpFolder(IZqAccountBookElement *book, const Guid &id) = 0;
    // Caption of the ordering task and of its progress steps.
    virtual QString OrderTaskCaption() = 0;
    virtual QString OrderStepText() = 0;
    // Drops collect from the last element to the first in the customer and provider trees.
    virtual bool CollectBackwards() { return true; }
    virtual HResult SetRecordFrequency(IInterface *record, int weight) = 0;
    // Whether the context menu offers the import and the ordering command.
    virtual bool OffersImportAndOrder() { return true; }

    IInterface *identityOf() { return static_cast<IViewElement *>(this); }
    // The root of a tree has no folder row: it counts as read.
    void becomeRoot()
    {
        SetID(Module);
        SqlOp()->SetState(ssLoaded);
    }
    // Both bits the import and the ordering need: 3 (批量导入) and 0 (新增) of the module.
    bool holdsImportRights(const QString &operation);
    Ref<TDBBaseElement> attachedRow();
};

// The reports that records link to (statements of dealings, ledgers): (record, ledger GUID),
// null when the reports are not there. Set by the reports.
using TRecordLedgerFactory = std::function<Ref<IInterface>(IInterface *record, const Guid &ledger)>;
void SetRecordLedgerFactory(TRecordLedgerFactory factory);
Ref<IInterface> NewRecordLedger(IInterface *record, const Guid &ledger);

// Whether the logged-in user of the book holds every (right, bit) pair; false without a user.
bool BookUserHoldsAll(ISqlAccountBookElement *book, const QList<std::pair<Guid, int>> &rights);

} // namespace zq
