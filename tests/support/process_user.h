// Who the test process runs as, where the system has such a thing.
#pragma once

#include <QtGlobal>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace kvorlan::test {

// Root ignores file permissions, and CI runs the tests as root. Windows has
// no such user: false there.
inline bool runningAsRoot()
{
#ifdef Q_OS_WIN
    return false;
#else
    return ::geteuid() == 0;
#endif
}

} // namespace kvorlan::test
