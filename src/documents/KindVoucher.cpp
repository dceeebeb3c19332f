#include "KindVoucher.h"

#include <QLocale>

#include "framework/comm/ElementPath.h"
#include "framework/comm/Format.h"
#include "framework/opclass/OpHelpers.h"

namespace zq {

QString DateText(const TDateTime &value)
{
    return QLocale().toString(value.toQDate(), QLocale::ShortFormat);
}

QVariant PageMarkup(const QString &html)
{
    return QVariant::fromValue(HtmlMarkup{html});
}

bool TKindVoucher::getInterface(const Guid &iid, void **out)
{
    if (answerInterfaces<IVoucherElement, IHrefElement, IHtmlPage, ISumAble, IAuthorityAble, IHoldMenuAble>(
            this, iid, out))
        return true;
    if (iid == IPrintAble::IID || iid == IPrintLayerAble::IID) {
        TVoucherPrintOP *op = PrintOp();
        return op && op->getInterface(iid, out);
    }
    return TDBVoucher::getInterface(iid, out);
}

TVoucherPrintOP *TKindVoucher::PrintOp()
{
    if (!printOp_)
        if (const TVoucherPrintKind *kind = PrintKind())
            printOp_ = std::make_unique<TVoucherPrintOP>(static_cast<IVoucherElement *>(this), this, *kind);
    return printOp_.get();
}

QString TKindVoucher::DefaultPrintTitle()
{
    Ref<IAdoAccountBookElement> book = GetAccountBook();
    auto company = query<IElement>(book ? book->GetMyCompany() : Ref<IInterface>());
    return (company ? company->GetCaption() : QString()) + GetTypeCaption();
}

QString TKindVoucher::GetHref()
{
    return ItemsPath(GetManagerID().toString(), GetID());
}

QString TKindVoucher::GetExistsCountSQL()
{
    return Format(QStringLiteral("select Count(*) from %0:s where IID=%1:s "),
                  {GetTableName(), GuidToSQL(GetID())});
}

QString TKindVoucher::GetUnchangedCountSQL()
{
    return Format(QStringLiteral("select Count(*) From %0:s where IID=%1:s and  ModifiedTime=%2:s;"),
                  {GetTableName(), GuidToSQL(GetID()), DateTimeToSQL(ModifiedTime)});
}

QString TKindVoucher::GetDeleteSQL()
{
    return Format(QStringLiteral("delete From %0:s where IID=%1:s and Status in (%2:d,%3:d);"),
                  {GetTableName(), GuidToSQL(GetID()), -1, -2});
}

QString TKindVoucher::statusUpdate(int to, int from)
{
    return Format(
        QStringLiteral("update  %0:s set ModifiedTime=%1:s,Status=%2:d Where IID=%3:s and Status=%4:d;"),
        {GetTableName(), NowSQL(), to, GuidToSQL(GetID()), from});
}

QString TKindVoucher::GetRecheckSQL()
{
    return Status == vsPosted ? statusUpdate(vsRechecked, vsPosted) : QString();
}

QString TKindVoucher::GetUncheckSQL()
{
    return statusUpdate(vsPosted, vsRechecked);
}

HResult TKindVoucher::CheckExists(ISqlDataConn *conn, bool &exists)
{
    exists = false;
    if (!conn)
        return E_FAIL;
    QVariant v;
    if (conn->QueryValue(GetExistsCountSQL(), v) != S_OK)
        return E_FAIL;
    exists = v.toLongLong() != 0;
    return S_OK;
}

QString TKindVoucher::NextNumberIn(const QString &table)
{
    auto book = GetAccountBook();
    const QDate d = (book ? book->GetBusinessDate() : TDateTime::today()).toQDate();
    const QString prefix = Format(QStringLiteral("%d-%.2d-%.2d"), {d.year(), d.month(), d.day()});
    const auto highest = HighestNumberWithPrefix(prefix, table);
    // Never a made-up number: the save stops when NumbersRead is false.
    return highest ? Format(QStringLiteral("%s-%d"), {prefix, *highest + 1}) : QString();
}

QString TKindVoucher::NewLogSQLFor(const Guid &id)
{
    // The generated document is logged with the user's own name, as the user typed it at login.
    auto user = LoginUserOf(static_cast<IViewElement *>(this));
    return Format(QStringLiteral("insert into LNewlog(VIID,UserName,UserIID) values (%0:s,%1:s,%2:s);"),
                  {GuidToSQL(id), QuoteStr(user ? user->GetWideUserName() : QString()),
                   GuidToSQL(user ? user->GetID() : GUID_NULL)});
}

} // namespace zq
