#include "pallet/palletize_ini.h"
#include "pallet/profile_file.h"

#include "platform/text_file.h"
#include "support/fake_platform.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace kvorlan;

namespace {

QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(KVORLAN_FIXTURES "/pallet/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

} // namespace

TEST(ProfileFile, ReadsKeysAndSectionsWithoutRegardToCase)
{
    const ProfileFile f = ProfileFile::parse(fixture("palletize_odd.ini"));
    EXPECT_EQ(f.value(QStringLiteral("PALLETE"), QStringLiteral("L")), QStringLiteral("1000"));
    EXPECT_EQ(f.value(QStringLiteral("pallete"), QStringLiteral("b")), QStringLiteral("600"));
    EXPECT_EQ(f.value(QStringLiteral("PALLETE"), QStringLiteral("H")), QStringLiteral("1800")); // quotes taken off
    EXPECT_EQ(f.value(QStringLiteral("OVERHANG"), QStringLiteral("L")), QStringLiteral("15"));
    EXPECT_EQ(f.value(QStringLiteral("OVERHANG"), QStringLiteral("B")), std::nullopt);
    EXPECT_EQ(f.value(QStringLiteral("PIC"), QStringLiteral("ADDTEXT")), std::nullopt);
    // A key of another section is not found in this one.
    EXPECT_EQ(f.value(QStringLiteral("PALLETE"), QStringLiteral("NAME")), std::nullopt);
    EXPECT_EQ(f.value(QStringLiteral("Printer"), QStringLiteral("name")), QStringLiteral("Office"));
    // Comments and lines without '=' are not keys.
    EXPECT_EQ(f.value(QStringLiteral("BOX"), QStringLiteral("not a key line")), std::nullopt);
}

TEST(ProfileFile, PalletizerSettingsFromAFileWithOddCasingAndComments)
{
    const PalletizerSettings s = readPalletizerSettings(ProfileFile::parse(fixture("palletize_odd.ini")));
    EXPECT_EQ(s.palletLength, QStringLiteral("1000"));
    EXPECT_EQ(s.palletWidth, QStringLiteral("600"));
    EXPECT_EQ(s.maxHeight, QStringLiteral("1800"));
    EXPECT_FALSE(s.includePallet); // PH=yes is not "1"
    EXPECT_EQ(s.overhangLength, QStringLiteral("15"));
    EXPECT_EQ(s.overhangWidth, QString());
    EXPECT_EQ(s.profile, QStringLiteral("C - 3.7"));
    EXPECT_EQ(s.boxCount, QString());
    EXPECT_TRUE(s.addText); // missing: checked
    EXPECT_EQ(s.packCount, QString());
    EXPECT_EQ(s.boxesPerPack, QString());
}

TEST(ProfileFile, SwitchesAreSetExactlyByOne)
{
    struct Case {
        const char* text;
        bool includePallet;
        bool addText;
        bool bestPattern = false;
    } cases[] = {
        { "[PALLETE]\nPH=1\n[PIC]\nADDTEXT=1\nBESTPATTERN=1\n", true, true, true },
        { "[PALLETE]\nPH=0\n[PIC]\nADDTEXT=0\nBESTPATTERN=0\n", false, false },
        { "[PALLETE]\nPH=yes\n[PIC]\nADDTEXT=true\nBESTPATTERN=yes\n", false, false },
        { "[PALLETE]\nPH= 1 \n[PIC]\nADDTEXT=\"1\"\n", true, true },
        { "[PALLETE]\nL=1200\n", true, true },
        { "", true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const PalletizerSettings s = readPalletizerSettings(ProfileFile::parse(QByteArray(c.text)));
        EXPECT_EQ(s.includePallet, c.includePallet);
        EXPECT_EQ(s.addText, c.addText);
        EXPECT_EQ(s.bestPattern, c.bestPattern);
    }
    const PalletizerSettings defaults = readPalletizerSettings(ProfileFile());
    EXPECT_EQ(defaults.palletLength, QStringLiteral("1200"));
    EXPECT_EQ(defaults.palletWidth, QStringLiteral("800"));
    EXPECT_EQ(defaults.maxHeight, QStringLiteral("2000"));
    EXPECT_EQ(defaults.profile, QStringLiteral("B - 3.1"));
}

TEST(ProfileFile, WritingChangesOnlyTheKeysAndKeepsEverythingElse)
{
    ProfileFile f = ProfileFile::parse(fixture("palletize_odd.ini"));
    PalletizerSettings s;
    s.palletLength = QStringLiteral("1200");
    s.palletWidth = QStringLiteral("800");
    s.maxHeight = QStringLiteral("2000");
    s.includePallet = false;
    s.overhangLength = QStringLiteral("0");
    s.overhangWidth = QStringLiteral("0");
    s.profile = QStringLiteral("B - 3.1");
    s.boxCount = QStringLiteral("14000");
    s.addText = false;
    s.packCount = QString();
    s.boxesPerPack = QStringLiteral("30");
    writePalletizerSettings(f, s);
    EXPECT_EQ(f.bytes(), fixture("palletize_odd_written.ini"));

    // Written again with the same values, nothing moves.
    writePalletizerSettings(f, s);
    EXPECT_EQ(f.bytes(), fixture("palletize_odd_written.ini"));
}

TEST(ProfileFile, LoadsAndSavesAtomicallyOnlyAnExistingFile)
{
    const QString path = QDir(test::fakePlatform().programDir).filePath(QStringLiteral("palletize.ini"));
    EXPECT_FALSE(ProfileFile::load(path).has_value());
    EXPECT_FALSE(QFile::exists(path));

    ASSERT_TRUE(writeFileAtomically(path, fixture("palletize_odd.ini")));
    auto f = ProfileFile::load(path);
    ASSERT_TRUE(f.has_value());
    f->writeString(QStringLiteral("box"), QStringLiteral("Profile"), QStringLiteral("Гофра E"));
    f->writeString(QStringLiteral("BOX"), QStringLiteral("COLOR"), QStringLiteral("multi\r\nline"));
    ASSERT_TRUE(f->save(path));

    const auto back = ProfileFile::load(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->value(QStringLiteral("BOX"), QStringLiteral("PROFILE")), QStringLiteral("Гофра E"));
    EXPECT_EQ(back->value(QStringLiteral("BOX"), QStringLiteral("COLOR")), QStringLiteral("multi  line"));
    EXPECT_TRUE(readFileBytes(path)->contains(encodeAnsi(QStringLiteral("profile=Гофра E\r\n"))));

    // A folder where the file should be cannot be replaced: false, nothing thrown.
    const QString folder = QDir(test::fakePlatform().programDir).filePath(QStringLiteral("sub"));
    QDir().mkpath(folder + QStringLiteral("/palletize.ini"));
    QString error;
    EXPECT_FALSE(back->save(folder + QStringLiteral("/palletize.ini"), &error));
    EXPECT_FALSE(error.isEmpty());
}

// The committed fuzz seeds, replayed with the fuzz target's property so that
// builds without the fuzzer exercise them.
TEST(ProfileFile, FuzzSeedsReadAndRoundTrip)
{
    const QDir seeds(QStringLiteral(KVORLAN_FIXTURES "/fuzz/profile"));
    const QStringList names = seeds.entryList(QDir::Files);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile seed(seeds.filePath(name));
        ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
        ProfileFile f = ProfileFile::parse(seed.readAll());
        PalletizerSettings s = readPalletizerSettings(f);
        s.palletLength = QStringLiteral("1200");
        s.overhangWidth = QString();
        s.profile = QStringLiteral("B+C - 7");
        writePalletizerSettings(f, s);
        const PalletizerSettings back = readPalletizerSettings(ProfileFile::parse(f.bytes()));
        EXPECT_EQ(back.palletLength, s.palletLength);
        EXPECT_EQ(back.overhangWidth, s.overhangWidth);
        EXPECT_EQ(back.profile, s.profile);
        EXPECT_EQ(back.includePallet, s.includePallet);
        EXPECT_EQ(back.boxesPerPack, s.boxesPerPack);
    }
}
