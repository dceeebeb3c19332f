/*
 * Holds one document line and keeps its part, quantity, unit, price and car model consistent. The
 * part is stored as WareIID; GetWare looks it up in the account book on demand and caches it, and
 * the sale and cost amounts, stock and cost all go through that look-up. Choosing a part with
 * SetWare fills unit, price and car model from it, while reading XML attributes sets the fields
 * one by one without that filling. Stock and cost are memoised, so code that moves the line to
 * another part has to drop them through DropWareMemo.
 */
#include "WareRow.h"

#include "masterdata/RecordHelpers.h"

namespace zq {

QString CutUnitName(const QString &text)
{
    return LeftGbkBytes(text, kUnitNameBytes);
}
QString CutApplyCar(const QString &text)
{
    return LeftGbkBytes(text, kApplyCarBytes);
}

TWareRow::TWareRow()
{
    TWareRow::Clear();
    SetID(NewID());
}

TWareRow::~TWareRow() = default;

bool TWareRow::getInterface(const Guid &iid, void **out)
{
    if (answerInterfaces<IWareRow, ISumAble, IXmlAttrObject, IImageAble>(this, iid, out))
        return true;
    // The call creates bookLink_ when it is still empty, so the next line can dereference it.
    if (iid == IAccountBookSyntax::IID) {
        GetAccountBookSyntax();
        return bookLink_->getInterface(iid, out);
    }
    if (iid == IXmlNodeAble::IID)
        return delegateTo(
            xmlOp_, [this] { return std::make_unique<TAttrXmlOp>(self()); }, iid, out);
    return TAggregateParentUniqueElement::getInterface(iid, out);
}

Ref<IAccountBookSyntax> TWareRow::GetAccountBookSyntax()
{
    if (!bookLink_)
        bookLink_ = std::make_unique<TAccountBookSyntax>(self());
    return Ref<IAccountBookSyntax>(bookLink_.get());
}

Ref<ISqlAccountBookElement> TWareRow::AccountBook()
{
    return bookLink_ ? bookLink_->GetAccountBook() : Ref<ISqlAccountBookElement>();
}

Ref<IZqAccountBookElement> TWareRow::ProductBook()
{
    return query<IZqAccountBookElement>(AccountBook());
}

// Identity, book link and PriceEvent stay, so a cleared line can be filled again in the same book.
void TWareRow::Clear()
{
    WareIID = GUID_NULL;
    Number = {};
    PerPrice = {};
    UnitName.clear();
    ApplyCar.clear();
    Comments.clear();
    EnteredCode.clear();
    ware_ = nullptr;
}

Ref<IWareElement> TWareRow::GetWare()
{
    // WareIID is a public field and can change without ware_ knowing, so the cached part counts
    // only while the identities match. A failed look-up leaves ware_ null and is tried again on
    // the next call.
    if (ware_ && ware_->GetID() == WareIID)
        return ware_;
    ware_ = nullptr;
    if (WareIID.isNull())
        return {};
    // A line that is not attached to a book has no part to show.
    if (Ref<IZqAccountBookElement> book = ProductBook())
        ware_ = book->GetWare(WareIID);
    return ware_;
}

void TWareRow::SetWare(IWareElement *ware)
{
    if (!ware) {
        WareIID = GUID_NULL;
        PerPrice = {};
        ware_ = nullptr;
        return;
    }
    // Choosing the same part again returns before FillFromWare, which keeps a unit, price or car
    // model already edited on the line.
    if (ware->GetID() == WareIID) {
        if (!ware_)
            ware_ = Ref<IWareElement>(ware);
        return;
    }
    // Part and identity are set before the virtual FillFromWare runs, so an override that calls
    // GetWare gets the new part. The memo is dropped in there too, so an override has to call this
    // base version or drop it itself.
    ware_ = Ref<IWareElement>(ware);
    WareIID = ware->GetID();
    FillFromWare(ware);
}

void TWareRow::FillFromWare(IWareElement *ware)
{
    UnitName = CutUnitName(ware->GetUnitName());
    // Only an empty quantity becomes 1: a line with 3 pieces keeps 3 when its part is exchanged.
    if (Number.isZero())
        Number = Currency(1);
    ApplyCar = CutApplyCar(ware->GetApplyFor());
    // Without a handler the line keeps the price it had.
    if (PriceEvent)
        PriceEvent(ware, PerPrice);
    DropWareMemo();
}

Currency TWareRow::GetSalePriceAmount()
{
    Ref<IWareElement> w = GetWare();
    return w ? w->GetOutStandPrice() * Number : Currency();
}

Currency TWareRow::GetCostAmountAt(const TDateTime &date)
{
    Ref<IWareElement> w = GetWare();
    return w ? w->GetInPerPriceAt(date) * Number : Currency();
}

Currency TWareRow::GetCostAmount()
{
    Ref<IWareElement> w = GetWare();
    return w ? w->GetInPerPrice() * Number : Currency();
}

int TWareRow::NegateNumber()
{
    // Amounts are computed from Number on each call, so they change sign with it; PerPrice stays
    // as it is.
    Number = -Number;
    return 0;
}

// Copies part, quantity, unit, price and car model; the line keeps its own identity and Comments.
void TWareRow::AssignRow(IWareRow *source)
{
    if (!source)
        return;
    const Guid before = WareIID;
    Ref<IWareElement> part = source->GetWare();
    if (part) {
        WareIID = part->GetID();
        EnteredCode = part->GetSerialCode();
        ware_ = part;
    }
    Number = source->GetNumber();
    UnitName = CutUnitName(source->GetUnitName());
    PerPrice = source->GetPerPrice();
    // A car line's own model wins over the one in the part's master data, which serves only for
    // sources without ICarWareRow.
    if (Ref<ICarWareRow> car = query<ICarWareRow>(source))
        ApplyCar = CutApplyCar(car->GetApplyCar());
    else if (part)
        ApplyCar = CutApplyCar(part->GetApplyFor());
    if (WareIID != before)
        DropWareMemo();
}

Ref<IWareElement> TWareRow::FindWareBySerialCode(const QString &text)
{
    Ref<IZqAccountBookElement> book = ProductBook();
    return book ? book->GetWareBySerialCode(text) : Ref<IWareElement>();
}

Ref<IWareElement> TWareRow::FindWareByBarCode(const QString &text)
{
    Ref<IZqAccountBookElement> book = ProductBook();
    return book ? book->GetWareByBarCode(text) : Ref<IWareElement>();
}

Currency TWareRow::computeStock()
{
    Ref<IWareElement> w = GetWare();
    return w ? w->GetStockExact() : Currency();
}

Currency TWareRow::computeCost()
{
    Ref<IWareElement> w = GetWare();
    return w ? w->GetInPerPrice() : Currency();
}

Currency TWareRow::GetWareStock()
{
    return GetSmartBuff().GetCurrency(this, &TWareRow::computeStock);
}
Currency TWareRow::GetWareCost()
{
    return GetSmartBuff().GetCurrency(this, &TWareRow::computeCost);
}

void TWareRow::DropWareMemo()
{
    // The memo is keyed by line and compute method, so these pairs have to match those in
    // GetWareStock and GetWareCost.
    GetSmartBuff().InvalidateCurrency(this, &TWareRow::computeStock);
    GetSmartBuff().InvalidateCurrency(this, &TWareRow::computeCost);
}

// ---- XML attributes -------------------------------------------------------------------------

// Index -> attribute; comm lines skip ApplyCar.
static int attrField(int index, bool car)
{
    // Without a car model there are six attributes: index 4 stays UnitName and index 5 becomes 6,
    // Comments. With one, index 5 is ApplyCar and 6 is Comments.
    if (!car && index >= 5)
        return index + 1;
    return index;
}

QString TWareRow::GetAttrName(int index)
{
    // The order here has to match the case numbers in GetAttrValue and SetAttrValue.
    static const char *names[] = {"IID", "WareIID", "Number", "PerPrice", "UnitName", "ApplyCar", "Comments"};
    if (index < 0 || index >= GetAttrCount())
        return {};
    return QLatin1String(names[attrField(index, HasCarModel())]);
}

QVariant TWareRow::GetAttrValue(int index)
{
    if (index < 0 || index >= GetAttrCount())
        return QString();
    switch (attrField(index, HasCarModel())) {
    case 0:
        return GetID().toString();
    case 1:
        return WareIID.toString();
    case 2:
        return QVariant::fromValue(Number);
    case 3:
        return QVariant::fromValue(PerPrice);
    case 4:
        return UnitName;
    case 5:
        return ApplyCar;
    default:
        return Comments;
    }
}

void TWareRow::SetAttrValue(int index, const QVariant &value)
{
    // A null value leaves the field as it was instead of clearing it.
    if (index < 0 || index >= GetAttrCount() || !value.isValid() || value.isNull())
        return;
    const QString text = value.toString();
    switch (attrField(index, HasCarModel())) {
    case 0:
        // A stored identity that is no GUID keeps the line's own: the line still reads.
        if (auto g = Guid::fromString(text.trimmed()))
            SetID(*g);
        break;
    case 1:
        if (auto g = Guid::fromString(text.trimmed())) {
            // ware_ can stay, since GetWare compares identities. FillFromWare is not called, so
            // the stored unit and price are not replaced by the part's current ones.
            WareIID = *g;
            DropWareMemo();
        }
        break;
    case 2:
        // Text that is no amount leaves the quantity unchanged.
        if (auto c = currencyFromVariant(value))
            Number = *c;
        break;
    case 3:
        if (auto c = currencyFromVariant(value))
            PerPrice = *c;
        break;
    case 4:
        UnitName = CutUnitName(text);
        break;
    case 5:
        ApplyCar = CutApplyCar(text);
        break;
    default:
        Comments = text;
        break;
    }
}

} // namespace zq
