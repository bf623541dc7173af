// The memory file on Linux: memfd, reached by its /proc name.
#include "platform/memory_file.h"

#include <cerrno>
#include <sys/mman.h>
#include <unistd.h>

namespace kvorlan {

// Members are initialised in declaration order, fd_ before failure_, so errno is read right after
// the call that set it.
MemoryFile::MemoryFile()
    : fd_(::memfd_create("kvorlan-book", MFD_CLOEXEC))
    , failure_(fd_ < 0 ? writeFailureOf(errno) : WriteFailure {})
{
}

MemoryFile::~MemoryFile()
{
    if (fd_ >= 0)
        ::close(int(fd_));
}

QByteArray MemoryFile::path() const { return "/proc/self/fd/" + QByteArray::number(fd_); }

qint64 MemoryFile::size() const
{
    // This moves the descriptor's own offset; readAt is not disturbed, as pread takes its position
    // as an argument.
    const off_t end = ::lseek(int(fd_), 0, SEEK_END);
    return end < 0 ? -1 : qint64(end);
}

qint64 MemoryFile::readAt(qint64 offset, char* buffer, qint64 size) const
{
    for (;;) {
        const ssize_t n = ::pread(int(fd_), buffer, size_t(size), off_t(offset));
        // A signal that interrupts the read is no error: the same read is repeated.
        if (n < 0 && errno == EINTR)
            continue;
        return qint64(n);
    }
}

} // namespace kvorlan
