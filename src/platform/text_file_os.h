// What the portable part of the text files shares with the operating
// system's part (text_file_posix.cpp, text_file_win.cpp). Used inside
// src/platform only.
#pragma once

#include "platform/text_file.h"

#include <QString>

namespace kvorlan::fileos {

// Data written at once below this size waits in memory until the end, as a
// buffered file would hold it: a full disk then shows at the flush.
inline constexpr qsizetype BufferBytes = 64 * 1024;

// True, with the error number, when a test has made this step fail.
bool injectedFaultAt(WriteStep step, int* code);
// "<path>.kvtmp-XXXXXX" with fresh random letters.
QString temporaryCandidate(const QString& path);

// Removes a leftover temporary file unless a running save still holds it;
// true when it was removed.
bool removeUnlessHeld(const QString& absolutePath);

} // namespace kvorlan::fileos
