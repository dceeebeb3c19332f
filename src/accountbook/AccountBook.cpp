/*
 * Implements what an account book does while it is in use, first for both kinds of book and then
 * for the one kept in a single SQLite file. Login builds a resolver, publishes the user's rights
 * to it, loads the company, stamps the session and writes the log row; Logout undoes this, and
 * Close logs out, detaches the attached objects and closes the connection. SqlConnection makes the
 * connection on first demand through CreateConnection, and statements go through it. The file book
 * adds a background check of the file, whose result decides through a write gate whether the
 * session may go on writing.
 */
#include "AccountBook.h"

#include <cmath>

#include <QCryptographicHash>
#include <QDate>
#include <QFileInfo>
#include <QSet>
#include <QSysInfo>

#include "SqliteConnection.h"
#include "VoucherLog.h"
#include "framework/comm/Conversation.h"
#include "framework/comm/DocumentNumberSQL.h"
#include "framework/comm/DocumentManagerServices.h"
#include "framework/comm/DbError.h"
#include "framework/comm/Format.h"
#include "framework/comm/PrintFootBand.h"
#include "framework/comm/ResourceLibrary.h"
#include "framework/comm/Syntax.h"

namespace zq {

namespace {

QString elementCaption(IInterface *element)
{
    // An element that does not offer IElement counts as having no caption, so callers get an empty
    // string and need no test of their own.
    Ref<IElement> e = query<IElement>(element);
    return e ? e->GetCaption() : QString();
}

// The number after stem in code when the rest of code is all digits.
std::optional<qint64> suffixNumber(const QString &code, const QString &stem)
{
    // The stem is matched without regard to case, and a code equal to the stem has no number. With
    // the stem "PX2024-1-1-", the code "PX2024-1-1-12" gives 12 and "PX2024-1-1-12A" gives
    // nothing.
    if (!code.startsWith(stem, Qt::CaseInsensitive) || code.size() == stem.size())
        return std::nullopt;
    const QStringView rest = QStringView(code).mid(stem.size());
    // The digits are tested by hand because toLongLong also takes a sign and surrounding blanks,
    // so "-5" or " 5" would otherwise pass as a number.
    for (QChar c : rest)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 n = rest.toLongLong(&ok);
    // A run of digits too long for 64 bits counts as no number, so it cannot distort the highest
    // number the callers look for.
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

} // namespace

// ---- TSqlAccountBookElement --------------------------------------------------------------------

TSqlAccountBookElement::TSqlAccountBookElement() : businessDate_(TDateTime::today()) {}

TSqlAccountBookElement::~TSqlAccountBookElement() = default;

bool TSqlAccountBookElement::computeIsDefault()
{
    return AccountBookHost().GetDefaultUNC() == GetAccountBookAddress();
}

bool TSqlAccountBookElement::IsDefaultBook()
{
    // Works the answer out at each call, while GetImageIndex takes it through the smart buffer.
    return computeIsDefault();
}

QString TSqlAccountBookElement::computeCaption()
{
    // Showing the caption of a book nobody logged into must not keep its database open; a book
    // opened for use keeps its session (the login that follows would otherwise open and, on the
    // server, authenticate a second one).
    const bool wasOpen = connection_ && connection_->IsConnected();
    // LoadMyCompany may create or open the connection, which is why connection_ is tested again
    // after it and not only before.
    const QString caption = elementCaption(LoadMyCompany().get());
    if (connection_ && !wasOpen)
        connection_->Close();
    return caption;
}

QString TSqlAccountBookElement::GetCaption()
{
    // From Login to Logout the caption comes straight from the loaded company. Otherwise it goes
    // through the buffer, so that a list of books does not have to open a database for each
    // caption it shows.
    if (myCompany_)
        return elementCaption(myCompany_.get());
    return GetSmartBuff().GetString(this, &TSqlAccountBookElement::computeCaption);
}

QString TSqlAccountBookElement::GetHint()
{
    // The company is held only during a session, so a book nobody is logged into has an empty
    // hint.
    Ref<IElement> company = query<IElement>(myCompany_);
    return company ? company->GetHint() : QString();
}

// Fills a band with the company's details and the print line, then hands it to the paper if that
// can draw one. A paper without a canvas, or one that does not offer IFootBandPaper, is no error:
// nothing is drawn and the result is still S_OK. Without a company the band goes out with only its
// default values.
HResult TSqlAccountBookElement::DrawPrintHeader(IPagePaper *paper, const QRect &rectMM, int style)
{
    if (!paper || !paper->GetCanvas())
        return S_OK;
    TPrintFootBand band;
    Ref<IMyCompanyElement> company = query<IMyCompanyElement>(GetMyCompany());
    if (company) {
        band.HasCompany = true;
        const QString address = company->GetAddress();
        band.Address =
            address.isEmpty() ? company->GetCompanyName() : Format(QStringLiteral("地址:%s"), {address});
        const QString phone = company->GetPhone();
        const QString fax = company->GetFax();
        band.Contact = (phone.isEmpty() ? QString() : Format(QStringLiteral("电话:%s "), {phone})) +
                       (fax.isEmpty() ? QString() : Format(QStringLiteral("传真:%s"), {fax}));
        band.BankLine = company->GetBankLine();
        const QString date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        // The page being printed is not yet in the count: with two pages finished this gives 3.
        const int page = paper->GetPageCount() + 1;
        Ref<IAccountElement> user = GetLoginUser();
        const QString name = user ? user->GetDisplayName() : QString();
        // The format strings pick their arguments by index, so %2:s is the user's name wherever it
        // stands in the text. Reordering the argument lists would change what is printed.
        switch (style) {
        case 0:
            band.Printed = Format(QStringLiteral("打印日期%0:s  第%1:d页"), {date, page});
            break;
        case 1:
            band.Printed = Format(QStringLiteral("打印者 %2:s 打印日期%0:s  第%1:d页"), {date, page, name});
            break;
        case 2:
            band.Printed = Format(QStringLiteral("打印者 %2:s 打印日期%0:s"), {date, page, name});
            break;
        default:
            band.Printed = Format(QStringLiteral("打印日期%0:s"), {date});
            break;
        }
    }
    if (auto surface = query<IFootBandPaper>(paper))
        surface->DrawFootBand(band, rectMM);
    return S_OK;
}

HResult TSqlAccountBookElement::RegisterTopElements(IAccountElement *user, ISyntaxManage *resolver)
{
    // Login calls this before it publishes the rights, so the clearing cannot take away rights
    // that were just published.
    if (resolver)
        resolver->Clear();
    return S_OK;
}

// Starts a session. The order matters: the resolver is filled before it becomes visible in
// resolver_, the user and the session id are set before the login row is written, and the number
// indexes are tried only on a book that can be written. A null user is allowed here and simply
// publishes no rights.
void TSqlAccountBookElement::Login(const Ref<IAccountElement> &user, const Ref<IAccountBookWindow> &window)
{
    Ref<TSyntaxManage> manage = make<TSyntaxManage>();
    Ref<ISyntaxManage> resolver(static_cast<ISyntaxManage *>(manage.get()));
    manage->SetAccountBook(this);
    RegisterTopElements(user.get(), resolver.get());
    if (user) {
        if (Ref<IInterfaceList> rights = user->GetAuthorityList()) {
            for (int i = 0; i < rights->GetCount(); ++i) {
                // Each right is published under its own id together with whether this user may use
                // it; entries that are no authority element are passed over.
                if (Ref<IAuthorityElement> item = query<IAuthorityElement>(rights->Get(i)))
                    resolver->Publish(item->GetID(), item->IsAccessible());
            }
        }
    }
    resolver_ = resolver;
    user_ = user;
    myCompany_ = LoadMyCompany();
    window_ = window;
    businessDate_ = TDateTime::today();
    // WriteLoginRow uses this id as the key of the login row, so it has to be set before
    // WriteLoginLog runs.
    sessionId_ = NewID();
    // The two clocks are read one right after the other, because GetServerTimeOffset takes their
    // difference as the offset between the machines. Slow work placed between these lines would be
    // counted as clock difference.
    serverTimeAtLogin_ = GetServerTime();
    localTimeAtLogin_ = TDateTime::now();
    if (!IsReadOnly()) {
        const QStringList doubled = EnsureNumberIndexes();
        // The message names at most 20 numbers: with 23 entries it shows the first 20 and a line
        // of dots.
        if (!doubled.isEmpty())
            TellTheUser(QStringLiteral("帐套中以下单据号被多张单据重复使用,程序没有改动这些单据:\r\n\r\n") +
                            doubled.mid(0, 20).join(QStringLiteral("\r\n")) +
                            (doubled.size() > 20 ? QStringLiteral("\r\n……") : QString()) +
                            QStringLiteral("\r\n\r\n请核对后修改重复的单据号。在改正之前,"
                                           "这些单据类型的新单据号不受唯一性保护。"),
                        QStringLiteral("单据号重复"), 48);
        // The session starts even without its log row, but the user is told; unless the write was
        // refused as read-only: the check of the book's pages found damage, which is told next.
        if (WriteLoginLog(user.get()) == E_FAIL && LastDbError().kind != TDbErrorKind::ReadOnly)
            TellTheUser(QStringLiteral("登录日志未能写入帐套。\r\n\r\n原因:") + LastDbErrorDetails(),
                        QStringLiteral("写入登录日志失败"), 48);
    }
    CreateBarList(window.get(), user.get());
    // The recent books and the visit record are settings written to disk, which the window does not
    // wait for: they are written once it has painted, or at the logout if that comes first.
    if (!visitTimer_) {
        // The timer is made once and started again by later logins. The book owns it, so the
        // callback's plain this cannot outlive the book.
        visitTimer_ = std::make_unique<QTimer>();
        visitTimer_->setSingleShot(true);
        QObject::connect(visitTimer_.get(), &QTimer::timeout, [this] { recordVisit(); });
    }
    visitTimer_->start(0);
    if (!onlineTask_)
        onlineTask_ = std::make_unique<TIdleUpdateOnlineStatus>(static_cast<IParentUniqueElement *>(this));
    // The flag keeps a second Login without a Logout in between from registering the same task
    // twice.
    if (!onlineTaskRegistered_) {
        AccountBookHost().AddIdleTask(onlineTask_.get());
        onlineTaskRegistered_ = true;
    }
}

// Ends the session; without one it does nothing, so it may be called twice. Whatever needs the
// user, the company or the resolver runs first, and these are released only afterwards.
void TSqlAccountBookElement::Logout()
{
    if (!hasSession())
        return;
    // A visit still waiting for its timer is recorded now, while user_ and myCompany_ are set: the
    // record takes its frequency from the one and its caption from the other.
    if (visitTimer_ && visitTimer_->isActive()) {
        visitTimer_->stop();
        recordVisit();
    }
    // A session that is gone leaves its row without a logout: trying to write it would connect
    // again (with a password the server may have refused) only to fail.
    if (!IsReadOnly() && !IsSessionLost() && WriteLogoutLog() == E_FAIL)
        TellTheUser(QStringLiteral("注销日志未能写入帐套。\r\n\r\n原因:") + LastDbErrorDetails(),
                    QStringLiteral("写入注销日志失败"), 48);
    if (resolver_) {
        // The top elements hear of the logout while the session's objects are still in place;
        // after the lines below they would find no user, window or company.
        if (Ref<IInterfaceList> top = resolver_->GetTopElements()) {
            for (int i = 0; i < top->GetCount(); ++i) {
                if (Ref<ILogoutNotify> notify = query<ILogoutNotify>(top->Get(i)))
                    notify->NotifyLogout();
            }
        }
    }
    sessionId_ = GUID_NULL;
    // Equal times make GetServerTimeOffset return 0 outside a session.
    localTimeAtLogin_ = serverTimeAtLogin_ = TDateTime::now();
    if (onlineTaskRegistered_) {
        // The task object stays with the book: the scheduler may still be inside its step.
        AccountBookHost().RemoveIdleTask(onlineTask_.get());
        onlineTaskRegistered_ = false;
    }
    barList_ = nullptr;
    window_ = nullptr;
    myCompany_ = nullptr;
    user_ = nullptr;
    // The member is emptied before the resolver is cleared, so code that calls back into
    // ResolvePath or GetTopElements during the clearing finds no resolver instead of a
    // half-cleared one.
    if (Ref<ISyntaxManage> resolver = std::exchange(resolver_, nullptr))
        resolver->Clear();
    sessionMarks_.clear();
}

Ref<IDbConnection> TSqlAccountBookElement::GetConnection()
{
    return Ref<IDbConnection>(SqlConnection());
}

// Creates the connection on first use and keeps it. The result is null when CreateConnection
// cannot make one, for example because the book's file is missing; nothing is remembered then, and
// the next call tries again.
TDbConnection *TSqlAccountBookElement::SqlConnection()
{
    if (!connection_)
        connection_ = CreateConnection();
    return connection_.get();
}

// Prepares the connection but does not open it. An object that already has an equal connection
// string is left untouched, open or not; with another string the same object is closed and given
// the new one. Exceptions are logged and turned into E_FAIL, so callers have only the result to
// check.
HResult TSqlAccountBookElement::OpenConnection(const QString &connectionString,
                                               Ref<TDbConnection> &connection)
{
    if (connection && connection->SameConnectionString(connection->ConnectionString(), connectionString))
        return S_OK;
    try {
        if (connection)
            connection->Close();
        else
            connection = NewConnectionObject();
        if (!connection)
            return E_FAIL;
        connection->SetConnectionString(connectionString);
        return S_OK;
    } catch (const std::exception &e) {
        LogFailure(Q_FUNC_INFO, e);
        return E_FAIL;
    }
}

QString TSqlAccountBookElement::GetUserNames()
{
    // A Null status counts as active, like 0. The names come back as one text with a line break
    // between them.
    QStringList names;
    try {
        QueryStrings(QStringLiteral("Select UserName From Audit Where (status=0) or (Status is Null)"),
                     names);
    } catch (const std::exception &e) {
        LogFailure(Q_FUNC_INFO, e);
        // A book that cannot be read offers no names; the login dialog says the rest.
        names.clear();
    }
    return names.join(QStringLiteral("\r\n"));
}

bool TSqlAccountBookElement::IsOwnDatabase()
{
    QVariant value;
    // A failed query, a missing or Null value and a text that is no GUID all mean that the
    // database is not this product's. Only a stored id equal to GetID() passes.
    if (QueryBoundValue({QStringLiteral("select IIDValue From DbOption where IID=$1"),
                         {QVariant::fromValue(GUID_DbOptionProduct)}},
                        value) != S_OK ||
        value.isNull())
        return false;
    const auto product = Guid::fromString(value.toString().trimmed());
    return product && *product == GetID();
}

QString TSqlAccountBookElement::GetVersion()
{
    QVariant value;
    if (QueryBoundValue({QStringLiteral("select TxtValue From DbOption where IID=$1"),
                         {QVariant::fromValue(GUID_DbOptionVersion)}},
                        value) != S_OK)
        value = QVariant();
    // A version that cannot be read is shown as the word for "unknown", so callers always have a
    // text to display.
    return value.isNull() || !value.isValid() ? QStringLiteral("未知") : VarToStr(value);
}

QString TSqlAccountBookElement::computeVersion()
{
    return GetVersion();
}

// Proposes the next document number for the business date, which need not be today. With prefix
// "PX" on 1 January 2024 the stem is "PX2024-1-1"; if "PX2024-1-1-3" and "PX2024-1-1-12" exist,
// the result is "PX2024-1-1-13", and with none it is "PX2024-1-1-1". Nothing is reserved: two
// desks asking at the same moment can get the same number, and the unique index from
// EnsureNumberIndexes is what refuses the second.
QString TSqlAccountBookElement::NextVoucherSN(const QString &prefix, const QString &table)
{
    const QDate date = businessDate_.toQDate();
    const QString stem =
        Format(QStringLiteral("%s%d-%d-%d"), {prefix, date.year(), date.month(), date.day()});
    // Only numbers of this exact stem count ("PX2024-1-1-" does not match the 10th to 19th),
    // and the next one follows the highest, so a deleted document frees no number for reuse. The
    // status is checked on the rows the number index finds ("+" keeps the status index out).
    const QString stemDash = stem + QLatin1Char('-');
    // Status -4 is the one missing from the list, matching the duplicate search in
    // EnsureNumberIndexes, which leaves it out too. EscapeLike keeps a percent sign or underscore
    // in the prefix from acting as a wildcard.
    const TBoundStatement sql{
        Format(QStringLiteral("select SN From %8:s Where %7:s and +Status in "
                              "(%0:d,%1:d,%2:d,%3:d,%4:d,%5:d,%6:d) order by length(SN) desc, SN desc;"),
               {-1, 0, 1, -3, -2, -5, -6, NumberLikeSQL(GetDialect(), QStringLiteral("$1")), table}),
        {EscapeLike(stemDash) + QLatin1Char('%')}};
    qint64 highest = 0;
    try {
        Ref<IRecordset> rs = OpenBoundRecordset(sql);
        for (; !rs->Eof(); rs->Next()) {
            if (auto n = suffixNumber(rs->Value(0).toString(), stemDash))
                highest = std::max(highest, *n);
        }
    } catch (const std::exception &e) {
        LogFailure(Q_FUNC_INFO, e);
        highest = 0;
    }
    return Format(QStringLiteral("%s-%d"), {stem, highest + 1});
}

// Proposes the next part number: the prefix and at least five digits. With prefix "A" and a
// highest code of "A00041" the result is "A00042"; after "A99999" it grows to "A100000". Codes
// that merely begin alike, such as "AB00007", are fetched too, but suffixNumber refuses them and
// the loop goes on to the next row.
QString TSqlAccountBookElement::NextSerialCode(const QString &prefix, const QString &table)
{
    const TBoundStatement sql{
        Format(QStringLiteral("select SerialCode From %s Where SerialCode like $1 ESCAPE '\\' "
                              "order by length(SerialCode) desc, SerialCode desc;"),
               {table}),
        {EscapeLike(prefix) + QLatin1Char('%')}};
    qint64 highest = 0;
    try {
        Ref<IRecordset> rs = OpenBoundRecordset(sql);
        for (; !rs->Eof(); rs->Next()) {
            if (auto n = suffixNumber(rs->Value(0).toString(), prefix)) {
                highest = std::max(highest, *n);
                break; // longest first, then highest: the first number is the largest
            }
        }
    } catch (const std::exception &e) {
        LogFailure(Q_FUNC_INFO, e);
        highest = 0;
    }
    return Format(QStringLiteral("%s%.5d"), {prefix, highest + 1});
}

QVariant TSqlAccountBookElement::GetColumnValue(int column)
{
    switch (column) {
    case 0:
        return GetCaption();
    case 1:
        return myCompany_ ? elementCaption(myCompany_.get()) : QString();
    case 2:
        return GetAccountBookAddress();
    case 3:
        return GetSmartBuff().GetString(this, &TSqlAccountBookElement::computeVersion);
    default:
        return QString();
    }
}

QString TSqlAccountBookElement::GetColCaption(int column)
{
    static const char *const captions[] = {"名称", "公司", "路径", "版本", "建立时间"};
    // The range is tested before the array is read, so an unknown column gives an empty caption.
    return column >= 0 && column < 5 ? QString::fromUtf8(captions[column]) : QString();
}

int TSqlAccountBookElement::GetImageIndex()
{
    return GetSmartBuff().GetBoolean(this, &TSqlAccountBookElement::computeIsDefault) ? 1 : 0;
}

bool TSqlAccountBookElement::SetAsDefault()
{
    TAccountBookHost &host = AccountBookHost();
    const QString text = Format(QStringLiteral("确认将该帐套\r\n\r\n%s\r\n%s\r\n\r\n设置为默认帐套"),
                                {GetCaption(), GetAccountBookAddress()});
    // Any answer but 1 leaves the default book as it was.
    if (AskTheUser(text, QStringLiteral("确认设置为默认帐套"), 33) != 1)
        return false;
    host.SetDefaultUNC(GetAccountBookAddress());
    // GetImageIndex reads the buffered flag, so without this the book would keep its old image
    // after becoming the default.
    GetSmartBuff().InvalidateBoolean(this, &TSqlAccountBookElement::computeIsDefault);
    return true;
}

// ---- Logs --------------------------------------------------------------------------------------

Ref<ILogItem> TSqlAccountBookElement::readLog(const Ref<TVoucherLog> &item, const Guid &documentId)
{
    // The five getters below share this and differ only in the empty log object they pass in. The
    // result is null when the book has no data connection or the object cannot be loaded for the
    // document.
    Ref<ISqlDataConn> conn = GetSqlDataConn();
    if (!conn || !item->LoadFor(conn.get(), documentId))
        return {};
    return query<ILogItem>(item);
}

Ref<ILogItem> TSqlAccountBookElement::GetNewLog(const Guid &documentId)
{
    return readLog(make<TNewLog>(), documentId);
}

Ref<ILogItem> TSqlAccountBookElement::GetRecheckLog(const Guid &documentId)
{
    return readLog(make<TRecheckLog>(), documentId);
}

Ref<ILogItem> TSqlAccountBookElement::GetInvalidLog(const Guid &documentId)
{
    return readLog(make<TInvalidLog>(), documentId);
}

Ref<ILogItem> TSqlAccountBookElement::GetRedLog(const Guid &documentId)
{
    return readLog(make<TRedLog>(), documentId);
}

Ref<ILogItem> TSqlAccountBookElement::GetRedNewLog(const Guid &documentId)
{
    return readLog(make<TRedNewLog>(), documentId);
}

// Builds the insert for one row of the login log. The order of the values must follow the column
// list in both statements, and the client version has to stay last, because only the longer
// statement binds it. The user is used without a test, so callers must pass one.
TBoundStatement TSqlAccountBookElement::LoginLogSQL(const Guid &iid, IAccountElement *user,
                                                    const QString &action, bool withClient)
{
    QVariantList values{QVariant::fromValue(iid),
                        QVariant::fromValue(ComputerID()),
                        QVariant::fromValue(user->GetID()),
                        user->GetWideUserName(),
                        0,
                        action};
    if (!withClient)
        return {QStringLiteral("insert into LLoginLog(IID,Computer_IID,UserIID,UserName,HResult,Action) "
                               "values ($1,$2,$3,$4,$5,$6);"),
                values};
    values.append(AccountBookHost().GetVersion());
    return {QStringLiteral("insert into LLoginLog(IID,Computer_IID,UserIID,UserName,HResult,[Action],Client) "
                           "values ($1,$2,$3,$4,$5,$6,$7);"),
            values};
}

HResult TSqlAccountBookElement::WriteLoginRow(IAccountElement *user, bool login, bool withClient)
{
    // A logout row is written for the user in user_, so it has to be written before Logout clears
    // that member. It gets a new id, since the login row already holds the session's. Having no
    // user is S_FALSE and not E_FAIL: there was nothing to write.
    IAccountElement *who = login ? user : user_.get();
    if (!who)
        return S_FALSE;
    const Guid iid = login ? sessionId_ : NewID();
    const QString action = login ? QStringLiteral("登陆成功") : QStringLiteral("注销登录");
    // The row does not wait for the server's disk (a flush costs a login tens of milliseconds on a
    // busy server): it is on disk a moment later, and only a server that fails in that moment loses it.
    QList<TBoundStatement> statements;
    // In PostgreSQL SET LOCAL lasts only to the end of the current transaction. It therefore
    // travels in the same batch, ahead of the insert, and does not touch the durability of later
    // writes.
    if (GetSqlEngine() == TSqlEngine::Server)
        statements.append({QStringLiteral("SET LOCAL synchronous_commit = off;"), {}});
    statements.append(LoginLogSQL(iid, who, action, withClient));
    return ExecuteBound(statements);
}

const QStringList &TSqlAccountBookElement::DocumentTables()
{
    // Read again from the registry at every call (on the main thread), which tests may change.
    static QStringList tables;
    // The list is shared and refilled by each call, so a caller that needs it beyond the next call
    // must copy it. Kinds without a table or money table add nothing for it.
    tables.clear();
    for (const TDocumentKindInfo &kind : DocumentKindInfos())
        for (const QString &table : {kind.Table, kind.MoneyTable})
            if (!table.isEmpty())
                tables << table;
    return tables;
}

// Makes the unique number indexes the book lacks and returns one line of text for each number used
// more than once. An empty list means only that no duplicates were reported: an index that failed
// for another reason is passed over.
QStringList TSqlAccountBookElement::EnsureNumberIndexes()
{
    // Only what the catalogue lacks is made: a server role that owns no table may not make an
    // index, and each refused try would be an error in the server's log at every opening.
    QSet<QString> present;
    try {
        Ref<IRecordset> rs = OpenRecordset(
            SelectSQL(QStringLiteral("select name from sqlite_master where type='index';"),
                      QStringLiteral("select indexname from pg_indexes where schemaname=current_schema();")));
        for (; !rs->Eof(); rs->Next())
            present.insert(VarToStr(rs->Value(0)).toLower());
    } catch (const std::exception &e) {
        LogFailure(Q_FUNC_INFO, e);
        // Unknown: each index is tried as before.
    }
    QStringList doubled;
    for (const QString &table : DocumentTables()) {
        // Names are compared in lower case, since the two catalogues may spell them differently: a
        // table "Sale" is looked up as "ux_sale_sn".
        if (present.contains(QStringLiteral("ux_%1_sn").arg(table.toLower())))
            continue;
        int rows = 0;
        // The same text as the template's: an existing index is left as it is.
        const QString create = NumberIndexSQL(GetDialect(), table);
        // Only a failure caused by duplicate values leads on to the search below. LastDbError must
        // be read directly after ExecuteSQL, before another statement can replace it.
        if (ExecuteSQL(create, rows) == S_OK || LastDbError().kind != TDbErrorKind::Duplicate)
            continue;
        try {
            Ref<IRecordset> rs = OpenRecordset(Format(
                QStringLiteral("select SN, Count(*) From %0:s where Status <> -4 and SN <> '' group by SN "
                               "having Count(*) > 1 order by SN;"),
                {table}));
            for (; !rs->Eof(); rs->Next())
                doubled.append(Format(QStringLiteral("%s: 单据号 %s 共 %d 张"),
                                      {table, VarToStr(rs->Value(0)), int(rs->Value(1).toLongLong())}));
        } catch (const std::exception &e) {
            LogFailure(Q_FUNC_INFO, e);
            // When the duplicates cannot be listed, the table is still named, because the failed
            // index has already shown that there are some.
            doubled.append(Format(QStringLiteral("%s: 有重复的单据号"), {table}));
        }
    }
    // Part numbers the same way; a book whose parts already share numbers keeps them, and the
    // part form's check still refuses a number in use.
    int rows = 0;
    // The result is not looked at, so a refusal here does not stop the login. Parts with an empty
    // number are left out of the index and may be as many as they like.
    if (!present.contains(QStringLiteral("ux_eware_serialcode")))
        ExecuteSQL(
            QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS UX_EWare_SerialCode ON EWare (SerialCode) "
                           "WHERE SerialCode <> '';"),
            rows);
    return doubled;
}

// Identifies this computer in the login log. The id is worked out once per run from the machine's
// own id, or from the host name if there is none, so it stays the same from one run to the next.
// Changing the text in front or the hash would give every computer a new id that no longer matches
// the rows already written.
Guid TSqlAccountBookElement::ComputerID()
{
    static const Guid id = [] {
        QByteArray source = QSysInfo::machineUniqueId();
        if (source.isEmpty())
            source = QSysInfo::machineHostName().toUtf8();
        const QByteArray digest = QCryptographicHash::hash("zq-computer:" + source, QCryptographicHash::Md5);
        Guid g;
        const auto *b = reinterpret_cast<const uint8_t *>(digest.constData());
        // The bytes are put together by shifts and not copied, so the id does not depend on the
        // machine's byte order: 12 34 56 78 (hex) gives 0x12345678.
        g.data1 = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
        g.data2 = uint16_t(b[4] << 8 | b[5]);
        g.data3 = uint16_t(b[6] << 8 | b[7]);
        for (int i = 0; i < 8; ++i)
            g.data4[size_t(i)] = b[8 + i];
        return g;
    }();
    return id;
}

// ---- Session -----------------------------------------------------------------------------------

void TSqlAccountBookElement::recordVisit()
{
    AccountBookHost().AddRecentAccountBook(GetAccountBookAddress());
    WriteVisitRecord();
}

void TSqlAccountBookElement::WriteVisitRecord()
{
    // The timer may fire when no user is set, and the frequency is then recorded as 0.
    const int frequency = user_ ? user_->GetFrequency() : 0;
    AccountBookHost().WriteVisitRecord(GetAccountBookAddress(),
                                       {{QStringLiteral("Caption"), GetCaption()},
                                        {QStringLiteral("Version"), GetVersion()},
                                        {QStringLiteral("LastVisitDateTime"), TDateTime::now().value},
                                        {QStringLiteral("LastVisitStats"), 0},
                                        {QStringLiteral("Frenqency"), frequency}});
}

// Gives the offset in whole minutes, to be added to the local time to reach the server's. With the
// server at 10:00 and this computer at 10:05 it is -5. The times count in days, hence the 1440,
// and seconds are dropped: a gap of 90 seconds gives 1.
int TSqlAccountBookElement::GetServerTimeOffset()
{
    const double days = std::abs(serverTimeAtLogin_ - localTimeAtLogin_);
    // A hair above the span so that whole minutes are not lost to binary fractions.
    const int minutes = int(std::floor(days * 1440.0 + 1e-7));
    return localTimeAtLogin_ > serverTimeAtLogin_ ? -minutes : minutes;
}

void TSqlAccountBookElement::Close()
{
    // The logout comes first because it may still write its log row, which needs the connection
    // closed at the end.
    if (user_)
        Logout();
    if (attached_) {
        // The list is copied first, so that an object which leaves it while being detached cannot
        // upset the loop. The last one attached is detached first.
        QList<Ref<IInterface>> items;
        for (int i = 0; i < attached_->GetCount(); ++i)
            items.append(attached_->Get(i));
        for (qsizetype i = items.size() - 1; i >= 0; --i) {
            if (Ref<IAccountBookSyntax> syntax = query<IAccountBookSyntax>(items[i]))
                syntax->SetAccountBook(nullptr);
        }
        attached_->Clear();
    }
    // Only the session is closed; the connection object stays in connection_ for a later opening.
    if (connection_)
        connection_->Close();
}

Ref<IContextMenuAble> TSqlAccountBookElement::GetToolsMenu()
{
    return query<IContextMenuAble>(static_cast<ISqlAccountBookElement *>(this));
}

QString TSqlAccountBookElement::SelectSQL(const QString &fileText, const QString &serverText)
{
    return GetDialect().Select(fileText, serverText);
}

Ref<IInterface> TSqlAccountBookElement::ResolvePath(const QString &path)
{
    if (!resolver_)
        return {};
    Ref<IInterface> element;
    resolver_->Resolve(path, element);
    return element;
}

Ref<IInterfaceList> TSqlAccountBookElement::GetTopElements()
{
    return resolver_ ? resolver_->GetTopElements() : Ref<IInterfaceList>();
}

// Sets the date that NextVoucherSN builds its numbers from, without its time of day. Of the
// elements already resolved, only those that are both refreshable and date-range lists are
// refreshed. The next Login sets the date back to today.
HResult TSqlAccountBookElement::ChangeBusinessDate(const TDateTime &date)
{
    businessDate_ = date.dateOf();
    if (resolver_) {
        if (Ref<IInterfaceList> resolved = resolver_->GetResolvedElements()) {
            for (int i = 0; i < resolved->GetCount(); ++i) {
                Ref<IInterface> element = resolved->Get(i);
                Ref<IRefreshAble> refresh = query<IRefreshAble>(element);
                if (refresh && query<IDateRangeList>(element))
                    refresh->Refresh();
            }
        }
    }
    return S_OK;
}

bool TSqlAccountBookElement::IsSessionMarked(const Guid &guid)
{
    return sessionMarks_.contains(guid.toString());
}

bool TSqlAccountBookElement::AddSessionMark(const Guid &guid, bool value)
{
    // Marks are not checked for duplicates: a GUID added twice stays marked until it has been
    // removed twice, as RemoveSessionMark takes away one entry at a time. The value is handed back
    // unchanged and has no effect on the mark.
    sessionMarks_.append(guid.toString());
    return value;
}

void TSqlAccountBookElement::RemoveSessionMark(const Guid &guid)
{
    sessionMarks_.removeOne(guid.toString());
}

Ref<IInterfaceList> TSqlAccountBookElement::GetAttachedList()
{
    // Weak: the objects keep the book, not the other way round; Close still detaches them.
    if (!attached_)
        attached_ = make<TWeakInterfaceList>();
    return attached_;
}

// ---- Online-status task ------------------------------------------------------------------------

int TIdleUpdateOnlineStatus::DoStep(int)
{
    // The task reaches the book through its controller at each step, and answers -1 when there is
    // none to update.
    Ref<ISqlAccountBookElement> book = query<ISqlAccountBookElement>(controller());
    if (!book)
        return -1;
    book->UpdateOnlineStatus();
    return 1;
}

// ---- TFileAccountBookElement -------------------------------------------------------------------

TFileAccountBookElement::TFileAccountBookElement(const QString &dataFile) : dataFile_(dataFile) {}

void TFileAccountBookElement::SetDataFile(const QString &path)
{
    dataFile_ = path;
}

Ref<ISqlDataConn> TFileAccountBookElement::GetSqlDataConn()
{
    return Ref<ISqlDataConn>(static_cast<ISqlDataConn *>(this));
}

bool TFileAccountBookElement::IsReadOnly()
{
    // The file is looked at on each call, so a change of its write protection during the session
    // is noticed.
    return forceReadOnly_ || IsReadOnlyFile(dataFile_);
}

void TFileAccountBookElement::SetForceReadOnly(bool value)
{
    if (value == forceReadOnly_)
        return;
    // Set before SqlConnection is called, because that call may create the connection, and
    // CreateConnection copies this flag into it.
    forceReadOnly_ = value;
    // The next statement opens the session again with the new mode.
    if (TDbConnection *connection = SqlConnection()) {
        connection->Close();
        if (auto *file = dynamic_cast<TSqliteConnection *>(connection))
            file->SetForceReadOnly(value);
    }
}

void TFileAccountBookElement::StartFileCheck()
{
    // The task is stored before the connection is asked for: one created by that call gets its
    // gate in CreateConnection, and one that already exists gets it on the next line.
    fileCheck_ = std::make_shared<TBookFileCheckTask>(dataFile_);
    if (auto *file = dynamic_cast<TSqliteConnection *>(SqlConnection()))
        file->SetWriteGate(writeGate());
}

std::function<bool()> TFileAccountBookElement::writeGate() const
{
    // Asked by the engine while it compiles a writing statement. The session writes while the
    // check runs; from the moment the check has found damage nothing more is written, even before
    // the window has told it.
    return [check = std::weak_ptr<TBookFileCheckTask>(fileCheck_)] {
        // The gate holds the task weakly, so dropping fileCheck_ lifts it. Done is tested before
        // Wait, so a statement is never held up by a check still running.
        const std::shared_ptr<TBookFileCheckTask> task = check.lock();
        return !task || !task->Done() || !task->Wait(nullptr).damaged;
    };
}

// Decides how the result of the check is told: at once if it is ready, otherwise through a timer
// that looks every 50 milliseconds. Without a check, or with a watch already running, there is
// nothing to do.
void TFileAccountBookElement::FinishOpening()
{
    if (!fileCheck_ || fileCheckWatch_)
        return;
    if (fileCheck_->Done()) {
        reportFileCheck();
        return;
    }
    // The window does not wait for the pages of a large book: the check is looked at while the
    // user works, and what it finds is told then.
    fileCheckWatch_ = std::make_unique<QTimer>();
    fileCheckWatch_->setInterval(50);
    QObject::connect(fileCheckWatch_.get(), &QTimer::timeout, [this] {
        // The check is tested again here because Close may have dropped it.
        if (fileCheck_ && fileCheck_->Done())
            AccountBookHost().RunBookWork([this] { reportFileCheck(); });
    });
    fileCheckWatch_->start();
}

void TFileAccountBookElement::reportFileCheck()
{
    // The book stays while its message is shown, whatever the user does meanwhile.
    Ref<ISqlAccountBookElement> keep(static_cast<ISqlAccountBookElement *>(this));
    // This can run inside the timer's own timeout signal, where deleting the timer directly would
    // destroy an object still in use. It is therefore released from the pointer and left to the
    // event loop to delete.
    if (QTimer *watch = fileCheckWatch_.release()) {
        watch->stop();
        watch->deleteLater();
    }
    // The result is copied, so its texts are still there for the message after fileCheck_ is
    // dropped.
    const TBookFileCheck check = fileCheck_->Wait(nullptr);
    if (!check.damaged) {
        fileCheck_.reset();
        if (auto *file = dynamic_cast<TSqliteConnection *>(SqlConnection()))
            file->SetWriteGate({});
        return;
    }
    // The gate keeps refusing until the session is read-only.
    SetForceReadOnly(true);
    // Must follow SetForceReadOnly: the gate lets writes through as soon as the task is gone, so
    // dropping it earlier would leave a moment in which a damaged book could be written.
    fileCheck_.reset();
    TellTheUser(check.text, check.caption, MB_ICONWARNING);
}

void TFileAccountBookElement::Close()
{
    // A check still running is stopped: the book is not opened after all.
    fileCheckWatch_.reset();
    fileCheck_.reset();
    TSqlAccountBookElement::Close();
}

Ref<TDbConnection> TFileAccountBookElement::NewConnectionObject()
{
    return make<TSqliteConnection>();
}

Ref<TDbConnection> TFileAccountBookElement::CreateConnection()
{
    // SQLite by default creates a database at a path that does not exist, so a missing file is
    // turned away here and gives no connection.
    if (!QFileInfo(dataFile_).isFile())
        return {};
    Ref<TDbConnection> connection;
    if (OpenConnection(TSqliteConnection::MakeConnectionString(dataFile_), connection) != S_OK)
        return {};
    if (auto *file = dynamic_cast<TSqliteConnection *>(connection.get())) {
        // The mode and the gate may have been set before this connection existed, so a new one has
        // to take both over here.
        file->SetForceReadOnly(forceReadOnly_);
        if (fileCheck_)
            file->SetWriteGate(writeGate());
    }
    return connection;
}

bool TFileAccountBookElement::Connect(IProgressTaskCallback *)
{
    // Tests only that the file is there. The database itself is opened later, by EnsureConnected
    // or by the first statement.
    return QFileInfo(dataFile_).isFile();
}

QString TFileAccountBookElement::GetAccountBookAddress()
{
    // This text is what the default book, the recent books and the visit record are kept under.
    // Another form of it would no longer match addresses stored earlier.
    return Format(QStringLiteral("JET4:%s"), {dataFile_});
}

void TFileAccountBookElement::EnsureConnected()
{
    TDbConnection *connection = SqlConnection();
    if (connection && !connection->IsConnected())
        connection->Open();
}

void TSqlAccountBookElement::AppendSetAsDefault(TMenuItemDynArray &items)
{
    // The menu command can outlive the book, so it holds the book weakly and does nothing once the
    // book is gone.
    WeakRef<ISqlAccountBookElement> weak(static_cast<ISqlAccountBookElement *>(this));
    items.append(MenuCommand(QStringLiteral("设置为默认帐套(&D)..."), [weak] {
        if (Ref<ISqlAccountBookElement> book = weak.lock()) {
            if (auto *self = dynamic_cast<TSqlAccountBookElement *>(book.get()))
                self->SetAsDefault();
        }
    }));
}

HResult TFileAccountBookElement::GetMenuItems(TMenuItemDynArray &items, const Guid &, TNotifyEvent onChanged)
{
    menuNotify_ = std::move(onChanged);
    AppendSetAsDefault(items);
    return S_OK;
}

bool TFileAccountBookElement::CreateBookFile(const QString &path, QString &error, const QByteArray &script)
{
    // An empty script means the built-in schema; a caller can pass its own to create a book with
    // other contents.
    const QByteArray text = script.isEmpty() ? LoadResourceData(QStringLiteral("schema/sqlite.sql")) : script;
    return CreateSqliteDatabase(path, text, error);
}

} // namespace zq
