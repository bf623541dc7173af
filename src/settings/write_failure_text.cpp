#include "settings/write_failure_text.h"

#include "settings/message_table.h"

#include <QDir>

namespace kvorlan {

QString cannotWriteFileText(const QString& path, const WriteFailure& failure)
{
    return msg(MsgCannotWriteFile).arg(QDir::toNativeSeparators(path), writeFailureText(failure));
}

} // namespace kvorlan
