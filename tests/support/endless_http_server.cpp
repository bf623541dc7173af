#include "support/endless_http_server.h"

#include <QByteArray>
#include <cerrno>

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <ws2tcpip.h>

namespace {
// The few calls below, spelt the Winsock way.
struct WinsockStarted {
    WinsockStarted()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
} winsockStarted;
using ssize_t = long long;
constexpr int SOCK_CLOEXEC = 0;
constexpr int MSG_NOSIGNAL = 0;
constexpr int MSG_DONTWAIT = 0;
int poll(pollfd* fds, unsigned long count, int timeout) { return WSAPoll(fds, count, timeout); }
int close(SOCKET s) { return closesocket(s); }
int accept4(int s, sockaddr* a, int* l, int) { return int(accept(SOCKET(s), a, l)); }
bool wouldBlock() { return WSAGetLastError() == WSAEWOULDBLOCK; }
void makeNonBlocking(int s)
{
    u_long on = 1;
    ioctlsocket(SOCKET(s), FIONBIO, &on);
}
} // namespace
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
bool wouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }
void makeNonBlocking(int) { }
} // namespace
#endif

namespace kvorlan::test {

EndlessHttpServer::EndlessHttpServer(qint64 limit)
    : limit_(limit)
{
    listener_ = int(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (listener_ < 0)
        return;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 4) != 0
        || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(listener_);
        listener_ = -1;
        return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

EndlessHttpServer::~EndlessHttpServer()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (listener_ >= 0)
        close(listener_);
}

QString EndlessHttpServer::base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

void EndlessHttpServer::waitUntilDone()
{
    if (thread_.joinable())
        thread_.join();
}

void EndlessHttpServer::serve()
{
    // Waits for the one client, at most 30 s.
    pollfd wait {};
    wait.fd = decltype(wait.fd)(listener_);
    wait.events = POLLIN;
    for (int i = 0; i < 300 && !stop_; ++i)
        if (poll(&wait, 1, 100) > 0)
            break;
    if (stop_ || !(wait.revents & POLLIN))
        return;
    const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0)
        return;
    makeNonBlocking(client);
    // The request's head, whatever it says.
    QByteArray request;
    char buffer[4096];
    while (!request.contains("\r\n\r\n") && request.size() < 65536) {
        pollfd in {};
        in.fd = decltype(in.fd)(client);
        in.events = POLLIN;
        if (poll(&in, 1, 5000) <= 0)
            break;
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        request.append(buffer, n);
    }
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
    ::send(client, head.constData(), size_t(head.size()), MSG_NOSIGNAL);
    // 64 KiB chunks of an endless JSON string.
    const QByteArray body = "{\"href\":\"" + QByteArray(64 * 1024 - 9, 'x');
    const QByteArray chunk = QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n";
    while (!stop_ && sent_.load() < limit_) {
        pollfd out {};
        out.fd = decltype(out.fd)(client);
        out.events = POLLOUT;
        const int ready = poll(&out, 1, 100);
        if (ready < 0 || (out.revents & (POLLERR | POLLHUP)))
            break;
        if (ready == 0)
            continue;
        const ssize_t n = ::send(client, chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (wouldBlock())
                continue;
            break;
        }
        sent_ += n;
        // A partial chunk: the rest goes before the next one.
        qint64 rest = chunk.size() - n;
        const char* at = chunk.constData() + n;
        while (rest > 0 && !stop_) {
            pollfd more {};
            more.fd = decltype(more.fd)(client);
            more.events = POLLOUT;
            if (poll(&more, 1, 100) < 0 || (more.revents & (POLLERR | POLLHUP)))
                break;
            const ssize_t m = ::send(client, at, size_t(rest), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (m < 0) {
                if (wouldBlock())
                    continue;
                break;
            }
            sent_ += m;
            at += m;
            rest -= m;
        }
        if (rest > 0)
            break;
    }
    close(client);
}

} // namespace kvorlan::test
