// Document numbers under concurrent writers on both engines, and what the user is told when a
// posting, a void or a save cannot be stored: the reason with the engine's text, and the document
// and its rows as they were.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSet>

#include "accountbook/SqliteConnection.h"
#include "support/EngineText.h"
#include "support/LinesFixture.h"
#include "documents/TradeVoucher.h"
#include "framework/comm/DbError.h"
#include "masterdata/StoreRoom.h"
#include "support/PgTest.h"

namespace zq::test {
namespace {

class NumbersTest : public TwoPartsTest
{
protected:
    void SetUp() override
    {
        TwoPartsTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        limitBefore_ = DbBusyLimitMs();
        SetDbBusyLimitMs(300);
    }
    void TearDown() override
    {
        if (limitBefore_)
            SetDbBusyLimitMs(limitBefore_);
        LinesTest::TearDown();
    }
    int limitBefore_ = 0;
    QString receiptLines()
    {
        return lines(InStoreRoomKind().LineKind, {{partA->GetID(), Currency(2), Currency(8)},
                                                  {partB->GetID(), Currency(3), Currency(4)}});
    }
    Ref<TInStoreRoomElement> newReceipt(int status)
    {
        auto d = make<TInStoreRoomElement>();
        d->SetAccountBook(book.get());
        d->ClearFields();
        d->SN = d->NewSN();
        d->Status = status;
        d->PartnerIID = partner;
        d->StoreRoomIID = room;
        d->WareSetXML = receiptLines();
        d->WareNumber = Currency(5);
        d->FirstMoney = Currency(1);
        return d;
    }
    qlonglong stockRowsOf(const Ref<TInStoreRoomElement> &d)
    {
        return rows(QStringLiteral("RWareIn"), d->GetHref());
    }
    int storedStatus(const Ref<TInStoreRoomElement> &d)
    {
        return value(QStringLiteral("select Status from VInStoreRoom where IID=%1").arg(lit(d->GetID())))
            .toInt();
    }
    QString lastBox() const { return program->boxes.empty() ? QString() : program->boxes.back().text; }
    // A second session on the same book, as another program would hold it.
    Ref<ISqlAccountBookElement> otherSession()
    {
        if (GetParam() == Engine::Sqlite)
            return Ref<ISqlAccountBookElement>(static_cast<IZqAccountBookElement *>(
                make<TFilezqAccountBookElement>(dir.path() + QStringLiteral("/lines.zdb")).get()));
        PgLogin login;
        EXPECT_TRUE(TestServerLogin(login, database));
        auto b = make<TServerzqAccountBookElement>();
        b->Server = login.host + QLatin1Char(':') + login.port;
        b->Database = database;
        b->UserID = login.user;
        b->Password = login.password;
        return Ref<ISqlAccountBookElement>(static_cast<IZqAccountBookElement *>(b.get()));
    }
};

TEST_P(NumbersTest, WritersAtOnceGetUniqueNumbersAndEveryStockRowIsAccountedFor)
{
    constexpr int kWriters = 4, kPostings = 50;
    QFile linesFile(dir.path() + QStringLiteral("/lines.xml"));
    ASSERT_TRUE(linesFile.open(QIODevice::WriteOnly));
    linesFile.write(receiptLines().toUtf8());
    linesFile.close();
    QStringList args;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (GetParam() == Engine::Sqlite) {
        args << QStringLiteral("sqlite") << dir.path() + QStringLiteral("/lines.zdb");
    } else {
        PgLogin login;
        ASSERT_TRUE(TestServerLogin(login, database));
        args << QStringLiteral("pg") << login.host + QLatin1Char(':') + login.port << database << login.user;
        env.insert(QStringLiteral("ZQ_WRITER_PASSWORD"), login.password);
    }
    args << QString::number(kPostings) << room.toString() << partner.toString() << linesFile.fileName();
    // On the server a posting that lost a number to another desk was rolled back and run again.
    const bool server = GetParam() == Engine::Postgres;
    const QString rollbacks =
        QStringLiteral("select xact_rollback from pg_stat_database where datname = current_database()");
    qlonglong rolledBack = 0;
    if (server) {
        value("select pg_stat_force_next_flush()");
        rolledBack = count(rollbacks);
    }
    const QString writer = QCoreApplication::applicationDirPath() + QStringLiteral("/zq_document_writer");
    ASSERT_TRUE(QFile::exists(writer)) << writer.toStdString();
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int i = 0; i < kWriters; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(writer, args);
        writers.push_back(std::move(p));
    }
    for (auto &p : writers) {
        ASSERT_TRUE(p->waitForFinished(240000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }

    const int total = kWriters * kPostings;
    for (const char *table : {"VInStoreRoom", "VPayMoney"}) {
        EXPECT_EQ(count(QStringLiteral("select Count(*) from %1 where Status=0").arg(QLatin1String(table))),
                  total);
        EXPECT_EQ(count(QStringLiteral("select Count(distinct SN) from %1").arg(QLatin1String(table))),
                  total);
        // Not one number used twice.
        EXPECT_EQ(
            count(QStringLiteral("select Count(*) from (select SN from %1 group by SN having Count(*)>1) d")
                      .arg(QLatin1String(table))),
            0);
    }
    // Every stock row belongs to a stored receipt, two rows to each, five pieces in all.
    QSet<QString> hrefs;
    Ref<IRecordset> rs = conn->OpenRecordset(QStringLiteral("select IID from VInStoreRoom"));
    for (; !rs->Eof(); rs->Next())
        hrefs.insert(QStringLiteral("%1.items[%2]")
                         .arg(InStoreRoomKind().Manager.toString(), rs->Value(0).toString()));
    QHash<QString, int> rowsPerReceipt;
    rs = conn->OpenRecordset(QStringLiteral("select ComeFrom from RWareIn"));
    for (; !rs->Eof(); rs->Next())
        ++rowsPerReceipt[rs->Value(0).toString()];
    EXPECT_EQ(rowsPerReceipt.size(), total);
    for (auto it = rowsPerReceipt.cbegin(); it != rowsPerReceipt.cend(); ++it) {
        EXPECT_TRUE(hrefs.contains(it.key())) << it.key().toStdString();
        EXPECT_EQ(it.value(), 2);
    }
    EXPECT_EQ(value("select sum(Amount) from RWareIn").toDouble(), 5.0 * total);
    EXPECT_EQ(count("select Count(*) from LNewlog"), 2 * total);
    // The stock balance kept by the triggers agrees with the rows.
    EXPECT_EQ(count("select Count(*) from QWareStockCheck"), 0);
    // Every posting ran once: the numbers were taken without a race.
    if (server) {
        EXPECT_EQ(count(rollbacks), rolledBack);
    }
}

TEST_P(NumbersTest, AutomaticNumberTakenMeanwhileMovesOnAndATypedOneIsRefused)
{
    auto first = newReceipt(-1), second = newReceipt(-1);
    ASSERT_EQ(first->SN, second->SN);
    ASSERT_EQ(first->VoucherOp()->Save(true), S_OK);
    ASSERT_EQ(second->VoucherOp()->Save(true), S_OK);
    EXPECT_NE(first->SN, second->SN);
    EXPECT_EQ(second->SN.section(QLatin1Char('-'), -1).toInt(),
              first->SN.section(QLatin1Char('-'), -1).toInt() + 1);

    // A number the user typed is the user's: its clash is told, and nothing is stored.
    auto typed = newReceipt(-1);
    typed->SN = first->SN.toLower();
    EXPECT_EQ(typed->VoucherOp()->Save(false), E_FAIL);
    EXPECT_TRUE(lastBox().contains(QStringLiteral("已被其它单据使用"))) << lastBox().toStdString();
    EXPECT_EQ(typed->SN, first->SN.toLower());
    EXPECT_TRUE(typed->GetID().isNull());
    EXPECT_EQ(count("select Count(*) from VInStoreRoom"), 2);
}

TEST_P(NumbersTest, NumbersThatCannotBeReadStopTheSaveWithoutAMadeUpNumber)
{
    auto d = newReceipt(0);
    // The generated payment's number cannot be read: its table is gone.
    run(conn->JoinStatements({QStringLiteral("ALTER TABLE VPayMoney RENAME TO VPayMoneyGone;")}));
    const QString number = d->SN;
    EXPECT_EQ(d->VoucherOp()->Save(false), E_FAIL);
    ASSERT_FALSE(program->boxes.empty());
    EXPECT_EQ(program->boxes.back().caption, QStringLiteral("入库单保存失败"));
    // The server takes the numbers itself as the document is stored: the table is missed there.
    const char *reason = GetParam() == Engine::Sqlite ? "无法取得新的单据号" : "帐套缺少所需的数据表";
    EXPECT_TRUE(lastBox().contains(QString::fromUtf8(reason))) << lastBox().toStdString();
    // The engine's own words went to the log.
    EXPECT_FALSE(HasEngineText(lastBox())) << lastBox().toStdString();
    EXPECT_EQ(d->SN, number);
    EXPECT_EQ(count("select Count(*) from VInStoreRoom"), 0);
    EXPECT_EQ(count("select Count(*) from RWareIn"), 0);
}

TEST_P(NumbersTest, NumbersStoredTwiceBeforeTheIndexAreReportedNotRenumbered)
{
    run(conn->JoinStatements({QStringLiteral("DROP INDEX UX_VInStoreRoom_SN;")}));
    auto a = newReceipt(-1);
    ASSERT_EQ(a->VoucherOp()->Save(true), S_OK);
    // A second document with the same number, as an old book could hold it.
    run(conn->JoinStatements({QStringLiteral("insert into VInStoreRoom(IID,SN,Status) values (%1,%2,-1);")
                                  .arg(lit(Guid::create()), TSqlDialect::QuoteStr(a->SN))}));
    auto *own = dynamic_cast<TSqlAccountBookElement *>(book.get());
    ASSERT_TRUE(own);
    const QStringList report = own->EnsureNumberIndexes();
    ASSERT_EQ(report.size(), 1);
    EXPECT_EQ(report[0], QStringLiteral("VInStoreRoom: 单据号 %1 共 2 张").arg(a->SN));
    EXPECT_EQ(value(QStringLiteral("select Count(*) from VInStoreRoom where SN=$1"), {a->SN}).toLongLong(),
              2);
    // Logging in again says so.
    program->boxes.clear();
    book->Logout();
    book->Login(Ref<IAccountElement>(user.get()), nullptr);
    ASSERT_FALSE(program->boxes.empty());
    EXPECT_TRUE(program->boxes.back().text.contains(a->SN));
    // Once put right, the index is made.
    run(conn->JoinStatements(
        {QStringLiteral("update VInStoreRoom set SN='X-1' where IID<>%1;").arg(lit(a->GetID()))}));
    EXPECT_TRUE(own->EnsureNumberIndexes().isEmpty());
    auto c = newReceipt(-1);
    c->SN = a->SN;
    EXPECT_EQ(c->VoucherOp()->Save(true), E_FAIL);
    EXPECT_EQ(LastDbError().kind, TDbErrorKind::Duplicate);
}

// A posting that stores nothing gives its numbers back, and the next one takes them. On the server
// the numbers are taken from the day's counters in short transactions of their own: the counters
// are free while a posting commits, and a number is left unused when a later one was taken before
// the posting failed.
TEST_P(NumbersTest, NumbersOfAFailedPostingGoBackUnlessALaterOneWasTaken)
{
    const auto tail = [](const QString &sn) { return sn.section(QLatin1Char('-'), -1).toLongLong(); };
    const auto paymentOf = [this](const Ref<TInStoreRoomElement> &d) {
        return value(QStringLiteral("select SN from VPayMoney where ComeFrom=$1"), {d->GetHref()}).toString();
    };
    const auto storedNumber = [this](qlonglong n, const QString &day) {
        return count(QStringLiteral("select Count(*) from VInStoreRoom where SN='%1-%2'").arg(day).arg(n));
    };
    const auto withoutStockRows = [this](const std::function<void()> &act) {
        run(conn->JoinStatements({QStringLiteral("ALTER TABLE RWareIn RENAME TO RWareInGone;")}));
        act();
        run(conn->JoinStatements({QStringLiteral("ALTER TABLE RWareInGone RENAME TO RWareIn;")}));
    };
    struct ObserverReset
    {
        ~ObserverReset() { SetStatementObserver({}); }
    } observerReset;

    auto first = newReceipt(0);
    ASSERT_EQ(first->VoucherOp()->Save(true), S_OK);
    const QString day = first->SN.left(10);
    const qlonglong n = tail(first->SN);
    withoutStockRows([this] { EXPECT_EQ(newReceipt(0)->VoucherOp()->Save(true), E_FAIL); });
    auto next = newReceipt(0);
    ASSERT_EQ(next->VoucherOp()->Save(true), S_OK);
    EXPECT_EQ(tail(next->SN), n + 1);
    EXPECT_EQ(tail(paymentOf(next)), tail(paymentOf(first)) + 1);
    // A number typed above the day's count: the count goes on from it.
    auto typed = newReceipt(0);
    typed->SN = QStringLiteral("%1-%2").arg(day).arg(n + 10);
    ASSERT_EQ(typed->VoucherOp()->Save(true), S_OK);
    auto afterTyped = newReceipt(0);
    ASSERT_EQ(afterTyped->VoucherOp()->Save(true), S_OK);
    EXPECT_EQ(tail(afterTyped->SN), n + 11);
    if (GetParam() != Engine::Postgres)
        return; // one writer at a time: nobody takes a number while a posting is written
    const qlonglong m = tail(afterTyped->SN);

    // Another desk takes the day's next receipt number while a posting writes its stock rows, after
    // the posting took its own; the posting then fails and its number stays unused.
    Ref<ISqlAccountBookElement> other = otherSession();
    auto otherConn = other->GetSqlDataConn();
    QString otherNumber;
    withoutStockRows([&] {
        SetStatementObserver([&](const QString &sql) {
            if (!otherNumber.isEmpty() || !sql.contains(QLatin1String("RWareIn")))
                return;
            otherNumber = QStringLiteral("?");
            QVariant v;
            EXPECT_EQ(otherConn->QueryValue(
                          QStringLiteral("select Fn_TakeNumber('VInStoreRoom','%1')").arg(day), v),
                      S_OK);
            otherNumber = v.toString();
        });
        EXPECT_EQ(newReceipt(0)->VoucherOp()->Save(true), E_FAIL);
        SetStatementObserver({});
    });
    EXPECT_EQ(tail(otherNumber), m + 2);
    // The number a new document is offered is the one its counter will give.
    auto after = newReceipt(0);
    EXPECT_EQ(tail(after->SN), m + 3);
    ASSERT_EQ(after->VoucherOp()->Save(true), S_OK);
    EXPECT_EQ(tail(after->SN), m + 3);
    EXPECT_EQ(storedNumber(m + 1, day), 0);

    // While a posting commits, another desk can take the counters' rows at once: a new document's
    // and a stored draft's opened again, whose number is already the counter's.
    auto stored = newReceipt(-1);
    ASSERT_EQ(stored->VoucherOp()->Save(true), S_OK);
    EXPECT_EQ(tail(stored->SN), m + 4);
    auto draft = make<TInStoreRoomElement>();
    draft->SetAccountBook(book.get());
    draft->SetID(stored->GetID());
    ASSERT_EQ(draft->VoucherOp()->Load(), S_OK);
    ASSERT_EQ(draft->SN, stored->SN);
    const struct
    {
        const char *name;
        std::function<HResult()> post;
    } postings[] = {
        {"a new document", [&] { return newReceipt(0)->VoucherOp()->Save(true); }},
        {"a stored draft", [&] { return draft->GetPostOp()->Post(true); }},
    };
    for (const auto &posting : postings) {
        SCOPED_TRACE(posting.name);
        QStringList held;
        bool committing = false;
        SetStatementObserver([&](const QString &sql) {
            // The server gets COMMIT with the posting's last statement.
            const QString text = sql.trimmed();
            if (committing || !(text == QLatin1String("COMMIT") || text.endsWith(QLatin1String("COMMIT;"))))
                return;
            committing = true;
            int rows = 0;
            ASSERT_EQ(otherConn->ExecuteSQL(QStringLiteral("BEGIN"), rows), S_OK);
            for (const char *table : {"VInStoreRoom", "VPayMoney"})
                if (otherConn->ExecuteSQL(
                        QStringLiteral("select Last from RDayNumber where TableName='%1' and "
                                       "Prefix='%2' for update nowait")
                            .arg(QLatin1String(table), day),
                        rows) != S_OK)
                    held << QLatin1String(table) + QStringLiteral(": ") + LastDbError().text;
            otherConn->ExecuteSQL(QStringLiteral("ROLLBACK"), rows);
        });
        EXPECT_EQ(posting.post(), S_OK);
        SetStatementObserver({});
        EXPECT_TRUE(committing);
        EXPECT_TRUE(held.isEmpty()) << held.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(
        count(QStringLiteral("select Last from RDayNumber where TableName='VInStoreRoom' and Prefix='%1'")
                  .arg(day)),
        m + 5);
    other->Close();
}

// Each way a posting or a void can fail: the message names the action and the reason with the
// engine's text, and the document, its stock rows and its money stay as they were.
TEST_P(NumbersTest, FailedPostingAndVoidingSayWhyAndChangeNothing)
{
    struct Case
    {
        const char *name;
        std::function<void(NumbersTest &)> breakIt, mendIt;
        const char *reason;
    };
    Ref<ISqlAccountBookElement> other;
    const bool file = GetParam() == Engine::Sqlite;
    const std::vector<Case> cases = {
        {"another writer holds the book",
         [&](NumbersTest &) {
             other = otherSession();
             int rows = 0;
             auto c = other->GetSqlDataConn();
             if (file) {
                 ASSERT_EQ(c->ExecuteSQL(QStringLiteral("BEGIN IMMEDIATE"), rows), S_OK);
             } else {
                 // The other session holds the rows the action changes.
                 ASSERT_EQ(c->ExecuteSQL(QStringLiteral("BEGIN"), rows), S_OK);
                 ASSERT_EQ(c->ExecuteSQL(QStringLiteral("select * from VInStoreRoom for update"), rows),
                           S_OK);
                 ASSERT_EQ(conn->ExecuteSQL(QStringLiteral("SET lock_timeout = 300"), rows), S_OK);
             }
         },
         [&](NumbersTest &) {
             int rows = 0;
             other->GetSqlDataConn()->ExecuteSQL(QStringLiteral("ROLLBACK"), rows);
             other->Close();
             other = nullptr;
         },
         file ? "帐套正被其它用户写入" : "该数据正被其它用户修改"},
        {"a table is missing",
         [this](NumbersTest &) {
             run(conn->JoinStatements({QStringLiteral("ALTER TABLE RWareIn RENAME TO RWareInGone;")}));
         },
         [this](NumbersTest &) {
             run(conn->JoinStatements({QStringLiteral("ALTER TABLE RWareInGone RENAME TO RWareIn;")}));
         },
         "帐套缺少所需的数据表"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto draft = newReceipt(-1);
        ASSERT_EQ(draft->VoucherOp()->Save(true), S_OK);
        const QString number = draft->SN;
        const qlonglong paymentsBefore = count("select Count(*) from VPayMoney");
        c.breakIt(*this);
        program->boxes.clear();
        EXPECT_EQ(draft->GetPostOp()->Post(false), E_FAIL);
        c.mendIt(*this);
        ASSERT_EQ(program->boxes.size(), 2u); // the confirmation, then the failure
        EXPECT_EQ(program->boxes.back().caption, QStringLiteral("入库草稿过账失败"));
        EXPECT_TRUE(
            lastBox().startsWith(QStringLiteral("入库草稿 %1 未能过账,单据未作任何改动。").arg(number)))
            << lastBox().toStdString();
        EXPECT_TRUE(lastBox().contains(QString::fromUtf8(c.reason))) << lastBox().toStdString();
        // The engine's own words went to the log.
        EXPECT_FALSE(HasEngineText(lastBox())) << lastBox().toStdString();
        EXPECT_EQ(draft->Status, -1);
        EXPECT_EQ(storedStatus(draft), -1);
        EXPECT_EQ(stockRowsOf(draft), 0);
        EXPECT_EQ(count("select Count(*) from VPayMoney"), paymentsBefore);

        // The same for voiding a posted document: its rows stay.
        auto posted = newReceipt(0);
        ASSERT_EQ(posted->VoucherOp()->Save(true), S_OK);
        const qlonglong payments = count("select Count(*) from VPayMoney where Status=0");
        c.breakIt(*this);
        program->boxes.clear();
        EXPECT_EQ(posted->GetInvalidateOp()->InValid(false), E_FAIL);
        c.mendIt(*this);
        ASSERT_FALSE(program->boxes.empty());
        EXPECT_EQ(program->boxes.back().caption, QStringLiteral("入库单作废失败"));
        EXPECT_TRUE(lastBox().contains(QString::fromUtf8(c.reason))) << lastBox().toStdString();
        EXPECT_EQ(posted->Status, 0);
        EXPECT_EQ(storedStatus(posted), 0);
        EXPECT_EQ(stockRowsOf(posted), 2);
        EXPECT_EQ(count("select Count(*) from VPayMoney where Status=0"), payments);
        EXPECT_EQ(
            count(QStringLiteral("select Count(*) from LInValidLog where VIID=%1").arg(lit(posted->GetID()))),
            0);
    }
}

// The document's own operations check the user's rights, whoever calls them.
TEST_P(NumbersTest, OperationsCalledDirectlyCheckTheRights)
{
    user->masks[InStoreRoomKind().Manager] = 1u; // view only
    auto d = newReceipt(0);
    EXPECT_EQ(d->VoucherOp()->Save(false), S_FALSE);
    EXPECT_TRUE(lastBox().contains(QStringLiteral("没有权限进行 新建 操作"))) << lastBox().toStdString();
    EXPECT_EQ(count("select Count(*) from VInStoreRoom"), 0);
    EXPECT_EQ(count("select Count(*) from RWareIn"), 0);

    user->masks.clear();
    auto draft = newReceipt(-1);
    ASSERT_EQ(draft->VoucherOp()->Save(true), S_OK);
    user->masks[InStoreRoomKind().Manager] = 1u | 2u; // view and new, no edit
    const struct
    {
        const char *word;
        std::function<HResult()> act;
    } actions[] = {
        {"编辑", [&] { return draft->VoucherOp()->Save(false); }},
        {"草稿过账", [&] { return draft->VoucherOp()->Post(false); }},
        {"作废", [&] { return draft->VoucherOp()->InValid(false); }},
        {"删除", [&] { return draft->VoucherOp()->Delete(false); }},
    };
    for (const auto &a : actions) {
        SCOPED_TRACE(a.word);
        program->boxes.clear();
        EXPECT_EQ(a.act(), S_FALSE);
        EXPECT_TRUE(lastBox().contains(QStringLiteral("没有权限进行 %1 操作").arg(QString::fromUtf8(a.word))))
            << lastBox().toStdString();
        EXPECT_EQ(storedStatus(draft), -1);
        EXPECT_EQ(stockRowsOf(draft), 0);
    }
}

// A list that cannot be read again (the server down, a table gone) says so and keeps its rows.
TEST_P(NumbersTest, AListThatCannotBeReadKeepsWhatItShowed)
{
    auto rooms = make<TAllStoreRoom>();
    rooms->SetAccountBook(book.get());
    ASSERT_EQ(rooms->Synchronize(0, nullptr), S_OK);
    const int shown = rooms->GetCount();
    ASSERT_GE(shown, 2);
    run(conn->JoinStatements({QStringLiteral("ALTER TABLE EStoreRoom RENAME TO EStoreRoomGone;")}));
    program->boxes.clear();
    EXPECT_EQ(rooms->Synchronize(0, nullptr), E_FAIL);
    EXPECT_EQ(rooms->GetCount(), shown);
    ASSERT_EQ(program->boxes.size(), 1u);
    EXPECT_EQ(program->boxes.back().caption, QStringLiteral("刷新失败"));
    EXPECT_TRUE(lastBox().startsWith(QStringLiteral("库房目录 未能重新读取,列表中仍是上次读取的内容。")))
        << lastBox().toStdString();
    // The engine's own words went to the log.
    EXPECT_FALSE(HasEngineText(lastBox())) << lastBox().toStdString();
    run(conn->JoinStatements({QStringLiteral("ALTER TABLE EStoreRoomGone RENAME TO EStoreRoom;")}));
    EXPECT_EQ(rooms->Synchronize(0, nullptr), S_OK);
    EXPECT_EQ(rooms->GetCount(), shown);
}

INSTANTIATE_TEST_SUITE_P(Engines, NumbersTest, testing::Values(Engine::Sqlite, Engine::Postgres), EngineName);

} // namespace
} // namespace zq::test
