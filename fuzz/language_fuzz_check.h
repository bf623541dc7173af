// What the language-file fuzzer asks of every input, shared with the test
// that replays the seed corpus: any bytes read as a .lng file classify and
// apply to the message table without a crash and within its 59 entries.
#pragma once

#include "platform/text_file.h"
#include "settings/language_file.h"
#include "settings/message_table.h"

#include <QByteArray>

namespace kvorlan::fuzz {

// False when a property is broken.
inline bool checkLanguageInput(const QByteArray& bytes)
{
    const QStringList lines = splitLines(decodeAnsi(bytes));
    const LanguageFile file = parseLanguageLines(lines);
    if (file.messages.size() + file.captions.size() > lines.size())
        return false;
    for (const CaptionLine& c : file.captions)
        if (c.window == CaptionWindow::None || (c.window == CaptionWindow::MainTitle && !c.control.isEmpty()))
            return false;
    applyLanguageMessages(file);
    const bool applied = file.messages.isEmpty() || msg(0) == file.messages.first();
    MessageTable::restoreBuiltIn();
    return applied;
}

} // namespace kvorlan::fuzz
