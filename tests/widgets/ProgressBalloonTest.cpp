/*
 * Drives a task progress callback, a balloon tip and a popup notice through their public calls and
 * checks the widgets that result. Progress tests bracket reports between BeginTask and EndTask,
 * since the window exists only while a task is open. Time is simulated: the progress fixture
 * supplies its own clock, and the balloon tests call TimerFired themselves instead of waiting.
 * Input events are delivered with sendEvent, which returns after handling, so each result can be
 * checked on the next line. Some tests also save pictures of the widgets.
 */
#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "widgets/FmProgress.h"
#include "widgets/PopupNotice.h"
#include "widgets/ProgressTaskCallback.h"
#include "widgets/zAPIBalloon.h"
#include "support/windows/InputHelpers.h"

using namespace zq;

namespace {

// ---- Progress window and callback

class ProgressTest : public ::testing::Test
{
protected:
    // The lambda captures this rather than a value, so the callback sees the new time whenever a
    // test adds to clock.
    Ref<TProgressTaskCallback> progress = make<TProgressTaskCallback>([this] { return clock; });
    uint32_t clock = 1000;
};

TEST_F(ProgressTest, SetProgressSetsTheBarAndShowsTheWindow)
{
    progress->BeginTask("读取");
    // BeginTask already creates the window, though hidden. This is an ASSERT because the lines
    // below dereference Form().
    ASSERT_TRUE(progress->Form());
    EXPECT_FALSE(progress->Form()->isVisible()); // not before the first report
    struct Case
    {
        // A maximum of zero or below the position cannot serve as the bar's range: 5 of 1 and 3 of
        // 0 both give a bar of 10, while 40 of 200 is taken as it is. A barValue of 0 means that
        // the exact value is not compared.
        int64_t position, max;
        int barMax, barValue;
    } cases[] = {
        {5, 1, 10, 5}, {3, 0, 10, 3}, {40, 200, 200, 40}, {int64_t(6) << 32, int64_t(8) << 32, INT_MAX, 0}};
    for (const Case &c : cases) {
        progress->SetProgress(c.position, c.max, "行");
        EXPECT_EQ(progress->Form()->ProgressBar1()->maximum(), c.barMax);
        if (c.barValue) {
            EXPECT_EQ(progress->Form()->ProgressBar1()->value(), c.barValue);
        }
    }
    // Reads what the last case left on the bar, so that case must stay last. 6<<32 of 8<<32 is
    // three quarters, which must land above half of INT_MAX; cutting the 64-bit numbers down to
    // int would lose the ratio.
    EXPECT_GT(progress->Form()->ProgressBar1()->value(), INT_MAX / 2); // large totals are scaled
    // Reports of position alone show the window too, so the program never looks frozen.
    EXPECT_TRUE(progress->Form()->isVisible());
    EXPECT_EQ(progress->Form()->Linfo()->text(), "读取\\ 行");
    progress->EndTask();
    EXPECT_FALSE(progress->Form());
}

// Only the outermost EndTask gives the other windows back. Ending B or the reconnect task shortens
// the path to "A" and leaves mainWindow disabled; ending A enables it.
TEST_F(ProgressTest, NestedTasksShowTheirPathAndKeepOtherWindowsDisabled)
{
    QWidget mainWindow;
    mainWindow.show();
    progress->BeginTask("A");
    EXPECT_FALSE(mainWindow.isEnabled());
    progress->BeginTask("B");
    progress->Step("T");
    // Task names are joined by a backslash, and the step text follows a backslash and a space.
    EXPECT_EQ(progress->Form()->Linfo()->text(), "A\\B\\ T");
    EXPECT_TRUE(progress->Form()->isVisible());
    EXPECT_TRUE(progress->Form()->isEnabled());
    progress->EndTask();
    // A reconnect's window: the task path, then what is done.
    progress->BeginTask("账套 127.0.0.1:55510");
    progress->Step("正在连接");
    EXPECT_EQ(progress->Form()->Linfo()->text(), "A\\账套 127.0.0.1:55510\\ 正在连接");
    progress->EndTask();
    EXPECT_FALSE(mainWindow.isEnabled());
    EXPECT_EQ(progress->GetTaskPath(), "A");
    progress->EndTask();
    EXPECT_TRUE(mainWindow.isEnabled());
    EXPECT_EQ(progress->Depth(), 0);
    progress->EndTask(); // one too many does no harm
    EXPECT_EQ(progress->Depth(), 0);
}

TEST_F(ProgressTest, StepRunsTheBarThroughItsLengthInFourSeconds)
{
    progress->BeginTask("排序");
    // Puts the bar at 900 of 1000, near its end, so that the next step has to wrap round.
    progress->SetProgress(900, 1000, "");
    clock += 2000;
    progress->Step("x");
    // Step moves on from where the bar stands: 2000 ms of 4000 is 500 of 1000, and 900 + 500 =
    // 1400 wraps to 400.
    EXPECT_EQ(progress->Form()->ProgressBar1()->value(), 400);
    clock += 1000;
    progress->SetCount(12345, "y"); // the count is not shown; the bar moves as in Step
    // Another 1000 ms adds a quarter of the length: 400 + 250 = 650. The count of 12345 has no
    // influence on it.
    EXPECT_EQ(progress->Form()->ProgressBar1()->value(), 650);
    progress->EndTask();
}

TEST_F(ProgressTest, StopButtonCancelsAndEndingReleasesEverything)
{
    QWidget other;
    other.show();
    {
        // Held in an inner block so that the last reference goes away before the other window is
        // checked.
        Ref<TProgressTaskCallback> p = make<TProgressTaskCallback>();
        p->BeginTask("导入");
        p->Step("第1行");
        EXPECT_FALSE(p->IsCancelled());
        EXPECT_TRUE(p->IsAvailable());
        p->Form()->Estop()->click();
        EXPECT_TRUE(p->IsCancelled());
        EXPECT_EQ(p->Form()->Estop()->text(), "停止(&T)");
        const QImage shot = p->Form()->grab().toImage();
        // A grabbed picture is measured in device pixels, so this size holds at a screen scale of
        // 1.
        EXPECT_EQ(shot.size(), QSize(373, 120));
        shot.save(input::shotPath("progress.png"));
        // The caller forgets its EndTask: releasing the callback gives the windows back.
    }
    EXPECT_TRUE(other.isEnabled());
}

// ---- Balloon

class BalloonTest : public ::testing::Test
{
protected:
    // googletest builds a new fixture for each test, so modes, texts and handlers do not carry
    // over from one test to the next.
    TzAPIBalloon balloon;
};

TEST_F(BalloonTest, CloseTimeFollowsTheMode)
{
    // acTimeOut uses the given time but no less than 500 ms. acAutoCalc allows 100 ms for each
    // character of title and prompt, with a floor of 2000: 10 + 5 characters would give 1500 and
    // become 2000, 10 + 20 give 3000. acAction runs a 2000 ms grace period, and acNone leaves the
    // timer stopped.
    struct Case
    {
        TAutoCloseMode mode;
        int timeOut;
        QString title, prompt;
        int interval;
        bool running;
    } cases[] = {
        {acTimeOut, 100, "t", "p", 500, true},
        {acTimeOut, 8000, "t", "p", 8000, true},
        {acAutoCalc, 0, "0123456789", "abcde", 2000, true},
        {acAutoCalc, 0, "0123456789", "abcdefghijklmnopqrst", 3000, true},
        {acAction, 0, "t", "p", 2000, true},
        {acNone, 0, "t", "p", 2000, false},
    };
    for (const Case &c : cases) {
        balloon.SetAutoCloseMode(c.mode);
        balloon.SetTimeOut(c.timeOut);
        balloon.SetTitle(c.title);
        balloon.SetPromptText(c.prompt);
        balloon.ShowAtPoint(200, 200);
        EXPECT_EQ(balloon.CloseTimer().interval(), c.interval) << int(c.mode);
        EXPECT_EQ(balloon.CloseTimer().isActive(), c.running) << int(c.mode);
    }
    balloon.Hide();
}

TEST_F(BalloonTest, EmptyTitleAndBlankPromptAreRefused)
{
    EXPECT_EQ(balloon.Prompt(), QStringList{"Corvena Ltd"});
    balloon.SetTitle("提示");
    balloon.SetTitle("");
    EXPECT_EQ(balloon.Title(), "提示");
    balloon.SetPromptText("  \n ");
    EXPECT_EQ(balloon.Prompt(), QStringList{"Corvena Ltd"});
    int clicks = 0;
    balloon.SetOnClick([&] { ++clicks; });
    // Setting a null handler is refused like the empty texts, so OnClick() still holds one.
    balloon.SetOnClick(nullptr);
    EXPECT_TRUE(balloon.OnClick());
}

TEST_F(BalloonTest, ActionModeSurvivesTheGracePeriodThenClosesOnTheNextAction)
{
    QWidget target;
    target.resize(100, 30);
    target.show();
    int closed = 0;
    // The balloon is a fixture member and outlives closed, which the handler holds by reference;
    // the test therefore ends with the balloon closed.
    balloon.AfterClose = [&] { ++closed; };
    balloon.SetAutoCloseMode(acAction);
    balloon.ShowAtControl(&target);
    ASSERT_TRUE(balloon.IsShowing());

    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&target, &move);
    EXPECT_TRUE(balloon.IsShowing()); // moving within the first two seconds
    // Ends the grace period by hand. In acAction mode the first firing does not close the balloon
    // but starts the watch on input.
    balloon.TimerFired();
    EXPECT_TRUE(balloon.IsWatchingInput());
    EXPECT_TRUE(balloon.IsShowing());
    QApplication::sendEvent(&target, &move);
    EXPECT_FALSE(balloon.IsShowing());
    EXPECT_EQ(closed, 1);

    // A key closes it as well, but not a repeated one.
    balloon.ShowAtControl(&target);
    balloon.TimerFired();
    // The last argument marks the event as an auto-repeat, as sent by a key held down since before
    // the balloon began to watch.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a", true);
    QApplication::sendEvent(&target, &repeat);
    EXPECT_TRUE(balloon.IsShowing());
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(&target, &key);
    EXPECT_FALSE(balloon.IsShowing());
    EXPECT_FALSE(balloon.IsWatchingInput());
}

TEST_F(BalloonTest, TimeOutClosesAndANewBalloonReplacesTheShownOne)
{
    int closed = 0;
    balloon.AfterClose = [&] { ++closed; };
    balloon.SetAutoCloseMode(acTimeOut);
    balloon.SetTitle("第一");
    balloon.ShowAtPoint(100, 100);
    balloon.SetTitle("第二");
    balloon.ShowAtPoint(150, 150);
    // Showing a balloon that is already up closes the earlier one first, so AfterClose runs once
    // for each balloon shown.
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(balloon.IsShowing());
    // In acTimeOut mode the firing closes the balloon at once, without the input watch of
    // acAction.
    balloon.TimerFired();
    EXPECT_FALSE(balloon.IsShowing());
    EXPECT_EQ(closed, 2);
    EXPECT_FALSE(balloon.Window()->isVisible());
}

TEST_F(BalloonTest, ClickOnTheTipFiresOnClickAndCloses)
{
    int clicks = 0;
    balloon.SetOnClick([&] { ++clicks; });
    balloon.ShowAtPoint(300, 300);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(balloon.Window(), &press);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(balloon.IsShowing());
}

TEST(ControlPictures, BalloonAndNoticeDrawTheirTexts)
{
    // Chinese text needs a CJK font, or every glyph is an empty box.
    bool cjk = false;
    for (const QString &family : QFontDatabase::families(QFontDatabase::SimplifiedChinese))
        cjk = cjk || family.contains("CJK", Qt::CaseInsensitive);
    EXPECT_TRUE(cjk);

    TzAPIBalloon balloon;
    balloon.SetTitle("客户名称");
    balloon.SetPromptText("请输入客户名称\n\n提示:在本系统中,凡带*号的项为必填项");
    balloon.SetBalloonIcon(bWarning);
    balloon.ShowAtPoint(400, 400);
    const QImage tip = balloon.Window()->grab().toImage();
    // Lower bounds only, because the exact size depends on the font in use.
    EXPECT_GT(tip.width(), 100);
    EXPECT_GT(tip.height(), 40);
    EXPECT_TRUE(tip.save(input::shotPath("balloon.png")));

    TPopupNotice notice;
    // Without animation the notice must stand at its rest position as soon as ShowPopUp returns.
    notice.SetAnimated(false);
    notice.SetTitle("升级10.40");
    notice.SetText("修正了若干问题,点击此处升级");
    notice.SetURL("vantis:update");
    // Adds the hyperlink flag to the options already set instead of replacing them.
    notice.SetOptions(notice.Options() | msnAllowHyperlink);
    EXPECT_TRUE(notice.ShowPopUp());
    EXPECT_EQ(notice.pos(), notice.RestPosition());
    auto *close = notice.findChild<QToolButton *>();
    ASSERT_TRUE(close);
    EXPECT_TRUE(close->isVisible());
    EXPECT_EQ(close->geometry(), QRect(216, 4, 18, 18));
    const QImage popup = notice.grab().toImage();
    EXPECT_EQ(popup.size(), notice.size());
    EXPECT_TRUE(popup.save(input::shotPath("notice.png")));
    QString clicked;
    notice.OnURLClick = [&](const QString &url) { clicked = url; };
    // Emits the label's signal directly in place of a mouse click on the link. The handler must
    // receive the URL, and the notice must then hide.
    notice.TextLabel()->linkActivated("vantis:update");
    EXPECT_EQ(clicked, "vantis:update");
    EXPECT_FALSE(notice.isVisible());
}

} // namespace
