/*
 * Edits an assembly voucher: kits that enter one storeroom, raw parts that leave another, and the
 * charge for the work. LoadFromElement fills the controls and the two line sets, lines_ for the
 * kits and fromLines_ for the raw parts, and SaveToElement writes them back to the element it is
 * given. Changes to the kit lines refresh the totals and may move the charge along with the kits'
 * own fees. The raw lines can be typed, chosen from the wares or computed from the kits, and they
 * are checked for form and for stock even while their grid is hidden.
 */
#include "AssemblyForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include "framework/comm/Format.h"
#include "framework/comm/TextUtils.h"
#include "widgets/AdvDrawGrid.h"
#include "widgets/MoneyEdit.h"
#include "widgets/WareLineGrid.h"
#include "framework/opclass/HoldMenuOP.h"
#include "accountbook/zqAuthority.h"
#include "masterdata/RecordHelpers.h"

namespace zq {

namespace {

const TVoucherFormText &assemblyText()
{
    static const TVoucherFormText t{
        QStringLiteral("装配单"),
        QStringLiteral("装配日期"),
        {},
        {},
        GUID_NULL,
        QStringLiteral("保存后,继续新增装配单"),
        QStringLiteral("确认过账装配单。\r\n\r\n提示:在本系统中,单据一旦过账将不能再编辑\r\n"
                       "若不能确定该单据的准确性，建议将其保存为草稿"),
        QStringLiteral("装配录入"),
    };
    return t;
}

// The pointer returned is borrowed: the reference taken here ends with the function, so the
// caller's element must stay alive while it is used. An element of another kind gives null, which
// load and save answer with E_FAIL.
TAssemblyElement *assemblyOf(IInterface *element)
{
    Ref<IAssemblyElement> a = query<IAssemblyElement>(element);
    return dynamic_cast<TAssemblyElement *>(a.get());
}

THoldMenuOP *holdOf(TAssemblyElement *copy)
{
    return dynamic_cast<THoldMenuOP *>(copy->GetHoldMenu().get());
}

} // namespace

// copy_ is the form's own element, apart from the one being edited. It supplies the hold flags for
// a new voucher and follows the room choices, while saving reads the controls.
TFmAssembly::TFmAssembly(QWidget *parent)
    : TFmLinesVoucher(assemblyText(), AssemblyToRowKind, parent), copy_(make<TAssemblyElement>())
{
    setObjectName(QStringLiteral("FmAssembly"));
    // Two grids: the form starts as tall as a small screen allows, so that each shows four lines.
    resize(width(), 640);
    if (THoldMenuOP *hold = holdOf(copy_.get()))
        hold->LoadFlags();

    auto *lDst = new QLabel(QStringLiteral("成品库房"), this);
    EDstStoreRoom_Name = new QComboBox(this);
    auto *lSrc = new QLabel(QStringLiteral("原料库房"), this);
    ESrcStoreRoom_Name = new QComboBox(this);
    Header->addWidget(lDst, 1, 0);
    Header->addWidget(EDstStoreRoom_Name, 1, 1);
    Header->addWidget(lSrc, 1, 2);
    Header->addWidget(ESrcStoreRoom_Name, 1, 3);

    auto *lTo = new QLabel(QStringLiteral("成品明细"), this);
    QFont bold = font();
    bold.setBold(true);
    lTo->setFont(bold);
    AcShowSrc = new QAction(QStringLiteral("隐藏原料配件明细<<"), this);
    AcShowSrc->setCheckable(true);
    AcShowSrc->setChecked(true);
    AcCaclSrcDetail = new QAction(QStringLiteral("计算所需原料明细"), this);
    ToolButton1 = new QToolButton(this);
    ToolButton1->setDefaultAction(AcShowSrc);
    ToolButton1->setMinimumWidth(150);
    ToolButton2 = new QToolButton(this);
    ToolButton2->setDefaultAction(AcCaclSrcDetail);
    ToolButton2->setMinimumWidth(168);
    AddBodyRow({lTo}, {ToolButton1, ToolButton2});

    // The first lambda reads fromLines_ at the moment of the call. Loading and ComputeRawParts
    // replace that set, so a reference captured here would stay with the old one.
    FromGrid =
        NewLineGrid([this] { return fromLines_; }, [this](const QString &text) { SelectRawWares(text); },
                    [this](int col, int row) { return RawPickListOf(col, row); });
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(ToGrid);
    Splitter1->addWidget(FromGrid);
    FromGrid->setMinimumHeight(30);
    Body->addWidget(Splitter1, 1);
    Splitter1->setSizes({100, 100});

    auto *lCharge = new QLabel(QStringLiteral("装配费用"), this);
    EAssemblyCharge = new TMoneyEdit(this);
    EAssemblyCharge->SetShowMoneyUnit(true);
    EAssemblyCharge->setFixedWidth(120);
    LbSum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LbSum->setMinimumWidth(200);
    AddBodyRow({lCharge, EAssemblyCharge}, {LbSum});

    // The calls form a chain in which each pair starts where the last one ended; a control added
    // in between needs both its neighbours changed.
    setTabOrder(ESN, EVrDate);
    setTabOrder(EVrDate, EEmployee);
    setTabOrder(EEmployee, EDstStoreRoom_Name);
    setTabOrder(EDstStoreRoom_Name, ESrcStoreRoom_Name);
    setTabOrder(ESrcStoreRoom_Name, ToGrid);
    setTabOrder(ToGrid, FromGrid);
    setTabOrder(FromGrid, EAssemblyCharge);
    setTabOrder(EAssemblyCharge, EComments);

    // activated fires for a choice by the user, so filling the lists in code does not write to
    // copy_.
    connect(EDstStoreRoom_Name, &QComboBox::activated, this,
            [this] { copy_->DstStoreRoomIID = RoomOf(EDstStoreRoom_Name); });
    connect(ESrcStoreRoom_Name, &QComboBox::activated, this,
            [this] { copy_->SrcStoreRoomIID = RoomOf(ESrcStoreRoom_Name); });
    // toggled also fires when the state is set in code, which ShowRawParts relies on.
    connect(AcShowSrc, &QAction::toggled, this, [this](bool on) { ShowRawParts(on); });
    connect(AcCaclSrcDetail, &QAction::triggered, this, [this] { ComputeRawParts(); });
    FollowLines([this] {
        UpdateLineTotals();
        FollowModelFees();
    });
}

TFmAssembly::~TFmAssembly()
{
    // Child widgets are destroyed by the base class, after the members of this one. The grid lets
    // go of its rows here, while fromLines_ still exists.
    FromGrid->SetRowSet({});
}

HResult TFmAssembly::SetAccountBook(ISqlAccountBookElement *book)
{
    TFmVoucher::SetAccountBook(book);
    copy_->SetAccountBook(book);
    return S_OK;
}

HResult TFmAssembly::LoadFromElement(IInterface *element)
{
    TAssemblyElement *doc = assemblyOf(element);
    if (!doc)
        return E_FAIL;
    // A voucher without an identity is new and starts from the hold flags. This must come before
    // the controls are filled, since they take their values from doc.
    if (doc->IsNullID()) {
        THoldMenuOP *hold = holdOf(copy_.get());
        doc->ResetForNew(hold ? int(hold->HoldFlags) : 3);
    }
    ESN->setText(doc->SN);
    // A missing or invalid date shows as today.
    EVrDate->setDate(doc->VrDate.toQDate().isValid() ? doc->VrDate.toQDate() : QDate::currentDate());
    EComments->setPlainText(doc->Comments);
    FillRooms(EDstStoreRoom_Name, doc->DstStoreRoomIID);
    FillRooms(ESrcStoreRoom_Name, doc->SrcStoreRoomIID);
    EEmployee->setCurrentText(doc->EmployeeName);
    EAssemblyCharge->SetValue(doc->AssemblyCharge);
    fromLines_ = LoadLinesInto(FromGrid, doc->FromLines(), AssemblyFromRowKind, &TFmAssembly::RawPriceOf);
    LoadLines(doc->ToLines());
    doc->AssignTo(copy_.get());
    UpdateLineTotals();
    // The starting point for FollowModelFees, taken once lines_ is loaded. If the fees of the kits
    // come to 30 and the charge is 30, the charge will follow them; if it is 45, somebody chose
    // it, and followedFees_ stays empty so that it is left alone.
    kitLinesKey_ = kitLinesKey();
    const Currency fees = AssemblyFeesOf(lines_.get());
    followedFees_ = doc->AssemblyCharge == fees ? std::optional<Currency>(fees) : std::nullopt;
    return S_OK;
}

// A fingerprint of wares and numbers, in line order, such as A2;B1; for two lines. Price and
// comments are not part of it, so editing them does not count as a change of kits. Rows that are
// not ware rows are passed over.
QString TFmAssembly::kitLinesKey()
{
    QString key;
    Ref<IInterfaceList> items = lines_ ? lines_->GetItems() : Ref<IInterfaceList>();
    for (int i = 0; items && i < items->GetCount(); ++i)
        if (Ref<IWareRow> line = query<IWareRow>(items->Get(i)))
            key += line->GetWareIID().toString() + line->GetNumber().toString() + QLatin1Char(';');
    return key;
}

void TFmAssembly::FollowModelFees()
{
    const QString key = kitLinesKey();
    // The line callback also runs for edits that leave the kits as they were; those end here.
    if (key == kitLinesKey_)
        return;
    kitLinesKey_ = key;
    // The charge still counts as automatic while it equals the last fees put there. If 30 was
    // filled in and the user typed 35, the next change of kits finds the difference and ends the
    // following until a voucher is loaded again. If it still reads 30, the new fees replace it.
    if (!followedFees_ || EAssemblyCharge->Value() != *followedFees_) {
        followedFees_.reset();
        return;
    }
    followedFees_ = AssemblyFeesOf(lines_.get());
    EAssemblyCharge->SetValue(*followedFees_);
}

HResult TFmAssembly::SaveToElement(IInterface *element)
{
    TAssemblyElement *doc = assemblyOf(element);
    if (!doc)
        return E_FAIL;
    doc->EnsureLines(); // nothing left to read later over the lines saved now
    SaveLinesOf(FromGrid, fromLines_.get(), doc->FromWareSetXML, doc->FromWareSetSummary);
    SaveLinesOf(ToGrid, lines_.get(), doc->ToWareSetXML, doc->ToWareSetSummary);
    doc->Status = EIsDraft->isChecked() ? vsDraft : vsPosted;
    doc->Comments = EComments->toPlainText();
    doc->SN = ESN->text().trimmed();
    // If the date cannot be converted, the voucher keeps the one it had.
    doc->VrDate = TDateTime::fromQDate(EVrDate->date()).value_or(doc->VrDate);
    doc->EmployeeName = EEmployee->currentText();
    doc->AssemblyCharge = EAssemblyCharge->Value();
    const Guid dst = RoomOf(EDstStoreRoom_Name), src = RoomOf(ESrcStoreRoom_Name);
    // A room that was not chosen is saved as the default storeroom. ShortLinesOfContent makes the
    // same substitution, so the stock that is checked belongs to the room that is saved.
    doc->DstStoreRoomIID = dst.isNull() ? GUID_DefaultStoreRoom : dst;
    doc->SrcStoreRoomIID = src.isNull() ? GUID_DefaultStoreRoom : src;
    doc->ShortStockAccepted = TakeShortStockAccepted();
    return S_OK;
}

// price is passed in and out; without a ware it keeps its former value.
void TFmAssembly::PriceOf(IWareElement *ware, Currency &price)
{
    // A kit enters stock at what its parts and work cost.
    if (ware)
        price = ware->IsAssembly() ? ware->GetAssemblyCostPrice() : ware->GetInPerPrice();
}

void TFmAssembly::RawPriceOf(IWareElement *ware, Currency &price)
{
    // Raw parts leave stock at what they cost.
    if (ware)
        price = RoundCurrency(2, ware->GetInPerPrice());
}

// Builds entries of the form caption=price. The assembly cost needs both the caller's request and
// the right to see purchase costs; the other prices come already filtered by
// VisiblePurchasePrices.
QStringList TFmAssembly::purchasePrices(IWareElement *ware, bool withAssemblyCost)
{
    // Only the prices the user may see; the kit's assembly cost goes with the costs.
    QStringList prices;
    if (withAssemblyCost && SeesPurchaseCosts(GetAccountBook().get()))
        prices << QStringLiteral("装配成本=") + ware->GetAssemblyCostPrice().toString();
    for (const auto &[caption, price] : VisiblePurchasePrices(GetAccountBook().get(), ware))
        prices << caption + QLatin1Char('=') + price.toString();
    return prices;
}

QStringList TFmAssembly::PickListOf(int col, int row)
{
    Ref<IWareRow> line = LineAt(row - 1);
    Ref<IWareElement> ware = line ? line->GetWare() : Ref<IWareElement>();
    if (!ware || col - 1 != ColumnCaptioned(QStringLiteral("单价")))
        return {};
    return purchasePrices(ware.get(), ware->IsAssembly());
}

QStringList TFmAssembly::RawPickListOf(int col, int row)
{
    Ref<IWareRow> line = WareLineAt(fromLines_.get(), row - 1);
    Ref<IWareElement> ware = line ? line->GetWare() : Ref<IWareElement>();
    // zq:: names the free function that takes a row set; the member used in PickListOf takes the
    // caption alone. A raw part that is itself a kit is offered without its assembly cost.
    if (!ware || col - 1 != zq::ColumnCaptioned(query<IRowSet>(fromLines_).get(), QStringLiteral("单价")))
        return {};
    return purchasePrices(ware.get(), false);
}

bool TFmAssembly::SelectRawWares(const QString &text)
{
    if (!fromLines_)
        return false;
    Ref<IInterfaceList> chosen = ChooseWares(GetAccountBook().get(), text);
    // False when the choice was cancelled and also when no ware was placed.
    return chosen && PlaceWares(FromGrid, fromLines_.get(), chosen.get(), text) > 0;
}

void TFmAssembly::ComputeRawParts()
{
    if (!fromLines_ || !lines_)
        return;
    // Both editors are closed first, so that none stays open over a row that is about to be
    // replaced.
    ToGrid->HideEditor();
    FromGrid->HideEditor();
    // The result is built in a fresh set and swapped in at the end, so a failure here leaves the
    // present raw lines alone. On success they are replaced, not added to, and lines typed by hand
    // are lost.
    Ref<IWareSet> raw = fromLines_->NewEmptySet();
    if (!raw)
        return;
    lines_->ExpandAssembly(raw);
    Ref<IInterfaceList> items = raw->GetItems();
    Ref<IRowSet> rows = query<IRowSet>(raw);
    // Kits that expand to nothing would leave a grid without lines; one empty row gives the user a
    // place to type.
    if (rows && (!items || items->GetCount() == 0)) {
        Ref<IRow> added;
        rows->AddRow(added);
    }
    // The member changes before the grid is given the rows, because the grid's callbacks read
    // fromLines_.
    fromLines_ = raw;
    FromGrid->SetRowSet(rows);
}

void TFmAssembly::ShowRawParts(bool show)
{
    // The nested call finds the state already equal and goes no deeper. The outer call then
    // repeats the same settings, which changes nothing.
    if (AcShowSrc->isChecked() != show)
        AcShowSrc->setChecked(show); // comes back here through toggled
    FromGrid->setVisible(show);
    AcCaclSrcDetail->setVisible(show);
    ToolButton2->setVisible(show);
    AcShowSrc->setText(show ? QStringLiteral("隐藏原料配件明细<<") : QStringLiteral("显示原料配件明细>>"));
}

bool TFmAssembly::ValidateContent()
{
    if (!ValidateLinesOf(ToGrid, lines_.get(), QStringLiteral("成品清单无条目或清单数量为0。")))
        return false;
    int column = 0, row = 0;
    // The raw lines are first checked without a message. Only when that fails is a hidden grid
    // opened, so the user can see the lines that the message from ValidateLinesOf is about.
    if (fromLines_ && fromLines_->ValidateRows(column, row))
        return true;
    if (!AcShowSrc->isChecked())
        ShowRawParts(true);
    return ValidateLinesOf(FromGrid, fromLines_.get(), QStringLiteral("原料清单内容或清单数量为0。"));
}

QList<TShortLine> TFmAssembly::ShortLinesOfContent()
{
    const Guid room = RoomOf(ESrcStoreRoom_Name);
    const QList<TShortLine> shortLines = ShortLines(
        fromLines_.get(), room.isNull() ? GUID_DefaultStoreRoom : room, ESrcStoreRoom_Name->currentText());
    if (!shortLines.isEmpty()) {
        if (!AcShowSrc->isChecked())
            ShowRawParts(true);
        FromGrid->SelectCell(zq::ColumnCaptioned(query<IRowSet>(fromLines_).get(), QStringLiteral("数量")) +
                                 1,
                             shortLines.front().Line + 1);
    }
    return shortLines;
}

Ref<IEditDialog> NewAssemblyForm(ISqlAccountBookElement *book)
{
    auto *f = new TFmAssembly;
    // The reference is taken before SetAccountBook, so the form is owned from the start and is
    // handed on to the caller through it.
    Ref<IEditDialog> dialog(static_cast<IEditDialog *>(f));
    f->SetAccountBook(book);
    return dialog;
}

} // namespace zq
