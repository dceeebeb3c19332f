#pragma once
// A small HTTP/1.1 server on 127.0.0.1 (a free port) for tests of the web connection and
// of what is built on it. It runs on a thread of its own, so it answers while a synchronous
// client call blocks the test's thread; the handlers run on that thread. Each answer closes its
// connection.
#include <functional>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QString>
#include <QThread>

class QTcpServer;
class QTcpSocket;

namespace zq::test {

class LoopbackHttpServer : public QObject
{
public:
    struct Request
    {
        QByteArray method;
        QByteArray path; // with the query, as sent
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray header(const QByteArray &name) const;
    };
    struct Response
    {
        int status = 200;
        QByteArray reason = "OK";
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        int delayMs = 0;          // wait this long before answering
        bool neverAnswer = false; // keep the connection open without a word
        int chunkSize = 0;        // > 0: send the body in pieces of this size ...
        int chunkDelayMs = 0;     // ... this far apart
        int closeAfter = -1;      // >= 0: close after this many bytes of the announced body
        bool noLength = false;    // no Content-Length: the body ends when the connection closes
    };
    using Handler = std::function<Response(const Request &)>;

    LoopbackHttpServer();
    ~LoopbackHttpServer() override;

    quint16 port() const;
    // "http://127.0.0.1:<port>" + path.
    QString url(const QString &path) const;

    // Answers for a path (without the query); other paths get 404.
    void route(const QString &path, Handler handler);
    void route(const QString &path, const Response &response);

    QList<Request> requests() const;
    int openConnections() const;

private:
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Response &response);

    QThread thread_;
    QObject *host_; // lives on thread_: the context of everything the server does
    QTcpServer *server_ = nullptr;
    quint16 port_ = 0;
    mutable QMutex mutex_; // over what the test's thread reads or sets: routes, buffers, requests
    QHash<QString, Handler> routes_;
    QHash<QTcpSocket *, QByteArray> buffers_;
    QList<Request> requests_;
};

} // namespace zq::test
