/*
 * Builds the SQL that takes a newly made book back to an older layout, one list for the SQLite
 * file book and one for the PostgreSQL server book. Neither function touches a database; the
 * caller runs the statements in the order given. Both lists set the stored revision number, turn
 * the view RWareFigure into a table filled with the view's own rows, and rebuild the price views
 * over it. Order matters, as rows are copied out before their source is dropped.
 */
#include "OlderBook.h"

#include "accountbook/SchemaMend.h"

#include <utility>

namespace zq::test {

// The rows wait in temp tables because the old view and table must go before tables of the same
// names can be created. Temp tables belong to one SQLite connection, so the whole list has to run
// on the same one. The copies back use SELECT * and match columns by position.
QStringList FileBookRevision12()
{
    // Quantities count ten-thousandths: a balance of 20000 divides evenly and shows as the integer
    // 2, while 25000 shows as 2.5. With InQty 20000 and InAmount 600000000 the price is 600000000
    // / 20000 / 10000 = 3. In QWareStoreAll a row with InRows 0 has a NULL price.
    return {
        QStringLiteral("update DbOption set TxtValue='12' where IID='%1';")
            .arg(GUID_DbOptionViewsRevision.toString()),
        QStringLiteral("CREATE TEMP TABLE OldStock AS SELECT WareIID, StoreRoomIID, Qty FROM RWareStock "
                       "WHERE StoreRoomIID <> '';"),
        QStringLiteral("CREATE TEMP TABLE OldFigure AS SELECT * FROM RWareFigure;"),
        QStringLiteral("DROP VIEW RWareFigure;"), QStringLiteral("DROP TABLE RWareStock;"),
        QStringLiteral("CREATE TABLE RWareStock (WareIID CHAR(38) NOT NULL, StoreRoomIID CHAR(38) NOT "
                       "NULL, Qty INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (WareIID, StoreRoomIID)) "
                       "WITHOUT ROWID;"),
        QStringLiteral("CREATE INDEX IX_RWareStock_Room ON RWareStock (StoreRoomIID, WareIID);"),
        QStringLiteral("INSERT INTO RWareStock SELECT * FROM OldStock;"),
        QStringLiteral("CREATE TABLE RWareFigure (WareIID CHAR(38) NOT NULL PRIMARY KEY, InQty INTEGER "
                       "NOT NULL DEFAULT 0, InAmount INTEGER NOT NULL DEFAULT 0, OutQty INTEGER NOT NULL "
                       "DEFAULT 0, InRows INTEGER NOT NULL DEFAULT 0, LastIn DATETIME) WITHOUT ROWID;"),
        QStringLiteral("INSERT INTO RWareFigure SELECT * FROM OldFigure;"),
        // The views of the weighted price as they were, over the figures' table.
        QStringLiteral("DROP VIEW QWareStoreAll;"),
        QStringLiteral("CREATE VIEW QWareStoreAll AS SELECT WareIID, CASE WHEN (InQty - OutQty) % 10000 = 0 "
                       "THEN (InQty - OutQty) / 10000 ELSE (InQty - OutQty) / 10000.0 END AS Amount, CASE "
                       "WHEN InRows > 0 THEN CASE WHEN InQty = 0 THEN 0 ELSE InAmount * 1.0 / InQty / 10000 "
                       "END END AS PerPrice FROM RWareFigure;"),
        QStringLiteral("DROP VIEW QWareInFigure;"),
        QStringLiteral("CREATE VIEW QWareInFigure AS SELECT WareIID, CASE WHEN InQty = 0 THEN 0 ELSE "
                       "InAmount * 1.0 / InQty / 10000 END AS PerPrice, LastIn FROM RWareFigure WHERE InRows "
                       "> 0;"),
        QStringLiteral("DROP VIEW QTotalStockPrice;"),
        QStringLiteral("CREATE VIEW QTotalStockPrice AS SELECT coalesce(sum(round((InQty - OutQty) / 10000.0 "
                       "* CASE WHEN InQty = 0 THEN 0 ELSE InAmount * 1.0 / InQty / 10000 END, 4)), 0) AS "
                       "Value FROM RWareFigure;"),
        QStringLiteral("DROP VIEW QStockPrice;"), QStringLiteral("DROP TABLE OldStock;"),
        QStringLiteral("DROP TABLE OldFigure;")};
}

// Renaming the view frees its name for the table, but the views that read it follow the rename,
// since PostgreSQL ties them to the object and not to the name. The DO block therefore rewrites
// their text to name the table; otherwise DROP VIEW RWareFigureView would be refused.
QStringList ServerBookRevision17()
{
    // Each entry must be sent whole, as the DO block and the function bodies hold semicolons of
    // their own. The views that read the stock columns go first, because DROP COLUMN without
    // CASCADE fails while a view still uses one.
    QStringList out = {
        QStringLiteral("update DbOption set TxtValue='17' where IID='%1';")
            .arg(GUID_DbOptionViewsRevision.toString()),
        QStringLiteral("ALTER VIEW RWareFigure RENAME TO RWareFigureView;"),
        QStringLiteral(
            "CREATE TABLE RWareFigure (WareIID varchar(38) NOT NULL PRIMARY KEY, InQty numeric NOT NULL "
            "DEFAULT 0, InAmount numeric NOT NULL DEFAULT 0, OutQty numeric NOT NULL DEFAULT 0, InRows "
            "integer NOT NULL DEFAULT 0, LastIn timestamp(3)) WITH (fillfactor = 70);"),
        QStringLiteral("INSERT INTO RWareFigure SELECT * FROM RWareFigureView;"),
        // The views over the figures read the table again.
        QStringLiteral(
            "DO $$ DECLARE v regclass; BEGIN FOR v IN SELECT DISTINCT r.ev_class::regclass FROM pg_depend "
            "d JOIN pg_rewrite r ON r.oid = d.objid WHERE d.classid = 'pg_rewrite'::regclass AND "
            "d.refobjid = 'rwarefigureview'::regclass AND r.ev_class <> 'rwarefigureview'::regclass "
            "LOOP EXECUTE format('CREATE OR REPLACE VIEW %s AS %s', v, replace(pg_get_viewdef(v), "
            "'rwarefigureview', 'rwarefigure')); END LOOP; END $$;"),
        QStringLiteral("DROP VIEW RWareFigureView;"),
        QStringLiteral("DELETE FROM RWareStock WHERE StoreRoomIID = '';"),
        // The views of the weighted price as they were, over the figures' table.
        QStringLiteral(
            "CREATE OR REPLACE VIEW QWareStoreAll AS SELECT WareIID, InQty - OutQty AS Amount, CASE "
            "WHEN InRows > 0 THEN Fn_WeightedPrice(InQty, InAmount) END AS PerPrice FROM RWareFigure;"),
        QStringLiteral(
            "CREATE OR REPLACE VIEW QWareInFigure AS SELECT WareIID, Fn_WeightedPrice(InQty, InAmount) "
            "AS PerPrice, LastIn FROM RWareFigure WHERE InRows > 0;"),
        QStringLiteral(
            "CREATE OR REPLACE VIEW QTotalStockPrice AS SELECT coalesce(sum(round((InQty - OutQty) * "
            "Fn_WeightedPrice(InQty, InAmount), 4)), 0) AS Value FROM RWareFigure;"),
        // A room's stock without what the room received.
        QStringLiteral("DROP VIEW Fn_WareStorageByStoreRoom CASCADE;"),
        QStringLiteral("DROP VIEW QStockPrice;"),
        QStringLiteral("ALTER TABLE RWareStock DROP COLUMN InQty, DROP COLUMN InAmount, DROP COLUMN OutQty, "
                       "DROP COLUMN InRows, DROP COLUMN LastIn, DROP COLUMN FirstIn;"),
        QStringLiteral("CREATE VIEW Fn_WareStorageByStoreRoom AS SELECT WareIID, StoreRoomIID, Amount FROM "
                       "RWareStock WHERE StoreRoomIID <> '';"),
        QStringLiteral("CREATE FUNCTION Fn_WareStorageByStoreRoom() RETURNS SETOF Fn_WareStorageByStoreRoom "
                       "LANGUAGE sql STABLE AS $$ SELECT * FROM Fn_WareStorageByStoreRoom $$;"),
        QStringLiteral("CREATE FUNCTION TRF_RWareStock_Apply() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                       "RETURN NULL; END $$;"),
        QStringLiteral("CREATE FUNCTION TRF_RWareFigure_Apply() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                       "RETURN NULL; END $$;")};
    // Follows the list because CREATE TRIGGER needs its function to exist. Two tables times three
    // operations, each with one drop and two creates, add 18 statements.
    for (const char *table : {"RWareIn", "RWareOut"}) {
        const QString t = QLatin1String(table);
        for (const char *op : {"Insert", "Delete", "Update"}) {
            const QString o = QLatin1String(op);
            out << QStringLiteral("DROP TRIGGER TR_%1_Rows%2 ON %1;").arg(t, o);
            // Insert on RWareIn gives TR_RWareIn_Insert and TR_RWareIn_FigureInsert. PostgreSQL
            // fires triggers of one event in name order, so the figure trigger runs first in each
            // pair; a plain Delete would sort ahead of FigureDelete, while StockDelete sorts after
            // it.
            const QString kind = o == QLatin1String("Delete") ? QStringLiteral("StockDelete") : o;
            for (const auto &[name, function] :
                 {std::pair{kind, QStringLiteral("TRF_RWareStock_Apply")},
                  std::pair{QStringLiteral("Figure") + o, QStringLiteral("TRF_RWareFigure_Apply")}})
                out << QStringLiteral("CREATE TRIGGER TR_%1_%2 AFTER %3 ON %1 FOR EACH STATEMENT EXECUTE "
                                      "FUNCTION %4();")
                           .arg(t, name, o.toUpper(), function);
        }
    }
    return out;
}

} // namespace zq::test
