/*
 * Makes HTTP calls, watches whether URLs can be reached and downloads files. Waiting calls go
 * through runApart to RunRequestApart, which runs the transfer on a short-lived thread with its
 * own access manager while the caller waits in slices. Asynchronous calls, checks and downloads
 * share nam_ and need the event loop of its thread. Both kinds of call wrap the reply in a
 * THttpRequest, which copies status, headers and body once the reply finishes. pending_, checks_
 * and downloads_ own the running work, and the destructor ends it before nam_ goes.
 */
#include "WebConnection.h"

#include <atomic>

#include <QAuthenticator>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace zq {

namespace {

const QString kFormContentType = QStringLiteral("application/x-www-form-urlencoded");
// A watch round that gets no answer in this time counts the URL as unreachable.
constexpr int kCheckTimeoutMs = 10000;
// How often a running download looks at the caller's cancel flag.
constexpr int kDownloadPollMs = 50;
// The most Qt may buffer of an answer before it is read.
constexpr qint64 kReadBufferBytes = 64 * 1024;

bool systemOnline()
{
    // The backend is loaded once, at the first call.
    static const bool loaded =
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    QNetworkInformation *info = QNetworkInformation::instance();
    // Without a backend nothing is known, so the system counts as online and requests are tried.
    if (!loaded || !info)
        return true;
    return info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

// Qt's access manager also opens other schemes, such as local files; this test keeps them out, as
// well as addresses without a host.
bool isHttpUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

// Qt has few levels, so everything below tpNormal becomes low and everything above it high.
QNetworkRequest::Priority networkPriority(int priority)
{
    if (priority < tpNormal)
        return QNetworkRequest::LowPriority;
    if (priority > tpNormal)
        return QNetworkRequest::HighPriority;
    return QNetworkRequest::NormalPriority;
}

// The content and server errors are the server's own answers (4xx, 5xx) and came whole; the
// others are a refused, closed, timed-out or aborted transfer, or one that broke the protocol.
bool answeredWhole(QNetworkReply::NetworkError error)
{
    // The two ranges rely on the order of Qt's error enum. A 404 arrives as ContentNotFoundError,
    // inside the first range, and is whole; a timeout or a cancelled operation lies outside both.
    return error == QNetworkReply::NoError ||
           (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

// Zero means that no HTTP status arrived; callers here read it as no answer from the server.
int httpStatus(QNetworkReply *reply)
{
    const QVariant v = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return v.isValid() ? v.toInt() : 0;
}

} // namespace

// ---- A request on its own thread

void RunRequestApart(const std::function<QNetworkReply *(QNetworkAccessManager &)> &start,
                     const std::function<void(QNetworkReply *)> &finished, int sliceMs,
                     const std::function<bool()> &goOn)
{
    // start and finished run on the new thread, goOn on the calling one. The function returns only
    // after the thread has ended, which is why the lambdas may hold the locals and parameters by
    // reference.
    QThread thread;
    // It has no parent, since an object with a parent cannot move to another thread. The manager
    // and the timer below are its children and are deleted with it.
    auto *context = new QObject; // lives on the thread; goes there when it ends
    context->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, context, &QObject::deleteLater);
    // Written by the waiting thread and read by the timer on the other one.
    std::atomic<bool> stop{false};
    thread.start();
    QMetaObject::invokeMethod(
        context,
        [&, context] {
            // A manager must be used on the thread it lives on, so it is created here and not by
            // the caller.
            auto *nam = new QNetworkAccessManager(context);
            QNetworkReply *reply = start(*nam);
            if (!reply) {
                // Nothing will ever finish, so the thread is ended at once or the wait below would
                // not return.
                thread.quit();
                return;
            }
            auto *watch = new QTimer(context);
            // A reply may only be touched on its own thread, so the caller just sets a flag and
            // this timer looks at it every 5 ms. The abort makes the reply finish, which ends the
            // thread by the normal road.
            QObject::connect(watch, &QTimer::timeout, reply, [&stop, reply] {
                if (stop && reply->isRunning())
                    reply->abort();
            });
            watch->start(5);
            // Connected after start returned, so a handler that start put on the same signal runs
            // first. THttpRequest has thus already taken its result.
            QObject::connect(reply, &QNetworkReply::finished, context, [&, watch, reply] {
                watch->stop();
                if (finished)
                    finished(reply);
                thread.quit();
            });
        },
        Qt::QueuedConnection);
    // Each wait lasts at most sliceMs, then goOn is asked. Once stop is set goOn is not asked
    // again, but the wait continues until the abort has ended the thread.
    while (!thread.wait(QDeadlineTimer(sliceMs)))
        if (!stop && !goOn())
            stop = true;
}

// ---- THttpRequest

class THttpRequest : public TInterfacedObject, public IHttpRequest
{
    // readyState_ climbs from 1 (sent) over 2 (headers) and 3 (body) to 4 (finished). After that
    // the object holds copies only and no longer needs the reply or its thread.
    ZQ_INTERFACES(TInterfacedObject, IHttpRequest)
public:
    // Takes over reply (null: a request that could not be made, complete at once). At most
    // limit bytes of the body are kept; a longer answer is aborted and marked.
    THttpRequest(QNetworkReply *reply, qint64 limit) : reply_(reply), limit_(limit)
    {
        if (!reply) {
            // Such a request shows state 4 with status 0, and IsComplete stays false.
            readyState_ = 4;
            return;
        }
        readyState_ = 1;
        // Qt buffers what the socket delivers until it is read; keep that bounded as well.
        reply->setReadBufferSize(std::min<qint64>(limit + 1, kReadBufferBytes));
        // The handlers use this object, so the destructor must cut them before it touches the
        // reply.
        QObject::connect(reply, &QNetworkReply::finished, reply, [this] { takeResult(); });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [this] {
            // The larger value wins, so header data that comes again during the body does not turn
            // the state back from 3 to 2.
            readyState_ = std::max(readyState_, 2);
            const QVariant length =
                reply_ ? reply_->header(QNetworkRequest::ContentLengthHeader) : QVariant();
            // An announced length over the limit stops the transfer before its body is read: with
            // a limit of 1000, 1001 is refused and 1000 passes.
            if (length.isValid() && length.toLongLong() > limit_)
                stopOverLimit();
        });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [this] {
            readyState_ = std::max(readyState_, 3);
            readAvailable();
        });
    }
    QString className() const override { return QStringLiteral("THttpRequest"); }

    int GetReadyState() override { return readyState_; }
    int GetStatus() override { return status_; }
    QString GetStatusText() override { return statusText_; }
    QString GetResponseHeader(const QString &name) override
    {
        // Header names are compared without case. The first match counts, and an absent header
        // gives an empty string.
        const QByteArray key = name.toLatin1();
        for (const auto &[k, v] : headers_)
            if (k.compare(key, Qt::CaseInsensitive) == 0)
                return QString::fromLatin1(v);
        return {};
    }
    QByteArray GetResponseBody() override { return body_; }
    QString GetResponseText() override
    {
        QByteArray charset = "UTF-8";
        const QString type = GetResponseHeader(QStringLiteral("Content-Type"));
        const int at = type.indexOf(QLatin1String("charset="), 0, Qt::CaseInsensitive);
        // Skips the 8 characters of "charset=" and reads up to the next semicolon, without quotes:
        // text/xml; charset="gbk"; a=b gives gbk.
        if (at >= 0)
            charset = type.mid(at + 8)
                          .section(QLatin1Char(';'), 0, 0)
                          .trimmed()
                          .remove(QLatin1Char('"'))
                          .toLatin1();
        QStringDecoder decoder(charset.constData());
        // A charset name Qt does not know is read as UTF-8.
        if (!decoder.isValid())
            decoder = QStringDecoder(QStringDecoder::Utf8);
        return decoder.decode(body_);
    }
    QDomDocument GetResponseXML() override
    {
        QDomDocument doc;
        // The raw bytes go first, so that an encoding named in the XML declaration is honoured.
        if (doc.setContent(body_))
            return doc;
        // A body in the charset its content type names, without a declaration of its own.
        if (!GetResponseHeader(QStringLiteral("Content-Type"))
                 .contains(QLatin1String("charset="), Qt::CaseInsensitive) ||
            !doc.setContent(GetResponseText()))
            return QDomDocument();
        return doc;
    }
    HResult Abort() override
    {
        // After the finish reply_ is null, so a late Abort does nothing.
        if (reply_ && reply_->isRunning())
            reply_->abort();
        return S_OK;
    }
    bool IsComplete() override { return complete_; }
    bool IsOverLimit() override { return overLimit_; }

protected:
    ~THttpRequest() override
    {
        if (reply_) {
            // Cut first, because abort emits finished and would call takeResult on an object being
            // destroyed.
            QObject::disconnect(reply_, nullptr, nullptr, nullptr);
            reply_->abort();
            // Deleted from the event loop, as the last reference may go inside one of the reply's
            // own signals.
            reply_->deleteLater();
        }
    }

private:
    void readAvailable()
    {
        // An aborted reply is closed and can no longer be read.
        if (!reply_ || overLimit_ || !reply_->isOpen())
            return;
        // With a limit of 1000 and 900 bytes kept, 100 more are taken, while 101 stop the transfer
        // and leave the body at 900. The read buffer holds up to limit + 1 bytes so that this one
        // byte too many can be seen.
        const qint64 room = limit_ - body_.size();
        if (reply_->bytesAvailable() > room) {
            stopOverLimit();
            return;
        }
        body_ += reply_->readAll();
    }
    void stopOverLimit()
    {
        // Set before the abort, which can run takeResult at once; that must already find the mark
        // to read nothing more and leave the request incomplete.
        overLimit_ = true;
        if (reply_ && reply_->isRunning())
            reply_->abort();
    }
    // Keeps what the caller may read, so the reply can go as soon as it finished.
    void takeResult()
    {
        QNetworkReply *reply = reply_;
        if (!reply)
            return;
        readyState_ = 4;
        status_ = httpStatus(reply);
        statusText_ = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        headers_ = reply->rawHeaderPairs();
        // Fetches what arrived since the last readyRead.
        readAvailable();
        // A connection closed inside the body it announced does not always reach the network layer
        // as an error: a body shorter than its length is not whole (a coded one is counted decoded).
        bool announced = false;
        // announced stays false when the header is missing or is no number, and then the length is
        // not checked.
        const qint64 length = reply->rawHeader("Content-Length").toLongLong(&announced);
        const QByteArray coding = reply->rawHeader("Content-Encoding").trimmed().toLower();
        const bool bodied = status_ >= 200 && status_ != 204 && status_ != 304;
        // With 500 bytes announced, no coding and 320 received, the body counts as cut. Answers
        // 204 and 304 have no body and are exempt.
        const bool cut =
            bodied && announced && (coding.isEmpty() || coding == "identity") && body_.size() < length;
        // A 404 page that came in full is complete; callers must look at the status as well.
        complete_ = !overLimit_ && !cut && answeredWhole(reply->error());
        // Cleared first, so neither Abort nor the destructor touches the reply again.
        reply_ = nullptr;
        reply->deleteLater();
    }

    QPointer<QNetworkReply> reply_;
    qint64 limit_;
    bool overLimit_ = false;
    bool complete_ = false;
    int readyState_ = 0;
    int status_ = 0;
    QString statusText_;
    QList<QNetworkReply::RawHeaderPair> headers_;
    QByteArray body_;
};

// ---- TInternetCheckConnect

class TInternetCheckConnect : public TInterfacedObject, public IConnectionCheck
{
    // Asks for the URL in rounds. The next round is timed only when the last one has reported, so
    // two requests of one check never overlap.
    ZQ_INTERFACES(TInterfacedObject, IConnectionCheck)
public:
    TInternetCheckConnect(QNetworkAccessManager *nam, std::function<bool()> online, const QString &url,
                          TConnectionCheckCallback callback)
        : nam_(nam), online_(std::move(online)), url_(url), callback_(std::move(callback))
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { round(); });
    }
    QString className() const override { return QStringLiteral("TInternetCheckConnect"); }

    // The first round runs from the event loop, so the callback is not called before the starting
    // call returns.
    void start() { timer_.start(0); }
    void Terminate() override
    {
        // May be called again, as the destructor does. The handler is cut before the abort, whose
        // finished signal would otherwise report and time another round.
        terminated_ = true;
        timer_.stop();
        if (QNetworkReply *r = std::exchange(reply_, nullptr)) {
            QObject::disconnect(r, nullptr, &timer_, nullptr);
            r->abort();
            r->deleteLater();
        }
    }
    bool IsTerminated() override { return terminated_; }

protected:
    ~TInternetCheckConnect() override { Terminate(); }

private:
    void round()
    {
        if (terminated_ || !nam_)
            return;
        const QUrl url(url_);
        // Offline, or with an address that is not HTTP, the round fails without sending anything.
        if (!online_() || !isHttpUrl(url)) {
            report(false);
            return;
        }
        QNetworkRequest req(url);
        req.setTransferTimeout(kCheckTimeoutMs);
        // HEAD brings the headers without the body, and the status is all that is needed.
        QNetworkReply *reply = nam_->head(req);
        reply_ = reply;
        // Any answer of the server counts: the URL is reachable.
        QObject::connect(reply, &QNetworkReply::finished, &timer_, [this, reply] {
            reply_ = nullptr;
            reply->deleteLater();
            // The reply is still readable, since deleteLater waits for the event loop. A 404
            // counts as reachable, a refused connection with status 0 does not.
            if (!terminated_)
                report(httpStatus(reply) != 0);
        });
    }
    void report(bool online)
    {
        // Only a change is reported, not every round.
        if (online != last_) {
            last_ = online;
            // The callback may drop the last outside reference, and the timer is still needed
            // below.
            Ref<IConnectionCheck> keep(this);
            if (callback_)
                callback_(online);
        }
        // Tested after the callback, which may have called Terminate. A reachable URL is asked
        // again after a random 500 to 2000 ms, an unreachable one after 100 ms.
        if (!terminated_)
            timer_.start(online ? QRandomGenerator::global()->bounded(500, 2001) : 100);
    }

    QPointer<QNetworkAccessManager> nam_;
    std::function<bool()> online_;
    QString url_;
    TConnectionCheckCallback callback_;
    QTimer timer_;
    QPointer<QNetworkReply> reply_;
    bool last_ = false; // so the first report comes only once the URL is reachable
    bool terminated_ = false;
};

// ---- TWebSVRConnection

struct TWebSVRConnection::PendingRequest
{
    Ref<THttpRequest> request;
    TXmlHttpCallback callback;
    Guid jobId;
    // Kept for matching a challenge to its request and for cutting the signals at the end.
    QNetworkReply *reply = nullptr;
    QString user;
    QString password;
    bool credentialsGiven = false;
};

struct TWebSVRConnection::Download
{
    // Shared with the caller, who cancels by setting Done. finishDownload sets Completed as well,
    // which tells a finished download from one only asked to stop.
    std::shared_ptr<TDownloadStatus> status;
    // Stays null when the address or the file name was refused.
    std::unique_ptr<QSaveFile> file;
    QPointer<QNetworkReply> reply;
    QTimer poll;
    // failed spoils the result before the end is reached; ended lets finishDownload do its work
    // only once.
    bool failed = false;
    bool ended = false;
};

TWebSVRConnection::TWebSVRConnection() : nam_(std::make_unique<QNetworkAccessManager>())
{
    QObject::connect(nam_.get(), &QNetworkAccessManager::authenticationRequired, nam_.get(),
                     [this](QNetworkReply *reply, QAuthenticator *auth) {
                         // Credentials go only to the request they were given for, and only once:
                         // a second challenge means they were refused.
                         for (auto &p : pending_)
                             if (p->reply == reply && !p->user.isEmpty() && !p->credentialsGiven) {
                                 // Marked before answering, so the next challenge gets no
                                 // credentials and the reply ends with an authentication error.
                                 p->credentialsGiven = true;
                                 auth->setUser(p->user);
                                 auth->setPassword(p->password);
                             }
                     });
}

TWebSVRConnection::~TWebSVRConnection()
{
    // Others may still hold a check, so it is stopped and not just released.
    for (auto &c : checks_)
        c->Terminate();
    checks_.clear();
    for (auto &d : downloads_) {
        // Cut off, so that an abort while the manager goes does not run finishDownload on a dying
        // object.
        if (d->reply)
            QObject::disconnect(d->reply, nullptr, nullptr, nullptr);
        d->poll.stop();
        if (!d->ended) {
            // A caller polling the status must see an end even now. The file is never committed,
            // so its target name stays untouched.
            d->status->Done = d->status->Completed = d->status->Failed = true;
            d->status->StatusText = QStringLiteral("下载结束");
        }
    }
    // Requests still running are dropped without calling back: their callers are going too.
    for (auto &p : pending_)
        if (p->reply)
            QObject::disconnect(p->reply, nullptr, nam_.get(), nullptr);
    // Destroying the requests aborts their replies, which the manager still owns; hence nam_ goes
    // last.
    pending_.clear();
    downloads_.clear();
    nam_.reset();
}

bool TWebSVRConnection::isOnline() const
{
    // A probe, when set, replaces the system's own answer.
    return onlineProbe_ ? onlineProbe_() : systemOnline();
}

QNetworkReply *TWebSVRConnection::send(QNetworkAccessManager &nam, Kind kind, const QString &url,
                                       const QString &body, int priority, const QString &contentType)
{
    const QUrl u(url);
    // A null reply means that nothing was sent; each caller handles that case itself.
    if (!isHttpUrl(u))
        return nullptr;
    QNetworkRequest req(u);
    req.setPriority(networkPriority(priority));

    if (!contentType.isEmpty())
        req.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    if (kind == KindGet)
        return nam.get(req);
    const QByteArray data = body.toUtf8();
    // The length counts bytes, not characters: 价格 is 2 characters but 6 bytes in UTF-8.
    req.setHeader(QNetworkRequest::ContentLengthHeader, data.size());
    return nam.post(req, data);
}

bool TWebSVRConnection::runApart(Kind kind, const QString &url, const QString &body,
                                 const QString &contentType, IProgressTaskCallback *progress,
                                 Ref<IHttpRequest> &request)
{
    // Copied here, so the other thread does not read the member.
    const qint64 limit = answerLimit_;
    Ref<THttpRequest> answer;
    bool made = false;
    QElapsedTimer start;
    start.start();
    bool cancelled = false;
    int count = 0;
    RunRequestApart(
        [&](QNetworkAccessManager &nam) {
            QNetworkReply *reply = send(nam, kind, url, body, tpNormal, contentType);
            // Made on the reply's thread and before any of its signals can arrive, so no data is
            // missed. A null reply still gives a request object.
            answer = make<THttpRequest>(reply, limit);
            made = reply != nullptr;
            return reply;
        },
        {}, kind == KindGet ? 10 : 100,
        [&] {
            // This runs on the calling thread, so progress is never called from the other one.
            if (progress) {
                if (kind == KindGet)
                    progress->SetCount(++count, QStringLiteral("读取数据中"));
                else
                    progress->Step(QStringLiteral("下载中...%1秒").arg(start.elapsed() / 1000));
            }
            // The time limit and the user's cancel end the call in the same way; the caller cannot
            // tell them apart.
            cancelled = start.elapsed() > timeLimitMs_ || (progress && progress->IsCancelled());
            return !cancelled;
        });
    // The other thread has ended by now, so the answer can be read here without a lock.
    request = answer;
    // An address that could not be sent is not a cancel: Get then returns S_OK with a request of
    // status 0.
    return made && cancelled;
}

HResult TWebSVRConnection::Get(const QString &url, IProgressTaskCallback *progress,
                               Ref<IHttpRequest> &request)
{
    request = nullptr;
    // Offline counts as aborted, with S_FALSE and a null request.
    if (!isOnline()) {
        aborted_ = true;
        return S_FALSE;
    }
    // Progress callbacks run during the wait and could release the last reference.
    Ref<IWebSVRConnection> keep(this);
    aborted_ = false;
    if (progress)
        progress->BeginTask(QString());
    const bool cancelled = runApart(KindGet, url, {}, QStringLiteral("Text/xml"), progress, request);
    if (progress)
        progress->EndTask();
    aborted_ = cancelled; // the request is kept after a cancel too: callers look at GetAborted first
    return cancelled ? S_FALSE : S_OK;
}

// Works as Get does, but sends the body as a form.
HResult TWebSVRConnection::postSync(const QString &url, const QString &body, IProgressTaskCallback *progress,
                                    Ref<IHttpRequest> &request)
{
    request = nullptr;
    if (!isOnline()) {
        aborted_ = true;
        return S_FALSE;
    }
    Ref<IWebSVRConnection> keep(this);
    aborted_ = false;
    if (progress)
        progress->BeginTask(QStringLiteral("远程数据"));
    const bool cancelled = runApart(KindPost, url, body, kFormContentType, progress, request);
    if (progress)
        progress->EndTask();
    aborted_ = cancelled;
    return cancelled ? S_FALSE : S_OK;
}

int TWebSVRConnection::PostStatus(const QString &url, const QString &body, IProgressTaskCallback *progress)
{
    Ref<IHttpRequest> request;
    // The result code is not needed: offline leaves request null and gives 0, while a cancel or
    // timeout shows in aborted_ and gives 500. Otherwise the server's status is returned, 0 when
    // it did not answer.
    postSync(url, body, progress, request);
    if (!request)
        return 0;
    return aborted_ ? 500 : request->GetStatus();
}

HResult TWebSVRConnection::Post(const QString &url, const QString &body, IProgressTaskCallback *progress,
                                Ref<IHttpRequest> &request)
{
    return postSync(url, body, progress, request);
}

HResult TWebSVRConnection::startAsync(Kind kind, const QString &url, const QString &body, const QString &user,
                                      const QString &password, TXmlHttpCallback callback, int priority,
                                      Guid &jobId)
{
    jobId = Guid::create();
    // jobId is the caller's variable and may be gone when the callback runs, so the lambdas use
    // this copy.
    const Guid id = jobId;
    QNetworkReply *reply =
        isOnline() ? send(*nam_, kind, url, body, priority, kind == KindPost ? kFormContentType : QString())
                   : nullptr;
    if (!reply) {
        // Offline or not an HTTP address: the caller hears "nil" after the JobID came back.
        QTimer::singleShot(0, nam_.get(), [callback = std::move(callback), id] {
            if (callback)
                callback(nullptr, id);
        });
        return S_OK;
    }
    // A server that accepts the connection and then says nothing must not hold the request
    // forever: it ends without an answer after the same limit as a waiting call.
    if (timeLimitMs_ > 0)
        QTimer::singleShot(timeLimitMs_, reply, [reply] {
            // The reply is also the timer's context, so a reply deleted earlier takes the timer
            // with it.
            if (!reply->isFinished())
                reply->abort();
        });
    auto p = std::make_unique<PendingRequest>();
    // Must come before the finished handler below: signals run in the order of connection, so the
    // status is already taken when that handler asks for it.
    p->request = make<THttpRequest>(reply, answerLimit_);
    p->callback = std::move(callback);
    p->jobId = id;
    p->reply = reply;
    p->user = user;
    p->password = password;
    PendingRequest *raw = p.get();
    pending_.push_back(std::move(p));
    QObject::connect(reply, &QNetworkReply::finished, nam_.get(), [this, raw] {
        // raw is only compared until it is found in the list, so an entry already dropped is not
        // touched.
        auto it = std::find_if(pending_.begin(), pending_.end(), [raw](auto &q) { return q.get() == raw; });
        if (it == pending_.end())
            return;
        // Taken out of the list before the callback, which may start new requests and so change
        // pending_.
        std::unique_ptr<PendingRequest> done = std::move(*it);
        pending_.erase(it);
        // The manager keeps answered credentials for the host; they belong to this call only.
        if (done->credentialsGiven)
            nam_->clearAccessCache();
        Ref<IWebSVRConnection> keep(this);
        // A request that got no HTTP answer at all failed: the caller gets nil.
        Ref<IHttpRequest> result;
        // A 404 or 500 is handed on as an answer. A transfer broken after its headers also has a
        // status, so callers need IsComplete to know the body is whole.
        if (done->request->GetStatus() != 0)
            result = done->request;
        if (done->callback)
            done->callback(result, done->jobId);
    });
    return S_OK;
}

HResult TWebSVRConnection::GetAsyncAs(const QString &url, const QString &user, const QString &password,
                                      TXmlHttpCallback callback, int priority, Guid &jobId)
{
    return startAsync(KindGet, url, {}, user, password, std::move(callback), priority, jobId);
}

HResult TWebSVRConnection::GetAsync(const QString &url, TXmlHttpCallback callback, int priority, Guid &jobId)
{
    // With an empty user name a server's challenge is left unanswered.
    return startAsync(KindGet, url, {}, {}, {}, std::move(callback), priority, jobId);
}

HResult TWebSVRConnection::PostAsyncAs(const QString &url, const QString &body, const QString &user,
                                       const QString &password, TXmlHttpCallback callback, int priority,
                                       Guid &jobId)
{
    return startAsync(KindPost, url, body, user, password, std::move(callback), priority, jobId);
}

HResult TWebSVRConnection::PostAsync(const QString &url, const QString &body, TXmlHttpCallback callback,
                                     int priority, Guid &jobId)
{
    return startAsync(KindPost, url, body, {}, {}, std::move(callback), priority, jobId);
}

Ref<TInternetCheckConnect> TWebSVRConnection::newCheck(const QString &url, TConnectionCheckCallback callback)
{
    // Ended checks are cleared out here, whenever a new one is made, so the list does not keep
    // growing.
    checks_.removeIf([](const Ref<TInternetCheckConnect> &c) { return c->IsTerminated(); });
    auto check = make<TInternetCheckConnect>(
        nam_.get(), [this] { return isOnline(); }, url, std::move(callback));
    checks_.append(check);
    check->start();
    return check;
}

HResult TWebSVRConnection::StartConnectionCheck(const QString &url, TConnectionCheckCallback callback,
                                                int priority)
{
    // No handle is given back, so this check runs until the connection object is destroyed.
    newCheck(url, std::move(callback));
    return S_OK;
}

HResult TWebSVRConnection::CreateConnectionCheck(const QString &url, TConnectionCheckCallback callback,
                                                 int priority, Ref<IConnectionCheck> &check)
{
    // The list holds a reference too, so dropping the handle does not stop the check; the caller
    // must call Terminate.
    check = newCheck(url, std::move(callback));
    return S_OK;
}

HResult TWebSVRConnection::DownloadFile(const QString &url, const QString &fileName,
                                        std::shared_ptr<TDownloadStatus> status, int priority)
{
    if (!status)
        return E_INVALIDARG;
    // Reset before anything starts: a Done left from an earlier download would be read as a
    // cancel.
    status->Position = 0;
    status->Max = 100;
    status->Done = false;
    status->Completed = false;
    status->Failed = false;
    status->StatusText = QStringLiteral("开始下载");

    auto d = std::make_unique<Download>();
    // The list owns the object through a pointer, so raw stays valid until finishDownload has it
    // removed.
    Download *raw = d.get();
    d->status = status;
    downloads_.push_back(std::move(d));

    // The file appears under its name only when the whole body arrived; a link planted at
    // that name is not followed.
    const QUrl u(url);
    bool ok = isHttpUrl(u) && !fileName.isEmpty() && !QFileInfo(fileName).isSymLink();
    if (ok) {
        raw->file = std::make_unique<QSaveFile>(fileName);
        ok = raw->file->open(QIODevice::WriteOnly);
    }
    if (!ok) {
        raw->failed = true;
        // Even a refusal ends through the event loop, so the caller sees the same course as with a
        // real transfer.
        QTimer::singleShot(0, nam_.get(), [this, raw] { finishDownload(raw); });
        return S_OK;
    }

    QNetworkRequest req(u);
    req.setPriority(networkPriority(priority));

    QNetworkReply *reply = nam_->get(req);
    raw->reply = reply;
    QObject::connect(reply, &QNetworkReply::readyRead, nam_.get(), [raw, reply] {
        const QByteArray chunk = reply->readAll();
        // A short write, as on a full disk, spoils the download and stops the transfer.
        if (!raw->failed && raw->file->write(chunk) != chunk.size()) {
            raw->failed = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, nam_.get(),
                     [raw, reply](qint64 got, qint64 total) {
                         if (raw->ended)
                             return;
                         if (raw->status->Done) {
                             raw->failed = true;
                             reply->abort();
                             // The abort may already have run finishDownload, and its final
                             // figures must not be overwritten below.
                             return;
                         }
                         raw->status->Position = got;
                         // Qt gives -1 for an unknown size; Max 0 then tells that no share can be
                         // shown.
                         raw->status->Max = total < 0 ? 0 : total;
                     });
    QObject::connect(reply, &QNetworkReply::finished, nam_.get(), [this, raw] { finishDownload(raw); });
    // A stalled transfer sends no progress, so the cancel flag is also polled.
    QObject::connect(&raw->poll, &QTimer::timeout, nam_.get(), [raw] {
        if (!raw->ended && raw->status->Done && raw->reply && raw->reply->isRunning()) {
            raw->failed = true;
            raw->reply->abort();
        }
    });
    raw->poll.start(kDownloadPollMs);
    return S_OK;
}

void TWebSVRConnection::finishDownload(Download *d)
{
    // Keeps a second call from writing or committing the file again.
    if (d->ended)
        return;
    d->ended = true;
    d->poll.stop();
    bool ok = !d->failed;
    if (QNetworkReply *reply = d->reply) {
        // The last bytes can still wait unread when the reply finishes.
        if (ok && reply->isOpen() && reply->bytesAvailable() > 0) {
            const QByteArray rest = reply->readAll();
            ok = d->file->write(rest) == rest.size();
        }
        const int status = httpStatus(reply);
        // Only a 2xx answer may replace the file. A 304 is no error to Qt but brings no body, so
        // it fails here.
        ok = ok && reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
        QObject::disconnect(reply, nullptr, nam_.get(), nullptr);
        reply->deleteLater();
        d->reply = nullptr;
    }
    if (d->file) {
        // The commit puts the file under its final name and can itself fail, so its result
        // decides. Otherwise the written data is thrown away and an older file of that name stays.
        if (ok)
            ok = d->file->commit();
        else
            d->file->cancelWriting();
    }
    TDownloadStatus &s = *d->status;
    s.Position = 100;
    s.Max = 100;
    // Set before Done and Completed, so whoever sees the end also sees the right outcome.
    s.Failed = !ok;
    s.Done = true;
    s.Completed = true;
    s.StatusText = QStringLiteral("下载结束");
    // Dropped later: this may run inside the reply's or the timer's own signal.
    QMetaObject::invokeMethod(
        nam_.get(),
        [this, d] { downloads_.remove_if([d](const std::unique_ptr<Download> &x) { return x.get() == d; }); },
        Qt::QueuedConnection);
}

} // namespace zq
