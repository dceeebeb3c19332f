/*
 * Shows the dealer's own company record in a dialog and writes the edits back. Loading puts the
 * element's fields into the boxes and then assigns the element to a private copy; saving reads the
 * boxes into that copy and assigns the copy to the element. The initial money is shown and typed
 * in ten-thousands, so it is converted in both directions. CheckInput has to pass before
 * ShowForEdit reports erSaved, because saving replaces an amount it can't read with a default
 * Currency.
 */
#include "FmMyCompany.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/Format.h"
#include "framework/comm/TypedNumber.h"
#include "widgets/UserMessages.h"
#include "widgets/RequiredMark.h"
#include "widgets/WindowPlace.h"

namespace zq {

namespace {

// Shifts the decimal point of a plain decimal text: the money box shows ten-thousands.
QString shiftDecimal(const QString &text, int places)
{
    // The sign is taken off first, so that the positions below count digits alone; it is put back
    // at the end.
    QString t = text.trimmed();
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative || t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    qsizetype dot = t.indexOf(QLatin1Char('.'));
    if (dot < 0)
        dot = t.size();
    QString digits = t;
    digits.remove(QLatin1Char('.'));
    // Where the point goes, counted in digits. With places -4, "1234567.80" has its point at 7 and
    // the digits 123456780; the point moves to 3 and the result is "123.45678".
    qsizetype point = dot + places;
    // A point left of the first digit needs leading zeros: "50" shifted by -4 gives -2, two zeros
    // make the digits 0050 with the point at 0, and the result is "0.005".
    while (point < 0) {
        digits.prepend(QLatin1Char('0'));
        ++point;
    }
    // The opposite case: "1.5" shifted by 4 needs five digits before the point, so 15 is filled up
    // to 15000.
    while (point > digits.size())
        digits.append(QLatin1Char('0'));
    QString whole = digits.left(point), frac = digits.mid(point);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    // Nothing stands before the point. An empty text ends here too and comes out as "0".
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    while (frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    QString out = frac.isEmpty() ? whole : whole + QLatin1Char('.') + frac;
    // A zero loses its minus: "-0.00" becomes "0".
    return negative && out != QLatin1String("0") ? QLatin1Char('-') + out : out;
}

TFmMyCompany::Runner &myCompanyRunner()
{
    // A static inside the function exists from the first call on, whatever the order in which
    // other statics are set up. An empty runner makes ShowForEdit use exec.
    static TFmMyCompany::Runner r;
    return r;
}

} // namespace

// ---- Dialog -------------------------------------------------------------------------------

void TFmMyCompany::SetRunner(Runner r)
{
    myCompanyRunner() = std::move(r);
}

TFmMyCompany::TFmMyCompany()
{
    setObjectName(QStringLiteral("FmMyCompany"));
    setWindowTitle(QStringLiteral("本公司"));
    resize(660, 453);
    KeepWindowPlace(this, objectName());
    copy_ = make<TMyCompanyElement>();
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // The order of the rows on the form. The boxes are stored by field index, so this list can be
    // reordered freely; a field left out keeps a null entry in edits_, which the loops of FillForm
    // and FillElement skip.
    const int order[] = {
        TMyCompanyElement::CompanyName, TMyCompanyElement::Spokesman_Name, TMyCompanyElement::Address,
        TMyCompanyElement::MailCode,    TMyCompanyElement::Phone,          TMyCompanyElement::Fax,
        TMyCompanyElement::Email,       TMyCompanyElement::InitialMoney,   TMyCompanyElement::Bankofdeposit,
        TMyCompanyElement::Acount,      TMyCompanyElement::TaxCode};
    for (int f : order) {
        auto *edit = new QLineEdit;
        edits_[f] = edit;
        QString caption = TMyCompanyElement::FieldCaption(f);
        if (f == TMyCompanyElement::InitialMoney)
            caption += QStringLiteral("(万元)");
        if (f == TMyCompanyElement::CompanyName)
            form->addRow(WithRequiredMark(new QLabel(caption, this)), edit);
        else
            form->addRow(caption, edit);
    }
    employees_ = new QPlainTextEdit;
    form->addRow(TMyCompanyElement::FieldCaption(TMyCompanyElement::Employees), employees_);
    layout->addLayout(form);
    comments_ = new QPlainTextEdit;
    layout->addWidget(comments_);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    // The dialog stays open while CheckInput fails.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (CheckInput())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

TFmMyCompany::~TFmMyCompany() = default;

// The result is a borrowed pointer: the reference taken by the query ends with this function, so
// the caller's element must outlive its use.
static TMyCompanyElement *companyOf(IInterface *element)
{
    Ref<IMyCompanyElement> c = query<IMyCompanyElement>(element);
    return c ? dynamic_cast<TMyCompanyElement *>(c.get()) : nullptr;
}

HResult TFmMyCompany::LoadFromElement(IInterface *element)
{
    TMyCompanyElement *company = companyOf(element);
    if (!company)
        return E_FAIL;
    if (company->IsNullID())
        company->Clear();
    FillForm(company);
    return S_OK;
}

HResult TFmMyCompany::SaveToElement(IInterface *element)
{
    TMyCompanyElement *company = companyOf(element);
    if (!company)
        return E_FAIL;
    FillElement(company);
    return S_OK;
}

void TFmMyCompany::FillForm(TMyCompanyElement *element)
{
    for (int i = 0; i < TMyCompanyElement::FieldCount; ++i) {
        if (!edits_[i])
            continue;
        const QString value = element->GetFieldByIndex(i);
        edits_[i]->setText(i == TMyCompanyElement::InitialMoney ? shiftDecimal(value, -4) : value);
    }
    employees_->setPlainText(element->GetEmployees());
    comments_->setPlainText(element->CommentText);
    // Taken after the boxes are filled from the same element, and after LoadFromElement has
    // cleared one without an ID, so the copy matches what is shown.
    element->AssignTo(copy_.get());
}

void TFmMyCompany::FillElement(TMyCompanyElement *element)
{
    for (int i = 0; i < TMyCompanyElement::FieldCount; ++i) {
        if (!edits_[i])
            continue;
        const QString text = edits_[i]->text();
        // An emptied box is stored as a default Currency. An unreadable text would be too, which
        // is why CheckInput must refuse it beforehand.
        if (i == TMyCompanyElement::InitialMoney)
            copy_->SetInitialMoney(ReadTypedTenThousands(text, false).Value.value_or(Currency()));
        else
            copy_->SetFieldByIndex(i, text);
    }
    copy_->SetFieldByIndex(TMyCompanyElement::Employees, employees_->toPlainText());
    copy_->CommentText = comments_->toPlainText();
    copy_->AssignTo(element);
}

// The amount is checked first, then the name; the first failure is told, gets the focus and ends
// the check. A name of spaces counts as empty.
bool TFmMyCompany::CheckInput()
{
    // The money box shows ten-thousands; an emptied box is no money, anything else is a number.
    QLineEdit *money = edits_[TMyCompanyElement::InitialMoney];
    if (const TTypedNumber read = ReadTypedTenThousands(money->text(), false);
        !read.ok() && read.Problem != TNumberProblem::Empty) {
        TellUser(NumberProblemMessage(TMyCompanyElement::FieldCaption(TMyCompanyElement::InitialMoney) +
                                          QStringLiteral("(万元)"),
                                      money->text(), read.Problem),
                 QStringLiteral("本公司"), MB_ICONWARNING | MB_OK);
        money->setFocus();
        return false;
    }
    if (!edits_[TMyCompanyElement::CompanyName]->text().trimmed().isEmpty())
        return true;
    TellUser(Format(QStringLiteral("%s 不能为空。\r\n\r\n提示:在本系统中,凡带*号的项为必填项"),
                    {TMyCompanyElement::FieldCaption(TMyCompanyElement::CompanyName)}),
             QStringLiteral("本公司"), MB_ICONWARNING | MB_OK);
    edits_[TMyCompanyElement::CompanyName]->setFocus();
    return false;
}

int TFmMyCompany::ShowForEdit()
{
    bool ok = false;
    // A runner doesn't have to press the button that calls CheckInput, so the check is made here;
    // with exec the button has already made it.
    if (const auto &r = myCompanyRunner())
        ok = r(*this) && CheckInput();
    else
        ok = exec() == QDialog::Accepted;
    return ok ? erSaved : erCancelled;
}

} // namespace zq
