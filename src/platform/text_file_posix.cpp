// The atomic writer, links, renames and the leftover sweep on a POSIX system:
// descriptors, fsync of the file and its folder, flock as the mark of a
// running save.
#include "platform/text_file.h"
#include "platform/text_file_os.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvorlan {

namespace {

void syncDirectoryOf(const QString& path)
{
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// True when a running save holds the file (it keeps it locked).
bool heldByASave(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return true; // not ours to judge
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

} // namespace

bool fileos::removeUnlessHeld(const QString& absolutePath)
{
    const QByteArray encoded = QFile::encodeName(absolutePath);
    return !heldByASave(encoded) && ::unlink(encoded.constData()) == 0;
}

bool linkFile(const QString& path, const QString& linkPath, WriteFailure* failure)
{
    if (::link(QFile::encodeName(path).constData(), QFile::encodeName(linkPath).constData()) == 0) {
        syncDirectoryOf(linkPath);
        return true;
    }
    if (failure)
        *failure = writeFailureOf(errno);
    return false;
}

bool renameFile(const QString& from, const QString& to, WriteFailure* failure)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) {
        syncDirectoryOf(to);
        return true;
    }
    if (failure)
        *failure = writeFailureOf(errno);
    return false;
}

bool AtomicFileWriter::openTemporary()
{
    struct stat old { };
    const QByteArray encodedPath = QFile::encodeName(path_);
    const bool replacing = ::stat(encodedPath.constData(), &old) == 0;
    // A file the user made read-only stays as it is.
    if (replacing && ::access(encodedPath.constData(), W_OK) != 0)
        return fail(WriteStep::Create, EACCES);

    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = fileos::temporaryCandidate(path_);
        // Private until it has the old file's permissions.
        fd_ = ::open(
            QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : 0666);
        if (fd_ >= 0) {
            tempPath_ = candidate;
            break;
        }
        if (errno != EEXIST)
            return fail(WriteStep::Create, errno);
    }
    if (fd_ < 0)
        return fail(WriteStep::Create, EEXIST);
    // Held while the write runs: a start-up cleaning up leftovers skips it.
    ::flock(int(fd_), LOCK_EX | LOCK_NB);
    if (replacing)
        ::fchmod(int(fd_), old.st_mode & 07777);
    return true;
}

bool AtomicFileWriter::writeOut(WriteStep step, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(int(fd_), data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(step, errno);
        }
        if (n == 0)
            return fail(step, ENOSPC);
        data += n;
        size -= n;
    }
    return true;
}

bool AtomicFileWriter::finishStep(WriteStep step)
{
    switch (step) {
    case WriteStep::Sync:
        if (::fsync(int(fd_)) != 0 && errno != EINVAL)
            return fail(step, errno);
        return true;
    case WriteStep::Close: {
        const int fd = int(fd_);
        fd_ = -1;
        // A failing close (a network disk reports late errors there) still
        // frees the descriptor; the file is not used.
        if (::close(fd) != 0 && errno != EINTR) {
            const int closeError = errno;
            return fail(step, closeError);
        }
        return true;
    }
    case WriteStep::Commit:
        if (::rename(QFile::encodeName(tempPath_).constData(), QFile::encodeName(path_).constData()) != 0)
            return fail(step, errno);
        syncDirectoryOf(path_);
        return true;
    case WriteStep::Create:
    case WriteStep::Write:
    case WriteStep::Flush:
        break;
    }
    return true;
}

void AtomicFileWriter::cancel()
{
    if (fd_ >= 0) {
        ::close(int(fd_));
        fd_ = -1;
    }
    if (!tempPath_.isEmpty()) {
        ::unlink(QFile::encodeName(tempPath_).constData());
        tempPath_.clear();
    }
    buffer_.clear();
}

} // namespace kvorlan
