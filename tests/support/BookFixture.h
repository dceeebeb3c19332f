#pragma once
// Account books for the tests on both engines: a fresh book per test built from the template
// (the file engine copies one template file per run, the server engine one template database
// per server), the fakes a book talks to, and the plain book fixture. The bodies only use the
// engine-neutral book interface.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "accountbook/AccountBook.h"
#include "accountbook/ServerAccountBook.h"
#include "accountbook/DbValue.h"
#include "accountbook/PgConnection.h"
#include "framework/comm/AccountBookHost.h"
#include "support/Engine.h"
#include "support/Fakes.h"

namespace zq::test {

// What the product books will add, reduced to what the tests need.
struct BookHooks
{
    virtual ~BookHooks() = default;
    virtual void SetBusinessDate(const TDateTime &date) = 0;
    Ref<IInterface> company;
    QList<Ref<IInterface>> topElements;
    int companyLoads = 0;
};

template <class Base> class TestBook : public Base, public BookHooks
{
public:
    using Base::Base;
    HResult CheckLogin(const QString &, const QString &, Ref<IAccountElement> &user) override
    {
        user = nullptr;
        return S_FALSE;
    }
    Ref<IInterface> LoadMyCompany() override
    {
        ++companyLoads;
        return company;
    }
    HResult WriteLoginLog(IAccountElement *user) override
    {
        return this->WriteLoginRow(user, true, this->GetSqlEngine() == TSqlEngine::File);
    }
    HResult WriteLogoutLog() override
    {
        return this->WriteLoginRow(nullptr, false, this->GetSqlEngine() == TSqlEngine::File);
    }
    HResult RegisterTopElements(IAccountElement *user, ISyntaxManage *resolver) override
    {
        Base::RegisterTopElements(user, resolver);
        for (const auto &e : topElements)
            resolver->Register(e, true);
        return S_OK;
    }
    Ref<IDbValue> GetDbValue(const QString &name, bool create) override
    {
        return GetDbValueFrom(this->GetSqlDataConn(), name, create);
    }
    void SetBusinessDate(const TDateTime &date) override { this->setBusinessDate(date); }
};

class BookTest : public testing::TestWithParam<Engine>
{
protected:
    void SetUp() override;
    void TearDown() override;

    TSqlAccountBookElement &book() { return *book_; }
    ISqlDataConn &conn() { return *conn_; }
    BookHooks &hooks() { return *hooks_; }
    // A new book object over this test's database (another session on the same data).
    Ref<TSqlAccountBookElement> openAnother(BookHooks **hooks = nullptr);
    // Where the file engine keeps this test's data.
    QString dataFile() const { return dataFile_; }
    // The server engine's database of this test.
    QString database() const { return database_; }

    // Shortcuts over the book's own statements (with their values bound).
    QVariant value(const QString &sql);
    QVariant value(const TBoundStatement &statement);
    qlonglong count(const QString &sql) { return value(sql).toLongLong(); }
    void exec(const QString &sql);
    void exec(const TBoundStatement &statement);

    FakeHost host;
    QTemporaryDir dir;

private:
    Ref<TSqlAccountBookElement> book_;
    Ref<ISqlDataConn> conn_;
    BookHooks *hooks_ = nullptr;
    QString dataFile_;
    QString database_;
};

// The template script of the file engine from the built resource library.
QByteArray SqliteTemplate();
QByteArray PostgresTemplate();

// The test server's login (from pgConnInfo()), for the database named; false when no server runs.
bool TestServerLogin(PgLogin &login, const QString &database = QStringLiteral("postgres"));
// A new database built from the server template (built once per server and copied); empty
// with a test failure when it cannot be made. DropBookDatabase removes it.
QString NewBookDatabase();
void DropBookDatabase(const QString &name);
// A new book file at path, a copy of the template book; false with a test failure when it
// cannot be made.
bool NewBookFile(const QString &path);
// A server book of class B over database with the test server's login; null with a test failure
// when no server runs.
template <class B> Ref<B> NewServerBookOf(const QString &database)
{
    PgLogin login;
    if (!TestServerLogin(login, database)) {
        ADD_FAILURE() << "no PostgreSQL test server";
        return {};
    }
    auto b = make<B>();
    b->Server = login.host + QLatin1Char(':') + login.port;
    b->Database = database;
    b->UserID = login.user;
    b->Password = login.password;
    b->ApplicationName = QStringLiteral("za10");
    b->SetID(GUID_AccountBookElement);
    return b;
}
inline Ref<TestBook<TServerAccountBookElement>> NewServerBook(const QString &database)
{
    return NewServerBookOf<TestBook<TServerAccountBookElement>>(database);
}

} // namespace zq::test
