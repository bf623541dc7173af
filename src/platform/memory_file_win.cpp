// The memory file on Windows, which has no file without a name: a temporary
// file in the user's temporary folder, marked temporary so that the system
// keeps it in its cache rather than on the disk, and deleted when it goes.
// The library that writes into it opens it by a narrow name through the C
// runtime, so the name given out is one the ANSI code page can spell.
#include "platform/memory_file.h"
#include "platform/text_file_os.h"
#include "platform/windows_error.h"

#include <QDir>

#include <windows.h>

namespace kvorlan {

namespace {

HANDLE handleOf(qintptr value) { return reinterpret_cast<HANDLE>(value); }

} // namespace

MemoryFile::MemoryFile()
{
    const QString base = QDir(QDir::tempPath()).filePath(QStringLiteral("kvorlan-book"));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = QDir::toNativeSeparators(fileos::temporaryCandidate(base));
        // Shared for reading and writing: the library opens it again by name.
        const HANDLE file = CreateFileW(candidate.toStdWString().c_str(), GENERIC_READ | GENERIC_WRITE,
            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            fd_ = reinterpret_cast<qintptr>(file);
            name_ = candidate;
            return;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            failure_ = writeFailureOfSystemError(error);
            return;
        }
    }
    failure_ = writeFailureOfSystemError(ERROR_FILE_EXISTS);
}

MemoryFile::~MemoryFile()
{
    if (fd_ >= 0) {
        CloseHandle(handleOf(fd_));
        DeleteFileW(name_.toStdWString().c_str());
    }
}

QByteArray MemoryFile::path() const
{
    const QByteArray narrow = name_.toLocal8Bit();
    if (QString::fromLocal8Bit(narrow) == name_)
        return narrow;
    // A user name the code page cannot spell: the short name is Latin.
    wchar_t shortName[MAX_PATH];
    const DWORD length = GetShortPathNameW(name_.toStdWString().c_str(), shortName, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return narrow;
    return QString::fromWCharArray(shortName, int(length)).toLocal8Bit();
}

qint64 MemoryFile::size() const
{
    LARGE_INTEGER size {};
    return GetFileSizeEx(handleOf(fd_), &size) ? qint64(size.QuadPart) : -1;
}

qint64 MemoryFile::readAt(qint64 offset, char* buffer, qint64 size) const
{
    OVERLAPPED at {};
    at.Offset = DWORD(quint64(offset) & 0xffffffffu);
    at.OffsetHigh = DWORD(quint64(offset) >> 32);
    DWORD read = 0;
    const DWORD wanted = DWORD(std::min<qint64>(size, qint64(1) << 30));
    if (ReadFile(handleOf(fd_), buffer, wanted, &read, &at))
        return qint64(read);
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
}

} // namespace kvorlan
