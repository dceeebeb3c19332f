/*
 * Exercises TWebSVRConnection against an HTTP server on the loopback address, so results depend on
 * no outside network. Each test routes paths to prepared responses, issues synchronous or
 * asynchronous calls, then compares what the caller got with what the server recorded.
 * Asynchronous results arrive through the Qt event loop, so a test has to run that loop before it
 * can look at them. The download tests build on the same fixture and follow a status object shared
 * between caller and transfer, whose Done field serves both as end mark and as stop request.
 */
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QUrl>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

#include "framework/comm/WebConnection.h"
#include "support/Fakes.h"
#include "support/LoopbackHttpServer.h"

using namespace zq;
using zq::test::LoopbackHttpServer;
using zq::test::RecordingProgress;
using Response = LoopbackHttpServer::Response;

namespace {

// Runs the event loop until done() or the deadline.
bool waitUntil(const std::function<bool()> &done, int ms = 5000)
{
    // The condition is tested before the deadline, so one that already holds returns without
    // running any events.
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked once more after the loop, so a condition met during the last pass still counts when
    // the deadline has run out too. The predicate may therefore be called again after it has
    // answered true.
    return done();
}

// Runs events for the full time by waiting on a condition that never holds. Tests use it to give
// something unwanted the chance to happen.
void pump(int ms)
{
    waitUntil([] { return false; }, ms);
}

// A request to such a route ends by cancelling, by the time limit or by releasing the connection,
// not by an answer.
Response stalled()
{
    Response r;
    r.neverAnswer = true;
    return r;
}

// Spreads a body over time, so that a test can act while it is still arriving: 100000 bytes in
// pieces of 1000 with 30 ms between them take about 3 s.
Response chunked(const QByteArray &body, int size, int delayMs)
{
    Response r;
    r.body = body;
    r.chunkSize = size;
    r.chunkDelayMs = delayMs;
    return r;
}

// An address where nothing listens.
QString closedPortUrl()
{
    QTcpServer s;
    // Port 0 lets the system pick a free port.
    s.listen(QHostAddress::LocalHost, 0);
    // Read before close(), because a server that no longer listens reports port 0.
    const quint16 port = s.serverPort();
    s.close();
    return QStringLiteral("http://127.0.0.1:%1/x").arg(port);
}

// Gives each test its own server and connection. The server is declared before the connection and
// so outlives it: members are destroyed in reverse order.
class WebConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        conn = make<TWebSVRConnection>();
        // The probe reads the field through this at each call, so a test that flips online changes
        // what an existing connection sees.
        conn->setOnlineProbe([this] { return online; });
    }

    LoopbackHttpServer server;
    Ref<TWebSVRConnection> conn;
    bool online = true;
};

TEST_F(WebConnectionTest, GetAnswersTheFinishedRequest)
{
    Response r;
    r.headers = {{"Content-Type", "text/xml; charset=GBK"}};
    // The XML declaration names no encoding, so the Chinese note comes out right only if the
    // charset of the Content-Type header is applied.
    r.body = QStringEncoder("GBK").encode(
        QStringLiteral("<?xml version=\"1.0\"?><update><version>10.2</version><note>新版</note></update>"));
    // Holds the answer back long enough for the wait to report progress, which the test expects
    // below.
    r.delayMs = 60;
    // Routed without a query, yet it answers the request for /update.xml?x=1; the recorded path
    // keeps the query.
    server.route("/update.xml", r);

    auto progress = make<RecordingProgress>();
    Ref<IHttpRequest> req;
    EXPECT_EQ(conn->Get(server.url("/update.xml?x=1"), progress.get(), req), S_OK);
    ASSERT_TRUE(req);
    EXPECT_FALSE(conn->GetAborted());
    // 4 is the finished state on the XMLHttpRequest scale of 0 to 4.
    EXPECT_EQ(req->GetReadyState(), 4);
    EXPECT_EQ(req->GetStatus(), 200);
    EXPECT_TRUE(req->GetResponseText().contains(QStringLiteral("新版")));
    const QDomDocument doc = req->GetResponseXML();
    EXPECT_EQ(doc.documentElement().tagName(), "update");
    EXPECT_EQ(doc.documentElement().firstChildElement("version").text(), "10.2");

    // The wait reported progress and closed the task it opened.
    EXPECT_EQ(progress->captions, QStringList{QString()});
    EXPECT_EQ(progress->depth, 0);
    EXPECT_GT(progress->reports, 0);
    EXPECT_EQ(progress->texts.value(0), QStringLiteral("读取数据中"));

    // Stops the test here on a wrong count, since the next lines index the first entry.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_EQ(server.requests()[0].path, "/update.xml?x=1");
    EXPECT_EQ(server.requests()[0].header("content-type"), "Text/xml");
}

// A synchronous call waits for its request on another thread: the caller's thread runs none of its
// events meanwhile (no timer, no posted event), and gets them all once the call is over.
TEST_F(WebConnectionTest, ASynchronousCallRunsNoEventOfTheCallersThreadWhileItWaits)
{
    Response late;
    late.body = "<ok/>";
    late.delayMs = 300;
    server.route("/late", late);
    const struct
    {
        const char *name;
        std::function<HResult(Ref<IHttpRequest> &)> call;
    } calls[] = {
        {"get", [&](Ref<IHttpRequest> &r) { return conn->Get(server.url("/late"), nullptr, r); }},
        {"post", [&](Ref<IHttpRequest> &r) { return conn->Post(server.url("/late"), "a=1", nullptr, r); }},
    };
    for (const auto &c : calls) {
        SCOPED_TRACE(c.name);
        QTimer timer;
        int ticks = 0;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        // At one tick per millisecond, a wait of 300 ms that ran events would leave a clearly
        // visible count.
        timer.start(1);
        bool posted = false;
        QObject context;
        QMetaObject::invokeMethod(
            &context, [&] { posted = true; }, Qt::QueuedConnection);
        Ref<IHttpRequest> request;
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(c.call(request), S_OK);
        // The answer is held for 300 ms; the 50 ms of slack allow for coarse timers. This proves
        // the call really waited, without which the two checks after it would show nothing.
        EXPECT_GE(clock.elapsed(), 250);
        EXPECT_EQ(ticks, 0);
        EXPECT_FALSE(posted);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->GetStatus(), 200);
        EXPECT_EQ(request->GetResponseBody(), "<ok/>");
        // Shows that the events were held back and not lost: both arrive as soon as the loop runs
        // again.
        EXPECT_TRUE(waitUntil([&] { return posted && ticks > 0; }));
    }
}

TEST_F(WebConnectionTest, PostStatusAnswersTheHttpStatus)
{
    struct Case
    {
        int status;
        QByteArray reason;
    };
    // The 302 carries no Location header, so there is no target to follow and the status itself
    // comes back. The 500 here is a real answer and leaves GetAborted() false, unlike the 500 that
    // PostStatus gives for a cancelled request.
    for (const Case &c : {Case{200, "OK"}, Case{302, "Found"}, Case{404, "Not Found"}, Case{500, "Oops"}}) {
        SCOPED_TRACE(c.status);
        server.route("/post", Response{c.status, c.reason, {}, "x"});
        EXPECT_EQ(conn->PostStatus(server.url("/post"), QStringLiteral("a=1&b=%E4"), nullptr), c.status);
        EXPECT_FALSE(conn->GetAborted());
    }
    // The recorded request is that of the last turn, status 500; the turns differ in the response
    // and send the same text.
    const auto req = server.requests().last();
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.body, "a=1&b=%E4");
    EXPECT_EQ(req.header("Content-Type"), "application/x-www-form-urlencoded");
    // Nine bytes for a=1&b=%E4: text that is already percent-encoded goes out as it is, not
    // encoded a second time.
    EXPECT_EQ(req.header("Content-Length"), "9");

    // Post hands out the request itself; text outside ASCII goes as UTF-8.
    server.route("/echo", [](const LoopbackHttpServer::Request &q) {
        return Response{200, "OK", {}, q.body};
    });
    Ref<IHttpRequest> request;
    EXPECT_EQ(conn->Post(server.url("/echo"), QStringLiteral("name=张"), nullptr, request), S_OK);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->GetResponseText(), QStringLiteral("name=张"));
    // The length counts bytes, not characters: five for "name=" and three for the one Chinese
    // character in UTF-8 make 8, where a count of characters would give 6.
    EXPECT_EQ(server.requests().last().header("Content-Length"), "8");
}

// A cancelled wait shows differently in the two calls: Get answers S_FALSE and still hands out the
// request, with status 0, while PostStatus has just a number to give and answers 500. GetAborted()
// tells that 500 from one sent by a server.
TEST_F(WebConnectionTest, CancelAbortsASlowRequest)
{
    server.route("/slow", stalled());

    auto progress = make<RecordingProgress>();
    progress->cancelAfter = 2;
    Ref<IHttpRequest> req;
    EXPECT_EQ(conn->Get(server.url("/slow"), progress.get(), req), S_FALSE);
    EXPECT_TRUE(conn->GetAborted());
    ASSERT_TRUE(req); // the aborted request, for callers that look further
    EXPECT_EQ(req->GetStatus(), 0);
    EXPECT_EQ(progress->depth, 0);

    // A fresh recorder, so that the captions and texts checked below come from the PostStatus call
    // alone.
    progress = make<RecordingProgress>();
    progress->cancelAfter = 1;
    EXPECT_EQ(conn->PostStatus(server.url("/slow"), "a=1", progress.get()), 500);
    EXPECT_TRUE(conn->GetAborted());
    EXPECT_EQ(progress->captions, QStringList{QStringLiteral("远程数据")});
    EXPECT_TRUE(progress->texts.value(0).startsWith(QStringLiteral("下载中...")));
    EXPECT_EQ(progress->depth, 0);

    // A later request that completes clears the flag.
    server.route("/ok", Response{});
    EXPECT_EQ(conn->PostStatus(server.url("/ok"), {}, nullptr), 200);
    EXPECT_FALSE(conn->GetAborted());
}

TEST_F(WebConnectionTest, TimeLimitEndsEveryWaitWithoutProgress)
{
    server.route("/slow", stalled());
    // Without a progress object the caller has no way to cancel, and the server never answers, so
    // this limit is what ends both waits.
    conn->setTimeLimit(150);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(conn->PostStatus(server.url("/slow"), "a=1", nullptr), 500);
    EXPECT_TRUE(conn->GetAborted());
    Ref<IHttpRequest> req;
    EXPECT_EQ(conn->Get(server.url("/slow"), nullptr, req), S_FALSE);
    EXPECT_TRUE(conn->GetAborted());
    // Two waits of 150 ms take about 300 ms; the wide bound catches a hang and tolerates a slow
    // machine.
    EXPECT_LT(t.elapsed(), 5000);
}

TEST_F(WebConnectionTest, OfflineMakesNoRequest)
{
    // The route exists, so a request sent in spite of the probe would succeed and appear in the
    // server's list, which must be empty at the end.
    server.route("/ok", Response{});
    online = false;
    // Offline gives 0, not the 500 of a cancelled or timed out call, although both set the aborted
    // flag.
    EXPECT_EQ(conn->PostStatus(server.url("/ok"), "a=1", nullptr), 0);
    EXPECT_TRUE(conn->GetAborted());
    Ref<IHttpRequest> req;
    conn->Get(server.url("/ok"), nullptr, req);
    EXPECT_FALSE(req);
    EXPECT_TRUE(conn->GetAborted());
    conn->Post(server.url("/ok"), "a=1", nullptr, req);
    EXPECT_FALSE(req);

    // The callback comes after the starting call answered the JobID, with nil.
    bool called = false;
    Guid seen;
    // Starts as true so that the false expected later can only have been written by the callback.
    bool gotRequest = true;
    Guid job;
    conn->GetAsync(
        server.url("/ok"),
        [&](const Ref<IHttpRequest> &r, const Guid &id) {
            called = true;
            seen = id;
            gotRequest = bool(r);
        },
        tpNormal, job);
    // No event has run since the call, so the callback cannot have come yet; the caller thus knows
    // the job id before it is used.
    EXPECT_FALSE(called);
    EXPECT_FALSE(job.isNull());
    ASSERT_TRUE(waitUntil([&] { return called; }));
    EXPECT_EQ(seen, job);
    EXPECT_FALSE(gotRequest);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(WebConnectionTest, AsyncRequestsCallBackWithTheirJob)
{
    server.route("/a", Response{200, "OK", {{"Content-Type", "text/xml"}}, "<a/>", 80});
    server.route("/b", [](const LoopbackHttpServer::Request &q) {
        return Response{201, "Created", {}, q.body};
    });

    // Keyed by job id, so reaching three entries also proves that the three ids differ. The
    // callback holds references to these locals, so the test has to see all three results before
    // it ends.
    QHash<Guid, Ref<IHttpRequest>> results;
    QList<Guid> order;
    auto cb = [&](const Ref<IHttpRequest> &r, const Guid &id) {
        results.insert(id, r);
        order << id;
    };
    Guid a, b, refused;
    ASSERT_EQ(conn->GetAsync(server.url("/a"), cb, tpNormal, a), S_OK);
    ASSERT_EQ(conn->PostAsync(server.url("/b"), QStringLiteral("x=1"), cb, tpIdle, b), S_OK);
    ASSERT_EQ(conn->GetAsync(closedPortUrl(), cb, tpHigher, refused), S_OK);
    EXPECT_NE(a, b);
    EXPECT_TRUE(results.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return results.size() == 3; }));

    ASSERT_TRUE(results[a]);
    EXPECT_EQ(results[a]->GetStatus(), 200);
    EXPECT_EQ(results[a]->GetResponseXML().documentElement().tagName(), "a");
    ASSERT_TRUE(results[b]);
    EXPECT_EQ(results[b]->GetStatus(), 201);
    EXPECT_EQ(results[b]->GetResponseText(), "x=1");
    EXPECT_FALSE(results[refused]); // no answer at all: the request failed
    EXPECT_EQ(order.last(), a);     // the slow one came last
    // Asynchronous calls leave the synchronous flag alone.
    EXPECT_FALSE(conn->GetAborted());
}

// Runs one table of answers through Post and PostAsync, which must judge them alike. IsComplete()
// and IsOverLimit() are separate: a body cut short by the peer or by time is incomplete without
// being over the limit.
TEST_F(WebConnectionTest, AnAnswerCountsAsWholeOnlyWhenItArrivedWholeWithinTheLimit)
{
    conn->setAnswerLimit(1000);
    const QByteArray ten = "0123456789";
    const QByteArray big(5000, 'x');
    Response whole{200, "OK", {}, ten};
    Response refused{404, "Not Found", {}, ten};
    Response closedEarly{200, "OK", {}, ten};
    // The connection drops after 3 of the 10 announced bytes.
    closedEarly.closeAfter = 3;
    Response announcedTooLong{200, "OK", {}, big};
    Response unannouncedTooLong{200, "OK", {}, big};
    // With no Content-Length the excess cannot be known in advance and shows only while the body
    // is being received.
    unannouncedTooLong.noLength = true;
    // 1000 bytes against a limit of 1000: the limit itself is still allowed.
    Response justFits{200, "OK", {}, QByteArray(1000, 'y')};
    justFits.noLength = true;
    // Pieces of 20 bytes come 400 ms apart, so the 300 ms limit set below strikes after the
    // headers but before the 200 bytes are in. Left alone, the body would take about 4 s.
    Response stalledBody = chunked(QByteArray(200, 'z'), 20, 400);
    struct Case
    {
        const char *name;
        Response response;
        bool complete;
        bool overLimit;
    };
    const Case cases[] = {
        {"whole", whole, true, false},
        {"an error page is a whole answer", refused, true, false},
        {"connection closed inside the body", closedEarly, false, false},
        {"Content-Length past the limit", announcedTooLong, false, true},
        {"body grows past the limit", unannouncedTooLong, false, true},
        {"body of exactly the limit", justFits, true, false},
        {"time limit inside the body", stalledBody, false, false},
    };
    conn->setTimeLimit(300);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.route("/answer", c.response);
        Ref<IHttpRequest> req;
        conn->Post(server.url("/answer"), "a=1", nullptr, req);
        ASSERT_TRUE(req);
        // The status is known once the headers are in, so it is right even where the body was cut
        // off or refused.
        EXPECT_EQ(req->GetStatus(), c.response.status);
        EXPECT_EQ(req->IsComplete(), c.complete);
        EXPECT_EQ(req->IsOverLimit(), c.overLimit);
        // Holds for the refused answers too: what is kept of a 5000 byte body stays within the
        // limit.
        EXPECT_LE(req->GetResponseBody().size(), 1000);
        if (c.complete) {
            EXPECT_EQ(req->GetResponseBody(), c.response.body);
        }

        // The same answer to an asynchronous call.
        Ref<IHttpRequest> async;
        bool called = false;
        Guid job;
        conn->PostAsync(
            server.url("/answer"), "a=1",
            [&](const Ref<IHttpRequest> &r, const Guid &) {
                called = true;
                async = r;
            },
            tpNormal, job);
        ASSERT_TRUE(waitUntil([&] { return called; }));
        ASSERT_TRUE(async);
        EXPECT_EQ(async->IsComplete(), c.complete);
        EXPECT_EQ(async->IsOverLimit(), c.overLimit);
    }
}

TEST_F(WebConnectionTest, CredentialsAnswerTheChallengeOnce)
{
    // Basic authentication sends user and password joined by a colon, in Base64.
    const QByteArray good = "Basic " + QByteArray("op:secret").toBase64();
    server.route("/auth", [good](const LoopbackHttpServer::Request &q) {
        if (q.header("Authorization") == good)
            return Response{200, "OK", {}, "welcome"};
        return Response{401, "Unauthorized", {{"WWW-Authenticate", "Basic realm=\"zq\""}}, "no"};
    });
    struct Case
    {
        QString user, password;
        int status;
    };
    // A wrong password must end with the 401 and not be offered again and again. The last case has
    // no credentials and gets the 401 straight away.
    for (const Case &c : {Case{"op", "secret", 200}, Case{"op", "wrong", 401}, Case{{}, {}, 401}}) {
        SCOPED_TRACE(c.password.toStdString());
        // -1 means not called back yet. A callback without a request stores 0, which ends the wait
        // at once and then fails the comparison.
        int status = -1;
        Guid job;
        conn->GetAsyncAs(
            server.url("/auth"), c.user, c.password,
            [&](const Ref<IHttpRequest> &r, const Guid &) { status = r ? r->GetStatus() : 0; }, tpNormal,
            job);
        ASSERT_TRUE(waitUntil([&] { return status >= 0; }));
        EXPECT_EQ(status, c.status);
    }
    int status = -1;
    Guid job;
    conn->PostAsyncAs(
        server.url("/auth"), "a=1", "op", "secret",
        [&](const Ref<IHttpRequest> &r, const Guid &) { status = r ? r->GetStatus() : 0; }, tpNormal, job);
    ASSERT_TRUE(waitUntil([&] { return status >= 0; }));
    EXPECT_EQ(status, 200);
}

// For such addresses the synchronous Get hands out a request with status 0 and no body, while the
// asynchronous call passes no request to its callback.
TEST_F(WebConnectionTest, AddressesOtherThanHttpAreNotFetched)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("secret.txt"));
    // The file exists and has content, so a connection that did open file addresses would be
    // caught by the check for an empty body.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("local");
    f.close();
    const QStringList urls = {QUrl::fromLocalFile(f.fileName()).toString(), QStringLiteral("not a url"),
                              QStringLiteral("ftp://127.0.0.1/x")};
    for (const QString &url : urls) {
        SCOPED_TRACE(url.toStdString());
        Ref<IHttpRequest> req;
        conn->Get(url, nullptr, req);
        ASSERT_TRUE(req);
        EXPECT_EQ(req->GetStatus(), 0);
        EXPECT_TRUE(req->GetResponseBody().isEmpty());
        EXPECT_EQ(conn->PostStatus(url, "a", nullptr), 0);

        bool called = false, gotRequest = true;
        Guid job;
        conn->GetAsync(
            url,
            [&](const Ref<IHttpRequest> &r, const Guid &) {
                called = true;
                gotRequest = bool(r);
            },
            tpNormal, job);
        ASSERT_TRUE(waitUntil([&] { return called; }));
        EXPECT_FALSE(gotRequest);
    }
}

TEST_F(WebConnectionTest, ConnectionWatchReportsChangesOnly)
{
    // The watch asks with HEAD, so it learns whether the server answers without fetching a body.
    server.route("/ping", Response{});
    QList<bool> reports;
    Ref<IConnectionCheck> check;
    ASSERT_EQ(conn->CreateConnectionCheck(
                  server.url("/ping"), [&](bool on) { reports << on; }, tpNormal, check),
              S_OK);
    ASSERT_TRUE(check);
    ASSERT_TRUE(waitUntil([&] { return !reports.isEmpty(); }));
    EXPECT_EQ(reports, QList<bool>{true});
    EXPECT_EQ(server.requests().value(0).method, "HEAD");

    // Going offline is reported once; coming back again once.
    online = false;
    ASSERT_TRUE(waitUntil([&] { return reports.size() == 2; }));
    // Leaves time for further checks, so that a repeated report of the same state would show up as
    // a third entry.
    pump(300);
    EXPECT_EQ(reports, (QList<bool>{true, false}));
    online = true;
    ASSERT_TRUE(waitUntil([&] { return reports.size() == 3; }));
    EXPECT_EQ(reports.last(), true);

    check->Terminate();
    EXPECT_TRUE(check->IsTerminated());
    // A change that a running watch would report, as it did above; after Terminate() the count has
    // to stay at 3.
    online = false;
    pump(400);
    EXPECT_EQ(reports.size(), 3);
}

// The probe says online here, so the silence comes from the server that cannot be reached. A watch
// that has not yet seen a connection has no loss to report, so not even a first false is sent.
TEST_F(WebConnectionTest, ConnectionWatchStaysSilentWhileUnreachable)
{
    int calls = 0;
    ASSERT_EQ(conn->StartConnectionCheck(
                  closedPortUrl(), [&](bool) { ++calls; }, tpNormal),
              S_OK);
    pump(600);
    EXPECT_EQ(calls, 0);
}

// Adds a temporary directory for the targets and a helper that starts a transfer and checks its
// initial state.
class DownloadTest : public WebConnectionTest
{
protected:
    // Every start answers S_OK with Done still false, even for a target that is bound to be
    // refused: failures are told through the status object later, once events run. The object is
    // shared, so the caller can read it after the transfer has ended.
    std::shared_ptr<TDownloadStatus> download(const QString &url, const QString &file)
    {
        auto status = std::make_shared<TDownloadStatus>();
        EXPECT_EQ(conn->DownloadFile(url, file, status, tpNormal), S_OK);
        EXPECT_EQ(status->StatusText, QStringLiteral("开始下载"));
        EXPECT_FALSE(status->Done);
        return status;
    }
    static QByteArray contents(const QString &file)
    {
        QFile f(file);
        // The marker keeps a file that is absent or unreadable apart from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QTemporaryDir dir;
};

TEST_F(DownloadTest, StoresTheWholeBody)
{
    // 200003 bytes go out as four pieces of 50000 and a last one of 3, so a lost tail would show
    // in the comparison.
    const QByteArray body = QByteArray(200000, 'z') + "end";
    server.route("/setup.bin", chunked(body, 50000, 100));
    const QString file = dir.filePath("setup.bin");
    auto status = download(server.url("/setup.bin"), file);
    qint64 seenMax = 0;
    ASSERT_TRUE(waitUntil([&] {
        // Max holds the size in bytes while receiving and is set to 100 at the end, so the size
        // has to be sampled before Done.
        if (!status->Done)
            seenMax = std::max(seenMax, status->Max);
        return status->Done;
    }));
    EXPECT_TRUE(status->Completed);
    EXPECT_FALSE(status->Failed);
    EXPECT_EQ(status->StatusText, QStringLiteral("下载结束"));
    EXPECT_EQ(status->Position, 100);
    EXPECT_EQ(status->Max, 100);
    EXPECT_EQ(seenMax, body.size());
    EXPECT_EQ(contents(file), body);
    // Nothing is left beside it, and nothing made it runnable.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"setup.bin"});
    EXPECT_FALSE(QFileInfo(file).isExecutable());
}

// Each way to fail must leave the old content of the target in place and no extra file in the
// directory.
TEST_F(DownloadTest, FailuresLeaveTheTargetAlone)
{
    server.route("/slow.bin", chunked(QByteArray(100000, 'x'), 1000, 30));
    server.route("/stall.bin", stalled());
    const QString file = dir.filePath("update.bin");
    const QString link = dir.filePath("link.bin");
    // The link points at update.bin, so a download that wrote through it would replace the "old"
    // checked below.
    ASSERT_TRUE(QFile::link(file, link));

    struct Case
    {
        const char *name;
        QString url;
        QString target;
        bool cancel;
    };
    const Case cases[] = {
        {"http error", server.url("/missing.bin"), file, false},
        {"refused", closedPortUrl(), file, false},
        {"cancel while receiving", server.url("/slow.bin"), file, true},
        {"cancel while stalled", server.url("/stall.bin"), file, true},
        {"link at the target", server.url("/slow.bin"), link, false},
        {"no file name", server.url("/slow.bin"), QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Written anew for each case, so one failure cannot spill into the next. The inner
            // block closes the file before the download starts.
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        auto status = download(c.url, c.target);
        if (c.cancel) {
            // 150 ms fall well inside the 3 s that /slow.bin needs, so the request is cancelled
            // while data is still coming.
            pump(150);
            status->Done = true; // the caller asks to stop
        }
        // Waits for Completed and not for Done, because in the cancel cases the test has set Done
        // itself; Completed tells that the transfer has wound up.
        ASSERT_TRUE(waitUntil([&] { return status->Completed; }));
        EXPECT_TRUE(status->Done);
        EXPECT_TRUE(status->Failed);
        EXPECT_EQ(status->StatusText, QStringLiteral("下载结束"));
        EXPECT_EQ(contents(file), "old");
        // The two entries are update.bin and the link to it; a partial file left behind would make
        // three.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System).size(), 2);
    }
}

TEST_F(DownloadTest, ReleasingTheConnectionEndsRunningDownloads)
{
    server.route("/stall.bin", stalled());
    auto status = download(server.url("/stall.bin"), dir.filePath("a.bin"));
    // Lets the request get under way, so that the release meets a running transfer.
    pump(50);
    // No events run between the release and the checks, so the download must have been ended, and
    // its status filled in, by the time this assignment returns.
    conn = nullptr;
    EXPECT_TRUE(status->Done);
    EXPECT_TRUE(status->Failed);
    EXPECT_FALSE(QFile::exists(dir.filePath("a.bin")));
}

} // namespace
