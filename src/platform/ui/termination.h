// The system's request that the program end (SIGTERM at logout or shutdown,
// Ctrl+C in the terminal that started it), turned into a call on the
// window's thread so the windows close as the user would close them.
#pragma once

#include <QObject>
#include <functional>

namespace kvorlan {

// From now on each request calls handler on context's thread (while the
// event loop runs) instead of killing the process at once. Once per program;
// a later call replaces the handler. On Windows nothing is installed.
void onTerminationRequest(QObject* context, std::function<void()> handler);

} // namespace kvorlan
