/*
 * Tests how the settings file is written, read back, patched by single keys and kept aside when it
 * is damaged. Text is turned into an ordered list of control assignments plus an optional message,
 * and applySettings then copies those into plain data. Many tests start from the fixture
 * example.txt, change one detail and compare how far the reading got. The file tests go through
 * fakePlatform, whose current directory decides where the settings file lies and whose message
 * list collects what the user would be shown.
 */
#include "settings/settings_file.h"

#include "platform/text_file.h"
#include "settings/json_reader.h"
#include "settings/message_table.h"
#include "support/fake_platform.h"
#include "support/small_disk.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <gtest/gtest.h>
#include <random>

using namespace kvorlan;
using kvorlan::test::fakePlatform;

namespace {

// A file that cannot be opened is recorded as a failure and gives empty bytes. EXPECT is used
// because ASSERT cannot leave a function that returns a value.
QByteArray fixtureBytes(const char* name)
{
    QFile file(QStringLiteral(KVORLAN_FIXTURES "/settings/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The example file as readSettingsText gives it: lines joined with nothing.
QString exampleText() { return splitLines(decodeAnsi(fixtureBytes("example.txt"))).join(QString()); }

// The QFile destructor closes and flushes, so the bytes are on disk when this returns. A failed
// ASSERT leaves only this helper; the calling test carries on.
void putFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void putDataFile(const QByteArray& bytes)
{
    QFile file(settingsFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The marker text keeps an absent file apart from an empty one in comparisons.
QByteArray dataFileBytes()
{
    QFile file(settingsFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
}

QStringList controls(const QList<SettingsAssignment>& edits)
{
    QStringList out;
    for (const auto& a : edits)
        out.append(a.control);
    return out;
}

// Returns the first match. The marker separates a member that was never assigned from one assigned
// an empty string, a difference the null and stop tests depend on.
QString valueOf(const QList<SettingsAssignment>& edits, const char* member)
{
    for (const auto& a : edits)
        if (a.member == QLatin1String(member))
            return a.value;
    return QStringLiteral("(not set)");
}

// The order in which the main window's 26 controls are assigned, which is not the numeric order of
// their names. SettingsStop compares against a prefix of this list, so moving an entry changes the
// meaning of the editsSet counts there.
const QStringList kMainControls = {
    "Edit1",
    "Edit2",
    "Edit3",
    "Edit8",
    "Edit14",
    "Edit12",
    "Edit16",
    "Edit15",
    "Edit17",
    "Edit21",
    "Edit26",
    "Edit22",
    "Edit27",
    "Edit23",
    "Edit28",
    "Edit24",
    "Edit29",
    "Edit25",
    "Edit30",
    "Edit9",
    "Edit11",
    "Edit10",
    "Edit4",
    "Edit5",
    "Edit7",
    "Edit6",
};
// Nine controls in reading order; Edit9 comes third. PackingStopsAtAMissingMember takes its first
// four.
const QStringList kPackingControls
    = { "Edit1", "Edit2", "Edit9", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7", "Edit8" };
// Stands for a program without language files: the list holds just the built-in entry, so a
// missing language member is no error.
const QStringList kNoLanguages = { QStringLiteral("Default") };

bool samePacking(const PackingInputs& a, const PackingInputs& b)
{
    return a.pallete == b.pallete && a.batch == b.batch && a.quantity == b.quantity && a.stretchprice == b.stretchprice
        && a.stretch == b.stretch && a.cornerprice == b.cornerprice && a.corners == b.corners
        && a.stripprice == b.stripprice && a.strip == b.strip;
}

// The example file, with the section of the tab "Прочность" (built-in
// values) that every file now carries between "restrictions" and "updates".
QByteArray exampleWithStrength()
{
    // The section goes in front of the first "updates" key. It must match the writer byte for
    // byte, including the padding before the closing brace and the CRLF line ends, and it adds 11
    // lines to the file.
    QByteArray bytes = fixtureBytes("example.txt");
    const QByteArray section = "\"strength\" : { \r\n"
                               "  \"boxmass\" : \"10\",\r\n"
                               "  \"stackby\" : \"0\",\r\n"
                               "  \"stack\" : \"5\",\r\n"
                               "  \"stackheight\" : \"1500\",\r\n"
                               "  \"storagedays\" : \"30\",\r\n"
                               "  \"humidity\" : \"50\",\r\n"
                               "  \"stacking\" : \"0\",\r\n"
                               "  \"pallet\" : \"0\",\r\n"
                               "  \"thickness\" : \"3\"\r\n"
                               "               },\r\n";
    bytes.insert(bytes.indexOf("\"updates\""), section);
    return bytes;
}

TEST(SettingsFile, WritesTheExampleFileFromTheBuiltInValues)
{
    // Apart from the type, the defaults of SettingsData must equal the fixture's values, so
    // changing a default breaks this comparison. The bytes are checked once as built in memory and
    // once as stored on disk.
    SettingsData data;
    data.cost.type = 2; // "Гофроящик" chosen
    EXPECT_EQ(settingsFileBytes(data), exampleWithStrength());
    ASSERT_TRUE(saveSettingsFile(data));
    EXPECT_EQ(dataFileBytes(), exampleWithStrength());
    EXPECT_TRUE(fakePlatform().messages.isEmpty());
}

TEST(SettingsFile, ReadsTheExampleIntoEveryControlInOrder)
{
    const auto main = mainWindowSettingsFromText(exampleText(), kNoLanguages);
    EXPECT_TRUE(main.fileExists);
    EXPECT_TRUE(main.runLayerChoice());
    EXPECT_EQ(controls(main.edits), kMainControls);
    EXPECT_EQ(valueOf(main.edits, "cutout"), QStringLiteral("0.1"));
    // An empty expected value here means that the member was assigned as empty; valueOf would give
    // its marker had the assignment been skipped.
    EXPECT_EQ(valueOf(main.edits, "billetlmin"), QString());
    EXPECT_EQ(main.typeIndex, 2);
    // The saved language is "Default", which leads to no selection, so the index stays unset
    // instead of becoming 0.
    EXPECT_FALSE(main.languageIndex);
    EXPECT_EQ(main.updates, QStringLiteral("Yes"));
    EXPECT_TRUE(main.appendVersion);
    EXPECT_FALSE(main.message) << main.message->toStdString();

    const auto packing = packingWindowSettingsFromText(exampleText());
    EXPECT_EQ(controls(packing.edits), kPackingControls);
    EXPECT_EQ(valueOf(packing.edits, "stripprice"), QStringLiteral("7"));
    EXPECT_FALSE(packing.message);
}

TEST(SettingsFile, MissingCommasReadTheSameAsWithCommas)
{
    QString text = exampleText();
    // Both commas are cut from the text, which strict JSON would refuse. The reader must still
    // deliver the same assignments and show no message.
    for (const char* member : { "\"quantity\" : \"60\",", "\"cornerprice\" : \"20\"," }) {
        const QString withComma = QString::fromLatin1(member);
        ASSERT_TRUE(text.contains(withComma));
        text.replace(withComma, withComma.chopped(1));
    }
    const auto main = mainWindowSettingsFromText(text, kNoLanguages);
    const auto expectedMain = mainWindowSettingsFromText(exampleText(), kNoLanguages);
    EXPECT_EQ(main.edits, expectedMain.edits);
    EXPECT_FALSE(main.message);
    const auto packing = packingWindowSettingsFromText(text);
    EXPECT_EQ(packing.edits, packingWindowSettingsFromText(exampleText()).edits);
    EXPECT_EQ(packing.edits.size(), 9);
    EXPECT_FALSE(packing.message);
}

TEST(SettingsFile, FileThatIsNoObjectShowsTheReadErrorInBothWindows)
{
    const QString example = exampleText();
    // The pattern matches because exampleText joins the lines with nothing, which puts the closing
    // brace directly after the last value.
    const QString trailingComma
        = QString(example).replace(QStringLiteral("\"Default\"}"), QStringLiteral("\"Default\",}"));
    // Missing commas are tolerated, but an empty text, a comma before the closing brace,
    // characters after the object and a top-level array are not. In these cases nothing is
    // assigned, yet the layer choice still runs because a file was there.
    for (const QString& text : { QString(), trailingComma, example + QStringLiteral("x"), QStringLiteral("[]") }) {
        const auto main = mainWindowSettingsFromText(text, kNoLanguages);
        EXPECT_EQ(main.message, QStringLiteral("Ошибка чтения файла данных!")) << text.toStdString();
        EXPECT_TRUE(main.edits.isEmpty());
        EXPECT_FALSE(main.updates);
        EXPECT_TRUE(main.runLayerChoice());
        const auto packing = packingWindowSettingsFromText(text);
        EXPECT_EQ(packing.message, QStringLiteral("Ошибка чтения файла данных!"));
        EXPECT_TRUE(packing.edits.isEmpty());
    }
}

TEST(SettingsFile, AbsentFileChangesNothingSilently)
{
    // Depends on no settings file being present when the test starts. Unlike an unreadable file,
    // an absent one gives no message and does not run the layer choice.
    const auto main = readMainWindowSettings({ QStringLiteral("Default"), QStringLiteral("English") });
    EXPECT_FALSE(main.fileExists);
    EXPECT_FALSE(main.runLayerChoice());
    EXPECT_TRUE(main.edits.isEmpty());
    EXPECT_FALSE(main.message);
    EXPECT_FALSE(main.appendVersion);
    const auto packing = readPackingWindowSettings();
    EXPECT_TRUE(packing.edits.isEmpty());
    EXPECT_FALSE(packing.message);
}

TEST(SettingsFile, FileWithOnlyUpdatesStopsBothWindowsAtOnce)
{
    // This is valid JSON, so the windows report the first section each of them needs and not the
    // general read error. The main window stops before its first control and before the type.
    putDataFile("{\"updates\":\"No\"}\r\n");
    const auto main = readMainWindowSettings(kNoLanguages);
    EXPECT_EQ(main.message, QStringLiteral("Value 'dimensions' not found"));
    EXPECT_TRUE(main.edits.isEmpty());
    EXPECT_FALSE(main.typeIndex);
    EXPECT_TRUE(main.runLayerChoice());
    const auto packing = readPackingWindowSettings();
    EXPECT_EQ(packing.message, QStringLiteral("Value 'packaging' not found"));
    EXPECT_TRUE(packing.edits.isEmpty());
}

// Each row changes one thing in the example file; the reading must stop
// exactly there, keeping the controls set before it.
struct StopCase {
    const char* name;
    const char* find;
    const char* replace;
    // Length of the prefix of kMainControls that was assigned before the stop. For example, 4
    // means Edit1, Edit2, Edit3 and Edit8.
    qsizetype editsSet;
    // The literal "(none)" stands for no message, matching the fallback used in the test body.
    const char* message;
    // An empty optional means that the type was never reached or could not be converted, while -1
    // is a converted value outside the list.
    std::optional<int> typeIndex;
    // Also the expected value of appendVersion, since the two change together in these cases.
    bool updatesShown;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StopCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class SettingsStop : public ::testing::TestWithParam<StopCase> { };

TEST_P(SettingsStop, KeepsWhatWasSetBeforeTheStop)
{
    const StopCase& c = GetParam();
    QString text = exampleText();
    // Guards against a changed fixture: if the text to replace were gone, the case would run on
    // the unmodified example and test nothing.
    ASSERT_TRUE(text.contains(QString::fromUtf8(c.find))) << c.find;
    text.replace(QString::fromUtf8(c.find), QString::fromUtf8(c.replace));
    const auto main = mainWindowSettingsFromText(text, kNoLanguages);
    EXPECT_EQ(controls(main.edits), kMainControls.mid(0, c.editsSet));
    EXPECT_EQ(main.message.value_or(QStringLiteral("(none)")), QString::fromUtf8(c.message));
    EXPECT_EQ(main.typeIndex, c.typeIndex);
    EXPECT_EQ(main.updates.has_value(), c.updatesShown);
    EXPECT_EQ(main.appendVersion, c.updatesShown);
    EXPECT_TRUE(main.runLayerChoice());
}

// Rows that replace a section with null or a string rename the original body to another key, so
// the braces still balance and the text stays an object. A bad section gives 0 edits, because
// sections are looked up before any control is set. Type "3" is no error and gives -1, whereas
// "2.0" stops the reading with a message. The row name becomes part of the test name, so it may
// hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Reader, SettingsStop,
    ::testing::Values(StopCase { "DimensionsNull", "\"dimensions\" : {", "\"dimensions\" : null, \"d\" : {", 0,
                          "Invalid class typecast", std::nullopt, false },
        StopCase { "PrintingMissingStopsBeforeAnyControl", "\"printing\"", "\"printingX\"", 0,
            "Value 'printing' not found", std::nullopt, false },
        StopCase { "RestrictionsNotAnObject", "\"restrictions\" : {", "\"restrictions\" : \"\", \"x\" : {", 0,
            "Invalid class typecast", std::nullopt, false },
        StopCase { "MissingPrn", "\"prn\" :", "\"prnX\" :", 4, "Value 'prn' not found", std::nullopt, false },
        StopCase { "MissingPrice", "\"price\"", "\"Price\"", 24, "Value 'price' not found", std::nullopt, false },
        StopCase { "MissingFormatIsTheLastEdit", "\"format\"", "\"formatX\"", 25, "Value 'format' not found",
            std::nullopt, false },
        StopCase { "TypeNotAWholeNumber", "\"type\" : \"2\"", "\"type\" : \"2.0\"", 26,
            "'2.0' is not a valid integer value", std::nullopt, false },
        StopCase { "TypeNull", "\"type\" : \"2\"", "\"type\" : null", 26, "'' is not a valid integer value",
            std::nullopt, false },
        StopCase { "TypeOutsideTheList", "\"type\" : \"2\"", "\"type\" : \"3\"", 26, "(none)", -1, true },
        StopCase { "TypeAsJsonNumber", "\"type\" : \"2\"", "\"type\" : 1", 26, "(none)", 1, true },
        StopCase { "MissingUpdates", "\"updates\"", "\"updatesX\"", 26, "Value 'updates' not found", 2, false },
        StopCase { "MissingLanguageWithoutLanguageFiles", "\"language\"", "\"languageX\"", 26, "(none)", 2, true }),
    [](const auto& info) { return std::string(info.param.name); });

// A null value empties its control and reading goes on. A null in place of a whole section is
// different and stops with a typecast message.
TEST(SettingsFile, NullMemberEmptiesItsControl)
{
    QString text = exampleText();
    text.replace(QStringLiteral("\"length\" : \"300\""), QStringLiteral("\"length\" : null"));
    text.replace(QStringLiteral("\"strip\" : \"20\""), QStringLiteral("\"strip\" : null"));
    const auto main = mainWindowSettingsFromText(text, kNoLanguages);
    EXPECT_EQ(valueOf(main.edits, "length"), QString());
    EXPECT_FALSE(main.message);
    EXPECT_EQ(valueOf(packingWindowSettingsFromText(text).edits, "strip"), QString());
}

TEST(SettingsFile, PackingStopsAtAMissingMember)
{
    QString text = exampleText();
    // Only the case of one letter changes, so this also shows that member names are matched
    // case-sensitively. Four controls precede stretch in reading order, and those four stay
    // assigned.
    text.replace(QStringLiteral("\"stretch\" :"), QStringLiteral("\"Stretch\" :"));
    const auto packing = packingWindowSettingsFromText(text);
    EXPECT_EQ(controls(packing.edits), kPackingControls.mid(0, 4));
    EXPECT_EQ(packing.message, QStringLiteral("Value 'stretch' not found"));
    text
        = exampleText().replace(QStringLiteral("\"packaging\" : {"), QStringLiteral("\"packaging\" : null, \"p\" : {"));
    EXPECT_EQ(packingWindowSettingsFromText(text).message, QStringLiteral("Invalid class typecast"));
}

TEST(SettingsFile, SavedLanguageIsTheFirstEqualEntryAfterDefault)
{
    QString text = exampleText().replace(QStringLiteral("\"Default\""), QStringLiteral("\"English\""));
    // "English" stands at positions 2 and 3; the expected index is 2, counted with "Default" at 0.
    const QStringList entries = { "Default", "Deutsch", "English", "English" };
    const auto main = mainWindowSettingsFromText(text, entries);
    EXPECT_EQ(main.languageIndex, 2);
    EXPECT_EQ(main.updates, QStringLiteral("Yes"));

    // "Default" itself is never compared.
    text = exampleText();
    EXPECT_FALSE(mainWindowSettingsFromText(text, { "Default", "English" }).languageIndex);

    // With a language file present the member must be there.
    text.replace(QStringLiteral("\"language\""), QStringLiteral("\"lang\""));
    const auto missing = mainWindowSettingsFromText(text, { "Default", "English" });
    // The type was handled before the language and keeps its index 2. The updates value is
    // withheld, although the file contains it, because the reading stopped at the language.
    EXPECT_EQ(missing.message, QStringLiteral("Value 'language' not found"));
    EXPECT_EQ(missing.typeIndex, 2);
    EXPECT_FALSE(missing.updates);
    EXPECT_FALSE(missing.appendVersion);
}

TEST(SettingsFile, UpdatesSwitchFollowsLabel61)
{
    // The cases fit a case-sensitive search for "No" anywhere in the caption: "Nothing" switches
    // the check off and "no" does not. A caption with neither word counts as "Yes", which is what
    // a first start without a file relies on.
    EXPECT_EQ(updatesSwitchFromCaption(QStringLiteral("Проверять обновления:")), QStringLiteral("Yes"));
    EXPECT_EQ(updatesSwitchFromCaption(QStringLiteral("Проверять обновления:: Yes")), QStringLiteral("Yes"));
    EXPECT_EQ(updatesSwitchFromCaption(QStringLiteral("Проверять обновления:: No")), QStringLiteral("No"));
    EXPECT_EQ(updatesSwitchFromCaption(QStringLiteral("Nothing")), QStringLiteral("No"));
    EXPECT_EQ(updatesSwitchFromCaption(QStringLiteral("no")), QStringLiteral("Yes"));
}

TEST(SettingsFile, StartWithoutFileWritesYesAtClose)
{
    const auto main = readMainWindowSettings(kNoLanguages);
    ASSERT_FALSE(main.fileExists);
    // Nothing was read, so the defaults are written. The unselected type is stored as the text
    // "-1", and the updates value comes from the bare caption.
    SettingsData data; // every control as built
    data.updates = updatesSwitchFromCaption(QStringLiteral("Проверять обновления:"));
    ASSERT_TRUE(saveSettingsFile(data));
    EXPECT_EQ(readSettingsKey(QStringLiteral("updates")), QStringLiteral("Yes"));
    EXPECT_EQ(readSettingsKey(QStringLiteral("type")), QStringLiteral("-1"));
    EXPECT_TRUE(updateCheckWanted());
}

TEST(SettingsFile, ReadSettingsKeyNeverFails)
{
    EXPECT_EQ(readSettingsKey(QStringLiteral("updates")), QString()); // no file
    // Text after the closing brace makes the whole file unusable, so the "No" inside it is not
    // seen. The key reads as empty, and an empty value means that the update check is wanted.
    putDataFile("{\"updates\":\"No\"} trailing");
    EXPECT_EQ(readSettingsKey(QStringLiteral("updates")), QString());
    EXPECT_TRUE(updateCheckWanted());
    // Combines several rules: the comma after the first value is missing, the key is present twice
    // and a nested object has it too. The first top-level occurrence wins, so the result is "No".
    // A number comes back as its text, an object as an empty string.
    putDataFile("{\"updates\" : \"No\"\r\n\"n\" : 12.5, \"o\" : {\"updates\":\"x\"}, \"updates\" : \"Yes\"}");
    EXPECT_EQ(readSettingsKey(QStringLiteral("updates")), QStringLiteral("No"));
    EXPECT_FALSE(updateCheckWanted());
    EXPECT_EQ(readSettingsKey(QStringLiteral("n")), QStringLiteral("12.5"));
    EXPECT_EQ(readSettingsKey(QStringLiteral("o")), QString());
    EXPECT_EQ(readSettingsKey(QStringLiteral("missing")), QString());
    // A data.txt that cannot be read as a file.
    QFile::remove(settingsFilePath());
    // A folder under the file's name makes opening fail. The file from the previous step has to be
    // removed first, or mkdir could not create the folder. Reading a key then gives an empty
    // string, writing one reports failure, and both windows have a message.
    ASSERT_TRUE(QDir(fakePlatform().currentDir).mkdir(QStringLiteral("data.txt")));
    EXPECT_EQ(readSettingsKey(QStringLiteral("updates")), QString());
    EXPECT_FALSE(writeSettingsKey(QStringLiteral("updates"), QStringLiteral("No")));
    const auto main = readMainWindowSettings(kNoLanguages);
    EXPECT_TRUE(main.message);
    EXPECT_TRUE(main.runLayerChoice());
    EXPECT_TRUE(readPackingWindowSettings().message);
}

TEST(SettingsFile, WriteSettingsKeyRewritesOneCompactLine)
{
    putDataFile(fixtureBytes("example.txt"));
    ASSERT_TRUE(writeSettingsKey(QStringLiteral("updates"), QStringLiteral("No")));
    const QByteArray bytes = dataFileBytes();
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    // One line feed and one carriage return, together with the CRLF ending checked above, prove
    // that no line break is left inside the object.
    EXPECT_EQ(bytes.count('\n'), 1);
    EXPECT_EQ(bytes.count('\r'), 1);
    EXPECT_TRUE(
        bytes.startsWith("{\"dimensions\":{\"length\":\"300\",\"width\":\"200\",\"height\":\"100\"},\"gofr\":\"4\","))
        << bytes.constData();
    // The changed member stands last, after the language: its old entry is dropped and the new one
    // is appended.
    EXPECT_TRUE(bytes.endsWith(",\"language\":\"Default\",\"updates\":\"No\"}\r\n")) << bytes.constData();
    EXPECT_FALSE(updateCheckWanted());

    // Every other member keeps its value: both windows read what they read before.
    const auto before = mainWindowSettingsFromText(exampleText(), kNoLanguages);
    const auto after = readMainWindowSettings(kNoLanguages);
    // Comparing complete assignment lists covers controls, members and values at once. Only the
    // updates value may differ from the original reading.
    EXPECT_EQ(after.edits, before.edits);
    EXPECT_EQ(after.typeIndex, before.typeIndex);
    EXPECT_EQ(after.updates, QStringLiteral("No"));
    EXPECT_EQ(readPackingWindowSettings().edits, packingWindowSettingsFromText(exampleText()).edits);
}

TEST(SettingsFile, WriteSettingsKeyEdgeCases)
{
    // No file, or one that is no object: a new object with the one member.
    ASSERT_TRUE(writeSettingsKey(QStringLiteral("updates"), QStringLiteral("No")));
    EXPECT_EQ(dataFileBytes(), QByteArray("{\"updates\":\"No\"}\r\n"));
    // The comma before the brace makes this no object, so the old member is not carried over and
    // the file starts afresh.
    putDataFile("{\"updates\":\"No\",}");
    ASSERT_TRUE(writeSettingsKey(QStringLiteral("updates"), QStringLiteral("Yes")));
    EXPECT_EQ(dataFileBytes(), QByteArray("{\"updates\":\"Yes\"}\r\n"));

    // A duplicated member goes entirely, so the new value is the one read;
    // values of other kinds and escapes survive the rewrite.
    putDataFile("{\"updates\":\"Yes\" \"a\":[1,true,null],\"updates\":\"Yes\",\"q\":\"\\\"\\\\\xc6\",\"n\":-1e3}");
    // Both old "updates" entries must disappear. If one survived in front of the new entry,
    // readSettingsKey would return the old "Yes", since it takes the first. The number -1e3 has to
    // stay as typed and not turn into -1000, and the byte 0xc6, which reads as Ж, must pass
    // through unchanged.
    ASSERT_TRUE(writeSettingsKey(QStringLiteral("updates"), QStringLiteral("No")));
    EXPECT_EQ(
        dataFileBytes(), QByteArray("{\"a\":[1,true,null],\"q\":\"\\\"\\\\\xc6\",\"n\":-1e3,\"updates\":\"No\"}\r\n"));
    EXPECT_EQ(readSettingsKey(QStringLiteral("updates")), QStringLiteral("No"));
    EXPECT_EQ(readSettingsKey(QStringLiteral("q")), QStringLiteral("\"\\Ж"));
}

TEST(SettingsFile, SaveFailureKeepsTheOldFileAndSaysSo)
{
    putDataFile("old");
    SettingsData data;
    // The parent folder does not exist, so the save fails before anything can be written. The path
    // is passed explicitly, and the default settings file must stay as it was.
    const QString missing = fakePlatform().currentDir + QStringLiteral("/missing/data.txt");
    EXPECT_FALSE(saveSettingsFile(data, missing));
    EXPECT_EQ(fakePlatform().messages,
        QStringList { QStringLiteral("Не могу сохранить данные\n") + QDir::toNativeSeparators(missing)
            + QStringLiteral(": папка не существует") });
    EXPECT_EQ(dataFileBytes(), QByteArray("old"));
}

TEST(SettingsFile, AFileTheWindowsCannotTakeWholeIsKeptAsBadAtClose)
{
    QByteArray typo = fixtureBytes("example.txt");
    typo.replace("\"length\"", "\"lenght\"");
    QByteArray noPackaging = fixtureBytes("example.txt");
    noPackaging.replace("\"packaging\"", "\"packagign\"");
    // The kept column says whether the old file must survive as a copy. A misspelled name counts
    // as damage because its value would otherwise be lost at close. The short object left by an
    // update check and a blank file hold nothing to lose, although the former lacks the sections
    // the windows need. Null bytes mark the case that uses a folder.
    const struct {
        const char* name;
        QByteArray bytes;
        bool kept;
    } cases[] = {
        { "no JSON object", "{\"dimensions\": {\"length\": \"5\"\r\n", true },
        { "a member's name mistyped", typo, true },
        { "the packing section's name mistyped", noPackaging, true },
        { "a file the program cannot read", QByteArray(), true },
        { "complete", fixtureBytes("example.txt"), false },
        { "only what an update check writes", "{\"updates\":\"No\",\"language\":\"English\"}\r\n", false },
        { "empty", "\r\n", false },
    };
    SettingsData data;
    data.cost.length = QStringLiteral("777");
    const QString bad = keptSettingsPath();
    EXPECT_EQ(bad, settingsFilePath() + QStringLiteral(".bad"));
    for (const auto& c : cases) {
        // The previous round may have left a file or a non-empty folder under this name.
        // QFile::remove handles the first and removeRecursively the second; an old copy must go as
        // well.
        QFile::remove(settingsFilePath());
        QDir(settingsFilePath()).removeRecursively();
        QFile::remove(bad);
        if (c.bytes.isNull()) {
            ASSERT_TRUE(QDir(fakePlatform().currentDir).mkpath(QStringLiteral("data.txt/x"))); // a folder: unreadable
        } else {
            putDataFile(c.bytes);
        }
        // The decision is tested before the close, because saving replaces the file it is based
        // on.
        EXPECT_EQ(settingsFileNeedsKeeping(), c.kept) << c.name;
        // What the windows say at start.
        const MainWindowSettings main = readMainWindowSettings(kNoLanguages);
        const PackingWindowSettings packing = readPackingWindowSettings();
        // Either window may carry the note, so the two are joined: a misspelled packing section,
        // for instance, is reported by the packing window.
        const bool noted = main.messageShown().value_or(QString()).contains(keptSettingsNote())
            || packing.messageShown().value_or(QString()).contains(keptSettingsNote());
        EXPECT_EQ(noted, c.kept) << c.name;
        if (c.bytes.isNull())
            continue; // a folder is neither kept nor replaced
        // And what the close does.
        putFile(bad, "an older one");
        // Messages from earlier steps are dropped so that the check after the save sees only its
        // own; setting a copy aside must be silent.
        fakePlatform().messages.clear();
        ASSERT_TRUE(saveSettingsFile(data)) << c.name;
        EXPECT_TRUE(fakePlatform().messages.isEmpty()) << c.name;
        EXPECT_EQ(dataFileBytes(), settingsFileBytes(data)) << c.name;
        QFile kept(bad);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // A damaged file replaces the older copy, while a file that needs no keeping leaves that
        // copy untouched.
        EXPECT_EQ(kept.readAll(), c.kept ? c.bytes : QByteArray("an older one")) << c.name;
    }
}

// A file the windows could not read whole, met by a close that cannot write:
// whatever fails, the user's old text is still under one of the two names,
// and the message names both.
TEST(SettingsFile, AFailedCloseNeverLeavesNeitherTheOldFileNorItsKeptCopy)
{
    // Both braces are left open, so this is no JSON object and qualifies for keeping.
    const QByteArray old = "{\"dimensions\": {\"length\": \"555\"\r\n";
    SettingsData data;
    data.cost.length = QStringLiteral("777");
    // Expects the old text under its original name, exactly one message, and both paths in it. The
    // messages are cleared at the end; otherwise the count of one would fail at the next step.
    const auto expectOldKept = [&](const QString& how) {
        EXPECT_EQ(dataFileBytes(), old) << how.toStdString();
        ASSERT_EQ(fakePlatform().messages.size(), 1) << how.toStdString();
        const QString message = fakePlatform().messages[0];
        EXPECT_TRUE(message.startsWith(msg(40))) << message.toStdString();
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(settingsFilePath()) + u':')) << message.toStdString();
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(keptSettingsPath()))) << message.toStdString();
        fakePlatform().messages.clear();
    };
    // Every step of the write refused in turn.
    for (const WriteStep step : { WriteStep::Create, WriteStep::Write, WriteStep::Flush, WriteStep::Sync,
             WriteStep::Close, WriteStep::Commit }) {
        putDataFile(old);
        // Removes any copy made in an earlier step, so that each step starts from the old file
        // alone.
        QFile::remove(keptSettingsPath());
        {
            // The inner block limits the fault to this one save: it ends before the results are
            // examined and the next step is prepared.
            const InjectedWriteFault fault(step, ENOSPC);
            EXPECT_FALSE(saveSettingsFile(data));
        }
        expectOldKept(QStringLiteral("step %1").arg(int(step)));
    }

    // A real full disk.
    test::SmallDisk disk;
    // The simulated steps have already run at this point, so a skip leaves out only the part that
    // needs a mounted disk.
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    // settingsFilePath and keptSettingsPath follow the current directory, so switching it moves
    // both names onto the small disk. The old file must be written before the disk is filled.
    const QString saved = fakePlatform().currentDir;
    fakePlatform().currentDir = disk.path();
    putDataFile(old);
    disk.fill();
    EXPECT_FALSE(saveSettingsFile(data));
    expectOldKept(QStringLiteral("full disk"));
    // With room again the close succeeds and both are there.
    disk.makeRoom();
    // The same save now goes through, which shows that the failed attempt left nothing in the way.
    // The new data has the normal name and the old text the kept one.
    EXPECT_TRUE(saveSettingsFile(data));
    EXPECT_EQ(dataFileBytes(), settingsFileBytes(data));
    QFile kept(keptSettingsPath());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), old);
    EXPECT_TRUE(fakePlatform().messages.isEmpty());
    fakePlatform().currentDir = saved;
}

TEST(SettingsFile, UpdateSwitchKeepsAFileThatIsNoObject)
{
    putDataFile("{\"length\" : \"300\",, }");
    // Switching the update check also rewrites the file, so it must set damaged text aside just as
    // a close does. The copy holds the original bytes, doubled comma included.
    ASSERT_TRUE(writeSettingsKey(QStringLiteral("updates"), QStringLiteral("No")));
    EXPECT_EQ(dataFileBytes(), QByteArray("{\"updates\":\"No\"}\r\n"));
    QFile kept(keptSettingsPath());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("{\"length\" : \"300\",, }"));
}

// ---- write -> read round trip --------------------------------------------

QString randomValue(std::mt19937& rng)
{
    static const char16_t* pieces[] = { u"\"", u"\\", u"\\\"", u"Ж", u"я", u"Ё", u"№", u" ", u"\t", u"0", u"1.5", u"a",
        u"{", u"}", u",", u":", u"\\u0041", u"/", u"'", u"null" };
    std::uniform_int_distribution<int> count(0, 6);
    // The upper bound is inclusive, hence the minus one. A count of 0 gives an empty string, so
    // empty values are tested too.
    std::uniform_int_distribution<int> piece(0, int(std::size(pieces)) - 1);
    QString out;
    for (int n = count(rng); n > 0; --n)
        out += QString::fromUtf16(pieces[piece(rng)]);
    return out;
}

TEST(SettingsFile, WhatIsWrittenReadsBackUnchanged)
{
    // The fixed seed repeats the same values on every run with the same standard library, so a
    // failing round can be reproduced.
    std::mt19937 rng(51);
    const QStringList languages = { "Default", "English", "Русский", "Deutsch" };
    for (int round = 0; round < 150; ++round) {
        SettingsData written;
        CostInputs& c = written.cost;
        // These 26 fields correspond to the controls of the main window. A new saved field has to
        // be added here to be covered by the random values.
        for (QString* field : { &c.length, &c.width, &c.height, &c.gofr, &c.clapan, &c.format, &c.price, &c.prnform,
                 &c.prn, &c.prnsqr, &c.stamp, &c.cutout, &c.delivery, &c.packing, &c.order, &c.billetlmin,
                 &c.billetlmax, &c.billetbmin, &c.billetbmax, &c.lmin, &c.lmax, &c.bmin, &c.bmax, &c.valvedistmin,
                 &c.valvedistmax, &written.numitems })
            *field = randomValue(rng);
        PackingInputs& p = written.packing;
        for (QString* field : { &p.pallete, &p.batch, &p.quantity, &p.stretchprice, &p.stretch, &p.cornerprice,
                 &p.corners, &p.stripprice, &p.strip })
            *field = randomValue(rng);
        // Gives -1 to 2, that is, no selection or one of three types; a remainder of 0 becomes -1
        // and 3 becomes 2.
        c.type = int(rng() % 4) - 1;
        written.updates = rng() % 2 ? QStringLiteral("Yes") : QStringLiteral("No");
        written.language = languages[qsizetype(rng() % 4)];
        ASSERT_TRUE(saveSettingsFile(written));

        SettingsData read;
        read.cost = CostInputs {};
        // Starting from "stale" proves that an empty value in the file really overwrites the field
        // and is not skipped.
        for (QString* field : { &read.cost.length, &read.cost.billetlmin, &read.numitems, &read.packing.strip })
            *field = QStringLiteral("stale");
        // Needed because a saved "Default" yields no language index, so the reading leaves this
        // field alone.
        read.language = QStringLiteral("Default");
        const auto main = readMainWindowSettings(languages);
        ASSERT_FALSE(main.message) << main.message->toStdString() << dataFileBytes().constData();
        applySettings(main, languages, read);
        applySettings(readPackingWindowSettings(), read.packing);

        SCOPED_TRACE(dataFileBytes().constData());
        // Writing the read data again and comparing the lines covers whatever the file stores. The
        // direct comparisons below do not depend on the writer, so a value it dropped would still
        // show up in the fields they check.
        EXPECT_EQ(settingsFileLines(read), settingsFileLines(written));
        EXPECT_TRUE(samePacking(read.packing, written.packing));
        EXPECT_EQ(read.cost.price, written.cost.price);
        EXPECT_EQ(read.numitems, written.numitems);
        EXPECT_EQ(read.language, written.language);
        // Ends after the first bad round, so one fault does not fill the log with up to 150
        // repeats.
        if (testing::Test::HasFailure())
            return;
    }
}

TEST(SettingsFile, QuotesAndBackslashesAreEscapedInTheLine)
{
    SettingsData written;
    written.cost.length = QStringLiteral("12\" \\ x");
    written.packing.strip = QStringLiteral("\"");
    const QStringList lines = settingsFileLines(written);
    EXPECT_EQ(lines[2], QStringLiteral("  \"length\" : \"12\\\" \\\\ x\","));
    EXPECT_TRUE(lines.contains(QStringLiteral("  \"strip\" : \"\\\"\"")));
    const auto main = mainWindowSettingsFromText(lines.join(QString()), kNoLanguages);
    EXPECT_EQ(valueOf(main.edits, "length"), written.cost.length);
    EXPECT_EQ(valueOf(packingWindowSettingsFromText(lines.join(QString())).edits, "strip"), QStringLiteral("\""));
}

TEST(SettingsFile, ControlCharactersCannotBreakTheLines)
{
    SettingsData written;
    written.cost.city = QStringLiteral("not saved");
    // Contains CRLF, a lone CR and a lone LF. Written raw, they would split one value over several
    // lines and raise the count below. The city is filled in although the file has no line for it;
    // a line for it would raise the count as well.
    written.cost.length = QStringLiteral("a\r\nb\rc\nd");
    ASSERT_TRUE(saveSettingsFile(written));
    EXPECT_EQ(splitLines(decodeAnsi(dataFileBytes())).size(), 61); // 50 and the section "strength"
    SettingsData read;
    applySettings(readMainWindowSettings(kNoLanguages), kNoLanguages, read);
    EXPECT_EQ(read.cost.length, written.cost.length);
}

TEST(SettingsFile, EditFifteenTextSetsTheUpDownPositionWhenValid)
{
    // The text and the number are separate fields. "7" sets both, while "150" is not accepted as a
    // position.
    QString text
        = exampleText().replace(QStringLiteral("\"numitems\" : \"0\""), QStringLiteral("\"numitems\" : \"7\""));
    SettingsData data;
    applySettings(mainWindowSettingsFromText(text, kNoLanguages), kNoLanguages, data);
    EXPECT_EQ(data.numitems, QStringLiteral("7"));
    EXPECT_EQ(data.cost.numitems, 7);
    text.replace(QStringLiteral("\"numitems\" : \"7\""), QStringLiteral("\"numitems\" : \"150\""));
    // Applied to the same data on purpose: the number must still be 7 from the first call, while
    // the text already shows "150".
    applySettings(mainWindowSettingsFromText(text, kNoLanguages), kNoLanguages, data);
    EXPECT_EQ(data.numitems, QStringLiteral("150"));
    EXPECT_EQ(data.cost.numitems, 7);
}

} // namespace
