// A dealer's day through the main window, every command found where a user looks for it: a menu
// of the menu bar, the tool bar or a right click, by its caption.
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

#include "framework/comm/MasterDataIntf.h"
#include "widgets/cellview/CellView.h"
#include "forms/documents/AssemblyForm.h"
#include "forms/documents/MoveWareForm.h"
#include "forms/documents/TradeForm.h"
#include "framework/comm/Conversation.h"
#include "framework/comm/DialogAnswerer.h"
#include "framework/comm/GlobalProgram.h"
#include "widgets/AdvDrawGrid.h"
#include "widgets/ElementEdit.h"
#include "widgets/FmSelect.h"
#include "widgets/FolderView.h"
#include "widgets/MoneyEdit.h"
#include "widgets/WareLineGrid.h"
#include "forms/masterdata/FmAccountHeading.h"
#include "forms/masterdata/FmMasterRecord.h"
#include "forms/masterdata/FmWare.h"
#include "forms/masterdata/FmWareAssembly.h"
#include "forms/masterdata/ImportWizard.h"
#include "forms/money/MoneyForm.h"
#include "shell/EmbedWeb.h"
#include "widgets/preview/PrintPreview.h"
#include "shell/PreviewPage.h"
#include "support/windows/FormInput.h"
#include "support/windows/GridInput.h"
#include "support/windows/InputHelpers.h"
#include "support/PdfOutput.h"
#include "support/windows/MainWindowFixture.h"
#include "support/XlsxWriter.h"

using namespace zq;
using namespace zq::test;

namespace {

// Answers as the fixture's answerer does; a selection over the headings is made in the real
// selection dialog, driven by headingPicker.
class DayAnswerer : public TScriptedAnswerer
{
public:
    bool AnswerSelection(IInterface *source, const QString &searchText, bool multiple, IInterfaceList *hits,
                         Ref<IInterfaceList> &chosen) override
    {
        if (!headingPicker || !query<IUniqueObject>(source) ||
            query<IUniqueObject>(source)->GetID() != GUID_AccountHeadingManager)
            return TScriptedAnswerer::AnswerSelection(source, searchText, multiple, hits, chosen);
        chosen = RunSelectDialog(GlobalProgram.get(), source, searchText, multiple, hits, nullptr, nullptr,
                                 headingPicker);
        return true;
    }
    std::function<bool(TFmSelect &)> headingPicker;
};

class DealerDayTest : public MainWindowFixture
{
protected:
    void TearDown() override
    {
        SetImportWizardRunner(nullptr);
        TFmVoucher::SetRunner({});
        MainWindowFixture::TearDown();
    }
    // Lets the window do what it does while idle (the lists read their rows then).
    static void settle()
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    TCellView *cells() { return listView(); }
    QPoint below() { return {20, cells()->viewport()->height() - 10}; }
    // The list view's column captioned caption; -1 when it shows none.
    int column(const QString &caption)
    {
        for (int c = 0; cells() && c < cells()->model()->columnCount(); ++c)
            if (cells()->model()->headerData(c, Qt::Horizontal).toString() == caption)
                return c;
        return -1;
    }
    // The texts of a column from the top row down.
    QStringList shown(int c)
    {
        QStringList texts;
        for (int r = 0; cells() && r < cells()->GetItemCount(); ++r)
            texts << cells()->model()->index(r, c).data().toString();
        return texts;
    }
    // The command captioned caption of a menu of the menu bar, run as a click on it would.
    bool runMenuBar(const QString &title, const QString &caption)
    {
        window->UpdateActions();
        for (auto *button : window->findChildren<QToolButton *>()) {
            if (button->text() != title || !button->menu())
                continue;
            emit button->menu()->aboutToShow();
            for (QAction *a : button->menu()->actions())
                if (a->text() == caption) {
                    EXPECT_TRUE(a->isEnabled()) << caption.toStdString();
                    if (!a->isEnabled())
                        return false;
                    a->trigger();
                    settle();
                    return true;
                }
        }
        ADD_FAILURE() << caption.toStdString() << " not in the menu " << title.toStdString();
        return false;
    }
    // Clicks the button of the main tool bar whose text is caption.
    bool runToolBar(const QString &caption)
    {
        window->UpdateActions();
        for (auto *bar : window->findChildren<QToolBar *>()) {
            if (bar->objectName() != QStringLiteral("TbarMain"))
                continue;
            for (QAction *a : bar->actions())
                if (a->iconText() == caption && a->isVisible()) {
                    auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(a));
                    EXPECT_TRUE(button && button->isEnabled()) << caption.toStdString();
                    if (!button || !button->isEnabled())
                        return false;
                    input::click(button);
                    settle();
                    return true;
                }
        }
        ADD_FAILURE() << caption.toStdString() << " not on the tool bar";
        return false;
    }
    // Right-clicks the shown page and runs the enabled command captioned caption.
    bool runPageMenu(const QString &caption)
    {
        QWidget *page = window->EmbedWB()->viewport();
        const bool ran = runRightClickCommand(page, page->rect().center(), caption);
        settle();
        return ran;
    }
    void openNode(const QStringList &path)
    {
        QTreeWidgetItem *item = node(path);
        ASSERT_TRUE(item) << path.join('/').toStdString();
        click(item);
        settle();
    }
    // Right-clicks the list at at and runs the enabled command captioned caption.
    bool runListMenu(QPoint at, const QString &caption)
    {
        const bool ran = runRightClickCommand(cells()->viewport(), at, caption);
        settle();
        return ran;
    }
    // Where a row's own menu opens: on its icon.
    QPoint onRow(int row)
    {
        const QRect r = cells()->visualRect(cells()->model()->index(row, 0));
        return {r.left() + 8, r.center().y()};
    }
    // The row whose column keyCaption shows key; -1 when none does.
    int rowOf(const QString &keyCaption, const QString &key)
    {
        const int c = column(keyCaption);
        for (int r = 0; c >= 0 && r < cells()->GetItemCount(); ++r)
            if (cells()->model()->index(r, c).data().toString() == key)
                return r;
        return -1;
    }
    // What the list shows in column caption on the row whose column keyCaption shows key.
    QString cellOf(const QString &keyCaption, const QString &key, const QString &caption)
    {
        const int r = rowOf(keyCaption, key), c = column(caption);
        if (r < 0 || c < 0)
            return QStringLiteral("<no %1 / %2>").arg(key, caption);
        return cells()->model()->index(r, c).data().toString().remove(QLatin1Char(','));
    }
    // A page's list, through its link.
    void openList(const QStringList &node, const QString &link)
    {
        openNode(node);
        ASSERT_TRUE(clickPageLink(link));
        settle();
        ASSERT_TRUE(window->IsListPageShown()) << link.toStdString();
    }
    // The document forms shown next are run by script.
    template <class Form> void onVoucher(std::function<void(Form &)> script)
    {
        TFmVoucher::SetRunner([this, script](TFmVoucher &dialog) {
            ++voucherForms;
            auto *form = dynamic_cast<Form *>(&dialog);
            ASSERT_TRUE(form) << "another form was shown";
            script(*form);
        });
    }
    // Imports the workbook through the open list's right click, the wizard's pages taken as they come:
    // the only sheet chosen, the columns as they mapped themselves (handed to atMapping). Whether
    // the wizard finished.
    bool importSheet(const QString &sheet, const std::function<void(TFmBatchImportWizard &)> &atMapping = {})
    {
        bool finished = false;
        SetImportWizardRunner([&](TFmBatchImportWizard &w) {
            w.show();
            input::click(w.NextButton());
            w.FileName()->setText(sheet);
            input::click(w.NextButton());
            input::click(w.NextButton()); // the only sheet is chosen
            if (atMapping)
                atMapping(w);
            input::click(w.NextButton());
            input::click(w.NextButton()); // 完成
            finished = w.result() == QDialog::Accepted;
            return finished;
        });
        const bool ran = runListMenu(below(), QStringLiteral("批量数据导入...(&I)"));
        SetImportWizardRunner(nullptr);
        return ran && finished;
    }
    // The form closed with its entry stored: what it said when it did not.
    static void expectStored(TFmVoucher &f)
    {
        EXPECT_EQ(f.result(), QDialog::Accepted)
            << f.BalloonTitle.toStdString() << " " << f.BalloonText.toStdString();
    }
    int voucherForms = 0;
};

// A sheet headed with the part form's labels, imported into the catalogue whose list is open:
// the new parts show at once as parts, under the part columns, not under the folders'.
TEST_F(DealerDayTest, PartsImportedIntoTheOpenCatalogueShowAsPartsAtOnce)
{
    const QString file = newBook(QStringLiteral("import.wdb"));
    window->OpenJetFileAndLogin(file);
    ASSERT_TRUE(window->GetAccountBook());
    window->resize(1100, 700);
    window->show();
    exec(QStringLiteral("insert into EWareFolder (IID, PathIID, FolderName, Comments) values ('%1', '%2', "
                        "'液压件', '')")
             .arg(Guid::create().toString(), GUID_ModuleWare.toString()));
    // The folder tree is read at login.
    window->Logout();
    window->OpenJetFileAndLogin(file);
    ASSERT_TRUE(window->GetAccountBook());
    window->GoToPath(GUID_ModuleWare.toString());
    settle();
    ASSERT_TRUE(cells());
    // A catalogue of folders only: the list shows the folders' columns.
    ASSERT_EQ(cells()->GetItemCount(), 1);

    const QString sheet = dir.filePath(QStringLiteral("配件.xlsx"));
    ASSERT_TRUE(
        WriteXlsx(sheet, {{QStringLiteral("配件"),
                           {{QStringLiteral("配件编号"), QStringLiteral("配件名称"), QStringLiteral("单位"),
                             QStringLiteral("参考购入价")},
                            {QStringLiteral("B-1"), QStringLiteral("火花塞"), QStringLiteral("只"), 6.5},
                            {QStringLiteral("B-2"), QStringLiteral("刹车片"), QStringLiteral("副"), 40}},
                           false}}));
    EXPECT_TRUE(importSheet(sheet));
    EXPECT_EQ(value(QStringLiteral("select count(*) from EWare")).toInt(), 2);
    input::grabToPng(window.get(), QStringLiteral("day-imported-parts.png"));
    // Without 刷新: the folder, then the parts with their names in the name column.
    ASSERT_EQ(cells()->GetItemCount(), 3);
    const int name = column(QStringLiteral("配件名称"));
    ASSERT_GE(name, 0) << "the parts' columns are shown";
    const QStringList names = shown(name);
    EXPECT_TRUE(names.contains(QStringLiteral("火花塞"))) << names.join(',').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("刹车片"))) << names.join(',').toStdString();
    // What 刷新 shows is what was shown, row by row.
    const auto rows = [&] {
        QStringList all;
        for (int r = 0; r < cells()->GetItemCount(); ++r) {
            QStringList texts;
            for (int c = 0; c < cells()->model()->columnCount(); ++c)
                texts << cells()->model()->index(r, c).data().toString();
            all << texts.join('|');
        }
        all.sort();
        return all;
    };
    const QStringList before = rows();
    window->Action(QStringLiteral("acRefresh"))->trigger();
    settle();
    const QStringList after = rows();
    EXPECT_EQ(before, after);
}

// A new dealer's price list of one sheet, headed as price lists are (参考售价, 计量单位, a column
// of its own), imported from the parts list of the main window at a small and a large size: the
// wizard speaks of one sheet, the prices go in, and the summary names the column left out.
TEST_F(DealerDayTest, APriceListHeadedAsDealersHeadItGoesInWithItsPricesAndNamesWhatItLeftOut)
{
    const QString sheet = dir.filePath(QStringLiteral("价目表.xlsx"));
    ASSERT_TRUE(
        WriteXlsx(sheet, {{QStringLiteral("价目表"),
                           {{QStringLiteral("配件编号"), QStringLiteral("配件名称"),
                             QStringLiteral("计量单位"), QStringLiteral("参考售价"), QStringLiteral("颜色")},
                            {QStringLiteral("J-1"), QStringLiteral("机油滤芯"), QStringLiteral("个"), 35.0,
                             QStringLiteral("白")},
                            {QStringLiteral("J-2"), QStringLiteral("空气滤芯"), QStringLiteral("个"), 58.5,
                             QStringLiteral("灰")}},
                           false}}));
    const struct
    {
        QSize size;
        const char *name;
    } sizes[] = {{{1024, 600}, "small"}, {{1920, 1080}, "large"}};
    for (const auto &at : sizes) {
        SCOPED_TRACE(at.name);
        const QString file = newBook(QStringLiteral("pricelist-%1.wdb").arg(at.name));
        window->OpenJetFileAndLogin(file);
        ASSERT_TRUE(window->GetAccountBook());
        window->resize(at.size);
        window->show();
        window->GoToPath(GUID_ModuleWare.toString());
        settle();
        QString header;
        answerer->Asked.clear();
        EXPECT_TRUE(importSheet(sheet, [&](TFmBatchImportWizard &w) {
            input::grabToPng(&w, QStringLiteral("day-pricelist-mapping-%1.png").arg(at.name));
            header = w.SheetsHeader()->text();
        }));
        EXPECT_FALSE(header.contains(QStringLiteral("一个以上"))) << header.toStdString();
        EXPECT_EQ(value(QStringLiteral("select OutPrice from EWare where SerialCode='J-2'")).toDouble(),
                  58.5);
        EXPECT_EQ(value(QStringLiteral("select UnitName from EWare where SerialCode='J-1'")).toString(),
                  QStringLiteral("个"));
        ASSERT_FALSE(answerer->Asked.isEmpty());
        const QString summary = answerer->Asked.last().Text;
        EXPECT_TRUE(summary.startsWith(QStringLiteral("新增 2 条"))) << summary.toStdString();
        EXPECT_TRUE(summary.contains(QStringLiteral("未导入：颜色"))) << summary.toStdString();
        input::grabToPng(window.get(), QStringLiteral("day-pricelist-%1.png").arg(at.name));
        window->Logout();
    }
}

// The menu bar's titles look like a menu bar's: flat at rest, the first as the others, and flat
// again once a menu was opened and closed; none takes the focus.
TEST_F(DealerDayTest, MenuTitlesStayFlatAtRestAndAfterTheirMenuClosed)
{
    ASSERT_TRUE(openNewBook());
    window->resize(1100, 700);
    window->show();
    settle();
    QToolButton *file = nullptr, *edit = nullptr;
    for (auto *button : window->findChildren<QToolButton *>()) {
        if (button->text() == QStringLiteral("文件(&F)"))
            file = button;
        if (button->text() == QStringLiteral("编辑(&E)"))
            edit = button;
    }
    ASSERT_TRUE(file && edit);
    EXPECT_EQ(file->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(edit->focusPolicy(), Qt::NoFocus);
    // A raised frame is drawn at the edges: a flat title has the colour of its inside there.
    const auto flat = [](QToolButton *b) {
        const QImage image = b->grab().toImage();
        for (int y = 0; y < image.height(); ++y)
            for (auto [edge, inside] : {std::pair{0, 3}, std::pair{image.width() - 1, image.width() - 4}})
                if (image.pixel(edge, y) != image.pixel(inside, y))
                    return false;
        return true;
    };
    // The pointer on the first title, as where a window at the screen's corner has it.
    QCursor::setPos(file->mapToGlobal(file->rect().center()));
    settle();
    input::grabToPng(window.get(), QStringLiteral("day-menu-bar.png"));
    EXPECT_TRUE(flat(file)) << "the title under the pointer is drawn raised";
    EXPECT_TRUE(flat(edit));
    QStringList items;
    QTimer::singleShot(0, [&] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *a : menu->actions())
                items << a->text();
            menu->close();
        }
    });
    input::click(file);
    QCursor::setPos(window->mapToGlobal(window->rect().center()));
    settle();
    EXPECT_FALSE(items.isEmpty()) << "the menu opened";
    EXPECT_TRUE(flat(file)) << "the title stays raised after its menu closed";
    EXPECT_EQ(file->grab().toImage().pixel(1, 1), edit->grab().toImage().pixel(1, 1))
        << "the pointer left: the title is lit no longer";
}

} // namespace

namespace {

// The day: the master data, a receipt, an issue, a transfer, an assembly whose kit's model is set
// from its row, money received, a fund voucher on a heading made in the picker, an import of a
// sheet headed like the part form, and the receipt printed to PDF. After each step the lists and
// pages show the stock and what is owed as worked out here by hand.
TEST_F(DealerDayTest, ADealersDayFromTheMasterDataToThePrintedReceipt)
{
    auto day = make<DayAnswerer>();
    units->Program()->SetDialogAnswerer(day.get());
    answerer = day;
    ASSERT_TRUE(openNewBook());
    window->resize(1100, 700);
    window->show();
    settle();
    const QString room1 = value(QStringLiteral("select StoreRoomName from EStoreRoom")).toString();
    ASSERT_FALSE(room1.isEmpty()) << "a new book has its store room";
    const QStringList partsNode{QStringLiteral("基本信息"), QStringLiteral("配件目录")};

    // ---- Master data: two parts (the tool bar's 新建, then the file menu's), a customer (a right
    // click), a provider (the tool bar) and a second store room (the file menu).
    openNode(partsNode);
    const auto partForm = [&](const char *code, const char *name, const char *unit, const char *in,
                              const char *out) {
        onMasterForm<TFmWare>([=](TFmWare &f) {
            f.EWareName->setFocus();
            input::keyClicks(f.EWareName, QString::fromUtf8(name));
            f.ESerialCode->setText(QString::fromUtf8(code));
            f.EUnitName->setCurrentText(QString::fromUtf8(unit));
            f.EInPrice->setText(QString::fromUtf8(in));
            f.EOutPrice->setText(QString::fromUtf8(out));
            input::click(f.BtOK);
        });
    };
    partForm("A-1", "机油滤清器", "个", "8", "15");
    ASSERT_TRUE(runToolBar(QStringLiteral("新建")));
    partForm("K-9", "滤清器总成", "套", "25", "40");
    ASSERT_TRUE(runMenuBar(QStringLiteral("文件(&F)"), QStringLiteral("新建 配件 (&N)")));
    EXPECT_EQ(masterForms, 2);
    ASSERT_EQ(cells()->GetItemCount(), 2);
    EXPECT_EQ(cellOf(QStringLiteral("编号"), QStringLiteral("K-9"), QStringLiteral("配件名称")),
              QStringLiteral("滤清器总成"));

    const auto organForm = [&](const char *name) {
        onMasterForm<TFmMasterRecord>([=](TFmMasterRecord &f) {
            f.EName->setFocus();
            input::keyClicks(f.EName, QString::fromUtf8(name));
            input::click(f.BtOK);
        });
    };
    openNode({QStringLiteral("基本信息"), QStringLiteral("单位目录"), QStringLiteral("客户")});
    organForm("湘江机械");
    ASSERT_TRUE(runListMenu(below(), QStringLiteral("新建 客户 (&N)")));
    EXPECT_EQ(cells()->GetItemCount(), 1);
    openNode({QStringLiteral("基本信息"), QStringLiteral("单位目录"), QStringLiteral("供货商")});
    organForm("株洲配件厂");
    ASSERT_TRUE(runToolBar(QStringLiteral("新建")));
    EXPECT_EQ(cells()->GetItemCount(), 1);
    openNode({QStringLiteral("基本信息"), QStringLiteral("库房目录")});
    organForm("二号库");
    ASSERT_TRUE(runMenuBar(QStringLiteral("文件(&F)"), QStringLiteral("新建 库房 (&N)")));
    EXPECT_EQ(masterForms, 5);
    openNode({QStringLiteral("基本信息"), QStringLiteral("库房目录")});
    EXPECT_EQ(cells()->GetItemCount(), 2);

    // ---- A receipt from the tool bar's 新建 on the receipts' page: 10 A-1 at 8, 1 K-9 at 25.
    openNode({QStringLiteral("凭证管理"), QStringLiteral("入库单")});
    // A receipt or an issue of the two parts for the counterpart typed, from the first room, posted.
    const auto tradeForm = [&](const char *title, const QString &partner, const char *a, const char *k,
                               const char *sum, const char *hint) {
        onVoucher<TFmTradeVoucher>([=](TFmTradeVoucher &f) {
            EXPECT_EQ(f.windowTitle(), QString::fromUtf8(title));
            input::typeAndEnter(f.EPartner, partner.left(2));
            EXPECT_EQ(f.EPartner->text(), partner);
            input::selectRoom(f.EStoreRoom, room1);
            input::typeInCell(f.Grid, 1, 1, QStringLiteral("A-1"));
            input::typeInCell(f.Grid, 5, 1, QString::fromLatin1(a));
            input::typeInCell(f.Grid, 1, 2, QStringLiteral("K-9"));
            input::typeInCell(f.Grid, 5, 2, QString::fromLatin1(k));
            f.UpdateMoney();
            EXPECT_EQ(f.LbSum->text(), QString::fromLatin1(sum)) << hint;
            input::saveMenu(f, QStringLiteral("单据过帐(&P)"));
            expectStored(f);
        });
    };
    tradeForm("入库单", QStringLiteral("株洲配件厂"), "10", "1", "105", "10 x 8 + 1 x 25");
    ASSERT_TRUE(runToolBar(QStringLiteral("新建")));
    EXPECT_EQ(voucherForms, 1);
    openList({QStringLiteral("凭证管理"), QStringLiteral("入库单")}, QStringLiteral("所有入库单"));
    ASSERT_EQ(cells()->GetItemCount(), 1);
    const QString receiptSN = cells()->model()->index(0, column(QStringLiteral("单号"))).data().toString();
    EXPECT_EQ(cellOf(QStringLiteral("单号"), receiptSN, QStringLiteral("配件金额")),
              QStringLiteral("105.00"));

    // What the stock list shows of a part in all rooms, and what a room's stock list shows.
    const auto stock = [&](const QString &code) {
        openList({QStringLiteral("库存管理")}, QStringLiteral("配件库存分布"));
        return cellOf(QStringLiteral("配件编号"), code, QStringLiteral("总量"));
    };
    const auto owed = [&](const char *list, const QString &name, const char *total, const char *settled) {
        openList({QStringLiteral("经营状况管理")}, QString::fromUtf8(list));
        const QString key = QString::fromUtf8(list) == QStringLiteral("应收账款分析")
                                ? QStringLiteral("客户名称")
                                : QStringLiteral("供货商名称");
        return cellOf(key, name, QString::fromUtf8(total)) + QStringLiteral(" / ") +
               cellOf(key, name, QString::fromUtf8(settled));
    };
    const auto roomStock = [&](const QString &room, const QString &code) {
        openNode({QStringLiteral("基本信息"), QStringLiteral("库房目录")});
        doubleClickRow(rowOf(QStringLiteral("库房名称"), room));
        settle();
        EXPECT_TRUE(clickPageLink(QStringLiteral("库存列表")));
        settle();
        const QString shown = cellOf(QStringLiteral("配件编号"), code, QStringLiteral("存量"));
        return shown.startsWith(QStringLiteral("<no")) ? QStringLiteral("0") : shown;
    };
    EXPECT_EQ(stock(QStringLiteral("A-1")), QStringLiteral("10"));
    EXPECT_EQ(stock(QStringLiteral("K-9")), QStringLiteral("1"));
    EXPECT_EQ(roomStock(room1, QStringLiteral("A-1")), QStringLiteral("10"));
    EXPECT_EQ(owed("应付账款分析", QStringLiteral("株洲配件厂"), "共计应付", "已付"),
              QStringLiteral("105.00 / 0.00"));

    // ---- An issue from the file menu on the issues' page: 3 A-1 at 15 and the K-9 at 40.
    openNode({QStringLiteral("凭证管理"), QStringLiteral("出库单")});
    tradeForm("出库单", QStringLiteral("湘江机械"), "3", "1", "85", "3 x 15 + 1 x 40");
    ASSERT_TRUE(runMenuBar(QStringLiteral("文件(&F)"), QStringLiteral("新建 出库单 (&N)")));
    EXPECT_EQ(voucherForms, 2);
    EXPECT_TRUE(answerer->Asked.isEmpty()) << "the stock suffices: nothing is asked";
    EXPECT_EQ(stock(QStringLiteral("A-1")), QStringLiteral("7"));
    EXPECT_EQ(stock(QStringLiteral("K-9")), QStringLiteral("0"));
    EXPECT_EQ(owed("应收账款分析", QStringLiteral("湘江机械"), "共计应收", "已收"),
              QStringLiteral("85.00 / 0.00"));

    // ---- A transfer from a right click on the transfers' list: 2 A-1 into 二号库.
    openList({QStringLiteral("凭证管理"), QStringLiteral("调拨单")}, QStringLiteral("所有调拨单"));
    onVoucher<TFmMoveWare>([&](TFmMoveWare &f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("调拨单"));
        input::selectRoom(f.EFromStoreRoom, room1);
        input::selectRoom(f.EToStoreRoom, QStringLiteral("二号库"));
        input::typeInCell(f.Grid, 1, 1, QStringLiteral("A-1"));
        input::typeInCell(f.Grid, input::lineColumn(f.Lines().get(), QStringLiteral("数量")), 1,
                          QStringLiteral("2"));
        answerer->QueueMessageBox(IDOK);
        f.OkClicked();
        expectStored(f);
    });
    ASSERT_TRUE(runListMenu(below(), QStringLiteral("新建 调拨单 (&N)")));
    EXPECT_EQ(voucherForms, 3);
    // The new transfer is shown as its page; one step back, its list holds it.
    EXPECT_TRUE(window->EmbedWB()->toPlainText().contains(QStringLiteral("二号库")));
    window->Action(QStringLiteral("acprior"))->trigger();
    settle();
    ASSERT_TRUE(window->IsListPageShown());
    EXPECT_EQ(cells()->GetItemCount(), 1) << "the list shows the new transfer";
    EXPECT_EQ(roomStock(room1, QStringLiteral("A-1")), QStringLiteral("5"));
    EXPECT_EQ(roomStock(QStringLiteral("二号库"), QStringLiteral("A-1")), QStringLiteral("2"));
    EXPECT_EQ(stock(QStringLiteral("A-1")), QStringLiteral("7")) << "a transfer keeps the total";

    // ---- The kit's model from its row in the parts list: 2 A-1 and 1.5 of other cost.
    openNode(partsNode);
    onMasterForm<TFmWareAssemblymodel>([&](TFmWareAssemblymodel &f) {
        input::typeInCell(f.DrawGrid1, 1, 1, QStringLiteral("A-1"));
        QLineEdit *editor = f.DrawGrid1->InplaceEditor();
        ASSERT_TRUE(editor) << "the quantity is next";
        editor->selectAll();
        input::keyClicks(editor, QStringLiteral("2"));
        input::keyClick(editor, Qt::Key_Return);
        f.EOtherCost->setText(QStringLiteral("1.5"));
        f.UpdateCost();
        EXPECT_EQ(f.LbSum->text(), QStringLiteral("16"));
        EXPECT_EQ(f.EAssmblyCostprice->text(), QStringLiteral("17.5"));
        f.OkClicked();
    });
    const int kitRow = rowOf(QStringLiteral("编号"), QStringLiteral("K-9"));
    ASSERT_GE(kitRow, 0);
    ASSERT_TRUE(runListMenu(onRow(kitRow), QStringLiteral("设置装配模板(&M)")));
    EXPECT_EQ(masterForms, 6);

    // ---- An assembly from the tool bar's 新建: 2 kits into 二号库 from 4 A-1 of the first room.
    openNode({QStringLiteral("凭证管理"), QStringLiteral("装配单")});
    onVoucher<TFmAssembly>([&](TFmAssembly &f) {
        input::selectRoom(f.EDstStoreRoom_Name, QStringLiteral("二号库"));
        input::selectRoom(f.ESrcStoreRoom_Name, room1);
        input::typeInCell(f.ToGrid, 1, 1, QStringLiteral("K-9"));
        input::typeInCell(f.ToGrid, input::lineColumn(f.Lines().get(), QStringLiteral("数量")), 1,
                          QStringLiteral("2"));
        f.UpdateLineTotals();
        EXPECT_EQ(f.LbSum->text(), QStringLiteral("35")) << "2 kits at the assembly cost 17.5";
        if (!f.AcCaclSrcDetail->isVisible())
            f.AcShowSrc->trigger();
        f.AcCaclSrcDetail->trigger();
        input::saveMenu(f, QStringLiteral("单据过帐(&P)"));
        expectStored(f);
    });
    ASSERT_TRUE(runToolBar(QStringLiteral("新建")));
    EXPECT_EQ(voucherForms, 4);
    EXPECT_EQ(stock(QStringLiteral("A-1")), QStringLiteral("3")) << "7 less the 4 assembled";
    EXPECT_EQ(stock(QStringLiteral("K-9")), QStringLiteral("2"));
    EXPECT_EQ(roomStock(room1, QStringLiteral("A-1")), QStringLiteral("1"));
    EXPECT_EQ(roomStock(QStringLiteral("二号库"), QStringLiteral("K-9")), QStringLiteral("2"));

    // ---- Money received from the tool bar's 新建 on its page: 50 of the 85 owed.
    openNode({QStringLiteral("凭证管理"), QStringLiteral("收款单")});
    onVoucher<TFmMoneyVoucher>([&](TFmMoneyVoucher &f) {
        input::typeAndEnter(f.EPartner, QStringLiteral("湘江"));
        EXPECT_EQ(f.EReceiveAble->text(), QStringLiteral("85"));
        input::keyClicks(f.EAmount, QStringLiteral("50"));
        f.OkClicked();
        expectStored(f);
    });
    ASSERT_TRUE(runToolBar(QStringLiteral("新建")));
    EXPECT_EQ(voucherForms, 5);
    EXPECT_EQ(owed("应收账款分析", QStringLiteral("湘江机械"), "共计应收", "已收"),
              QStringLiteral("85.00 / 50.00"));

    // ---- A fund voucher from the file menu: its heading made in the empty picker's 新建.
    openNode({QStringLiteral("凭证管理"), QStringLiteral("资金凭证")});
    int pickers = 0;
    day->headingPicker = [&](TFmSelect &d) {
        ++pickers;
        EXPECT_FALSE(d.ActNew->isEnabled()) << "the two trees hold no heading to make";
        for (int r = 0; r < d.LView->GetItemCount(); ++r)
            if (Ref<IElement> e = query<IElement>(d.LView->GetRow(r));
                e && e->GetCaption() == QStringLiteral("收入科目"))
                d.Open(d.LView->GetRow(r));
        EXPECT_EQ(d.ActNew->text(), QStringLiteral("新建 收入科目"));
        onMasterForm<TFmAccountHeading>([&](TFmAccountHeading &f) {
            input::keyClicks(f.EHeadingName, QStringLiteral("利息收入"));
            f.LCustSN->click();
            f.BtOK->click();
        });
        for (QAction *a : d.ToolBar->actions())
            if (a == d.ActNew && a->isEnabled())
                input::click(d.ToolBar->widgetForAction(a));
        return d.ActSelect->isEnabled();
    };
    onVoucher<TFmJournalAccount>([&](TFmJournalAccount &f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("资金凭证"));
        input::click(f.BSelectHeading);
        EXPECT_EQ(f.EAccountHead->text(), QStringLiteral("收入 - 利息收入"));
        f.BBuildSummary->click();
        input::keyClicks(f.EAmount, QStringLiteral("20"));
        f.OkClicked();
        expectStored(f);
    });
    ASSERT_TRUE(runMenuBar(QStringLiteral("文件(&F)"), QStringLiteral("新建 资金凭证 (&N)")));
    EXPECT_EQ(pickers, 1);
    EXPECT_EQ(voucherForms, 6);
    openList({QStringLiteral("凭证管理"), QStringLiteral("资金凭证")}, QStringLiteral("所有资金凭证"));
    ASSERT_EQ(cells()->GetItemCount(), 1);
    EXPECT_EQ(shown(column(QStringLiteral("科目名称"))), QStringList{QStringLiteral("利息收入")});
    EXPECT_EQ(shown(column(QStringLiteral("金额 "))), QStringList{QStringLiteral("20.00")});
    openNode({QStringLiteral("基本信息"), QStringLiteral("资金科目"), QStringLiteral("收入科目")});
    EXPECT_EQ(cellOf(QStringLiteral("科目名称"), QStringLiteral("利息收入"), QStringLiteral("编号")),
              QStringLiteral("00001"));
    // The money settled nothing that was owed to the provider.
    EXPECT_EQ(owed("应付账款分析", QStringLiteral("株洲配件厂"), "共计应付", "已付"),
              QStringLiteral("105.00 / 0.00"));

    // ---- An import from the parts list's right click of a sheet headed with the part form's labels:
    // every column maps itself.
    openNode(partsNode);
    const QStringList labels{QStringLiteral("配件编号"),   QStringLiteral("原厂编码"),
                             QStringLiteral("配件名称"),   QStringLiteral("规格型号"),
                             QStringLiteral("产地"),       QStringLiteral("配置车型"),
                             QStringLiteral("单位"),       QStringLiteral("参考购入价"),
                             QStringLiteral("参考销售价"), QStringLiteral("图释路径")};
    const QString sheet = dir.filePath(QStringLiteral("配件清单.xlsx"));
    ASSERT_TRUE(WriteXlsx(
        sheet,
        {{QStringLiteral("配件"),
          {QVariantList(labels.begin(), labels.end()),
           {QStringLiteral("C-3"), QStringLiteral("YC-88"), QStringLiteral("刹车片"), QStringLiteral("前轮"),
            QStringLiteral("株洲"), QStringLiteral("EQ140"), QStringLiteral("副"), 30, 55.5, QString()},
           {QStringLiteral("D-4"), QString(), QStringLiteral("火花塞"), QString(), QString(),
            QStringLiteral("CA141"), QStringLiteral("只"), 6.5, 12, QString()}},
          false}}));
    QStringList mapped;
    EXPECT_TRUE(importSheet(sheet, [&](TFmBatchImportWizard &w) {
        for (int r = 0; r < w.Mapping()->rowCount(); ++r)
            if (QComboBox *choice = w.MappingChoice(r); choice && labels.contains(choice->currentText()))
                mapped << choice->currentText();
    }));
    mapped.sort();
    QStringList all = labels;
    all.sort();
    EXPECT_EQ(mapped, all) << "every column of the sheet maps itself";
    ASSERT_EQ(cells()->GetItemCount(), 4) << "the imported parts show at once";
    EXPECT_EQ(cellOf(QStringLiteral("编号"), QStringLiteral("C-3"), QStringLiteral("配件名称")),
              QStringLiteral("刹车片"));
    EXPECT_EQ(cellOf(QStringLiteral("编号"), QStringLiteral("C-3"), QStringLiteral("参考销价")),
              QStringLiteral("55.50"));
    EXPECT_EQ(cellOf(QStringLiteral("编号"), QStringLiteral("D-4"), QStringLiteral("车型")),
              QStringLiteral("CA141"));
    EXPECT_EQ(value(QStringLiteral("select InPrice from EWare where SerialCode='C-3'")).toDouble(), 30);
    EXPECT_EQ(value(QStringLiteral("select FactorySN from EWare where SerialCode='C-3'")).toString(),
              QStringLiteral("YC-88"));
    EXPECT_EQ(value(QStringLiteral("select Manufacturer_Name from EWare where SerialCode='C-3'")).toString(),
              QStringLiteral("株洲"));

    // ---- The receipt printed from its page through the file menu, into a PDF file: its text gives
    // back the number, the names and the amounts.
    openList({QStringLiteral("凭证管理"), QStringLiteral("入库单")}, QStringLiteral("所有入库单"));
    doubleClickRow(rowOf(QStringLiteral("单号"), receiptSN));
    settle();
    ASSERT_FALSE(window->IsListPageShown());
    EXPECT_EQ(currentCaption(), receiptSN);
    const QString pdf = dir.filePath(QStringLiteral("receipt.pdf"));
    SetPrinterCheck([] { return false; });
    QStringList asked;
    window->PreviewPage()->ChoosePdfFile = [&](const QString &title) {
        asked << title;
        return pdf;
    };
    ASSERT_TRUE(runMenuBar(QStringLiteral("文件(&F)"), QStringLiteral("打印(&P)")));
    SetPrinterCheck({});
    EXPECT_EQ(asked.size(), 1) << "without a printer the receipt goes to a PDF file";
    const QStringList pages = PdfPageTexts(pdf);
    ASSERT_EQ(pages.size(), 1);
    const QString text = pages[0];
    const QDate today = window->GetAccountBook()->GetBusinessDate().toQDate();
    for (const QString &expected :
         {QStringLiteral("入库单"), QStringLiteral("单号:") + receiptSN, QStringLiteral("株洲配件厂"),
          QStringLiteral("仓位:") + room1,
          QStringLiteral("日期:%1/%2/%3").arg(today.year()).arg(today.month()).arg(today.day()),
          QStringLiteral("A-1"), QStringLiteral("机油滤清器"), QStringLiteral("K-9"),
          QStringLiteral("滤清器总成"), QStringLiteral("80.00"), QStringLiteral("25.00"),
          QStringLiteral("壹佰零伍元整"), QStringLiteral("105.00元")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    // The lines as printed: number, name, unit, quantity, price and amount in their order.
    const auto line = [&](const QString &code) {
        for (const QString &l : text.split(QLatin1Char('\n')))
            if (l.contains(QLatin1Char(' ') + code + QLatin1Char(' ')))
                return l.simplified();
        return QString();
    };
    EXPECT_TRUE(line(QStringLiteral("A-1")).endsWith(QStringLiteral("A-1 机油滤清器 个 10 8.00 80.00")))
        << line(QStringLiteral("A-1")).toStdString();
    EXPECT_TRUE(line(QStringLiteral("K-9")).endsWith(QStringLiteral("K-9 滤清器总成 套 1 25.00 25.00")))
        << line(QStringLiteral("K-9")).toStdString();
    EXPECT_EQ(LookAlikeCharacters(text), QString());
    input::grabToPng(window.get(), QStringLiteral("day-receipt-page.png"));
}

// Answers as the fixture's answerer does, noting for each question whether the window put it once
// the operation had given up its round for want of the answer (never from inside the operation).
class RoundAnswerer : public TScriptedAnswerer
{
public:
    bool AnswerMessageBox(const QString &text, const QString &caption, int flags, int &result) override
    {
        TConversation *talk = CurrentConversation();
        betweenRounds << bool(talk && talk->Pending() && talk->Pending()->Text == text);
        return TScriptedAnswerer::AnswerMessageBox(text, caption, flags, result);
    }
    QList<bool> betweenRounds;
};

// The engine's confirmations come back to the window, which asks and runs the command again: a
// no to a customer's delete from the list's menu keeps the customer, a yes deletes it, and the
// void of a posted receipt from its page asks once and voids it.
TEST_F(DealerDayTest, DeleteAndVoidAreAskedByTheWindowBetweenTheRoundsOfTheCommand)
{
    auto round = make<RoundAnswerer>();
    units->Program()->SetDialogAnswerer(round.get());
    answerer = round;
    ASSERT_TRUE(openNewBook());
    window->resize(1100, 700);
    window->show();
    settle();
    auto c = conn();
    const QString today = c->GetDialect().DateTimeToSQL(window->GetAccountBook()->GetBusinessDate());
    const QString room = value(QStringLiteral("select IID from EStoreRoom")).toString();
    const QString provider = c->GetDialect().GuidToSQL(Guid::create()),
                  receipt = c->GetDialect().GuidToSQL(Guid::create());
    exec(QStringList{
        QStringLiteral(
            "insert into ECustomer (IID,PathIID,CustomerName,SerialCode) values (%1,%2,'湘江机械','C-01')")
            .arg(c->GetDialect().GuidToSQL(Guid::create()), c->GetDialect().GuidToSQL(GUID_ModuleCustomer)),
        QStringLiteral(
            "insert into EProvider (IID,PathIID,ProviderName,SerialCode) values (%1,%2,'株洲配件厂','P-01')")
            .arg(provider, c->GetDialect().GuidToSQL(GUID_ModuleProvider)),
        QStringLiteral("insert into VInStoreRoom (IID,Status,SN,VrDate,Provider_IID,StoreRoomIID,WareAmount,"
                       "WareAmountbeforeDiscount,Freight) values (%1,0,'RK-1',%2,%3,'%4',0,0,0)")
            .arg(receipt, today, provider, room),
    });
    const auto activeCustomers = [&] {
        return value(QStringLiteral(
                         "select count(*) from ECustomer where CustomerName='湘江机械' and Status=0"))
            .toInt();
    };
    openNode({QStringLiteral("基本信息"), QStringLiteral("单位目录"), QStringLiteral("客户")});
    ASSERT_EQ(cells()->GetItemCount(), 1);
    for (const int answer : {int(IDNO), int(IDYES)}) {
        SCOPED_TRACE(answer);
        round->Asked.clear();
        round->QueueMessageBox(answer);
        ASSERT_TRUE(runListMenu(onRow(0), QStringLiteral("删除(&D)")));
        ASSERT_EQ(round->Asked.size(), 1);
        EXPECT_EQ(round->Asked[0].Text, QStringLiteral("确认要删除湘江机械\r\n警告:该操作不可恢复!"));
        EXPECT_EQ(round->Asked[0].Caption, QStringLiteral("确认客户目录删除"));
        EXPECT_EQ(activeCustomers(), answer == IDYES ? 0 : 1);
    }

    ASSERT_TRUE(navigate(QStringLiteral("%1.items[%2]")
                             .arg(GUID_InStoreRoomManager.toString(),
                                  value(QStringLiteral("select IID from VInStoreRoom")).toString())));
    round->Asked.clear();
    round->QueueMessageBox(IDYES);
    ASSERT_NO_FATAL_FAILURE(pageCommand(QStringLiteral("作废(&D)")));
    ASSERT_EQ(round->Asked.size(), 1);
    EXPECT_EQ(round->Asked[0].Caption, QStringLiteral("确认入库单作废"));
    EXPECT_LT(value(QStringLiteral("select Status from VInStoreRoom")).toInt(), 0);
    EXPECT_EQ(round->betweenRounds, (QList<bool>{true, true, true}));
}

} // namespace
