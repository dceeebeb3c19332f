// Transfers and quotations entered from the main window as a dealer enters them: the "调拨单" and
// "报价单" buttons open the forms, the checks refuse what cannot be stored, a posted transfer
// moves stock between the rooms' stock lists and voiding it from its page moves it back; a
// quotation keeps its discount when reopened, and a sales issue takes its lines over by number.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "forms/documents/MoveWareForm.h"
#include "forms/documents/QuotationForm.h"
#include "forms/documents/TradeForm.h"
#include "framework/comm/DocumentIntf.h"
#include "framework/comm/MasterDataIntf.h"
#include "widgets/AdvDrawGrid.h"
#include "widgets/ElementEdit.h"
#include "widgets/FmProgress.h"
#include "widgets/IntEdit.h"
#include "widgets/WareLineGrid.h"
#include "widgets/cellview/CellView.h"
#include "masterdata/StoreRoom.h"
#include "shell/EmbedWeb.h"
#include "support/windows/FormInput.h"
#include "support/windows/GridInput.h"
#include "support/windows/InputHelpers.h"
#include "support/windows/MainWindowFixture.h"

using namespace zq;

namespace {

// Fixture that stands in for the dealer: a test opens a book, calls fillBook for the stock, then
// sets a runner on TFmVoucher and clicks a button of the main window. The click opens the form,
// the runner works it in place of a user, and the checks after the click read the database, the
// page or the lists. postTransfer and stockListed use the GUIDs that fillBook leaves in the
// fields, so fillBook has to come first.
class TransferQuotationFormTest : public zq::test::MainWindowFixture
{
protected:
    void TearDown() override
    {
        // The runner is static state of TFmVoucher and the tests' lambdas capture their locals by
        // reference. Those locals are gone by now, so the runner is dropped before the base class
        // takes the window down.
        TFmVoucher::SetRunner({});
        MainWindowFixture::TearDown();
    }
    // A customer, the part A-1 (in 8, out 15), a second store room, and five of A-1 received
    // into the first room at 8.
    void fillBook()
    {
        exec(QStringLiteral("insert into ECustomer (IID,PathIID,CustomerName,SerialCode) values ('%1','%2',"
                            "'湘江机械','C-01')")
                 .arg(Guid::create().toString(), GUID_ModuleCustomer.toString()));
        ware = Guid::create();
        exec(QStringLiteral("insert into EWare (IID,PathIID,SerialCode,WareName,UnitName,InPrice,OutPrice) "
                            "values ('%1','%2','A-1','机油滤清器','个',8,15)")
                 .arg(ware.toString(), GUID_ModuleWare.toString()));
        // The second room gets its GUID here so that it can be told apart from the room that the
        // book already has.
        room2 = Guid::create();
        exec(QStringLiteral("insert into EStoreRoom (IID,StoreRoomName) values ('%1','二号库')")
                 .arg(room2.toString()));
        auto zq = query<IZqAccountBookElement>(window->GetAccountBook());
        Ref<IInterfaceList> rooms = zq->GetStoreRooms();
        // The fixture needs a source and a target, so the book must list at least one room besides
        // the one just inserted.
        ASSERT_TRUE(rooms && rooms->GetCount() >= 2);
        room1 = query<IStoreRoomElement>(rooms->Get(0))->GetID();
        // The order of the room list is not relied on. If the inserted room comes first, the other
        // one at index 1 becomes the source room.
        if (room1 == room2)
            room1 = query<IStoreRoomElement>(rooms->Get(1))->GetID();
        // The stock is written straight into RWareIn, with a fresh GUID as its origin and no
        // provider, so no receipt document stands behind it. These five pieces at 8 are the base
        // of the later figures: two moved are worth 16 and leave three.
        exec(QStringLiteral(
                 "insert into RWareIn (IID,ComeFrom,WareIID,Amount,PerPrice,StoreRoomIID,ProviderIID,"
                 "VrDate) values ('%1','%2','%3',5,8,'%4','%5','2024-01-01 00:00:00.000')")
                 .arg(Guid::create().toString(), Guid::create().toString(), ware.toString(), room1.toString(),
                      GUID_NULL.toString()));
    }
    // Two of A-1 moved to the second room through the transfer form, posted.
    void postTransfer()
    {
        // The form's room boxes are set by caption. The first room's name comes from the book and
        // not from this fixture, so it is looked up by GUID.
        const QString from =
            query<IElement>(query<IZqAccountBookElement>(window->GetAccountBook())->GetStoreRoom(room1))
                ->GetCaption();
        // The runner only takes effect when the button below is clicked; the form is then handed
        // to it in place of a user.
        TFmVoucher::SetRunner([&](TFmVoucher &form) {
            auto &f = dynamic_cast<TFmMoveWare &>(form);
            input::selectRoom(f.EFromStoreRoom, from);
            input::selectRoom(f.EToStoreRoom, QStringLiteral("二号库"));
            input::typeInCell(f.Grid, 1, 1, QStringLiteral("A-1"));
            input::typeInCell(f.Grid, input::lineColumn(f.Lines().get(), QStringLiteral("数量")), 1,
                              QStringLiteral("2"));
            // Whatever the typing has put in the event queue is handled here, before OK looks at
            // the lines.
            QApplication::processEvents();
            // The answer has to be queued before OkClicked, because the question is asked inside
            // that call.
            answerer->QueueMessageBox(IDOK);
            f.OkClicked();
        });
        input::click(newButton("acMoveWare"));
        // The lambda holds a reference to the local caption, so it must not outlive this method. A
        // test that opens a form afterwards sets its own runner.
        TFmVoucher::SetRunner({});
        // Status 0 is what a posted transfer shows; after voiding the tests expect -5. A failed
        // ASSERT leaves just this helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(value(QStringLiteral("select Status from VMoveWare")).toInt(), 0);
    }
    // The main window's 编辑 menu as it opens: its 作废 command.
    QAction *editMenuInvalidate()
    {
        // The menu is found by its title among all descendants of the window, so the title must
        // match to the letter, with its accelerator.
        for (QMenu *edit : window->findChildren<QMenu *>())
            if (edit->title() == QStringLiteral("编辑(&E)")) {
                // The menu is not really opened here, so its signal is emitted by hand to let the
                // handlers bring the actions up to date. The enabled state read afterwards belongs
                // to this moment; callers fetch the action again after each change of selection or
                // page.
                emit edit->aboutToShow();
                for (QAction *a : edit->actions())
                    if (a->text() == QStringLiteral("作废(&D)"))
                        return a;
            }
        // ADD_FAILURE records the failure but does not stop the test, so callers must check the
        // returned pointer before they use it.
        ADD_FAILURE() << "no 作废 in the 编辑 menu";
        return nullptr;
    }
    // The quantity of A-1 that the room's stock list shows, 0 when it lists no row of it.
    double stockListed(const Guid &room)
    {
        // The path goes from the store room module to one room and then to its stock list folder.
        // Following it moves the main window, so a caller that needs its former page has to
        // navigate again.
        const QString path =
            QStringLiteral("%1.items[%2].folders[%3]")
                .arg(GUID_ModuleStoreRoom.toString(), room.toString(), GUID_StoreRoomStockList.toString());
        // EXPECT is used because ASSERT returns without a value and does not compile in a method
        // that returns double. The code after it therefore has to cope with a null list: the loop
        // is skipped and 0 comes back with the failure already recorded.
        EXPECT_TRUE(navigate(path));
        Ref<ICollection> list = query<ICollection>(current());
        EXPECT_TRUE(list);
        Ref<IInterfaceList> items = list ? list->GetItems() : Ref<IInterfaceList>();
        for (int i = 0; items && i < items->GetCount(); ++i) {
            Ref<IListItem> row = query<IListItem>(items->Get(i));
            // Columns are found by caption, so their order in the list does not matter. A row that
            // lacks either caption keeps -1 and is passed over.
            int code = -1, qty = -1;
            for (int c = 0; row && c < row->GetColCount(); ++c) {
                if (row->GetColCaption(c) == QStringLiteral("配件编号"))
                    code = c;
                if (row->GetColCaption(c) == QStringLiteral("存量"))
                    qty = c;
            }
            // The first row with the code decides; quantities of several rows are not added up.
            if (row && code >= 0 && qty >= 0 && row->GetColValue(code).toString() == QStringLiteral("A-1"))
                return row->GetColValue(qty).toDouble();
        }
        return 0;
    }

    // Filled by fillBook: the part A-1, the room that holds the five pieces, and the added room
    // 二号库. Google Test builds a new fixture for each test, so nothing carries over between tests.
    Guid ware, room1, room2;
};

// The whole form part runs in one opening: a refused OK leaves the form up, so the runner mends
// one fault after another until the posting goes through. The stock lists are then read twice,
// after the posting and after the voiding.
TEST_F(TransferQuotationFormTest, TransferIsCheckedPostedShownInTheRoomsAndVoided)
{
    ASSERT_TRUE(openNewBook());
    ASSERT_NO_FATAL_FAILURE(fillBook());
    window->show();
    QPushButton *button = newButton("acMoveWare");
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isEnabled());
    const QString from =
        query<IElement>(query<IZqAccountBookElement>(window->GetAccountBook())->GetStoreRoom(room1))
            ->GetCaption();

    // Counts the runner's calls. Without the check after the click, a form that did not open would
    // skip every expectation in the lambda and the test could still pass that part.
    int shown = 0;
    TFmVoucher::SetRunner([&](TFmVoucher &form) {
        ++shown;
        auto &f = dynamic_cast<TFmMoveWare &>(form);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("调拨单"));
        EXPECT_EQ(f.LDate->text(), QStringLiteral("调库日期"));
        EXPECT_FALSE(f.EPartner->isVisible()) << "a transfer has no counterpart";
        EXPECT_FALSE(f.ESN->text().isEmpty());
        // Both rooms start on the first one: refused before anything else.
        input::selectRoom(f.EFromStoreRoom, from);
        // The line list is still empty here as well, yet the message is about the rooms, which
        // fixes the order of the checks. Once the rooms differ, the next OK gets as far as the
        // empty list.
        input::selectRoom(f.EToStoreRoom, from);
        f.OkClicked();
        EXPECT_EQ(f.BalloonText, QStringLiteral("源库房和目标库房不能相同。"));
        input::selectRoom(f.EToStoreRoom, QStringLiteral("二号库"));
        f.OkClicked();
        EXPECT_EQ(f.BalloonText, QStringLiteral("配件清单无条目或配件数量为0。"));
        input::typeInCell(f.Grid, 1, 1, QStringLiteral("A-1"));
        // The quantity column is looked up by caption, while the part number is typed into column
        // 1 directly.
        const int qty = input::lineColumn(f.Lines().get(), QStringLiteral("数量"));
        // Entering the part number has moved the current cell on by itself; nothing in the test
        // moved it.
        EXPECT_EQ(f.Grid->Col(), qty) << "the quantity is next";
        input::typeInCell(f.Grid, qty, 1, QStringLiteral("2"));
        QApplication::processEvents();
        // The totals are brought up to date by a direct call before the label is read: 2 x 8 = 16.
        f.UpdateLineTotals();
        EXPECT_EQ(f.LbSum->text(), QStringLiteral("16")) << "2 at the weighted purchase price 8";
        input::grabToPng(&f, QStringLiteral("transfer-form.png"));
        // OK asks before posting; cancelled, the form stays.
        answerer->QueueMessageBox(IDCANCEL);
        // The cancelled question must leave the lines as they are, since the second OK below posts
        // the same entry without any retyping.
        f.OkClicked();
        EXPECT_TRUE(f.isVisible());
        answerer->QueueMessageBox(IDOK);
        f.OkClicked();
    });
    // The click comes back after the form has been dealt with, so the counter and the database can
    // be checked right away.
    input::click(button);
    EXPECT_EQ(shown, 1);
    ASSERT_FALSE(answerer->Asked.isEmpty());
    EXPECT_EQ(answerer->Asked.back().Caption, QStringLiteral("调拨单"));
    EXPECT_EQ(value(QStringLiteral("select Status from VMoveWare")).toInt(), 0);
    // The fixture put stock into the first room alone, so the one row found here for the second
    // room was written by the posting of the single line.
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from RWareIn where StoreRoomIID='%1'").arg(room2.toString()))
            .toInt(),
        1);
    // 5 - 2 = 3 stay in the first room and 2 arrive in the second; the total of five is unchanged.
    EXPECT_EQ(stockListed(room1), 3);
    EXPECT_EQ(stockListed(room2), 2);

    // Its page, then voided from it: the stock goes back.
    const QString path = QStringLiteral("%1.items[%2]")
                             .arg(GUID_MoveWareManager.toString(),
                                  value(QStringLiteral("select IID from VMoveWare")).toString());
    ASSERT_TRUE(navigate(path));
    EXPECT_FALSE(window->IsListPageShown());
    input::grabToPng(window.get(), QStringLiteral("transfer-page.png"));
    const QString page = window->EmbedWB()->toPlainText();
    EXPECT_TRUE(page.contains(QStringLiteral("总金额16"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("二号库"))) << page.toStdString();
    // As with posting, the answer is queued first because the command asks its question before it
    // returns.
    answerer->QueueMessageBox(IDYES);
    ASSERT_NO_FATAL_FAILURE(pageCommand(QStringLiteral("作废(&D)")));
    // Voiding keeps the row and changes its status, so the document can still be read from
    // VMoveWare.
    EXPECT_EQ(value(QStringLiteral("select Status from VMoveWare")).toInt(), -5);
    EXPECT_EQ(stockListed(room1), 5);
    EXPECT_EQ(stockListed(room2), 0);
}

// Twelve parts chosen at once fill twelve lines from the current one under the progress window,
// which names what it does as the transfer form does.
TEST_F(TransferQuotationFormTest, ManyPartsChosenAtOnceFillTheTransferUnderItsProgressTexts)
{
    ASSERT_TRUE(openNewBook());
    ASSERT_NO_FATAL_FAILURE(fillBook());
    QStringList batch;
    for (int i = 0; i < 12; ++i)
        batch << QStringLiteral("insert into EWare (IID,PathIID,SerialCode,WareName,UnitName,InPrice) values "
                                "('%1','%2','M-%3','密封圈%3','个',2)")
                     .arg(Guid::create().toString(), GUID_ModuleWare.toString())
                     .arg(i, 2, 10, QLatin1Char('0'));
    // The twelve inserts run as one batch. The number is padded to two digits, so the codes go
    // from M-00 to M-11, and the same number also ends each part's name.
    exec(batch);
    window->show();
    Ref<IInterface> parts = window->GetAccountBook()->ResolvePath(GUID_ModuleWare.toString());
    auto filter = query<IFilterAble>(parts);
    ASSERT_TRUE(filter);
    Ref<IInterfaceList> hits;
    filter->Filter(QStringLiteral("M-"), nullptr, hits);
    ASSERT_TRUE(hits);
    // A-1 from the fixture does not match the text, so the hits are exactly the twelve parts. The
    // later count of filled lines rests on this number.
    ASSERT_EQ(hits->GetCount(), 12);

    // What the progress window says while it is shown.
    QStringList said;
    // With an interval of 0 the timer fires whenever the event loop has nothing else to do. It can
    // therefore see the progress window only if the filling turns the event loop while that window
    // is up. The text list is declared before the timer, so it outlives the handler that writes to
    // it.
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // The progress window belongs to the code under test, so it is searched for among the
        // top-level widgets. Each different text is noted once, however often the timer fires.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = dynamic_cast<TFmProgress *>(w);
                p && p->isVisible() && !said.contains(p->Linfo()->text()))
                said << p->Linfo()->text();
    });
    int filled = 0;
    TFmVoucher::SetRunner([&](TFmVoucher &form) {
        auto &f = dynamic_cast<TFmMoveWare &>(form);
        // Selecting by "M-" matches many parts and would ask the user to choose; the queued
        // selection answers with all twelve hits.
        answerer->QueueSelection(hits);
        watch.start();
        ASSERT_TRUE(f.SelectWares(QStringLiteral("M-")));
        watch.stop();
        // Line indexes start at 0 here, whereas the first line in the grid is row 1. A line counts
        // only when it really holds a part.
        for (int i = 0; i < 12; ++i)
            if (Ref<IWareRow> line = WareLineAt(f.Lines().get(), i); line && line->GetWare())
                ++filled;
        // The filled form is given up, so no transfer is posted by this test.
        form.reject();
    });
    input::click(newButton("acMoveWare"));
    EXPECT_EQ(filled, 12);
    // An empty list would let the loop below pass without checking anything, so it is ruled out
    // first.
    ASSERT_FALSE(said.isEmpty());
    for (const QString &text : said)
        EXPECT_EQ(text, QStringLiteral("导入配件数据\\ 正在导入"));
}

// Three forms follow one another: a new quotation, the same one edited, and a sales issue that
// uses it. Each step sets its own runner, while the counter runs on from 1 to 3 and the number
// noted in the first step is what the third one looks up.
TEST_F(TransferQuotationFormTest, QuotationKeepsItsDiscountAndAnIssueTakesItsLinesOver)
{
    ASSERT_TRUE(openNewBook());
    ASSERT_NO_FATAL_FAILURE(fillBook());
    exec(QStringLiteral("insert into EProvider (IID,PathIID,ProviderName,SerialCode) values ('%1','%2',"
                        "'华南配件','P-01')")
             .arg(Guid::create().toString(), GUID_ModuleProvider.toString()));
    window->show();
    int shown = 0;
    QString number;
    TFmVoucher::SetRunner([&](TFmVoucher &form) {
        ++shown;
        auto &f = dynamic_cast<TFmQuotation &>(form);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("报价单"));
        EXPECT_FALSE(f.EIsDraft->isVisible()) << "no drafts";
        number = f.ESN->text();
        EXPECT_FALSE(number.isEmpty());
        f.OkClicked();
        EXPECT_EQ(f.BalloonText, QStringLiteral("[客户]不能为空。\r\n点击 客户... 标签按钮可进行选择输入。"));
        // A provider as counterpart: the price rule reads as the form's other rules do.
        ASSERT_TRUE(f.ChoosePartner(QStringLiteral("华南"), GUID_ModuleProvider));
        // The kind of counterpart decides the price rule: for a provider it is the latest purchase
        // price. The customer is chosen next and before any line is typed, so the line below is
        // priced at 15 and not at 8.
        EXPECT_EQ(f.LbPriceRate->text(), QStringLiteral("单价=最新进价"));
        ASSERT_TRUE(f.ChoosePartner(QStringLiteral("湘江")));
        input::typeInCell(f.Grid, 1, 1, QStringLiteral("A-1"));
        input::typeInCell(f.Grid, input::lineColumn(f.Lines().get(), QStringLiteral("数量")), 1,
                          QStringLiteral("10"));
        // The percentage is what remains to be paid, not what is taken off: 90 of 150 gives 135.
        f.EPercent->SetValue(90);
        f.UpdateMoney();
        EXPECT_EQ(f.LbSum->text(), QStringLiteral("150")) << "10 at the reference sale price 15";
        EXPECT_EQ(f.EPayAbleAmount->text(), QStringLiteral("135"));
        input::grabToPng(&f, QStringLiteral("quotation-form.png"));
        f.OkClicked();
    });
    input::click(newButton("AcQuotation"));
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(answerer->Asked.isEmpty()) << "a quotation is stored without a question";
    EXPECT_EQ(value(QStringLiteral("select Status from VQuotation")).toInt(), 0);
    // The stored amount is the one after the discount.
    EXPECT_EQ(value(QStringLiteral("select WareAmount from VQuotation")).toDouble(), 135);
    // A quotation moves no stock, so no outgoing row may exist.
    EXPECT_EQ(value(QStringLiteral("select count(*) from RWareOut")).toInt(), 0);

    // Reopened from its page, it shows the discount its amounts carry and keeps them.
    const QString path = QStringLiteral("%1.items[%2]")
                             .arg(GUID_QuotationManager.toString(),
                                  value(QStringLiteral("select IID from VQuotation")).toString());
    ASSERT_TRUE(navigate(path));
    input::grabToPng(window.get(), QStringLiteral("quotation-page.png"));
    const QString page = window->EmbedWB()->toPlainText();
    EXPECT_TRUE(page.contains(QStringLiteral("总金额135 =0.90 * 150"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("客户:湘江机械"))) << page.toStdString();
    TFmVoucher::SetRunner([&](TFmVoucher &form) {
        ++shown;
        auto &f = dynamic_cast<TFmQuotation &>(form);
        // The stored amounts must lead back to the percentage: 135 of 150 is 90.
        EXPECT_EQ(f.EPercent->Value(), 90);
        EXPECT_FALSE(f.ESN->isEnabled());
        EXPECT_EQ(f.BtOK->text(), QStringLiteral("修改"));
        EXPECT_EQ(f.EPartner->text(), QStringLiteral("湘江机械"));
        // Saved again without a change. Were the discount applied to the stored amount a second
        // time, 135 would turn into 121.5, which the amount check after the command would show.
        f.OkClicked();
    });
    ASSERT_NO_FATAL_FAILURE(pageCommand(QStringLiteral("编辑(&E)")));
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(value(QStringLiteral("select WareAmount from VQuotation")).toDouble(), 135);
    // The number field is locked while editing, and the document must still carry the number it
    // was first given.
    EXPECT_EQ(value(QStringLiteral("select SN from VQuotation")).toString(), number);

    // A sales issue takes the quotation over by its number: lines, customer and discount.
    TFmVoucher::SetRunner([&](TFmVoucher &form) {
        ++shown;
        auto &f = dynamic_cast<TFmTradeVoucher &>(form);
        // The button stays disabled until a number is entered. Qt ignores click() on a disabled
        // button, so the balloon below also shows that setting the text enabled it.
        EXPECT_FALSE(f.BVerifyQuotation->isEnabled());
        f.EQuotation->setText(QStringLiteral("no-such"));
        f.BVerifyQuotation->click();
        EXPECT_EQ(f.BalloonTitle, QStringLiteral("数据无效"));
        // A number that is not found must leave the issue's counterpart empty.
        EXPECT_FALSE(f.EPartner->HasElement());
        f.EQuotation->setText(number);
        ASSERT_TRUE(f.BVerifyQuotation->isEnabled());
        f.BVerifyQuotation->click();
        EXPECT_EQ(f.EPartner->text(), QStringLiteral("湘江机械"));
        EXPECT_EQ(f.EPercent->Value(), 90);
        f.UpdateMoney();
        EXPECT_EQ(f.LbSum->text(), QStringLiteral("150"));
        input::grabToPng(&f, QStringLiteral("issue-from-quotation.png"));
        // The menu's action is triggered directly, without opening the menu. Saving as a draft is
        // enough here, since the test looks at the amounts stored with the issue and not at stock.
        for (QAction *a : f.SaveMenu->actions())
            if (a->text() == QStringLiteral("存为草稿(&D)"))
                a->trigger();
    });
    input::click(newButton("acOutStoreRoom"));
    EXPECT_EQ(shown, 3);
    // The issue keeps both figures, 150 before the discount and 135 after it.
    EXPECT_EQ(value(QStringLiteral("select WareAmountbeforeDiscount from VOutStoreRoom")).toDouble(), 150);
    EXPECT_EQ(value(QStringLiteral("select WareAmount from VOutStoreRoom")).toDouble(), 135);
    EXPECT_EQ(value(QStringLiteral("select WareAmount from VQuotation")).toDouble(), 135)
        << "the quotation is not changed by its use";
}

// 取消 on a quotation without changes closes it at once; with a customer and a line it asks
// "放弃所做的修改吗?": 否 keeps the form with its lines, 是 closes it and nothing is stored.
// The total beside the lines follows each change of them at once, with no turn of the event loop
// in between: a quantity typed, then the line deleted; the line shown follows the current cell.
TEST_F(TransferQuotationFormTest, TotalsFollowTheLinesAtOnce)
{
    ASSERT_TRUE(openNewBook());
    ASSERT_NO_FATAL_FAILURE(fillBook());
    window->show();
    // One row for each kind of document that shares the line grid. All three get the same two
    // pieces of A-1; the totals differ because the transfer values them at 8 and the other two at
    // 15.
    struct Case
    {
        const char *button;
        const char *partner; // null: the kind has none
        QString total;       // of two A-1
    } const cases[] = {
        {"acMoveWare", nullptr, QStringLiteral("16")}, // at the weighted purchase price 8
        {"AcQuotation", "湘江", QStringLiteral("30")}, // at the reference sale price 15
        {"acOutStoreRoom", "湘江", QStringLiteral("30")},
    };
    for (const Case &c : cases) {
        int shown = 0;
        TFmVoucher::SetRunner([&](TFmVoucher &form) {
            ++shown;
            // The cast goes to the class that the three forms have in common, so one runner can
            // serve them all.
            auto &f = dynamic_cast<TFmLinesVoucher &>(form);
            if (c.partner) {
                ASSERT_TRUE(f.ChoosePartner(QString::fromUtf8(c.partner)));
            }
            input::typeInCell(f.Grid, 1, 1, QStringLiteral("A-1"));
            // This variant of the typing helper is used so that no event is processed between the
            // entry and the check; otherwise a total updated late would pass as well.
            input::typeInCellNow(f.Grid, input::lineColumn(f.Lines().get(), QStringLiteral("数量")), 1,
                                 QStringLiteral("2"));
            EXPECT_EQ(f.LbSum->text(), c.total) << c.button;
            ASSERT_TRUE(f.Grid->MoveTo(1, 2));
            // The line label is not visible on every form, so its text is checked just where it is
            // shown.
            if (f.LbLine->isVisible()) {
                EXPECT_EQ(f.LbLine->text(), QStringLiteral("第2行")) << c.button;
            }
            // Deleting acts on the current row, so the cell goes back to the filled line first.
            // From row 2 the total would stay as it was.
            ASSERT_TRUE(f.Grid->MoveTo(1, 1));
            f.Grid->DeleteRows();
            EXPECT_EQ(f.LbSum->text(), QStringLiteral("0")) << c.button;
            // Nothing is stored, so the next kind of document starts from the same stock and
            // prices.
            form.reject();
        });
        input::click(newButton(c.button));
        EXPECT_EQ(shown, 1) << c.button;
    }
}

TEST_F(TransferQuotationFormTest, CancelOnAFilledQuotationAsksBeforeTheLinesAreGivenUp)
{
    ASSERT_TRUE(openNewBook());
    ASSERT_NO_FATAL_FAILURE(fillBook());
    window->show();
    int shown = 0;
    TFmVoucher::SetRunner([&](TFmVoucher &f) {
        ++shown;
        // No answer is queued for this click, and the list of questions is checked to be empty
        // after the form has closed.
        f.BtCancel->click();
        EXPECT_FALSE(f.isVisible()) << "nothing changed: closed without a question";
    });
    input::click(newButton("AcQuotation"));
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(answerer->Asked.isEmpty());

    TFmVoucher::SetRunner([&](TFmVoucher &form) {
        ++shown;
        auto &f = dynamic_cast<TFmQuotation &>(form);
        ASSERT_TRUE(f.ChoosePartner(QStringLiteral("湘江")));
        input::typeInCell(f.Grid, 1, 1, QStringLiteral("A-1"));
        input::typeInCell(f.Grid, input::lineColumn(f.Lines().get(), QStringLiteral("数量")), 1,
                          QStringLiteral("10"));
        QApplication::processEvents();
        answerer->QueueMessageBox(IDNO);
        f.BtCancel->click();
        // ASSERT is needed here because the next line reads the first entry of the list.
        ASSERT_EQ(answerer->Asked.size(), 1);
        EXPECT_EQ(answerer->Asked[0].Text, QStringLiteral("放弃所做的修改吗?"));
        EXPECT_TRUE(f.isVisible()) << "否 keeps the form";
        EXPECT_EQ(f.EPartner->text(), QStringLiteral("湘江机械"));
        EXPECT_EQ(f.Lines()->GetTotalNumber(), 10.0f) << "and its line";
        // Pictures of the kept form at a small and a large size; no expectation depends on them.
        for (const QSize size : {QSize(1024, 600), QSize(1920, 1080)}) {
            f.resize(size);
            QApplication::processEvents();
            input::grabToPng(&f, QStringLiteral("quotation-cancel-kept-%1.png").arg(size.width()));
        }
        answerer->QueueMessageBox(IDYES);
        f.BtCancel->click();
        // The list of questions was not cleared in between, so the second question brings it to
        // two. This shows that answering 否 once does not silence the question.
        EXPECT_EQ(answerer->Asked.size(), 2);
        EXPECT_FALSE(f.isVisible()) << "是 closes it";
    });
    input::click(newButton("AcQuotation"));
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(value(QStringLiteral("select count(*) from VQuotation")).toInt(), 0);
}

// 作废 of a posted transfer from its list: in the row's right-click menu and in the 编辑 menu,
// enabled while the document may be voided; voided from the 编辑 menu, its page offers it disabled.
TEST_F(TransferQuotationFormTest, ListRowAndEditMenuOfferInvalidateAsTheStateAllows)
{
    ASSERT_TRUE(openNewBook());
    ASSERT_NO_FATAL_FAILURE(fillBook());
    window->show();
    ASSERT_NO_FATAL_FAILURE(postTransfer());
    // This month's transfers.
    ASSERT_TRUE(navigate(GUID_MoveWareManager.toString() +
                         QStringLiteral(".folders[{F6713997-35CB-450B-A20D-6274EBC80225}]")));
    ASSERT_TRUE(window->IsListPageShown());
    zq::TCellView *cells = listView();
    ASSERT_EQ(cells->model()->rowCount(), 1);
    // The point to click is taken from the cell's own rectangle, a little in from its left edge
    // and halfway down, so it hits the row whatever its height.
    const QRect r = cells->visualRect(cells->model()->index(0, 0));
    const QPoint onRow(r.left() + 8, r.center().y());
    const auto rowInvalidate = [&] {
        // Starting from -1 keeps a missing command apart from a disabled one, which a plain bool
        // could not do.
        int state = -1; // -1 missing, 0 disabled, 1 enabled
        rightClick(cells->viewport(), onRow, [&](QMenu *menu) {
            for (QAction *a : menu->actions())
                if (a->text() == QStringLiteral("作废(&D)"))
                    state = a->isEnabled() ? 1 : 0;
        });
        return state;
    };
    // Checked before any left click, so the row's menu must work without the row having been
    // chosen first.
    EXPECT_EQ(rowInvalidate(), 1);
    // The 编辑 menu goes by the chosen row, so the row is selected before the menu is read.
    input::mouseClick(cells->viewport(), Qt::LeftButton, Qt::NoModifier, onRow);
    QApplication::processEvents();
    QAction *invalidate = editMenuInvalidate();
    ASSERT_TRUE(invalidate);
    EXPECT_TRUE(invalidate->isEnabled());
    for (const QSize size : {QSize(1024, 600), QSize(1920, 1080)}) {
        window->resize(size);
        QApplication::processEvents();
        input::grabToPng(window.get(), QStringLiteral("transfer-list-%1.png").arg(size.width()));
    }

    answerer->QueueMessageBox(IDYES);
    // A disabled QAction ignores trigger(), so the check above that it is enabled is also what
    // makes this step meaningful.
    invalidate->trigger();
    QApplication::processEvents();
    EXPECT_EQ(value(QStringLiteral("select Status from VMoveWare")).toInt(), -5);
    EXPECT_EQ(cells->model()->rowCount(), 0) << "the month's list leaves voided transfers out";
    // The list is empty now, so the menu is read again to see that the command has followed the
    // loss of the row.
    invalidate = editMenuInvalidate();
    ASSERT_TRUE(invalidate);
    EXPECT_FALSE(invalidate->isEnabled()) << "no row chosen";

    // The voided transfer's page: not voided twice.
    ASSERT_TRUE(navigate(QStringLiteral("%1.items[%2]")
                             .arg(GUID_MoveWareManager.toString(),
                                  value(QStringLiteral("select IID from VMoveWare")).toString())));
    EXPECT_FALSE(window->IsListPageShown());
    invalidate = editMenuInvalidate();
    ASSERT_TRUE(invalidate);
    EXPECT_FALSE(invalidate->isEnabled());
}

// A clerk who may look at and enter transfers but not change them (no bit 2 of the transfer
// right) is offered 作废 disabled, in the row's right-click menu and in the 编辑 menu. Whatever
// pop-up or modal box is still open after a few seconds is closed and counted, so a box that nobody
// answers fails the test rather than hanging it.
TEST_F(TransferQuotationFormTest, ListRowAndEditMenuOfferInvalidateDisabledWithoutTheRight)
{
    ASSERT_TRUE(openNewBook());
    ASSERT_NO_FATAL_FAILURE(fillBook());
    window->show();
    // The transfer is posted before the logout, under the first user, so the clerk finds a
    // document he did not need to enter himself.
    ASSERT_NO_FATAL_FAILURE(postTransfer());
    // The right is stored as a sum of bits under the GUID of the transfer right. 3 is binary 011,
    // so bits 0 and 1 are set and bit 2, worth 4, is missing.
    exec(QStringLiteral(
             "insert into Audit (IID, UserName, NikeName, PassWrd, MD5PassWrd, AuthorityXML, Comments, "
             "Status) values ('%1', 'clerk', '营业员', '', 'd41d8cd98f00b204e9800998ecf8427e', "
             "'<__AuthorityElements><%2>3</%2></__AuthorityElements>', '', 0)")
             .arg(Guid::create().toString(), QStringLiteral("{B1A89666-FB75-4804-A405-1D70A556A902}")));

    // Started before the logout so that the new login is watched over too, not just the menus.
    closeWhatIsLeftOpen();

    window->Logout();
    // The name has to be set before the book is opened again, because the login takes place in
    // that call.
    userName = QStringLiteral("clerk");
    window->OpenJetFileAndLogin(dir.filePath(QStringLiteral("a.wdb")));
    ASSERT_TRUE(window->GetAccountBook());
    Ref<IAccountElement> clerk = window->GetAccountBook()->GetLoginUser();
    ASSERT_TRUE(clerk);
    // Makes sure that the clerk is really logged in; under the first user the checks below would
    // be about the wrong rights.
    ASSERT_EQ(clerk->GetUserName(), QStringLiteral("clerk"));
    QApplication::processEvents();
    ASSERT_TRUE(navigate(GUID_MoveWareManager.toString() +
                         QStringLiteral(".folders[{F6713997-35CB-450B-A20D-6274EBC80225}]")));
    ASSERT_TRUE(window->IsListPageShown());
    zq::TCellView *cells = listView();
    ASSERT_EQ(cells->model()->rowCount(), 1);
    const QRect r = cells->visualRect(cells->model()->index(0, 0));
    const QPoint onRow(r.left() + 8, r.center().y());
    int rowState = -1; // -1 missing, 0 disabled, 1 enabled
    const QStringList texts = rightClick(cells->viewport(), onRow, [&](QMenu *menu) {
        for (QAction *a : menu->actions())
            if (a->text() == QStringLiteral("作废(&D)"))
                rowState = a->isEnabled() ? 1 : 0;
    });
    // The command must be there but disabled. If it is missing, the state stays -1, and the menu's
    // texts are printed to show what was offered instead.
    EXPECT_EQ(rowState, 0) << texts.join(' ').toStdString();
    input::mouseClick(cells->viewport(), Qt::LeftButton, Qt::NoModifier, onRow);
    QApplication::processEvents();
    QAction *invalidate = editMenuInvalidate();
    ASSERT_TRUE(invalidate);
    EXPECT_FALSE(invalidate->isEnabled());
    for (const QSize size : {QSize(1024, 600), QSize(1920, 1080)}) {
        window->resize(size);
        QApplication::processEvents();
        input::grabToPng(window.get(), QStringLiteral("transfer-list-clerk-%1.png").arg(size.width()));
    }
    EXPECT_EQ(value(QStringLiteral("select Status from VMoveWare")).toInt(), 0) << "not voided";
    EXPECT_TRUE(leftOpen.isEmpty()) << "left open: " << leftOpen.join(", ").toStdString();
}

// Taken over into an issue, a quotation's discount carries over exactly at every percentage (a
// floating-point quotient cut down lost one: 570 of 1000 gave 56).
TEST_F(TransferQuotationFormTest, EveryPercentageOfAQuotationCarriesOverExactly)
{
    ASSERT_TRUE(openNewBook());
    ASSERT_NO_FATAL_FAILURE(fillBook());
    // A price of 10 and a quantity of 100 give 1000, so one percent is exactly 10 and every
    // percentage from 1 to 100 has a whole amount.
    exec(QStringLiteral("insert into EWare (IID,PathIID,SerialCode,WareName,UnitName,InPrice,OutPrice) "
                        "values ('%1','%2','B-1','火花塞','个',6,10)")
             .arg(Guid::create().toString(), GUID_ModuleWare.toString()));
    window->show();
    QString number;
    TFmVoucher::SetRunner([&](TFmVoucher &form) {
        auto &f = dynamic_cast<TFmQuotation &>(form);
        number = f.ESN->text();
        ASSERT_TRUE(f.ChoosePartner(QStringLiteral("湘江")));
        input::typeInCell(f.Grid, 1, 1, QStringLiteral("B-1"));
        input::typeInCell(f.Grid, input::lineColumn(f.Lines().get(), QStringLiteral("数量")), 1,
                          QStringLiteral("100"));
        f.EPercent->SetValue(57);
        f.OkClicked();
    });
    input::click(newButton("AcQuotation"));
    // This quotation is the pattern for the hundred copies below, hence ASSERT. A copy differs in
    // its GUID, its number and its amount: for p = 57 it is Q57 with 570, while the lines stay
    // worth 1000.
    ASSERT_EQ(value(QStringLiteral("select WareAmount from VQuotation")).toDouble(), 570);
    // One quotation per percentage, each with the same lines worth 1000.
    for (int p = 1; p <= 100; ++p)
        exec(QStringLiteral(
                 "insert into VQuotation(IID,SN,VrDate,Organ_IID,Organ_Type,WareSetXML,WareSetSummary,"
                 "WareAmount,WareNumber,EmployeeName) select '%1','Q%2',VrDate,Organ_IID,Organ_Type,"
                 "WareSetXML,WareSetSummary,%3,WareNumber,EmployeeName from VQuotation where SN='%4'")
                 .arg(Guid::create().toString())
                 .arg(p)
                 .arg(p * 10)
                 .arg(number));

    QMap<int, int> taken; // percentage of the quotation -> the issue's
    // A runner is set on each pass because it reads the current p by reference. If the takeover
    // fails, ASSERT leaves the lambda before the entry is made, and value(p) later gives 0, which
    // matches no percentage.
    for (int p = 1; p <= 100; ++p) {
        TFmVoucher::SetRunner([&](TFmVoucher &form) {
            auto &f = dynamic_cast<TFmTradeVoucher &>(form);
            f.EQuotation->setText(QStringLiteral("Q%1").arg(p));
            ASSERT_TRUE(f.TakeOverQuotation());
            taken[p] = f.EPercent->Value();
            // Just the issue for 57 is saved, so the queries at the end find a single row and need
            // no condition.
            if (p == 57)
                for (QAction *a : f.SaveMenu->actions())
                    if (a->text() == QStringLiteral("存为草稿(&D)"))
                        a->trigger();
        });
        input::click(newButton("acOutStoreRoom"));
    }
    for (int p = 1; p <= 100; ++p)
        EXPECT_EQ(taken.value(p), p);
    // The amounts of the saved issue must agree with the percentage shown in the form: 57 percent
    // of 1000 is 570.
    EXPECT_EQ(value(QStringLiteral("select WareAmount from VOutStoreRoom")).toDouble(), 570);
    EXPECT_EQ(value(QStringLiteral("select WareAmountbeforeDiscount from VOutStoreRoom")).toDouble(), 1000);
}

} // namespace
