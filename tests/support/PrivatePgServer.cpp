/*
 * Drives a PostgreSQL cluster through a bash script and through signals. The constructor has the
 * script start the cluster in a temporary folder and reads the login from the conninfo file found
 * there; Login and Server answer from that copy, also after Halt and Start. A failed script leaves
 * its output in error_. Freeze and Thaw look the processes up under /proc, so they need Linux. The
 * destructor thaws before it stops the cluster, and the folder goes last.
 */
#include "PrivatePgServer.h"

#include <csignal>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUuid>
#include <gtest/gtest.h>

#include "BookFixture.h"
#include "accountbook/ServerAccountBook.h"

namespace zq::test {

PrivatePgServer::PrivatePgServer()
{
    // The server runs as another user (postgres, when the tests run as root): it must reach its folder.
    QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                           QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                           QFileDevice::ExeOther);
    folder_ = dir_.filePath(QStringLiteral("pg"));
    if (!script(QStringLiteral("start")))
        return;
    QFile info(folder_ + QStringLiteral("/conninfo"));
    if (!info.open(QIODevice::ReadOnly)) {
        error_ = QStringLiteral("no conninfo");
        return;
    }
    // The file holds pairs parted by spaces: "port=5433" splits at index 4 into port and 5433.
    // trimmed() takes off a line break that ends the last pair.
    for (const QString &pair :
         QString::fromUtf8(info.readAll()).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int eq = int(pair.indexOf(QLatin1Char('=')));
        const QString key = pair.left(eq), value = pair.mid(eq + 1).trimmed();
        if (key == QLatin1String("host"))
            login_.host = value;
        else if (key == QLatin1String("port"))
            login_.port = value;
        else if (key == QLatin1String("user"))
            login_.user = value;
        else if (key == QLatin1String("password"))
            login_.password = value;
    }
    login_.applicationName = QStringLiteral("zqtest");
    ok_ = true;
}

PrivatePgServer::~PrivatePgServer()
{
    // Processes stopped by SIGSTOP act on no ordinary shutdown signal until continued, so a frozen
    // cluster has to run again before the script can stop it.
    Thaw();
    script(QStringLiteral("stop"));
}

bool PrivatePgServer::script(const QString &command)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), {QStringLiteral(ZQ_PG_TEST_SCRIPT), command, folder_});
    // A script still running after 90 seconds counts as failed, and the destructor of p then kills
    // bash. error_ keeps the last failure; a later success does not clear it.
    if (!p.waitForFinished(90000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error_ = command + QStringLiteral(": ") + QString::fromUtf8(p.readAll());
        return false;
    }
    return true;
}

PgLogin PrivatePgServer::Login(const QString &database) const
{
    PgLogin login = login_;
    login.database = database;
    return login;
}

QString PrivatePgServer::Server() const
{
    return login_.host + QLatin1Char(':') + login_.port;
}

QString PrivatePgServer::NewBookDatabase()
{
    const QString name = QStringLiteral("zqbook_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    QString error;
    if (!TServerAccountBookElement::CreateBookDatabase(Login(), name, error, PostgresTemplate())) {
        ADD_FAILURE() << "cannot build a book database: " << error.toStdString();
        return {};
    }
    return name;
}

bool PrivatePgServer::Halt()
{
    return script(QStringLiteral("halt"));
}

bool PrivatePgServer::Start()
{
    return script(QStringLiteral("start"));
}

QList<int> PrivatePgServer::processes() const
{
    // The postmaster (first line of its pid file) and every process it started.
    QFile pidFile(folder_ + QStringLiteral("/data/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return {};
    const int postmaster = QString::fromLatin1(pidFile.readLine()).trimmed().toInt();
    // Text that is not a number gives 0, and kill() takes 0 for the caller's own process group, so
    // it must not reach Freeze.
    if (postmaster <= 0)
        return {};
    QList<int> pids{postmaster};
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const int pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces, so read after its parenthesis.
        const QByteArray text = stat.readAll();
        // For "812 (postgres: a b) S 800 ..." the cut leaves "S 800 ...", so fields[1] is the
        // parent, 800.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toInt() == postmaster)
            pids << pid;
    }
    return pids;
}

void PrivatePgServer::Freeze()
{
    // The postmaster first, so that it starts no process while the others are stopped.
    for (int pid : processes())
        ::kill(pid, SIGSTOP);
    frozen_ = true;
}

void PrivatePgServer::Thaw()
{
    if (!frozen_)
        return;
    // Reversed, the fresh list puts the postmaster last, so its children have been continued when
    // it wakes.
    QList<int> pids = processes();
    std::reverse(pids.begin(), pids.end());
    for (int pid : pids)
        ::kill(pid, SIGCONT);
    frozen_ = false;
}

} // namespace zq::test
