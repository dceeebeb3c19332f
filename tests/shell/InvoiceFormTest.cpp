// Sales and purchase invoices as a dealer enters them in the main window on both engines: the
// "制单" buttons open the forms, the checks stop a bad entry with their balloons, the customer
// fills the buyer's data, a series keeps what the hold menu says, a purchase invoice starts with
// the own company as buyer and the default provider as issuer; the stored invoice opens as its
// page, is reversed from there and prints to a PDF file.
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

#include "framework/comm/DocumentIntf.h"
#include "framework/comm/MasterDataIntf.h"
#include "widgets/ElementEdit.h"
#include "widgets/MoneyEdit.h"
#include "widgets/cellview/CellView.h"
#include "widgets/preview/PrintPreview.h"
#include "masterdata/MyCompany.h"
#include "forms/money/InVoiceForm.h"
#include "shell/PreviewPage.h"
#include "support/windows/InputHelpers.h"
#include "support/windows/MainWindowFixture.h"
#include "support/PdfOutput.h"

using namespace zq;
using namespace zq::test;

namespace {

// Enters sales and purchase invoices through their real forms and compares what was typed with the
// rows in the database, the list, the page and the printed PDF. The fixture puts known partners
// into the book first and keeps their ids, so a stored invoice can be traced back to its partner.
// A button click opens the form, the voucher runner fills it in place of a person, and the click
// returns when the series has ended. Runners and the printer check are set outside the fixture
// object, so they are installed before the action that needs them and cleared after the test.
const Guid AllInvoices = Guid::literal("{6F251A4C-3AE9-4B83-B7F1-997FFEB19E28}");

class InvoiceFormTest : public MainWindowEngineTest
{
protected:
    void SetUp() override
    {
        MainWindowEngineTest::SetUp();
        // Reports no printer whatever the machine has, so that printing takes the route to a PDF
        // file everywhere.
        SetPrinterCheck([] { return false; });
    }
    // The runners refer to locals of a test body that has already returned, so they are cleared
    // before the window is taken down.
    void TearDown() override
    {
        TFmVoucher::SetRunner({});
        SetPrinterCheck({});
        MainWindowEngineTest::TearDown();
    }
    // Writes one customer, one provider and one other unit straight into the tables, each under
    // its module's folder through PathIID. Keep the provider single: the purchase test expects it
    // as the default issuer. Name parts such as "湘江" and "顺丰" are typed by the tests to find these
    // records.
    void fillBook()
    {
        exec({QStringLiteral(
                  "insert into ECustomer (IID,PathIID,CustomerName,SerialCode,Address,Phone,TaxCode,"
                  "Bankofdeposit,Acount) values (%1,%2,'湘江机械','C-01','长沙市','0731-1','430100',"
                  "'工行长沙','6222-01');")
                  .arg(lit(customer), lit(GUID_ModuleCustomer)),
              QStringLiteral("insert into EProvider (IID,PathIID,ProviderName,SerialCode) values "
                             "(%1,%2,'株洲配件厂','P-01');")
                  .arg(lit(provider), lit(GUID_ModuleProvider)),
              QStringLiteral("insert into ERefOrgan (IID,PathIID,RefOrganName) values (%1,%2,'顺丰物流');")
                  .arg(lit(other), lit(GUID_ModuleRefOrgan))});
    }
    // Goes to the manager's invoice folder by path instead of clicking through the tree. Both
    // managers are opened with the same folder id. The ASSERT leaves just this helper, so callers
    // check the list themselves afterwards.
    void openList(const Guid &manager)
    {
        ASSERT_TRUE(window->BeforeNavigate(
            QStringLiteral("vantis:%1.folders[%2]").arg(manager.toString(), AllInvoices.toString())));
        QApplication::processEvents();
    }
    // Gives an empty string when the window holds no text page, so a failed opening shows up as a
    // failed text check and not as a crash.
    QString pageText()
    {
        auto *page = window->findChild<QTextBrowser *>();
        return page ? page->toPlainText() : QString();
    }

    // Fresh ids for each test, as the test framework builds a new fixture object every time. They
    // are kept as members so that the stored partner columns can be compared with them.
    Guid customer = Guid::create(), provider = Guid::create(), other = Guid::create();
};

TEST_P(InvoiceFormTest, SalesInvoiceIsEnteredCheckedSavedReopenedReversedAndPrinted)
{
    ASSERT_TRUE(openEngineBook());
    ASSERT_NO_FATAL_FAILURE(fillBook());
    window->resize(1100, 700);
    window->show();
    QPushButton *button = newButton("AcOutInVoice");
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isEnabled());

    int shown = 0;
    QString number;
    // Called for each form of the series. The first round enters an invoice, the second looks at
    // what was carried over and cancels.
    TFmVoucher::SetRunner([&](TFmVoucher &form) {
        ++shown;
        auto &f = dynamic_cast<TFmInvoice &>(form);
        if (shown == 1) {
            EXPECT_EQ(f.windowTitle(), QStringLiteral("销项发票"));
            EXPECT_FALSE(f.EIsDraft->isVisible()) << "an invoice is stored posted";
            EXPECT_FALSE(f.EEmployee->isVisible());
            EXPECT_TRUE(f.ESN->text().isEmpty()) << "no automatic number unless the hold menu says so";
            // The checks in their order, each with its balloon; the form stays open.
            f.OkClicked();
            EXPECT_EQ(f.BalloonTitle, QStringLiteral("单据编号>> 不能为空。"));
            EXPECT_EQ(f.BalloonText, QStringLiteral("\r\n\r\n提示:在本系统中,该项为必填项"));
            // From here one field is mended at a time and OK is pressed again. The balloon names
            // the first check that fails, so the order is number, customer, amount.
            f.LSn->click();
            number = f.ESN->text();
            // The first number in a fresh book ends in 1. The part before it is left open, and the
            // whole number is kept to be found again in the database and on the print.
            EXPECT_TRUE(number.endsWith(QStringLiteral("-1"))) << number.toStdString();
            f.OkClicked();
            EXPECT_EQ(f.BalloonTitle, QStringLiteral("客户 不能为空。"));
            EXPECT_EQ(f.BalloonText, QStringLiteral("\r\n\r\n提示:请选择输入"));
            // A part of the name is enough: Enter completes it to the customer's full name and
            // fills the buyer's fields.
            input::typeAndEnter(f.EPartner, QStringLiteral("湘江"));
            EXPECT_EQ(f.EPartner->text(), QStringLiteral("湘江机械"));
            // The buyer's data comes from the customer.
            EXPECT_EQ(f.ECust_Name->text(), QStringLiteral("湘江机械"));
            EXPECT_EQ(f.ECust_taxCode->text(), QStringLiteral("430100"));
            EXPECT_EQ(f.ECust_Address->text(), QStringLiteral("长沙市"));
            EXPECT_EQ(f.ECust_Bankofdeposit->text(), QStringLiteral("工行长沙"));
            EXPECT_EQ(f.ECust_Acount->text(), QStringLiteral("6222-01"));
            f.OkClicked();
            // The amount has not been touched yet, so an empty box is refused in the same words as
            // a negative one.
            EXPECT_EQ(f.BalloonTitle, QStringLiteral("价税合计 不是合法的数值。"));
            EXPECT_EQ(f.BalloonText, QStringLiteral("\r\n\r\n提示:在本系统中,金额>0"));
            f.EAmount->setFocus();
            input::keyClicks(f.EAmount, QStringLiteral("-5"));
            f.OkClicked();
            EXPECT_EQ(f.BalloonTitle, QStringLiteral("价税合计 不是合法的数值。")) << "nor below 0";
            // Without clearing, the new digits would be added to the refused "-5" still in the
            // box.
            f.EAmount->clear();
            input::keyClicks(f.EAmount, QStringLiteral("1234.5"));
            EXPECT_TRUE(f.AmountMarked()) << "a new invoice's amount shows red once it differs from 0";
            // Differs on purpose from the customer's own "0731-1". The stored row and the page can
            // then show that the invoice keeps what the form held, not what the customer record
            // says.
            f.ECust_Phone->setText(QStringLiteral("0731-9"));
            f.EUseFor->setText(QStringLiteral("配件款"));
            // The id of the chosen button is what InvoiceType is compared with below, and the page
            // names it "普通发票".
            f.EInvocieType->button(1)->click();
            f.CbContinue->setChecked(true);
            EXPECT_TRUE(f.BOption->isVisible());
            EXPECT_TRUE(input::grabToPng(&f, QStringLiteral("invoice-sales-form.png")));
        } else {
            // The next of the series keeps the date and the purpose, not the customer or its data.
            EXPECT_TRUE(f.ESN->text().isEmpty());
            EXPECT_FALSE(f.EPartner->HasElement());
            EXPECT_TRUE(f.ECust_Name->text().isEmpty());
            EXPECT_EQ(f.EUseFor->text(), QStringLiteral("配件款"));
            EXPECT_TRUE(f.EAmount->Value().isZero());
            // Ends the series without a second invoice. The return skips the shared OK below,
            // which would run the checks on an empty form.
            f.BtCancel->click();
            return;
        }
        f.OkClicked();
        // The refused "-5" left a title behind, so an empty one means that the last press passed
        // the checks and cleared it.
        EXPECT_TRUE(f.BalloonTitle.isEmpty()) << f.BalloonTitle.toStdString();
    });
    button->click();
    QApplication::processEvents();
    EXPECT_EQ(shown, 2);
    // Two forms were shown but one was cancelled, so a single row is right. It also lets the
    // queries below do without a condition.
    ASSERT_EQ(value(QStringLiteral("select Count(*) from VOutInVoice")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("select SN from VOutInVoice")).toString(), number);
    EXPECT_EQ(value(QStringLiteral("select Status from VOutInVoice")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select Cust_Phone from VOutInVoice")).toString(),
              QStringLiteral("0731-9"));
    EXPECT_EQ(value(QStringLiteral("select InvoiceType from VOutInVoice")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("select Amount from VOutInVoice")).toDouble(), 1234.5);
    EXPECT_EQ(value(QStringLiteral("select Cust_IID from VOutInVoice")).toString(), customer.toString());

    // The list, and the invoice reopened from it as its page: a stored invoice is not edited.
    openList(GUID_OutInVoiceManager);
    ASSERT_TRUE(window->IsListPageShown());
    ASSERT_EQ(window->LView()->GetItemCount(), 1);
    EXPECT_TRUE(input::grabToPng(window.get(), QStringLiteral("invoice-sales-list.png")));
    // Replaces the entry runner with one that fails if it is called, so that the double click has
    // to lead to the page and not to a form.
    TFmVoucher::SetRunner([](TFmVoucher &) { ADD_FAILURE() << "a stored invoice opened its form"; });
    doubleClickRow(0);
    EXPECT_FALSE(window->IsListPageShown());
    const QString page = pageText();
    EXPECT_TRUE(page.contains(QStringLiteral("湘江机械"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("普通发票")));
    EXPECT_TRUE(page.contains(QStringLiteral("0731-9")));
    EXPECT_TRUE(input::grabToPng(window.get(), QStringLiteral("invoice-sales-page.png")));

    // Printed as the other documents, to a PDF file when no printer is installed.
    TPreviewPage *preview = window->PreviewPage();
    QString pdf;
    // Takes the place of the file dialog and notes the path it hands out. If pdf is still empty
    // after the action, the file was never asked for.
    preview->ChoosePdfFile = [&](const QString &) {
        return pdf = dir.filePath(QStringLiteral("invoice.pdf"));
    };
    ASSERT_TRUE(window->Action(QStringLiteral("acPrint"))->isEnabled());
    window->Action(QStringLiteral("acPrint"))->trigger();
    QApplication::processEvents();
    ASSERT_FALSE(pdf.isEmpty());
    ASSERT_EQ(PdfPageCount(pdf), 1);
    const QString printed = PdfPageTexts(pdf).value(0);
    // Labels and values are both looked for. The customer's name is tested together with its
    // label, so the name standing elsewhere on the sheet would not do.
    for (const char *text :
         {"销项发票", "购货单位:湘江机械", "纳税人识别号", "430100", "价税合计", "普通发票"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(text))) << text << "\n" << printed.toStdString();
    EXPECT_TRUE(printed.contains(number)) << printed.toStdString();
    EXPECT_FALSE(PdfPagePng(pdf, 1, QDir::temp().filePath(QStringLiteral("zq-shots/invoice-sales-print")), 70)
                     .isEmpty());

    // Reversed from its page.
    ASSERT_TRUE(window->Action(QStringLiteral("acRed"))->isEnabled());
    // The answer has to be queued first, because the question comes up while the action is
    // running.
    answerer->QueueMessageBox(IDYES);
    window->Action(QStringLiteral("acRed"))->trigger();
    QApplication::processEvents();
    // Reversing adds a second row with status -4 and moves the entered invoice from 0 to -3. The
    // entered one is found by its positive amount, 1234.5.
    EXPECT_EQ(value(QStringLiteral("select Count(*) from VOutInVoice where Status=-4")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("select Status from VOutInVoice where Amount>0")).toInt(), -3);
}

TEST_P(InvoiceFormTest, PurchaseInvoiceStartsWithTheOwnCompanyAndTheDefaultProvider)
{
    ASSERT_TRUE(openEngineBook());
    ASSERT_NO_FATAL_FAILURE(fillBook());
    // The fields are set by index on the concrete class, so the interface is cast down to it. This
    // has to happen before the form opens, which takes the buyer's data from the company.
    auto *company = dynamic_cast<TMyCompanyElement *>(
        query<IMyCompanyElement>(window->GetAccountBook()->GetMyCompany()).get());
    ASSERT_TRUE(company);
    company->SetFieldByIndex(TMyCompanyElement::CompanyName, QStringLiteral("长沙工程配件"));
    company->SetFieldByIndex(TMyCompanyElement::TaxCode, QStringLiteral("430999"));
    // The employees are one text with a name on each line. These two lines become the two entries
    // counted in the form's box.
    company->SetFieldByIndex(TMyCompanyElement::Employees, QStringLiteral("张三\r\n李四"));
    window->resize(1100, 700);
    window->show();

    int shown = 0;
    TFmVoucher::SetRunner([&](TFmVoucher &form) {
        ++shown;
        auto &f = dynamic_cast<TFmInvoice &>(form);
        // Checked in both rounds, because the own company is the buyer whoever issues the invoice.
        EXPECT_EQ(f.windowTitle(), QStringLiteral("进项发票"));
        EXPECT_EQ(f.ECust_Name->text(), QStringLiteral("长沙工程配件"));
        EXPECT_EQ(f.ECust_taxCode->text(), QStringLiteral("430999"));
        if (shown == 1) {
            EXPECT_EQ(f.EPartner->text(), QStringLiteral("株洲配件厂")) << "the only provider is the default";
            EXPECT_EQ(f.EEmployee->count(), 2);
            EXPECT_TRUE(f.SpeedButton3->isVisible());
            f.EEmployee->setCurrentText(QStringLiteral("李四"));
            f.LSn->click();
            input::keyClicks(f.EAmount, QStringLiteral("80"));
            EXPECT_FALSE(f.AmountMarked()) << "the purchase form does not colour the amount";
            // Leads to the second round, which unticks the box again and so stops the series after
            // two stored invoices.
            f.CbContinue->setChecked(true);
            EXPECT_TRUE(input::grabToPng(&f, QStringLiteral("invoice-purchase-form.png")));
        } else {
            // Issued by another unit this time, chosen through the arrow's menu.
            EXPECT_TRUE(f.ChooseOtherUnit(QStringLiteral("顺丰")));
            EXPECT_EQ(f.EPartner->text(), QStringLiteral("顺丰物流"));
            // On the sales form, choosing the partner fills these fields. Here the partner is the
            // issuer, so the choice must leave them as they were.
            EXPECT_EQ(f.ECust_Name->text(), QStringLiteral("长沙工程配件")) << "the buyer is not touched";
            f.LSn->click();
            input::keyClicks(f.EAmount, QStringLiteral("20"));
            f.CbContinue->setChecked(false);
        }
        f.OkClicked();
        EXPECT_TRUE(f.BalloonTitle.isEmpty()) << f.BalloonTitle.toStdString();
    });
    newButton("AcInInVoice")->click();
    QApplication::processEvents();
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(value(QStringLiteral("select Count(*) from VInInVoice")).toInt(), 2);
    // The amounts 80 and 20 serve as keys to the two rows. The first must point to the provider
    // with Organ_Type 1, the second to the other unit with Organ_Type 2.
    EXPECT_EQ(value(QStringLiteral("select Organ_IID from VInInVoice where Amount=80")).toString(),
              provider.toString());
    EXPECT_EQ(value(QStringLiteral("select Organ_Type from VInInVoice where Amount=80")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("select EmployeeName from VInInVoice where Amount=80")).toString(),
              QStringLiteral("李四"));
    EXPECT_EQ(value(QStringLiteral("select Organ_IID from VInInVoice where Amount=20")).toString(),
              other.toString());
    EXPECT_EQ(value(QStringLiteral("select Organ_Type from VInInVoice where Amount=20")).toInt(), 2);
    EXPECT_EQ(value(QStringLiteral("select Cust_Name from VInInVoice where Amount=20")).toString(),
              QStringLiteral("长沙工程配件"));

    // The two managers close the documents group of the tree, sales before purchase.
    QTreeWidgetItem *sales = node({QStringLiteral("凭证管理"), QStringLiteral("销项发票")});
    QTreeWidgetItem *purchase = node({QStringLiteral("凭证管理"), QStringLiteral("进项发票")});
    ASSERT_TRUE(sales && purchase);
    // Both positions are taken within the parent of the purchase node. If sales stood in another
    // group, its index would be -1 and the check would fail. With eight children, for example,
    // sales is expected at 6 and purchase at 7.
    QTreeWidgetItem *group = purchase->parent();
    EXPECT_EQ(group->indexOfChild(purchase), group->childCount() - 1);
    EXPECT_EQ(group->indexOfChild(sales), group->childCount() - 2);

    openList(GUID_InInVoiceManager);
    ASSERT_EQ(window->LView()->GetItemCount(), 2);
    EXPECT_TRUE(input::grabToPng(window.get(), QStringLiteral("invoice-purchase-list.png")));
}

// Runs both tests once for each engine that BothEngines() supplies, with EngineName naming the
// runs.
INSTANTIATE_TEST_SUITE_P(Engines, InvoiceFormTest, BothEngines(), EngineName);

} // namespace
