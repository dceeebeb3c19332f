/*
 * Turns one document line into grid cells and list columns, checks what is typed into it, and
 * supplies a column table and a rule table for each line class. A column index first becomes a
 * TLineCol kind, and values, edits, flags and hints all branch on that kind. Typed input either
 * reaches its field or is kept as a refused entry, which is then shown, flagged, explained by its
 * reason and stopped by Validate. List columns take another path: a static table built by
 * ListTable calls back into ListValue. The tables are shared by the lines of a class and hold no
 * line state, so the line is passed to every call.
 */
#include "AdvWareRow.h"

#include "DocumentKinds.h"
#include "framework/comm/CellText.h"
#include "framework/comm/Conversation.h"
#include "framework/comm/StoredRange.h"
#include "framework/comm/TextUtils.h"
#include "framework/comm/TypedNumber.h"

namespace zq {

// ---- Shared behaviour ---------------------------------------------------------------------------

bool TAdvWareRowBase::getInterface(const Guid &iid, void **out)
{
    // A line priced at a figure the user may not see gives no amount to a total.
    if (iid == ISumAble::IID && !SeesOwnPrice())
        return false;
    if (answerInterfaces<IRowEx>(this, iid, out))
        return true;
    // A line class without a column table does not answer as a list item at all, so ListColumns()
    // decides both the interface and its contents.
    if (ListColumns() && answerInterfaces<IListItemEx>(this, iid, out))
        return true;
    return TWareRow::getInterface(iid, out);
}

// Translates a grid index into the kind of cell the rest of the class works with. An index outside
// the row, including the -1 that ColHint uses for the row header, becomes None instead of reading
// past an array.
TLineCol TAdvWareRowBase::ColKind(int column)
{
    // The order here is the order of the grid columns. RowColCount() must not exceed the length of
    // the array in use, six kinds here and seven in the one with the car model, because the range
    // check below relies on it alone.
    static const TLineCol comm[] = {TLineCol::Code,   TLineCol::Name,  TLineCol::Unit,
                                    TLineCol::Number, TLineCol::Price, TLineCol::Amount};
    static const TLineCol car[] = {TLineCol::Code,   TLineCol::Name,  TLineCol::Car,   TLineCol::Unit,
                                   TLineCol::Number, TLineCol::Price, TLineCol::Amount};
    if (column < 0 || column >= RowColCount())
        return TLineCol::None;
    return HasCarModel() ? car[column] : comm[column];
}

// The reverse of ColKind, found by search because positions depend on the line: Unit is column 2
// without a car model and column 3 with one. Returns -1 for a kind the line has no column for,
// such as Car on a line without a car model.
int TAdvWareRowBase::ColumnOf(TLineCol kind)
{
    for (int c = 0; c < RowColCount(); ++c)
        if (ColKind(c) == kind)
            return c;
    return -1;
}

QString TAdvWareRowBase::GetCaption()
{
    Ref<IWareElement> w = GetWare();
    return w ? w->GetCaption() : QString();
}

QString TAdvWareRowBase::RowColCaption(int column)
{
    switch (ColKind(column)) {
    case TLineCol::Code:
        return QStringLiteral("配件编号");
    case TLineCol::Name:
        return QStringLiteral("名称");
    case TLineCol::Car:
        return QStringLiteral("车型");
    case TLineCol::Unit:
        return QStringLiteral("单位");
    case TLineCol::Number:
        return QStringLiteral("数量");
    case TLineCol::Price:
        return QStringLiteral("单价");
    case TLineCol::Amount:
        return QStringLiteral("合计");
    default:
        return {};
    }
}

QVariant TAdvWareRowBase::RowColValue(int column)
{
    // Tested before anything else, so that neither a figure nor a refused text appears in a
    // withheld cell.
    if (withheldCell(ColKind(column)))
        return QString();
    switch (ColKind(column)) {
    case TLineCol::Code: {
        Ref<IWareElement> w = GetWare();
        // Without a part the cell keeps showing the code as it was typed, so the user can correct
        // it.
        return w ? w->GetSerialCode() : EnteredCode;
    }
    case TLineCol::Name: {
        Ref<IWareElement> w = GetWare();
        return w ? w->GetWareName() : QString();
    }
    case TLineCol::Car:
    case TLineCol::Unit:
    case TLineCol::Number:
    case TLineCol::Price:
        // A refused entry hides the field behind it: the cell shows the typed text while the field
        // still holds its last accepted value.
        if (const TRefusedEntry *refused = RefusedEntry(ColKind(column)))
            return refused->Text;
        switch (ColKind(column)) {
        case TLineCol::Car:
            return ApplyCar;
        case TLineCol::Unit:
            return UnitName;
        case TLineCol::Number:
            return QVariant::fromValue(Number);
        default:
            return QVariant::fromValue(PerPrice);
        }
    case TLineCol::Amount:
        return QVariant::fromValue(GetAmount());
    default:
        return QVariant();
    }
}

// Finds the slot that keeps a cell's refused text. Code, Name and Amount have none and give null;
// enterNumber and enterText dereference the result unchecked, so they may be called only for the
// four kinds listed here.
TAdvWareRowBase::TRefusedEntry *TAdvWareRowBase::refusedEntry(TLineCol kind)
{
    switch (kind) {
    case TLineCol::Number:
        return &refusedNumber_;
    case TLineCol::Price:
        return &refusedPrice_;
    case TLineCol::Unit:
        return &refusedUnit_;
    case TLineCol::Car:
        return &refusedCar_;
    default:
        return nullptr;
    }
}

const TAdvWareRowBase::TRefusedEntry *TAdvWareRowBase::RefusedEntry(TLineCol kind) const
{
    // The cast only lets the const and non-const callers share one lookup; nothing is changed
    // through it. A slot counts as refused only while its Reason is filled, which is why assigning
    // an empty entry is enough to withdraw a refusal.
    const TRefusedEntry *e = const_cast<TAdvWareRowBase *>(this)->refusedEntry(kind);
    return e && !e->Reason.isEmpty() ? e : nullptr;
}

// Puts a number into its field or records why it cannot. With Number at 5 and "abc" typed, Number
// stays 5 while the refused entry holds "abc" and its message; the next good entry replaces the
// field and empties the slot.
void TAdvWareRowBase::enterNumber(TLineCol kind, Currency &field, const QVariant &value)
{
    TRefusedEntry &refused = *refusedEntry(kind);
    // Values that already arrive as numbers skip the text rule. One that does not convert or
    // cannot be stored falls through and is judged by its text form, so it too can end as a
    // refused entry with a message.
    if (value.metaType() != QMetaType::fromType<QString>())
        if (const std::optional<Currency> c = currencyFromVariant(value); c && IsStorable(*c)) {
            field = *c;
            refused = {};
            return;
        }
    // Typed text: a number by the one rule every road shares, or kept as typed and refused (never
    // a default figure in its place).
    const QString text = value.toString();
    const TTypedNumber read = ReadTypedNumber(text, true);
    if (read.ok()) {
        field = *read.Value;
        refused = {};
    } else {
        refused = {text, NumberProblemMessage(RowColCaption(ColumnOf(kind)), text, read.Problem)};
    }
}

// Stores text only if it fits the byte limit in GBK, where a Chinese character takes two bytes: a
// limit of 10 holds five of them. Otherwise the field keeps its old text and the slot keeps the
// new one with the reason.
void TAdvWareRowBase::enterText(TLineCol kind, QString &field, const QString &text, int maxBytes)
{
    TRefusedEntry &refused = *refusedEntry(kind);
    if (QString reason = UnstorableGbkText(RowColCaption(ColumnOf(kind)), text, maxBytes);
        !reason.isEmpty()) {
        refused = {text, reason};
        return;
    }
    field = text;
    refused = {};
}

void TAdvWareRowBase::Clear()
{
    // The refused entries must go together with the fields. One left behind would cover the
    // emptied cell with old text and make Validate fail on it.
    TWareRow::Clear();
    refusedNumber_ = refusedPrice_ = refusedUnit_ = refusedCar_ = {};
}

// A refused quantity is not dropped here, since choosing a part does not answer how many are
// wanted; Validate goes on reporting it.
void TAdvWareRowBase::FillFromWare(IWareElement *ware)
{
    // The part's price, unit and car model replace refused texts.
    refusedPrice_ = refusedUnit_ = refusedCar_ = {};
    TWareRow::FillFromWare(ware);
}

// Takes a value entered into a grid cell. Only a code can change the part; the part's name and the
// computed amount are not editable, and values for them are ignored.
void TAdvWareRowBase::SetColValue(int column, const QVariant &value)
{
    switch (ColKind(column)) {
    case TLineCol::Code: {
        const QString text = value.toString();
        // Stored before the search, so that a code no part matches is still there for RowColValue
        // to show.
        EnteredCode = text;
        // Thirteen bytes is the length of an EAN-13 bar code: try that first.
        if (ToGbk(text).size() == 13) {
            // A miss is not final: the text goes on to the search by serial code, so a part whose
            // own code is thirteen bytes long is still found.
            if (Ref<IWareElement> w = FindWareByBarCode(text)) {
                SetWare(w.get());
                return;
            }
        }
        Ref<IWareElement> current = GetWare();
        // Entering the code of the part already on the line changes nothing, so leaving the cell
        // unedited does not set the part a second time.
        if (current && current->GetSerialCode() == text)
            return;
        // The result may be null, and SetWare is called with null then, so an unknown code does
        // not quietly leave the line with the earlier part.
        Ref<IWareElement> w = FindWareBySerialCode(text);
        SetWare(w.get());
        return;
    }
    case TLineCol::Car:
        enterText(TLineCol::Car, ApplyCar, value.toString(), kApplyCarBytes);
        return;
    case TLineCol::Unit:
        enterText(TLineCol::Unit, UnitName, value.toString(), kUnitNameBytes);
        return;
    case TLineCol::Number:
        enterNumber(TLineCol::Number, Number, value);
        return;
    case TLineCol::Price:
        // A price the user may not see stays the one the program put in.
        if (!withheldCell(TLineCol::Price))
            enterNumber(TLineCol::Price, PerPrice, value);
        return;
    default:
        return;
    }
}

// Code and Name answer 1 only while the line has no part, and Price answers 2 only once it has one
// and the user may see the price. Other cells answer 0; TOutAdvWareRow extends this for the
// quantity.
int TAdvWareRowBase::GetColEditStyle(int column)
{
    const TLineCol kind = ColKind(column);
    const bool part = hasWare();
    if ((kind == TLineCol::Code || kind == TLineCol::Name) && !part)
        return 1;
    if (kind == TLineCol::Price && part && !withheldCell(kind))
        return 2;
    return 0;
}

// Decides whether the line can be accepted and, if not, which column to point at; column is left
// untouched on success. Only refused entries, a missing part and a zero quantity fail here. The
// flags and hints of the rule tables are not consulted, so a price marked as invalid does not stop
// the line.
bool TAdvWareRowBase::Validate(int &column)
{
    // Refused entries come first because their fields still hold older values that would otherwise
    // pass. The order sets which one is reported: with both quantity and price refused, it is the
    // quantity.
    for (const TLineCol kind : {TLineCol::Unit, TLineCol::Car, TLineCol::Number, TLineCol::Price})
        if (RefusedEntry(kind)) {
            column = ColumnOf(kind);
            return false;
        }
    if (hasWare() && !Number.isZero())
        return true;
    // A missing part is reported on the quantity column too, not on the code column.
    column = ColumnOf(TLineCol::Number);
    return false;
}

// An exact text comparison with the part's own unit. A line without a part never differs, so the
// unit cell stays quiet and the code cell carries the error.
bool TAdvWareRowBase::unitDiffers()
{
    Ref<IWareElement> w = GetWare();
    return w && w->GetUnitName() != UnitName;
}

bool TAdvWareRowBase::carDiffers()
{
    Ref<IWareElement> w = GetWare();
    return w && w->GetApplyFor() != ApplyCar;
}

// The flags of a cell no rule checks.
static int plainFlags(TLineCol kind)
{
    switch (kind) {
    case TLineCol::Number:
        return cfNumber;
    case TLineCol::Price:
        return cfCurrency;
    case TLineCol::Amount:
        return cfCurrency | cfMoneyGrid;
    default:
        return cfText;
    }
}

const TAdvWareRowBase::TLineRules &TAdvWareRowBase::Rules()
{
    // Static because a reference is returned. A class that does not override Rules() gets no cell
    // checks and no row hint from this empty table.
    static const TLineRules none;
    return none;
}

// Combines the sources in a fixed order: a refused entry outranks the rule table, and withholding
// strips whatever the rules gave, since an invalid mark on a concealed price would say something
// about it.
int TAdvWareRowBase::ColFlags(int column)
{
    const TLineCol kind = ColKind(column);
    if (RefusedEntry(kind))
        return plainFlags(kind) | cfInvalid | cfRefused;
    int flags = plainFlags(kind);
    // The first entry for the column that has a Flags function wins, and its result replaces the
    // plain flags instead of adding to them, so a rule must return the complete set. An entry
    // without Flags is passed over, which lets one entry give a cell its flags and a later one its
    // hint.
    for (const TCellRule &rule : Rules().Cells)
        if (rule.Col == kind && rule.Flags) {
            flags = rule.Flags(*this);
            break;
        }
    // A withheld amount keeps its column's mark: the total under it is withheld too.
    return withheldCell(kind) ? cfWithheld | (flags & cfSummable) : flags;
}

QString TAdvWareRowBase::ColHint(int column)
{
    const TLineCol kind = ColKind(column);
    // Only -1 asks for the row header's hint. Other indexes outside the row get no text, and
    // neither does the header of a class without a RowHint.
    if (kind == TLineCol::None) {
        const auto rowHint = Rules().RowHint;
        return column == -1 && rowHint ? rowHint(*this) : QString();
    }
    // Must stay ahead of the refused entry and the rules: their texts can name the price or its
    // bounds.
    if (withheldCell(kind))
        return {};
    if (const TRefusedEntry *refused = RefusedEntry(kind))
        return refused->Reason;
    for (const TCellRule &rule : Rules().Cells)
        if (rule.Col == kind && rule.Hint)
            return rule.Hint(*this);
    return {};
}

// price > 1.1 x cost and price < 0.8 x cost, compared exactly in ten-thousandths.
static bool above110(Currency price, Currency cost)
{
    // Whole numbers keep the limit free of rounding. At cost 10.00 (raw 100000), a price of 11.00
    // gives 1100000 on both sides and passes, while 11.0001 gives 1100010 and is above. At cost 0
    // every positive price counts as above.
    return price.raw() * 10 > cost.raw() * 11;
}
// At cost 10.00 the limit is 8.00: 80000 * 10 equals 100000 * 8, so 8.00 itself is not below and
// 7.9999 is.
static bool below80(Currency price, Currency cost)
{
    return price.raw() * 10 < cost.raw() * 8;
}
static Currency larger(Currency a, Currency b)
{
    return a < b ? b : a;
}

// The larger of the figures the user may see; none when he sees neither. A bound the user may not
// see checks nothing: a hint that came and went with it would tell him the figure.
std::optional<Currency> TAdvWareRowBase::seenBound(std::initializer_list<TPriceFigure> figures)
{
    // Empty means that there is no bound to check against, which differs from a bound of 0. With
    // cost 10 and sale price 15, a user who sees both gets 15, one who sees only the cost gets 10,
    // and one who sees neither gets nothing.
    std::optional<Currency> bound;
    Ref<IWareElement> w = GetWare();
    if (!w)
        return bound;
    // A line that knows no user (one made apart from a book) is checked against every figure.
    const bool user = knowsUser();
    for (const TPriceFigure f : figures) {
        if (user && !Sees(f))
            continue;
        // The last branch takes every figure other than the first two as the sale price, so a new
        // kind of TPriceFigure needs its own branch here.
        const Currency v = f == TPriceFigure::Cost                ? GetWareCost()
                           : f == TPriceFigure::ReferencePurchase ? w->GetInStandPrice()
                                                                  : w->GetOutStandPrice();
        bound = bound ? larger(*bound, v) : v;
    }
    return bound;
}

// Grades a purchase price against the cost: at cost 10, a price of 11.50 is invalid, 7.50 is only
// marked, and 8.00 to 11.00 is plain. A negative price is invalid even when the user may not see
// the cost, because that test reveals nothing.
int TAdvWareRowBase::purchasePriceFlags()
{
    if (!hasWare())
        return cfCurrency;
    const std::optional<Currency> cost = seenBound({TPriceFigure::Cost});
    if (PerPrice < Currency() || (cost && above110(PerPrice, *cost)))
        return cfCurrency | cfInvalid;
    if (cost && below80(PerPrice, *cost))
        return cfCurrency | cfMarked;
    return cfCurrency;
}

// Repeats the tests of purchasePriceFlags in the same order, so that a coloured cell has a
// matching explanation. A limit changed in one must be changed in the other.
QString TAdvWareRowBase::purchasePriceHint()
{
    if (!hasWare())
        return {};
    if (PerPrice < Currency())
        return QStringLiteral("价格不能为负数");
    const std::optional<Currency> cost = seenBound({TPriceFigure::Cost});
    // The texts are Format patterns with one %m for the cost and doubled percent signs. When the
    // cost must not be named, %m is replaced first and the text still goes through Format without
    // arguments, so that the doubled signs are resolved in both cases.
    QString text;
    if (cost && above110(PerPrice, *cost))
        text = QStringLiteral("价格超过平均订货价格(%m)10%%\r\n请核实价格");
    else if (cost && below80(PerPrice, *cost))
        text = QStringLiteral("价格低于平均订货价格(%m)80%%\r\n请核实价格");
    else
        return {};
    // A line that knows no user names no cost.
    if (!Sees(TPriceFigure::Cost))
        return Format(QString(text).replace(QStringLiteral("%m"), ConcealedCellText()), {});
    return Format(text, {cost->toDouble()});
}

// The lower bound is the larger of cost and reference purchase price, the upper one five times the
// larger of sale price and cost. With cost 10, reference purchase price 12 and sale price 20, a
// price under 12 is too low and one over 100 too high. A bound the user may not see is left out.
QString TAdvWareRowBase::salePriceHint()
{
    if (!hasWare())
        return {};
    const auto low = seenBound({TPriceFigure::Cost, TPriceFigure::ReferencePurchase});
    const auto high = seenBound({TPriceFigure::ReferenceSale, TPriceFigure::Cost});
    if (low && PerPrice < *low)
        return QStringLiteral("价格过低");
    if (high && PerPrice > *high * 5)
        return QStringLiteral("价格过高");
    return {};
}

// Compares the quantity with the stock of the part. With 5 in stock, 8 gives the shortage text
// naming 5, and 3 gives okText with 5 put in for its %s. An empty okText means that a sufficient
// stock needs no hint.
QString TAdvWareRowBase::outNumberHint(const QString &okText)
{
    if (!hasWare())
        return {};
    if (Number < Currency(1))
        return QStringLiteral("出库数量不能为负数或零");
    const Currency stock = GetWareStock();
    if (Number > stock)
        return Format(QStringLiteral("现有库存量%s不足以出库"), {CurrToStr(stock)});
    return okText.isEmpty() ? QString() : Format(okText, {CurrToStr(stock)});
}

// A remark on the line takes precedence over the part's own hint.
QString TAdvWareRowBase::rowHeaderHint()
{
    if (!Comments.isEmpty())
        return Comments;
    Ref<IWareElement> w = GetWare();
    return w ? w->GetHint() : QString();
}

// True also when the line's price stands for no protected figure or no user is known. The list
// columns marked R::Own and the ISumAble answer both depend on it, so a hidden price does not
// reappear through a total.
bool TAdvWareRowBase::SeesOwnPrice()
{
    const std::optional<TPriceFigure> figure = OwnPriceFigure();
    return !figure || !knowsUser() || Sees(*figure);
}

// Needs both a book and a user logged in to it. Without them seenBound checks against all figures
// it is given, while purchasePriceHint still keeps the cost out of its text.
bool TAdvWareRowBase::knowsUser()
{
    Ref<ISqlAccountBookElement> book = AccountBook();
    return book && book->GetLoginUser();
}

// ---- List columns -------------------------------------------------------------------------------

int TAdvWareRowBase::ListColCount()
{
    // The ListCol methods all allow for a null table and answer neutrally then: no columns, empty
    // texts and values, no flags, and -1 for hidden, the same answer ListTable sets for an index
    // outside the table.
    const TListColumns *cols = ListColumns();
    return cols ? cols->Count() : 0;
}

QString TAdvWareRowBase::ListColCaption(int column)
{
    const TListColumns *cols = ListColumns();
    return cols ? cols->Caption(column) : QString();
}

int TAdvWareRowBase::ListColumnHidden(int column)
{
    const TListColumns *cols = ListColumns();
    return cols ? cols->Hidden(column) : -1;
}

int TAdvWareRowBase::ListColFlags(int column)
{
    const TListColumns *cols = ListColumns();
    return cols ? cols->Flags(*this, column) : 0;
}

QVariant TAdvWareRowBase::ListColValue(int column)
{
    const TListColumns *cols = ListColumns();
    return cols ? cols->Value(*this, column) : QVariant();
}

// Works in two stages. The first switch covers what the line itself holds, so those columns are
// filled even without a part; what remains is read from the part and is an empty text when there
// is none.
QVariant TAdvWareRowBase::ListValue(V value)
{
    auto money = [](Currency c) { return QVariant::fromValue(c); };
    switch (value) {
    case V::LineCar:
        return ApplyCar;
    case V::Unit:
        return UnitName;
    case V::Number:
        return money(Number);
    case V::Price:
        return money(PerPrice);
    case V::Amount:
        return money(GetAmount());
    case V::Comments:
        return Comments;
    case V::Blank:
        return QString();
    default:
        break;
    }
    Ref<IWareElement> w = GetWare();
    if (!w)
        return QString();
    switch (value) {
    case V::SerialCode:
        return w->GetSerialCode();
    case V::FactorySN:
        return w->GetFactorySN();
    case V::WareName:
        return w->GetWareName();
    case V::OtherDeploy:
        return w->GetOtherDeploy();
    case V::Manufacturer:
        return w->GetManufacturerName();
    case V::WareCar:
        return w->GetApplyFor();
    case V::BarCode:
        return w->GetBarCode();
    case V::PathText: {
        // The path is an optional ability of a part, asked for at run time; a part that does not
        // offer it gives an empty text.
        Ref<IPathTextAble> p = query<IPathTextAble>(w);
        return p ? p->GetPathText() : QString();
    }
    case V::Stock:
        return QVariant::fromValue(w->GetStockExact());
    case V::Cost:
        return money(w->GetInPerPrice());
    case V::CostTotal:
        return money(w->GetInPerPrice() * Number);
    case V::Margin:
        // The margin of the whole line, not of one piece: price 12, cost 10 and quantity 3 give 6.
        return money((PerPrice - w->GetInPerPrice()) * Number);
    case V::MarginRatio: {
        const Currency cost = w->GetInPerPrice();
        // Guards the division. The column then holds a text instead of a number, so code that
        // reads it must not expect a numeric value.
        if (cost.isZero())
            return QStringLiteral("DIV0");
        // The margin relative to the cost, as a fraction: price 12 at cost 10 gives 0.2.
        return PerPrice.toDouble() / cost.toDouble() - 1.0;
    }
    case V::OutPrice:
        return money(w->GetOutStandPrice());
    case V::OutPriceTotal:
        return money(w->GetOutStandPrice() * Number);
    case V::Discount: {
        const Currency out = w->GetOutStandPrice();
        if (out.isZero())
            return QStringLiteral("DIV0");
        // The price as a fraction of the reference sale price: 9 against 12 gives 0.75, so a
        // smaller value means a larger discount.
        return PerPrice.toDouble() / out.toDouble();
    }
    case V::AssemblyCost:
        return money(w->GetAssemblyCostPrice());
    default:
        return QString();
    }
}

using V = TAdvWareRowBase::V;

using R = TAdvWareRowBase::R;
using TListCol = TAdvWareRowBase::TListCol;

// Builds the column table of a line class from its short description. List order becomes column
// index, so inserting an entry moves all columns after it.
TAdvWareRowBase::TListColumns TAdvWareRowBase::ListTable(const QList<TListCol> &cols)
{
    TAdvWareRowBase::TListColumns table;
    table.OutsideFlags = 0;
    table.OutsideHidden = -1;
    table.OutsideValue = QVariant();
    for (const TListCol &c : cols) {
        // Copies the value selector into the function, because the table outlives both the loop
        // and the list it was built from.
        auto value = [v = c.value](TAdvWareRowBase &line) { return line.ListValue(v); };
        using Column = TRowColumn<TAdvWareRowBase>;
        // The right decides how a column is concealed: not at all, by one fixed price figure, or
        // line by line. A right without a case here would silently leave its column out and shift
        // the following ones.
        switch (c.right) {
        case R::None:
            table.Columns << Column{c.caption, value, c.flags, !c.shown};
            break;
        case R::Cost:
        case R::ReferenceSale:
            table.Columns << Column::Figure(c.caption, value, c.flags, !c.shown,
                                            c.right == R::Cost ? TPriceFigure::Cost
                                                               : TPriceFigure::ReferenceSale);
            break;
        case R::Own:
            // The last kind needs a function because the figure behind a line's own price depends
            // on the line. The empty entries before it only fill the members in between, so this
            // list must follow the member order of the column type.
            table.Columns << Column{c.caption,
                                    value,
                                    c.flags,
                                    !c.shown,
                                    {},
                                    0,
                                    [](TAdvWareRowBase &line) { return line.SeesOwnPrice(); }};
            break;
        }
    }
    return table;
}

// Columns 0-8 of receipt, issue and quotation lines.
static QList<TListCol> partColumns()
{
    // Two car columns are listed on purpose: one holds the model entered on the line, the other
    // the part's own, and the two may differ. Columns added by the callers start at index 9.
    return {{"配件编号", V::SerialCode, true, cfText, R::None},
            {"工厂编码", V::FactorySN, false, cfText, R::None},
            {"名称", V::WareName, true, cfText, R::None},
            {"规格型号", V::OtherDeploy, false, cfText, R::None},
            {"产地", V::Manufacturer, false, cfText, R::None},
            {"车型", V::LineCar, true, cfText, R::None},
            {"适用车型", V::WareCar, false, cfText, R::None},
            {"商品条码", V::BarCode, false, cfText, R::None},
            {"配件路径", V::PathText, false, cfText, R::None}};
}

// The amount column carries bit 1 besides its display flags.
inline constexpr int cfAmountMark = 0x1;

const TAdvWareRowBase::TListColumns *TInAdvWareRow::ListColumns()
{
    // Built on the first call and kept for the life of the program, so the returned pointer stays
    // valid. The entries after the shared ones take indexes 9 to 16.
    static const TListColumns cols =
        ListTable(partColumns() +
                  QList<TListCol>{{"库存数", V::Stock, false, cfNumber, R::None},
                                  {"成本价", V::Cost, false, cfCurrency, R::Cost},
                                  {"成本合计", V::CostTotal, false, cfCurrency | cfSummable, R::Cost},
                                  {"单位", V::Unit, true, cfText, R::None},
                                  {"数量", V::Number, true, cfNumber | cfSummable, R::None},
                                  {"单价", V::Price, true, cfCurrency, R::Own},
                                  {"合计", V::Amount, true, cfCurrency | cfSummable | cfAmountMark, R::Own},
                                  {"备注", V::Comments, false, cfText, R::None}});
    return &cols;
}

const TAdvWareRowBase::TListColumns *TOutAdvWareRow::ListColumns()
{
    // Margin columns need the purchase-price right because the cost follows from them: price 12
    // less a margin of 2 for one piece is 10. For the same reason the discount needs the
    // sale-price right, as 9 divided by 0.75 gives 12.
    static const TListColumns cols =
        ListTable(partColumns() +
                  QList<TListCol>{{"单位", V::Unit, true, cfText, R::None},
                                  {"库存数", V::Stock, false, cfNumber, R::None},
                                  {"数量", V::Number, true, cfNumber | cfSummable, R::None},
                                  {"单价", V::Price, true, cfCurrency, R::Own},
                                  {"合计", V::Amount, true, cfCurrency | cfSummable | cfAmountMark, R::Own},
                                  {"成本价", V::Cost, false, cfCurrency, R::Cost},
                                  {"成本合计", V::CostTotal, false, cfCurrency | cfSummable, R::Cost},
                                  {"毛利", V::Margin, false, cfCurrency | cfSummable, R::Cost},
                                  {"毛利率", V::MarginRatio, false, cfNumber | cfPercent, R::Cost},
                                  {"参考单价", V::OutPrice, false, cfCurrency, R::ReferenceSale},
                                  {"销售折扣", V::Discount, false, cfNumber | cfPercent, R::ReferenceSale},
                                  {"备注", V::Comments, false, cfText, R::None}});
    return &cols;
}

const TAdvWareRowBase::TListColumns *TQuotationAdvWareRow::ListColumns()
{
    // The two starred columns take V::Blank and stay empty on every line, with or without a part;
    // being empty, they need no right.
    static const TListColumns cols =
        ListTable(partColumns() +
                  QList<TListCol>{{"库存数", V::Stock, false, cfNumber, R::None},
                                  {"单位", V::Unit, true, cfText, R::None},
                                  {"数量", V::Number, true, cfNumber | cfSummable, R::None},
                                  {"成本价", V::Cost, false, cfCurrency, R::Cost},
                                  {"成本合计", V::CostTotal, false, cfCurrency | cfSummable, R::Cost},
                                  {"单价", V::Price, true, cfCurrency, R::Own},
                                  {"合计", V::Amount, true, cfCurrency | cfSummable | cfAmountMark, R::Own},
                                  {"单价*", V::Blank, false, cfCurrency, R::None},
                                  {"合计*", V::Blank, false, cfCurrency, R::None},
                                  {"备注", V::Comments, false, cfText, R::None}});
    return &cols;
}

const TAdvWareRowBase::TListColumns *TMoveAdvWareRow::ListColumns()
{
    // Written out in full instead of starting from partColumns(), because these lines list only
    // the part's car model and not one of their own. Its columns therefore have other indexes than
    // those of the other documents.
    static const TListColumns cols =
        ListTable({{"配件编号", V::SerialCode, true, cfText, R::None},
                   {"工厂编码", V::FactorySN, false, cfText, R::None},
                   {"名称", V::WareName, true, cfText, R::None},
                   {"规格型号", V::OtherDeploy, false, cfText, R::None},
                   {"产地", V::Manufacturer, false, cfText, R::None},
                   {"车型", V::WareCar, false, cfText, R::None},
                   {"商品条码", V::BarCode, false, cfText, R::None},
                   {"配件路径", V::PathText, false, cfText, R::None},
                   {"单位", V::Unit, true, cfText, R::None},
                   {"数量", V::Number, true, cfNumber | cfSummable, R::None},
                   {"库存数", V::Stock, false, cfNumber, R::None},
                   {"单价", V::Price, true, cfCurrency, R::Own},
                   {"合计", V::Amount, true, cfCurrency | cfSummable, R::Own},
                   {"成本价", V::Cost, false, cfCurrency, R::Cost},
                   {"成本合计", V::CostTotal, false, cfCurrency | cfSummable, R::Cost},
                   {"销价", V::OutPrice, false, cfCurrency, R::ReferenceSale},
                   {"销价合计", V::OutPriceTotal, false, cfCurrency | cfSummable, R::ReferenceSale},
                   {"备注", V::Comments, false, cfText, R::None}});
    return &cols;
}

// Assembly lines show their figures as the other kinds do: money with its decimals, quantities
// and amounts summed under the table. The weighted purchase price is withheld like everywhere
// else from users without the purchase-price right.
static const TAdvWareRowBase::TListColumns *assemblyColumns()
{
    static const TAdvWareRowBase::TListColumns cols =
        TAdvWareRowBase::ListTable({{"配件编号", V::SerialCode, true, cfText, R::None},
                                    {"名称", V::WareName, true, cfText, R::None},
                                    {"规格型号", V::OtherDeploy, false, cfText, R::None},
                                    {"产地", V::Manufacturer, false, cfText, R::None},
                                    {"商品条码", V::BarCode, false, cfText, R::None},
                                    {"库存数", V::Stock, false, cfNumber, R::None},
                                    {"成本价", V::Cost, false, cfCurrency, R::Cost},
                                    {"装配成本", V::AssemblyCost, false, cfCurrency, R::Cost},
                                    {"单位", V::Unit, true, cfText, R::None},
                                    {"数量", V::Number, true, cfNumber | cfSummable, R::None},
                                    {"单价", V::Price, true, cfCurrency, R::Own},
                                    {"合计", V::Amount, true, cfCurrency | cfSummable, R::Own},
                                    {"备注", V::Comments, false, cfText, R::None}});
    return &cols;
}

const TAdvWareRowBase::TListColumns *TAssemblyFromAdvWareRow::ListColumns()
{
    // Both sides of an assembly use the same table, so a column changed for one changes for the
    // other.
    return assemblyColumns();
}
const TAdvWareRowBase::TListColumns *TAssemblyToAdvWareRow::ListColumns()
{
    return assemblyColumns();
}

// ---- Car lines ----------------------------------------------------------------------------------

bool TAdvCarWareRow::getInterface(const Guid &iid, void **out)
{
    // Requests for other interfaces go on to the base, so its refusal to give a concealed amount
    // to a total holds for car lines too.
    return answerInterfaces<ICarWareRow, IContextMenuAble>(this, iid, out) ||
           TAdvWareRowBase::getInterface(iid, out);
}

int TAdvCarWareRow::GetColEditStyle(int column)
{
    return TAdvWareRowBase::GetColEditStyle(column);
}

HResult TAdvCarWareRow::GetMenuItems(TMenuItemDynArray &items, const Guid &, TNotifyEvent onChanged)
{
    menuNotify_ = std::move(onChanged); // kept for the caller; the memo command does not call it
    // A menu must not keep a deleted line alive, hence the weak reference. The lambda holds a bare
    // this, which is valid only as long as the line exists. The command is appended, so entries
    // already in items stay.
    WeakRef<IInterface> weak(self());
    items.append(MenuCommandWhile(weak, QStringLiteral("设置行备注"), [this] { EditRowMemo(); }));
    return S_OK;
}

bool TAdvCarWareRow::EditRowMemo()
{
    Ref<IWareElement> w = GetWare();
    const QString caption =
        w ? w->GetSerialCode() + QStringLiteral("  ") + w->GetWareName() : QStringLiteral("设置备注");
    // Edits a copy, so cancelling leaves the remark as it was. The result says that the user
    // confirmed, not that the text changed.
    QString text = Comments;
    if (!AskTheUserForText(caption, QStringLiteral("请输入备注信息"), text))
        return false;
    Comments = text;
    return true;
}

int TOutAdvWareRow::GetColEditStyle(int column)
{
    // Adds the quantity cell to the cells that answer 2 once a part is chosen; the other cells
    // follow the shared rule.
    if (ColKind(column) == TLineCol::Number && hasWare())
        return 2;
    return TAdvCarWareRow::GetColEditStyle(column);
}

// ---- The checks of the grid cells ---------------------------------------------------------------

// The checks the line classes' rules are made of.
struct TLineChecks
{
    using L = TAdvWareRowBase;
    using Cells = QList<TAdvWareRowBase::TCellRule>;
    // Most text cells differ only in their condition. The flag is a parameter so that a deviation
    // can be marked instead of counted as invalid, as unitMarkedFlags does.
    static int text(bool invalid, int flag = cfInvalid) { return invalid ? cfText | flag : cfText; }

    static int codeFlags(L &l) { return text(!l.hasWare()); }
    static QString codeHint(L &l) { return l.hasWare() ? QString() : l.invalidCodeHint(); }
    static int carFlags(L &l) { return text(l.carDiffers()); }
    static QString carHint(L &l) { return l.carDiffers() ? QStringLiteral("使用车型错误") : QString(); }
    static int unitFlags(L &l) { return text(l.unitDiffers()); }
    static int unitMarkedFlags(L &l) { return text(l.unitDiffers(), cfMarked); }
    static QString unitHint(L &l) { return l.unitDiffers() ? QStringLiteral("单位不正确") : QString(); }

    static int summedNumber(L &) { return cfNumber | cfSummable; }
    static int summedAmount(L &) { return cfCurrency | cfSummable | cfMoneyGrid; }
    // A line without a part is not blamed for its quantity; its code cell already shows what is
    // missing.
    static bool zeroNumber(L &l) { return l.hasWare() && l.Number.isZero(); }
    static int numberFlags(L &l) { return cfNumber | cfSummable | (zeroNumber(l) ? cfInvalid : 0); }
    static QString numberHint(L &l) { return zeroNumber(l) ? QStringLiteral("数量不能为0") : QString(); }
    static int stockNumberFlags(L &l)
    {
        // With 5 in stock, a quantity of 0 or 8 is invalid and 3 is not. Without a part there is
        // no stock to compare with, and the cell stays plain.
        const bool bad = l.hasWare() && (l.Number.isZero() || l.Number > l.GetWareStock());
        return cfNumber | cfSummable | (bad ? cfInvalid : 0);
    }
    static QString rawNumberHint(L &l) { return l.outNumberHint({}); }
    static QString issueNumberHint(L &l) { return l.outNumberHint(QStringLiteral("现有库存量 %s")); }
    // Differs from the issue hint only in its wording, which calls the stock a total.
    static QString quotedNumberHint(L &l) { return l.outNumberHint(QStringLiteral("现有总库存量 %s")); }

    static int purchasePriceFlags(L &l) { return l.purchasePriceFlags(); }
    static QString purchasePriceHint(L &l) { return l.purchasePriceHint(); }
    static QString salePriceHint(L &l) { return l.salePriceHint(); }
    // Sale prices of issues: a price above 0, not below the reference purchase price and not
    // below the cost is fine unless it is above five times the larger of sale price and cost.
    static int issuePriceFlags(L &l)
    {
        if (!l.hasWare())
            return cfCurrency;
        const auto low = l.seenBound({TPriceFigure::Cost, TPriceFigure::ReferencePurchase});
        const auto high = l.seenBound({TPriceFigure::ReferenceSale, TPriceFigure::Cost});
        // With cost 10, reference purchase price 12 and sale price 20, 11 is invalid, 12 to 100 is
        // plain and 101 is marked. A user who may see none of these figures gets only the test
        // against zero.
        if (!(l.PerPrice > Currency()) || (low && l.PerPrice < *low))
            return cfCurrency | cfInvalid;
        return high && l.PerPrice > *high * 5 ? cfCurrency | cfMarked : cfCurrency;
    }
    // Quotations hold their prices to the same bounds, any breach invalid.
    static int quotedPriceFlags(L &l)
    {
        if (!l.hasWare())
            return cfCurrency;
        const auto low = l.seenBound({TPriceFigure::Cost, TPriceFigure::ReferencePurchase});
        const auto high = l.seenBound({TPriceFigure::ReferenceSale, TPriceFigure::Cost});
        // With the same figures 101 is invalid here, where an issue line only marks it.
        const bool bad =
            l.PerPrice <= Currency() || (low && l.PerPrice < *low) || (high && l.PerPrice > *high * 5);
        return cfCurrency | (bad ? cfInvalid : 0);
    }

    // Assembly models check their cells more loosely than the documents.
    static QString modelUnitHint(L &l) { return l.unitDiffers() ? QStringLiteral("单位错误") : QString(); }
    static QString modelNumberHint(L &l)
    {
        return l.hasWare() && l.Number < Currency(1) ? QStringLiteral("数量小于1") : QString();
    }
    static QString modelPriceHint(L &l)
    {
        return l.hasWare() && l.PerPrice <= Currency() ? QStringLiteral("价格不正确") : QString();
    }
    // A kit's code and name say when the part has no assembly model.
    static QString kitHint(L &l, bool code)
    {
        Ref<IWareElement> w = l.GetWare();
        // Without a part only the code cell speaks, so the same error is not explained twice. A
        // part without a model is named in both cells.
        if (!w)
            return code ? l.invalidCodeHint() : QString();
        if (!w->IsAssembly())
            return Format(QStringLiteral("%s没有设定装配模板"), {w->GetCaption()});
        return {};
    }
    static QString kitCodeHint(L &l) { return kitHint(l, true); }
    static QString kitNameHint(L &l) { return kitHint(l, false); }

    static QString rowHeaderHint(L &l) { return l.rowHeaderHint(); }
    // Shows the remark only. Unlike rowHeaderHint it does not fall back to the part's own hint
    // when the line has none.
    static QString memoHint(L &l)
    {
        return l.Comments.isEmpty() ? QString() : Format(QStringLiteral("该行备注:\r\n%s"), {l.Comments});
    }

    // Assembly models and assemblies sum their quantities and amounts in the grid's foot row.
    static Cells summed()
    {
        // These entries have no hint, so ColHint passes over them and a later entry for the same
        // column can supply one.
        return {{TLineCol::Number, summedNumber, nullptr}, {TLineCol::Amount, summedAmount, nullptr}};
    }
    // The documents' code, unit and amount cells, the unit flagged by unit.
    static Cells checked(int (*unit)(L &))
    {
        // The unit check is a parameter because receipts only mark a differing unit, while the
        // other documents using this list call it invalid.
        return {{TLineCol::Code, codeFlags, codeHint},
                {TLineCol::Unit, unit, unitHint},
                {TLineCol::Amount, summedAmount, nullptr}};
    }
    // The car model and the part's own checks of the lines with a car-model column.
    static Cells car(int (*number)(L &), QString (*numberHint)(L &), int (*price)(L &),
                     QString (*priceHint)(L &))
    {
        return {{TLineCol::Car, carFlags, carHint},
                {TLineCol::Number, number, numberHint},
                {TLineCol::Price, price, priceHint}};
    }
};

using C = TLineChecks;

const TAdvWareRowBase::TLineRules &TAdvCommWareRow::Rules()
{
    // The hints here come without flags of their own: a quantity of 0 explains itself when pointed
    // at, but its cell is not coloured. No row hint is given, so the row header stays silent.
    static const TLineRules rules{C::summed() + C::Cells{{TLineCol::Unit, nullptr, C::modelUnitHint},
                                                         {TLineCol::Number, nullptr, C::modelNumberHint},
                                                         {TLineCol::Price, nullptr, C::modelPriceHint}}};
    return rules;
}

const TAdvWareRowBase::TLineRules &TMoveAdvWareRow::Rules()
{
    // Has no car check, in keeping with its columns, and holds the price to the cost like a
    // purchase.
    static const TLineRules rules{
        C::checked(C::unitFlags) + C::Cells{{TLineCol::Number, C::numberFlags, C::numberHint},
                                            {TLineCol::Price, C::purchasePriceFlags, C::purchasePriceHint}},
        C::rowHeaderHint};
    return rules;
}

const TAdvWareRowBase::TLineRules &TAssemblyFromAdvWareRow::Rules()
{
    // Parts used up are checked like goods going out, against stock and sale price bounds, but by
    // hints alone; the flags only provide for the sums.
    static const TLineRules rules{C::summed() + C::Cells{{TLineCol::Unit, nullptr, C::unitHint},
                                                         {TLineCol::Number, nullptr, C::rawNumberHint},
                                                         {TLineCol::Price, nullptr, C::salePriceHint}},
                                  C::rowHeaderHint};
    return rules;
}

const TAdvWareRowBase::TLineRules &TAssemblyToAdvWareRow::Rules()
{
    // The kits produced are checked like goods coming in: a quantity of zero and a price far from
    // the cost are explained, and stock plays no part.
    static const TLineRules rules{C::summed() + C::Cells{{TLineCol::Code, nullptr, C::kitCodeHint},
                                                         {TLineCol::Name, nullptr, C::kitNameHint},
                                                         {TLineCol::Unit, nullptr, C::unitHint},
                                                         {TLineCol::Number, nullptr, C::numberHint},
                                                         {TLineCol::Price, nullptr, C::purchasePriceHint}},
                                  C::rowHeaderHint};
    return rules;
}

const TAdvWareRowBase::TLineRules &TInAdvWareRow::Rules()
{
    // A unit that differs from the part's is only marked on a receipt, and the row header shows
    // the remark alone.
    static const TLineRules rules{C::checked(C::unitMarkedFlags) + C::car(C::numberFlags, C::numberHint,
                                                                          C::purchasePriceFlags,
                                                                          C::purchasePriceHint),
                                  C::memoHint};
    return rules;
}

const TAdvWareRowBase::TLineRules &TOutAdvWareRow::Rules()
{
    // The only line class whose quantity turns invalid when it exceeds the stock.
    static const TLineRules rules{C::checked(C::unitFlags) + C::car(C::stockNumberFlags, C::issueNumberHint,
                                                                    C::issuePriceFlags, C::salePriceHint),
                                  C::rowHeaderHint};
    return rules;
}

const TAdvWareRowBase::TLineRules &TQuotationAdvWareRow::Rules()
{
    // A quotation may exceed the stock: with 5 in stock, 8 brings up the shortage hint but no
    // invalid mark, because numberFlags looks only for zero.
    static const TLineRules rules{C::checked(C::unitFlags) + C::car(C::numberFlags, C::quotedNumberHint,
                                                                    C::quotedPriceFlags, C::salePriceHint),
                                  C::rowHeaderHint};
    return rules;
}

// ---- Line class by document kind ----------------------------------------------------------------

TWareRowClass WareRowClassOfKind(const Guid &kind)
{
    // The assembly's two line sets have kinds of their own; its document GUID names the first.
    if (kind == AssemblyFromRowKind)
        return &NewWareRowOf<TAssemblyFromAdvWareRow>;
    if (kind == AssemblyToRowKind)
        return &NewWareRowOf<TAssemblyToAdvWareRow>;
    // An entry may exist without a line class of its own; it is then treated like an unknown kind.
    if (const TDocumentKind *entry = DocumentKindOf(kind); entry && entry->LineRow)
        return entry->LineRow;
    // The fallback means that callers get a usable line class for every kind, never null. What is
    // returned is the function that makes a line; no line is created here.
    return &NewWareRowOf<TAdvCommWareRow>;
}

} // namespace zq
