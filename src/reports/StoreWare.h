#pragma once
// The stock management folder "库存管理" with the stock of every part over all store rooms, and
// the stock list of one store room with its evaluation. Rows are not stored: each load of a
// list makes new ones, which compute their figures on first display and keep them.
#include <memory>
#include <optional>

#include "StockFigures.h"
#include "framework/comm/LinkedRow.h"
#include "framework/comm/RowColumns.h"
#include "framework/comm/Syntax.h"
#include "framework/opclass/DBCollection.h"
#include "framework/opclass/DbClass.h"

namespace zq {

inline constexpr Guid GUID_AllStoreWare = Guid::literal("{2988930C-BBDE-4B46-B2EB-764F9C512BCA}");

// The evaluation of a room's stock S against the best stock B; T the business date, L and F the
// last and first receipt into the room (0 when none).
QString StockEvaluation(double stock, int best, const TDateTime &businessDate, const TDateTime &lastIn,
                        const TDateTime &firstIn);

// ---- Rows ---------------------------------------------------------------------------------------

// One part with a quantity.
class TStoreWareRow : public TAggregateParentUniqueElement, public IImageAble
{
    ZQ_FORWARD_IINTERFACE(TAggregateParentUniqueElement)
public:
    TStoreWareRow() { SetID(NewRowID()); }
    // Rows are not stored: their IDs only need to be unique in this run, and a list makes
    // thousands of them at once.
    static Guid NewRowID();
    ~TStoreWareRow() override;

    Guid GetImageKindID() override { return GUID_KindWare; }
    int GetImageIndex() override { return 0; }

    // 0 the part's GUID text, 1 the quantity (null is ignored), kKeptInPriceField the part's kept
    // weighted purchase price (null when it was never received).
    static constexpr int kKeptInPriceField = 2;
    virtual void SetFieldValue(int index, const QVariant &value);
    // Forgets the fields and the figures worked out from them, for the fields of another row.
    virtual void ForgetFields();

    // Looked up again when the part's GUID changed.
    Ref<IWareElement> GetWare();
    Ref<IAccountBookSyntax> GetAccountBookSyntax();
    Ref<ISqlAccountBookElement> AccountBook();

    // The path of the part; empty without part.
    QString TargetPath();
    // "编辑配件属性(&E)", "-", "设置仓位(&L)", "调整库存数量(&A)"; 1 and nothing without part.
    HResult AppendWareMenu(TMenuItemDynArray &items);

    Guid WareIID;
    Currency Amount;
    std::shared_ptr<TStockFigures> Figures;
    QString className() const override { return QStringLiteral("TStoreWareRow"); }

protected:
    bool getInterface(const Guid &iid, void **out) override;
    IInterface *self() { return static_cast<IParentUniqueElement *>(this); }
    // Text of a part column (empty without part).
    QString wareText(int which);
    // The part's fields through the list's figures, which answer without making the part once
    // the list reads every part's row; from the part itself for a row without figures.
    bool hasWare();
    int frequency();
    Currency standPrice(bool in);
    QString stockPosition(const Guid &room);
    // Memoised figures.
    Currency p1();
    // Columns 0 to 9 of both stock lists: the part, its position and the quantity (caption and
    // flags as given), all but the columns shown hidden.
    template <class Row>
    static QList<TRowColumn<Row>> partColumns(const char *quantity, int quantityFlags, QList<int> shown);
    // The weighted purchase price and the stock's value at it (columns 10 and 11), the value the
    // book's total of the stock adds up.
    template <class Row>
    static QList<TRowColumn<Row>> weightedColumns(const char *caption, const char *total, bool hidden);
    // The reference purchase and sale prices with their amounts (columns 14 to 17); noPart is
    // what a row without part shows.
    template <class Row> static QList<TRowColumn<Row>> standPriceColumns(QVariant noPart);

private:
    Ref<IWareElement> ware_;
    std::unique_ptr<TAccountBookSyntax> bookLink_;
    // As the list's statement gave it; nullopt for a row made without it.
    std::optional<QVariant> keptInPrice_;
    std::optional<Currency> p1_;
};

// A row of "配件库存分布": 22 columns and one hidden column per store room with two or more rooms.
class TStoreWarebyAllRow : public TStoreWareRow,
                           public IListItemEx,
                           public ILinkedRow,
                           public IContextMenuAble
{
    ZQ_INTERFACES(TStoreWareRow, IListItemEx, ILinkedRow, IContextMenuAble)
public:
    Guid GetID() override { return TStoreWareRow::GetID(); }
    // The table's columns, then one per store room.
    int GetColCount() override;
    QString GetColCaption(int column) override;
    QVariant GetColValue(int column) override;
    int GetColumnHidden(int column) override;
    int GetColFlags(int column) override;
    static const TColumnTable<TStoreWarebyAllRow> &Columns();
    QString GetTargetPath() override { return TargetPath(); }
    HResult GetMenuItems(TMenuItemDynArray &items, const Guid &, TNotifyEvent) override
    {
        return AppendWareMenu(items);
    }
    QString className() const override { return QStringLiteral("TStoreWarebyAllRow"); }
    void ForgetFields() override;

private:
    Ref<IStoreRoomList> rooms();
    Currency p2();
    TDateTime lastIn();
    // The stock age in days, months (30.4375 days) or years (365.25 days); empty when never received.
    QVariant stockAge(double unit);
    std::optional<Currency> p2_;
    std::optional<TDateTime> d_;
    std::optional<int> roomSlot_;
};

// A row of a store room's stock list (26 columns).
class TStoreWarebyStoreRoomRow : public TStoreWareRow,
                                 public IListItemEx,
                                 public ILinkedRow,
                                 public IContextMenuAble
{
    ZQ_INTERFACES(TStoreWareRow, IListItemEx, ILinkedRow, IContextMenuAble)
public:
    Guid GetID() override { return TStoreWareRow::GetID(); }
    ZQ_COLUMN_TABLE_ROW()
    static const TColumnTable<TStoreWarebyStoreRoomRow> &Columns();
    QString GetTargetPath() override { return TargetPath(); }
    HResult GetMenuItems(TMenuItemDynArray &items, const Guid &, TNotifyEvent) override
    {
        return AppendWareMenu(items);
    }

    int MonthIn();
    int MonthOut();
    int BestStock();
    QString Evaluation();
    Currency p3();

    Ref<IStoreRoomElement> StoreRoom;
    QString className() const override { return QStringLiteral("TStoreWarebyStoreRoomRow"); }
    void ForgetFields() override;
    // The fields of a room's list, in order: the stock with what the room received (its weighted
    // price, null when nothing, and the dates of the latest and the earliest receipt), then on the
    // file engine the part's kept weighted purchase price.
    enum TField { fWare, fAmount, fInPrice, fLastIn, fFirstIn, fKeptInPrice };
    static const QStringList &RoomFields();
    void SetFieldValue(int index, const QVariant &value) override;

private:
    // What the row lacks of its best stock, at least 0.
    double shortOfBest() { return std::max(BestStock() - Amount.toDouble(), 0.0); }
    Guid roomID() { return StoreRoom ? StoreRoom->GetID() : GUID_NULL; }
    std::optional<int> monthIn_, monthOut_, best_;
    std::optional<Currency> p3_;
    std::optional<TDateTime> last_, first_;
    // What the room received, as the list read it with the row.
    bool roomRead_ = false;
    QVariant roomInPrice_;
    TDateTime roomLastIn_, roomFirstIn_;
};

// ---- Lists --------------------------------------------------------------------------------------

// The stock function read into rows; the figures are shared by the rows of one load.
class TStockListBase : public TDBCollection, public IHrefElement, public IRowRefill
{
    ZQ_INTERFACES(TDBCollection, IHrefElement, IRowRefill)
public:
    Guid GetID() override { return TDBCollection::GetID(); }
    QString GetTypeCaption() override { return QStringLiteral("台帐"); }
    QString GetImageURL() override { return QStringLiteral("res://kestromaui.dll/FOLDER_REPORT.BMP"); }
    HResult CreateItemFromFields(IRecordset *fields, Ref<IInterface> &element) override;
    // A row of the same load takes another row's fields.
    bool RefillItem(const TStoredRows &rows, int row, IInterface *element) override;
    // Rows have GUIDs of their own, made with the row.
    std::optional<QString> RowsOnDemand() override { return QString(); }
    QString className() const override { return QStringLiteral("TStockListBase"); }

protected:
    // The list's rows (a statement of the columns, WareIID and Amount first, without its semicolon),
    // with each part's kept weighted purchase price after them on the file engine.
    QString WithKeptInPrice(const QString &rows, const QStringList &columns);
    virtual Ref<TStoreWareRow> newRow() = 0;
    virtual Guid figuresRoom() { return GUID_NULL; }
    // A new set of figures for every load.
    void startLoad() { figures_.reset(); }

private:
    // The parts of the first rows read (a screen and a scroll).
    QList<Guid> firstParts();
    std::shared_ptr<TStockFigures> figures_;
};

class TAllStoreWareCollection : public TStockListBase
{
public:
    TBoundStatement GetListStatement() override;
    TBoundStatement GetCountStatement() override;
    QString className() const override { return QStringLiteral("TAllStoreWareCollection"); }

protected:
    Ref<TStoreWareRow> newRow() override;
};

class TAllStoreWare : public TAllStoreWareCollection
{
public:
    TAllStoreWare() { SetID(GUID_AllStoreWare); }
    QString GetCaption() override { return QStringLiteral("配件库存分布"); }
    QString GetHint() override { return QStringLiteral("配件库存分布"); }
    QString GetHref() override;
    QString className() const override { return QStringLiteral("TAllStoreWare"); }
};

class TStoreWareByStoreRommCollection : public TStockListBase
{
public:
    explicit TStoreWareByStoreRommCollection(IStoreRoomElement *room) : room_(room) {}
    TBoundStatement GetListStatement() override;
    TBoundStatement GetCountStatement() override;
    HResult CreateItemFromFields(IRecordset *fields, Ref<IInterface> &element) override;
    Ref<IStoreRoomElement> StoreRoom() { return room_; }
    QString className() const override { return QStringLiteral("TStoreWareByStoreRommCollection"); }

protected:
    Ref<TStoreWareRow> newRow() override;
    Guid figuresRoom() override { return room_ ? room_->GetID() : GUID_NULL; }
    // The text with %0:s the stock by room and the room bound to $1; empty without a connection.
    TBoundStatement roomStatement(const QString &text);

private:
    Ref<IStoreRoomElement> room_;
};

class TStoreRoomStoreWare : public TStoreWareByStoreRommCollection
{
public:
    explicit TStoreRoomStoreWare(IStoreRoomElement *room) : TStoreWareByStoreRommCollection(room)
    {
        SetID(GUID_StoreRoomStockList);
    }
    QString GetCaption() override;
    QString GetHint() override { return GetCaption(); }
    QString GetHref() override;
    QString className() const override { return QStringLiteral("TStoreRoomStoreWare"); }
};

// ---- The folder ---------------------------------------------------------------------------------

class TWareStoreManager : public TDBPageFolder
{
public:
    TWareStoreManager() { SetID(GUID_WareStoreManager); }
    QString GetCaption() override { return QStringLiteral("库存管理"); }
    QString GetHint() override { return QStringLiteral("包括：\r\n"); }
    QString GetImageURL() override { return {}; }
    Guid GetImageKindID() override { return GUID_ImageWareStore; }
    HResult DoLoad() override;
    QString className() const override { return QStringLiteral("TWareStoreManager"); }
};

} // namespace zq
