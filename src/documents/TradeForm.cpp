/*
 * Edits stock receipts and issues in one form, with a TTradeFormKind supplying the captions, the
 * document class and the few differences in behaviour. The book must be set before
 * LoadFromElement, which fills the fields and turns the stored line text into lines_, the set the
 * grid edits. While the user types, a timer and the field signals recompute the sums shown.
 * SaveToElement writes fields and lines back into the document. A working copy, copy_, lives as
 * long as the form: it gives new numbers and the hold menu, and takes over the values of the last
 * save.
 */
#include "TradeForm.h"

#include <cmath>

#include <QComboBox>
#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "framework/comm/Format.h"
#include "framework/comm/GlobalProgram.h"
#include "framework/comm/TextUtils.h"
#include "framework/components/AdvDrawGrid.h"
#include "framework/components/WareLineGrid.h"
#include "framework/components/ElementEdit.h"
#include "framework/components/IntEdit.h"
#include "framework/components/MoneyEdit.h"
#include "framework/opclass/HoldMenuOP.h"

namespace zq {

namespace {

// Its address goes into the kind tables below, so the form can make its working copy without
// naming the document class.
template <class T> Ref<TTradeVoucher> newCopy()
{
    return Ref<TTradeVoucher>(make<T>().get());
}

const QString ConfirmTail = QStringLiteral(
    "\r\n\r\n提示:在本系统中,单据一旦过账将不能再编辑\r\n若不能确定该单据的准确性，建议将其保存为草稿");

// Drops the fraction of an amount, rounding downwards: 12.75 gives 12, and -12.75 gives -13.
Currency floorUnits(Currency value)
{
    return Currency::fromUnits(int64_t(std::floor(double(value.raw()) / Currency::Scale)));
}

} // namespace

// The entries are matched to the struct's members by position, so their order must follow its
// declaration. The kind is one static object, and the documents' Kind() is later compared with it
// by address.
const TTradeFormKind &InStoreRoomFormKind()
{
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

// Unlike the receipt, this kind sets StockHint: the quantity column then shows the stock as a hint
// and offers it as a pick list.
const TTradeFormKind &OutStoreRoomFormKind()
{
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

TFmTradeVoucher::TFmTradeVoucher(const TTradeFormKind &kind, QWidget *parent)
    : TFmVoucher(kind.Text, parent), kind_(kind), copy_(kind.NewCopy())
{
    setObjectName(kind.Kind().In ? QStringLiteral("FmInStoreRoom") : QStringLiteral("FmOutStoreRoom"));
    // The keep flags of the working copy, stored under its class name.
    if (auto *hold = dynamic_cast<THoldMenuOP *>(copy_->GetHoldMenu().get()))
        hold->LoadFlags();

    LRoom = new QLabel(kind.RoomLabel, this);
    LRoom->setGeometry(436, 72, 56, 22);
    EStoreRoom = new QComboBox(this);
    EStoreRoom->setGeometry(494, 72, 158, 22);

    auto *lQuotation = new QLabel(QStringLiteral("报价单"), this);
    lQuotation->setGeometry(8, 100, 80, 22);
    EQuotation = new QLineEdit(this);
    EQuotation->setGeometry(90, 100, 150, 22);
    // Focus comes by click only, so Tab passes the field; it is left out of the tab chain below as
    // well.
    EQuotation->setFocusPolicy(Qt::ClickFocus);
    BVerifyQuotation = new QPushButton(QStringLiteral("验证报价单(&V)"), this);
    // In a dialog, Enter can press an auto-default button; this one must not react to Enter typed
    // in another field.
    BVerifyQuotation->setAutoDefault(false);
    BVerifyQuotation->setGeometry(244, 100, 110, 22);
    // Quotations are not kept in this program yet: their take-over stays disabled.
    EQuotation->setEnabled(false);
    BVerifyQuotation->setEnabled(false);
    LbPriceRate = new QLabel(kind.DefaultRule, this);
    LbPriceRate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LbPriceRate->setGeometry(440, 100, 212, 22);

    Grid = new TAdvDrawGrid(this);
    Grid->setGeometry(8, 126, 644, 196);
    QFont gridFont = font();
    gridFont.setPixelSize(12);
    Grid->setFont(gridFont);
    Grid->verticalHeader()->setDefaultSectionSize(20);
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    Grid->SetShowFoot(true);
    // The cell editor gets both its button and its pick list from the form, since only the form
    // knows the partner, the room and the book they depend on.
    Grid->OnCreateEditorEvent = [this](TAdvDrawGrid *grid, QWidget *parent) -> QLineEdit * {
        auto *e = new TWareLineEditor(grid, parent);
        e->setFont(grid->font());
        e->OnEditButtonClick = [this](TAdvDrawGrid *) { selectOnGrid(); };
        e->OnGetPickListItems = [this](int col, int row, QStringList &items) {
            items = PickListOf(col, row);
        };
        return e;
    };
    // The selected rows are copied into a new set of the same kind as the form's lines, so
    // whatever is done with the selection leaves the edited lines alone.
    Grid->OnBuildSelectionEvent = [this](TAdvDrawGrid *, IInterfaceList *rows) -> Ref<IInterface> {
        if (!lines_)
            return {};
        Ref<IWareSet> set = lines_->NewEmptySet();
        for (int i = 0; set && rows && i < rows->GetCount(); ++i)
            if (Ref<IWareRow> line = query<IWareRow>(rows->Get(i)))
                set->NewRowFrom(line.get());
        return set;
    };
    if (kind.StockHint)
        Grid->OnCalcCellHintEvent = [this](TAdvDrawGrid *, int x, int y, IRowSet *rows, QString &hint) {
            // Here x and y count from 0 without the header, unlike the cell numbers PickListOf
            // gets. Without a stock text the hint stays as it came.
            if (x == ColumnCaptioned(rows, QStringLiteral("数量")))
                if (const QString h = StockHintOf(y); !h.isEmpty())
                    hint = h;
        };

    // 已付款 [paid] [应付款>>] [payable] = 运费 [freight] + [percent] % * [line total]
    const int y = 330;
    auto *lFirst = new QLabel(kind.FirstLabel, this);
    lFirst->setGeometry(8, y, 44, 22);
    EFirst = new TMoneyEdit(this);
    EFirst->setGeometry(52, y, 86, 22);
    EFirst->setFocusPolicy(Qt::ClickFocus);
    if (!kind.Kind().In) {
        QPalette p = EFirst->palette();
        p.setColor(QPalette::Text, Qt::red);
        EFirst->setPalette(p);
    }
    BtInt = new QToolButton(this);
    BtInt->setCheckable(true);
    BtInt->setText(kind.DueCaption + QStringLiteral(">>"));
    BtInt->setToolTip(QStringLiteral("点击取整"));
    BtInt->setGeometry(144, y, 90, 22);
    EPayAble = new QLineEdit(this);
    EPayAble->setReadOnly(true);
    EPayAble->setFocusPolicy(Qt::NoFocus);
    EPayAble->setAlignment(Qt::AlignRight);
    EPayAble->setGeometry(236, y, 96, 22);
    auto *lEq = new QLabel(QStringLiteral("=  运费"), this);
    lEq->setGeometry(338, y, 44, 22);
    EFreight = new TMoneyEdit(this);
    EFreight->setGeometry(384, y, 70, 22);
    auto *lPlus = new QLabel(QStringLiteral("+"), this);
    lPlus->setGeometry(458, y, 10, 22);
    EPercent = new TIntEdit(this);
    EPercent->setMaxLength(3);
    EPercent->SetMinValue(0);
    // More than 100 is a surcharge: at 120, lines of 200.00 come to 240.00. The value is set
    // before the signals are connected, so no sum is computed while the form is still being built.
    EPercent->SetMaxValue(120);
    EPercent->SetValue(100);
    EPercent->setToolTip(QStringLiteral("折扣数"));
    EPercent->setGeometry(470, y, 48, 22);
    auto *lTimes = new QLabel(QStringLiteral("% *"), this);
    lTimes->setGeometry(522, y, 24, 22);
    LbSum = new QLabel(this);
    QFont sumFont = font();
    sumFont.setBold(true);
    LbSum->setFont(sumFont);
    QPalette sp = LbSum->palette();
    sp.setColor(QPalette::WindowText, QColor(0, 128, 128));
    LbSum->setPalette(sp);
    LbSum->setGeometry(548, y, 104, 22);
    placeFoot(358, 44);

    // The tab order follows the layout: header, lines, money, remarks.
    setTabOrder(ESN, EVrDate);
    setTabOrder(EVrDate, EEmployee);
    setTabOrder(EEmployee, EPartner);
    setTabOrder(EPartner, EStoreRoom);
    setTabOrder(EStoreRoom, Grid);
    setTabOrder(Grid, EFreight);
    setTabOrder(EFreight, EPercent);
    setTabOrder(EPercent, EComments);

    // The signal toggled also fires when the program changes the button, and SetRoundOff relies on
    // that.
    connect(BtInt, &QToolButton::toggled, this, [this](bool on) { SetRoundOff(on); });
    connect(EFreight, &QLineEdit::textChanged, this, [this] { UpdateMoney(); });
    connect(EPercent, &QLineEdit::textChanged, this, [this] { UpdateMoney(); });
    // The signal activated comes from a user's choice only, so filling the list in fillRooms does
    // not touch the working copy.
    connect(EStoreRoom, &QComboBox::activated, this, [this] { copy_->StoreRoomIID = StoreRoomID(); });
    // Sums follow the lines as the action updates of the form did.
    update_ = new QTimer(this);
    // Edits inside the grid send no signal to the form, so the shown sums can lag behind a cell by
    // up to about a quarter of a second. Saving does not depend on them, as it computes its
    // amounts from the lines.
    update_->setInterval(250);
    connect(update_, &QTimer::timeout, this, [this] { UpdateMoney(); });
    update_->start();
}

TFmTradeVoucher::~TFmTradeVoucher()
{
    // The grid is a child widget, deleted by the base class only after the form's own members are
    // gone. Its rows are taken away here, while the form its callbacks point to is still whole.
    Grid->SetRowSet({});
}

HResult TFmTradeVoucher::SetAccountBook(IAdoAccountBookElement *book)
{
    TFmVoucher::SetAccountBook(book);
    // The working copy needs the same book as the form, because NewNumber is answered by the copy.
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

// Gives null for anything but a document of this form's own kind, so a receipt form refuses an
// issue. The pointer is not counted: it is good only while the caller holds the element.
TTradeVoucher *TFmTradeVoucher::tradeOf(IInterface *element) const
{
    Ref<IVoucherElement> v = query<IVoucherElement>(element);
    auto *t = dynamic_cast<TTradeVoucher *>(v.get());
    return t && &t->Kind() == &kind_.Kind() ? t : nullptr;
}

// Null when no room is selected; callers test for that before they use the ID.
Guid TFmTradeVoucher::StoreRoomID() const
{
    return Guid::fromStringOrNull(EStoreRoom->currentData().toString());
}

void TFmTradeVoucher::fillRooms(const Guid &selected)
{
    EStoreRoom->clear();
    auto zq = query<IZqAccountBookElement>(GetAccountBook());
    Ref<IInterfaceList> rooms = zq ? zq->GetStoreRooms() : Ref<IInterfaceList>();
    int at = -1;
    for (int i = 0; rooms && i < rooms->GetCount(); ++i) {
        Ref<IStoreRoomElement> room = query<IStoreRoomElement>(rooms->Get(i));
        if (!room)
            continue;
        EStoreRoom->addItem(room->GetCaption(), room->GetID().toString());
        if (room->GetID() == selected)
            at = EStoreRoom->count() - 1;
    }
    // A room that is not found falls back to the first entry, and an empty list to no selection.
    // With rooms A, B, C, asking for B selects 1, an unknown room selects 0. The position comes
    // from the combo box, not from i, because entries that are no store room are skipped.
    EStoreRoom->setCurrentIndex(at >= 0 ? at : (EStoreRoom->count() ? 0 : -1));
}

HResult TFmTradeVoucher::LoadFromElement(IInterface *element)
{
    TTradeVoucher *doc = tradeOf(element);
    if (!doc)
        return E_FAIL;
    auto *hold = dynamic_cast<THoldMenuOP *>(copy_->GetHoldMenu().get());
    // A null ID marks a document not stored yet. It is reset first, so that the fields below are
    // filled from the kept and fresh values.
    const bool isNew = doc->IsNullID();
    if (isNew)
        doc->ResetForNew(hold ? int(hold->HoldFlags) : 27);
    auto zq = query<IZqAccountBookElement>(GetAccountBook());

    if (!kind_.Kind().In)
        EQuotation->clear();
    ESN->setText(doc->SN);
    // QDateEdit ignores an invalid date and would go on showing the previous document's, so today
    // is set instead.
    EVrDate->setDate(doc->VrDate.toQDate().isValid() ? doc->VrDate.toQDate() : QDate::currentDate());
    EComments->setPlainText(doc->Comments);
    EFreight->SetValue(doc->Freight);
    EFirst->SetValue(doc->FirstMoney);
    Ref<IOrganise> partner = doc->GetPartner();
    // A receipt without a provider, new or stored, shows the book's default one. An issue without
    // a customer stays empty, and PriceOf then suggests the standard price.
    if (!partner && kind_.Kind().In && zq)
        partner = query<IOrganise>(zq->GetDefaultProvider());
    EPartner->SetElement(partner ? identity(partner.get()) : Ref<IInterface>());
    priceRuleText();
    fillRooms(doc->StoreRoomIID);
    // When the combo box fell back to another room, the document takes that room over, so both
    // agree on what is shown.
    if (StoreRoomID() != doc->StoreRoomIID && !StoreRoomID().isNull())
        doc->StoreRoomIID = StoreRoomID();
    EEmployee->setCurrentText(doc->EmployeeName);
    // A stored document shows the percentage its amounts carry; a new one keeps the form's.
    if (!isNew && !doc->WareAmountbeforeDiscount.isZero())
        EPercent->SetValue(std::clamp(int(std::lround(doc->GetDiscountRatio() * 100)), 0, 120));
    else if (isNew && hold && (hold->HoldFlags & 32))
        EPercent->SetValue(doc->DiscountPercent);

    // Without a book there are no lines, and lines_ is null; the methods below test for that.
    lines_ = zq ? zq->LoadWareRowset(doc->WareSetXML, kind_.Kind().LineKind) : Ref<IWareSet>();
    Ref<IRowSet> rows = query<IRowSet>(lines_);
    // The rule must be in place before lines are entered, as the set asks it for the price of a
    // part.
    if (lines_)
        lines_->SetPriceEvent([this](IWareElement *ware, Currency &price) { PriceOf(ware, price); });
    // One more line is added, so that even a document without parts opens with a line to type in.
    if (rows) {
        Ref<IRow> added;
        rows->AddRow(added);
    }
    Grid->SetRowSet(rows);
    const int widths[] = {104, 120, 80, 42, 52, 64, 96};
    // The widths cover at most the first seven columns, and fewer when the grid has fewer.
    for (int c = 0; c < Grid->ColCount() - 1 && c < 7; ++c)
        Grid->setColumnWidth(c, widths[c]);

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
    Grid->HideEditor(); // the cell being typed goes into its line first
    // The draft box alone decides the status here; this method fills the document's fields and
    // does not post.
    doc->Status = EIsDraft->isChecked() ? vsDraft : vsPosted;
    doc->Comments = EComments->toPlainText();
    doc->SN = ESN->text().trimmed();
    // If the date cannot be converted, the document keeps the one it had.
    doc->VrDate = TDateTime::fromQDate(EVrDate->date()).value_or(doc->VrDate);
    doc->EmployeeName = EEmployee->currentText();
    doc->PartnerIID = EPartner->GetElementID();
    if (auto xml = query<IXmlTextAble>(lines_))
        doc->WareSetXML = xml->SaveToXmlText();
    doc->WareSetSummary = lines_ ? lines_->GetHint() : QString();
    doc->WareAmountbeforeDiscount = lines_ ? lines_->GetTotalAmount() : Currency();
    doc->WareNumber = Currency::fromDouble(lines_ ? lines_->GetTotalNumber() : 0);
    // The value is clamped before it is narrowed to a byte, since 300 would otherwise wrap round
    // to 44.
    doc->DiscountPercent = uint8_t(std::clamp(EPercent->Value(), 0, 255));
    const Currency freight = EFreight->Value();
    // Freight is passed as zero because it is stored in a field of its own.
    const Currency discounted =
        AddPercentage(doc->DiscountPercent, false, doc->WareAmountbeforeDiscount, Currency());
    // Goods and freight are floored separately. Lines of 250.50 at 90 percent give 225.45, stored
    // as 225; freight of 12.80 is stored as 12, so 237 is due instead of 238.25.
    if (BtInt->isChecked()) {
        doc->WareAmount = floorUnits(discounted);
        doc->Freight = floorUnits(freight);
    } else {
        doc->WareAmount = discounted;
        doc->Freight = freight;
    }
    doc->FirstMoney = EFirst->Value();
    // A document is never saved without a room: the default one stands in when none is selected.
    doc->StoreRoomIID = StoreRoomID().isNull() ? GUID_DefaultStoreRoom : StoreRoomID();
    // The working copy carries the kept values into the next new entry.
    copy_->VrDate = doc->VrDate;
    copy_->PartnerIID = doc->PartnerIID;
    copy_->EmployeeName = doc->EmployeeName;
    copy_->StoreRoomIID = doc->StoreRoomIID;
    copy_->DiscountPercent = doc->DiscountPercent;
    return S_OK;
}

// Suggests the price of a part put on a line. A receipt takes the part's latest purchase price,
// rounded to two decimals, whichever provider is chosen; an issue takes the price suggested for
// that customer. Without a partner both use the standard price. The partner is read at each call,
// so a change affects only prices asked for afterwards.
void TFmTradeVoucher::PriceOf(IWareElement *ware, Currency &price)
{
    if (!ware)
        return;
    const Guid partner = EPartner->GetElementID();
    if (kind_.Kind().In)
        price = partner.isNull() ? ware->GetInStandPrice() : RoundCurrency(2, ware->GetRecentInPrice());
    else
        price = partner.isNull() ? ware->GetOutStandPrice() : ware->GetSuggestedOutPrice(partner);
}

// Tells the user which rule PriceOf is following, so the cases of the two methods must be changed
// together.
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

// Serves the button and callers in code alike. A call that changes the state only sets the button
// and returns; the signal calls again with the states equal, and the work below runs once.
void TFmTradeVoucher::SetRoundOff(bool on)
{
    if (BtInt->isChecked() != on) {
        BtInt->setChecked(on); // comes back here through toggled
        return;
    }
    BtInt->setText(kind_.DueCaption + (on ? QStringLiteral("(去零)") : QStringLiteral(">>")));
    // The fraction is removed from the field itself, so switching back does not restore it: 12.80
    // becomes 12 and stays 12.
    if (on)
        EFreight->SetValue(floorUnits(EFreight->Value()));
    UpdateMoney();
}

// Only reads the inputs and writes two display fields, so the timer may run it at any moment.
// Lines of 200.00 at 90 percent with freight of 15.00 show 200.00 as the sum and 195.00 as the
// amount due.
void TFmTradeVoucher::UpdateMoney()
{
    const Currency total = lines_ ? lines_->GetTotalAmount() : Currency();
    LbSum->setText(total.toString());
    EPayAble->setText(
        AddPercentage(EPercent->Value(), BtInt->isChecked(), total, EFreight->Value()).toString());
}

bool TFmTradeVoucher::ValidateContent()
{
    int column = 0, row = 0;
    if (lines_ && lines_->ValidateRows(column, row))
        return true;
    Grid->setFocus();
    Grid->SelectCell(column + 1, row + 1);
    // The balloon points at the cell's open editor, or at the whole grid when there is none.
    QWidget *at = Grid->InplaceEditor() ? static_cast<QWidget *>(Grid->InplaceEditor()) : Grid;
    ShowBalloon(at, QStringLiteral("数据无效"), kind_.LinesInvalid);
    return false;
}

void TFmTradeVoucher::selectOnGrid()
{
    // The text typed so far becomes the search text of the selection; without an open editor it is
    // empty.
    QLineEdit *editor = Grid->InplaceEditor();
    SelectWares(editor ? editor->text().trimmed() : QString());
}

bool TFmTradeVoucher::SelectWares(const QString &text)
{
    if (!lines_)
        return false;
    Ref<IInterfaceList> chosen = ChooseWares(GetAccountBook().get(), text);
    const int placed = PlaceWares(Grid, lines_.get(), chosen.get(), text);
    // The sums are brought up to date at once instead of at the next timer tick.
    UpdateMoney();
    return placed > 0;
}

QStringList TFmTradeVoucher::PickListOf(int col, int row)
{
    Ref<IWareRow> line = WareLineAt(lines_.get(), row - 1);
    Ref<IWareElement> ware = line ? line->GetWare() : Ref<IWareElement>();
    if (!ware)
        return {};
    Ref<IRowSet> rows = query<IRowSet>(lines_);
    const int column = col - 1;
    // Columns are found by caption, so they may be reordered, but renaming one in the row's column
    // table would silently end its pick list.
    if (kind_.StockHint && column == ColumnCaptioned(rows.get(), QStringLiteral("数量")))
        return ware->GetStockText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    if (column != ColumnCaptioned(rows.get(), QStringLiteral("单价")))
        return {};
    auto zq = query<IZqAccountBookElement>(GetAccountBook());
    Ref<IOrganElement> organ = query<IOrganElement>(EPartner->Element());
    // The guide depends on the part, the partner and the kind of document. Without one the text
    // stays empty, and splitting it with empty parts skipped gives an empty list.
    Ref<ITabTextAble> guide =
        zq ? query<ITabTextAble>(zq->CreatePriceGuide(ware.get(), organ.get(), kind_.Kind().LineKind))
           : Ref<ITabTextAble>();
    QString text;
    if (guide)
        guide->GetTabText(nullptr, text);
    return text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

QString TFmTradeVoucher::StockHintOf(int line)
{
    Ref<IWareRow> row = WareLineAt(lines_.get(), line);
    Ref<IWareElement> ware = row ? row->GetWare() : Ref<IWareElement>();
    if (!ware)
        return {};
    // The stock is that of the room selected now, not of the room stored in the document. For a
    // room 主库 holding 12 the hint reads "主库 存量 12".
    return Format(QStringLiteral("%s 存量 %s"),
                  {EStoreRoom->currentText(), QString::number(ware->GetStoreRoomStock(StoreRoomID()))});
}

// ---- The documents' editor --------------------------------------------------------------------

Ref<IEditDialog> NewTradeForm(const TTradeKind &kind, IAdoAccountBookElement *book)
{
    const TTradeFormKind &form = kind.In ? InStoreRoomFormKind() : OutStoreRoomFormKind();
    auto *f = new TFmTradeVoucher(form);
    // The counted reference takes hold of the form before the book is set, so references taken and
    // dropped during that call cannot free it.
    Ref<IEditDialog> dialog(static_cast<IEditDialog *>(f));
    f->SetAccountBook(book);
    return dialog;
}

} // namespace zq
