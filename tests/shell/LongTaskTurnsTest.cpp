// Long tasks run in steps with the event loop turning between them: a timer and a click on the
// progress window's stop button, fired while a long list is read and while a sheet is imported,
// run between two steps of the engine's work and never inside one, and the stop still stops.
#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "forms/masterdata/ImportWizard.h"
#include "framework/comm/TaskSteps.h"
#include "widgets/FmProgress.h"
#include "framework/opclass/StoredRows.h"
#include "masterdata/MasterFolder.h"
#include "support/XlsxWriter.h"
#include "support/windows/InputHelpers.h"
#include "support/windows/MainWindowFixture.h"

using namespace zq;

namespace {

// A timer firing on every turn of the event loop; once the progress window is up it clicks the
// window's stop button through the event queue, as a user's click arrives. Records whether the
// timer or the click ran inside the engine's work.
class TurnWatch : public QObject
{
public:
    TurnWatch()
    {
        connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
        timer_.start(0);
    }
    QString Shot; // the progress window is saved under this name when it is first seen
    int Ticks = 0, TicksInside = 0;
    bool Clicked = false, ClickedInside = false;

private:
    void tick()
    {
        ++Ticks;
        TicksInside += InsideEngineWork() ? 1 : 0;
        if (posted_)
            return;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *form = dynamic_cast<TFmProgress *>(w); form && form->isVisible()) {
                if (!Shot.isEmpty())
                    form->grab().save(input::shotPath(Shot), "PNG");
                QPushButton *stop = form->Estop();
                connect(stop, &QPushButton::clicked, this, [this] {
                    Clicked = true;
                    ClickedInside = InsideEngineWork();
                });
                const QPointF at = QRectF(stop->rect()).center();
                const QPointF global = stop->mapToGlobal(at);
                QCoreApplication::postEvent(stop,
                                            new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
                QCoreApplication::postEvent(stop,
                                            new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
                posted_ = true;
            }
    }
    QTimer timer_;
    bool posted_ = false;
};

class LongTaskTurnsTest : public zq::test::MainWindowEngineTest
{
protected:
    void SetUp() override
    {
        // The parts list read whole, as the lists not read on demand are.
        SetRowsOnDemand(false);
        MainWindowEngineTest::SetUp();
    }
    void TearDown() override
    {
        SetImportWizardRunner(nullptr);
        MainWindowEngineTest::TearDown();
        SetRowsOnDemand(true);
    }
    TMasterDataFolder *partsFolder()
    {
        root_ = window->GetAccountBook()->ResolvePath(GUID_ModuleWare.toString());
        return dynamic_cast<TMasterDataFolder *>(query<IViewElement>(root_).get());
    }
    Ref<IInterface> root_;
};

TEST_P(LongTaskTurnsTest, TimersAndClicksDuringALongListReadRunBetweenItsStepsAndTheStopStops)
{
    ASSERT_TRUE(openEngineBook());
    window->show();
    constexpr int kParts = 30000;
    ASSERT_TRUE(addParts(kParts, 5));
    TMasterDataFolder *folder = partsFolder();
    ASSERT_TRUE(folder);
    Ref<ISynchronizationAble> list = folder->SqlOp()->ItemList()->GetSynchronization();
    ASSERT_TRUE(list);

    // Read as the folder view reads it: the list brings up its own progress window.
    {
        TurnWatch watch;
        watch.Shot = QStringLiteral("long-read-progress-%1.png")
                         .arg(GetParam() == zq::test::Engine::Sqlite ? "file" : "server");
        EXPECT_EQ(list->Synchronize(0, nullptr), S_FALSE);
        EXPECT_GT(watch.Ticks, 0);
        EXPECT_EQ(watch.TicksInside, 0);
        EXPECT_TRUE(watch.Clicked);
        EXPECT_FALSE(watch.ClickedInside);
        EXPECT_NE(list->GetState(), ssLoaded);
    }
    // Read again without a click, the list is whole.
    EXPECT_EQ(list->Synchronize(0, nullptr), S_OK);
    EXPECT_EQ(folder->SqlOp()->ItemList()->GetItems()->GetCount(), kParts);
}

TEST_P(LongTaskTurnsTest, TimersAndClicksDuringAnImportRunBetweenItsStepsAndTheStopKeepsWhatWasSaved)
{
    ASSERT_TRUE(openEngineBook());
    window->show();
    constexpr int kRows = 4000;
    QList<QVariantList> rows{
        {QStringLiteral("配件编号"), QStringLiteral("配件名称"), QStringLiteral("参考售价")}};
    for (int r = 1; r <= kRows; ++r)
        rows << QVariantList{QStringLiteral("Y-%1").arg(r), QStringLiteral("油封%1").arg(r), 10.0 + r};
    const QString sheet = dir.filePath(QStringLiteral("价目表.xlsx"));
    ASSERT_TRUE(zq::test::WriteXlsx(sheet, {{QStringLiteral("价目表"), rows, false}}));
    TMasterDataFolder *folder = partsFolder();
    ASSERT_TRUE(folder);
    SetImportWizardRunner([&](TFmBatchImportWizard &w) {
        w.show();
        input::click(w.NextButton());
        w.FileName()->setText(sheet);
        for (int page = 0; page < 4; ++page) // the sheet, the columns, the preview, 完成
            input::click(w.NextButton());
        return w.result() == QDialog::Accepted;
    });

    TurnWatch watch;
    EXPECT_EQ(folder->ImportFromExcel(), S_OK);
    EXPECT_GT(watch.Ticks, 0);
    EXPECT_EQ(watch.TicksInside, 0);
    EXPECT_TRUE(watch.Clicked);
    EXPECT_FALSE(watch.ClickedInside);
    // Stopped: what was saved is kept and said.
    QVariant saved;
    ASSERT_EQ(window->GetAccountBook()->GetSqlDataConn()->QueryValue(
                  QStringLiteral("select count(*) from EWare"), saved),
              S_OK);
    EXPECT_GT(saved.toInt(), 0);
    EXPECT_LT(saved.toInt(), kRows);
    ASSERT_FALSE(answerer->Asked.isEmpty());
    EXPECT_EQ(answerer->Asked.last().Text.section(QStringLiteral("\r\n"), 0, 0),
              QStringLiteral("导入已取消，已保存的 %1 条记录保留。").arg(saved.toInt()));
}

INSTANTIATE_TEST_SUITE_P(Engines, LongTaskTurnsTest, zq::test::BothEngines(), zq::test::EngineName);

} // namespace
