// What a login sends to the book before the main window first paints, on both engines: the folder
// tree's lower levels are read after the first paint, and the login row does not wait for the
// server's disk.
#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include "accountbook/DbConnection.h"
#include "framework/comm/MasterDataIntf.h"
#include "widgets/FolderView.h"
#include "support/windows/InputHelpers.h"
#include "support/windows/MainWindowFixture.h"

namespace {

using namespace zq;

class LoginStatementsTest : public zq::test::MainWindowEngineTest
{
protected:
    // Logs in to the book at address again, recording every statement sent until the window has
    // painted.
    QStringList loginAgain(const QString &address)
    {
        QStringList sent;
        SetStatementObserver([&sent](const QString &sql) { sent << sql; });
        window->OpenAccountBookAddress(address);
        window->repaint();
        SetStatementObserver({});
        return sent;
    }

    static int countOf(const QStringList &sent, const QString &part)
    {
        int n = 0;
        for (const QString &sql : sent)
            n += sql.contains(part, Qt::CaseInsensitive) ? 1 : 0;
        return n;
    }
};

TEST_P(LoginStatementsTest, TheTreesLowerFoldersAreReadAfterTheFirstPaint)
{
    ASSERT_TRUE(openEngineBook());
    window->resize(1024, 600);
    window->show();
    QStringList rows;
    for (int i = 0; i < 40; ++i)
        rows << QStringLiteral("insert into EWareFolder (IID, PathIID, FolderName, Comments) values (%1, %2, "
                               "'目录%3', '');")
                    .arg(lit(Guid::create()), lit(GUID_ModuleWare))
                    .arg(i, 2, 10, QLatin1Char('0'));
    exec(rows);
    const QString address = window->GetAccountBook()->GetAccountBookAddress();
    window->Logout();

    // Before the first paint no folder of the catalogue is read, however many there are (each
    // would be a round trip to the server), and the login row is written without a disk flush.
    const QStringList sent = loginAgain(address);
    ASSERT_TRUE(window->GetAccountBook());
    EXPECT_EQ(countOf(sent, QStringLiteral("From EWareFolder")), 0) << sent.join(u'\n').toStdString();
    EXPECT_EQ(countOf(sent, QStringLiteral("insert into LLoginLog")), 1);
    if (GetParam() == zq::test::Engine::Postgres) {
        EXPECT_EQ(countOf(sent, QStringLiteral("SET LOCAL synchronous_commit = off")), 1);
    }
    EXPECT_EQ(value(QStringLiteral("select count(*) from LLoginLog where Action = '登陆成功'")).toInt(), 2);
    TFolderView *folders = tree();
    ASSERT_TRUE(folders);
    EXPECT_TRUE(folders->HasPendingFolders());

    // The rest comes while the program is idle: every folder in the tree, each read once.
    QStringList later;
    SetStatementObserver([&later](const QString &sql) { later << sql; });
    QElapsedTimer waited;
    waited.start();
    while (folders->HasPendingFolders() && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    SetStatementObserver({});
    EXPECT_FALSE(folders->HasPendingFolders());
    EXPECT_EQ(countOf(later, QStringLiteral("From EWareFolder")), 41);
    QTreeWidgetItem *catalogue = node({QStringLiteral("基本信息"), QStringLiteral("配件目录")});
    ASSERT_TRUE(catalogue);
    EXPECT_EQ(catalogue->childCount(), 40);
    EXPECT_EQ(catalogue->child(39)->text(0), QStringLiteral("目录39"));
    EXPECT_TRUE(input::grabToPng(window.get(), QStringLiteral("login-tree-%1.png")
                                                   .arg(GetParam() == zq::test::Engine::Sqlite
                                                            ? QStringLiteral("file")
                                                            : QStringLiteral("server"))));
}

INSTANTIATE_TEST_SUITE_P(Engines, LoginStatementsTest, zq::test::BothEngines(), zq::test::EngineName);

} // namespace
