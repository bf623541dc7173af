#include "platform/ui/termination.h"

namespace kvorlan {

// A window program on Windows is asked to end through its windows (the
// session's end closes them), which the windows handle themselves.
void onTerminationRequest(QObject*, std::function<void()>) { }

} // namespace kvorlan
