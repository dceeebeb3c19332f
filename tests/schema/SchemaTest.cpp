// The account-book template on both engines: a blank book, the derived views over a small book of
// every document kind (drafts and voided ones included), and the stock balances kept by triggers.

#include "support/SchemaDb.h"
#include "support/PgTest.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

using zq::test::SchemaDb;

namespace {

// Stands in the provider or customer column of stock rows that belong to neither: the transfer,
// the assembly and the stock-take. It is also the user key of the two log rows in the defaults
// test.
const QString kNull = QStringLiteral("{00000000-0000-0000-0000-000000000000}");
// The room a blank book already has; the first test reads its name right after createBook. kRoom1
// is only a key: no test inserts an EStoreRoom row for it, so the room figures must come from the
// stock rows alone.
const QString kRoom0 = QStringLiteral("{E2D6A86B-9268-4283-8444-693EAF3FA825}");
const QString kRoom1 = QStringLiteral("{11111111-0000-0000-0000-000000000001}");
// fillFixture writes stock rows for both parts but no EWare row for either, so the stock, profit
// and best-seller figures below must come out without a part record.
const QString kW1 = QStringLiteral("{AAAAAAAA-0000-0000-0000-000000000001}");
const QString kW2 = QStringLiteral("{AAAAAAAA-0000-0000-0000-000000000002}");
const QString kC1 = QStringLiteral("{CCCCCCCC-0000-0000-0000-000000000001}");
const QString kP1 = QStringLiteral("{BBBBBBBB-0000-0000-0000-000000000001}");
// The four manager keys are the first half of the ComeFrom texts that path() builds. They tie a
// stock row, a payment or a charge to the kind of document it came from.
const QString kInMgr = QStringLiteral("{C6C32A03-EA36-4382-A774-CB1975CA4CED}");
const QString kOutMgr = QStringLiteral("{3E165566-9713-429F-A1A0-CC6BB7FDC105}");
const QString kMoveMgr = QStringLiteral("{B1A89666-FB75-4804-A405-1D70A556A902}");
const QString kAsmMgr = QStringLiteral("{F8248F31-1652-4DD5-A196-62A68C26D063}");

QString doc(int n)
{
    // Pads the number with zeros to the twelve digits of a GUID's last group, so doc(21) ends in
    // 000000000021. fillFixture gives every document its own number, whatever its table: receipts
    // from 1, issues from 11, the transfer 21, the assembly 31, charges 32 and 33, the voucher 41,
    // payments from 101 and money received from 111.
    return QStringLiteral("{DDDDDDDD-0000-0000-0000-%1}").arg(n, 12, 10, QChar('0'));
}
QString path(const QString &mgr, int n)
{
    // Gives manager key, ".items[", document key, "]". The text is stored in ComeFrom and later
    // compared whole, both in where clauses and against the Href column of the customer statement,
    // so a change of form here breaks those lookups and not just the inserts.
    return mgr + QStringLiteral(".items[") + doc(n) + QLatin1Char(']');
}

// Values as the program would read them: numbers to Currency (value x 10000 rounded), date-times
// to the millisecond, so that the two engines' texts compare.
QString norm(const QString &v)
{
    // The whole text must be a number, with an optional fraction and a lower-case exponent. A
    // document number such as CK11 does not match and passes through norm unchanged.
    static const QRegularExpression num(QStringLiteral("^-?\\d+(\\.\\d+)?(e[-+]?\\d+)?$"));
    static const QRegularExpression dt(
        QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)(\\.\\d+)?$"));
    // Must come before the patterns: a null QString would otherwise be returned as it is and
    // compare equal to an empty text. With the marker, a Null on one engine and an empty string on
    // the other count as different.
    if (v.isNull())
        return QStringLiteral("<null>");
    // "7.5", "7.50" and "7.5000" all become "75000", so the number of decimals an engine prints
    // does not matter. Flags and counts are scaled too, 1 becoming "10000"; this does no harm as
    // long as both sides of a comparison go through norm.
    if (num.match(v).hasMatch() && !v.startsWith(QLatin1Char('{')))
        return QString::number(std::llround(v.toDouble() * 10000));
    if (auto m = dt.match(v); m.hasMatch()) {
        // Pads or cuts the fraction to a point and three digits: ".5" becomes ".500", none becomes
        // ".000", and ".123456" becomes ".123", cut and not rounded.
        const QString ms = m.captured(2).isEmpty() ? QStringLiteral(".000") : (m.captured(2) + "000").left(4);
        return m.captured(1) + ms;
    }
    return v;
}

// Turns each row into one text of normalised cells joined by "|". Column order and repeated rows
// still count; column names do not.
QStringList normRows(const SchemaDb::Rows &rows)
{
    QStringList out;
    for (const auto &r : rows) {
        QStringList cells;
        for (const auto &c : r)
            cells << norm(c);
        out << cells.join(QLatin1Char('|'));
    }
    // Sorting drops the order in which the query gave the rows. A test that cares about order has
    // to pass rows singly or as a slice, as the month and part statement checks do.
    out.sort();
    return out;
}

// The actual side of a money comparison. Null becomes a text that money() cannot produce, so a
// figure that is Null does not pass for 0.
QString cur(const QString &v)
{
    return v.isNull() ? QStringLiteral("<null>") : norm(v);
}
// The expected side, scaled as norm scales a number: money(405.25) is "4052500". Counts that were
// read through cur need it as well, which is why a count of two rows is compared with money(2).
QString money(double v)
{
    return QString::number(std::llround(v * 10000));
}

// Gives each test its own newly created books, one per engine, and each test loops over m_dbs. A
// test may therefore delete or damage rows without any effect on the next one.
class Books : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // SQLite goes in first: the comparison of the two engines takes m_dbs[0] for the file
        // book, whose sqlite_master it reads, and m_dbs[1] for the server's.
        m_dbs.push_back(SchemaDb::createSqlite(m_dir.filePath(QStringLiteral("book.db"))));
        // Without a server configured the tests run on SQLite alone, which suits a developer's
        // machine. Where CI is set the same situation fails, so that a build cannot pass with half
        // of the tests left out. FAIL is fatal in SetUp, so the test body is not run either.
        if (!zq::test::pgConnInfo().isEmpty())
            m_dbs.push_back(SchemaDb::createPostgres(zq::test::pgConnInfo()));
        else if (qEnvironmentVariableIsSet("CI"))
            FAIL() << "no PostgreSQL test server (ZQ_PG_INFO)";
        // createBook runs here and not in the tests, so a template that an engine refuses is
        // reported with that engine's name before any figure is looked at.
        for (auto &db : m_dbs)
            ASSERT_NO_THROW(db->createBook()) << db->name().toStdString();
    }
    static bool isPg(const SchemaDb &db) { return db.engine() == SchemaDb::Engine::Postgres; }
    // Jet-text statement for SQLite, the server text for PostgreSQL.
    static QString pick(const SchemaDb &db, const QString &lite, const QString &pg)
    {
        return isPg(db) ? pg : lite;
    }

    // Declared before m_dbs so that it is destroyed after it: members go in reverse order, and the
    // directory is removed only once the SchemaDb objects that work on the file inside it are
    // gone.
    QTemporaryDir m_dir;
    // Holds one or two books. Code that needs the second has to check the size first, as the
    // comparison test does.
    std::vector<std::unique_ptr<SchemaDb>> m_dbs;
};

// Checks what createBook alone leaves behind. The totals are listed separately for each engine
// because the server mostly offers them as functions called with parentheses, while the file book
// has views or sums over table columns.
TEST_F(Books, BlankBookHasSeedRowsAndEmptyTotals)
{
    for (auto &db : m_dbs) {
        SCOPED_TRACE(db->name().toStdString());
        EXPECT_EQ(
            db->value("select IIDValue From DbOption where IID='{A588053F-4C4D-4494-BDCD-F2959C497D78}'"),
            "{D8837824-D3CF-4F79-985C-CBEE1F35FFC4}");
        EXPECT_FALSE(
            db->value("select TxtValue From DbOption where IID='{B79A5687-4689-4283-A571-A08B73391C2A}'")
                .isEmpty());
        EXPECT_EQ(
            db->value("select Count(*) From DbOption where IID='{44C7E98F-D097-4E9C-9867-E3E38FD59CE0}'"),
            "1");
        EXPECT_EQ(db->value("Select UserName From Audit Where (status=0) or (Status is Null)"),
                  "Administrator");
        EXPECT_EQ(db->value("select StoreRoomName From EStoreRoom where IID='" + kRoom0 + "'"), "总库");

        // Every total of an empty book reads as 0 or Null, none fails.
        const QStringList totals =
            isPg(*db)
                ? QStringList{"select Sum(Amount) From Fn_AllCharge() Fn_AllCharge",
                              "select Sum(Amount) From Fn_AllPayMoney() Fn_AllPayMoney",
                              "select Sum(Amount) From Fn_AllReceiveMoney() Fn_AllReceiveMoney",
                              "select Value From Fn_TotalNewReceiveAbleAmount() Fn_TotalNewReceiveAbleAmount",
                              "select Value From Fn_TotalNewPayAbleAmount() Fn_TotalNewPayAbleAmount",
                              "select Value From Fn_TotalStockPrice() Fn_TotalStockPrice",
                              "select Value From Fn_TotalOutProfit() Fn_TotalOutProfit",
                              "select Amount From Fn_CurrentAssets",
                              "select Value From Fn_TotalInitPayAbleAmount() Fn_TotalInitPayAbleAmount",
                              "select Value From Fn_TotalInitReceiveAbleAmount() "
                              "Fn_TotalInitReceiveAbleAmount",
                              "select Value From Fn_ODisCountAmount() Fn_ODisCountAmount",
                              "select Value From Fn_IDisCountAmount() Fn_IDisCountAmount"}
                : QStringList{"select Sum(Amount) From Fn_AllCharge",
                              "select Sum(Amount) From Fn_AllPayMoney",
                              "select Sum(Amount) From Fn_AllReceiveMoney",
                              "select FinalReceiveAble From Fn_ReceiveAble",
                              "select FinalPayAble From Fn_PayAble",
                              "select sum(Profit) From Fn_SaleProfit",
                              "select Amount From Fn_CurrentAssets",
                              "select Sum(PayAble) From EProvider",
                              "select Sum(ReceiveAble) From ECustomer",
                              "select Sum(WareAmountbeforeDiscount-WareAmount) From Fn_AllOutStoreRoom",
                              "select Sum(WareAmountbeforeDiscount-WareAmount) From Fn_AllInstoreRoom"};
        for (const QString &sql : totals) {
            QString v;
            ASSERT_NO_THROW(v = db->value(sql)) << sql.toStdString();
            // Both answers are right for a book without documents: Sum over no rows is Null in
            // SQL, while a view that wraps it may give 0. Going through norm lets "0", "0.0" and
            // "0.0000" pass alike.
            EXPECT_TRUE(v.isNull() || norm(v) == "0") << sql.toStdString() << " gave " << v.toStdString();
        }
    }
}

// Works on the blank book with its own inserts, not with fillFixture, because the point is which
// columns may be left out. Adding a default column to one of these inserts would take away the
// check on it.
TEST_F(Books, DefaultsFillWhatTheInsertsOmit)
{
    for (auto &db : m_dbs) {
        SCOPED_TRACE(db->name().toStdString());
        // Leaves out Status, Frequency, both times, IsAssembly and AssemblyCostPrice, which are
        // the six columns read back next. SerialCode and BarCode are written in mixed or upper
        // case for the searches in other case further down.
        db->exec(
            "insert into EWare(IID,PathIID,Comments,SerialCode,FactorySN,WareName,Manufacturer_Name,ApplyFor,"
            "InPrice,OutPrice,UnitName,UnitisDecimal,OtherDeploy,BarCode,ImgURL) values ('" +
            kW1 +
            "','{406664D3-0A68-4747-8341-D719F84F29E9}','','Ab-01','','刹车片','','',12.5,20,'个',0,'','BC9',"
            "'');");
        const auto r =
            db->query("select Status,Frequency,EstablishTime,ModifiedTime,IsAssembly,AssemblyCostPrice "
                      "From EWare where IID='" +
                      kW1 + "'");
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0][0], "0");
        EXPECT_EQ(r[0][1], "0");
        // Local time to the millisecond; a ModifiedTime read back finds its row again.
        const QRegularExpression ms(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d(\\.\\d{1,3})?$"));
        EXPECT_TRUE(ms.match(r[0][2]).hasMatch()) << r[0][2].toStdString();
        // The equality holds only if the stored time is no finer than the text read back. With
        // microseconds in the column and milliseconds in the text, the where clause would find no
        // row and the count would be 0.
        EXPECT_EQ(db->value("select Count(*) From EWare where IID='" + kW1 + "' and ModifiedTime='" +
                            r[0][3] + "'"),
                  "1");
        // The flag and the cost price go through norm because the engines may print a zero with or
        // without decimals.
        EXPECT_EQ(norm(r[0][4]), "0");
        EXPECT_EQ(norm(r[0][5]), "0");
        // The assembly flag is written as -1 in both dialects.
        db->exec("update EWare set AssemblyFromXml='',IsAssembly=-1,AssemblyCostPrice=1.5 where IID='" + kW1 +
                 "';");
        // Compared as raw text, so -1 must come back as -1 and not as 1 or true.
        EXPECT_EQ(db->value("select IsAssembly From EWare where IID='" + kW1 + "'"), "-1");

        // Part numbers, bar codes, user names and document numbers ignore case.
        EXPECT_EQ(db->value("select IID From EWare where SerialCode='ab-01'"), kW1);
        // Covers the prefix search separately from equality, since a column can ignore case for
        // one and not for the other. The stored number is Ab-01.
        EXPECT_EQ(db->value("select Count(*) From EWare where SerialCode like 'AB%'"), "1");
        EXPECT_EQ(db->value("select IID From EWare where BarCode='bc9'"), kW1);
        EXPECT_EQ(db->value("select Count(*) From Audit where UserName='ADMINISTRATOR'"), "1");

        // Status is left out on purpose. The search below asks for Status>=0, which a Null would
        // not satisfy, so finding the row also shows that the column has a default.
        db->exec(
            "insert into VQuotation(IID,Comments,SN,VrDate,Organ_IID,Organ_Type,WareSetXML,WareSetSummary,"
            "WareAmount,WareNumber,EmployeeName) values ('" +
            doc(1) +
            "','','BJ2024-1-1-1',"
            "'2024-01-01 00:00:00.000','" +
            kC1 + "',0,'','',0,0,'');");
        EXPECT_EQ(db->value("select IID From VQuotation Where SN='bj2024-1-1-1' and Status>=0;"), doc(1));
        db->exec(
            "insert into VInStoreRoom(IID,Comments,SN,VrDate,Status,Provider_IID,StoreRoomIID,EmployeeName,"
            "WareSetXML,WareSetSummary,WareAmount,WareAmountbeforeDiscount,WareNumber,Freight,FirstPayed) "
            "values ('" +
            doc(2) + "','','RK1','2024-01-01 00:00:00.000',0,'" + kP1 + "','" + kRoom0 +
            "','','','',10,10,1,0,0);");
        // OddChange was not in the insert. Null+1 is Null, so reading 1 afterwards needs a default
        // of 0 in the column.
        db->exec("update VInstoreRoom set WareAmount=9,OddChange=OddChange+1 Where IID='" + doc(2) + "';");
        EXPECT_EQ(norm(db->value("select OddChange From VInStoreRoom where IID='" + doc(2) + "'")), money(1));

        // Logs get their key and time from the database.
        db->exec("insert into LNewlog(VIID,UserName,UserIID) values ('" + doc(2) + "','a','" + kNull + "');");
        // This insert and the one before it name neither a key nor a time, so they succeed only if
        // the database supplies whatever it requires.
        db->exec("insert into LInitLog(UserName,UserIID) values ('a','" + kNull + "');");
        EXPECT_FALSE(db->value("Select EstablishTime From LNewLog Where VIID='" + doc(2) + "'").isEmpty());
        // Money reads back to the same Currency.
        db->exec("insert into DbValue(IID,FdName) values ('" + doc(3) + "','x\\In');");
        // Thirteen significant digits, enough to show a column or driver that loses precision, yet
        // within the fifteen or so that the double in norm can carry. The expected text is the
        // value times 10000.
        db->exec("update DbValue set CurrValue=123456789.0123 where IID='" + doc(3) + "';");
        EXPECT_EQ(norm(db->value("select CurrValue From DbValue where FdName='x\\In'")), "1234567890123");
        // ValueType is not in the insert above, so the 5 is the column's default.
        EXPECT_EQ(db->value("select ValueType From DbValue where IID='" + doc(3) + "'"), "5");
    }
}

// A small book: a purchase receipt with its payment, a draft and a voided receipt; two sales issues
// (one with a decimal quantity) with their receipt of money, a draft and a voided one; a reversed
// issue with its red copy; money received on account, a draft and a voided payment; a transfer; an
// assembly with its expense (and a voided expense); a stock-take row; a fund voucher.
void fillFixture(SchemaDb &db)
{
    // Writes a receipt's head only; its stock rows are added separately by stock. The one date
    // goes into both VrDate and EstablishTime. Each arg call fills the lowest marker still open,
    // so the order of the calls has to follow the numbers in the text, and a value must not itself
    // contain a marker like %5.
    auto in = [&](int n, int status, const QString &date, double amount, double before, double freight) {
        db.exec(QStringLiteral(
                    "insert into VInStoreRoom(IID,Comments,SN,VrDate,Status,Provider_IID,StoreRoomIID,"
                    "EmployeeName,WareSetXML,WareSetSummary,WareAmount,WareAmountbeforeDiscount,WareNumber,"
                    "Freight,FirstPayed,EstablishTime) values ('%1','','RK%2','%3',%4,'%5','%6','张','','',"
                    "%7,%8,0,%9,0,'%3');")
                    .arg(doc(n))
                    .arg(n)
                    .arg(date)
                    .arg(status)
                    .arg(kP1, kRoom0)
                    .arg(amount)
                    .arg(before)
                    .arg(freight));
    };
    // The counterpart of in for issues, with the same order of arguments: amount after discount,
    // amount before discount, freight. The views take the first plus freight as what the customer
    // owes.
    auto out = [&](int n, int status, const QString &date, double amount, double before, double freight) {
        db.exec(
            QStringLiteral(
                "insert into VOutStoreRoom(IID,Comments,SN,VrDate,Status,Customer_IID,StoreRoomIID,"
                "EmployeeName,WareSetXML,WareSetSummary,WareAmount,WareAmountbeforeDiscount,WareNumber,"
                "Freight,FirstReceived,EstablishTime) values ('%1','','CK%2','%3',%4,'%5','%6','李','','',"
                "%7,%8,0,%9,0,'%3');")
                .arg(doc(n))
                .arg(n)
                .arg(date)
                .arg(status)
                .arg(kC1, kRoom0)
                .arg(amount)
                .arg(before)
                .arg(freight));
    };
    // Inside fillFixture this name hides the function money(double) above, so calls here insert a
    // row and do not format a figure. comeFrom is the path of the document being paid; an empty
    // text means money on account. The who argument names the column for the partner and must fit
    // the table.
    auto money = [&](const char *table, const char *who, const QString &whoIID, int n, int status,
                     const QString &date, double amount, const QString &comeFrom) {
        db.exec(
            QStringLiteral("insert into %1(IID,Comments,SN,VrDate,Status,%2,PayStyle,Amount,UseFor,ComeFrom,"
                           "EstablishTime) values ('%3','','M%4','%5',%6,'%7','现金',%8,'配件款','%9','%5');")
                .arg(QLatin1String(table), QLatin1String(who), doc(n))
                .arg(n)
                .arg(date)
                .arg(status)
                .arg(whoIID)
                .arg(amount)
                .arg(comeFrom));
    };
    // Numbers the stock rows over both tables, so no two share a key. It starts again at 0 on each
    // call of fillFixture, which must therefore run only once per book.
    int row = 0;
    auto stock = [&](const char *table, const QString &from, const QString &ware, double amount, double price,
                     const QString &room, const QString &who, const QString &date) {
        // The two stock tables differ in the name of the partner column, so the table name decides
        // it. The text below uses ten markers; Qt reads %10 as marker ten and not as marker one
        // followed by a 0.
        const bool isIn = QLatin1String(table) == QLatin1String("RWareIn");
        db.exec(QStringLiteral(
                    "insert into %1(IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID,%2,VrDate,"
                    "EstablishTime) values ('{EEEEEEEE-0000-0000-0000-%3}','%4','%5',%6,%7,'%8','%9','%10',"
                    "'%10');")
                    .arg(QLatin1String(table),
                         isIn ? QStringLiteral("ProviderIID") : QStringLiteral("CustomerIID"))
                    .arg(++row, 12, 10, QChar('0'))
                    .arg(from, ware)
                    .arg(amount)
                    .arg(price)
                    .arg(room, who, date));
    };

    // Opening balance 100 in ReceiveAble. It enters the customer's final balance but is no row of
    // the statement and no part of the monthly figures.
    db.exec("insert into "
            "ECustomer(IID,PathIID,Comments,SerialCode,CustomerName,Spokesman_Name,Address,Phone,ZIP,Fax,"
            "Email,TaxCode,Bankofdeposit,Acount,PriceRate,PriceStyle,MaxReceiveAble,ReceiveAble,ImgURL,"
            "EstablishTime,"
            "ModifiedTime) values ('" +
            kC1 +
            "','{081F642D-04CA-4E88-B823-EB12575174E5}','','KH1','客户一','','','','',"
            "'','','','','',100,0,0,100,'','2024-01-01 00:00:00.000','2024-01-01 00:00:00.000');");
    // Opening balance 50 in PayAble, which makes the final payable 50 + 910 - 300 = 660.
    db.exec("insert into "
            "EProvider(IID,PathIID,Comments,SerialCode,ProviderName,Spokesman_Name,Address,Phone,ZIP,Fax,"
            "Email,PayAble,TaxCode,Bankofdeposit,Acount,EstablishTime,ModifiedTime) values ('" +
            kP1 +
            "','{21FAD026-D034-4604-A3A7-E3E6001BAD34}','','GY1','供应商一','','','','','','',50,'','','',"
            "'2024-01-01 00:00:00.000','2024-01-01 00:00:00.000');");

    // The stock rows add up to the amount before discount: 10x50 + 20x25 = 1000. The discount is
    // 100, and 900 plus freight 10 gives the 910 owed to the provider.
    in(1, 0, "2024-01-05 00:00:00.000", 900, 1000, 10);
    stock("RWareIn", path(kInMgr, 1), kW1, 10, 50, kRoom0, kP1, "2024-01-05 00:00:00.000");
    stock("RWareIn", path(kInMgr, 1), kW2, 20, 25, kRoom0, kP1, "2024-01-05 00:00:00.000");
    money("VPayMoney", "Provider_IID", kP1, 101, 0, "2024-01-05 00:00:00.000", 300, path(kInMgr, 1));
    // The draft and the voided receipt have no stock rows. Their amounts, 777 and 555, are unlike
    // any expected figure, so a view that counts one of them by mistake is easy to recognise.
    in(2, -1, "2024-01-06 00:00:00.000", 777, 777, 0);
    in(3, -5, "2024-01-07 00:00:00.000", 555, 555, 0);

    // 4x80 + 6x30 = 500 before discount, 450 after it, and 455 with freight. The payment of 200
    // carries this issue's path and so counts both for the issue and for the customer.
    out(11, 0, "2024-02-10 00:00:00.000", 450, 500, 5);
    stock("RWareOut", path(kOutMgr, 11), kW1, 4, 80, kRoom0, kC1, "2024-02-10 00:00:00.000");
    stock("RWareOut", path(kOutMgr, 11), kW2, 6, 30, kRoom0, kC1, "2024-02-10 00:00:00.000");
    money("VReceiveMoney", "Customer_IID", kC1, 111, 0, "2024-02-10 00:00:00.000", 200, path(kOutMgr, 11));
    // Status 1 counts like status 0 in the expected figures. The quantity of 1.5 keeps the stock
    // of W1 fractional, so a balance held in whole units would show.
    out(12, 1, "2024-02-20 00:00:00.000", 100.5, 100.5, 0);
    stock("RWareOut", path(kOutMgr, 12), kW1, 1.5, 67, kRoom0, kC1, "2024-02-20 00:00:00.000");
    out(13, -1, "2024-02-21 00:00:00.000", 1000, 1000, 0);
    out(14, -2, "2024-02-22 00:00:00.000", 2000, 2000, 0);
    // The reversed issue and its red copy, statuses -3 and -4, do count, but cancel out: 40 - 40 =
    // 0. Both must appear in the customer statement, and neither has stock rows.
    out(15, -3, "2024-03-20 00:00:00.000", 40, 40, 0);
    out(16, -4, "2024-03-20 00:00:00.000", -40, -40, 0);

    // No document is named, so these 50.25 lower the customer's balance without adding to what was
    // received for any one issue.
    money("VReceiveMoney", "Customer_IID", kC1, 112, 0, "2024-03-01 00:00:00.000", 50.25, "");
    money("VReceiveMoney", "Customer_IID", kC1, 113, -1, "2024-03-02 00:00:00.000", 999, "");
    money("VPayMoney", "Provider_IID", kP1, 102, -5, "2024-03-03 00:00:00.000", 100, "");

    db.exec(
        "insert into VMoveWare(IID,Comments,SN,VrDate,Status,WareSetXML,WareSetSummary,WareAmount,WareNumber,"
        "EmployeeName,FromStoreRoomIID,ToStoreRoomIID,EstablishTime) values ('" +
        doc(21) + "','','DB1','2024-03-05 00:00:00.000',0,'','',125,5,'','" + kRoom0 + "','" + kRoom1 +
        "','2024-03-05 00:00:00.000');");
    // The same five units in and out at the same price: the stock over all rooms stays as it was
    // while the rooms change. Rows like these must not count as purchases from a provider or sales
    // to a customer.
    stock("RWareIn", path(kMoveMgr, 21), kW2, 5, 25, kRoom1, kNull, "2024-03-05 00:00:00.000");
    stock("RWareOut", path(kMoveMgr, 21), kW2, 5, 25, kRoom0, kNull, "2024-03-05 00:00:00.000");

    db.exec(
        "insert into VAssembly(IID,Comments,SN,VrDate,Status,FromWareSetXML,FromWareSetSummary,ToWareSetXML,"
        "ToWareSetSummary,EmployeeName,DstStoreRoomIID,SrcStoreRoomIID,AssemblyCharge,EstablishTime) values "
        "('" +
        doc(31) + "','','ZZ1','2024-03-10 00:00:00.000',0,'','','','','','" + kRoom0 + "','" + kRoom1 +
        "',15,'2024-03-10 00:00:00.000');");
    // The assembly takes two W2 from the source room and puts one W1 at 60 into the target room.
    // That price enters the average cost of W1, and the charge of 15 below is tied to the assembly
    // by its path.
    stock("RWareOut", path(kAsmMgr, 31), kW2, 2, 25, kRoom1, kNull, "2024-03-10 00:00:00.000");
    stock("RWareIn", path(kAsmMgr, 31), kW1, 1, 60, kRoom0, kNull, "2024-03-10 00:00:00.000");
    db.exec("insert into "
            "VCharge(IID,Comments,SN,VrDate,PayStyle,Amount,UseFor,ComeFrom,Status,EstablishTime) values ('" +
            doc(32) + "','','FY1','2024-03-10 00:00:00.000','现金',15,'生产费用','" + path(kAsmMgr, 31) +
            "',0,'2024-03-10 00:00:00.000');");
    db.exec("insert into "
            "VCharge(IID,Comments,SN,VrDate,PayStyle,Amount,UseFor,ComeFrom,Status,EstablishTime) values ('" +
            doc(33) +
            "','','FY2','2024-03-11 00:00:00.000','现金',99,'生产费用','',-5,'2024-03-11 00:00:00.000');");

    // Stock-take: no business date written; it is dated by EstablishTime.
    db.exec("insert into "
            "RWareIn(IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID,ProviderIID,EstablishTime,Comments) "
            "values ('{EEEEEEEE-0000-0000-0000-0000000000FF}','{8EF9C974-16BD-4BD8-B8E9-B9DB218F50CF}','" +
            kW1 + "',2,50,'" + kRoom1 + "','" + kNull + "','2024-03-15 00:00:00.000','王');");

    // Direction 0 is counted as money going out: the kept voucher total is -30, and March's funds
    // are lower by 30. The two fixed keys are the ones that the organ and account heading checks
    // look for.
    db.exec(
        "insert into "
        "VJournalAccount(IID,Comments,SN,VrDate,Status,Organ_IID,OrganType,Summary,PayStyle,PayStyleEx,"
        "AcceptDateFrom,AcceptDateToo,Amount,AccountHeadIID,Direction,EmployeeName,EstablishTime) values ('" +
        doc(41) +
        "','','RJ1','2024-03-12 00:00:00.000',0,'{0000000F-0000-0000-0000-000000000001}',2,'','现金',0,"
        "'2024-03-12 00:00:00.000','2024-03-12 "
        "00:00:00.000',30,'{0000000E-0000-0000-0000-000000000001}',0,'',"
        "'2024-03-12 00:00:00.000');");
}

// Every expected number here follows from the rows in fillFixture. A row added there shifts
// several of these figures at once, and the monthly and best-seller rows with them.
TEST_F(Books, ViewsGiveTheFiguresOfASmallBook)
{
    for (auto &db : m_dbs) {
        SCOPED_TRACE(db->name().toStdString());
        ASSERT_NO_THROW(fillFixture(*db));
        // Runs the statement written for the engine at hand and scales the answer, so each
        // expected value is given once through money(), counts included.
        const auto q = [&](const QString &lite, const QString &pg) {
            return cur(db->value(pick(*db, lite, pg)));
        };
        const QString w1 = "'" + kW1 + "'", w2 = "'" + kW2 + "'";

        // Stock over all rooms and per room: receipts, issues, transfer, assembly, stock-take.
        EXPECT_EQ(q("Select Amount From QWareStoreAll Where WareIID=" + w1,
                    "Select Amount From Fn_WareAllStorage() Fn_WareAllStorage Where WareIID=" + w1),
                  money(7.5));
        // W2: 20 received - 6 sold - 5 and + 5 for the transfer - 2 used in the assembly = 12.
        EXPECT_EQ(q("Select Amount From QWareStoreAll Where WareIID=" + w2,
                    "Select Amount From Fn_WareAllStorage() Fn_WareAllStorage Where WareIID=" + w2),
                  money(12));
        EXPECT_EQ(q("Select Amount From QWareStoreByStoreRoom Where WareIID=" + w1 + "  and StoreRoomIID='" +
                        kRoom0 + "'",
                    "Select Amount From Fn_StoreRoomWareStock('" + kRoom0 +
                        "') Fn_StoreRoomWareStock Where WareIID=" + w1),
                  money(5.5));
        // The room holds 5 - 2 = 3, so 10 - 3 = 7. The subtraction is left to the database to show
        // that the balance behaves as a number in an expression.
        EXPECT_EQ(
            q("Select 10-Amount From QWareStoreByStoreRoom Where WareIID=" + w2 + "  and StoreRoomIID='" +
                  kRoom1 + "'",
              "Select 10-Amount From Fn_WareStorageByStoreRoom() Fn_WareStorageByStoreRoom Where WareIID=" +
                  w2 + "  and StoreRoomIID='" + kRoom1 + "'"),
            money(7));
        // Two parts have a balance in the second room: W2 from the transfer and W1 from the
        // stock-take.
        EXPECT_EQ(q("SELECT Count(*) FROM Fn_WareStorageByStoreRoom where StoreRoomIID='" + kRoom1 + "'",
                    "SELECT Count(*) FROM Fn_WareStorageByStoreRoom() Fn_WareStorageByStoreRoom where "
                    "StoreRoomIID='" +
                        kRoom1 + "'"),
                  money(2));
        // Counts movements and not quantities: receipt, issue, the two sides of the transfer and
        // the assembly make five for W2.
        EXPECT_EQ(q("select Count(*) from Fn_AllIOWare where WareIID=" + w2,
                    "select Count(*) from Fn_WareCA() Fn_WareCA where WareIID=" + w2),
                  money(5));
        // Three rows in the second room: W2 in by transfer, W2 out to the assembly and W1 by
        // stock-take.
        EXPECT_EQ(q("select Count(*) from [Fn_AllIOWare] where StoreRoomIID='" + kRoom1 + "';",
                    "select Count(*) from \"Fn_AllIOWare\" where StoreRoomIID='" + kRoom1 + "';"),
                  money(3));

        // Stock-take row: dated by its time, typed by its marker.
        const auto take = db->query(
            pick(*db,
                 "select VrDate,VrtypeName,Direct,Comments From [Fn_C/AWare] where "
                 "ComeFrom='{8EF9C974-16BD-4BD8-B8E9-B9DB218F50CF}' order by EstablishTime asc;",
                 "select VrDate,VrtypeName,Direct,Comments From Fn_WareCADetail() Fn_WareCADetail "
                 "where ComeFrom='{8EF9C974-16BD-4BD8-B8E9-B9DB218F50CF}' order by EstablishTime asc;"));
        ASSERT_EQ(take.size(), 1u);
        EXPECT_EQ(norm(take[0][0]), "2024-03-15 00:00:00.000");
        EXPECT_EQ(take[0][1], "盘溢(损)");
        EXPECT_EQ(take[0][2], "1");
        EXPECT_EQ(take[0][3], "王");

        // Part statement in date order: in 10, out 4, out 1.5, in 1 (assembly), in 2 (stock-take).
        const auto ware = db->query(
            pick(*db,
                 "select Amount,Direct,VrtypeName,CompanyType From [Fn_C/AWare] where WareIID=" + w1 +
                     " order by VrDate asc;",
                 "select Amount,Direct,VrtypeName,CompanyType From Fn_WareCADetail() Fn_WareCADetail  where "
                 "WareIID=" +
                     w1 + " order by VrDate asc;"));
        ASSERT_EQ(ware.size(), 5u);
        // Only the first three rows are compared, and normRows sorts them. The check is thus that
        // the January and February movements come ahead of the two in March, with the right type
        // and direction, not their order among themselves.
        EXPECT_EQ(
            normRows({ware[0], ware[1], ware[2]}),
            normRows({{"10", "1", "入库单", "1"}, {"4", "0", "出库单", "0"}, {"1.5", "0", "出库单", "0"}}));

        // Customer: opening 100 + issues 455 + 100.5 (+40 -40 reversed) - received 200 + 50.25.
        const auto cust = db->query(
            pick(*db,
                 "select SN,Amount,Direct,Href,VrtypeName From [Fn_C/ACustomer] where Customer_IID='" + kC1 +
                     "' order by VrDate asc;",
                 "select SN,Amount,Direct,Href,VrtypeName From Fn_CustomerCADetail() Fn_CustomerCADetail "
                 "where Customer_IID='" +
                     kC1 + "' order by VrDate asc;"));
        // Six rows: the drafts and voided documents are missing, and the red copy CK16 shows its
        // -40 as a positive 40 with the direction turned to 0. The opening 100 has no row of its
        // own.
        EXPECT_EQ(normRows(cust),
                  normRows({{"CK11", "455", "1", path(kOutMgr, 11), "出库单"},
                            {"M111", "200", "0",
                             "{6DDD594E-7828-47B4-9318-B427B2A308F8}.items[" + doc(111) + "]", "收款单"},
                            {"CK12", "100.5", "1", path(kOutMgr, 12), "出库单"},
                            {"M112", "50.25", "0",
                             "{6DDD594E-7828-47B4-9318-B427B2A308F8}.items[" + doc(112) + "]", "收款单"},
                            {"CK15", "40", "1", path(kOutMgr, 15), "出库单"},
                            {"CK16", "40", "0", path(kOutMgr, 16), "出库单"}}));
        // Only what the issues add: 455 + 100.5 + 40 - 40. Opening balance and money received are
        // left out here and come in with the final figure further down.
        EXPECT_EQ(q("Select Amount From Fn_QReceiveAbleA Where Customer_IID='" + kC1 + "';",
                    "Select ReceiveAbleAmount From Fn_CustomerReceiveAble() Fn_CustomerReceiveAble Where "
                    "Customer_IID='" +
                        kC1 + "';"),
                  money(555.5));
        EXPECT_EQ(q("Select Amount From QSum_ReceivedCustomer Where Customer_IID='" + kC1 + "';",
                    "Select Sum(Amount) From Fn_AllReceiveMoney() Fn_AllReceiveMoney Where Customer_IID='" +
                        kC1 + "';"),
                  money(250.25));
        EXPECT_EQ(q("Select Amount From Fn_QPayAbleA Where Provider_IID='" + kP1 + "';",
                    "Select PayAbleAmount From Fn_ProviderPayAble() Fn_ProviderPayAble Where Provider_IID='" +
                        kP1 + "';"),
                  money(910));
        EXPECT_EQ(
            q("Select Amount From QSum_PayProvider Where Provider_IID='" + kP1 + "';",
              "Select Sum(Amount) From Fn_AllPayMoney() Fn_AllPayMoney Where Provider_IID='" + kP1 + "';"),
            money(300));
        EXPECT_EQ(q("select VPayedSum From Fn_VInPayed where ComeFrom='" + path(kInMgr, 1) + "';",
                    "select VPayedSum From Fn_VInPayed where ComeFrom='" + path(kInMgr, 1) + "';"),
                  money(300));
        // 200 and not 250.25, since the money on account names no issue.
        EXPECT_EQ(q("select VReceivedSum From Fn_VOutReceived where ComeFrom='" + path(kOutMgr, 11) + "';",
                    "select VReceivedSum From Fn_VOutReceived where ComeFrom='" + path(kOutMgr, 11) + "';"),
                  money(200));

        // Totals of the overview.
        EXPECT_EQ(q("select FinalReceiveAble From Fn_ReceiveAble",
                    "select Value From Fn_TotalNewReceiveAbleAmount() Fn_TotalNewReceiveAbleAmount"),
                  money(405.25));
        EXPECT_EQ(q("select FinalPayAble From Fn_PayAble",
                    "select Value From Fn_TotalNewPayAbleAmount() Fn_TotalNewPayAbleAmount"),
                  money(660));
        EXPECT_EQ(
            q("select Sum(Amount) From Fn_AllCharge", "select Sum(Amount) From Fn_AllCharge() Fn_AllCharge"),
            money(15));
        // 250.25 received - 300 paid - 15 charge = -64.75. The voucher's 30 is not part of this
        // figure, though it is part of the monthly funds.
        EXPECT_EQ(q("select Amount From Fn_CurrentAssets", "select Amount From Fn_CurrentAssets"),
                  money(-64.75));
        EXPECT_EQ(q("select Sum(WareAmountbeforeDiscount-WareAmount) From Fn_AllOutStoreRoom",
                    "select Value From Fn_ODisCountAmount() Fn_ODisCountAmount"),
                  money(50));
        EXPECT_EQ(q("select Sum(WareAmount+Freight) From Fn_AllInstoreRoom",
                    "select Sum(WareAmount+Freight) From Fn_AllInstoreRoom() Fn_AllInstoreRoom"),
                  money(910));
        // W1 bought at 10x50 + 1x60 + 2x50 (=660/13); sold 5.5 for 420.5. Each sales row's profit is
        // rounded; the kept total adds the rows as the history view does.
        const QString profit = money(std::round((4 * (80 - 660.0 / 13)) * 10000) / 10000 +
                                     std::round(1.5 * (67 - 660.0 / 13) * 10000) / 10000 + 6 * (30 - 25));
        // W1 costs 660/13 = 50.7692 on average, so its rows give 4x(80 - 50.7692) = 116.9231 and
        // 1.5x(67 - 50.7692) = 24.3462; W2 adds 30. The sum is 171.2693, while rounding only at
        // the end would give 171.2692. The expected value must therefore round row by row. The
        // discount of 50 is not taken off.
        EXPECT_EQ(cur(db->value("select sum(Profit) From Fn_SaleProfit")), profit);
        EXPECT_EQ(
            q("select Profit From QBookTotal", "select Value From Fn_TotalOutProfit() Fn_TotalOutProfit"),
            profit);
        EXPECT_EQ(q("select count(*) From Fn_ReceiveAbleCustomer",
                    "select count(*) From Fn_ReceiveAbleCustomer() x"),
                  money(1));
        EXPECT_EQ(q("select count(*) From Fn_PayAbleProvider", "select count(*) From Fn_PayAbleProvider() x"),
                  money(1));

        EXPECT_EQ(q("select JAmount From QBookTotal", "select JAmount From QBookTotal"), money(-30));
        // Months, newest first.
        const auto months =
            db->query(pick(*db,
                           "SELECT Y, M,IAmount, OAmount, PAmount, RAmount,ReceiveAble,PayAble,HAmount,0 as "
                           "CAmount,IDisAmount,ODisAmount "
                           "FROM Fn_YMMoney ORDER BY Y DESC , M DESC;",
                           "SELECT Y, M,IAmount, OAmount, PAmount, "
                           "RAmount,ReceiveAble,PayAble,HAmount,CAmount,IDisAmount,ODisAmount "
                           "FROM Fn_YMMoney() Fn_YMMoney ORDER BY Y DESC , M DESC;"));
        // The asserted size guards the indexing in the loop below. Receivable and payable run on
        // from month to month but leave the opening 100 and 50 out: February has 555.5 - 200 =
        // 355.5, and March 355.5 - 50.25 = 305.25.
        ASSERT_EQ(months.size(), 3u);
        // The file book's statement selects a constant 0 as CAmount, so March's charge of 15 can
        // be seen only in the server's column. Both engines still take it off the funds.
        const QString c3 = isPg(*db) ? "15" : "0";
        const SchemaDb::Rows expectMonths = {
            // The funds at March's end: -100 + 50.25 received, less the charge of 15 and the fund
            // voucher's expense of 30.
            {"2024", "3", "0", "0", "0", "50.25", "305.25", "610", "-94.75", c3, "0", "0"},
            {"2024", "2", "0", "555.5", "0", "200", "355.5", "610", "-100", "0", "0", "50"},
            {"2024", "1", "910", "0", "300", "0", "0", "610", "-300", "0", "100", "0"}};
        // Compares row with row, so the order, newest first, is checked too; normRows over all
        // three would have sorted it away.
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(normRows({months[i]}), normRows({expectMonths[i]})) << "month row " << i;

        const auto best = db->query(pick(
            *db,
            "select WareIID,TotalAmount,Perprice,FromD,Tod From Fn_BestSeller  order by TotalAmount desc;",
            "select WareIID,TotalAmount,Perprice,FromD,Tod From Fn_BestSeller() Fn_BestSeller  order by "
            "TotalAmount desc;"));
        ASSERT_EQ(best.size(), 2u);
        // Only sales count: the 5 and 2 units of W2 that left by transfer and assembly are not in
        // its 6. The price of W1 is weighted by quantity, 420.5 / 5.5 = 76.4545, and the dates are
        // those of its first and last sale.
        EXPECT_EQ(normRows(best),
                  normRows({{kW2, "6", "30", "2024-02-10 00:00:00.000", "2024-02-10 00:00:00.000"},
                            {kW1, "5.5", "76.4545", "2024-02-10 00:00:00.000", "2024-02-20 00:00:00.000"}}));

        EXPECT_EQ(q("select Count(*) from [Fn_C/ARefOrgan] where "
                    "RefOrgan_IID='{0000000F-0000-0000-0000-000000000001}' ",
                    "select Count(*) from  Fn_RefOrganCA() Fn_RefOrganCA where "
                    "RefOrgan_IID='{0000000F-0000-0000-0000-000000000001}' "),
                  money(1));
        EXPECT_EQ(q("select Count(*) from [Fn_C/AAccountHeading] where "
                    "AccountHeading_IID='{0000000E-0000-0000-0000-000000000001}' ",
                    "select Count(*) from Fn_AccountHeadingCA() Fn_AccountHeadingCA where "
                    "AccountHeading_IID='{0000000E-0000-0000-0000-000000000001}' "),
                  money(1));
    }
}

// Every view answers the same rows on both engines.
TEST_F(Books, BothEnginesGiveTheSameRows)
{
    // This comparison means nothing with one book, so it is skipped; the other tests still check
    // each engine against fixed figures.
    if (m_dbs.size() < 2)
        GTEST_SKIP() << "no PostgreSQL test server";
    for (auto &db : m_dbs)
        fillFixture(*db);
    // The list comes from the file book, so a view that exists only on the server is not looked
    // at, while a new view in the file book joins the comparison by itself. One that cannot match
    // has to be excluded in the loop.
    const auto names = m_dbs[0]->query("select name from sqlite_master where type='view' order by name");
    // Without a lower limit, a query that found few or no views would let the loop below pass
    // while comparing next to nothing.
    ASSERT_GE(names.size(), 30u);
    for (const auto &n : names) {
        // The file book's change views only take the writes of its triggers (the server's triggers
        // call functions instead): they never hold rows.
        if (n[0].endsWith(QLatin1String("Change"))) {
            EXPECT_EQ(m_dbs[0]->value("select count(*) from " + n[0]), "0") << n[0].toStdString();
            continue;
        }
        // The file book's profit per sales row is what the server's triggers get from a function
        // per row; the kept figures it feeds are compared above and in the concurrency tests.
        if (n[0] == QLatin1String("QSaleRowProfit"))
            continue;
        // The file book's parts' figures and rooms' rows (rows of its stock table) are kept in
        // ten-thousandths, the server's as plain numbers; the views that read them are compared.
        // The stock price's own view gives the file book's price in whole fen: the views that read
        // it are compared.
        if (n[0] == QLatin1String("RWareFigure") || n[0] == QLatin1String("QRoomStockFromRows") ||
            n[0] == QLatin1String("QStockPrice"))
            continue;
        const QString sql = "select * from \"" + n[0] + "\"";
        // PostgreSQL folds unquoted names: the views created unquoted are found in lower case.
        const QString pgSql = n[0].contains('/') || n[0] == "Fn_AllIOWare" ? sql : "select * from " + n[0];
        // EXPECT, not ASSERT, so one differing view does not hide the others. Cells are compared
        // by position, so the columns must stand in the same order on both engines.
        EXPECT_EQ(normRows(m_dbs[0]->query(sql)), normRows(m_dbs[1]->query(pgSql))) << n[0].toStdString();
    }
}

TEST_F(Books, StockBalanceFollowsInsertsUpdatesAndDeletes)
{
    for (auto &db : m_dbs) {
        SCOPED_TRACE(db->name().toStdString());
        fillFixture(*db);
        // Counts the rows the check view reports. It gives 0 while the kept balances agree with
        // the stock rows, and is asked again after each group of changes.
        const QString check = "select count(*) from QWareStockCheck";
        EXPECT_EQ(db->value(check), "0");

        // Void of the transfer: its rows go, W2 returns to the first room.
        db->exec("delete From RwareIn where ComeFrom='" + path(kMoveMgr, 21) + "';");
        // Both sides have to go. With only the incoming rows deleted, the five units would be
        // missing from the first room and from the total as well.
        db->exec("delete From RwareOut where ComeFrom='" + path(kMoveMgr, 21) + "';");
        // The first room had 20 - 6 - 5 = 9 and gets the five back.
        EXPECT_EQ(cur(db->value("select Amount from QWareStoreByStoreRoom where WareIID='" + kW2 +
                                "' and StoreRoomIID='" + kRoom0 + "'")),
                  money(14));
        // Fractions that do not add up exactly in binary still give an exact balance.
        for (const char *a : {"0.1", "0.2"})
            db->exec(QStringLiteral(
                         "insert into RWareIn(IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID,ProviderIID,"
                         "VrDate) values ('{EEEEEEEE-1111-0000-0000-00000000000%1}','x','%2',%3,1,'%4','%5',"
                         "'2024-04-01 00:00:00.000');")
                         .arg(a[2])
                         .arg(kW2)
                         .arg(QLatin1String(a))
                         .arg(kRoom1, kNull));
        db->exec("insert into RWareOut "
                 "(IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID,CustomerIID,VrDate) values ("
                 "'{EEEEEEEE-2222-0000-0000-000000000001}','x','" +
                 kW2 + "',0.3,1,'" + kRoom1 + "','" + kNull + "','2024-04-01 00:00:00.000');");
        // The void left the second room at -2, as the assembly had used two units from it, and 0.1
        // + 0.2 - 0.3 changes nothing. A balance may be negative and is not held at 0.
        EXPECT_EQ(cur(db->value("select Amount from QWareStoreByStoreRoom where WareIID='" + kW2 +
                                "' and StoreRoomIID='" + kRoom1 + "'")),
                  money(-2));
        // A row moved to another part and room.
        db->exec("update RWareIn set WareIID='" + kW1 + "',StoreRoomIID='" + kRoom0 +
                 "',Amount=3 where IID='{EEEEEEEE-1111-0000-0000-000000000001}';");
        // 7.5 + 3. The update changes part, room and quantity in one statement, so the triggers
        // must take 0.1 from W2 in the second room and add 3 to W1 in the first. The check after
        // it would show a share left behind at the old place.
        EXPECT_EQ(cur(db->value("select Amount from QWareStoreAll where WareIID='" + kW1 + "'")),
                  money(10.5));
        EXPECT_EQ(db->value(check), "0");

        // The carry-over empties the stock rows: every balance is 0.
        db->exec("delete From RWareIn;");
        db->exec("delete From RWareOut;");
        // The test asks for no balance other than 0 and does not ask for an empty table, so
        // balance rows may stay as long as they are 0. The column has a different name on each
        // engine.
        EXPECT_EQ(db->value("select count(*) from RWareStock where " +
                            pick(*db, QStringLiteral("Qty<>0"), QStringLiteral("Amount<>0"))),
                  "0");

        // A damaged balance is seen by the check and mended by the rebuild.
        db->exec("insert into RWareIn(IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID,ProviderIID,VrDate) "
                 "values ("
                 "'{EEEEEEEE-3333-0000-0000-000000000001}','x','" +
                 kW1 + "',7.5,1,'" + kRoom0 + "','" + kNull + "','2024-04-01 00:00:00.000');");
        // One unit too many in each balance on both engines: Qty is kept in ten-thousandths, so
        // 10000 there equals 1 in the server's Amount. The stock rows are untouched, which gives
        // the rebuild something right to start from.
        db->exec(pick(*db, QStringLiteral("update RWareStock set Qty=Qty+10000"),
                      QStringLiteral("update RWareStock set Amount=Amount+1")));
        EXPECT_NE(db->value(check), "0");
        if (isPg(*db)) {
            db->exec("CALL Proc_RebuildWareStock();");
        } else {
            // SQLite has no stored procedures. The book keeps the text of each one in
            // SysProcedure, and the caller reads it and runs it as ordinary statements.
            db->exec(db->value("select Body from SysProcedure where ProcName='Proc_RebuildWareStock'"));
        }
        EXPECT_EQ(db->value(check), "0");
        // Only one stock row is left after the deletes, so the rebuilt balance must be its 7.5 and
        // not the damaged 8.5.
        EXPECT_EQ(cur(db->value("select Amount from QWareStoreAll where WareIID='" + kW1 + "'")), money(7.5));
    }
}

TEST_F(Books, CarryOverTurnsDocumentsIntoOpeningBalances)
{
    for (auto &db : m_dbs) {
        SCOPED_TRACE(db->name().toStdString());
        fillFixture(*db);
        // Collects the whole carry-over as text first, so that it can be sent as one transaction.
        QStringList script;
        // On SQLite the body is read while the script is being put together, before the
        // transaction starts; on the server only the call is added and the procedure runs in its
        // place.
        auto call = [&](const QString &proc) {
            script << (isPg(*db) ? "CALL " + proc + "();"
                                 : db->value("select Body from SysProcedure where ProcName='" + proc + "'"));
        };
        // These three must come before the deletes: they put the closing balances into work tables
        // while the documents they are worked out from still exist.
        call("Proc_CreateTmpProviderPayAble");
        call("proc_CreateTmpCustReceiveAble");
        call("Proc_CreateTmpWareStore");
        for (const char *t : {"VInstoreRoom", "RWareIn", "VOutStoreRoom", "RWareOut", "VPayMoney",
                              "VReceiveMoney", "VCharge", "VAssembly", "VMoveWare"})
            script << QStringLiteral("delete From %1;").arg(QLatin1String(t));
        // Run after the deletes, these write the saved balances back as opening ones. Before the
        // deletes, the new opening stock rows would be wiped together with the old ones. The work
        // tables are dropped only after this.
        call("Proc_InitProviderPayAble");
        call("Proc_InitCustReceiveAble");
        call("Proc_InitWareStore");
        script << "DROP TABLE TWareStore;"
               << "DROP TABLE TCustReceiveAble;"
               << "DROP TABLE TProviderPayAlbe;"
               << "insert into LInitLog(UserName,UserIID) values "
                  "('Administrator','{FE1EAC36-498F-4F8C-BF06-47A5D6746E51}');";
        // BEGIN and COMMIT enclose the deletes and the new balances, so they take effect together;
        // a book that kept the deletes without the opening balances would have lost its figures.
        ASSERT_NO_THROW(db->exec("BEGIN;\n" + script.join('\n') + "\nCOMMIT;"));

        // The same 405.25 that the documents gave before, now standing in the customer's own row
        // in place of the opening 100.
        EXPECT_EQ(cur(db->value("select ReceiveAble from ECustomer where IID='" + kC1 + "'")), money(405.25));
        EXPECT_EQ(cur(db->value("select PayAble from EProvider where IID='" + kP1 + "'")), money(660));
        EXPECT_EQ(cur(db->value("select Amount from QWareStoreAll where WareIID='" + kW1 + "'")), money(7.5));
        EXPECT_EQ(cur(db->value("select Amount from QWareStoreAll where WareIID='" + kW2 + "'")), money(12));
        // No stock row with another origin is left: every remaining one carries the marker of an
        // opening balance. The triggers must have followed the deletes and the new rows, which the
        // check below confirms.
        EXPECT_EQ(
            db->value(
                "select count(*) from RWareIn where ComeFrom<>'{96FB4196-949F-403E-BC85-8BEACA448AA6}'"),
            "0");
        EXPECT_EQ(db->value("select count(*) from QWareStockCheck"), "0");
        EXPECT_EQ(db->value("select count(*) from LInitLog"), "1");
        // With the documents gone, the total rests on the opening balance alone and must not have
        // moved. Adding the closing figure to the old opening 100 would have given 505.25.
        EXPECT_EQ(cur(db->value("select FinalReceiveAble From Fn_ReceiveAble")), money(405.25));
    }
}

} // namespace
