/*
 * Runs one entry form for both purchase receipts and sales issues, with a TTradeFormKind supplying
 * the captions, the working copy and the differences in behaviour. Loading works out which
 * percentage and round-off mode explain the stored amounts and remembers them in loaded_; saving
 * recomputes the amounts unless nothing that affects them has changed. While the user types,
 * changes to lines, freight, percentage and round-off all end in UpdateMoney. The working document
 * copy_ supplies numbers and hold flags and carries values from one saved entry to the next. A
 * quotation's lines can also be taken over into the grid.
 */
#include "TradeForm.h"

#include <cmath>

#include <QComboBox>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "framework/comm/Format.h"
#include "framework/comm/GlobalProgram.h"
#include "framework/comm/TextUtils.h"
#include "widgets/AdvDrawGrid.h"
#include "widgets/ElementEdit.h"
#include "widgets/IntEdit.h"
#include "widgets/MoneyEdit.h"
#include "framework/opclass/HoldMenuOP.h"
#include "documents/Quotation.h"
#include "masterdata/RecordHelpers.h"

namespace zq {

namespace {

// Gives both document classes a creator of the same signature, so that its address fits the
// NewCopy field.
template <class T> Ref<TTradeVoucher> newCopy()
{
    // The new Ref takes its own reference while the temporary from make is still alive; that one
    // ends only with the full statement.
    return Ref<TTradeVoucher>(make<T>().get());
}

const QString ConfirmTail = QStringLiteral(
    "\r\n\r\n提示:在本系统中,单据一旦过账将不能再编辑\r\n若不能确定该单据的准确性，建议将其保存为草稿");

// Cuts to whole units by rounding down, not towards zero: 12.80 becomes 12 and -12.80 becomes -13.
// raw() counts in steps of 1/Scale, hence the division.
Currency floorUnits(Currency value)
{
    return Currency::fromUnits(int64_t(std::floor(double(value.raw()) / Currency::Scale)));
}

// The percentage and round-off mode under which a stored document's amounts come out again as
// they were stored; without such a pair, the percentage they are nearest to.
std::pair<int, bool> storedDiscount(Currency total, Currency amount, Currency freight)
{
    const int p = PercentageOf(amount, total);
    // Plain mode is tried first: a total of 200.00 with an amount of 170.00 gives 85 percent,
    // which reproduces 170.00 exactly.
    if (AddPercentage(p, false, total, Currency()) == amount)
        return {std::clamp(p, 0, 120), false};
    // Round-off mode stores whole freight, so fractional freight rules it out. The search moves
    // outwards from p, trying the lower value first. For a total of 99.50 and an amount of 89, p
    // is 89, but 89 percent cuts down to 88 and 88 percent to 87; 90 percent gives 89.55, cut to
    // 89, so the result is 90 with round-off.
    if (freight == floorUnits(freight))
        for (int step = 0; step <= 120; ++step)
            for (const int q : {p - step, p + step})
                if (q >= 0 && q <= 120 && floorUnits(AddPercentage(q, false, total, Currency())) == amount)
                    return {q, true};
    // No pair fits. The percentage is then only an approximation, and the exact amounts survive
    // through loaded_ in SaveToElement.
    return {std::clamp(p, 0, 120), false};
}

} // namespace

const TTradeFormKind &InStoreRoomFormKind()
{
    // The values follow the field order of TTradeFormKind, so a new field needs its value at the
    // same position here and in the issue's description.
    static const TTradeFormKind k{
        &InStoreRoomKind,
        {QStringLiteral("入库单"), QStringLiteral("入库日期"), QStringLiteral("供货商"),
         QStringLiteral("供货商...  "), GUID_ModuleProvider, QStringLiteral("保存后,继续新增入库单"),
         QStringLiteral("确认过账入库单。") + ConfirmTail, QStringLiteral("入库录入")},
        QStringLiteral("库房"),
        QStringLiteral("已付款"),
        QStringLiteral("应付款"),
        QStringLiteral("单价=参考进价"),
        QStringLiteral("配件清单无条目或配件数量为0。"),
        false,
        &newCopy<TAdvInStoreRoomElement>};
    return k;
}

const TTradeFormKind &OutStoreRoomFormKind()
{
    // Besides the captions, the issue differs in its stock hint, which turns on both the cell hint
    // and the stock list of the quantity column.
    static const TTradeFormKind k{
        &OutStoreRoomKind,
        {QStringLiteral("出库单"), QStringLiteral("出库日期"), QStringLiteral("客户"),
         QStringLiteral("客户...    "), GUID_ModuleCustomer, QStringLiteral("保存后,继续新增出库单"),
         QStringLiteral("确认过账出库单。") + ConfirmTail, QStringLiteral("出库录入")},
        QStringLiteral("出库库房"),
        QStringLiteral("已收款"),
        QStringLiteral("应收款"),
        QStringLiteral("单价=参考销售"),
        QStringLiteral("配件清单无条目或配件数量为0"),
        true,
        &newCopy<TAdvOutStoreRoomElement>};
    return k;
}

// kind_ is kept as a reference, so the description must outlive the form; the two static
// descriptions above do.
TFmTradeVoucher::TFmTradeVoucher(const TTradeFormKind &kind, QWidget *parent)
    : TFmLinesVoucher(kind.Text, kind.Kind().LineKind, parent), kind_(kind), copy_(kind.NewCopy())
{
    setObjectName(kind.Kind().In ? QStringLiteral("FmInStoreRoom") : QStringLiteral("FmOutStoreRoom"));
    // The keep flags of the working copy, stored under its class name.
    if (auto *hold = dynamic_cast<THoldMenuOP *>(copy_->GetHoldMenu().get()))
        hold->LoadFlags();

    LRoom = new QLabel(kind.RoomLabel, this);
    EStoreRoom = new QComboBox(this);
    Header->addWidget(LRoom, 1, 4);
    Header->addWidget(EStoreRoom, 1, 5);

    auto *lQuotation = new QLabel(QStringLiteral("报价单"), this);
    EQuotation = new QLineEdit(this);
    EQuotation->setFocusPolicy(Qt::ClickFocus);
    BVerifyQuotation = new QPushButton(QStringLiteral("验证报价单(&V)"), this);
    // Keeps Enter pressed elsewhere in a dialog from triggering this button as a default button.
    BVerifyQuotation->setAutoDefault(false);
    // A quotation's number takes its lines over: with Enter or the button, enabled while a
    // number is typed; the number is blue until it was taken.
    BVerifyQuotation->setEnabled(false);
    OwnEnter << EQuotation;
    connect(EQuotation, &QLineEdit::textChanged, this, [this](const QString &text) {
        BVerifyQuotation->setEnabled(!text.trimmed().isEmpty());
        // Each edit turns the number blue again, so a number changed after a takeover no longer
        // looks taken.
        QPalette p = EQuotation->palette();
        p.setColor(QPalette::Text, Qt::blue);
        EQuotation->setPalette(p);
    });
    connect(EQuotation, &QLineEdit::returnPressed, this, [this] { TakeOverQuotation(); });
    connect(BVerifyQuotation, &QPushButton::clicked, this, [this] { TakeOverQuotation(); });
    LbPriceRate = new QLabel(kind.DefaultRule, this);
    LbPriceRate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Header->addWidget(lQuotation, 2, 0);
    Header->addWidget(EQuotation, 2, 1);
    Header->addWidget(BVerifyQuotation, 2, 2, 1, 2, Qt::AlignLeft);
    Header->addWidget(LbPriceRate, 2, 4, 1, 2);

    if (kind.StockHint)
        Grid->OnCalcCellHintEvent = [this](TAdvDrawGrid *, int x, int y, IRowSet *, QString &hint) {
            // x and y count from the first data column and line here, whereas PickListOf gets grid
            // coordinates and subtracts one. Without a part on the line the hint is left as it
            // was.
            if (x == ColumnCaptioned(QStringLiteral("数量")))
                if (const QString h = StockHintOf(y); !h.isEmpty())
                    hint = h;
        };

    // 已付款 [paid] [应付款>>] [payable] = 运费 [freight] + 折扣 [percent] % * [line total]
    auto *lFirst = new QLabel(kind.FirstLabel, this);
    EFirst = new TMoneyEdit(this);
    EFirst->setFixedWidth(86);
    EFirst->setFocusPolicy(Qt::ClickFocus);
    if (!kind.Kind().In) {
        QPalette p = EFirst->palette();
        p.setColor(QPalette::Text, Qt::red);
        EFirst->setPalette(p);
    }
    // The checked state of this button is the round-off mode itself; loading, saving and
    // UpdateMoney all read it from here.
    BtInt = new QToolButton(this);
    BtInt->setCheckable(true);
    BtInt->setText(kind.DueCaption + QStringLiteral(">>"));
    BtInt->setToolTip(QStringLiteral("点击取整"));
    BtInt->setMinimumWidth(90);
    EPayAble = NewAmountBox(96);
    auto *lEq = new QLabel(QStringLiteral("=  运费"), this);
    EFreight = new TMoneyEdit(this);
    EFreight->setFixedWidth(70);
    // A bare "100 %" beside the freight read as a second amount: the box is captioned.
    auto *lPlus = new QLabel(QStringLiteral("+  折扣"), this);
    lPlus->setObjectName(QStringLiteral("LPercent"));
    EPercent = NewPercentEdit();
    lPlus->setBuddy(EPercent);
    auto *lTimes = new QLabel(QStringLiteral("% *"), this);
    LbSum->setMinimumWidth(104);
    // The due amount and what it is made of read as one sum: the room a larger form adds goes
    // before it, not between its terms.
    AddBodyRow({lFirst, EFirst}, {BtInt, EPayAble, lEq, EFreight, lPlus, EPercent, lTimes, LbSum});

    // The tab order follows the layout: header, lines, money, remarks.
    setTabOrder(ESN, EVrDate);
    // The paid box and the quotation box take focus by click only, so they are left out of this
    // chain. The pairs must stay in order, each continuing from the one before.
    setTabOrder(EVrDate, EEmployee);
    setTabOrder(EEmployee, EPartner);
    setTabOrder(EPartner, EStoreRoom);
    setTabOrder(EStoreRoom, Grid);
    setTabOrder(Grid, EFreight);
    setTabOrder(EFreight, EPercent);
    setTabOrder(EPercent, EComments);

    // SetRoundOff relies on this connection: when the mode changes, its work is done in the call
    // that comes back through toggled.
    connect(BtInt, &QToolButton::toggled, this, [this](bool on) { SetRoundOff(on); });
    connect(EFreight, &QLineEdit::textChanged, this, [this] { UpdateMoney(); });
    connect(EPercent, &QLineEdit::textChanged, this, [this] { UpdateMoney(); });
    // activated reports choices by the user only, so filling the list during a load does not write
    // to copy_; LoadFromElement sets the room there itself.
    connect(EStoreRoom, &QComboBox::activated, this, [this] { copy_->StoreRoomIID = StoreRoomID(); });
    // Sums follow the lines as the action updates of the form did.
    FollowLines([this] { UpdateMoney(); });
}

TFmTradeVoucher::~TFmTradeVoucher() = default;

HResult TFmTradeVoucher::SetAccountBook(ISqlAccountBookElement *book)
{
    // The working copy needs the book as well, since new numbers are drawn from it.
    TFmVoucher::SetAccountBook(book);
    copy_->SetAccountBook(book);
    return S_OK;
}

QString TFmTradeVoucher::NewNumber()
{
    return copy_->NewSN();
}

Ref<IContextMenuAble> TFmTradeVoucher::HoldMenu()
{
    return copy_->GetHoldMenu();
}

// Returns null for a document of the other kind, so a receipt given to the issue form fails with
// E_FAIL. Kinds are compared by address, which requires one shared object per kind. The pointer is
// valid only as long as the caller holds element.
TTradeVoucher *TFmTradeVoucher::tradeOf(IInterface *element) const
{
    Ref<IVoucherElement> v = query<IVoucherElement>(element);
    auto *t = dynamic_cast<TTradeVoucher *>(v.get());
    return t && &t->Kind() == &kind_.Kind() ? t : nullptr;
}

// Can be null when no room is chosen; saving and the stock check then substitute
// GUID_DefaultStoreRoom.
Guid TFmTradeVoucher::StoreRoomID() const
{
    return RoomOf(EStoreRoom);
}

HResult TFmTradeVoucher::LoadFromElement(IInterface *element)
{
    TTradeVoucher *doc = tradeOf(element);
    if (!doc)
        return E_FAIL;
    auto *hold = dynamic_cast<THoldMenuOP *>(copy_->GetHoldMenu().get());
    // Taken before ResetForNew changes the document, because the discount handling further down
    // asks again.
    const bool isNew = doc->IsNullID();
    if (isNew)
        doc->ResetForNew(hold ? int(hold->HoldFlags) : 27);
    auto zq = query<IZqAccountBookElement>(GetAccountBook());

    if (!kind_.Kind().In)
        EQuotation->clear();
    ESN->setText(doc->SN);
    EVrDate->setDate(doc->VrDate.toQDate().isValid() ? doc->VrDate.toQDate() : QDate::currentDate());
    EComments->setPlainText(doc->Comments);
    EFreight->SetValue(doc->Freight);
    EFirst->SetValue(doc->FirstMoney);
    Ref<IOrganise> partner = doc->GetPartner();
    // A receipt without a provider is shown with the book's default provider; an issue without a
    // customer stays empty.
    if (!partner && kind_.Kind().In && zq)
        partner = query<IOrganise>(zq->GetDefaultProvider());
    EPartner->SetElement(partner ? identity(partner.get()) : Ref<IInterface>());
    priceRuleText();
    FillRooms(EStoreRoom, doc->StoreRoomIID);
    EEmployee->setCurrentText(doc->EmployeeName);
    // A stored document shows the percentage and round-off mode its amounts were computed with;
    // a new one keeps the form's.
    loaded_ = {};
    // A line total of zero has no percentage to work back from, so such a document leaves the
    // boxes as they are.
    if (!isNew && !doc->WareAmountbeforeDiscount.isZero()) {
        const auto [percent, roundOff] =
            storedDiscount(doc->WareAmountbeforeDiscount, doc->WareAmount, doc->Freight);
        EPercent->SetValue(percent);
        // This also refreshes the sums, still with the previous lines; the UpdateMoney at the end
        // puts them right.
        SetRoundOff(roundOff);
    } else if (isNew && hold && (hold->HoldFlags & 32)) {
        // With bit 32 set in the hold flags the percentage comes from the reset document;
        // otherwise the box keeps its last value.
        EPercent->SetValue(doc->DiscountPercent);
    }
    // Recorded after the boxes are set, since percentage and mode are read back from the widgets.
    // SaveToElement compares against exactly what the user was shown.
    if (!isNew)
        loaded_ = {true,
                   doc->WareAmountbeforeDiscount,
                   doc->WareAmount,
                   doc->Freight,
                   EPercent->Value(),
                   BtInt->isChecked()};

    LoadLines(doc->Lines());
    copy_->SetID(doc->GetID());
    copy_->StoreRoomIID = doc->StoreRoomIID;
    UpdateMoney();
    return S_OK;
}

HResult TFmTradeVoucher::SaveToElement(IInterface *element)
{
    TTradeVoucher *doc = tradeOf(element);
    if (!doc)
        return E_FAIL;
    doc->EnsureLines(); // nothing left to read later over the lines saved now
    // Has to come before the discount is calculated, because it fills in WareAmountbeforeDiscount.
    SaveLines(doc->WareSetXML, doc->WareSetSummary, doc->WareAmountbeforeDiscount, doc->WareNumber);
    doc->Status = EIsDraft->isChecked() ? vsDraft : vsPosted;
    doc->Comments = EComments->toPlainText();
    doc->SN = ESN->text().trimmed();
    doc->VrDate = TDateTime::fromQDate(EVrDate->date()).value_or(doc->VrDate);
    doc->EmployeeName = EEmployee->currentText();
    doc->PartnerIID = EPartner->GetElementID();
    // The field holds one byte; without the limit, 300 would wrap round to 44.
    doc->DiscountPercent = uint8_t(std::clamp(EPercent->Value(), 0, 255));
    const Currency freight = EFreight->Value();
    const Currency discounted =
        AddPercentage(doc->DiscountPercent, false, doc->WareAmountbeforeDiscount, Currency());
    // Both terms are cut separately: 135.80 and a freight of 10.50 are stored as 135 and 10, 145
    // together, although their sum of 146.30 would cut to 146.
    if (BtInt->isChecked()) {
        doc->WareAmount = floorUnits(discounted);
        doc->Freight = floorUnits(freight);
    } else {
        doc->WareAmount = discounted;
        doc->Freight = freight;
    }
    // A whole percentage cannot express every stored amount. A total of 300.00 with an amount of
    // 100.00 loads as 33 percent, which would save 99.00; when total, percentage, mode and freight
    // are all unchanged, the stored amounts are put back instead. Changing any one of them makes
    // the computed amounts count.
    if (loaded_.Stored && doc->WareAmountbeforeDiscount == loaded_.Total &&
        EPercent->Value() == loaded_.Percent && BtInt->isChecked() == loaded_.RoundOff &&
        freight == loaded_.Freight) {
        doc->WareAmount = loaded_.Amount;
        doc->Freight = loaded_.Freight;
    }
    doc->FirstMoney = EFirst->Value();
    doc->StoreRoomIID = StoreRoomID().isNull() ? GUID_DefaultStoreRoom : StoreRoomID();
    doc->ShortStockAccepted = TakeShortStockAccepted();
    // The working copy carries the kept values into the next new entry.
    copy_->VrDate = doc->VrDate;
    copy_->PartnerIID = doc->PartnerIID;
    copy_->EmployeeName = doc->EmployeeName;
    copy_->StoreRoomIID = doc->StoreRoomIID;
    copy_->DiscountPercent = doc->DiscountPercent;
    return S_OK;
}

// The kind decides between purchase and sale prices, and the partner between a price particular to
// it and the reference price. Without a part the price stays untouched. The lambdas delay reading
// a price until Offer asks for it.
void TFmTradeVoucher::PriceOf(IWareElement *ware, Currency &price)
{
    if (!ware)
        return;
    using F = TPriceFigure;
    const Guid partner = EPartner->GetElementID();
    if (kind_.Kind().In) {
        // The provider's latest purchase price; the reference price without one (and before any
        // purchase, the latest price falls back to it too).
        if (partner.isNull())
            Offer(price, {F::ReferencePurchase}, [&] { return ware->GetInStandPrice(); });
        else
            Offer(price, {F::RecentPurchase, F::ReferencePurchase},
                  [&] { return RoundCurrency(2, ware->GetRecentInPrice()); });
    } else if (partner.isNull()) {
        Offer(price, {F::ReferenceSale}, [&] { return ware->GetOutStandPrice(); });
    } else {
        Offer(price, SuggestedSaleFigures(GetAccountBook().get(), partner),
              [&] { return ware->GetSuggestedOutPrice(partner); });
    }
}

// Describes in words the rule that PriceOf applies, so the two have to be changed together. It
// must run after each change of partner made in code, as loading and the quotation takeover do.
void TFmTradeVoucher::priceRuleText()
{
    if (!EPartner->HasElement()) {
        LbPriceRate->setText(kind_.DefaultRule);
        return;
    }
    if (kind_.Kind().In)
        LbPriceRate->setText(QStringLiteral("单价=最新进价"));
    else if (auto customer = query<ICustomerElement>(EPartner->Element()))
        LbPriceRate->setText(customer->GetPriceStyleText());
}

void TFmTradeVoucher::PartnerChosen()
{
    // Lines already entered keep their prices.
    priceRuleText();
}

// Works in two passes when the mode changes. With the button up, SetRoundOff(true) only checks it;
// toggled then calls this method again, the states now agree, and the rest runs once. Returning
// after setChecked prevents a second run.
void TFmTradeVoucher::SetRoundOff(bool on)
{
    if (BtInt->isChecked() != on) {
        BtInt->setChecked(on); // comes back here through toggled
        return;
    }
    BtInt->setText(kind_.DueCaption + (on ? QStringLiteral("(去零)") : QStringLiteral(">>")));
    // Freight of 12.80 becomes 12 in the box itself, and switching the mode off again does not
    // bring the 0.80 back.
    if (on)
        EFreight->SetValue(floorUnits(EFreight->Value()));
    UpdateMoney();
}

// Freight is added after the percentage and is not discounted: lines of 200.00 at 90 percent with
// a freight of 15.00 show 195.00. Before any lines are loaded the total counts as zero.
void TFmTradeVoucher::UpdateMoney()
{
    const Currency total = lines_ ? lines_->GetTotalAmount() : Currency();
    LbSum->setText(total.toString());
    EPayAble->setText(
        AddPercentage(EPercent->Value(), BtInt->isChecked(), total, EFreight->Value()).toString());
}

bool TFmTradeVoucher::TakeOverQuotation()
{
    const QString number = EQuotation->text().trimmed();
    auto zq = query<IZqAccountBookElement>(GetAccountBook());
    // An empty number or a missing book ends quietly; only a number that is not found gets the
    // balloon.
    if (number.isEmpty() || !zq)
        return false;
    Ref<IQuotationElement> quotation = query<IQuotationElement>(zq->GetQuotationBySN(number));
    if (!quotation) {
        ShowBalloon(EQuotation, QStringLiteral("数据无效"),
                    Format(QStringLiteral("找不到报价单%s,或该报价单已作废。"), {number}));
        return false;
    }
    // The lines go in first because the percentage below is measured against the grid's total.
    // With an otherwise empty grid, lines of 200.00 and a quoted amount of 180.00 give 90 percent.
    AppendLines(quotation->GetWareSetXmlNode());
    // A partner already chosen stays, and so does the percentage; the quotation then contributes
    // only its lines.
    if (!EPartner->HasElement()) {
        Ref<IInterface> partner = kind_.Kind().In ? identity(quotation->GetProvider().get())
                                                  : identity(quotation->GetCustomer().get());
        EPartner->SetElement(partner);
        priceRuleText();
        const Currency total = lines_ ? lines_->GetTotalAmount() : Currency();
        EPercent->SetValue(std::clamp(PercentageOf(quotation->GetWareAmount(), total), 0, 120));
    }
    // Recolouring does not change the text, so textChanged stays silent and the number remains
    // black until the next edit.
    QPalette p = EQuotation->palette();
    p.setColor(QPalette::Text, Qt::black);
    EQuotation->setPalette(p);
    // Needed even though setting the percentage refreshes the sums, because that step is skipped
    // when a partner was already chosen.
    UpdateMoney();
    return true;
}

bool TFmTradeVoucher::ValidateContent()
{
    return ValidateLines(kind_.LinesInvalid);
}

QList<TShortLine> TFmTradeVoucher::ShortLinesOfContent()
{
    // A receipt brings stock in, so none of its lines can run short.
    if (kind_.Kind().In)
        return {};
    // The same fallback as in SaveToElement, so the stock is checked in the room the document will
    // be saved with.
    const Guid room = StoreRoomID().isNull() ? GUID_DefaultStoreRoom : StoreRoomID();
    return ShortLines(lines_.get(), room, EStoreRoom->currentText());
}

Ref<IOrganElement> TFmTradeVoucher::GuideOrgan()
{
    return query<IOrganElement>(EPartner->Element());
}

QStringList TFmTradeVoucher::PickListOf(int col, int row)
{
    // The quantity cell lists the part's stock per room.
    Ref<IWareRow> line = LineAt(row - 1);
    Ref<IWareElement> ware = line ? line->GetWare() : Ref<IWareElement>();
    if (ware && kind_.StockHint && col - 1 == ColumnCaptioned(QStringLiteral("数量")))
        return ware->GetStockText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Other cells, and quantity cells without a part, get the base form's list.
    return TFmLinesVoucher::PickListOf(col, row);
}

QString TFmTradeVoucher::StockHintOf(int line)
{
    Ref<IWareRow> row = LineAt(line);
    Ref<IWareElement> ware = row ? row->GetWare() : Ref<IWareElement>();
    // The empty result tells the hint handler to leave the cell's hint alone.
    if (!ware)
        return {};
    return Format(QStringLiteral("%s 存量 %s"),
                  {EStoreRoom->currentText(), CurrToStr(ware->GetStoreRoomStockExact(StoreRoomID()))});
}

// ---- The documents' editor --------------------------------------------------------------------

Ref<IEditDialog> NewTradeForm(const TTradeKind &kind, ISqlAccountBookElement *book)
{
    // Only kind.In is looked at, so the form works with the matching static description and not
    // with the kind object passed in.
    const TTradeFormKind &form = kind.In ? InStoreRoomFormKind() : OutStoreRoomFormKind();
    auto *f = new TFmTradeVoucher(form);
    // The form gets its owner before the book is bound; f stays usable because dialog holds the
    // reference.
    Ref<IEditDialog> dialog(static_cast<IEditDialog *>(f));
    f->SetAccountBook(book);
    return dialog;
}

} // namespace zq
