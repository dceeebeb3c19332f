// The column design dialog on a real layout, shown off screen.
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "widgets/FmDesignColumns.h"
#include "framework/opclass/ListItemCollection.h"
#include "support/Fakes.h"

using namespace zq;

namespace {

// Checks the column dialog against a real layout built from one fake row with four columns. SetUp
// installs the layout store before the collection is created and then keeps a raw pointer to the
// collection's layout, so list is held for as long as layout is used. The tests edit the dialog's
// list widget directly, close the dialog by accepting or cancelling, and read the outcome back
// from the layout and the store.
class DesignColumnsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetColumnLayoutStore(&store);
        auto rows = newInterfaceList();
        auto row = make<zq::test::FakeRow>(QStringList{"名称", "编号", "规格", "备注"},
                                           QVariantList{"v0", "v1", "v2", "v3"});
        // The -1 hides the fourth column, which is why 备注 starts unchecked in the dialog.
        row->hidden = {0, 0, 0, -1};
        rows->Add(row->item());
        list = TFilterCollection::CreateFromList(rows.get());
        layout = list->DesignOp()->Layout();
    }
    void TearDown() override
    {
        // The store is a fixture member registered by address, so the global pointer must be
        // dropped before the fixture is destroyed.
        SetColumnLayoutStore(nullptr);
        SetDesignColumnsHandler(nullptr);
    }
    static QStringList texts(QListWidget *l)
    {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text() + (l->item(i)->checkState() == Qt::Checked ? "+" : "-");
        return out;
    }

    TColumnLayoutStore store;
    Ref<TFilterCollection> list;
    TColumnsAbleOp *layout = nullptr;
};

TEST_F(DesignColumnsTest, ShowsTheEntriesAndKeepsTheFirstColumnChecked)
{
    TFmDesignColumns form(*layout);
    EXPECT_EQ(form.windowTitle(), "自定义显示列");
    EXPECT_EQ(texts(form.List), (QStringList{"名称+", "编号+", "规格+", "备注-"}));
    form.List->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(form.List->item(0)->checkState(), Qt::Checked);
    form.List->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(form.List->item(0)->checkState(), Qt::Checked);

    // Moving row 3 up swaps it with row 2, giving the column order 0, 1, 3, 2, and the selection
    // follows the moved entry.
    form.List->setCurrentRow(3);
    form.AcUp();
    EXPECT_EQ(texts(form.List), (QStringList{"名称+", "编号-", "备注-", "规格+"}));
    EXPECT_EQ(form.List->currentRow(), 2);
    form.List->setCurrentRow(0);
    form.AcUp(); // nothing above the first
    form.List->item(2)->setCheckState(Qt::Checked);
    form.EAsDefault->setChecked(true);
    form.acOK();
    EXPECT_EQ(form.result(), QDialog::Accepted);

    EXPECT_EQ(layout->GetVisibleCount(), 3);
    // The unchecked 编号 is skipped, so display position 1 falls to 备注. The stored sequence below
    // still keeps the hidden column 1 in second place.
    EXPECT_EQ(layout->GetDisplayCaption(1), "备注");
    QString text;
    ASSERT_TRUE(store.ReadColumnLayout("TFilterCollection", text));
    EXPECT_TRUE(text.startsWith("<AbsoluteIndexSequence>0\r\n1\r\n3\r\n2</AbsoluteIndexSequence>"));
}

TEST_F(DesignColumnsTest, SystemDefaultStaysWhenTheDialogIsCancelled)
{
    layout->SetColumnVisible(2, false);
    TCellColumns cols = layout->GetColumns();
    cols[1].DisplayCaption = "代码";
    layout->SetColumns(cols);
    TFmDesignColumns form(*layout);
    EXPECT_EQ(form.List->item(1)->text(), "代码");
    form.AcSystemDefault();
    EXPECT_EQ(texts(form.List), (QStringList{"名称+", "编号+", "规格+", "备注-"}));
    form.acCancel();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    // Restoring the system default changed the layout at once, so cancelling does not hide column
    // 2 again.
    EXPECT_TRUE(layout->GetColumnVisible(2));
    // The reload after edits brings back what the layout holds.
    TFmDesignColumns again(*layout);
    again.List->item(1)->setCheckState(Qt::Unchecked);
    again.AcReLoc();
    EXPECT_EQ(again.List->item(1)->checkState(), Qt::Checked);
}

TEST_F(DesignColumnsTest, InstalledDialogAnswersForTheLayout)
{
    InstallDesignColumnsDialog();
    // DesignColumns blocks while its modal dialog is open, so the click is queued beforehand and
    // runs inside the dialog's event loop.
    const auto press = [](const char *which) {
        QTimer::singleShot(0, [which] {
            auto *form = dynamic_cast<TFmDesignColumns *>(QApplication::activeModalWidget());
            ASSERT_TRUE(form);
            (QString(which) == "ok" ? form->BtnOK : form->BtnCancel)->click();
        });
    };
    press("cancel");
    EXPECT_EQ(layout->DesignColumns(), 1);
    press("ok");
    EXPECT_EQ(layout->DesignColumns(), 0);
}

} // namespace
