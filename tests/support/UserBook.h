#pragma once
// A product book over a fresh copy of the template, for the users, rights and login log tests.
// The bodies use the engine-neutral book interface.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "support/BookFixture.h"
#include "accountbook/Account.h"
#include "accountbook/zqAccountBook.h"

namespace zq::test {

class UserBookTest : public testing::TestWithParam<Engine>
{
protected:
    void SetUp() override;
    void TearDown() override;

    ISqlAccountBookElement &book() { return *book_; }
    ISqlDataConn &conn() { return *conn_; }

    // Logs in through the book: the user, or null when refused.
    Ref<IAccountElement> login(const QString &name, const QString &password);
    // Logs in and starts the session as the login dialog does.
    Ref<IAccountElement> loginSession(const QString &name, const QString &password);
    // A new user saved through its element; rights as a mask of the users item (others 0).
    Ref<TAccountElement> addUser(const QString &name, const QString &password, uint32_t usersMask = 0,
                                 int status = 0);
    Ref<TAccountElement> element(IAccountElement *user)
    {
        return Ref<TAccountElement>(static_cast<TAccountElement *>(user));
    }

    QVariant value(const QString &sql);
    QVariant value(const TBoundStatement &statement);
    void exec(const QString &sql);
    void exec(const TBoundStatement &statement);
    QString lit(const Guid &id) { return conn_->GetDialect().GuidToSQL(id); }

    FakeHost host;
    QTemporaryDir dir;

private:
    Ref<ISqlAccountBookElement> book_;
    Ref<ISqlDataConn> conn_;
    QString database_;
};

} // namespace zq::test
