/*
 * Builds the stock lists: the rows with their columns, the SQL that reads them and the wording
 * that judges a room's stock. A list's statement starts a new load, the first row made afterwards
 * creates the load's shared figures, and field values enter a row by position. Cells are worked
 * out on display through static column tables, and costly values are kept in optionals until the
 * row is refilled. Most lookups go to the shared figures when the row has them and otherwise to
 * the part itself, found through the account book. Refilling depends on ForgetFields running
 * before the new fields, because null values do not overwrite old ones.
 */
#include "StoreWare.h"

#include <atomic>
#include <cmath>

#include "framework/comm/CellText.h"
#include "framework/comm/Format.h"
#include "framework/comm/MenuItems.h"
#include "framework/comm/TextUtils.h"
#include "framework/opclass/CollectionOP.h"
#include "masterdata/RecordHelpers.h"
#include "masterdata/StoreRoom.h"
#include "masterdata/Ware.h"

namespace zq {

namespace {
// The rights of the figures the stock lists show.
constexpr TFigureRight RefIn = FigureRight(TPriceFigure::ReferencePurchase);
constexpr TFigureRight Cost = FigureRight(TPriceFigure::Cost);
constexpr TFigureRight RecentIn = FigureRight(TPriceFigure::RecentPurchase);
constexpr TFigureRight RefSale = FigureRight(TPriceFigure::ReferenceSale);

// Whole days between two moments, truncated.
int wholeDays(const TDateTime &a, const TDateTime &b)
{
    // The order of the two moments does not matter, and a part day is dropped: 5.9 days give 5.
    return int(std::trunc(std::fabs(a - b)));
}

} // namespace

// With a best stock the verdict depends on quantity alone; with best 0 it depends on how long ago
// goods came in. The tests run from the strictest limit down, so their order matters.
QString StockEvaluation(double stock, int best, const TDateTime &businessDate, const TDateTime &lastIn,
                        const TDateTime &firstIn)
{
    if (best != 0) {
        if (stock <= 0)
            return QStringLiteral("库存过低");
        // Rounding down makes part units count towards too much stock: best 20 with stock 17.5
        // gives 2, and with stock 22.5 gives -3.
        const double d = std::floor(best - stock);
        if (best <= 30) {
            // Up to a best stock of 30 the limits are whole units. With best 20, a stock of 17
            // gives 3 and is too low, 18 to 22 is good, and 23 gives -3 and is too high.
            if (d >= 3)
                return QStringLiteral("库存过低");
            return d < -2 ? QStringLiteral("库存过高") : QStringLiteral("良好");
        }
        // Above 30 the limits are a tenth of the best stock, exclusive. With best 100, a stock of
        // 89 gives 0.11 and is too low, 111 gives -0.11 and is too high, and 90 is still good. d
        // is a double, so this is no integer division.
        const double r = d / best;
        if (r > 0.1)
            return QStringLiteral("库存过低");
        return r < -0.1 ? QStringLiteral("库存过高") : QStringLiteral("良好");
    }
    if (stock <= 0)
        return QStringLiteral("正常");
    // This must come before wholeDays, which drops the sign: a receipt dated after the business
    // date would otherwise be counted as age.
    if (businessDate <= lastIn)
        return QStringLiteral("新品");
    // A last receipt of 0 (none) makes n the day number of the business date itself, far above 91,
    // so such stock is reported as dead stock.
    const int n = wholeDays(businessDate, lastIn);
    if (n >= 91)
        return QStringLiteral("呆货");
    if (n >= 61)
        return QStringLiteral("滞销品");
    if (n >= 31)
        return QStringLiteral("滞销注意");
    // The last receipt is at most 30 days old here, so the first one decides: first receipt 40
    // days ago and last 10 days ago gives the slow-moving notice, while both within 30 days gives
    // a new item.
    return wholeDays(businessDate, firstIn) >= 31 ? QStringLiteral("滞销注意") : QStringLiteral("新品");
}

// ---- TStoreWareRow ------------------------------------------------------------------------------

TStoreWareRow::~TStoreWareRow() = default;

// One random GUID is made per run and a counter is mixed into it, which is far cheaper than
// creating a GUID for each of thousands of rows. The atomic increment gives concurrent callers
// different numbers.
Guid TStoreWareRow::NewRowID()
{
    static const Guid base = Guid::create();
    static std::atomic<uint64_t> counter{0};
    const uint64_t n = ++counter;
    Guid id = base;
    // The 64 counter bits are spread over data1, data2 and data3 without overlap, so different
    // counts give different IDs. Count 1 flips the lowest bit of data1; count 2^32 leaves data1
    // alone and flips the lowest bit of data2.
    id.data1 ^= uint32_t(n);
    id.data2 ^= uint16_t(n >> 32);
    id.data3 ^= uint16_t(n >> 48);
    return id;
}

bool TStoreWareRow::getInterface(const Guid &iid, void **out)
{
    if (iid == IAccountBookSyntax::IID) {
        // Called for its side effect: it makes sure bookLink_ exists before the next line
        // dereferences it.
        GetAccountBookSyntax();
        return bookLink_->getInterface(iid, out);
    }
    return answerInterfaces<IImageAble>(this, iid, out) ||
           TAggregateParentUniqueElement::getInterface(iid, out);
}

// The link is made on first request and belongs to the row through bookLink_. It gets the row's
// own interface as its owner.
Ref<IAccountBookSyntax> TStoreWareRow::GetAccountBookSyntax()
{
    if (!bookLink_)
        bookLink_ = std::make_unique<TAccountBookSyntax>(self());
    return Ref<IAccountBookSyntax>(bookLink_.get());
}

// Does not create the link, so a row that was not given a book answers with an empty reference.
Ref<ISqlAccountBookElement> TStoreWareRow::AccountBook()
{
    return bookLink_ ? bookLink_->GetAccountBook() : Ref<ISqlAccountBookElement>();
}

void TStoreWareRow::SetFieldValue(int index, const QVariant &value)
{
    // Stored before the null test below on purpose: a null here means the part was never received,
    // while an unset optional means the list did not deliver the field. p1 treats the two
    // differently.
    if (index == kKeptInPriceField) {
        keptInPrice_ = value;
        return;
    }
    // A null leaves the previous value standing, so a reused row has to go through ForgetFields
    // first.
    if (value.isNull() || !value.isValid())
        return;
    if (index == 0)
        WareIID = VariantToGuid(value);
    else if (index == 1)
        Amount = VariantToCurrency(value);
}

// ware_ may stay, because GetWare compares its ID with WareIID before using it. Figures stays too,
// since a refilled row belongs to the same load. A subclass that keeps further values must clear
// them in its override and call this one.
void TStoreWareRow::ForgetFields()
{
    WareIID = {};
    Amount = {};
    keptInPrice_.reset();
    p1_.reset();
}

Ref<IWareElement> TStoreWareRow::GetWare()
{
    // The ID comparison lets WareIID be assigned directly, as RefillItem does, without clearing
    // the cached part.
    if (ware_ && ware_->GetID() == WareIID)
        return ware_;
    ware_ = nullptr;
    if (WareIID.isNull())
        return {};
    // The figures take precedence over the account book, so the rows of one load get their parts
    // from the same source.
    if (Figures)
        ware_ = Figures->Ware(WareIID);
    else if (auto book = query<IZqAccountBookElement>(AccountBook()))
        ware_ = book->GetWare(WareIID);
    return ware_;
}

QString TStoreWareRow::TargetPath()
{
    Ref<IWareElement> w = GetWare();
    return w ? w->GetHref() : QString();
}

// Without a part the menu is left untouched and S_FALSE is returned. The commands capture the part
// and the book rather than the row, so they still act on the part the menu was opened for if the
// row is refilled meanwhile.
HResult TStoreWareRow::AppendWareMenu(TMenuItemDynArray &items)
{
    Ref<IWareElement> w = GetWare();
    if (!w)
        return S_FALSE;
    // What the commands change shows in the lists at once: the lists are read again.
    Ref<ISqlAccountBookElement> book = AccountBook();
    // Each step towards the route may be missing, for instance when the book has no window; the
    // refresh is then skipped.
    auto refresh = [book] {
        if (Ref<IAccountBookWindow> window = book ? book->GetAccountBookWindow() : Ref<IAccountBookWindow>())
            if (Ref<IRoute> route = window->GetRoute())
                route->RefreshAll();
    };
    // The lists are read again only when the dialog returns S_OK, so cancelling costs no reload.
    items.append(MenuCommand(QStringLiteral("编辑配件属性(&E)"), [w, refresh] {
        if (auto edit = query<IEditable>(w); edit && edit->Edit() == S_OK)
            refresh();
    }));
    items.append(MenuSeparator());
    items.append(MenuCommand(QStringLiteral("设置仓位(&L)"), [w] { w->ShowStockPositionDialog(); }));
    items.append(MenuCommand(QStringLiteral("调整库存数量(&A)"), [w, refresh] {
        if (w->ShowInventoryDialog() == S_OK)
            refresh();
    }));
    return S_OK;
}

// The number is the column's place in partColumns. 7 has no text here because that column shows
// frequency().
QString TStoreWareRow::wareText(int which)
{
    if (Figures) {
        using T = TStockFigures::TWareText;
        switch (which) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
            // The number is cast straight to the enum, so the first six values of TWareText must
            // stay in the order of columns 0 to 5.
            return Figures->WareText(WareIID, T(which));
        case 6:
            return Figures->PathText(WareIID);
        case 8:
            return Figures->WareText(WareIID, TStockFigures::wtUnitName);
        }
        return {};
    }
    // The columns' texts by their place in the list.
    using T = TPartText;
    // The entry at 7 is a filler that keeps the unit at 8; the check below turns 7 away before it
    // is used.
    static const T texts[] = {T::SerialCode, T::FactorySN, T::Name, T::OtherDeploy, T::Manufacturer,
                              T::ApplyFor,   T::PathText,  T::Unit, T::Unit};
    if (which < 0 || which > 8 || which == 7)
        return {};
    return PartText(GetWare().get(), texts[which]);
}

template <class Row>
QList<TRowColumn<Row>> TStoreWareRow::partColumns(const char *quantity, int quantityFlags, QList<int> shown)
{
    // Makes one reader per column. The number is captured by value because the readers live on in
    // a static table after this function has returned.
    const auto text = [](int which) { return [which](Row &r) { return r.wareText(which); }; };
    QList<TRowColumn<Row>> columns = {
        {"配件编号", text(0)}, {"工厂编号", text(1)},
        {"名称", text(2)},     {"规格型号", text(3)},
        {"产地", text(4)},     {"车型", text(5)},
        {"配件路径", text(6)}, {"配件位置", [](Row &r) { return r.frequency(); }, cfNumber},
        {"单位", text(8)},     {quantity, [](Row &r) { return MoneyCell(r.Amount); }, quantityFlags}};
    // Visibility goes by position: {0, 2, 8, 9} shows the part number, name, unit and quantity and
    // hides the other six. Inserting a column shifts these numbers in both lists.
    for (int c = 0; c < columns.size(); ++c)
        columns[c].Hidden = !shown.contains(c);
    return columns;
}

template <class Row>
QList<TRowColumn<Row>> TStoreWareRow::weightedColumns(const char *caption, const char *total, bool hidden)
{
    // Both columns carry the Cost right, since the total divided by the quantity would reveal the
    // price.
    return {{caption, [](Row &r) { return MoneyCell(r.p1()); }, cfCurrency, hidden, Cost.Item, Cost.Bit},
            {total, [](Row &r) { return MoneyCell(StockValue(r.Amount, r.p1())); }, cfCurrency | cfSummable,
             hidden, Cost.Item, Cost.Bit, nullptr, cfWithheld | 0x1}};
}

template <class Row> QList<TRowColumn<Row>> TStoreWareRow::standPriceColumns(QVariant noPart)
{
    // One factory serves all four columns: in selects purchase or sale price, total multiplies by
    // the quantity. A price of 12.50 with 4 in stock shows 12.50 and 50.00. noPart is copied into
    // the reader, which outlives this call.
    const auto price = [noPart](bool in, bool total) {
        return [noPart, in, total](Row &r) -> QVariant {
            if (!r.hasWare())
                return noPart;
            const Currency price = r.standPrice(in);
            return MoneyCell(total ? price * r.Amount : price);
        };
    };
    return {{"参考进价", price(true, false), cfCurrency, true, RefIn.Item, RefIn.Bit},
            {"合计(参考进价)", price(true, true), cfCurrency | cfSummable, true, RefIn.Item, RefIn.Bit},
            {"参考销价", price(false, false), cfCurrency, true, RefSale.Item, RefSale.Bit},
            {"合计(参考销价)", price(false, true), cfCurrency | cfSummable, true, RefSale.Item, RefSale.Bit}};
}

bool TStoreWareRow::hasWare()
{
    return Figures ? Figures->HasWare(WareIID) : bool(GetWare());
}

int TStoreWareRow::frequency()
{
    if (Figures)
        return Figures->Frequency(WareIID);
    Ref<IWareElement> w = GetWare();
    return w ? w->GetFrequency() : 0;
}

Currency TStoreWareRow::standPrice(bool in)
{
    if (Figures)
        return Figures->StandPrice(WareIID, in);
    Ref<IWareElement> w = GetWare();
    return !w ? Currency() : in ? w->GetInStandPrice() : w->GetOutStandPrice();
}

QString TStoreWareRow::stockPosition(const Guid &room)
{
    if (Figures)
        return Figures->StockPosition(WareIID, room);
    Ref<IWareElement> w = GetWare();
    return w ? w->GetStockPosition(room) : QString();
}

// The weighted purchase price, worked out once per filling. The part test comes first, which is
// what allows GetWare() to be dereferenced in the next branch. A price that came with the row
// saves the lookup; without that field the figures or the part are asked.
Currency TStoreWareRow::p1()
{
    if (p1_)
        return *p1_;
    if (!hasWare())
        p1_ = Currency();
    else if (!keptInPrice_)
        p1_ = Figures ? Figures->InPerPrice(WareIID) : GetWare()->GetInPerPrice();
    else if (keptInPrice_->isNull() || !VarIsNumeric(*keptInPrice_))
        // Never received: the part's own figure is its reference purchase price.
        p1_ = standPrice(true);
    else
        p1_ = VariantToCurrency(*keptInPrice_); // rounded to the fen by the book
    return *p1_;
}

// ---- TStoreWarebyAllRow -------------------------------------------------------------------------

Ref<IStoreRoomList> TStoreWarebyAllRow::rooms()
{
    // With figures the room list comes from the load's shared object instead of resolving the
    // module path for each row.
    if (Figures)
        return Figures->Rooms();
    Ref<ISqlAccountBookElement> book = AccountBook();
    return book ? query<IStoreRoomList>(book->ResolvePath(GUID_ModuleStoreRoom.toString()))
                : Ref<IStoreRoomList>();
}

const TColumnTable<TStoreWarebyAllRow> &TStoreWarebyAllRow::Columns()
{
    using R = TStoreWarebyAllRow;
    // The order of the pieces fixes the column numbers: 0 to 9 part and quantity, 10 and 11
    // weighted price, 12 and 13 recent price, 14 to 17 reference prices, 18 to 21 receipt date and
    // stock ages. Room columns are numbered from 22, so a column added here moves them.
    static const TColumnTable<R> columns{
        partColumns<R>("总量", cfNumber | cfSummable, {0, 2, 3, 4, 5, 8, 9}) +
        weightedColumns<R>("结存单价", "合计(结存单价)", false) +
        QList<TRowColumn<R>>{{"最近进价", [](R &r) { return MoneyCell(r.p2()); }, cfCurrency, true,
                              RecentIn.Item, RecentIn.Bit},
                             {"合计(最近进价)", [](R &r) { return MoneyCell(r.p2() * r.Amount); },
                              cfCurrency | cfSummable, true, RecentIn.Item, RecentIn.Bit}} +
        standPriceColumns<R>(0) +
        QList<TRowColumn<R>>{{"最后入库日",
                              [](R &r) {
                                  // A zero date means no receipt and shows as empty text rather
                                  // than as a date.
                                  return r.lastIn().value == 0 ? QVariant(QString())
                                                               : QVariant::fromValue(r.lastIn());
                              },
                              cfText, true},
                             {"库存日", [](R &r) { return r.stockAge(1); }, cfText, true},
                             {"库存月", [](R &r) { return r.stockAge(30.4375); }, cfText, true},
                             {"库存年", [](R &r) { return r.stockAge(365.25); }, cfText, true}}};
    return columns;
}

int TStoreWarebyAllRow::GetColCount()
{
    Ref<IStoreRoomList> list = rooms();
    const int n = list ? list->GetCount() : 0;
    // Fewer than two rooms add no columns: one room gives 22 columns, three rooms give 25.
    return n < 2 ? Columns().Count() : Columns().Count() + n;
}

QString TStoreWarebyAllRow::GetColCaption(int column)
{
    if (column < Columns().Count())
        return Columns().Caption(column);
    // Room columns follow the table, so column 22 is room 0 of the list. GetColValue uses the same
    // offset and both must agree.
    Ref<IStoreRoomList> list = rooms();
    Ref<IStoreRoomElement> room;
    if (list)
        list->GetItem(column - Columns().Count(), room);
    return room ? room->GetCaption() : QString();
}

int TStoreWarebyAllRow::GetColumnHidden(int column)
{
    return column < Columns().Count() ? Columns().Hidden(column) : -1;
}

int TStoreWarebyAllRow::GetColFlags(int column)
{
    return column < Columns().Count() ? Columns().Flags(*this, column) : int(cfNumber);
}

// The slot goes as well: it was looked up for the old part and would show that part's room stock
// for the new one.
void TStoreWarebyAllRow::ForgetFields()
{
    TStoreWareRow::ForgetFields();
    p2_.reset();
    d_.reset();
    roomSlot_.reset();
}

Currency TStoreWarebyAllRow::p2()
{
    // hasWare() is asked first so that GetWare() is not dereferenced for a row without a part.
    if (!p2_)
        p2_ = !hasWare() ? Currency()
              : Figures  ? Figures->RecentInPrice(WareIID)
                         : GetWare()->GetRecentInPrice();
    return *p2_;
}

TDateTime TStoreWarebyAllRow::lastIn()
{
    if (!d_)
        d_ = !hasWare() ? TDateTime() : Figures ? Figures->LastInDate(WareIID) : GetWare()->GetLastInDate();
    return *d_;
}

QVariant TStoreWarebyAllRow::stockAge(double unit)
{
    // A part never received has no stock age.
    if (lastIn().value == 0)
        return QString();
    const double span = std::fabs((Figures ? Figures->Now() : TDateTime::now()) - lastIn());
    // Only completed units count: 800 days give 800 as days, 800 / 30.4375 = 26 as months and 800
    // / 365.25 = 2 as years.
    return int(std::trunc(unit == 1 ? span : span / unit));
}

QVariant TStoreWarebyAllRow::GetColValue(int column)
{
    if (column < Columns().Count())
        return Columns().Value(*this, column);
    // A store-room column.
    Ref<IStoreRoomList> list = rooms();
    Ref<IStoreRoomElement> room;
    if (list)
        list->GetItem(column - Columns().Count(), room);
    // A missing room or part shows 0, so the numeric column has no gaps.
    if (!room || !hasWare())
        return 0;
    if (!Figures)
        return QVariant::fromValue(GetWare()->GetStoreRoomStockExact(room->GetID()));
    // The slot is found once per part and then reused for the row's other room columns, which
    // leaves one lookup by room per cell.
    if (!roomSlot_)
        roomSlot_ = Figures->RoomStockSlot(WareIID);
    return QVariant::fromValue(Figures->RoomStockAt(*roomSlot_, room->GetID()));
}

// ---- TStoreWarebyStoreRoomRow -------------------------------------------------------------------

const TColumnTable<TStoreWarebyStoreRoomRow> &TStoreWarebyStoreRoomRow::Columns()
{
    using R = TStoreWarebyStoreRoomRow;
    // Here 12 and 13 are the room's own weighted price, and 18 to 25 run from the month's
    // movements to the evaluation. Rows without a part show empty reference prices instead of 0.
    // The suggested order is the shortfall: best 10 and stock 7.5 suggest 2.5, which at a price of
    // 8 comes to 20.
    static const TColumnTable<R> columns{
        partColumns<R>("存量", cfNumber | cfSummable, {0, 2, 8, 9}) +
            weightedColumns<R>("加权进价", "合计(加权进价)", true) +
            QList<TRowColumn<R>>{
                {"本库加权进价", [](R &r) { return MoneyCell(r.p3()); }, cfCurrency, false, Cost.Item,
                 Cost.Bit},
                {"合计(本库加权进价)", [](R &r) { return MoneyCell(StockValue(r.Amount, r.p3())); },
                 cfCurrency | cfSummable, false, Cost.Item, Cost.Bit, nullptr, cfWithheld | 0x1}} +
            standPriceColumns<R>(QString()) +
            QList<TRowColumn<R>>{
                {"本月入 ", [](R &r) { return r.MonthIn(); }, cfNumber, true},
                {"本月出 ", [](R &r) { return r.MonthOut(); }, cfNumber, true},
                {"库房", [](R &r) { return r.StoreRoom ? r.StoreRoom->GetCaption() : QString(); }, cfText,
                 true},
                {"仓位",
                 [](R &r) { return r.StoreRoom && r.hasWare() ? r.stockPosition(r.roomID()) : QString(); }},
                {"最佳库存(估算)", [](R &r) { return r.BestStock(); }, cfNumber, true},
                {"订货量(建议)", [](R &r) { return r.shortOfBest(); }, cfNumber, true},
                // The suggested amount is priced at the weighted purchase price only for a user
                // who may see that price.
                {"订货金额(建议)", [](R &r) { return MoneyCell(r.p1() * r.shortOfBest()); },
                 cfCurrency | cfSummable, true, Cost.Item, Cost.Bit},
                {"库存评价", [](R &r) { return r.Evaluation(); }, cfText, true}},
        QString(), 0, -1};
    return columns;
}

// Clearing roomRead_ matters as much as the values: while it is set, p3 and Evaluation take the
// stored room fields as belonging to the current part. StoreRoom stays, since the list covers a
// single room.
void TStoreWarebyStoreRoomRow::ForgetFields()
{
    TStoreWareRow::ForgetFields();
    monthIn_.reset();
    monthOut_.reset();
    best_.reset();
    p3_.reset();
    last_.reset();
    first_.reset();
    roomRead_ = false;
    roomInPrice_ = {};
    roomLastIn_ = roomFirstIn_ = {};
}

// The order must match TField, because these names become the SELECT list and the values come back
// by position.
const QStringList &TStoreWarebyStoreRoomRow::RoomFields()
{
    static const QStringList names = {QStringLiteral("WareIID"), QStringLiteral("Amount"),
                                      QStringLiteral("InPrice"), QStringLiteral("LastIn"),
                                      QStringLiteral("FirstIn")};
    return names;
}

// Numbers here follow TField, which differs from the base class after the first two: 2 is the
// room's price here but the part's kept price there. Index 2 must therefore not reach the base
// unchanged.
void TStoreWarebyStoreRoomRow::SetFieldValue(int index, const QVariant &value)
{
    const auto date = [&value] { return value.isNull() ? TDateTime() : VariantToDateTime(value); };
    switch (index) {
    case fInPrice:
        // Set even when the price is null, so that p3 can tell a room that received nothing from a
        // row whose list did not read the room fields.
        roomRead_ = true;
        roomInPrice_ = value;
        break;
    case fLastIn:
        roomLastIn_ = date();
        break;
    case fFirstIn:
        roomFirstIn_ = date();
        break;
    case fKeptInPrice:
        // Translates position 5 of the room list to the base class's 2.
        TStoreWareRow::SetFieldValue(kKeptInPriceField, value);
        break;
    default:
        TStoreWareRow::SetFieldValue(index, value);
    }
}

Currency TStoreWarebyStoreRoomRow::p3()
{
    if (!p3_) {
        // Same order of cases as p1, but for one room: no part gives 0, fields not read ask the
        // part, a null price falls back to the reference purchase price.
        if (!hasWare())
            p3_ = Currency();
        else if (!roomRead_)
            p3_ = GetWare()->GetStoreRoomInPerPrice(roomID());
        else if (roomInPrice_.isNull() || !VarIsNumeric(roomInPrice_))
            // Nothing received into the room: the part's reference purchase price stands in.
            p3_ = standPrice(true);
        else
            p3_ = VariantToCurrency(roomInPrice_); // rounded to the fen by the book
    }
    return *p3_;
}

int TStoreWarebyStoreRoomRow::MonthIn()
{
    // The month's movements come from the figures alone; a row without figures, room or part shows
    // 0. MonthOut and BestStock follow the same rule.
    if (!monthIn_)
        monthIn_ = Figures && StoreRoom && hasWare() ? Figures->MonthIn(WareIID) : 0;
    return *monthIn_;
}

int TStoreWarebyStoreRoomRow::MonthOut()
{
    if (!monthOut_)
        monthOut_ = Figures && StoreRoom && hasWare() ? Figures->MonthOut(WareIID) : 0;
    return *monthOut_;
}

int TStoreWarebyStoreRoomRow::BestStock()
{
    if (!best_)
        best_ =
            Figures && StoreRoom && hasWare() ? Figures->BestStock(WareIID, TWareElement::BestStockDays) : 0;
    return *best_;
}

QString TStoreWarebyStoreRoomRow::Evaluation()
{
    // Receipt dates count only if the list delivered them; otherwise both become 0, which
    // StockEvaluation reads as not received.
    const bool w = roomRead_ && hasWare();
    if (!last_)
        last_ = w ? roomLastIn_ : TDateTime();
    if (!first_)
        first_ = w ? roomFirstIn_ : TDateTime();
    Ref<ISqlAccountBookElement> book = AccountBook();
    // The book's business date takes precedence over the calendar day, so the evaluation follows
    // the book when the two differ.
    const TDateTime today = book ? book->GetBusinessDate() : TDateTime::today();
    return StockEvaluation(Amount.toDouble(), BestStock(), today, *last_, *first_);
}

// ---- Lists --------------------------------------------------------------------------------------

QString TStockListBase::WithKeptInPrice(const QString &rows, const QStringList &columns)
{
    // On the file engine the price of each row's part is looked up by key along the rows: every
    // cell then needs no table of every part's price. The server's look-up per row costs its first
    // screen more than the figures of the parts shown, read one by one: its rows come without.
    QStringList kept;
    // WareIID exists on both sides of the join, so the columns need the s. prefix to be
    // unambiguous. WareIID and Amount become "s.WareIID, s.Amount".
    for (const QString &c : columns)
        kept << QStringLiteral("s.") + c;
    // The rows become a subquery, which is why they must arrive without a semicolon. The LEFT JOIN
    // keeps parts that have no figure; their null PerPrice makes p1 use the reference purchase
    // price. PerPrice comes last, so the positions of the other fields do not move.
    return SelectDialectSQL(Format(QStringLiteral("SELECT %0:s, f.PerPrice FROM (%1:s) s LEFT JOIN "
                                                  "QWareInFigure f ON f.WareIID = s.WareIID;"),
                                   {kept.join(QStringLiteral(", ")), rows}),
                            rows + u';');
}

HResult TStockListBase::CreateItemFromFields(IRecordset *fields, Ref<IInterface> &element)
{
    element = nullptr;
    if (!fields)
        return E_FAIL;
    // Created with the first row and not in startLoad, because firstParts needs rows that have
    // already been read. Later rows of the load share the same object.
    if (!figures_) {
        figures_ = std::make_shared<TStockFigures>(GetAccountBook().get(), figuresRoom());
        figures_->ExpectParts(firstParts());
    }
    Ref<TStoreWareRow> row = newRow();
    row->Figures = figures_;
    // Without this AccountBook() would be empty, and the row's menu could not refresh the lists
    // nor Evaluation use the business date.
    row->GetAccountBookSyntax()->SetAccountBook(GetAccountBook().get());
    const int n = fields->FieldCount();
    for (int i = 0; i < n; ++i)
        row->SetFieldValue(i, fields->Value(i));
    element = identity(static_cast<IParentUniqueElement *>(row.get()));
    return S_OK;
}

QList<Guid> TStockListBase::firstParts()
{
    // A screen and a scroll of the rows read so far, in the order they were read.
    constexpr int kRows = 100;
    QList<Guid> ids;
    // Column 0 holds the part's GUID in both lists' statements. A list of another kind gives no
    // parts, and a short one gives as many as it has.
    if (auto *rows = dynamic_cast<TOnDemandItemList *>(SqlOp()->GetItems().get()))
        for (int r = 0; r < std::min(rows->Stored().Count(), kRows); ++r)
            ids << rows->Stored().GuidAt(r, 0);
    return ids;
}

bool TStockListBase::RefillItem(const TStoredRows &rows, int r, IInterface *element)
{
    // Tests everything before changing anything, so a refused element keeps its contents.
    // Comparing the figures pointer tells whether the row comes from the current load, as
    // startLoad drops the old set.
    auto *row = dynamic_cast<TStoreWareRow *>(
        static_cast<IParentUniqueElement *>(query<IParentUniqueElement>(element).get()));
    // A row of an earlier load keeps that load's figures.
    if (!row || !figures_ || row->Figures != figures_ || r < 0 || r >= rows.Count())
        return false;
    // Must run before the fields are set: it clears the memoised prices, and nulls among the new
    // fields would otherwise leave the old part's values in place.
    row->ForgetFields();
    // The part's GUID as its bytes, without the text SetFieldValue would parse.
    row->WareIID = rows.GuidAt(r, 0);
    // Starts at 1 because column 0 was taken as bytes above. Without column names n is 0 and the
    // part alone is set.
    const int n = rows.Names() ? int(rows.Names()->size()) : 0;
    for (int i = 1; i < n; ++i)
        row->SetFieldValue(i, rows.Value(r, i));
    return true;
}

// The column order is the contract with SetFieldValue: WareIID 0, Amount 1 and PerPrice 2, which
// is kKeptInPriceField.
TBoundStatement TAllStoreWareCollection::GetListStatement()
{
    startLoad();
    // Each part's row of the kept figures gives its weighted purchase price along with its stock.
    return {
        SelectDialectSQL(
            QStringLiteral("SELECT WareIID, Amount, PerPrice FROM Fn_WareStorageByAll;"),
            QStringLiteral("SELECT WareIID, Amount, PerPrice FROM Fn_WareAllStorage() Fn_WareAllStorage;")),
        {}};
}

// Reads the same source as the list so that count and rows agree. It does not start a load, so
// counting leaves the current figures in use.
TBoundStatement TAllStoreWareCollection::GetCountStatement()
{
    return {SelectDialectSQL(QStringLiteral("SELECT Count(*) FROM Fn_WareStorageByAll;"),
                             QStringLiteral("SELECT Count(*) FROM Fn_WareAllStorage() Fn_WareAllStorage;")),
            {}};
}

Ref<TStoreWareRow> TAllStoreWareCollection::newRow()
{
    return Ref<TStoreWareRow>(make<TStoreWarebyAllRow>().get());
}

QString TAllStoreWare::GetHref()
{
    return Format(QStringLiteral("%s.folders[%s]"), {GUID_WareStoreManager.toString(), GetID().toString()});
}

TBoundStatement TStoreWareByStoreRommCollection::roomStatement(const QString &text)
{
    const QString from = SavedQuerySQL(QStringLiteral("Fn_WareStorageByStoreRoom"));
    // An empty text gives an empty statement, which GetListStatement tests for before wrapping it.
    // Without a room GUID_NULL is bound.
    if (from.isEmpty())
        return {};
    return {Format(text, {from}), {QVariant::fromValue(room_ ? room_->GetID() : GUID_NULL)}};
}

TBoundStatement TStoreWareByStoreRommCollection::GetListStatement()
{
    startLoad();
    // What the room received comes with its stock, from the same row.
    const QStringList &fields = TStoreWarebyStoreRoomRow::RoomFields();
    TBoundStatement rows = roomStatement(QStringLiteral("SELECT ") + fields.join(QStringLiteral(", ")) +
                                         QStringLiteral(" FROM %0:s where StoreRoomIID=$1"));
    // Only the text is replaced; $1 stays inside the subquery and the bound room remains valid.
    // Wrapping an empty text would produce a broken SELECT instead of the empty statement callers
    // can recognise.
    if (!rows.Sql.isEmpty())
        rows.Sql = WithKeptInPrice(rows.Sql, fields);
    return rows;
}

TBoundStatement TStoreWareByStoreRommCollection::GetCountStatement()
{
    return roomStatement(QStringLiteral("SELECT Count(*) FROM %0:s where StoreRoomIID=$1;"));
}

HResult TStoreWareByStoreRommCollection::CreateItemFromFields(IRecordset *fields, Ref<IInterface> &element)
{
    // The room can be set after the fields because the values that need it are worked out on
    // display, not while the row is filled.
    const HResult r = TStockListBase::CreateItemFromFields(fields, element);
    if (auto *row = dynamic_cast<TStoreWarebyStoreRoomRow *>(
            static_cast<IParentUniqueElement *>(query<IParentUniqueElement>(element).get())))
        row->StoreRoom = room_;
    return r;
}

Ref<TStoreWareRow> TStoreWareByStoreRommCollection::newRow()
{
    return Ref<TStoreWareRow>(make<TStoreWarebyStoreRoomRow>().get());
}

QString TStoreRoomStoreWare::GetCaption()
{
    Ref<IStoreRoomElement> room = StoreRoom();
    return room ? Format(QStringLiteral("%0:s库存配件"), {room->GetCaption()}) : QStringLiteral("库存配件");
}

QString TStoreRoomStoreWare::GetHref()
{
    Ref<IStoreRoomElement> room = StoreRoom();
    return Format(QStringLiteral("%s.folders[%s]"), {room ? room->GetHref() : QString(), GetID().toString()});
}

} // namespace zq
