#include "platform/windows_error.h"

#include <windows.h>

namespace kvorlan {

namespace {

// Codes newer than the headers of every toolchain.
constexpr DWORD DiskQuotaExceeded = 1295; // ERROR_DISK_QUOTA_EXCEEDED
constexpr DWORD DirectoryNotSupported = 336; // ERROR_DIRECTORY_NOT_SUPPORTED

} // namespace

QString systemErrorText(unsigned long code)
{
    wchar_t* text = nullptr;
    const DWORD length
        = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
            nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString out = length ? QString::fromWCharArray(text, int(length)).trimmed() : QString();
    LocalFree(text);
    if (out.isEmpty())
        out = QStringLiteral("error %1").arg(code);
    return out;
}

WriteFailure writeFailureOfSystemError(unsigned long code)
{
    switch (code) {
    case ERROR_SUCCESS:
        return {};
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return { WriteReason::DiskFull, {} };
    case DiskQuotaExceeded:
        return { WriteReason::QuotaExceeded, {} };
    case ERROR_ACCESS_DENIED:
        return { WriteReason::NoPermission, {} };
    case ERROR_WRITE_PROTECT:
        return { WriteReason::ReadOnlyDisk, {} };
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_SECTOR_NOT_FOUND:
        return { WriteReason::InputOutput, {} };
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
        return { WriteReason::NoFolder, {} };
    case DirectoryNotSupported:
        return { WriteReason::IsFolder, {} };
    case ERROR_FILE_TOO_LARGE:
        return { WriteReason::FileTooLarge, {} };
    case ERROR_FILENAME_EXCED_RANGE:
        return { WriteReason::NameTooLong, {} };
    case ERROR_NOT_SAME_DEVICE:
        return { WriteReason::NoLinks, {} };
    default:
        // A file another program holds open (ERROR_SHARING_VIOLATION) is not
        // a matter of rights: the system's words say what it is.
        return { WriteReason::Other, systemErrorText(code) };
    }
}

} // namespace kvorlan
