/*
 * Lists the stock rows of RWareIn and RWareOut and turns them into table rows. A list's
 * GetListStatement fixes the order of the selected columns, CreateItemFromFields passes the values
 * by that position to SetField, and the row's Columns table then draws them. The receipt and issue
 * lists differ in newRow, in their column tables and in their SQL, and share the rest through
 * TLedgerCollection and TLedgerRowBase. Look-ups of part, room, provider and customer go through
 * the account book, so a row is given its book when it is created. Rights are checked twice: per
 * row through AmountShown, and per list where a total is asked for.
 */
#include "WareLedger.h"

#include "StoreWare.h"
#include "accountbook/zqAuthority.h"
#include "framework/comm/BoundStatement.h"
#include "framework/comm/CellText.h"
#include "framework/comm/DateRange.h"
#include "framework/comm/Format.h"
#include "framework/opclass/CollectionOP.h"
#include "masterdata/RowFields.h"

namespace zq {

namespace {

// The order is a contract with TLedgerRowBase::SetField. Both texts have seven columns, so dates
// appended by a statement start at position 7, and ProviderIID or CustomerIID at position 5 fills
// CounterpartIID in either case.
const QString InColumns = QStringLiteral("IID,WareIID,Amount,PerPrice,StoreRoomIID,ProviderIID,ComeFrom");
const QString OutColumns = QStringLiteral("IID,WareIID,Amount,PerPrice,StoreRoomIID,CustomerIID,ComeFrom");

} // namespace

// ---- Rows ---------------------------------------------------------------------------------------

void TLedgerRowBase::SetField(int index, const QVariant &v)
{
    using R = TLedgerRowBase;
    // The place in this list is the position in the select: in "select
    // InColumns,VrDate,EstablishTime" VrDate is 7 and goes to FirstDate, EstablishTime is 8 and
    // goes to SecondDate. A member moved here must move in both column texts too.
    static const TRowFields<R> fields = {TRowIDField(), &R::WareIID,      &R::Number,
                                         &R::PerPrice,  &R::StoreRoomIID, &R::CounterpartIID,
                                         &R::ComeFrom,  &R::FirstDate,    &R::SecondDate};
    SetRowField(*this, fields, index, v);
}

bool TLedgerRowBase::getInterface(const Guid &iid, void **out)
{
    // This refusal must come before the base classes are asked, since they might answer for the
    // sum. It keeps a withheld amount from being worked out from a total.
    if (iid == ISumAble::IID && !AmountShown())
        return false;
    return answerInterfaces<IListItemEx, ILinkedRow>(this, iid, out) || TWareRow::getInterface(iid, out);
}

Ref<IStoreRoomElement> TLedgerRowBase::GetStoreRoom()
{
    // The look-up is keyed by StoreRoomIID and runs through the row's book, so both have to be set
    // before the room is asked for.
    return room_.Get(StoreRoomIID, [this] {
        return LookUp(ProductBook().get(), &IZqAccountBookElement::GetStoreRoom, StoreRoomIID);
    });
}

QString TLedgerRowBase::RoomCaption(const QString &none)
{
    // A row whose room is not found gets the caller's text: receipts pass 未知, issues an empty
    // string.
    Ref<IStoreRoomElement> room = GetStoreRoom();
    return room ? room->GetCaption() : none;
}

// The part's columns of both ledgers; the amount is the receipt's rounded one or the plain product.
// The price and the amount are withheld where the row says so.
template <class Row> static QList<TRowColumn<Row>> ledgerPartColumns(Currency (*amount)(Row &row))
{
    using T = TPartText;
    // The test is made per row and not per column, because one list mixes rows at cost with rows
    // at a receipt or sale price. AmountShown is virtual, so the same pointer serves both row
    // classes.
    bool (*shown)(Row &) = [](Row &r) { return r.AmountShown(); };
    return {{"配件编号", [](Row &r) { return r.WareText(T::SerialCode); }},
            {"名称", [](Row &r) { return r.WareText(T::Name); }},
            {"规格型号", [](Row &r) { return r.WareText(T::OtherDeploy); }},
            {"路径", [](Row &r) { return r.WareText(T::PathText); }, cfText, true},
            {"数量", [](Row &r) { return MoneyCell(r.Number); }, cfNumber},
            {"单价", [](Row &r) { return MoneyCell(r.PerPrice); }, cfCurrency, false, {}, 0, shown},
            {"合计",
             [amount](Row &r) { return MoneyCell(amount(r)); },
             cfCurrency | cfSummable,
             false,
             {},
             0,
             shown}};
}

template <class Row> static QList<TRowColumn<Row>> ledgerDateColumns()
{
    // These two columns close both tables. A today list selects one date, which fills FirstDate,
    // so SecondDate keeps its initial value there.
    return {{"日期", [](Row &r) { return QVariant::fromValue(r.FirstDate); }},
            {"过账时间", [](Row &r) { return QVariant::fromValue(r.SecondDate); }}};
}

const TColumnTable<TAdvInWareRow> &TAdvInWareRow::Columns()
{
    using R = TAdvInWareRow;
    // Built once and shared by all rows, so the cell functions take the row as argument and
    // capture none. Counted from 0 there are seven part columns (0 to 6), the room at 7, the
    // provider at 8 and 日期 at 9. That 9 is what defaultSortColumn returns for the receipt lists,
    // so a column added before the date means changing it there as well.
    static const TColumnTable<R> columns{
        ledgerPartColumns<R>([](R &r) { return r.GetAmount(); }) +
        QList<TRowColumn<R>>{{"库房", [](R &r) { return r.RoomCaption(QStringLiteral("未知")); }},
                             // Where the parts are bought goes with what they cost.
                             {"供货商",
                              [](R &r) {
                                  Ref<IProviderElement> p = r.GetProvider();
                                  return p ? p->GetCaption() : QString();
                              },
                              cfText,
                              false,
                              {},
                              0,
                              [](R &r) { return r.AmountShown(); },
                              cfConcealed}} +
        ledgerDateColumns<R>()};
    return columns;
}

Ref<IProviderElement> TAdvInWareRow::GetProvider()
{
    // In a receipt row CounterpartIID holds ProviderIID; the issue rows read the same member as a
    // customer.
    return provider_.Get(CounterpartIID, [this] {
        return LookUp(ProductBook().get(), &IZqAccountBookElement::GetProvider, CounterpartIID);
    });
}

bool TAdvInWareRow::AmountShown()
{
    // A purchase receipt's prices are shown to whoever may open the receipt, as on its page; the
    // other rows (opening stock, transfers, kits, stock-take gains) came in at cost.
    const bool receipt = ComeFrom.startsWith(GUID_InStoreRoomManager.toString());
    // ComeFrom is a path, so its first component tells the kind of document. A path that begins
    // with GUID_InStoreRoomManager needs the receipt price right, and one that begins otherwise
    // needs the cost right.
    return SeesFigure(AccountBook().get(), receipt ? TPriceFigure::ReceiptPrice : TPriceFigure::Cost);
}

QString TAdvInWareRow::GetTargetPath()
{
    // Opening stock has no document to open, so the link leads to the part. The whole text is
    // compared here, not its start. If the part cannot be found, the row falls back to ComeFrom
    // like the others.
    if (ComeFrom == GUID_InitStockComeFrom.toString())
        if (Ref<IWareElement> w = GetWare())
            return w->GetHref();
    return ComeFrom;
}

Ref<ICustomerElement> TAdvOutLedgerWareRow::GetCustomer()
{
    // Here CounterpartIID was filled from CustomerIID by OutColumns.
    return customer_.Get(CounterpartIID, [this] {
        return LookUp(ProductBook().get(), &IZqAccountBookElement::GetCustomer, CounterpartIID);
    });
}

bool TAdvOutLedgerWareRow::IsSale() const
{
    // Tests the start of the path, as whatever follows the first component names the single
    // document.
    return ComeFrom.startsWith(GUID_OutStoreRoomManager.toString());
}

bool TAdvOutLedgerWareRow::AmountShown()
{
    // A sale price is no cost, so sales rows are shown without asking for the right; the other
    // issues carry a purchase cost in PerPrice.
    return IsSale() || SeesPurchaseCosts(AccountBook().get());
}

Currency TAdvOutLedgerWareRow::w1()
{
    // The optional tells "not read yet" from a price of zero, so a part without a price is not
    // looked up again for each cell. The kept value does not follow later changes of the part
    // while the row lives.
    if (!w1_) {
        Ref<IWareElement> w = GetWare();
        w1_ = w ? w->GetInPerPrice() : Currency();
    }
    return *w1_;
}

Currency TAdvOutLedgerWareRow::w2()
{
    // Kept like w1, but for the room in StoreRoomIID, which must therefore be set before the first
    // call.
    if (!w2_) {
        Ref<IWareElement> w = GetWare();
        w2_ = w ? w->GetStoreRoomInPerPrice(StoreRoomIID) : Currency();
    }
    return *w2_;
}

// A price of the part and its amount, for a user who may see the figure; empty without part.
static QList<TRowColumn<TAdvOutLedgerWareRow>> pricedColumns(const char *caption, const char *total,
                                                             TPriceFigure figure,
                                                             Currency (*price)(TAdvOutLedgerWareRow &row))
{
    using R = TAdvOutLedgerWareRow;
    // One factory makes both cells of a pair: false gives the unit price, true the price times the
    // quantity. With a price of 2.50 and a Number of 4 the cells hold 2.50 and 10.
    const auto cell = [price](bool times) {
        return [price, times](R &r) -> QVariant {
            // This check must stay ahead of price(r): the reference price function passed in by
            // Columns uses GetWare() without testing it.
            if (!r.GetWare())
                return QString();
            return MoneyCell(times ? price(r) * r.Number : price(r));
        };
    };
    // These figures depend on the user's right alone and not on the row, so the column carries the
    // right's item and bit and passes nullptr where the part columns pass their row test.
    const TFigureRight right = FigureRight(figure);
    return {{caption, cell(false), cfCurrency, true, right.Item, right.Bit, nullptr, cfConcealed},
            {total, cell(true), cfCurrency | cfSummable, true, right.Item, right.Bit, nullptr, cfConcealed}};
}

const TColumnTable<TAdvOutLedgerWareRow> &TAdvOutLedgerWareRow::Columns()
{
    using R = TAdvOutLedgerWareRow;
    // Counted from 0, the part columns take 0 to 6, the three price pairs 7 to 12, the room 13,
    // the customer 14 and 日期 15. The issue lists sort by 15, so a new column before the date means
    // a change in their defaultSortColumn too.
    static const TColumnTable<R> columns{
        ledgerPartColumns<R>([](R &r) { return r.Number * r.PerPrice; }) +
            pricedColumns("参考进价", "参考进价合计", TPriceFigure::ReferencePurchase,
                          [](R &r) { return r.GetWare()->GetInStandPrice(); }) +
            pricedColumns("加权进价", "加权进价合计", TPriceFigure::Cost, [](R &r) { return r.w1(); }) +
            pricedColumns("本库加权进价", "本库加权进价合计", TPriceFigure::Cost,
                          [](R &r) { return r.w2(); }) +
            QList<TRowColumn<R>>{{"库房", [](R &r) { return r.RoomCaption(QString()); }},
                                 {"客户",
                                  [](R &r) {
                                      Ref<ICustomerElement> c = r.GetCustomer();
                                      return c ? c->GetCaption() : QString();
                                  }}} +
            ledgerDateColumns<R>(),
        QString(), 0};
    return columns;
}

// ---- Lists --------------------------------------------------------------------------------------

QString TLedgerCollection::GetHref()
{
    // The path has the form prefix.folders[ID]. A provider or customer list uses the href of its
    // owner as prefix, and without an owner it has no path at all.
    const QString prefix = pathPrefix();
    return prefix.isEmpty() ? QString()
                            : Format(QStringLiteral("%s.folders[%s]"), {prefix, GetID().toString()});
}

bool TLedgerCollection::getInterface(const Guid &iid, void **out)
{
    // The total of the whole list is refused as well, since it could contain cost rows. The right
    // is not asked for where mayHoldCosts is false, as in the customer's list.
    if (iid == ISumAble::IID && mayHoldCosts() && !SeesPurchaseCosts(GetAccountBook().get()))
        return false;
    return answerInterfaces<IHrefElement>(this, iid, out) || TDBCollection::getInterface(iid, out);
}

HResult TLedgerCollection::CreateItemFromFields(IRecordset *fields, Ref<IInterface> &element)
{
    // Cleared first, so a failed call leaves no old element with the caller.
    element = nullptr;
    if (!fields)
        return E_FAIL;
    Ref<TLedgerRowBase> row = newRow();
    // The rights tests and look-ups of the row go through its book, so the row gets it before
    // anything can ask for a cell.
    row->GetAccountBookSyntax()->SetAccountBook(GetAccountBook().get());
    const int n = fields->FieldCount();
    // The field position is passed on unchanged, which is why the select order matters.
    for (int i = 0; i < n; ++i)
        row->SetField(i, fields->Value(i));
    // The row reaches the base interface through several parents; the cast to IWareRow picks one
    // path for identity.
    element = identity(static_cast<IWareRow *>(row.get()));
    return S_OK;
}

HResult TLedgerCollection::SetAccountBook(ISqlAccountBookElement *book)
{
    // Column 0 is a valid sort column, so "none" is -1 and the test is for zero or more. The sort
    // is set before the base class takes the book.
    if (const int column = defaultSortColumn(); column >= 0)
        if (auto cells = query<IDesignAbleCellset>(static_cast<IViewElement *>(this))) {
            // The cast is unchecked: it relies on the object behind the cellset interface being a
            // TLIstItemCollectionOP.
            auto *op = static_cast<TLIstItemCollectionOP *>(cells.get());
            op->DefaultSortColumn = column;
            op->DefaultSortState = 2;
        }
    return TDBCollection::SetAccountBook(book);
}

QString TLedgerCollection::todayCondition(QVariantList &values)
{
    Ref<ISqlAccountBookElement> book = GetAccountBook();
    TDateRange day;
    DayRange(book ? book->GetBusinessDate() : TDateTime::today(), day);
    // One day counts as 1, so 1.0 / 86400 is one second. With day.End at the next midnight the
    // upper bound is 23:59:59 of the business day, and a row posted exactly at midnight belongs to
    // the next day.
    return BetweenDatesBound(QStringLiteral("EstablishTime"), day.Start, day.End - 1.0 / 86400, values);
}

Ref<TLedgerRowBase> TInWareCollection::newRow()
{
    return Ref<TLedgerRowBase>(make<TAdvInWareRow>().get());
}

Ref<TLedgerRowBase> TOutLedgerWareCollection::newRow()
{
    return Ref<TLedgerRowBase>(make<TAdvOutLedgerWareRow>().get());
}

TBoundStatement TTodayInWare::GetListStatement()
{
    TBoundStatement today;
    // todayCondition returns the condition text and appends its two dates to today.Values in the
    // same call, which keeps placeholders and values in step.
    today.Sql = Format(
        QStringLiteral("select %0:s,EstablishTime From RWareIn where (%1:s)  order by EstablishTime desc;"),
        {InColumns, todayCondition(today.Values)});
    return today;
}

TBoundStatement TAllInWare::GetListStatement()
{
    // Both dates are selected, VrDate before EstablishTime, to match positions 7 and 8 of
    // SetField.
    return {Format(QStringLiteral(
                       "select %0:s,VrDate,EstablishTime From RWareIn   order by VrDate desc, EstablishTime "
                       "desc;"),
                   {InColumns}),
            {}};
}

// TTodayInWare uses the same ID, GUID_InWareLedger; the different prefix is what keeps the two
// paths apart.
QString TAllInWare::pathPrefix()
{
    return GUID_WareStoreManager.toString();
}

QString TProviderInWare::GetCaption()
{
    return provider_ ? Format(QStringLiteral("%s 购货清单"), {provider_->GetCaption()})
                     : QStringLiteral("购货清单");
}

QString TProviderInWare::GetHint()
{
    return provider_ ? Format(QStringLiteral("%s 购货配件清单"), {provider_->GetCaption()})
                     : QStringLiteral("购货配件清单");
}

TBoundStatement TProviderInWare::GetListStatement()
{
    // The provider is bound as $1. Without one GUID_NULL is bound, so the statement still has a
    // value for its parameter.
    return {
        Format(QStringLiteral("select %0:s,VrDate,EstablishTime From RWareIn where ProviderIID=$1   order "
                              "by VrDate desc, EstablishTime desc;"),
               {InColumns}),
        {QVariant::fromValue(provider_ ? provider_->GetID() : GUID_NULL)}};
}

TBoundStatement TProviderInWare::GetCountStatement()
{
    // The condition and the GUID_NULL fallback repeat those of GetListStatement; change them
    // together or the count no longer fits the list.
    return {QStringLiteral("select Count(*) From RWareIn where ProviderIID=$1;"),
            {QVariant::fromValue(provider_ ? provider_->GetID() : GUID_NULL)}};
}

TBoundStatement TTodayOutWare::GetListStatement()
{
    TBoundStatement today;
    // Works like the receipt list of the day, with OutColumns and RWareOut.
    today.Sql = Format(
        QStringLiteral("select %0:s,EstablishTime From RWareOut where (%1:s)   order by EstablishTime desc;"),
        {OutColumns, todayCondition(today.Values)});
    return today;
}

TBoundStatement TAllOutWare::GetListStatement()
{
    return {Format(QStringLiteral(
                       "select %0:s,VrDate,EstablishTime From RWareOut   order by EstablishTime desc;"),
                   {OutColumns}),
            {}};
}

QString TAllOutWare::pathPrefix()
{
    return GUID_WareStoreManager.toString();
}

QString TCustomerOutWare::GetCaption()
{
    // GetHint returns this text too, so a change here shows in both places.
    return customer_ ? Format(QStringLiteral("%s购货清单"), {customer_->GetCaption()})
                     : QStringLiteral("购货清单");
}

TBoundStatement TCustomerOutWare::GetListStatement()
{
    return {Format(QStringLiteral("select %0:s,VrDate,EstablishTime From RWareOut where CustomerIID=$1   "
                                  "order by EstablishTime desc;"),
                   {OutColumns}),
            {QVariant::fromValue(customer_ ? customer_->GetID() : GUID_NULL)}};
}

TBoundStatement TCustomerOutWare::GetCountStatement()
{
    // Must keep the same condition as the list statement above, so that the count covers the same
    // rows.
    return {QStringLiteral("select Count(*) From RWareOut where CustomerIID=$1;"),
            {QVariant::fromValue(customer_ ? customer_->GetID() : GUID_NULL)}};
}

} // namespace zq
