#pragma once
#include <QByteArray>
#include <QString>

namespace zq {

// MD5 (RFC 1321) of exactly the given bytes: no terminator, no conversion. 16 bytes.
QByteArray MD5String(const QByteArray &bytes);

// The 16 digest bytes in order as 32 lower-case hexadecimal digits, high nibble first.
QString MD5DigestToHex(const QByteArray &digest);

// Digest text of a text held in the GBK code page, as stored password digests are made.
QString MD5GbkText(const QString &text);

} // namespace zq
