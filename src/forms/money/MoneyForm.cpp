/*
 * Builds the entry dialogs for money received, money paid and fund vouchers, and moves their
 * contents to and from the documents. The shared base constructor creates the amount and payment
 * widgets, and each derived constructor then places them among its own. A form works on a private
 * document, copy_: loading fills the widgets from the caller's document and then assigns that
 * document to copy_, while saving writes the widgets into copy_ and assigns copy_ back. The entry
 * checks run for a new entry only, so ShowForNew or ShowForEdit has to set the mode before
 * Validate is asked.
 */
#include "MoneyForm.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "framework/comm/Format.h"
#include "framework/comm/TextUtils.h"
#include "widgets/ElementEdit.h"
#include "widgets/MoneyEdit.h"
#include "framework/opclass/HoldMenuOP.h"
#include "masterdata/RecordHelpers.h"
#include "widgets/RequiredMark.h"

namespace zq {

namespace {

// Radio buttons of items in a box, in columns of equal width; the first is checked.
QButtonGroup *radioGroup(QGroupBox *box, const QStringList &items, int columns)
{
    auto *group = new QButtonGroup(box);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(8, 2, 8, 2);
    // Equal stretch also counts columns without a button: three items in five columns fill the
    // left three fifths of the box and leave the rest blank.
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c, 1);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], box);
        // Fills row by row: with 3 columns, item 4 lands in row 1, column 1.
        grid->addWidget(b, i / columns, i % columns);
        // The id is the item's index, which is what makes button(0) the first item.
        group->addButton(b, i);
    }
    // An empty item list has no button 0, and the group then stays without a choice.
    if (group->button(0))
        group->button(0)->setChecked(true);
    return group;
}

// The caption itself is the value that goes into the document, so rewording a button changes what
// is stored and what checkText can find again.
QString checkedText(QButtonGroup *group)
{
    QAbstractButton *b = group->checkedButton();
    return b ? b->text() : QString();
}

// Checks the item of that text; false when there is none.
bool checkText(QButtonGroup *group, const QString &text)
{
    // Compares the whole caption exactly. Without a match the earlier choice stays checked, so a
    // caller that wants a default must set it on false.
    for (QAbstractButton *b : group->buttons())
        if (b->text() == text) {
            b->setChecked(true);
            return true;
        }
    return false;
}

QPushButton *flatButton(const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    // In a dialog a push button is auto-default, and Enter could press it instead of the OK
    // button.
    b->setAutoDefault(false);
    b->setFlat(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Does nothing when the document's hold menu is of another class than THoldMenuOP.
void loadHoldFlags(TDBVoucher *copy)
{
    if (auto *hold = dynamic_cast<THoldMenuOP *>(copy->GetHoldMenu().get()))
        hold->LoadFlags();
}

// Asked again at each load, so the flags as they stand at that moment decide what a new entry
// keeps; a menu of another class counts as 3.
int holdFlagsOf(TDBVoucher *copy)
{
    auto *hold = dynamic_cast<THoldMenuOP *>(copy->GetHoldMenu().get());
    return hold ? int(hold->HoldFlags) : 3;
}

} // namespace

// ---- TFmPaymentVoucher -------------------------------------------------------------------------

TFmPaymentVoucher::TFmPaymentVoucher(const TVoucherFormText &text, const QString &title, QWidget *parent)
    : TFmVoucher(text, parent)
{
    Title->setText(title);
    // Stored posted at once: no drafts to choose.
    EIsDraft->hide();
    SbSave->hide();

    LAmount = new QLabel(QStringLiteral("金额"), this);
    EAmount = new TMoneyEdit(this);
    EAmount->SetShowMoneyUnit(true);
    EAmount->setMaxLength(16);

    EPayStyle = new QButtonGroup(this);
    PayPages = new QStackedWidget(this);
    // The index here is both the button's id and the page's index in PayPages, so the pages below
    // must be added in this same order.
    const QStringList pages = {QStringLiteral("现金"), QStringLiteral("承兑汇票"),
                               QStringLiteral("抵扣凭证")};
    for (int i = 0; i < pages.size(); ++i) {
        auto *b = new QToolButton(this);
        b->setText(pages[i]);
        b->setCheckable(true);
        EPayStyle->addButton(b, i);
    }
    auto *cash = new QGroupBox(PayPages);
    ECashStyle =
        radioGroup(cash, {QStringLiteral("现金"), QStringLiteral("支票"), QStringLiteral("电子汇兑")}, 3);
    PayPages->addWidget(cash);
    auto *bill = new QWidget(PayPages);
    auto *lFrom = new QLabel(QStringLiteral("出票日"), bill);
    EAcceptDateFrom = new QDateEdit(bill);
    EAcceptDateFrom->setCalendarPopup(true);
    EAcceptDateFrom->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    EAcceptDateFrom->setFixedWidth(120);
    auto *lToo = new QLabel(QStringLiteral("承兑日"), bill);
    EAcceptDateToo = new QDateEdit(bill);
    EAcceptDateToo->setCalendarPopup(true);
    EAcceptDateToo->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    EAcceptDateToo->setFixedWidth(120);
    auto *dates = new QHBoxLayout(bill);
    dates->setContentsMargins(8, 0, 0, 0);
    dates->addWidget(lFrom);
    dates->addWidget(EAcceptDateFrom);
    dates->addSpacing(24);
    dates->addWidget(lToo);
    dates->addWidget(EAcceptDateToo);
    dates->addStretch(1);
    PayPages->addWidget(bill);
    // The third way of payment has nothing to fill in but still needs its page: without one,
    // setCurrentIndex(2) would be ignored and PayPage would go on reporting the page before.
    PayPages->addWidget(new QWidget(PayPages));
    // idClicked comes from the user's click only, so the setChecked inside SetPayPage does not
    // call back into it.
    connect(EPayStyle, &QButtonGroup::idClicked, this, [this](int id) { SetPayPage(id); });
    SetPayPage(0);
}

// Called by the derived constructors once their own part is in Body, because the order of adding
// is the order on screen.
void TFmPaymentVoucher::placePayment()
{
    auto *styles = new QHBoxLayout;
    styles->setSpacing(2);
    for (QAbstractButton *b : EPayStyle->buttons()) {
        b->setFixedWidth(74);
        styles->addWidget(b);
    }
    styles->addStretch(1);
    Body->addLayout(styles);
    // One fixed height for all pages keeps the rest of the form still when the page changes.
    PayPages->setFixedHeight(48);
    Body->addWidget(PayPages);
}

void TFmPaymentVoucher::SetPayPage(int page)
{
    // The number may come straight from a stored document: 5 shows page 2 and -1 shows page 0.
    page = std::clamp(page, 0, 2);
    // Needed when a load sets the page rather than a click, so that button and page agree.
    if (QAbstractButton *b = EPayStyle->button(page))
        b->setChecked(true);
    PayPages->setCurrentIndex(page);
}

int TFmPaymentVoucher::PayPage() const
{
    return PayPages->currentIndex();
}

void TFmPaymentVoucher::loadPayment(TPaymentVoucher *doc, int holdFlags)
{
    // The reset has to come first, because every widget below is filled from the document as the
    // reset leaves it.
    if (doc->IsNullID())
        doc->ResetForNew(holdFlags);
    ESN->setText(doc->SN);
    // A document without a valid date starts at today.
    EVrDate->setDate(doc->VrDate.toQDate().isValid() ? doc->VrDate.toQDate() : QDate::currentDate());
    EComments->setPlainText(doc->Comments);
    SetPayPage(doc->PayStyleEx);
    // A stored text that matches none of the three cash kinds falls back to the first. For the
    // other pages the cash choice is left as it was.
    if (doc->PayStyleEx == 0 && !checkText(ECashStyle, doc->PayStyle))
        ECashStyle->button(0)->setChecked(true);
    // The date boxes are touched for a bill only; otherwise they keep the dates they showed
    // before.
    if (doc->PayStyleEx == 1) {
        EAcceptDateFrom->setDate(doc->AcceptDateFrom.toQDate());
        EAcceptDateToo->setDate(doc->AcceptDateToo.toQDate());
    }
    EEmployee->setCurrentText(doc->EmployeeName);
    EAmount->SetValue(doc->Amount);
}

void TFmPaymentVoucher::savePayment(TPaymentVoucher *doc)
{
    doc->SN = ESN->text().trimmed();
    // If the box's date cannot be converted, the document keeps the date it had.
    doc->VrDate = TDateTime::fromQDate(EVrDate->date()).value_or(doc->VrDate);
    doc->PayStyleEx = PayPage();
    // Both dates are written whatever the page, although loadPayment shows them again for page 1
    // only.
    doc->AcceptDateFrom = TDateTime::fromQDate(EAcceptDateFrom->date()).value_or(TDateTime());
    doc->AcceptDateToo = TDateTime::fromQDate(EAcceptDateToo->date()).value_or(TDateTime());
    // The empty first entry lines the list up with the page numbers, as page 0 takes its text from
    // the cash buttons. The second cash button gives PayStyleEx 0 with 支票, while the bill page
    // gives 1 with 承兑汇票.
    static const QStringList pageStyles = {QString(), QStringLiteral("承兑汇票"), QStringLiteral("抵扣凭证")};
    doc->PayStyle = PayPage() == 0 ? checkedText(ECashStyle) : pageStyles.value(PayPage());
    doc->EmployeeName = EEmployee->currentText();
    doc->Amount = EAmount->Value();
    doc->Comments = EComments->toPlainText();
}

// Sets both directions, so a form shown for editing and then for a new entry gets its boxes
// enabled again. It calls a pure virtual method and therefore must not be called from the base
// constructor.
void TFmPaymentVoucher::setEditMode(bool on)
{
    editMode_ = on;
    for (QWidget *w : LockedWhenEditing())
        w->setEnabled(!on);
    BtOK->setText(on ? QStringLiteral("编辑") : QStringLiteral("确定"));
}

int TFmPaymentVoucher::ShowForNew()
{
    // The mode is set before the base class takes over, so that the locked boxes, the button's
    // caption and Validate agree from the start.
    setEditMode(false);
    return TFmVoucher::ShowForNew();
}

int TFmPaymentVoucher::ShowForEdit()
{
    setEditMode(true);
    return TFmVoucher::ShowForEdit();
}

bool TFmPaymentVoucher::Validate()
{
    // Emptied before each check, so that the text of an earlier refusal does not outlast a check
    // that passes.
    BalloonTitle.clear();
    BalloonText.clear();
    return editMode_ || ValidateEntry();
}

bool TFmPaymentVoucher::checkNumber(const QString &text)
{
    // Blanks alone count as empty, since savePayment trims the number before storing it.
    if (!ESN->text().trimmed().isEmpty())
        return true;
    ShowBalloon(ESN, Format(QStringLiteral("%s 不能为空。"), {LSn->text()}), text);
    return false;
}

bool TFmPaymentVoucher::checkAmount()
{
    // Only zero is refused; a negative amount such as -5 passes.
    if (!EAmount->Value().isZero())
        return true;
    ShowBalloon(EAmount, Format(QStringLiteral("%0:s 不是合法的数值。"), {LAmount->text()}),
                Format(QStringLiteral("\r\n\r\n提示:在本系统中,%0:s 需<>0"), {LAmount->text()}));
    return false;
}

// ---- TFmMoneyVoucher ---------------------------------------------------------------------------

namespace {

// The counterpart is the other side of the money: the payer, chosen among customers, for money
// received; the payee, chosen among providers, for money paid. The values are matched by position,
// so their order must follow TVoucherFormText.
TVoucherFormText moneyText(const TMoneyKind &k)
{
    const QString caption = k.Receive ? QStringLiteral("收款单") : QStringLiteral("付款单");
    return {caption,
            k.Receive ? QStringLiteral("收款日期") : QStringLiteral("付款日期"),
            k.Receive ? QStringLiteral("付款单位") : QStringLiteral("收款单位"),
            k.Receive ? QStringLiteral("付款单位...") : QStringLiteral("收款单位..."),
            k.Receive ? GUID_ModuleCustomer : GUID_ModuleProvider,
            QStringLiteral("保存后,继续新增") + caption,
            QString(),
            QString()};
}

} // namespace

// kind is kept by reference and later compared by address, so it must be the very object the
// documents return from Kind() and must outlive the form.
TFmMoneyVoucher::TFmMoneyVoucher(const TMoneyKind &kind, QWidget *parent)
    : TFmPaymentVoucher(moneyText(kind),
                        kind.Receive ? QStringLiteral("收款通知单") : QStringLiteral("付款通知单"), parent),
      kind_(kind)
{
    setObjectName(kind.Receive ? QStringLiteral("FmReceiveMoney") : QStringLiteral("FmPayMoney"));
    if (kind.Receive)
        copy_ = Ref<TMoneyVoucher>(make<TAdvReceiveMoneyElement>().get());
    else
        copy_ = Ref<TMoneyVoucher>(make<TAdvPayMoneyElement>().get());
    loadHoldFlags(copy_.get());
    LSn->setText(QStringLiteral("*单据编号"));

    LBalance = new QLabel(kind.Receive ? QStringLiteral("应收余额") : QStringLiteral("应付余额"), this);
    EReceiveAble = new QLineEdit(this);
    EReceiveAble->setReadOnly(true);
    EReceiveAble->setFocusPolicy(Qt::NoFocus);
    EReceiveAble->setAlignment(Qt::AlignRight);
    Header->addWidget(LBalance, 1, 4);
    Header->addWidget(EReceiveAble, 1, 5);
    Header->addWidget(LAmount, 2, 0);
    Header->addWidget(EAmount, 2, 1);
    auto *useFor = new QGroupBox(QStringLiteral("用途"), this);
    // Added before placePayment, which puts the purpose above the way of payment.
    Body->addWidget(useFor);
    EUseFor = radioGroup(useFor,
                         {QStringLiteral("配件款"), QStringLiteral("运费"),
                          kind.Receive ? QStringLiteral("期初应收") : QStringLiteral("期初应付")},
                         5);
    placePayment();

    // Each call puts its second widget right behind its first, so the chain depends on the calls
    // running in this order.
    setTabOrder(ESN, EVrDate);
    setTabOrder(EVrDate, EEmployee);
    setTabOrder(EEmployee, EPartner);
    setTabOrder(EPartner, EAmount);
    setTabOrder(EAmount, EComments);
}

HResult TFmMoneyVoucher::SetAccountBook(ISqlAccountBookElement *book)
{
    TFmVoucher::SetAccountBook(book);
    // copy_ needs the book as well, because it answers NewNumber and HoldMenu for the form.
    copy_->SetAccountBook(book);
    return S_OK;
}

// Null unless the element is a money voucher of this form's own kind. A payment handed to the
// receipt form thus makes load and save return E_FAIL before anything is changed.
TMoneyVoucher *TFmMoneyVoucher::moneyOf(IInterface *element) const
{
    auto *doc = dynamic_cast<TMoneyVoucher *>(query<IVoucherElement>(element).get());
    return doc && &doc->Kind() == &kind_ ? doc : nullptr;
}

QString TFmMoneyVoucher::UseFor() const
{
    return checkedText(EUseFor);
}

HResult TFmMoneyVoucher::LoadFromElement(IInterface *element)
{
    TMoneyVoucher *doc = moneyOf(element);
    if (!doc)
        return E_FAIL;
    // Comes first because it may reset a new document, and the partner and purpose below are read
    // after that.
    loadPayment(doc, holdFlagsOf(copy_.get()));
    // The counterpart is shown as chosen: a series keeps the one of the entry before.
    Ref<IOrganise> partner = doc->GetPartner();
    EPartner->SetElement(partner ? identity(partner.get()) : Ref<IInterface>());
    // When the partner cannot be had as an object, the name stored in the document is still shown
    // as text.
    if (!partner)
        EPartner->setText(doc->PartnerName);
    // A draft shows its purpose; a new entry keeps the one chosen before.
    checkText(EUseFor, doc->UseFor);
    // Taken last, after any reset, so copy_ also carries the fields that no widget shows and hands
    // them back at the save.
    doc->AssignTo(copy_.get());
    return S_OK;
}

HResult TFmMoneyVoucher::SaveToElement(IInterface *element)
{
    TMoneyVoucher *doc = moneyOf(element);
    if (!doc)
        return E_FAIL;
    // The limit is in bytes: a Chinese character takes two in GBK, so 50 of them fit.
    copy_->PartnerName = LeftGbkBytes(EPartner->text(), 100);
    // With no element in the box, copy_ keeps the id it took over at the load.
    if (EPartner->HasElement())
        copy_->PartnerIID = EPartner->GetElementID();
    savePayment(copy_.get());
    copy_->UseFor = UseFor();
    if (!kind_.Receive) {
        // Has to follow savePayment and the purpose above, which write both texts at full length.
        copy_->EmployeeName = LeftGbkBytes(copy_->EmployeeName, 50);
        copy_->UseFor = LeftGbkBytes(copy_->UseFor, 50);
    }
    // A document of the form is entered by hand.
    if (doc->IsNullID())
        copy_->ComeFrom.clear();
    // The caller's document is written in this single step, after copy_ is complete.
    copy_->AssignTo(doc);
    return S_OK;
}

// Goes by what the chosen element is, not by the form's kind: a customer shows what is receivable,
// a provider what is payable. Anything else shows the default Currency, so the balance of the
// partner before does not linger.
void TFmMoneyVoucher::PartnerChosen()
{
    Currency balance;
    if (Ref<ICustomerElement> customer = query<ICustomerElement>(EPartner->Element()))
        balance = customer->GetReceivableBalance();
    else if (Ref<IProviderElement> provider = query<IProviderElement>(EPartner->Element()))
        balance = provider->GetPayableBalance();
    EReceiveAble->setText(balance.toString());
}

QList<QWidget *> TFmMoneyVoucher::LockedWhenEditing()
{
    return {BSelectPartner, EPartner, EVrDate, ESN, EAmount, EComments};
}

// Stops at the first failure, so the user sees one balloon at a time: number, counterpart, handler
// for money paid, then amount.
bool TFmMoneyVoucher::ValidateEntry()
{
    if (!checkNumber(kind_.Receive ? QStringLiteral("\r\n\r\n请单击[单据编号]标签自动生成编号")
                                   : QStringLiteral("请单击[单据编号]标签自动生成编号")))
        return false;
    // A typed name is not enough; an element must have been chosen, as its id goes into the
    // document.
    if (!EPartner->HasElement()) {
        ShowBalloon(EPartner, Format(QStringLiteral("%s 不能为空。"), {BSelectPartner->text()}),
                    QStringLiteral("\r\n\r\n请双击编辑框中选择录入"));
        return false;
    }
    // Money paid keeps its handler in 50 GBK bytes: a longer name is refused here rather than cut
    // at the save.
    if (!kind_.Receive)
        if (const QString reason = UnstorableGbkText(LEmployee->text(), EEmployee->currentText(), 50);
            !reason.isEmpty()) {
            ShowBalloon(EEmployee, reason, QString());
            return false;
        }
    return checkAmount();
}

// ---- TFmJournalAccount -------------------------------------------------------------------------

TFmJournalAccount::TFmJournalAccount(QWidget *parent)
    : TFmPaymentVoucher({QStringLiteral("资金凭证"), QStringLiteral("日期"), QStringLiteral("往来单位"),
                         QStringLiteral("往来单位..."), GUID_ModuleOrgan,
                         QStringLiteral("保存后,继续新增资金凭证"), QString(), QString()},
                        QStringLiteral("资金凭证"), parent),
      copy_(make<TJournalAccountElement>())
{
    setObjectName(QStringLiteral("FmJournalAccount"));
    loadHoldFlags(copy_.get());
    // SaveToElement asks the box for an IOrganElement, so the choice is set to that interface.
    SetChoiceKind(EPartner, IOrganElement::IID);

    BSelectHeading = flatButton(QStringLiteral("资金科目..."), this);
    BSelectHeading->setToolTip(QStringLiteral("单击选择..."));
    EAccountHead = new TElementEdit(this);
    AddChoice(EAccountHead, GUID_AccountHeadingManager, IAccountHeadingElement::IID);
    BBuildSummary = flatButton(QStringLiteral("摘要  >>   "), this);
    ESummay = new QLineEdit(this);
    Header->addWidget(BSelectHeading, 2, 0);
    // Spans columns 1 to 3, which leaves columns 4 and 5 of the row to the amount.
    Header->addWidget(EAccountHead, 2, 1, 1, 3);
    Header->addWidget(LAmount, 2, 4);
    Header->addWidget(EAmount, 2, 5);
    Header->addWidget(WithRequiredMark(BBuildSummary), 3, 0);
    // Its empty-number hint speaks of the mark as well.
    Header->addWidget(WithRequiredMark(LSn), 0, 0);
    Header->addWidget(ESummay, 3, 1, 1, 5);
    placePayment();

    connect(BSelectHeading, &QPushButton::clicked, this, [this] { ChooseInto(EAccountHead, QString()); });
    connect(BBuildSummary, &QPushButton::clicked, this, [this] { BuildSummary(); });
    setTabOrder(ESN, EVrDate);
    setTabOrder(EVrDate, EEmployee);
    setTabOrder(EEmployee, EPartner);
    setTabOrder(EPartner, EAccountHead);
    setTabOrder(EAccountHead, EAmount);
    setTabOrder(EAmount, ESummay);
    setTabOrder(ESummay, EComments);
}

HResult TFmJournalAccount::SetAccountBook(ISqlAccountBookElement *book)
{
    TFmVoucher::SetAccountBook(book);
    copy_->SetAccountBook(book);
    return S_OK;
}

HResult TFmJournalAccount::LoadFromElement(IInterface *element)
{
    auto *doc = dynamic_cast<TJournalAccountElement *>(query<IVoucherElement>(element).get());
    if (!doc)
        return E_FAIL;
    // Read before loadPayment, which may reset the document, so that it tells how the document was
    // handed over.
    const bool isNew = doc->IsNullID();
    loadPayment(doc, holdFlagsOf(copy_.get()));
    ESummay->setText(doc->Summary);
    Ref<IAccountHeadingElement> heading = doc->GetAccountHeading();
    EAccountHead->SetElement(heading ? identity(heading.get()) : Ref<IInterface>());
    // A new entry keeps the counterpart shown before; a draft shows its own.
    if (!isNew) {
        Ref<IOrganElement> organ = doc->GetOrgan();
        EPartner->SetElement(organ ? identity(organ.get()) : Ref<IInterface>());
    }
    // Follows the reset and the filling, so copy_ starts from the same state the widgets show.
    doc->AssignTo(copy_.get());
    return S_OK;
}

HResult TFmJournalAccount::SaveToElement(IInterface *element)
{
    auto *doc = dynamic_cast<TJournalAccountElement *>(query<IVoucherElement>(element).get());
    if (!doc)
        return E_FAIL;
    savePayment(copy_.get());
    // Three cases: a chosen unit sets id and type, an empty box clears both, and text without an
    // element leaves what copy_ took over at the load.
    if (Ref<IOrganElement> organ = query<IOrganElement>(EPartner->Element())) {
        copy_->Organ_IID = organ->GetID();
        copy_->OrganType = organ->GetOrganType();
    } else if (EPartner->text().trimmed().isEmpty()) {
        // The counterpart is optional: an emptied box takes it off the voucher.
        copy_->Organ_IID = Guid();
        copy_->OrganType = 0;
    }
    // Without a heading in the box, direction and heading id stay as loaded.
    if (Ref<IAccountHeadingElement> heading = query<IAccountHeadingElement>(EAccountHead->Element())) {
        // Reduces the heading's number to a flag: 0 gives false, any other value true.
        copy_->Direction = heading->GetDirection() != 0;
        copy_->AccountHeadIID = query<IUniqueObject>(heading)->GetID();
    }
    copy_->Summary = ESummay->text();
    copy_->AssignTo(doc);
    return S_OK;
}

// Runs on the button's click only and replaces whatever the summary held, including text typed by
// hand.
void TFmJournalAccount::BuildSummary()
{
    ESummay->setText(Format(QStringLiteral("%s %s"), {EPartner->text(), EAccountHead->text()}));
}

QList<QWidget *> TFmJournalAccount::LockedWhenEditing()
{
    // Unlike in the money forms the counterpart stays open here, which is why the save must cope
    // with a box emptied during an edit.
    return {EVrDate, ESN, EAmount, EComments};
}

// Checks number, summary, heading and amount in that order; the counterpart is left out because it
// is optional.
bool TFmJournalAccount::ValidateEntry()
{
    const QString required = QStringLiteral("\r\n\r\n提示:在本系统中,凡带*号的项为必填项");
    if (!checkNumber(required))
        return false;
    if (ESummay->text().isEmpty()) {
        ShowBalloon(ESummay, QStringLiteral("摘要 不能为空。"), required);
        return false;
    }
    if (!EAccountHead->HasElement()) {
        ShowBalloon(EAccountHead, QStringLiteral("资金科目 不能为空。"),
                    QStringLiteral("\r\n\r\n请双击编辑框中选择录入"));
        return false;
    }
    return checkAmount();
}

// ---- The documents' editors ---------------------------------------------------------------------

Ref<IEditDialog> NewMoneyForm(const TMoneyKind &kind, ISqlAccountBookElement *book)
{
    auto *f = new TFmMoneyVoucher(kind);
    // The reference is held before the book is bound, so one taken and dropped during that call
    // cannot be the last.
    Ref<IEditDialog> dialog(static_cast<IEditDialog *>(f));
    f->SetAccountBook(book);
    return dialog;
}

Ref<IEditDialog> NewJournalForm(ISqlAccountBookElement *book)
{
    auto *f = new TFmJournalAccount;
    // Held before SetAccountBook for the same reason as in NewMoneyForm.
    Ref<IEditDialog> dialog(static_cast<IEditDialog *>(f));
    f->SetAccountBook(book);
    return dialog;
}

} // namespace zq
