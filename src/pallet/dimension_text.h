// Three dimensions from a text such as "600x400x300" or "600 x 400 x 300",
// as pasted from the clipboard or given on the command line.
#pragma once

#include <QString>
#include <QStringList>
#include <array>

namespace kvorlan {

// texts holds one text (the clipboard, or a single argument) or up to three
// arguments, blanks and line breaks around each ignored. Each number is read at the start of its text: leading blanks,
// then digits (a sign is dropped and a decimal part cut off, since the
// dimension fields hold whole millimetres). The next number is read from
// the next argument when there is one, otherwise from the rest of the text
// from its next digit on; a text used up whole is read again, so "600"
// gives 600 three times and "600x400" gives 600, 400, 400. A text without
// digits gives "0". The results are the fields' texts: the digits without
// leading zeros, so a number too long for a whole number stays as typed and
// fails only when a calculation reads it.
std::array<QString, 3> ParseDimensionText(const QStringList& texts);

} // namespace kvorlan
