// The book's session: made once, kept for the same data file, refused for a missing one,
// read-only when the file is, and the identity rows of the template.
#include "support/BookFixture.h"

#include <QFile>

#include "accountbook/SqliteConnection.h"

namespace zq::test {
namespace {

// One session is walked through its life, and each step needs the one before: two look-ups give
// one unopened object, the first query opens it, the same connection string leaves it open, and a
// changed string closes it.
TEST_P(BookTest, ConnectionIsMadeOnceAndKeptForTheSameFile)
{
    Ref<IDbConnection> first = book().GetConnection();
    Ref<IDbConnection> second = book().GetConnection();
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_FALSE(first->IsConnected()); // opened by the first query, not before

    QVariant v;
    // The value itself is of no interest here; the query is run because it is what opens the
    // session.
    EXPECT_EQ(conn().QueryValue("select count(*) from DbOption", v), S_OK);
    EXPECT_TRUE(first->IsConnected());

    // Kept as a plain pointer because OpenConnection gets the reference itself and could put
    // another object into it; the comparison needs the old address.
    auto *session = static_cast<TDbConnection *>(book().SqlConnection());
    Ref<TDbConnection> same(session);
    EXPECT_EQ(book().OpenConnection(session->ConnectionString(), same), S_OK);
    EXPECT_EQ(same.get(), session);
    EXPECT_TRUE(session->IsConnected()); // untouched

    // Another letter case names another file (or database): the session is rebuilt.
    const QString upper = session->ConnectionString().toUpper();
    EXPECT_EQ(book().OpenConnection(upper, same), S_OK);
    // The new string is read back through the old pointer, which shows that the session object is
    // closed and given the string, not replaced by another object.
    EXPECT_FALSE(session->IsConnected());
    EXPECT_EQ(session->ConnectionString(), upper);
    // For the file engine the string follows from the data file's path alone, so the test can
    // build the expected text itself.
    if (GetParam() == Engine::Sqlite) {
        EXPECT_EQ(upper, TSqliteConnection::MakeConnectionString(dataFile()).toUpper());
    }
}

TEST_P(BookTest, CloseKeepsTheObjectAndTheNextQueryReopens)
{
    QVariant v;
    // The session has to be open before Close, or finding it unconnected afterwards would prove
    // nothing.
    ASSERT_EQ(conn().QueryValue("select count(*) from DbOption", v), S_OK);
    Ref<IDbConnection> session = book().GetConnection();
    book().Close();
    EXPECT_FALSE(session->IsConnected());
    EXPECT_EQ(conn().QueryValue("select count(*) from DbOption", v), S_OK);
    EXPECT_EQ(book().GetConnection().get(), session.get());
}

TEST_P(BookTest, IdentityComesFromTheTemplateRows)
{
    EXPECT_TRUE(book().IsOwnDatabase());
    const QString version = book().GetVersion();
    EXPECT_FALSE(version.isEmpty());
    // This text is what GetVersion answers when the book cannot be read, as the test with the
    // missing file shows, so a version that is merely not empty is not enough.
    EXPECT_NE(version, QStringLiteral("未知"));
    if (GetParam() == Engine::Sqlite) {
        EXPECT_EQ(book().GetAccountBookAddress(), QStringLiteral("JET4:") + dataFile());
        EXPECT_EQ(book().GetHint(), dataFile());
    } else {
        auto &server = dynamic_cast<TServerAccountBookElement &>(book());
        EXPECT_EQ(book().GetAccountBookAddress(), QStringLiteral("SRV:") + server.Server + "|" + database());
        EXPECT_EQ(book().GetHint(), server.Server);
    }

    // Only the ID of this second element is changed, so the refusal comes from comparing that ID
    // with what the book holds, not from a failed connection.
    Ref<TSqlAccountBookElement> stranger = openAnother();
    stranger->SetID(Guid::create()); // a book of another product
    EXPECT_FALSE(stranger->IsOwnDatabase());
    stranger->Close();
}

TEST(FileBook, MissingDataFileFailsEveryWayTheCallerExpects)
{
    TAccountBookHost host;
    auto book = make<TestBook<TFileAccountBookElement>>(QStringLiteral("/nonexistent/dir/book.zdb"));
    book->SetID(GUID_AccountBookElement);
    // The data connection can be had even though no session can be made; the failure appears at
    // each call made through it.
    Ref<ISqlDataConn> conn = book->GetSqlDataConn();
    EXPECT_FALSE(book->Connect(nullptr));
    EXPECT_FALSE(book->GetConnection());
    EXPECT_TRUE(book->IsReadOnly());
    // Starting from 5 tells the two look-ups apart: a failed QueryValue leaves the caller's value
    // at 5, a failed QueryValueOrNull sets it to null.
    QVariant v = 5;
    EXPECT_EQ(conn->QueryValue("select 1", v), E_FAIL);
    EXPECT_EQ(v.toInt(), 5);
    EXPECT_EQ(conn->QueryValueOrNull("select 1", v), E_FAIL);
    EXPECT_TRUE(v.isNull());
    int rows = 0;
    EXPECT_EQ(conn->ExecuteSQL("delete from DbValue", rows), E_FAIL);
    EXPECT_EQ(conn->ExecuteBatch("delete from DbValue where 1=1\r\r\n"), E_FAIL);
    // Opening a recordset has no result code to return, so this failure arrives as an exception
    // where the calls above give E_FAIL.
    EXPECT_THROW(conn->OpenRecordset("select 1"), SqlError);
    EXPECT_FALSE(book->IsOwnDatabase());
    EXPECT_EQ(book->GetVersion(), QStringLiteral("未知"));
    EXPECT_TRUE(book->GetUserNames().isEmpty());
}

TEST(FileBook, FileThatIsNoDatabaseIsReportedNotCreated)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/notes.zdb";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A run of one letter has no SQLite header, so the file can be found and opened, but the
    // engine rejects it when it reads it.
    f.write(QByteArray(4096, 'x'));
    f.close();
    auto book = make<TestBook<TFileAccountBookElement>>(path);
    book->SetID(GUID_AccountBookElement);
    EXPECT_FALSE(book->IsOwnDatabase());
    // Unlike a missing file, which gives no connection at all, this one gives a connection that
    // carries errors.
    EXPECT_TRUE(book->GetConnection()->HasErrors());
    EXPECT_EQ(book->GetSqlDataConn()->ExecuteBatch("delete from DbValue where 1=1"), E_FAIL);
    QFile check(path);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    // Comparing every byte shows that neither the failed identity check nor the refused batch
    // wrote to the file.
    EXPECT_EQ(check.readAll(), QByteArray(4096, 'x'));
}

TEST_P(BookTest, ReadOnlyFileIsReadButNeverWritten)
{
    if (GetParam() != Engine::Sqlite)
        GTEST_SKIP() << "file permissions concern the file engine only";
    // The write permission goes before the second element is opened, since that element is the one
    // that must find the file read-only.
    ASSERT_TRUE(QFile::setPermissions(dataFile(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    Ref<TSqlAccountBookElement> ro = openAnother();
    EXPECT_TRUE(ro->IsReadOnly());
    EXPECT_TRUE(ro->IsOwnDatabase());

    auto user = make<FakeUser>();
    // Login and logout have to pass without an error and without a log row, which the count of
    // LLoginLog below confirms.
    ro->Login(user, nullptr);
    ro->Logout();
    EXPECT_EQ(ro->GetSqlDataConn()->ExecuteBatch("delete from DbOption where 1=1\r\r\n"), E_FAIL);
    ro->Close();
    // The owner may write again before the fixture goes on using the file.
    QFile::setPermissions(dataFile(), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(count("select count(*) from LLoginLog"), 0);
    EXPECT_GT(count("select count(*) from DbOption"), 0);
}

TEST(FileBook, BookFileIsBuiltFromTheTemplateOnlyOnce)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/new.zdb";
    QString error;
    ASSERT_TRUE(TFileAccountBookElement::CreateBookFile(path, error, SqliteTemplate()))
        << error.toStdString();
    // An existing file is never overwritten.
    EXPECT_FALSE(TFileAccountBookElement::CreateBookFile(path, error, SqliteTemplate()));
    EXPECT_FALSE(error.isEmpty());
    auto book = make<TestBook<TFileAccountBookElement>>(path);
    book->SetID(GUID_AccountBookElement);
    EXPECT_TRUE(book->IsOwnDatabase());

    // A script that fails half-way leaves no file behind.
    const QString broken = dir.path() + "/broken.zdb";
    // The first statement of the script is valid and the second is not, so the failure comes after
    // work has already been done for the new book.
    EXPECT_FALSE(TFileAccountBookElement::CreateBookFile(broken, error, "create table A(x); nonsense;"));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(broken));
}

} // namespace
} // namespace zq::test
