#include "platform/ui/termination.h"

#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace kvorlan {
namespace {

// A signal handler may do next to nothing: it writes one byte into a pipe
// that the event loop watches.
int wakeUp[2] = { -1, -1 };

extern "C" void noteRequest(int signal)
{
    const int saved = errno;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(wakeUp[1], &byte, 1);
    errno = saved;
}

struct Watcher {
    QPointer<QObject> context;
    std::function<void()> handler;
    QSocketNotifier* notifier = nullptr;
};

Watcher& watcher()
{
    static Watcher instance;
    return instance;
}

} // namespace

void onTerminationRequest(QObject* context, std::function<void()> handler)
{
    Watcher& w = watcher();
    w.context = context;
    w.handler = std::move(handler);
    if (w.notifier)
        return;
    if (::pipe2(wakeUp, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // the default stays: the system ends the program
    w.notifier = new QSocketNotifier(wakeUp[0], QSocketNotifier::Read);
    QObject::connect(w.notifier, &QSocketNotifier::activated, [] {
        std::array<char, 64> drained;
        int signal = 0;
        for (ssize_t n; (n = ::read(wakeUp[0], drained.data(), drained.size())) > 0;)
            signal = drained[size_t(n - 1)];
        Watcher& current = watcher();
        if (current.context && current.handler) {
            QMetaObject::invokeMethod(current.context, current.handler, Qt::QueuedConnection);
        } else if (signal > 0) {
            // Nobody left to close: the request ends the program as it would have.
            ::signal(SIGTERM, SIG_DFL);
            ::signal(SIGINT, SIG_DFL);
            ::raise(signal);
        }
    });
    struct sigaction action { };
    action.sa_handler = noteRequest;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

} // namespace kvorlan
