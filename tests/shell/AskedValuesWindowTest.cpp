// What a command asks the user to type or choose, through the main window as a dealer does it: a
// folder's name, a column's display name, a line's memo and the page setup of a list and of a
// document. The answer given reaches the book (or the line, or the paper); 取消 leaves it as it was.
#include <QApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QContextMenuEvent>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "documents/AdvWareRow.h"
#include "documents/MoveWare.h"
#include "documents/WareSet.h"
#include "forms/documents/TradeForm.h"
#include "framework/comm/Format.h"
#include "framework/comm/MasterDataIntf.h"
#include "widgets/AdvDrawGrid.h"
#include "widgets/FmCommPageSetup.h"
#include "widgets/FmDesignColumns.h"
#include "widgets/MenuActions.h"
#include "widgets/cellview/CellView.h"
#include "widgets/preview/PrintPreview.h"
#include "shell/PreviewPage.h"
#include "support/windows/GridInput.h"
#include "support/windows/InputHelpers.h"
#include "support/windows/MainWindowFixture.h"

using namespace zq;
using namespace zq::test;

namespace {

class AskedValuesWindowTest : public MainWindowFixture
{
protected:
    TCellView *cells() { return listView(); }
    QPoint below() { return {20, cells()->viewport()->height() - 10}; }
    // The row's own menu is on its icon.
    QPoint onRow(int row)
    {
        const QRect r = cells()->visualRect(cells()->model()->index(row, 0));
        return {r.left() + 8, r.center().y()};
    }
    int rowCaptioned(const QString &caption)
    {
        for (int r = 0; r < cells()->model()->rowCount(); ++r)
            if (cells()->model()->index(r, 0).data().toString() == caption)
                return r;
        return -1;
    }
    int folders(const QString &name)
    {
        return value(Format(QStringLiteral("select count(*) from ECustomerFolder where FolderName=%s"),
                            {TSqlDialect::QuoteStr(name)}))
            .toInt();
    }
    QStringList headers()
    {
        QStringList out;
        for (int c = 0; c < cells()->model()->columnCount(); ++c)
            out << cells()->model()->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    // The dialog of class Dialog that opens next is handed to script (a failure when none opens
    // within 5 s); the run stays in the caller's event loop meanwhile.
    template <class Dialog> void whenShown(std::function<void(Dialog &)> script)
    {
        auto *poll = new QTimer(window.get());
        auto started = std::make_shared<QElapsedTimer>();
        started->start();
        QObject::connect(poll, &QTimer::timeout, poll, [poll, started, script, this] {
            if (auto *dialog = dynamic_cast<Dialog *>(QApplication::activeModalWidget())) {
                poll->deleteLater();
                poll->stop();
                script(*dialog);
                ++scripted;
            } else if (started->elapsed() > 5000) {
                poll->deleteLater();
                poll->stop();
            }
        });
        poll->start(20);
    }
    int scripted = 0;
};

// 新建 文件夹 and 重命名 of a customers' folder ask the name in a text box with the proposal in it;
// the name typed is the folder's, 取消 stores nothing.
TEST_F(AskedValuesWindowTest, AFolderTakesTheNameTypedInItsBoxAndCancelStoresNothing)
{
    ASSERT_TRUE(openNewBook());
    window->show();
    openPath(GUID_ModuleCustomer.toString());
    ASSERT_TRUE(cells());
    const int before = value(QStringLiteral("select count(*) from ECustomerFolder")).toInt();

    answerer->QueueInput(false, QString());
    ASSERT_TRUE(runRightClickCommand(cells()->viewport(), below(), QStringLiteral("新建 文件夹 (&F)")));
    settle();
    EXPECT_EQ(value(QStringLiteral("select count(*) from ECustomerFolder")).toInt(), before);
    answerer->QueueInput(true, QStringLiteral("华南客户"));
    ASSERT_TRUE(runRightClickCommand(cells()->viewport(), below(), QStringLiteral("新建 文件夹 (&F)")));
    settle();
    EXPECT_EQ(folders(QStringLiteral("华南客户")), 1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from ECustomerFolder")).toInt(), before + 1);

    const int row = rowCaptioned(QStringLiteral("华南客户"));
    ASSERT_GE(row, 0);
    answerer->QueueInput(false, QString());
    ASSERT_TRUE(runRightClickCommand(cells()->viewport(), onRow(row), QStringLiteral("重命名(&R)")));
    settle();
    EXPECT_EQ(folders(QStringLiteral("华南客户")), 1);
    answerer->QueueInput(true, QStringLiteral("华南大客户"));
    ASSERT_TRUE(runRightClickCommand(cells()->viewport(), onRow(row), QStringLiteral("重命名(&R)")));
    settle();
    EXPECT_EQ(folders(QStringLiteral("华南客户")), 0);
    EXPECT_EQ(folders(QStringLiteral("华南大客户")), 1);

    // Each box asked once, as before: caption, prompt and the name proposed.
    QStringList asked;
    for (const TScriptedAnswerer::Question &q : answerer->Asked)
        asked << q.Kind + QStringLiteral("|") + q.Caption + QStringLiteral("|") + q.Text;
    EXPECT_EQ(asked, QStringList(4, QStringLiteral("Text|文件夹名称|请输入新的文件夹名称")));
}

// 自定义显示列's 重命名 asks a column's display name: the name typed heads the list's column once
// the dialog is confirmed; 取消 in the box keeps the caption.
TEST_F(AskedValuesWindowTest, AColumnTakesTheDisplayNameTypedInItsBox)
{
    ASSERT_TRUE(openNewBook());
    addPartnersAndPart();
    window->show();
    openPath(GUID_ModuleCustomer.toString());
    ASSERT_TRUE(cells());
    const QStringList before = headers();
    ASSERT_GE(before.size(), 2);
    QStringList shownInDialog;
    whenShown<TFmDesignColumns>([&](TFmDesignColumns &dialog) {
        dialog.List->setCurrentRow(1);
        const QString caption = dialog.List->item(1)->text();
        answerer->QueueInput(false, QString());
        input::click(dialog.BtnRename);
        shownInDialog << dialog.List->item(1)->text();
        answerer->QueueInput(true, QStringLiteral("客户的全称"));
        input::click(dialog.BtnRename);
        shownInDialog << dialog.List->item(1)->text();
        EXPECT_EQ(shownInDialog.first(), caption);
        input::click(dialog.BtnOK);
    });
    QHeaderView *header = cells()->horizontalHeader();
    ASSERT_TRUE(runRightClickCommand(header->viewport(), QPoint(20, header->height() / 2),
                                     QStringLiteral("自定义显示列(&O)")));
    settle();
    ASSERT_EQ(scripted, 1);
    EXPECT_EQ(shownInDialog.value(1), QStringLiteral("客户的全称"));
    EXPECT_TRUE(headers().contains(QStringLiteral("客户的全称"))) << headers().join(' ').toStdString();
    ASSERT_EQ(answerer->Asked.size(), 2);
    EXPECT_EQ(answerer->Asked[0].Caption, QStringLiteral("显示名称"));
    EXPECT_EQ(answerer->Asked[0].Text, QStringLiteral("请输入新的显示名称"));
}

// 设置行备注 in a line's menu (on its number) asks the memo with the part in the caption: the
// memo typed is the line's, 取消 keeps the one it had.
TEST_F(AskedValuesWindowTest, ALineTakesTheMemoTypedInItsBoxAndCancelKeepsIt)
{
    ASSERT_TRUE(openNewBook());
    addPartnersAndPart();
    window->show();
    int shown = 0;
    QStringList memos;
    TFmVoucher::SetRunner([&](TFmVoucher &form) {
        ++shown;
        auto &f = dynamic_cast<TFmTradeVoucher &>(form);
        input::typeInCell(f.Grid, 1, 1, QStringLiteral("A-1"));
        auto *line = dynamic_cast<TAdvCarWareRow *>(query<IWareRow>(f.Lines()->GetItems()->Get(0)).get());
        ASSERT_TRUE(line);
        // A right click on the first line's number opens the grid's menu; its 设置行备注 is chosen.
        QHeaderView *numbers = f.Grid->verticalHeader();
        const QPoint onNumber(numbers->viewport()->width() / 2, numbers->defaultSectionSize() / 2);
        for (const auto &[accepted, typed] : {std::pair{true, QStringLiteral("急件,下午送到")},
                                              std::pair{false, QStringLiteral("不该留下")}}) {
            f.Grid->RowNumberPressed(1, Qt::LeftButton, Qt::NoModifier);
            answerer->QueueInput(accepted, typed);
            bool chosen = false;
            QTimer::singleShot(0, [&] {
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                if (!menu)
                    return;
                for (QAction *a : menu->actions())
                    if (a->text() == QStringLiteral("设置行备注")) {
                        menu->close();
                        chosen = true;
                        a->trigger();
                    }
                menu->close();
            });
            QContextMenuEvent click(QContextMenuEvent::Mouse, onNumber,
                                    numbers->viewport()->mapToGlobal(onNumber));
            QApplication::sendEvent(numbers->viewport(), &click);
            ASSERT_TRUE(chosen);
            memos << line->Comments;
        }
        f.BtCancel->click();
        answerer->QueueMessageBox(IDYES);
        if (f.isVisible())
            f.BtCancel->click();
    });
    input::click(newButton("acInStoreRoom"));
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(memos, (QStringList{QStringLiteral("急件,下午送到"), QStringLiteral("急件,下午送到")}));
    QStringList asked;
    for (const TScriptedAnswerer::Question &q : answerer->Asked)
        if (q.Kind == QStringLiteral("Text"))
            asked << q.Caption + QStringLiteral("|") + q.Text;
    EXPECT_EQ(asked, QStringList(2, QStringLiteral("A-1  机油滤清器|请输入备注信息")));
}

// 页面设置 over the preview of a list and of a document opens the page setup over the paper the
// page prints on: the paper chosen is the one the preview shows, 取消 keeps the paper it had.
TEST_F(AskedValuesWindowTest, ThePageSetupOfAListAndOfADocumentTakesThePaperChosenAndCancelKeepsIt)
{
    ASSERT_TRUE(openNewBook());
    addPartnersAndPart();
    window->show();
    Ref<ISqlAccountBookElement> book = window->GetAccountBook();
    const Guid room2 = Guid::create();
    exec(QStringLiteral("insert into EStoreRoom (IID,StoreRoomName) values ('%1','二号库')")
             .arg(room2.toString()));
    auto move = make<TMoveWareElement>();
    move->SetAccountBook(book.get());
    move->ClearFields();
    move->SN = move->NewSN();
    move->Status = vsPosted;
    move->FromStoreRoomIID = GUID_DefaultStoreRoom;
    move->ToStoreRoomIID = room2;
    move->ShortStockAccepted = true;
    ASSERT_EQ(move->VoucherOp()->Save(), S_OK);

    // The dialog itself, not the answerer's stored paper.
    units->Program()->SetDialogAnswerer(nullptr);
    const auto pageSetup = [&](bool confirm) {
        whenShown<TFmCommPageSetup>([confirm](TFmCommPageSetup &dialog) {
            dialog.SetLandscape(!dialog.Landscape());
            input::click(confirm ? dialog.BtOK : dialog.BtCancel);
        });
        window->Action(QStringLiteral("acPageSetup"))->trigger();
        settle();
        return window->PreviewPage()->Preview()->Landscape();
    };
    for (const QString &path : {GUID_ModuleCustomer.toString(), move->GetHref()}) {
        SCOPED_TRACE(path.toStdString());
        scripted = 0;
        if (path == move->GetHref())
            ASSERT_TRUE(window->BeforeNavigate(QStringLiteral("vantis:") + path));
        else
            openPath(path);
        window->Action(QStringLiteral("acPrintPreview"))->trigger();
        settle();
        ASSERT_TRUE(window->IsPreviewShown());
        const bool landscape = window->PreviewPage()->Preview()->Landscape();
        EXPECT_EQ(pageSetup(false), landscape) << "取消 keeps the paper";
        EXPECT_EQ(pageSetup(true), !landscape);
        EXPECT_EQ(scripted, 2);
        window->ClosePreview();
    }
    units->Program()->SetDialogAnswerer(answerer.get());
}

} // namespace
