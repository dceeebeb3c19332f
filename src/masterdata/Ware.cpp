#include "Ware.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QTime>

#include "Customer.h"
#include "FmWare.h"
#include "FmWareAssembly.h"
#include "FmWareInventory.h"
#include "RecordHelpers.h"
#include "accountbook/DbConnection.h"
#include "framework/comm/BarCode.h"
#include "framework/comm/DocumentIntf.h"
#include "framework/comm/Html.h"
#include "framework/comm/Format.h"
#include "framework/comm/TextUtils.h"
#include "framework/comm/WareSetServices.h"
#include "framework/comm/Xml.h"
#include "framework/comm/DbError.h"
#include "framework/opclass/GuardedBatch.h"
#include "framework/opclass/HoldMenuOP.h"
#include "framework/opclass/OpHelpers.h"
#include "framework/comm/Conversation.h"

namespace zq {

namespace {

TWareElement::StockPositionEditor &stockPositionEditor()
{
    static TWareElement::StockPositionEditor editor;
    return editor;
}

// Rounds raw / divisor half to even, as money products have always been rounded.
int64_t divideHalfEven(int64_t value, int64_t divisor)
{
    int64_t q = value / divisor;
    int64_t r = value % divisor;
    if (r < 0) {
        r += divisor;
        --q;
    }
    if (2 * r > divisor || (2 * r == divisor && (q & 1)))
        ++q;
    return q;
}

// The same day n months later, or the last day of that month when it is shorter.
TDateTime incMonth(const TDateTime &d, int months)
{
    const QDateTime dt = d.toQDateTime();
    return TDateTime::fromQDateTime(QDateTime(dt.date().addMonths(months), dt.time())).value_or(d);
}

} // namespace

void TWareElement::SetStockPositionEditor(StockPositionEditor editor)
{
    stockPositionEditor() = std::move(editor);
}

// ---- Texts --------------------------------------------------------------------------------

QString TWareElement::GetHint()
{
    return JoinNonBlankLines({WareName, SerialCode, OtherDeploy, ApplyFor});
}

namespace {
// The texts a part is found by, in the order its search text joins them (name, number, maker,
// model, cars), with their places in the part's row as SetFieldValue reads it.
struct TSearchField
{
    int load;
    QString TWareElement::*field;
};
const TSearchField kSearchFields[] = {{9, &TWareElement::WareName},
                                      {7, &TWareElement::SerialCode},
                                      {10, &TWareElement::Manufacturer_Name},
                                      {16, &TWareElement::OtherDeploy},
                                      {11, &TWareElement::ApplyFor}};
} // namespace

QString TWareElement::GetSearchText()
{
    QStringList texts;
    for (const TSearchField &f : kSearchFields)
        texts << this->*f.field;
    return texts.join(QStringLiteral("\r\n"));
}

bool WareSearchTextOf(const TStoredRows &rows, int row, QString &text)
{
    static const int lastPlace =
        std::max_element(std::begin(kSearchFields), std::end(kSearchFields),
                         [](const TSearchField &a, const TSearchField &b) { return a.load < b.load; })
            ->load;
    const auto names = rows.Names();
    if (!names || names->size() <= lastPlace)
        return false;
    QStringList texts;
    for (const TSearchField &f : kSearchFields) {
        // A missing value leaves the part's field empty.
        const QVariant v = rows.Value(row, f.load);
        texts << (v.isNull() || !v.isValid() ? QString() : v.toString());
    }
    text = texts.join(QStringLiteral("\r\n"));
    return true;
}

QString TWareElement::GetTypeCaption()
{
    return IsAssemblyFlag ? QStringLiteral("可装配件") : QStringLiteral("配件");
}

QString TWareElement::GetHref()
{
    return Format(QStringLiteral("%s.items[%s]"), {GUID_ModuleWare.toString(), GetID().toString()});
}

QString TWareElement::GetAnchorHtml()
{
    return AnchorHtml(GetHref(), GetCaption(), GetDescription());
}

QString TWareElement::GetHoldItemCaption(int index)
{
    switch (index) {
    case 0:
        return QStringLiteral("自动生成配件编号");
    case 1:
        return QStringLiteral("保持产地");
    case 2:
        return QStringLiteral("保持车型");
    case 3:
        return QStringLiteral("保持单位");
    }
    return {};
}

Ref<IInterface> TWareElement::folder()
{
    if (Ref<IInterface> folder = folder_.lock())
        if (auto u = query<IUniqueObject>(folder); u && u->GetID() == PathIID)
            return folder;
    Ref<IInterface> folder;
    if (auto zq = ProductBookOf(GetAccountBook().get()))
        if (Ref<IInterface> f = zq->GetWareFolder(PathIID, nullptr); query<IPathFolder>(f))
            folder = f;
    folder_ = folder;
    return folder;
}

QString TWareElement::GetPathText()
{
    return FolderPathText(folder().get());
}

void TWareElement::ClearFields()
{
    TDBBaseElement::ClearFields();
    WareName.clear();
    SerialCode.clear();
    Manufacturer_Name.clear();
    OtherDeploy.clear();
    BarCode.clear();
    StockPostionXml.clear();
    positionsRead_.clear();
    ApplyFor.clear();
    FactorySN.clear();
    AssemblyFromXml.clear();
    InPrice = OutPrice = AssemblyCostPrice = Currency();
    IsAssemblyFlag = false;
    UnitName = QStringLiteral("件");
}

void TWareElement::AssignTo(TWareElement *dest)
{
    if (!dest || dest == this)
        return;
    TDBBaseElement::AssignTo(dest);
    dest->Frequency = Frequency;
    dest->WareName = WareName;
    dest->SerialCode = SerialCode;
    dest->Manufacturer_Name = Manufacturer_Name;
    dest->InPrice = InPrice;
    dest->OutPrice = OutPrice;
    dest->UnitName = UnitName;
    dest->UnitisDecimal = UnitisDecimal;
    dest->OtherDeploy = OtherDeploy;
    dest->BarCode = BarCode;
    dest->StockPostionXml = StockPostionXml;
    dest->positionsRead_ = positionsRead_;
    dest->ApplyFor = ApplyFor;
    dest->FactorySN = FactorySN;
    dest->ImgURL = ImgURL;
    dest->IsAssemblyFlag = IsAssemblyFlag;
    dest->AssemblyFromXml = AssemblyFromXml;
    dest->AssemblyCostPrice = AssemblyCostPrice;
}

bool TWareElement::NextPartNumber(QString &number)
{
    number.clear();
    QString prefix;
    int style = 0; // a rule stored without its style numbers as "prefix.n"
    if (!HoldParamStore().ReadAutoSNRule(className(), prefix, style) || prefix.isEmpty())
        return NewCode(QStringLiteral("EWare"), number);
    static const char *const formats[] = {"%0:s.%1:d", "%0:s%1:d", "%0:s-%1:d"};
    if (style < 0 || style > 2)
        return false;
    qint64 n = QTime::currentTime().hour();
    if (auto c = GetSqlDataConn()) {
        QVariant v;
        const QString sql =
            Format(QStringLiteral("select Count(*) From EWare where SerialCode like %0:s ESCAPE '\\' ;"),
                   {QuoteStr(EscapeLike(prefix) + QLatin1Char('%'))});
        if (c->QueryValue(sql, v) == S_OK && VarIsNumeric(v))
            n = v.toLongLong();
    }
    // The count is a proposal: after deleted or renumbered parts it may name a number in use.
    for (int tries = 0; tries < 1000; ++tries) {
        number = Format(QString::fromLatin1(formats[style]), {prefix, n + 1 + tries});
        if (!IsSerialCodeTaken(number))
            return true;
    }
    number.clear();
    return false;
}

bool TWareElement::TakeNumber()
{
    if (!SerialCode.isEmpty() && !IsSerialCodeTaken(SerialCode))
        return true;
    QString next;
    if (!NextPartNumber(next))
        return false;
    SerialCode = next;
    return true;
}

void TWareElement::ResetForNew(int holdMask)
{
    const QString manufacturer = Manufacturer_Name, applyFor = ApplyFor, unit = UnitName;
    ClearFields();
    if (holdMask & 1) {
        QString next;
        if (NextPartNumber(next))
            SerialCode = next;
    }
    if (holdMask & 2)
        Manufacturer_Name = manufacturer;
    if (holdMask & 4)
        ApplyFor = applyFor;
    if (holdMask & 8)
        UnitName = unit;
}

// ---- Page ---------------------------------------------------------------------------------

QString TWareElement::barCodeTag()
{
    // The page view draws an EAN-13 code itself; no other code of 13 characters can be drawn.
    if (!IsEan13(BarCode))
        return {};
    return Format(QStringLiteral("<IMG alt=\"%0:s\" src=\"%1:s\">"),
                  {BarCode, BarCodeUrl(BarCode).toString()});
}

QVariant TWareElement::GetViewContent()
{
    const QString path = GetHref();
    return FillPageTemplate(
        QStringLiteral("Ware.htm"),
        {SerialCode, WareName, Manufacturer_Name, FormatAmountInWan(OutPrice), OtherDeploy,
         QVariant::fromValue(HtmlMarkup{HtmlEscape(BarCode) + barCodeTag()}), Comments,
         PageLink(Format(QStringLiteral("vantis:%s.folders[%s]"), {path, GUID_WareStockLedger.toString()})),
         PageLink(Format(QStringLiteral("vantis:%s.%s"), {path, QStringLiteral("PRICEGUIDE")}))});
}

// ---- Context menu -------------------------------------------------------------------------

HResult TWareElement::GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged)
{
    TDBBaseElement::GetMenuItems(items, context, onChanged);
    WeakRef<IInterface> weak(static_cast<IWareElement *>(this));
    auto add = [&](const QString &caption, std::function<void()> handler) {
        items.append(MenuCommandWhile(weak, caption, std::move(handler)));
        return std::ref(items.back());
    };
    add(QStringLiteral("-"), {});
    add(QStringLiteral("设置装配模板(&M)"), [this, onChanged] {
        if (ShowAssemblyModelDialog() == S_OK && onChanged)
            onChanged();
    });
    add(QStringLiteral("设置仓位(&L)"), [this] {
        ShowStockPositionDialog();
        DropPositionText();
    });
    add(QStringLiteral("调整库存数量(&A)"), [this, onChanged] {
        if (ShowInventoryDialog() == S_OK && onChanged)
            onChanged();
    });
    return S_OK;
}

// ---- SQL ----------------------------------------------------------------------------------

HResult TWareElement::BeforeSave()
{
    TDBBaseElement::BeforeSave();
    return RefuseUnstorableFields(GetCaption(), UnstorableFields());
}

QStringList TWareElement::UnstorableFields()
{
    const struct
    {
        const char *caption;
        const QString &text;
        int limit;
    } fields[] = {{"配件编号", SerialCode, WareTextLimit},
                  {"配件名称", WareName, WareTextLimit},
                  {"规格型号", OtherDeploy, WareTextLimit},
                  {"产地", Manufacturer_Name, WareTextLimit},
                  {"单位", UnitName, WareUnitLimit},
                  {"条码", BarCode, WareTextLimit},
                  {"原厂编码", FactorySN, 0},
                  {"配置车型", ApplyFor, 0},
                  {"图释路径", ImgURL, 0},
                  {"备注", Comments, 0}};
    QStringList reasons;
    for (const auto &f : fields)
        if (const QString reason = UnstorableText(QString::fromUtf8(f.caption), f.text, f.limit);
            !reason.isEmpty())
            reasons << reason;
    for (const auto &[caption, price] : {std::pair{"参考购入价", InPrice}, {"参考销售价", OutPrice}})
        if (const QString reason = UnstorableMoney(QString::fromUtf8(caption), price); !reason.isEmpty())
            reasons << reason;
    return reasons;
}

void TWareElement::SetFieldValue(int column, const QVariant &v)
{
    if (column == 18)
        positionsRead_ = v.isNull() || !v.isValid() ? QString() : v.toString();
    if (v.isNull() || !v.isValid())
        return;
    switch (column) {
    case 0:
        SetID(VariantToGuid(v));
        break;
    case 1:
        PathIID = VariantToGuid(v);
        break;
    case 2:
        Status = v.toInt();
        break;
    case 3:
        Comments = v.toString();
        break;
    case 4:
        EstablishTime = VariantToDateTime(v);
        break;
    case 5:
        ModifiedTime = VariantToDateTime(v);
        break;
    case 6:
        Frequency = v.toInt();
        break;
    case 7:
        SerialCode = v.toString();
        break;
    case 8:
        FactorySN = v.toString();
        break;
    case 9:
        WareName = v.toString();
        break;
    case 10:
        Manufacturer_Name = v.toString();
        break;
    case 11:
        ApplyFor = v.toString();
        break;
    case 12:
        InPrice = VariantToCurrency(v);
        break;
    case 13:
        OutPrice = VariantToCurrency(v);
        break;
    case 14:
        UnitName = v.toString();
        break;
    case 15:
        UnitisDecimal = v.toInt() != 0;
        break;
    case 16:
        OtherDeploy = v.toString();
        break;
    case 17:
        BarCode = v.toString();
        break;
    case 18:
        StockPostionXml = v.toString();
        break;
    case 19:
        IsAssemblyFlag = v.toInt() != 0;
        break;
    case 20:
        AssemblyCostPrice = VariantToCurrency(v);
        break;
    case 21:
        AssemblyFromXml = v.toString();
        break;
    case 22:
        ImgURL = v.toString();
        break;
    }
}

QString TWareElement::GetSelectSQL()
{
    return Format(
        QStringLiteral("select IID,PathIID,Status,Comments,EstablishTime,ModifiedTime,Frequency, "
                       "SerialCode,FactorySN,WareName,Manufacturer_Name,ApplyFor,InPrice,OutPrice,UnitName,"
                       "UnitisDecimal,OtherDeploy,BarCode,StockPostionXml,IsAssembly,AssemblyCostPrice,"
                       "AssemblyFromXml,ImgURL From EWare where IID= %0:s;"),
        {GuidToSQL(GetID())});
}

QString TWareElement::GetInsertSQL()
{
    return InlineSQL(GetInsertStatement());
}

TBoundStatement TWareElement::GetInsertStatement()
{
    return {QStringLiteral("insert into EWare(IID,PathIID,Comments, SerialCode,FactorySN,WareName,"
                           "Manufacturer_Name,BarCode,ApplyFor,UnitName,UnitisDecimal,OtherDeploy,InPrice,"
                           "OutPrice,ImgURL) values ($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11,$12,$13,$14,$15);"),
            {QVariant::fromValue(GetID()), QVariant::fromValue(PathIID), Comments, SerialCode, FactorySN,
             WareName, Manufacturer_Name, BarCode, ApplyFor, UnitName, UnitisDecimal, OtherDeploy,
             QVariant::fromValue(InPrice), QVariant::fromValue(OutPrice), ImgURL}};
}

QString TWareElement::GetUpdateSQL()
{
    const QString sql = Format(
        QStringLiteral("update  EWare set ModifiedTime=%15:s,Comments=%1:s,WareName=%2:s,SerialCode=%3:s,"
                       "Manufacturer_Name=%4:s,InPrice=%5:s,OutPrice=%6:s,UnitName=%7:s,UnitisDecimal=%8:s,"
                       "OtherDeploy=%9:s,ApplyFor=%10:s,FactorySN=%11:s,ImgURL=%12:s Where IID=%0:s;"),
        {GuidToSQL(GetID()), QuoteStr(Comments), QuoteStr(WareName), QuoteStr(SerialCode),
         QuoteStr(Manufacturer_Name), CurrToStr(InPrice), CurrToStr(OutPrice), QuoteStr(UnitName),
         BoolToSQL(UnitisDecimal), QuoteStr(OtherDeploy), QuoteStr(ApplyFor), QuoteStr(FactorySN),
         QuoteStr(ImgURL), QString(), QString(), NowSQL()});
    // The texts may change: the pinyin initials (and every other remembered figure) are
    // computed again on the next request.
    GetSmartBuff().Clear();
    return sql;
}

QString TWareElement::GetInUseCountSQL()
{
    // Stock rows and every document that names the part, drafts included.
    return Format(QStringLiteral("select Count(*) from QWareInUse where WareIID=%s "), {GuidToSQL(GetID())});
}

Ref<IEditDialog> TWareElement::CreateEditor()
{
    return NewEditDialog<TFmWare>();
}

// ---- Record operations --------------------------------------------------------------------

HResult TWareElement::SetFrequency(int weight)
{
    HResult hr = E_FAIL;
    if (auto c = GetSqlDataConn()) {
        int rows = 0;
        hr = c->ExecuteSQL(Format(QStringLiteral("update EWare Set Frequency=%1:s where IID=%0:s;"),
                                  {GuidToSQL(GetID()), QString::number(weight)}),
                           rows);
    }
    Frequency = weight;
    return hr;
}

bool TWareElement::IsSerialCodeTaken(const QString &code)
{
    return IsTableTextTaken(QStringLiteral("EWare"), QStringLiteral("SerialCode"), code);
}

// ---- Store positions ----------------------------------------------------------------------

QString TWareElement::GetStockPosition(const Guid &storeRoom)
{
    return ReadXmlTagValue(storeRoom.toString(), StockPostionXml).toString();
}

void TWareElement::SetStockPosition(const Guid &storeRoom, const QString &position)
{
    WriteXmlTagValue(storeRoom.toString(), StockPostionXml, position);
}

HResult TWareElement::SaveStockPositions()
{
    auto c = GetSqlDataConn();
    if (!c)
        return E_FAIL;
    const HResult r = saveGuardedText(
        c.get(),
        Format(QStringLiteral("update EWare set StockPostionXml=%1:s where IID=%0:s and %2:s;"),
               {GuidToSQL(GetID()), QuoteStr(StockPostionXml),
                TextAsReadSQL(c.get(), QStringLiteral("StockPostionXml"), positionsRead_)}),
        QStringLiteral("仓位设置"));
    if (r == S_OK)
        positionsRead_ = StockPostionXml;
    return r;
}

// One guarded update of a text the part was read with: refused over another desk's change, a
// failure told with its reason; what names the setting in the messages.
HResult TWareElement::saveGuardedText(ISqlDataConn *c, const QString &update, const QString &what)
{
    switch (RunGuardedBatch(c, {{TBatchStep::MustChange, update}})) {
    case TBatchOutcome::Done:
        return S_OK;
    case TBatchOutcome::Changed:
        TellChangedByOther(Format(QStringLiteral("%s的%s"), {WareName, what}));
        return E_ABORT;
    default:
        TellTheUser(
            Format(QStringLiteral("%s的%s没有保存。\r\n\r\n原因:%s"), {WareName, what, LastDbErrorDetails()}),
            what, MB_ICONERROR);
        return E_FAIL;
    }
}

Ref<IStoreRoomList> TWareElement::StoreRoomList()
{
    auto book = GetAccountBook();
    return book ? query<IStoreRoomList>(book->ResolvePath(GUID_ModuleStoreRoom.toString()))
                : Ref<IStoreRoomList>();
}

HResult TWareElement::ShowStockPositionDialog()
{
    Ref<IStoreRoomList> rooms = StoreRoomList();
    if (!rooms)
        return S_FALSE;
    // Positions change what the stock-take and the lists show: the user must be allowed to edit.
    if (!CheckActionRight(static_cast<IWareElement *>(this), eaEdit, QStringLiteral("编辑"), false))
        return S_FALSE;
    QList<TStockPositionRow> rows;
    const int n = rooms->GetCount();
    for (int i = 0; i < n; ++i) {
        Ref<IStoreRoomElement> room;
        rooms->GetItem(i, room);
        if (room)
            rows.append({room->GetID(), room->GetCaption(), GetStockPosition(room->GetID())});
    }
    const StockPositionEditor &edit = stockPositionEditor();
    if (!edit || !edit(Format(QStringLiteral("%s仓位设置"), {WareName}), rows))
        return S_FALSE;
    // Every room is written, an empty position too; each row keeps the GUID of its room.
    for (const TStockPositionRow &row : std::as_const(rows))
        SetStockPosition(row.Room, row.Position);
    const HResult hr = SaveStockPositions();
    // Refused over another desk's positions: the part shows those, and the next edit starts from them.
    if (hr == E_ABORT)
        if (auto c = GetSqlDataConn()) {
            QVariant stored;
            if (c->QueryValue(
                    Format(QStringLiteral("select coalesce(StockPostionXml,'') From EWare where IID=%0:s"),
                           {GuidToSQL(GetID())}),
                    stored) == S_OK)
                StockPostionXml = positionsRead_ = stored.toString();
        }
    DropPositionText();
    return hr;
}

QString TWareElement::computePositionText()
{
    Ref<IStoreRoomList> rooms = StoreRoomList();
    if (!rooms)
        return {};
    const int n = rooms->GetCount();
    if (n == 1) {
        Ref<IStoreRoomElement> room;
        rooms->GetItem(0, room);
        return room ? GetStockPosition(room->GetID()) : QString();
    }
    QStringList entries;
    for (int i = 0; i < n; ++i) {
        Ref<IStoreRoomElement> room;
        rooms->GetItem(i, room);
        if (!room)
            continue;
        const QString p = GetStockPosition(room->GetID());
        if (ToGbk(p).size() > 2)
            entries.append(Format(QStringLiteral("%s:%s"), {room->GetCaption().left(2), p}));
    }
    return entries.join(QLatin1Char(','));
}

QString TWareElement::GetPositionText()
{
    return GetSmartBuff().GetString(this, &TWareElement::computePositionText);
}

void TWareElement::DropPositionText()
{
    GetSmartBuff().Invalidate(this, &TWareElement::computePositionText);
}

// ---- Dialogs of other features ------------------------------------------------------------

HResult TWareElement::ShowInventoryDialog()
{
    Ref<IStoreRoomList> rooms = StoreRoomList();
    auto book = GetAccountBook();
    auto zq = ProductBookOf(book.get());
    auto c = GetSqlDataConn();
    if (!rooms || !zq || !c)
        return S_FALSE;
    IInterface *self = static_cast<IWareElement *>(this);
    // A stock-take changes stock: the user must be allowed to edit the part.
    if (!UserHoldsActionRight(self, GetActionRightBit(eaEdit))) {
        NoPowerMessage(self, QStringLiteral("编辑"));
        return S_FALSE;
    }
    TFmWareInventory dialog(WareName);
    for (int i = 0; i < rooms->GetCount(); ++i) {
        Ref<IStoreRoomElement> room;
        rooms->GetItem(i, room);
        if (room)
            dialog.AddRow(room->GetID(),
                          Format(QStringLiteral("%0:s(仓位:%1:s)"),
                                 {room->GetCaption(), GetStockPosition(room->GetID())}),
                          GetStoreRoomStockExact(room->GetID()), UnitisDecimal);
    }
    if (!RunMasterDialog(dialog))
        return S_FALSE;
    const QList<std::pair<Guid, Currency>> counted = dialog.Counted();
    const TDateTime date = book->GetBusinessDate();
    // The difference is priced at what the part cost up to the end of the business date: a part
    // received only that day has its receipts' price, not its reference price.
    const QDate day = date.toQDate();
    const std::optional<TDateTime> dayEnd =
        TDateTime::encode(day.year(), day.month(), day.day(), 23, 59, 59, 999);
    const Currency price = GetInPerPriceAt(dayEnd.value_or(date));
    auto user = LoginUserOf(self);
    const QString userName = user ? user->GetWideUserName() : QString();
    // The differences are read inside the transaction that writes them, so a count taken at
    // the same time by someone else is not counted twice.
    const TBatchOutcome outcome = RunGuardedBatch(c.get(), [&](QList<TBatchStep> &steps) {
        for (const auto &[room, quantity] : counted) {
            QVariant v;
            const QString sql =
                Format(SelectDialectSQL(QStringLiteral("Select %2:s-Amount From QWareStoreByStoreRoom Where "
                                                       "WareIID=%0:s  and StoreRoomIID=%1:s;"),
                                        QStringLiteral("Select %2:s-Amount From Fn_WareStorageByStoreRoom() "
                                                       "Fn_WareStorageByStoreRoom Where WareIID=%0:s  and "
                                                       "StoreRoomIID=%1:s;")),
                       {GuidToSQL(GetID()), GuidToSQL(room), quantity.toString()});
            // No row: the room never held the part, and the whole count is the difference. A
            // room whose query fails gets no row.
            const HResult hr = c->QueryValue(sql, v);
            if (Failed(hr))
                continue;
            const Currency difference = hr == S_OK && VarIsNumeric(v) ? VariantToCurrency(v) : quantity;
            if (difference.isZero())
                continue;
            // Each room's row goes in front of those before it.
            steps.prepend(
                {TBatchStep::Run, zq->BuildStockTakeSQL(GetID(), room, difference, price, date, userName)});
        }
        return true;
    });
    ClearCachedValues();
    switch (outcome) {
    case TBatchOutcome::Done:
        return S_OK;
    case TBatchOutcome::Empty:
        return S_FALSE;
    default:
        TellTheUser(
            Format(QStringLiteral("%s的库存盘点没有保存。\r\n\r\n原因:%s"), {WareName, LastDbErrorDetails()}),
            QStringLiteral("库存盘点失败"), MB_ICONERROR);
        return E_FAIL;
    }
}

HResult TWareElement::ShowAssemblyModelDialog()
{
    auto c = GetSqlDataConn();
    if (!c)
        return S_FALSE;
    IInterface *self = static_cast<IWareElement *>(this);
    // The model is part of the part: the user must be allowed to edit it.
    if (!UserHoldsActionRight(self, GetActionRightBit(eaEdit))) {
        NoPowerMessage(self, QStringLiteral("编辑"));
        return S_FALSE;
    }
    // The stored model, as another operator may have left it.
    try {
        Ref<IRecordset> rs = c->OpenRecordset(Format(
            QStringLiteral("select AssemblyFromXml,IsAssembly,AssemblyCostPrice From EWare where IID=%0:s;"),
            {GuidToSQL(GetID())}));
        if (!rs || rs->Eof())
            return S_FALSE;
        AssemblyFromXml = rs->Value(0).isNull() ? QString() : rs->Value(0).toString();
        if (!rs->Value(1).isNull())
            IsAssemblyFlag = rs->Value(1).toInt() != 0;
        if (!rs->Value(2).isNull())
            AssemblyCostPrice = VariantToCurrency(rs->Value(2));
    } catch (const std::exception &e) {
        LogFailure(Q_FUNC_INFO, e);
        return S_FALSE;
    }
    Ref<IWareSet> lines;
    if (GetAssemblyModel(lines, 1) != S_OK || !lines)
        return S_FALSE;
    // Each raw part costs what it was bought for on average.
    lines->SetPriceEvent([](IWareElement *ware, Currency &price) {
        if (ware)
            price = ware->GetInPerPrice();
    });
    TFmWareAssemblymodel dialog(static_cast<IWareElement *>(this), lines, Comments, GetAccountBook().get());
    if (!RunMasterDialog(dialog))
        return S_FALSE;
    auto xml = query<IXmlTextAble>(lines);
    const QString text = xml ? xml->SaveToXmlText() : QString();
    const Currency cost = dialog.Cost();
    // Stored over the model as read: another desk's model saved meanwhile is not overwritten.
    if (const HResult r = saveGuardedText(
            c.get(),
            Format(QStringLiteral("update EWare set AssemblyFromXml=%1:s,IsAssembly=%3:s,"
                                  "AssemblyCostPrice=%2:s where IID=%0:s and %4:s;"),
                   {GuidToSQL(GetID()), QuoteStr(text), cost.toString(), BoolToSQL(true),
                    TextAsReadSQL(c.get(), QStringLiteral("AssemblyFromXml"), AssemblyFromXml)}),
            QStringLiteral("组装模板"));
        r != S_OK)
        return r;
    AssemblyFromXml = text;
    AssemblyCostPrice = cost;
    IsAssemblyFlag = true;
    return S_OK;
}

HResult TWareElement::GetAssemblyModel(Ref<IWareSet> &set, float factor)
{
    const auto &load = WareSetServices().LoadAssemblyModel;
    if (!load)
        return E_NOTIMPL;
    return load(GetAccountBook().get(), AssemblyFromXml, set, factor);
}

// ---- Stock and prices ---------------------------------------------------------------------

QVariant TWareElement::queryOrNull(const QString &sql)
{
    QVariant v;
    auto c = GetSqlDataConn();
    if (!c || c->QueryValueOrNull(sql, v) != S_OK)
        return QVariant();
    return v;
}

Currency TWareElement::priceOr(const QString &sql, Currency fallback)
{
    const QVariant v = queryOrNull(sql);
    if (v.isNull() || !VarIsNumeric(v))
        return fallback;
    return VariantToCurrency(v);
}

HResult TWareElement::quantity(const QString &sql, int &out)
{
    out = 0;
    auto c = GetSqlDataConn();
    if (!c)
        return E_FAIL;
    QVariant v;
    const HResult hr = c->QueryValue(sql, v);
    if (hr == S_OK && VarIsNumeric(v))
        out = VariantToQuantity(v);
    return hr;
}

HResult TWareElement::ClearCachedValues()
{
    TSmartBuff &memo = GetSmartBuff();
    memo.Invalidate(this, &TWareElement::computeStock);
    memo.Invalidate(this, &TWareElement::computeRecentInPrice);
    memo.Invalidate(this, &TWareElement::computeInPerPrice);
    return S_OK;
}

TDateTime TWareElement::GetLastInDate()
{
    return VariantToDateTime(queryOrNull(
        Format(QStringLiteral("Select max(VrDate) From RWareIn Where WareIID=%0:s;"), {GuidToSQL(GetID())})));
}

TDateTime TWareElement::GetStoreRoomLastInDate(const Guid &room)
{
    return VariantToDateTime(queryOrNull(
        Format(QStringLiteral("Select max(VrDate) From RWareIn Where WareIID=%0:s and StoreRoomIID=%1:s;"),
               {GuidToSQL(GetID()), GuidToSQL(room)})));
}

TDateTime TWareElement::GetStoreRoomFirstInDate(const Guid &room)
{
    return VariantToDateTime(queryOrNull(
        Format(QStringLiteral("Select min(VrDate) From RWareIn Where WareIID=%0:s and StoreRoomIID=%1:s;"),
               {GuidToSQL(GetID()), GuidToSQL(room)})));
}

HResult TWareElement::GetStoreRoomInQuantity(const TDateTime &first, const TDateTime &last, const Guid &room,
                                             int &out)
{
    return quantity(
        Format(QStringLiteral("select Sum(Amount) From RWareIn where WareIID=%0:s and StoreRoomIID=%1:s "
                              "and %2:s;"),
               {GuidToSQL(GetID()), GuidToSQL(room), BetweenDatesSQL(QStringLiteral("VrDate"), first, last)}),
        out);
}

HResult TWareElement::GetStoreRoomOutQuantity(const TDateTime &first, const TDateTime &last, const Guid &room,
                                              int &out)
{
    return quantity(
        Format(QStringLiteral("select Sum(Amount) From RWareOut where WareIID=%0:s and  StoreRoomIID=%1:s "
                              "and %2:s;"),
               {GuidToSQL(GetID()), GuidToSQL(room), BetweenDatesSQL(QStringLiteral("VrDate"), first, last)}),
        out);
}

HResult TWareElement::GetInQuantity(const TDateTime &first, const TDateTime &last, int &out)
{
    auto c = GetSqlDataConn();
    if (!c)
        return E_FAIL;
    try {
        Ref<IRecordset> rs = c->OpenRecordset(
            Format(QStringLiteral("select Sum(Amount) From RWareIn where WareIID=%0:s and %1:s;"),
                   {GuidToSQL(GetID()), BetweenDatesSQL(QStringLiteral("VrDate"), first, last)}));
        out = rs && !rs->Eof() ? VariantToQuantity(rs->Value(0)) : 0;
        return S_OK;
    } catch (const std::exception &e) {
        LogFailure(Q_FUNC_INFO, e);
        return E_FAIL;
    }
}

HResult TWareElement::GetOutQuantity(const TDateTime &first, const TDateTime &last, int &out)
{
    // The quantity sold: what was transferred, assembled or lost was not.
    return quantity(
        Format(QStringLiteral("select Sum(Amount) From RWareOut where WareIID=%0:s and %1:s and %2:s;"),
               {GuidToSQL(GetID()), BetweenDatesSQL(QStringLiteral("VrDate"), first, last),
                SalesIssueRowsSQL()}),
        out);
}

Currency TWareElement::computeStock()
{
    return VariantToCurrency(queryOrNull(Format(
        SelectDialectSQL(
            QStringLiteral("Select Amount From QWareStoreAll Where WareIID=%0:s;"),
            QStringLiteral("Select Amount From Fn_WareAllStorage() Fn_WareAllStorage Where WareIID=%0:s;")),
        {GuidToSQL(GetID())})));
}

int TWareElement::GetStock()
{
    return int(std::lround(GetStockExact().toDouble()));
}

Currency TWareElement::GetStockExact()
{
    return GetSmartBuff().GetCurrency(this, &TWareElement::computeStock);
}

int TWareElement::GetStoreRoomStock(const Guid &room)
{
    return int(std::lround(GetStoreRoomStockExact(room).toDouble()));
}

Currency TWareElement::GetStoreRoomStockExact(const Guid &room)
{
    const QString sql =
        Format(SelectDialectSQL(QStringLiteral("Select Amount From QWareStoreByStoreRoom Where "
                                               "WareIID=%0:s  and StoreRoomIID=%1:s;"),
                                QStringLiteral("Select Amount From Fn_StoreRoomWareStock(%1:s) "
                                               "Fn_StoreRoomWareStock Where WareIID=%0:s;")),
               {GuidToSQL(GetID()), GuidToSQL(room)});
    return VariantToCurrency(queryOrNull(sql));
}

int TWareElement::GetBestStock(const Guid &room, int days)
{
    days = std::max(days, 3);
    auto book = GetAccountBook();
    const TDateTime d = book ? book->GetBusinessDate() : TDateTime::today();
    int q = 0;
    GetStoreRoomOutQuantity(incMonth(d, -1), d, room, q);
    if (q > 0) {
        if (days > 30)
            return int(std::floor(q * (double(days) / 30)));
        if (days >= 15)
            return q;
        return std::max(q / 2, 1);
    }
    TDateTime e = incMonth(d, -1);
    GetStoreRoomOutQuantity(incMonth(e, -1), e, room, q);
    if (q > 0)
        return int(std::floor(q * (double(days) / 60)));
    e = incMonth(d, -2);
    GetStoreRoomOutQuantity(incMonth(e, -1), e, room, q);
    return q > 0 ? int(std::floor(q * (double(days) / 90))) : 0;
}

QString TWareElement::GetStockText()
{
    Ref<IStoreRoomList> rooms = StoreRoomList();
    if (!rooms)
        return {};
    const int n = rooms->GetCount();
    // Quantities are shown as the book holds them: a decimal unit keeps its fraction.
    const auto line = [](const QString &label, const Currency &stock) {
        return Format(QStringLiteral("%s=%2s"), {label, CurrToStr(stock)});
    };
    if (n == 1)
        return line(QStringLiteral("库存"), GetStockExact());
    QStringList lines;
    for (int i = 0; i < n; ++i) {
        Ref<IStoreRoomElement> room;
        rooms->GetItem(i, room);
        if (!room)
            continue;
        const QString label = (room->GetCaption() + QString(4, QChar(0x3000))).left(4);
        const Currency s = GetStoreRoomStockExact(room->GetID());
        if (!s.isZero())
            lines.append(line(label, s));
    }
    if (lines.isEmpty())
        return line(QStringLiteral("库存*"), Currency());
    return lines.join(QStringLiteral("\r\n"));
}

Currency TWareElement::computeRecentInPrice()
{
    auto c = GetSqlDataConn();
    if (!c)
        return InPrice;
    const QString latest = c->GetDialect().LatestRowSQL(QStringLiteral("EstablishTime"));
    return priceOr(Format(QStringLiteral("Select PerPrice From RWareIn Where WareIID=%0:s %1:s;"),
                          {GuidToSQL(GetID()), latest}),
                   InPrice);
}

Currency TWareElement::GetRecentInPrice()
{
    return GetSmartBuff().GetCurrency(this, &TWareElement::computeRecentInPrice);
}

Currency TWareElement::GetMaxInPrice()
{
    return priceOr(
        Format(QStringLiteral("Select Max(PerPrice) From RWareIn Where WareIID=%0:s;"), {GuidToSQL(GetID())}),
        InPrice);
}

Currency TWareElement::GetMinInPrice()
{
    return priceOr(
        Format(QStringLiteral("Select Min(PerPrice) From RWareIn Where WareIID=%0:s;"), {GuidToSQL(GetID())}),
        InPrice);
}

// The weighted purchase price as every list shows it: the book works it out, rounded once to the
// fen from the exact received figures, with the part's stock (null when nothing was received).
Currency TWareElement::computeInPerPrice()
{
    return priceOr(
        Format(SelectDialectSQL(QStringLiteral("Select PerPrice From QWareStoreAll Where WareIID=%0:s;"),
                                QStringLiteral("Select PerPrice From Fn_WareAllStorage() "
                                               "Fn_WareAllStorage Where WareIID=%0:s;")),
               {GuidToSQL(GetID())}),
        InPrice);
}

Currency TWareElement::GetInPerPrice()
{
    return GetSmartBuff().GetCurrency(this, &TWareElement::computeInPerPrice);
}

Currency TWareElement::GetInPerPriceAt(const TDateTime &date)
{
    // Summed exactly (price and quantity in ten-thousandths) and divided once, rounded half away
    // from zero: a quotient taken in floating point and then rounded to four decimals could turn
    // one just short of a half into one.
    auto c = GetSqlDataConn();
    if (!c)
        return InPrice;
    try {
        Ref<IRecordset> rs = c->OpenRecordset(Format(
            QStringLiteral("Select CAST(sum(CAST(round(PerPrice*10000) AS BIGINT)*CAST(round(Amount*10000) "
                           "AS BIGINT)) AS BIGINT), CAST(sum(CAST(round(Amount*10000) AS BIGINT)) AS BIGINT) "
                           "From RWareIn Where WareIID=%0:s and (%1:s);"),
            {GuidToSQL(GetID()),
             Format(QStringLiteral("%0:s<=%1:s"), {QStringLiteral("EstablishTime"), DateTimeToSQL(date)})}));
        if (!rs || rs->Eof() || rs->Value(1).isNull())
            return InPrice;
        return RoundedQuotient(rs->Value(0).toLongLong(), rs->Value(1).toLongLong(), 4);
    } catch (const std::exception &e) {
        LogFailure(Q_FUNC_INFO, e);
        return InPrice;
    }
}

Currency TWareElement::GetMonthEndInPerPrice(int year, int month)
{
    const QDate first(year, month, 1);
    if (!first.isValid())
        return InPrice;
    const auto end = TDateTime::encode(year, month, first.daysInMonth(), 23, 59, 59, 999);
    return end ? GetInPerPriceAt(*end) : InPrice;
}

Currency TWareElement::GetStoreRoomInPerPrice(const Guid &room)
{
    return priceOr(
        Format(SelectDialectSQL(QStringLiteral("Select InPrice From Fn_WareStorageByStoreRoom Where "
                                               "WareIID=%0:s and StoreRoomIID=%1:s;"),
                                QStringLiteral("Select InPrice From Fn_WareStorageByStoreRoom() "
                                               "Fn_WareStorageByStoreRoom Where WareIID=%0:s and "
                                               "StoreRoomIID=%1:s;")),
               {GuidToSQL(GetID()), GuidToSQL(room)}),
        InPrice);
}

// Sale prices are those of sales issues only: a transfer or an assembly moves parts at their cost.
Currency TWareElement::GetOutPerPrice()
{
    return priceOr(Format(QStringLiteral("Select sum(PerPrice*Amount)/sum(Amount) From RWareOut Where "
                                         "WareIID=%0:s and %1:s;"),
                          {GuidToSQL(GetID()), SalesIssueRowsSQL()}),
                   OutPrice);
}

Currency TWareElement::GetMaxOutPrice()
{
    return priceOr(Format(QStringLiteral("Select Max(PerPrice) From RWareOut Where WareIID=%0:s and %1:s;"),
                          {GuidToSQL(GetID()), SalesIssueRowsSQL()}),
                   OutPrice);
}

Currency TWareElement::GetMinOutPrice()
{
    return priceOr(Format(QStringLiteral("Select min(PerPrice) From RWareOut Where WareIID=%0:s and %1:s;"),
                          {GuidToSQL(GetID()), SalesIssueRowsSQL()}),
                   OutPrice);
}

Currency TWareElement::GetRecentOutPrice()
{
    return priceOr(Format(QStringLiteral("Select PerPrice From RWareOut Where WareIID=%0:s and %1:s "
                                         "order by EstablishTime Desc limit 1;"),
                          {GuidToSQL(GetID()), SalesIssueRowsSQL()}),
                   OutPrice);
}

Currency TWareElement::GetOrganRecentOutPrice(const Guid &customer)
{
    return priceOr(
        Format(
            QStringLiteral("Select PerPrice  From RWareOut Where WareIID=%0:s and CustomerIID=%1:s and %2:s "
                           "order by EstablishTime Desc limit 1;"),
            {GuidToSQL(GetID()), GuidToSQL(customer), SalesIssueRowsSQL()}),
        OutPrice);
}

Currency TWareElement::GetSuggestedOutPrice(const Guid &customerId)
{
    Ref<ICustomerElement> customer;
    auto book = GetAccountBook();
    if (auto zq = ProductBookOf(book.get()))
        customer = zq->GetCustomer(customerId);
    // Until the book keeps its customers, the customer is read from the book directly.
    if (!customer && book && !customerId.isNull())
        customer = LoadCustomer(book.get(), customerId);
    Currency price = OutPrice;
    if (customer) {
        const int64_t rate = customer->GetPriceRate();
        switch (customer->GetPriceStyle()) {
        case 1:
            price = Currency::fromRaw(divideHalfEven(OutPrice.raw() * rate, 100));
            break;
        case 2:
            price = Currency::fromRaw(divideHalfEven(GetInPerPrice().raw() * rate, 100));
            break;
        default:
            price = GetOrganRecentOutPrice(customerId);
            break;
        }
    }
    // To whole fen, ties to even.
    return Currency::fromRaw(divideHalfEven(price.raw(), 100) * 100);
}

} // namespace zq
