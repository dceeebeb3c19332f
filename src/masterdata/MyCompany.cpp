#include "MyCompany.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "RecordHelpers.h"
#include "framework/comm/Format.h"
#include "framework/comm/Html.h"
#include "framework/comm/ResourceLibrary.h"
#include "framework/comm/Xml.h"
#include "framework/opclass/GuardedBatch.h"
#include "framework/opclass/OpHelpers.h"
#include "framework/comm/DbError.h"
#include "framework/components/RequiredMark.h"
#include "framework/comm/Conversation.h"
#include "framework/components/UserMessages.h"
#include "framework/components/WindowPlace.h"

namespace zq {

namespace {

// Tag names, indexed like the fields.
const char *const kTags[TMyCompanyElement::FieldCount] = {
    "__CompanyName", "__Spokesman_Name", "__Address",      "__Phone",   "__MailCode",      "__Fax",
    "__Email",       "__Employees",      "__InitialMoney", "__TaxCode", "__Bankofdeposit", "__Acount"};

// Shifts the decimal point of a plain decimal text: the money box shows ten-thousands.
QString shiftDecimal(const QString &text, int places)
{
    QString t = text.trimmed();
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative || t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    qsizetype dot = t.indexOf(QLatin1Char('.'));
    if (dot < 0)
        dot = t.size();
    QString digits = t;
    digits.remove(QLatin1Char('.'));
    qsizetype point = dot + places;
    while (point < 0) {
        digits.prepend(QLatin1Char('0'));
        ++point;
    }
    while (point > digits.size())
        digits.append(QLatin1Char('0'));
    QString whole = digits.left(point), frac = digits.mid(point);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    while (frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    QString out = frac.isEmpty() ? whole : whole + QLatin1Char('.') + frac;
    return negative && out != QLatin1String("0") ? QLatin1Char('-') + out : out;
}

TFmMyCompany::Runner &myCompanyRunner()
{
    static TFmMyCompany::Runner r;
    return r;
}

} // namespace

// ---- Record -------------------------------------------------------------------------------

TMyCompanyElement::TMyCompanyElement()
{
    SetID(MyCompanyOptionID);
}

HResult TMyCompanyElement::SetAccountBook(ISqlAccountBookElement *book)
{
    book_ = Ref<ISqlAccountBookElement>(book);
    return S_OK;
}

QString TMyCompanyElement::GetFieldByIndex(int index) const
{
    if (index == InitialMoney)
        return CurrToStr(initialMoney_);
    return index >= 0 && index < FieldCount ? fields_[index] : QString();
}

void TMyCompanyElement::SetFieldByIndex(int index, const QString &value)
{
    if (index == InitialMoney)
        initialMoney_ = Currency::parse(value).value_or(Currency());
    else if (index >= 0 && index <= Email)
        fields_[index] = LeftGbkBytes(value, 50);
    else if (index > Email && index < FieldCount)
        fields_[index] = value;
}

QString TMyCompanyElement::ToStoredText() const
{
    QList<int> order;
    for (int i = 0; i < FieldCount; ++i)
        order.append(i);
    std::sort(order.begin(), order.end(), [](int a, int b) {
        return QString::fromLatin1(kTags[a]).compare(QString::fromLatin1(kTags[b]), Qt::CaseInsensitive) < 0;
    });
    QString text;
    for (int i : order)
        text += Format(QStringLiteral("\r\n<%0:s>%1:s</%0:s>"),
                       {QString::fromLatin1(kTags[i]), GetFieldByIndex(i)});
    return text;
}

void TMyCompanyElement::FromStoredText(const QString &text)
{
    for (int i = 0; i < FieldCount; ++i) {
        const QVariant v = ReadXmlTagValue(QString::fromLatin1(kTags[i]), text);
        if (!v.isNull())
            SetFieldByIndex(i, v.toString());
    }
}

void TMyCompanyElement::Clear()
{
    for (int i :
         {CompanyName, Spokesman_Name, Address, Phone, MailCode, Fax, Email, TaxCode, Bankofdeposit, Acount})
        fields_[i].clear();
    TInfoElement::Clear();
}

void TMyCompanyElement::AssignTo(TMyCompanyElement *dest) const
{
    if (!dest || dest == this)
        return;
    TUniqueElement::AssignTo(dest);
    dest->setLoaded(IsLoaded());
    for (int i = 0; i < FieldCount; ++i)
        dest->fields_[i] = fields_[i];
    dest->initialMoney_ = initialMoney_;
}

HResult TMyCompanyElement::DoLoad()
{
    auto c = book_ ? book_->GetSqlDataConn() : Ref<ISqlDataConn>();
    if (!c)
        return S_OK;
    QVariant v;
    const HResult hr = c->QueryValueOrNull(
        Format(QStringLiteral("select coalesce(XMLValue,'') From DbOption where IID=%0:s"),
               {c->GuidToSQL(MyCompanyOptionID)}),
        v);
    // What could not be read leaves the company as it was read before.
    if (Failed(hr))
        return S_OK;
    // No row reads as none; a row without text as empty.
    stored_ = hr == S_OK ? std::optional<QString>(v.toString()) : std::optional<QString>();
    if (stored_)
        FromStoredText(*stored_);
    return S_OK;
}

HResult TMyCompanyElement::Edit()
{
    // The form starts from what is stored now, not from what was read at login.
    Reload();
    return TInfoElement::Edit();
}

HResult TMyCompanyElement::Save()
{
    auto c = book_ ? book_->GetSqlDataConn() : Ref<ISqlDataConn>();
    if (!c)
        return E_FAIL;
    const QString id = c->GuidToSQL(MyCompanyOptionID);
    const QString stored = ToStoredText();
    const QString text = c->QuoteStr(stored);
    // Saved over what was read (nothing read: over an empty text): another desk's save in between
    // refuses this one. A book without the row would silently lose every edit: the row is made.
    const TBatchOutcome outcome = RunGuardedBatch(c.get(), [&](QList<TBatchStep> &steps) {
        QVariant rows;
        if (c->QueryValue(Format(QStringLiteral("select count(*) From DbOption where IID=%0:s"), {id}),
                          rows) != S_OK)
            return false;
        double n = 0;
        if (CountValue(rows, n) && n == 0)
            steps.append({TBatchStep::MustChange,
                          Format(QStringLiteral("insert into DbOption(IID,XMLValue) values (%0:s,%1:s);"),
                                 {id, text})});
        else
            steps.append(
                {TBatchStep::MustChange,
                 Format(QStringLiteral("update DbOption set XMLValue=%1:s where IID=%0:s and %2:s;"),
                        {id, text,
                         TextAsReadSQL(c.get(), QStringLiteral("XMLValue"), stored_.value_or(QString()))})});
        return true;
    });
    switch (outcome) {
    case TBatchOutcome::Done:
        stored_ = stored;
        return S_OK;
    case TBatchOutcome::Changed:
    case TBatchOutcome::Duplicate:
        TellChangedByOther(GetTypeCaption());
        // What the other desk stored is shown, and the next edit starts from it.
        Reload();
        return E_ABORT;
    default:
        TellTheUser(
            Format(QStringLiteral("%s没有保存。\r\n\r\n原因:%s"), {GetTypeCaption(), LastDbErrorDetails()}),
            QStringLiteral("保存失败"), MB_ICONERROR);
        return E_FAIL;
    }
}

QString TMyCompanyElement::GetBankLine()
{
    const QString bank = fields_[Bankofdeposit], account = fields_[Acount], tax = fields_[TaxCode];
    QString line;
    if (!bank.isEmpty())
        line += QStringLiteral("开户行:") + bank + QLatin1Char(' ');
    if (!account.isEmpty())
        line += QStringLiteral("账号:") + account + QLatin1Char(' ');
    if (!tax.isEmpty())
        line += QStringLiteral("税号:") + tax;
    return line.isEmpty() ? QStringLiteral("欢迎惠顾") : line;
}

QString TMyCompanyElement::BuildPage()
{
    const QString html = LoadProgramFolderPage(QStringLiteral("MyCompany.htm"));
    if (html.isEmpty())
        return {};
    return FillHtmlTemplate(html, {fields_[CompanyName], fields_[Spokesman_Name], fields_[Address],
                                   fields_[Phone], fields_[Email], fields_[MailCode]});
}

HResult TMyCompanyElement::Synchronize(int direction, IProgressTaskCallback *)
{
    switch (direction) {
    case 0:
        return Reload();
    case 1:
        return Save();
    }
    return S_FALSE;
}

Ref<IEditDialog> TMyCompanyElement::CreateEditor()
{
    return NewEditDialog<TFmMyCompany>();
}

Ref<IInterface> NewMyCompanyElement(ISqlAccountBookElement *book)
{
    Ref<TMyCompanyElement> company = make<TMyCompanyElement>();
    company->SetAccountBook(book);
    company->Synchronize(0, nullptr);
    return Ref<IInterface>(static_cast<IMyCompanyElement *>(company.get()));
}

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
    const char *labels[TMyCompanyElement::FieldCount] = {"本公司名称", "代表人", "地址",   "电话",
                                                         "邮编",       "传真",   "邮件",   nullptr,
                                                         "期初资金",   "税号",   "开户行", "账号"};
    const int order[] = {
        TMyCompanyElement::CompanyName, TMyCompanyElement::Spokesman_Name, TMyCompanyElement::Address,
        TMyCompanyElement::MailCode,    TMyCompanyElement::Phone,          TMyCompanyElement::Fax,
        TMyCompanyElement::Email,       TMyCompanyElement::InitialMoney,   TMyCompanyElement::Bankofdeposit,
        TMyCompanyElement::Acount,      TMyCompanyElement::TaxCode};
    for (int f : order) {
        auto *edit = new QLineEdit;
        edits_[f] = edit;
        QString caption = QString::fromUtf8(labels[f]);
        if (f == TMyCompanyElement::InitialMoney)
            caption += QStringLiteral("(万元)");
        if (f == TMyCompanyElement::CompanyName)
            form->addRow(WithRequiredMark(new QLabel(caption, this)), edit);
        else
            form->addRow(caption, edit);
    }
    employees_ = new QPlainTextEdit;
    form->addRow(QStringLiteral("员工列表"), employees_);
    layout->addLayout(form);
    comments_ = new QPlainTextEdit;
    layout->addWidget(comments_);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (CheckInput())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

TFmMyCompany::~TFmMyCompany() = default;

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
    element->AssignTo(copy_.get());
}

void TFmMyCompany::FillElement(TMyCompanyElement *element)
{
    for (int i = 0; i < TMyCompanyElement::FieldCount; ++i) {
        if (!edits_[i])
            continue;
        const QString text = edits_[i]->text();
        copy_->SetFieldByIndex(i, i == TMyCompanyElement::InitialMoney ? shiftDecimal(text, 4) : text);
    }
    copy_->SetFieldByIndex(TMyCompanyElement::Employees, employees_->toPlainText());
    copy_->CommentText = comments_->toPlainText();
    copy_->AssignTo(element);
}

bool TFmMyCompany::CheckInput()
{
    if (!edits_[TMyCompanyElement::CompanyName]->text().trimmed().isEmpty())
        return true;
    TellUser(Format(QStringLiteral("%s 不能为空。\r\n\r\n提示:在本系统中,凡带*号的项为必填项"),
                    {QStringLiteral("本公司名称")}),
             QStringLiteral("本公司"), MB_ICONWARNING | MB_OK);
    edits_[TMyCompanyElement::CompanyName]->setFocus();
    return false;
}

int TFmMyCompany::ShowForEdit()
{
    bool ok = false;
    if (const auto &r = myCompanyRunner())
        ok = r(*this) && CheckInput();
    else
        ok = exec() == QDialog::Accepted;
    return ok ? erSaved : erCancelled;
}

} // namespace zq
