/*
 * Opens a fresh product book per test on the engine the parameter names, but logs nobody in; tests
 * do that with login or loginSession, for users such as addUser makes. login asks the book to
 * check name and password, and loginSession goes on to start the session with the user it got.
 * TearDown closes the book before its database is dropped, then clears the hooks and the host.
 */
#include "UserBook.h"

#include <QFile>

#include "support/PgTest.h"

#include "accountbook/AccountElementOP.h"
#include "accountbook/AuthoritySet.h"
#include "accountbook/zqAuthority.h"
#include "SqlRun.h"

namespace zq::test {

void UserBookTest::SetUp()
{
    // Hashes stay salted and slow in production; the tests only need them correct.
    SetPasswordHashIterations(1000);
    SetAccountBookHost(&host);
    ASSERT_TRUE(dir.isValid());
    switch (GetParam()) {
    case Engine::Sqlite: {
        const QString file = dir.path() + QStringLiteral("/用户 book.zdb");
        ASSERT_TRUE(NewBookFile(file));
        auto b = make<TFilezqAccountBookElement>(file);
        b->SetID(GUID_AccountBookElement);
        book_ = Ref<ISqlAccountBookElement>(static_cast<IZqAccountBookElement *>(b.get()));
        break;
    }
    case Engine::Postgres: {
        // Returns from SetUp when no server runs; TearDown follows even so and finds book_ null.
        ZQ_REQUIRE_PG();
        database_ = NewBookDatabase();
        ASSERT_FALSE(database_.isEmpty());
        auto b = NewServerBookOf<TServerzqAccountBookElement>(database_);
        ASSERT_TRUE(b);
        book_ = Ref<ISqlAccountBookElement>(static_cast<IZqAccountBookElement *>(b.get()));
        break;
    }
    }
    conn_ = book_->GetSqlDataConn();
    ASSERT_TRUE(conn_);
}

void UserBookTest::TearDown()
{
    if (book_)
        book_->Close();
    book_ = nullptr;
    DropBookDatabase(database_);
    // These two hooks are static, so one that a test installed would stay in force for the next
    // test.
    TAccountElement::SetEditorFactory({});
    TSQLAccountElementOP::SetResetPasswordPrompt({});
    SetAccountBookHost(nullptr);
}

Ref<IAccountElement> UserBookTest::login(const QString &name, const QString &password)
{
    Ref<IAccountElement> user;
    const HResult r = book_->CheckLogin(name, password, user);
    // S_OK and a user must come together: a refusal with a user, or success without one, fails the
    // test.
    EXPECT_EQ(r == S_OK, bool(user));
    return user;
}

Ref<IAccountElement> UserBookTest::loginSession(const QString &name, const QString &password)
{
    Ref<IAccountElement> user = login(name, password);
    if (user)
        book_->Login(user, nullptr);
    return user;
}

Ref<TAccountElement> UserBookTest::addUser(const QString &name, const QString &password, uint32_t usersMask,
                                           int status)
{
    Ref<TAccountElement> user = NewAccountElement(book_.get(), true);
    user->UserName = name;
    user->NikeName = name + QStringLiteral("姓名");
    user->Password = password;
    Ref<TAccountAuthorityElement> item = make<TAccountAuthorityElement>();
    item->SetMask(usersMask);
    user->AuthorityXML =
        AuthorityItemsToXmlText(TAuthorityElementDynArray{Ref<IAuthorityElement>(item.get())});
    EXPECT_EQ(user->Operation()->Save(), S_OK);
    // A status other than 0 is written straight into the user's Audit row, past the element, so
    // the element's own field is set afterwards to match.
    if (status != 0)
        exec(QStringLiteral("update Audit set Status=%1 where IID=%2").arg(status).arg(lit(user->GetID())));
    user->Status = status;
    return user;
}

QVariant UserBookTest::value(const QString &sql)
{
    QVariant v;
    EXPECT_EQ(conn_->QueryValueOrNull(sql, v), S_OK) << sql.toStdString();
    return v;
}

QVariant UserBookTest::value(const TBoundStatement &statement)
{
    return QueryBoundOrFail(*conn_, statement);
}

void UserBookTest::exec(const QString &sql)
{
    ExecOrFail(*conn_, sql);
}

void UserBookTest::exec(const TBoundStatement &statement)
{
    ExecOrFail(*conn_, statement);
}

} // namespace zq::test
