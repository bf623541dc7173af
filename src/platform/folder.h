// The folder a program works in: made when missing and entered.
#pragma once

#include "platform/text_file.h"

#include <QString>

namespace kvorlan {

// Creates the folder, with any parents it lacks, and makes it the process's
// current directory. The reason (None when it worked) when the folder cannot
// be made (no rights, a regular file on the way) or entered.
WriteFailure enterFolder(const QString& path);

} // namespace kvorlan
