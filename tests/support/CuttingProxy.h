#pragma once
// A loopback proxy between a desk and the test server that, once armed, loses the answer to a
// write: it reads the server's messages one by one and, at the CommandComplete of the COMMIT of a
// transaction that wrote something, closes both ends instead of passing it on. The server has
// stored the write; the desk never hears so. Everything else, and every connection after the cut,
// is passed on as it comes. The desk must connect without TLS (sslmode disable) for the messages to
// be read.
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <QByteArray>

namespace zq::test {

class CuttingProxy
{
public:
    explicit CuttingProxy(int targetPort);
    ~CuttingProxy();
    CuttingProxy(const CuttingProxy &) = delete;
    CuttingProxy &operator=(const CuttingProxy &) = delete;

    // The next write's COMMIT answer cuts its connection.
    void ArmCommitCut();
    // How many connections were cut so far.
    int Cuts() const { return cuts_; }
    int port = 0;

private:
    struct TRoute
    {
        int client = -1, server = -1;
        QByteArray fromServer; // the server's bytes not yet passed on (an incomplete message)
        bool started = false;  // the server sent its first typed message
        bool wrote = false;    // the open transaction wrote something
    };
    void run();
    // Passes on the complete messages of the route's server bytes; false when it was cut.
    bool passServerMessages(TRoute &route);
    static void close(TRoute &route);

    int target_;
    int listen_ = -1;
    std::vector<TRoute> routes_;
    std::thread thread_;
    std::atomic<bool> stop_{false}, armed_{false};
    std::atomic<int> cuts_{0};
};

} // namespace zq::test
