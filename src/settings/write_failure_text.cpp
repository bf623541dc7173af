#include "settings/write_failure_text.h"

#include "settings/message_table.h"

#include <QDir>

namespace kvorlan {

QString writeFailureText(const WriteFailure& failure)
{
    switch (failure.reason) {
    case WriteReason::None:
        return QString();
    case WriteReason::DiskFull:
        return msg(MsgWriteDiskFull);
    case WriteReason::QuotaExceeded:
        return msg(MsgWriteQuotaExceeded);
    case WriteReason::NoPermission:
        return msg(MsgWriteNoPermission);
    case WriteReason::ReadOnlyDisk:
        return msg(MsgWriteReadOnlyDisk);
    case WriteReason::InputOutput:
        return msg(MsgWriteInputOutput);
    case WriteReason::NoFolder:
        return msg(MsgWriteNoFolder);
    case WriteReason::IsFolder:
        return msg(MsgWriteIsFolder);
    case WriteReason::FileTooLarge:
        return msg(MsgWriteFileTooLarge);
    case WriteReason::NameTooLong:
        return msg(MsgWriteNameTooLong);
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
