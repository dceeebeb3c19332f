#pragma once
// The server account book: a PostgreSQL database named by the address "SRV:<server>|<database>"
// (server = host[:port] or a socket folder), with an asynchronous connect that reports
// progress, a keep-alive that reconnects a lost session, and the server's dialect.
#include <optional>

#include <QElapsedTimer>

#include "AccountBook.h"
#include "PgConnection.h"

namespace zq {

class TPgConnection;

struct IServerAccountBookElement : virtual ISqlAccountBookElement
{
    ZQ_IID(ISqlAccountBookElement, "{F866613D-A587-4659-9AB9-3DC86E1BB4C8}")
};

class TServerAccountBookElement : public TSqlAccountBookElement,
                                  public IServerAccountBookElement,
                                  public IContextMenuAble
{
    ZQ_INTERFACES(TSqlAccountBookElement, IServerAccountBookElement, ISqlDataConn, IContextMenuAble)
public:
    TServerAccountBookElement() = default;

    // Server and database of an address "SRV:server|database"; the database is "za10Data"
    // when the address names none. False when it is no server address.
    static bool ParseAddress(const QString &address, QString &server, QString &database);
    // The session parameters of the fields below.
    PgLogin LoginParameters() const;

    QString GetHint() override { return Server; }
    Ref<ISqlDataConn> GetSqlDataConn() override;
    TDateTime GetServerTime() override;
    HResult WriteLoginLog(IAccountElement *user) override { return WriteLoginRow(user, true, false); }
    HResult WriteLogoutLog() override { return WriteLoginRow(nullptr, false, false); }
    bool IsReadOnly() override { return forceReadOnly_; }
    // A book that lacks what the program needs is only read: the server refuses every write of
    // the session.
    void SetForceReadOnly(bool value);
    Ref<TDbConnection> CreateConnection() override;
    bool Connect(IProgressTaskCallback *progress) override;
    // The session was lost and is not back yet (the keep-alive reconnects it).
    bool IsSessionLost() override;
    const TSqlDialect &GetDialect() override { return TSqlDialect::Of(TSqlEngine::Server); }
    void UpdateOnlineStatus() override;
    QString GetAccountBookAddress() override;
    void EnsureConnected() override;

    // The whole text runs as one transaction that stops and rolls back at the first error.
    HResult ExecuteBatch(const QString &batch) override;

    HResult GetMenuItems(TMenuItemDynArray &items, const Guid &context, TNotifyEvent onChanged) override;

    QString className() const override { return QStringLiteral("TMsSqlAccountBookElement"); }

    // After Connect: whether the session is open, and why not when it is not.
    bool IsSessionOpen();
    QString LastConnectError();
    // The last connect failed for want of a password / after a password was sent.
    bool ConnectNeedsPassword();
    bool ConnectUsedPassword();
    // Whether the role may do what the program does in this book: empty when it may, else the
    // reason in the user's words (not a book, no use of its schema, rights missing on tables).
    QString CheckAccess();

    // Builds a new book database from the template script of the resource library (or the
    // given script); false with a reason when it cannot.
    static bool CreateBookDatabase(const PgLogin &login, const QString &database, QString &error,
                                   const QByteArray &script = {});

    // Shown while connecting instead of the server; empty unless a creator sets it.
    QString DisplayName;
    QString Server;
    QString Database;
    QString ApplicationName;
    QString Password;
    QString UserID;
    // 1: operating-system identity; anything else: role and password.
    uint8_t LoginKind = 0;
    // libpq's sslmode (empty: "prefer") and the root certificate for verify-ca / verify-full.
    QString SslMode;
    QString SslRootCert;
    // How long Connect (and a reconnect) waits before it gives up.
    int ConnectTimeoutMs = 10000;
    // How long one step of the keep-alive looks at a reconnect in progress.
    static constexpr int ReconnectLookMs = 100;

protected:
    Ref<TDbConnection> NewConnectionObject() override;

private:
    TPgConnection *pgConnection();
    QString connectCaption() const;
    // After a lost session: the reconnect the keep-alive tries, started and then carried on over its
    // steps; a password the server refuses is asked for again once, never retried as it stands.
    void startReconnect(TPgConnection *connection);
    void stepReconnect(TPgConnection *connection);
    void endReconnect(TPgConnection *connection);
    void askNewPassword(TPgConnection *connection);
    // The question and what its answer makes of the connection and the password file.
    void settleNewPassword(TPgConnection *connection);
    TNotifyEvent menuNotify_;
    struct TReconnect
    {
        Ref<IProgressTaskCallback> progress; // the first try's window; none for the quiet ones
        QElapsedTimer clock;
    };
    std::optional<TReconnect> reconnect_;
    // A reconnect failed and was told: the next ones go on without a window or a notice.
    bool quietReconnect_ = false;
    // The refused password was asked about: not again until the session is back.
    bool passwordAsked_ = false;
    bool stepping_ = false;
    bool forceReadOnly_ = false;
};

} // namespace zq
