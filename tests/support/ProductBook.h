#pragma once
// A product book from the template on each engine, with a logged-in user whose rights the test
// scripts, a program object that records and answers message boxes, and shortcuts over the
// book's statements. The master-data and document-line fixtures build on it with books of their
// own class (openBook).
#include <vector>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "accountbook/zqAccountBook.h"
#include "support/BookFixture.h"

namespace zq::test {

// A book of the product's class B<TFilezqAccountBookElement> or B<TServerzqAccountBookElement>
// over the file or the database; null with a test failure when it cannot be made.
template <template <class> class B>
Ref<ISqlAccountBookElement> OpenProductBook(Engine engine, const QString &file, const QString &database)
{
    if (engine == Engine::Sqlite) {
        auto b = make<B<TFilezqAccountBookElement>>(file);
        b->SetID(GUID_AccountBookElement);
        return Ref<ISqlAccountBookElement>(static_cast<IZqAccountBookElement *>(b.get()));
    }
    auto b = NewServerBookOf<B<TServerzqAccountBookElement>>(database);
    if (!b)
        return {};
    return Ref<ISqlAccountBookElement>(static_cast<IZqAccountBookElement *>(b.get()));
}

// The product's own book classes, as they are.
template <class Base> using PlainBook = Base;

class ProductBookTest : public testing::TestWithParam<Engine>
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new book object over this test's data; the fixtures answer books of their own class.
    virtual Ref<ISqlAccountBookElement> openBook()
    {
        return OpenProductBook<PlainBook>(GetParam(), dataFile, database);
    }
    // A second session on the same data (another operator), logged in as the same user.
    Ref<ISqlAccountBookElement> openAnother();

    Guid newRoom(const QString &name);

    // Shortcuts over the book's statements: the first value (Null when there is no row), a
    // statement that must succeed (with its values bound), literals in the book's dialect.
    QVariant value(const QString &sql);
    QVariant value(const TBoundStatement &statement);
    QVariant value(const QString &sql, const QVariantList &values)
    {
        return value(TBoundStatement{sql, values});
    }
    qlonglong count(const QString &sql) { return value(sql).toLongLong(); }
    void exec(const QString &sql);
    void exec(const TBoundStatement &statement);
    QString lit(const Guid &id) { return conn->GetDialect().GuidToSQL(id); }
    QString dt(const TDateTime &t) { return conn->GetDialect().DateTimeToSQL(t); }
    // The text of the last message box.
    QString lastText() const { return program->boxes.empty() ? QString() : program->boxes.back().text; }

    FakeHost host;
    QTemporaryDir dir;
    QString fileName = QStringLiteral("配件 book.zdb"); // of the file engine's data, in dir
    QString dataFile;                                   // the file engine's data
    QString database;                                   // the server engine's database
    Ref<ISqlAccountBookElement> book;
    Ref<ISqlDataConn> conn;
    Ref<ScriptedUser> user;
    Ref<RecordingProgram> program;
    std::vector<Ref<ISqlAccountBookElement>> others;
};

} // namespace zq::test
