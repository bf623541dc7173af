// The reasons behind Windows' error codes; built for Windows only.
#include <QtGlobal>

#ifdef Q_OS_WIN
#include "platform/windows_error.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace kvorlan {
namespace {

TEST(WindowsErrors, CodesGiveTheReasonOrTheSystemsWords)
{
    const struct {
        unsigned long code;
        WriteReason reason;
    } cases[] = {
        { ERROR_SUCCESS, WriteReason::None },
        { ERROR_DISK_FULL, WriteReason::DiskFull },
        { ERROR_HANDLE_DISK_FULL, WriteReason::DiskFull },
        { 1295, WriteReason::QuotaExceeded },
        { ERROR_ACCESS_DENIED, WriteReason::NoPermission },
        { ERROR_WRITE_PROTECT, WriteReason::ReadOnlyDisk },
        { ERROR_CRC, WriteReason::InputOutput },
        { ERROR_PATH_NOT_FOUND, WriteReason::NoFolder },
        { ERROR_FILENAME_EXCED_RANGE, WriteReason::NameTooLong },
        { ERROR_NOT_SAME_DEVICE, WriteReason::NoLinks },
        { ERROR_SHARING_VIOLATION, WriteReason::Other },
    };
    for (const auto& c : cases)
        EXPECT_EQ(writeFailureOfSystemError(c.code).reason, c.reason) << c.code;
    // A file another program holds open is told in the system's words.
    EXPECT_FALSE(writeFailureOfSystemError(ERROR_SHARING_VIOLATION).systemText.isEmpty());
}

} // namespace
} // namespace kvorlan
#endif
