#pragma once
// The server account book's session: one PostgreSQL database through libpq. Connection
// parameters travel as keyword/value arrays, never as a pasted connection string, so no typed
// value can add or change a parameter.
#include <optional>

#include <QHash>
#include <QString>

#include "DbConnection.h"
#include "framework/comm/DbError.h"

struct pg_conn;
struct pg_result;

namespace zq {

// What a session connects to. host is a name, an address or a socket folder; an empty
// password leaves it to the user's password file or service file.
struct PgLogin
{
    QString host;
    QString port;
    QString database;
    QString applicationName;
    // Operating-system identity (peer or GSS): no role name and no password are sent.
    bool osLogin = false;
    QString user;
    QString password;
    // A service of the user's service file; its values stand behind the ones above.
    QString service;
    // libpq's sslmode ("prefer" when empty) and the root certificate that verify-ca and
    // verify-full check the server against (libpq's own default file when empty).
    QString sslMode;
    QString sslRootCert;
};

class TPgChunkRecordset;

class TPgConnection : public TDbConnection
{
public:
    ~TPgConnection() override;

    // Closes an open session when the target changes. The connection string becomes a
    // description without the password, for comparisons and messages.
    void SetLogin(const PgLogin &login);
    const PgLogin &Login() const { return login_; }
    static QString Describe(const PgLogin &login);
    // Connection strings are compared exactly (database names may differ only in case).
    bool SameConnectionString(const QString &a, const QString &b) const override { return a == b; }

    // Waits for the connection (at most ConnectLimitMs, running nothing else of the program);
    // throws SqlError when it fails.
    void Open() override;
    bool IsConnected() override;
    void Close() override;

    // Asynchronous connect: StartConnect returns at once; PollConnect advances it, waiting at
    // most waitMs for the socket, and answers whether it is still connecting. A failed connect
    // ends closed, with the reason in the error list.
    void StartConnect();
    bool PollConnect(int waitMs = 10);
    bool IsConnecting() const { return connecting_; }
    // Gives up a connect in progress; the session ends closed with why as its error.
    void CancelConnect(const QString &why = QStringLiteral("connect cancelled"));
    // Whether the last connect failed because the server asked for a password that was not
    // given, and whether it failed after a password was sent (then it was refused).
    bool ConnectNeedsPassword() const { return needsPassword_; }
    bool ConnectUsedPassword() const { return usedPassword_; }
    // Whether the server refused this password of the login (an empty one: the password file's) at
    // a connect: it is not sent again, and a connect with it fails at once as it did.
    bool RefusesPassword(const QString &password) const;

    // Sends a statement without waiting for or reading its result; the next statement
    // collects it first. Notices a lost connection (recorded as an error).
    void SendKeepAlive(const QString &sql);
    // Reads what the server sent; records an error when the connection is gone.
    void CheckAlive();

    // Runs the whole text as one simple query (statements separated by semicolons).
    int Execute(const QString &sql) override;
    // The same, answering the rows of the text's last statement that gave rows (null when none
    // did); when any statement fails, it fails as Execute does and no rows are answered.
    Ref<IRecordset> ExecuteReading(const QString &sql) override;
    // One statement; the rows are fetched completely.
    Ref<IRecordset> Query(const QString &sql) override;
    // One query read a thousand rows at a time through a cursor of a reading session of the same
    // login: the server plans for the first rows and sends what is read, and this session stays
    // free for the statements that come meanwhile. The rows are those committed when the query
    // starts. The reading sessions are kept open and reused (up to ReaderSessions at once, one
    // per list still being read); one whose server went away meanwhile is opened anew. Read whole
    // here instead inside a transaction (whose changes the list must show), while ReaderSessions
    // lists are still read that way, or when no reading session can be opened.
    Ref<IRecordset> QueryAsRead(const QString &sql) override;
    Ref<IRecordset> QueryBoundAsRead(const TBoundStatement &statement) override;
    static constexpr int ReaderSessions = 3;
    // The reading sessions open now (for tests and diagnostics).
    int OpenReaderSessions() const;
    int ExecuteBound(const TBoundStatement &statement) override;
    bool QueryBoundValue(const TBoundStatement &statement, QVariant &value) override;
    Ref<IRecordset> QueryBound(const TBoundStatement &statement) override;
    // On a session of its own beside this one (opened on first use and kept).
    bool QueryBoundValueApart(const TBoundStatement &statement, QVariant &value) override;
    void ForgetPrepared() override;
    void BeginTrans() override;
    void CommitTrans() override;
    void RollbackTrans() override;
    bool InTransaction() override;

    // A book that may only be read: every transaction of the session (from now on, and after a
    // reconnect) is read-only, so that the server refuses any write.
    void SetReadOnly(bool value);
    bool ReadOnly() const { return readOnly_; }

    // The server process of this session, 0 when not connected (for tests and diagnostics).
    int BackendPid() const;
    // The messages every session of this process sent the server and waited for since the start:
    // what an operation costs in round trips, whatever it does on each.
    static qint64 Exchanges();

    QString className() const override { return QStringLiteral("TPgConnection"); }

    // Limits every session works under: a row lock is waited for at most DbBusyLimitMs() (as set
    // when the session opens), a statement runs at most StatementTimeoutMs (StatementLimitMs, as
    // set when the session opens), and a server that stops answering, or whose process of this
    // session stops taking statements up while the server still answers, is given up after about
    // UnansweredMs (UnansweredLimitMs). Tests shorten both.
    static constexpr int StatementTimeoutMs = 300000;
    static constexpr int UnansweredMs = 15000;
    static constexpr int ConnectLimitMs = 10000;
    static int UnansweredLimitMs();
    static void SetUnansweredLimitMs(int ms);
    static int StatementLimitMs();
    static void SetStatementLimitMs(int ms);

private:
    friend class TPgChunkRecordset;
    [[noreturn]] void fail(const QString &what, const QString &detail, const pg_result *r = nullptr);
    // Sends the text and waits for its result, showing the progress window with a cancel button
    // when it takes long; null when the session was lost.
    pg_result *run(const QByteArray &sql, bool extended);
    // The same for what send sent (answering as PQsendQuery does). With rows, the last result that
    // gave rows goes there instead, and the answer is the first error or the last other result.
    pg_result *await(const std::function<int()> &send, pg_result **rows = nullptr);
    // Sends what send sends and hands each result the session reads to take (which owns it; null
    // ends a statement's answer) until take answers true; the wait is await's. False when nothing
    // could be sent.
    // heardSince: when the server last answered, if before the exchange (a keep-alive's answer).
    bool exchange(const std::function<int()> &send, const std::function<bool(pg_result *)> &take,
                  qint64 heardSince = 0);
    // The statement run with its values bound, its text prepared once for the session.
    pg_result *runBound(const TBoundStatement &statement);
    // The rows of a query's result, which it takes; a result that is not rows throws SqlError.
    Ref<IRecordset> rowsOf(pg_result *r);
    void finish();
    void notePasswordState();
    // A connect that failed: why goes to the error list, a refused password to refused_.
    void connectFailed();
    void setUpSession();
    void collectPending();
    void parameters(QList<QByteArray> &keys, QList<QByteArray> &values) const;
    // A new connection to the same server, started without waiting (null when it cannot start).
    pg_conn *startConnection() const;
    struct TParamArrays;

    PgLogin login_;
    pg_conn *conn_ = nullptr;
    bool connecting_ = false;
    bool ready_ = false;
    int pollState_ = 0;
    bool pending_ = false;
    // When the server last answered this session (a keep-alive's answer counts from when it was
    // sent: it is read a step later), and when the last keep-alive went out.
    qint64 heardAt_ = 0;
    qint64 keepAliveSentAt_ = 0;
    bool running_ = false;
    // When the server was last given up for not answering: a statement that follows at once does
    // not wait for a connect to the same silent server (the keep-alive reconnects later).
    qint64 silentAt_ = 0;
    bool needsPassword_ = false;
    struct TRefusal
    {
        QString password;
        QString message;
    };
    std::optional<TRefusal> refused_;
    // A reading session without an open cursor (a new one, not yet opened, when there are fewer
    // than ReaderSessions); null when all are reading.
    Ref<TPgConnection> freeReader();
    // On a reading session: begins its transaction, declares the cursor of select and fetches its
    // first rows in one exchange with the server; answers those rows. On any failure the
    // transaction is rolled back and SqlError thrown.
    pg_result *openCursor(const QByteArray &select, int rows, const QVariantList &values);
    static QByteArray fetchText(int rows);
    // The reading sessions of QueryAsRead, and (on a reading session) whether its cursor is open.
    QList<Ref<TPgConnection>> readers_;
    // The session of QueryBoundValueApart.
    Ref<TPgConnection> apart_;
    bool cursorOpen_ = false;
    bool usedPassword_ = false;
    bool readOnly_ = false;
    // The statements prepared on this session by their text; names are never used twice.
    QHash<QString, QByteArray> prepared_;
    quint64 preparedSerial_ = 0;
};

// The kind of a server error by its SQLSTATE.
TDbErrorKind PgErrorKind(const QByteArray &state, bool connectionBad);

// Builds a new book database named database on the server of login (which names an existing
// database to connect to first, "postgres" when empty) and runs script in it. Refuses an
// existing database; on failure the half-built database is dropped and error says why.
bool CreatePgDatabase(const PgLogin &login, const QString &database, const QByteArray &script,
                      QString &error);

} // namespace zq
