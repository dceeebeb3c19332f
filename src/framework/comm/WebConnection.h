#pragma once
// The program's only door to HTTP. Asynchronous calls run on the main thread and answer through
// a callback from its event loop. Synchronous calls run their request on a thread of their own
// and wait for it without running the caller's events: they report progress, can be cancelled
// and never wait longer than the time limit.
#include <functional>
#include <list>
#include <memory>

#include <QByteArray>
#include <QDomDocument>
#include <QList>
#include <QString>

#include "Interface.h"
#include "LifeIntf.h"

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace zq {

// Runs one request on a thread of its own (its own network access manager and event loop), so
// that the caller's thread runs none of its events while it waits. start makes the request there
// (null: none); finished runs there once it ended, before the manager goes. The caller waits in
// slices of sliceMs and asks goOn between them (progress, cancel, time limit): false aborts the
// request, whose end is still waited for.
void RunRequestApart(const std::function<QNetworkReply *(QNetworkAccessManager &)> &start,
                     const std::function<void(QNetworkReply *)> &finished, int sliceMs,
                     const std::function<bool()> &goOn);

// Priorities the callers pass (3 = normal); they choose the request's network priority.
enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// A request handed to callers: finished, aborted, or (inside a callback) complete.
struct IHttpRequest : IInterface
{
    ZQ_IID(IInterface, "{E16E824A-FEE5-4A70-ADD5-F19E7A6233EF}")
    // 0 unsent, 1 opened, 2 headers received, 3 receiving, 4 done.
    virtual int GetReadyState() = 0;
    // HTTP status; 0 when no answer came (aborted, refused, unreachable).
    virtual int GetStatus() = 0;
    virtual QString GetStatusText() = 0;
    virtual QString GetResponseHeader(const QString &name) = 0;
    virtual QByteArray GetResponseBody() = 0;
    // The body decoded by the charset of its content type, UTF-8 when none is given.
    virtual QString GetResponseText() = 0;
    // The body as an XML document; a null document when it does not parse.
    virtual QDomDocument GetResponseXML() = 0;
    virtual HResult Abort() = 0;
    // Whether the whole answer arrived: false while it runs, and for an answer that was
    // aborted, cut off by the time limit or a closed connection, or stopped past the limit.
    virtual bool IsComplete() = 0;
    // Whether reading stopped because the answer grew past the connection's answer limit.
    virtual bool IsOverLimit() = 0;
};

// A running connection watch; Terminate stops it.
struct IConnectionCheck : IInterface
{
    ZQ_IID(IInterface, "{3159E0DC-CD4D-46F0-A699-F4C5D0E985D1}")
    virtual void Terminate() = 0;
    virtual bool IsTerminated() = 0;
};

// Written by a download while it runs, polled by the caller. The caller sets Done to cancel.
struct TDownloadStatus
{
    qint64 Position = 0;
    qint64 Max = 0;
    QString StatusText;
    bool Done = false;
    bool Completed = false;
    // Set at the end when nothing (or not all) was stored: an HTTP error, a network error,
    // a cancel, or a file that could not be written. The target file is then left untouched.
    bool Failed = false;
};

// The request (nil when the machine was offline or the request failed) and the JobID that
// the starting call answered.
using TXmlHttpCallback = std::function<void(const Ref<IHttpRequest> &request, const Guid &jobId)>;
using TConnectionCheckCallback = std::function<void(bool online)>;

struct IWebSVRConnection : IInterface
{
    ZQ_IID(IInterface, "{A9754ED5-B295-4ED9-9DCB-F9A5D4EA6D5E}")
    // HTTP status of a synchronous form POST; 500 when aborted, 0 when offline.
    virtual int PostStatus(const QString &url, const QString &body, IProgressTaskCallback *progress) = 0;
    virtual HResult Post(const QString &url, const QString &body, IProgressTaskCallback *progress,
                         Ref<IHttpRequest> &request) = 0;
    virtual HResult Get(const QString &url, IProgressTaskCallback *progress, Ref<IHttpRequest> &request) = 0;
    virtual HResult GetAsyncAs(const QString &url, const QString &user, const QString &password,
                               TXmlHttpCallback callback, int priority, Guid &jobId) = 0;
    virtual HResult GetAsync(const QString &url, TXmlHttpCallback callback, int priority, Guid &jobId) = 0;
    virtual HResult PostAsyncAs(const QString &url, const QString &body, const QString &user,
                                const QString &password, TXmlHttpCallback callback, int priority,
                                Guid &jobId) = 0;
    virtual HResult PostAsync(const QString &url, const QString &body, TXmlHttpCallback callback,
                              int priority, Guid &jobId) = 0;
    virtual HResult StartConnectionCheck(const QString &url, TConnectionCheckCallback callback,
                                         int priority) = 0;
    virtual HResult CreateConnectionCheck(const QString &url, TConnectionCheckCallback callback, int priority,
                                          Ref<IConnectionCheck> &check) = 0;
    virtual HResult DownloadFile(const QString &url, const QString &fileName,
                                 std::shared_ptr<TDownloadStatus> status, int priority) = 0;
    virtual bool GetAborted() = 0;
};

class TInternetCheckConnect;
class THttpRequest;

class TWebSVRConnection : public TInterfacedObject, public IWebSVRConnection
{
    ZQ_INTERFACES(TInterfacedObject, IWebSVRConnection)
public:
    // The longest a synchronous call waits (five minutes).
    static constexpr int DefaultTimeLimitMs = 300000;
    // The most of an answer kept in memory; a longer one is aborted (downloads go to files and
    // are not bound by it).
    static constexpr qint64 DefaultAnswerLimit = 1024 * 1024;

    TWebSVRConnection();
    QString className() const override { return QStringLiteral("TWebSVRConnection"); }

    int PostStatus(const QString &url, const QString &body, IProgressTaskCallback *progress) override;
    HResult Post(const QString &url, const QString &body, IProgressTaskCallback *progress,
                 Ref<IHttpRequest> &request) override;
    HResult Get(const QString &url, IProgressTaskCallback *progress, Ref<IHttpRequest> &request) override;
    HResult GetAsyncAs(const QString &url, const QString &user, const QString &password,
                       TXmlHttpCallback callback, int priority, Guid &jobId) override;
    HResult GetAsync(const QString &url, TXmlHttpCallback callback, int priority, Guid &jobId) override;
    HResult PostAsyncAs(const QString &url, const QString &body, const QString &user, const QString &password,
                        TXmlHttpCallback callback, int priority, Guid &jobId) override;
    HResult PostAsync(const QString &url, const QString &body, TXmlHttpCallback callback, int priority,
                      Guid &jobId) override;
    HResult StartConnectionCheck(const QString &url, TConnectionCheckCallback callback,
                                 int priority) override;
    HResult CreateConnectionCheck(const QString &url, TConnectionCheckCallback callback, int priority,
                                  Ref<IConnectionCheck> &check) override;
    HResult DownloadFile(const QString &url, const QString &fileName, std::shared_ptr<TDownloadStatus> status,
                         int priority) override;
    bool GetAborted() override { return aborted_; }

    // Whether the machine has a network connection. The default asks the system's network
    // information and counts an unknown state as online.
    void setOnlineProbe(std::function<bool()> probe) { onlineProbe_ = std::move(probe); }
    bool isOnline() const;
    void setTimeLimit(int ms) { timeLimitMs_ = ms; }
    void setAnswerLimit(qint64 bytes) { answerLimit_ = bytes; }

protected:
    ~TWebSVRConnection() override;

private:
    struct PendingRequest;
    struct Download;

    enum Kind { KindGet, KindPost };
    static QNetworkReply *send(QNetworkAccessManager &nam, Kind kind, const QString &url, const QString &body,
                               int priority, const QString &contentType);
    // Runs the request apart and waits for it; true when it was cancelled or timed out. request:
    // the answer as far as it came.
    bool runApart(Kind kind, const QString &url, const QString &body, const QString &contentType,
                  IProgressTaskCallback *progress, Ref<IHttpRequest> &request);
    HResult postSync(const QString &url, const QString &body, IProgressTaskCallback *progress,
                     Ref<IHttpRequest> &request);
    HResult startAsync(Kind kind, const QString &url, const QString &body, const QString &user,
                       const QString &password, TXmlHttpCallback callback, int priority, Guid &jobId);
    void finishDownload(Download *d);
    Ref<TInternetCheckConnect> newCheck(const QString &url, TConnectionCheckCallback callback);

    std::unique_ptr<QNetworkAccessManager> nam_;
    std::function<bool()> onlineProbe_;
    int timeLimitMs_ = DefaultTimeLimitMs;
    qint64 answerLimit_ = DefaultAnswerLimit;
    bool aborted_ = false;
    std::list<std::unique_ptr<PendingRequest>> pending_;
    std::list<std::unique_ptr<Download>> downloads_;
    QList<Ref<TInternetCheckConnect>> checks_;
};

} // namespace zq
