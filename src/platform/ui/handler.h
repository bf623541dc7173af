// Every event handler runs through runHandler: a Failure ends the handler
// where it arose and its message is shown in a box; the window stays usable.
#pragma once

#include "platform/failure.h"
#include "platform/platform.h"

#include <utility>

namespace kvorlan {

template <typename F>
void runHandler(F&& handler)
{
    try {
        std::forward<F>(handler)();
    } catch (const Failure& failure) {
        platform().showMessage(failure.message());
    }
}

} // namespace kvorlan
