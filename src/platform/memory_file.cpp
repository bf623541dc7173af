#include "platform/memory_file.h"

#include <cerrno>
#include <sys/mman.h>
#include <unistd.h>

namespace kvorlan {

MemoryFile::MemoryFile()
    : fd_(::memfd_create("kvorlan-book", MFD_CLOEXEC))
    , error_(fd_ < 0 ? errno : 0)
{
}

MemoryFile::~MemoryFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

QString MemoryFile::errorString() const { return writeErrorText(error_); }

QByteArray MemoryFile::path() const { return "/proc/self/fd/" + QByteArray::number(fd_); }

qint64 MemoryFile::size() const
{
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    return end < 0 ? -1 : qint64(end);
}

qint64 MemoryFile::readAt(qint64 offset, char* buffer, qint64 size) const
{
    for (;;) {
        const ssize_t n = ::pread(fd_, buffer, size_t(size), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        return qint64(n);
    }
}

bool MemoryFile::copyTo(AtomicFileWriter& out, QString* error) const
{
    QByteArray piece(1 << 20, Qt::Uninitialized);
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd_, piece.data(), size_t(piece.size()), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = writeErrorText(errno);
            return false;
        }
        if (n == 0)
            return true;
        if (!out.write(QByteArrayView(piece.constData(), n))) {
            *error = out.errorString();
            return false;
        }
        at += n;
    }
}

bool commitMemoryFile(const MemoryFile& memory, const QString& path, QString* error)
{
    removeLeftoverTemporaryFiles(path, false);
    AtomicFileWriter out(path);
    if (!out.open()) {
        *error = out.errorString();
        return false;
    }
    if (!memory.copyTo(out, error))
        return false; // the writer, going, removes its temporary file
    if (!out.commit()) {
        *error = out.errorString();
        return false;
    }
    return true;
}

} // namespace kvorlan
