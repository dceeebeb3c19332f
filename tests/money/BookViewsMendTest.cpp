// A book made by an older template, opened by this build on either engine: the views mended since
// are read from the resource library beside the program and replaced at login, once.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include "accountbook/SchemaMend.h"
#include "support/KeptFigures.h"
#include "support/OlderBook.h"
#include "support/LinesFixture.h"
#include "framework/comm/Format.h"
#include "framework/comm/TextUtils.h"
#include "masterdata/RecordHelpers.h"

namespace zq::test {
namespace {

class BookViewsMendTest : public LinesTest
{
protected:
    QString script() const
    {
        return QString::fromUtf8(GetParam() == Engine::Sqlite ? SqliteTemplate() : PostgresTemplate());
    }
    // The statement that makes the book one of an older revision.
    QString revisionSQL(int revision)
    {
        return QStringLiteral("update DbOption set TxtValue='%1' where IID=%2;")
            .arg(revision)
            .arg(lit(GUID_DbOptionViewsRevision));
    }
    // Makes the book one of an older revision, with the stand-ins of what that revision lacked.
    void becomeRevision(int revision, const QStringList &standIns = {})
    {
        run(conn->JoinStatements(QStringList{revisionSQL(revision)} + standIns));
    }
    // The rows of the statements, one line each, fields apart by a space.
    QStringList rowsOf(std::initializer_list<const char *> statements)
    {
        QStringList out;
        for (const char *sql : statements)
            for (Ref<IRecordset> rs = conn->OpenRecordset(QString::fromLatin1(sql)); rs && !rs->Eof();
                 rs->Next()) {
                QStringList fields;
                for (int i = 0; i < rs->FieldCount(); ++i)
                    fields << VarToStr(rs->Value(i));
                out << fields.join(u' ');
            }
        return out;
    }
    // Puts back the receivables view as books before the mend had it (the balance in place of the
    // opening amount), drops a view they did not have and forgets the revision.
    void makeOld()
    {
        QString old = TemplateViewStatement(script().toUtf8(), QStringLiteral("Fn_ReceiveAbleCustomer"));
        ASSERT_FALSE(old.isEmpty());
        old.replace(QRegularExpression(QStringLiteral("coalesce\\(c\\.ReceiveAble, 0\\)(::numeric)?")),
                    QStringLiteral("b.Amount"));
        ASSERT_TRUE(old.contains(QStringLiteral("b.Amount AS ReceiveAble")));
        QStringList batch;
        // The stock of every part summed over its rooms' rows, without its purchase price; on the
        // server the list's function returns that view's rows.
        if (GetParam() == Engine::Sqlite)
            batch << QStringLiteral("DROP VIEW Fn_ReceiveAbleCustomer;") << old
                  << QStringLiteral("DROP VIEW QWareStoreAll;")
                  << QStringLiteral(
                         "CREATE VIEW QWareStoreAll AS SELECT WareIID, CASE WHEN sum(Qty) % 10000 = 0 THEN "
                         "sum(Qty) / 10000 ELSE sum(Qty) / 10000.0 END AS Amount FROM RWareStock GROUP BY "
                         "WareIID;")
                  << QStringLiteral("DROP VIEW Fn_WareStorageByAll;");
        else
            batch << old.replace(QStringLiteral("CREATE VIEW"), QStringLiteral("CREATE OR REPLACE VIEW"))
                  << QStringLiteral("DROP VIEW QWareStoreAll CASCADE;")
                  << QStringLiteral("CREATE VIEW QWareStoreAll AS SELECT WareIID, sum(Amount) AS Amount "
                                    "FROM RWareStock GROUP BY WareIID;")
                  << QStringLiteral(
                         "CREATE FUNCTION Fn_WareAllStorage() RETURNS SETOF QWareStoreAll LANGUAGE "
                         "sql STABLE AS $$ SELECT * FROM QWareStoreAll $$;");
        batch << QStringLiteral(
            "CREATE VIEW Fn_WareStorageByAll AS SELECT WareIID, Amount FROM QWareStoreAll;");
        batch << QStringLiteral("DROP INDEX IX_RWareIn_Ware;")
              << QStringLiteral(
                     "CREATE INDEX IX_RWareIn_WareFigures ON RWareIn (WareIID, VrDate, Amount, PerPrice, "
                     "StoreRoomIID);")
              << QStringLiteral("CREATE INDEX IX_RWareOut_Ware ON RWareOut (WareIID, EstablishTime);")
              << QStringLiteral("DROP VIEW QWareInUse;")
              << QStringLiteral("delete from DbOption where IID=%1;").arg(lit(GUID_DbOptionViewsRevision));
        run(conn->JoinStatements(batch));
    }
    // A part's row in the list of every part's stock: its quantity and weighted purchase price.
    QString stockOf(const Guid &part)
    {
        Ref<IRecordset> rs = conn->OpenRecordset(
            QStringLiteral("select Amount, PerPrice from %1 where WareIID=%2")
                .arg(GetParam() == Engine::Sqlite ? QStringLiteral("Fn_WareStorageByAll")
                                                  : QStringLiteral("Fn_WareAllStorage() f"),
                     lit(part)));
        if (!rs || rs->Eof())
            return QStringLiteral("none");
        return QStringLiteral("%1 %2").arg(VarToDouble(rs->Value(0))).arg(VarToDouble(rs->Value(1)));
    }
    // The indexes led by the part of the receipt and the issue rows: the (part, time) one of the
    // receipts followed by the figures' columns ("1"; "0" when it is missing or ends at the time),
    // the receipts' former figures index and the issues' former (part, time) one (1 present, 0 not).
    QString partIndexes()
    {
        const bool file = GetParam() == Engine::Sqlite;
        auto indexes = [&](const QString &name, const QString &text) {
            return count(file ? QStringLiteral("select count(*) from sqlite_master where type='index' and "
                                               "name='%1' and sql like '%%2%'")
                                    .arg(name, text)
                              : QStringLiteral("select count(*) from pg_indexes where indexname='%1' and "
                                               "lower(indexdef) like '%%2%'")
                                    .arg(name.toLower(), text.toLower()));
        };
        return QStringLiteral("%1 %2 %3")
            .arg(indexes(QStringLiteral("IX_RWareIn_Ware"), QStringLiteral("PerPrice, StoreRoomIID")))
            .arg(indexes(QStringLiteral("IX_RWareIn_WareFigures"), {}))
            .arg(indexes(QStringLiteral("IX_RWareOut_Ware"), {}));
    }
    // Logs in again as the program opens a book (the mends due run then): the revision the book holds.
    QString reopenedRevision()
    {
        book->Logout();
        book->Login(Ref<IAccountElement>(user.get()), nullptr);
        return value(QStringLiteral("select TxtValue from DbOption where IID=%1")
                         .arg(lit(GUID_DbOptionViewsRevision)))
            .toString();
    }
    // Every kept figure of the months and the parts, and the rooms' stock with its check.
    QStringList keptFigures()
    {
        return rowsOf(
            {"select Ym, Docs, Profit from QBookMonth order by Ym",
             "select WareIID, InQty, InAmount, OutQty, InRows, LastIn from RWareFigure order by WareIID",
             // The price as the lists show it: to the fen.
             "select WareIID, Amount, round(PerPrice, 2) from QWareStoreAll order by WareIID",
             "select WareIID, StoreRoomIID, Amount from QWareStoreByStoreRoom order by WareIID, "
             "StoreRoomIID",
             "select count(*) from QWareStockCheck"});
    }
    // The kept figures of the months and the parts.
    QStringList monthsAndParts()
    {
        return rowsOf(
            {"select Ym, Docs, Profit from QBookMonth order by Ym",
             "select WareIID, InQty, InAmount, OutQty, InRows, LastIn from RWareFigure order by WareIID"});
    }
    // The book's revision and what its parts' figures are kept in ("12 table", "15 view").
    QString revisionAndFigures()
    {
        return value(QStringLiteral("select TxtValue from DbOption where IID=%1")
                         .arg(lit(GUID_DbOptionViewsRevision)))
                   .toString() +
               u' ' +
               value(QStringLiteral("select type from sqlite_master where name='RWareFigure'")).toString();
    }
    // A posted document of the partner dated in March 2025: a receipt or issue (VInStoreRoom,
    // VOutStoreRoom) of the amount without freight, or a money document of the amount.
    void postDocument(const char *table, const char *partnerColumn, const Guid &partner, int amount)
    {
        const bool trade = QLatin1String(table).endsWith(QLatin1String("StoreRoom"));
        run(QStringLiteral("insert into %1 (IID,Status,SN,VrDate,%2,%3) values (%4,0,%5,'2025-03-05 "
                           "00:00:00.000',%6,%7);")
                .arg(QLatin1String(table), QLatin1String(partnerColumn),
                     trade ? QStringLiteral("WareAmount,Freight") : QStringLiteral("Amount"),
                     lit(Guid::create()), TSqlDialect::QuoteStr(Guid::create().toString()), lit(partner),
                     trade ? QStringLiteral("%1,0").arg(amount) : QString::number(amount)));
    }
    // A stock row of the part in the room dated the 5th of the month of 2025: a receipt row
    // (RWareIn) or a sales issue row (RWareOut). Its IID.
    Guid stockRow(const char *table, const Guid &part, const Guid &room, const char *qty, const char *price,
                  int month)
    {
        const Guid id = Guid::create();
        const QString sales = QStringLiteral("{3E165566-9713-429F-A1A0-CC6BB7FDC105}.items[{X}]");
        run(QStringLiteral("insert into %1 (IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID,VrDate) values "
                           "(%2,%3,%4,%5,%6,%7,'2025-%8-05 00:00:00.000');")
                .arg(QString::fromLatin1(table), lit(id),
                     TSqlDialect::QuoteStr(table[5] == 'O' ? sales : QString()), lit(part),
                     QString::fromLatin1(qty), QString::fromLatin1(price), lit(room))
                .arg(month, 2, 10, QLatin1Char('0')));
        return id;
    }
    QVariant opening(const Guid &customer)
    {
        return value(
            QStringLiteral("select ReceiveAble from Fn_ReceiveAbleCustomer where IID=%1").arg(lit(customer)));
    }
};

TEST_P(BookViewsMendTest, AnOlderBookGetsTheMendedViewsWhenOpened)
{
    const Guid customer = Guid::create();
    run(QStringLiteral("insert into ECustomer (IID,PathIID,CustomerName,ReceiveAble) values (%1,%2,'甲',500);"
                       "insert into VOutStoreRoom (IID,Status,SN,Customer_IID,WareAmount,Freight) values "
                       "(%3,0,'C1',%1,300,0);")
            .arg(lit(customer), lit(GUID_ModuleCustomer), lit(Guid::create())));
    // A part received twice: 2 at 10 and 1 at 40.
    const Guid part = Guid::create();
    for (const auto &[qty, price] : {std::pair{2, 10}, std::pair{1, 40}})
        run(QStringLiteral("insert into RWareIn (IID,WareIID,Amount,PerPrice,StoreRoomIID,VrDate) values "
                           "(%1,%2,%3,%4,%5,'2025-03-01 00:00:00.000');")
                .arg(lit(Guid::create()), lit(part))
                .arg(qty)
                .arg(price)
                .arg(lit(Guid::create())));
    // A new book has the present views and revision.
    EXPECT_EQ(stockOf(part), QStringLiteral("3 20"));
    EXPECT_EQ(VarToDouble(opening(customer)), 500);
    EXPECT_EQ(
        value(
            QStringLiteral("select TxtValue from DbOption where IID=%1").arg(lit(GUID_DbOptionViewsRevision)))
            .toString(),
        QString::number(kBookViewsRevision));

    EXPECT_EQ(partIndexes(), "1 0 0");

    makeOld();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(VarToDouble(opening(customer)), 800);
    EXPECT_EQ(partIndexes(), "0 1 1");

    book->Logout();
    book->Login(Ref<IAccountElement>(user.get()), nullptr);
    EXPECT_EQ(VarToDouble(opening(customer)), 500);
    EXPECT_EQ(count(QStringLiteral("select count(*) from QWareInUse")), 0);
    // The stock of every part is read from the kept figures instead of its rooms' rows, with its
    // weighted purchase price from the same row (the list's statement reads both).
    EXPECT_EQ(stockOf(part), QStringLiteral("3 20"));
    EXPECT_EQ(
        count(GetParam() == Engine::Sqlite
                  ? QStringLiteral("select count(*) from sqlite_master where name='QWareStoreAll' and sql "
                                   "like '%FROM QStockPrice%'")
                  : QStringLiteral("select count(*) from pg_views where viewname='qwarestoreall' and "
                                   "lower(definition) like '%from qstockprice%'")),
        1);
    // The issue rows lose the index that only repeated the leading column of another; the receipt
    // rows get one index led by (part, time) that also covers the figures, in place of two.
    EXPECT_EQ(partIndexes(), "1 0 0");
    EXPECT_EQ(
        value(
            QStringLiteral("select TxtValue from DbOption where IID=%1").arg(lit(GUID_DbOptionViewsRevision)))
            .toString(),
        QString::number(kBookViewsRevision));
    // Once mended, a book is left alone.
    EXPECT_EQ(MendBookViews(book.get()), S_FALSE);
}

// A book of the revision before the parts' kept figures counted their receipt rows and kept the
// latest one's date: opening it adds both, filled from its receipts, and its triggers keep them.
TEST_P(BookViewsMendTest, ABookOfThePreviousRevisionGetsThePartsReceiptFigures)
{
    const Guid part = Guid::create(), room = Guid::create();
    const auto receipt = [&](int month, int qty, int price) {
        run(QStringLiteral("insert into RWareIn (IID,WareIID,Amount,PerPrice,StoreRoomIID,VrDate) values "
                           "(%1,%2,%3,%4,%5,'2025-%6-01 00:00:00.000');")
                .arg(lit(Guid::create()), lit(part))
                .arg(qty)
                .arg(price)
                .arg(lit(room))
                .arg(month, 2, 10, QLatin1Char('0')));
    };
    receipt(3, 2, 10);
    receipt(5, 1, 40);
    const bool file = GetParam() == Engine::Sqlite;
    run(QStringLiteral(
            "%1"
            "CREATE TABLE RWareFigure (WareIID varchar(38) NOT NULL PRIMARY KEY, InQty numeric NOT NULL "
            "DEFAULT 0, InAmount numeric NOT NULL DEFAULT 0, OutQty numeric NOT NULL DEFAULT 0);"
            "update DbOption set TxtValue='6' where IID=%2;")
            .arg(file ? QStringLiteral("DROP VIEW QWareInFigure; DROP VIEW RWareFigure;")
                      : QStringLiteral("DROP VIEW RWareFigure CASCADE;"),
                 lit(GUID_DbOptionViewsRevision)));
    book->Logout();
    book->Login(Ref<IAccountElement>(user.get()), nullptr);
    const auto figures = [&] {
        Ref<IRecordset> rs = conn->OpenRecordset(
            QStringLiteral("select PerPrice, LastIn from QWareInFigure where WareIID=%1").arg(lit(part)));
        if (!rs || rs->Eof())
            return QStringLiteral("none");
        return QStringLiteral("%1 %2")
            .arg(VarToDouble(rs->Value(0)))
            .arg(VariantToDateTime(rs->Value(1)).toQDateTime().date().toString(Qt::ISODate));
    };
    EXPECT_EQ(figures(), QStringLiteral("20 2025-05-01"));
    receipt(7, 1, 20);
    EXPECT_EQ(figures(), QStringLiteral("20 2025-07-01"));
    EXPECT_EQ(
        value(
            QStringLiteral("select TxtValue from DbOption where IID=%1").arg(lit(GUID_DbOptionViewsRevision)))
            .toString(),
        QString::number(kBookViewsRevision));
}

// A book of the revision before the monthly figures kept the fund vouchers: opening it gives the
// months their fund vouchers from the book's history, and the triggers keep them from then on.
TEST_P(BookViewsMendTest, ABookOfThePreviousRevisionGetsItsFundVouchersInTheMonthlyFigures)
{
    const auto voucher = [&](int amount, bool income) {
        run(QStringLiteral("insert into VJournalAccount (IID,Status,SN,VrDate,Amount,Direction) values "
                           "(%1,0,%2,'2025-03-05 00:00:00.000',%3,%4);")
                .arg(lit(Guid::create()), TSqlDialect::QuoteStr(Guid::create().toString()))
                .arg(amount)
                .arg(conn->GetDialect().BoolToSQL(income)));
    };
    voucher(30, false);
    const bool file = GetParam() == Engine::Sqlite;
    // The table, its views and the server's list function as that revision had them; no triggers
    // on the fund vouchers.
    const QString oldMonths =
        file
            ? QStringLiteral(
                  "CREATE VIEW Fn_YMMoney AS SELECT Ym / 100 AS Y, Ym % 100 AS M, I / 10000.0 AS IAmount, "
                  "O / 10000.0 AS OAmount, P / 10000.0 AS PAmount, R / 10000.0 AS RAmount, 0 AS ReceiveAble, "
                  "0 AS PayAble, 0 AS HAmount, C / 10000.0 AS CAmount, ID / 10000.0 AS IDisAmount, OD / "
                  "10000.0 AS ODisAmount FROM RBookMonth WHERE Ym <> 0 AND Docs <> 0;")
            : QStringLiteral(
                  "CREATE VIEW Fn_YMMoney AS SELECT Ym / 100 AS Y, Ym % 100 AS M, I AS IAmount, O AS "
                  "OAmount, P AS PAmount, R AS RAmount, 0::numeric AS ReceiveAble, 0::numeric AS "
                  "PayAble, 0::numeric AS HAmount, C AS CAmount, ID AS IDisAmount, OD AS ODisAmount "
                  "FROM RBookMonth WHERE Ym <> 0 AND Docs <> 0;");
    const QString oldTotal =
        QStringLiteral("CREATE VIEW QBookTotal AS SELECT sum(I) AS IAmount, sum(O) AS "
                       "OAmount, sum(P) AS PAmount, sum(R) AS RAmount, sum(C) AS CAmount, "
                       "sum(ID) AS IDisAmount, sum(OD) AS ODisAmount, sum(Profit) AS Profit "
                       "FROM RBookMonth;");
    QStringList batch;
    if (file)
        batch << QStringLiteral("DROP TRIGGER TR_VJournalAccount_Figure_Insert;")
              << QStringLiteral("DROP TRIGGER TR_VJournalAccount_Figure_Delete;")
              << QStringLiteral("DROP TRIGGER TR_VJournalAccount_Figure_Update;")
              << QStringLiteral("DROP VIEW QJournalChange;") << QStringLiteral("DROP VIEW Fn_YMMoney;")
              << QStringLiteral("DROP VIEW QBookTotal;") << QStringLiteral("DROP TABLE RBookMonth;")
              << QStringLiteral(
                     "CREATE TABLE RBookMonth (Ym INTEGER NOT NULL PRIMARY KEY, Docs INTEGER NOT "
                     "NULL DEFAULT 0, I INTEGER NOT NULL DEFAULT 0, O INTEGER NOT NULL DEFAULT 0, P "
                     "INTEGER NOT NULL DEFAULT 0, R INTEGER NOT NULL DEFAULT 0, C INTEGER NOT NULL "
                     "DEFAULT 0, ID INTEGER NOT NULL DEFAULT 0, OD INTEGER NOT NULL DEFAULT 0, Profit "
                     "INTEGER NOT NULL DEFAULT 0);")
              << oldMonths << oldTotal;
    else
        batch << QStringLiteral("DROP TRIGGER TR_VJournalAccount_Figure ON VJournalAccount;")
              << QStringLiteral("DROP FUNCTION Fn_YMMoney();") << QStringLiteral("DROP VIEW Fn_YMMoney;")
              << QStringLiteral("DROP VIEW QBookTotal;")
              // What reads the month rows through the desks' own rows came with the same revision.
              << QStringLiteral("DROP VIEW QBookMonth CASCADE;")
              << QStringLiteral("ALTER TABLE RBookMonth DROP COLUMN J;")
              << QStringLiteral("DELETE FROM RBookMonth;") << oldMonths << oldTotal
              << QStringLiteral(
                     "CREATE FUNCTION Fn_YMMoney() RETURNS SETOF Fn_YMMoney LANGUAGE sql STABLE AS "
                     "$$ SELECT * FROM Fn_YMMoney $$;");
    batch << revisionSQL(9);
    run(conn->JoinStatements(batch));

    book->Logout();
    book->Login(Ref<IAccountElement>(user.get()), nullptr);
    const auto march = [&] {
        return VariantToCurrency(value(book->SelectSQL(
            QStringLiteral("select JAmount from Fn_YMMoney where Y=2025 and M=3"),
            QStringLiteral("select JAmount from Fn_YMMoney() Fn_YMMoney where Y=2025 and M=3"))));
    };
    EXPECT_EQ(march(), Currency(-30));
    EXPECT_EQ(query<IZqAccountBookElement>(book)->GetTotalJournal(), Currency(-30));
    voucher(10, true);
    EXPECT_EQ(march(), Currency(-20)) << "the triggers keep the month from now on";
    EXPECT_EQ(
        value(
            QStringLiteral("select TxtValue from DbOption where IID=%1").arg(lit(GUID_DbOptionViewsRevision)))
            .toString(),
        QString::number(kBookViewsRevision));
}

// A book of the revision whose issue rows had a second index led by the part, for the sales rows
// alone: opening it leaves one (the figures' index, with the price and origin of each row), gives
// the server's stock and figure rows room to change in place, and keeps every figure as it was.
TEST_P(BookViewsMendTest, ABookOfThePreviousRevisionKeepsItsFiguresWithOneIssueIndexLedByThePart)
{
    const bool file = GetParam() == Engine::Sqlite;
    const Guid part = Guid::create(), room = Guid::create();
    const QString sales = QStringLiteral("{3E165566-9713-429F-A1A0-CC6BB7FDC105}.items[{X}]");
    const auto row = [&](const char *table, const QString &comeFrom, const char *qty, const char *price,
                         int month) {
        run(QStringLiteral("insert into %1 (IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID,VrDate) values "
                           "(%2,%3,%4,%5,%6,%7,'2025-%8-05 00:00:00.000');")
                .arg(QString::fromLatin1(table), lit(Guid::create()), TSqlDialect::QuoteStr(comeFrom),
                     lit(part), QString::fromLatin1(qty), QString::fromLatin1(price), lit(room))
                .arg(month, 2, 10, QLatin1Char('0')));
    };
    // Prices whose weighted mean has a half at the fifth decimal: the profit rounds exactly.
    row("RWareIn", {}, "2", "6.307", 3);
    row("RWareIn", {}, "2", "12.7313", 3);
    row("RWareOut", sales, "3", "15.5", 3);
    row("RWareOut", sales, "1", "11", 4);
    row("RWareOut", QStringLiteral("{B1A89666-FB75-4804-A405-1D70A556A902}.items[{Y}]"), "1", "0", 4);
    // How many indexes of the name there are whose text holds the columns given.
    const auto indexes = [&](const QString &name, const QString &columns) {
        return count(
            file ? QStringLiteral("select count(*) from sqlite_master where type='index' and name='%1' "
                                  "and sql like '%%2%'")
                       .arg(name, columns)
                 : QStringLiteral("select count(*) from pg_indexes where indexname=lower('%1') and "
                                  "lower(indexdef) like lower('%%2%')")
                       .arg(name, columns));
    };
    QStringList old = {
        QStringLiteral("DROP INDEX IX_RWareOut_WareFigures;"),
        QStringLiteral("CREATE INDEX IX_RWareOut_WareFigures ON RWareOut (WareIID, VrDate, Amount, "
                       "StoreRoomIID);"),
        QStringLiteral("CREATE INDEX IX_RWareOut_Sales ON RWareOut (WareIID, VrDate, Amount, PerPrice) "
                       "WHERE substr(ComeFrom, 1, 38) = '{3E165566-9713-429F-A1A0-CC6BB7FDC105}';"),
        revisionSQL(11)};
    // What applies a receipt to the kept figures is made again from the template: a stand-in that
    // keeps nothing shows whether it was.
    if (file)
        old << QStringLiteral("DROP TRIGGER TR_QWareInChange;");
    else
        old << QStringLiteral("ALTER TABLE RWareStock RESET (fillfactor);")
            << QStringLiteral("CREATE OR REPLACE FUNCTION TRF_RWareRows_Apply() RETURNS trigger LANGUAGE "
                              "plpgsql AS $$ BEGIN RETURN NULL; END $$;");
    run(conn->JoinStatements(old));
    ASSERT_EQ(indexes(QStringLiteral("IX_RWareOut_Sales"), {}), 1);
    const auto figures = [&] {
        return rowsOf({"select Ym, Docs, Profit from QBookMonth order by Ym",
                       "select InQty, InAmount, OutQty, InRows from RWareFigure",
                       "select StoreRoomIID, Amount from QWareStoreByStoreRoom"});
    };
    const QStringList before = figures();
    ASSERT_FALSE(before.isEmpty());

    book->Logout();
    book->Login(Ref<IAccountElement>(user.get()), nullptr);
    EXPECT_EQ(figures(), before);
    EXPECT_EQ(indexes(QStringLiteral("IX_RWareOut_Sales"), {}), 0);
    EXPECT_EQ(indexes(QStringLiteral("IX_RWareOut_WareFigures"), QStringLiteral("PerPrice, ComeFrom")), 1);
    if (!file) {
        EXPECT_EQ(count(QStringLiteral("select count(*) from pg_class where relname = 'rwarestock' "
                                       "and 'fillfactor=70' = any(reloptions)")),
                  1);
    }
    EXPECT_EQ(
        value(
            QStringLiteral("select TxtValue from DbOption where IID=%1").arg(lit(GUID_DbOptionViewsRevision)))
            .toString(),
        QString::number(kBookViewsRevision));
    if (!file) {
        EXPECT_EQ(count(QStringLiteral("select count(*) from pg_proc where proname = 'trf_rwarerows_apply' "
                                       "and prosrc like '%OFFSET 0%'")),
                  1);
    }
    // A receipt that moves the price takes the sales rows' profit again through the kept index.
    row("RWareIn", {}, "3", "9.1", 4);
    row("RWareOut", sales, "2", "20", 5);
    EXPECT_EQ(KeptFiguresMismatches(conn.get()), QStringList());
}

// A book of the revision whose document numbers had a plain index beside the unique one (on the
// server also a text-pattern one, and the unique one on the column as it is): opening leaves it with
// the number indexes of a new book, and the server's number functions look numbers up through them.
TEST_P(BookViewsMendTest, ABookOfThePreviousRevisionEndsWithTheNumberIndexesOfANewBook)
{
    const bool file = GetParam() == Engine::Sqlite;
    const auto numberIndexes = [&] {
        return file
                   ? rowsOf({"select name, sql from sqlite_master where type='index' and sql like '%(SN)%' "
                             "order by name"})
                   : rowsOf({"select indexname, indexdef from pg_indexes where schemaname = current_schema() "
                             "and indexdef ilike '%(sn)%' order by indexname"});
    };
    const QStringList fresh = numberIndexes();
    ASSERT_EQ(fresh.size(), TSqlAccountBookElement::DocumentTables().size());
    QStringList old;
    for (const QString &table : TSqlAccountBookElement::DocumentTables()) {
        old << QStringLiteral("CREATE INDEX IX_%1_SN ON %1 (SN);").arg(table);
        if (!file)
            old << QStringLiteral("CREATE INDEX IX_%1_SNText ON %1 ((SN::text) text_pattern_ops);").arg(table)
                << QStringLiteral("DROP INDEX UX_%1_SN;").arg(table)
                << QStringLiteral("CREATE UNIQUE INDEX UX_%1_SN ON %1 (SN) WHERE Status <> -4 AND SN <> '';")
                       .arg(table);
    }
    if (!file)
        old << QStringLiteral(
            "CREATE OR REPLACE FUNCTION Fn_NumberStored(kind text, number text) RETURNS boolean "
            "LANGUAGE sql AS $$ SELECT false $$;");
    old << revisionSQL(22);
    run(conn->JoinStatements(old));
    ASSERT_NE(numberIndexes(), fresh);

    book->Logout();
    book->Login(Ref<IAccountElement>(user.get()), nullptr);
    EXPECT_EQ(numberIndexes(), fresh);
    if (!file) {
        EXPECT_EQ(count(QStringLiteral("select count(*) from pg_proc where proname = 'fn_numberstored' "
                                       "and prosrc like '%lower(SN::text) = lower(number)%'")),
                  1);
    }
    EXPECT_EQ(
        value(
            QStringLiteral("select TxtValue from DbOption where IID=%1").arg(lit(GUID_DbOptionViewsRevision)))
            .toString(),
        QString::number(kBookViewsRevision));
}

// A book of the revision whose parts' figures were a table of their own (a file book's 12, a server
// book's 17): opening moves them onto rows of the stock table, beside each part's rooms, keeps every
// figure as it was, and the book keeps them exact from then on.
// A trigger of an older file book that the conversion makes again may hold any text (the opening's
// check lets an older text of it through): it goes before the first step writes a row, so what it
// would do never runs, and the book ends with the template's trigger.
TEST_P(BookViewsMendTest, AnOlderBooksTriggerThatTheConversionMakesAgainNeverRuns)
{
    if (GetParam() != Engine::Sqlite)
        GTEST_SKIP() << "the opening's check of the schema is the file book's";
    run(conn->JoinStatements(FileBookRevision12()));
    run(QStringLiteral("insert into EWare (IID,PathIID,SerialCode,WareName) values (%1,%2,'P-1','泵');")
            .arg(lit(Guid::create()), lit(GUID_ModuleWare)));
    run(QStringLiteral(
        "CREATE TRIGGER TR_RWareStock_KeepFigures AFTER INSERT ON RWareStock BEGIN DELETE FROM "
        "EWare; END;"));
    const int parts = value(QStringLiteral("select count(*) from EWare")).toInt();
    ASSERT_GT(parts, 0);
    EXPECT_EQ(MendBookViews(book.get()), S_OK);
    EXPECT_EQ(value(QStringLiteral("select count(*) from EWare")).toInt(), parts);
    EXPECT_TRUE(value(QStringLiteral("select sql from sqlite_master where name='TR_RWareStock_KeepFigures'"))
                    .toString()
                    .contains(QStringLiteral("RAISE(IGNORE)")));
}

TEST_P(BookViewsMendTest, ABookOfThePreviousRevisionKeepsItsFiguresBesideThePartsStock)
{
    const bool file = GetParam() == Engine::Sqlite;
    const Guid parts[] = {Guid::create(), Guid::create()}, rooms[] = {Guid::create(), Guid::create()};
    const auto row = [&](const char *table, int part, int room, const char *qty, const char *price,
                         int month) { stockRow(table, parts[part], rooms[room], qty, price, month); };
    row("RWareIn", 0, 0, "2", "6.307", 3);
    row("RWareIn", 0, 1, "2", "12.7313", 3);
    row("RWareIn", 1, 1, "5", "3", 4);
    row("RWareOut", 0, 0, "3", "15.5", 3);
    row("RWareOut", 1, 1, "1", "4.25", 5);
    QStringList old;
    // The book as that revision made it: the figures in a table of their own, the stock table with
    // the rooms' rows alone, and figure triggers that (as stand-ins) keep nothing, which shows
    // whether opening makes them again.
    if (!file)
        old << ServerBookRevision17();
    else
        old << FileBookRevision12() << QStringLiteral("DROP TRIGGER TR_QWareInChange;")
            << QStringLiteral("DROP TRIGGER TR_QWareOutChange;")
            << QStringLiteral("CREATE TRIGGER TR_QWareInChange INSTEAD OF INSERT ON QWareInChange BEGIN "
                              "SELECT 1; END;")
            << QStringLiteral("CREATE TRIGGER TR_QWareOutChange INSTEAD OF INSERT ON QWareOutChange BEGIN "
                              "SELECT 1; END;");
    run(conn->JoinStatements(old));
    const auto objectType = [&](const char *name) {
        return value(
                   file ? QStringLiteral("select type from sqlite_master where name='%1'")
                              .arg(QLatin1String(name))
                        : QStringLiteral("select case relkind when 'r' then 'table' when 'v' then 'view' end "
                                         "from pg_class where relname=lower('%1')")
                              .arg(QLatin1String(name)))
            .toString();
    };
    ASSERT_EQ(objectType("RWareFigure"), QStringLiteral("table"));
    ASSERT_EQ(count(QStringLiteral("select count(*) from RWareStock")), 3);
    const auto figures = [&] { return keptFigures(); };
    const QStringList before = figures();
    ASSERT_EQ(before.size(), 2 + 2 + 2 + 3 + 1);

    EXPECT_EQ(reopenedRevision(), QString::number(kBookViewsRevision));
    EXPECT_EQ(figures(), before);
    EXPECT_EQ(objectType("RWareFigure"), QStringLiteral("view"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from RWareStock where StoreRoomIID = ''")), 2);
    if (!file) {
        // Nothing is left of the table, and one trigger a statement writes the stock and figure rows.
        EXPECT_EQ(count(QStringLiteral("select count(*) from pg_class where relname like 'rwarefigure%'")),
                  1);
        EXPECT_EQ(
            rowsOf({"select tgname from pg_trigger where tgrelid = 'rwareout'::regclass order by 1"}),
            QStringList({QStringLiteral("tr_rwareout_rowsdelete"), QStringLiteral("tr_rwareout_rowsinsert"),
                         QStringLiteral("tr_rwareout_rowsupdate")}));
    }
    // Receipts that move the price, issues, and the rooms' stock rebuilt by the book's own procedure
    // (a file book's as opening left it): every figure stays exact.
    row("RWareIn", 0, 1, "3", "9.1", 4);
    row("RWareOut", 0, 1, "2", "20", 5);
    row("RWareOut", 1, 0, "1", "5", 5);
    if (file)
        run(value(QStringLiteral("select Body from SysProcedure where ProcName='Proc_RebuildWareStock'"))
                .toString());
    else
        run(QStringLiteral("CALL Proc_RebuildWareStock();"));
    EXPECT_EQ(KeptFiguresMismatches(conn.get()), QStringList());
    EXPECT_EQ(count(QStringLiteral("select count(*) from QWareStockCheck")), 0);
}

// A book of the revision whose partners' balances were one row each, written by every posting: on
// the server the balances it kept stay as they were, and the postings after it keep them exact.
TEST_P(BookViewsMendTest, ABookOfThePreviousRevisionKeepsItsPartnersBalances)
{
    const bool file = GetParam() == Engine::Sqlite;
    const Guid customer = Guid::create(), provider = Guid::create();
    run(QStringLiteral("insert into ECustomer (IID,PathIID,CustomerName,ReceiveAble) values (%1,%2,'甲',500);"
                       "insert into EProvider (IID,PathIID,ProviderName,PayAble) values (%3,%4,'乙',70);")
            .arg(lit(customer), lit(GUID_ModuleCustomer), lit(provider), lit(GUID_ModuleProvider)));
    if (!file)
        // The server book as that revision made it: one balance row per partner, no session rows.
        run(QStringLiteral(
            "CREATE OR REPLACE VIEW QCustomerBalance AS SELECT c.IID AS Customer_IID, "
            "coalesce(c.ReceiveAble, 0) + coalesce(b.Amount, 0) AS Amount "
            "FROM ECustomer c LEFT JOIN RCustomerBalance b ON b.Customer_IID = c.IID;"
            "CREATE OR REPLACE VIEW QProviderBalance AS SELECT p.IID AS Provider_IID, "
            "coalesce(p.PayAble, 0) + coalesce(b.Amount, 0) AS Amount "
            "FROM EProvider p LEFT JOIN RProviderBalance b ON b.Provider_IID = p.IID;"
            "CREATE OR REPLACE FUNCTION Fn_ApplyBookChange(d timestamp, docs integer, i numeric, o numeric, "
            "p numeric, r numeric, c numeric, id numeric, od numeric, customer varchar(38), "
            "provider varchar(38)) RETURNS void LANGUAGE sql AS $$ "
            "INSERT INTO RBookMonthSlot AS m (Slot, Ym, Docs, I, O, P, R, C, ID, OD) "
            "VALUES (Fn_WriterSlot(), Fn_Ym(d), docs, docs * coalesce(i, 0), docs * coalesce(o, 0), "
            "docs * coalesce(p, 0), docs * coalesce(r, 0), docs * coalesce(c, 0), docs * coalesce(id, 0), "
            "docs * coalesce(od, 0)) "
            "ON CONFLICT (Slot, Ym) DO UPDATE SET Docs = m.Docs + EXCLUDED.Docs, I = m.I + EXCLUDED.I, "
            "O = m.O + EXCLUDED.O, P = m.P + EXCLUDED.P, R = m.R + EXCLUDED.R, C = m.C + EXCLUDED.C, "
            "ID = m.ID + EXCLUDED.ID, OD = m.OD + EXCLUDED.OD; "
            "INSERT INTO RCustomerBalance AS b (Customer_IID, Amount) "
            "SELECT customer, docs * (coalesce(o, 0) - coalesce(r, 0)) WHERE customer IS NOT NULL "
            "ON CONFLICT (Customer_IID) DO UPDATE SET Amount = b.Amount + EXCLUDED.Amount; "
            "INSERT INTO RProviderBalance AS b (Provider_IID, Amount) "
            "SELECT provider, docs * (coalesce(i, 0) - coalesce(p, 0)) WHERE provider IS NOT NULL "
            "ON CONFLICT (Provider_IID) DO UPDATE SET Amount = b.Amount + EXCLUDED.Amount; $$;"
            "DROP TABLE RCustomerBalanceSlot; DROP TABLE RProviderBalanceSlot;"));
    postDocument("VOutStoreRoom", "Customer_IID", customer, 300);
    postDocument("VReceiveMoney", "Customer_IID", customer, 120);
    postDocument("VInStoreRoom", "Provider_IID", provider, 90);
    postDocument("VPayMoney", "Provider_IID", provider, 40);
    if (!file)
        run(QStringLiteral("delete from DbOption where IID=%1; insert into DbOption (IID,TxtValue) values "
                           "(%1,'13');")
                .arg(lit(GUID_DbOptionViewsRevision)));
    const auto balances = [&] {
        return rowsOf({"select 'c', Amount from QCustomerBalance", "select 'p', Amount from QProviderBalance",
                       "select sum(ReceiveAble) from Fn_ReceiveAbleCustomer"});
    };
    const QStringList before = balances();
    ASSERT_EQ(before, QStringList({QStringLiteral("c 680"), QStringLiteral("p 120"), QStringLiteral("500")}));

    book->Logout();
    book->Login(Ref<IAccountElement>(user.get()), nullptr);
    EXPECT_EQ(balances(), before);
    EXPECT_EQ(
        value(
            QStringLiteral("select TxtValue from DbOption where IID=%1").arg(lit(GUID_DbOptionViewsRevision)))
            .toString(),
        QString::number(kBookViewsRevision));
    // From now on a posting may add to its session's own rows, and the balances stay exact.
    postDocument("VOutStoreRoom", "Customer_IID", customer, 25);
    postDocument("VPayMoney", "Provider_IID", provider, 5);
    EXPECT_EQ(balances(),
              QStringList({QStringLiteral("c 705"), QStringLiteral("p 115"), QStringLiteral("500")}));
    if (!file) {
        EXPECT_EQ(
            count(QStringLiteral("select count(*) from pg_proc where proname in ('fn_addcustomerbalance', "
                                 "'fn_addproviderbalance')")),
            2);
    }
}

// A book of the revision before the receipt rows took their part's sales profit in one pass: a
// file book gets the receipt trigger again at opening (here a stand-in that keeps nothing, which
// shows whether it is made again), its figures stay as they were, and receipts that move a part's
// price, take it back to the weighted price or take a receipt away keep every figure exact.
TEST_P(BookViewsMendTest, ABookOfThePreviousRevisionTakesAReceiptsSalesProfitInOnePass)
{
    const bool file = GetParam() == Engine::Sqlite;
    const Guid parts[] = {Guid::create(), Guid::create()}, room = Guid::create();
    const auto row = [&](const char *table, int part, const char *qty, const char *price, int month) {
        return stockRow(table, parts[part], room, qty, price, month);
    };
    row("RWareIn", 0, "2", "6.307", 3);
    row("RWareOut", 0, "3", "15.5", 3);
    row("RWareOut", 0, "1", "9.99", 4);
    row("RWareOut", 1, "2", "4.25", 4); // sold before any receipt
    becomeRevision(14,
                   file ? QStringList{QStringLiteral("DROP TRIGGER TR_QWareInChange;"),
                                      QStringLiteral("CREATE TRIGGER TR_QWareInChange INSTEAD OF INSERT ON "
                                                     "QWareInChange BEGIN SELECT 1; END;")}
                        : QStringList());
    const auto figures = [&] { return monthsAndParts(); };
    const QStringList before = figures();
    ASSERT_EQ(before.size(), 2 + 2);

    EXPECT_EQ(reopenedRevision(), QString::number(kBookViewsRevision));
    EXPECT_EQ(figures(), before);
    if (file) {
        EXPECT_EQ(count(QStringLiteral("select count(*) from sqlite_master where name='TR_QWareInChange' "
                                       "and sql like '%RWareOut%' and sql not like '%QSaleRowProfit%'")),
                  1);
    }
    // Receipts that move the price (every sales row of the part in both months), the first receipt
    // of a part sold before, one at the weighted price (no change), and that one taken away.
    row("RWareIn", 0, "2", "12.7313", 5);
    EXPECT_EQ(KeptFiguresMismatches(conn.get()), QStringList());
    const QStringList moved = figures();
    EXPECT_NE(moved, before);
    row("RWareIn", 0, "4", "9.5", 5);
    row("RWareIn", 1, "3", "1.3333", 5);
    const Guid last = row("RWareIn", 1, "1", "1.3333", 6);
    run(QStringLiteral("delete from RWareIn where IID=%1;").arg(lit(last)));
    EXPECT_EQ(KeptFiguresMismatches(conn.get()), QStringList());
}

// A book of revision 15, whose receipt and sales row triggers let the engine merge the levels of
// their profit sums (every use of a lower level's column repeated that column's expression): a file
// book gets the triggers that work each level out once, its figures stay as they were, and receipts
// that move a part's price and sales keep every figure exact. A server book only takes the new
// revision.
TEST_P(BookViewsMendTest, ABookOfRevision15WorksOutItsSalesProfitsOncePerLevel)
{
    const bool file = GetParam() == Engine::Sqlite;
    const Guid part = Guid::create(), room = Guid::create();
    const QString sales = QStringLiteral("{3E165566-9713-429F-A1A0-CC6BB7FDC105}.items[{X}]");
    const auto row = [&](const char *table, const char *qty, const char *price, int month) {
        stockRow(table, part, room, qty, price, month);
    };
    row("RWareIn", "2", "6.307", 3);
    row("RWareOut", "3", "15.5", 3);
    row("RWareOut", "1", "9.99", 4);
    // The steps the file engine compiles for a receipt row and a sales row applied to the kept figures
    // (one row of its program a step): merged, the sums' levels took more than twice as many.
    const auto steps = [&](const QString &change) {
        qsizetype n = 0;
        for (Ref<IRecordset> rs = conn->OpenRecordset(QStringLiteral("EXPLAIN INSERT INTO %1;").arg(change));
             rs && !rs->Eof(); rs->Next())
            ++n;
        return n;
    };
    const QString receipt =
        QStringLiteral("QWareInChange VALUES (%1, 2, 9.5, '2025-05-05 00:00:00.000', 1)").arg(lit(part));
    const QString sale = QStringLiteral("QWareOutChange VALUES (%1, 1, 20, '2025-05-05 00:00:00.000', %2)")
                             .arg(lit(part), TSqlDialect::QuoteStr(sales));
    int rows = 0;
    if (file) {
        // The triggers as revision 15 had them: the same sums with their levels merged.
        QString merged = TemplateSection(script().toUtf8(), QStringLiteral("Stock row figures"));
        const qsizetype before = merged.size();
        merged.replace(QRegularExpression(QStringLiteral("\\s*LIMIT -1 OFFSET 0")), QString());
        ASSERT_LT(merged.size(), before);
        ASSERT_EQ(conn->ExecuteSQL(merged, rows), S_OK);
        ASSERT_GT(steps(receipt), 1200);
        ASSERT_GT(steps(sale), 500);
    }
    becomeRevision(15);
    const auto figures = [&] { return monthsAndParts(); };
    const QStringList before = figures();
    ASSERT_EQ(before.size(), 2 + 1);

    EXPECT_EQ(reopenedRevision(), QString::number(kBookViewsRevision));
    EXPECT_EQ(figures(), before);
    if (file) {
        EXPECT_EQ(count(QStringLiteral("select count(*) from sqlite_master where name='TR_QWareInChange' "
                                       "and sql like '%LIMIT -1 OFFSET 0%'")),
                  1);
        EXPECT_LT(steps(receipt), 800);
        EXPECT_LT(steps(sale), 400);
    }
    row("RWareIn", "2", "12.7313", 5);
    row("RWareOut", "2", "20", 5);
    row("RWareIn", "4", "9.5", 5);
    EXPECT_EQ(KeptFiguresMismatches(conn.get()), QStringList());
    EXPECT_NE(figures(), before);
}

// A book of revision 16, whose server functions that apply stock rows and documents to the kept
// figures were SQL functions (planned again on every call): opening gives the server book the
// PL/pgSQL ones, every figure stays as it was, and receipts that move a part's price, sales and
// documents of a customer and a provider keep every figure exact. A file book only takes the new
// revision.
TEST_P(BookViewsMendTest, ABookOfRevision16KeepsItsServerFunctionsPlans)
{
    const bool file = GetParam() == Engine::Sqlite;
    const Guid part = Guid::create(), room = Guid::create(), customer = Guid::create(),
               provider = Guid::create();
    const auto row = [&](const char *table, const char *qty, const char *price, int month) {
        return stockRow(table, part, room, qty, price, month);
    };
    run(QStringLiteral("insert into ECustomer (IID,PathIID,CustomerName,ReceiveAble) values (%1,%2,'甲',500);"
                       "insert into EProvider (IID,PathIID,ProviderName,PayAble) values (%3,%4,'乙',70);")
            .arg(lit(customer), lit(GUID_ModuleCustomer), lit(provider), lit(GUID_ModuleProvider)));
    // The function as revision 16 had it: the same statements in an SQL function.
    const QStringList functions = {QStringLiteral("Fn_ApplyBookChange")};
    const auto language = [&] {
        return rowsOf({"select l.lanname, count(*) from pg_proc f join pg_language l on l.oid = f.prolang "
                       "where f.proname = 'fn_applybookchange' group by 1"});
    };
    if (!file) {
        const QString text = script();
        QStringList old;
        for (const QString &name : functions) {
            const qsizetype from = text.indexOf(QStringLiteral("CREATE OR REPLACE FUNCTION %1(").arg(name));
            const qsizetype end = text.indexOf(QStringLiteral("\nEND $$;\n"), from);
            ASSERT_TRUE(from >= 0 && end > from) << name.toStdString();
            QString body = text.mid(from, end - from) + QStringLiteral("\n$$;");
            body.replace(QStringLiteral("LANGUAGE plpgsql AS $$\nBEGIN\n"),
                         QStringLiteral("LANGUAGE sql AS $$\n"))
                .replace(QStringLiteral("PERFORM "), QStringLiteral("SELECT "));
            old << body;
        }
        run(conn->JoinStatements(old));
        ASSERT_EQ(language(), QStringList({QStringLiteral("sql 1")}));
    }
    row("RWareIn", "2", "6.307", 3);
    row("RWareOut", "3", "15.5", 3);
    row("RWareOut", "1", "9.99", 4);
    postDocument("VOutStoreRoom", "Customer_IID", customer, 300);
    postDocument("VReceiveMoney", "Customer_IID", customer, 120);
    postDocument("VInStoreRoom", "Provider_IID", provider, 90);
    becomeRevision(16);
    const auto figures = [&] {
        return monthsAndParts() + rowsOf({"select 'c', Amount from QCustomerBalance",
                                          "select 'p', Amount from QProviderBalance"});
    };
    const QStringList before = figures();
    ASSERT_EQ(before.size(), 2 + 1 + 2);

    EXPECT_EQ(reopenedRevision(), QString::number(kBookViewsRevision));
    EXPECT_EQ(figures(), before);
    if (!file) {
        EXPECT_EQ(language(), QStringList({QStringLiteral("plpgsql 1")}));
    }
    // Run often enough that the session plans them once for good, with a receipt taken away.
    row("RWareIn", "2", "12.7313", 5);
    for (int i = 0; i < 6; ++i) {
        row("RWareOut", "1", "20", 5);
        postDocument("VPayMoney", "Provider_IID", provider, 5);
    }
    const Guid last = row("RWareIn", "4", "9.5", 5);
    run(QStringLiteral("delete from RWareIn where IID=%1;").arg(lit(last)));
    postDocument("VOutStoreRoom", "Customer_IID", customer, 25);
    EXPECT_EQ(KeptFiguresMismatches(conn.get()), QStringList());
    EXPECT_NE(figures(), before);
}

// A book of revision 17, whose file stock table kept an index led by the room and whose sales rows
// took their profit by triggers of their own that read the row again: opening a file book drops
// both (the issue rows keep two triggers that write on insert, the stock and the figures), its
// figures stay as they were, and receipts that move the price, sales, a sale changed and one taken
// away, with quantities whose profit leaves 62 bits, keep every figure exact. A server book only
// takes the new revision.
TEST_P(BookViewsMendTest, ABookOfRevision17PostsWithoutTheRoomIndexAndTheSalesRowReadAgain)
{
    const bool file = GetParam() == Engine::Sqlite;
    const Guid parts[] = {Guid::create(), Guid::create()}, rooms[] = {Guid::create(), Guid::create()};
    const auto row = [&](const char *table, int part, const char *qty, const char *price, int month) {
        return stockRow(table, parts[part], rooms[part], qty, price, month);
    };
    // What revision 17 had: the index, the sales rows' own triggers (reading the row by its key) and
    // the issue figures' trigger that kept the quantity only.
    const auto layout = [&] {
        return rowsOf(
            {"select name from sqlite_master where name in ('IX_RWareStock_Room', 'QSaleProfitChange') "
             "or name like 'TR_RWareOut_Profit%' order by name",
             "select count(*) from sqlite_master where type = 'trigger' and tbl_name = 'RWareOut' "
             "and sql like '%AFTER INSERT%'"});
    };
    if (file) {
        run(conn->JoinStatements(
            {QStringLiteral("CREATE INDEX IX_RWareStock_Room ON RWareStock (StoreRoomIID, WareIID);"),
             QStringLiteral("DROP TRIGGER TR_QWareOutChange;"),
             QStringLiteral(
                 "CREATE TRIGGER TR_QWareOutChange INSTEAD OF INSERT ON QWareOutChange BEGIN INSERT "
                 "INTO RWareStock (WareIID, StoreRoomIID, OutQty) VALUES (NEW.WareIID, '', "
                 "CAST(round(NEW.Qty * 10000) AS INTEGER)) ON CONFLICT (WareIID, StoreRoomIID) DO "
                 "UPDATE SET OutQty = OutQty + excluded.OutQty; END;"),
             QStringLiteral("CREATE VIEW QSaleProfitChange AS SELECT IID, 0 AS Sign FROM RWareOut WHERE 0;"),
             QStringLiteral(
                 "CREATE TRIGGER TR_QSaleProfitChange INSTEAD OF INSERT ON QSaleProfitChange BEGIN "
                 "INSERT INTO RBookMonth (Ym, Profit) SELECT Ym, NEW.Sign * Profit FROM "
                 "QSaleRowProfit WHERE IID = NEW.IID ON CONFLICT (Ym) DO UPDATE SET Profit = "
                 "Profit + excluded.Profit; END;"),
             QStringLiteral(
                 "CREATE TRIGGER TR_RWareOut_ProfitInsert AFTER INSERT ON RWareOut BEGIN INSERT INTO "
                 "QSaleProfitChange VALUES (NEW.IID, 1); END;"),
             QStringLiteral(
                 "CREATE TRIGGER TR_RWareOut_ProfitDelete BEFORE DELETE ON RWareOut BEGIN INSERT INTO "
                 "QSaleProfitChange VALUES (OLD.IID, -1); END;"),
             QStringLiteral(
                 "CREATE TRIGGER TR_RWareOut_ProfitBeforeUpdate BEFORE UPDATE OF IID, WareIID, "
                 "Amount, PerPrice, VrDate, ComeFrom ON RWareOut BEGIN INSERT INTO QSaleProfitChange "
                 "VALUES (OLD.IID, -1); END;"),
             QStringLiteral(
                 "CREATE TRIGGER TR_RWareOut_ProfitAfterUpdate AFTER UPDATE OF IID, WareIID, Amount, "
                 "PerPrice, VrDate, ComeFrom ON RWareOut BEGIN INSERT INTO QSaleProfitChange VALUES "
                 "(NEW.IID, 1); END;")}));
        ASSERT_EQ(layout().size(), 6 + 1);
        ASSERT_EQ(layout().last(), QStringLiteral("3"));
    }
    row("RWareIn", 0, "2", "6.307", 3);
    row("RWareOut", 0, "3", "15.5", 3);
    row("RWareOut", 0, "1", "9.99", 4);
    row("RWareOut", 1, "2", "4.25", 4); // sold before any receipt
    becomeRevision(17);
    const auto figures = [&] { return keptFigures(); };
    const QStringList before = figures();
    ASSERT_EQ(KeptFiguresMismatches(conn.get()), QStringList());

    EXPECT_EQ(reopenedRevision(), QString::number(kBookViewsRevision));
    EXPECT_EQ(figures(), before);
    if (file) {
        EXPECT_EQ(layout(), QStringList({QStringLiteral("2")}));
    }
    // Receipts that move the price, the first one of the part sold before, sales, a sale changed and
    // one taken away; then a part received and sold in quantities whose profit (quantity x the price's
    // numerator) leaves 62 bits, so that its rounding takes the split way.
    row("RWareIn", 0, "2", "12.7313", 5);
    row("RWareIn", 1, "3", "1.3333", 5);
    const Guid sale = row("RWareOut", 0, "2", "20", 5);
    const Guid gone = row("RWareOut", 1, "1", "2.5", 6);
    run(QStringLiteral("update RWareOut set Amount=5, PerPrice=19.9999 where IID=%1;").arg(lit(sale)));
    run(QStringLiteral("delete from RWareOut where IID=%1;").arg(lit(gone)));
    EXPECT_EQ(KeptFiguresMismatches(conn.get()), QStringList());
    row("RWareIn", 1, "100000", "3.3333", 6);
    row("RWareOut", 1, "500000", "977.7777", 6);
    row("RWareIn", 1, "7", "1.0001", 7);
    EXPECT_EQ(KeptFiguresMismatches(conn.get()), QStringList());
    EXPECT_NE(figures(), before);
}

// A book of revision 18: a server book gets this build's trigger that applies stock rows (here a
// stand-in that keeps nothing shows whether it did); its figures stay as they were, and receipts
// that move or keep their parts' prices, beside parts that were sold, keep every figure exact. A file
// book only takes the new revision.
TEST_P(BookViewsMendTest, ABookOfRevision18TakesTheProfitOfOnlyThePartsWhosePriceMoved)
{
    const bool file = GetParam() == Engine::Sqlite;
    const Guid parts[] = {Guid::create(), Guid::create(), Guid::create()}, room = Guid::create();
    const auto row = [&](const char *table, int part, const char *qty, const char *price, int month) {
        stockRow(table, parts[part], room, qty, price, month);
    };
    row("RWareIn", 0, "2", "6.307", 3);
    row("RWareIn", 1, "4", "5", 3);
    row("RWareOut", 0, "3", "15.5", 3);
    row("RWareOut", 1, "1", "9.99", 4);
    row("RWareOut", 2, "2", "4.25", 4); // sold before any receipt
    becomeRevision(
        18, file ? QStringList()
                 : QStringList{QStringLiteral("CREATE OR REPLACE FUNCTION TRF_RWareRows_Apply() RETURNS "
                                              "trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NULL; END $$;")});
    const QStringList before = keptFigures();
    ASSERT_EQ(KeptFiguresMismatches(conn.get()), QStringList());

    EXPECT_EQ(reopenedRevision(), QString::number(kBookViewsRevision));
    EXPECT_EQ(keptFigures(), before);
    // One statement of receipt rows: a part whose price moves, one received at its own price (its
    // sales keep their profit) and the first receipt of the part sold before.
    run(QStringLiteral("insert into RWareIn (IID,WareIID,Amount,PerPrice,StoreRoomIID,VrDate) values "
                       "(%1,%2,2,12.7313,%5,'2025-05-01 00:00:00.000'),(%3,%4,6,5,%5,'2025-05-01 "
                       "00:00:00.000'),(%6,%7,3,1.3333,%5,'2025-05-01 00:00:00.000');")
            .arg(lit(Guid::create()), lit(parts[0]), lit(Guid::create()), lit(parts[1]), lit(room),
                 lit(Guid::create()), lit(parts[2])));
    EXPECT_EQ(KeptFiguresMismatches(conn.get()), QStringList());
    row("RWareOut", 1, "2", "7", 5);
    row("RWareIn", 1, "1", "8", 6);
    EXPECT_EQ(KeptFiguresMismatches(conn.get()), QStringList());
    EXPECT_NE(keptFigures(), before);
}

// A book of revision 19: a server book gets this build's number take (here a stand-in that hands out
// the counter's next number whatever is stored shows whether it did). A day's first number is one
// above the highest stored (a red copy's left out), and the counter moves past numbers typed since;
// each kind counts on its own. A file book only takes the new revision.
TEST_P(BookViewsMendTest, ABookOfRevision19TakesNumbersPastTheStoredOnes)
{
    const bool file = GetParam() == Engine::Sqlite;
    becomeRevision(
        19,
        file ? QStringList()
             : QStringList{QStringLiteral("DROP FUNCTION IF EXISTS Fn_NumberStored(text, text);"),
                           QStringLiteral(
                               "CREATE OR REPLACE FUNCTION Fn_TakeNumber(tbl text, day text) RETURNS text "
                               "LANGUAGE plpgsql AS $$ DECLARE n bigint; BEGIN INSERT INTO RDayNumber VALUES "
                               "(tbl, day, 0) ON CONFLICT DO NOTHING; UPDATE RDayNumber SET Last = Last + 1 "
                               "WHERE TableName = tbl AND Prefix = day RETURNING Last INTO n; RETURN day || "
                               "'-' || n; END $$;")});
    EXPECT_EQ(reopenedRevision(), QString::number(kBookViewsRevision));
    if (file)
        return;
    const auto store = [&](const char *sn, int status) {
        run(QStringLiteral(
                "insert into VPayMoney (IID,Status,SN,VrDate,Amount) values (%1,%2,'%3','2025-03-05 "
                "00:00:00.000',1);")
                .arg(lit(Guid::create()))
                .arg(status)
                .arg(QLatin1String(sn)));
    };
    store("2025-03-05-7", 0);
    store("2025-03-05-8", -4);
    // Each take after the numbers typed before it (a draft's included).
    const struct
    {
        const char *table;
        std::vector<std::pair<const char *, int>> typed;
        const char *taken;
    } takes[] = {
        {"VPayMoney", {}, "2025-03-05-8"},
        {"VPayMoney", {{"2025-03-05-9", 0}, {"2025-03-05-10", -1}}, "2025-03-05-11"},
        {"VPayMoney", {{"2025-03-05-12", 0}}, "2025-03-05-13"},
        {"VPayMoney", {}, "2025-03-05-14"},
        {"VReceiveMoney", {}, "2025-03-05-1"},
    };
    for (const auto &t : takes) {
        for (const auto &[sn, status] : t.typed)
            store(sn, status);
        EXPECT_EQ(value(QStringLiteral("select Fn_TakeNumber('%1','2025-03-05')").arg(QLatin1String(t.table)))
                      .toString(),
                  QLatin1String(t.taken))
            << t.table;
    }
}

// A book of revision 20: its rooms' rows hold their stock only. Opening gives each what the room
// received, and receipts, voids (the latest and the earliest of a room among them) and a row moved
// to another room and date keep it exact, as a room's list reads it.
TEST_P(BookViewsMendTest, ABookOfRevision20GetsWhatItsRoomsReceived)
{
    const Guid part = Guid::create(), rooms[] = {Guid::create(), Guid::create()};
    const Guid first = stockRow("RWareIn", part, rooms[0], "2", "6.307", 3);
    stockRow("RWareIn", part, rooms[0], "3", "1.5", 4);
    const Guid last = stockRow("RWareIn", part, rooms[0], "1", "9", 6);
    const Guid moved = stockRow("RWareIn", part, rooms[1], "4", "2.25", 5);
    stockRow("RWareOut", part, rooms[0], "1", "20", 5);
    run(conn->JoinStatements(
        {revisionSQL(20),
         QStringLiteral("UPDATE RWareStock SET InQty = 0, InAmount = 0, InRows = 0, LastIn = "
                        "NULL, FirstIn = NULL WHERE StoreRoomIID <> '';")}));
    ASSERT_FALSE(KeptFiguresMismatches(conn.get()).isEmpty());

    EXPECT_EQ(reopenedRevision(), QString::number(kBookViewsRevision));
    EXPECT_EQ(KeptFiguresMismatches(conn.get()), QStringList());
    const QString room0 =
        QStringLiteral(
            "select round(InPrice, 4), LastIn, FirstIn from Fn_WareStorageByStoreRoom where WareIID=%1 and "
            "StoreRoomIID=%2")
            .arg(lit(part), lit(rooms[0]));
    // (2 x 6.307 + 3 x 1.5 + 1 x 9) / 6 = 4.3523, to the fen
    EXPECT_EQ(VariantToCurrency(value(room0)), Currency::fromRaw(43500));
    for (const Guid &gone : {last, first}) {
        run(QStringLiteral("delete from RWareIn where IID=%1;").arg(lit(gone)));
        EXPECT_EQ(KeptFiguresMismatches(conn.get()), QStringList());
    }
    run(QStringLiteral("update RWareIn set StoreRoomIID=%1, VrDate='2025-01-05 00:00:00.000' where IID=%2;")
            .arg(lit(rooms[0]), lit(moved)));
    stockRow("RWareIn", part, rooms[1], "2", "3", 7);
    EXPECT_EQ(KeptFiguresMismatches(conn.get()), QStringList());
    EXPECT_EQ(count(QStringLiteral("select count(*) from QWareStockCheck")), 0);
}

// A book of revision 23 has no change counts: opened, it gets the table and the triggers of every
// master-data table, which count each change from then on.
TEST_P(BookViewsMendTest, ABookOfRevision23CountsTheChangesOfItsMasterDataTables)
{
    const bool file = GetParam() == Engine::Sqlite;
    const QStringList tables = {
        "EWare",           "EWareFolder",           "ECustomer",           "ECustomerFolder",
        "EProvider",       "EProviderFolder",       "ERefOrgan",           "ERefOrganFolder",
        "EAccountHeading", "EIncomeHeardingFolder", "EChargeHeadingFolder"};
    QStringList older{revisionSQL(23)};
    for (const QString &t : tables)
        if (file)
            for (const char *event : {"Insert", "Update", "Delete"})
                older << QStringLiteral("DROP TRIGGER IF EXISTS TR_%1_Count%2;").arg(t, QLatin1String(event));
        else
            older << QStringLiteral("DROP TRIGGER IF EXISTS tr_%1_count ON %1;").arg(t.toLower());
    older << QStringLiteral("DROP TABLE ZTableChange;");
    run(conn->JoinStatements(older));

    EXPECT_EQ(reopenedRevision(), QString::number(kBookViewsRevision));
    const QString changes = QStringLiteral("select Changes from ZTableChange where TableName='%1'");
    for (const QString &t : tables)
        EXPECT_EQ(count(changes.arg(t.toLower())), 0) << t.toStdString();
    const Guid folder = Guid::create();
    run(QStringLiteral("insert into EWareFolder (IID,PathIID,FolderName) values (%1,%2,'滤芯');")
            .arg(lit(folder), lit(GUID_ModuleWare)));
    run(QStringLiteral("update EWareFolder set FolderName='机油滤芯' where IID=%1;").arg(lit(folder)));
    run(QStringLiteral("delete from EWareFolder where IID=%1;").arg(lit(folder)));
    EXPECT_EQ(count(changes.arg(QStringLiteral("ewarefolder"))), 3);
    EXPECT_EQ(count(changes.arg(QStringLiteral("eware"))), 0);
}

// What a conversion reports. At the report asked it stops the conversion; at the one before, it
// does what the program may do while the progress lets it work: ask for a second conversion, quit,
// close a window.
class ConversionWatch : public TInterfacedObject, public IProgressTaskCallback
{
    ZQ_INTERFACES(TInterfacedObject, IProgressTaskCallback)
public:
    ConversionWatch(ISqlAccountBookElement *book, int stopAt) : book_(book), stopAt_(stopAt) {}
    HResult BeginTask(const QString &caption) override
    {
        tasks << caption;
        return S_OK;
    }
    HResult SetProgress(int64_t position, int64_t max, const QString &text) override
    {
        reports << QStringLiteral("%1/%2 %3").arg(position).arg(max).arg(text);
        if (int(reports.size()) == stopAt_ - 1) {
            nested = MendBookViews(book_);
            QEvent quit(QEvent::Quit), close(QEvent::Close);
            QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
            QObject window;
            QCoreApplication::sendEvent(&window, &close);
            refused = !quit.isAccepted() && !close.isAccepted();
        }
        return S_OK;
    }
    HResult SetCount(int64_t, const QString &) override { return S_OK; }
    HResult Step(const QString &) override { return S_OK; }
    bool IsCancelled() override { return int(reports.size()) >= stopAt_; }
    bool IsAvailable() override { return true; }
    HResult EndTask() override
    {
        tasks << QStringLiteral("end");
        return S_OK;
    }
    QStringList tasks, reports;
    HResult nested = S_OK;
    bool refused = false;

private:
    ISqlAccountBookElement *book_;
    int stopAt_;
};

// A file book of the previous revision converted in steps that report: stopped in the program or
// killed in a process of its own at any step, it stays as it was, and the next conversion finishes
// it with every figure kept.
TEST_P(BookViewsMendTest, AnInterruptedConversionLeavesTheBookAsItWasAndTheNextOneFinishesIt)
{
    if (GetParam() != Engine::Sqlite)
        GTEST_SKIP() << "the conversion killed in a process of its own is the file book's";
    const Guid part = Guid::create(), rooms[] = {Guid::create(), Guid::create()};
    for (const auto &[table, room, qty, price] :
         {std::tuple{"RWareIn", 0, 4, 10}, std::tuple{"RWareIn", 1, 2, 13}, std::tuple{"RWareOut", 0, 1, 20}})
        run(QStringLiteral("insert into %1 (IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID,VrDate) values "
                           "(%2,'%3',%4,%5,%6,%7,'2025-03-05 00:00:00.000');")
                .arg(QString::fromLatin1(table), lit(Guid::create()),
                     table[5] == 'O' ? QStringLiteral("{3E165566-9713-429F-A1A0-CC6BB7FDC105}.items[{X}]")
                                     : QString(),
                     lit(part))
                .arg(qty)
                .arg(price)
                .arg(lit(rooms[room])));
    run(conn->JoinStatements(FileBookRevision12()));
    const QStringList before = keptFigures();
    ASSERT_EQ(before.size(), 1 + 1 + 1 + 2 + 1);
    ASSERT_EQ(revisionAndFigures(), QStringLiteral("12 table"));

    // Stopped at the fourth step: nothing of the first three stays.
    Ref<ConversionWatch> watch = make<ConversionWatch>(book.get(), 4);
    EXPECT_EQ(MendBookViews(book.get(), {}, watch.get()), E_FAIL);
    EXPECT_EQ(watch->tasks, QStringList({QStringLiteral("升级帐套"), QStringLiteral("end")}));
    ASSERT_EQ(watch->reports.size(), 4);
    EXPECT_TRUE(watch->reports[0].startsWith(QStringLiteral("0/")));
    EXPECT_TRUE(watch->reports[0].contains(QStringLiteral("第 1 步")));
    EXPECT_EQ(watch->nested, E_FAIL);
    EXPECT_TRUE(watch->refused);
    EXPECT_EQ(revisionAndFigures(), QStringLiteral("12 table"));
    EXPECT_EQ(keptFigures(), before);
    const int reports = int(watch->reports.size());
    // Let through, it reports each step once, then once more before it commits.
    watch = make<ConversionWatch>(book.get(), 1000);
    book->GetConnection()->Close();
    const QString copy = dataFile + QStringLiteral(".12");
    ASSERT_TRUE(QFile::copy(dataFile, copy));
    EXPECT_EQ(MendBookViews(book.get(), {}, watch.get()), S_OK);
    const qsizetype steps = watch->reports.size();
    EXPECT_GT(steps, reports);
    EXPECT_TRUE(watch->reports.constLast().startsWith(QStringLiteral("%1/%2 ").arg(steps - 1).arg(steps)));
    EXPECT_EQ(revisionAndFigures(), QString::number(kBookViewsRevision) + QStringLiteral(" view"));
    EXPECT_EQ(keptFigures(), before);
    book->GetConnection()->Close();

    // Killed at the first step, in the middle and just before it commits.
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/zq_book_tool");
    for (const qsizetype n : {qsizetype(1), steps / 2, steps, qsizetype(0)}) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(QFile::remove(dataFile));
        ASSERT_TRUE(QFile::copy(copy, dataFile));
        QProcess p;
        p.start(tool, {QStringLiteral("convert"), dataFile, QStringLiteral("-"), QStringLiteral("升级帐套"),
                       QString::number(n)});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus() == QProcess::CrashExit, n > 0) << p.readAllStandardError().toStdString();
        EXPECT_EQ(revisionAndFigures(), n > 0
                                            ? QStringLiteral("12 table")
                                            : QString::number(kBookViewsRevision) + QStringLiteral(" view"));
        EXPECT_EQ(keptFigures(), before);
        EXPECT_EQ(value(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
        book->GetConnection()->Close();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, BookViewsMendTest, testing::Values(Engine::Sqlite, Engine::Postgres),
                         EngineName);

} // namespace
} // namespace zq::test
