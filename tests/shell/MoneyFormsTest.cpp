// Money received and paid, and fund vouchers, as a dealer enters them in the main window on both
// engines: the "制单" buttons open the forms, the counterpart is typed and taken with Enter, the
// checks stop a bad entry, a series keeps what it should; the lists, the pages and the
// counterparts' balances follow. A generated receipt opens as its page with a link to its source;
// a draft opens in its form in edit mode.
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <gtest/gtest.h>

#include "framework/comm/DocumentIntf.h"
#include "framework/comm/MasterDataIntf.h"
#include "widgets/ElementEdit.h"
#include "widgets/MoneyEdit.h"
#include "widgets/cellview/CellView.h"
#include "masterdata/AccountHeading.h"
#include "forms/money/MoneyForm.h"
#include "shell/TaskPanel.h"
#include "support/windows/InputHelpers.h"
#include "support/windows/MainWindowFixture.h"

using namespace zq;
using namespace zq::test;

namespace {

// The folder openList opens when no other is given. The tests use it under two managers, that of
// money received and that of fund vouchers.
const Guid AllMoneyList = Guid::literal("{6F251A4C-3AE9-4B83-B7F1-997FFEB19E28}");

// Each test opens a book on its engine, adds the two counterparts and sets a runner that plays the
// user in the voucher form. Clicking a button or a row then brings up the form and calls the
// runner, once for every form shown. The checks inside a runner prove nothing if it is not called,
// so the tests count the calls and then look at the tables, lists and pages.
class MoneyFormsTest : public MainWindowEngineTest
{
protected:
    void TearDown() override
    {
        // The runner is shared by all voucher forms and refers to local variables of the test that
        // set it, so it must be gone before the next test.
        TFmVoucher::SetRunner({});
        MainWindowEngineTest::TearDown();
    }
    // A customer owing 500 from before and a provider owed 100.
    void fillBook()
    {
        // lit() writes an id as a literal for the SQL text. The opening amounts of 500 and 100 are
        // the starting point of the balance checks, and PathIID places each record directly under
        // its module.
        exec({QStringLiteral("insert into ECustomer (IID,PathIID,CustomerName,SerialCode,ReceiveAble) values "
                             "(%1,%2,'湘江机械','C-01',500);")
                  .arg(lit(customer), lit(GUID_ModuleCustomer)),
              QStringLiteral("insert into EProvider (IID,PathIID,ProviderName,SerialCode,PayAble) values "
                             "(%1,%2,'株洲配件厂','P-01',100);")
                  .arg(lit(provider), lit(GUID_ModuleProvider))});
    }
    void openList(const Guid &manager, const Guid &list = AllMoneyList)
    {
        // A failed ASSERT leaves only this function, and the calling test goes on unless it checks
        // for that itself. The events are processed afterwards so that the list is there when the
        // call returns.
        ASSERT_TRUE(window->BeforeNavigate(
            QStringLiteral("vantis:%1.folders[%2]").arg(manager.toString(), list.toString())));
        QApplication::processEvents();
    }
    // What the customers still owe and what is owed to the providers: opening amounts and
    // documents less the money settled.
    Currency balance(bool customerSide)
    {
        // These are totals over the whole book. They can stand for a single partner's balance
        // because fillBook adds just one customer and one provider.
        auto zq = query<IZqAccountBookElement>(window->GetAccountBook());
        return customerSide ? zq->GetTotalReceivable() : zq->GetTotalPayable();
    }
    QString pageText()
    {
        // The HTML is returned rather than the plain text, so a check can also find the addresses
        // inside links. Without a browser the result is empty, and any search for a text in it
        // fails.
        auto *page = window->findChild<QTextBrowser *>();
        return page ? page->toHtml() : QString();
    }

    // New ids for each test, as the framework builds a new fixture object every time.
    Guid customer = Guid::create(), provider = Guid::create();
};

// Two receipts are entered in one series, then one payment. The customer goes from 500 to 400 by
// receiving 200 and then -100; the provider goes from 100 to -50 by being paid 150.
TEST_P(MoneyFormsTest, MoneyReceivedAndPaidAreEnteredAndTheBalancesFollow)
{
    ASSERT_TRUE(openEngineBook());
    ASSERT_NO_FATAL_FAILURE(fillBook());
    window->resize(1100, 700);
    window->show();
    QPushButton *receive = newButton("acReceiveMoney");
    ASSERT_TRUE(receive);
    ASSERT_TRUE(receive->isEnabled());

    int shown = 0;
    QString firstNumber;
    // One runner serves both forms of the series: OK with CbContinue ticked brings up the next
    // form and calls the runner again, and the counter tells which one it is.
    TFmVoucher::SetRunner([&](TFmVoucher &form) {
        ++shown;
        // A cast to a reference throws when the form is of another class, so a wrong form cannot
        // slip through as a null pointer.
        auto &f = dynamic_cast<TFmMoneyVoucher &>(form);
        if (shown == 1) {
            EXPECT_EQ(f.windowTitle(), QStringLiteral("收款单"));
            EXPECT_EQ(f.Title->text(), QStringLiteral("收款通知单"));
            EXPECT_FALSE(f.EIsDraft->isVisible()) << "money is stored posted";
            firstNumber = f.ESN->text();
            // The first document of the new book ends in -1, and the next in the series must end
            // in -2.
            EXPECT_TRUE(firstNumber.endsWith(QStringLiteral("-1"))) << firstNumber.toStdString();
            // The checks in their order: the counterpart, then an amount other than 0.
            f.OkClicked();
            EXPECT_EQ(f.BalloonTitle, QStringLiteral("付款单位... 不能为空。"));
            EXPECT_EQ(f.BalloonText, QStringLiteral("\r\n\r\n请双击编辑框中选择录入"));
            input::typeAndEnter(f.EPartner, QStringLiteral("湘江"));
            EXPECT_EQ(f.EPartner->text(), QStringLiteral("湘江机械"))
                << "one match is taken without a dialog";
            // Taking the customer also fills in what he owes, here the opening amount of 500.
            EXPECT_EQ(f.EReceiveAble->text(), QStringLiteral("500"));
            // With the customer filled in, the same OK now gets as far as the amount, which is
            // still zero.
            f.OkClicked();
            EXPECT_EQ(f.BalloonTitle, QStringLiteral("金额 不是合法的数值。"));
            EXPECT_EQ(f.BalloonText, QStringLiteral("\r\n\r\n提示:在本系统中,金额 需<>0"));
            input::keyClicks(f.EAmount, QStringLiteral("200"));
            // Button 1 is the acceptance bill; the queries below expect its text in PayStyle and
            // its index in PayStyleEx. Button 1 of the purposes is 运费, which the next form has to
            // keep.
            f.EPayStyle->button(1)->click();
            f.EUseFor->button(1)->click();
            f.EEmployee->setCurrentText(QStringLiteral("小王"));
            f.CbContinue->setChecked(true);
            EXPECT_TRUE(input::grabToPng(&f, QStringLiteral("money-receive-form.png")));
        } else {
            // The next of the series: a new number; the customer, handler, purpose and page kept.
            EXPECT_NE(f.ESN->text(), firstNumber);
            EXPECT_TRUE(f.ESN->text().endsWith(QStringLiteral("-2"))) << f.ESN->text().toStdString();
            EXPECT_EQ(f.EPartner->text(), QStringLiteral("湘江机械"));
            EXPECT_EQ(f.EEmployee->currentText(), QStringLiteral("小王"));
            EXPECT_EQ(f.UseFor(), QStringLiteral("运费"));
            EXPECT_EQ(f.PayPage(), 1);
            // The amount is the one entry that must not carry over, or a quick OK would book the
            // 200 a second time.
            EXPECT_TRUE(f.EAmount->Value().isZero());
            f.EPayStyle->button(0)->click();
            input::keyClicks(f.EAmount, QStringLiteral("-100")); // a negative amount is taken
            // Unticking the box ends the series; otherwise a third form would call the runner
            // again.
            f.CbContinue->setChecked(false);
        }
        // Reached in both rounds, with a complete form each time, so this is the OK that stores
        // the receipt.
        f.OkClicked();
    });
    receive->click();
    QApplication::processEvents();
    EXPECT_EQ(shown, 2);
    // Status 0 marks a posted document; a draft has -1.
    EXPECT_EQ(value(QStringLiteral("select count(*) from VReceiveMoney where Status=0")).toInt(), 2);
    // The sign of the amount tells the two receipts apart: the positive one was paid by acceptance
    // bill, the negative one comes from the second round.
    EXPECT_EQ(value(QStringLiteral("select PayStyle from VReceiveMoney where Amount>0")).toString(),
              QStringLiteral("承兑汇票"));
    EXPECT_EQ(value(QStringLiteral("select PayStyleEx from VReceiveMoney where Amount>0")).toInt(), 1);
    // Nobody chose a purpose in the second form, so this proves that the value carried over was
    // also stored.
    EXPECT_EQ(value(QStringLiteral("select UseFor from VReceiveMoney where Amount<0")).toString(),
              QStringLiteral("运费"));
    EXPECT_EQ(value(QStringLiteral("select Customer_Name from VReceiveMoney where Amount<0")).toString(),
              QStringLiteral("湘江机械"));
    // 500 less 200 is 300, and taking off -100 brings it back up to 400.
    EXPECT_EQ(balance(true), Currency(400));

    // Money paid to the provider.
    shown = 0;
    // Takes the place of the runner for receipts. The same form class serves payments, so its
    // labels are checked for the payment wording.
    TFmVoucher::SetRunner([&](TFmVoucher &form) {
        ++shown;
        auto &f = dynamic_cast<TFmMoneyVoucher &>(form);
        EXPECT_EQ(f.Title->text(), QStringLiteral("付款通知单"));
        EXPECT_EQ(f.LDate->text(), QStringLiteral("付款日期")); // as the list's column names it
        EXPECT_EQ(f.LBalance->text(), QStringLiteral("应付余额"));
        f.ESN->clear();
        f.OkClicked();
        // The partner is still empty at this point, yet the message is about the number, so the
        // number is checked first.
        EXPECT_EQ(f.BalloonTitle, QStringLiteral("*单据编号 不能为空。"));
        EXPECT_EQ(f.BalloonText, QStringLiteral("请单击[单据编号]标签自动生成编号"));
        // Clicking the label makes a new number, just as the balloon text tells the user.
        f.LSn->click();
        EXPECT_FALSE(f.ESN->text().isEmpty());
        input::typeAndEnter(f.EPartner, QStringLiteral("株洲"));
        EXPECT_EQ(f.EReceiveAble->text(), QStringLiteral("100"));
        // More than the 100 that is owed. This is accepted, and the balance goes below zero.
        input::keyClicks(f.EAmount, QStringLiteral("150"));
        // A handler past the 50 bytes money paid keeps is refused, not cut.
        f.EEmployee->setCurrentText(QString(26, QChar(0x738B)));
        f.OkClicked();
        // The limit counts bytes, two for each Chinese character: 26 characters make 52 and are
        // refused, while 25 make exactly 50 and fit.
        EXPECT_EQ(f.BalloonTitle, QStringLiteral("经办人超过 50 个字节(有 52 个字节,一个汉字占两个)"));
        // Asked while the form is still open: a refused OK must not have written anything.
        EXPECT_EQ(value(QStringLiteral("select count(*) from VPayMoney")).toInt(), 0);
        f.EEmployee->setCurrentText(QString(25, QChar(0x738B)));
        EXPECT_TRUE(input::grabToPng(&f, QStringLiteral("money-pay-form.png")));
        f.OkClicked();
    });
    newButton("acPayMoney")->click();
    QApplication::processEvents();
    // The refused OKs all happened within one form, so the runner was called just once.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(balance(false), Currency(-50));
    // The longest name allowed comes back whole.
    EXPECT_EQ(value(QStringLiteral("select EmployeeName from VPayMoney")).toString(),
              QString(25, QChar(0x738B)));

    // The all list of money received totals its rows; a row opens the document's page.
    openList(GUID_ReceiveMoneyManager);
    ASSERT_TRUE(window->IsListPageShown());
    EXPECT_EQ(window->LView()->GetItemCount(), 2);
    // 200 and -100 add up to 100, so the total respects the sign.
    EXPECT_TRUE(window->StatusPanelText(2).contains(QStringLiteral("100")))
        << window->StatusPanelText(2).toStdString();
    EXPECT_TRUE(input::grabToPng(window.get(), QStringLiteral("money-receive-list.png")));
    doubleClickRow(0);
    EXPECT_FALSE(window->IsListPageShown());
    EXPECT_TRUE(pageText().contains(QStringLiteral("湘江机械")));
}

// Three documents are written straight into the tables: a goods issue, a posted receipt made from
// it, and a draft receipt. The posted one must open as a page that leads back to the issue, the
// draft in its form, where only a few fields may change.
TEST_P(MoneyFormsTest, AGeneratedReceiptLinksItsSourceAndADraftOpensInEditMode)
{
    ASSERT_TRUE(openEngineBook());
    ASSERT_NO_FATAL_FAILURE(fillBook());
    window->resize(1100, 700);
    window->show();
    const Guid issue = Guid::create(), generated = Guid::create(), draft = Guid::create();
    // The address of the issue without its scheme. The same text is stored in the receipt's
    // ComeFrom and followed as a link further down.
    const QString source =
        QStringLiteral("%1.items[%2]").arg(GUID_OutStoreRoomManager.toString(), issue.toString());
    // The dialect writes the date in the form its engine understands, so the same statements serve
    // both books.
    const QString today = conn()->GetDialect().DateTimeToSQL(window->GetAccountBook()->GetBusinessDate());
    // The receipts differ in Status, 0 for the posted one and -1 for the draft, and that alone
    // decides whether the list shows them.
    exec(
        {QStringLiteral("insert into VOutStoreRoom (IID,Status,SN,VrDate,Customer_IID,WareAmount,"
                        "WareAmountbeforeDiscount,Freight) values (%1,0,'CK-7',%2,%3,300,300,0);")
             .arg(lit(issue), today, lit(customer)),
         QStringLiteral("insert into VReceiveMoney (IID,Status,SN,VrDate,Customer_IID,PayStyle,Amount,UseFor,"
                        "ComeFrom,Comments) values "
                        "(%1,0,'SK-9',%2,%3,'现金',120,'配件款','%4','该收款单由出库单CK-7生成');")
             .arg(lit(generated), today, lit(customer), source),
         QStringLiteral(
             "insert into VReceiveMoney (IID,Status,SN,VrDate,Customer_IID,PayStyle,PayStyleEx,Amount,"
             "UseFor,EmployeeName) values (%1,-1,'SK-DRAFT',%2,%3,'现金',0,80,'配件款','小李');")
             .arg(lit(draft), today, lit(customer)),
         QStringLiteral("insert into LNewlog (VIID,UserName,UserIID) values (%1,'Administrator',%2);")
             .arg(lit(draft), lit(Guid::create()))});

    // The generated receipt is shown, not edited, and links to the issue it came from.
    openList(GUID_ReceiveMoneyManager);
    ASSERT_EQ(window->LView()->GetItemCount(), 1) << "a draft is not listed";
    // Opening a posted receipt must not bring up a form, so this runner fails the test if it is
    // ever called.
    TFmVoucher::SetRunner([](TFmVoucher &) { ADD_FAILURE() << "a posted receipt opened its form"; });
    doubleClickRow(0);
    const QString page = pageText();
    EXPECT_TRUE(page.contains(QStringLiteral("出库单 CK-7"))) << page.toStdString();
    // The id is not part of the visible number; it is found because the page's HTML carries the
    // address of the link.
    EXPECT_TRUE(page.contains(issue.toString())) << page.toStdString();
    EXPECT_TRUE(input::grabToPng(window.get(), QStringLiteral("money-generated-page.png")));
    // A money page has no print layout of its own: it prints as the page the browser shows.
    EXPECT_TRUE(window->Action(QStringLiteral("acPrint"))->isEnabled());
    // Goes where the link leads: the stored address with the scheme put in front must open the
    // issue itself, whose number then becomes the caption.
    ASSERT_TRUE(window->BeforeNavigate(QStringLiteral("vantis:") + source));
    QApplication::processEvents();
    EXPECT_EQ(currentCaption(), QStringLiteral("CK-7"));

    // The draft, found by its number, opens in edit mode: only the way of payment, the handler
    // and the purpose change, and OK takes them without the checks.
    window->SetActivePage(1);
    // The cast gives null if the bar list is of another class, hence the assertion before the
    // search panel is used.
    auto *bars = dynamic_cast<TBarList *>(window->BarList());
    ASSERT_TRUE(bars);
    TFrmTaskPanel *panel = bars->Frame();
    // The search compares for equality, so the full number finds exactly the draft, which the list
    // of all receipts leaves out.
    panel->CbOP()->setCurrentText(QStringLiteral("等于"));
    panel->EVoucherSN()->setText(QStringLiteral("SK-DRAFT"));
    panel->BtBeginSearch()->click();
    QApplication::processEvents();
    ASSERT_EQ(window->LView()->GetItemCount(), 1);
    int shown = 0;
    TFmVoucher::SetRunner([&](TFmVoucher &form) {
        ++shown;
        auto &f = dynamic_cast<TFmMoneyVoucher &>(form);
        EXPECT_TRUE(f.IsEditMode());
        // The amount, number and partner are locked in edit mode. The queries at the end confirm
        // for the amount that it is still 80.
        EXPECT_FALSE(f.EAmount->isEnabled());
        EXPECT_FALSE(f.ESN->isEnabled());
        EXPECT_FALSE(f.EPartner->isEnabled());
        EXPECT_FALSE(f.CbContinue->isVisible());
        EXPECT_EQ(f.BtOK->text(), QStringLiteral("编辑"));
        EXPECT_EQ(f.EEmployee->currentText(), QStringLiteral("小李"));
        // Button 2 is 抵扣凭证 and button 1 of the purposes is 运费. Both differ from what the draft was
        // inserted with, so the queries below can see the change.
        f.EPayStyle->button(2)->click();
        f.EUseFor->button(1)->click();
        EXPECT_TRUE(input::grabToPng(&f, QStringLiteral("money-draft-form.png")));
        f.OkClicked();
    });
    doubleClickRow(0);
    // A double click on a draft opens its form once and does not start a series.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(
        value(QStringLiteral("select PayStyle from VReceiveMoney where IID=%1").arg(lit(draft))).toString(),
        QStringLiteral("抵扣凭证"));
    EXPECT_EQ(
        value(QStringLiteral("select UseFor from VReceiveMoney where IID=%1").arg(lit(draft))).toString(),
        QStringLiteral("运费"));
    // Editing a draft does not post it.
    EXPECT_EQ(value(QStringLiteral("select Status from VReceiveMoney where IID=%1").arg(lit(draft))).toInt(),
              -1);
    // The draft's own row was written again, not a second one beside it.
    EXPECT_EQ(value(QStringLiteral("select Count(*) from VReceiveMoney where SN='SK-DRAFT'")).toInt(), 1);
    // The two are the generated receipt and the draft.
    EXPECT_EQ(value(QStringLiteral("select Count(*) from VReceiveMoney")).toInt(), 2);
    EXPECT_EQ(
        value(QStringLiteral("select Amount from VReceiveMoney where IID=%1").arg(lit(draft))).toDouble(),
        80);
}

// Three vouchers are entered in one series: 300 income and 100 expense with the customer, then 50
// expense without a counterpart. Income less expense leaves 150.
TEST_P(MoneyFormsTest, FundVouchersAreBookedOnHeadingsAndListsTotalIncomeLessExpense)
{
    ASSERT_TRUE(openEngineBook());
    ASSERT_NO_FATAL_FAILURE(fillBook());
    const Guid interest = Guid::create(), office = Guid::create();
    // Direction is true for income and false for expense, and the dialect writes it because the
    // engines may spell truth values differently. Both headings can have the number 00001, as each
    // sits under its own manager.
    exec({QStringLiteral("insert into EAccountHeading (IID,PathIID,SerialCode,HeadingName,Direction) values "
                         "(%1,%2,'00001','利息收入',%3);")
              .arg(lit(interest), lit(GUID_IncomeHeadingManager), conn()->GetDialect().BoolToSQL(true)),
          QStringLiteral("insert into EAccountHeading (IID,PathIID,SerialCode,HeadingName,Direction) values "
                         "(%1,%2,'00001','办公费',%3);")
              .arg(lit(office), lit(GUID_ChargeHeadingManager), conn()->GetDialect().BoolToSQL(false))});
    window->resize(1100, 700);
    window->show();

    int shown = 0;
    // The runner is called for three forms. Each one starts from what the one before left behind,
    // so the branches depend on their order.
    TFmVoucher::SetRunner([&](TFmVoucher &form) {
        ++shown;
        auto &f = dynamic_cast<TFmJournalAccount &>(form);
        if (shown == 1) {
            EXPECT_EQ(f.windowTitle(), QStringLiteral("资金凭证"));
            EXPECT_FALSE(f.ESN->text().isEmpty());
            // The form is still empty, and the message is about the summary: the counterpart and
            // the amount are not what is complained of first.
            f.OkClicked();
            EXPECT_EQ(f.BalloonTitle, QStringLiteral("摘要 不能为空。"));
            EXPECT_TRUE(input::markedRequired(f.BBuildSummary)) << "the hint speaks of the mark";
            EXPECT_TRUE(input::markedRequired(f.LSn));
            input::typeAndEnter(f.EPartner, QStringLiteral("湘江"));
            EXPECT_EQ(f.EPartner->text(), QStringLiteral("湘江机械"));
            input::typeAndEnter(f.EAccountHead, QStringLiteral("利息"));
            // The box shows the heading with its direction in front, and the built summary takes
            // over that whole text.
            EXPECT_EQ(f.EAccountHead->text(), QStringLiteral("收入 - 利息收入"));
            f.BBuildSummary->click();
            // The summary is put together from the text of the counterpart, a blank and the text
            // of the heading.
            EXPECT_EQ(f.ESummay->text(), QStringLiteral("湘江机械 收入 - 利息收入"));
            // The summary is filled in now, so the next check to stop the form is the one on the
            // amount.
            f.OkClicked();
            EXPECT_EQ(f.BalloonTitle, QStringLiteral("金额 不是合法的数值。"));
            input::keyClicks(f.EAmount, QStringLiteral("300"));
            f.CbContinue->setChecked(true);
            EXPECT_TRUE(input::grabToPng(&f, QStringLiteral("fund-voucher-form.png")));
        } else if (shown == 2) {
            // The counterpart, heading and summary of the entry before stay; the heading changes.
            EXPECT_EQ(f.EPartner->text(), QStringLiteral("湘江机械"));
            EXPECT_EQ(f.EAccountHead->text(), QStringLiteral("收入 - 利息收入"));
            EXPECT_EQ(f.ESummay->text(), QStringLiteral("湘江机械 收入 - 利息收入"));
            input::typeAndEnter(f.EAccountHead, QStringLiteral("办公"));
            // The summary does not follow the heading by itself in this test; it is built again so
            // that it names 办公费 and not the income heading kept from the first voucher.
            f.BBuildSummary->click();
            input::keyClicks(f.EAmount, QStringLiteral("100"));
        } else {
            // The counterpart is optional: emptying its box takes it off this voucher.
            EXPECT_EQ(f.EPartner->text(), QStringLiteral("湘江机械"));
            f.EPartner->setFocus();
            f.EPartner->selectAll();
            input::keyClick(f.EPartner, Qt::Key_Delete);
            // Clearing the text must also drop the record behind it, or the voucher would still be
            // stored with the customer.
            EXPECT_FALSE(f.EPartner->HasElement());
            // The heading is not touched in this round, so the 50 are booked on 办公费 like the 100
            // before.
            input::keyClicks(f.EAmount, QStringLiteral("50"));
            f.CbContinue->setChecked(false);
        }
        f.OkClicked();
    });
    QPushButton *button = newButton("acJournalAccount");
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isEnabled());
    button->click();
    QApplication::processEvents();
    EXPECT_EQ(shown, 3);
    // The first two vouchers carry the customer, and OrganType 0 goes with a customer.
    EXPECT_EQ(value(QStringLiteral("select count(*) from VJournalAccount where Status=0 and OrganType=0 and "
                                   "Organ_IID=%1")
                        .arg(lit(customer)))
                  .toInt(),
              2);
    // A voucher without a counterpart may hold either null or an empty id, and the query accepts
    // both.
    EXPECT_EQ(value(QStringLiteral("select count(*) from VJournalAccount where Amount=50 and "
                                   "(Organ_IID is null or Organ_IID=%1)")
                        .arg(lit(Guid())))
                  .toInt(),
              1);
    // Only one voucher is income, so the query gives a single row. The id is trimmed so that
    // blanks padded to it by the database do not matter.
    EXPECT_EQ(value(QStringLiteral("select AccountHeadIID from VJournalAccount where Direction<>0"))
                  .toString()
                  .trimmed(),
              interest.toString());
    // The two expenses, 100 and 50, are stored as plain positive amounts; Direction alone tells
    // that they are expenses.
    EXPECT_EQ(value(QStringLiteral("select sum(Amount) from VJournalAccount where Direction=0")).toDouble(),
              150);

    // The list totals income less expense; its rows show the signed and the plain amounts.
    openList(GUID_JournalAccountManager);
    ASSERT_TRUE(window->IsListPageShown());
    EXPECT_EQ(window->LView()->GetItemCount(), 3);
    // 300 income less 100 and 50 expense.
    EXPECT_TRUE(window->StatusPanelText(2).contains(QStringLiteral("150")))
        << window->StatusPanelText(2).toStdString();
    EXPECT_TRUE(input::grabToPng(window.get(), QStringLiteral("fund-voucher-list.png")));
    doubleClickRow(0);
    const QString page = pageText();
    // Which voucher stands in the first row is not assumed, so the page may show either the
    // expense or the income heading.
    EXPECT_TRUE(page.contains(QStringLiteral("支出科目:办公费")) ||
                page.contains(QStringLiteral("收入科目:利息收入")))
        << page.toStdString();
    EXPECT_TRUE(input::grabToPng(window.get(), QStringLiteral("fund-voucher-page.png")));
}

// Runs each test above on both kinds of book and names it after the kind.
INSTANTIATE_TEST_SUITE_P(Engines, MoneyFormsTest, BothEngines(), BookKindName);

} // namespace
