#include "settings/write_failure_text.h"

#include "platform/platform_text.h"
#include "settings/message_table.h"

#include <QDir>

namespace kvorlan {

// The reasons share their words with the platform's own write errors.
QString writeFailureText(const WriteFailure& failure)
{
    switch (failure.reason) {
    case WriteReason::None:
        return QString();
    case WriteReason::DiskFull:
        return platformText(PlatformText::DiskFull);
    case WriteReason::QuotaExceeded:
        return platformText(PlatformText::DiskQuota);
    case WriteReason::NoPermission:
        return platformText(PlatformText::NoWriteRights);
    case WriteReason::ReadOnlyDisk:
        return platformText(PlatformText::ReadOnlyDisk);
    case WriteReason::InputOutput:
        return platformText(PlatformText::InputOutputError);
    case WriteReason::NoFolder:
        return platformText(PlatformText::NoSuchFolder);
    case WriteReason::IsFolder:
        return platformText(PlatformText::FolderInTheWay);
    case WriteReason::FileTooLarge:
        return platformText(PlatformText::FileTooLargeForDisk);
    case WriteReason::NameTooLong:
        return platformText(PlatformText::NameTooLong);
    case WriteReason::NoLinks:
        return msg(MsgWriteNoLinks);
    case WriteReason::Other:
        break;
    }
    return failure.systemText;
}

QString cannotWriteFileText(const QString& path, const WriteFailure& failure)
{
    return msg(MsgCannotWriteFile).arg(QDir::toNativeSeparators(path), writeFailureText(failure));
}

} // namespace kvorlan
