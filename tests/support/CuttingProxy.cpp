/*
 * Forwards bytes between accepted clients and a server port on loopback, and can drop one
 * connection at a chosen server message. One background thread owns the routes: it polls the
 * sockets, passes client bytes on unread, and splits server bytes into messages to follow
 * transactions. Other threads reach it through atomics that arm the cut, count cuts and ask it to
 * stop. The port is known once the constructor returns, so clients connect after that.
 */
#include "CuttingProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zq::test {

namespace {

sockaddr_in loopbackAddress(int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    return a;
}

// Going through unsigned char keeps bytes of 0x80 and above from being sign-extended; 00 00 00 0B
// gives 11.
quint32 bigEndian32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

// send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a closed peer
// into an error return, where SIGPIPE would end the test process.
bool sendAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

} // namespace

CuttingProxy::CuttingProxy(int targetPort) : target_(targetPort)
{
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the system choose a free port, which getsockname reads back for the port member.
    sockaddr_in a = loopbackAddress(0);
    ::bind(listen_, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr *>(&a), &n);
    port = ntohs(a.sin_port);
    ::listen(listen_, 16);
    // Started last, because run() uses the listening socket at once.
    thread_ = std::thread([this] { run(); });
}

CuttingProxy::~CuttingProxy()
{
    stop_ = true;
    // routes_ has no lock, so the thread must have ended before the routes are closed here.
    thread_.join();
    for (TRoute &r : routes_)
        close(r);
    ::close(listen_);
}

void CuttingProxy::ArmCommitCut()
{
    armed_ = true;
}

void CuttingProxy::close(TRoute &route)
{
    if (route.client >= 0)
        ::close(route.client);
    if (route.server >= 0)
        ::close(route.server);
    // The -1 marks the route as dead for run() and makes a second close harmless.
    route.client = route.server = -1;
}

bool CuttingProxy::passServerMessages(TRoute &route)
{
    QByteArray &in = route.fromServer;
    qsizetype at = 0;
    // The one-byte answers to the TLS and GSS requests come before any typed message.
    while (!route.started && at < in.size() && in[at] == 'N')
        ++at;
    for (;;) {
        // A message is a type byte and a four-byte length that counts itself but not the type. A
        // COMMIT answer carries 7 bytes of tag with its ending zero, so its length is 11 and it
        // takes 12 bytes.
        if (in.size() - at < 5)
            break;
        const char type = in[at];
        const qsizetype length = qsizetype(bigEndian32(in.constData() + at + 1));
        if (in.size() - at < 1 + length)
            break;
        route.started = true;
        if (type == 'C') {
            const QByteArray tag = in.mid(at + 5, length - 4);
            if (tag.startsWith("BEGIN")) {
                // Clearing the mark here also covers a transaction that was rolled back, whose
                // answer has no branch of its own.
                route.wrote = false;
            } else if (tag.startsWith("INSERT") || tag.startsWith("UPDATE") || tag.startsWith("DELETE")) {
                route.wrote = true;
            } else if (tag.startsWith("COMMIT")) {
                // wrote is tested first, so the COMMIT of a transaction that only read does not
                // use up the arming. The exchange disarms in the same step, giving one cut per
                // arming.
                if (route.wrote && armed_.exchange(false)) {
                    // What came before the COMMIT's answer reaches the desk; the answer does not.
                    sendAll(route.client, in.constData(), at);
                    close(route);
                    ++cuts_;
                    return false;
                }
                route.wrote = false;
            }
        }
        at += 1 + length;
    }
    if (at > 0 && !sendAll(route.client, in.constData(), at)) {
        close(route);
        return false;
    }
    // An incomplete message stays buffered until a later read brings its remainder.
    in.remove(0, at);
    return true;
}

void CuttingProxy::run()
{
    while (!stop_) {
        std::vector<pollfd> fds{{listen_, POLLIN, 0}};
        for (const TRoute &r : routes_) {
            fds.push_back({r.client, POLLIN, 0});
            fds.push_back({r.server, POLLIN, 0});
        }
        // The 20 ms timeout bounds how long a stop request or a newly added route waits to be
        // noticed.
        if (::poll(fds.data(), fds.size(), 20) <= 0)
            continue;
        for (size_t i = 1; i < fds.size(); ++i) {
            // Entry 0 is the listener and route k holds entries 2k+1 and 2k+2, so 3 and 4 both map
            // to route 1. Routes must not be added or erased inside this loop, or the mapping
            // breaks.
            TRoute &r = routes_[(i - 1) / 2];
            // When the client's entry has just closed the route, the server's entry still holds
            // the old descriptor and must be skipped.
            if (r.client < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const bool fromServer = fds[i].fd == r.server;
            char buffer[16384];
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got <= 0) {
                close(r);
                continue;
            }
            if (fromServer) {
                r.fromServer.append(buffer, got);
                passServerMessages(r);
            } else if (!sendAll(r.server, buffer, got)) {
                close(r);
            }
        }
        std::erase_if(routes_, [](const TRoute &r) { return r.client < 0; });
        if (fds[0].revents & POLLIN) {
            TRoute r;
            r.client = ::accept(listen_, nullptr, nullptr);
            r.server = ::socket(AF_INET, SOCK_STREAM, 0);
            const sockaddr_in a = loopbackAddress(target_);
            if (r.client < 0 || ::connect(r.server, reinterpret_cast<const sockaddr *>(&a), sizeof a) != 0)
                close(r);
            else
                routes_.push_back(r);
        }
    }
}

} // namespace zq::test
