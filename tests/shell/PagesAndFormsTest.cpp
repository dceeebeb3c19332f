// The pages the main window shows, read as a dealer reads them at a small and a full HD screen:
// what a quotation page says of its counterpart, the links of a customer's page, and the folder
// pages' head row and link rows. Each page is grabbed for a look (FORM_PICTURES, else
// /tmp/form-pictures). And the user form's 取消, which asks before changes are given up.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QDir>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextTable>
#include <gtest/gtest.h>

#include "accountbook/Draft.h"
#include "framework/comm/DocumentIntf.h"
#include "framework/comm/MasterDataIntf.h"
#include "accountbook/Account.h"
#include "framework/comm/DialogAnswerer.h"
#include "shell/EmbedWeb.h"
#include "shell/FmAccount.h"
#include "shell/FmMain.h"
#include "support/windows/MainWindowFixture.h"

using namespace zq;

namespace {

const QSize PageSmallScreen(1024, 600), PageLargeScreen(1920, 1080);

QString pagePicturesDir()
{
    const QString dir = qEnvironmentVariable("FORM_PICTURES", QStringLiteral("/tmp/form-pictures"));
    QDir().mkpath(dir);
    return dir;
}

class PagesAndFormsTest : public zq::test::MainWindowFixture
{
protected:
    QString pageText() { return window->EmbedWB()->toPlainText(); }

    void showAt(const QSize &size)
    {
        window->resize(size);
        QApplication::processEvents();
    }

    void grabPage(const QString &name, const QSize &size)
    {
        window->grab().save(QStringLiteral("%1/page-%2-%3x%4.png")
                                .arg(pagePicturesDir(), name)
                                .arg(size.width())
                                .arg(size.height()));
    }
};

TEST_F(PagesAndFormsTest, QuotationAndCustomerPagesNameTheCounterpartOnceAndLinkTheStatement)
{
    ASSERT_TRUE(openNewBook());
    const Guid customer = Guid::create(), quotation = Guid::create();
    exec(QStringLiteral("insert into ECustomer (IID,PathIID,SerialCode,CustomerName) values ('%1','%2','K-1',"
                        "'蚌埠建工集团')")
             .arg(customer.toString(), GUID_ModuleCustomer.toString()));
    exec(QStringLiteral(
             "insert into VQuotation (IID,Status,SN,VrDate,Organ_IID,Organ_Type,WareSetXML,EmployeeName) "
             "values ('%1',0,'BJ-1','2024-03-01 00:00:00.000','%2',0,'<Wareset/>','王工')")
             .arg(quotation.toString(), customer.toString()));
    window->show();
    for (const QSize size : {PageSmallScreen, PageLargeScreen}) {
        SCOPED_TRACE(size.width());
        showAt(size);
        ASSERT_TRUE(navigate(
            QStringLiteral("%1.items[%2]").arg(GUID_QuotationManager.toString(), quotation.toString())));
        const QString quote = pageText();
        // The counterpart's caption says "客户:" itself: no second 客户 before it.
        EXPECT_TRUE(quote.contains(QStringLiteral("客户:蚌埠建工集团"))) << quote.toStdString();
        EXPECT_EQ(quote.count(QStringLiteral("客户")), 1) << quote.toStdString();
        grabPage(QStringLiteral("quotation"), size);

        ASSERT_TRUE(navigate(
            QStringLiteral("%1.items[%2]").arg(GUID_ModuleCustomer.toString(), customer.toString())));
        const QString own = pageText();
        EXPECT_TRUE(own.contains(QStringLiteral("往来对帐单"))) << own.toStdString();
        EXPECT_FALSE(own.contains(QStringLiteral("往来对账单"))) << own.toStdString();
        grabPage(QStringLiteral("customer"), size);
    }
}

// A folder page is a table: its head row names the folder, each row below links a child. The link
// stands inside its cell, clear of the cell's lower border, at both screen sizes.
TEST_F(PagesAndFormsTest, FolderPagesHaveAHeadRowAndLinksInsideTheirCells)
{
    ASSERT_TRUE(openNewBook());
    window->show();
    struct FolderCase
    {
        const char *name;
        QString path;
        QString title;
    };
    const FolderCase cases[] = {
        {"receipts", GUID_InStoreRoomManager.toString(), QStringLiteral("入库单")},
        {"drafts", GUID_DraftManager.toString(), QStringLiteral("凭证草稿")},
        // A folder that gives no page title of its own is headed by its caption.
        {"stock", GUID_WareStoreManager.toString(), QStringLiteral("库存管理")},
    };
    for (const FolderCase &c : cases) {
        for (const QSize size : {PageSmallScreen, PageLargeScreen}) {
            SCOPED_TRACE(
                QStringLiteral("%1 at %2").arg(QLatin1String(c.name)).arg(size.width()).toStdString());
            showAt(size);
            ASSERT_TRUE(navigate(c.path));
            QTextBrowser *page = window->EmbedWB();
            grabPage(QLatin1String(c.name), size);
            QTextTable *table = nullptr;
            for (QTextBlock b = page->document()->begin(); b.isValid() && !table; b = b.next())
                table = QTextCursor(b).currentTable();
            ASSERT_TRUE(table) << pageText().toStdString();
            ASSERT_GE(table->rows(), 3);

            // The head row: the folder's caption, then the captions of the columns.
            const auto cellText = [&](int row, int col) {
                QTextTableCell cell = table->cellAt(row, col);
                QTextCursor from = cell.firstCursorPosition(), to = cell.lastCursorPosition();
                from.setPosition(to.position(), QTextCursor::KeepAnchor);
                return from.selectedText().trimmed();
            };
            EXPECT_TRUE(cellText(0, 0).contains(c.title)) << cellText(0, 0).toStdString();
            EXPECT_EQ(cellText(1, 0), QStringLiteral("标题"));
            EXPECT_EQ(cellText(1, 1), QStringLiteral("类型"));

            // Each link's text stands in the middle of its line, clear of the cell's lower border
            // (an icon on the text's base line pushed the text down onto the border).
            for (int row = 2; row < table->rows(); ++row) {
                const QTextTableCell cell = table->cellAt(row, 0);
                const QString caption = cellText(row, 0);
                ASSERT_FALSE(caption.isEmpty());
                const QTextBlock block = cell.firstCursorPosition().block();
                const QTextLayout *layout = block.layout();
                ASSERT_TRUE(layout && layout->lineCount() >= 1);
                const QTextLine line = layout->lineAt(0);
                QTextCursor last(page->document());
                last.setPosition(cell.lastCursorPosition().position());
                const QFontMetricsF metrics(last.charFormat().font());
                const qreal baseline = line.y() + line.ascent();
                const qreal glyphTop = baseline - metrics.ascent(),
                            glyphBottom = baseline + metrics.descent();
                const qreal lineBottom = line.y() + line.height();
                EXPECT_GE(lineBottom - glyphBottom, 2) << caption.toStdString() << ": text down to "
                                                       << glyphBottom << " in a line down to " << lineBottom;
                EXPECT_LE(std::abs((glyphTop + glyphBottom) / 2 - (line.y() + lineBottom) / 2), 3)
                    << caption.toStdString();
            }
        }
    }
}

// 取消 on the user form asks "放弃所做的修改吗?" when something was typed or chosen, and only then;
// 否 keeps the form with what was typed, 是 closes it and nothing is stored.
TEST_F(PagesAndFormsTest, UserFormAsksBeforeGivingUpChangesAndOnlyThen)
{
    ASSERT_TRUE(openNewBook());
    window->show();
    const int users = value(QStringLiteral("select count(*) from Audit")).toInt();
    struct CancelCase
    {
        const char *name;
        std::function<void(TFmAccount &)> change;
        bool asks;
    };
    const CancelCase cases[] = {
        {"untouched", [](TFmAccount &) {}, false},
        {"continue ticked", [](TFmAccount &f) { f.CbContinue()->setChecked(true); }, false},
        {"name typed", [](TFmAccount &f) { f.EUserName()->setText(QStringLiteral("小王")); }, true},
        {"role chosen",
         [](TFmAccount &f) {
             f.ComboBoxEx1()->setCurrentIndex(2);
             emit f.ComboBoxEx1()->activated(2);
         },
         true},
    };
    for (const CancelCase &c : cases) {
        SCOPED_TRACE(c.name);
        answerer->Asked.clear();
        int shown = 0;
        TFmAccount::Runner = [&](TFmAccount &form) -> int {
            ++shown;
            form.show();
            QApplication::processEvents();
            c.change(form);
            if (c.asks) {
                answerer->QueueMessageBox(IDNO);
                form.BtCancel()->click();
                EXPECT_EQ(answerer->Asked.size(), 1);
                EXPECT_EQ(answerer->Asked.value(0).Text, QStringLiteral("放弃所做的修改吗?"));
                EXPECT_TRUE(form.isVisible()) << "否 keeps the form";
                answerer->QueueMessageBox(IDYES);
            }
            form.BtCancel()->click();
            EXPECT_EQ(answerer->Asked.size(), c.asks ? 2 : 0);
            EXPECT_FALSE(form.isVisible());
            return form.result();
        };
        Ref<TAccountElement> user = NewAccountElement(window->GetAccountBook().get(), false);
        Ref<IEditDialog> editor = user->CreateEditor();
        ASSERT_TRUE(editor);
        bool more = false;
        user->EditWith(more, editor.get());
        TFmAccount::Runner = {};
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(value(QStringLiteral("select count(*) from Audit")).toInt(), users);
    }
}

} // namespace
