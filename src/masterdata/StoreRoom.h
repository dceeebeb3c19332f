#pragma once
// Store rooms (库房): the record in EStoreRoom, its list row, and the flat store-room folder
// "库房目录" that every book has once, with the default room "总库".
#include <functional>

#include "MasterRecord.h"
#include "accountbook/zqAuthority.h"
#include "framework/opclass/SelfLoadingCollection.h"

namespace zq {

const TRecordKind &StoreRoomKind();

class TStoreRoomElement : public TKindRecord<IStoreRoomElement>
{
public:
    explicit TStoreRoomElement(bool listRow = false) : TKindRecord(StoreRoomKind(), listRow) {}

    int GetAllowedActions() override;
    HResult CheckExists(ISqlDataConn *conn, bool &exists) override;
    HResult SetFrequency(int weight) override { return SetKindFrequency(weight); }
    // "folders[...]": the stock list of the room, for a user who may see stock.
    HResult Resolve(const QString &component, Ref<IInterface> &element) override;

    bool IsDefault() { return TDBBaseElement::GetID() == GUID_DefaultStoreRoom; }

    // Makes the stock list of one store room; set by the reports, null until then.
    using StockListFactory = std::function<Ref<IInterface>(TStoreRoomElement *room)>;
    static void SetStockListFactory(StockListFactory factory);

protected:
    bool AnswersSyntax() override { return true; }
};

// The record as a row of the store-room folder.
class TAdvStoreRoomElement : public TStoreRoomElement
{
public:
    TAdvStoreRoomElement() : TStoreRoomElement(true) {}
};

// The SQL list of store rooms: its rows are list rows, its editor a new empty record.
class TStoreRoomCollection : public TSelfLoadingCollection<TDBCollection>, public IAuthorityAble
{
    using Base = TSelfLoadingCollection<TDBCollection>;
    ZQ_INTERFACES(Base, IAuthorityAble)
public:
    TStoreRoomCollection();

    Guid GetID() override { return Base::GetID(); }
    // A list row for the current record, marked loaded.
    HResult CreateItemFromFields(IRecordset *fields, Ref<IInterface> &element) override;
    // The loaded row, else the room read from the book; null when it cannot be read.
    HResult FindItem(const Guid &id, Ref<IInterface> &element) override;
    Ref<IInterface> GetItemEditor() override;
    QString GetItemTypeCaption() override { return QStringLiteral("库房"); }
    // A new book drops the rows read from the old one.
    HResult SetAccountBook(ISqlAccountBookElement *book) override;

    Guid GetAuthorityID() override { return GUID_ModuleStoreRoom; }
    int GetActionRightBit(int action) override;

    QString className() const override { return QStringLiteral("TStoreRoomCollection"); }
};

// The store-room folder: every row of EStoreRoom, heaviest first, then oldest first.
class TAllStoreRoom : public TStoreRoomCollection, public IStoreRoomList, public IHrefElement, public ISyntax
{
    ZQ_INTERFACES(TStoreRoomCollection, IStoreRoomList, IHrefElement, ISyntax)
public:
    Guid GetID() override { return TStoreRoomCollection::GetID(); }
    QString GetCaption() override { return QStringLiteral("库房目录"); }
    QString GetHint() override { return QStringLiteral("库房"); }
    QString GetTypeCaption() override { return QStringLiteral("基本信息"); }
    QString GetHref() override;
    QString GetImageURL() override { return QStringLiteral("res://kestromaui.dll/FOLDER.BMP"); }

    // Both load the list on first use.
    int GetCount() override;
    HResult GetItem(int index, Ref<IStoreRoomElement> &item) override;

    TBoundStatement GetListStatement() override;
    // direction 0 reads the list again.
    HResult Synchronize(int direction, IProgressTaskCallback *progress)
    {
        return direction == 0 ? Load(progress) : S_FALSE;
    }

    HResult Resolve(const QString &component, Ref<IInterface> &element) override;
    uint32_t GetAccessTick() override { return 0; }

    // The list's own items, then "保存当前目录顺序(&Q)".
    HResult GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged) override;

    // Inserts the default room "总库" when the book lacks it; the result of the count query.
    HResult EnsureDefaultStoreRoom();
    // Writes each row's weight (first n, last 1) in the order given (the shown order; the
    // list's own order when empty). 0, 1 refused or cancelled.
    HResult SaveListOrder(const QList<Ref<IInterface>> &rows = {});

    QString className() const override { return QStringLiteral("TAllStoreRoom"); }
};

// The store-room folder of a book, as the session registers it under GUID_ModuleStoreRoom.
Ref<IInterface> NewStoreRoomFolder(ISqlAccountBookElement *book);

// The store room of that GUID read from the book; null when it cannot be loaded.
Ref<IStoreRoomElement> LoadStoreRoom(ISqlAccountBookElement *book, const Guid &id);

} // namespace zq
