/*
 * Exercises the program object behind the shell: dialogs, value formatting, text hashes, stored
 * options, page setup, idle scheduling, element selection, internal links, notices and
 * account-book shortcuts. The fixture runs TQuendrixProgram through a small subclass whose
 * registry key, version, openable books and update wizard are under the test's control. Dialog
 * requests go to a scripted answerer that replies from a queue and logs what was asked, so a test
 * queues replies before the call and reads the log afterwards. Settings are redirected into a
 * temporary directory before a test body runs, and tests reach the same storage by opening TOption
 * or TOptionKey on the shared base key. The idle tests also replace the clock and the input check,
 * so their time moves only when a tick or a fake step advances it.
 */
#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "framework/comm/PaperSetting.h"
#include "framework/comm/Route.h"
#include "widgets/PopupNotice.h"
#include "widgets/zAPIBalloon.h"
#include "shell/AccountBookElementShortCut.h"
#include "shell/Option.h"
#include "shell/ShellAccountBookHost.h"
#include "shell/QuendrixProgram.h"
#include "support/FakeAccountBook.h"
#include "support/windows/InputHelpers.h"
#include "framework/comm/CellText.h"

using namespace zq;

namespace {

// TestProgram returns this key and the tests open their own option objects on it. Both sides must
// use the same base, or a test would write settings that the program does not read.
const QString kProgramBase = QStringLiteral("SOFTWARE\\Quendrix\\zq\\10");

// An account book that can be opened. Its default caption and version reappear in the shortcut
// tests, in the success message and in the visit record, so changing them here means changing
// those expectations too.
class FakeBook : public test::FakeAccountBook
{
public:
    QString GetCaption() override { return caption; }
    QString GetVersion() override { return version; }
    Ref<IInterface> ResolvePath(const QString &path) override
    {
        // The path is logged before the lookup, so failed lookups are counted as well. A path that
        // is not in the map gives a null reference, because QMap::value returns a
        // default-constructed value.
        asked << path;
        return resolved.value(path);
    }
    QString caption = QStringLiteral("测试帐套");
    QString version = QStringLiteral("10.2");
    QStringList asked;
    QMap<QString, Ref<IInterface>> resolved;
};

class TestProgram : public TQuendrixProgram
{
public:
    QString GetRegistryKey() override { return kProgramBase; }
    // The version that announcements are measured against: 10.38 and 10.39 must stay silent, 10.40
    // must be announced.
    QString GetVersion() override { return QStringLiteral("10.39"); }
    Ref<ISqlAccountBookElement> OpenAccountBook(const AccountBookAddress &address,
                                                IProgressTaskCallback *) override
    {
        opened << address;
        // An address without an entry in books gives a null reference, which is how a test makes a
        // book unreachable. Adding the entry later makes the same address open.
        return books.value(address);
    }
    HResult ShowUpdateWizard() override
    {
        // Only counts the call, so a link test can tell whether the wizard was asked for without
        // any window appearing.
        ++updateWizards;
        return S_OK;
    }
    QMap<QString, Ref<ISqlAccountBookElement>> books;
    QStringList opened;
    int updateWizards = 0;
};

// A plain element that can be shown, for links and selections.
class ViewElement : public TInterfacedObject, public IViewElement, public IListItem
{
    ZQ_INTERFACES(TInterfacedObject, IViewElement, IListItem)
public:
    Guid GetID() override { return id; }
    QString GetCaption() override { return QStringLiteral("元素"); }
    QString GetHint() override { return {}; }
    QString GetTypeCaption() override { return {}; }
    Ref<ISynchronizationAble> GetSynchronization() override { return {}; }
    int GetViewKind() override { return vkHtml; }
    QVariant GetViewContent() override { return QString(); }
    Guid GetKindID() override { return {}; }
    Ref<IUIConnectionPoint> GetConnectionPoint() override { return {}; }
    int GetColCount() override { return 1; }
    QString GetColCaption(int) override { return {}; }
    QVariant GetColValue(int) override { return {}; }
    Guid id = Guid::create();
};

// A main window reduced to what link navigation needs, a route and an account book. The route is a
// real THistory, so a test can ask it where navigation ended. The book starts null, which stands
// for a window with no book in it.
class FakeWindow : public TInterfacedObject, public IAccountBookWindow
{
    ZQ_INTERFACES(TInterfacedObject, IAccountBookWindow)
public:
    Ref<IRoute> GetRoute() override { return route; }
    Ref<IRoute> GetFocusRoute() override { return {}; }
    HResult RefreshView() override { return S_OK; }
    Ref<IProgram> GetProgram() override { return {}; }
    Ref<IProgressTaskCallback> GetProgressCallback() override { return {}; }
    void SetStatusText(const QString &) override {}
    void SetSummaryText(const QString &) override {}
    QWidget *GetForm() override { return nullptr; }
    Ref<IInterface> GetSelectedElement() override { return {}; }
    void ShowBalloon(const QString &, const QString &, int) override {}
    void Logout() override {}
    Ref<ISqlAccountBookElement> GetAccountBook() override { return book; }
    void Login(Ref<ISqlAccountBookElement> &) override {}
    Ref<IRoute> route = make<THistory>();
    Ref<ISqlAccountBookElement> book;
};

// GoogleTest constructs a new fixture object for each test, so the directory, the program and the
// answerer start fresh every time.
class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The path is process-wide and applies to QSettings objects created after this call, so it
        // has to be set before a test touches any option. User and system scope get separate
        // folders, which keeps per-user and per-machine values apart.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("user"));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, dir.filePath("system"));
        // This name shows up in expected texts: as the start of the new-version title and as the
        // caption of the message after a successful book test.
        QGuiApplication::setApplicationDisplayName(QStringLiteral("配件进销存"));
        program->SetDialogAnswerer(answers.get());
    }
    // Members are destroyed in reverse order, so answers lets go of its object before program
    // does. Detaching here means the program does not keep pointing at an answerer that may be
    // gone.
    void TearDown() override { program->SetDialogAnswerer(nullptr); }

    // Declared first and therefore destroyed last: the directory is still there while program and
    // answers are torn down.
    QTemporaryDir dir;
    Ref<TestProgram> program = make<TestProgram>();
    Ref<TScriptedAnswerer> answers = make<TScriptedAnswerer>();
};

// ---- Message boxes and value formatting

TEST_F(ProgramTest, MessageBoxesAreAnsweredByTheAnswerer)
{
    answers->QueueMessageBox(IDYES);
    EXPECT_EQ(program->MessageBox("删除吗?", "配件进销存", MB_YESNO | MB_ICONWARNING), IDYES);
    // Nothing queued: the cautious answer of each button set.
    EXPECT_EQ(program->MessageBox("a", "c", MB_YESNO | MB_ICONWARNING), IDNO);
    EXPECT_EQ(program->MessageBox("a", "c", MB_OKCANCEL | MB_ICONQUESTION), IDCANCEL);
    EXPECT_EQ(program->MessageBox("a", "c", MB_ICONINFORMATION), IDOK);
    // All four requests are in the log, including the three that were answered without a queued
    // reply.
    ASSERT_EQ(answers->Asked.size(), 4);
    EXPECT_EQ(answers->Asked[0].Text, "删除吗?");
    // MB_YESNO (4) plus MB_ICONWARNING (48): the flags reach the answerer unchanged.
    EXPECT_EQ(answers->Asked[0].Flags, 52);

    QString value = "old";
    answers->QueueInput(true, "新名称");
    EXPECT_TRUE(program->InputQuery("重命名", "名称", value));
    EXPECT_EQ(value, "新名称");
    EXPECT_FALSE(program->InputQuery("重命名", "名称", value)); // cancelled: value kept
    EXPECT_EQ(value, "新名称");
}

// A message quotes what users typed: a record named with markup is shown as its text (no bold, no
// picture loaded from a file), and the message's line breaks are kept. So is an input prompt.
TEST_F(ProgramTest, MessageBoxesShowTheirTextAsPlainText)
{
    // Without an answerer the program shows real Qt dialogs, which is needed here because the
    // label inside the box is what gets checked.
    program->SetDialogAnswerer(nullptr);
    QImage red(48, 48, QImage::Format_RGB32);
    // A solid red picture that really exists on disk. If the markup were rendered, the image would
    // load and leave red pixels in the screenshot; with a missing file the pixel count would prove
    // nothing.
    red.fill(Qt::red);
    const QString picture = dir.filePath(QStringLiteral("red.png"));
    ASSERT_TRUE(red.save(picture, "PNG"));
    const QString name = QStringLiteral("<b>粗体</b><img src=\"%1\">").arg(picture);
    const QString text = QStringLiteral("该基本信息%1没有保存。\r\n\r\n原因:第一行\r\n第二行").arg(name);
    QString shownText;
    // Starts as AutoText, so the later check for PlainText can only pass if the timer callback ran
    // and read the label.
    Qt::TextFormat format = Qt::AutoText;
    QImage shot;
    // Queued before the call because MessageBox blocks until the box closes. The zero timer fires
    // inside the dialog's own event loop, when the box is already the active modal widget.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        // Qt gives the main text label of a QMessageBox this object name.
        auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        ASSERT_TRUE(label);
        shownText = label->text();
        format = label->textFormat();
        // Taken before the click, since clicking the button ends the dialog and lets MessageBox
        // return.
        shot = box->grab().toImage();
        shot.save(input::shotPath(QStringLiteral("message-box-markup-name.png")), "PNG");
        box->buttons().front()->click();
    });
    // MB_ICONWARNING carries no button bits, which means a lone OK button, so the front button
    // that the callback clicks yields IDOK.
    EXPECT_EQ(program->MessageBox(text, QStringLiteral("保存失败"), MB_ICONWARNING), IDOK);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_TRUE(shownText.contains(name));
    // The source text separates these lines with CR LF; the label is expected to hold a plain line
    // feed.
    EXPECT_TRUE(shownText.contains(QStringLiteral("第一行\n第二行")));
    // No pixel of the picture the markup names is drawn.
    ASSERT_FALSE(shot.isNull());
    int redPixels = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            redPixels += shot.pixelColor(x, y) == QColor(Qt::red);
    EXPECT_EQ(redPixels, 0);

    Qt::TextFormat promptFormat = Qt::AutoText;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        // The dialog may hold several labels, so the prompt is found by its exact text. If the
        // text had been altered on the way, nothing would match and promptFormat would stay
        // AutoText.
        for (QLabel *label : dialog->findChildren<QLabel *>())
            if (label->text() == name)
                promptFormat = label->textFormat();
        // Rejecting acts as Cancel, which must return false and leave the caller's value as it
        // was.
        dialog->reject();
    });
    QString value = QStringLiteral("旧");
    EXPECT_FALSE(program->InputQuery(QStringLiteral("重命名"), name, value));
    EXPECT_EQ(promptFormat, Qt::PlainText);
    EXPECT_EQ(value, QStringLiteral("旧"));
}

TEST_F(ProgramTest, FormatValueFollowsTheCellFlags)
{
    constexpr int number = cfNumber, percent = cfPercent, currency = cfCurrency, text = cfText,
                  percentBar = cfPercentBar;
    // One row per rule: the flags pick the form, and text that is not a number passes through
    // unchanged. The raw currency value counts ten-thousandths, so -12345678 is -1234.5678 and
    // prints as -1,234.57. A percent is scaled by 100 and gets two decimals, so 0.12345 becomes
    // 12.345 and then 12.35%.
    struct Case
    {
        int flags;
        QVariant value;
        const char *expected;
    } cases[] = {
        {number | percent, 0.1234, "12.34%"},
        {number | percent, 0.12345, "12.35%"}, // half up at the second decimal
        {number | percent, 1, "100.00%"},
        {number, 1000000.5, "1,000,000.5"},
        {number, 42, "42"},
        {number, QStringLiteral("abc"), "abc"},
        {number | percentBar, 0.25, "0.25"}, // only cfPercent selects the percent form
        {currency, 2000.5, "2,000.50"},
        {currency, QVariant::fromValue(Currency::fromRaw(-12345678)), "-1,234.57"},
        {currency, QStringLiteral("n/a"), "n/a"},
        {text, 3.5, "3.5"},
        {0, QStringLiteral("plain"), "plain"},
    };
    // The flags and the value are streamed into the failure message, because the assertion sits in
    // a loop and the line alone would not tell which row failed.
    for (const Case &c : cases)
        EXPECT_EQ(program->FormatValue(c.flags, c.value), QString::fromUtf8(c.expected))
            << c.flags << " " << c.value.toString().toStdString();
}

TEST_F(ProgramTest, HashesAgreeWithStoredTags)
{
    // Null text has the fixed hash 0.
    EXPECT_EQ(program->HashText(QString()), 0);
    // Compared as unsigned because the value lies above the largest signed 32-bit number. The
    // constant pins the algorithm: tags that were stored earlier match only while the hash of a
    // given text stays the same.
    EXPECT_EQ(uint32_t(program->HashText("abc")), 0x9C00F6C6u);
    EXPECT_FALSE(program->SameTextHash("abc", nullptr));
}

TEST_F(ProgramTest, UpdateUrlAndDefaultBookComeFromTheOptions)
{
    // The program's ID, braces included, becomes a folder in the update address, between the
    // server name and the file name.
    program->SetID(Guid::fromStringOrNull("{2A327C20-B46A-440C-AB6E-81BF387CDE77}"));
    TOption opt(kProgramBase);
    opt.SetUpdateServer("upd.example.org");
    EXPECT_EQ(program->GetUpdateUrl(),
              "http://upd.example.org/{2A327C20-B46A-440C-AB6E-81BF387CDE77}/update.xml");
    EXPECT_EQ(program->GetDefaultAccountBook(), QString());
    // Written through a separate options object after the program has already answered once, so
    // the next call must pick up the new value and not repeat the earlier answer.
    opt.SetDefaultUNC("JET4:/data/a.zq");
    EXPECT_EQ(program->GetDefaultAccountBook(), "JET4:/data/a.zq");
    // An unknown page name gives an empty string.
    EXPECT_EQ(program->LoadHtmlResource("NoSuchPage.htm"), QString());
}

// ---- Page setup record

TEST_F(ProgramTest, PageSetupRoundTripsAndKeepsDefaultsForMissingValues)
{
    // A default-constructed record serves as the caller's defaults. ReadPageSetup fills in what is
    // stored and leaves the other fields alone, so with empty storage the record must come back
    // equal.
    TPaperSetting s;
    program->ReadPageSetup(s);
    EXPECT_EQ(s, TPaperSetting()); // nothing stored: the caller's defaults stand

    // Six fields are changed and the others keep their defaults, so comparing the whole record
    // also catches a field that is lost or swapped on the way.
    TPaperSetting landscape;
    landscape.PaperType = 9;
    landscape.PaperWidthMM = 148;
    landscape.PaperHeightMM = 210;
    landscape.Orientation = 1;
    landscape.MarginLeftMM = 5;
    landscape.MarginBottomMM = 20;
    EXPECT_EQ(program->WritePageSetup(landscape), 0);
    TPaperSetting back;
    // Starts from defaults and ends equal to the stored record, so EditPageSetup also loads what
    // WritePageSetup saved. The result 0 is S_OK.
    EXPECT_EQ(program->EditPageSetup(back), 0);
    EXPECT_EQ(back, landscape);

    // Custom paper and continuous feed are portrait whatever is stored.
    TPaperSetting custom = landscape;
    custom.PaperType = PaperTypeCustom;
    program->WritePageSetup(custom);
    // back still holds Orientation 1 from the landscape record, so a 0 afterwards must have been
    // set by this read.
    program->ReadPageSetup(back);
    EXPECT_EQ(back.Orientation, 0);
    TPaperSetting feed = landscape;
    feed.AutoHeight = true;
    program->WritePageSetup(feed);
    program->ReadPageSetup(back);
    EXPECT_EQ(back.Orientation, 0);
    EXPECT_TRUE(back.AutoHeight);
}

TEST_F(ProgramTest, PageSetupWithoutPaperKeyStopsAfterTheMargins)
{
    // Writes a single margin directly under the margin key and creates no paper key. Left then
    // comes from storage as 7, while Top has no stored value and keeps its default of 15.
    TOptionKey margins(OptionHive::CurrentUser, kProgramBase, "PrintOption\\MarginMM");
    margins.write("Left", 7);
    TPaperSetting s;
    // Set to something other than the portrait value 0, so that a reader resetting the orientation
    // would be noticed.
    s.Orientation = 1;
    program->ReadPageSetup(s);
    EXPECT_EQ(s.MarginLeftMM, 7);
    EXPECT_EQ(s.MarginTopMM, 15);
    EXPECT_EQ(s.Orientation, 1); // untouched without a Paper key
}

// ---- Idle scheduler

class FakeTask : public TInterfacedObject, public IIdleAdviseSink
{
    ZQ_INTERFACES(TInterfacedObject, IIdleAdviseSink)
public:
    // The task keeps a pointer to the fixture's clock and shares it with the scheduler, so the
    // clock must outlive every step of the task.
    FakeTask(uint32_t *clock, uint32_t stepMs, uint8_t kind = 3) : clock_(clock), stepMs_(stepMs), kind_(kind)
    {}
    // Simulates work by moving the shared clock forward. With the clock at 100500 and stepMs 50,
    // the start is 100500, the end 100550, and the scheduler sees a step of 50 ms. With
    // finishAfter left at 0 the task never finishes by itself.
    HResult Step() override
    {
        start_ = *clock_;
        *clock_ += stepMs_;
        end_ = *clock_;
        ++steps;
        if (finishAfter > 0 && steps >= finishAfter)
            finished = true;
        return S_OK;
    }
    QString GetName() override { return {}; }
    uint32_t GetStartTick() override { return start_; }
    uint32_t GetEndTick() override { return end_; }
    uint8_t GetKind() override { return kind_; }
    bool IsFinished() override { return finished; }
    int steps = 0;
    int finishAfter = 0;
    bool finished = false;

private:
    uint32_t *clock_;
    uint32_t stepMs_;
    uint8_t kind_;
    uint32_t start_ = 0, end_ = 0;
};

// Puts the scheduler on a simulated clock and a switchable input state. The tests call the tick
// handler themselves, so they need neither an event loop nor real waiting.
class IdleTest : public ProgramTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to be called explicitly, as this override replaces it; without it
        // the settings path and the answerer would not be in place.
        ProgramTest::SetUp();
        // Both callbacks capture this and read the fixture's fields on each call, so a test
        // changes the behaviour just by assigning clock or inputWaiting.
        program->SetTickSource([this] { return clock; });
        program->SetInputWaiting([this] { return inputWaiting; });
    }
    // One timer tick, 500 ms after the previous one.
    void tick(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            // The clock moves before the handler runs, so the handler already sees the new time. A
            // step taken inside the handler adds its own duration on top.
            clock += TQuendrixProgram::IdleIntervalMs;
            program->IdleTimerTick();
        }
    }
    uint32_t clock = 100000;
    bool inputWaiting = false;
};

TEST_F(IdleTest, QuickTaskIsSteppedOnEveryTick)
{
    auto task = make<FakeTask>(&clock, 50);
    program->AddIdleTask(task.get());
    EXPECT_TRUE(program->IsIdleTimerActive());
    tick(10);
    EXPECT_EQ(task->steps, 10);
}

TEST_F(IdleTest, NothingRunsWhileInputIsWaiting)
{
    auto task = make<FakeTask>(&clock, 10);
    program->AddIdleTask(task.get());
    inputWaiting = true;
    // The task stays in the queue while input is waiting. As soon as the flag clears, the next
    // tick steps it, without any catching up for the four missed ticks.
    tick(4);
    EXPECT_EQ(task->steps, 0);
    inputWaiting = false;
    tick();
    EXPECT_EQ(task->steps, 1);
}

TEST_F(IdleTest, SlowStepsArePacedByTheirDuration)
{
    // 500 ms per step: the next step waits more than ten times that.
    auto medium = make<FakeTask>(&clock, 500);
    program->AddIdleTask(medium.get());
    tick();
    ASSERT_EQ(medium->steps, 1);
    // The end of the first step: the tick brings the clock to 100500 and the step to 101000. Since
    // a wait of exactly 5000 ms is not enough, the second step falls on the eleventh tick after
    // this, 5500 ms later.
    const uint32_t firstEnd = clock;
    while (medium->steps < 2)
        tick();
    EXPECT_GT(clock - firstEnd, 5000u);
}

TEST_F(IdleTest, VerySlowTaskIsRotatedBehindTheOthersForFiveMinutes)
{
    auto slow = make<FakeTask>(&clock, 20000);
    auto quick = make<FakeTask>(&clock, 10);
    program->AddIdleTask(slow.get());
    program->AddIdleTask(quick.get());
    tick();
    ASSERT_EQ(slow->steps, 1);
    const uint32_t slowEnd = clock;
    // Until five minutes have passed the slow task only changes places; the quick one runs.
    while (clock - slowEnd < 299000)
        tick();
    EXPECT_EQ(slow->steps, 1);
    EXPECT_GT(quick->steps, 250);
    // Four ticks add at least 2000 ms to the 299000 already passed. That crosses the 300000 ms
    // limit with ticks to spare for the slow task to reach the head again.
    tick(4);
    EXPECT_EQ(slow->steps, 2);
}

TEST_F(IdleTest, KindsDecideTheHandling)
{
    auto kind0 = make<FakeTask>(&clock, 10, 0);
    program->AddIdleTask(kind0.get());
    tick(7); // a short kind-0 task waits more than a second between steps
    // Steps fall on ticks 1, 4 and 7. After a step, the following ticks come 500, 1000 and 1500 ms
    // after its end, and only the third is more than a second later.
    EXPECT_EQ(kind0->steps, 3);
    program->RemoveIdleTask(kind0.get());

    // The blocked task is added first and so sits at the head. The task behind it is of a kind
    // below 7, and its zero count shows that the scheduler does not look past a blocked head.
    auto blocked = make<FakeTask>(&clock, 10, 7);
    auto behind = make<FakeTask>(&clock, 10, 5);
    program->AddIdleTask(blocked.get());
    program->AddIdleTask(behind.get());
    tick(5);
    EXPECT_EQ(blocked->steps, 0); // kind 7 and above never run and keep the head
    EXPECT_EQ(behind->steps, 0);
}

TEST_F(IdleTest, FinishedTasksLeaveAndTheTimerStopsWithTheLast)
{
    auto task = make<FakeTask>(&clock, 10);
    task->finishAfter = 2;
    program->AddIdleTask(task.get());
    tick(5);
    // Five ticks were available, but the second step sets finished, and the scheduler then removes
    // the task.
    EXPECT_EQ(task->steps, 2); // not stepped again once finished
    EXPECT_EQ(program->GetIdleTasks()->GetCount(), 0);
    EXPECT_FALSE(program->IsIdleTimerActive());

    // Adding to an emptied queue must start the timer again, and removing the last task by hand
    // must stop it just as finishing does.
    auto again = make<FakeTask>(&clock, 10);
    program->AddIdleTask(again.get());
    EXPECT_TRUE(program->IsIdleTimerActive());
    program->RemoveIdleTask(again.get());
    EXPECT_FALSE(program->IsIdleTimerActive());

    // An entry that is no idle task is dropped.
    program->AddIdleTask(again.get());
    // Inserted at the head, in front of the real task. The first tick is used up by dropping this
    // entry, so the real task has its first step only on the second tick.
    program->GetIdleTasks()->Insert(0, identity(make<TInterfaceList>().get()));
    tick();
    EXPECT_EQ(program->GetIdleTasks()->GetCount(), 1);
    EXPECT_EQ(again->steps, 0);
    tick();
    EXPECT_EQ(again->steps, 1);
}

// ---- Element selection

class FakeCollection : public TInterfacedObject, public ICollection, public IFilterAble
{
    ZQ_INTERFACES(TInterfacedObject, ICollection, IFilterAble)
public:
    Guid GetID() override { return {}; }
    QString GetCaption() override { return {}; }
    QString GetHint() override { return {}; }
    QString GetTypeCaption() override { return {}; }
    Ref<IInterfaceList> GetItems() override { return items; }
    // Returns a new list on each call, so a caller may change it without touching the prepared
    // hits. Text without an entry gives an empty list, not an error.
    HResult Filter(const QString &text, IProgressTaskCallback *, Ref<IInterfaceList> &list) override
    {
        list = newInterfaceList();
        for (const auto &hit : hits.value(text))
            list->Add(hit);
        return S_OK;
    }
    HResult Find(const Guid &, IProgressTaskCallback *, Ref<IInterface> &) override { return S_FALSE; }
    HResult FindLoaded(const Guid &, Ref<IInterface> &) override { return S_FALSE; }
    Ref<IInterfaceList> items = newInterfaceList();
    QMap<QString, QList<Ref<IInterface>>> hits;
};

TEST_F(ProgramTest, SelectionSettlesOnOneRecordAndAsksOtherwise)
{
    auto source = make<FakeCollection>();
    Ref<IInterface> record = identity(make<ViewElement>().get());
    Ref<IInterface> folder = identity(make<FakeCollection>().get());
    // Three outcomes of a search: one plain record, one hit that is itself a collection, and two
    // records. Only the first is clear enough to be taken without asking.
    source->hits["one"] = QList<Ref<IInterface>>{record};
    source->hits["folder"] = QList<Ref<IInterface>>{folder};
    source->hits["two"] = QList<Ref<IInterface>>{record, identity(make<ViewElement>().get())};
    // The object has several interface bases, so the conversion to IInterface is made by way of
    // ICollection to name the one that is passed.
    IInterface *src = static_cast<ICollection *>(source.get());

    EXPECT_EQ(program->SelectElement(src, "one").get(), record.get());
    Ref<IInterfaceList> list = program->SelectElements(src, "one");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetCount(), 1);
    // Neither call so far has opened a dialog, although SelectElements was asked for a list: a
    // single record settles both.
    EXPECT_TRUE(answers->Asked.isEmpty());

    // A folder hit, several hits or no text: the dialog asks.
    EXPECT_FALSE(program->SelectElement(src, "folder")); // cancelled
    auto chosen = newInterfaceList();
    chosen->Add(record);
    answers->QueueSelection(chosen);
    EXPECT_EQ(program->SelectElement(src, "two").get(), record.get());
    // Confirming with an empty list counts as choosing nothing, so the caller gets a null
    // reference and not an empty list.
    answers->QueueSelection(newInterfaceList());
    EXPECT_FALSE(program->SelectElements(src, QString())); // nothing selected
    // The log holds the folder search, the search with two hits and the empty search, in that
    // order. Multiple is false for SelectElement and true for SelectElements.
    ASSERT_EQ(answers->Asked.size(), 3);
    EXPECT_FALSE(answers->Asked[0].Multiple);
    EXPECT_TRUE(answers->Asked[2].Multiple);

    // A source that is neither folder nor collection gives nothing and asks nothing.
    EXPECT_FALSE(program->SelectElement(static_cast<IDialogAnswerer *>(answers.get()), "one"));
    EXPECT_EQ(answers->Asked.size(), 3);
}

// ---- Internal links

TEST_F(ProgramTest, InternalLinksOpenTheUpdateWizardOrGoToTheElement)
{
    program->OpenLink("VANTIS:update"); // the prefix counts its case
    // Neither this link nor the one above may start the wizard. Below, the lower-case prefix is
    // accepted even though the word after it is in capitals.
    program->OpenLink("http://example.org");
    EXPECT_EQ(program->updateWizards, 0);
    program->OpenLink("vantis:UPDATE");
    EXPECT_EQ(program->updateWizards, 1);

    auto window = make<FakeWindow>();
    auto book = make<FakeBook>();
    Ref<IInterface> element = identity(make<ViewElement>().get());
    const QString path =
        "{8A403864-F514-4D6F-B478-1C657F62AEB7}.items[{977426C5-7CAE-42C3-8A57-220E96E85220}]";
    // The key has no link prefix, so the lookup succeeds only if OpenLink strips the prefix and
    // passes the rest unchanged.
    book->resolved[path] = element;
    program->OpenLink("vantis:" + path); // no window yet: nothing
    program->SetMainWindow(window.get());
    program->OpenLink("vantis:" + path); // window without a book: nothing
    window->book = Ref<ISqlAccountBookElement>(book.get());
    program->OpenLink("vantis:" + path);
    program->OpenLink("vantis:{00000000-0000-0000-0000-000000000001}"); // does not resolve: ignored
    Ref<IInterface> current;
    window->route->GetCurrent(current);
    // Identities are compared because pointers to different interfaces of one object can differ.
    // The link that did not resolve came last, so this also shows that it left the route where it
    // was.
    EXPECT_EQ(identityOf(current.get()), identityOf(element.get()));
    // Only the two links opened after the book was set reach it; the two earlier ones stop before
    // any lookup.
    EXPECT_EQ(book->asked.size(), 2);
    // The window is local to this test while the program lives in the fixture, so it is detached
    // before it goes away.
    program->SetMainWindow(nullptr);
}

// ---- Notices

TEST_F(ProgramTest, ControlBalloonPointsAtTheFieldOnItsPageAndFocusesIt)
{
    QTabWidget tabs;
    auto *first = new QWidget;
    auto *second = new QWidget;
    auto *edit = new QLineEdit(second);
    tabs.addTab(first, "一");
    tabs.addTab(second, "二");
    tabs.show();
    // The field sits on the second page, so the page must start hidden for the switch below to
    // mean anything.
    ASSERT_EQ(tabs.currentIndex(), 0);

    program->ShowControlBalloon(edit, "名称", "请输入名称\r\n\r\n提示:在本系统中,凡带*号的项为必填项");
    EXPECT_EQ(tabs.currentIndex(), 1);
    TzAPIBalloon *b = program->Balloon();
    EXPECT_TRUE(b->IsShowing());
    EXPECT_EQ(b->AutoCloseMode(), acAction);
    EXPECT_EQ(b->BalloonIcon(), bInfo);
    EXPECT_EQ(b->Title(), "名称");
    // The prompt is held as separate lines, and the first ends at the first line break of the
    // text.
    EXPECT_EQ(b->Prompt().first(), "请输入名称");

    // A balloon at a point replaces it and closes after its time.
    program->ShowBalloonAt(300, 300, "短信", "发送成功", 7);
    EXPECT_EQ(b->AutoCloseMode(), acTimeOut);
    EXPECT_EQ(b->BalloonIcon(), bInfo); // unknown kinds show the information icon
    EXPECT_TRUE(b->IsShowing());
    program->ShowBalloonAt(300, 300, "x", "y", 3);
    EXPECT_EQ(b->BalloonIcon(), bError);
    // Calls the timeout handler directly instead of waiting for the display time to run out.
    b->TimerFired();
    EXPECT_FALSE(b->IsShowing());
}

TEST_F(ProgramTest, PopupNoticeLinkIsSwitchedPerNotice)
{
    TPopupNotice *n = program->PopupNotice();
    // Without animation the notice reaches its final state at once and can be checked straight
    // after the call.
    n->SetAnimated(false);
    const int before = n->Options();
    EXPECT_EQ(program->ShowPopupNotice("升级10.40", "新版本说明", "vantis:update", 1), 1);
    EXPECT_TRUE(n->isVisible());
    EXPECT_TRUE(n->Options() & msnAllowHyperlink);
    EXPECT_TRUE(n->TextLabel()->text().contains("href"));
    // A click on the link follows it.
    n->TextLabel()->linkActivated("vantis:update");
    EXPECT_EQ(program->updateWizards, 1);

    program->ShowPopupNotice("网络通讯异常", "系统尝试重新连接服务器失败", QString(), 0);
    EXPECT_FALSE(n->Options() & msnAllowHyperlink);
    // A notice without a link clears just the hyperlink bit; the remaining options must be as they
    // were before the first notice.
    EXPECT_EQ(n->Options(), before & ~msnAllowHyperlink);
    EXPECT_FALSE(n->TextLabel()->text().contains("href"));
    EXPECT_EQ(n->TitleLabel()->text(), "网络通讯异常");
}

TEST_F(ProgramTest, NewVersionIsAnnouncedOnlyWhenNewer)
{
    // No tray on the offscreen desktop: the corner notice carries tray notices.
    ASSERT_EQ(program->TrayIcon(), nullptr);
    TPopupNotice *n = program->PopupNotice();
    n->SetAnimated(false);
    n->hide();
    // The return value is 0 whether or not something is announced, so the visibility of the notice
    // is what tells the cases apart.
    EXPECT_EQ(program->NotifyNewVersion({"10.39", "same"}), 0);
    EXPECT_FALSE(n->isVisible());
    EXPECT_EQ(program->NotifyNewVersion({"10.38", "older"}), 0);
    EXPECT_FALSE(n->isVisible());
    EXPECT_EQ(program->NotifyNewVersion({"10.40", "修正若干问题"}), 0);
    EXPECT_TRUE(n->isVisible());
    EXPECT_EQ(n->Title(), "配件进销存新版推出");
    EXPECT_EQ(n->Text(), "版本10.40\r\n修正若干问题");
}

// ---- Account-book shortcuts

class ShortcutTest : public ProgramTest
{
protected:
    // Stores three addresses in a fixed order with the middle one as default. Tests address the
    // shortcuts by position: 0 is a, 1 is b, 2 is c.
    void SetUp() override
    {
        ProgramTest::SetUp();
        TOption opt(kProgramBase);
        opt.SetRecentAccountBookList({a, b, c});
        opt.SetDefaultUNC(b);
    }
    Ref<TAccountBookElementShortCut> shortcutAt(const Ref<IInterfaceList> &list, int i)
    {
        Ref<IShortCutElement> s = query<IShortCutElement>(list->Get(i));
        // The static cast has no run-time check, so this helper is only valid for lists whose
        // elements are all TAccountBookElementShortCut. The returned reference keeps the shortcut
        // alive after the list is gone.
        return Ref<TAccountBookElementShortCut>(static_cast<TAccountBookElementShortCut *>(s.get()));
    }
    const QString a = "JET4:/srv/books/总店.zq";
    const QString b = "SRV:db.local|za10Data";
    const QString c = "JET4:/srv/books/分店.zq";
};

TEST_F(ShortcutTest, RecentListGivesOneShortcutPerLineInOrder)
{
    Ref<IInterfaceList> list = program->GetRecentAccountBooks();
    ASSERT_EQ(list->GetCount(), 3);
    QStringList addresses;
    for (int i = 0; i < 3; ++i)
        addresses << query<IShortCutElement>(list->Get(i))->GetCaption();
    EXPECT_EQ(addresses, (QStringList{a, b, c}));

    auto first = shortcutAt(list, 0);
    EXPECT_EQ(first->GetTypeCaption(), "帐套快捷方式");
    EXPECT_EQ(first->GetImageKindID(), Guid::fromStringOrNull("{CD7ECA74-B24C-4EFF-B904-DE0A667D95B9}"));
    EXPECT_EQ(first->GetImageIndex(), 0);
    EXPECT_EQ(shortcutAt(list, 1)->GetImageIndex(), 1); // the default book
    // No visit record: empty texts, "正常" and "一般".
    Ref<IListItemEx> row = query<IListItemEx>(list->Get(0));
    // Columns checked in this file: 0 the book's caption, 1 the state, 2 the address, 4 how often
    // it is used, 5 the last visit.
    ASSERT_EQ(row->GetColCount(), 6);
    EXPECT_EQ(row->GetColCaption(5), "最后登陆时间");
    EXPECT_EQ(row->GetColValue(0).toString(), QString());
    EXPECT_EQ(row->GetColValue(1).toString(), "正常");
    EXPECT_EQ(row->GetColValue(2).toString(), a);
    EXPECT_EQ(row->GetColValue(4).toString(), "一般");
    EXPECT_EQ(row->GetColFlags(3), cfText);
    // Each call builds new shortcuts with new IDs, so an ID must not be used to recognise the same
    // book across two lists.
    EXPECT_NE(shortcutAt(list, 0)->GetID(), shortcutAt(program->GetRecentAccountBooks(), 0)->GetID());
}

TEST_F(ShortcutTest, VisitRecordIsReadAndAnUnreachableBookIsRemembered)
{
    // Written under the machine-wide hive in a section derived from the address. The visit time is
    // stored as text here and as a number in a later test, and both must read back as a date.
    TOptionKey record(OptionHive::LocalMachine, kProgramBase, AccountBookVisitSection(a));
    record.writeAll({{"Caption", "总店帐套"},
                     {"Version", "10.2"},
                     {"LastVisitDateTime", "45000.5"},
                     {"LastVisitStats", 0},
                     {"Frenqency", 3}});
    auto s = shortcutAt(program->GetRecentAccountBooks(), 0);
    EXPECT_EQ(s->BookCaption(), "总店帐套");
    EXPECT_EQ(s->GetColValue(4).toString(), "经常");
    EXPECT_EQ(s->GetColValue(5).toDateTime(), TDateTime(45000.5).toQDateTime());

    // The book cannot be opened: "无法访问", also for a shortcut made later.
    Ref<IInterface> target;
    // S_FALSE is a success code in COM terms, so a caller has to compare with S_OK or check the
    // target to notice that nothing was opened.
    EXPECT_EQ(s->OpenTarget(target), S_FALSE);
    EXPECT_FALSE(target);
    EXPECT_EQ(s->GetColValue(1).toString(), "无法访问");
    auto later = shortcutAt(program->GetRecentAccountBooks(), 0);
    EXPECT_EQ(later->GetColValue(1).toString(), "无法访问");
    // The failure changes the stored state only; the caption from the earlier visit survives.
    EXPECT_EQ(later->BookCaption(), "总店帐套");

    // It opens again once the book is there.
    auto book = make<FakeBook>();
    program->books[a] = Ref<ISqlAccountBookElement>(book.get());
    EXPECT_EQ(later->OpenTarget(target), S_OK);
    EXPECT_EQ(identityOf(target.get()), identityOf(static_cast<ISqlAccountBookElement *>(book.get())));
}

TEST_F(ShortcutTest, MenuSetsDefaultTestsAndUnregisters)
{
    auto s = shortcutAt(program->GetRecentAccountBooks(), 2);
    int changed = 0;
    TMenuItemDynArray items;
    s->GetMenuItems(items, GUID_NULL, [&] { ++changed; });
    // Positions matter below: 0 sets the default, 1 tests the book, 2 is the separator and 3
    // unregisters.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0].Caption, "设置为默认帐套(&F)...");
    EXPECT_TRUE(items[2].Separator);

    // Set as default: cancelled changes nothing, OK stores it.
    items[0].Trigger();
    EXPECT_EQ(TOption(kProgramBase).GetDefaultUNC(), b);
    answers->QueueMessageBox(IDOK);
    items[0].Trigger();
    EXPECT_EQ(TOption(kProgramBase).GetDefaultUNC(), c);
    // The shortcut was created while b was the default, yet it shows the new state, so the index
    // is worked out when asked for.
    EXPECT_EQ(s->GetImageIndex(), 1);
    EXPECT_EQ(answers->Asked[0].Caption, "确认设置为默认帐套");
    // MB_OKCANCEL (1) plus MB_ICONQUESTION (32).
    EXPECT_EQ(answers->Asked[0].Flags, 33);
    EXPECT_TRUE(answers->Asked[0].Text.contains(c));

    // Test: a failure and then a success, each with its message and the record updated.
    items[1].Trigger();
    EXPECT_EQ(answers->Asked.last().Text, "帐套测试错误:" + c);
    // The warning icon alone is 48 and the information icon alone is 64; both boxes have just an
    // OK button.
    EXPECT_EQ(answers->Asked.last().Flags, 48);
    EXPECT_EQ(s->LastVisitState(), lvsUnreachable);
    auto book = make<FakeBook>();
    program->books[c] = Ref<ISqlAccountBookElement>(book.get());
    items[1].Trigger();
    EXPECT_EQ(answers->Asked.last().Text, "帐套:" + c + "\r\n版本10.2\r\n数据文件测试正确");
    EXPECT_EQ(answers->Asked.last().Flags, 64);
    EXPECT_EQ(answers->Asked.last().Caption, "配件进销存");
    // A fresh shortcut reads the stored record, so these checks show that the successful test
    // saved the caption, the version and the state, replacing the unreachable mark.
    auto reread = shortcutAt(program->GetRecentAccountBooks(), 2);
    EXPECT_EQ(reread->LastVisitState(), lvsNormal);
    EXPECT_EQ(reread->BookCaption(), "测试帐套");
    EXPECT_EQ(reread->Version(), "10.2");

    // Unregister: gone from the recent list without a question; the record stays.
    const int asked = answers->Asked.size();
    items[3].Trigger();
    EXPECT_EQ(answers->Asked.size(), asked);
    EXPECT_EQ(s->BookCaption(), "已删除");
    EXPECT_EQ(s->GetColValue(1).toString(), "注册删除");
    EXPECT_EQ(TOption(kProgramBase).GetRecentAccountBookList(), (QStringList{a, b}));
    EXPECT_TRUE(TOptionKey(OptionHive::LocalMachine, kProgramBase, AccountBookVisitSection(c)).exists());
    // Five triggers lead to three notifications, so a trigger does not always report a change.
    EXPECT_EQ(changed, 3);
}

TEST_F(ShortcutTest, TestAccountBookReportsBothOutcomes)
{
    EXPECT_EQ(program->TestAccountBook(a), S_FALSE);
    EXPECT_EQ(answers->Asked.last().Text, "帐套测试错误:" + a);
    // The reference stored in the map takes its own hold on the book before the temporary from
    // make is released at the end of the statement.
    program->books[a] = Ref<ISqlAccountBookElement>(make<FakeBook>().get());
    EXPECT_EQ(program->TestAccountBook(a), S_OK);
    EXPECT_EQ(answers->Asked.last().Text, "帐套:" + a + "\r\n版本10.2\r\n数据文件测试正确");
    EXPECT_EQ(answers->Asked.last().Flags, 64);
}

} // namespace

TEST_F(ShortcutTest, BooksWriteTheirVisitRecordWhereShortcutsReadIt)
{
    TOption opt(kProgramBase);
    // The host writes through the same options object that the test reads from, while the shortcut
    // below is built by the program, which reads the storage on its own.
    TShellAccountBookHost host(&opt);
    ASSERT_TRUE(host.WriteVisitRecord(c, {{"Caption", "分店帐套"},
                                          {"Version", "10.0.1"},
                                          {"LastVisitDateTime", 45001.25},
                                          {"LastVisitStats", 0},
                                          {"Frenqency", 0}}));
    auto s = shortcutAt(program->GetRecentAccountBooks(), 2);
    EXPECT_EQ(s->BookCaption(), "分店帐套");
    EXPECT_EQ(s->GetColValue(5).toDateTime(), TDateTime(45001.25).toQDateTime());

    host.SetDefaultUNC(c);
    EXPECT_EQ(host.GetDefaultUNC(), c);
    host.AddRecentAccountBook("JET4:/srv/books/新店.zq");
    // The new address is not among the three from the set-up, so it is added as a fourth and
    // pushes none out.
    EXPECT_EQ(opt.GetRecentAccountBookList().size(), 4);
}

TEST_F(ShortcutTest, HoldFlagsAreKeptInTheOptions)
{
    TOption opt(kProgramBase);
    TOptionHoldParamStore store(&opt);
    int value = -1;
    // A name that was never stored is reported by the return value, so a caller can tell it from a
    // stored number.
    EXPECT_FALSE(store.ReadHoldParam("TSampleVoucher", value));
    store.WriteHoldParam("TSampleVoucher", 5);
    EXPECT_TRUE(store.ReadHoldParam("TSampleVoucher", value));
    EXPECT_EQ(value, 5);
    // a second options object on the same files sees it: it is stored, not cached
    int again = 0;
    EXPECT_TRUE(TOption(kProgramBase).ReadHoldParam("TSampleVoucher", again));
    EXPECT_EQ(again, 5);
}

TEST_F(ProgramTest, SelectedRangeHoldsTheGivenRows)
{
    auto rows = newInterfaceList();
    auto book = make<FakeBook>();
    // The cast settles which interface the book enters the list through. The comparison at the end
    // goes by identity, so it does not depend on the interface pointer the range hands back.
    rows->Add(Ref<IInterface>(static_cast<ISqlAccountBookElement *>(book.get())));
    Ref<ICollection> range = program->NewSelectedRange(rows.get(), nullptr);
    ASSERT_TRUE(range);
    ASSERT_EQ(range->GetItems()->GetCount(), 1);
    EXPECT_EQ(identityOf(range->GetItems()->Get(0).get()),
              identityOf(static_cast<ISqlAccountBookElement *>(book.get())));
}
