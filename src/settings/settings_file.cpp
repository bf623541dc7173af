#include "settings/settings_file.h"

#include "core/number_rules.h"
#include "platform/platform.h"
#include "platform/text_file.h"
#include "settings/json_reader.h"
#include "settings/message_table.h"
#include "settings/write_failure_text.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <span>

namespace kvorlan {
namespace {

// A member of the file and the edit field it comes from and goes back to.
struct Field {
    const char16_t* member;
    const char16_t* control;
};

constexpr Field kDimensions[] = { { u"length", u"Edit1" }, { u"width", u"Edit2" }, { u"height", u"Edit3" } };
constexpr Field kPrinting[] = { { u"prnform", u"Edit8" }, { u"prn", u"Edit14" }, { u"prnsqr", u"Edit12" } };
constexpr Field kEstamping[] = { { u"stamp", u"Edit16" }, { u"numitems", u"Edit15" }, { u"cutout", u"Edit17" } };
constexpr Field kRestrictions[] = {
    { u"billetlmin", u"Edit21" },
    { u"billetlmax", u"Edit26" },
    { u"billetbmin", u"Edit22" },
    { u"billetbmax", u"Edit27" },
    { u"lmin", u"Edit23" },
    { u"lmax", u"Edit28" },
    { u"bmin", u"Edit24" },
    { u"bmax", u"Edit29" },
    { u"valvedistmin", u"Edit25" },
    { u"valvedistmax", u"Edit30" },
};
// The top-level members in the order the main window reads them.
constexpr Field kTopLevelRead[] = { { u"delivery", u"Edit9" }, { u"packing", u"Edit11" }, { u"order", u"Edit10" },
    { u"gofr", u"Edit4" }, { u"clapan", u"Edit5" }, { u"price", u"Edit7" }, { u"format", u"Edit6" } };
constexpr Field kPackaging[] = {
    { u"pallete", u"Edit1" },
    { u"batch", u"Edit2" },
    { u"quantity", u"Edit9" },
    { u"stretchprice", u"Edit3" },
    { u"stretch", u"Edit4" },
    { u"cornerprice", u"Edit5" },
    { u"corners", u"Edit6" },
    { u"stripprice", u"Edit7" },
    { u"strip", u"Edit8" },
};

QString str(const char16_t* s) { return QString::fromUtf16(s); }

// The section of the tab "Прочность"; no control names, the tab is no part of
// the reading that stops at the first missing member.
constexpr Field kStrength[] = {
    { u"boxmass", nullptr },
    { u"stackby", nullptr },
    { u"stack", nullptr },
    { u"stackheight", nullptr },
    { u"storagedays", nullptr },
    { u"humidity", nullptr },
    { u"stacking", nullptr },
    { u"pallet", nullptr },
    { u"thickness", nullptr }, // added after the others: older files lack it
};

QString* strengthMember(StrengthInputs& s, QStringView member)
{
    static const std::pair<const char16_t*, QString StrengthInputs::*> table[] = {
        { u"boxmass", &StrengthInputs::boxmass },
        { u"stack", &StrengthInputs::stack },
        { u"stackheight", &StrengthInputs::stackheight },
        { u"storagedays", &StrengthInputs::storagedays },
        { u"humidity", &StrengthInputs::humidity },
        { u"thickness", &StrengthInputs::thickness },
    };
    for (const auto& [name, field] : table)
        if (member == QStringView(name))
            return &(s.*field);
    return nullptr;
}

// The item indexes of the tab and how many items each list has.
struct StrengthIndex {
    const char16_t* member;
    int StrengthInputs::*field;
    int items;
};
constexpr StrengthIndex kStrengthIndexes[] = {
    { u"stackby", &StrengthInputs::stackby, 2 },
    { u"stacking", &StrengthInputs::stacking, 2 },
    { u"pallet", &StrengthInputs::pallet, 2 },
};

QString strengthText(const StrengthInputs& s, const char16_t* member)
{
    StrengthInputs copy = s;
    if (const QString* text = strengthMember(copy, member))
        return *text;
    for (const StrengthIndex& index : kStrengthIndexes)
        if (QStringView(member) == QStringView(index.member))
            return QString::number(s.*index.field);
    return QString();
}

// The text of a main-window member in the data, or nullptr for `type`.
QString* mainText(SettingsData& d, QStringView member)
{
    CostInputs& c = d.cost;
    static const std::pair<const char16_t*, QString CostInputs::*> table[] = {
        { u"length", &CostInputs::length },
        { u"width", &CostInputs::width },
        { u"height", &CostInputs::height },
        { u"gofr", &CostInputs::gofr },
        { u"clapan", &CostInputs::clapan },
        { u"format", &CostInputs::format },
        { u"price", &CostInputs::price },
        { u"prnform", &CostInputs::prnform },
        { u"prn", &CostInputs::prn },
        { u"prnsqr", &CostInputs::prnsqr },
        { u"stamp", &CostInputs::stamp },
        { u"cutout", &CostInputs::cutout },
        { u"delivery", &CostInputs::delivery },
        { u"packing", &CostInputs::packing },
        { u"order", &CostInputs::order },
        { u"billetlmin", &CostInputs::billetlmin },
        { u"billetlmax", &CostInputs::billetlmax },
        { u"billetbmin", &CostInputs::billetbmin },
        { u"billetbmax", &CostInputs::billetbmax },
        { u"lmin", &CostInputs::lmin },
        { u"lmax", &CostInputs::lmax },
        { u"bmin", &CostInputs::bmin },
        { u"bmax", &CostInputs::bmax },
        { u"valvedistmin", &CostInputs::valvedistmin },
        { u"valvedistmax", &CostInputs::valvedistmax },
    };
    if (member == u"numitems")
        return &d.numitems;
    for (const auto& [name, field] : table)
        if (member == QStringView(name))
            return &(c.*field);
    return nullptr;
}

QString* packingText(PackingInputs& p, QStringView member)
{
    static const std::pair<const char16_t*, QString PackingInputs::*> table[] = {
        { u"pallete", &PackingInputs::pallete },
        { u"batch", &PackingInputs::batch },
        { u"quantity", &PackingInputs::quantity },
        { u"stretchprice", &PackingInputs::stretchprice },
        { u"stretch", &PackingInputs::stretch },
        { u"cornerprice", &PackingInputs::cornerprice },
        { u"corners", &PackingInputs::corners },
        { u"stripprice", &PackingInputs::stripprice },
        { u"strip", &PackingInputs::strip },
    };
    for (const auto& [name, field] : table)
        if (member == QStringView(name))
            return &(p.*field);
    return nullptr;
}

// Reads the section's members into assignments in order; a missing member
// stops with its failure, leaving what was read before it.
void readFields(const JsonValue& section, std::span<const Field> fields, QList<SettingsAssignment>& out)
{
    for (const Field& f : fields)
        out.append({ str(f.member), str(f.control), section.getText(str(f.member)) });
}

// The kind list holds three entries; any other index selects none.
int kindIndex(std::int32_t v) { return v >= 0 && v <= 2 ? int(v) : -1; }

// Writer helpers: one line per member in the fixed layout.
QString memberLine(const char16_t* name, const QString& value, bool comma, bool indent = true)
{
    return (indent ? QStringLiteral("  ") : QString()) + jsonQuoted(QStringView(name)) + QStringLiteral(" : ")
        + jsonQuoted(value) + (comma ? QStringLiteral(",") : QString());
}

void appendSection(QStringList& lines, const char16_t* name, std::span<const Field> fields,
    const std::function<QString(const char16_t*)>& valueOf)
{
    lines.append(jsonQuoted(QStringView(name)) + QStringLiteral(" : { "));
    for (size_t i = 0; i < fields.size(); ++i)
        lines.append(memberLine(fields[i].member, valueOf(fields[i].member), i + 1 < fields.size()));
    lines.append(QStringLiteral("               },"));
}

} // namespace

QString settingsFilePath() { return currentDirFile(QString::fromUtf16(kSettingsFileName)); }

std::optional<QString> readSettingsText(const QString& path) { return readJoinedLines(path); }

// exists: the file is there (whether or not it reads as an object).
static std::optional<JsonValue> readSettingsObject(
    const QString& path, bool* unreadable = nullptr, bool* exists = nullptr)
{
    try {
        if (const auto text = readSettingsText(path)) {
            if (exists)
                *exists = true;
            return parseJsonObject(*text);
        }
    } catch (const Failure&) {
        if (unreadable)
            *unreadable = true;
    }
    return std::nullopt;
}

namespace {

struct Replaced {
    bool saved = false;
    QString reason; // when not saved: what follows "PATH: " in the message
    QString note; // when saved but the old file could not be kept
};

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// Replaces the file at path with bytes. With keepOld the file there now is
// kept as data.txt.bad, under that name only once the new file is in place:
// first it gets a second name (a link, which costs no space on a full disk;
// where the file system has none, a copy written beside the kept name), then
// the new file replaces it, then the second name becomes the kept one. No
// step leaves the user's old text without a name.
Replaced replaceKeepingOld(const QString& path, const QByteArray& bytes, bool keepOld)
{
    Replaced r;
    WriteFailure failure;
    if (!keepOld) {
        r.saved = writeFileAtomically(path, bytes, failure);
        if (!r.saved)
            r.reason = writeFailureText(failure);
        return r;
    }
    const QString kept = keptSettingsPath(path);
    const QString linkName = unusedTemporaryName(kept);
    const bool linked = linkFile(path, linkName, &failure);
    std::optional<AtomicFileWriter> copy;
    if (!linked) {
        std::optional<QByteArray> old;
        try {
            old = readFileBytes(path);
        } catch (const Failure&) {
        }
        copy.emplace(kept);
        if (!old || !copy->open() || !copy->write(*old)) {
            if (copy->failure().reason != WriteReason::None)
                failure = copy->failure();
            r.reason = msg(MsgSettingsCannotKeepOld).arg(native(kept), writeFailureText(failure));
            return r;
        }
    }
    if (!writeFileAtomically(path, bytes, failure)) {
        if (linked)
            QFile::remove(linkName);
        r.reason = writeFailureText(failure) + u'\n' + msg(MsgSettingsOldKeptUnchanged).arg(native(path), native(kept));
        return r; // the copy, if one was begun, goes with its writer
    }
    r.saved = true;
    bool keptNow = false;
    if (linked) {
        keptNow = renameFile(linkName, kept, &failure);
    } else {
        keptNow = copy->commit();
        failure = copy->failure();
    }
    if (!keptNow)
        r.note = msg(MsgSettingsSavedButNotKept).arg(native(path), native(kept), writeFailureText(failure));
    return r;
}

} // namespace

QString readSettingsKey(const QString& name, const QString& path)
{
    const auto root = readSettingsObject(path);
    if (!root)
        return QString();
    const JsonValue* v = root->find(name);
    if (!v || v->type() == JsonValue::Type::Object || v->type() == JsonValue::Type::Array)
        return QString();
    return v->asText();
}

bool writeSettingsKey(const QString& name, const QString& value, const QString& path, QString* error)
{
    QString reason;
    const auto failed = [&] {
        if (error)
            *error = reason;
        return false;
    };
    bool unreadable = false;
    bool exists = false;
    const auto read = readSettingsObject(path, &unreadable, &exists);
    // A file that is there but cannot be read is not replaced by a one-member file.
    if (unreadable) {
        reason = msg(MsgSettingsUnreadLeftAsIs);
        return failed();
    }
    JsonValue root = read.value_or(JsonValue::object());
    root.removeMembers(name);
    root.appendMember(name, JsonValue::string(value));
    // One that is no object is kept as data.txt.bad once the new one is in place.
    const Replaced r = replaceKeepingOld(path, encodeLines({ compactJson(root) }), exists && !read);
    if (!r.saved) {
        reason = r.reason;
        return failed();
    }
    if (!r.note.isEmpty())
        platform().showMessage(r.note, MessageKind::Error);
    return true;
}

bool updateCheckWanted(const QString& path) { return readSettingsKey(QStringLiteral("updates"), path) != u"No"; }

QString updatesSwitchFromCaption(const QString& label61Caption)
{
    return label61Caption.contains(u"No") ? QStringLiteral("No") : QStringLiteral("Yes");
}

QStringList settingsFileLines(const SettingsData& data)
{
    SettingsData d = data; // mainText hands out pointers into a mutable copy
    const auto mainValue = [&d](const char16_t* member) { return *mainText(d, member); };
    const auto packingValue = [&d](const char16_t* member) { return *packingText(d.packing, member); };

    QStringList lines { QStringLiteral("{") };
    appendSection(lines, u"dimensions", kDimensions, mainValue);
    for (const char16_t* m : { u"gofr", u"clapan", u"format", u"price" })
        lines.append(memberLine(m, mainValue(m), true));
    lines.append(memberLine(u"type", QString::number(d.cost.type), true));
    appendSection(lines, u"printing", kPrinting, mainValue);
    appendSection(lines, u"estamping", kEstamping, mainValue);
    for (const char16_t* m : { u"delivery", u"packing", u"order" })
        lines.append(memberLine(m, mainValue(m), true));
    appendSection(lines, u"packaging", kPackaging, packingValue);
    appendSection(lines, u"restrictions", kRestrictions, mainValue);
    appendSection(
        lines, u"strength", kStrength, [&d](const char16_t* member) { return strengthText(d.strength, member); });
    lines.append(memberLine(u"updates", d.updates, true, false));
    lines.append(memberLine(u"language", d.language, false, false));
    lines.append(QStringLiteral("}"));
    return lines;
}

QByteArray settingsFileBytes(const SettingsData& data)
{
    QString text;
    for (const QString& line : settingsFileLines(data))
        text += line + QStringLiteral("\r\n");
    return encodeAnsi(text);
}

bool saveSettingsFile(const SettingsData& data, const QString& path)
{
    const Replaced r = replaceKeepingOld(path, settingsFileBytes(data), settingsFileNeedsKeeping(path));
    if (!r.saved) {
        platform().showMessage(msg(40) + u'\n' + native(path) + QStringLiteral(": ") + r.reason, MessageKind::Error);
        return false;
    }
    if (!r.note.isEmpty())
        platform().showMessage(r.note, MessageKind::Error);
    return true;
}

QString keptSettingsPath(const QString& path) { return path + QStringLiteral(".bad"); }

QString keptSettingsNote() { return msg(MsgSettingsKeptNote); }

namespace {

// The readings work on the text parsed once (nullopt: no JSON object), so a
// large file is not held twice while it is judged.
using ParsedText = std::optional<JsonValue>;

MainWindowSettings readMainWindow(const ParsedText& root, const QStringList& languageEntries)
{
    MainWindowSettings r;
    r.fileExists = true;
    if (!root) {
        r.message = msg(42);
        return r;
    }
    try {
        // All four sections are found before any control changes.
        const JsonValue& dimensions = root->getObject(QStringLiteral("dimensions"));
        const JsonValue& printing = root->getObject(QStringLiteral("printing"));
        const JsonValue& estamping = root->getObject(QStringLiteral("estamping"));
        const JsonValue& restrictions = root->getObject(QStringLiteral("restrictions"));
        readFields(dimensions, kDimensions, r.edits);
        readFields(printing, kPrinting, r.edits);
        readFields(estamping, kEstamping, r.edits);
        readFields(restrictions, kRestrictions, r.edits);
        readFields(*root, kTopLevelRead, r.edits);
        r.typeIndex = kindIndex(readWholeNumber(root->getText(QStringLiteral("type"))));
        // `language` is looked up only when there is a language file to compare.
        for (qsizetype i = 1; i < languageEntries.size(); ++i) {
            if (languageEntries[i] == root->getText(QStringLiteral("language"))) {
                r.languageIndex = int(i);
                break;
            }
        }
        r.updates = root->getText(QStringLiteral("updates"));
        r.appendVersion = true;
    } catch (const Failure& f) {
        r.message = f.message();
    }
    return r;
}

PackingWindowSettings readPackingWindow(const ParsedText& root)
{
    PackingWindowSettings r;
    if (!root) {
        r.message = msg(42);
        return r;
    }
    try {
        readFields(root->getObject(QStringLiteral("packaging")), kPackaging, r.edits);
    } catch (const Failure& f) {
        r.message = f.message();
    }
    return r;
}

bool needsKeeping(const QString& text, const ParsedText& root)
{
    // An empty file holds nothing to lose.
    if (text.trimmed().isEmpty())
        return false;
    if (!root)
        return true;
    bool userMembers = false;
    for (qsizetype i = 0; i < root->memberCount() && !userMembers; ++i)
        userMembers = root->memberName(i) != u"updates" && root->memberName(i) != u"language";
    if (!userMembers)
        return false;
    const QStringList noLanguages = { QStringLiteral("Default") };
    return readMainWindow(root, noLanguages).message.has_value() || readPackingWindow(root).message.has_value();
}

std::optional<QString> withNote(const std::optional<QString>& message, bool kept)
{
    if (!message || !kept)
        return message;
    return *message + QStringLiteral("\n\n") + keptSettingsNote();
}

} // namespace

bool settingsTextNeedsKeeping(const std::optional<QString>& text)
{
    return text && needsKeeping(*text, parseJsonObject(*text));
}

bool settingsFileNeedsKeeping(const QString& path)
{
    try {
        return settingsTextNeedsKeeping(readSettingsText(path));
    } catch (const Failure&) {
        return true;
    }
}

std::optional<QString> MainWindowSettings::messageShown() const { return withNote(message, keptAtClose); }
std::optional<QString> PackingWindowSettings::messageShown() const { return withNote(message, keptAtClose); }

MainWindowSettings mainWindowSettingsFromText(const std::optional<QString>& text, const QStringList& languageEntries)
{
    if (!text)
        return {};
    const ParsedText root = parseJsonObject(*text);
    MainWindowSettings r = readMainWindow(root, languageEntries);
    r.keptAtClose = r.message && needsKeeping(*text, root);
    return r;
}

PackingWindowSettings packingWindowSettingsFromText(const std::optional<QString>& text)
{
    if (!text)
        return {};
    const ParsedText root = parseJsonObject(*text);
    PackingWindowSettings r = readPackingWindow(root);
    r.keptAtClose = r.message && needsKeeping(*text, root);
    return r;
}

MainWindowSettings readMainWindowSettings(const QStringList& languageEntries, const QString& path)
{
    try {
        return mainWindowSettingsFromText(readSettingsText(path), languageEntries);
    } catch (const Failure& f) {
        MainWindowSettings r;
        r.fileExists = true;
        r.message = f.message();
        r.keptAtClose = true;
        return r;
    }
}

PackingWindowSettings readPackingWindowSettings(const QString& path)
{
    try {
        return packingWindowSettingsFromText(readSettingsText(path));
    } catch (const Failure& f) {
        PackingWindowSettings r;
        r.message = f.message();
        r.keptAtClose = true;
        return r;
    }
}

void applySettings(const MainWindowSettings& reading, const QStringList& languageEntries, SettingsData& data)
{
    for (const SettingsAssignment& a : reading.edits) {
        if (QString* field = mainText(data, a.member))
            *field = a.value;
        if (a.member == u"numitems")
            data.cost.numitems = upDownPosition(a.value, data.cost.numitems);
    }
    if (reading.typeIndex)
        data.cost.type = *reading.typeIndex;
    if (reading.languageIndex && *reading.languageIndex < languageEntries.size())
        data.language = languageEntries[*reading.languageIndex];
    // What the window writes back is decided by Label61's caption, which now
    // ends in the value read.
    if (reading.updates)
        data.updates = updatesSwitchFromCaption(*reading.updates);
}

StrengthInputs strengthSettingsFromText(const std::optional<QString>& text, StrengthInputs start)
{
    if (!text)
        return start;
    const auto root = parseJsonObject(*text);
    const JsonValue* section = root ? root->find(QStringLiteral("strength")) : nullptr;
    if (!section || !section->isObject())
        return start;
    for (const Field& f : kStrength) {
        const JsonValue* value = section->find(str(f.member));
        if (!value || value->type() == JsonValue::Type::Object || value->type() == JsonValue::Type::Array)
            continue;
        if (QString* field = strengthMember(start, f.member)) {
            *field = value->asText();
            continue;
        }
        for (const StrengthIndex& index : kStrengthIndexes) {
            std::int32_t v = 0;
            if (QStringView(f.member) == QStringView(index.member) && tryReadWholeNumber(value->asText(), &v) && v >= 0
                && v < index.items)
                start.*index.field = v;
        }
    }
    return start;
}

StrengthInputs readStrengthSettings(StrengthInputs start, const QString& path)
{
    std::optional<QString> text;
    try {
        text = readSettingsText(path);
    } catch (const Failure&) {
        return start;
    }
    return strengthSettingsFromText(text, std::move(start));
}

void applySettings(const PackingWindowSettings& reading, PackingInputs& inputs)
{
    for (const SettingsAssignment& a : reading.edits)
        if (QString* field = packingText(inputs, a.member))
            *field = a.value;
}

} // namespace kvorlan
