// data.txt: what the user typed into the main and packing windows, the
// chosen language and the update switch, kept from one run to the next.
// Reading turns the file into the ordered control assignments the windows
// make at creation, stopping where the file falls short; writing builds the
// whole file from plain data. No widget is touched here: the windows gather
// their texts into these structs and apply what comes back.
#pragma once

#include "core/cost_inputs.h"
#include "core/packing_inputs.h"
#include "core/strength_inputs.h"
#include "platform/failure.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kvorlan {

// Bare file name, resolved in the current directory.
inline constexpr char16_t kSettingsFileName[] = u"data.txt";
QString settingsFilePath();

// Everything written at close.
struct SettingsData {
    CostInputs cost; // `type` and the main window's edit texts
    QString numitems = QStringLiteral("0"); // Edit15 as it reads (cost.numitems is the up-down position)
    PackingInputs packing; // the packing window's entries
    // The tab "Прочность", written as the section "strength" between
    // "restrictions" and "updates": every line of the older layout keeps its
    // bytes and its place relative to the others.
    StrengthInputs strength;
    QString updates = QStringLiteral("Yes");
    QString language = QStringLiteral("Default");
};

// ---- The file as text ---------------------------------------------------

// The file's lines (Windows-1251) joined with nothing between them; nullopt
// when the file does not exist. A file that exists but cannot be read, or is
// larger than MaxInputFileBytes (text_file.h), throws ioFailure naming it.
std::optional<QString> readSettingsText(const QString& path = settingsFilePath());

// The top-level member as text; empty when the file is absent, unreadable,
// not an object, lacks the member, or the member is an object or array.
// Never fails.
QString readSettingsKey(const QString& name, const QString& path = settingsFilePath());

// Replaces the top-level member (every occurrence of the name goes) with a
// string value appended last, starting from an empty object when the file is
// absent or not an object, and writes the whole file on one line. False when
// the file could not be replaced (the old one is then intact), with the
// reason in *error. A file that is there but is no JSON object is kept as
// data.txt.bad once the new one is in place; one that cannot be read at all
// is not replaced.
bool writeSettingsKey(
    const QString& name, const QString& value, const QString& path = settingsFilePath(), QString* error = nullptr);

// The update check runs at start unless `updates` is exactly "No".
bool updateCheckWanted(const QString& path = settingsFilePath());

// ---- Writing the whole file (main window closing) -----------------------

// The value written for `updates`: "No" when Label61's caption contains "No"
// anywhere, "Yes" otherwise.
QString updatesSwitchFromCaption(const QString& label61Caption);

// The file's lines in their fixed layout, without line ends.
QStringList settingsFileLines(const SettingsData& data);
// Those lines, each followed by CR LF, in Windows-1251.
QByteArray settingsFileBytes(const SettingsData& data);
// Replaces the file atomically. A file on disk that the windows could not
// take whole (settingsFileNeedsKeeping) is kept as data.txt.bad, replacing
// an older one, once the new file is written whole (by a second name made
// before, never by moving it away first). On failure shows message 40 with
// the file and the reason on the next line, naming data.txt.bad too when the
// old file was to be kept, leaves the old file as it was and returns false.
bool saveSettingsFile(const SettingsData& data, const QString& path = settingsFilePath());

// ---- A file the windows cannot take whole --------------------------------

// Where such a file is kept: beside it, with ".bad" appended.
QString keptSettingsPath(const QString& path = settingsFilePath());
// True when the text exists but writing the file anew would lose what the
// user kept there: it is no JSON object, or the main or the packing window's
// reading of it stops with a message, and it holds members other than
// `updates` and `language` (the file an update check leaves behind holds
// nothing else, and nothing of it is lost).
bool settingsTextNeedsKeeping(const std::optional<QString>& text);
// The same for the file at path; a file that cannot be read at all (or is
// too large to be read) needs keeping.
bool settingsFileNeedsKeeping(const QString& path = settingsFilePath());
// The sentence added to the message shown at start when the file needs
// keeping: it will be kept as data.txt.bad when the program closes.
QString keptSettingsNote();

// ---- Reading at window creation -----------------------------------------

// One control set from the file, in the order the window sets them.
struct SettingsAssignment {
    QString member; // name in the file ("length")
    QString control; // object name of the edit field ("Edit1")
    QString value; // its new text
    bool operator==(const SettingsAssignment&) const = default;
};

// What the main window's creation does with the file, in this order:
// edits, typeIndex, languageIndex, updates, appendVersion, then the message
// box, then (whenever the file exists) the layer-choice handler. A field left
// empty was not reached; what was reached stays even when a message follows.
struct MainWindowSettings {
    bool fileExists = false; // false: nothing below, no layer-choice handler
    QList<SettingsAssignment> edits; // TForm1 edit fields
    // ComboBox1's index, selected without the product-kind handler; -1 (no
    // kind) for a number outside the list.
    std::optional<int> typeIndex;
    // The ComboBox2 entry to select and apply as the language.
    std::optional<int> languageIndex;
    // Label61 gets ": " and this appended to its caption.
    std::optional<QString> updates;
    // Label69 gets ": " and the program's version appended.
    bool appendVersion = false;
    // Shown in a message box after the rest is applied.
    std::optional<QString> message;
    // The file will be kept as data.txt.bad at close (settingsTextNeedsKeeping).
    bool keptAtClose = false;

    bool runLayerChoice() const { return fileExists; }
    // The message as the window shows it: with keptSettingsNote when the
    // file will be kept.
    std::optional<QString> messageShown() const;
};

// text: the file's text, nullopt when it does not exist. languageEntries:
// ComboBox2's list as built ("Default" first, then the language files).
MainWindowSettings mainWindowSettingsFromText(const std::optional<QString>& text, const QStringList& languageEntries);
// The same from the file (an unreadable file gives its error as the message).
MainWindowSettings readMainWindowSettings(const QStringList& languageEntries, const QString& path = settingsFilePath());

// What the packing window's creation does: its edits in order, then a message.
struct PackingWindowSettings {
    QList<SettingsAssignment> edits; // TForm2 edit fields
    std::optional<QString> message;
    bool keptAtClose = false; // as in MainWindowSettings
    std::optional<QString> messageShown() const;
};

PackingWindowSettings packingWindowSettingsFromText(const std::optional<QString>& text);
PackingWindowSettings readPackingWindowSettings(const QString& path = settingsFilePath());

// The same readings applied to plain data, as the windows would hold them
// afterwards (the up-down position follows Edit15's new text).
void applySettings(const MainWindowSettings& reading, const QStringList& languageEntries, SettingsData& data);
void applySettings(const PackingWindowSettings& reading, PackingInputs& inputs);

// ---- The tab "Прочность" --------------------------------------------------

// The "strength" section, which files written before the tab existed lack.
// Read whenever the file is a JSON object, whatever the main window's reading
// met: each member that is missing, not a text, or (the item indexes stackby,
// stacking, pallet) not an index of its list keeps its value in start.
StrengthInputs strengthSettingsFromText(const std::optional<QString>& text, StrengthInputs start = {});
// The same from the file; an unreadable file keeps start.
StrengthInputs readStrengthSettings(StrengthInputs start = {}, const QString& path = settingsFilePath());

} // namespace kvorlan
