#pragma once
// Stored passwords: a salted, slow PBKDF2-SHA256 hash whose parameters travel with it, in the
// form "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>". Older books hold the password
// itself (file books) or its unsalted MD5 digest (server books); those values are accepted only
// to let the user log in once, after which the caller replaces them by the hash.
#include <QString>
#include <QVariant>

namespace zq {

// What a typed password has to do with a stored value.
enum class PasswordMatch {
    NoMatch,
    Match,       // the stored value is a current hash of this password
    LegacyMatch, // the stored value is an old form of this password: replace it
};

// The kind of old value a column may hold.
enum class LegacyPassword {
    Plain, // the password as typed (file books)
    Md5,   // 32 lower-case hex digits of MD5 over the password's GBK bytes (server books)
};

// A new stored value for the password with a fresh random salt.
QString HashPassword(const QString &password);

// True when text has the form HashPassword writes (it need not be of any given password).
bool IsPasswordHash(const QString &text);

// A Null or invalid stored value never matches: a user without a stored password cannot log
// in until one is set. An empty password matches an empty plain value or the MD5 of the empty
// text (the built-in administrator of a new book).
PasswordMatch VerifyPassword(const QString &password, const QVariant &stored, LegacyPassword legacy);

// Work factor for new hashes. Stored hashes keep theirs, so lowering it affects new values
// only (the tests lower it to keep them quick).
void SetPasswordHashIterations(int iterations);

} // namespace zq
