/*
 * Runs an account book kept on a PostgreSQL server, from parsing its address to creating its
 * database. LoginParameters turns the session's fields into a login, which the connection is given
 * again before Connect or a reconnect begins, so a newly typed password takes effect. Both ways of
 * connecting poll in short steps under a time limit. UpdateOnlineStatus is meant to be called
 * repeatedly: each call sends a keep-alive, starts a reconnect or carries one further, with the
 * state between calls held in reconnect_, quietReconnect_ and passwordAsked_. A refused password
 * leads out of that cycle to a question to the user.
 */
#include "ServerAccountBook.h"

#include <QElapsedTimer>

#include "PgConnection.h"
#include "ServerLogin.h"
#include "framework/comm/Conversation.h"
#include "framework/comm/TaskSteps.h"
#include "framework/comm/Format.h"
#include "framework/comm/ResourceLibrary.h"
#include "framework/comm/DbError.h"

namespace zq {

// Splits at the first bar after the prefix: "srv:db1:5433|books" gives server "db1:5433" and
// database "books", while "SRV:db1" gives the default database. The port stays in the server text
// until LoginParameters takes it off. When the prefix is missing the outputs are left untouched.
bool TServerAccountBookElement::ParseAddress(const QString &address, QString &server, QString &database)
{
    if (!address.startsWith(QLatin1String("SRV:"), Qt::CaseInsensitive))
        return false;
    const QString rest = address.mid(4);
    const int bar = int(rest.indexOf(QLatin1Char('|')));
    server = bar < 0 ? rest : rest.left(bar);
    database = bar < 0 ? QString() : rest.mid(bar + 1);
    if (database.isEmpty())
        database = QStringLiteral("za10Data");
    return true;
}

PgLogin TServerAccountBookElement::LoginParameters() const
{
    PgLogin login;
    // host, host:port, [v6-address]:port, or a socket folder.
    QString host = Server.trimmed();
    // "[::1]:5433" gives host "::1" and port "5433". Without a closing bracket the text goes on as
    // it stands.
    if (host.startsWith(QLatin1Char('['))) {
        const int close = int(host.indexOf(QLatin1Char(']')));
        if (close > 0) {
            if (host.mid(close + 1).startsWith(QLatin1Char(':')))
                login.port = host.mid(close + 2);
            // Cut only after the port was read, because close is a position in the uncut text.
            host = host.mid(1, close - 1);
        }
    } else if (!host.startsWith(QLatin1Char('/')) && host.count(QLatin1Char(':')) == 1) {
        // Exactly one colon means host and port, so "db1:5433" is split here. A bare v6 address
        // such as "::1" has more colons and stays whole, and a socket folder is never split.
        const int colon = int(host.indexOf(QLatin1Char(':')));
        login.port = host.mid(colon + 1);
        host = host.left(colon);
    }
    login.host = host;
    login.database = Database;
    login.applicationName = ApplicationName;
    login.osLogin = LoginKind == 1;
    login.sslMode = SslMode;
    login.sslRootCert = SslRootCert;
    // With the operating system's login the role and password are left unset even if the fields
    // still hold some.
    if (!login.osLogin) {
        login.user = UserID;
        login.password = Password;
    }
    return login;
}

Ref<ISqlDataConn> TServerAccountBookElement::GetSqlDataConn()
{
    return Ref<ISqlDataConn>(static_cast<ISqlDataConn *>(this));
}

// When the answer is null or no usable date and time, this machine's clock is returned instead,
// and the caller is not told which of the two it got.
TDateTime TServerAccountBookElement::GetServerTime()
{
    QVariant value;
    QueryValueOrNull(QStringLiteral("select ") + GetDialect().NowSQL(), value);
    if (!value.isNull() && value.canConvert<QDateTime>()) {
        if (auto t = TDateTime::fromQDateTime(value.toDateTime()))
            return *t;
    }
    return TDateTime::now();
}

Ref<TDbConnection> TServerAccountBookElement::NewConnectionObject()
{
    return make<TPgConnection>();
}

// Returns an empty reference when the connection cannot be opened. The login and the read-only
// flag are handed over afterwards, and the casts rely on the connection being of the kind
// NewConnectionObject makes.
Ref<TDbConnection> TServerAccountBookElement::CreateConnection()
{
    const PgLogin login = LoginParameters();
    Ref<TDbConnection> connection;
    if (OpenConnection(TPgConnection::Describe(login), connection) != S_OK)
        return {};
    static_cast<TPgConnection *>(connection.get())->SetLogin(login);
    static_cast<TPgConnection *>(connection.get())->SetReadOnly(forceReadOnly_);
    return connection;
}

// The flag is kept for connections CreateConnection makes later and also applied to the one that
// exists now.
void TServerAccountBookElement::SetForceReadOnly(bool value)
{
    forceReadOnly_ = value;
    if (TPgConnection *connection = pgConnection())
        connection->SetReadOnly(value);
}

// Null when there is no connection or it is of another kind, so callers test the result before
// using it.
TPgConnection *TServerAccountBookElement::pgConnection()
{
    return dynamic_cast<TPgConnection *>(SqlConnection());
}

QString TServerAccountBookElement::connectCaption() const
{
    return Format(QStringLiteral("账套 %s"), {DisplayName.isEmpty() ? Server : DisplayName});
}

// True means that the attempt ran to its end without being stopped, timing out or throwing, not
// that a session is open: the server may still have refused. Callers must also ask whether the
// connection is connected, as settleNewPassword does.
bool TServerAccountBookElement::Connect(IProgressTaskCallback *progress)
{
    QElapsedTimer clock;
    clock.start();
    if (progress)
        progress->BeginTask(connectCaption());
    bool result = false;
    try {
        TPgConnection *connection = pgConnection();
        if (!connection)
            throw SqlError("no connection object");
        // Errors of an earlier attempt would otherwise be reported by LastConnectError and
        // IsSessionLost as if they came from this one.
        connection->ClearErrors();
        // The fields may have changed since the session object was made (a typed password).
        connection->SetLogin(LoginParameters());
        // An attempt already under way is polled further instead of being started a second time.
        if (!connection->IsConnecting())
            connection->StartConnect();
        result = true;
        // Each poll waits briefly on the socket, a step of its own: the window's event loop turns
        // between two (its stop button among it).
        RunInSteps(progress, [&] {
            if (!connection->PollConnect(10))
                return false;
            if (progress)
                progress->Step(QStringLiteral("正在连接"));
            const bool cancelled = progress && progress->IsCancelled();
            // A stop by the user is looked at first, so it is the reason recorded even when the
            // time has run out too.
            if (cancelled || clock.elapsed() > ConnectTimeoutMs) {
                connection->CancelConnect(cancelled ? QStringLiteral("connect cancelled")
                                                    : QStringLiteral("timeout expired"));
                result = false;
                return false;
            }
            return true;
        });
    } catch (const std::exception &e) {
        LogFailure(Q_FUNC_INFO, e);
        result = false;
    }
    if (progress)
        progress->EndTask();
    return result;
}

// Judged by the recorded errors, not by the state of the socket, which is why startReconnect
// leaves them in place.
bool TServerAccountBookElement::IsSessionLost()
{
    TPgConnection *connection = pgConnection();
    return connection && connection->HasErrors();
}

// Does one step per call: a reconnect under way is carried on before anything else is looked at.
// Otherwise the connection is checked, and then kept alive, reconnected or, when its password is
// refused, the user is asked.
void TServerAccountBookElement::UpdateOnlineStatus()
{
    // A step that pumps events (the reconnect's window) may be stepped again from inside.
    if (!GetLoginUser() || stepping_)
        return;
    TPgConnection *connection = pgConnection();
    if (!connection)
        return;
    stepping_ = true;
    if (reconnect_) {
        stepReconnect(connection);
    } else {
        connection->CheckAlive();
        // A connect still in progress counts as healthy, but gets no keep-alive query until it is
        // connected.
        if (!connection->HasErrors() && (connection->IsConnected() || connection->IsConnecting())) {
            if (connection->IsConnected())
                connection->SendKeepAlive(QStringLiteral("select ") + GetDialect().NowSQL());
        } else if (!connection->RefusesPassword(LoginParameters().password)) {
            startReconnect(connection);
        } else if (!passwordAsked_) {
            // Refused at a statement's connect, before any reconnect: asked all the same, once.
            askNewPassword(connection);
        }
    }
    stepping_ = false;
}

void TServerAccountBookElement::startReconnect(TPgConnection *connection)
{
    // The errors stay until the session is back: the status bar says that it is lost meanwhile.
    connection->Close();
    connection->SetLogin(LoginParameters());
    TReconnect r;
    // This clock runs over the whole attempt, across the many calls of stepReconnect, and is what
    // the connect limit is measured by.
    r.clock.start();
    // Only the first try after the loss shows its window (the user may stop it); the ones after a
    // failure go on quietly while the status bar says that the connection is lost.
    if (!quietReconnect_) {
        r.progress = AccountBookHost().NewProgressCallback();
        if (r.progress)
            r.progress->BeginTask(connectCaption());
    }
    connection->StartConnect();
    // Must be set before the step below, which reads the clock and the window through it.
    reconnect_ = std::move(r);
    stepReconnect(connection);
}

void TServerAccountBookElement::stepReconnect(TPgConnection *connection)
{
    // The connect goes on over the steps, a short look at each: the idle scheduler keeps stepping
    // the keep-alive every second, so a server that answers again (one thawed after hanging) is
    // back at the next look, and a server that never answers is given up at the connect limit.
    QElapsedTimer look;
    look.start();
    // Tells a pause from an end. It becomes true only when this look's time is used up; a
    // finished, stopped or timed-out connect leaves it false.
    bool lookOver = false;
    RunInSteps(reconnect_->progress.get(), [&] {
        if (!connection->PollConnect(10))
            return false;
        if (reconnect_->progress)
            reconnect_->progress->Step(QStringLiteral("正在连接"));
        const bool cancelled = reconnect_->progress && reconnect_->progress->IsCancelled();
        if (cancelled || reconnect_->clock.elapsed() > ConnectTimeoutMs) {
            connection->CancelConnect(cancelled ? QStringLiteral("connect cancelled")
                                                : QStringLiteral("timeout expired"));
            return false;
        }
        lookOver = look.elapsed() >= ReconnectLookMs;
        return !lookOver;
    });
    // reconnect_ stays set, so the next UpdateOnlineStatus takes up the same attempt.
    if (lookOver)
        return;
    endReconnect(connection);
}

void TServerAccountBookElement::endReconnect(TPgConnection *connection)
{
    // The exchange in this condition also ends the attempt: it empties reconnect_ even when there
    // is no window to close, and without it UpdateOnlineStatus would go on stepping a finished
    // connect.
    if (Ref<IProgressTaskCallback> progress = std::exchange(reconnect_, std::nullopt)->progress)
        progress->EndTask();
    // Both flags are reset so that a later loss shows its window again and may ask for a password
    // again.
    if (connection->IsConnected()) {
        quietReconnect_ = false;
        passwordAsked_ = false;
        return;
    }
    // Asked only if a password was really sent and the server's error says it was refused; other
    // failures are retried at later steps.
    if (ConnectUsedPassword() && IsPasswordRefused(LastConnectError())) {
        askNewPassword(connection);
        return;
    }
    // The notice appears for the first failure only. Setting the flag below keeps the following
    // failures silent until a session is back.
    if (!quietReconnect_)
        AccountBookHost().ShowPopupNotice(QStringLiteral("网络通讯异常"),
                                          QStringLiteral("系统尝试重新连接服务器失败"), QString());
    quietReconnect_ = true;
}

void TServerAccountBookElement::askNewPassword(TPgConnection *connection)
{
    // The role's password was changed meanwhile: asked once as at login instead of knocking with
    // the old one at every step (each try is a failed login in the server's log). The question is
    // put by the window layer, which runs the work again with the answer.
    passwordAsked_ = true;
    AccountBookHost().RunBookWork([&] { settleNewPassword(connection); });
}

// May run twice for one question: the first run can return while the answer is awaited, so nothing
// before that point may change state.
void TServerAccountBookElement::settleNewPassword(TPgConnection *connection)
{
    // A password file that holds the refused one is brought up to date, or rid of it.
    namespace Key = TServerPasswordQuestion;
    // Taken before Password is overwritten, since forgetting the old entry in the file needs the
    // refused login.
    const PgLogin refusedLogin = LoginParameters();
    const bool inFile = HasPasswordInFile(refusedLogin);
    const TUserAnswer answer =
        AskTheUserFor({QString(), connectCaption(), 0, TUserQuestionKind::ServerPassword,
                       QVariantMap{{Key::Server, Server},
                                   {Key::Database, Database},
                                   {Key::Role, UserID},
                                   {Key::Remember, inFile}}});
    if (answer.Waiting())
        return;
    if (answer.Given()) {
        const QVariantMap given = answer.Value.toMap();
        const QString typed = given.value(Key::Password).toString();
        const bool remember = given.value(Key::Remember).toBool();
        // Set before Connect, which builds its login from this field.
        Password = typed;
        Ref<IProgressTaskCallback> progress = AccountBookHost().NewProgressCallback();
        if (Connect(progress.get()) && connection->IsConnected()) {
            quietReconnect_ = false;
            passwordAsked_ = false;
            QString error;
            // With remember the typed password is written. Without it, the old entry is removed if
            // there was one; if there was none, nothing is done and that counts as success.
            const bool kept = remember ? RememberPasswordInFile(LoginParameters(), typed, error)
                                       : !inFile || ForgetPasswordInFile(refusedLogin, error);
            // A password file that could not be changed is only reported; the new session stays
            // open.
            if (!kept)
                AccountBookHost().ShowPopupNotice(QStringLiteral("密码文件"), error, QString());
            AccountBookHost().ServerPasswordSettled(Server, Database, UserID, typed);
            return;
        }
    }
    // Reached when no password was given and also when the typed one brought no session.
    // passwordAsked_ stays true, so a refused password is not asked about again at the next step.
    AccountBookHost().ServerPasswordSettled(Server, Database, UserID, std::nullopt);
    AccountBookHost().ShowPopupNotice(
        QStringLiteral("角色或密码不正确"),
        Format(
            QStringLiteral("服务器不再接受角色 %0:s 的密码,与帐套的连接已断开。请重新连接帐套并输入新密码。"),
            {UserID}),
        QString());
}

// Writes the form ParseAddress reads, with any port still inside the server part.
QString TServerAccountBookElement::GetAccountBookAddress()
{
    return Format(QStringLiteral("SRV:%s|%s"), {Server, Database});
}

void TServerAccountBookElement::EnsureConnected()
{
    TDbConnection *connection = SqlConnection();
    if (connection && !connection->IsConnected())
        connection->Open();
}

// Runs the batch in one transaction: S_OK when committed, S_FALSE when there was nothing to run,
// and E_FAIL with the last error set otherwise.
HResult TServerAccountBookElement::ExecuteBatch(const QString &batch)
{
    // Same rule as the file engine: a text without a statement worth running runs nothing.
    if (SplitBatch(batch, GetDialect().Separator()).isEmpty())
        return S_FALSE;
    // Cleared first so that, after a failure, an error kind other than None is known to belong to
    // this batch.
    ClearLastDbError();
    TDbConnection *connection = SqlConnection();
    if (!connection) {
        SetLastDbError(TDbErrorKind::NoConnection,
                       QStringLiteral("the account book has no database connection"));
        return E_FAIL;
    }
    try {
        EnsureConnected();
        connection->BeginTrans();
    } catch (const std::exception &e) {
        // An error already recorded is more exact than the exception's text and is not
        // overwritten.
        if (LastDbError().kind == TDbErrorKind::None)
            SetLastDbError(TDbErrorKind::Other, QString::fromUtf8(e.what()));
        return E_FAIL;
    }
    try {
        connection->Execute(batch);
        // Inside the same try as the statements, so a commit that fails is rolled back and
        // reported like a failed statement.
        connection->CommitTrans();
        return S_OK;
    } catch (const std::exception &e) {
        // Copied before the rollback, which may change the last error, and put back after it.
        const TDbError error = LastDbError();
        connection->RollbackTrans();
        SetLastDbError(error.kind == TDbErrorKind::None ? TDbErrorKind::Other : error.kind,
                       error.text.isEmpty() ? QString::fromUtf8(e.what()) : error.text);
        return E_FAIL;
    }
}

HResult TServerAccountBookElement::GetMenuItems(TMenuItemDynArray &items, const Guid &,
                                                TNotifyEvent onChanged)
{
    menuNotify_ = std::move(onChanged);
    AppendSetAsDefault(items);
    return S_OK;
}

bool TServerAccountBookElement::IsSessionOpen()
{
    TPgConnection *connection = pgConnection();
    return connection && connection->IsConnected();
}

QString TServerAccountBookElement::LastConnectError()
{
    TPgConnection *connection = pgConnection();
    // HasErrors guards constLast, which must not be called on an empty list.
    return connection && connection->HasErrors() ? connection->Errors().constLast() : QString();
}

bool TServerAccountBookElement::ConnectNeedsPassword()
{
    TPgConnection *connection = pgConnection();
    return connection && connection->ConnectNeedsPassword();
}

bool TServerAccountBookElement::ConnectUsedPassword()
{
    TPgConnection *connection = pgConnection();
    return connection && connection->ConnectUsedPassword();
}

// Returns an empty text when the role has what the program needs, otherwise a message for the
// user. In the second query the case expression keeps has_sequence_privilege away from relations
// that are not sequences, in whatever order the server evaluates the conditions.
QString TServerAccountBookElement::CheckAccess()
{
    TPgConnection *connection = pgConnection();
    if (!connection)
        return QStringLiteral("没有数据库连接");
    // Used only when the queries fail; the other messages name the role the server itself reports
    // as current_user.
    const QString role = LoginKind == 1 ? QStringLiteral("(操作系统身份)") : UserID;
    try {
        Ref<IRecordset> rs =
            connection->Query(QStringLiteral("select to_regclass('dboption') is not null, "
                                             "has_schema_privilege('public', 'USAGE'), current_user"));
        const QString who = rs->Value(2).toString();
        // Must come before the test for the table: without USAGE on the schema the name is not
        // found either, and a missing right would be reported as a missing book.
        if (!rs->Value(1).toBool())
            return Format(QStringLiteral("角色 %0:s 没有使用数据库 %1:s 的 public 模式的权限。"),
                          {who, Database});
        if (!rs->Value(0).toBool())
            return Format(
                QStringLiteral("数据库 %0:s 中没有帐套的表:它不是本程序的帐套,或者还没有运行帐套模板脚本。"),
                {Database});
        // Everything the program does to a book: read and write the rows of every table and
        // take numbers from the identity sequences.
        rs = connection->Query(QStringLiteral(
            "select c.relname, p.priv from pg_class c join pg_namespace n on n.oid = c.relnamespace "
            "cross join (values ('SELECT'), ('INSERT'), ('UPDATE'), ('DELETE')) p(priv) "
            "where n.nspname = 'public' and c.relkind in ('r', 'p') and not has_table_privilege(c.oid, "
            "p.priv) "
            "union all "
            "select c.relname, 'USAGE' from pg_class c join pg_namespace n on n.oid = c.relnamespace "
            "where n.nspname = 'public' and c.relkind = 'S' "
            "and not (case when c.relkind = 'S' then has_sequence_privilege(c.oid, 'USAGE') else true end) "
            "order by 1, 2"));
        QStringList missing;
        // Counts every missing right while the list stops at six. A table without any of the four
        // rights adds four; with nine missing, six are named and the total of 9 follows.
        int count = 0;
        for (; !rs->Eof(); rs->Next(), ++count)
            if (missing.size() < 6)
                missing << rs->Value(0).toString() + QLatin1Char(' ') + rs->Value(1).toString();
        if (count == 0)
            return {};
        if (count > missing.size())
            missing << Format(QStringLiteral("等共 %d 项"), {count});
        return Format(
            QStringLiteral(
                "角色 %0:s 没有程序需要的权限:%1:s。\r\n请数据库管理员按说明书授予该角色对帐套各表的"
                "SELECT、INSERT、UPDATE、DELETE 权限和对序列的 USAGE 权限。"),
            {who, missing.join(QStringLiteral("、"))});
    } catch (const std::exception &e) {
        return Format(QStringLiteral("无法检查角色 %0:s 在数据库 %1:s 中的权限:%2:s"),
                      {role, Database, QString::fromUtf8(e.what())});
    }
}

// An empty script means the template from the resource library; a given one is used in its place.
bool TServerAccountBookElement::CreateBookDatabase(const PgLogin &login, const QString &database,
                                                   QString &error, const QByteArray &script)
{
    const QByteArray text =
        script.isEmpty() ? LoadResourceData(QStringLiteral("schema/postgresql.sql")) : script;
    return CreatePgDatabase(login, database, text, error);
}

} // namespace zq
