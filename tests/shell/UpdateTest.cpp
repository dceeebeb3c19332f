/*
 * Tests the online upgrade against an HTTP server on loopback: version comparison, parsing of the
 * update file, the idle background check, the update manager and the wizard. The UpdateTest
 * fixture keeps settings in a temporary folder, points the program at the server and records
 * notices and message boxes. A test sets the server's answers, drives the object and then reads
 * what was requested, asked or shown. IdleUpdateTest adds a clock that the test moves by hand;
 * WizardTest adds a download folder and recorders for opening a URL and ending the program.
 * Answers arrive through the Qt event loop, which waitUntil pumps, and routes must be set before
 * the request is sent.
 */
#include <QCheckBox>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include "framework/comm/AccountBookIntf.h"
#include "framework/comm/TextUtils.h"
#include "framework/comm/WebConnection.h"
#include "shell/FmUpdateWizard.h"
#include "shell/Option.h"
#include "shell/QuendrixProgram.h"
#include "shell/UpdateManager.h"
#include "support/LoopbackHttpServer.h"

using namespace zq;
using zq::test::LoopbackHttpServer;
using Response = LoopbackHttpServer::Response;

namespace {

// UpdateProgram returns this key and the tests write their TOption values under it, so both sides
// reach the same settings.
const QString kUpdateBase = QStringLiteral("SOFTWARE\\Quendrix\\zq\\10");
// 26 bytes repeated 200 times make 5200 bytes, enough to be split into many chunks when a test
// needs a slow download.
const QByteArray kInstaller = QByteArray("#!/bin/sh\necho installing\n").repeated(200);

// Gives 64 lower-case hex digits, the form NormalizeSha256 produces, so it can be compared
// directly with the manager's value.
QByteArray sha256Hex(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

// The local version is fixed at 10.39, so an offered 10.40 is newer and an offered 10.39 is
// current. Popup notices are kept in a list instead of being shown.
class UpdateProgram : public TQuendrixProgram
{
public:
    QString GetRegistryKey() override { return kUpdateBase; }
    QString GetVersion() override { return QStringLiteral("10.39"); }
    QString GetCaption() override { return QStringLiteral("配件进销存"); }
    int ShowPopupNotice(const QString &title, const QString &text, const QString &url, int reserved) override
    {
        // The number is stored as text so that a test can compare a whole notice with one
        // QStringList.
        notices << QStringList{title, text, url, QString::number(reserved)};
        return 1;
    }
    QList<QStringList> notices;
};

// Pumps the event loop in short turns until done() holds or ms milliseconds have passed. Qt
// replies and timers need this loop, so a plain sleep would let nothing arrive. With a condition
// that stays false it serves as a pause that still handles events.
bool waitUntil(const std::function<bool()> &done, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Tells the two ways out of the loop apart: true when the condition holds, false when the time
    // ran out.
    return done();
}

// A status other than 200 still carries the body, which lets a test send a valid update file along
// with an error status.
Response xml(const QByteArray &body, int status = 200)
{
    Response r;
    r.status = status;
    r.reason = status == 200 ? "OK" : "Error";
    r.headers = {{"Content-Type", "text/xml"}};
    r.body = body;
    return r;
}

// A program object, its settings in a temporary folder, and an update server on loopback.
class UpdateTest : public ::testing::Test
{
protected:
    // The order matters: QSettings::setPath affects only settings objects created afterwards, so
    // both paths are set before TOption is used. The server address is stored before the program
    // is asked for its update URL.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("user"));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, dir.filePath("system"));
        program->SetID(Guid::create());
        program->SetDialogAnswerer(answers.get());
        TOption(kUpdateBase).SetUpdateServer(QStringLiteral("127.0.0.1:%1").arg(server.port()));
        // Results must not depend on whether the machine running the tests has a network.
        web()->setOnlineProbe([] { return true; });
        // The path is taken from the program itself, so routes and request counts follow the URL
        // that it builds. Host and query are left out.
        updatePath = QUrl(program->GetUpdateUrl()).path(QUrl::FullyEncoded);
        // The handler reads installerBody at the time of the request, so a test may change the
        // body after the route is set.
        server.route("/setup.run", [this](const LoopbackHttpServer::Request &) {
            Response r;
            r.body = installerBody;
            return r;
        });
        server.route("/upgradeLog.asp", Response{});
    }
    // answers is declared after program and is therefore destroyed before it, so the raw pointer
    // is taken back first.
    void TearDown() override { program->SetDialogAnswerer(nullptr); }

    TWebSVRConnection *web() { return dynamic_cast<TWebSVRConnection *>(program->GetWebConnection().get()); }

    // The texts are inserted without XML escaping, so the arguments must hold no markup
    // characters. A null digest leaves the Sha256 element out; an empty but non-null one would
    // write an empty element.
    QByteArray manifest(const QString &version, const QByteArray &digest,
                        const QString &description = "修正了若干问题")
    {
        QByteArray body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><Version>" + version.toUtf8() +
                          "</Version><UpdateDate>2024-05-01</UpdateDate><Description>" +
                          description.toUtf8() + "</Description><DownloadUrl>" +
                          server.url("/setup.run").toUtf8() +
                          "</DownloadUrl><DescHtmlUrl>http://example.org/news.htm</DescHtmlUrl>";
        if (!digest.isNull())
            body += "<Sha256>" + digest + "</Sha256>";
        return body + "</root>";
    }
    void offer(const QString &version, const QByteArray &digest)
    {
        server.route(updatePath, xml(manifest(version, digest)));
    }
    // Counts from the start of the test, so a test with several rounds has to compare with a count
    // taken earlier.
    int requestsTo(const QString &path) const
    {
        int n = 0;
        for (const auto &r : server.requests())
            n += QString::fromLatin1(r.path) == path;
        return n;
    }

    QTemporaryDir dir;
    LoopbackHttpServer server;
    Ref<UpdateProgram> program = make<UpdateProgram>();
    Ref<TScriptedAnswerer> answers = make<TScriptedAnswerer>();
    QString updatePath;
    QByteArray installerBody = kInstaller;
};

// ---- Versions and the update file

TEST(UpdateVersion, NumbersCompareByValueOtherTextsByOrdinalOrder)
{
    // The default locale is pinned to C so that the decimal point and group separators do not
    // depend on the machine.
    const QLocale saved;
    QLocale::setDefault(QLocale::c());
    struct Case
    {
        const char *remote;
        const char *local;
        bool newer;
    } cases[] = {
        {"10.4", "10.39", true},                                // numerically greater though shorter
        {"9", "10.39", false},                                  // a text comparison would call it newer
        {"10.39", "10.39", false},  {"10.390", "10.39", false}, // the same number
        {"10.39a", "10.39", true},                              // no number: the longer text is greater
        {"10.39", "10.39a", false}, {"", "10.39", false},
        {"1,000", "10.39", false}, // group separators make no number: "," sorts before "0"
        {" 10.5 ", "10.39", true},
    };
    // These are EXPECT and not ASSERT checks: a failing case must not leave the function before
    // the old locale is put back.
    for (const Case &c : cases)
        EXPECT_EQ(IsNewerVersion(QString::fromUtf8(c.remote), QString::fromUtf8(c.local)), c.newer)
            << c.remote << " vs " << c.local;
    QLocale::setDefault(saved);
}

TEST(UpdateFile, IsParsedStrictly)
{
    // Besides malformed XML, the refused bodies have a root with another name or case, a missing
    // or blank Version, a version supplied through a DTD entity, or more than 70000 bytes. An
    // unknown element such as Extra does no harm.
    struct Case
    {
        QByteArray body;
        bool ok;
    } cases[] = {
        {"<root><Version>10.40</Version></root>", true},
        {"<?xml version=\"1.0\"?><root><Version> 10.40 </Version><Extra/></root>", true},
        {"", false},
        {"<html><body>Not here</body></html>", false},
        {"<root><Version>10.40</Version>", false},        // not well-formed
        {"<Root><Version>10.40</Version></Root>", false}, // root named otherwise
        {"<root><Description>x</Description></root>", false},
        {"<root><Version>  </Version></root>", false},
        {"<!DOCTYPE root [<!ENTITY v \"10.40\">]><root><Version>&v;</Version></root>", false},
        {"<root><Version>10.40</Version><Description>" + QByteArray(70000, 'x') + "</Description></root>",
         false},
    };
    for (const Case &c : cases) {
        QDomDocument doc;
        EXPECT_EQ(ParseUpdateFile(c.body, doc), c.ok) << c.body.left(80).constData();
        // The document is non-null exactly when parsing succeeds, so a caller cannot pick up
        // values from a refused file.
        EXPECT_EQ(doc.isNull(), !c.ok);
    }
    // Upper case and surrounding white space are accepted and normalized. 63 digits, or a letter
    // beyond f, give an empty string.
    EXPECT_EQ(NormalizeSha256(QString(" ") + QString(64, 'A') + "\n"), QString(64, 'a'));
    EXPECT_EQ(NormalizeSha256(QString(63, 'a')), QString());
    EXPECT_EQ(NormalizeSha256(QString(64, 'g')), QString());
}

// ---- Background check

class IdleUpdateTest : public UpdateTest
{
protected:
    void SetUp() override
    {
        UpdateTest::SetUp();
        // The task reads the time through this lambda, so a test moves time by changing clock
        // instead of waiting. The lambda refers to the fixture, which must outlive the task.
        task =
            std::make_unique<TIdleUpdate>(static_cast<IProgram *>(program.get()), [this] { return clock; });
    }
    void TearDown() override
    {
        // The task works with the program and the fixture's clock, so it is destroyed before the
        // base fixture is taken down.
        task.reset();
        UpdateTest::TearDown();
    }
    // Steps until the task waits no longer for an answer, as the scheduler would.
    void stepThroughAnswer()
    {
        task->Step();
        ASSERT_TRUE(waitUntil([this] { return !task->Waiting(); }));
    }
    uint32_t clock = 1000;
    std::unique_ptr<TIdleUpdate> task;
};

TEST_F(IdleUpdateTest, NewerVersionIsAnnouncedWithALinkToTheWizard)
{
    // 5 characters and 45 zeros make 50, of which the task keeps 40. The value is still 10.4, so
    // it counts as newer than 10.39.
    const QString longVersion = "10.40" + QString(45, QLatin1Char('0'));
    offer(longVersion, sha256Hex(kInstaller));
    QStringList names;
    // The name is read before each step, so five names without a repeat show that a successful
    // check takes exactly five steps.
    while (!task->IsFinished()) {
        names << task->GetName();
        task->Step();
        if (task->Waiting()) {
            ASSERT_TRUE(waitUntil([this] { return !task->Waiting(); }));
        }
    }
    EXPECT_EQ(names, QStringList({"检查是否后台升级", "检查网络状况", "发送升级信息", "联网检查升级信息",
                                  "升级信息检查完毕"}));
    EXPECT_EQ(task->GetName(), "退出");
    EXPECT_EQ(task->RemoteVersion(), longVersion.left(40));
    EXPECT_EQ(task->DownloadUrl(), server.url("/setup.run"));
    ASSERT_EQ(program->notices.size(), 1);
    EXPECT_EQ(program->notices[0],
              QStringList({"升级" + longVersion.left(40), "修正了若干问题", "vantis:update", "1"}));
    EXPECT_EQ(requestsTo(updatePath), 1);
}

TEST_F(IdleUpdateTest, NothingHappensWhenCheckingIsOffOrTheVersionIsCurrent)
{
    offer("10.39", sha256Hex(kInstaller));
    // With the option off, the first step ends the task before a request is made, whatever the
    // server offers.
    TOption(kUpdateBase).SetAutoCheckNewVersion(false);
    task->Step();
    EXPECT_TRUE(task->IsFinished());
    EXPECT_TRUE(server.requests().isEmpty());

    TOption(kUpdateBase).SetAutoCheckNewVersion(true);
    // The first task is finished, so a new one is needed to see the option switched on. The limit
    // of ten steps keeps the test from hanging if the task does not finish.
    TIdleUpdate again(static_cast<IProgram *>(program.get()), [this] { return clock; });
    for (int i = 0; i < 10 && !again.IsFinished(); ++i) {
        again.Step();
        waitUntil([&] { return !again.Waiting(); });
    }
    EXPECT_TRUE(again.IsFinished());
    EXPECT_EQ(again.RemoteVersion(), "10.39");
    EXPECT_TRUE(program->notices.isEmpty());
}

TEST_F(IdleUpdateTest, OfflineMachineIsAskedAgainWithoutARequest)
{
    bool online = false;
    // The first step passes the option check and reaches state 1. The second and third find no
    // network and stay there; the first step after online turns true moves on to state 2.
    task->SetOnlineProbe([&] { return online; });
    task->Step();
    task->Step();
    task->Step();
    EXPECT_EQ(task->GetState(), 1);
    EXPECT_TRUE(server.requests().isEmpty());
    online = true;
    task->Step();
    EXPECT_EQ(task->GetState(), 2);
}

TEST_F(IdleUpdateTest, FailingServerIsGivenARestThatGrows)
{
    // The second case shows that the status outweighs the body: a valid update file sent with
    // status 500 is still a failure.
    struct Case
    {
        const char *name;
        Response response;
    } cases[] = {
        {"404", Response{404, "Not Found", {}, "missing"}},
        {"error status with an update file", xml(manifest("10.40", sha256Hex(kInstaller)), 500)},
        {"no update file", xml("<html>maintenance</html>")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.route(updatePath, c.response);
        // A new task starts again from the first pause, while clock and the server's list of
        // requests run on through the cases. The requests are therefore counted relative to
        // before.
        TIdleUpdate t(static_cast<IProgram *>(program.get()), [this] { return clock; });
        const int before = requestsTo(updatePath);
        t.Step(); // option
        t.Step(); // network
        t.Step(); // sent
        ASSERT_TRUE(waitUntil([&] { return !t.Waiting(); }));
        t.Step(); // failed: back to sending, after a rest
        EXPECT_EQ(t.GetState(), 2);
        EXPECT_FALSE(t.Received());
        EXPECT_EQ(t.RetryTick(), clock + TIdleUpdate::FirstRetryPauseMs);
        // 20 steps of 500 ms move the clock by 10000 ms, so this part holds only while
        // FirstRetryPauseMs is greater than that.
        for (int i = 0; i < 20; ++i) {
            clock += 500;
            t.Step();
        }
        EXPECT_EQ(requestsTo(updatePath), before + 1) << "asked again during the rest";
        EXPECT_EQ(t.GetState(), 2);

        // Reaching the retry tick exactly is enough for the next request.
        clock = t.RetryTick();
        t.Step();
        EXPECT_EQ(t.GetState(), 3);
        ASSERT_TRUE(waitUntil([&] { return !t.Waiting(); }));
        EXPECT_EQ(requestsTo(updatePath), before + 2);
        // The second failure in a row sets a pause twice as long, counted from the present clock
        // and not from the first failure.
        t.Step();
        EXPECT_EQ(t.RetryTick(), clock + 2 * TIdleUpdate::FirstRetryPauseMs); // the rest doubled
        EXPECT_FALSE(t.IsFinished());
        EXPECT_TRUE(program->notices.isEmpty());
    }
}

TEST_F(IdleUpdateTest, SlowAnswerIsGivenUpAndItsLateArrivalIgnored)
{
    Response slow = xml(manifest("10.40", sha256Hex(kInstaller)));
    // This delay is real time, while the task measures its limit on clock. Moving clock forward
    // makes the task give up while the answer is still on its way.
    slow.delayMs = 400;
    server.route(updatePath, slow);
    task->Step();
    task->Step();
    task->Step();
    EXPECT_TRUE(task->Waiting());
    clock += TIdleUpdate::AnswerTimeLimitMs + 1;
    task->Step();
    EXPECT_EQ(task->GetState(), 2);
    EXPECT_FALSE(task->Waiting());
    EXPECT_NE(task->RetryTick(), 0u);
    // 800 ms of real time outlast the 400 ms delay. A task still listening would now take 10.40
    // from the answer.
    waitUntil([] { return false; }, 800); // the answer comes now
    EXPECT_FALSE(task->Received());
    EXPECT_EQ(task->RemoteVersion(), QString());
    EXPECT_EQ(task->GetState(), 2);
}

// ---- Update manager

TEST_F(UpdateTest, ManagerReadsTheUpdateFileAndReportsTheUpgrade)
{
    // 300 characters go in and 255 are kept. The digest is sent in upper case and must come back
    // in lower case.
    const QString description = QString(300, QChar(u'新'));
    server.route(updatePath, xml(manifest("10.40", sha256Hex(kInstaller).toUpper(), description)));
    Ref<TUpdateManager> m = make<TUpdateManager>(program.get());
    EXPECT_EQ(m->LoadUpdateInfo(nullptr), 0);
    EXPECT_EQ(m->Version(), "10.40");
    EXPECT_EQ(m->UpdateDate(), "2024-05-01");
    EXPECT_EQ(m->Description(), description.left(255));
    EXPECT_EQ(m->DownloadUrl(), server.url("/setup.run"));
    EXPECT_EQ(m->DescHtmlUrl(), "http://example.org/news.htm");
    EXPECT_EQ(m->Sha256(), QString::fromLatin1(sha256Hex(kInstaller)));
    EXPECT_TRUE(m->IsNewerVersion());

    // The record as XML: five values under "Programupdate"; Null changes nothing.
    Ref<IXmlAttrObject> rec = query<IXmlAttrObject>(static_cast<IXmlAttrObject *>(m.get()));
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->GetAttrCount(), 5);
    // This variant has the type QString but holds no value, so it is null and not an empty text.
    rec->SetAttrValue(0, QVariant(QMetaType::fromType<QString>()));
    EXPECT_EQ(m->Version(), "10.40");
    Ref<IXmlNodeAble> node = query<IXmlNodeAble>(rec);
    ASSERT_TRUE(node);
    QDomElement saved;
    node->SaveToXmlNode(saved);
    EXPECT_EQ(saved.tagName(), "Programupdate");
    EXPECT_EQ(saved.firstChildElement("DescHtmlUrl").text(), "http://example.org/news.htm");
    EXPECT_EQ(saved.childNodes().count(), 5);

    EXPECT_EQ(m->PostUpgradeLog(), 1);
    // The log request may still be under way when PostUpgradeLog returns, so its arrival is waited
    // for.
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/upgradeLog.asp") == 1; }));
    const auto log = server.requests().last();
    EXPECT_EQ(log.method, "POST");
    // Dots are escaped too: 10.39 is sent as 10%2E39.
    EXPECT_EQ(QString::fromLatin1(log.body).toStdString(),
              ("ProgramName=" + UrlEncode("配件进销存") + "&ProgramVersion=10%2E39&newVersion=10%2E40")
                  .toStdString());
}

TEST_F(UpdateTest, ManagerTellsAFailedCheckFromACurrentVersion)
{
    Ref<TUpdateManager> m = make<TUpdateManager>(program.get());
    // This limit is in real time, so the slow answer with its 2000 ms runs past it.
    m->SetTimeLimit(300);
    Response slow = xml(manifest("10.40", sha256Hex(kInstaller)));
    slow.delayMs = 2000;
    // Result 0 means the file was read, even if it offers nothing newer. E_FAIL stands for an
    // error status, a bad file or a refused connection, and 1 for no answer in time or no network.
    // The current version comes first because the checks after the loop expect its 10.39 to
    // survive the failures.
    struct Case
    {
        const char *name;
        Response response;
        int result;
    } cases[] = {
        {"current", xml(manifest("10.39", sha256Hex(kInstaller))), 0},
        {"404", Response{404, "Not Found", {}, "missing"}, E_FAIL},
        {"bad update file", xml("<root><Version>10.40</Version>"), E_FAIL},
        {"slow", slow, 1},
    };
    for (const Case &c : cases) {
        server.route(updatePath, c.response);
        EXPECT_EQ(m->LoadUpdateInfo(nullptr), c.result) << c.name;
    }
    EXPECT_EQ(m->Version(), "10.39"); // failed checks changed nothing
    EXPECT_FALSE(m->IsNewerVersion());

    // The existing manager picks up the new address, so the setting is read again at each load.
    TOption(kUpdateBase).SetUpdateServer("127.0.0.1:1"); // nobody listens
    EXPECT_EQ(m->LoadUpdateInfo(nullptr), E_FAIL);
    web()->setOnlineProbe([] { return false; });
    EXPECT_EQ(m->LoadUpdateInfo(nullptr), 1);
}

// ---- Wizard

class WizardTest : public UpdateTest
{
protected:
    void SetUp() override
    {
        UpdateTest::SetUp();
        // Downloads go to a temporary folder of this test only.
        savedTmp = qgetenv("TMPDIR");
        ASSERT_TRUE(QDir().mkpath(dir.filePath("tmp")));
        qputenv("TMPDIR", dir.filePath("tmp").toLocal8Bit());
        // If Qt did not follow TMPDIR, updateFolders would look into the machine's own temporary
        // folder and downloads would land there.
        ASSERT_EQ(QDir::tempPath(), dir.filePath("tmp"));
        wizard = std::make_unique<TFmUpdateWizard>(program.get());
        // Opening the desktop's file view or ending the process would disturb the test run, so
        // both calls are only recorded.
        wizard->Manager()->SetOpenUrl([this](const QUrl &url) {
            opened << url;
            return true;
        });
        wizard->Manager()->SetTerminate([this] { ++terminated; });
        wizard->Manager()->SetTimeLimit(400);
    }
    void TearDown() override
    {
        // Destroying the wizard removes a download that was not handed over, so this happens while
        // TMPDIR and the program are still in place.
        wizard.reset();
        // qgetenv gives a null array for an unset variable. Writing that back with qputenv would
        // leave TMPDIR set but empty.
        if (savedTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", savedTmp);
        UpdateTest::TearDown();
    }
    QString memo() const { return wizard->Memo1()->toPlainText(); }
    // The folders of the downloads.
    QStringList updateFolders() const
    {
        return QDir(QDir::tempPath()).entryList({"zq-update-*"}, QDir::Dirs);
    }

    std::unique_ptr<TFmUpdateWizard> wizard;
    QByteArray savedTmp;
    QList<QUrl> opened;
    int terminated = 0;
};

TEST_F(WizardTest, DownloadsVerifiesAndHandsTheInstallerToTheUser)
{
    offer("10.40", sha256Hex(kInstaller));
    EXPECT_EQ(wizard->windowTitle(), "升级向导");
    EXPECT_EQ(wizard->size(), QSize(446, 326));
    EXPECT_EQ(wizard->CurrentPageName(), "First");
    EXPECT_EQ(wizard->Label2()->text(), "该向导帮助你检查最新的配件进销存，帮助你联机升级配件进销存 ");
    EXPECT_FALSE(wizard->BtBack()->isEnabled());
    EXPECT_EQ(wizard->BtNext()->text(), "下一步(&N)");
    EXPECT_TRUE(wizard->AutoDownloadBox()->isChecked());

    // ClickNext returns when the check and, with the box ticked, the download are finished, so the
    // results can be read at once.
    wizard->ClickNext(); // check, then the download at once
    EXPECT_EQ(wizard->CurrentPageName(), "End");
    EXPECT_EQ(wizard->BtNext()->text(), "运行");
    EXPECT_EQ(memo(), "修正了若干问题");
    EXPECT_EQ(wizard->LbGetVersionInfo()->text(), "获取版本信息");
    EXPECT_EQ(wizard->LbDownLoad()->text(), "*下载升级程序");
    EXPECT_TRUE(answers->Asked.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/upgradeLog.asp") == 1; }));

    const QString file = wizard->Manager()->InstallerFileName();
    EXPECT_EQ(QFileInfo(file).fileName(), "setup.run");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), kInstaller);
    // A private folder, and the file is not made executable.
    const QFileInfo folder(QFileInfo(file).absolutePath());
    // The masked value is nonzero as soon as one of the three permissions is set, so a single
    // check covers them.
    EXPECT_FALSE((folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther)).toInt());
    EXPECT_FALSE(QFileInfo(file).isExecutable());

    wizard->ClickNext(); // "运行"
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    ASSERT_EQ(opened.size(), 1);
    // The folder is opened and not the installer, so starting the file is left to the user.
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(folder.absoluteFilePath()));
    EXPECT_EQ(terminated, 1);
    // After the hand-over the file no longer belongs to the wizard, whose destruction would
    // otherwise delete the download folder.
    wizard.reset();
    EXPECT_TRUE(QFile::exists(file)) << "a handed-over installer stays";
    QDir(folder.absoluteFilePath()).removeRecursively();
}

TEST_F(WizardTest, MismatchingOrFailedDownloadIsRefusedAndCanBeRetried)
{
    const QStringList before = updateFolders();
    // The server still sends kInstaller, so the digest of other bytes cannot match what is
    // downloaded.
    offer("10.40", sha256Hex("another file"));
    wizard->ClickNext();
    EXPECT_EQ(wizard->CurrentPageName(), "Middle");
    ASSERT_EQ(answers->Asked.size(), 1);
    EXPECT_TRUE(answers->Asked[0].Text.startsWith("升级程序下载错误\r\n"));
    EXPECT_TRUE(answers->Asked[0].Text.contains("校验值不符"));
    EXPECT_EQ(answers->Asked[0].Caption, "升级程序下载错误");
    EXPECT_EQ(answers->Asked[0].Flags, 0);
    EXPECT_EQ(wizard->BtNext()->text(), "重试(&R)");
    EXPECT_EQ(wizard->Manager()->InstallerFileName(), QString());
    EXPECT_EQ(updateFolders(), before) << "the refused file and its folder are gone";
    EXPECT_TRUE(opened.isEmpty());

    // The installer is gone from the server: the plain download error.
    server.route("/setup.run", Response{404, "Not Found", {}, "gone"});
    wizard->ClickNext();
    ASSERT_EQ(answers->Asked.size(), 2);
    // Without a file there is no checksum to compare, so the message has no second line with a
    // reason.
    EXPECT_EQ(answers->Asked[1].Text, "升级程序下载错误");
    EXPECT_EQ(updateFolders(), before);

    // The server now gives the file the update file describes: the retry succeeds.
    installerBody = "another file";
    server.route("/setup.run", [this](const LoopbackHttpServer::Request &) {
        Response r;
        r.body = installerBody;
        return r;
    });
    wizard->ClickNext();
    EXPECT_EQ(wizard->CurrentPageName(), "End");
    wizard.reset(); // cancelled at the end: nothing is left behind
    EXPECT_EQ(updateFolders(), before);
}

TEST_F(WizardTest, UpdateFileWithoutDigestIsNotDownloaded)
{
    // The null digest leaves out the Sha256 element. With nothing to check the file against, the
    // wizard requests no download although the box is ticked, and offers only to finish.
    offer("10.40", QByteArray());
    wizard->ClickNext();
    EXPECT_EQ(wizard->CurrentPageName(), "Middle");
    EXPECT_TRUE(memo().startsWith("修正了若干问题"));
    EXPECT_TRUE(memo().contains("SHA-256"));
    EXPECT_EQ(wizard->BtNext()->text(), "完成");
    EXPECT_EQ(requestsTo("/setup.run"), 0);
}

TEST_F(WizardTest, CheckResultsShowThePagesTexts)
{
    Response slow = xml(manifest("10.40", sha256Hex(kInstaller)));
    slow.delayMs = 3000;
    // The manager returns 1 for the slow server and E_FAIL for the other failures, but the wizard
    // shows one text for them and offers a retry. Only the current version leads to the finish
    // button.
    struct Case
    {
        const char *name;
        Response response;
        const char *memo;
        const char *next;
    } cases[] = {
        {"current", xml(manifest("10.39", sha256Hex(kInstaller))), "该版本已是最新版本", "完成"},
        {"404", Response{404, "Not Found", {}, "missing"}, "连接升级服务器失败", "重试(&R)"},
        {"bad update file", xml("<update><Version>10.40</Version></update>"), "连接升级服务器失败",
         "重试(&R)"},
        {"slow", slow, "连接升级服务器失败", "重试(&R)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFmUpdateWizard w(program.get());
        w.Manager()->SetTimeLimit(400);
        server.route(updatePath, c.response);
        w.ClickNext();
        EXPECT_EQ(w.CurrentPageName(), "Middle");
        EXPECT_EQ(w.Memo1()->toPlainText(), QString::fromUtf8(c.memo));
        EXPECT_EQ(w.BtNext()->text(), QString::fromUtf8(c.next));
        // isHidden reports the label's own state. isVisible would also be false merely because the
        // dialog is not on the screen.
        EXPECT_TRUE(w.LbDownLoad()->isHidden());
        EXPECT_EQ(w.LbDownLoad()->text(), "下载升级程序");
        EXPECT_FALSE(w.BtBack()->isEnabled());
    }
    // Failures are told in the memo and not in message boxes, and no upgrade log is sent for these
    // results.
    EXPECT_TRUE(answers->Asked.isEmpty());
    EXPECT_EQ(requestsTo("/upgradeLog.asp"), 0);

    // A retry after the failure finds the new version.
    server.route(updatePath, Response{500, "Error", {}, "busy"});
    // Without the automatic download the wizard stops after a successful check, and a further
    // click is needed to fetch the file.
    wizard->AutoDownloadBox()->setChecked(false);
    wizard->ClickNext();
    EXPECT_EQ(wizard->BtNext()->text(), "重试(&R)");
    offer("10.40", sha256Hex(kInstaller));
    wizard->ClickNext();
    EXPECT_EQ(memo(), "修正了若干问题");
    EXPECT_EQ(wizard->BtNext()->text(), "下载文件");
    EXPECT_EQ(requestsTo("/setup.run"), 0);
    wizard->ClickNext();
    EXPECT_EQ(wizard->CurrentPageName(), "End");
    wizard->ClickBack();
    EXPECT_EQ(wizard->CurrentPageName(), "Middle");
    EXPECT_TRUE(wizard->BtBack()->isEnabled());
}

TEST_F(WizardTest, CancelAsksOnlyWhenANewerVersionIsKnown)
{
    {
        // No check has run in this wizard, so closing it needs no confirmation and no answer is
        // queued.
        TFmUpdateWizard w(program.get());
        w.reject();
        EXPECT_TRUE(answers->Asked.isEmpty());
        EXPECT_EQ(w.result(), QDialog::Rejected);
        EXPECT_TRUE(w.IsClosed());
    }
    offer("10.40", sha256Hex(kInstaller));
    wizard->AutoDownloadBox()->setChecked(false);
    wizard->ClickNext();
    // Each queued answer serves one message box: the cancel here keeps the wizard open, and the OK
    // queued later lets it close.
    answers->QueueMessageBox(IDCANCEL);
    wizard->reject();
    ASSERT_EQ(answers->Asked.size(), 1);
    EXPECT_EQ(answers->Asked[0].Text, "确认取消本次升级?");
    EXPECT_EQ(answers->Asked[0].Caption, "在线升级");
    EXPECT_EQ(answers->Asked[0].Flags, 33);
    EXPECT_FALSE(wizard->IsClosed());
    answers->QueueMessageBox(IDOK);
    wizard->reject();
    EXPECT_TRUE(wizard->IsClosed());
    EXPECT_TRUE(wizard->IsCancelled());
    EXPECT_EQ(wizard->result(), QDialog::Rejected);
}

TEST_F(WizardTest, CancelDuringTheDownloadStopsItAndKeepsNothing)
{
    const QStringList before = updateFolders();
    offer("10.40", sha256Hex(kInstaller));
    // 5200 bytes in chunks of 64 make 82 chunks, about four seconds at 50 ms each. Returning in
    // less than 3000 ms therefore shows that the download was broken off.
    server.route("/setup.run", [](const LoopbackHttpServer::Request &) {
        Response r;
        r.body = kInstaller;
        r.chunkSize = 64;
        r.chunkDelayMs = 50; // several seconds in all
        return r;
    });
    // Queued in advance because the question comes up while ClickNext is still running.
    answers->QueueMessageBox(IDOK);
    // ClickNext holds up this function but keeps events running, so the timer can fire in the
    // middle of the download. With the wizard as context, the call is dropped if the wizard is
    // destroyed first.
    QTimer::singleShot(300, wizard.get(), [this] { wizard->reject(); });
    QElapsedTimer clock;
    clock.start();
    wizard->ClickNext();
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_TRUE(wizard->IsClosed());
    EXPECT_EQ(wizard->result(), QDialog::Rejected);
    ASSERT_EQ(answers->Asked.size(), 1); // the confirmation only, no download error
    EXPECT_EQ(answers->Asked[0].Text, "确认取消本次升级?");
    wizard.reset();
    EXPECT_EQ(updateFolders(), before);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(WizardTest, ProgressCallbackDrivesTheBarAndTheCancelFlag)
{
    IProgressTaskCallback *p = wizard->Progress();
    p->BeginTask({});
    EXPECT_FALSE(p->IsCancelled());
    // A total of 1 leaves the bar on its scale of 100, so the position 30 is shown as it is.
    p->SetProgress(30, 1, {});
    EXPECT_EQ(wizard->ProgressBar1()->maximum(), 100);
    EXPECT_EQ(wizard->ProgressBar1()->value(), 30);
    // A negative position moves the bar on by one, here from 30 to 31.
    p->SetProgress(-1, 0, {});
    EXPECT_EQ(wizard->ProgressBar1()->value(), 31);
    p->SetProgress(5, 40, {});
    EXPECT_EQ(wizard->ProgressBar1()->maximum(), 40);
    // SetCount goes back to the scale of 100 after the total of 40 set just before.
    p->SetCount(7, {});
    EXPECT_EQ(wizard->ProgressBar1()->maximum(), 100);
    EXPECT_EQ(wizard->ProgressBar1()->value(), 7);
    p->SetCount(99, {});
    p->Step({});
    EXPECT_EQ(wizard->ProgressBar1()->value(), 0); // wraps at 100
    // Once the task has ended the flag reads as cancelled, so work that still asks is told to
    // stop.
    p->EndTask();
    EXPECT_TRUE(p->IsCancelled());
}

} // namespace
