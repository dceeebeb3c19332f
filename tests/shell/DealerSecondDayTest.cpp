// A dealer's second day through the main window, the faults around its figures: an export on a desk
// without a spreadsheet program, dialogs that open over the window they came from and then where
// they were left, a list's horizontal scroll bar that follows the view, the records just entered in
// one go, the task panel and the assembly form on a small screen, and every menu's keys. CTest runs
// the suite on a 1024 x 600 and on a 1920 x 1080 screen; the pictures go to <temp>/zq-shots.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "forms/documents/AssemblyForm.h"
#include "forms/documents/TradeForm.h"
#include "forms/masterdata/FmMasterRecord.h"
#include "forms/masterdata/FmMyCompany.h"
#include "forms/masterdata/FmWare.h"
#include "forms/masterdata/FmWareInventory.h"
#include "framework/comm/MasterDataIntf.h"
#include "widgets/AdvDrawGrid.h"
#include "widgets/ExportHandOver.h"
#include "widgets/FmSelect.h"
#include "widgets/FolderView.h"
#include "widgets/IntEdit.h"
#include "widgets/MenuActions.h"
#include "widgets/WindowPlace.h"
#include "widgets/cellview/CellView.h"
#include "masterdata/Customer.h"
#include "masterdata/Provider.h"
#include "masterdata/StoreRoom.h"
#include "support/windows/InputHelpers.h"
#include "support/windows/MainWindowFixture.h"
#include "support/PdfOutput.h"

using namespace zq;
using namespace zq::test;

namespace {

QString screenTag()
{
    const QSize s = QGuiApplication::primaryScreen()->size();
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

std::string text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

class DealerSecondDayTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        // As the program starts on this screen: as large as it allows.
        window->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        window->show();
        window->activateWindow();
        ASSERT_TRUE(openNewBook());
    }
    void TearDown() override
    {
        SetMasterDialogRunner({});
        MainWindowFixture::TearDown();
    }
    static void settle()
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 200)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    TCellView *cells() { return dynamic_cast<TCellView *>(window->LView()->Widget()); }
    void openPath(const QString &path)
    {
        window->GoToPath(path);
        settle();
    }
    void shoot(QWidget *w, const QString &what)
    {
        EXPECT_TRUE(input::grabToPng(w, QStringLiteral("dealer-day-%1-%2.png").arg(what, screenTag())));
    }
    // Parts A-1 .. A-<count>, 10 of each in stock in 一号库.
    void partsInStock(int count)
    {
        const Guid room = Guid::create();
        exec(QStringLiteral("insert into EStoreRoom (IID,PathIID,StoreRoomName) values (%1,%2,'一号库')")
                 .arg(lit(room), lit(GUID_ModuleStoreRoom)));
        for (int i = 1; i <= count; ++i) {
            const Guid part = Guid::create();
            exec(QStringLiteral(
                     "insert into EWare (IID,PathIID,SerialCode,WareName,UnitName,InPrice,OutPrice) "
                     "values (%1,%2,'A-%3','张紧油缸总成%3','个',100,150)")
                     .arg(lit(part), lit(GUID_ModuleWare))
                     .arg(i));
            exec(
                QStringLiteral("insert into RWareIn (IID,WareIID,Amount,PerPrice,StoreRoomIID,VrDate) values "
                               "(%1,%2,10,100,%3,'2025-03-01 00:00:00.000')")
                    .arg(lit(Guid::create()), lit(part), lit(room)));
        }
        // The tree and the look-ups are read at login.
        window->Logout();
        window->OpenJetFileAndLogin(dir.filePath(QStringLiteral("a.wdb")));
        ASSERT_TRUE(window->GetAccountBook());
    }
};

// ---- The export ---------------------------------------------------------------------------------

// The columns and rows of the first table of an HTML file, as a spreadsheet program reads it.
QSize tableIn(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QTextDocument document;
    document.setHtml(QString::fromUtf8(f.readAll()));
    for (QTextFrame *frame : document.rootFrame()->childFrames())
        if (auto *table = qobject_cast<QTextTable *>(frame))
            return {table->columns(), table->rows()};
    return {};
}

TEST_F(DealerSecondDayTest, AnExportWithNoProgramToOpenItIsToldAndSavedWhereTheUserChooses)
{
    ASSERT_NO_FATAL_FAILURE(partsInStock(5));
    openPath(GUID_ModuleWare.toString());
    ASSERT_TRUE(cells());
    ASSERT_EQ(cells()->GetItemCount(), 5);

    // A desk without a program for spreadsheets or documents.
    QList<QUrl> launched;
    SetDocumentLauncher([&](const QUrl &url) {
        launched << url;
        return false;
    });
    QStringList offered;
    const QString target = dir.filePath(QStringLiteral("saved/配件.xls"));
    QDir().mkpath(QFileInfo(target).path());
    SetExportSaveDialog([&](const QString &, const QString &name, const QString &) {
        offered << name;
        return target;
    });
    const QPoint below(20, cells()->viewport()->height() - 10);
    ASSERT_TRUE(
        runRightClickCommand(cells()->viewport(), below, QStringLiteral("用Microsoft Excel 分析(&E)")));
    settle();
    ASSERT_EQ(launched.size(), 1) << "the desktop was asked first";
    EXPECT_TRUE(launched[0].toLocalFile().endsWith(QStringLiteral(".xls")));
    ASSERT_FALSE(answerer->Asked.isEmpty()) << "the user was told nothing";
    const QString told = answerer->Asked.last().Text;
    EXPECT_TRUE(told.contains(QStringLiteral("电子表格程序"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("配件目录.xls"))) << told.toStdString();
    ASSERT_EQ(offered, QStringList{QStringLiteral("配件目录.xls")})
        << "the save dialog offers the list's name";
    ASSERT_TRUE(QFileInfo::exists(target));
    // What a spreadsheet program reads: the list's columns, its rows between the header and the
    // totals line.
    const int columns = cells()->model()->columnCount();
    EXPECT_EQ(columns, 9);
    EXPECT_EQ(tableIn(target), QSize(columns, 5 + 2));

    // The document export the same way, under its own program's name.
    const int toldBefore = int(answerer->Asked.size());
    ASSERT_TRUE(
        runRightClickCommand(cells()->viewport(), below, QStringLiteral("用Microsoft Word 发布(&P)")));
    settle();
    ASSERT_GT(int(answerer->Asked.size()), toldBefore);
    EXPECT_TRUE(answerer->Asked.last().Text.contains(QStringLiteral("文字处理程序")));
    EXPECT_EQ(offered.value(1), QStringLiteral("配件目录.doc"));
}

// ---- Where dialogs open -------------------------------------------------------------------------

TEST_F(DealerSecondDayTest, DialogsOpenCentredOnTheWindowThenWhereTheUserLeftThem)
{
    const QPoint centre = window->frameGeometry().center();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case
    {
        const char *name;
        std::function<QWidget *()> make;
    };
    Ref<ISqlAccountBookElement> book = window->GetAccountBook();
    // A record form as the program makes it: over the book, a counterpart's with its boxes.
    const auto record = [&](TFmRecord *form) -> QWidget * {
        if (auto syntax = query<IAccountBookSyntax>(static_cast<IEditDialog *>(form)))
            syntax->SetAccountBook(book.get());
        if (auto *master = dynamic_cast<TFmMasterRecord *>(form))
            master->Build();
        return form;
    };
    const Case cases[] = {
        {"own-company", [] { return new TFmMyCompany; }},
        {"store-room", [&] { return record(new TFmMasterRecord(StoreRoomKind())); }},
        {"part", [&] { return record(new TFmWare); }},
        {"customer", [&] { return record(new TFmCustomer(CustomerKind())); }},
        {"provider", [&] { return record(new TFmMasterRecord(ProviderKind())); }},
        {"stock-take", [] { return new TFmWareInventory(QStringLiteral("机油滤清器")); }},
        {"select", [] { return new TFmSelect; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> dialog(c.make());
        dialog->show();
        QApplication::processEvents();
        const QRect first = dialog->frameGeometry();
        EXPECT_LE((first.center() - centre).manhattanLength(), 6)
            << "at " << text(first) << ", the window's centre is " << centre.x() << "," << centre.y();
        EXPECT_TRUE(area.contains(first)) << text(first) << " outside " << text(area);
        // The user moves it and closes it.
        const QPoint moved = first.topLeft() + QPoint(-37, -23);
        dialog->move(QPoint(std::max(moved.x(), area.left()), std::max(moved.y(), area.top())));
        QApplication::processEvents();
        const QRect left = dialog->geometry();
        dialog->hide();
        dialog.reset();
        dialog.reset(c.make());
        dialog->show();
        QApplication::processEvents();
        EXPECT_EQ(dialog->geometry(), left) << "where the user left it";
        dialog->hide();
    }
    // A place the program stored at the screen's corner for every dialog before: centred again.
    WindowPlaceStore().WriteWindowPlace(QStringLiteral("FmSelect"), QRect(0, 0, 640, 460));
    TFmSelect select;
    select.show();
    QApplication::processEvents();
    EXPECT_LE((select.frameGeometry().center() - centre).manhattanLength(), 6)
        << text(select.frameGeometry());
    EXPECT_EQ(select.size(), QSize(640, 460));
    select.hide();
}

// ---- The horizontal scroll bar -----------------------------------------------------------------

TEST_F(DealerSecondDayTest, TheHorizontalScrollBarFollowsTheViewAfterWheelStepsAndADrag)
{
    ASSERT_NO_FATAL_FAILURE(partsInStock(3));
    window->SetActivePage(0);
    QTreeWidgetItem *stock = node({QStringLiteral("库存管理")});
    ASSERT_TRUE(stock);
    click(stock);
    settle();
    ASSERT_TRUE(clickPageLink(QStringLiteral("配件库存分布")));
    settle();
    TCellView *view = cells();
    ASSERT_TRUE(view);
    // A narrow list: the columns do not fit.
    window->resize(qMin(window->width(), 1024), window->height());
    settle();
    QScrollBar *bar = view->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the columns fit the view: " << view->horizontalHeader()->length()
                                 << " in " << view->viewport()->width() << ", "
                                 << view->model()->columnCount() << " columns, " << view->GetItemCount()
                                 << " rows, window " << text(window->geometry());
    // Where the style puts a part of the bar, as it lays the bar out.
    const auto part = [&](QStyle::SubControl which) {
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        option.upsideDown = bar->invertedAppearance();
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, which, bar);
    };
    const auto thumb = [&] { return part(QStyle::SC_ScrollBarSlider); };
    const auto expectFollows = [&](const char *after) {
        SCOPED_TRACE(after);
        const QHeaderView *header = view->horizontalHeader();
        EXPECT_EQ(bar->value(), header->offset()) << "the bar's value is where the view is";
        EXPECT_EQ(bar->pageStep(), view->viewport()->width());
        EXPECT_EQ(bar->maximum(), qMax(0, header->length() - view->viewport()->width()));
        // The thumb stands for the part in view, at its place.
        const QRect t = thumb();
        const double seen = double(view->viewport()->width()) / header->length();
        EXPECT_NEAR(double(t.width()) / bar->width(), seen, 0.1) << "thumb " << text(t);
        // And it is drawn so: darker than the groove beside it, which a user took for the thumb.
        const QImage drawn = bar->grab().toImage();
        const QRect groove = part(QStyle::SC_ScrollBarGroove);
        double inThumb = 0, inGroove = 0;
        int thumbPixels = 0, groovePixels = 0;
        const int y = bar->height() / 2;
        for (int x = groove.left() + 3; x < groove.right() - 3; ++x) {
            const int grey = qGray(drawn.pixel(x, y));
            if (x > t.left() + 3 && x < t.right() - 3) {
                inThumb += grey;
                ++thumbPixels;
            } else if (x < t.left() - 3 || x > t.right() + 3) {
                inGroove += grey;
                ++groovePixels;
            }
        }
        if (thumbPixels > 0 && groovePixels > 0) {
            EXPECT_LT(inThumb / thumbPixels + 25, inGroove / groovePixels)
                << "the thumb at " << text(t) << " does not stand out from the groove";
        }
    };
    expectFollows("at the start");
    const QPoint middle = view->viewport()->rect().center();
    for (int step = 0; step < 3; ++step) {
        QWheelEvent wheel(QPointF(middle), view->viewport()->mapToGlobal(QPointF(middle)), QPoint(),
                          QPoint(-120, 0), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
        QApplication::processEvents();
    }
    EXPECT_GT(bar->value(), 0) << "three wheel steps to the right";
    expectFollows("three wheel steps to the right");
    shoot(window.get(), QStringLiteral("stock-spread-wheel"));

    // The thumb dragged right: the view goes on to the right.
    const int before = view->horizontalHeader()->offset();
    bar->setValue(0);
    QApplication::processEvents();
    const QPoint grip = thumb().center();
    input::mouse(bar, QEvent::MouseButtonPress, Qt::LeftButton, Qt::NoModifier, grip);
    input::mouse(bar, QEvent::MouseMove, Qt::LeftButton, Qt::NoModifier, grip + QPoint(bar->width() / 4, 0));
    input::mouse(bar, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoModifier,
                 grip + QPoint(bar->width() / 4, 0));
    QApplication::processEvents();
    EXPECT_GT(view->horizontalHeader()->offset(), 0) << "dragging the thumb right moves the view right";
    (void)before;
    expectFollows("after a drag");
    shoot(window.get(), QStringLiteral("stock-spread-drag"));
}

// ---- The records just entered ------------------------------------------------------------------

TEST_F(DealerSecondDayTest, TheEntryListShowsTheRecordsSavedWithSaveAndNewInBothStyles)
{
    openPath(GUID_ModuleStoreRoom.toString());
    ASSERT_TRUE(cells());
    int shown = 0;
    const QStringList names{QStringLiteral("二号库"), QStringLiteral("三号库")};
    onMasterForm<TFmMasterRecord>([&](TFmMasterRecord &f) {
        if (shown == names.size()) {
            f.reject();
            return;
        }
        f.EName->setFocus();
        input::keyClicks(f.EName, names[shown++]);
        if (!f.CbContinue->isChecked())
            input::click(f.CbContinue);
        input::click(f.BtOK);
    });
    const QPoint below(20, cells()->viewport()->height() - 10);
    ASSERT_TRUE(runRightClickCommand(cells()->viewport(), below, QStringLiteral("新建 库房 (&N)")));
    settle();
    ASSERT_EQ(shown, 2);
    EXPECT_EQ(currentCaption(), QStringLiteral("当前录入列表"));
    Ref<IViewStyleAble> styles = query<IViewStyleAble>(current());
    ASSERT_TRUE(styles);
    // 单据模式: the pages of the records one after another.
    QString page;
    if (Ref<IViewElement> e = query<IViewElement>(current()))
        page = e->GetViewContent().toString();
    for (const QString &name : names)
        EXPECT_TRUE(page.contains(name)) << "单据模式 lacks " << name.toStdString();
    shoot(window.get(), QStringLiteral("entry-list-pages"));
    // 列表模式: the records as rows.
    styles->SetViewStyle(1);
    window->RefreshView();
    settle();
    ASSERT_TRUE(cells());
    ASSERT_EQ(cells()->GetItemCount(), 2);
    QStringList rows;
    for (int r = 0; r < 2; ++r)
        rows << cells()->model()->index(r, 0).data().toString();
    EXPECT_EQ(rows, names);
    shoot(window.get(), QStringLiteral("entry-list-rows"));
}

// ---- A small screen ------------------------------------------------------------------------------

TEST_F(DealerSecondDayTest, ThePanelsCommandsAndTheAssemblyGridsAreInView)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    window->SetActivePage(2);
    settle();
    QPushButton *receipt = newButton("acInStoreRoom");
    ASSERT_TRUE(receipt) << "no 入库单 button";
    QWidget *port = receipt;
    while (port && !qobject_cast<QScrollArea *>(port))
        port = port->parentWidget();
    ASSERT_TRUE(port);
    port = static_cast<QScrollArea *>(port)->viewport();
    int commands = 0;
    for (QPushButton *b : port->findChildren<QPushButton *>()) {
        ++commands;
        const QRect at(b->mapTo(port, QPoint()), b->size());
        EXPECT_TRUE(port->rect().contains(at))
            << b->text().toStdString() << " at " << text(at) << " below the fold of " << text(port->rect());
    }
    EXPECT_GT(commands, 10);
    // The most used near the top.
    EXPECT_LT(receipt->mapTo(port, QPoint()).y(), port->height() / 4);
    shoot(window.get(), QStringLiteral("new-documents-panel"));

    // The assembly form as it first opens on this screen: its two grids show four rows or more.
    QPushButton *assembly = newButton("acAssembly");
    ASSERT_TRUE(assembly);
    int shown = 0;
    TFmVoucher::SetRunner([&](TFmVoucher &form) {
        ++shown;
        auto &f = dynamic_cast<TFmAssembly &>(form);
        QApplication::processEvents();
        EXPECT_TRUE(screen.contains(f.frameGeometry())) << text(f.frameGeometry());
        for (TAdvDrawGrid *grid : {f.ToGrid, f.FromGrid}) {
            const int rows = grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize();
            EXPECT_GE(rows, 4) << "a grid of " << text(grid->geometry()) << " in a form of "
                               << text(f.geometry());
        }
        shoot(&f, QStringLiteral("assembly-form"));
        f.reject();
    });
    input::click(assembly);
    TFmVoucher::SetRunner({});
    EXPECT_EQ(shown, 1);
}

// The providers' list with every column shown (most of them empty) printed on a portrait A4:
// each caption prints at least two characters a line, where an empty column was squeezed to a
// glyph a line.
TEST_F(DealerSecondDayTest, WithEveryColumnShownAPrintedCaptionKeepsTwoCharactersALine)
{
    // A provider as a dealer keeps one: numbers and codes that print whole fill the page.
    exec(QStringLiteral(
             "insert into EProvider (IID,PathIID,ProviderName,SerialCode,Phone,Fax,ZIP,Email,TaxCode,"
             "Acount,Address) values (%1,%2,'株洲配件厂','P-01','0731-22887766-8012',"
             "'0731-22887766-8013','412000','sales@zhuzhou-parts.example.com','91430200MA4L1234X5',"
             "'62220202000012345678901','湖南省株洲市')")
             .arg(lit(Guid::create()), lit(GUID_ModuleProvider)));
    openPath(GUID_ModuleProvider.toString());
    TCellView *view = cells();
    ASSERT_TRUE(view);
    ASSERT_EQ(view->GetItemCount(), 1);
    const QPoint below(20, view->viewport()->height() - 10);
    ASSERT_TRUE(runRightClickCommand(view->viewport(), below, QStringLiteral("显示所有列(&A)")));
    settle();
    view = cells();
    const int columns = view->model()->columnCount();
    ASSERT_GT(columns, 15);
    const QString file = dir.filePath(QStringLiteral("providers.pdf"));
    const QStringList pages = PrintToPdf(current().get(), file);
    ASSERT_FALSE(pages.isEmpty());
    PdfPagePng(file, 1,
               input::shotPath(QStringLiteral("dealer-day-providers-all-columns-%1").arg(screenTag())), 60);
    const QList<PdfWord> words = PdfWords(file, 1);
    double firstValueTop = 1e9;
    for (const PdfWord &w : words)
        if (w.Text == QStringLiteral("P-01"))
            firstValueTop = std::min(firstValueTop, w.Box.top());
    ASSERT_LT(firstValueTop, 1e9) << pages[0].toStdString();
    // Each caption's first line holds its first two characters together.
    for (int c = 0; c < columns; ++c) {
        const QString caption = view->model()->headerData(c, Qt::Horizontal).toString();
        if (caption.size() < 2)
            continue;
        bool whole = false;
        for (const PdfWord &w : words)
            whole = whole || (w.Box.top() < firstValueTop && w.Text.contains(caption.left(2)));
        EXPECT_TRUE(whole) << caption.toStdString() << " printed a character a line";
    }
    ASSERT_TRUE(runRightClickCommand(view->viewport(), below, QStringLiteral("重置显示列(&D)")));
}

// The box beside 运费 reads as a discount, not as a second amount.
TEST_F(DealerSecondDayTest, TheDiscountBoxBesideTheFreightIsCaptioned)
{
    TFmTradeVoucher form(InStoreRoomFormKind(), window.get());
    form.SetAccountBook(window->GetAccountBook().get());
    form.show();
    QApplication::processEvents();
    QString caption;
    for (QLabel *label : form.findChildren<QLabel *>())
        if (label->buddy() == static_cast<QWidget *>(form.EPercent))
            caption = label->text();
    EXPECT_TRUE(caption.contains(QStringLiteral("折扣"))) << caption.toStdString();
    shoot(&form, QStringLiteral("receipt-discount"));
    form.reject();
}

// ---- Every menu's keys -------------------------------------------------------------------------

// The items of menu sharing an accelerator, "调整库存数量(&A) / 显示所有列(&A)"; sub-menus too.
QStringList sharedKeys(QMenu *menu)
{
    QStringList clashes;
    QHash<QChar, QString> seen;
    emit menu->aboutToShow();
    for (QAction *a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        if (const QChar key = AcceleratorOf(a->text()); !key.isNull()) {
            if (seen.contains(key))
                clashes << seen[key] + QStringLiteral(" / ") + a->text();
            else
                seen.insert(key, a->text());
        }
        if (a->menu())
            clashes << sharedKeys(a->menu());
    }
    return clashes;
}

TEST_F(DealerSecondDayTest, NoMenuHasTwoItemsOnOneKey)
{
    ASSERT_NO_FATAL_FAILURE(partsInStock(2));
    // The main window's menus.
    for (QToolButton *b : window->findChildren<QToolButton *>()) {
        if (QMenu *menu = b->menu()) {
            EXPECT_EQ(sharedKeys(menu), QStringList()) << b->text().toStdString();
        }
    }
    for (QMenu *menu : window->findChildren<QMenu *>())
        EXPECT_EQ(sharedKeys(menu), QStringList()) << menu->title().toStdString();
    // The menus of every list in the tree: on a row, on the list below its rows, on its header.
    window->SetActivePage(0);
    int lists = 0;
    std::function<void(QTreeWidgetItem *, const QString &)> walk = [&](QTreeWidgetItem *item,
                                                                       const QString &path) {
        const QString here = path + QStringLiteral("/") + item->text(0);
        click(item);
        settle();
        if (TCellView *view = cells(); view && view->isVisible() && view->GetCellSet()) {
            ++lists;
            QList<QPoint> places{QPoint(20, view->viewport()->height() - 5)};
            if (view->GetItemCount() > 0) {
                const QRect cell =
                    view->visualRect(view->model()->index(0, qMin(1, view->model()->columnCount() - 1)));
                places << cell.center();
            }
            for (const QPoint &at : places)
                rightClick(view->viewport(), at, [&](QMenu *menu) {
                    EXPECT_EQ(sharedKeys(menu), QStringList()) << here.toStdString();
                });
        }
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), here);
    };
    QTreeWidget *t = tree();
    ASSERT_TRUE(t);
    for (int i = 0; i < t->topLevelItemCount(); ++i)
        walk(t->topLevelItem(i), QString());
    EXPECT_GE(lists, 10);
}

} // namespace
