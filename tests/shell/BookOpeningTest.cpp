// Opening a book in the window: the pages of a large file book are checked while the user works
// and damage found then is told as at opening; the tools menu checks them again on demand; a
// book without a table the program needs opens read-only on both engines; the home page shows
// before its figures, which follow as they were worked out before.
#include <chrono>
#include <future>
#include <thread>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

#include "accountbook/AccountBook.h"
#include "accountbook/SchemaMend.h"
#include "accountbook/SqliteConnection.h"
#include "widgets/UserMessages.h"
#include "widgets/FmProgress.h"
#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/MasterDataIntf.h"
#include "framework/comm/MenuItems.h"
#include "framework/comm/ResourceLibrary.h"
#include "framework/opclass/OpHelpers.h"
#include "reports/ProfitPage.h"
#include "support/windows/InputHelpers.h"
#include "shell/FmLogin.h"
#include "shell/KestromaProgram.h"
#include "support/windows/MainWindowFixture.h"
#include "support/OlderBook.h"

using namespace zq;
using namespace zq::test;

namespace {

QByteArray fileBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Overwrites the fifth page of the file, as a failing disk would.
bool damagePage(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite) || f.size() < 5 * 4096)
        return false;
    f.seek(4 * 4096);
    return f.write(QByteArray(4096, char(0x5A))) == 4096;
}

class BookOpeningTest : public MainWindowFixture
{
protected:
    // The message boxes asked whose caption is caption.
    QStringList told(const QString &caption)
    {
        QStringList texts;
        for (const auto &q : answerer->Asked)
            if (q.Kind == QStringLiteral("MessageBox") && q.Caption == caption)
                texts << q.Text;
        return texts;
    }
    // Runs the enabled item captioned caption of the open book's tools menu.
    void toolsCommand(const QString &caption)
    {
        Ref<IContextMenuAble> tools = window->GetAccountBook()->GetToolsMenu();
        ASSERT_TRUE(tools);
        TMenuItemDynArray items;
        ASSERT_EQ(tools->GetMenuItems(items, GUID_NULL, {}), S_OK);
        const TMenuItem *found = nullptr;
        for (const TMenuItem &a : items)
            if (a.Caption == caption)
                found = &a;
        ASSERT_TRUE(found && found->Enabled) << caption.toStdString();
        // As the tools menu runs it.
        RunWithUser([&] { found->Trigger(); });
    }
};

TEST_F(BookOpeningTest, TheWindowDoesNotWaitForThePageCheckAndDamageFoundLaterIsTold)
{
    const QString file = newBook(QStringLiteral("large.wdb"));
    ASSERT_TRUE(damagePage(file));
    // Every book counts as large here, and its check is held until the window is in use.
    const qint64 limit = std::exchange(LargeBookBytes, 0);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    TBookFileCheckTask::BeforeCheck() = [released] { released.wait_for(std::chrono::seconds(20)); };
    window->OpenJetFileAndLogin(file);
    TBookFileCheckTask::BeforeCheck() = nullptr;
    LargeBookBytes = limit;
    ASSERT_TRUE(window->GetAccountBook());
    auto *book = dynamic_cast<TFileAccountBookElement *>(window->GetAccountBook().get());
    ASSERT_TRUE(book);
    EXPECT_TRUE(book->FileCheckRunning());
    EXPECT_FALSE(book->IsReadOnly());
    EXPECT_TRUE(told(QStringLiteral("帐套文件已损坏")).isEmpty());

    release.set_value();
    QElapsedTimer clock;
    clock.start();
    while (told(QStringLiteral("帐套文件已损坏")).isEmpty() && clock.elapsed() < 20000) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const QStringList texts = told(QStringLiteral("帐套文件已损坏"));
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.first().contains(QStringLiteral("只读")));
    EXPECT_TRUE(texts.first().contains(QStringLiteral("帐套重建(&N)...")));
    EXPECT_FALSE(book->FileCheckRunning());
    EXPECT_TRUE(book->IsReadOnly());
    // From then on nothing is written, not even the logout's row.
    const QByteArray reported = fileBytes(file);
    window->Logout();
    EXPECT_TRUE(fileBytes(file) == reported) << "the damaged book was written after the report";
}

// A book that brings a trigger of its own (one that would empty the parts on the first receipt)
// is not opened, the dealer is told which object, and the file is left as it was.
TEST_F(BookOpeningTest, ABookThatBringsATriggerOfItsOwnIsNotOpenedAndSaysWhich)
{
    const QString file = newBook(QStringLiteral("trigger.wdb"));
    window->OpenJetFileAndLogin(file);
    ASSERT_TRUE(window->GetAccountBook());
    exec(QStringList{QStringLiteral(
        "CREATE TRIGGER TR_Receipt AFTER INSERT ON VInStoreRoom BEGIN DELETE FROM EWare; END;")});
    window->Logout();
    const QByteArray before = fileBytes(file);
    window->resize(1024, 600);
    window->show();
    answerer->Asked.clear();
    // As the main window and the login dialog open a book (the login dialog then asks again).
    EXPECT_FALSE(OpenBookForUse(QStringLiteral("JET4:") + file));
    const QStringList texts = told(QStringLiteral("帐套文件不安全"));
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.first().contains(QStringLiteral("触发器 TR_Receipt"))) << texts.first().toStdString();
    EXPECT_TRUE(fileBytes(file) == before);
    input::grabToPng(window.get(), QStringLiteral("book-with-trigger-refused.png"));
}

// A book of the previous revision converted at the login, as a dealer meets it: the progress shows
// the conversion's steps over the disabled window, and closing the window meanwhile neither closes
// the book nor leaves it half converted.
TEST_F(BookOpeningTest, AConversionAtLoginShowsItsProgressAndTheWindowStaysOpenUntilItEnds)
{
    const QString file = newBook(QStringLiteral("older.wdb"));
    window->OpenJetFileAndLogin(file);
    ASSERT_TRUE(window->GetAccountBook());
    exec(FileBookRevision12());
    window->Logout();

    QString shown;
    bool windowEnabled = true, grabbed = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        TFmProgress *progress = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = dynamic_cast<TFmProgress *>(w); p && p->isVisible())
                progress = p;
        if (!progress)
            return;
        if (shown.isEmpty()) {
            shown = progress->Linfo()->text();
            windowEnabled = window->isEnabled();
            window->close();
        }
        // Halfway, as a dealer sees it.
        if (!grabbed && progress->Linfo()->text().contains(QStringLiteral("第 7 步")))
            grabbed = progress->grab().save(input::shotPath(QStringLiteral("conversion.png")), "PNG");
    });
    watch.start(0);
    window->show();
    window->OpenJetFileAndLogin(file);
    watch.stop();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("升级帐套\\ 第 "))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("请勿关闭程序")));
    EXPECT_FALSE(windowEnabled);
    EXPECT_TRUE(grabbed);
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(window->GetAccountBook());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(value(QStringLiteral("select TxtValue from DbOption where IID='%1'")
                        .arg(GUID_DbOptionViewsRevision.toString()))
                  .toString(),
              QString::number(kBookViewsRevision));
}

TEST_F(BookOpeningTest, TheToolsMenuChecksEveryPageAndADamagedBookBecomesReadOnly)
{
    ASSERT_TRUE(openNewBook());
    const QString title = ApplicationTitle();
    toolsCommand(QStringLiteral("检查帐套文件(&K)..."));
    EXPECT_EQ(told(title), QStringList{QStringLiteral("帐套文件检查完毕,没有发现损坏。")});
    EXPECT_FALSE(window->GetAccountBook()->IsReadOnly());

    ASSERT_TRUE(damagePage(window->GetAccountBook()->GetHint()));
    toolsCommand(QStringLiteral("检查帐套文件(&K)..."));
    const QStringList texts = told(QStringLiteral("帐套文件已损坏"));
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.first().contains(QStringLiteral("只读")));
    EXPECT_TRUE(window->GetAccountBook()->IsReadOnly());
}

class BookOpeningEngineTest : public MainWindowEngineTest
{
};

// The tables and views the program needs are looked for on both engines; a book that lacks one
// says which and is only read (the server refuses the session's writes too).
TEST_P(BookOpeningEngineTest, ABookWithoutATableItNeedsOpensReadOnlyAndSaysWhich)
{
    ASSERT_TRUE(openEngineBook());
    const QString address = window->GetAccountBook()->GetAccountBookAddress();
    exec(GetParam() == Engine::Postgres ? QStringLiteral("DROP TABLE RWareIn CASCADE")
                                        : QStringLiteral("DROP TABLE RWareIn"));
    const QVariant users = value(QStringLiteral("select count(*) from Audit"));
    window->Logout();
    answerer->Asked.clear();
    window->OpenAccountBookAddress(address);
    ASSERT_TRUE(window->GetAccountBook());
    EXPECT_TRUE(window->GetAccountBook()->IsReadOnly());
    QStringList texts;
    for (const auto &q : answerer->Asked)
        if (q.Text.contains(QStringLiteral("缺少程序需要的表或视图:")))
            texts << q.Text;
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.first().contains(QStringLiteral("RWareIn"))) << texts.first().toStdString();
    EXPECT_TRUE(texts.first().contains(QStringLiteral("只读方式打开"))) << texts.first().toStdString();
    int rows = 0;
    EXPECT_EQ(conn()->ExecuteSQL(QStringLiteral("delete from Audit"), rows), E_FAIL);
    EXPECT_EQ(value(QStringLiteral("select count(*) from Audit")).toInt(), users.toInt());
}

// The window shows the home page at once with "正在计算..." in the places of its figures; once it
// has painted, the figures follow, the same page as when they are all worked out at once.
TEST_P(BookOpeningEngineTest, TheHomePageShowsBeforeItsFiguresWhichFollowAsWorkedOutAtOnce)
{
    ASSERT_TRUE(openEngineBook());
    Ref<ISqlAccountBookElement> book = window->GetAccountBook();
    const QString today = conn()->GetDialect().DateTimeToSQL(book->GetBusinessDate());
    const QString part = lit(Guid::create()), room = lit(GUID_DefaultStoreRoom);
    const QString customer = lit(Guid::create()), provider = lit(Guid::create());
    exec(QStringList{
        QStringLiteral("insert into ECustomer (IID,PathIID,CustomerName,SerialCode,ReceiveAble) values "
                       "(%1,%2,'湘江机械','C-01',500)")
            .arg(customer, lit(GUID_ModuleCustomer)),
        QStringLiteral("insert into EProvider (IID,PathIID,ProviderName,SerialCode) values "
                       "(%1,%2,'株洲配件厂','P-01')")
            .arg(provider, lit(GUID_ModuleProvider)),
        QStringLiteral("insert into EWare (IID,PathIID,SerialCode,WareName,InPrice,OutPrice) values "
                       "(%1,%2,'YL-100','液压油泵',40,60)")
            .arg(part, lit(GUID_ModuleWare)),
        QStringLiteral("insert into VInStoreRoom (IID,Status,SN,VrDate,Provider_IID,StoreRoomIID,WareAmount,"
                       "WareAmountbeforeDiscount,Freight) values (%1,0,'RK-1',%2,%3,%4,400,400,0)")
            .arg(lit(Guid::create()), today, provider, room),
        QStringLiteral(
            "insert into RWareIn (IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID,ProviderIID,VrDate) "
            "values (%1,'{C6C32A03-EA36-4382-A774-CB1975CA4CED}.items[{00000000-0000-0000-0000-"
            "000000000001}]',%2,10,40,%3,%4,%5)")
            .arg(lit(Guid::create()), part, room, provider, today),
    });
    ASSERT_EQ(query<IZqAccountBookElement>(book)->SetCashBalance(Currency(1000)), S_OK);
    window->resize(800, 500);
    window->show();
    QAction *homeCommand = window->Action(QStringLiteral("acCurrOpen"));
    ASSERT_TRUE(homeCommand && homeCommand->isEnabled());
    homeCommand->trigger();

    auto *home = dynamic_cast<TProfitPageElement *>(query<IViewElement>(current()).get());
    ASSERT_TRUE(home);
    auto *page = window->findChild<QTextBrowser *>();
    ASSERT_TRUE(page && page->isVisible());
    EXPECT_TRUE(home->FiguresPending());
    EXPECT_EQ(page->toPlainText().count(QStringLiteral("正在计算...")), 14)
        << page->toPlainText().toStdString();
    // Grabbed as it stands: letting events run first would fill the figures in.
    window->grab().save(input::shotPath(QStringLiteral("home-pending.png")), "PNG");

    ASSERT_TRUE(waitForHomeFigures());
    QString atOnce;
    home->TransformHtml(LoadHtmlResource(QStringLiteral("Profit.htm")), atOnce);
    EXPECT_FALSE(atOnce.isEmpty());
    EXPECT_EQ(home->PageText, atOnce);
    const QString text = page->toPlainText().simplified();
    EXPECT_FALSE(text.contains(QStringLiteral("正在计算"))) << text.toStdString();
    for (const char *figure :
         {"进货总额 400 ", "库存总值 400 ", "期初应收 500 ", "应收账款 500 ", "期初现金 1000 "})
        EXPECT_TRUE(text.contains(QString::fromUtf8(figure))) << figure << " in " << text.toStdString();
    window->resize(1600, 1000);
    input::grabToPng(window.get(), QStringLiteral("home-figures.png"));
}

INSTANTIATE_TEST_SUITE_P(Engines, BookOpeningEngineTest, BothEngines(), EngineName);

} // namespace
