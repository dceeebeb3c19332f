// The document managers as the program installs them at start-up: after login on a new file book
// they show in the folder tree, and their lists open in the list view from a link.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

#include "accountbook/AccountBook.h"
#include "accountbook/Draft.h"
#include "framework/comm/DialogAnswerer.h"
#include "framework/comm/DocumentIntf.h"
#include "framework/comm/ResourceLibrary.h"
#include "widgets/FolderView.h"
#include "shell/FmLogin.h"
#include "shell/EmbedWeb.h"
#include "shell/FmMain.h"
#include "shell/KestromaProgram.h"
#include "shell/Startup.h"
#include "support/windows/MainWindowFixture.h"

using namespace zq;

namespace {

class MainDocumentsTest : public zq::test::MainWindowFixture
{
};

TEST_F(MainDocumentsTest, ManagersShowInTheTreeAndTheirListsOpenFromALink)
{
    ASSERT_TRUE(openNewBook());
    window->show();
    QApplication::processEvents();

    auto *tree = window->findChild<TFolderView *>();
    ASSERT_TRUE(tree);
    const auto groups = tree->findItems(QStringLiteral("凭证管理"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(groups.size(), 1);
    QStringList children;
    for (int i = 0; i < groups[0]->childCount(); ++i)
        children << groups[0]->child(i)->text(0);
    EXPECT_EQ(children, (QStringList{"入库单", "出库单", "调拨单", "装配单", "收款单", "付款单", "资金凭证",
                                     "销项发票", "进项发票"}));
    EXPECT_EQ(tree->findItems(QStringLiteral("凭证草稿"), Qt::MatchExactly | Qt::MatchRecursive).size(), 1);

    // A period list by its link shows in the list view.
    EXPECT_TRUE(
        window->BeforeNavigate(QStringLiteral("vantis:%1.folders[{F6713997-35CB-450B-A20D-6274EBC80225}]")
                                   .arg(GUID_InStoreRoomManager.toString())));
    QApplication::processEvents();
    EXPECT_EQ(currentCaption(), QStringLiteral("本月入库单"));
    EXPECT_TRUE(window->IsListPageShown());

    // The drafts folder's page lists the receipt and issue drafts.
    EXPECT_TRUE(window->BeforeNavigate(QStringLiteral("vantis:") + GUID_DraftManager.toString()));
    QApplication::processEvents();
    EXPECT_EQ(currentCaption(), QStringLiteral("凭证草稿"));
    const QString page = window->EmbedWB()->toPlainText();
    EXPECT_TRUE(page.contains(QStringLiteral("所有入库草稿"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("所有出库草稿"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("所有调拨草稿"))) << page.toStdString();
}

} // namespace
