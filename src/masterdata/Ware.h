#pragma once
// A part (配件): its record in EWare, its page, its store positions per store room, and the
// prices and stock figures it computes from the stock rows.
#include <functional>

#include "ColumnValues.h"
#include "RecordKind.h"
#include "framework/comm/MasterDataIntf.h"
#include "framework/opclass/DBBaseElement.h"
#include "framework/opclass/SQLBaseElementOP.h"
#include "framework/opclass/StoredRows.h"

namespace zq {

// A store room's line of the part's position form: the room, its caption, the position.
struct TStockPositionRow
{
    Guid Room;
    QString Caption;
    QString Position;
};

// The stock ledger of a part, addressed from its page.
// The most characters of a part's number, name, model, origin and bar code, and of its unit.
inline constexpr int WareTextLimit = 50;
inline constexpr int WareUnitLimit = 10;

class TWareElement : public TDBBaseElement,
                     public IWareElement,
                     public IHoldMenuAble,
                     public IPictureElement,
                     public IPathTextAble,
                     public IAuthorityAble,
                     public IRecordNumberHooks
{
    ZQ_INTERFACES(TDBBaseElement, IWareElement, IHoldMenuAble, IPictureElement, IPathTextAble, IAuthorityAble,
                  IRecordNumberHooks)
public:
    TWareElement();

    // ---- Virtual operations, in slot order ----------------------------------------------------
    QString GetName() override { return GetWareName(); }
    QString GetHint() override;
    QString GetSearchText() override;
    void ClearFields() override;
    HResult GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged) override;
    QString GetTypeCaption() override;
    QVariant GetViewContent() override;
    HResult BeforeSave() override;
    // The fields that cannot be stored as they stand (a text with a NUL or half a surrogate pair,
    // or longer than its column holds; a price past the stored range), one reason each; a save
    // refuses the part while there is one, so that nothing is cut or changed without a word.
    QStringList UnstorableFields();
    // column: the place in the kind's select (WareKind().SelectColumns()).
    void SetFieldValue(int column, const QVariant &value) override;
    // A stored column by its name, typed as the column stores it (the IID and path as GUIDs);
    // an unknown name reads Null and stores nothing, and a Null value leaves the column as it is.
    QVariant ColumnValue(const QString &name);
    void SetColumnValue(const QString &name, const QVariant &value);
    TBoundStatement GetInsertSQL() override;
    TBoundStatement GetUpdateSQL() override;
    TBoundStatement GetSelectSQL() override;
    Ref<IEditDialog> CreateEditor() override;
    QString GetDescription() override { return GetHint(); }

    QString RecordTable() override { return QStringLiteral("EWare"); }
    TBoundStatement GetInUseCountSQL() override;

    // ---- Element texts ------------------------------------------------------------------------
    Guid GetID() override { return TDBBaseElement::GetID(); }
    QString GetCaption() override { return GetName(); }
    QString GetHref() override;
    QString GetImageURL() override { return QStringLiteral("res://kestromaui.dll/WAREELEMENT.BMP"); }
    Guid GetImageKindIDOf() override { return GUID_KindWare; }
    int GetImageIndexOf() override { return IsAssembly() ? 1 : 0; }
    QString GetImgURL() override { return ColumnValue(QStringLiteral("ImgURL")).toString(); }
    QString GetPathText() override;
    Guid GetAuthorityID() override { return GUID_ModuleWare; }
    int GetActionRightBit(int action) override { return TDBBaseElement::GetActionRightBit(action); }
    int GetStatus() override { return TDBBaseElement::GetStatus(); }
    void SetStatus(int status) override { TDBBaseElement::SetStatus(status); }

    // ---- Hold items ---------------------------------------------------------------------------
    QString GetHoldKey() override { return className(); }
    QString GetHoldItemCaption(int index) override;
    bool GetHoldItemDefault(int index) override { return index >= 1 && index <= 3; }
    int GetHoldItemCount() override { return 4; }

    // ---- IWareElement -------------------------------------------------------------------------
    int GetFrequency() override { return ColumnValue(QStringLiteral("Frequency")).toInt(); }
    QString GetSerialCode() override { return ColumnValue(QStringLiteral("SerialCode")).toString(); }
    QString GetWareName() override { return ColumnValue(QStringLiteral("WareName")).toString(); }
    QString GetFactorySN() override { return ColumnValue(QStringLiteral("FactorySN")).toString(); }
    QString GetApplyFor() override { return ColumnValue(QStringLiteral("ApplyFor")).toString(); }
    QString GetUnitName() override { return ColumnValue(QStringLiteral("UnitName")).toString(); }
    QString GetOtherDeploy() override { return ColumnValue(QStringLiteral("OtherDeploy")).toString(); }
    QString GetManufacturerName() override
    {
        return ColumnValue(QStringLiteral("Manufacturer_Name")).toString();
    }
    QString GetBarCode() override { return ColumnValue(QStringLiteral("BarCode")).toString(); }
    Currency GetAssemblyCostPrice() override
    {
        return IsAssembly() ? ColumnValue(QStringLiteral("AssemblyCostPrice")).value<Currency>() : Currency();
    }
    QString GetStockText() override;
    QString GetAnchorHtml() override;
    bool IsAssembly() override { return ColumnValue(QStringLiteral("IsAssembly")).toBool(); }
    QString GetStockPosition(const Guid &storeRoom) override;
    void SetStockPosition(const Guid &storeRoom, const QString &position) override;
    HResult ShowInventoryDialog() override;
    HResult ShowStockPositionDialog() override;
    HResult SetFrequency(int weight) override;
    HResult ShowAssemblyModelDialog() override;
    HResult GetAssemblyModel(Ref<IWareSet> &set, float factor) override;
    HResult ClearCachedValues() override;
    TDateTime GetLastInDate() override;
    TDateTime GetStoreRoomLastInDate(const Guid &storeRoom) override;
    TDateTime GetStoreRoomFirstInDate(const Guid &storeRoom) override;
    HResult GetStoreRoomInQuantity(const TDateTime &first, const TDateTime &last, const Guid &storeRoom,
                                   int &quantity) override;
    HResult GetStoreRoomOutQuantity(const TDateTime &first, const TDateTime &last, const Guid &storeRoom,
                                    int &quantity) override;
    HResult GetInQuantity(const TDateTime &first, const TDateTime &last, int &quantity) override;
    HResult GetOutQuantity(const TDateTime &first, const TDateTime &last, int &quantity) override;
    int GetStock() override;
    Currency GetStockExact() override;
    int GetStoreRoomStock(const Guid &storeRoom) override;
    Currency GetStoreRoomStockExact(const Guid &storeRoom) override;
    int GetBestStock(const Guid &storeRoom, int days) override;
    // The days of stock a part should cover, the same for every part and room.
    static constexpr int BestStockDays = 15;
    Currency GetInStandPrice() override { return ColumnValue(QStringLiteral("InPrice")).value<Currency>(); }
    Currency GetRecentInPrice() override;
    Currency GetMaxInPrice() override;
    Currency GetMinInPrice() override;
    Currency GetInPerPrice() override;
    Currency GetInPerPriceAt(const TDateTime &date) override;
    Currency GetMonthEndInPerPrice(int year, int month) override;
    Currency GetStoreRoomInPerPrice(const Guid &storeRoom) override;
    Currency GetOutStandPrice() override { return ColumnValue(QStringLiteral("OutPrice")).value<Currency>(); }
    Currency GetOutPerPrice() override;
    Currency GetMaxOutPrice() override;
    Currency GetMinOutPrice() override;
    Currency GetRecentOutPrice() override;
    Currency GetOrganRecentOutPrice(const Guid &customer) override;
    Currency GetSuggestedOutPrice(const Guid &customer) override;

    // ---- Record operations --------------------------------------------------------------------
    // True when another part holds the number; a query that cannot run counts as taken, so
    // a number is never handed out twice on a broken connection.
    bool IsSerialCodeTaken(const QString &code);
    // The next number by the numbering rule (a prefix and a style, else five digits), passing
    // over numbers other parts hold; false when no number can be given.
    virtual bool NextPartNumber(QString &number);
    // The number was proposed by the program: a clash at saving takes the next one.
    void SetAutoNumbered(bool on) { autoNumbered_ = on; }
    bool IsAutoNumbered() override { return autoNumbered_; }
    bool TakeNumber() override;
    // Resets for the next new entry, carrying the held fields over (bits as the hold items).
    void ResetForNew(int holdMask);
    // Writes the positions (StockPostionXml) over those read from the book: 0, E_ABORT when another desk
    // changed them meanwhile, E_FAIL; the user is told why it was not stored.
    HResult SaveStockPositions();
    // The positions as the part list shows them, remembered until the positions change.
    QString GetPositionText();
    void DropPositionText();
    // Copies the part's fields (not PathIID, Status, ModifiedTime) and its book.
    void AssignTo(TWareElement *dest);
    // The store rooms of the part's book in list order; null when the book has none.
    Ref<IStoreRoomList> StoreRoomList();

    // Asks for the position in each store room (title, rows with the stored positions): true with
    // the typed positions in rows when confirmed. The program installs its form
    // (FmWareStockPosition.h); without one the command does nothing.
    using StockPositionEditor = std::function<bool(const QString &title, QList<TStockPositionRow> &rows)>;
    static void SetStockPositionEditor(StockPositionEditor editor);

    QString className() const override { return QStringLiteral("TWareElement"); }

protected:
    // The first value of the query: 0 read, 1 no row, E_FAIL (logged).
    HResult firstValue(const TBoundStatement &statement, QVariant &value);
    // The query's first value; Null when nothing was read or the query failed.
    QVariant queryOrNull(const TBoundStatement &statement);
    // A price read as money, else the fallback.
    Currency priceOr(const TBoundStatement &statement, Currency fallback);
    QString barCodeTag();

private:
    HResult saveGuardedText(ISqlDataConn *c, const TBoundStatement &update, const QString &what);
    Currency computeStock();
    Currency computeRecentInPrice();
    Currency computeInPerPrice();
    QString computePositionText();
    Ref<IInterface> folder();
    HResult quantity(const TBoundStatement &statement, int &out);

    // Weak: the folder holds this part among its items.
    WeakRef<IInterface> folder_;
    bool autoNumbered_ = false;
    // StockPostionXml as read from the book (Null as empty): the positions are saved over it only.
    QString positionsRead_;
    // The part's own stored columns, at their places in WareKind().Columns.
    TColumnValues values_;
};

// A column of the part, declared once: the kind's description of it (name, type, caption, place
// in the list row, cell flags, text limit) and what only the part has. The part holds a stored
// column's value by the column's place in the table.
struct TWareColumn
{
    TRecordColumn Column;
    QVariant (*Cell)(TWareElement &ware) = nullptr; // a computed list cell
    // How the form names the field where a save refuses it; empty: not checked.
    QString FieldCaption;
    bool Apart = false;   // written by a command of its own, never by the record's insert or update
    int SearchPlace = -1; // place in the search text; -1 not searched
    // The price right that shows the cell (a null item: none) and the cell's flags once shown.
    Guid Right;
    int RightBit = 0;
};

// The part's columns: the stored ones in load order, then the computed list cells.
const QList<TWareColumn> &WareTable();
// The part's record kind over those columns: its table, selects and list row.
const TRecordKind &WareKind();

// The recent purchase price ("最近进价") of one part (ware not null) or of every part that was ever
// bought: the price of its latest row from a purchase receipt or from imported opening stock by
// posting time. Rows of the same time are told apart by their receipt's time and then by the
// order of its lines (the later line), so that both engines answer the same. Parts never bought
// are left out; a failed read leaves the map empty and false is returned.
bool RecentPurchasePrices(ISqlDataConn *conn, const Guid &ware, QHash<Guid, Currency> &prices);

// A part's search text (TWareElement::GetSearchText) from its row as the parts' list read it.
bool WareSearchTextOf(const TStoredRows &rows, int row, QString &text);

} // namespace zq
