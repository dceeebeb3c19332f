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
#include "framework/components/FolderView.h"
#include "shell/FmLogin.h"
#include "shell/EmbedWeb.h"
#include "shell/FmMain.h"
#include "shell/KestromaProgam.h"
#include "shell/Startup.h"

using namespace zq;

namespace {

class MainDocumentsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("user"));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, dir.filePath("system"));
        const QString exe = QCoreApplication::applicationDirPath();
        for (const char *rel : {"/../kestromaui.rcc", "/../src/kestromaui.rcc"})
            if (script.isEmpty())
                script = LoadResourceData("schema/sqlite.sql", exe + QLatin1String(rel));
        ASSERT_FALSE(script.isEmpty()) << "the resource library with the template is not built";
        units = std::make_unique<TProgramUnits>(false);
        answerer = make<TScriptedAnswerer>();
        units->Program()->SetDialogAnswerer(answerer.get());
        window = std::make_unique<TFmMain>();
        window->resize(1000, 640);
        window->RunLoginDialog = [](TFmLogin &dialog) {
            dialog.EUserName()->setEditText("Administrator");
            dialog.EPassWrd()->setText({});
            return int(QDialog::Accepted);
        };
    }
    void TearDown() override
    {
        window.reset();
        units.reset();
    }
    QString currentCaption()
    {
        Ref<IInterface> element;
        if (Ref<IRoute> route = window->GetRoute())
            route->GetCurrent(element);
        Ref<IElement> e = query<IElement>(element);
        return e ? e->GetCaption() : QString();
    }

    QTemporaryDir dir;
    QByteArray script;
    std::unique_ptr<TProgramUnits> units;
    Ref<TScriptedAnswerer> answerer;
    std::unique_ptr<TFmMain> window;
};

TEST_F(MainDocumentsTest, ManagersShowInTheTreeAndTheirListsOpenFromALink)
{
    const QString file = dir.filePath("a.wdb");
    QString error;
    ASSERT_TRUE(TJET4AccountBookElement::CreateBookFile(file, error, script)) << error.toStdString();
    window->OpenJetFileAndLogin(file);
    ASSERT_TRUE(window->GetAccountBook());
    window->show();
    QApplication::processEvents();

    auto *tree = window->findChild<TFolderView *>();
    ASSERT_TRUE(tree);
    const auto groups = tree->findItems(QStringLiteral("凭证管理"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(groups.size(), 1);
    QStringList children;
    for (int i = 0; i < groups[0]->childCount(); ++i)
        children << groups[0]->child(i)->text(0);
    EXPECT_EQ(children, (QStringList{"入库单", "出库单", "收款单", "付款单"}));
    EXPECT_EQ(tree->findItems(QStringLiteral("凭证草稿"), Qt::MatchExactly | Qt::MatchRecursive).size(), 1);

    // A period list by its link shows in the list view.
    EXPECT_TRUE(window->BeforeNavigate(
        QStringLiteral("vantis:%1.folders[{F6713997-35CB-450B-A20D-6274EBC80225}]").arg(GUID_InStoreRoomManager.toString())));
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
}

} // namespace
