/*
 * Builds the price guide of one part: a list with one row per price kind, whose caption, class
 * name, price right and caching come from a single table. NewPriceGuide makes the collection and
 * calls Synchronize, which empties the list and lets FillPriceKinds choose the kinds by the
 * counterpart or, without one, by the document kind. Each row keeps the part and asks it for its
 * price only when the price is wanted. The text export walks the same rows and joins their lines.
 */
#include "Price.h"

#include "DocumentKinds.h"
#include "framework/comm/CellText.h"

namespace zq {

namespace {
// What differs between price kinds apart from the price call itself, which is in computePrice.
struct TKindInfo
{
    // May hold a %s for the counterpart's name; KindCaption fills it in.
    const char16_t *caption;
    const char *className;
    TPriceFigure figure; // the right that shows it
    bool memoised;       // history prices need a query each
};
using F = TPriceFigure;

// The rows are found by the enumerator's number, so they must stand in the order of TPriceKind:
// OrganRecentOut has the value 5 and takes the sixth row. A new kind needs a row at the matching
// place and a case in computePrice, or later kinds would get their neighbour's caption and price
// right.
const TKindInfo &info(TPriceKind kind)
{
    static const TKindInfo table[] = {
        {u"参考销价", "TOutStandPrice_PriceGuideElement", F::ReferenceSale, false},
        {u"最近销价", "TRecentOutPrice_PriceGuideElement", F::RecentSale, true},
        {u"销售均价", "TOutPerPrice_PriceGuideElement", F::RecentSale, true},
        {u"最高销价", "TMaxOutPrice_PriceGuideElement", F::RecentSale, true},
        {u"最低销价", "TMinOutPrice_PriceGuideElement", F::RecentSale, true},
        {u"%s最近销价", "TOrganRecentOutPrice_PriceGuideElement", F::RecentSale, true},
        {u"参考进价", "TInStandPrice_PriceGuideElement", F::ReferencePurchase, false},
        {u"进货均价", "TInPerPrice_PriceGuideElement", F::Cost, true},
        {u"最近进价", "TRecentInPrice_PriceGuideElement", F::RecentPurchase, true},
        {u"最高进价", "TMaxInPrice_PriceGuideElement", F::RecentPurchase, true},
        {u"最低进价", "TMinInPrice_PriceGuideElement", F::RecentPurchase, true},
    };
    return table[int(kind)];
}
} // namespace

TPriceGuideElement::TPriceGuideElement(TPriceKind kind, IWareElement *ware, IOrganElement *organ)
    : kind_(kind), ware_(ware), organ_(organ)
{}

QString TPriceGuideElement::className() const
{
    return QLatin1String(info(kind_).className);
}

// Only the counterpart's own price has a name in its caption. With a customer called A it reads
// "A最近销价"; with no counterpart the name is empty and the caption becomes that of RecentOut, which
// is also the price computePrice then falls back to.
QString TPriceGuideElement::KindCaption()
{
    const QString caption = QString::fromUtf16(info(kind_).caption);
    if (kind_ == TPriceKind::OrganRecentOut)
        return Format(caption, {organ_ ? organ_->GetCaption() : QString()});
    return caption;
}

// The row has no account book of its own and reaches it through the part.
Ref<ISqlAccountBookElement> TPriceGuideElement::AccountBook()
{
    Ref<IAccountBookSyntax> link = query<IAccountBookSyntax>(ware_);
    return link ? link->GetAccountBook() : Ref<ISqlAccountBookElement>();
}

// Judged per kind: a user may see the sale rows of a guide and not its cost row.
bool TPriceGuideElement::PriceShown()
{
    const TKindInfo &k = info(kind_);
    return SeesFigure(AccountBook().get(), k.figure);
}

// Asks the part for the price of this row's kind. A row without a part has a zero price, as does a
// kind value outside the enumeration, for which the last return stands.
Currency TPriceGuideElement::computePrice()
{
    if (!ware_)
        return {};
    switch (kind_) {
    case TPriceKind::OutStand:
        return ware_->GetOutStandPrice();
    case TPriceKind::RecentOut:
        return ware_->GetRecentOutPrice();
    case TPriceKind::OutPer:
        return ware_->GetOutPerPrice();
    case TPriceKind::MaxOut:
        return ware_->GetMaxOutPrice();
    case TPriceKind::MinOut:
        return ware_->GetMinOutPrice();
    case TPriceKind::OrganRecentOut:
        return organ_ ? ware_->GetOrganRecentOutPrice(organ_->GetID()) : ware_->GetRecentOutPrice();
    case TPriceKind::InStand:
        return ware_->GetInStandPrice();
    case TPriceKind::InPer:
        return ware_->GetInPerPrice();
    case TPriceKind::RecentIn:
        return ware_->GetRecentInPrice();
    case TPriceKind::MaxIn:
        return ware_->GetMaxInPrice();
    case TPriceKind::MinIn:
        return ware_->GetMinInPrice();
    }
    return {};
}

// Reference prices are read from the part each time, so a change to them shows at once. The others
// are asked for once per row and then kept, a zero included. To refresh them the guide has to be
// synchronised, which replaces the rows and their memos.
Currency TPriceGuideElement::Price()
{
    if (!info(kind_).memoised)
        return computePrice();
    if (!memo_)
        memo_ = computePrice();
    return *memo_;
}

// The positions matter beyond display: GetTabText reads columns 10 and 11, the price caption and
// the amount, by number. A column inserted before them means changing those numbers too.
const TColumnTable<TPriceGuideElement> &TPriceGuideElement::Columns()
{
    using R = TPriceGuideElement;
    using T = TPartText;
    // Makes a reader for one text of the part. The inner lambda copies "which", so the static
    // table does not refer to a local that is gone after the first call.
    const auto text = [](T which) { return [which](R &r) { return r.WareText(which); }; };
    static const TColumnTable<R> columns{
        {{"配件编号", text(T::SerialCode)},
         {"工厂编号", text(T::FactorySN), cfText, true},
         {"名称", text(T::Name)},
         {"规格型号", text(T::OtherDeploy), cfText, true},
         {"产地", text(T::Manufacturer), cfText, true},
         {"车型", text(T::ApplyFor), cfText, true},
         {"配件路径", text(T::PathText), cfText, true},
         {"配件位置", [](R &) { return QStringLiteral("仓位描述"); }, cfText, true},
         {"单位", text(T::Unit), cfText, true},
         {"数量", [](R &) { return QStringLiteral("数量"); }, cfNumber, true},
         {"价格描述", [](R &r) { return r.KindCaption(); }, cfText | cfAlignRight},
         // Each price kind is shown to the holders of its own price right.
         {"金额",
          [](R &r) { return MoneyCell(r.Price()); },
          cfCurrency,
          false,
          {},
          0,
          [](R &r) { return r.PriceShown(); }}},
        QString(),
        cfText,
        -1};
    return columns;
}

HResult TPriceGuideElement::GetTabText(IProgressTaskCallback *, QString &text)
{
    // Writes the row as "caption=amount", each side formatted by its own column's flags.
    text = Format(QStringLiteral("%s=%s"), {FormatCellText(GetColFlags(10), GetColValue(10)),
                                            FormatCellText(GetColFlags(11), GetColValue(11))});
    return S_OK;
}

// ---- The guide ----------------------------------------------------------------------------------

TPriceguideCollection::TPriceguideCollection(IWareElement *ware, IOrganElement *organ, const Guid &kind)
    : ware_(ware), organ_(organ), kind_(kind)
{}

// The two interfaces this class adds are tried first; the rest is left to the base class.
bool TPriceguideCollection::getInterface(const Guid &iid, void **out)
{
    return answerInterfaces<ITabTextAble, ISynchronizationAble>(this, iid, out) ||
           TLIstItemCollection::getInterface(iid, out);
}

QString TPriceguideCollection::GetCaption()
{
    if (!ware_)
        return QStringLiteral("价格参考");
    return Format(QStringLiteral("%s价格参考"), {ware_->GetCaption()});
}

void TPriceguideCollection::add(TPriceKind kind, IOrganElement *organ)
{
    // The row has several interface bases, so the cast picks one before its identity is stored.
    // GetTabText later queries ITabTextAble back out of that entry.
    auto row = make<TPriceGuideElement>(kind, ware_.get(), organ);
    GetItems()->Add(identity(static_cast<IListItemEx *>(row.get())));
}

// The order of the calls is the order of the rows. A known counterpart adds its own last price on
// top, giving nine rows instead of eight; this is the only place where that kind is added. Three
// purchase prices follow the sale prices for comparison.
void TPriceguideCollection::AddSaleKinds()
{
    if (organ_)
        add(TPriceKind::OrganRecentOut, organ_.get());
    for (TPriceKind k : {TPriceKind::OutStand, TPriceKind::RecentOut, TPriceKind::OutPer, TPriceKind::MaxOut,
                         TPriceKind::MinOut, TPriceKind::InStand, TPriceKind::RecentIn, TPriceKind::InPer})
        add(k);
}

void TPriceguideCollection::AddPurchaseKinds()
{
    for (TPriceKind k :
         {TPriceKind::InStand, TPriceKind::RecentIn, TPriceKind::InPer, TPriceKind::MaxIn, TPriceKind::MinIn})
        add(k);
}

// The ten kinds that do not depend on a counterpart; OrganRecentOut is left out even if one is
// set.
void TPriceguideCollection::AddAllKinds()
{
    for (TPriceKind k : {TPriceKind::OutStand, TPriceKind::RecentOut, TPriceKind::OutPer, TPriceKind::MaxOut,
                         TPriceKind::MinOut, TPriceKind::InStand, TPriceKind::RecentIn, TPriceKind::InPer,
                         TPriceKind::MaxIn, TPriceKind::MinIn})
        add(k);
}

// The counterpart outweighs the document: type 0 gets the sale kinds, type 1 the purchase kinds,
// another type all of them. Only without a counterpart is the document kind looked up, and a GUID
// that belongs to no known kind also leads to all prices.
void TPriceguideCollection::FillPriceKinds()
{
    if (organ_) {
        switch (organ_->GetOrganType()) {
        case 0:
            AddSaleKinds();
            return;
        case 1:
            AddPurchaseKinds();
            return;
        default:
            AddAllKinds();
            return;
        }
    }
    const TDocumentKind *kind = DocumentKindOf(kind_);
    switch (kind ? kind->Prices : TPriceSide::All) {
    case TPriceSide::Purchase:
        AddPurchaseKinds();
        return;
    case TPriceSide::Sale:
        AddSaleKinds();
        return;
    case TPriceSide::All:
        AddAllKinds();
        return;
    }
}

// Only direction 0, loading, is handled; another direction returns S_FALSE and changes nothing.
// Clearing first keeps a repeated call from doubling the rows.
HResult TPriceguideCollection::Synchronize(int direction, IProgressTaskCallback *)
{
    if (direction != 0)
        return S_FALSE;
    GetItems()->Clear();
    FillPriceKinds();
    state_ = ssLoaded;
    return S_OK;
}

HResult TPriceguideCollection::GetTabText(IProgressTaskCallback *progress, QString &text)
{
    QStringList lines;
    Ref<IInterfaceList> rows = GetItems();
    for (int i = 0; i < rows->GetCount(); ++i) {
        QString line;
        // An entry that offers no text is passed over without leaving an empty line. The line
        // break goes between rows only, so an empty guide gives an empty text.
        if (Ref<ITabTextAble> row = query<ITabTextAble>(rows->Get(i))) {
            row->GetTabText(progress, line);
            lines << line;
        }
    }
    text = lines.join(QStringLiteral("\r\n"));
    return S_OK;
}

Ref<TPriceguideCollection> NewPriceGuide(IWareElement *ware, IOrganElement *organ, const Guid &kind)
{
    // The constructor only stores its arguments, so the guide is empty until this call fills it.
    auto guide = make<TPriceguideCollection>(ware, organ, kind);
    if (guide->Synchronize(0, nullptr) != S_OK)
        return {};
    return guide;
}

} // namespace zq
