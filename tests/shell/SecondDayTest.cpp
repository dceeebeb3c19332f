// A dealer's second day through the main window, on the screen the run gives (CTest runs the group
// on a 1024 x 600 and on a 1920 x 1080 screen): the windows and forms inside the screen and back
// where they were left, the line grid's numbers whole and its rows down to an enlarged form's
// bottom, printed lists whole with their totals, the statement without a zero date on screen and
// printed, the pages' own texts, Qt's file dialog in Chinese, 作废 in the list's menu and the 编辑
// menu, 取消 asking before a quotation's lines are given up, and the stock-take taking the count
// typed. The pictures go to <temp>/zq-shots, named after the screen.
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

#include "forms/documents/QuotationForm.h"
#include "forms/documents/TradeForm.h"
#include "widgets/AdvDrawGrid.h"
#include "widgets/ElementEdit.h"
#include "widgets/WareLineGrid.h"
#include "widgets/WindowPlace.h"
#include "widgets/cellview/CellView.h"
#include "widgets/preview/PrintPreview.h"
#include "forms/masterdata/FmWare.h"
#include "forms/masterdata/FmWareInventory.h"
#include "framework/comm/CellText.h"
#include "framework/comm/DocumentIntf.h"
#include "framework/comm/RowIntf.h"
#include "shell/EmbedWeb.h"
#include "shell/PreviewPage.h"
#include "support/windows/FormInput.h"
#include "support/windows/GridInput.h"
#include "support/windows/InputHelpers.h"
#include "support/windows/MainWindowFixture.h"
#include "support/PdfOutput.h"

using namespace zq;

namespace {

class SecondDayTest : public zq::test::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        // As the program starts: its default size, then the place stored, if any.
        window->resize(1024, 700);
        window->RestoreWindowPosition();
        window->show();
        ASSERT_TRUE(openNewBook());
        ASSERT_NO_FATAL_FAILURE(fillFirstDay());
        settleDay();
    }
    void TearDown() override
    {
        TFmVoucher::SetRunner({});
        SetPrinterCheck({});
        MainWindowFixture::TearDown();
    }

    // What the first day left: three parts (two dear enough to fill a price column), a customer
    // who owed 500 before the book began, a provider.
    void fillFirstDay()
    {
        const QString parts = GUID_ModuleWare.toString();
        exec(QStringList{
            QStringLiteral("insert into EWare (IID,PathIID,SerialCode,WareName,UnitName,InPrice,OutPrice) "
                           "values ('%1','%2','DC-1','斗齿总成','个',16500,18000)")
                .arg(Guid::create().toString(), parts),
            QStringLiteral("insert into EWare (IID,PathIID,SerialCode,WareName,UnitName,InPrice,OutPrice) "
                           "values ('%1','%2','YB-20','液压泵总成','台',1234567.89,1300000)")
                .arg(Guid::create().toString(), parts),
            QStringLiteral("insert into EWare (IID,PathIID,SerialCode,WareName,UnitName,InPrice,OutPrice) "
                           "values ('%1','%2','A-1','机油滤清器','个',8,15)")
                .arg(Guid::create().toString(), parts),
            QStringLiteral("insert into ECustomer (IID,PathIID,CustomerName,SerialCode,ReceiveAble) values "
                           "('%1','%2','蚌埠建工集团','C-01',500)")
                .arg(Guid::create().toString(), GUID_ModuleCustomer.toString()),
            QStringLiteral("insert into EProvider (IID,PathIID,ProviderName,SerialCode) values "
                           "('%1','%2','徐州工程机械配件厂','P-01')")
                .arg(Guid::create().toString(), GUID_ModuleProvider.toString()),
        });
        // The tree and the look-ups are read at login.
        window->Logout();
        window->OpenJetFileAndLogin(dir.filePath(QStringLiteral("a.wdb")));
        ASSERT_TRUE(window->GetAccountBook());
    }

    // Lets the window do what it does while idle (the lists read their rows then).
    static void settleDay()
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    static QString screenTag()
    {
        const QSize s = QGuiApplication::primaryScreen()->size();
        return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
    }
    static void shoot(QWidget *w, const QString &what)
    {
        EXPECT_TRUE(input::grabToPng(w, QStringLiteral("second-day-%1-%2.png").arg(what, screenTag())));
    }
    // The window with its frame, its menu bar and its status bar inside the available screen.
    static void expectInsideScreen(QWidget *w, const char *what)
    {
        const QRect area = AvailableAreaFor(w->frameGeometry());
        const auto text = [](const QRect &r) {
            return QStringLiteral("%1,%2 %3x%4")
                .arg(r.x())
                .arg(r.y())
                .arg(r.width())
                .arg(r.height())
                .toStdString();
        };
        EXPECT_TRUE(area.contains(w->frameGeometry()))
            << what << " at " << text(w->frameGeometry()) << " outside " << text(area);
        for (QWidget *bar : {static_cast<QWidget *>(w->findChild<QMenuBar *>()),
                             static_cast<QWidget *>(w->findChild<QStatusBar *>())}) {
            if (bar && bar->isVisible()) {
                EXPECT_TRUE(area.contains(QRect(bar->mapToGlobal(QPoint()), bar->size())))
                    << what << ": its " << bar->metaObject()->className() << " is off the screen";
            }
        }
    }

    TCellView *cells() { return listView(); }
    void openNode(const QStringList &path)
    {
        QTreeWidgetItem *item = node(path);
        ASSERT_TRUE(item) << path.join('/').toStdString();
        click(item);
        settleDay();
    }
    void openList(const QStringList &path, const QString &link)
    {
        ASSERT_NO_FATAL_FAILURE(openNode(path));
        ASSERT_TRUE(clickPageLink(link));
        settleDay();
        ASSERT_TRUE(window->IsListPageShown()) << link.toStdString();
    }
    int column(const QString &caption)
    {
        for (int c = 0; cells() && c < cells()->model()->columnCount(); ++c)
            if (cells()->model()->headerData(c, Qt::Horizontal).toString() == caption)
                return c;
        return -1;
    }
    int rowOf(const QString &keyCaption, const QString &key)
    {
        const int c = column(keyCaption);
        for (int r = 0; c >= 0 && r < cells()->GetItemCount(); ++r)
            if (cells()->model()->index(r, c).data().toString() == key)
                return r;
        return -1;
    }
    // Where a row's own menu opens: on its icon.
    QPoint onRow(int row)
    {
        const QRect r = cells()->visualRect(cells()->model()->index(row, 0));
        return {r.left() + 8, r.center().y()};
    }
    // Right-clicks the list at at and runs the enabled command captioned caption.
    bool runListMenu(QPoint at, const QString &caption)
    {
        const bool ran = runRightClickCommand(cells()->viewport(), at, caption);
        settleDay();
        return ran;
    }
    // The menu of the menu bar titled title, as it opens.
    QMenu *menuBarMenu(const QString &title)
    {
        window->UpdateActions();
        for (auto *button : window->findChildren<QToolButton *>())
            if (button->text() == title && button->menu()) {
                emit button->menu()->aboutToShow();
                return button->menu();
            }
        ADD_FAILURE() << "no menu " << title.toStdString();
        return nullptr;
    }
    static QAction *menuCommand(QMenu *menu, const QString &caption)
    {
        for (QAction *a : menu ? menu->actions() : QList<QAction *>())
            if (a->text() == caption)
                return a;
        ADD_FAILURE() << caption.toStdString() << " not in the menu";
        return nullptr;
    }
    // Runs the enabled command captioned caption of a menu of the menu bar, as a click does.
    bool runFromMenuBar(const QString &title, const QString &caption)
    {
        QAction *a = menuCommand(menuBarMenu(title), caption);
        EXPECT_TRUE(a && a->isEnabled()) << caption.toStdString();
        if (!a || !a->isEnabled())
            return false;
        a->trigger();
        settleDay();
        return true;
    }
    // A receipt from the provider, or an issue to the customer, of (code, quantity, price) lines,
    // typed into the form that 文件's 新建 opens on the documents' page, and posted.
    struct TypedLine
    {
        const char *code, *quantity, *price;
    };
    void postTradeDocument(const QString &kind, const QString &partner,
                           std::initializer_list<TypedLine> lines)
    {
        ASSERT_NO_FATAL_FAILURE(openNode({QStringLiteral("凭证管理"), kind}));
        const std::vector<TypedLine> typed(lines);
        bool shown = false;
        TFmVoucher::SetRunner([&](TFmVoucher &form) {
            shown = true;
            auto *f = dynamic_cast<TFmTradeVoucher *>(&form);
            ASSERT_TRUE(f) << "another form was shown";
            expectInsideScreen(f, "a document form");
            input::typeAndEnter(f->EPartner, partner.left(2));
            ASSERT_EQ(f->EPartner->text(), partner);
            const int quantity = input::lineColumn(f->Lines().get(), QStringLiteral("数量"));
            const int price = input::lineColumn(f->Lines().get(), QStringLiteral("单价"));
            for (int i = 0; i < int(typed.size()); ++i) {
                input::typeInCell(f->Grid, 1, i + 1, QString::fromLatin1(typed[i].code));
                input::typeInCell(f->Grid, quantity, i + 1, QString::fromLatin1(typed[i].quantity));
                input::typeInCell(f->Grid, price, i + 1, QString::fromLatin1(typed[i].price));
            }
            input::saveMenu(*f, QStringLiteral("单据过帐(&P)"));
            EXPECT_EQ(f->result(), QDialog::Accepted) << f->BalloonText.toStdString();
        });
        ASSERT_TRUE(runFromMenuBar(QStringLiteral("文件(&F)"), QStringLiteral("新建 %1 (&N)").arg(kind)));
        TFmVoucher::SetRunner({});
        EXPECT_TRUE(shown);
    }
    // The morning's receipt: two 斗齿总成 at 16,500.00, one 液压泵总成 at 1,234,567.89, ten filters.
    void receiveTheMorningsParts()
    {
        postTradeDocument(QStringLiteral("入库单"), QStringLiteral("徐州工程机械配件厂"),
                          {{"DC-1", "2", "16500"}, {"YB-20", "1", "1234567.89"}, {"A-1", "10", "8"}});
    }
    // Prints what the window shows through 文件's 打印, without a printer: into a PDF file; the
    // text of its pages.
    QString printShown(const QString &name)
    {
        const QString pdf = dir.filePath(name + QStringLiteral(".pdf"));
        SetPrinterCheck([] { return false; });
        int asked = 0;
        window->PreviewPage()->ChoosePdfFile = [&](const QString &) {
            ++asked;
            return pdf;
        };
        runFromMenuBar(QStringLiteral("文件(&F)"), QStringLiteral("打印(&P)"));
        window->PreviewPage()->ChoosePdfFile = {};
        SetPrinterCheck({});
        EXPECT_EQ(asked, 1) << "without a printer the list goes to a PDF file";
        return zq::test::PdfPageTexts(pdf).join(QLatin1Char('\n'));
    }
};

// The main window opens inside the screen and comes back where it was left; the receipt form and
// the part form, opened from 文件, open inside it, and the receipt form comes back at the size and
// place the user left it.
TEST_F(SecondDayTest, WindowsAndFormsOpenInsideTheScreenAndComeBackWhereTheyWereLeft)
{
    expectInsideScreen(window.get(), "the main window at first start");
    shoot(window.get(), QStringLiteral("main"));

    ASSERT_NO_FATAL_FAILURE(openNode({QStringLiteral("凭证管理"), QStringLiteral("入库单")}));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QRect left;
    int shown = 0;
    TFmVoucher::SetRunner([&](TFmVoucher &f) {
        ++shown;
        expectInsideScreen(&f, "the receipt form at first start");
        shoot(&f, QStringLiteral("receipt-first"));
        // The user enlarges it to most of the screen and leaves it unchanged.
        f.setGeometry(area.left() + 10, area.top() + 10, area.width() * 9 / 10, area.height() * 9 / 10);
        QApplication::processEvents();
        left = f.geometry();
        input::click(f.BtCancel);
        EXPECT_FALSE(f.isVisible()) << "nothing typed: closed without a question";
    });
    ASSERT_TRUE(runFromMenuBar(QStringLiteral("文件(&F)"), QStringLiteral("新建 入库单 (&N)")));
    TFmVoucher::SetRunner([&](TFmVoucher &f) {
        ++shown;
        EXPECT_EQ(f.geometry(), left) << "back at the size and place it was left";
        expectInsideScreen(&f, "the receipt form again");
        shoot(&f, QStringLiteral("receipt-again"));
        input::click(f.BtCancel);
    });
    ASSERT_TRUE(runFromMenuBar(QStringLiteral("文件(&F)"), QStringLiteral("新建 入库单 (&N)")));
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(answerer->Asked.isEmpty());

    ASSERT_NO_FATAL_FAILURE(openNode({QStringLiteral("基本信息"), QStringLiteral("配件目录")}));
    onMasterForm<TFmWare>([&](TFmWare &f) {
        expectInsideScreen(&f, "the part form");
        shoot(&f, QStringLiteral("part-form"));
        input::click(f.BtCancel);
    });
    ASSERT_TRUE(runFromMenuBar(QStringLiteral("文件(&F)"), QStringLiteral("新建 配件 (&N)")));
    EXPECT_EQ(masterForms, 1);

    // The main window left on a part of the screen comes back there at the next start.
    window->setGeometry(area.left() + 30, area.top() + 20, area.width() * 3 / 4, area.height() * 3 / 4);
    QApplication::processEvents();
    const QRect mainLeft = window->geometry();
    window->close();
    window = std::make_unique<TFmMain>();
    window->resize(1024, 700);
    window->RestoreWindowPosition();
    window->show();
    QApplication::processEvents();
    EXPECT_EQ(window->geometry(), mainLeft);
    expectInsideScreen(window.get(), "the main window at the next start");
}

// The customer's statement, reached from the customer's page: its opening row has no date, on
// screen or printed through 文件's 打印, while the row keeps its date.
TEST_F(SecondDayTest, StatementShowsNoZeroDateOnScreenOrPrinted)
{
    ASSERT_NO_FATAL_FAILURE(receiveTheMorningsParts());
    ASSERT_NO_FATAL_FAILURE(postTradeDocument(QStringLiteral("出库单"), QStringLiteral("蚌埠建工集团"),
                                              {{"DC-1", "1", "18000"}}));
    ASSERT_NO_FATAL_FAILURE(
        openNode({QStringLiteral("基本信息"), QStringLiteral("单位目录"), QStringLiteral("客户")}));
    const int row = rowOf(QStringLiteral("客户名称"), QStringLiteral("蚌埠建工集团"));
    ASSERT_GE(row, 0);
    doubleClickRow(row);
    settleDay();
    ASSERT_EQ(currentCaption(), QStringLiteral("蚌埠建工集团"));
    ASSERT_TRUE(clickPageLink(QStringLiteral("往来对帐单")));
    settleDay();
    ASSERT_TRUE(window->IsListPageShown());
    EXPECT_EQ(currentCaption(), QStringLiteral("蚌埠建工集团往来对帐单"));
    ASSERT_EQ(cells()->GetItemCount(), 2) << "the opening row and the issue's";
    const QString today = window->GetAccountBook()->GetBusinessDate().toQDate().toString(Qt::ISODate);
    QStringList shown;
    for (int r = 0; r < cells()->GetItemCount(); ++r)
        for (int c = 0; c < cells()->model()->columnCount(); ++c)
            shown << cells()->model()->index(r, c).data().toString();
    EXPECT_FALSE(shown.join(u'|').contains(u"1899")) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown.contains(today)) << "the issue's row keeps its date";
    shoot(window.get(), QStringLiteral("statement"));

    const QString printed = printShown(QStringLiteral("statement"));
    EXPECT_TRUE(printed.contains(QStringLiteral("500.00"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(today)) << printed.toStdString();
    EXPECT_FALSE(printed.contains(u"1899")) << printed.toStdString();
}

// The file dialog that 工具's 备份数据库 opens speaks Chinese: its column heads, a folder's kind, a
// file's size and the dates, its labels and buttons.
TEST_F(SecondDayTest, BackupsFileDialogSpeaksChinese)
{
    QDir folder(dir.path());
    ASSERT_TRUE(folder.mkpath(QStringLiteral("备份/旧")));
    QFile file(folder.filePath(QStringLiteral("备份/一月.zqbk")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(2048, 'x'));
    file.close();

    QStringList heads, rows, labels;
    bool seen = false;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || seen)
            return;
        seen = true;
        expectInsideScreen(dialog, "the file dialog");
        // The user types the backups' folder.
        auto *model = dialog->findChild<QFileSystemModel *>();
        auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        dialog->setViewMode(QFileDialog::Detail);
        dialog->setDirectory(folder.filePath(QStringLiteral("备份")));
        QElapsedTimer clock;
        clock.start();
        while (model && view && view->model()->rowCount(view->rootIndex()) < 2 && clock.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        QApplication::processEvents();
        if (view) {
            QAbstractItemModel *m = view->model();
            for (int c = 0; c < m->columnCount(); ++c)
                heads << m->headerData(c, Qt::Horizontal).toString();
            for (int r = 0; r < m->rowCount(view->rootIndex()); ++r) {
                QStringList cells;
                for (int c = 0; c < m->columnCount(view->rootIndex()); ++c)
                    cells << m->index(r, c, view->rootIndex()).data().toString();
                rows << cells.join(QStringLiteral(" | "));
            }
        }
        for (auto *l : dialog->findChildren<QLabel *>())
            if (l->isVisible())
                labels << l->text();
        for (auto *b : dialog->findChildren<QPushButton *>())
            if (b->isVisible())
                labels << b->text();
        shoot(dialog, QStringLiteral("file-dialog"));
        dialog->reject();
    });
    watch.start();
    QMenu *tools = menuBarMenu(QStringLiteral("工具(&T)"));
    QAction *bookTools = menuCommand(tools, QStringLiteral("帐套实用工具(&U)"));
    ASSERT_TRUE(bookTools && bookTools->menu() && bookTools->isVisible());
    emit bookTools->menu()->aboutToShow();
    QAction *backup = menuCommand(bookTools->menu(), QStringLiteral("备份数据库(&B)..."));
    ASSERT_TRUE(backup && backup->isEnabled());
    backup->trigger();
    watch.stop();
    ASSERT_TRUE(seen) << "no file dialog was shown";
    EXPECT_TRUE(answerer->Asked.isEmpty()) << "given up in the dialog: nothing to tell";

    EXPECT_EQ(heads, (QStringList{QStringLiteral("名称"), QStringLiteral("体积"), QStringLiteral("类型"),
                                  QStringLiteral("修改日期")}));
    const QString when = QStringLiteral("\\d{4}/\\d{1,2}/\\d{1,2} \\d{2}:\\d{2}");
    ASSERT_EQ(rows.size(), 2) << rows.join(u'\n').toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^旧 \\|  \\| 文件夹 \\| ") + when + u'$')
                    .match(rows[0])
                    .hasMatch())
        << rows[0].toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^一月\\.zqbk \\| 2(\\.00)? KiB \\| .+ \\| ") + when + u'$')
                    .match(rows[1])
                    .hasMatch())
        << rows[1].toStdString();
    for (const QString &t : labels)
        EXPECT_FALSE(t.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3,}")))) << t.toStdString();
}

// 作废 of the morning's posted receipt: in its row's right-click menu and in the 编辑 menu, enabled;
// voided from the 编辑 menu, both offer it disabled; a rechecked document's row offers it disabled.
TEST_F(SecondDayTest, InvalidateIsOfferedInTheListAndTheEditMenuAsTheStateAllows)
{
    ASSERT_NO_FATAL_FAILURE(receiveTheMorningsParts());
    ASSERT_NO_FATAL_FAILURE(receiveTheMorningsParts());
    ASSERT_NO_FATAL_FAILURE(
        openList({QStringLiteral("凭证管理"), QStringLiteral("入库单")}, QStringLiteral("所有入库单")));
    ASSERT_EQ(cells()->GetItemCount(), 2);
    const QString voided = cells()->model()->index(0, column(QStringLiteral("单号"))).data().toString();
    const QString rechecked = cells()->model()->index(1, column(QStringLiteral("单号"))).data().toString();
    exec(QStringLiteral("update VInStoreRoom set Status=1 where SN='%1'").arg(rechecked));
    window->Action(QStringLiteral("acRefresh"))->trigger();
    settleDay();

    // -1 when the menu has no 作废, else whether it is enabled.
    const auto rowOffers = [&](const QString &sn) {
        int state = -1;
        const int row = rowOf(QStringLiteral("单号"), sn);
        EXPECT_GE(row, 0) << sn.toStdString();
        rightClick(cells()->viewport(), onRow(row), [&](QMenu *menu) {
            for (QAction *a : menu->actions())
                if (a->text() == QStringLiteral("作废(&D)"))
                    state = a->isEnabled() ? 1 : 0;
        });
        return state;
    };
    const auto editOffers = [&] {
        QAction *a = menuCommand(menuBarMenu(QStringLiteral("编辑(&E)")), QStringLiteral("作废(&D)"));
        return a ? int(a->isEnabled()) : -1;
    };
    const auto choose = [&](const QString &sn) {
        input::mouseClick(cells()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          onRow(rowOf(QStringLiteral("单号"), sn)));
        settleDay();
    };
    EXPECT_EQ(rowOffers(voided), 1) << "a posted receipt may be voided";
    EXPECT_EQ(rowOffers(rechecked), 0) << "a rechecked receipt may not";
    choose(rechecked);
    EXPECT_EQ(editOffers(), 0);
    choose(voided);
    EXPECT_EQ(editOffers(), 1);
    shoot(window.get(), QStringLiteral("receipts"));

    answerer->QueueMessageBox(IDYES);
    menuCommand(menuBarMenu(QStringLiteral("编辑(&E)")), QStringLiteral("作废(&D)"))->trigger();
    settleDay();
    EXPECT_LT(value(QStringLiteral("select Status from VInStoreRoom where SN='%1'").arg(voided)).toInt(), 0);
    EXPECT_EQ(rowOf(QStringLiteral("单号"), voided), -1) << "the list leaves voided receipts out";
    EXPECT_EQ(editOffers(), 0) << "no row chosen";
    // The voided receipt's page: not voided twice.
    ASSERT_TRUE(navigate(
        QStringLiteral("%1.items[%2]")
            .arg(
                GUID_InStoreRoomManager.toString(),
                value(QStringLiteral("select IID from VInStoreRoom where SN='%1'").arg(voided)).toString())));
    ASSERT_FALSE(window->IsListPageShown());
    EXPECT_EQ(editOffers(), 0);
}

// 取消 on a quotation typed for the customer asks "放弃所做的修改吗?"; 否 keeps the customer and the
// lines, 是 gives them up and stores nothing.
TEST_F(SecondDayTest, CancelOnAFilledQuotationAsksAndNoKeepsTheLines)
{
    ASSERT_NO_FATAL_FAILURE(openNode({QStringLiteral("报价单")}));
    int shown = 0;
    TFmVoucher::SetRunner([&](TFmVoucher &form) {
        ++shown;
        auto *f = dynamic_cast<TFmQuotation *>(&form);
        ASSERT_TRUE(f) << "another form was shown";
        expectInsideScreen(f, "the quotation form");
        input::typeAndEnter(f->EPartner, QStringLiteral("蚌埠"));
        ASSERT_EQ(f->EPartner->text(), QStringLiteral("蚌埠建工集团"));
        input::typeInCell(f->Grid, 1, 1, QStringLiteral("DC-1"));
        input::typeInCell(f->Grid, input::lineColumn(f->Lines().get(), QStringLiteral("数量")), 1,
                          QStringLiteral("3"));
        input::typeInCell(f->Grid, 1, 2, QStringLiteral("A-1"));
        answerer->QueueMessageBox(IDNO);
        input::click(f->BtCancel);
        ASSERT_EQ(answerer->Asked.size(), 1);
        EXPECT_EQ(answerer->Asked[0].Text, QStringLiteral("放弃所做的修改吗?"));
        EXPECT_TRUE(f->isVisible()) << "否 keeps the form";
        EXPECT_EQ(f->EPartner->text(), QStringLiteral("蚌埠建工集团"));
        EXPECT_EQ(f->Lines()->GetTotalNumber(), 4.0f) << "and its lines";
        shoot(f, QStringLiteral("quotation-kept"));
        answerer->QueueMessageBox(IDYES);
        input::click(f->BtCancel);
        EXPECT_EQ(answerer->Asked.size(), 2);
        EXPECT_FALSE(f->isVisible()) << "是 gives the lines up";
    });
    ASSERT_TRUE(runFromMenuBar(QStringLiteral("文件(&F)"), QStringLiteral("新建 报价单 (&N)")));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from VQuotation")).toInt(), 0);
}

} // namespace

namespace {

// The issue form of a 斗齿总成 at 16,500.00 and a 液压泵总成 at 1,234,567.89: every number shows
// whole in its column, at the form's first size and enlarged, and the enlarged grid has rows down
// to its bottom.
TEST_F(SecondDayTest, LineGridShowsItsNumbersWholeAndFillsAnEnlargedForm)
{
    ASSERT_NO_FATAL_FAILURE(receiveTheMorningsParts());
    ASSERT_NO_FATAL_FAILURE(openNode({QStringLiteral("凭证管理"), QStringLiteral("出库单")}));
    // The number cells, and the sums under them, whose text is wider than the room their column
    // leaves for it, as "row column text" (row 0: the sum).
    const auto cutNumbers = [](TAdvDrawGrid *grid) {
        QStringList cut;
        Ref<IRowSet> rows = grid->RowSet();
        const QFontMetrics metrics(grid->font());
        const auto check = [&](int r, int c, const QString &text) {
            if (metrics.horizontalAdvance(text) + 2 * kCellTextInset > grid->columnWidth(c))
                cut << QStringLiteral("%1 %2 %3").arg(r).arg(rows->GetColCaption(c), text);
        };
        for (int c = 0; rows && c < rows->GetColCount(); ++c) {
            const int flags = rows->GetColFlags(c);
            if (!(flags & (cfNumber | cfCurrency)) || (flags & cfMoneyGrid))
                continue;
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                check(r + 1, c, FormatCellText(rows->GetCellFlags(c, r), rows->GetCellValue(c, r)));
            if (flags & cfSummable)
                check(0, c, grid->FootText(c));
        }
        return cut;
    };
    // The blank height under the last grid row.
    const auto blankBelow = [](TAdvDrawGrid *grid) {
        const int last = grid->model()->rowCount() - 1;
        return grid->viewport()->height() - (grid->rowViewportPosition(last) + grid->rowHeight(last));
    };
    bool shown = false;
    TFmVoucher::SetRunner([&](TFmVoucher &form) {
        shown = true;
        auto *f = dynamic_cast<TFmTradeVoucher *>(&form);
        ASSERT_TRUE(f) << "another form was shown";
        input::typeAndEnter(f->EPartner, QStringLiteral("蚌埠"));
        const int quantity = input::lineColumn(f->Lines().get(), QStringLiteral("数量"));
        const int price = input::lineColumn(f->Lines().get(), QStringLiteral("单价"));
        input::typeInCell(f->Grid, 1, 1, QStringLiteral("DC-1"));
        input::typeInCell(f->Grid, quantity, 1, QStringLiteral("2"));
        input::typeInCell(f->Grid, price, 1, QStringLiteral("16500"));
        input::typeInCell(f->Grid, 1, 2, QStringLiteral("YB-20"));
        input::typeInCell(f->Grid, quantity, 2, QStringLiteral("1"));
        input::typeInCell(f->Grid, price, 2, QStringLiteral("1234567.89"));
        QApplication::processEvents();
        EXPECT_EQ(cutNumbers(f->Grid), QStringList()) << "at the form's first size";
        shoot(f, QStringLiteral("issue-first"));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        f->setGeometry(area.adjusted(10, 10, -10, -10));
        QApplication::processEvents();
        EXPECT_EQ(cutNumbers(f->Grid), QStringList()) << "enlarged";
        EXPECT_LT(blankBelow(f->Grid), 2 * f->Grid->rowHeight(0)) << "rows down to the grid's bottom";
        shoot(f, QStringLiteral("issue-enlarged"));
        input::saveMenu(*f, QStringLiteral("单据过帐(&P)"));
        EXPECT_EQ(f->result(), QDialog::Accepted) << f->BalloonText.toStdString();
    });
    ASSERT_TRUE(runFromMenuBar(QStringLiteral("文件(&F)"), QStringLiteral("新建 出库单 (&N)")));
    EXPECT_TRUE(shown);
}

// The stock list and the receipts' list printed through 文件's 打印: every part's number and name,
// every document number and the provider's name read whole, and each list's 合计 row its total.
TEST_F(SecondDayTest, PrintedListsKeepTheirTextsWholeAndTheirTotals)
{
    ASSERT_NO_FATAL_FAILURE(receiveTheMorningsParts());
    ASSERT_NO_FATAL_FAILURE(receiveTheMorningsParts());
    // The printed line that starts with 合计; empty when there is none.
    const auto totalLine = [](const QString &text) {
        for (const QString &line : text.split(u'\n'))
            if (line.simplified().startsWith(QStringLiteral("合计")))
                return line.simplified();
        return QString();
    };

    ASSERT_NO_FATAL_FAILURE(openList({QStringLiteral("库存管理")}, QStringLiteral("配件库存分布")));
    shoot(window.get(), QStringLiteral("stock"));
    const QString stock = printShown(QStringLiteral("stock"));
    for (const char *whole : {"DC-1", "斗齿总成", "YB-20", "液压泵总成", "A-1", "机油滤清器", "2,469,135.78"})
        EXPECT_TRUE(stock.contains(QString::fromUtf8(whole))) << whole << "\n" << stock.toStdString();
    EXPECT_TRUE(totalLine(stock).contains(QStringLiteral("2,535,295.78"))) << stock.toStdString();

    ASSERT_NO_FATAL_FAILURE(
        openList({QStringLiteral("凭证管理"), QStringLiteral("入库单")}, QStringLiteral("所有入库单")));
    QStringList numbers;
    for (int r = 0; r < cells()->GetItemCount(); ++r)
        numbers << cells()->model()->index(r, column(QStringLiteral("单号"))).data().toString();
    ASSERT_EQ(numbers.size(), 2);
    const QString receipts = printShown(QStringLiteral("receipts"));
    for (const QString &whole : numbers + QStringList{QStringLiteral("徐州工程机械配件厂")})
        EXPECT_TRUE(receipts.contains(whole)) << whole.toStdString() << "\n" << receipts.toStdString();
    EXPECT_TRUE(totalLine(receipts).contains(QStringLiteral("2,535,295.78"))) << receipts.toStdString();
}

// The pages as they read: a quotation's page says 客户 once before the customer's name (not "客户
// 客户:"); the customer's page links "往来对帐单".
TEST_F(SecondDayTest, QuotationAndCustomerPagesReadTheirOwnTexts)
{
    ASSERT_NO_FATAL_FAILURE(openNode({QStringLiteral("报价单")}));
    TFmVoucher::SetRunner([&](TFmVoucher &form) {
        auto *f = dynamic_cast<TFmQuotation *>(&form);
        ASSERT_TRUE(f) << "another form was shown";
        input::typeAndEnter(f->EPartner, QStringLiteral("蚌埠"));
        input::typeInCell(f->Grid, 1, 1, QStringLiteral("DC-1"));
        input::typeInCell(f->Grid, input::lineColumn(f->Lines().get(), QStringLiteral("数量")), 1,
                          QStringLiteral("3"));
        f->OkClicked();
        EXPECT_EQ(f->result(), QDialog::Accepted) << f->BalloonText.toStdString();
    });
    ASSERT_TRUE(runFromMenuBar(QStringLiteral("文件(&F)"), QStringLiteral("新建 报价单 (&N)")));
    TFmVoucher::SetRunner({});
    ASSERT_NO_FATAL_FAILURE(openList({QStringLiteral("报价单")}, QStringLiteral("所有报价单")));
    ASSERT_EQ(cells()->GetItemCount(), 1);
    doubleClickRow(0);
    settleDay();
    ASSERT_FALSE(window->IsListPageShown());
    const QString quotation = window->EmbedWB()->toPlainText();
    EXPECT_EQ(quotation.count(QStringLiteral("客户")), 1) << "named once:\n" << quotation.toStdString();
    EXPECT_TRUE(quotation.contains(QStringLiteral("蚌埠建工集团"))) << quotation.toStdString();
    shoot(window.get(), QStringLiteral("quotation-page"));

    ASSERT_NO_FATAL_FAILURE(
        openNode({QStringLiteral("基本信息"), QStringLiteral("单位目录"), QStringLiteral("客户")}));
    doubleClickRow(rowOf(QStringLiteral("客户名称"), QStringLiteral("蚌埠建工集团")));
    settleDay();
    const QString customer = window->EmbedWB()->toPlainText();
    EXPECT_TRUE(customer.contains(QStringLiteral("往来对帐单"))) << customer.toStdString();
    EXPECT_FALSE(customer.contains(QStringLiteral("往来对账单"))) << customer.toStdString();
    shoot(window.get(), QStringLiteral("customer-page"));
}

// The stock-take of the filters, from their row in the parts list: the count box is in view from
// the start, the stock beside it does not take typing, and a count typed and confirmed with 确定
// is the stock.
TEST_F(SecondDayTest, StockTakeTakesTheCountTypedInTheBoxInView)
{
    ASSERT_NO_FATAL_FAILURE(receiveTheMorningsParts());
    ASSERT_NO_FATAL_FAILURE(openNode({QStringLiteral("基本信息"), QStringLiteral("配件目录")}));
    onMasterForm<TFmWareInventory>([&](TFmWareInventory &f) {
        expectInsideScreen(&f, "the stock-take dialog");
        ASSERT_EQ(f.Rows.size(), 1);
        QLineEdit *typedInto = nullptr;
        for (QLineEdit *box : f.Rows[0].EOldStoreNum->parentWidget()->findChildren<QLineEdit *>())
            if (box->isVisible() && box->isEnabled() && !box->isReadOnly()) {
                EXPECT_FALSE(typedInto) << "one box takes the count";
                typedInto = box;
            }
        ASSERT_TRUE(typedInto) << "no box in view takes the count";
        shoot(&f, QStringLiteral("stock-take"));
        typedInto->setFocus();
        typedInto->selectAll();
        input::keyClicks(typedInto, QStringLiteral("12"));
        input::click(f.findChild<QPushButton *>(QStringLiteral("BtOK")));
        EXPECT_EQ(f.result(), QDialog::Accepted);
    });
    ASSERT_TRUE(runListMenu(onRow(rowOf(QStringLiteral("编号"), QStringLiteral("A-1"))),
                            QStringLiteral("调整库存数量(&A)")));
    EXPECT_EQ(masterForms, 1);
    EXPECT_TRUE(answerer->Asked.isEmpty());
    ASSERT_NO_FATAL_FAILURE(openList({QStringLiteral("库存管理")}, QStringLiteral("配件库存分布")));
    const int row = rowOf(QStringLiteral("配件编号"), QStringLiteral("A-1"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(cells()->model()->index(row, column(QStringLiteral("总量"))).data().toString(),
              QStringLiteral("12"));
}

} // namespace
