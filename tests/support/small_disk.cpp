#include "support/small_disk.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_WIN

namespace kvorlan::test {

// Windows has no file system a process can make and fill for itself: the
// tests that need one say so and are skipped there.
SmallDisk::SmallDisk(qint64)
    : skipReason_(QStringLiteral("a small disk of its own is a Linux tmpfs; Windows has none to mount"))
{
}

SmallDisk::~SmallDisk() = default;
void SmallDisk::fill() { }
void SmallDisk::makeRoom() { }
bool SmallDisk::makeReadOnly() { return false; }
QStringList SmallDisk::files() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

} // namespace kvorlan::test

#else

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace kvorlan::test {
namespace {

constexpr char FillerName[] = ".filler";

// Once per process: a mount namespace of its own, changes not propagated back.
bool privateMounts()
{
    static const bool done = [] {
        if (::unshare(CLONE_NEWNS) != 0)
            return false;
        return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }();
    return done;
}

} // namespace

SmallDisk::SmallDisk(qint64 bytes)
{
    if (::geteuid() != 0) {
        skipReason_ = QStringLiteral("mounting a small tmpfs needs root (CI runs the tests as root)");
        return;
    }
    if (!dir_.isValid()) {
        skipReason_ = QStringLiteral("no scratch folder");
        return;
    }
    privateMounts(); // when refused, the mount goes to the shared namespace and is undone below
    const QByteArray target = QFile::encodeName(dir_.path());
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (::mount("kvorlan-test", target.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
        skipReason_ = QStringLiteral("cannot mount a tmpfs: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    mounted_ = true;
}

SmallDisk::~SmallDisk()
{
    if (mounted_)
        ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
}

void SmallDisk::fill()
{
    const QByteArray filler = QFile::encodeName(dir_.filePath(QString::fromLatin1(FillerName)));
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    static const char block[4096] = {};
    for (size_t chunk = sizeof block; chunk > 0; chunk /= 2)
        while (::write(fd, block, chunk) == ssize_t(chunk)) { }
    ::close(fd);
}

void SmallDisk::makeRoom() { QFile::remove(dir_.filePath(QString::fromLatin1(FillerName))); }

bool SmallDisk::makeReadOnly()
{
    const QByteArray target = QFile::encodeName(dir_.path());
    return mounted_
        && ::mount(nullptr, target.constData(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
}

QStringList SmallDisk::files() const
{
    QStringList names = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    names.removeAll(QString::fromLatin1(FillerName));
    return names;
}

} // namespace kvorlan::test

#endif
