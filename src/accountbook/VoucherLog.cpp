/*
 * Reads one log row of a document and renders it as a coloured HTML anchor. LoadFor stores the
 * document's GUID as the element ID, runs the select the subclass supplies and hands the columns
 * by position to SetFieldValue. GetHtml then fills the subclass's anchor format with the escaped
 * time and user name. The two red classes change the markup but inherit their select, so they read
 * the same tables as their parents.
 */
#include "VoucherLog.h"

#include <QLocale>

#include "framework/comm/Format.h"
#include "framework/comm/ResourceLibrary.h"
#include "framework/comm/DbError.h"

namespace zq {

namespace {
// The column order here is the index order SetFieldValue switches on, so both must change
// together. The table name goes into the text because SQL cannot bind an identifier; the document
// GUID is bound as $1.
TBoundStatement logSelect(const char *table, const Guid &documentId)
{
    return {Format(QStringLiteral("Select UserName,UserIID,EstablishTime From %s Where VIID=$1 limit 1;"),
                   {QString::fromLatin1(table)}),
            {QVariant::fromValue(documentId)}};
}
} // namespace

void TVoucherLog::SetFieldValue(int index, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return;
    switch (index) {
    case 0:
        userName_ = value.toString();
        break;
    case 1:
        userId_ = Guid::fromStringOrNull(value.toString().trimmed());
        break;
    case 2:
        // The time may arrive as a real date-time or as stored text. A value that does not convert
        // leaves time_ unchanged.
        if (value.metaType() == QMetaType::fromType<QDateTime>()) {
            if (auto t = TDateTime::fromQDateTime(value.toDateTime()))
                time_ = *t;
        } else if (auto t = TDateTime::fromStorageText(value.toString())) {
            time_ = *t;
        }
        break;
    default:
        break;
    }
}

bool TVoucherLog::LoadFor(ISqlDataConn *conn, const Guid &documentId)
{
    if (!conn)
        return false;
    // Must precede GetSelectSQL, which takes the document GUID from GetID.
    SetID(documentId);
    try {
        Ref<IRecordset> rs = conn->OpenBoundRecordset(GetSelectSQL());
        if (rs->Eof())
            return false;
        for (int i = 0; i < rs->FieldCount(); ++i)
            SetFieldValue(i, rs->Value(i));
        setLoaded(true);
        return true;
    } catch (const std::exception &e) {
        LogFailure(Q_FUNC_INFO, e);
        return false;
    }
}

QString TVoucherLog::TimeText() const
{
    const QLocale locale = QLocale();
    const QDateTime dt = time_.toQDateTime();
    const QString date = locale.toString(dt.date(), QLocale::ShortFormat);
    // The date follows the locale, while the time keeps a fixed 24-hour form such as 14:05:09.
    if (DateOnly())
        return date;
    return date + QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss"));
}

QString TVoucherLog::GetHtml()
{
    // Names are typed by users: they stand in the page as text, never as markup.
    return Format(HtmlFormat(), {HtmlEscape(TimeText()), HtmlEscape(userName_)});
}

TBoundStatement TNewLog::GetSelectSQL()
{
    return logSelect("LNewLog", GetID());
}

QString TNewLog::HtmlFormat() const
{
    return QStringLiteral("<A style=\"COLOR: Black\" title=\"%0:s\">制单:%1:s</A>");
}

TBoundStatement TRecheckLog::GetSelectSQL()
{
    return logSelect("LRecheckLog", GetID());
}

QString TRecheckLog::HtmlFormat() const
{
    return QStringLiteral("<A style=\"COLOR: Green\" title=\"%0:s\">复核:%1:s</A>");
}

TBoundStatement TInvalidLog::GetSelectSQL()
{
    return logSelect("LInvalidLog", GetID());
}

QString TInvalidLog::HtmlFormat() const
{
    return QStringLiteral("<A style=\"COLOR: red\" title=\"%0:s\">作废:%1:s</A>");
}

QString TRedLog::HtmlFormat() const
{
    return QStringLiteral("<A style=\"COLOR: red\" title=\"%0:s\">冲红:%1:s</A>");
}

QString TRedNewLog::HtmlFormat() const
{
    return QStringLiteral("<A style=\"COLOR: Red\" title=\"%0:s\">红票:%1:s</A>");
}

} // namespace zq
