#pragma once
// What the user is told when a server book cannot be opened, and the password file in which a
// user may choose to keep a server password (libpq's own, readable by that user alone).
#include <QString>

#include "PgConnection.h"

namespace zq {

// The reason of a failed connect in the user's words, followed by the server's or the
// library's own text for details. engineText is the connection's error.
QString ServerConnectFailureReason(const QString &engineText, const PgLogin &login);

// Whether a failed connect that sent a password failed on that password.
bool IsPasswordRefused(const QString &engineText);

// $PGPASSFILE, else ~/.pgpass.
QString PasswordFilePath();
// Stores the password for the login's host, port, database and role in the password file,
// replacing an earlier line for the same four; the file is made readable by its owner alone.
// False with a reason when the file cannot be written.
bool RememberPasswordInFile(const PgLogin &login, const QString &password, QString &error);
// Whether the password file holds a line for exactly the login's host, port, database and role.
bool HasPasswordInFile(const PgLogin &login);
// Removes that line again (a stored password that the server refused).
bool ForgetPasswordInFile(const PgLogin &login, QString &error);

} // namespace zq
