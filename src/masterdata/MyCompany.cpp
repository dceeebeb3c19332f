/*
 * Reads, edits and saves a book's own company, held as one tagged text in the DbOption row whose
 * IID is MyCompanyOptionID. DoLoad keeps the text in stored_ and spreads it over the fields;
 * ToStoredText joins the fields again for Save. stored_ links the two: an existing row is updated
 * only while it still holds that text, and a successful save renews it. The book has to be set
 * before loading or saving, because both get their connection from it.
 */
#include "MyCompany.h"

#include <QCoreApplication>

#include "MasterForms.h"
#include "RecordHelpers.h"
#include "framework/comm/Format.h"
#include "framework/comm/Html.h"
#include "framework/comm/ResourceLibrary.h"
#include "framework/comm/Xml.h"
#include "framework/opclass/GuardedBatch.h"
#include "framework/opclass/OpHelpers.h"
#include "framework/comm/DbError.h"
#include "framework/comm/Conversation.h"

namespace zq {

namespace {

// Tag names, indexed like the fields.
const char *const kTags[TMyCompanyElement::FieldCount] = {
    "__CompanyName", "__Spokesman_Name", "__Address",      "__Phone",   "__MailCode",      "__Fax",
    "__Email",       "__Employees",      "__InitialMoney", "__TaxCode", "__Bankofdeposit", "__Acount"};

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

QString TMyCompanyElement::FieldCaption(int index)
{
    // The captions stand in the order of enum Field, so a new field needs its caption here and its
    // tag in kTags at the same position.
    static const char *const captions[FieldCount] = {"本公司名称", "代表人", "地址",   "电话",
                                                     "邮编",       "传真",   "邮件",   "员工列表",
                                                     "期初资金",   "税号",   "开户行", "账号"};
    return index >= 0 && index < FieldCount ? QString::fromUtf8(captions[index]) : QString();
}

QString TMyCompanyElement::GetFieldByIndex(int index) const
{
    // Money lives in initialMoney_ alone and fields_[InitialMoney] stays empty, so index 8 has to
    // be answered before the array is read.
    if (index == InitialMoney)
        return CurrToStr(initialMoney_);
    return index >= 0 && index < FieldCount ? fields_[index] : QString();
}

void TMyCompanyElement::SetFieldByIndex(int index, const QString &value)
{
    // Money is tested first because its index 8 would also match the last branch. The cut at 50
    // GBK bytes leaves 25 Chinese characters of two bytes each; the employees' list, index 7, is
    // kept whole.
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
    // Sorted by tag, not by index: __Acount (index 11) comes before __Address (index 2).
    std::sort(order.begin(), order.end(), [](int a, int b) {
        return QString::fromLatin1(kTags[a]).compare(QString::fromLatin1(kTags[b]), Qt::CaseInsensitive) < 0;
    });
    TTaggedPieces pieces;
    for (int i : order)
        pieces.append({QString::fromLatin1(kTags[i]), GetFieldByIndex(i)});
    return TaggedRecord(pieces, QStringLiteral("\r\n"));
}

void TMyCompanyElement::FromStoredText(const QString &text)
{
    for (int i = 0; i < FieldCount; ++i) {
        // A null value means the tag is absent. Found values go through SetFieldByIndex, so stored
        // text gets the same 50-byte cut and money parsing as typed text.
        const QVariant v = ReadTaggedValue(QString::fromLatin1(kTags[i]), text);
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
    // stored_ and book_ are not copied: the destination keeps its own, and its Save goes on
    // comparing with the text it read itself.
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
    const HResult hr =
        c->QueryBoundValue({QStringLiteral("select coalesce(XMLValue,'') From DbOption where IID=$1"),
                            {QVariant::fromValue(MyCompanyOptionID)}},
                           v);
    // What could not be read leaves the company as it was read before.
    if (Failed(hr))
        return S_OK;
    // No row reads as none; a row without text as empty.
    stored_ = hr == S_OK ? std::optional<QString>(v.toString()) : std::optional<QString>();
    // Without a row the fields keep their values.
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
    QStringList refused;
    // All fields are checked before anything is told, so RefuseUnstorable gets the full list at
    // once.
    for (int i = 0; i < FieldCount; ++i)
        if (const QString reason = UnstorableText(FieldCaption(i), fields_[i]); !reason.isEmpty())
            refused << reason;
    if (Failed(RefuseUnstorable(GetTypeCaption(), refused)))
        return E_FAIL;
    const QVariant id = QVariant::fromValue(MyCompanyOptionID);
    const QString stored = ToStoredText();
    // Saved over what was read (nothing read: over an empty text): another desk's save in between
    // refuses this one. A book without the row would silently lose every edit: the row is made.
    const TBatchOutcome outcome = RunGuardedBatch(c.get(), [&](QList<TBatchStep> &steps) {
        QVariant rows;
        if (c->QueryBoundValue({QStringLiteral("select count(*) From DbOption where IID=$1"), {id}}, rows) !=
            S_OK)
            return false;
        // n starts at 0, so CountValue's own answer has to be tested too: a count that cannot be
        // read leads to the update, not to an insert.
        double n = 0;
        if (CountValue(rows, n) && n == 0)
            steps.append({TBatchStep::MustChange,
                          QStringLiteral("insert into DbOption(IID,XMLValue) values ($1,$2);"),
                          {},
                          {id, stored}});
        else
            steps.append({TBatchStep::MustChange,
                          Format(QStringLiteral("update DbOption set XMLValue=$1 where IID=$2 and %s;"),
                                 {TextAsReadSQL(QStringLiteral("XMLValue"), QStringLiteral("$3"))}),
                          {},
                          {stored, id, stored_.value_or(QString())}});
        return true;
    });
    // Duplicate is handled like Changed: when two desks both count 0 rows, the slower insert can
    // meet the row of the faster one.
    switch (outcome) {
    case TBatchOutcome::Done:
        // The new text is the base of the next save. If the old one stayed, saving A as B and then
        // B as C would compare the row's B with A and be refused as another desk's change.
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
    // Empty parts drop out with their labels: bank X, account 12 and no tax number give "开户行:X
    // 账号:12 ", with the space left at the end. The greeting needs all three to be empty.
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
    // The values carry no names here, so their order has to fit the page; the e-mail comes before
    // the mail code, unlike in enum Field.
    return FillHtmlTemplate(html, {fields_[CompanyName], fields_[Spokesman_Name], fields_[Address],
                                   fields_[Phone], fields_[Email], fields_[MailCode]});
}

HResult TMyCompanyElement::Synchronize(int direction, IProgressTaskCallback *)
{
    // 0 reads from the database, 1 writes to it; another direction changes nothing and gives
    // S_FALSE.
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
    const auto &make = MasterFormMakers().MyCompany;
    return make ? make() : Ref<IEditDialog>();
}

Ref<IInterface> NewMyCompanyElement(ISqlAccountBookElement *book)
{
    Ref<TMyCompanyElement> company = make<TMyCompanyElement>();
    // The book comes first: without it there is no connection to read through.
    company->SetAccountBook(book);
    company->Synchronize(0, nullptr);
    return Ref<IInterface>(static_cast<IMyCompanyElement *>(company.get()));
}

} // namespace zq
