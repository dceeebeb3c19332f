#pragma once
// A part (配件): its record in EWare, its page, its store positions per store room, and the
// prices and stock figures it computes from the stock rows.
#include <functional>

#include "ColumnValues.h"
#include "RecordKind.h"
#include "framework/comm/MasterDataIntf.h"
#include "framework/comm/RowColumns.h"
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

class TWareElement;

// A column of the part as its table holds it: the kind's description of it (name, type, caption,
// place in the list row, cell flags, text limit) and what only the part has. The part holds a
// stored column's value by the column's place in the table.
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

// The part's columns, each declared once: the member is the column's handle
// (WareColumns().WareName), its initialiser the column's description. Stored columns come in the
// order the selects read them, list places as the parts list has always shown them, refusals name
// the fields as the form does; the computed list cells follow them (Ware.cpp).
class TWareColumns : public TKindColumns<TWareColumn>
{
    using C = TRecordColumn;
    // A column the record's insert and update write; fieldCaption names it where a save refuses
    // its value.
    static TWareColumn stored(TRecordColumn column, const char *fieldCaption = "");
    // Written by a command of its own, never by the record's insert or update.
    static TWareColumn apart(TRecordColumn column);
    // At that place in the search text.
    static TWareColumn searched(TWareColumn c, int place);
    // A price shown to a user who may see the figure; withheld otherwise.
    static TWareColumn priced(TWareColumn c, TPriceFigure figure);

public:
    TWareColumns();

    const BaseColumn<Guid> IID{this, stored(C::Base(TColumnType::ID))};
    const BaseColumn<Guid> PathIID{this, stored(C::Base(TColumnType::Path))};
    const BaseColumn<int> Status{this, stored(C::Base(TColumnType::Status))};
    const BaseColumn<QString> Comments{this, stored(C::Base(TColumnType::Comments).Listed(18), "备注")};
    const BaseColumn<TDateTime> EstablishTime{this,
                                              stored(C::Base(TColumnType::Established).Listed(20, false))};
    const BaseColumn<TDateTime> ModifiedTime{this, stored(C::Base(TColumnType::Modified).Listed(21, false))};
    const Column<int> Frequency{this, apart(C::Integer("Frequency").Keep())};
    const Column<QString> SerialCode{
        this, searched(stored(C::Text("SerialCode", "编号", WareTextLimit).Listed(0), "配件编号"), 1)};
    const Column<QString> FactorySN{this,
                                    stored(C::Text("FactorySN", "原厂编号", 0).Listed(1, false), "原厂编码")};
    const Column<QString> WareName{
        this, searched(stored(C::Text("WareName", "配件名称", WareTextLimit).Listed(2), "配件名称"), 0)};
    const Column<QString> Manufacturer_Name{
        this, searched(stored(C::Text("Manufacturer_Name", "产地", WareTextLimit).Listed(5), "产地"), 2)};
    const Column<QString> ApplyFor{this,
                                   searched(stored(C::Text("ApplyFor", "车型", 0).Listed(4), "配置车型"), 4)};
    const Column<Currency> InPrice{
        this,
        priced(stored(C::Money("InPrice", "参考购价").Listed(11, false).WithFlags(cfCurrency), "参考购入价"),
               TPriceFigure::ReferencePurchase)};
    const Column<Currency> OutPrice{
        this, priced(stored(C::Money("OutPrice", "参考销价").Listed(12).WithFlags(cfCurrency), "参考销售价"),
                     TPriceFigure::ReferenceSale)};
    const Column<QString> UnitName{this,
                                   stored(C::Text("UnitName", "单位", WareUnitLimit).Listed(6), "单位")};
    const Column<bool> UnitisDecimal{this, stored(C::Boolean("UnitisDecimal").Keep())};
    const Column<QString> OtherDeploy{
        this, searched(stored(C::Text("OtherDeploy", "规格型号", WareTextLimit).Listed(3), "规格型号"), 3)};
    // The bar code is given when the part is made; the form cannot change it later.
    const Column<QString> BarCode{this, stored(C::Text("BarCode", "条码", WareTextLimit).Fix(), "条码")};
    // Positions and the assembly model are saved by their own guarded commands.
    const Column<QString> StockPostionXml{this, apart(C::Text("StockPostionXml", "", 0))};
    const Column<bool> IsAssembly{this, apart(C::Boolean("IsAssembly"))};
    const Column<Currency> AssemblyCostPrice{this, apart(C::Money("AssemblyCostPrice", ""))};
    const Column<QString> AssemblyFromXml{this, apart(C::Text("AssemblyFromXml", "", 0))};
    const Column<QString> ImgURL{this,
                                 stored(C::Text("ImgURL", "图释", 0).Listed(17, false).Keep(), "图释路径")};
};

// The part's column table, built once.
const TWareColumns &WareColumns();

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

    // ---- Columns by their handles (WareColumns()) -----------------------------------------------
    // The column's value; a cleared column reads as its type's empty value. Const, so that a
    // write meant for the part (Value(c) = x) does not compile instead of changing a copy.
    template <class T> const T Value(const TColumnRef<T> &column)
    {
        return StoredValue(column.Index()).template value<T>();
    }
    template <class T> void SetValue(const TColumnRef<T> &column, const std::type_identity_t<T> &value)
    {
        storeAt(column.Index(), QVariant::fromValue(value));
    }
    // Clears a column of the part's own: a save then writes NULL, which every such column of EWare
    // takes (the base columns are the record's identity, place and times and cannot be cleared).
    template <class T> void ClearValue(const TOwnColumnRef<T> &column) { values_.SetNull(column.Index()); }
    // The value at that place of WareTable() as the statements bind it: typed as the column
    // stores it (the IID and path as GUIDs), Null when cleared; invalid for a computed cell.
    QVariant StoredValue(int column);
    // A column named by data (an import's field): Null, and reported as a fault
    // (ReportUnknownColumn), when the part has no stored column of that name.
    QVariant ValueByName(const QString &name);
    // False, reported as above, when the part has no stored column of that name. A Null value
    // clears a column of the part's own; a base column keeps its value and false is returned.
    bool SetValueByName(const QString &name, const QVariant &value);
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
    QString GetImgURL() override { return Value(WareColumns().ImgURL); }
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
    int GetFrequency() override { return Value(WareColumns().Frequency); }
    QString GetSerialCode() override { return Value(WareColumns().SerialCode); }
    QString GetWareName() override { return Value(WareColumns().WareName); }
    QString GetFactorySN() override { return Value(WareColumns().FactorySN); }
    QString GetApplyFor() override { return Value(WareColumns().ApplyFor); }
    QString GetUnitName() override { return Value(WareColumns().UnitName); }
    QString GetOtherDeploy() override { return Value(WareColumns().OtherDeploy); }
    QString GetManufacturerName() override { return Value(WareColumns().Manufacturer_Name); }
    QString GetBarCode() override { return Value(WareColumns().BarCode); }
    Currency GetAssemblyCostPrice() override
    {
        return IsAssembly() ? Value(WareColumns().AssemblyCostPrice) : Currency();
    }
    QString GetStockText() override;
    QString GetAnchorHtml() override;
    bool IsAssembly() override { return Value(WareColumns().IsAssembly); }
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
    Currency GetInStandPrice() override { return Value(WareColumns().InPrice); }
    Currency GetRecentInPrice() override;
    Currency GetMaxInPrice() override;
    Currency GetMinInPrice() override;
    Currency GetInPerPrice() override;
    Currency GetInPerPriceAt(const TDateTime &date) override;
    Currency GetMonthEndInPerPrice(int year, int month) override;
    Currency GetStoreRoomInPerPrice(const Guid &storeRoom) override;
    Currency GetOutStandPrice() override { return Value(WareColumns().OutPrice); }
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
    void storeAt(int column, const QVariant &value);
    // A value read from the book: Null leaves the column as it is, as a load does.
    void storeRead(int column, const QVariant &value);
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
