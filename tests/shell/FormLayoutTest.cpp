// The entry forms at the sizes a dealer's screen gives them, from 1024 x 600 to 1920 x 1080: every
// box stays inside the form and clear of the others, the line grids (or the memo of a form without
// lines) take the height the form is given and the boxes its width. Each form is grabbed to a PNG
// at both sizes for a look (FORM_PICTURES, else /tmp/form-pictures).
#include <functional>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include "forms/documents/AssemblyForm.h"
#include "forms/documents/MoveWareForm.h"
#include "forms/documents/QuotationForm.h"
#include "forms/documents/TradeForm.h"
#include "widgets/AdvDrawGrid.h"
#include "widgets/ElementEdit.h"
#include "widgets/WareLineGrid.h"
#include "money/InVoice.h"
#include "forms/money/InVoiceForm.h"
#include "forms/money/MoneyForm.h"
#include "money/MoneyVoucher.h"
#include "widgets/FmProgress.h"
#include "widgets/PopupNotice.h"
#include "shell/FmAccount.h"
#include "shell/FmLogin.h"
#include "shell/FmPassword.h"
#include "forms/accountbook/FmChangeOpNow.h"
#include "widgets/FmPageSetup.h"
#include "widgets/FmSelect.h"
#include "masterdata/AccountHeading.h"
#include "masterdata/Customer.h"
#include "forms/masterdata/FmAccountHeading.h"
#include "forms/masterdata/FmMasterRecord.h"
#include "forms/masterdata/FmWare.h"
#include "forms/masterdata/FmWareInventory.h"
#include "masterdata/Import.h"
#include "forms/masterdata/ImportWizard.h"
#include "forms/masterdata/FmMyCompany.h"
#include "masterdata/Provider.h"
#include "masterdata/RefOrgan.h"
#include "masterdata/StoreRoom.h"
#include "shell/FmAbout.h"
#include "shell/FmOption.h"
#include "shell/Option.h"
#include "support/windows/MainWindowFixture.h"

using namespace zq;

namespace {

const QSize Small(1024, 600), Large(1920, 1080);

QString picturesDir()
{
    const QString dir = qEnvironmentVariable("FORM_PICTURES", QStringLiteral("/tmp/form-pictures"));
    QDir().mkpath(dir);
    return dir;
}

// The widgets a user sees that the form itself places (children of its children are placed by
// them: a group box, a splitter, a page).
QList<QWidget *> placed(QWidget *form)
{
    QList<QWidget *> out;
    for (QWidget *w : form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->isVisible() && !w->isWindow())
            out << w;
    return out;
}

QString nameOf(const QWidget *w)
{
    QString text;
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        text = b->text();
    else if (auto *l = qobject_cast<const QLabel *>(w))
        text = l->text();
    return QStringLiteral("%1 \"%2\" at %3,%4 %5x%6")
        .arg(QString::fromLatin1(w->metaObject()->className()), text)
        .arg(w->x())
        .arg(w->y())
        .arg(w->width())
        .arg(w->height());
}

// Inside the form, clear of one another, and not squeezed below what they need to be read.
void expectTidy(QWidget *form, const QString &what)
{
    // A text changed by a timer since the last event asks for a layout run; run it first.
    if (form->layout())
        form->layout()->activate();
    const QList<QWidget *> widgets = placed(form);
    ASSERT_FALSE(widgets.isEmpty());
    for (int i = 0; i < widgets.size(); ++i) {
        QWidget *w = widgets[i];
        EXPECT_TRUE(form->rect().contains(w->geometry()))
            << what.toStdString() << ": outside the form " << nameOf(w).toStdString();
        // A width the form sets on purpose (the arrows beside a button or a box) is kept.
        const QSize least = w->minimumSizeHint();
        if (least.isValid() && w->minimumWidth() != w->maximumWidth()) {
            EXPECT_GE(w->width(), std::min(least.width(), 40))
                << what.toStdString() << ": too narrow " << nameOf(w).toStdString();
            EXPECT_GE(w->height(), std::min(least.height(), 20))
                << what.toStdString() << ": too low " << nameOf(w).toStdString();
        }
        for (int j = i + 1; j < widgets.size(); ++j)
            EXPECT_FALSE(w->geometry().intersects(widgets[j]->geometry()))
                << what.toStdString() << ": " << nameOf(w).toStdString() << " overlaps "
                << nameOf(widgets[j]).toStdString();
    }
}

// The height of the part that grows: the line grids, else the memo.
int growingHeight(TFmVoucher *form)
{
    int height = 0;
    for (auto *grid : form->findChildren<TAdvDrawGrid *>())
        if (grid->isVisible())
            height += grid->height();
    return height ? height : form->EComments->height();
}

QLabel *labelTexted(QWidget *form, const QString &text)
{
    for (auto *label : form->findChildren<QLabel *>())
        if (label->isVisible() && label->text() == text)
            return label;
    return nullptr;
}

// The due amount and the terms it is made of ("应付款>> [amount] = 运费 [freight] + [n] % * [sum]")
// stay side by side however wide the form grows.
void expectMoneyLineTogether(TFmTradeVoucher *form, const QString &what)
{
    QLabel *equals = labelTexted(form, QStringLiteral("=  运费"));
    QLabel *percent = labelTexted(form, QStringLiteral("% *"));
    ASSERT_TRUE(equals && percent) << what.toStdString();
    const QWidget *due = form->BtInt, *amount = form->EPayAble;
    const int y = due->geometry().center().y();
    for (const QWidget *w :
         {amount, static_cast<const QWidget *>(equals), static_cast<const QWidget *>(percent)})
        EXPECT_LE(std::abs(w->geometry().center().y() - y), 4) << what.toStdString() << ": not on one line";
    EXPECT_LE(amount->x() - due->geometry().right(), 12)
        << what.toStdString() << ": 应付款>> far from its amount";
    EXPECT_LE(equals->x() - amount->geometry().right(), 12)
        << what.toStdString() << ": the amount far from = 运费";
    EXPECT_LE(percent->x() - equals->geometry().right(), 200)
        << what.toStdString() << ": = 运费 far from its %";
}

struct FormCase
{
    const char *name;
    std::function<TFmVoucher *()> make;
};

class FormLayoutTest : public zq::test::MainWindowFixture
{
};

TEST_F(FormLayoutTest, FormsGrowFromASmallScreenToFullHdAndKeepTheirBoxesApart)
{
    ASSERT_TRUE(openNewBook());
    const FormCase cases[] = {
        {"receipt", [] { return new TFmTradeVoucher(InStoreRoomFormKind()); }},
        {"issue", [] { return new TFmTradeVoucher(OutStoreRoomFormKind()); }},
        {"transfer", [] { return new TFmMoveWare; }},
        {"assembly", [] { return new TFmAssembly; }},
        {"quotation", [] { return new TFmQuotation; }},
        {"receive-money", [] { return new TFmMoneyVoucher(ReceiveMoneyKind()); }},
        {"pay-money", [] { return new TFmMoneyVoucher(PayMoneyKind()); }},
        {"fund-voucher", [] { return new TFmJournalAccount; }},
        {"purchase-invoice", [] { return new TFmInvoice(InInVoiceKind()); }},
        {"sales-invoice", [] { return new TFmInvoice(OutInVoiceKind()); }},
    };
    const QString pictures = picturesDir();
    for (const FormCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TFmVoucher> form(c.make());
        form->SetAccountBook(window->GetAccountBook().get());
        form->show();
        QApplication::processEvents();
        // Shown at its first size it fits a small screen.
        EXPECT_LE(form->minimumSizeHint().width(), Small.width());
        EXPECT_LE(form->minimumSizeHint().height(), Small.height());
        expectTidy(form.get(), QStringLiteral("%1 at its first size").arg(QLatin1String(c.name)));

        int heights[2] = {}, numberWidths[2] = {};
        const QSize sizes[2] = {Small, Large};
        for (int i = 0; i < 2; ++i) {
            form->resize(sizes[i]);
            QApplication::processEvents();
            ASSERT_EQ(form->size(), sizes[i]);
            const QString what = QStringLiteral("%1 at %2x%3")
                                     .arg(QLatin1String(c.name))
                                     .arg(sizes[i].width())
                                     .arg(sizes[i].height());
            expectTidy(form.get(), what);
            heights[i] = growingHeight(form.get());
            // The amount's ruled digit columns each hold a digit.
            for (auto *grid : form->findChildren<TAdvDrawGrid *>()) {
                const int amount = ColumnCaptioned(grid->RowSet().get(), QStringLiteral("合计"));
                if (amount >= 0) {
                    EXPECT_GE(grid->columnWidth(amount),
                              10 * (grid->fontMetrics().horizontalAdvance('8') + 2))
                        << what.toStdString() << ": the amount column is too narrow for its digits";
                }
            }
            numberWidths[i] = form->ESN->width();
            if (auto *trade = dynamic_cast<TFmTradeVoucher *>(form.get()))
                expectMoneyLineTogether(trade, what);
            form->grab().save(QStringLiteral("%1/%2-%3x%4.png")
                                  .arg(pictures, QLatin1String(c.name))
                                  .arg(sizes[i].width())
                                  .arg(sizes[i].height()));
        }
        // What the larger screen adds goes to the lines (or the memo) and the boxes.
        EXPECT_GE(heights[1] - heights[0], (Large.height() - Small.height()) * 3 / 4);
        EXPECT_GT(numberWidths[1], numberWidths[0] + 100);
    }
}

TEST_F(FormLayoutTest, UserFormGivesItsRightsGridTheRoomAndTheSmallDialogsKeepTheirBoxesApart)
{
    const QString pictures = picturesDir();
    {
        Ref<TFmAccount> form(new TFmAccount);
        form->show();
        int heights[2] = {};
        const QSize sizes[2] = {Small, Large};
        for (int i = 0; i < 2; ++i) {
            form->resize(sizes[i]);
            QApplication::processEvents();
            expectTidy(form.get(), QStringLiteral("user form at %1 high").arg(sizes[i].height()));
            heights[i] = form->DrawGrid1()->height();
            form->grab().save(QStringLiteral("%1/user-%2x%3.png")
                                  .arg(pictures)
                                  .arg(sizes[i].width())
                                  .arg(sizes[i].height()));
        }
        EXPECT_GE(heights[1] - heights[0], (Large.height() - Small.height()) * 3 / 4);
        form->hide();
    }
    struct DialogCase
    {
        const char *name;
        std::function<QWidget *()> make;
    };
    const DialogCase cases[] = {
        {"login", [] { return new TFmLogin; }},
        {"login-options",
         [] {
             auto *login = new TFmLogin;
             login->InitOptionsPanel(true);
             return login;
         }},
        {"password", [] { return new TFmResetPass; }},
        {"password-change", [] { return new TFmChangePass; }},
        {"progress", [] { return new TFmProgress; }},
        {"notice", [] { return new TPopupNotice; }},
    };
    for (const DialogCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> dialog(c.make());
        dialog->show();
        QApplication::processEvents();
        expectTidy(dialog.get(), QLatin1String(c.name));
        dialog->grab().save(QStringLiteral("%1/%2.png").arg(pictures, QLatin1String(c.name)));
    }
}

// The master-data forms and the other dialogs a dealer meets in a day, at both screen sizes:
// grabbed for a look, their boxes inside and apart.
TEST_F(FormLayoutTest, MasterFormsAndTheDaysDialogsAtASmallAndAFullHdScreen)
{
    ASSERT_TRUE(openNewBook());
    Ref<ISqlAccountBookElement> book = window->GetAccountBook();
    const QString pictures = picturesDir();
    TOption options(units->Program()->GetRegistryKey());
    struct DialogCase
    {
        const char *name;
        std::function<QWidget *()> make;
    };
    const auto record = [&](TFmRecord *form) -> QWidget * {
        form->addRef(); // held by the test until the case ends
        if (auto syntax = query<IAccountBookSyntax>(static_cast<IEditDialog *>(form)))
            syntax->SetAccountBook(book.get());
        return form;
    };
    // A counterpart's or store room's form with its boxes, as the program makes it.
    const auto built = [&](TFmMasterRecord *form) {
        form->Build();
        return record(form);
    };
    const DialogCase cases[] = {
        {"part", [&] { return record(new TFmWare); }},
        {"customer", [&] { return built(new TFmCustomer(CustomerKind())); }},
        {"provider", [&] { return built(new TFmMasterRecord(ProviderKind())); }},
        {"other-unit", [&] { return built(new TFmMasterRecord(RefOrganKind())); }},
        {"store-room", [&] { return built(new TFmMasterRecord(StoreRoomKind())); }},
        {"heading", [&] { return record(new TFmAccountHeading); }},
        {"stock-take", [] { return new TFmWareInventory(QStringLiteral("机油滤清器")); }},
        {"number-rule", [] { return new TFmWareAutoSNRule; }},
        {"import-wizard",
         [&] {
             return new TFmBatchImportWizard(*ImportKindOf(GUID_ModuleWare), book.get(), GUID_ModuleWare);
         }},
        {"own-company", [] { return new TFmMyCompany; }},
        {"options", [&] { return new TFmOption(options); }},
        {"about", [] { return new TFmAbout(QStringLiteral("配件进销存"), QStringLiteral("10.2")); }},
        {"business-date", [] { return new TFmChangeOpNow; }},
        {"select", [] { return new TFmSelect; }},
        {"page-setup", [] { return new TFmPageSetup; }},
    };
    for (const DialogCase &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget *dialog = c.make();
        dialog->show();
        QApplication::processEvents();
        expectTidy(dialog, QStringLiteral("%1 at its first size").arg(QLatin1String(c.name)));
        // A record form's memo box has its caption just above it.
        if (auto *form = dynamic_cast<TFmRecord *>(dialog)) {
            form->layout()->activate();
            const QList<QLabel *> captions = [&] {
                QList<QLabel *> out;
                for (auto *label : form->findChildren<QLabel *>())
                    if (label->isVisible() && label->text() == QStringLiteral("备注"))
                        out << label;
                return out;
            }();
            ASSERT_EQ(captions.size(), 1) << c.name << ": no single 备注 caption";
            const QRect memo = form->EComments->geometry();
            const QRect caption = captions[0]->geometry();
            EXPECT_LE(caption.bottom(), memo.top()) << c.name;
            EXPECT_LE(memo.top() - caption.bottom(), 12) << c.name << ": 备注 far above its box";
            EXPECT_LE(std::abs(caption.left() - memo.left()), 12) << c.name;
        }
        const QSize sizes[2] = {Small, Large};
        for (const QSize &size : sizes) {
            dialog->resize(size);
            QApplication::processEvents();
            expectTidy(dialog, QStringLiteral("%1 at %2x%3")
                                   .arg(QLatin1String(c.name))
                                   .arg(size.width())
                                   .arg(size.height()));
            dialog->grab().save(QStringLiteral("%1/%2-%3x%4.png")
                                    .arg(pictures, QLatin1String(c.name))
                                    .arg(size.width())
                                    .arg(size.height()));
        }
        dialog->hide();
        if (auto *form = dynamic_cast<TFmRecord *>(dialog))
            form->release();
        else
            delete dialog;
    }
}

} // namespace
