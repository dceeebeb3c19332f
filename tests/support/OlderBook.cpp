#include "OlderBook.h"

#include "accountbook/SchemaMend.h"

namespace zq::test {

QStringList FileBookRevision12()
{
    return {QStringLiteral("update DbOption set TxtValue='12' where IID='%1';")
                .arg(GUID_DbOptionViewsRevision.toString()),
            QStringLiteral("CREATE TEMP TABLE OldStock AS SELECT WareIID, StoreRoomIID, Qty FROM RWareStock "
                           "WHERE StoreRoomIID <> '';"),
            QStringLiteral("CREATE TEMP TABLE OldFigure AS SELECT * FROM RWareFigure;"),
            QStringLiteral("DROP VIEW RWareFigure;"),
            QStringLiteral("DROP TABLE RWareStock;"),
            QStringLiteral("CREATE TABLE RWareStock (WareIID CHAR(38) NOT NULL, StoreRoomIID CHAR(38) NOT "
                           "NULL, Qty INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (WareIID, StoreRoomIID)) "
                           "WITHOUT ROWID;"),
            QStringLiteral("CREATE INDEX IX_RWareStock_Room ON RWareStock (StoreRoomIID, WareIID);"),
            QStringLiteral("INSERT INTO RWareStock SELECT * FROM OldStock;"),
            QStringLiteral("CREATE TABLE RWareFigure (WareIID CHAR(38) NOT NULL PRIMARY KEY, InQty INTEGER "
                           "NOT NULL DEFAULT 0, InAmount INTEGER NOT NULL DEFAULT 0, OutQty INTEGER NOT NULL "
                           "DEFAULT 0, InRows INTEGER NOT NULL DEFAULT 0, LastIn DATETIME) WITHOUT ROWID;"),
            QStringLiteral("INSERT INTO RWareFigure SELECT * FROM OldFigure;"),
            QStringLiteral("DROP TABLE OldStock;"),
            QStringLiteral("DROP TABLE OldFigure;")};
}

} // namespace zq::test
