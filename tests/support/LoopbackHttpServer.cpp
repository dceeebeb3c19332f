/*
 * Answers HTTP requests on a thread of its own. The constructor starts the thread and listens
 * there; arriving bytes gather in a buffer per socket until a request is whole, which is then
 * recorded, matched to a route and passed to its handler, and the response is written out with
 * whatever delay, cut or chunking it asks for. Socket work stays on that thread, while the routes,
 * buffers and recorded requests are shared with the test's thread under one mutex.
 */
#include "LoopbackHttpServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace zq::test {

// Returns the first match, ignoring case, or an empty array; a missing Content-Length therefore
// reads as 0.
QByteArray LoopbackHttpServer::Request::header(const QByteArray &name) const
{
    for (const auto &[k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

LoopbackHttpServer::LoopbackHttpServer() : host_(new QObject)
{
    // Moved before the thread starts, because an object can only be pushed away from the thread it
    // lives on.
    host_->moveToThread(&thread_);
    thread_.start();
    // The blocking call returns once the server listens, so port_ is set before the constructor
    // ends and can be read without the lock. The server is created inside the call so that it
    // belongs to thread_.
    QMetaObject::invokeMethod(
        host_,
        [this] {
            server_ = new QTcpServer(host_);
            if (!server_->listen(QHostAddress::LocalHost, 0))
                qFatal("loopback HTTP server: cannot listen: %s", qPrintable(server_->errorString()));
            port_ = server_->serverPort();
            connect(server_, &QTcpServer::newConnection, host_, [this] {
                // One signal may stand for several waiting connections, so the queue is emptied.
                while (QTcpSocket *socket = server_->nextPendingConnection()) {
                    {
                        QMutexLocker lock(&mutex_);
                        // The empty entry marks the socket as open: onReadyRead ignores sockets
                        // without one, and openConnections counts them.
                        buffers_.insert(socket, {});
                    }
                    connect(socket, &QTcpSocket::readyRead, host_, [this, socket] { onReadyRead(socket); });
                    connect(socket, &QTcpSocket::disconnected, host_, [this, socket] {
                        {
                            QMutexLocker lock(&mutex_);
                            buffers_.remove(socket);
                        }
                        socket->deleteLater();
                    });
                }
            });
        },
        Qt::BlockingQueuedConnection);
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The server and its sockets go on their own thread, before it ends.
    QMetaObject::invokeMethod(
        host_, [this] { delete server_; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    // Deleted only after the thread has ended, when no event or timer can still run in its
    // context.
    delete host_;
}

quint16 LoopbackHttpServer::port() const
{
    return port_;
}

QString LoopbackHttpServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

void LoopbackHttpServer::route(const QString &path, Handler handler)
{
    QMutexLocker lock(&mutex_);
    routes_.insert(path, std::move(handler));
}

void LoopbackHttpServer::route(const QString &path, const Response &response)
{
    QMutexLocker lock(&mutex_);
    // The response is copied into the handler, so the caller's object need not outlive the call. A
    // second route for the same path replaces the first.
    routes_.insert(path, [response](const Request &) { return response; });
}

QList<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const
{
    QMutexLocker lock(&mutex_);
    return requests_;
}

int LoopbackHttpServer::openConnections() const
{
    QMutexLocker lock(&mutex_);
    return int(buffers_.size());
}

void LoopbackHttpServer::onReadyRead(QTcpSocket *socket)
{
    QMutexLocker lock(&mutex_);
    if (!buffers_.contains(socket))
        return;
    QByteArray &buf = buffers_[socket];
    buf += socket->readAll();
    // Until the blank line that ends the headers has arrived, the bytes stay in the buffer for the
    // next readyRead.
    const int end = buf.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    Request req;
    const QList<QByteArray> lines = buf.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    req.method = first.value(0);
    req.path = first.value(1);
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // Skips lines with no colon or with nothing before it.
        if (colon <= 0)
            continue;
        req.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    length = req.header("Content-Length").toLongLong();
    // The 4 is the length of the blank-line marker: with end at 60 and a body of 10, 74 bytes are
    // needed. With fewer, the headers are parsed afresh when more arrive.
    if (buf.size() < end + 4 + length)
        return;
    req.body = buf.mid(end + 4, length);
    buf.clear();
    requests_.append(req);

    // The query is cut off for the look-up only, so "/a?x=1" finds the route "/a" while the
    // handler still sees the full path.
    const QString path = QString::fromLatin1(req.path.split('?').value(0));
    const Handler handler = routes_.value(path);
    // The handler was copied under the lock and runs outside it, since it may itself call route or
    // requests, which take the same non-recursive mutex.
    lock.unlock();
    Response resp;
    if (handler)
        resp = handler(req);
    else
        resp = Response{404, "Not Found", {}, "not found"};
    if (resp.neverAnswer)
        return;
    // The client may hang up during the delay; the guard then turns null and nothing is written.
    QPointer<QTcpSocket> guard(socket);
    if (resp.delayMs > 0)
        QTimer::singleShot(resp.delayMs, host_, [this, guard, resp] {
            if (guard)
                answer(guard, resp);
        });
    else
        answer(socket, resp);
}

void LoopbackHttpServer::answer(QTcpSocket *socket, const Response &r)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + r.reason + "\r\n";
    bool hasType = false;
    for (const auto &[k, v] : r.headers) {
        head += k + ": " + v + "\r\n";
        hasType = hasType || k.compare("Content-Type", Qt::CaseInsensitive) == 0;
    }
    if (!hasType)
        head += "Content-Type: text/plain\r\n";
    if (!r.noLength)
        head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    // Content-Length above still gives the whole body, so a body of 100 with closeAfter 10
    // announces 100 bytes and ends after 10. Zero sends the headers alone.
    if (r.closeAfter >= 0) {
        socket->write(head + r.body.left(r.closeAfter));
        socket->disconnectFromHost();
        return;
    }
    if (r.chunkSize <= 0 || r.body.isEmpty()) {
        socket->write(head + r.body);
        socket->disconnectFromHost();
        return;
    }
    socket->write(head);
    // Pieces of the body, spaced out, then the close.
    QPointer<QTcpSocket> guard(socket);
    // The function holds itself weakly, as a strong hold would be a cycle that never frees it.
    // Each pending timer carries the strong reference that keeps it alive until the next piece.
    auto sendFrom = std::make_shared<std::function<void(qsizetype)>>();
    std::weak_ptr<std::function<void(qsizetype)>> weak = sendFrom;
    *sendFrom = [this, guard, r, weak](qsizetype at) {
        if (!guard)
            return;
        guard->write(r.body.mid(at, r.chunkSize));
        const qsizetype next = at + r.chunkSize;
        // A body of 10 in pieces of 4 goes out from 0, 4 and 8; the next start, 12, is past the
        // end, so the connection closes.
        if (next >= r.body.size()) {
            guard->disconnectFromHost();
            return;
        }
        QTimer::singleShot(r.chunkDelayMs, host_, [self = weak.lock(), next] { (*self)(next); });
    };
    (*sendFrom)(0);
}

} // namespace zq::test
