// A part's assembly model on both engines: set in its dialog from parts picked by number,
// stored with its cost, read back multiplied by a factor; refused without lines, untouched by
// a cancel, not shown for a part that is gone.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include "framework/components/AdvDrawGrid.h"
#include "framework/components/MoneyEdit.h"
#include "masterdata/FmRecord.h"
#include "masterdata/FmWareAssembly.h"
#include "support/InputHelpers.h"
#include "support/LinesFixture.h"

namespace zq::test {

namespace {

class AssemblyModelTest : public TwoPartsTest
{
protected:
    void TearDown() override
    {
        SetMasterDialogRunner({});
        TwoPartsTest::TearDown();
    }
    // Picks a part by its number on a line and types its quantity.
    static void putLine(TFmWareAssemblymodel &f, int line, const QString &code, const QString &quantity)
    {
        ASSERT_TRUE(f.DrawGrid1->MoveTo(1, line));
        ASSERT_TRUE(f.SelectWares(code));
        QLineEdit *editor = f.DrawGrid1->InplaceEditor();
        ASSERT_TRUE(editor) << "the quantity is edited next";
        editor->selectAll();
        input::keyClicks(editor, quantity);
        input::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
    QList<std::pair<Guid, double>> model(float factor)
    {
        Ref<IWareSet> set;
        EXPECT_EQ(finished->GetAssemblyModel(set, factor), S_OK);
        QList<std::pair<Guid, double>> lines;
        Ref<IInterfaceList> items = set ? set->GetItems() : Ref<IInterfaceList>();
        for (int i = 0; items && i < items->GetCount(); ++i)
            if (Ref<IWareRow> line = query<IWareRow>(items->Get(i)); line && line->GetWare())
                lines.append({line->GetWare()->GetID(), line->GetNumber().toDouble()});
        return lines;
    }
    Ref<TTestWare> finished;
};

TEST_P(AssemblyModelTest, ModelIsSetWithItsCostAndExpandsByAFactor)
{
    finished = newWare(QStringLiteral("K-9"), Currency(30), Currency(50));
    int shown = 0;
    SetMasterDialogRunner([&](QDialog &dialog) {
        ++shown;
        auto &f = dynamic_cast<TFmWareAssemblymodel &>(dialog);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("组装模板"));
        // Nothing on the lines: refused.
        f.OkClicked();
        EXPECT_EQ(f.BalloonTitle, QStringLiteral("配件清单无条目或配件数量为0。\r\n\r\n提示:"));
        EXPECT_EQ(f.result(), int(QDialog::Rejected));
        putLine(f, 1, QStringLiteral("A-1"), QStringLiteral("2"));
        putLine(f, 2, QStringLiteral("B-2"), QStringLiteral("1"));
        f.EOtherCost->setText(QStringLiteral("3.25"));
        f.UpdateCost();
        // Lines priced at their purchase price: 2 x 8 + 1 x 4.
        EXPECT_EQ(f.LbSum->text(), QStringLiteral("20"));
        EXPECT_EQ(f.EAssmblyCostprice->text(), QStringLiteral("23.25"));
        input::grabToPng(&f, QStringLiteral("assembly-model.png"));
        f.OkClicked();
    });
    ASSERT_EQ(finished->ShowAssemblyModelDialog(), S_OK);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(finished->IsAssembly());
    EXPECT_EQ(finished->GetTypeCaption(), QStringLiteral("可装配件"));
    const QString row = QStringLiteral(" from EWare where IID=") + lit(finished->GetID());
    EXPECT_NE(count(QStringLiteral("select IsAssembly") + row), 0);
    EXPECT_EQ(value(QStringLiteral("select AssemblyCostPrice") + row).toDouble(), 23.25);

    using Lines = QList<std::pair<Guid, double>>;
    EXPECT_EQ(model(1), (Lines{{partA->GetID(), 2}, {partB->GetID(), 1}}));
    EXPECT_EQ(model(3), (Lines{{partA->GetID(), 6}, {partB->GetID(), 3}}));
    EXPECT_EQ(model(0.5), (Lines{{partA->GetID(), 1}, {partB->GetID(), 0.5}}));

    // Cancelling keeps the stored model; the dialog reopens with it and the cost of its lines.
    const QString stored = value(QStringLiteral("select AssemblyFromXml") + row).toString();
    SetMasterDialogRunner([&](QDialog &dialog) {
        ++shown;
        auto &f = dynamic_cast<TFmWareAssemblymodel &>(dialog);
        EXPECT_EQ(f.LbSum->text(), QStringLiteral("20"));
        putLine(f, 1, QStringLiteral("B-2"), QStringLiteral("9"));
        f.reject();
    });
    EXPECT_EQ(finished->ShowAssemblyModelDialog(), S_FALSE);
    EXPECT_EQ(value(QStringLiteral("select AssemblyFromXml") + row).toString(), stored);

    // A part deleted meanwhile shows no dialog.
    exec(QStringLiteral("delete") + row);
    EXPECT_EQ(finished->ShowAssemblyModelDialog(), S_FALSE);
    EXPECT_EQ(shown, 2);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Engines, AssemblyModelTest, testing::Values(Engine::Sqlite, Engine::Postgres),
                         EngineName);

} // namespace zq::test
