// Receipts and issues entered as a dealer enters them in the main window: the "制单" button opens
// the form, the counterpart is typed and taken with Enter, parts go on the lines by their number
// and through the selection dialog, the document is saved as a draft, reopened from its list with
// a double-click and posted; stock and the lists follow, on both engines.
#include <QApplication>
#include <QCheckBox>
#include <QToolButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

#include "forms/documents/TradeForm.h"
#include "framework/comm/DocumentIntf.h"
#include "framework/comm/MasterDataIntf.h"
#include "widgets/AdvDrawGrid.h"
#include "widgets/ElementEdit.h"
#include "widgets/IntEdit.h"
#include "widgets/MoneyEdit.h"
#include "widgets/cellview/CellView.h"
#include "masterdata/RecordHelpers.h"
#include "support/Engine.h"
#include "support/windows/FormInput.h"
#include "support/windows/GridInput.h"
#include "support/windows/InputHelpers.h"
#include "support/windows/MainWindowFixture.h"

using namespace zq;

namespace {

const Guid AllList = Guid::literal("{B725B107-6489-41CE-BDED-604ED0F9ADF4}");
const Guid DraftList = Guid::literal("{82A49161-6C6A-47FE-82E4-571C5A40CD8D}"); // receipts

class DocumentFormTest : public zq::test::MainWindowEngineTest
{
protected:
    void TearDown() override
    {
        TFmVoucher::SetRunner({});
        MainWindowEngineTest::TearDown();
    }

    // A provider, a customer and two parts (A-1 in 8 out 15, B-2 in 4 out 9 with a bar code).
    void fillBook()
    {
        addPartnersAndPart();
        exec(QStringLiteral(
                 "insert into EWare (IID,PathIID,SerialCode,WareName,UnitName,InPrice,OutPrice,BarCode) "
                 "values ('%1','%2','B-2','液压泵','台',4,9,'6901234567892')")
                 .arg(Guid::create().toString(), GUID_ModuleWare.toString()));
    }
    Ref<IInterfaceList> part(const QString &code)
    {
        auto zq = query<IZqAccountBookElement>(window->GetAccountBook());
        auto list = newInterfaceList();
        list->Add(identity(zq->GetWareBySerialCode(code).get()));
        return list;
    }
    void openList(const Guid &manager, const Guid &list = AllList)
    {
        ASSERT_TRUE(window->BeforeNavigate(
            QStringLiteral("vantis:%1.folders[%2]").arg(manager.toString(), list.toString())));
        QApplication::processEvents();
    }
};

TEST_P(DocumentFormTest, ReceiptIsEnteredSavedAsDraftReopenedAndPosted)
{
    ASSERT_TRUE(openEngineBook());
    ASSERT_NO_FATAL_FAILURE(fillBook());
    window->show();
    QPushButton *button = newButton("acInStoreRoom");
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isEnabled());

    int shown = 0;
    TFmVoucher::SetRunner([&](TFmVoucher &form) {
        ++shown;
        auto &f = dynamic_cast<TFmTradeVoucher &>(form);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("入库单"));
        EXPECT_FALSE(f.ESN->text().isEmpty()) << "a new receipt takes the next number";
        EXPECT_EQ(f.EPartner->text(), QStringLiteral("株洲配件厂")) << "the only provider is the default";
        // The checks stop at the first failure: the number before the provider.
        const QString number = f.ESN->text();
        f.ESN->clear();
        f.EPartner->SetElement({});
        f.OkClicked();
        EXPECT_EQ(f.BalloonText,
                  QStringLiteral("[单据编号]不能为空。\r\n点击 单据编号>> 标签按钮可自动生成编号。"));
        f.LSn->click();
        EXPECT_EQ(f.ESN->text(), number);
        f.OkClicked();
        EXPECT_EQ(f.BalloonText,
                  QStringLiteral("[供货商]不能为空。\r\n点击 供货商... 标签按钮可进行选择输入。"));
        // The provider typed and taken with Enter.
        f.EPartner->setFocus();
        f.EPartner->clear();
        input::keyClicks(f.EPartner, QStringLiteral("株洲"));
        input::keyClick(f.EPartner, Qt::Key_Return);
        EXPECT_EQ(f.EPartner->text(), QStringLiteral("株洲配件厂"));
        EXPECT_EQ(f.LbPriceRate->text(), QStringLiteral("单价=最新进价"));
        // Without lines the grid is refused.
        f.OkClicked();
        EXPECT_EQ(f.BalloonTitle, QStringLiteral("数据无效"));
        // A part by its number, three of them; a second through the selection dialog.
        input::typeInCell(f.Grid, 1, 1, QStringLiteral("A-1"));
        EXPECT_EQ(f.Grid->Col(), 5) << "the quantity is next";
        input::typeInCell(f.Grid, 5, 1, QStringLiteral("3"));
        answerer->QueueSelection(part(QStringLiteral("B-2")));
        ASSERT_TRUE(f.Grid->MoveTo(1, 2));
        f.Grid->ShowEditor();
        static_cast<TAdvInplaceEdit *>(f.Grid->InplaceEditor())->EditButtonClick();
        QApplication::processEvents();
        f.UpdateMoney();
        EXPECT_EQ(f.LbSum->text(), QStringLiteral("28")) << "3 x 8 + 1 x 4";
        f.EFreight->setText(QStringLiteral("12.8"));
        f.UpdateMoney();
        EXPECT_EQ(f.EPayAble->text(), QStringLiteral("40.8"));
        input::grabToPng(&f, QStringLiteral("receipt-form.png"));
        input::saveMenu(f, QStringLiteral("存为草稿(&D)"));
    });
    input::click(button);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from VInStoreRoom where Status=-1")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("select WareAmount from VInStoreRoom")).toDouble(), 28);
    EXPECT_EQ(value(QStringLiteral("select Freight from VInStoreRoom")).toDouble(), 12.8);
    EXPECT_EQ(value(QStringLiteral("select count(*) from RWareIn")).toInt(), 0) << "a draft moves no stock";

    // Reopened from the list with a double-click, it shows what was stored, and OK posts it after
    // the question.
    ASSERT_NO_FATAL_FAILURE(openList(GUID_InStoreRoomManager, DraftList));
    ASSERT_EQ(window->LView()->GetItemCount(), 1);
    TFmVoucher::SetRunner([&](TFmVoucher &form) {
        ++shown;
        auto &f = dynamic_cast<TFmTradeVoucher &>(form);
        EXPECT_FALSE(f.CbContinue->isVisible());
        EXPECT_EQ(f.EPartner->text(), QStringLiteral("株洲配件厂"));
        EXPECT_EQ(f.LbSum->text(), QStringLiteral("28"));
        EXPECT_EQ(f.EPercent->Value(), 100);
        answerer->QueueMessageBox(IDOK);
        f.OkClicked();
    });
    ASSERT_NO_FATAL_FAILURE(doubleClickRow(0));
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(window->LView()->GetItemCount(), 0)
        << "the posted draft leaves the drafts list it was opened from";
    EXPECT_EQ(value(QStringLiteral("select Status from VInStoreRoom")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from RWareIn")).toInt(), 2);
    ASSERT_FALSE(answerer->Asked.isEmpty());
    EXPECT_EQ(answerer->Asked.back().Caption, QStringLiteral("入库录入"));
    // A posted receipt opens as its page.
    ASSERT_NO_FATAL_FAILURE(openList(GUID_InStoreRoomManager));
    ASSERT_NO_FATAL_FAILURE(doubleClickRow(0));
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(window->IsListPageShown());
}

TEST_P(DocumentFormTest, IssueShowsTheStockAndPostsWithoutAskingFromTheDropDown)
{
    ASSERT_TRUE(openEngineBook());
    ASSERT_NO_FATAL_FAILURE(fillBook());
    window->show();
    int shown = 0;
    // Five of A-1 received first.
    TFmVoucher::SetRunner([&](TFmVoucher &form) {
        ++shown;
        auto &f = dynamic_cast<TFmTradeVoucher &>(form);
        ASSERT_TRUE(f.ChoosePartner(QStringLiteral("株洲")));
        input::typeInCell(f.Grid, 1, 1, QStringLiteral("A-1"));
        input::typeInCell(f.Grid, 5, 1, QStringLiteral("5"));
        input::saveMenu(f, QStringLiteral("单据过帐(&P)"));
    });
    input::click(newButton("acInStoreRoom"));
    EXPECT_TRUE(answerer->Asked.isEmpty()) << "the drop-down posts without the question";
    EXPECT_EQ(value(QStringLiteral("select count(*) from RWareIn")).toInt(), 1);

    TFmVoucher::SetRunner([&](TFmVoucher &form) {
        ++shown;
        auto &f = dynamic_cast<TFmTradeVoucher &>(form);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("出库单"));
        ASSERT_TRUE(f.ChoosePartner(QStringLiteral("湘江")));
        // A bar code scanned: the part on the line, the cursor on the next line's number.
        input::typeInCell(f.Grid, 1, 1, QStringLiteral("A-1"));
        input::typeInCell(f.Grid, 5, 1, QStringLiteral("2"));
        EXPECT_EQ(f.StockHintOf(0), f.EStoreRoom->currentText() + QStringLiteral(" 存量 5"));
        input::typeInCell(f.Grid, 1, 2, QStringLiteral("6901234567892"));
        EXPECT_EQ(f.Grid->Row(), 3);
        EXPECT_EQ(f.Grid->Col(), 1);
        f.EPercent->SetValue(90);
        f.UpdateMoney();
        EXPECT_EQ(f.LbSum->text(), QStringLiteral("39")) << "2 x 15 + 1 x 9";
        EXPECT_EQ(f.EPayAble->text(), QStringLiteral("35.1"));
        input::grabToPng(&f, QStringLiteral("issue-form.png"));
        // B-2 was never received: the posting names it and goes on after the yes.
        answerer->QueueMessageBox(IDYES);
        input::saveMenu(f, QStringLiteral("单据过帐(&P)"));
        ASSERT_EQ(answerer->Asked.size(), 1);
        EXPECT_TRUE(answerer->Asked.back().Text.contains(QStringLiteral("库存:0  本单数量:1")))
            << answerer->Asked.back().Text.toStdString();
    });
    input::click(newButton("acOutStoreRoom"));
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(value(QStringLiteral("select count(*) from RWareOut")).toInt(), 2);
    EXPECT_EQ(value(QStringLiteral("select WareAmount from VOutStoreRoom")).toDouble(), 35.1);
    EXPECT_EQ(value(QStringLiteral("select WareAmountbeforeDiscount from VOutStoreRoom")).toDouble(), 39);
}

// An issue beyond the room's stock is posted from the form only on a yes to the question naming
// the short line; a no keeps the entry in the form, and the save does not ask again.
TEST_P(DocumentFormTest, AnIssueBeyondTheStockIsPostedOnlyOnYes)
{
    ASSERT_TRUE(openEngineBook());
    ASSERT_NO_FATAL_FAILURE(fillBook());
    window->show();
    TFmVoucher::SetRunner([&](TFmVoucher &form) {
        auto &f = dynamic_cast<TFmTradeVoucher &>(form);
        ASSERT_TRUE(f.ChoosePartner(QStringLiteral("株洲")));
        input::typeInCell(f.Grid, 1, 1, QStringLiteral("A-1"));
        input::typeInCell(f.Grid, 5, 1, QStringLiteral("5"));
        input::saveMenu(f, QStringLiteral("单据过帐(&P)"));
    });
    input::click(newButton("acInStoreRoom"));
    QString room;
    int shown = 0;
    TFmVoucher::SetRunner([&](TFmVoucher &form) {
        ++shown;
        auto &f = dynamic_cast<TFmTradeVoucher &>(form);
        room = f.EStoreRoom->currentText();
        ASSERT_TRUE(f.ChoosePartner(QStringLiteral("湘江")));
        input::typeInCell(f.Grid, 1, 1, QStringLiteral("A-1"));
        input::typeInCell(f.Grid, 5, 1, QStringLiteral("6"));
        answerer->Asked.clear();
        input::saveMenu(f, QStringLiteral("单据过帐(&P)"));
        ASSERT_EQ(answerer->Asked.size(), 1);
        EXPECT_EQ(answerer->Asked.back().Caption, QStringLiteral("过账出库单提示"));
        EXPECT_TRUE(
            answerer->Asked.back().Text.contains(QStringLiteral("库房:%1  库存:5  本单数量:6").arg(room)))
            << answerer->Asked.back().Text.toStdString();
        EXPECT_EQ(f.result(), QDialog::Rejected) << "no: the entry stays in the form";
        answerer->QueueMessageBox(IDYES);
        input::saveMenu(f, QStringLiteral("单据过帐(&P)"));
    });
    input::click(newButton("acOutStoreRoom"));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(answerer->Asked.size(), 2) << "the save did not ask again";
    EXPECT_EQ(value(QStringLiteral("select Status from VOutStoreRoom")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select sum(Amount) from RWareOut")).toDouble(), 6);
}

// A draft reopened and saved without a change keeps every stored figure, whatever mode and
// percentage it was entered with, and shows the payable it was stored with.
TEST_P(DocumentFormTest, ADraftReopenedAndSavedUntouchedKeepsItsFigures)
{
    ASSERT_TRUE(openEngineBook());
    ASSERT_NO_FATAL_FAILURE(fillBook());
    exec(QStringLiteral("insert into EWare (IID,PathIID,SerialCode,WareName,UnitName,InPrice,OutPrice) "
                        "values ('%1','%2','C-3','刹车片','副',9.99,20)")
             .arg(Guid::create().toString(), GUID_ModuleWare.toString()));
    window->show();
    struct Case
    {
        int percent;
        bool roundOff;
        const char *freight, *amount, *storedFreight, *payable;
    };
    // Ten of C-3 at 9.99: a line total of 99.9.
    const Case cases[] = {
        {100, true, "12.8", "99", "12", "111"},      {57, true, "0", "56", "0", "56"},
        {90, false, "3.5", "89.91", "3.5", "93.41"}, {57, false, "0", "56.943", "0", "56.943"},
        {100, false, "0", "99.9", "0", "99.9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1%% %2").arg(c.percent).arg(c.roundOff).toStdString());
        exec(QStringLiteral("delete from VInStoreRoom"));
        TFmVoucher::SetRunner([&](TFmVoucher &form) {
            auto &f = dynamic_cast<TFmTradeVoucher &>(form);
            input::typeInCell(f.Grid, 1, 1, QStringLiteral("C-3"));
            input::typeInCell(f.Grid, 5, 1, QStringLiteral("10"));
            f.EFreight->setText(QString::fromLatin1(c.freight));
            f.EPercent->SetValue(c.percent);
            f.SetRoundOff(c.roundOff);
            input::saveMenu(f, QStringLiteral("存为草稿(&D)"));
        });
        input::click(newButton("acInStoreRoom"));
        auto stored = [&] {
            return QStringList{
                VariantToCurrency(value(QStringLiteral("select WareAmount from VInStoreRoom"))).toString(),
                VariantToCurrency(value(QStringLiteral("select Freight from VInStoreRoom"))).toString()};
        };
        ASSERT_EQ(stored(),
                  (QStringList{QString::fromLatin1(c.amount), QString::fromLatin1(c.storedFreight)}));
        for (int pass = 0; pass < 2; ++pass) {
            TFmVoucher::SetRunner([&](TFmVoucher &form) {
                auto &f = dynamic_cast<TFmTradeVoucher &>(form);
                f.UpdateMoney();
                EXPECT_EQ(f.EPercent->Value(), c.percent);
                EXPECT_EQ(f.BtInt->isChecked(), c.roundOff);
                EXPECT_EQ(f.EPayAble->text(), QString::fromLatin1(c.payable));
                input::saveMenu(f, QStringLiteral("存为草稿(&D)"));
            });
            ASSERT_NO_FATAL_FAILURE(openList(GUID_InStoreRoomManager, DraftList));
            ASSERT_EQ(window->LView()->GetItemCount(), 1);
            ASSERT_NO_FATAL_FAILURE(doubleClickRow(0));
            EXPECT_EQ(stored(),
                      (QStringList{QString::fromLatin1(c.amount), QString::fromLatin1(c.storedFreight)}))
                << "pass " << pass;
        }
    }
    // Amounts no percentage gives (an older program's, or typed into the book) are kept as well.
    // The drafts list was read again after the last save: the change made behind its back shows
    // once the list is refreshed.
    exec(QStringLiteral("update VInStoreRoom set WareAmount=77.77"));
    TFmVoucher::SetRunner([&](TFmVoucher &form) {
        input::saveMenu(dynamic_cast<TFmTradeVoucher &>(form), QStringLiteral("存为草稿(&D)"));
    });
    ASSERT_NO_FATAL_FAILURE(openList(GUID_InStoreRoomManager, DraftList));
    window->Action(QStringLiteral("acRefresh"))->trigger();
    ASSERT_NO_FATAL_FAILURE(doubleClickRow(0));
    EXPECT_EQ(VariantToCurrency(value(QStringLiteral("select WareAmount from VInStoreRoom"))),
              Currency::fromRaw(777700));
}

// Another desk stores a receipt under the number the form shows: the receipt is stored under the
// next number, and the user is told which.
TEST_P(DocumentFormTest, ANumberTakenMeanwhileIsToldWithTheNumberStored)
{
    ASSERT_TRUE(openEngineBook());
    ASSERT_NO_FATAL_FAILURE(fillBook());
    window->show();
    QString shown;
    TFmVoucher::SetRunner([&](TFmVoucher &form) {
        auto &f = dynamic_cast<TFmTradeVoucher &>(form);
        shown = f.ESN->text();
        input::typeInCell(f.Grid, 1, 1, QStringLiteral("A-1"));
        input::typeInCell(f.Grid, 5, 1, QStringLiteral("3"));
        exec(QStringLiteral("insert into VInStoreRoom (IID,SN,Status) values ('%1','%2',-1)")
                 .arg(Guid::create().toString(), shown));
        input::saveMenu(f, QStringLiteral("存为草稿(&D)"));
    });
    input::click(newButton("acInStoreRoom"));
    ASSERT_FALSE(shown.isEmpty());
    const QString stored =
        value(QStringLiteral("select SN from VInStoreRoom where WareAmount=24")).toString();
    EXPECT_EQ(stored.section(QLatin1Char('-'), -1).toInt(), shown.section(QLatin1Char('-'), -1).toInt() + 1);
    ASSERT_FALSE(answerer->Asked.isEmpty());
    EXPECT_EQ(answerer->Asked.back().Text,
              QStringLiteral("单据号%1已被其它单据使用,本入库草稿已保存为单据号%2。").arg(shown, stored));

    // Stored under the number shown, nothing is said.
    answerer->Asked.clear();
    TFmVoucher::SetRunner([&](TFmVoucher &form) {
        auto &f = dynamic_cast<TFmTradeVoucher &>(form);
        input::typeInCell(f.Grid, 1, 1, QStringLiteral("A-1"));
        input::typeInCell(f.Grid, 5, 1, QStringLiteral("1"));
        input::saveMenu(f, QStringLiteral("存为草稿(&D)"));
    });
    input::click(newButton("acInStoreRoom"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from VInStoreRoom")).toInt(), 3);
    EXPECT_TRUE(answerer->Asked.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, DocumentFormTest, zq::test::BothEngines(), zq::test::EngineName);

} // namespace
