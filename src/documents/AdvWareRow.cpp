#include "AdvWareRow.h"

#include <QAction>

#include "DocumentKinds.h"
#include "framework/comm/Calculator.h"
#include "framework/comm/CellText.h"
#include "framework/comm/DialogAnswerer.h"
#include "framework/comm/GlobalProgram.h"
#include "framework/comm/TextUtils.h"

namespace zq {

bool BookUserHasRight(ISqlAccountBookElement *book, const Guid &right, int bit)
{
    if (!book)
        return false;
    Ref<IAccountElement> user = book->GetLoginUser();
    return user && user->HasRight(right, bit);
}

// ---- Shared behaviour ---------------------------------------------------------------------------

bool TAdvWareRowBase::getInterface(const Guid &iid, void **out)
{
    if (answerInterfaces<IRowEx>(this, iid, out))
        return true;
    if (ListColumns() && answerInterfaces<IListItemEx>(this, iid, out))
        return true;
    return TWareRow::getInterface(iid, out);
}

TLineCol TAdvWareRowBase::ColKind(int column)
{
    static const TLineCol comm[] = {TLineCol::Code,   TLineCol::Name,  TLineCol::Unit,
                                    TLineCol::Number, TLineCol::Price, TLineCol::Amount};
    static const TLineCol car[] = {TLineCol::Code,   TLineCol::Name,  TLineCol::Car,   TLineCol::Unit,
                                   TLineCol::Number, TLineCol::Price, TLineCol::Amount};
    if (column < 0 || column >= RowColCount())
        return TLineCol::None;
    return HasCarModel() ? car[column] : comm[column];
}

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
    switch (ColKind(column)) {
    case TLineCol::Code: {
        Ref<IWareElement> w = GetWare();
        return w ? w->GetSerialCode() : EnteredCode;
    }
    case TLineCol::Name: {
        Ref<IWareElement> w = GetWare();
        return w ? w->GetWareName() : QString();
    }
    case TLineCol::Car:
        return ApplyCar;
    case TLineCol::Unit:
        return UnitName;
    case TLineCol::Number:
        return QVariant::fromValue(Number);
    case TLineCol::Price:
        return QVariant::fromValue(PerPrice);
    case TLineCol::Amount:
        return QVariant::fromValue(GetAmount());
    default:
        return QVariant();
    }
}

// Typed money or quantity: a number, else an expression (full-width digits folded).
static std::optional<Currency> enteredNumber(const QVariant &value)
{
    if (value.metaType() != QMetaType::fromType<QString>())
        if (auto c = currencyFromVariant(value))
            return c;
    const QString text = value.toString();
    if (auto c = Currency::parse(text))
        return c;
    QString result;
    if (EvaluateNumberText(text, result))
        return Currency::parse(result);
    return std::nullopt;
}

void TAdvWareRowBase::SetColValue(int column, const QVariant &value)
{
    switch (ColKind(column)) {
    case TLineCol::Code: {
        const QString text = value.toString();
        EnteredCode = text;
        // Thirteen bytes is the length of an EAN-13 bar code: try that first.
        if (ToGbk(text).size() == 13) {
            if (Ref<IWareElement> w = FindWareByBarCode(text)) {
                SetWare(w.get());
                return;
            }
        }
        Ref<IWareElement> current = GetWare();
        if (current && current->GetSerialCode() == text)
            return;
        Ref<IWareElement> w = FindWareBySerialCode(text);
        SetWare(w.get());
        return;
    }
    case TLineCol::Car:
        ApplyCar = CutApplyCar(value.toString());
        return;
    case TLineCol::Unit:
        UnitName = CutUnitName(value.toString());
        return;
    case TLineCol::Number:
        Number = enteredNumber(value).value_or(Currency(1));
        return;
    case TLineCol::Price:
        PerPrice = enteredNumber(value).value_or(Currency());
        return;
    default:
        return;
    }
}

int TAdvWareRowBase::GetColEditStyle(int column)
{
    const TLineCol kind = ColKind(column);
    const bool part = hasWare();
    if ((kind == TLineCol::Code || kind == TLineCol::Name) && !part)
        return 1;
    if (kind == TLineCol::Price && part)
        return 2;
    return 0;
}

bool TAdvWareRowBase::Validate(int &column)
{
    if (hasWare() && !Number.isZero())
        return true;
    column = ColumnOf(TLineCol::Number);
    return false;
}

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

int TAdvWareRowBase::ColFlags(int column)
{
    switch (ColKind(column)) {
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

QString TAdvWareRowBase::ColHint(int)
{
    return {};
}

// price > 1.1 x cost and price < 0.8 x cost, compared exactly in ten-thousandths.
static bool above110(Currency price, Currency cost)
{
    return price.raw() * 10 > cost.raw() * 11;
}
static bool below80(Currency price, Currency cost)
{
    return price.raw() * 10 < cost.raw() * 8;
}
static Currency larger(Currency a, Currency b)
{
    return a < b ? b : a;
}

int TAdvWareRowBase::purchasePriceFlags()
{
    if (!hasWare())
        return cfCurrency;
    const Currency cost = GetWareCost();
    if (PerPrice < Currency() || above110(PerPrice, cost))
        return cfCurrency | cfInvalid;
    if (below80(PerPrice, cost))
        return cfCurrency | cfMarked;
    return cfCurrency;
}

QString TAdvWareRowBase::purchasePriceHint()
{
    if (!hasWare())
        return {};
    const Currency cost = GetWareCost();
    QString text;
    if (PerPrice < Currency())
        return QStringLiteral("价格不能为负数");
    if (above110(PerPrice, cost))
        text = QStringLiteral("价格超过平均订货价格(%m)10%%\r\n请核实价格");
    else if (below80(PerPrice, cost))
        text = QStringLiteral("价格低于平均订货价格(%m)80%%\r\n请核实价格");
    else
        return {};
    // The average purchase price is for users who may see purchase prices only.
    if (!rightHeld(R::In))
        return Format(QString(text).replace(QStringLiteral("%m"), QStringLiteral("***")), {});
    return Format(text, {cost.toDouble()});
}

QString TAdvWareRowBase::salePriceHint()
{
    Ref<IWareElement> w = GetWare();
    if (!w)
        return {};
    const Currency cost = GetWareCost();
    if (PerPrice < larger(cost, w->GetInStandPrice()))
        return QStringLiteral("价格过低");
    if (PerPrice > larger(w->GetOutStandPrice(), cost) * 5)
        return QStringLiteral("价格过高");
    return {};
}

QString TAdvWareRowBase::outNumberHint(bool total)
{
    if (!hasWare())
        return {};
    const Currency stock = GetWareStock();
    if (Number < Currency(1))
        return QStringLiteral("出库数量不能为负数或零");
    if (Number > stock)
        return Format(QStringLiteral("现有库存量%s不足以出库"), {CurrToStr(stock)});
    return Format(total ? QStringLiteral("现有总库存量 %s") : QStringLiteral("现有库存量 %s"),
                  {CurrToStr(stock)});
}

QString TAdvWareRowBase::rowHeaderHint()
{
    if (!Comments.isEmpty())
        return Comments;
    Ref<IWareElement> w = GetWare();
    return w ? w->GetHint() : QString();
}

bool TAdvWareRowBase::rightHeld(R right)
{
    switch (right) {
    case R::In:
        return BookUserHasRight(AccountBook().get(), GUID_InPriceAuthority, 2);
    case R::Out:
        return BookUserHasRight(AccountBook().get(), GUID_OutPriceAuthority, 1);
    default:
        return true;
    }
}

// ---- List columns -------------------------------------------------------------------------------

int TAdvWareRowBase::ListColCount()
{
    const QList<TListCol> *cols = ListColumns();
    return cols ? int(cols->size()) : 0;
}

QString TAdvWareRowBase::ListColCaption(int column)
{
    const QList<TListCol> *cols = ListColumns();
    if (!cols || column < 0 || column >= cols->size())
        return {};
    return QString::fromUtf16((*cols)[column].caption);
}

int TAdvWareRowBase::ListColumnHidden(int column)
{
    const QList<TListCol> *cols = ListColumns();
    if (!cols || column < 0 || column >= cols->size())
        return -1;
    return (*cols)[column].shown ? 0 : -1;
}

int TAdvWareRowBase::ListColFlags(int column)
{
    const QList<TListCol> *cols = ListColumns();
    if (!cols || column < 0 || column >= cols->size())
        return 0;
    const TListCol &c = (*cols)[column];
    if (!rightHeld(c.right))
        return cfConcealed | cfAlignRight;
    return c.flags;
}

QVariant TAdvWareRowBase::ListColValue(int column)
{
    const QList<TListCol> *cols = ListColumns();
    if (!cols || column < 0 || column >= cols->size())
        return QVariant();
    const TListCol &c = (*cols)[column];
    if (!rightHeld(c.right))
        return QString();
    return listValue(c.value);
}

QVariant TAdvWareRowBase::listValue(V value)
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
        return money((PerPrice - w->GetInPerPrice()) * Number);
    case V::MarginRatio: {
        const Currency cost = w->GetInPerPrice();
        if (cost.isZero())
            return QStringLiteral("DIV0");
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

// Columns 0-8 of receipt, issue and quotation lines.
static QList<TListCol> partColumns()
{
    return {{u"配件编号", V::SerialCode, true, cfText, R::None},
            {u"工厂编码", V::FactorySN, false, cfText, R::None},
            {u"名称", V::WareName, true, cfText, R::None},
            {u"规格型号", V::OtherDeploy, false, cfText, R::None},
            {u"产地", V::Manufacturer, false, cfText, R::None},
            {u"车型", V::LineCar, true, cfText, R::None},
            {u"适用车型", V::WareCar, false, cfText, R::None},
            {u"商品条码", V::BarCode, false, cfText, R::None},
            {u"配件路径", V::PathText, false, cfText, R::None}};
}

// The amount column carries bit 1 besides its display flags.
inline constexpr int cfAmountMark = 0x1;

const QList<TListCol> *TInAdvWareRow::ListColumns()
{
    static const QList<TListCol> cols =
        partColumns() +
        QList<TListCol>{{u"库存数", V::Stock, false, cfNumber, R::None},
                        {u"成本价", V::Cost, false, cfCurrency, R::In},
                        {u"成本合计", V::CostTotal, false, cfCurrency | cfSummable, R::In},
                        {u"单位", V::Unit, true, cfText, R::None},
                        {u"数量", V::Number, true, cfNumber | cfSummable, R::None},
                        {u"单价", V::Price, true, cfCurrency, R::None},
                        {u"合计", V::Amount, true, cfCurrency | cfSummable | cfAmountMark, R::None},
                        {u"备注", V::Comments, false, cfText, R::None}};
    return &cols;
}

const QList<TListCol> *TOutAdvWareRow::ListColumns()
{
    static const QList<TListCol> cols =
        partColumns() +
        QList<TListCol>{{u"单位", V::Unit, true, cfText, R::None},
                        {u"库存数", V::Stock, false, cfNumber, R::None},
                        {u"数量", V::Number, true, cfNumber | cfSummable, R::None},
                        {u"单价", V::Price, true, cfCurrency, R::None},
                        {u"合计", V::Amount, true, cfCurrency | cfSummable | cfAmountMark, R::None},
                        {u"成本价", V::Cost, false, cfCurrency, R::In},
                        {u"成本合计", V::CostTotal, false, cfCurrency | cfSummable, R::In},
                        {u"毛利", V::Margin, false, cfCurrency | cfSummable, R::In},
                        {u"毛利率", V::MarginRatio, false, cfNumber | cfPercent, R::In},
                        {u"参考单价", V::OutPrice, false, cfCurrency, R::Out},
                        {u"销售折扣", V::Discount, false, cfNumber | cfPercent, R::Out},
                        {u"备注", V::Comments, false, cfText, R::None}};
    return &cols;
}

const QList<TListCol> *TQuotationAdvWareRow::ListColumns()
{
    static const QList<TListCol> cols =
        partColumns() +
        QList<TListCol>{{u"库存数", V::Stock, false, cfNumber, R::None},
                        {u"单位", V::Unit, true, cfText, R::None},
                        {u"数量", V::Number, true, cfNumber | cfSummable, R::None},
                        {u"成本价", V::Cost, false, cfCurrency, R::In},
                        {u"成本合计", V::CostTotal, false, cfCurrency | cfSummable, R::In},
                        {u"单价", V::Price, true, cfCurrency, R::None},
                        {u"合计", V::Amount, true, cfCurrency | cfSummable | cfAmountMark, R::None},
                        {u"单价*", V::Blank, false, cfCurrency, R::None},
                        {u"合计*", V::Blank, false, cfCurrency, R::None},
                        {u"备注", V::Comments, false, cfText, R::None}};
    return &cols;
}

const QList<TListCol> *TMoveAdvWareRow::ListColumns()
{
    static const QList<TListCol> cols = {
        {u"配件编号", V::SerialCode, true, cfText, R::None},
        {u"工厂编码", V::FactorySN, false, cfText, R::None},
        {u"名称", V::WareName, true, cfText, R::None},
        {u"规格型号", V::OtherDeploy, false, cfText, R::None},
        {u"产地", V::Manufacturer, false, cfText, R::None},
        {u"车型", V::WareCar, false, cfText, R::None},
        {u"商品条码", V::BarCode, false, cfText, R::None},
        {u"配件路径", V::PathText, false, cfText, R::None},
        {u"单位", V::Unit, true, cfText, R::None},
        {u"数量", V::Number, true, cfNumber | cfSummable, R::None},
        {u"库存数", V::Stock, false, cfNumber, R::None},
        {u"单价", V::Price, true, cfCurrency, R::None},
        {u"合计", V::Amount, true, cfCurrency | cfSummable, R::None},
        {u"成本价", V::Cost, false, cfCurrency, R::In},
        {u"成本合计", V::CostTotal, false, cfCurrency | cfSummable, R::In},
        {u"销价", V::OutPrice, false, cfCurrency, R::Out},
        {u"销价合计", V::OutPriceTotal, false, cfCurrency | cfSummable, R::Out},
        {u"备注", V::Comments, false, cfText, R::None}};
    return &cols;
}

// Assembly lines show their figures as the other kinds do: money with its decimals, quantities
// and amounts summed under the table. The weighted purchase price is withheld like everywhere
// else from users without the purchase-price right.
static const QList<TListCol> *assemblyColumns()
{
    static const QList<TListCol> cols = {{u"配件编号", V::SerialCode, true, cfText, R::None},
                                         {u"名称", V::WareName, true, cfText, R::None},
                                         {u"规格型号", V::OtherDeploy, false, cfText, R::None},
                                         {u"产地", V::Manufacturer, false, cfText, R::None},
                                         {u"商品条码", V::BarCode, false, cfText, R::None},
                                         {u"库存数", V::Stock, false, cfNumber, R::None},
                                         {u"成本价", V::Cost, false, cfCurrency, R::In},
                                         {u"装配成本", V::AssemblyCost, false, cfCurrency, R::None},
                                         {u"单位", V::Unit, true, cfText, R::None},
                                         {u"数量", V::Number, true, cfNumber | cfSummable, R::None},
                                         {u"单价", V::Price, true, cfCurrency, R::None},
                                         {u"合计", V::Amount, true, cfCurrency | cfSummable, R::None},
                                         {u"备注", V::Comments, false, cfText, R::None}};
    return &cols;
}

const QList<TListCol> *TAssmblyFromAdvWareRow::ListColumns()
{
    return assemblyColumns();
}
const QList<TListCol> *TAssmblyToAdvWareRow::ListColumns()
{
    return assemblyColumns();
}

// ---- Comm lines ---------------------------------------------------------------------------------

int TAdvCommWareRow::ColFlags(int column)
{
    // Assembly models and assemblies sum their quantities and amounts in the grid's foot row.
    const int flags = TAdvWareRowBase::ColFlags(column);
    const TLineCol kind = ColKind(column);
    return kind == TLineCol::Number || kind == TLineCol::Amount ? flags | cfSummable : flags;
}

QString TAdvCommWareRow::ColHint(int column)
{
    switch (ColKind(column)) {
    case TLineCol::Unit:
        return unitDiffers() ? QStringLiteral("单位错误") : QString();
    case TLineCol::Number:
        return hasWare() && Number < Currency(1) ? QStringLiteral("数量小于1") : QString();
    case TLineCol::Price:
        return hasWare() && PerPrice <= Currency() ? QStringLiteral("价格不正确") : QString();
    default:
        return {};
    }
}

int TMoveAdvWareRow::ColFlags(int column)
{
    switch (ColKind(column)) {
    case TLineCol::Code:
        return hasWare() ? cfText : cfText | cfInvalid;
    case TLineCol::Unit:
        return unitDiffers() ? cfText | cfInvalid : cfText;
    case TLineCol::Number:
        return cfNumber | cfSummable | (hasWare() && Number.isZero() ? cfInvalid : 0);
    case TLineCol::Price:
        return purchasePriceFlags();
    case TLineCol::Amount:
        return cfCurrency | cfSummable | cfMoneyGrid;
    default:
        return cfText;
    }
}

QString TMoveAdvWareRow::ColHint(int column)
{
    switch (ColKind(column)) {
    case TLineCol::Code:
        return hasWare() ? QString() : invalidCodeHint();
    case TLineCol::Unit:
        return unitDiffers() ? QStringLiteral("单位不正确") : QString();
    case TLineCol::Number:
        return hasWare() && Number.isZero() ? QStringLiteral("数量不能为0") : QString();
    case TLineCol::Price:
        return purchasePriceHint();
    case TLineCol::None:
        return column == -1 ? rowHeaderHint() : QString();
    default:
        return {};
    }
}

QString TAssmblyFromAdvWareRow::ColHint(int column)
{
    switch (ColKind(column)) {
    case TLineCol::Unit:
        return unitDiffers() ? QStringLiteral("单位不正确") : QString();
    case TLineCol::Number: {
        if (!hasWare())
            return {};
        if (Number < Currency(1))
            return QStringLiteral("出库数量不能为负数或零");
        const Currency stock = GetWareStock();
        if (Number > stock)
            return Format(QStringLiteral("现有库存量%s不足以出库"), {CurrToStr(stock)});
        return {};
    }
    case TLineCol::Price:
        return salePriceHint();
    case TLineCol::None:
        return column == -1 ? rowHeaderHint() : QString();
    default:
        return {};
    }
}

QString TAssmblyToAdvWareRow::ColHint(int column)
{
    const TLineCol kind = ColKind(column);
    Ref<IWareElement> w = GetWare();
    switch (kind) {
    case TLineCol::Code:
    case TLineCol::Name:
        if (!w)
            return kind == TLineCol::Code ? invalidCodeHint() : QString();
        if (!w->IsAssembly())
            return Format(QStringLiteral("%s没有设定装配模板"), {w->GetCaption()});
        return {};
    case TLineCol::Unit:
        return unitDiffers() ? QStringLiteral("单位不正确") : QString();
    case TLineCol::Number:
        return w && Number.isZero() ? QStringLiteral("数量不能为0") : QString();
    case TLineCol::Price:
        return purchasePriceHint();
    case TLineCol::None:
        return column == -1 ? rowHeaderHint() : QString();
    default:
        return {};
    }
}

// ---- Car lines ----------------------------------------------------------------------------------

bool TAdvCarWareRow::getInterface(const Guid &iid, void **out)
{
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
    auto *item = new QAction(QStringLiteral("设置行备注"));
    WeakRef<IInterface> weak(self());
    QObject::connect(item, &QAction::triggered, item, [weak, this] {
        if (Ref<IInterface> alive = weak.lock())
            EditRowMemo();
    });
    items.append(item);
    return S_OK;
}

bool TAdvCarWareRow::EditRowMemo()
{
    auto dialogs = query<IProgramDialogs>(GlobalProgram);
    if (!dialogs)
        return false;
    Ref<IWareElement> w = GetWare();
    const QString caption =
        w ? w->GetSerialCode() + QStringLiteral("  ") + w->GetWareName() : QStringLiteral("设置备注");
    QString text = Comments;
    if (!dialogs->InputQuery(caption, QStringLiteral("请输入备注信息"), text))
        return false;
    Comments = text;
    return true;
}

static int carCodeFlags(bool part)
{
    return part ? cfText : cfText | cfInvalid;
}

int TInAdvWareRow::ColFlags(int column)
{
    switch (ColKind(column)) {
    case TLineCol::Code:
        return carCodeFlags(hasWare());
    case TLineCol::Car:
        return carDiffers() ? cfText | cfInvalid : cfText;
    case TLineCol::Unit:
        return unitDiffers() ? cfText | cfMarked : cfText;
    case TLineCol::Number:
        return cfNumber | cfSummable | (hasWare() && Number.isZero() ? cfInvalid : 0);
    case TLineCol::Price:
        return purchasePriceFlags();
    case TLineCol::Amount:
        return cfCurrency | cfSummable | cfMoneyGrid;
    default:
        return cfText;
    }
}

QString TInAdvWareRow::ColHint(int column)
{
    switch (ColKind(column)) {
    case TLineCol::Code:
        return hasWare() ? QString() : invalidCodeHint();
    case TLineCol::Car:
        return carDiffers() ? QStringLiteral("使用车型错误") : QString();
    case TLineCol::Unit:
        return unitDiffers() ? QStringLiteral("单位不正确") : QString();
    case TLineCol::Number:
        return hasWare() && Number.isZero() ? QStringLiteral("数量不能为0") : QString();
    case TLineCol::Price:
        return purchasePriceHint();
    case TLineCol::None:
        return column == -1 && !Comments.isEmpty() ? Format(QStringLiteral("该行备注:\r\n%s"), {Comments})
                                                   : QString();
    default:
        return {};
    }
}

int TOutAdvWareRow::GetColEditStyle(int column)
{
    if (ColKind(column) == TLineCol::Number && hasWare())
        return 2;
    return TAdvCarWareRow::GetColEditStyle(column);
}

// Sale price checks of issues: a price above 0, not below the reference purchase price and
// not below the cost is fine unless it is above five times the larger of sale price and cost.
static int outPriceFlags(IWareElement *w, Currency price, Currency cost)
{
    if (!w)
        return cfCurrency;
    const bool sound = price > Currency() && price >= w->GetInStandPrice() && price >= cost;
    if (!sound)
        return cfCurrency | cfInvalid;
    if (price > larger(w->GetOutStandPrice(), cost) * 5)
        return cfCurrency | cfMarked;
    return cfCurrency;
}

int TOutAdvWareRow::ColFlags(int column)
{
    Ref<IWareElement> w = GetWare();
    switch (ColKind(column)) {
    case TLineCol::Code:
        return carCodeFlags(bool(w));
    case TLineCol::Car:
        return carDiffers() ? cfText | cfInvalid : cfText;
    case TLineCol::Unit:
        return unitDiffers() ? cfText | cfInvalid : cfText;
    case TLineCol::Number: {
        const bool bad = w && (Number.isZero() || Number > GetWareStock());
        return cfNumber | cfSummable | (bad ? cfInvalid : 0);
    }
    case TLineCol::Price:
        return outPriceFlags(w.get(), PerPrice, w ? GetWareCost() : Currency());
    case TLineCol::Amount:
        return cfCurrency | cfSummable | cfMoneyGrid;
    default:
        return cfText;
    }
}

QString TOutAdvWareRow::ColHint(int column)
{
    switch (ColKind(column)) {
    case TLineCol::Code:
        return hasWare() ? QString() : invalidCodeHint();
    case TLineCol::Car:
        return carDiffers() ? QStringLiteral("使用车型错误") : QString();
    case TLineCol::Unit:
        return unitDiffers() ? QStringLiteral("单位不正确") : QString();
    case TLineCol::Number:
        return outNumberHint(false);
    case TLineCol::Price:
        return salePriceHint();
    case TLineCol::None:
        return column == -1 ? rowHeaderHint() : QString();
    default:
        return {};
    }
}

int TQuotationAdvWareRow::ColFlags(int column)
{
    Ref<IWareElement> w = GetWare();
    switch (ColKind(column)) {
    case TLineCol::Code:
        return carCodeFlags(bool(w));
    case TLineCol::Car:
        return carDiffers() ? cfText | cfInvalid : cfText;
    case TLineCol::Unit:
        return unitDiffers() ? cfText | cfInvalid : cfText;
    case TLineCol::Number:
        return cfNumber | cfSummable | (w && Number.isZero() ? cfInvalid : 0);
    case TLineCol::Price: {
        if (!w)
            return cfCurrency;
        const Currency cost = GetWareCost();
        const bool bad = PerPrice <= Currency() || PerPrice < w->GetInStandPrice() || PerPrice < cost ||
                         PerPrice > larger(w->GetOutStandPrice(), cost) * 5;
        return cfCurrency | (bad ? cfInvalid : 0);
    }
    case TLineCol::Amount:
        return cfCurrency | cfSummable | cfMoneyGrid;
    default:
        return cfText;
    }
}

QString TQuotationAdvWareRow::ColHint(int column)
{
    switch (ColKind(column)) {
    case TLineCol::Code:
        return hasWare() ? QString() : invalidCodeHint();
    case TLineCol::Car:
        return carDiffers() ? QStringLiteral("使用车型错误") : QString();
    case TLineCol::Unit:
        return unitDiffers() ? QStringLiteral("单位不正确") : QString();
    case TLineCol::Number:
        return outNumberHint(true);
    case TLineCol::Price:
        return salePriceHint();
    case TLineCol::None:
        return column == -1 ? rowHeaderHint() : QString();
    default:
        return {};
    }
}

// ---- Line class by document kind ----------------------------------------------------------------

TWareRowClass WareRowClassOfKind(const Guid &kind)
{
    // The assembly's two line sets have kinds of their own; its document GUID names the first.
    if (kind == AssemblyFromRowKind)
        return &NewWareRowOf<TAssmblyFromAdvWareRow>;
    if (kind == AssemblyToRowKind)
        return &NewWareRowOf<TAssmblyToAdvWareRow>;
    if (const TDocumentKind *entry = DocumentKindOf(kind); entry && entry->LineRow)
        return entry->LineRow;
    return &NewWareRowOf<TAdvCommWareRow>;
}

} // namespace zq
