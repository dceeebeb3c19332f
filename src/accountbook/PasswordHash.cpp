/*
 * Makes password hashes and checks typed passwords against stored values. HashPassword writes
 * scheme, iteration count, salt and key into one text, and parseHash takes that text apart again,
 * so VerifyPassword can repeat the derivation with the stored parameters. A stored value that does
 * not parse as a hash is compared in the older form the caller names, and a match there is
 * reported separately.
 */
#include "PasswordHash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

#include <openssl/evp.h>

#include "framework/comm/Digest.h"

namespace zq {

namespace {

constexpr char Scheme[] = "pbkdf2-sha256";
constexpr int SaltBytes = 16;
constexpr int KeyBytes = 32;
// Far above any work factor we write; a larger count in a row is refused rather than letting
// one crafted row stall the login for minutes.
constexpr int MaxIterations = 10000000;
int g_iterations = 100000;

struct ParsedHash
{
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

bool parseHash(const QString &text, ParsedHash &out)
{
    const QStringList parts = text.split(QLatin1Char('$'));
    // Base64 has no dollar sign, so a text written by HashPassword splits into exactly four parts.
    if (parts.size() != 4 || parts[0] != QLatin1String(Scheme))
        return false;
    bool ok = false;
    out.iterations = parts[1].toInt(&ok);
    if (!ok || out.iterations < 1 || out.iterations > MaxIterations)
        return false;
    // Decoding stops at a bad character instead of skipping it, so a damaged salt or key is
    // refused rather than read as different bytes.
    const auto salt =
        QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto key =
        QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !key || salt.decoded.isEmpty() || key.decoded.size() != KeyBytes)
        return false;
    out.salt = salt.decoded;
    out.key = key.decoded;
    return true;
}

// The same key as Qt's derivation gives, in a fifth of its time: the login waits for it.
QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray text = password.toUtf8();
    QByteArray key(KeyBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(text.constData(), int(text.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), KeyBytes,
                          reinterpret_cast<unsigned char *>(key.data())) == 1)
        return key;
    // Reached only when OpenSSL reports failure; the inputs are the same, so hashes from either
    // path can be compared.
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, text, salt, iterations, KeyBytes);
}

// Compares without stopping at the first difference.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Differences are gathered with OR over the whole length, so the time taken does not tell
    // where the first one is.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

QString HashPassword(const QString &password)
{
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    // The salt is filled as 32-bit words, 16 / 4 = 4 of them, so SaltBytes must stay a multiple of
    // 4.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), SaltBytes / 4);
    const int iterations = g_iterations;
    // With 100000 iterations the text has 90 characters: 13 for the scheme, 6 for the count, 24
    // for the salt, 44 for the key and 3 separators.
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(Scheme))
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()),
             QString::fromLatin1(derive(password, salt, iterations).toBase64()));
}

bool IsPasswordHash(const QString &text)
{
    ParsedHash parsed;
    return parseHash(text, parsed);
}

PasswordMatch VerifyPassword(const QString &password, const QVariant &storedValue, LegacyPassword legacy)
{
    if (!storedValue.isValid() || storedValue.isNull())
        return PasswordMatch::NoMatch;
    const QString stored = storedValue.toString();
    ParsedHash parsed;
    if (parseHash(stored, parsed))
        return sameBytes(derive(password, parsed.salt, parsed.iterations), parsed.key)
                   ? PasswordMatch::Match
                   : PasswordMatch::NoMatch;
    switch (legacy) {
    case LegacyPassword::Plain:
        return sameBytes(password.toUtf8(), stored.toUtf8()) ? PasswordMatch::LegacyMatch
                                                             : PasswordMatch::NoMatch;
    case LegacyPassword::Md5: {
        // The digest is compared as text; the stored one is trimmed and lowered first, so padding
        // or upper-case digits do not prevent a match.
        const QString digest = MD5GbkText(password);
        return sameBytes(digest.toLatin1(), stored.trimmed().toLower().toLatin1())
                   ? PasswordMatch::LegacyMatch
                   : PasswordMatch::NoMatch;
    }
    }
    return PasswordMatch::NoMatch;
}

void SetPasswordHashIterations(int iterations)
{
    // Kept within the range parseHash accepts, so new hashes can be read back: 0 becomes 1, and
    // 20000000 becomes 10000000.
    g_iterations = qBound(1, iterations, MaxIterations);
}

} // namespace zq
