// The interface texts that code assembles or shows (kind names, chart words,
// caption words, messages, palletizer words): 59 entries, one per process,
// read by number at the moment of use so that a language applied later in
// the run takes effect. A language file replaces entries in order.
#pragma once

#include <QString>

namespace kvorlan {

class MessageTable {
public:
    static constexpr int Count = 59;

    // Entry n (0 to 58); an empty text for a number outside the table.
    static QString text(int n);
    // Replaces entry n; numbers outside the table are ignored.
    static void replace(int n, const QString& text);
    // Puts the built-in Russian texts back (program start, tests).
    static void restoreBuiltIn();
    static QString builtIn(int n);
};

// Short form used throughout: msg(45) is entry 45's current text.
inline QString msg(int n) { return MessageTable::text(n); }

} // namespace kvorlan
