// The reasons a file could not be written, in the words of the interface's
// language (the platform's writer names them by kind only).
#pragma once

#include "platform/text_file.h"

#include <QString>

namespace kvorlan {

// "Не удалось записать файл "PATH": REASON", the path in the system's form.
QString cannotWriteFileText(const QString& path, const WriteFailure& failure);

} // namespace kvorlan
