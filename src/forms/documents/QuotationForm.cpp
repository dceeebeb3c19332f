/*
 * Fills the quotation entry form from a TQuotationElement and writes the entries back to it.
 * LoadFromElement puts the stored or freshly reset values into the widgets, UpdateMoney recomputes
 * the discounted total when the lines or the percent change, and SaveToElement computes the same
 * amount again for the document. A separate working document, copy_, supplies new numbers, the
 * duplicate check and the hold menu, so it needs the account book as much as the form does. The
 * partner box can hold a customer or a provider, and the price label and the suggested prices
 * follow that choice.
 */
#include "QuotationForm.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "framework/comm/TextUtils.h"
#include "widgets/AdvDrawGrid.h"
#include "widgets/ElementEdit.h"
#include "widgets/IntEdit.h"
#include "framework/opclass/HoldMenuOP.h"
#include "masterdata/RecordHelpers.h"

namespace zq {

namespace {

const TVoucherFormText &quotationText()
{
    // Built on the first call and shared by later forms, so the returned reference stays valid for
    // the rest of the run.
    static const TVoucherFormText t{
        QStringLiteral("报价单"),
        QStringLiteral("报价日期"),
        QStringLiteral("客户"),
        QStringLiteral("客户...  "),
        GUID_ModuleCustomer,
        QStringLiteral("保存后,继续新增报价单"),
        {}, // stored, never posted: nothing to confirm
        QStringLiteral("报价单"),
    };
    return t;
}

// Gets at the concrete class because loading and saving use its fields directly; any other
// implementation yields null, which both callers turn into E_FAIL. The pointer carries no
// reference of its own, so the caller must keep element alive while using it.
TQuotationElement *quotationOf(IInterface *element)
{
    Ref<IQuotationElement> q = query<IQuotationElement>(element);
    return dynamic_cast<TQuotationElement *>(q.get());
}

} // namespace

TFmQuotation::TFmQuotation(QWidget *parent)
    : TFmLinesVoucher(quotationText(), IID_IQuotationElement, parent), copy_(make<TQuotationElement>())
{
    setObjectName(QStringLiteral("FmQuotation"));
    // The flags have to be loaded before the first new quotation is, because LoadFromElement hands
    // them to ResetForNew.
    if (auto *hold = dynamic_cast<THoldMenuOP *>(copy_->GetHoldMenu().get()))
        hold->LoadFlags();
    // Neither drafts nor posting.
    EIsDraft->setVisible(false);
    SbSave->setVisible(false);
    LEmployee->setText(QStringLiteral("报价人"));

    BSelectProvider = new QToolButton(this);
    BSelectProvider->setArrowType(Qt::DownArrow);
    BSelectProvider->setAutoRaise(true);
    BSelectProvider->setFocusPolicy(Qt::NoFocus);
    BSelectProvider->setFixedWidth(16);
    // The provider's arrow beside the customer's button, in its cell of the header.
    Header->removeWidget(BSelectPartner);
    auto *partner = new QHBoxLayout;
    partner->setSpacing(0);
    partner->addWidget(BSelectPartner);
    partner->addWidget(BSelectProvider);
    Header->addLayout(partner, 1, 0);
    auto *providers = new QMenu(this);
    QAction *provider = providers->addAction(QStringLiteral("供货商..."));
    // popup expects screen coordinates, so the point 22 pixels below the button's top edge is
    // mapped first.
    connect(BSelectProvider, &QToolButton::clicked, this,
            [this, providers] { providers->popup(BSelectProvider->mapToGlobal(QPoint(0, 22))); });
    // A provider goes through the same partner box as a customer, which is why PriceOf and
    // PartnerChosen have to tell the two apart.
    connect(provider, &QAction::triggered, this, [this] { ChoosePartner(QString(), GUID_ModuleProvider); });

    LbPriceRate = new QLabel(QStringLiteral("单价=参考销价"), this);
    LbPriceRate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Header->addWidget(LbPriceRate, 1, 4, 1, 2);

    LbLine->setVisible(true);
    auto *lTotal = new QLabel(QStringLiteral("总款项"), this);
    EPayAbleAmount = NewAmountBox(100);
    auto *lEq = new QLabel(QStringLiteral("="), this);
    EPercent = NewPercentEdit();
    auto *lTimes = new QLabel(QStringLiteral("% *"), this);
    LbSum->setMinimumWidth(106);
    AddBodyRow({LbLine}, {lTotal, EPayAbleAmount, lEq, EPercent, lTimes, LbSum});

    // Each call links one pair of widgets, so the pairs must stay in this order to form a single
    // chain.
    setTabOrder(ESN, EVrDate);
    setTabOrder(EVrDate, EEmployee);
    setTabOrder(EEmployee, EPartner);
    setTabOrder(EPartner, Grid);
    setTabOrder(Grid, EPercent);
    setTabOrder(EPercent, EComments);

    // Connected only once the percent and amount boxes exist, since UpdateMoney reads one and
    // writes the other.
    connect(EPercent, &QLineEdit::textChanged, this, [this] { UpdateMoney(); });
    FollowLines([this] { UpdateMoney(); });
}

TFmQuotation::~TFmQuotation() = default;

HResult TFmQuotation::SetAccountBook(ISqlAccountBookElement *book)
{
    TFmVoucher::SetAccountBook(book);
    copy_->SetAccountBook(book);
    return S_OK;
}

int TFmQuotation::ShowForNew()
{
    // ShowForEdit sets the opposite state, so each of the two sets both widgets itself before
    // handing over to the base.
    ESN->setEnabled(true);
    BtOK->setText(QStringLiteral("确定"));
    return TFmVoucher::ShowForNew();
}

int TFmQuotation::ShowForEdit()
{
    // The number of a stored quotation never changes.
    ESN->setEnabled(false);
    BtOK->setText(QStringLiteral("修改"));
    return TFmVoucher::ShowForEdit();
}

HResult TFmQuotation::LoadFromElement(IInterface *element)
{
    TQuotationElement *doc = quotationOf(element);
    if (!doc)
        return E_FAIL;
    // Read once, before ResetForNew touches the document, because the percent below depends on it
    // too.
    const bool isNew = doc->IsNullID();
    if (isNew) {
        auto *hold = dynamic_cast<THoldMenuOP *>(copy_->GetHoldMenu().get());
        // The hold flags decide how the new document is reset; 7 is used when the hold menu is not
        // a THoldMenuOP.
        doc->ResetForNew(hold ? int(hold->HoldFlags) : 7);
    }
    ESN->setText(doc->SN);
    EVrDate->setDate(doc->VrDate.toQDate().isValid() ? doc->VrDate.toQDate() : QDate::currentDate());
    EComments->setPlainText(doc->Comments);
    EEmployee->setCurrentText(doc->EmployeeName);
    Ref<IOrganElement> organ = doc->GetOrganise();
    EPartner->SetElement(organ ? identity(organ.get()) : Ref<IInterface>());
    PartnerChosen();
    // A stored quotation shows the discount its amounts carry, so that saving it again keeps
    // its amount; a new one keeps the form's percent.
    if (!isNew)
        EPercent->SetValue(std::clamp(doc->DiscountPercent(), 0, 120));
    // The lines are loaded before UpdateMoney runs, so the total shown belongs to this document
    // and not to the previous one.
    LoadLines(doc->Lines());
    copy_->SetID(doc->GetID());
    UpdateMoney();
    return S_OK;
}

HResult TFmQuotation::SaveToElement(IInterface *element)
{
    TQuotationElement *doc = quotationOf(element);
    if (!doc)
        return E_FAIL;
    // Only the discounted amount is written to the document; the plain line total is needed just
    // for the calculation at the end.
    Currency total;
    doc->EnsureLines(); // nothing left to read later over the lines saved now
    SaveLines(doc->WareSetXML, doc->WareSetSummary, total, doc->WareNumber);
    doc->Comments = EComments->toPlainText();
    doc->SN = ESN->text().trimmed();
    // A date that cannot be converted leaves the document's previous date in place.
    doc->VrDate = TDateTime::fromQDate(EVrDate->date()).value_or(doc->VrDate);
    doc->EmployeeName = EEmployee->currentText();
    if (Ref<IOrganElement> organ = query<IOrganElement>(EPartner->Element())) {
        doc->Organ_IID = organ->GetID();
        doc->Organ_Type = organ->GetOrganType();
    }
    // The same formula as in UpdateMoney, so the stored amount agrees with the one shown: 85
    // percent of 200.00 gives 170.00.
    doc->WareAmount = AddPercentage(EPercent->Value(), false, total, Currency());
    return S_OK;
}

// Organ type 0 gets the sale price suggested for that organ, type 1 the recent purchase price, and
// anything else, including no partner, the reference sale price. Without a part the price is left
// as it was. The price is passed as a callback, so it is not read before Offer asks for it.
void TFmQuotation::PriceOf(IWareElement *ware, Currency &price)
{
    if (!ware)
        return;
    using F = TPriceFigure;
    Ref<IOrganElement> organ = GuideOrgan();
    if (organ && organ->GetOrganType() == 0)
        Offer(price, SuggestedSaleFigures(GetAccountBook().get(), organ->GetID()),
              [&] { return ware->GetSuggestedOutPrice(organ->GetID()); });
    else if (organ && organ->GetOrganType() == 1)
        Offer(price, {F::RecentPurchase, F::ReferencePurchase}, [&] { return ware->GetRecentInPrice(); });
    else
        Offer(price, {F::ReferenceSale}, [&] { return ware->GetOutStandPrice(); });
}

Ref<IOrganElement> TFmQuotation::GuideOrgan()
{
    return query<IOrganElement>(EPartner->Element());
}

// Changes only the label; prices already on the lines stay. The texts mirror the cases of PriceOf,
// so change both together.
void TFmQuotation::PartnerChosen()
{
    Ref<IInterface> partner = EPartner->Element();
    if (auto customer = query<ICustomerElement>(partner))
        LbPriceRate->setText(customer->GetPriceStyleText());
    else if (query<IProviderElement>(partner))
        LbPriceRate->setText(QStringLiteral("单价=最新进价"));
    else
        LbPriceRate->setText(QStringLiteral("单价=参考销价"));
}

void TFmQuotation::UpdateMoney()
{
    UpdateLineTotals();
    // Before any lines are loaded the total counts as zero. With lines of 150.00 and 90 percent
    // the box shows 135.00.
    const Currency total = lines_ ? lines_->GetTotalAmount() : Currency();
    EPayAbleAmount->setText(AddPercentage(EPercent->Value(), false, total, Currency()).toString());
}

bool TFmQuotation::ValidateNumber()
{
    // A stored quotation would find its own number taken, so only new entries are looked up; its
    // number box is disabled anyway.
    if (!IsNewEntry() || !copy_->IsSNTaken(ESN->text().trimmed()))
        return true;
    ShowBalloon(ESN, QStringLiteral("数据无效"), QStringLiteral("系统不允许单据编号重复。"));
    return false;
}

bool TFmQuotation::ValidateContent()
{
    // An emptied percent would store a zero amount without a word.
    if (EPercent->text().trimmed().isEmpty()) {
        ShowBalloon(EPercent, QStringLiteral("折扣不能为空。"),
                    QStringLiteral("\r\n\r\n提示:在本系统中,折扣需为数字(如0.8)"));
        return false;
    }
    return ValidateLines(QStringLiteral("配件清单无条目或配件数量为0。"));
}

Ref<IEditDialog> NewQuotationForm(ISqlAccountBookElement *book)
{
    auto *f = new TFmQuotation;
    // The Ref takes hold of the form before the book is bound, so the form has an owner during
    // that call and is returned with it.
    Ref<IEditDialog> dialog(static_cast<IEditDialog *>(f));
    f->SetAccountBook(book);
    return dialog;
}

} // namespace zq
