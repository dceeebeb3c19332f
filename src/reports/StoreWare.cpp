#include "StoreWare.h"

#include <QAction>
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

constexpr Guid InPrice = Guid::literal("{BBA351FF-E435-4BB4-B9B5-D74FCD715724}");
constexpr Guid OutPrice = Guid::literal("{F979314D-0B74-4ADE-B929-813FBFAA4999}");

QVariant cur(const Currency &c)
{
    return QVariant::fromValue(c);
}

// Whole days between two moments, truncated.
int wholeDays(const TDateTime &a, const TDateTime &b)
{
    return int(std::trunc(std::fabs(a - b)));
}

QAction *menuItem(const QString &caption, std::function<void()> run)
{
    auto *item = new QAction(caption);
    if (run)
        QObject::connect(item, &QAction::triggered, item, [run = std::move(run)] { run(); });
    return item;
}

} // namespace

bool ReportUserHolds(ISqlAccountBookElement *book, const Guid &right, int bit)
{
    Ref<IAccountElement> user = book ? book->GetLoginUser() : Ref<IAccountElement>();
    return user && user->HasRight(right, bit);
}

QString StockEvaluation(double stock, int best, const TDateTime &businessDate, const TDateTime &lastIn,
                        const TDateTime &firstIn)
{
    if (best != 0) {
        if (stock <= 0)
            return QStringLiteral("库存过低");
        const double d = std::floor(best - stock);
        if (best <= 30) {
            if (d >= 3)
                return QStringLiteral("库存过低");
            return d < -2 ? QStringLiteral("库存过高") : QStringLiteral("良好");
        }
        const double r = d / best;
        if (r > 0.1)
            return QStringLiteral("库存过低");
        return r < -0.1 ? QStringLiteral("库存过高") : QStringLiteral("良好");
    }
    if (stock <= 0)
        return QStringLiteral("正常");
    if (businessDate <= lastIn)
        return QStringLiteral("新品");
    const int n = wholeDays(businessDate, lastIn);
    if (n >= 91)
        return QStringLiteral("呆货");
    if (n >= 61)
        return QStringLiteral("滞销品");
    if (n >= 31)
        return QStringLiteral("滞销注意");
    return wholeDays(businessDate, firstIn) >= 31 ? QStringLiteral("滞销注意") : QStringLiteral("新品");
}

// ---- TStoreWareRow ------------------------------------------------------------------------------

TStoreWareRow::~TStoreWareRow() = default;

Guid TStoreWareRow::NewRowID()
{
    static const Guid base = Guid::create();
    static std::atomic<uint64_t> counter{0};
    const uint64_t n = ++counter;
    Guid id = base;
    id.data1 ^= uint32_t(n);
    id.data2 ^= uint16_t(n >> 32);
    id.data3 ^= uint16_t(n >> 48);
    return id;
}

bool TStoreWareRow::getInterface(const Guid &iid, void **out)
{
    if (iid == IAccountBookSyntax::IID) {
        GetAccountBookSyntax();
        return bookLink_->getInterface(iid, out);
    }
    return answerInterfaces<IImageAble>(this, iid, out) ||
           TAggregateParentUniqueElement::getInterface(iid, out);
}

Ref<IAccountBookSyntax> TStoreWareRow::GetAccountBookSyntax()
{
    if (!bookLink_)
        bookLink_ = std::make_unique<TAccountBookSyntax>(self());
    return Ref<IAccountBookSyntax>(bookLink_.get());
}

Ref<ISqlAccountBookElement> TStoreWareRow::AccountBook()
{
    return bookLink_ ? bookLink_->GetAccountBook() : Ref<ISqlAccountBookElement>();
}

void TStoreWareRow::SetFieldValue(int index, const QVariant &value)
{
    if (index == 2) {
        keptInPrice_ = value;
        return;
    }
    if (value.isNull() || !value.isValid())
        return;
    if (index == 0)
        WareIID = VariantToGuid(value);
    else if (index == 1)
        Amount = VariantToCurrency(value);
}

void TStoreWareRow::ForgetFields()
{
    WareIID = {};
    Amount = {};
    keptInPrice_.reset();
    p1_.reset();
}

Ref<IWareElement> TStoreWareRow::GetWare()
{
    if (ware_ && ware_->GetID() == WareIID)
        return ware_;
    ware_ = nullptr;
    if (WareIID.isNull())
        return {};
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

HResult TStoreWareRow::AppendWareMenu(TMenuItemDynArray &items)
{
    Ref<IWareElement> w = GetWare();
    if (!w)
        return S_FALSE;
    // What the commands change shows in the lists at once: the lists are read again.
    Ref<ISqlAccountBookElement> book = AccountBook();
    auto refresh = [book] {
        if (Ref<IAccountBookWindow> window = book ? book->GetAccountBookWindow() : Ref<IAccountBookWindow>())
            if (Ref<IRoute> route = window->GetRoute())
                route->RefreshAll();
    };
    items.append(menuItem(QStringLiteral("编辑配件属性(&E)"), [w, refresh] {
        if (auto edit = query<IEditable>(w); edit && edit->Edit() == S_OK)
            refresh();
    }));
    items.append(NewMenuSeparator());
    items.append(menuItem(QStringLiteral("设置仓位(&L)"), [w] { w->ShowStockPositionDialog(); }));
    items.append(menuItem(QStringLiteral("调整库存数量(&A)"), [w, refresh] {
        if (w->ShowInventoryDialog() == S_OK)
            refresh();
    }));
    return S_OK;
}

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
            return Figures->WareText(WareIID, T(which));
        case 6:
            return Figures->PathText(WareIID);
        case 8:
            return Figures->WareText(WareIID, TStockFigures::wtUnitName);
        }
        return {};
    }
    Ref<IWareElement> w = GetWare();
    if (!w)
        return {};
    switch (which) {
    case 0:
        return w->GetSerialCode();
    case 1:
        return w->GetFactorySN();
    case 2:
        return w->GetWareName();
    case 3:
        return w->GetOtherDeploy();
    case 4:
        return w->GetManufacturerName();
    case 5:
        return w->GetApplyFor();
    case 6:
        if (auto path = query<IPathTextAble>(w))
            return path->GetPathText();
        return {};
    case 8:
        return w->GetUnitName();
    }
    return {};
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
        p1_ = RoundCurrency(2, VariantToCurrency(*keptInPrice_));
    return *p1_;
}

// ---- TStoreWarebyAllRow -------------------------------------------------------------------------

Ref<IStoreRoomList> TStoreWarebyAllRow::rooms()
{
    if (Figures)
        return Figures->Rooms();
    Ref<ISqlAccountBookElement> book = AccountBook();
    return book ? query<IStoreRoomList>(book->ResolvePath(GUID_ModuleStoreRoom.toString()))
                : Ref<IStoreRoomList>();
}

int TStoreWarebyAllRow::GetColCount()
{
    Ref<IStoreRoomList> list = rooms();
    const int n = list ? list->GetCount() : 0;
    return n < 2 ? 22 : 22 + n;
}

QString TStoreWarebyAllRow::GetColCaption(int column)
{
    static const char *const captions[22] = {
        "配件编号",   "工厂编号",       "名称",     "规格型号",       "产地",     "车型",
        "配件路径",   "配件位置",       "单位",     "总量",           "结存单价", "合计(结存单价)",
        "最近进价",   "合计(最近进价)", "参考进价", "合计(参考进价)", "参考销价", "合计(参考销价)",
        "最后入库日", "库存日",         "库存月",   "库存年"};
    if (column >= 0 && column < 22)
        return QString::fromUtf8(captions[column]);
    if (column < 22)
        return {};
    Ref<IStoreRoomList> list = rooms();
    Ref<IStoreRoomElement> room;
    if (list)
        list->GetItem(column - 22, room);
    return room ? room->GetCaption() : QString();
}

void TStoreWarebyAllRow::ForgetFields()
{
    TStoreWareRow::ForgetFields();
    p2_.reset();
    d_.reset();
    roomSlot_.reset();
}

Currency TStoreWarebyAllRow::p2()
{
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

QVariant TStoreWarebyAllRow::GetColValue(int column)
{
    if (column < 0)
        return QString();
    if (column <= 6 || column == 8)
        return wareText(column);
    switch (column) {
    case 7:
        return frequency();
    case 9:
        return cur(Amount);
    case 10:
        return holds(InPrice, 2) ? cur(p1()) : QVariant(QString());
    case 11:
        return holds(InPrice, 2) ? cur(p1() * Amount) : QVariant(QString());
    case 12:
        return holds(InPrice, 3) ? cur(p2()) : QVariant(QString());
    case 13:
        return holds(InPrice, 3) ? cur(p2() * Amount) : QVariant(QString());
    case 14:
    case 15:
    case 16:
    case 17: {
        const bool in = column <= 15;
        if (!holds(in ? InPrice : OutPrice, 1))
            return QString();
        if (!hasWare())
            return 0;
        const Currency price = standPrice(in);
        return cur(column % 2 == 0 ? price : price * Amount);
    }
    case 18:
    case 19:
    case 20:
    case 21: {
        // A part never received has no stock age.
        if (lastIn().value == 0)
            return QString();
        if (column == 18)
            return QVariant::fromValue(lastIn());
        const double span = std::fabs((Figures ? Figures->Now() : TDateTime::now()) - lastIn());
        if (column == 19)
            return int(std::trunc(span));
        return int(std::trunc(span / (column == 20 ? 30.4375 : 365.25)));
    }
    }
    // A store-room column.
    Ref<IStoreRoomList> list = rooms();
    Ref<IStoreRoomElement> room;
    if (list)
        list->GetItem(column - 22, room);
    if (!room || !hasWare())
        return 0;
    if (!Figures)
        return QVariant::fromValue(GetWare()->GetStoreRoomStockExact(room->GetID()));
    if (!roomSlot_)
        roomSlot_ = Figures->RoomStockSlot(WareIID);
    return QVariant::fromValue(Figures->RoomStockAt(*roomSlot_, room->GetID()));
}

int TStoreWarebyAllRow::GetColumnHidden(int column)
{
    switch (column) {
    case 1:
    case 6:
    case 7:
        return -1;
    }
    return column >= 12 ? -1 : 0;
}

int TStoreWarebyAllRow::GetColFlags(int column)
{
    const CellFlags concealed = cfConcealed | cfAlignRight;
    switch (column) {
    case 7:
    case 9:
        return int(cfNumber);
    case 10:
        return int(holds(InPrice, 2) ? cfCurrency : concealed);
    case 11:
        return int(holds(InPrice, 2) ? cfCurrency | cfSummable : concealed | 0x1);
    case 12:
        return int(holds(InPrice, 3) ? cfCurrency : concealed);
    case 13:
        return int(holds(InPrice, 3) ? cfCurrency | cfSummable : concealed);
    case 14:
        return int(holds(InPrice, 1) ? cfCurrency : concealed);
    case 15:
        return int(holds(InPrice, 1) ? cfCurrency | cfSummable : concealed);
    case 16:
        return int(holds(OutPrice, 1) ? cfCurrency : concealed);
    case 17:
        return int(holds(OutPrice, 1) ? cfCurrency | cfSummable : concealed);
    }
    return int(column >= 22 ? cfNumber : cfText);
}

// ---- TStoreWarebyStoreRoomRow -------------------------------------------------------------------

QString TStoreWarebyStoreRoomRow::GetColCaption(int column)
{
    static const char *const captions[26] = {"配件编号",       "工厂编号",
                                             "名称",           "规格型号",
                                             "产地",           "车型",
                                             "配件路径",       "配件位置",
                                             "单位",           "存量",
                                             "加权进价",       "合计(加权进价)",
                                             "本库加权进价",   "合计(本库加权进价)",
                                             "参考进价",       "合计(参考进价)",
                                             "参考销价",       "合计(参考销价)",
                                             "本月入 ",        "本月出 ",
                                             "库房",           "仓位",
                                             "最佳库存(估算)", "订货量(建议)",
                                             "订货金额(建议)", "库存评价"};
    return column >= 0 && column < 26 ? QString::fromUtf8(captions[column]) : QString();
}

void TStoreWarebyStoreRoomRow::ForgetFields()
{
    TStoreWareRow::ForgetFields();
    monthIn_.reset();
    monthOut_.reset();
    best_.reset();
    p3_.reset();
    last_.reset();
    first_.reset();
}

Currency TStoreWarebyStoreRoomRow::p3()
{
    if (!p3_)
        p3_ = !hasWare() ? Currency()
              : Figures  ? Figures->RoomInPerPrice(WareIID)
                         : GetWare()->GetStoreRoomInPerPrice(roomID());
    return *p3_;
}

int TStoreWarebyStoreRoomRow::MonthIn()
{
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
    const bool w = Figures && hasWare();
    if (!last_)
        last_ = w ? Figures->RoomLastInDate(WareIID) : TDateTime();
    if (!first_)
        first_ = w ? Figures->RoomFirstInDate(WareIID) : TDateTime();
    Ref<ISqlAccountBookElement> book = AccountBook();
    const TDateTime today = book ? book->GetBusinessDate() : TDateTime::today();
    return StockEvaluation(Amount.toDouble(), BestStock(), today, *last_, *first_);
}

QVariant TStoreWarebyStoreRoomRow::GetColValue(int column)
{
    if (column < 0 || column >= 26)
        return QString();
    if (column <= 6 || column == 8)
        return wareText(column);
    switch (column) {
    case 7:
        return frequency();
    case 9:
        return cur(Amount);
    case 10:
        return holds(InPrice, 2) ? cur(p1()) : QVariant(QString());
    case 11:
        return holds(InPrice, 2) ? cur(p1() * Amount) : QVariant(QString());
    case 12:
        return holds(InPrice, 2) ? cur(p3()) : QVariant(QString());
    case 13:
        return holds(InPrice, 2) ? cur(p3() * Amount) : QVariant(QString());
    case 14:
    case 15:
    case 16:
    case 17: {
        const bool in = column <= 15;
        if (!holds(in ? InPrice : OutPrice, 1) || !hasWare())
            return QString();
        const Currency price = standPrice(in);
        return cur(column % 2 == 0 ? price : price * Amount);
    }
    case 18:
        return MonthIn();
    case 19:
        return MonthOut();
    case 20:
        return StoreRoom ? StoreRoom->GetCaption() : QString();
    case 21:
        return StoreRoom && hasWare() ? stockPosition(roomID()) : QString();
    case 22:
        return BestStock();
    case 23:
        return std::max(BestStock() - Amount.toDouble(), 0.0);
    case 24:
        // The suggested amount is priced at the weighted purchase price only for a user who may
        // see that price.
        if (!holds(InPrice, 2))
            return QString();
        return cur(p1() * std::max(BestStock() - Amount.toDouble(), 0.0));
    case 25:
        return Evaluation();
    }
    return QString();
}

int TStoreWarebyStoreRoomRow::GetColumnHidden(int column)
{
    switch (column) {
    case 0:
    case 2:
    case 8:
    case 9:
    case 12:
    case 13:
    case 21:
        return 0;
    }
    return -1;
}

int TStoreWarebyStoreRoomRow::GetColFlags(int column)
{
    const CellFlags concealed = cfConcealed | cfAlignRight;
    const bool p = holds(InPrice, 2);
    switch (column) {
    case 7:
    case 18:
    case 19:
    case 22:
    case 23:
        return int(cfNumber);
    case 9:
        return int(cfNumber | cfSummable);
    case 10:
    case 12:
        return int(p ? cfCurrency : concealed);
    case 11:
    case 13:
        return int(p ? cfCurrency | cfSummable : concealed | 0x1);
    case 14:
        return int(holds(InPrice, 1) ? cfCurrency : concealed);
    case 15:
        return int(holds(InPrice, 1) ? cfCurrency | cfSummable : concealed);
    case 16:
        return int(holds(OutPrice, 1) ? cfCurrency : concealed);
    case 17:
        return int(holds(OutPrice, 1) ? cfCurrency | cfSummable : concealed);
    case 24:
        return int(p ? cfCurrency | cfSummable : concealed);
    }
    return int(column >= 0 && column <= 25 ? cfText : 0);
}

// ---- Lists --------------------------------------------------------------------------------------

QString TStockListBase::WithKeptInPrice(const QString &rows)
{
    // On the file engine the price of each row's part is looked up by key along the rows: every
    // cell then needs no table of every part's price. The server's look-up per row costs its first
    // screen more than the figures of the parts shown, read one by one: its rows come without.
    return SelectDialectSQL(
        Format(
            QStringLiteral("SELECT s.WareIID, s.Amount, f.PerPrice FROM (%0:s) s LEFT JOIN QWareInFigure f "
                           "ON f.WareIID = s.WareIID;"),
            {rows}),
        rows + u';');
}

HResult TStockListBase::CreateItemFromFields(IRecordset *fields, Ref<IInterface> &element)
{
    element = nullptr;
    if (!fields)
        return E_FAIL;
    if (!figures_) {
        figures_ = std::make_shared<TStockFigures>(GetAccountBook().get(), figuresRoom());
        figures_->ExpectParts(firstParts());
    }
    Ref<TStoreWareRow> row = newRow();
    row->Figures = figures_;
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
    if (auto *rows = dynamic_cast<TOnDemandItemList *>(SqlOp()->GetItems().get()))
        for (int r = 0; r < std::min(rows->Stored().Count(), kRows); ++r)
            ids << rows->Stored().GuidAt(r, 0);
    return ids;
}

bool TStockListBase::RefillItem(const TStoredRows &rows, int r, IInterface *element)
{
    auto *row = dynamic_cast<TStoreWareRow *>(
        static_cast<IParentUniqueElement *>(query<IParentUniqueElement>(element).get()));
    // A row of an earlier load keeps that load's figures.
    if (!row || !figures_ || row->Figures != figures_ || r < 0 || r >= rows.Count())
        return false;
    row->ForgetFields();
    // The part's GUID as its bytes, without the text SetFieldValue would parse.
    row->WareIID = rows.GuidAt(r, 0);
    const int n = rows.Names() ? int(rows.Names()->size()) : 0;
    for (int i = 1; i < n; ++i)
        row->SetFieldValue(i, rows.Value(r, i));
    return true;
}

QString TAllStoreWareCollection::GetListSQL()
{
    startLoad();
    // Each part's row of the kept figures gives its weighted purchase price along with its stock.
    return SelectDialectSQL(
        QStringLiteral("SELECT WareIID, Amount, PerPrice FROM Fn_WareStorageByAll;"),
        QStringLiteral("SELECT WareIID, Amount, PerPrice FROM Fn_WareAllStorage() Fn_WareAllStorage;"));
}

QString TAllStoreWareCollection::GetCountSQL()
{
    return SelectDialectSQL(QStringLiteral("SELECT Count(*) FROM Fn_WareStorageByAll;"),
                            QStringLiteral("SELECT Count(*) FROM Fn_WareAllStorage() Fn_WareAllStorage;"));
}

Ref<TStoreWareRow> TAllStoreWareCollection::newRow()
{
    return Ref<TStoreWareRow>(make<TStoreWarebyAllRow>().get());
}

QString TAllStoreWare::GetHref()
{
    return Format(QStringLiteral("%s.folders[%s]"), {GUID_WareStoreManager.toString(), GetID().toString()});
}

QString TStoreWareByStoreRommCollection::roomSQL(const QString &text)
{
    const QString from = SavedQuerySQL(QStringLiteral("Fn_WareStorageByStoreRoom"));
    if (from.isEmpty())
        return {};
    return Format(text, {GuidToSQL(room_ ? room_->GetID() : GUID_NULL), from});
}

QString TStoreWareByStoreRommCollection::GetListSQL()
{
    startLoad();
    const QString rows = roomSQL(QStringLiteral("SELECT WareIID, Amount FROM %1:s where StoreRoomIID=%0:s"));
    return rows.isEmpty() ? QString() : WithKeptInPrice(rows);
}

QString TStoreWareByStoreRommCollection::GetCountSQL()
{
    return roomSQL(QStringLiteral("SELECT Count(*) FROM %1:s where StoreRoomIID=%0:s;"));
}

HResult TStoreWareByStoreRommCollection::CreateItemFromFields(IRecordset *fields, Ref<IInterface> &element)
{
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
