/*
 * Inserts three rows through SQLite, then edits the closed database's raw bytes so that one index
 * key no longer matches its row. The bytes returned include that edit.
 */
#include "DamagedBook.h"

#include <sqlite3.h>

#include <QFile>

#include "accountbook/SqliteConnection.h"

namespace zq::test {

QByteArray DamageIndexEntry(const QString &file)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK)
        return {};
    const bool filled =
        sqlite3_exec(
            db, "insert into DbValue(IID,FdName) values ('idx-0001','a'),('idx-0002','b'),('idx-0003','c')",
            nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    QFile f(file);
    if (!filled || !f.open(QIODevice::ReadWrite))
        return {};
    QByteArray data = f.readAll();
    const qsizetype pageSize = ReadBookHeader(data.left(100)).pageSize;
    // Zero would divide by zero in the page arithmetic below.
    if (pageSize == 0)
        return {};
    for (qsizetype at = data.indexOf("idx-0003"); at >= 0; at = data.indexOf("idx-0003", at + 1)) {
        const qsizetype page = at / pageSize;
        // The key also stands in the table's own page, which must stay intact. The page type is a
        // page's first byte, except on page 0, where the 100-byte file header precedes it.
        if (quint8(data[page * pageSize + (page == 0 ? 100 : 0)]) == 0x0A) { // a leaf page of an index
            // Only that byte is written: a session elsewhere keeps the file open.
            data[at + 4] = '9';
            if (!f.seek(at + 4) || f.write("9", 1) != 1)
                return {};
            return data;
        }
    }
    return {};
}

} // namespace zq::test
