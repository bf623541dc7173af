// The atomic writer, links, renames and the leftover sweep on Windows:
// handles, FlushFileBuffers, a write-through MoveFileExW, and a file opened
// without delete sharing and locked with LockFileEx as the mark of a running
// save.
#include "platform/text_file.h"
#include "platform/text_file_os.h"
#include "platform/windows_error.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <string>

#include <windows.h>

namespace kvorlan {

namespace {

std::wstring nativePath(const QString& path) { return QDir::toNativeSeparators(path).toStdWString(); }

HANDLE handleOf(qintptr value) { return reinterpret_cast<HANDLE>(value); }

// The whole file, however long it grows.
bool lockWhole(HANDLE file)
{
    OVERLAPPED at {};
    return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &at) != 0;
}

} // namespace

// The single-byte Cyrillic code page, whatever the system's own ANSI page is.
constexpr UINT Cyrillic = 1251;

QString decodeAnsi(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return QString();
    const int length = MultiByteToWideChar(Cyrillic, 0, bytes.constData(), int(bytes.size()), nullptr, 0);
    QString text(length, Qt::Uninitialized);
    MultiByteToWideChar(
        Cyrillic, 0, bytes.constData(), int(bytes.size()), reinterpret_cast<wchar_t*>(text.data()), length);
    return text;
}

QByteArray encodeAnsi(const QString& text)
{
    if (text.isEmpty())
        return QByteArray();
    const auto* wide = reinterpret_cast<const wchar_t*>(text.constData());
    const int length = WideCharToMultiByte(Cyrillic, 0, wide, int(text.size()), nullptr, 0, "?", nullptr);
    QByteArray bytes(length, Qt::Uninitialized);
    WideCharToMultiByte(Cyrillic, 0, wide, int(text.size()), bytes.data(), length, "?", nullptr);
    return bytes;
}

bool fileos::removeUnlessHeld(const QString& absolutePath)
{
    // A running save opened its file without delete sharing and holds its
    // lock: either refuses this.
    const HANDLE file = CreateFileW(nativePath(absolutePath).c_str(), GENERIC_READ | DELETE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false; // held, or not ours to judge
    bool removed = false;
    if (lockWhole(file)) {
        FILE_DISPOSITION_INFO dispose {};
        dispose.DeleteFile = TRUE;
        removed = SetFileInformationByHandle(file, FileDispositionInfo, &dispose, sizeof dispose) != 0;
    }
    CloseHandle(file);
    return removed;
}

bool linkFile(const QString& path, const QString& linkPath, WriteFailure* failure)
{
    if (CreateHardLinkW(nativePath(linkPath).c_str(), nativePath(path).c_str(), nullptr))
        return true;
    const DWORD code = GetLastError();
    if (failure) {
        // FAT and network shares without links answer that the call is not supported.
        const bool noLinks = code == ERROR_NOT_SUPPORTED || code == ERROR_INVALID_FUNCTION
            || code == ERROR_TOO_MANY_LINKS || code == ERROR_NOT_SAME_DEVICE;
        *failure = noLinks ? WriteFailure { WriteReason::NoLinks, {} } : writeFailureOfSystemError(code);
    }
    return false;
}

bool renameFile(const QString& from, const QString& to, WriteFailure* failure)
{
    if (MoveFileExW(
            nativePath(from).c_str(), nativePath(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    if (failure)
        *failure = writeFailureOfSystemError(GetLastError());
    return false;
}

bool AtomicFileWriter::openTemporary()
{
    // A file the user made read-only stays as it is.
    const DWORD attributes = GetFileAttributesW(nativePath(path_).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return fail(WriteStep::Create, EACCES);

    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = fileos::temporaryCandidate(path_);
        // Readable by others, but neither written nor deleted while the save runs.
        file = CreateFileW(nativePath(candidate).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            tempPath_ = candidate;
            break;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return fail(WriteStep::Create, writeFailureOfSystemError(error));
    }
    if (file == INVALID_HANDLE_VALUE)
        return fail(WriteStep::Create, EEXIST);
    fd_ = reinterpret_cast<qintptr>(file);
    // Held while the write runs: a start-up cleaning up leftovers skips it.
    lockWhole(file);
    return true;
}

bool AtomicFileWriter::writeOut(WriteStep step, const char* data, qsizetype size)
{
    while (size > 0) {
        const DWORD piece = DWORD(std::min<qsizetype>(size, qsizetype(1) << 30));
        DWORD written = 0;
        if (!WriteFile(handleOf(fd_), data, piece, &written, nullptr))
            return fail(step, writeFailureOfSystemError(GetLastError()));
        if (written == 0)
            return fail(step, ENOSPC);
        data += written;
        size -= written;
    }
    return true;
}

bool AtomicFileWriter::finishStep(WriteStep step)
{
    switch (step) {
    case WriteStep::Sync:
        if (!FlushFileBuffers(handleOf(fd_)))
            return fail(step, writeFailureOfSystemError(GetLastError()));
        return true;
    case WriteStep::Close: {
        const HANDLE file = handleOf(fd_);
        fd_ = -1;
        if (!CloseHandle(file))
            return fail(step, writeFailureOfSystemError(GetLastError()));
        return true;
    }
    case WriteStep::Commit:
        // Write-through: the call returns once the new name is on the disk.
        if (!MoveFileExW(nativePath(tempPath_).c_str(), nativePath(path_).c_str(),
                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return fail(step, writeFailureOfSystemError(GetLastError()));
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
        CloseHandle(handleOf(fd_));
        fd_ = -1;
    }
    if (!tempPath_.isEmpty()) {
        DeleteFileW(nativePath(tempPath_).c_str());
        tempPath_.clear();
    }
    buffer_.clear();
}

} // namespace kvorlan
