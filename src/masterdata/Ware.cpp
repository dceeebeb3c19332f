/*
 * Implements the part record: its columns, texts, menu, statements, store positions, assembly
 * model, stock-take, and stock and price figures. One table of columns drives loading, searching,
 * checking and writing; values stand in values_ at the column's place in that table, while base
 * columns stay in the record itself. Stock and prices are queried on demand, and some are
 * remembered in the smart buffer until they are dropped. Positions and assembly models are saved
 * only while the book still holds the text that was read. Dialogs come from makers that may be
 * empty.
 */
#include "Ware.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QTime>
#include <QXmlStreamReader>

#include "Customer.h"
#include "MasterForms.h"
#include "RecordHelpers.h"
#include "accountbook/DbConnection.h"
#include "accountbook/zqAuthority.h"
#include "framework/comm/BarCode.h"
#include "framework/comm/BoundStatement.h"
#include "framework/comm/DocumentIntf.h"
#include "framework/comm/StoredValues.h"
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

// One slot per process, empty until SetStockPositionEditor fills it. While it is empty, the menu
// greys its command and ShowStockPositionDialog answers S_FALSE.
TWareElement::StockPositionEditor &stockPositionEditor()
{
    static TWareElement::StockPositionEditor editor;
    return editor;
}

// Rounds raw / divisor half to even, as money products have always been rounded.
int64_t divideHalfEven(int64_t value, int64_t divisor)
{
    // Division truncates toward zero, so a negative value leaves a negative remainder. The
    // correction makes it a floor division with a remainder from 0 to divisor - 1, given a
    // positive divisor: -250 by 100 first gives -2 and -50, then -3 and 50.
    int64_t q = value / divisor;
    int64_t r = value % divisor;
    if (r < 0) {
        r += divisor;
        --q;
    }
    // With divisor 100, 250 leaves q = 2 and r = 50, a tie on an even q, and stays 2; 350 goes
    // from 3 to 4. The -250 from above is a tie on the odd -3 and becomes -2.
    if (2 * r > divisor || (2 * r == divisor && (q & 1)))
        ++q;
    return q;
}

// The same day n months later, or the last day of that month when it is shorter.
TDateTime incMonth(const TDateTime &d, int months)
{
    const QDateTime dt = d.toQDateTime();
    // The time of day is kept. With months = -1, 31 March becomes 28 or 29 February. If the result
    // cannot be expressed as a TDateTime, d itself comes back.
    return TDateTime::fromQDateTime(QDateTime(dt.date().addMonths(months), dt.time())).value_or(d);
}

} // namespace

// values_ is laid out by the kind's columns, so place i in it is place i in WareTable. Access by
// place throughout the record rests on this.
TWareElement::TWareElement() : values_(WareKind().Columns) {}

void TWareElement::SetStockPositionEditor(StockPositionEditor editor)
{
    stockPositionEditor() = std::move(editor);
}

// ---- Texts --------------------------------------------------------------------------------

QString TWareElement::GetHint()
{
    return JoinNonBlankLines({GetWareName(), GetSerialCode(), GetOtherDeploy(), GetApplyFor()});
}

namespace {

// The searched columns' places in the part's row, in the order its search text joins them.
const QList<int> &searchColumns()
{
    // Pairs sort by their first half, the search place, which gives the order of the text; the
    // second half is the column's place in the row. Columns 7 and 9 with search places 1 and 0
    // come out as 9, 7. A negative search place keeps a column out.
    static const QList<int> places = [] {
        QList<std::pair<int, int>> order;
        const QList<TWareColumn> &columns = WareTable();
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].SearchPlace >= 0)
                order.append({columns[i].SearchPlace, i});
        std::sort(order.begin(), order.end());
        QList<int> out;
        for (const auto &[place, column] : order)
            out << column;
        return out;
    }();
    return places;
}

} // namespace

// Joins the same columns with the same separator as WareSearchTextOf, so a loaded part and its
// stored row give the same text. The two have to change together.
QString TWareElement::GetSearchText()
{
    QStringList texts;
    for (int column : searchColumns())
        texts << StoredValue(column).toString();
    return texts.join(QStringLiteral("\r\n"));
}

bool WareSearchTextOf(const TStoredRows &rows, int row, QString &text)
{
    // The highest place that the search needs, worked out once. A row set with no more names than
    // that lacks a searched column and is refused before any value is read: a last place of 9
    // needs at least 10 names.
    static const int lastPlace = *std::max_element(searchColumns().begin(), searchColumns().end());
    const auto names = rows.Names();
    if (!names || names->size() <= lastPlace)
        return false;
    QStringList texts;
    for (int column : searchColumns()) {
        // A missing value leaves the part's field empty.
        const QVariant v = rows.Value(row, column);
        texts << (v.isNull() || !v.isValid() ? QString() : v.toString());
    }
    text = texts.join(QStringLiteral("\r\n"));
    return true;
}

QString TWareElement::GetTypeCaption()
{
    return IsAssembly() ? QStringLiteral("可装配件") : QStringLiteral("配件");
}

QString TWareElement::GetHref()
{
    return Format(QStringLiteral("%s.items[%s]"), {GUID_ModuleWare.toString(), GetID().toString()});
}

QString TWareElement::GetAnchorHtml()
{
    return AnchorHtml(GetHref(), GetCaption(), GetDescription());
}

// The index is the bit number in the holdMask of ResetForNew: caption 0 goes with mask 1, caption
// 3 with mask 8. Reordering the captions means reordering the bits.
QString TWareElement::GetHoldItemCaption(int index)
{
    static const char *const captions[] = {"自动生成配件编号", "保持产地", "保持车型", "保持单位"};
    return index >= 0 && index < int(std::size(captions)) ? QString::fromUtf8(captions[index]) : QString();
}

// The remembered folder serves only while it is alive and its GUID is still PathIID, so a part
// moved elsewhere looks its folder up again. It is held weakly: the part does not keep its folder
// alive. When nothing is found, null is stored and the next call tries again.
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
    values_.Clear();
    positionsRead_.clear();
    // Has to follow the clearing, which would wipe it: an empty part starts with the unit 件.
    SetValue(WareColumns().UnitName, QStringLiteral("件"));
}

void TWareElement::AssignTo(TWareElement *dest)
{
    if (!dest || dest == this)
        return;
    TDBBaseElement::AssignTo(dest);
    dest->values_ = values_;
    // The positions as read go along, so a save from the copy is checked against the same stored
    // text as a save from the original.
    dest->positionsRead_ = positionsRead_;
}

// Without a stored rule, or with an empty prefix, the general numbering of NewCode for EWare
// decides. With a rule, the count of numbers under the prefix gives the first proposal and the
// following ones are tried until one is free. When the tries run out, the answer is false with an
// empty number.
bool TWareElement::NextPartNumber(QString &number)
{
    number.clear();
    QString prefix;
    int style = 0; // a rule stored without its style numbers as "prefix.n"
    if (!HoldParamStore().ReadAutoSNRule(className(), prefix, style) || prefix.isEmpty())
        return NewCode(QStringLiteral("EWare"), number);
    static const char *const formats[] = {"%0:s.%1:d", "%0:s%1:d", "%0:s-%1:d"};
    // For the prefix AB and the number 8, styles 0, 1 and 2 give AB.8, AB8 and AB-8. Any other
    // style would read past the formats, so it gives no number.
    if (style < 0 || style > 2)
        return false;
    // The hour stands in when the count cannot be had, so there is still a number to propose: at
    // 14 o'clock the tries start at 15.
    qint64 n = QTime::currentTime().hour();
    QVariant v;
    // EscapeLike and the ESCAPE clause belong together: a % or _ in the prefix must match just
    // itself, or foreign numbers would be counted too.
    const TBoundStatement count{
        QStringLiteral("select Count(*) From EWare where SerialCode like $1 ESCAPE '\\' ;"),
        {EscapeLike(prefix) + QLatin1Char('%')}};
    if (firstValue(count, v) == S_OK && VarIsNumeric(v))
        n = v.toLongLong();
    // The count is a proposal: after deleted or renumbered parts it may name a number in use.
    for (int tries = 0; tries < 1000; ++tries) {
        // Seven numbers under the prefix make 8 the first proposal; if that one is taken, 9
        // follows, and so on.
        number = Format(QString::fromLatin1(formats[style]), {prefix, n + 1 + tries});
        if (!IsSerialCodeTaken(number))
            return true;
    }
    number.clear();
    return false;
}

// A number already in the part is kept as long as it is free; an empty or taken one is replaced.
// On false the part still has the number it had before.
bool TWareElement::TakeNumber()
{
    if (const QString code = GetSerialCode(); !code.isEmpty() && !IsSerialCodeTaken(code))
        return true;
    QString next;
    if (!NextPartNumber(next))
        return false;
    SetValue(WareColumns().SerialCode, next);
    return true;
}

void TWareElement::ResetForNew(int holdMask)
{
    // Copied out first, since ClearFields empties them. A bit that is not set leaves the cleared
    // value, which for the unit is 件.
    const QString manufacturer = GetManufacturerName(), applyFor = GetApplyFor(), unit = GetUnitName();
    ClearFields();
    if (holdMask & 1) {
        QString next;
        // If no number can be proposed, the field stays empty and the part can still be filled in.
        if (NextPartNumber(next))
            SetValue(WareColumns().SerialCode, next);
    }
    if (holdMask & 2)
        SetValue(WareColumns().Manufacturer_Name, manufacturer);
    if (holdMask & 4)
        SetValue(WareColumns().ApplyFor, applyFor);
    if (holdMask & 8)
        SetValue(WareColumns().UnitName, unit);
}

// ---- Page ---------------------------------------------------------------------------------

QString TWareElement::barCodeTag()
{
    // The page view draws an EAN-13 code itself; no other code of 13 characters can be drawn.
    const QString code = GetBarCode();
    if (!IsEan13(code))
        return {};
    return Format(QStringLiteral("<IMG alt=\"%0:s\" src=\"%1:s\">"), {code, BarCodeUrl(code).toString()});
}

QVariant TWareElement::GetViewContent()
{
    const QString path = GetHref();
    // The values fill the page by position, so their order has to match Ware.htm. A user who may
    // not see the sale price gets the concealed text in its place, which keeps the later values
    // where they belong. The bar code is passed as ready markup and is therefore escaped here.
    return FillPageTemplate(
        QStringLiteral("Ware.htm"),
        {GetSerialCode(), GetWareName(), GetManufacturerName(),
         SeesFigure(GetAccountBook().get(), TPriceFigure::ReferenceSale)
             ? FormatAmountInWan(GetOutStandPrice())
             : ConcealedCellText(),
         GetOtherDeploy(), QVariant::fromValue(HtmlMarkup{HtmlEscape(GetBarCode()) + barCodeTag()}), Comments,
         PageLink(Format(QStringLiteral("vantis:%s.folders[%s]"), {path, GUID_WareStockLedger.toString()})),
         PageLink(Format(QStringLiteral("vantis:%s.%s"), {path, QStringLiteral("PRICEGUIDE")}))});
}

// ---- Context menu -------------------------------------------------------------------------

HResult TWareElement::GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged)
{
    TDBBaseElement::GetMenuItems(items, context, onChanged);
    // The handlers capture a bare pointer to the part. Each command also carries this weak
    // reference, which does not keep the part alive.
    WeakRef<IInterface> weak(static_cast<IWareElement *>(this));
    auto add = [&](const QString &caption, std::function<void()> handler) {
        items.append(MenuCommandWhile(weak, caption, std::move(handler)));
        return std::ref(items.back());
    };
    add(QStringLiteral("-"), {});
    // Without the forms these commands have no window to open.
    add(QStringLiteral("设置装配模板(&M)"), [this, onChanged] {
        // The caller is told of a change only after S_OK, so a cancelled or refused dialog causes
        // no refresh; onChanged itself may be empty.
        if (ShowAssemblyModelDialog() == S_OK && onChanged)
            onChanged();
    });
    // Meant for the command just appended, so it must stay directly behind its add; after another
    // append, back() would be a different item.
    items.back().Enabled = bool(MasterFormMakers().AssemblyModel);
    add(QStringLiteral("设置仓位(&L)"), [this] {
        ShowStockPositionDialog();
        DropPositionText();
    });
    items.back().Enabled = bool(stockPositionEditor());
    add(QStringLiteral("调整库存数量(&A)"), [this, onChanged] {
        if (ShowInventoryDialog() == S_OK && onChanged)
            onChanged();
    });
    items.back().Enabled = bool(MasterFormMakers().StockTake);
    return S_OK;
}

// ---- Columns ------------------------------------------------------------------------------

TWareColumn TWareColumns::stored(TRecordColumn column, const char *fieldCaption)
{
    TWareColumn c;
    c.Column = std::move(column);
    c.FieldCaption = QString::fromUtf8(fieldCaption);
    return c;
}

TWareColumn TWareColumns::apart(TRecordColumn column)
{
    // An Apart column is loaded like the others, but GetInsertSQL and GetUpdateSQL leave it out.
    TWareColumn c = stored(std::move(column));
    c.Apart = true;
    return c;
}

TWareColumn TWareColumns::searched(TWareColumn c, int place)
{
    // The place orders the search text and has nothing to do with the column's place in the row or
    // in the list.
    c.SearchPlace = place;
    return c;
}

TWareColumn TWareColumns::priced(TWareColumn c, TPriceFigure figure)
{
    // The column takes the right and the bit of the figure it shows, so one rule guards the figure
    // wherever it appears.
    c.Right = FigureRight(figure).Item;
    c.RightBit = FigureRight(figure).Bit;
    return c;
}

namespace {

using W = TWareElement;

// A computed list cell at its place in the row, hidden until the user picks it unless shown.
TWareColumn cell(const char *caption, int place, QVariant (*value)(TWareElement &), CellFlags flags = cfText,
                 bool shown = false)
{
    // value is a plain function pointer: the lambdas passed in can capture nothing and take all
    // they need from the part.
    TWareColumn c;
    c.Column = TRecordColumn::Cell(TDerived::None, caption).Listed(place, shown).WithFlags(flags);
    c.Cell = value;
    return c;
}

QVariant money(Currency value)
{
    return QVariant::fromValue(value);
}

} // namespace

TWareColumns::TWareColumns()
{
    // The computed list cells, after the stored columns.
    append(cell("计量方式", 7, [](W &w) -> QVariant {
        return w.Value(WareColumns().UnitisDecimal) ? QStringLiteral("小数计量") : QStringLiteral("整数计量");
    }));
    append(cell(
        "库存量", 8, [](W &w) { return money(w.GetStockExact()); }, cfNumber));
    append(
        priced(cell(
                   "加权单价", 9, [](W &w) { return money(w.GetInPerPrice()); }, cfCurrency | cfAlignRight),
               TPriceFigure::Cost));
    append(priced(
        cell(
            "最近购价", 10, [](W &w) { return money(w.GetRecentInPrice()); }, cfCurrency | cfAlignRight),
        TPriceFigure::RecentPurchase));
    // A kit's cost is its parts' costs and the work: a cost like theirs.
    append(priced(
        cell(
            "装配成本", 13,
            [](W &w) { return w.IsAssembly() ? money(w.GetAssemblyCostPrice()) : QVariant(QString()); },
            cfCurrency | cfAlignRight),
        TPriceFigure::Cost));
    append(cell("装配模板", 14, [](W &w) -> QVariant {
        return w.IsAssembly() ? QStringLiteral("有") : QStringLiteral("无");
    }));
    // The one computed cell here that is shown without the user picking it.
    append(cell(
        "仓位描述", 15, [](W &w) -> QVariant { return w.GetPositionText(); }, cfText, true));
    append(cell("配件路径", 16, [](W &w) -> QVariant { return w.GetPathText(); }));
    append(cell("类型", 19, [](W &w) -> QVariant { return w.GetTypeCaption(); }));
}

const TWareColumns &WareColumns()
{
    // Built on first use and shared by the table, the kind and the records, so a column's place
    // means the same to all of them.
    static const TWareColumns columns;
    return columns;
}

const QList<TWareColumn> &WareTable()
{
    return WareColumns().Entries();
}

const TRecordKind &WareKind()
{
    static const TRecordKind kind = [] {
        TRecordKind k;
        k.SetStem(QStringLiteral("Ware"));
        // Table is read here, so this line has to follow SetStem.
        k.FolderTable = k.Table + QStringLiteral("Folder");
        k.Module = GUID_ModuleWare;
        k.ImageKind = GUID_KindWare;
        k.RecordIID = IWareElement::IID;
        k.SetCaptions(QStringLiteral("配件目录"), QStringLiteral("配件"));
        // The kind takes the table's columns in the same order. An index from IndexOf or
        // StoredColumn can therefore be used directly on WareTable and on values_.
        for (const TWareColumn &c : WareTable())
            k.Columns << c.Column;
        k.SetNames(WareColumns().NameOf(WareColumns().WareName),
                   WareColumns().NameOf(WareColumns().SerialCode));
        k.ListOrder = QStringLiteral("Frequency DESC,EstablishTime Asc");
        k.Finish();
        return k;
    }();
    return kind;
}

QVariant TWareElement::StoredValue(int column)
{
    // A computed cell has no stored value and gives an invalid variant. Base columns are read from
    // the record and the others from values_, so callers need not know where a value lives.
    const TRecordColumn &c = WareColumns().ColumnAt(column);
    if (!c.IsStored())
        return {};
    return c.IsBase() ? BaseColumnValue(*this, c.Type) : values_.At(column);
}

void TWareElement::storeAt(int column, const QVariant &value)
{
    // StoreBaseColumn reports whether the column was one of the base's. If not, the value belongs
    // in values_, and no value ends up in both.
    if (!StoreBaseColumn(*this, WareColumns().ColumnAt(column).Type, value))
        values_.Store(column, value);
}

void TWareElement::storeRead(int column, const QVariant &value)
{
    // A Null read from the book leaves the old value in place. SetValueByName differs here: it can
    // set a column to Null.
    if (!value.isNull() && value.isValid())
        storeAt(column, value);
}

namespace {

// The stored column of that name; -1, reported, when the part has none.
int storedColumnNamed(const QString &name)
{
    // A computed cell may well be found by its name, but it cannot be read or written as a stored
    // value, so it is reported like an unknown one.
    const int i = WareKind().IndexOf(name);
    if (i >= 0 && WareTable()[i].Column.IsStored())
        return i;
    ReportUnknownColumn(WareKind().Table, name);
    return -1;
}

} // namespace

QVariant TWareElement::ValueByName(const QString &name)
{
    const int i = storedColumnNamed(name);
    return i < 0 ? QVariant() : StoredValue(i);
}

// False for an unknown or computed column, and for a Null meant for a base column, which is left
// as it was. Any other stored column accepts a Null.
bool TWareElement::SetValueByName(const QString &name, const QVariant &value)
{
    const int i = storedColumnNamed(name);
    if (i < 0)
        return false;
    if (!value.isNull() && value.isValid())
        storeAt(i, value);
    else if (WareTable()[i].Column.IsBase())
        return false;
    else
        values_.SetNull(i);
    return true;
}

// ---- SQL ----------------------------------------------------------------------------------

HResult TWareElement::BeforeSave()
{
    TDBBaseElement::BeforeSave();
    // The base has done its own preparation by now, so the fields are checked as they stand just
    // before the statement is built.
    return RefuseUnstorableFields(GetCaption(), UnstorableFields());
}

// Columns without a field caption are passed over, since the reason shown to the user is built on
// the caption. Money is checked as an amount, everything else as text against the column's limit.
// Two lists keep the text reasons ahead of the price reasons, whatever the order of the columns.
QStringList TWareElement::UnstorableFields()
{
    QStringList texts, prices;
    for (int i = 0; i < WareTable().size(); ++i) {
        const TWareColumn &c = WareTable()[i];
        if (c.FieldCaption.isEmpty())
            continue;
        const QVariant value = StoredValue(i);
        if (c.Column.Type == TColumnType::Money) {
            if (const QString reason = UnstorableMoney(c.FieldCaption, value.value<Currency>());
                !reason.isEmpty())
                prices << reason;
        } else if (const QString reason = UnstorableText(c.FieldCaption, value.toString(), c.Column.Limit);
                   !reason.isEmpty()) {
            texts << reason;
        }
    }
    return texts + prices;
}

void TWareElement::SetFieldValue(int column, const QVariant &v)
{
    // The columns load in the table's order: a load index is the column's place in it.
    const int i = WareKind().StoredColumn(column);
    if (i < 0)
        return;
    // Kept exactly as read, with Null as empty text, because SaveStockPositions compares it with
    // coalesce(StockPostionXml,''). The general storing below would skip a Null and leave an older
    // text standing.
    if (i == WareColumns().StockPostionXml.Index())
        positionsRead_ = v.isNull() || !v.isValid() ? QString() : v.toString();
    storeRead(i, v);
}

TBoundStatement TWareElement::GetSelectSQL()
{
    // The columns must come in the kind's order, because SetFieldValue assigns them by position
    // alone.
    return {QStringLiteral("select %1 From EWare where IID= $1;").arg(WareKind().SelectColumns()),
            {QVariant::fromValue(GetID())}};
}

namespace {

// The statement's next place for a value.
QString nextPlace(QVariantList &values, const QVariant &value)
{
    // The number is taken after the append because places count from 1: the first value gives $1,
    // the third $3.
    values << value;
    return QLatin1Char('$') + QString::number(values.size());
}

} // namespace

TBoundStatement TWareElement::GetInsertSQL()
{
    QStringList names, places;
    QVariantList values;
    for (int i = 0; i < WareTable().size(); ++i) {
        const TWareColumn &c = WareTable()[i];
        const TColumnType type = c.Column.Type;
        // Of the base columns only the GUID, the path and the comments are written; computed cells
        // and Apart columns stay out. Names and places grow in step, so the nth name always has
        // the value $n.
        const bool written = type == TColumnType::ID || type == TColumnType::Path ||
                             type == TColumnType::Comments ||
                             (!c.Column.IsBase() && c.Column.IsStored() && !c.Apart);
        if (!written)
            continue;
        names << c.Column.Name;
        places << nextPlace(values, StoredValue(i));
    }
    return {QStringLiteral("insert into EWare(%1) values (%2);")
                .arg(names.join(QLatin1Char(',')), places.join(QLatin1Char(','))),
            values};
}

TBoundStatement TWareElement::GetUpdateSQL()
{
    // ModifiedTime moves with every change, so another operator's later save sees it.
    QVariantList values;
    QStringList sets{QStringLiteral("ModifiedTime=") + NowSQL()};
    for (int i = 0; i < WareTable().size(); ++i) {
        const TWareColumn &c = WareTable()[i];
        // Narrower than the insert: the GUID and the path are not written again, and neither is a
        // column marked Fixed.
        const bool written = c.Column.Type == TColumnType::Comments ||
                             (!c.Column.IsBase() && c.Column.IsStored() && !c.Apart && !c.Column.Fixed);
        if (written)
            sets << c.Column.Name + QLatin1Char('=') + nextPlace(values, StoredValue(i));
    }
    // Added after the values of the set clause, so with 20 columns written the GUID is $21.
    // ModifiedTime takes no place, since its expression stands in the text.
    const QString where = nextPlace(values, QVariant::fromValue(GetID()));
    // The texts may change: the pinyin initials (and every other remembered figure) are
    // computed again on the next request.
    GetSmartBuff().Clear();
    return {QStringLiteral("update  EWare set %1 Where IID=%2;").arg(sets.join(QLatin1Char(',')), where),
            values};
}

TBoundStatement TWareElement::GetInUseCountSQL()
{
    // Stock rows and every document that names the part, drafts included.
    return {QStringLiteral("select Count(*) from QWareInUse where WareIID=$1 "),
            {QVariant::fromValue(GetID())}};
}

Ref<IEditDialog> TWareElement::CreateEditor()
{
    const auto &make = MasterFormMakers().Ware;
    return make ? make() : Ref<IEditDialog>();
}

// ---- Record operations --------------------------------------------------------------------

HResult TWareElement::SetFrequency(int weight)
{
    // The weight is written by itself and leaves ModifiedTime alone, so arranging a list does not
    // count as a change to the part. The member takes the weight in any case; the result speaks
    // for the book.
    HResult hr = E_FAIL;
    if (auto c = GetSqlDataConn()) {
        int rows = 0;
        hr = c->ExecuteBoundSQL({QStringLiteral("update EWare Set Frequency=$1 where IID=$2;"),
                                 {weight, QVariant::fromValue(GetID())}},
                                rows);
    }
    SetValue(WareColumns().Frequency, weight);
    return hr;
}

bool TWareElement::IsSerialCodeTaken(const QString &code)
{
    return IsTableTextTaken(QStringLiteral("EWare"), QStringLiteral("SerialCode"), code);
}

// ---- Store positions ----------------------------------------------------------------------

QString TWareElement::GetStockPosition(const Guid &storeRoom)
{
    // All positions of a part share one text, with one tagged value per store room; the tag is the
    // room's GUID.
    return ReadTaggedValue(storeRoom.toString(), Value(WareColumns().StockPostionXml)).toString();
}

void TWareElement::SetStockPosition(const Guid &storeRoom, const QString &position)
{
    // Works on a copy of the whole text and replaces the entry of this one room. The change stays
    // in memory until SaveStockPositions writes it.
    QString positions = Value(WareColumns().StockPostionXml);
    WriteTaggedValue(storeRoom.toString(), positions, position);
    SetValue(WareColumns().StockPostionXml, positions);
}

// The update matches its row only while the stored text still equals positionsRead_; if another
// desk saved in between, nothing is overwritten and the answer is E_ABORT. After a success the
// saved text becomes the next one to compare with, or a second save would be refused over our own
// change.
HResult TWareElement::SaveStockPositions()
{
    auto c = GetSqlDataConn();
    if (!c)
        return E_FAIL;
    const QString positions = Value(WareColumns().StockPostionXml);
    const HResult r = saveGuardedText(
        c.get(),
        {QStringLiteral(
             "update EWare set StockPostionXml=$1 where IID=$2 and coalesce(StockPostionXml,'')=$3;"),
         {positions, QVariant::fromValue(GetID()), positionsRead_}},
        QStringLiteral("仓位设置"));
    if (r == S_OK)
        positionsRead_ = positions;
    return r;
}

// One guarded update of a text the part was read with: refused over another desk's change, a
// failure told with its reason; what names the setting in the messages.
HResult TWareElement::saveGuardedText(ISqlDataConn *c, const TBoundStatement &update, const QString &what)
{
    // MustChange sets an update that touches no row apart from a failed one. That is how the
    // comparison in the where clause comes back here: as Changed, with its own message and
    // E_ABORT.
    switch (RunGuardedBatch(c, {{TBatchStep::MustChange, InlineValues(c->GetDialect(), update)}})) {
    case TBatchOutcome::Done:
        return S_OK;
    case TBatchOutcome::Changed:
        TellChangedByOther(Format(QStringLiteral("%s的%s"), {GetWareName(), what}));
        return E_ABORT;
    default:
        TellTheUser(Format(QStringLiteral("%s的%s没有保存。\r\n\r\n原因:%s"),
                           {GetWareName(), what, LastDbErrorDetails()}),
                    what, MB_ICONERROR);
        return E_FAIL;
    }
}

// The list is reached through the book, by the GUID of the store-room module. Callers have to
// expect null, as there may be no book.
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
    // A room that cannot be had is left out of the table. Its stored position survives, because
    // only the rows handed to the editor are written back.
    QList<TStockPositionRow> rows;
    const int n = rooms->GetCount();
    for (int i = 0; i < n; ++i) {
        Ref<IStoreRoomElement> room;
        rooms->GetItem(i, room);
        if (room)
            rows.append({room->GetID(), room->GetCaption(), GetStockPosition(room->GetID())});
    }
    const StockPositionEditor &edit = stockPositionEditor();
    // A missing editor and a cancelled dialog end alike, before any position in the part has
    // changed.
    if (!edit || !edit(Format(QStringLiteral("%s仓位设置"), {GetWareName()}), rows))
        return S_FALSE;
    // Every room is written, an empty position too; each row keeps the GUID of its room.
    for (const TStockPositionRow &row : std::as_const(rows))
        SetStockPosition(row.Room, row.Position);
    const HResult hr = SaveStockPositions();
    // Refused over another desk's positions: the part shows those, and the next edit starts from them.
    if (QVariant stored;
        hr == E_ABORT &&
        firstValue({QStringLiteral("select coalesce(StockPostionXml,'') From EWare where IID=$1"),
                    {QVariant::fromValue(GetID())}},
                   stored) == S_OK) {
        positionsRead_ = stored.toString();
        SetValue(WareColumns().StockPostionXml, positionsRead_);
    }
    // Needed after a failed save too, because the positions in memory have changed by then.
    DropPositionText();
    return hr;
}

QString TWareElement::computePositionText()
{
    Ref<IStoreRoomList> rooms = StoreRoomList();
    if (!rooms)
        return {};
    const int n = rooms->GetCount();
    // With a single room its name would add nothing, so the bare position is the text, whatever
    // its length.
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
        // Positions of up to two GBK bytes are left out: A1 or a single Chinese character is not
        // listed, A12 is.
        if (ToGbk(p).size() > 2)
            entries.append(Format(QStringLiteral("%s:%s"), {room->GetCaption().left(2), p}));
    }
    // Rooms 总库 and 分库 with the positions A-01 and B-02 give 总库:A-01,分库:B-02.
    return entries.join(QLatin1Char(','));
}

// Remembered after the first request, since a list asks for it again and again. Code that changes
// positions has to call DropPositionText, or the old text stays on show.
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
    // Works in stages: check the right and the form, show each room with its present stock, take
    // the user's counts, then book the differences in one guarded batch. Cancelling and a count
    // without differences both give S_FALSE; a missing form gives E_NOTIMPL and a failed batch
    // E_FAIL.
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
    const auto &stockTake = MasterFormMakers().StockTake;
    if (!stockTake)
        return E_NOTIMPL;
    QList<TStockTakeRow> rows;
    for (int i = 0; i < rooms->GetCount(); ++i) {
        Ref<IStoreRoomElement> room;
        rooms->GetItem(i, room);
        if (room)
            rows.append({room->GetID(),
                         Format(QStringLiteral("%0:s(仓位:%1:s)"),
                                {room->GetCaption(), GetStockPosition(room->GetID())}),
                         GetStoreRoomStockExact(room->GetID()), Value(WareColumns().UnitisDecimal)});
    }
    QList<std::pair<Guid, Currency>> counted;
    if (!stockTake(GetWareName(), rows, counted))
        return S_FALSE;
    const TDateTime date = book->GetBusinessDate();
    // The difference is priced at what the part cost up to the end of the business date: a part
    // received only that day has its receipts' price, not its reference price.
    const QDate day = date.toQDate();
    // The last millisecond of the business day. GetInPerPriceAt takes receipts up to and including
    // this moment, so one posted at 15:00 that day is part of the price.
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
            // The difference is the count less the booked stock: 12 counted against 15 booked
            // gives -3, and 15 against 12 gives 3.
            const TBoundStatement difference{
                SelectDialectSQL(QStringLiteral("Select $1-Amount From QWareStoreByStoreRoom Where "
                                                "WareIID=$2  and StoreRoomIID=$3;"),
                                 QStringLiteral("Select $1-Amount From Fn_WareStorageByStoreRoom() "
                                                "Fn_WareStorageByStoreRoom Where WareIID=$2  and "
                                                "StoreRoomIID=$3;")),
                {QVariant::fromValue(quantity), QVariant::fromValue(GetID()), QVariant::fromValue(room)}};
            // No row: the room never held the part, and the whole count is the difference. A
            // room whose query fails gets no row.
            const HResult hr = firstValue(difference, v);
            if (Failed(hr))
                continue;
            // From here on, counted is the difference for this one room and hides the list being
            // walked through. A row whose difference is not a number is treated like a missing
            // row. Zero needs no booking, and if no room differs the batch stays empty.
            const Currency counted = hr == S_OK && VarIsNumeric(v) ? VariantToCurrency(v) : quantity;
            if (counted.isZero())
                continue;
            // Each room's row goes in front of those before it.
            steps.prepend(TBatchStep::Of(
                TBatchStep::Run, zq->BuildStockTakeSQL(GetID(), room, counted, price, date, userName)));
        }
        return true;
    });
    // Done after every outcome, before the result is looked at, so the stock and prices shown next
    // are read from the book again.
    ClearCachedValues();
    switch (outcome) {
    case TBatchOutcome::Done:
        return S_OK;
    case TBatchOutcome::Empty:
        return S_FALSE;
    default:
        TellTheUser(Format(QStringLiteral("%s的库存盘点没有保存。\r\n\r\n原因:%s"),
                           {GetWareName(), LastDbErrorDetails()}),
                    QStringLiteral("库存盘点失败"), MB_ICONERROR);
        return E_FAIL;
    }
}

// Reads the stored model afresh, lets the form edit it as a set of lines, and saves text, flag and
// cost in one guarded update. The part takes over the new model only after S_OK; a refused save
// leaves it with the model just read.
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
        Ref<IRecordset> rs = c->OpenBoundRecordset(
            {QStringLiteral("select AssemblyFromXml,IsAssembly,AssemblyCostPrice From EWare where IID=$1;"),
             {QVariant::fromValue(GetID())}});
        if (!rs || rs->Eof())
            return S_FALSE;
        const TWareColumns &columns = WareColumns();
        // A Null must become an empty text here instead of leaving the old value, because the
        // update below compares this text with coalesce(AssemblyFromXml,''). The flag and the cost
        // take no part in that comparison and may keep their values on a Null.
        SetValue(columns.AssemblyFromXml, rs->Value(0).isNull() ? QString() : rs->Value(0).toString());
        storeRead(columns.IsAssembly.Index(), rs->Value(1));
        storeRead(columns.AssemblyCostPrice.Index(), rs->Value(2));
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
    const auto &assemblyModel = MasterFormMakers().AssemblyModel;
    Currency cost;
    if (!assemblyModel ||
        !assemblyModel(static_cast<IWareElement *>(this), lines, Comments, GetAccountBook().get(), cost))
        return S_FALSE;
    auto xml = query<IXmlTextAble>(lines);
    const QString model = xml ? xml->SaveToXmlText() : QString();
    // Stored over the model as read: another desk's model saved meanwhile is not overwritten.
    if (const HResult r = saveGuardedText(
            c.get(),
            {QStringLiteral(
                 "update EWare set AssemblyFromXml=$1,IsAssembly=$2,AssemblyCostPrice=$3 where IID=$4 "
                 "and coalesce(AssemblyFromXml,'')=$5;"),
             {model, true, QVariant::fromValue(cost), QVariant::fromValue(GetID()),
              Value(WareColumns().AssemblyFromXml)}},
            QStringLiteral("组装模板"));
        r != S_OK)
        return r;
    SetValue(WareColumns().AssemblyFromXml, model);
    SetValue(WareColumns().AssemblyCostPrice, cost);
    SetValue(WareColumns().IsAssembly, true);
    return S_OK;
}

HResult TWareElement::GetAssemblyModel(Ref<IWareSet> &set, float factor)
{
    // The loader is provided by another feature. Without it the answer is E_NOTIMPL, which
    // ShowAssemblyModelDialog passes on as S_FALSE.
    const auto &load = WareSetServices().LoadAssemblyModel;
    if (!load)
        return E_NOTIMPL;
    return load(GetAccountBook().get(), Value(WareColumns().AssemblyFromXml), set, factor);
}

// ---- Stock and prices ---------------------------------------------------------------------

namespace {

// A statement on the part's rows: $1 is the part, more values follow it.
TBoundStatement onWare(TWareElement &ware, const QString &sql, QVariantList more = {})
{
    // Putting the part in front fixes the numbering: it is $1 whatever follows, and the first
    // value of more is $2.
    more.prepend(QVariant::fromValue(ware.GetID()));
    return {sql, more};
}

// head, then VrDate between the two dates (swapped if need be), then tail; the part's ID is $1,
// more follow it, the two dates come last.
TBoundStatement onWareInPeriod(TWareElement &ware, const QString &head, const TDateTime &first,
                               const TDateTime &last, QVariantList more = {}, const QString &tail = {})
{
    // The values have to be in place before the date clause is made, because the dates are
    // appended behind them. With a room as the one extra value, the room is $2 and the dates are
    // $3 and $4.
    TBoundStatement statement = onWare(ware, QString(), std::move(more));
    statement.Sql = head + BetweenDatesBound(QStringLiteral("VrDate"), first, last, statement.Values) + tail;
    return statement;
}

} // namespace

// S_OK brings a value, which may still be Null; S_FALSE means no row, E_FAIL no connection or a
// failed query. value is written only with S_OK. The stock-take depends on the difference: no row
// is a room that never held the part, while a failure skips the room.
HResult TWareElement::firstValue(const TBoundStatement &statement, QVariant &value)
{
    auto c = GetSqlDataConn();
    if (!c)
        return E_FAIL;
    // Read as rows, so that the value has the type the engine gives it (the server's bound single
    // values come back as text).
    try {
        Ref<IRecordset> rs = c->OpenBoundRecordset(statement);
        if (!rs || rs->Eof())
            return S_FALSE;
        value = rs->Value(0);
        return S_OK;
    } catch (const std::exception &e) {
        LogFailure(Q_FUNC_INFO, e);
        return E_FAIL;
    }
}

// For callers to whom a failed query, a missing row and a Null all mean that there is no figure.
QVariant TWareElement::queryOrNull(const TBoundStatement &statement)
{
    QVariant v;
    return firstValue(statement, v) == S_OK ? v : QVariant();
}

// Max, Min and sum over no rows still return one row, holding Null. The test for Null is therefore
// what brings in the fallback for a part without movements, not an empty result.
Currency TWareElement::priceOr(const TBoundStatement &statement, Currency fallback)
{
    const QVariant v = queryOrNull(statement);
    if (v.isNull() || !VarIsNumeric(v))
        return fallback;
    return VariantToCurrency(v);
}

HResult TWareElement::quantity(const TBoundStatement &statement, int &out)
{
    // Zeroed first, so a failed query or a Null sum leaves 0 and not the caller's old number.
    out = 0;
    QVariant v;
    const HResult hr = firstValue(statement, v);
    if (hr == S_OK && VarIsNumeric(v))
        out = VariantToQuantity(v);
    return hr;
}

// Drops the three figures that stock movements change. Other remembered values, such as the
// position text, stay.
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
    return VariantToDateTime(
        queryOrNull(onWare(*this, QStringLiteral("Select max(VrDate) From RWareIn Where WareIID=$1;"))));
}

TDateTime TWareElement::GetStoreRoomLastInDate(const Guid &room)
{
    return VariantToDateTime(queryOrNull(
        onWare(*this, QStringLiteral("Select max(VrDate) From RWareIn Where WareIID=$1 and StoreRoomIID=$2;"),
               {QVariant::fromValue(room)})));
}

TDateTime TWareElement::GetStoreRoomFirstInDate(const Guid &room)
{
    return VariantToDateTime(queryOrNull(
        onWare(*this, QStringLiteral("Select min(VrDate) From RWareIn Where WareIID=$1 and StoreRoomIID=$2;"),
               {QVariant::fromValue(room)})));
}

HResult TWareElement::GetStoreRoomInQuantity(const TDateTime &first, const TDateTime &last, const Guid &room,
                                             int &out)
{
    return quantity(
        onWareInPeriod(
            *this,
            QStringLiteral("select Sum(Amount) From RWareIn where WareIID=$1 and StoreRoomIID=$2 and "),
            first, last, {QVariant::fromValue(room)}),
        out);
}

HResult TWareElement::GetStoreRoomOutQuantity(const TDateTime &first, const TDateTime &last, const Guid &room,
                                              int &out)
{
    return quantity(
        onWareInPeriod(
            *this,
            QStringLiteral("select Sum(Amount) From RWareOut where WareIID=$1 and  StoreRoomIID=$2 and "),
            first, last, {QVariant::fromValue(room)}),
        out);
}

// All receipt rows of the period count, without the purchase filter that the price methods use. On
// failure out keeps the caller's value, so the result has to be looked at first.
HResult TWareElement::GetInQuantity(const TDateTime &first, const TDateTime &last, int &out)
{
    auto c = GetSqlDataConn();
    if (!c)
        return E_FAIL;
    try {
        Ref<IRecordset> rs = c->OpenBoundRecordset(onWareInPeriod(
            *this, QStringLiteral("select Sum(Amount) From RWareIn where WareIID=$1 and "), first, last));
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
    return quantity(onWareInPeriod(*this,
                                   QStringLiteral("select Sum(Amount) From RWareOut where WareIID=$1 and "),
                                   first, last, {}, QStringLiteral(" and ") + SalesIssueRowsSQL()),
                    out);
}

// The book works out the total over all rooms. Both statements read the same figure, one from a
// relation and one from a function, as the dialect requires. GetStockExact remembers the answer.
Currency TWareElement::computeStock()
{
    return VariantToCurrency(queryOrNull(onWare(
        *this,
        SelectDialectSQL(
            QStringLiteral("Select Amount From QWareStoreAll Where WareIID=$1;"),
            QStringLiteral("Select Amount From Fn_WareAllStorage() Fn_WareAllStorage Where WareIID=$1;")))));
}

// Rounds halves away from zero: 2.5 pieces give 3, and -2.5 gives -3. Parts counted in decimals
// lose their fraction here, so the stock-take works with the exact figures.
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

// Asked of the book on each call; unlike the total, the stock of a single room is not remembered.
Currency TWareElement::GetStoreRoomStockExact(const Guid &room)
{
    return VariantToCurrency(queryOrNull(onWare(
        *this,
        SelectDialectSQL(
            QStringLiteral("Select Amount From QWareStoreByStoreRoom Where WareIID=$1  and StoreRoomIID=$2;"),
            QStringLiteral(
                "Select Amount From Fn_StoreRoomWareStock($2) Fn_StoreRoomWareStock Where WareIID=$1;")),
        {QVariant::fromValue(room)})));
}

// Suggests a stock from what left this room, going back month by month from the business date
// until a month with issues is found, three at most. The older that month, the less it counts: its
// quantity is spread over 30, 60 or 90 days. 0 comes back when nothing went out in any of them.
int TWareElement::GetBestStock(const Guid &room, int days)
{
    days = std::max(days, 3);
    auto book = GetAccountBook();
    const TDateTime d = book ? book->GetBusinessDate() : TDateTime::today();
    int q = 0;
    GetStoreRoomOutQuantity(incMonth(d, -1), d, room, q);
    if (q > 0) {
        // With 20 pieces issued in the last month, 45 days ask for floor(20 * 1.5) = 30, 15 to 30
        // days for 20, and fewer days for 10. The lower bound of 1 matters when q is 1, since q /
        // 2 would be 0.
        if (days > 30)
            return int(std::floor(q * (double(days) / 30)));
        if (days >= 15)
            return q;
        return std::max(q / 2, 1);
    }
    // The month before the last one: it ends where the first span began. Here 20 pieces and 30
    // days give floor(20 * 0.5) = 10, and a single piece gives 0.
    TDateTime e = incMonth(d, -1);
    GetStoreRoomOutQuantity(incMonth(e, -1), e, room, q);
    if (q > 0)
        return int(std::floor(q * (double(days) / 60)));
    // One month further back, the same 20 pieces and 30 days come to floor(20 / 3) = 6.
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
        // Padding with four full-width spaces and cutting to four characters gives all labels the
        // same width: 总库 gets two such spaces, and a longer name keeps its first four characters.
        const QString label = (room->GetCaption() + QString(4, QChar(0x3000))).left(4);
        const Currency s = GetStoreRoomStockExact(room->GetID());
        if (!s.isZero())
            lines.append(line(label, s));
    }
    // No room holds the part. A single zero line takes the place of an empty text, and the
    // asterisk tells it from the line for a book with one room.
    if (lines.isEmpty())
        return line(QStringLiteral("库存*"), Currency());
    return lines.join(QStringLiteral("\r\n"));
}

Currency TWareElement::computeRecentInPrice()
{
    QHash<Guid, Currency> prices;
    auto c = GetSqlDataConn();
    // A missing connection, a failed query and a part that was never purchased all lead to the
    // same fallback, so the figure is always a price and never says that it is a substitute.
    if (!c || !RecentPurchasePrices(c.get(), GetID(), prices) || !prices.contains(GetID()))
        return GetInStandPrice();
    return prices.value(GetID());
}

namespace {

// A tied row: its price and where it came from.
struct TTiedRow
{
    Currency Price;
    QString ComeFrom;
};

// Among rows of one part posted at the same time: the row of the latest receipt (by the receipt's
// time, then its path), and within it the part's last line. Opening stock comes before any
// receipt; several of its rows give the highest price.
Currency untie(ISqlDataConn *conn, const Guid &ware, const QList<TTiedRow> &rows)
{
    // A row posted by a receipt has a ComeFrom path that begins with this GUID. Rows with another
    // beginning, such as opening stock, never become the latest receipt.
    const QString receipt = GUID_InStoreRoomManager.toString();
    struct TDocument
    {
        QString ComeFrom;
        QVariant Time;
        QString Lines;
    };
    std::optional<TDocument> latest;
    for (const TTiedRow &row : rows) {
        // A further row of the receipt that is already the latest needs no second query.
        if (!row.ComeFrom.startsWith(receipt) || (latest && latest->ComeFrom == row.ComeFrom))
            continue;
        TDocument doc{row.ComeFrom, {}, {}};
        // The path is the manager's GUID, then seven characters as in .items[, then the receipt's
        // GUID, which is 38 characters long with its braces.
        const Guid id = Guid::fromStringOrNull(row.ComeFrom.mid(receipt.size() + 7, 38));
        try {
            Ref<IRecordset> rs = conn->OpenBoundRecordset(
                {QStringLiteral("select EstablishTime, WareSetXML from VInStoreRoom where IID=$1;"),
                 {QVariant::fromValue(id)}});
            if (rs && !rs->Eof()) {
                doc.Time = rs->Value(0);
                doc.Lines = rs->Value(1).toString();
            }
        } catch (const std::exception &e) {
            // The receipt stays in the running, with neither a time nor lines to go by.
            LogFailure(Q_FUNC_INFO, e);
        }
        // Both times are brought to their storage text and compared as such. At equal times the
        // greater path wins, so the choice does not depend on the order in which the rows arrive.
        const auto later = [](const TDocument &a, const TDocument &b) {
            const QString ta = VariantToDateTime(a.Time).toStorageText();
            const QString tb = VariantToDateTime(b.Time).toStorageText();
            return ta != tb ? ta > tb : a.ComeFrom > b.ComeFrom;
        };
        if (!latest || later(doc, *latest))
            latest = doc;
    }
    // With a receipt among the rows, only its own prices are candidates; without one, all of them
    // are.
    QList<Currency> candidates;
    for (const TTiedRow &row : rows)
        if (!latest || row.ComeFrom == latest->ComeFrom)
            candidates << row.Price;
    if (latest) {
        // The part's last line in the receipt.
        std::optional<Currency> last;
        QXmlStreamReader xml(latest->Lines);
        const QString wareText = ware.toString();
        // Goes through the whole text and overwrites last at each hit, so the part's last line
        // with a readable price remains. GUIDs are compared without regard to case.
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement &&
                xml.attributes().value(QStringLiteral("WareIID")).compare(wareText, Qt::CaseInsensitive) == 0)
                if (auto price =
                        Currency::parse(xml.attributes().value(QStringLiteral("PerPrice")).toString()))
                    last = price;
        // The price of the line counts only if a posted row has it too. With the candidates 10 and
        // 12, a last line at 10 gives 10, while one at 11 gives the highest candidate, 12.
        if (last && candidates.contains(*last))
            return *last;
    }
    // There is at least one candidate: rows is not empty, and the latest receipt was taken from
    // one of them.
    return *std::max_element(candidates.begin(), candidates.end());
}

} // namespace

// A null ware asks for all parts at once, any other GUID for that part alone. prices gets an entry
// only for parts with a purchase row, so callers must test for it. False means no connection or a
// failed query, and prices is empty then.
bool RecentPurchasePrices(ISqlDataConn *conn, const Guid &ware, QHash<Guid, Currency> &prices)
{
    prices.clear();
    if (!conn)
        return false;
    // The latest purchase time per part, then every purchase row of that time: usually one a part.
    TBoundStatement statement{
        Format(
            QStringLiteral("select r.WareIID, r.PerPrice, r.ComeFrom from RWareIn r join (select WareIID, "
                           "max(EstablishTime) as LastTime from RWareIn where %0:s%1:s group by WareIID) m "
                           "on m.WareIID = r.WareIID and m.LastTime = r.EstablishTime where %2:s;"),
            {PurchaseRowsSQL(QString()), ware.isNull() ? QString() : QStringLiteral(" and WareIID=$1"),
             PurchaseRowsSQL(QStringLiteral("r."))}),
        {}};
    // $1 stands in the text only when a part is given, so its value is added under the same
    // condition.
    if (!ware.isNull())
        statement.Values << QVariant::fromValue(ware);
    // All rows are gathered by part before any tie is settled, because untie runs queries of its
    // own on the same connection.
    QHash<Guid, QList<TTiedRow>> rows;
    try {
        Ref<IRecordset> rs = conn->OpenBoundRecordset(statement);
        for (; rs && !rs->Eof(); rs->Next())
            rows[Guid::fromStringOrNull(rs->Value(0).toString())].append(
                {VariantToCurrency(rs->Value(1)), rs->Value(2).toString()});
    } catch (const std::exception &e) {
        LogFailure(Q_FUNC_INFO, e);
        return false;
    }
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        const QList<TTiedRow> &tied = it.value();
        // Tied rows that agree on the price need no look at their receipts; untie, with its query
        // per receipt, is left for those that differ.
        const bool one = std::all_of(tied.begin(), tied.end(),
                                     [&](const TTiedRow &r) { return r.Price == tied.first().Price; });
        prices.insert(it.key(), one ? tied.first().Price : untie(conn, it.key(), tied));
    }
    return true;
}

Currency TWareElement::GetRecentInPrice()
{
    return GetSmartBuff().GetCurrency(this, &TWareElement::computeRecentInPrice);
}

// Looks at purchase rows alone, so a transfer or other receipt at a different price does not move
// the limit. A part never purchased gives its reference purchase price.
Currency TWareElement::GetMaxInPrice()
{
    return priceOr(onWare(*this, QStringLiteral("Select Max(PerPrice) From RWareIn Where WareIID=$1 and ") +
                                     PurchaseRowsSQL(QString())),
                   GetInStandPrice());
}

Currency TWareElement::GetMinInPrice()
{
    return priceOr(onWare(*this, QStringLiteral("Select Min(PerPrice) From RWareIn Where WareIID=$1 and ") +
                                     PurchaseRowsSQL(QString())),
                   GetInStandPrice());
}

// The weighted purchase price as every list shows it: the book works it out, rounded once to the
// fen from the exact received figures, with the part's stock (null when nothing was received).
Currency TWareElement::computeInPerPrice()
{
    return priceOr(
        onWare(*this, SelectDialectSQL(QStringLiteral("Select PerPrice From QWareStoreAll Where WareIID=$1;"),
                                       QStringLiteral("Select PerPrice From Fn_WareAllStorage() "
                                                      "Fn_WareAllStorage Where WareIID=$1;"))),
        GetInStandPrice());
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
        return GetInStandPrice();
    try {
        // A price of 12.5 and a quantity of 2 go in as 125000 and 20000. The sum of the products
        // divided by the sum of the quantities, 2500000000 / 20000, is 125000 ten-thousandths,
        // which is 12.5 again. All receipts up to the date count, not purchases alone.
        Ref<IRecordset> rs = c->OpenBoundRecordset(onWare(
            *this,
            QStringLiteral("Select CAST(sum(CAST(round(PerPrice*10000) AS BIGINT)*CAST(round(Amount*10000) "
                           "AS BIGINT)) AS BIGINT), CAST(sum(CAST(round(Amount*10000) AS BIGINT)) AS BIGINT) "
                           "From RWareIn Where WareIID=$1 and (EstablishTime<=$2);"),
            {QVariant::fromValue(date)}));
        // Without receipts up to the date both sums are Null, although a row comes back; the
        // quantity is enough to tell.
        if (!rs || rs->Eof() || rs->Value(1).isNull())
            return GetInStandPrice();
        return RoundedQuotient(rs->Value(0).toLongLong(), rs->Value(1).toLongLong(), 4);
    } catch (const std::exception &e) {
        LogFailure(Q_FUNC_INFO, e);
        return GetInStandPrice();
    }
}

Currency TWareElement::GetMonthEndInPerPrice(int year, int month)
{
    // A month such as 13 is caught here, before its length is asked for. For February 2024 the
    // price is taken at 29 February, 23:59:59.999, so the last day counts in full.
    const QDate first(year, month, 1);
    if (!first.isValid())
        return GetInStandPrice();
    const auto end = TDateTime::encode(year, month, first.daysInMonth(), 23, 59, 59, 999);
    return end ? GetInPerPriceAt(*end) : GetInStandPrice();
}

Currency TWareElement::GetStoreRoomInPerPrice(const Guid &room)
{
    return priceOr(
        onWare(*this,
               SelectDialectSQL(QStringLiteral("Select InPrice From Fn_WareStorageByStoreRoom Where "
                                               "WareIID=$1 and StoreRoomIID=$2;"),
                                QStringLiteral("Select InPrice From Fn_WareStorageByStoreRoom() "
                                               "Fn_WareStorageByStoreRoom Where WareIID=$1 and "
                                               "StoreRoomIID=$2;")),
               {QVariant::fromValue(room)}),
        GetInStandPrice());
}

// Sale prices are those of sales issues only: a transfer or an assembly moves parts at their cost.
Currency TWareElement::GetOutPerPrice()
{
    // Weighted by quantity: 1 piece at 10 and 3 pieces at 20 give 70 / 4 = 17.5, not 15. Without
    // sales the sums are Null and the reference price is used.
    return priceOr(onWare(*this, QStringLiteral("Select sum(PerPrice*Amount)/sum(Amount) From RWareOut Where "
                                                "WareIID=$1 and ") +
                                     SalesIssueRowsSQL()),
                   GetOutStandPrice());
}

Currency TWareElement::GetMaxOutPrice()
{
    return priceOr(onWare(*this, QStringLiteral("Select Max(PerPrice) From RWareOut Where WareIID=$1 and ") +
                                     SalesIssueRowsSQL()),
                   GetOutStandPrice());
}

Currency TWareElement::GetMinOutPrice()
{
    return priceOr(onWare(*this, QStringLiteral("Select min(PerPrice) From RWareOut Where WareIID=$1 and ") +
                                     SalesIssueRowsSQL()),
                   GetOutStandPrice());
}

Currency TWareElement::GetRecentOutPrice()
{
    // The price of one row, the newest by EstablishTime, and not an average over the last sales.
    return priceOr(onWare(*this, QStringLiteral("Select PerPrice From RWareOut Where WareIID=$1 and ") +
                                     SalesIssueRowsSQL() +
                                     QStringLiteral(" order by EstablishTime Desc limit 1;")),
                   GetOutStandPrice());
}

// Like GetRecentOutPrice, but for sales to this customer alone. When there are none the reference
// price comes back, so the result does not tell whether the customer has bought the part before.
Currency TWareElement::GetOrganRecentOutPrice(const Guid &customer)
{
    return priceOr(
        onWare(*this,
               QStringLiteral("Select PerPrice  From RWareOut Where WareIID=$1 and CustomerIID=$2 and ") +
                   SalesIssueRowsSQL() + QStringLiteral(" order by EstablishTime Desc limit 1;"),
               {QVariant::fromValue(customer)}),
        GetOutStandPrice());
}

// The customer kept by the book is preferred over a fresh read. The answer may be null, and both
// callers then go by the reference price.
static Ref<ICustomerElement> customerOf(ISqlAccountBookElement *book, const Guid &customerId)
{
    Ref<ICustomerElement> customer;
    if (auto zq = ProductBookOf(book))
        customer = zq->GetCustomer(customerId);
    // Until the book keeps its customers, the customer is read from the book directly.
    if (!customer && book && !customerId.isNull())
        customer = LoadCustomer(book, customerId);
    return customer;
}

// Names the figures from which GetSuggestedOutPrice works out its price, so the rights to them can
// be checked before the suggestion is shown. The two switches over the price style have to stay in
// step.
QList<TPriceFigure> SuggestedSaleFigures(ISqlAccountBookElement *book, const Guid &customerId)
{
    Ref<ICustomerElement> customer = customerOf(book, customerId);
    switch (customer ? customer->GetPriceStyle() : 1) {
    case 1:
        return {TPriceFigure::ReferenceSale};
    case 2:
        return {TPriceFigure::Cost};
    default:
        // The customer's last price, or the reference price when he never bought the part.
        return {TPriceFigure::RecentSale, TPriceFigure::ReferenceSale};
    }
}

Currency TWareElement::GetSuggestedOutPrice(const Guid &customerId)
{
    Ref<ICustomerElement> customer = customerOf(GetAccountBook().get(), customerId);
    Currency price = GetOutStandPrice();
    if (customer) {
        // The rate is a percentage. A reference price of 12.3456 is raw 123456; at 85 per cent it
        // becomes 104937.6, rounded to 104938, and the last line makes that 10.49. The customer's
        // own last price is taken without the rate.
        const int64_t rate = customer->GetPriceRate();
        switch (customer->GetPriceStyle()) {
        case 1:
            price = Currency::fromRaw(divideHalfEven(GetOutStandPrice().raw() * rate, 100));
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
