/*
 * Reads the PostgreSQL connection text from the file named by ZQ_PG_INFO; empty when unset or
 * unreadable.
 */
#include "PgTest.h"

#include <QFile>

namespace zq::test {

QString pgConnInfo()
{
    const QString path = qEnvironmentVariable("ZQ_PG_INFO");
    if (path.isEmpty())
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).trimmed();
}

} // namespace zq::test
