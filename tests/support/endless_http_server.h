// A loopback HTTP server on a thread of its own that answers every request
// with a chunked body that never ends, as fast as the client takes it, for
// tests and measurements of what a client keeps of a reply. It stops when
// the client goes, when it has sent `limit` bytes, or when it is destroyed.
#pragma once

#include <QString>
#include <atomic>
#include <thread>

namespace kvorlan::test {

class EndlessHttpServer {
public:
    explicit EndlessHttpServer(qint64 limit = 512LL * 1024 * 1024);
    ~EndlessHttpServer();
    EndlessHttpServer(const EndlessHttpServer&) = delete;
    EndlessHttpServer& operator=(const EndlessHttpServer&) = delete;

    bool listening() const { return listener_ >= 0; }
    // "http://127.0.0.1:port".
    QString base() const;
    // Body bytes handed to the system so far.
    qint64 sent() const { return sent_.load(); }
    // Waits until the server has stopped sending (the client went, or the limit).
    void waitUntilDone();

private:
    void serve();

    int listener_ = -1;
    quint16 port_ = 0;
    qint64 limit_;
    std::atomic<qint64> sent_ { 0 };
    std::atomic<bool> stop_ { false };
    std::thread thread_;
};

} // namespace kvorlan::test
