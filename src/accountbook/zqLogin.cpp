/*
 * Presents the login log table LLoginLog as a folder of seven lists: today, this week, this and
 * last month, this and last year, and all entries. The manager creates the lists on first use,
 * gives them its account book, finds one by GUID when a path is resolved, and renders them as an
 * HTML page. A period list turns the book's business date into a range and binds both ends into
 * its row and count statements. Recordset rows become elements by column number, so the select
 * texts and the SetFieldValue switch must keep one column order.
 */
#include "zqLogin.h"

#include <QLocale>

#include "framework/comm/StoredValues.h"
#include "framework/comm/ElementPath.h"
#include "framework/comm/Format.h"
#include "framework/comm/Html.h"
#include "framework/comm/DbError.h"

namespace zq {

namespace {

// These identify the lists: GetHref puts them into links and Resolve returns the first match, so
// they must stay distinct, and changing one breaks links made with the old value.
inline constexpr Guid GUID_ToDayzqLogin = Guid::literal("{4BDFADBE-BBDC-4BDE-91B8-6B2052A5A523}");
inline constexpr Guid GUID_ThisWeekzqLogin = Guid::literal("{2D395868-8F37-4319-A835-BF966861CDAB}");
inline constexpr Guid GUID_ThisMouthzqLogin = Guid::literal("{C78FB280-8410-4104-889B-027E87EE47A7}");
inline constexpr Guid GUID_PriorMouthzqLogin = Guid::literal("{41A9F984-6C55-4D4B-9D91-750122D8A19C}");
inline constexpr Guid GUID_ThisYearzqLogin = Guid::literal("{E9E827CE-A248-48C9-A3B2-C274AD895AD9}");
inline constexpr Guid GUID_PriorYearzqLogin = Guid::literal("{8A05D158-C840-45C8-9ABD-9BC7CCC64CF3}");
inline constexpr Guid GUID_AllzqLogin = Guid::literal("{6F251A4C-3AE9-4B83-B7F1-997FFEB19E28}");

// The date moved back by whole calendar months, the day clipped to the shorter month.
TDateTime monthsBack(TDateTime date, int months)
{
    // Clipping keeps the result in the wanted month: 31 March less one month gives 28 February, or
    // 29 in a leap year. If the conversion yields no value, the date comes back unmoved.
    return TDateTime::fromQDate(date.toQDate().addMonths(-months)).value_or(date);
}

} // namespace

// ---- TzqLoginElement ---------------------------------------------------------------------------

HResult TzqLoginElement::SetAccountBook(ISqlAccountBookElement *book)
{
    // The reference is weak, so an element does not keep the book alive; Load has to lock it and
    // cope with a book that is gone.
    book_ = WeakRef<ISqlAccountBookElement>(book);
    return S_OK;
}

TBoundStatement TzqLoginElement::GetSelectSQL()
{
    // The columns come in the order of the cases in SetFieldValue, and the same order is repeated
    // in TzqLoginCollection::selectText; change all three together.
    return {QStringLiteral(
                "select IID,EstablishTime,  UserIID,UserName,Action,Computer_IID,Client From LLoginLog "
                "where IID= $1;"),
            {QVariant::fromValue(GetID())}};
}

TBoundStatement TzqLoginElement::GetExistsCountSQL()
{
    return {QStringLiteral("select Count(*) From LLoginLog where IID=$1 "), {QVariant::fromValue(GetID())}};
}

HResult TzqLoginElement::CheckExists(ISqlDataConn *conn, bool &exists)
{
    // Cleared first, so a failed call does not leave an old answer behind. The caller must still
    // check the result, because false with E_FAIL means unknown, not absent.
    exists = false;
    if (!conn)
        return E_FAIL;
    QVariant value;
    if (conn->QueryBoundValue(GetExistsCountSQL(), value) == E_FAIL)
        return E_FAIL;
    exists = value.toLongLong() != 0;
    return S_OK;
}

void TzqLoginElement::SetFieldValue(int column, const QVariant &value)
{
    // A NULL column leaves the field as it was, so a newly made row keeps its default there.
    if (!value.isValid() || value.isNull())
        return;
    switch (column) {
    case 0:
        SetID(Guid::fromStringOrNull(value.toString().trimmed()));
        break;
    case 1:
        EstablishTime = VariantToDateTime(value);
        break;
    case 2:
        UserIID = Guid::fromStringOrNull(value.toString().trimmed());
        break;
    case 3:
        UserName = value.toString();
        break;
    case 4:
        Action = value.toString();
        break;
    case 5:
        Computer_IID = Guid::fromStringOrNull(value.toString().trimmed());
        break;
    case 6:
        Client = value.toString();
        break;
    default:
        break;
    }
}

HResult TzqLoginElement::Load()
{
    // The locked reference holds the book for the whole load. Without a book or a connection the
    // result is E_FAIL, while S_FALSE means the query ran but found no row with this ID.
    Ref<ISqlAccountBookElement> book = book_.lock();
    Ref<ISqlDataConn> conn = book ? book->GetSqlDataConn() : Ref<ISqlDataConn>();
    if (!conn)
        return E_FAIL;
    try {
        Ref<IRecordset> rs = conn->OpenBoundRecordset(GetSelectSQL());
        if (rs->Eof())
            return S_FALSE;
        // Starts at 1 because column 0 is the IID the row was looked up by; CreateItemFromFields
        // starts at 0, as a new row has no ID yet.
        for (int i = 1; i < rs->FieldCount(); ++i)
            SetFieldValue(i, rs->Value(i));
        return S_OK;
    } catch (const std::exception &e) {
        LogFailure(Q_FUNC_INFO, e);
        return E_FAIL;
    }
}

// ---- TAdvzqLoginElement ------------------------------------------------------------------------

QString TAdvzqLoginElement::ComputerText(const Guid &id)
{
    // Shows the 16 bytes as four 32-bit words in hex, low part first and without leading zeros.
    // {00000001-0002-0003-0405-060708090A0B} gives 1-30002-7060504-b0a0908: data3 lands above
    // data2, and each half of data4 is read with its first byte lowest. The casts come before the
    // shifts so that the top byte is not shifted into the sign of an int.
    const uint32_t w1 = uint32_t(id.data2) | uint32_t(id.data3) << 16;
    auto word = [&id](int at) {
        return uint32_t(id.data4[size_t(at)]) | uint32_t(id.data4[size_t(at + 1)]) << 8 |
               uint32_t(id.data4[size_t(at + 2)]) << 16 | uint32_t(id.data4[size_t(at + 3)]) << 24;
    };
    return QStringLiteral("%1-%2-%3-%4")
        .arg(QString::number(id.data1, 16), QString::number(w1, 16), QString::number(word(0), 16),
             QString::number(word(4), 16));
}

QString TAdvzqLoginElement::GetColCaption(int column)
{
    // These are display columns, in step with GetColValue; their numbers differ from the recordset
    // columns of SetFieldValue. A new column needs a caption, a case there and a higher bound
    // below.
    static const char *const captions[] = {"用户名", "登录帐套",   "登录时间", "登录日期",
                                           "计算机", "客户端信息", "备注"};
    return column >= 0 && column < 7 ? QString::fromUtf8(captions[column]) : QString();
}

QVariant TAdvzqLoginElement::GetColValue(int column)
{
    switch (column) {
    case 0:
        return UserName;
    case 1: {
        Ref<ISqlAccountBookElement> book = GetAccountBook();
        return book ? book->GetCaption() : QString();
    }
    case 2:
        // Columns 2 and 3 show the same field, once with its time and once as a bare date.
        return EstablishTime.toQDateTime();
    case 3:
        return EstablishTime.toQDate();
    case 4:
        return ComputerText(Computer_IID);
    case 5:
        return Client;
    case 6:
        return Action;
    default:
        return QString();
    }
}

// ---- TzqLoginCollection ------------------------------------------------------------------------

QString TzqLoginCollection::selectText()
{
    // Has no where clause, order or closing semicolon, because the lists append their own.
    return QStringLiteral(
        "select IID,EstablishTime,  UserIID,UserName,Action,Computer_IID,Client From LLoginLog");
}

QString TzqLoginCollection::GetHref()
{
    return FoldersPath(GUID_zqLoginManager.toString(), GetID());
}

HResult TzqLoginCollection::SetAccountBook(ISqlAccountBookElement *book)
{
    // Hands the list's default sorting to its cellset before the book goes to the base class. The
    // static_cast is unchecked: whatever answers IDesignAbleCellset here must be a
    // TLIstItemCollectionOP.
    if (auto cells = query<IDesignAbleCellset>(static_cast<IViewElement *>(this))) {
        auto *op = static_cast<TLIstItemCollectionOP *>(cells.get());
        op->DefaultSortColumn = DefaultSortColumn;
        op->DefaultSortState = DefaultSortState;
    }
    return Base::SetAccountBook(book);
}

HResult TzqLoginCollection::CreateItemFromFields(IRecordset *record, Ref<IInterface> &element)
{
    element = nullptr;
    if (!record)
        return E_FAIL;
    Ref<TAdvzqLoginElement> row = make<TAdvzqLoginElement>();
    row->SetAccountBook(GetAccountBook().get());
    // The column number alone decides which field is filled, so the record must come from a
    // statement with the columns of selectText. Columns past the seventh are ignored.
    for (int i = 0; i < record->FieldCount(); ++i)
        row->SetFieldValue(i, record->Value(i));
    element = Ref<IInterface>(static_cast<IListItemEx *>(row.get()));
    return S_OK;
}

// ---- Period lists ------------------------------------------------------------------------------

void TBetweenandzqLogin::CalcDateRange()
{
    // Periods count from the book's business date, and from the system's today only when there is
    // no book. The range is worked out anew for each statement and hint, so it follows a change of
    // date.
    Ref<ISqlAccountBookElement> book = GetAccountBook();
    RangeOf(book ? book->GetBusinessDate() : TDateTime::today(), range_);
}

// From the first moment of the period up to, not including, the first moment of the next one,
// so a login in the last second of the period is listed too.
QString TBetweenandzqLogin::condition(QVariantList &values)
{
    CalcDateRange();
    // The values must be appended before the text is built, since the placeholder numbers come
    // from the list's size. An empty list gives $1 and $2; one already holding a value would give
    // $2 and $3.
    values << QVariant::fromValue(range_.Start) << QVariant::fromValue(range_.End);
    return QStringLiteral(" EstablishTime >= $%1 and EstablishTime < $%2")
        .arg(values.size() - 1)
        .arg(values.size());
}

TBoundStatement TBetweenandzqLogin::GetListStatement()
{
    TBoundStatement list;
    // Calling condition here also fills list.Values, so the text and its bound values belong
    // together and neither can be reused alone.
    list.Sql = Format(QStringLiteral("%s where %s order by EstablishTime desc;"),
                      {selectText(), condition(list.Values)});
    return list;
}

TBoundStatement TBetweenandzqLogin::GetCountStatement()
{
    TBoundStatement count;
    // Uses the same condition as the row statement, so the count covers the same period as the
    // rows.
    count.Sql =
        Format(QStringLiteral("select Count(*)  From LLoginLog where %0:s;"), {condition(count.Values)});
    return count;
}

QString TBetweenandzqLogin::GetHint()
{
    CalcDateRange();
    const QLocale locale;
    // End is exclusive, so the hint steps back a day: for March it is 1 April, and the text ends
    // with 31 March.
    const QDate last = range_.End.toQDate().addDays(-1);
    return Format(QStringLiteral("From %s To %s"),
                  {locale.toString(range_.Start.toQDate(), QLocale::ShortFormat),
                   locale.toString(last, QLocale::ShortFormat)});
}

// The body is an expression that sees date and range and must fill range. CalcDateRange calls
// RangeOf from the base class, so a new period needs only its GUID, a caption, this body and an
// entry in DoLoad.
#define ZQ_LOGIN_PERIOD_IMPL(Name, guid, caption, body)                                                      \
    Name::Name()                                                                                             \
    {                                                                                                        \
        SetID(guid);                                                                                         \
    }                                                                                                        \
    QString Name::GetCaption()                                                                               \
    {                                                                                                        \
        return QStringLiteral(caption);                                                                      \
    }                                                                                                        \
    void Name::RangeOf(TDateTime date, TDateRange &range)                                                    \
    {                                                                                                        \
        body;                                                                                                \
    }

ZQ_LOGIN_PERIOD_IMPL(TToDayzqLogin, GUID_ToDayzqLogin, "本日登录日志", DayRange(date, range))
ZQ_LOGIN_PERIOD_IMPL(TThisWeekzqLogin, GUID_ThisWeekzqLogin, "本周登录日志", WeekRange(date, range))
ZQ_LOGIN_PERIOD_IMPL(TThisMouthzqLogin, GUID_ThisMouthzqLogin, "本月登录日志", MonthRange(date, range))
ZQ_LOGIN_PERIOD_IMPL(TPriorMouthzqLogin, GUID_PriorMouthzqLogin, "上月登录日志",
                     MonthRange(monthsBack(date, 1), range))
ZQ_LOGIN_PERIOD_IMPL(TThisYearzqLogin, GUID_ThisYearzqLogin, "本年登录日志", YearRange(date, range))
ZQ_LOGIN_PERIOD_IMPL(TPriorYearzqLogin, GUID_PriorYearzqLogin, "去年登录日志",
                     YearRange(monthsBack(date, 12), range))
#undef ZQ_LOGIN_PERIOD_IMPL

TAllzqLogin::TAllzqLogin()
{
    SetID(GUID_AllzqLogin);
}

TBoundStatement TAllzqLogin::GetListStatement()
{
    // Without a period there are no placeholders, so the value list stays empty.
    return {selectText() + QStringLiteral(" order by EstablishTime desc;"), {}};
}

TBoundStatement TAllzqLogin::GetCountStatement()
{
    return {QStringLiteral("select Count(*)  From LLoginLog;"), {}};
}

// ---- TzqLoginManager ---------------------------------------------------------------------------

TzqLoginManager::TzqLoginManager()
{
    SetID(GUID_zqLoginManager);
}

HResult TzqLoginManager::SetAccountBook(ISqlAccountBookElement *book)
{
    book_ = WeakRef<ISqlAccountBookElement>(book);
    // Lists that already exist get the new book here; those made later receive it in DoLoad.
    if (items_) {
        for (int i = 0; i < items_->GetCount(); ++i) {
            if (Ref<IAccountBookSyntax> s = query<IAccountBookSyntax>(items_->Get(i)))
                s->SetAccountBook(book);
        }
    }
    return S_OK;
}

HResult TzqLoginManager::DoLoad()
{
    if (!items_)
        items_ = newInterfaceList();
    // The container is emptied and refilled, not replaced, so a holder of the reference from
    // GetItems sees the new lists. The list objects themselves are new after each load.
    items_->Clear();
    // The order here is the order of the rows on the page.
    const QList<Ref<TzqLoginCollection>> lists{make<TToDayzqLogin>(),     make<TThisWeekzqLogin>(),
                                               make<TThisMouthzqLogin>(), make<TPriorMouthzqLogin>(),
                                               make<TThisYearzqLogin>(),  make<TPriorYearzqLogin>(),
                                               make<TAllzqLogin>()};
    Ref<ISqlAccountBookElement> book = book_.lock();
    for (const Ref<TzqLoginCollection> &list : lists) {
        Ref<IInterface> item(static_cast<IHrefElement *>(list.get()));
        list->SetAccountBook(book.get());
        items_->Add(item);
    }
    loaded_ = true;
    return S_OK;
}

Ref<IInterfaceList> TzqLoginManager::GetItems()
{
    // The lists are created on first request; until then the manager holds only its book.
    if (!loaded_)
        DoLoad();
    return items_;
}

HResult TzqLoginManager::Resolve(const QString &component, Ref<IInterface> &element)
{
    // The access time is noted on every call, even when nothing matches. A component without the
    // folders keyword, without a GUID or with an unknown one gives S_FALSE and a null element.
    accessTick_ = GetTickCount();
    element = nullptr;
    if (!ComponentHasKeyword(component, FoldersKeyword))
        return S_FALSE;
    const auto id = ComponentGuid(component);
    if (!id)
        return S_FALSE;
    Ref<IInterfaceList> items = GetItems();
    for (int i = 0; i < items->GetCount(); ++i) {
        Ref<IUniqueObject> u = query<IUniqueObject>(items->Get(i));
        if (u && u->GetID() == *id) {
            element = items->Get(i);
            return S_OK;
        }
    }
    return S_FALSE;
}

QVariant TzqLoginManager::GetViewContent()
{
    QString rows;
    // Rendering creates the lists if need be, and a period's hint recalculates its dates, so the
    // page shows the periods as they stand now. Hint and title are escaped here, while the link's
    // caption goes to MakeElementLink as it is.
    Ref<IInterfaceList> items = GetItems();
    for (int i = 0; i < items->GetCount(); ++i) {
        Ref<IHrefElement> list = query<IHrefElement>(items->Get(i));
        if (list)
            rows += QStringLiteral("<tr><td>") + MakeElementLink(list.get(), list->GetCaption()) +
                    QStringLiteral("</td><td>") + list->GetHint().toHtmlEscaped() +
                    QStringLiteral("</td></tr>");
    }
    return MakeHtmlPage(QStringLiteral("<h3>") + GetCaption().toHtmlEscaped() +
                        QStringLiteral("</h3><table>") + rows + QStringLiteral("</table>"));
}

} // namespace zq
