// Where the main window and the forms appear: inside the available screen at first start, whatever
// place the settings hold, and back where the user left them. CTest also runs these cases on a
// 1024 x 600 and a 1920 x 1080 offscreen screen; the pictures go to <temp>/zq-shots.
#include <memory>

#include <QApplication>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <gtest/gtest.h>

#include "forms/documents/TradeForm.h"
#include "widgets/WindowPlace.h"
#include "shell/Option.h"
#include "support/windows/InputHelpers.h"
#include "support/windows/MainWindowFixture.h"

using namespace zq;

namespace {

QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

QString screenName()
{
    const QSize s = QGuiApplication::primaryScreen()->size();
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

std::string text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// The window with its frame, its menu bar and its status bar are all on the screen.
void expectOnScreen(QWidget *w, const char *what)
{
    const QRect area = AvailableAreaFor(w->frameGeometry());
    EXPECT_TRUE(area.contains(w->frameGeometry()))
        << what << " at " << text(w->frameGeometry()) << " outside " << text(area);
    for (QWidget *bar : {static_cast<QWidget *>(w->findChild<QMenuBar *>()),
                         static_cast<QWidget *>(w->findChild<QStatusBar *>())}) {
        if (bar && bar->isVisible()) {
            EXPECT_TRUE(area.contains(QRect(bar->mapToGlobal(QPoint()), bar->size())))
                << what << ": its " << bar->metaObject()->className() << " is off the screen";
        }
    }
}

} // namespace

TEST(FitIntoScreen, KeepsAWindowInsideTheAvailableArea)
{
    const QRect small(0, 0, 1024, 600), belowPanel(0, 30, 1920, 1050);
    const struct
    {
        const char *name;
        QRect bounds, area, expected;
    } cases[] = {
        {"taller than the screen, centred above it", QRect(0, -50, 1024, 700), small, QRect(0, 0, 1024, 600)},
        {"fits: left as it is", QRect(100, 50, 660, 453), small, QRect(100, 50, 660, 453)},
        {"off every screen to the right and below", QRect(5000, 4000, 660, 453), small,
         QRect(364, 147, 660, 453)},
        {"left and above the screen", QRect(-700, -300, 660, 453), small, QRect(0, 0, 660, 453)},
        {"wider and higher than the screen", QRect(-10, 20, 3000, 2000), small, small},
        {"under a panel at the top", QRect(200, 0, 800, 600), belowPanel, QRect(200, 30, 800, 600)},
        {"a damaged size of nought", QRect(10, 10, 0, 0), small, QRect(10, 10, 1, 1)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FitIntoScreen(c.bounds, c.area), c.expected) << c.name;
}

TEST(FitIntoScreen, FirstSizeIsAShareOfTheScreenNeverLessThanTheFormsOwn)
{
    const QSize own(660, 453);
    const struct
    {
        const char *name;
        QRect area;
        QSize expected;
    } cases[] = {
        {"a small laptop: the share is less than the form's own height", QRect(0, 0, 1024, 600),
         QSize(716, 453)},
        {"full HD: seven tenths of it", QRect(0, 0, 1920, 1080), QSize(1344, 756)},
        {"a screen smaller than the form: the screen", QRect(0, 0, 640, 400), QSize(640, 400)},
        {"no screen known: the form's own", QRect(), own},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FirstSizeOnScreen(own, 0.7, c.area), c.expected) << c.name;
}

class WindowPlaceTest : public zq::test::MainWindowFixture
{
};

TEST_F(WindowPlaceTest, MainWindowFitsTheScreenAtFirstStartAndComesBackWhereItWasLeft)
{
    // As the program starts it: its default size, then the stored place or none.
    window->resize(1024, 700);
    window->RestoreWindowPosition();
    window->show();
    QApplication::processEvents();
    expectOnScreen(window.get(), "the main window at first start");
    EXPECT_TRUE(input::grabToPng(window.get(), QStringLiteral("main-first-start-%1.png").arg(screenName())));

    const QRect area = available();
    const QRect left(area.left() + 20, area.top() + 10, area.width() * 3 / 4, area.height() * 3 / 4);
    window->setGeometry(left);
    QApplication::processEvents();
    const QRect leftFrame = window->geometry();
    window->close();
    window = std::make_unique<TFmMain>();
    window->resize(1024, 700);
    window->RestoreWindowPosition();
    window->show();
    QApplication::processEvents();
    EXPECT_EQ(window->geometry(), leftFrame) << "back where the user left it";

    // A place stored on a screen that is gone, or larger than this one, still shows on this one.
    window->close();
    GlobalOption->WriteWindowPosition(false, 3000, 2500, 3000 + 2400, 2500 + 1400);
    window = std::make_unique<TFmMain>();
    window->RestoreWindowPosition();
    window->show();
    QApplication::processEvents();
    expectOnScreen(window.get(), "the main window stored off the screen");
}

TEST_F(WindowPlaceTest, DocumentFormFitsTheScreenAndComesBackAtTheSizeTheUserLeftIt)
{
    ASSERT_TRUE(openNewBook());
    window->show();
    const auto open = [&] {
        auto form = std::make_unique<TFmTradeVoucher>(InStoreRoomFormKind(), window.get());
        form->SetAccountBook(window->GetAccountBook().get());
        form->show();
        QApplication::processEvents();
        return form;
    };
    auto form = open();
    expectOnScreen(form.get(), "the receipt form at first start");
    EXPECT_TRUE(input::grabToPng(form.get(), QStringLiteral("receipt-first-start-%1.png").arg(screenName())));

    // The user makes it as large as the screen allows, less a margin, and closes it.
    const QRect area = available();
    const QRect left(area.left() + 8, area.top() + 8, area.width() - 60, area.height() - 60);
    form->setGeometry(left);
    QApplication::processEvents();
    const QRect leftAt = form->geometry();
    form->reject();
    form.reset();

    form = open();
    EXPECT_EQ(form->geometry(), leftAt) << "the size and place the user left it at";
    expectOnScreen(form.get(), "the receipt form opened again");
    EXPECT_TRUE(input::grabToPng(form.get(), QStringLiteral("receipt-again-%1.png").arg(screenName())));

    // Left where no screen is now (a screen unplugged since): shown on this one.
    form->move(area.right() + 3000, area.bottom() + 2000);
    form->reject();
    form.reset();
    form = open();
    expectOnScreen(form.get(), "the receipt form left off the screen");
    form->reject();
}
