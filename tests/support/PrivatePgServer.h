#pragma once
// A PostgreSQL cluster of the test's own, started with scripts/pg-test in a temporary folder, which
// the test may take down and bring back, or freeze and thaw (every process of the cluster stopped
// with SIGSTOP, as a server machine that hangs): the shared test server is never touched.
#include <QString>
#include <QTemporaryDir>

#include "accountbook/PgConnection.h"

namespace zq::test {

class PrivatePgServer
{
public:
    PrivatePgServer();
    ~PrivatePgServer();
    PrivatePgServer(const PrivatePgServer &) = delete;
    PrivatePgServer &operator=(const PrivatePgServer &) = delete;

    // Whether the cluster started; why not when it did not.
    bool Ok() const { return ok_; }
    QString Error() const { return error_; }
    // The superuser's login for the database named.
    PgLogin Login(const QString &database = QStringLiteral("postgres")) const;
    QString Server() const;
    // A new database built from the server template; empty with a test failure when it cannot be made.
    QString NewBookDatabase();

    // Stops the cluster (its sessions end) and starts it again on the same port.
    bool Halt();
    bool Start();
    // SIGSTOP / SIGCONT to the cluster's processes: connections are accepted by the system and
    // nothing answers them, until thawed.
    void Freeze();
    void Thaw();

private:
    bool script(const QString &command);
    QList<int> processes() const;
    QTemporaryDir dir_;
    QString folder_;
    PgLogin login_;
    bool ok_ = false;
    bool frozen_ = false;
    QString error_;
};

} // namespace zq::test
