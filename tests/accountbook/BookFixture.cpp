/*
 * Gives each test its own book file and an open connection to it. The schema script is loaded once
 * and one template book is built from it; SetUp copies that template into the test's directory and
 * opens the copy. The host is set before the book is made and cleared only after it is closed.
 * value and exec run their SQL over the connection SetUp stored.
 */
#include "BookFixture.h"

#include <QCoreApplication>
#include <QFile>

#include "framework/comm/ResourceLibrary.h"

namespace zq::test {

std::string EngineName(const testing::TestParamInfo<Engine> &info)
{
    switch (info.param) {
    case Engine::Sqlite:
        return "Sqlite";
    }
    return "Unknown";
}

QByteArray SqliteTemplate()
{
    // Kept for the whole run, even when neither path gives data: later calls then return the same
    // empty script without looking again.
    static const QByteArray script = [] {
        const QString dir = QCoreApplication::applicationDirPath();
        for (const char *rel : {"/../kestromaui.rcc", "/../src/kestromaui.rcc"}) {
            const QByteArray data = LoadResourceData(QStringLiteral("schema/sqlite.sql"), dir + QLatin1String(rel));
            if (!data.isEmpty())
                return data;
        }
        return QByteArray();
    }();
    return script;
}

namespace {
// One template file per run; each test copies it.
QString templateBookFile()
{
    static QTemporaryDir holder;
    static const QString path = [] {
        const QString p = holder.path() + QStringLiteral("/template.zdb");
        QString error;
        if (!TJET4AccountBookElement::CreateBookFile(p, error, SqliteTemplate()))
            ADD_FAILURE() << "cannot build the template book: " << error.toStdString();
        return p;
    }();
    return path;
}
} // namespace

void BookTest::SetUp()
{
    SetAccountBookHost(&host);
    ASSERT_TRUE(dir.isValid());
    switch (GetParam()) {
    case Engine::Sqlite:
        dataFile_ = dir.path() + QStringLiteral("/账套 book.zdb");
        ASSERT_TRUE(QFile::copy(templateBookFile(), dataFile_));
        QFile::setPermissions(dataFile_, QFile::ReadOwner | QFile::WriteOwner);
        break;
    }
    book_ = openAnother(&hooks_);
    conn_ = book_->GetSqlDataConn();
    ASSERT_TRUE(conn_);
}

void BookTest::TearDown()
{
    // The framework calls TearDown even when an ASSERT ended SetUp early, so the book may still be
    // null here.
    if (book_)
        book_->Close();
    SetAccountBookHost(nullptr);
}

Ref<TAdoAccountBookElement> BookTest::openAnother(BookHooks **hooks)
{
    Ref<TAdoAccountBookElement> book;
    switch (GetParam()) {
    case Engine::Sqlite: {
        auto b = make<TestBook<TJET4AccountBookElement>>(dataFile_);
        // A plain pointer into the object the returned reference owns: it is usable only while
        // that book lives.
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
    QVariant v;
    EXPECT_EQ(conn_->QueryValue(sql, v), S_OK) << sql.toStdString();
    return v;
}

void BookTest::exec(const QString &sql)
{
    int rows = 0;
    ASSERT_EQ(conn_->ExecuteSQL(sql, rows), S_OK) << sql.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, BookTest, testing::Values(Engine::Sqlite), EngineName);

} // namespace zq::test
