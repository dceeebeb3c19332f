/*
 * Turns the error text of a failed server connect into a sentence for the user and keeps passwords
 * in libpq's password file. The two halves share no state beyond the login passed in. For the
 * file, a login is reduced to a key of its first four fields in escaped form, and that key is
 * compared with the same part of each stored line. Storing and removing a password both go through
 * one routine that filters out the matching lines and replaces the whole file, so other entries
 * and comment lines are carried over.
 */
#include "ServerLogin.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>

#include "BookFileTools.h"
#include "framework/comm/Format.h"

namespace zq {

namespace {
Q_LOGGING_CATEGORY(serverLog, "zq.failure")
}

namespace {

// The server as messages show it: host "db" with port "5433" gives "db:5433", and an empty host
// shows as "localhost". Nothing is escaped here, so this text is no substitute for the key that
// keyOf builds.
QString serverOf(const PgLogin &login)
{
    QString server = login.host.isEmpty() ? QStringLiteral("localhost") : login.host;
    if (!login.port.isEmpty())
        server += QLatin1Char(':') + login.port;
    return server;
}

bool has(const QString &text, const char *part)
{
    return text.contains(QLatin1String(part), Qt::CaseInsensitive);
}

// One field of a password-file line: ":" and "\" are escaped with "\".
QString escapeField(const QString &value)
{
    // The backslash itself must be escaped too, or a value ending in one would swallow the
    // separator after it. For example, a:b becomes a\:b.
    QString out;
    for (QChar c : value) {
        if (c == QLatin1Char(':') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// The first four fields of a line, still escaped; empty for comments and odd lines.
QString lineKey(const QString &line)
{
    // A comment line yields the empty key. Since keyOf joins four fields with colons, its result
    // is never empty, so comments can neither match a login nor be removed by rewrite.
    if (line.startsWith(QLatin1Char('#')))
        return {};
    int fields = 0;
    for (int i = 0; i < line.size(); ++i) {
        // An escaped character is stepped over together with its backslash, so \: inside a field
        // does not count as a separator.
        if (line[i] == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        // The fourth bare colon ends the role field: "db:5432:book:ann:pw" gives
        // "db:5432:book:ann". The password after it is never looked at.
        if (line[i] == QLatin1Char(':') && ++fields == 4)
            return line.left(i);
    }
    return {};
}

// Must produce the same escaped form that lineKey cuts from a stored line, as the two are compared
// as plain text. Without host and port, database "book" and role "ann" give
// "localhost:*:book:ann"; the "*" is libpq's wildcard for any port.
QString keyOf(const PgLogin &login)
{
    const QString host = login.host.isEmpty() ? QStringLiteral("localhost") : login.host;
    const QString port = login.port.isEmpty() ? QStringLiteral("*") : login.port;
    return QStringList{escapeField(host), escapeField(port), escapeField(login.database),
                       escapeField(login.user)}
        .join(QLatin1Char(':'));
}

// Rewrites the password file without the lines of key, adding newLine when it is not empty.
bool rewrite(const QString &key, const QString &newLine, QString &error)
{
    const QString path = PasswordFilePath();
    QStringList lines;
    QFile in(path);
    if (in.exists()) {
        // A file that exists but cannot be read stops the rewrite here; going on would replace it
        // with one that has lost all its other entries.
        if (!in.open(QIODevice::ReadOnly)) {
            error = Format(QStringLiteral("无法读取密码文件 %0:s:%1:s"), {path, FileFailureReason(in)});
            return false;
        }
        // Splitting text that ends in a line break yields an empty last piece; dropping empty
        // lines keeps blank lines from piling up with each rewrite.
        for (const QString &line : QString::fromUtf8(in.readAll()).split(QLatin1Char('\n')))
            if (!line.isEmpty() && lineKey(line) != key)
                lines << line;
    }
    if (!newLine.isEmpty())
        lines << newLine;
    // PGPASSFILE may name a folder that does not exist yet. A failure here is not checked, as
    // opening the file below then fails and reports it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the real one only on commit, so each early
    // return leaves the old password file untouched.
    QSaveFile out(path);
    // libpq ignores a password file that others may read.
    if (!out.open(QIODevice::WriteOnly) ||
        !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        error = Format(QStringLiteral("无法写入密码文件 %0:s:%1:s"), {path, FileFailureReason(out)});
        return false;
    }
    // The permissions are already narrowed when the passwords are written. With no lines left the
    // file becomes empty rather than being deleted.
    out.write(lines.isEmpty() ? QByteArray() : (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    if (!out.commit()) {
        error = Format(QStringLiteral("无法写入密码文件 %0:s:%1:s"), {path, FileFailureReason(out)});
        return false;
    }
    return true;
}

} // namespace

// Judges by the wording alone, so the caller must know that a password was really sent.
bool IsPasswordRefused(const QString &engineText)
{
    return has(engineText, "password authentication failed") || has(engineText, "authentication failed") ||
           has(engineText, "密码认证失败") || has(engineText, "认证失败");
}

QString ServerConnectFailureReason(const QString &engineText, const PgLogin &login)
{
    const QString server = serverOf(login);
    // An operating-system login shows a fixed phrase in place of a role name, since login.user
    // need not say who connected.
    const QString role = login.osLogin ? QStringLiteral("(操作系统身份)") : login.user;
    const QString &t = engineText;
    QString reason;
    // The first matching test wins, so specific phrases must stand before general ones. A text
    // with both "SSL error" and "certificate verify failed" gets the certificate reason because
    // the bare "SSL" test comes later; moved up, it would hide that reason.
    if (t.isEmpty())
        reason = Format(QStringLiteral("无法连接服务器 %s。"), {server});
    else if (has(t, "connect cancelled"))
        reason = QStringLiteral("连接已取消。");
    else if (has(t, "could not translate host name") || has(t, "Name or service not known") ||
             has(t, "nodename nor servname") || has(t, "Temporary failure in name resolution"))
        reason = Format(QStringLiteral("找不到服务器 %s:这个名称无法解析为地址,请检查服务器名称或 IP 地址。"),
                        {server});
    else if (has(t, "Connection refused"))
        reason = Format(
            QStringLiteral("服务器 %s 拒绝连接:该地址和端口上没有运行数据库服务,或者防火墙挡住了连接。"),
            {server});
    else if (has(t, "timeout expired") || has(t, "timed out") || has(t, "No route to host") ||
             has(t, "Network is unreachable"))
        reason =
            Format(QStringLiteral("连接服务器 %s 超时:服务器没有应答,请检查网络和服务器地址。"), {server});
    else if (has(t, "password authentication failed") || has(t, "authentication failed"))
        reason =
            Format(QStringLiteral(
                       "角色或密码不正确:服务器不接受角色 %0:s 和所给的密码(也可能服务器上没有这个角色)。"),
                   {role});
    else if (has(t, "no password supplied"))
        reason = Format(QStringLiteral("服务器要求角色 %0:s 的密码,但没有输入密码。"), {role});
    else if (has(t, "role \"") && has(t, "does not exist"))
        reason = Format(QStringLiteral("服务器上没有角色 %0:s。"), {role});
    else if (has(t, "database \"") && has(t, "does not exist"))
        reason = Format(QStringLiteral("服务器 %0:s 上没有数据库 %1:s。"), {server, login.database});
    else if (has(t, "permission denied for database") || has(t, "CONNECT privilege"))
        reason = Format(QStringLiteral("角色 %0:s 没有连接数据库 %1:s 的权限。"), {role, login.database});
    else if (has(t, "no pg_hba.conf entry"))
        // Access rules name their databases: a mistyped name meets no rule, and the server says
        // nothing of whether the database exists.
        reason = Format(QStringLiteral("服务器不允许本机以角色 %0:s 连接数据库 %1:s(服务器的访问规则 "
                                       "pg_hba.conf 中没有相应的条目)。\r\n\r\n请先检查选项中的数据库名称 "
                                       "%1:s 是否拼写正确:服务器上可能没有这个数据库。名称无误时,"
                                       "请数据库管理员为本机添加访问规则。"),
                        {role, login.database});
    else if (has(t, "Peer authentication failed") || has(t, "Ident authentication failed"))
        reason = Format(QStringLiteral("操作系统身份验证失败:本机用户与角色 %0:s 不符。"), {role});
    else if (has(t, "invalid sslmode"))
        reason = QStringLiteral("选项中的 SSL 模式无效。");
    else if (has(t, "server does not support SSL"))
        reason = QStringLiteral("服务器不支持 SSL 加密连接,而选项中的 SSL 模式要求加密。");
    else if (has(t, "root certificate file") || has(t, "could not read root certificate"))
        reason = QStringLiteral("找不到用来验证服务器的根证书文件,请在选项中指定办公室的根证书。");
    else if (has(t, "certificate verify failed") || has(t, "does not match host name") ||
             has(t, "certificate"))
        reason =
            QStringLiteral("服务器的证书没有通过验证:证书不是办公室的根证书签发的,或者与服务器名称不符。");
    else if (has(t, "SSL"))
        reason = QStringLiteral("建立 SSL 加密连接失败。");
    else if (has(t, "too many clients") || has(t, "too many connections") ||
             has(t, "remaining connection slots"))
        reason = Format(QStringLiteral("服务器 %s 的连接数已满,请稍后再试。"), {server});
    else if (has(t, "starting up") || has(t, "shutting down") || has(t, "in recovery"))
        reason = Format(QStringLiteral("服务器 %s 正在启动或关闭,请稍后再试。"), {server});
    else
        reason = Format(QStringLiteral("无法连接服务器 %s。"), {server});
    // The server's own words go to the log, not onto the screen.
    if (!t.isEmpty())
        qCWarning(serverLog, "%s: %s", qUtf8Printable(reason), qUtf8Printable(t.trimmed()));
    return reason;
}

QString PasswordFilePath()
{
    // A variable that is set but empty counts as unset and leads to the file in the home folder.
    const QString env = qEnvironmentVariable("PGPASSFILE");
    return env.isEmpty() ? QDir::home().filePath(QStringLiteral(".pgpass")) : env;
}

bool RememberPasswordInFile(const PgLogin &login, const QString &password, QString &error)
{
    // The file holds one entry per line and escapeField leaves line breaks as they are, so such a
    // password would split its entry in two.
    if (password.contains(QLatin1Char('\n')) || password.contains(QLatin1Char('\r'))) {
        error = QStringLiteral("密码中有换行符,无法保存到密码文件。");
        return false;
    }
    const QString key = keyOf(login);
    return rewrite(key, key + QLatin1Char(':') + escapeField(password), error);
}

bool HasPasswordInFile(const PgLogin &login)
{
    // A missing or unreadable file counts as holding no password. Wildcards are not expanded: a
    // line "*:*:*:ann:pw" does not count for a login with a named host, even though libpq would
    // use it.
    QFile in(PasswordFilePath());
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QString key = keyOf(login);
    for (const QString &line : QString::fromUtf8(in.readAll()).split(QLatin1Char('\n')))
        if (lineKey(line) == key)
            return true;
    return false;
}

bool ForgetPasswordInFile(const PgLogin &login, QString &error)
{
    // An empty new line makes rewrite only remove. Finding no matching entry is still a success,
    // and the file is written anew even then.
    return rewrite(keyOf(login), QString(), error);
}

} // namespace zq
