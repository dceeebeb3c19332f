/*
 * Hashes bytes with MD5 and spells digests in hex; text is first encoded as GBK, so Chinese
 * characters digest differently than in UTF-8.
 */
#include "Digest.h"

#include <QCryptographicHash>
#include <QStringEncoder>

namespace zq {

QByteArray MD5String(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

QString MD5DigestToHex(const QByteArray &digest)
{
    return QString::fromLatin1(digest.toHex());
}

QString MD5GbkText(const QString &text)
{
    QStringEncoder enc("GBK");
    const QByteArray gbk = enc.encode(text);
    return MD5DigestToHex(MD5String(gbk));
}

} // namespace zq
