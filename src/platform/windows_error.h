// A Windows error code as the reason of a failed write. Used inside
// src/platform only, by its Windows files.
#pragma once

#include "platform/text_file.h"

namespace kvorlan {

// The reason behind a code of GetLastError(); codes without a reason of their
// own carry the system's words.
WriteFailure writeFailureOfSystemError(unsigned long code);
// The system's own words for the code.
QString systemErrorText(unsigned long code);

} // namespace kvorlan
