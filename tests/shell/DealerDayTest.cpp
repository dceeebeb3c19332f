// A dealer's day through the main window, every command found where a user looks for it: a menu
// of the menu bar, the tool bar or a right click, by its caption.
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

#include "framework/comm/MasterDataIntf.h"
#include "framework/components/cellview/CellView.h"
#include "documents/AssemblyForm.h"
#include "documents/MoveWareForm.h"
#include "documents/TradeForm.h"
#include "framework/comm/DialogAnswerer.h"
#include "framework/comm/GlobalProgram.h"
#include "framework/components/AdvDrawGrid.h"
#include "framework/components/ElementEdit.h"
#include "framework/components/FmSelect.h"
#include "framework/components/MoneyEdit.h"
#include "framework/components/WareLineGrid.h"
#include "masterdata/FmAccountHeading.h"
#include "masterdata/FmMasterRecord.h"
#include "masterdata/FmWare.h"
#include "masterdata/FmWareAssembly.h"
#include "masterdata/ImportWizard.h"
#include "money/MoneyForm.h"
#include "shell/EmbedWeb.h"
#include "shell/PreviewPage.h"
#include "support/GridInput.h"
#include "support/PdfOutput.h"
#include "support/InputHelpers.h"
#include "support/MainWindowFixture.h"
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
        SetMasterDialogRunner({});
        TFmVoucher::SetRunner({});
        MainWindowFixture::TearDown();
    }
    // Lets the window do what it does while idle (the lists read their rows then).
    static void settle()
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 200)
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
    bool finished = false;
    SetImportWizardRunner([&](TFmBatchImportWizard &w) {
        w.show();
        input::click(w.NextButton());
        w.FileName()->setText(sheet);
        input::click(w.NextButton());
        input::click(w.NextButton()); // the only sheet is chosen
        input::click(w.NextButton()); // the columns map themselves
        input::click(w.NextButton()); // 完成
        finished = w.result() == QDialog::Accepted;
        return finished;
    });
    ASSERT_TRUE(runListMenu(below(), QStringLiteral("批量数据导入...(&I)")));
    EXPECT_TRUE(finished);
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
