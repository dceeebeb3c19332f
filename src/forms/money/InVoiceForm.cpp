/*
 * Fills an invoice entry form from a voucher and writes it back, for purchase and sales kinds
 * alike; the kind given at construction decides captions, visible controls and the counterpart's
 * type. Loading puts the voucher's values into the widgets and then copies the voucher into copy_.
 * Saving goes the other way: widgets into copy_, then copy_ into the voucher, so loading has to
 * come first for values without a widget to survive. On a sales form copy_ also supplies the
 * amount that decides whether the typed one is shown in red.
 */
#include "InVoiceForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "framework/comm/Format.h"
#include "widgets/ElementEdit.h"
#include "widgets/MoneyEdit.h"
#include "framework/opclass/HoldMenuOP.h"

namespace zq {

namespace {

TVoucherFormText invoiceText(const TInvoiceKind &k)
{
    // The values are matched by position and several neighbours are plain strings, so a swapped
    // pair would still compile and only show up as wrong captions.
    return {k.TypeCaption,
            k.Purchase ? QStringLiteral("收票日期") : QStringLiteral("开票日期"),
            k.Purchase ? QStringLiteral("供货商") : QStringLiteral("客户"),
            k.Purchase ? QStringLiteral("出票单位...") : QStringLiteral("购货单位..."),
            k.Purchase ? GUID_ModuleProvider : GUID_ModuleCustomer,
            QStringLiteral("保存后,继续新增发票"),
            QString(),
            QString()};
}

} // namespace

// The kind is kept by reference and later compared by address, so it must outlive the form.
TFmInvoice::TFmInvoice(const TInvoiceKind &kind, QWidget *parent)
    : TFmVoucher(invoiceText(kind), parent), kind_(kind), copy_(make<TInvoiceVoucher>(kind))
{
    setObjectName(kind.Purchase ? QStringLiteral("FmInInVoice") : QStringLiteral("FmOutInVoice"));
    // The flags are loaded here because LoadFromElement passes them to ResetForNew for a new
    // invoice.
    if (auto *hold = dynamic_cast<THoldMenuOP *>(copy_->GetHoldMenu().get()))
        hold->LoadFlags();
    // Stored posted at once: no drafts to choose.
    EIsDraft->hide();
    SbSave->hide();
    LEmployee->setVisible(kind.Purchase);
    EEmployee->setVisible(kind.Purchase);
    SetChoiceKind(EPartner, kind.Purchase ? IProviderElement::IID : ICustomerElement::IID);

    SpeedButton3 = new QToolButton(this);
    SpeedButton3->setArrowType(Qt::DownArrow);
    SpeedButton3->setFocusPolicy(Qt::NoFocus);
    SpeedButton3->setFixedWidth(18);
    SpeedButton3->setVisible(kind.Purchase);
    PopupMenu3 = new QMenu(this);
    QAction *other = PopupMenu3->addAction(QStringLiteral("其他单位..."));
    connect(other, &QAction::triggered, this, [this] { ChooseOtherUnit(QString()); });
    connect(SpeedButton3, &QToolButton::clicked, this,
            [this] { PopupMenu3->popup(BSelectPartner->mapToGlobal(QPoint(0, BSelectPartner->height()))); });
    // The other units' arrow at the right of the counterpart's box (hidden for a sale).
    Header->removeWidget(EPartner);
    auto *partner = new QHBoxLayout;
    partner->setSpacing(2);
    partner->addWidget(EPartner);
    partner->addWidget(SpeedButton3);
    // The box and its arrow go back into the grid as one row: row 1, from column 1, three columns
    // wide.
    Header->addLayout(partner, 1, 1, 1, 3);

    // The buyer's data in two columns, then the purpose and the total.
    auto *buyer = new QGridLayout;
    buyer->setHorizontalSpacing(4);
    buyer->setColumnStretch(1, 1);
    buyer->setColumnStretch(3, 1);
    int lines = 0;
    QLabel *label = nullptr;
    // Two caption and edit pairs share a grid row. The sixth call has lines = 5, giving row 2,
    // caption in column 2 and edit in column 3. The caption is left in label for the caller.
    auto line = [this, buyer, &lines, &label](const QString &caption, QLineEdit *edit = nullptr) {
        label = new QLabel(caption, this);
        if (!edit)
            edit = new QLineEdit(this);
        buyer->addWidget(label, lines / 2, (lines % 2) * 2);
        buyer->addWidget(edit, lines / 2, (lines % 2) * 2 + 1);
        ++lines;
        return edit;
    };
    ECust_Name = line(QStringLiteral("客户名称"));
    ECust_taxCode = line(QStringLiteral("纳税人识别号"));
    ECust_Address = line(QStringLiteral("地址"));
    ECust_Phone = line(QStringLiteral("电话"));
    ECust_Bankofdeposit = line(QStringLiteral("开户行"));
    ECust_Acount = line(QStringLiteral("账号"));
    EUseFor = line(QStringLiteral("用途"));
    EAmount = new TMoneyEdit(this);
    EAmount->SetShowMoneyUnit(true);
    EAmount->setMaxLength(16);
    line(QStringLiteral("价税合计"), EAmount);
    // label still points at the caption made by the last call, the one for the amount; Validate
    // quotes its text.
    LAmount = label;
    Body->addLayout(buyer);

    auto *types = new QGroupBox(QStringLiteral("发票类型"), this);
    auto *typesRow = new QHBoxLayout(types);
    typesRow->setContentsMargins(12, 2, 12, 2);
    EInvocieType = new QButtonGroup(this);
    const QStringList typeNames{QStringLiteral("增值税"), QStringLiteral("普通发票")};
    for (int i = 0; i < typeNames.size(); ++i) {
        auto *b = new QRadioButton(typeNames[i], types);
        typesRow->addWidget(b, 1);
        // The button's index is its id, and that id is what is stored as InvoiceType, so
        // reordering the names would change the meaning of saved invoices.
        EInvocieType->addButton(b, i);
    }
    EInvocieType->button(0)->setChecked(true);
    Body->addWidget(types);

    if (!kind.Purchase) {
        EAmount->OnChange = [this] { markAmount(); };
        // The zero timer delays the check until the current event has been handled, so it sees the
        // text as the other handlers left it.
        connect(EAmount, &QLineEdit::editingFinished, this,
                [this] { QTimer::singleShot(0, this, [this] { markAmount(); }); });
    }

    QWidget *order[] = {ESN,
                        EVrDate,
                        EEmployee,
                        EPartner,
                        ECust_Name,
                        ECust_taxCode,
                        ECust_Address,
                        ECust_Phone,
                        ECust_Bankofdeposit,
                        ECust_Acount,
                        EUseFor,
                        EAmount,
                        EInvocieType->button(0),
                        EComments};
    // Tab order is set pair by pair from the front, since each call places the second widget right
    // after the first; 14 widgets give 13 pairs.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
}

HResult TFmInvoice::SetAccountBook(ISqlAccountBookElement *book)
{
    TFmVoucher::SetAccountBook(book);
    // New numbers and the hold menu come from copy_, so it needs the same book as the base form.
    copy_->SetAccountBook(book);
    return S_OK;
}

TInvoiceVoucher *TFmInvoice::invoiceOf(IInterface *element) const
{
    auto *doc = dynamic_cast<TInvoiceVoucher *>(query<IVoucherElement>(element).get());
    // Kinds match by address, so an equal copy of a kind is refused. The result is a bare pointer:
    // the caller must keep the element alive while using it.
    return doc && &doc->Kind() == &kind_ ? doc : nullptr;
}

HResult TFmInvoice::LoadFromElement(IInterface *element)
{
    TInvoiceVoucher *doc = invoiceOf(element);
    if (!doc)
        return E_FAIL;
    // A null ID means a new invoice. The passed voucher itself is reset here, before any widget is
    // filled from it.
    if (doc->IsNullID()) {
        auto *hold = dynamic_cast<THoldMenuOP *>(copy_->GetHoldMenu().get());
        doc->ResetForNew(hold ? int(hold->HoldFlags) : 2);
    }
    ESN->setText(doc->SN);
    // An invalid date is shown as today, and saving then stores today.
    EVrDate->setDate(doc->VrDate.toQDate().isValid() ? doc->VrDate.toQDate() : QDate::currentDate());
    EComments->setPlainText(doc->Comments);
    EUseFor->setText(doc->UseFor);
    EAmount->SetValue(doc->Amount);
    // A type without a button leaves the present choice standing, and that choice is what gets
    // saved.
    if (QAbstractButton *b = EInvocieType->button(doc->InvoiceType))
        b->setChecked(true);
    EEmployee->setCurrentText(doc->EmployeeName);
    Ref<IHrefElement> who = doc->GetCounterpart();
    // The default provider is only put into the box; the voucher does not get it until the form is
    // saved.
    if (!who && kind_.Purchase)
        if (auto zq = query<IZqAccountBookElement>(GetAccountBook()))
            who = query<IHrefElement>(zq->GetDefaultProvider());
    EPartner->SetElement(who ? identity(who.get()) : Ref<IInterface>());

    struct
    {
        // Both lists that fill this struct rely on this member order: name, address, phone, tax
        // number, bank, account.
        QString name, address, phone, tax, bank, account;
    } buyer{doc->Cust_Name,    doc->Cust_Address,       doc->Cust_Phone,
            doc->Cust_taxCode, doc->Cust_Bankofdeposit, doc->Cust_Acount};
    // The dealer receives a purchase invoice: the own company is its buyer unless it names one.
    if (kind_.Purchase && doc->Cust_Name.isEmpty()) {
        Ref<ISqlAccountBookElement> book = GetAccountBook();
        // The six values are replaced together, so no mix of the voucher's and the company's data
        // appears. Without a company record the voucher's own values stay.
        if (Ref<IMyCompanyElement> company = query<IMyCompanyElement>(book ? book->GetMyCompany() : nullptr))
            buyer = {company->GetCompanyName(), company->GetAddress(),       company->GetPhone(),
                     company->GetTaxCode(),     company->GetBankOfDeposit(), company->GetBankAccount()};
    }
    ECust_Name->setText(buyer.name);
    ECust_Address->setText(buyer.address);
    ECust_Phone->setText(buyer.phone);
    ECust_taxCode->setText(buyer.tax);
    ECust_Bankofdeposit->setText(buyer.bank);
    ECust_Acount->setText(buyer.account);
    // This must precede markAmount, which compares the box with copy_->Amount; otherwise it would
    // judge by the previously loaded invoice.
    doc->AssignTo(copy_.get());
    markAmount();
    return S_OK;
}

HResult TFmInvoice::SaveToElement(IInterface *element)
{
    TInvoiceVoucher *doc = invoiceOf(element);
    if (!doc)
        return E_FAIL;
    copy_->SN = ESN->text().trimmed();
    copy_->VrDate = TDateTime::fromQDate(EVrDate->date()).value_or(copy_->VrDate);
    if (kind_.Purchase) {
        // Only a business unit can issue it; anything else leaves the loaded one.
        if (Ref<IOrganElement> organ = query<IOrganElement>(EPartner->Element())) {
            // ID and type are set together so that they describe the same unit.
            copy_->CounterpartIID = organ->GetID();
            copy_->Organ_Type = organ->GetOrganType();
        }
        // A name of 60 characters is stored as its first 50.
        copy_->EmployeeName = EEmployee->currentText().left(50);
    } else {
        copy_->CounterpartIID = EPartner->HasElement() ? EPartner->GetElementID() : GUID_NULL;
    }
    copy_->UseFor = EUseFor->text();
    copy_->Amount = EAmount->Value();
    copy_->Cust_Name = ECust_Name->text();
    copy_->Cust_Address = ECust_Address->text();
    copy_->Cust_Phone = ECust_Phone->text();
    copy_->Cust_taxCode = ECust_taxCode->text();
    copy_->Cust_Bankofdeposit = ECust_Bankofdeposit->text();
    copy_->Cust_Acount = ECust_Acount->text();
    // checkedId gives -1 when nothing is checked; that becomes type 0.
    copy_->InvoiceType = std::max(0, EInvocieType->checkedId());
    copy_->Comments = EComments->toPlainText();
    // What AssignTo carries comes from copy_, so changes made to the voucher between loading and
    // saving are overwritten.
    copy_->AssignTo(doc);
    return S_OK;
}

void TFmInvoice::PartnerChosen()
{
    // The buyer of a sales invoice is the customer as its record stands now.
    Ref<ICustomerElement> customer = kind_.Purchase ? nullptr : query<ICustomerElement>(EPartner->Element());
    if (!customer)
        return;
    // Choosing a customer replaces whatever was typed in these six boxes.
    ECust_Name->setText(customer->GetCustomerName());
    ECust_Address->setText(customer->GetAddress());
    ECust_Phone->setText(customer->GetPhone());
    ECust_taxCode->setText(customer->GetTaxCode());
    ECust_Bankofdeposit->setText(customer->GetBankOfDeposit());
    ECust_Acount->setText(customer->GetBankAccount());
}

bool TFmInvoice::ChooseOtherUnit(const QString &search)
{
    // The box accepts other units only during this choice. The provider kind is restored even when
    // nothing is chosen, so the ordinary button keeps offering providers.
    SetChoiceKind(EPartner, IRefOrganElement::IID);
    const bool chosen = ChooseInto(EPartner, search, GUID_ModuleRefOrgan);
    SetChoiceKind(EPartner, IProviderElement::IID);
    return chosen;
}

void TFmInvoice::markAmount()
{
    if (kind_.Purchase)
        return;
    const std::optional<Currency> typed = TMoneyEdit::TryParseMoney(EAmount->text());
    if (!typed && !EAmount->text().trimmed().isEmpty())
        return; // text that is no amount leaves the colour as it is
    // An empty box counts as zero: after loading 100, clearing it turns the colour red, while on a
    // new invoice with amount zero it stays normal.
    const Currency value = typed.value_or(Currency());
    QPalette p = EAmount->palette();
    p.setColor(QPalette::Text,
               value != copy_->Amount ? QColor(Qt::red) : palette().color(QPalette::WindowText));
    EAmount->setPalette(p);
}

bool TFmInvoice::AmountMarked() const
{
    // The colour is the only record of the mark, so it must stay the same red that markAmount
    // sets.
    return EAmount->palette().color(QPalette::Text) == QColor(Qt::red);
}

bool TFmInvoice::Validate()
{
    // Old balloon texts are cleared first, so after a successful check none remains. The checks
    // stop at the first failure.
    BalloonTitle.clear();
    BalloonText.clear();
    if (ESN->text().trimmed().isEmpty()) {
        ShowBalloon(ESN, Format(QStringLiteral("%s 不能为空。"), {LSn->text()}),
                    QStringLiteral("\r\n\r\n提示:在本系统中,该项为必填项"));
        return false;
    }
    if (!EPartner->HasElement()) {
        ShowBalloon(EPartner, Format(QStringLiteral("%s 不能为空。"), {text_.PartnerName}),
                    QStringLiteral("\r\n\r\n提示:请选择输入"));
        return false;
    }
    // Zero is refused as well as negative amounts, so an empty amount cannot pass.
    if (EAmount->Value() <= Currency()) {
        ShowBalloon(EAmount, Format(QStringLiteral("%0:s 不是合法的数值。"), {LAmount->text()}),
                    QStringLiteral("\r\n\r\n提示:在本系统中,金额>0"));
        return false;
    }
    return true;
}

Ref<IEditDialog> NewInvoiceForm(const TInvoiceKind &kind, ISqlAccountBookElement *book)
{
    auto *f = new TFmInvoice(kind);
    // The form has no parent widget, so this reference is what holds it; it is taken before the
    // book is set, and the caller must keep the one returned.
    Ref<IEditDialog> dialog(static_cast<IEditDialog *>(f));
    f->SetAccountBook(book);
    return dialog;
}

} // namespace zq
