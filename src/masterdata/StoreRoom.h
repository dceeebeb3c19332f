#pragma once
// Store rooms (库房): the record in EStoreRoom, its list row, and the flat store-room folder
// "库房目录" that every book has once, with the default room "总库".
#include <functional>

#include "framework/comm/MasterDataIntf.h"
#include "framework/opclass/DBBaseElement.h"
#include "framework/opclass/SelfLoadingCollection.h"

namespace zq {

// The stock list of one store room, reached from its page.
inline constexpr Guid GUID_StoreRoomStockList = Guid::literal("{F8608A55-B318-46B9-9AD9-23F94DBA367B}");
// The stock-management rights item; bit 0 ("查阅") opens a room's stock list.
inline constexpr Guid GUID_WareStorageAuthority = Guid::literal("{9DE2F942-884A-4E94-8F48-1894F10FEFBB}");

class TStoreRoomElement : public TDBBaseElement,
                          public IStoreRoomElement,
                          public ISyntax,
                          public IAuthorityAble
{
    ZQ_INTERFACES(TDBBaseElement, IStoreRoomElement, ISyntax, IAuthorityAble)
public:
    // ---- Virtual operations, in slot order ----------------------------------------------------
    QString GetName() override { return StoreRoomName; }
    QString GetHint() override { return StoreRoomName + QStringLiteral("\r\n") + SerialCode; }
    QString GetSearchText() override { return StoreRoomName + QStringLiteral("\r\n") + SerialCode; }
    void ClearFields() override;
    QString GetTypeCaption() override { return QStringLiteral("库房目录"); }
    QVariant GetViewContent() override;
    int GetAllowedActions() override;
    HResult BeforeSave() override;
    void SetFieldValue(int column, const QVariant &value) override;
    QString GetInsertSQL() override;
    QString GetUpdateSQL() override;
    QString GetSelectSQL() override;
    QString GetUnchangedCountSQL() override;
    HResult CheckExists(ISqlDataConn *conn, bool &exists) override;
    Ref<IEditDialog> CreateEditor() override { return {}; }

    QString GetDeleteSQL() override;
    QString GetDisableSQL() override;
    QString GetEnableSQL() override;
    QString GetInUseCountSQL() override;
    QString GetExistsCountSQL() override;

    // ---- Interfaces ---------------------------------------------------------------------------
    Guid GetID() override { return TDBBaseElement::GetID(); }
    QString GetCaption() override { return GetName(); }
    QString GetHref() override;
    QString GetImageURL() override { return QStringLiteral("res://kestromaui.dll/BRANCHOFFICEELEMENT.BMP"); }
    Guid GetImageKindIDOf() override { return GUID_KindStoreRoom; }
    QString GetAnchorHtml() override;
    HResult SetFrequency(int weight) override;
    HResult Resolve(const QString &component, Ref<IInterface> &element) override;
    uint32_t GetAccessTick() override { return 0; }
    Guid GetAuthorityID() override { return GUID_ModuleStoreRoom; }
    int GetActionRightBit(int action) override { return TDBBaseElement::GetActionRightBit(action); }
    int GetStatus() override { return TDBBaseElement::GetStatus(); }
    void SetStatus(int status) override { TDBBaseElement::SetStatus(status); }

    bool IsDefault() { return TDBBaseElement::GetID() == GUID_DefaultStoreRoom; }
    void AssignTo(TStoreRoomElement *dest);

    // Makes the stock list of one store room; set by the reports, null until then.
    using StockListFactory = std::function<Ref<IInterface>(TStoreRoomElement *room)>;
    static void SetStockListFactory(StockListFactory factory);

    QString className() const override { return QStringLiteral("TStoreRoomElement"); }

    // Each at most 50 bytes of GBK text.
    QString StoreRoomName;
    QString SerialCode;
    QString Spokesman_Name;
    QString Address;
    QString Phone;
    QString MailCode;
    QString Fax;
    QString Email;

private:
    void cutTexts();
};

// The record as a row of the store-room folder.
class TAdvStoreRoomElement : public TStoreRoomElement, public IListItemEx
{
    ZQ_INTERFACES(TStoreRoomElement, IListItemEx)
public:
    Guid GetID() override { return TStoreRoomElement::GetID(); }
    int GetColCount() override { return 12; }
    QString GetColCaption(int column) override;
    QVariant GetColValue(int column) override;
    int GetColumnHidden(int column) override;
    int GetColFlags(int column) override;
    QString className() const override { return QStringLiteral("TAdvStoreRoomElement"); }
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
    HResult SetAccountBook(IAdoAccountBookElement *book) override;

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

    QString GetListSQL() override;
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
Ref<IInterface> NewStoreRoomFolder(IAdoAccountBookElement *book);

// The store room of that GUID read from the book; null when it cannot be loaded.
Ref<IStoreRoomElement> LoadStoreRoom(IAdoAccountBookElement *book, const Guid &id);

} // namespace zq
