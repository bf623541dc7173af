// What the settings fuzzer asks of every input, shared with the test that
// replays the seed corpus: data.txt's bytes go through the JSON reader and
// both windows' readings without a crash, and whatever parses survives the
// compact rewrite unchanged.
#pragma once

#include "platform/text_file.h"
#include "settings/json_reader.h"
#include "settings/settings_file.h"

#include <QByteArray>
#include <QStringList>

namespace kvorlan::fuzz {

// False when a property is broken; crashes and hangs are the sanitizers' and
// the fuzzer's to report.
inline bool checkSettingsInput(const QByteArray& bytes)
{
    // As readSettingsText hands the file over: lines joined with nothing.
    const QString text = splitLines(decodeAnsi(bytes)).join(QString());
    if (const auto root = parseJsonObject(text)) {
        const QString compact = compactJson(*root);
        const auto again = parseJsonObject(compact);
        if (!again || compactJson(*again) != compact)
            return false;
    }
    const QStringList languages = { QStringLiteral("Default"), QStringLiteral("English") };
    const MainWindowSettings main = mainWindowSettingsFromText(text, languages);
    // The reading never goes past a message it stopped with.
    if (main.message && main.appendVersion)
        return false;
    SettingsData data;
    applySettings(main, languages, data);
    applySettings(packingWindowSettingsFromText(text), data.packing);
    // Whatever was read can be written again in the full layout and read back.
    const auto reread = parseJsonObject(splitLines(decodeAnsi(settingsFileBytes(data))).join(QString()));
    return reread.has_value();
}

} // namespace kvorlan::fuzz
