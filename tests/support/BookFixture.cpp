/*
 * Gives each test an account book of its own on either engine by copying a template built from the
 * schema script: a file for SQLite, a database for PostgreSQL. SetUp follows the test parameter,
 * makes the copy, opens a book on it through openAnother and keeps its data connection, which
 * value and exec then use for plain SQL. TearDown closes the book before it drops the database.
 * The makers report a failure to the test and return false or an empty name, so callers have to
 * check for that.
 */
#include "BookFixture.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QThread>
#include <QUuid>

#include "accountbook/PgConnection.h"
#include "framework/comm/ResourceLibrary.h"
#include "support/PgTest.h"
#include "SqlRun.h"

namespace zq::test {

namespace {
QByteArray templateScript(const QString &name)
{
    return LoadResourceData(name);
}
} // namespace

QByteArray SqliteTemplate()
{
    // Loaded on the first call and kept for the life of the process.
    static const QByteArray script = templateScript(QStringLiteral("schema/sqlite.sql"));
    return script;
}

QByteArray PostgresTemplate()
{
    static const QByteArray script = templateScript(QStringLiteral("schema/postgresql.sql"));
    return script;
}

// Returns false and leaves the login untouched when no test server is configured.
bool TestServerLogin(PgLogin &login, const QString &database)
{
    const QString info = pgConnInfo();
    if (info.isEmpty())
        return false;
    login = PgLogin();
    for (const QString &pair : info.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Splits at the first equals sign, so "password=a=b" gives the value "a=b". Pairs are
        // parted by spaces, so a value cannot contain one, and keys not listed below are ignored.
        const int eq = int(pair.indexOf(QLatin1Char('=')));
        const QString key = pair.left(eq), value = pair.mid(eq + 1);
        if (key == QLatin1String("host"))
            login.host = value;
        else if (key == QLatin1String("port"))
            login.port = value;
        else if (key == QLatin1String("user"))
            login.user = value;
        else if (key == QLatin1String("password"))
            login.password = value;
    }
    login.database = database;
    login.applicationName = QStringLiteral("zqtest");
    return true;
}

QString NewBookDatabase()
{
    PgLogin admin;
    if (!TestServerLogin(admin)) {
        ADD_FAILURE() << "no PostgreSQL test server";
        return {};
    }
    // The script's hash becomes part of the template's name, so a changed schema gets a new
    // template and an old one is not reused.
    const QByteArray script = PostgresTemplate();
    // Test processes run in parallel: the template database is built once per server under a
    // lock, and every test copies it.
    const QString tpl =
        QStringLiteral("zqtpl_") +
        QString::fromLatin1(QCryptographicHash::hash(script, QCryptographicHash::Md5).toHex().left(12));
    const QString name = QStringLiteral("zqbook_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    auto c = make<TPgConnection>();
    c->SetLogin(admin);
    try {
        // The lock belongs to the session, so the server also frees it when the connection ends,
        // as after an early return.
        c->Execute(QStringLiteral("select pg_advisory_lock(72150011)"));
        // Counted under the lock; otherwise two processes could both find none and both build it.
        Ref<IRecordset> rs =
            c->Query(QStringLiteral("select count(*) from pg_database where datname='%1'").arg(tpl));
        if (rs->Value(0).toLongLong() == 0) {
            QString error;
            if (!TServerAccountBookElement::CreateBookDatabase(admin, tpl, error, script)) {
                ADD_FAILURE() << "cannot build the template database: " << error.toStdString();
                return {};
            }
        }
        c->Execute(QStringLiteral("select pg_advisory_unlock(72150011)"));
        // The copying runs outside the lock and may collide. Attempts 0 to 50 each wait 100 ms,
        // about five seconds in all, and the next failure is passed on.
        for (int attempt = 0;; ++attempt) {
            try {
                c->Execute(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, tpl));
                break;
            } catch (const SqlError &) {
                // Another test's copy still holds the template for a moment.
                if (attempt > 50)
                    throw;
                QThread::msleep(100);
            }
        }
    } catch (const std::exception &e) {
        ADD_FAILURE() << "cannot make a test database: " << e.what();
        return {};
    }
    return name;
}

// An empty name means that no database was made, as with SQLite.
void DropBookDatabase(const QString &name)
{
    PgLogin admin;
    if (name.isEmpty() || !TestServerLogin(admin))
        return;
    auto c = make<TPgConnection>();
    c->SetLogin(admin);
    try {
        // FORCE ends sessions still connected, which would otherwise block the drop.
        c->Execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    } catch (const std::exception &) {
        // The server goes with the test run anyway.
    }
}

namespace {
// One template file per run; each test copies it.
QString templateBookFile()
{
    // Declared before the path, so the directory exists when the file is built; it is removed when
    // the process exits.
    static QTemporaryDir holder;
    static const QString path = [] {
        const QString p = holder.path() + QStringLiteral("/template.zdb");
        QString error;
        if (!TFileAccountBookElement::CreateBookFile(p, error, SqliteTemplate()))
            ADD_FAILURE() << "cannot build the template book: " << error.toStdString();
        return p;
    }();
    return path;
}
} // namespace

bool NewBookFile(const QString &path)
{
    // QFile::copy does not overwrite, so the target must not exist yet.
    if (!QFile::copy(templateBookFile(), path)) {
        ADD_FAILURE() << "cannot copy the template book to " << path.toStdString();
        return false;
    }
    // A copy takes over the template's permissions, and the test has to write to it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

void BookTest::SetUp()
{
    SetAccountBookHost(&host);
    ASSERT_TRUE(dir.isValid());
    switch (GetParam()) {
    case Engine::Sqlite:
        dataFile_ = dir.path() + QStringLiteral("/账套 book.zdb");
        ASSERT_TRUE(NewBookFile(dataFile_));
        break;
    case Engine::Postgres:
        ZQ_REQUIRE_PG();
        database_ = NewBookDatabase();
        ASSERT_FALSE(database_.isEmpty());
        break;
    }
    book_ = openAnother(&hooks_);
    conn_ = book_->GetSqlDataConn();
    ASSERT_TRUE(conn_);
}

void BookTest::TearDown()
{
    // Also runs after a SetUp that failed early, when there may be no book.
    if (book_)
        book_->Close();
    DropBookDatabase(database_);
    SetAccountBookHost(nullptr);
}

Ref<TSqlAccountBookElement> BookTest::openAnother(BookHooks **hooks)
{
    Ref<TSqlAccountBookElement> book;
    switch (GetParam()) {
    case Engine::Sqlite: {
        auto b = make<TestBook<TFileAccountBookElement>>(dataFile_);
        // Taken from the concrete type, because the base reference returned below does not give
        // access to the hooks.
        if (hooks)
            *hooks = b.get();
        book = b;
        break;
    }
    case Engine::Postgres: {
        auto b = NewServerBook(database_);
        if (hooks)
            *hooks = b.get();
        book = b;
        break;
    }
    }
    book->SetID(GUID_AccountBookElement);
    return book;
}

QVariant BookTest::value(const QString &sql)
{
    // A failed query is reported without stopping the test and gives an invalid value.
    QVariant v;
    EXPECT_EQ(conn_->QueryValue(sql, v), S_OK) << sql.toStdString();
    return v;
}

QVariant BookTest::value(const TBoundStatement &statement)
{
    return QueryBoundOrFail(*conn_, statement);
}

void BookTest::exec(const QString &sql)
{
    ExecOrFail(*conn_, sql);
}

void BookTest::exec(const TBoundStatement &statement)
{
    ExecOrFail(*conn_, statement);
}

} // namespace zq::test
